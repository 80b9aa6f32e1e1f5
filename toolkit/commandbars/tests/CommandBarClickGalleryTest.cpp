// The program's menu bar and "Standard" toolbar in a gallery frame, driven
// by real input (SendInput): a button's press held until the release (the
// pressed look, a release elsewhere or Esc running nothing), split and
// drop-down buttons opening their popups, Alt held over a menu title, and
// the toolbar's screen tips with their shortcuts. Screenshots go beside the
// results.
#include "BarProbing.h"
#include "CCommandBarDrawer.h"
#include "CCommandBarSettings.h"
#include "CCommandShortcuts.h"
#include "CKitCommandBars.h"
#include "CKitFrameWnd.h"
#include "CKitMenuBar.h"
#include "CKitPopupBar.h"
#include "CKitToolBar.h"
#include "CMenuSoundPlayer.h"
#include "CScreenTipContext.h"
#include "CommandRecordingFrame.h"
#include "GalleryFrame.h"
#include "InputDriving.h"
#include "ResourceIds.h"
#include "WindowCapture.h"
#include "window/CCmdUI.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kIdSplitItem = 0x9100;   // the split button's own command
constexpr int kIdSplitChoice = 0x9101; // an item of its popup
constexpr int kIdListButton = 0x9102;  // a drop-down button's command
constexpr int kIdListFirst = 0x9103;
constexpr int kIdListDefault = 0x9104;

// The left button pressed at the first point, moved through the others and
// released at the last, in one batch as a user's quick gesture.
void PressMoveRelease(const std::vector<POINT>& path)
{
    // The path needs at least one point, since front() is read unchecked. The button events carry
    // no position of their own and act where the move before them left the pointer, so a path of
    // one point is a plain click there.
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, path.front()),
                              MouseInput(MOUSEEVENTF_LEFTDOWN)};
    for (size_t i = 1; i < path.size(); ++i)
        inputs.push_back(MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, path[i]));
    inputs.push_back(MouseInput(MOUSEEVENTF_LEFTUP));
    SendInputs(inputs);
    // The input is only queued when SendInputs returns. Pumping here lets the bar handle the whole
    // gesture, so callers can check its results straight away.
    PumpFor(400);
}

COLORREF PixelOf(HWND hWnd, POINT ptClient)
{
    HDC hDC = ::GetDC(hWnd);
    const COLORREF clr = ::GetPixel(hDC, ptClient.x, ptClient.y);
    ::ReleaseDC(hWnd, hDC);
    return clr;
}

// What a thread timer sees while the click loop holds the mouse: the button's
// state and a pixel of it, with the pointer on the button and then moved off;
// then Esc (or the release) ends the loop.
struct HeldPress
{
    // The test fills in the window handles, the button, the outside point and the way to end;
    // StepHeldPress fills in the rest. The -1 and CLR_INVALID defaults mark values not yet
    // recorded.
    HWND hFrame = nullptr;
    HWND hBar = nullptr;
    CKitControl* pButton = nullptr;
    POINT ptOutside = {};
    bool bEndWithEscape = true;
    // 0 until the held state has been recorded, 1 while the move off the button is under way, 2
    // once both states are recorded and the ending input is about to go out.
    int nStep = 0;
    int nPressedInside = -1, nSelectedInside = -1;
    int nPressedOutside = -1, nSelectedOutside = -1;
    HWND hCapture = nullptr;
    COLORREF clrInside = CLR_INVALID, clrOutside = CLR_INVALID;
};
// A timer procedure gets no context pointer, so the test and StepHeldPress share this one object.
// Each pass must reset it before starting its timer.
HeldPress g_held;

POINT SamplePointOf(CKitControl* pControl)
{
    const CRect rc = pControl->GetRect();
    // A point just inside the top left corner shows the button's background, so its colour follows
    // the button's state. Every comparison has to use this same point.
    return {rc.left + 3, rc.top + 3};
}

// Runs on each tick of a thread timer, which still fires while the click loop is dispatching
// messages and the test's own code is waiting. The first tick records the pressed state and moves
// the pointer off; a later one records the state off the button, stops the timer and ends the
// press.
void CALLBACK StepHeldPress(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    HeldPress& h = g_held;
    ::UpdateWindow(h.hBar);
    if (h.nStep == 0)
    {
        // GetCapture sees only windows of the calling thread, which works here because the timer
        // runs on the thread that owns the bar.
        h.hCapture = ::GetCapture();
        h.nPressedInside = h.pButton->GetPressed();
        h.nSelectedInside = h.pButton->GetSelected();
        h.clrInside = PixelOf(h.hBar, SamplePointOf(h.pButton));
        CaptureWindowToBmp(h.hFrame, L"click_button_pressed.bmp");
        SendMouseAt(h.ptOutside, {});
        ++h.nStep;
        return;
    }
    // Leaves the timer running, so the check repeats on the next tick until the button loses its
    // mouse selection.
    if (h.nStep == 1 && h.pButton->GetSelected() != kNotSelected)
        return;  // the move has not arrived yet
    ::KillTimer(nullptr, nTimer);
    h.nPressedOutside = h.pButton->GetPressed();
    h.nSelectedOutside = h.pButton->GetSelected();
    h.clrOutside = PixelOf(h.hBar, SamplePointOf(h.pButton));
    CaptureWindowToBmp(h.hFrame, L"click_button_raised.bmp");
    // Set before the ending input is sent; the test waits for this value and then does the rest of
    // the clean-up for the Esc case.
    h.nStep = 2;
    if (h.bEndWithEscape)
    {
        // The left button is still down after this. The test sends its release later.
        SendKeyPress(VK_ESCAPE);
    }
    else
        SendInputs({MouseInput(MOUSEEVENTF_LEFTUP)});
}

// Alt held around a key, as a user types a mnemonic; Alt alone without one.
void PressWithAlt(WORD nKey)
{
    if (nKey != 0)
        SendKeyChord({VK_MENU, nKey});
    else
        SendKeyChord({VK_MENU});
    PumpThroughFramesFor(500);
}

class CommandBarClickGallery : public testing::Test
{
protected:
    static void SetUpTestSuite() { SelectCommandBarDrawingStyle(4); }
    static void TearDownTestSuite()
    {
        ReleaseGalleryDrawing();
    }

    void SetUp() override
    {
        // The pointer is stored before the first assertion because googletest calls TearDown even
        // when SetUp fails fatally, and TearDown uses it.
        m_pFrame = new CCommandRecordingFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, L"Pelmo clicks", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 900, 420)));
        ASSERT_TRUE(m_pFrame->InitCommandBars());
        m_pBars = m_pFrame->GetCommandBars();
        m_pMenuBar = dynamic_cast<CKitMenuBar*>(m_pBars->CreateMenuBar(L"Menu Bar", IDR_MAINFRAME));
        ASSERT_NE(m_pMenuBar, nullptr);
        m_pToolBar = dynamic_cast<CKitToolBar*>(m_pBars->CreateToolBar(L"Standard", kBarTop));
        ASSERT_NE(m_pToolBar, nullptr);
        ASSERT_TRUE(m_pToolBar->LoadToolBar(IDR_MAINFRAME));
        m_pToolBar->SetTextBelowIcons(1);
        // The extra buttons go in before the layout, as ScreenPoint depends on the rectangles the
        // layout gives them.
        AddPopupButtons();
        Relayout();
        ::SetForegroundWindow(m_pFrame->m_hWnd);
        m_pFrame->SetFocus();
        // Keyboard input from SendInput goes to the foreground window, so the tests wait until the
        // frame has become that.
        PumpUntil([&] { return ::GetForegroundWindow() == m_pFrame->m_hWnd; });
        PumpFor(200);
    }
    void TearDown() override
    {
        CKitCommandBars::ClosePopups();
        // Parks the pointer outside the frame, which ends at y = 420, so the next test does not
        // begin with a button already hovered.
        SendMouseAt({5, 1000}, {});
        m_pFrame->DestroyWindow();
        PumpFor(50);
    }

    // A split button and a drop-down button whose popup has a default item.
    void AddPopupButtons()
    {
        CKitControls* pControls = m_pToolBar->GetControls();
        CKitControl* pSplit = pControls->Add(new CKitControlPopup(kControlSplitButtonPopup), kIdSplitItem);
        pSplit->SetCaption(L"Split");
        pSplit->m_nStyle = 1;
        CKitPopupBar* pSplitPopup = CKitPopupBar::NewPopupBar(m_pBars);
        pSplitPopup->GetControls()->Add(kControlButton, kIdSplitChoice)->SetCaption(L"&Choice");
        // The cast is sound because the control was created above as a CKitControlPopup; Add hands
        // it back as the base type.
        static_cast<CKitControlPopup*>(pSplit)->SetCommandBar(pSplitPopup);

        CKitControl* pList = pControls->Add(new CKitControlPopup(kControlButtonPopup), kIdListButton);
        pList->SetCaption(L"List");
        pList->m_nStyle = 1;
        CKitPopupBar* pListPopup = CKitPopupBar::NewPopupBar(m_pBars);
        pListPopup->GetControls()->Add(kControlButton, kIdListFirst)->SetCaption(L"&First");
        pListPopup->GetControls()->Add(kControlButton, kIdListDefault)->SetCaption(L"&Default");
        // Index 1 is the second item. With the default not in first place, the double-click test
        // can tell running the default from running whatever comes first.
        pListPopup->GetControls()->GetAt(1)->SetDefaultItem(TRUE);
        static_cast<CKitControlPopup*>(pList)->SetCommandBar(pListPopup);
    }
    void Relayout() { RelayoutFrame(m_pFrame); }
    CKitControl* Button(int nId) const { return m_pToolBar->GetControls()->FindControl(nId); }
    // Gives the control's centre in screen coordinates. A negative dx measures from the right edge
    // instead: with the right edge at 200, dx = -4 gives x = 196, which hits a split button's
    // arrow. Zero or a positive dx leaves the centre.
    POINT ScreenPoint(CKitCommandBar* pBar, CKitControl* pControl, int dx = 0) const
    {
        CRect rc = pControl->GetRect();
        pBar->ClientToScreen(&rc);
        CPoint pt = rc.CenterPoint();
        if (dx < 0)
            pt.x = rc.right + dx;
        return pt;
    }

    CCommandRecordingFrame* m_pFrame = nullptr;
    CKitCommandBars* m_pBars = nullptr;
    CKitMenuBar* m_pMenuBar = nullptr;
    CKitToolBar* m_pToolBar = nullptr;
};
}  // namespace

TEST_F(CommandBarClickGallery, AButtonRunsOnlyWhenReleasedOverItself)
{
    const POINT ptHelp = ScreenPoint(m_pToolBar, Button(ID_HELP_MANUAL));
    const POINT ptExit = ScreenPoint(m_pToolBar, Button(ID_RECOVERY_EXIT));
    const POINT ptBelow = {ptExit.x, ptExit.y + 120};
    struct Gesture
    {
        const char* pszName;
        std::vector<POINT> path;
        std::vector<UINT> commands;
    };
    // Together the rows show that both ends of the gesture count: releasing on a different button
    // runs neither command, while leaving the button and coming back before the release still runs
    // it.
    const Gesture gestures[] = {
        {"pressed on Help, released on Exit", {ptHelp, {(ptHelp.x + ptExit.x) / 2, ptHelp.y}, ptExit}, {}},
        {"pressed on Exit, released below the bar", {ptExit, ptBelow}, {}},
        {"pressed on Exit, out and back", {ptExit, ptBelow, ptExit}, {ID_RECOVERY_EXIT}},
        {"pressed and released on Help", {ptHelp, ptHelp}, {ID_HELP_MANUAL}},
    };
    for (const Gesture& g : gestures)
    {
        // Cleared for each gesture so that the comparison below sees its commands alone; comparing
        // the whole list also catches a command that ran twice.
        m_pFrame->m_commands.clear();
        PressMoveRelease(g.path);
        EXPECT_EQ(m_pFrame->m_commands, g.commands) << g.pszName;
        EXPECT_EQ(::GetCapture(), nullptr) << g.pszName;
        EXPECT_EQ(Button(ID_RECOVERY_EXIT)->GetPressed(), kNotPressed) << g.pszName;
        EXPECT_EQ(Button(ID_HELP_MANUAL)->GetPressed(), kNotPressed) << g.pszName;
    }
}

TEST_F(CommandBarClickGallery, AHeldButtonLooksPressedAndEscapeRunsNothing)
{
    CKitControl* pRecover = Button(ID_RECOVER_SELECTED);
    const POINT ptRecover = ScreenPoint(m_pToolBar, pRecover);
    // The hot look first, as a reference for the raised one.
    SendMouseAt(ptRecover, {});
    // The colour is sampled only after the button has reported the hover, or the reference could
    // be that of the plain button.
    ASSERT_TRUE(PumpUntil([&] { return pRecover->GetSelected() == kSelectedByMouse; }));
    ::UpdateWindow(m_pToolBar->m_hWnd);
    const COLORREF clrHot = PixelOf(m_pToolBar->m_hWnd, SamplePointOf(pRecover));

    // The same press is ended in two ways: by Esc with the button still down, then by a release
    // away from the button.
    for (bool bEscape : {true, false})
    {
        m_pFrame->m_commands.clear();
        g_held = HeldPress{};
        g_held.hFrame = m_pFrame->m_hWnd;
        g_held.hBar = m_pToolBar->m_hWnd;
        g_held.pButton = pRecover;
        g_held.ptOutside = {ptRecover.x, ptRecover.y + 120};
        g_held.bEndWithEscape = bEscape;
        ::SetTimer(nullptr, 0, 300, &StepHeldPress);
        // The timer is started before the press because the click loop may keep control until
        // StepHeldPress ends it. The 300 ms interval leaves time for the press to arrive before
        // the first tick.
        SendMouseAt(ptRecover, {MOUSEEVENTF_LEFTDOWN});
        ASSERT_TRUE(PumpUntil([] { return g_held.nStep == 2; }, 5000)) << "the press never held the mouse";
        if (bEscape)
        {
            // Esc has ended the loop, but the mouse button is still down. Releasing it after a
            // pause checks that the late release runs nothing either, and leaves the button up for
            // the next pass. Without Esc, StepHeldPress has already sent the release.
            PumpFor(200);
            SendInputs({MouseInput(MOUSEEVENTF_LEFTUP)});
        }
        PumpFor(300);

        EXPECT_EQ(g_held.hCapture, m_pToolBar->m_hWnd) << "the bar holds the mouse";
        // These values were recorded inside the click loop. The pressed state lasts for the whole
        // hold, while the selection follows the pointer; the sunken look needs both, so moving off
        // raises the button without ending the press.
        EXPECT_EQ(g_held.nPressedInside, kPressedInClickLoop);
        EXPECT_EQ(g_held.nSelectedInside, kSelectedByMouse);
        EXPECT_NE(g_held.clrInside, clrHot) << "pressed does not look hot";
        EXPECT_EQ(g_held.nPressedOutside, kPressedInClickLoop) << "still held off the button";
        EXPECT_EQ(g_held.nSelectedOutside, kNotSelected);
        EXPECT_EQ(g_held.clrOutside, clrHot) << "off the button the held button looks raised";
        EXPECT_TRUE(m_pFrame->m_commands.empty()) << (bEscape ? "Esc" : "a release off the button") << " runs nothing";
        EXPECT_EQ(pRecover->GetPressed(), kNotPressed);
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

TEST_F(CommandBarClickGallery, SplitAndDropDownButtonsOpenTheirPopupsByMouse)
{
    CKitControl* pSplit = Button(kIdSplitItem);
    CKitControl* pList = Button(kIdListButton);
    // The split button's arrow opens its popup; a second press closes it.
    PressMoveRelease({ScreenPoint(m_pToolBar, pSplit, -4)});
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pToolBar) != nullptr; })) << "the arrow opened nothing";
    // Compares the bar objects themselves, so another button's popup would not pass.
    EXPECT_EQ(OpenPopupOf(m_pToolBar), pSplit->GetCommandBar());
    EXPECT_TRUE(m_pFrame->m_commands.empty());
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"click_split_popup.bmp"));
    PressMoveRelease({ScreenPoint(m_pToolBar, pSplit, -4)});
    EXPECT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pToolBar) == nullptr; })) << "a second press closes it";

    // Its button part runs its command through the click loop and opens nothing.
    m_pFrame->m_commands.clear();
    CRect rcSplit = pSplit->GetRect();
    m_pToolBar->ClientToScreen(&rcSplit);
    // Four pixels in from the left edge lies in the button part, well away from the arrow at the
    // right.
    PressMoveRelease({{rcSplit.left + 4, rcSplit.CenterPoint().y}});
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{kIdSplitItem});
    EXPECT_EQ(OpenPopupOf(m_pToolBar), nullptr);

    // The drop-down button opens its popup on the press; a double click runs
    // the popup's default item.
    m_pFrame->m_commands.clear();
    PressMoveRelease({ScreenPoint(m_pToolBar, pList)});
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pToolBar) != nullptr; }));
    EXPECT_EQ(OpenPopupOf(m_pToolBar), pList->GetCommandBar());
    EXPECT_TRUE(m_pFrame->m_commands.empty());
    // Closes the popup from the single press, so that the double click starts with nothing open.
    m_pToolBar->EndTracking();
    PumpFor(100);
    ASSERT_EQ(OpenPopupOf(m_pToolBar), nullptr);
    const POINT ptList = ScreenPoint(m_pToolBar, pList);
    // Both clicks go out in one batch at one point, which keeps them within the system's
    // double-click time and distance.
    SendMouseAt(ptList, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return !m_pFrame->m_commands.empty(); })) << "the double click ran nothing";
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{static_cast<UINT>(kIdListDefault)});
}

TEST_F(CommandBarClickGallery, AltHeldOverATitleOpensItsMenuAndLeavesItOpen)
{
    PressWithAlt('T');
    // By now Alt has been released as well, so an open title here means the release did not close
    // the menu.
    CKitControl* pOpen = m_pMenuBar->GetControls()->GetAt(m_pMenuBar->GetPopupedIndex());
    ASSERT_NE(pOpen, nullptr) << "Alt+T left no menu open";
    EXPECT_EQ(pOpen->GetCaption(), CString(L"Tools"));
    CKitPopupBar* pTools = OpenPopupOf(m_pMenuBar);
    ASSERT_NE(pTools, nullptr);
    EXPECT_TRUE(::IsWindowVisible(pTools->m_hWnd));
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"click_alt_tools.bmp"));
    // The open menu takes the keys: Down walks it, Esc closes it.
    PressKey(VK_DOWN);
    // An index of 0 or more means an item is hot, so the key reached the menu.
    EXPECT_GE(pTools->GetHotIndex(), 0);
    PressKey(VK_ESCAPE);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pMenuBar) == nullptr; }));

    // Alt alone still makes the first title hot.
    PressWithAlt(0);
    EXPECT_NE(m_pMenuBar->GetTrackingMode(), 0) << "Alt alone after Alt+T";
    EXPECT_EQ(m_pMenuBar->GetHotIndex(), 0);
    PressKey(VK_ESCAPE);
}

TEST_F(CommandBarClickGallery, AToolbarButtonShowsItsTipWithItsShortcut)
{
    // With FVIRTKEY the 'R' is a virtual key code, not a character. This single entry is where the
    // "Ctrl+R" in the expected tip comes from.
    const ACCEL recover = {FVIRTKEY | FCONTROL, 'R', static_cast<WORD>(ID_RECOVER_SELECTED)};
    m_pBars->GetKeyboardShortcuts()->SetTable(&recover, 1);
    CCommandBarSettings* pSettings = m_pBars->GetSettings();
    CScreenTipContext* pTips = m_pBars->GetScreenTipContext();
    EXPECT_EQ(pTips->m_nKind, CScreenTipContext::kCommonTip);
    EXPECT_EQ(pTips->GetTipStyle() & TTS_NOPREFIX, 0u) << "tips drop the mnemonic markers";

    struct Case
    {
        BOOL bScreenTips;
        BOOL bShortcuts;
        const wchar_t* pszTip;  // null: no tip
    };
    // The last row has shortcuts on but tips off: the shortcut setting only adds to a tip and does
    // not bring one up by itself.
    const Case cases[] = {
        {TRUE, TRUE, L"Recover (Ctrl+R)"},
        {TRUE, FALSE, L"Recover"},
        {FALSE, TRUE, nullptr},
    };
    const POINT ptRecover = ScreenPoint(m_pToolBar, Button(ID_RECOVER_SELECTED));
    const POINT ptExit = ScreenPoint(m_pToolBar, Button(ID_RECOVERY_EXIT));
    for (const Case& c : cases)
    {
        pSettings->m_bToolBarScreenTips = c.bScreenTips;
        pSettings->m_bToolBarAccelTips = c.bShortcuts;
        // Over Exit first (another tool), then a real hover over Recover.
        SendMouseAt(ptExit, {});
        PumpFor(300);
        // Two moves a couple of pixels apart make the bar see the pointer travelling over the
        // button, as a hand would move it.
        SendMouseAt({ptRecover.x - 2, ptRecover.y}, {});
        PumpFor(50);
        SendMouseAt(ptRecover, {});
        auto tipShown = [&] {
            CWnd* pTip = pTips->GetTipWindow();
            return pTip != nullptr && ::IsWindowVisible(pTip->m_hWnd);
        };
        if (c.pszTip == nullptr)
        {
            // The absence of a tip gives no event to wait for, so a fixed time passes before the
            // check.
            PumpFor(1500);
            EXPECT_FALSE(tipShown()) << "screen tips are off";
            continue;
        }
        ASSERT_TRUE(PumpUntil(tipShown, 5000)) << "no tip over Recover";
        wchar_t szText[80] = {};
        TOOLINFOW info = {};
        // The V1 size leaves out the structure's later lpReserved field and is accepted by both
        // older and newer common controls, whereas the older ones reject the full size.
        info.cbSize = TTTOOLINFOW_V1_SIZE;
        // The control copies the tip's text into this buffer. The longest text expected, "Recover
        // (Ctrl+R)", takes 16 of its 80 characters plus the terminator.
        info.lpszText = szText;
        ASSERT_TRUE(pTips->GetTipWindow()->SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
        // The tool must belong to the toolbar's window, which shows that the tip is the button's
        // and not one from another bar.
        EXPECT_EQ(info.hwnd, m_pToolBar->m_hWnd);
        EXPECT_STREQ(szText, c.pszTip);
        if (c.bShortcuts)
        {
            PumpFor(100);
            EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"click_toolbar_tip.bmp"));
        }
        // A press hides the tip.
        PressMoveRelease({{ptRecover.x, ptRecover.y + 150}});
        // The press lands 150 pixels below the button, so it runs no toolbar command, and the next
        // case starts with no tip showing.
        EXPECT_FALSE(tipShown());
    }
}
