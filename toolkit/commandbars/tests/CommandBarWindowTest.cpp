// A bar of controls in a window, drawn by style 4, driven as a user would:
// keys through SendInput while the bar tracks (so the keyboard tracker's hook
// sees them), clicks on controls, and a command that destroys the bar while
// the control is still running it; a second bar with a drawer of its own
// beside it. The screenshots go beside the results.
#include "CCommandBarDrawer.h"
#include "CKitCommandBar.h"
#include "InputDriving.h"
#include "PixelCanvas.h"
#include "ScreenPixels.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The first four buttons send 100 plus their index, so the button at index 3 sends 103. The fifth
// sends 199, outside that run, so Proc can tell it apart.
constexpr int kFirstCommand = 100;
constexpr int kDestroyingCommand = 199;

// The top-level window holding the bar; it records the commands it gets.
class BarHost
{
public:
    // The order matters: the window has to exist before MakeBar can parent the bar to it, and
    // s_pHost is set before the bar is made so that Proc can record the bar's commands. Messages
    // sent during CreateWindowW arrive while s_pHost is still null and go to DefWindowProcW.
    BarHost()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &BarHost::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hbrBackground = ::GetSysColorBrush(COLOR_APPWORKSPACE);
        wc.lpszClassName = L"PelmoCommandBarHost";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowW(L"PelmoCommandBarHost", L"Command bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                 520, 160, nullptr, nullptr, wc.hInstance, nullptr);
        s_pHost = this;
        SelectCommandBarDrawingStyle(4);
        MakeBar();
        ::SetForegroundWindow(m_hWnd);
        // SendInput delivers keys to whichever window has the foreground, so the tests can only
        // drive the bar once this window holds it.
        PumpUntil([this] { return ::GetForegroundWindow() == m_hWnd; });
    }
    ~BarHost()
    {
        // The pointer is null if the last test ran the destroying command, and deleting null does
        // nothing. The bar goes before its parent window, and the shared drawer is released only
        // after both.
        delete m_pBar;
        ::DestroyWindow(m_hWnd);
        s_pHost = nullptr;
        ReleaseCommandBarDrawer();
    }

    // Called by the constructor and again by SetUp after a test has destroyed the bar, so each new
    // bar starts with the same captions, commands and flags.
    void MakeBar()
    {
        m_pBar = new CKitCommandBar;
        m_pBar->m_nPosition = kBarTop;
        m_pBar->m_strTitle = L"Standard";
        const wchar_t* captions[] = {L"&Open", L"&Save", L"&Hidden", L"&Recover", L"&Close bar"};
        for (int i = 0; i < 5; ++i)
        {
            CKitControl* pControl = m_pBar->GetControls()->Add(kControlButton, i == 4 ? kDestroyingCommand
                                                                                      : kFirstCommand + i);
            pControl->SetCaption(captions[i]);
            pControl->m_nStyle = 1;
        }
        // The hidden control keeps its place in the collection, so "Recover" stays at index 3 and
        // "Close bar" at index 4. The tests count on those indexes.
        m_pBar->GetControls()->GetAt(2)->SetHideFlags(kHideByProgram);
        m_pBar->GetControls()->GetAt(3)->SetBeginGroup(TRUE);
        m_pBar->GetControls()->GetAt(1)->m_strShortcutText = L"Ctrl+S";
        m_pBar->Create(CWnd::FromHandle(m_hWnd), 1, CRect(0, 0, 500, 30));
        ::UpdateWindow(m_pBar->m_hWnd);
    }

    POINT ScreenCentreOf(int nIndex) const
    {
        // The control's rectangle is in the bar's client coordinates, while simulated clicks need
        // screen coordinates.
        CPoint point = m_pBar->GetControls()->GetAt(nIndex)->GetRect().CenterPoint();
        ::ClientToScreen(m_pBar->m_hWnd, &point);
        return point;
    }

    HWND m_hWnd = nullptr;
    CKitCommandBar* m_pBar = nullptr;
    std::vector<int> m_commands;

private:
    // A window procedure gets no object pointer, so it reaches the host through the static
    // s_pHost.
    static LRESULT CALLBACK Proc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
    {
        // WM_COMMAND from a child control carries that control's window handle in lParam. A zero
        // lParam marks the menu-style commands that are recorded here.
        if (nMsg == WM_COMMAND && s_pHost != nullptr && lParam == 0)
        {
            s_pHost->m_commands.push_back(LOWORD(wParam));
            // A command that closes the bar while its control runs it.
            if (LOWORD(wParam) == kDestroyingCommand)
            {
                // The delete happens inside the handler, while the bar's own code that sent the
                // command may still be on the stack. Clearing the pointer afterwards keeps
                // ~BarHost from deleting the bar twice and tells SetUp to build a new one.
                delete s_pHost->m_pBar;
                s_pHost->m_pBar = nullptr;
            }
            return 0;
        }
        return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
    static inline BarHost* s_pHost = nullptr;
};

// One host window and its bar serve the whole suite, so changes to the bar outlive a test. Tests
// that start tracking therefore end it, and the one that changes a caption puts it back.
class CommandBarWindow : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_pHost = new BarHost; }
    static void TearDownTestSuite()
    {
        delete s_pHost;
        s_pHost = nullptr;
    }
    void SetUp() override
    {
        if (s_pHost->m_pBar == nullptr)
            s_pHost->MakeBar();
        // Emptied before each test, so a size of 1 means that this test sent exactly one command.
        s_pHost->m_commands.clear();
        ::SetForegroundWindow(s_pHost->m_hWnd);
        PumpMessages();
    }
    static inline BarHost* s_pHost = nullptr;
};
} // namespace

TEST_F(CommandBarWindow, LaysOutAndPaintsTheControlsAndWritesAScreenshot)
{
    CKitControls* pControls = s_pHost->m_pBar->GetControls();
    EXPECT_EQ(pControls->GetAt(0)->GetRect().left, 2);
    EXPECT_TRUE(pControls->GetAt(2)->GetRect().IsRectEmpty()) << "hidden controls are not placed";
    // Index 3 is compared with index 1 because the control between them is hidden and has an empty
    // rectangle.
    EXPECT_GT(pControls->GetAt(3)->GetRect().left, pControls->GetAt(1)->GetRect().right) << "group gap";
    // Tracking begins on control 0 and the Right key moves to control 1, so the screenshot shows a
    // bar with a hot control.
    s_pHost->m_pBar->SetTrackingMode(1, TRUE, TRUE);
    PressKey(VK_RIGHT);
    ::RedrawWindow(s_pHost->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    EXPECT_TRUE(CaptureWindowToBmp(s_pHost->m_hWnd, L"commandbar_window.bmp"));
    s_pHost->m_pBar->EndTracking();
}

TEST_F(CommandBarWindow, KeyboardWalksTheBarWhileTrackingAndEscapeLeaves)
{
    CKitCommandBar* pBar = s_pHost->m_pBar;
    // The hot index goes 0, 1, 3, 4, then wraps to 0, and Left wraps back to 4. Index 2 is skipped
    // because it is hidden.
    ASSERT_TRUE(pBar->SetTrackingMode(1, TRUE, TRUE));
    EXPECT_EQ(pBar->GetHotIndex(), 0);
    EXPECT_EQ(pBar->GetHotControl()->GetSelected(), kSelectedByKeyboard);
    PressKey(VK_RIGHT);
    EXPECT_EQ(pBar->GetHotIndex(), 1);
    PressKey(VK_RIGHT);
    EXPECT_EQ(pBar->GetHotIndex(), 3) << "the hidden control is passed over";
    PressKey(VK_END);
    EXPECT_EQ(pBar->GetHotIndex(), 4);
    PressKey(VK_RIGHT);
    EXPECT_EQ(pBar->GetHotIndex(), 0) << "wraps round";
    PressKey(VK_LEFT);
    EXPECT_EQ(pBar->GetHotIndex(), 4);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(pBar->GetTrackingMode(), 0);
    EXPECT_EQ(pBar->GetHotIndex(), -1);
    PressKey(VK_RIGHT);  // no longer tracking: the bar does not move
    EXPECT_EQ(pBar->GetHotIndex(), -1);
    EXPECT_TRUE(s_pHost->m_commands.empty());
}

TEST_F(CommandBarWindow, EnterRunsTheHotControlsCommandAndEndsTracking)
{
    CKitCommandBar* pBar = s_pHost->m_pBar;
    pBar->SetTrackingMode(1, TRUE, TRUE);
    // Moves the hot control from 0 to 1, so Enter has to send 101.
    PressKey(VK_RIGHT);
    PressKey(VK_RETURN);
    ASSERT_EQ(s_pHost->m_commands.size(), 1u);
    EXPECT_EQ(s_pHost->m_commands[0], kFirstCommand + 1);
    EXPECT_EQ(pBar->GetTrackingMode(), 0);
}

TEST_F(CommandBarWindow, ClickRunsTheCommandUnderThePointer)
{
    // No tracking is started here: the click alone has to run the command, 103 for index 3.
    ClickAt(s_pHost->ScreenCentreOf(3));
    ASSERT_EQ(s_pHost->m_commands.size(), 1u);
    EXPECT_EQ(s_pHost->m_commands[0], kFirstCommand + 3);
}

TEST_F(CommandBarWindow, CommandThatDestroysTheBarWhileTrackingEndsCleanly)
{
    // The bar is reached through the host each time, not through a local pointer, because Enter
    // deletes it and a local copy would dangle.
    s_pHost->m_pBar->SetTrackingMode(1, TRUE, TRUE);
    PressKey(VK_END);
    PressKey(VK_RETURN);
    ASSERT_EQ(s_pHost->m_commands.size(), 1u);
    EXPECT_EQ(s_pHost->m_commands[0], kDestroyingCommand);
    EXPECT_EQ(s_pHost->m_pBar, nullptr);
    PressKey(VK_RIGHT);  // the destroyed bar left the keyboard tracker
    PumpMessages();
}

TEST_F(CommandBarWindow, MnemonicRunsItsControlAndAnUnknownLetterDoesNothing)
{
    CKitCommandBar* pBar = s_pHost->m_pBar;
    pBar->SetTrackingMode(1, TRUE, TRUE);
    PressKey('Q');  // no control has it
    EXPECT_EQ(pBar->GetTrackingMode(), 1);
    EXPECT_TRUE(s_pHost->m_commands.empty());
    // Only "&Recover" uses R, so the key runs command 103 at once and ends tracking, without
    // Enter.
    PressKey('R');
    ASSERT_EQ(s_pHost->m_commands.size(), 1u);
    EXPECT_EQ(s_pHost->m_commands[0], kFirstCommand + 3);
    EXPECT_EQ(pBar->GetTrackingMode(), 0);
}

TEST_F(CommandBarWindow, MnemonicOfAHiddenControlOrTwiceUsedLetterOnlySelects)
{
    CKitCommandBar* pBar = s_pHost->m_pBar;
    BOOL bAmbiguous = FALSE;
    EXPECT_EQ(pBar->FindMnemonicInBar('H', bAmbiguous), -1) << "the hidden control";
    // R now belongs to controls 1 and 3. The search returns the first match, 1, and reports
    // through bAmbiguous that there is another.
    pBar->GetControls()->GetAt(1)->SetCaption(L"&Rescan");
    EXPECT_EQ(pBar->FindMnemonicInBar('R', bAmbiguous), 1);
    EXPECT_TRUE(bAmbiguous);
    pBar->SetTrackingMode(1, TRUE, TRUE);
    // Tracking starts on control 0, so the first R finds control 1. The second starts after 1 and
    // finds 3. With two matches the key only moves the hot control, and the command list stays
    // empty.
    PressKey('R');
    EXPECT_EQ(pBar->GetHotIndex(), 1);
    PressKey('R');
    EXPECT_EQ(pBar->GetHotIndex(), 3) << "the walk starts after the hot control";
    EXPECT_TRUE(s_pHost->m_commands.empty());
    PressKey(VK_ESCAPE);
    // The bar is shared with the other tests, and a second R would make the mnemonic in "&Recover"
    // ambiguous for them.
    pBar->GetControls()->GetAt(1)->SetCaption(L"&Save");
}

namespace
{
// What a drawer paints for the bar's background at a client point.
COLORREF BackgroundOf(CCommandBarDrawer* pDrawer, CKitCommandBar* pBar, CPoint point)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    // The canvas is filled with magenta first, so a pixel the drawer leaves unpainted comes back
    // as magenta and not as a believable bar colour.
    CPixelCanvas canvas(rc.Width(), rc.Height(), RGB(255, 0, 255));
    pDrawer->PaintBarBackground(canvas.DC(), pBar);
    return canvas.Pixel(point.x, point.y);
}
}  // namespace

TEST_F(CommandBarWindow, BarWithItsOwnDrawerPaintsInThatStyleAndItsPopupFollowsIt)
{
    CKitCommandBar* pNeighbour = s_pHost->m_pBar;
    auto* pBar = new CKitCommandBar;
    pBar->m_nPosition = kBarTop;
    HMENU hMenu = ::CreateMenu();
    HMENU hSubMenu = ::CreatePopupMenu();
    ::AppendMenuW(hSubMenu, MF_STRING, kFirstCommand, L"&Open");
    ::AppendMenuW(hSubMenu, MF_STRING, kFirstCommand + 1, L"&Save");
    ::AppendMenuW(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hSubMenu), L"&File");
    // The menu is destroyed straight after this call, before any popup opens, so the popup checked
    // later has to come from what the bar built here.
    ASSERT_TRUE(pBar->FillFromMenu(hMenu, TRUE));
    ::DestroyMenu(hMenu);

    // Style 1 differs from the shared style 4, which lets the colour checks tell the two drawers
    // apart.
    CCommandBarDrawer* pOwn = CreateCommandBarDrawer(1);
    pBar->SetOwnDrawer(pOwn);
    pOwn->InternalRelease();  // the bar holds the only reference now
    // pOwn is now a borrowed pointer, usable only until the bar lets go of it when SetOwnDrawer
    // replaces it below.
    EXPECT_EQ(pBar->ResolveDrawer(), pOwn);
    EXPECT_EQ(pNeighbour->ResolveDrawer(), GetCommandBarDrawer());
    // Placed from y 40 to 70, below the first bar's 0 to 30. Both bars are 500 by 30, so the same
    // client point falls inside each.
    ASSERT_TRUE(pBar->Create(CWnd::FromHandle(s_pHost->m_hWnd), 2, CRect(0, 40, 500, 70)));
    ::RedrawWindow(s_pHost->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();

    // A point right of the controls, where only the background is painted.
    const CPoint spot(480, 15);
    const COLORREF clrOwn = ScreenPixelOf(pBar->m_hWnd, spot);
    const COLORREF clrNeighbour = ScreenPixelOf(pNeighbour->m_hWnd, spot);
    EXPECT_EQ(clrOwn, BackgroundOf(pOwn, pBar, spot));
    EXPECT_EQ(clrNeighbour, BackgroundOf(GetCommandBarDrawer(), pNeighbour, spot));
    // Without this check, the two comparisons above could pass even if both bars were painted
    // alike.
    EXPECT_NE(clrOwn, clrNeighbour) << "the two styles paint the bars differently";
    EXPECT_TRUE(CaptureWindowToBmp(s_pHost->m_hWnd, L"commandbar_own_drawer.bmp"));

    // Without command bars, the popup opened from the bar draws with the
    // root bar's drawer, and so do its controls.
    ASSERT_TRUE(pBar->SetPopuped(0, TRUE));
    CKitCommandBar* pPopup = pBar->GetControls()->GetAt(0)->GetCommandBar();
    ASSERT_NE(pPopup, nullptr);
    EXPECT_TRUE(PumpUntil([pPopup] { return ::IsWindow(pPopup->m_hWnd) && ::IsWindowVisible(pPopup->m_hWnd); }));
    EXPECT_EQ(pPopup->GetParentBar(), pBar);
    // The popup was given no drawer of its own, so it has to find this one through its parent bar.
    EXPECT_EQ(pPopup->ResolveDrawer(), pOwn);
    EXPECT_EQ(pPopup->GetControls()->GetAt(0)->GetDrawer(), pOwn);
    pBar->EndTracking();
    PumpMessages();

    // Replaced: the first drawer goes, the bar paints with the new one; then
    // the bar goes with its drawer.
    CCommandBarDrawer* pReplacement = CreateCommandBarDrawer(0);
    pBar->SetOwnDrawer(pReplacement);
    pReplacement->InternalRelease();
    EXPECT_EQ(pBar->ResolveDrawer(), pReplacement);
    ::RedrawWindow(pBar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
    EXPECT_EQ(ScreenPixelOf(pBar->m_hWnd, spot), BackgroundOf(pReplacement, pBar, spot));
    // Gives up the test's reference from new, so pBar must not be used after this.
    pBar->InternalRelease();
    PumpMessages();
    ::RedrawWindow(s_pHost->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    // The neighbour is repainted after the other bar has gone and must match its earlier colour,
    // which shows that the shared drawer was left untouched.
    EXPECT_EQ(ScreenPixelOf(pNeighbour->m_hWnd, spot), clrNeighbour);
}
