// The frame's context-help mode driven by real input (SendInput) from a
// timer that ticks inside the mode's own loop: what a click picks, and
// Escape leaving without asking.
#include "Framework.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

constexpr UINT kHelpId = 200;
constexpr UINT_PTR kDriverTimer = 7;

// The help system is not on this machine: the frame notes what was asked.
class CHelpFrame : public CFrameWnd
{
public:
    // Context numbers in the order they were requested; the test clears them before each pick.
    std::vector<DWORD_PTR> m_helpAsked;
    void WinHelp(DWORD_PTR dwData, UINT nCmd) override
    {
        // Other commands are ignored, and the base class is not called, so no help viewer starts.
        if (nCmd == HELP_CONTEXT)
            m_helpAsked.push_back(dwData);
    }
};

// State shared between the test and the timer procedure, which has no parameter for it. The test
// resets it before each pick.
struct HelpModeDriver
{
    CHelpFrame* pFrame = nullptr;
    POINT ptClick{};
    WORD nKey = 0;  // pressed instead of the click when set
    bool bDone = false;
    bool bHelpCursor = false;
    int nTicks = 0;
};
HelpModeDriver s_driver;

// One SendInput call keeps the events together, so that other input cannot slip in between them.
void SendInputs(std::vector<INPUT> inputs)
{
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Runs on every tick of a 100 ms timer. It waits until the frame is in help mode, acts once, and
// leaves the later ticks to the limit of 60, about six seconds.
void CALLBACK DriveHelpMode(HWND, UINT, UINT_PTR, DWORD)
{
    HelpModeDriver& driver = s_driver;
    // A mode that never ends must not hang the run.
    if (++driver.nTicks > 60)
        driver.pFrame->PostMessage(WM_EXITHELPMODE);
    if (driver.bDone || !driver.pFrame->IsInHelpMode())
        return;
    // Set before the input goes out, so that a later tick does not click or press a second time.
    driver.bDone = true;
    // Read before the input is sent, because that input ends the mode and its cursor.
    driver.bHelpCursor = ::GetCursor() == ::LoadCursorW(nullptr, IDC_HELP);
    if (driver.nKey != 0)
    {
        INPUT down = {};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = driver.nKey;
        // The same key with the key-up flag, so the key is not left pressed for later tests.
        INPUT up = down;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        SendInputs({down, up});
        return;
    }
    INPUT move = {};
    move.type = INPUT_MOUSE;
    // Absolute mouse coordinates run from 0 to 65535 across the primary screen. On one 1920 pixels
    // wide, x = 960 becomes 960 * 65535 / 1919 = 32784.
    move.mi.dx = static_cast<LONG>(driver.ptClick.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    move.mi.dy = static_cast<LONG>(driver.ptClick.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    INPUT press = {};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    INPUT release = press;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInputs({move, press, release});
}

// Dispatches messages for about dwMs milliseconds. The unsigned subtraction stays right when the
// tick count wraps round to zero.
void PumpAWhile(DWORD dwMs)
{
    const DWORD dwStart = ::GetTickCount();
    while (::GetTickCount() - dwStart < dwMs)
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    }
}

}  // namespace

TEST(FrameHelpModeTest, ClickPicksTheHelpOfWhatItHitsAndEscapeAsksNone)
{
    auto* pFrame = new CHelpFrame;  // deletes itself with its window
    ASSERT_TRUE(pFrame->Create(nullptr, L"Pelmo help", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(80, 80, 480, 380)));
    pFrame->m_nIDHelp = kHelpId;
    CWnd field;
    // The edit control is given no help number of its own, so a click on it should fall back to
    // the frame's.
    ASSERT_TRUE(field.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"notes", WS_CHILD | WS_VISIBLE, CRect(10, 10, 160, 40),
                               pFrame, 101));
    pFrame->SetForegroundWindow();
    // Lets the window come to the front and paint before real clicks are aimed at it.
    PumpAWhile(200);

    CRect rcWindow;
    pFrame->GetWindowRect(&rcWindow);
    CRect rcClient;
    pFrame->GetClientRect(&rcClient);
    // Brings the client rectangle into screen coordinates, so that it can be compared with
    // rcWindow and clicked on.
    pFrame->ClientToScreen(&rcClient);
    CRect rcField;
    field.GetWindowRect(&rcField);
    // The caption lies between the window's top edge and its client area.
    const CPoint ptCaption(rcWindow.CenterPoint().x, (rcWindow.top + rcClient.top) / 2);
    // Confirms the computed point first, since one of the expected results relies on HTCAPTION.
    ASSERT_EQ(pFrame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptCaption.x, ptCaption.y)), HTCAPTION);

    // A nonzero nKey replaces the click, so pt is left empty in that row.
    struct Pick
    {
        const char* pszWhat;
        POINT pt;
        WORD nKey;
        std::vector<DWORD_PTR> expected;
    };
    const Pick picks[] = {
        {"the bare client area: the frame's own help", {rcClient.right - 40, rcClient.bottom - 40}, 0,
         {HID_BASE_RESOURCE + kHelpId}},
        {"a child that names nothing: its frame's", rcField.CenterPoint(), 0, {HID_BASE_RESOURCE + kHelpId}},
        {"the caption: its non-client area", ptCaption, 0, {HID_BASE_NCAREAS + HTCAPTION}},
        {"Escape: nothing", {}, VK_ESCAPE, {}},
    };
    for (const Pick& pick : picks)
    {
        SCOPED_TRACE(pick.pszWhat);
        pFrame->m_helpAsked.clear();
        // Clears the tick count and bDone; otherwise the driver would stay idle in the second
        // round.
        s_driver = HelpModeDriver{};
        s_driver.pFrame = pFrame;
        s_driver.ptClick = pick.pt;
        s_driver.nKey = pick.nKey;
        ::SetTimer(pFrame->m_hWnd, kDriverTimer, 100, &DriveHelpMode);
        // The command runs the mode's loop until something is picked.
        pFrame->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
        ::KillTimer(pFrame->m_hWnd, kDriverTimer);
        // Escape expects an empty list, which a mode that did not start would give too; bDone
        // tells the two apart.
        EXPECT_TRUE(s_driver.bDone) << "the help mode did not begin";
        EXPECT_TRUE(s_driver.bHelpCursor) << "the pointer did not show the help cursor";
        EXPECT_EQ(pFrame->m_helpAsked, pick.expected);
        EXPECT_FALSE(pFrame->IsInHelpMode());
        EXPECT_NE(::GetCapture(), pFrame->m_hWnd) << "the mode kept the mouse";
        // Works off leftover messages so that they do not reach the next pick.
        PumpAWhile(100);
    }
    field.DestroyWindow();
    pFrame->DestroyWindow();
}
