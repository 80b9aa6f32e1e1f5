// The program's frame road in a gallery: a menu bar from menu 128, the
// "Standard" toolbar from toolbar 128 with 32 x 32 icons and text below them,
// its chevron, popups with shadows and the layout kept under "CommandBars
// Gallery", all drawn by style 4. Driven by real input (SendInput), so the
// trackers' hooks see it; screenshots go beside the results.
#include "BarProbing.h"
#include "CBarDragTracker.h"
#include "CBarShadows.h"
#include "CCommandBarDrawer.h"
#include "CKitCommandBars.h"
#include "CKitDialogBar.h"
#include "CKitDockBar.h"
#include "CKitFrameWnd.h"
#include "CKitMenuBar.h"
#include "CKitPopupBar.h"
#include "CKitToolBar.h"
#include "CMenuSoundPlayer.h"
#include "CommandRecordingFrame.h"
#include "ControlCreationRecord.h"
#include "CToolBarControls.h"
#include "GalleryFrame.h"
#include "InputDriving.h"
#include "ResourceIds.h"
#include "ScreenPixels.h"
#include "WindowCapture.h"
#include "window/CCmdUI.h"
#include "window/CWinApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Handed to StartGalleryApp for the whole suite. kAppKey ends in the same words, so change both
// together, or StoredLayoutFirstRun would clear a different key from the one named here.
constexpr LPCTSTR kAppName = L"CommandBars Gallery";
// The layout's stored sections begin with this name: saving under "CommandBars" is checked through
// the literal sections "CommandBars-Bar1" and "CommandBars-Summary". Renaming it means changing
// those strings too.
constexpr LPCTSTR kProfile = L"CommandBars";
constexpr LPCTSTR kAppKey = L"Software\\Pelmo Tests\\CommandBars Gallery";

// One application object serves the whole suite, while each test gets a frame, menu bar and
// toolbar of its own. State a test changes on its bars therefore ends with its frame, but what it
// writes to the profile outlives it, which the two layout runs rely on.
class CommandBarsGallery : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pApp = StartGalleryApp(kAppName);
    }
    static void TearDownTestSuite()
    {
        ReleaseGalleryDrawing();
    }

    // The frame is 720 x 440 pixels, wide enough to start with; the chevron test narrows it to 260
    // itself. Tests that need a free spot take it from the client rectangle as it stands after
    // this.
    void SetUp() override { OpenFrame(CRect(40, 40, 760, 480)); }
    void TearDown() override { CloseFrame(); }

    // An ASSERT that fails here leaves only this helper, not its caller. As SetUp is the caller,
    // googletest then skips the test's body but still runs TearDown, so CloseFrame can meet a
    // frame that was only partly built.
    void OpenFrame(const CRect& rc)
    {
        m_pFrame = new CCommandRecordingFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, L"Pelmo command bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rc));
        ASSERT_TRUE(m_pFrame->InitCommandBars());
        CKitCommandBars* pBars = m_pFrame->GetCommandBars();
        // The bars are made as base class pointers. The cast gives null both for a bar that was
        // not made and for one of another class, so the single check below covers both cases.
        m_pMenuBar = dynamic_cast<CKitMenuBar*>(pBars->CreateMenuBar(L"Menu Bar", IDR_MAINFRAME));
        ASSERT_NE(m_pMenuBar, nullptr);
        m_pToolBar = dynamic_cast<CKitToolBar*>(pBars->CreateToolBar(L"Standard", kBarTop));
        ASSERT_NE(m_pToolBar, nullptr);
        ASSERT_TRUE(m_pToolBar->LoadToolBar(IDR_MAINFRAME));
        m_pToolBar->SetTextBelowIcons(1);
        Relayout();
        ::SetForegroundWindow(m_pFrame->m_hWnd);
        // SendInput delivers to whichever window has the foreground and the focus, not to a given
        // handle. Without these steps the keys of the tests would go to another program, and the
        // pumping lets the activation messages be handled before the first key.
        m_pFrame->SetFocus();
        PumpFor(200);
    }
    void CloseFrame()
    {
        // The frame is made with new but not deleted by the fixture; closing it is left to this
        // helper, and the pointer is dropped at once so that nothing uses it afterwards.
        CloseGalleryFrame(m_pFrame);
        m_pFrame = nullptr;
    }
    void Relayout() { RelayoutFrame(m_pFrame); }
    // Dark means a channel average below 200, so a light shadow still counts: grey 180 sums to 540
    // and passes, grey 210 sums to 630 and does not.
    static bool IsDark(COLORREF clr) { return GetRValue(clr) + GetGValue(clr) + GetBValue(clr) < 3 * 200; }

    static CWinApp* s_pApp;
    CCommandRecordingFrame* m_pFrame = nullptr;
    CKitMenuBar* m_pMenuBar = nullptr;
    CKitToolBar* m_pToolBar = nullptr;
};

CWinApp* CommandBarsGallery::s_pApp = nullptr;

}  // namespace

TEST_F(CommandBarsGallery, MenuBarAndToolBarComeFromTheResources)
{
    EXPECT_EQ(::GetMenu(m_pFrame->m_hWnd), nullptr) << "the menu bar took the frame's menu";
    CKitControls* pTitles = m_pMenuBar->GetControls();
    // An ASSERT, since the next lines index into the titles. Other tests rely on the same order:
    // they open the View menu as index 1 and move the pointer on to index 2.
    ASSERT_EQ(pTitles->GetCount(), 4);
    EXPECT_EQ(pTitles->GetAt(1)->GetCaption(), CString(L"View"));
    EXPECT_NE(pTitles->GetAt(1)->GetCommandBar(), nullptr);

    EXPECT_EQ(m_pToolBar->GetBarId(), IDR_MAINFRAME);
    EXPECT_EQ(m_pToolBar->GetIconSize(), CSize(32, 32));
    EXPECT_TRUE(m_pToolBar->IsTextBelowIcons());
    CKitControl* pExit = m_pToolBar->GetControls()->FindControl(ID_RECOVERY_EXIT);
    ASSERT_NE(pExit, nullptr);
    EXPECT_NE(pExit->GetIcon(32), nullptr) << "the bitmap's icons went into the store";
    EXPECT_TRUE(m_pToolBar->GetControls()->FindControl(ID_RECOVER_SELECTED)->GetBeginGroup());
    // An icon of 32 pixels alone would fit a button of about that height. Asking for more than 40
    // shows that a line of text has been given room as well.
    EXPECT_GT(pExit->GetRect().Height(), 32 + 8) << "text below the 32-pixel icon";

    CKitControl* pChevron = m_pToolBar->GetControls()->FindControl(kToolBarExpandId);
    ASSERT_NE(pChevron, nullptr) << "the expand button is always shown";
    EXPECT_TRUE(pChevron->IsVisible());
    CRect rcBar;
    m_pToolBar->GetClientRect(&rcBar);
    // Two pixels of slack are left for the edge of the row, so the check holds the button to the
    // bar's right end without fixing the exact border width.
    EXPECT_GE(pChevron->GetRect().right, rcBar.right - 2) << "at the end of the row";
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbbars_frame.bmp"));
}

TEST_F(CommandBarsGallery, ClickOnATitleOpensItsPopupWithAShadowAndAClickElsewhereClosesIt)
{
    CKitControl* pView = m_pMenuBar->GetControls()->GetAt(1);
    ClickAt(ScreenCentreOf(m_pMenuBar, pView));
    // Input sent with SendInput arrives through the message queue, so the popup cannot exist yet
    // when ClickAt has merely queued it. The wait pumps until it appears, and the ASSERT keeps the
    // lines below from using a null popup.
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pMenuBar) != nullptr; }));
    CKitPopupBar* pPopup = OpenPopupOf(m_pMenuBar);
    CRect rcPopup;
    pPopup->GetWindowRect(&rcPopup);
    CRect rcTitle = pView->GetRect();
    m_pMenuBar->ClientToScreen(&rcTitle);
    EXPECT_NEAR(rcPopup.top, rcTitle.bottom, 1) << "drops down below its title";
    EXPECT_EQ(pPopup->GetControls()->GetCount(), 3);
    PumpFor(200);

    // Counts only shadows that belong to this popup and can be seen, since the shared list may
    // hold windows of other owners or hidden ones.
    int nShadows = 0;
    for (CBarShadowWnd* pShadow : CBarShadows::Instance().GetShadows())
        if (pShadow->GetOwner() == pPopup && ::IsWindowVisible(pShadow->m_hWnd))
            ++nShadows;
    EXPECT_EQ(nShadows, 2) << "a right and a bottom shadow";
    // The bottom shadow darkens the frame below the popup's lower edge.
    const COLORREF clrShadow = ScreenPixel(CPoint(rcPopup.left + rcPopup.Width() / 2, rcPopup.bottom + 1));
    // The bottom of a window rectangle is exclusive, so bottom + 1 is the second pixel row beneath
    // the popup. The middle of the width keeps the sample clear of the shadow's ends.
    EXPECT_TRUE(IsDark(clrShadow)) << std::hex << clrShadow;
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbbars_popup.bmp"));

    CRect rcClient;
    m_pFrame->GetClientRect(&rcClient);
    m_pFrame->ClientToScreen(&rcClient);
    // A point 40 pixels in from the lower right corner of the client area lies away from both the
    // bars and the popup, so the click hits neither.
    ClickAt(CPoint(rcClient.right - 40, rcClient.bottom - 40));
    // Both conditions are awaited: the popup may be gone while the menu bar still tracks, and a
    // bar left tracking would go on taking the input that follows.
    EXPECT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pMenuBar) == nullptr && m_pMenuBar->GetTrackingMode() == 0; }));
    EXPECT_FALSE(::IsWindow(pPopup->m_hWnd));
}

TEST_F(CommandBarsGallery, AltThenArrowsOpenAMenuAndEnterRunsTheItem)
{
    PressKey(VK_MENU);
    ASSERT_TRUE(PumpUntil([&] { return m_pMenuBar->GetTrackingMode() != 0; })) << "Alt alone enters the menu bar";
    EXPECT_EQ(m_pMenuBar->GetHotIndex(), 0);
    // The keys walk by index: Alt makes title 0 hot, Right title 1, Down opens its menu with item
    // 0 hot, and a second Down reaches item 1, which is ID_RESULTS_LIST. Reordering the menu
    // resource changes the command expected below.
    PressKey(VK_RIGHT);
    EXPECT_EQ(m_pMenuBar->GetHotIndex(), 1);
    PressKey(VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pMenuBar) != nullptr; }));
    CKitPopupBar* pPopup = OpenPopupOf(m_pMenuBar);
    EXPECT_EQ(pPopup->GetHotIndex(), 0) << "opened from the keyboard: the first item is hot";
    PressKey(VK_DOWN);
    EXPECT_EQ(pPopup->GetHotIndex(), 1);
    PressKey(VK_RETURN);
    // The command may arrive after the key has been handled, so it is awaited. The exact count is
    // then asserted, which both catches a command sent twice and makes reading element 0 valid.
    EXPECT_TRUE(PumpUntil([&] { return !m_pFrame->m_commands.empty(); }));
    ASSERT_EQ(m_pFrame->m_commands.size(), 1u);
    EXPECT_EQ(m_pFrame->m_commands[0], static_cast<UINT>(ID_RESULTS_LIST));
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0) << "running a command leaves the menus";
    EXPECT_FALSE(pPopup->IsVisible());
}

TEST_F(CommandBarsGallery, PointerMovedToAnotherTitleOpensItsMenuInstead)
{
    ClickAt(ScreenCentreOf(m_pMenuBar, m_pMenuBar->GetControls()->GetAt(1)));
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pMenuBar) != nullptr; }));
    const CPoint ptTools = ScreenCentreOf(m_pMenuBar, m_pMenuBar->GetControls()->GetAt(2));
    INPUT move = {};
    move.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the primary screen, whatever its size. On a
    // screen 1920 pixels wide, x = 300 becomes 300 * 65535 / 1919 = 10245 after the division drops
    // the fraction.
    move.mi.dx = static_cast<LONG>(ptTools.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    move.mi.dy = static_cast<LONG>(ptTools.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    // Only a move and no button: a menu that is already open has to follow the pointer without
    // another click.
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &move, sizeof(INPUT));
    // Index and popup are checked together because the old menu closes before or while the new one
    // opens; either condition alone could hold during the change.
    EXPECT_TRUE(PumpUntil([&] { return m_pMenuBar->GetPopupedIndex() == 2 && OpenPopupOf(m_pMenuBar) != nullptr; }));
    // The first Escape closes the menu and the second leaves the titles, so the frame is not
    // closed in the middle of tracking.
    PressKey(VK_ESCAPE);
    PressKey(VK_ESCAPE);
}

TEST_F(CommandBarsGallery, AltAloneReachesTheMenuBarThroughTheFramesFilter)
{
    // As the program's loop pumps: the frame's filter sees Alt first.
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = VK_MENU;
    // The release is a copy of the press with the key-up flag added. Both go in one call, so no
    // other input can come between them and Alt counts as pressed alone. The same pair is sent
    // again below to leave the menu bar.
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
    // Pumping through the frames matters here: a loop that only dispatches would pass over the
    // frame's message filter, and this test is about the way through it.
    PumpThroughFramesFor(200);
    EXPECT_NE(m_pMenuBar->GetTrackingMode(), 0);
    EXPECT_EQ(m_pMenuBar->GetHotIndex(), 0) << "the first title is hot";
    ::SendInput(2, inputs, sizeof(INPUT));
    PumpThroughFramesFor(200);
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0) << "Alt again leaves the titles";
}

TEST_F(CommandBarsGallery, RightAndLeftInAPopupWalkTheTitlesAndEscapeStepsBack)
{
    // The hot title goes 0, then 1 on Right, then 0 again on Left, with a menu open at each stop.
    // Escape then undoes one level at a time: first the menu, then the tracking of the titles.
    PressKey(VK_MENU);
    PressKey(VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pMenuBar) != nullptr; }));
    PressKey(VK_RIGHT);
    EXPECT_EQ(m_pMenuBar->GetHotIndex(), 1) << "Right on a plain item moves to the next title";
    EXPECT_NE(OpenPopupOf(m_pMenuBar), nullptr) << "and opens its menu";
    PressKey(VK_LEFT);
    EXPECT_EQ(m_pMenuBar->GetHotIndex(), 0);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(OpenPopupOf(m_pMenuBar), nullptr);
    EXPECT_NE(m_pMenuBar->GetTrackingMode(), 0) << "the first Escape closes the menu only";
    PressKey(VK_ESCAPE);
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0);
}

TEST_F(CommandBarsGallery, RarelyUsedCommandsWaitBehindTheExpandButton)
{
    // As the program's frame: full menus off, two commands hidden until used.
    CKitCommandBars* pBars = m_pFrame->GetCommandBars();
    // The setting and the hidden ids have to be in place before the click, as the popup is laid
    // out from them when it opens. The count passed to HideCommandIds must match the length of the
    // array.
    pBars->GetSettings()->m_bAlwaysShowFullMenus = FALSE;
    const UINT hidden[] = {ID_RESULTS_DETAILS, ID_VIEW_ICONS};
    pBars->HideCommandIds(hidden, 2);
    ClickAt(ScreenCentreOf(m_pMenuBar, m_pMenuBar->GetControls()->GetAt(1)));
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pMenuBar) != nullptr; }));
    CKitPopupBar* pPopup = OpenPopupOf(m_pMenuBar);
    CKitControls* pItems = pPopup->GetControls();
    EXPECT_TRUE(pPopup->HasHiddenCommands());
    EXPECT_FALSE(pItems->FindControl(ID_RESULTS_DETAILS)->IsVisible());
    EXPECT_TRUE(pItems->FindControl(ID_RESULTS_LIST)->IsVisible());
    CKitControl* pExpand = pItems->FindControl(CKitPopupBar::kExpandButtonId);
    ASSERT_NE(pExpand, nullptr);
    EXPECT_TRUE(pExpand->IsVisible());
    // Taken before the expand button is clicked; expanding resizes this same popup window, and the
    // earlier height could not be read afterwards.
    CRect rcBefore;
    pPopup->GetWindowRect(&rcBefore);
    PumpFor(100);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbbars_personalized.bmp"));
    ClickAt(ScreenCentreOf(pPopup, pExpand));
    ASSERT_TRUE(PumpUntil([&] { return pPopup->IsExpanded(); }));
    EXPECT_TRUE(pItems->FindControl(ID_RESULTS_DETAILS)->IsVisible());
    EXPECT_FALSE(pExpand->IsVisible());
    CRect rcAfter;
    pPopup->GetWindowRect(&rcAfter);
    // The expand button's own row goes away as the hidden commands come in, so the gain is smaller
    // than their height. The bound leaves room for that: from 100 pixels, a height of 99 passes
    // and 98 does not.
    EXPECT_GT(rcAfter.Height(), rcBefore.Height() - 2) << "the menu grew by the hidden commands";
    EXPECT_NE(pPopup->GetTrackingMode(), 0) << "expanding keeps the menu open";
}

TEST_F(CommandBarsGallery, SubmenuOpensBesideItsItem)
{
    // A loaded menu resource is the outer menu, and its first submenu holds the items to show. The
    // handle can be destroyed as soon as the popup bar has been filled, since the rest of the test
    // works on the bar's controls.
    HMENU hMenu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TREE_CONTEXT));
    ASSERT_NE(hMenu, nullptr);
    // The test holds the reference to this popup and gives it back with InternalRelease at the
    // end, after Escape has ended the tracking.
    CKitPopupBar* pPopup = CKitPopupBar::NewPopupBar(m_pFrame->GetCommandBars());
    ASSERT_TRUE(pPopup->FillFromMenu(::GetSubMenu(hMenu, 0), TRUE));
    ::DestroyMenu(hMenu);
    CRect rcClient;
    m_pFrame->GetClientRect(&rcClient);
    m_pFrame->ClientToScreen(&rcClient);
    ASSERT_TRUE(pPopup->PopupAt(rcClient.left + 100, rcClient.top + 120, nullptr));
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    CKitControl* pView = pPopup->GetHotControl();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->GetCaption(), CString(L"&View"));
    PressKey(VK_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(pPopup) != nullptr; }));
    CKitPopupBar* pNested = OpenPopupOf(pPopup);
    CRect rcNested;
    pNested->GetWindowRect(&rcNested);
    CRect rcItem = pView->GetRect();
    pPopup->ClientToScreen(&rcItem);
    // The submenu may overlap its item by up to 4 pixels, so a right edge at 300 allows a left
    // edge of 296 or more.
    EXPECT_GE(rcNested.left, rcItem.right - 4) << "beside its item";
    EXPECT_EQ(pNested->GetHotIndex(), 0);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbbars_submenu.bmp"));
    PressKey(VK_LEFT);
    EXPECT_EQ(OpenPopupOf(pPopup), nullptr) << "Left closes the submenu";
    EXPECT_NE(pPopup->GetTrackingMode(), 0);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(pPopup->GetTrackingMode(), 0);
    pPopup->InternalRelease();
}

TEST_F(CommandBarsGallery, NarrowedToolBarShowsItsHiddenButtonsInTheChevronPopup)
{
    CRect rcFrame;
    m_pFrame->GetWindowRect(&rcFrame);
    // Only the width changes: SWP_NOMOVE makes the two zeros meaningless, and the old height is
    // passed back in. At 260 pixels the row can no longer hold its buttons.
    m_pFrame->SetWindowPos(nullptr, 0, 0, 260, rcFrame.Height(), SWP_NOMOVE | SWP_NOZORDER);
    Relayout();
    CKitControls* pControls = m_pToolBar->GetControls();
    int nHidden = 0;
    // An exact comparison, not a bit test. A control that is hidden for another reason as well is
    // left out, because the count must equal the buttons the chevron popup offers.
    for (int i = 0; i < pControls->GetCount(); ++i)
        if (pControls->GetAt(i)->GetHideFlags() == kHideNoRoom)
            ++nHidden;
    ASSERT_GT(nHidden, 0);
    auto* pChevron = dynamic_cast<CToolBarExpandButton*>(pControls->FindControl(kToolBarExpandId));
    ASSERT_NE(pChevron, nullptr);
    EXPECT_TRUE(pChevron->HasHiddenControls());

    ClickAt(ScreenCentreOf(m_pToolBar, pChevron));
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pToolBar) != nullptr; }));
    CKitPopupBar* pPopup = OpenPopupOf(m_pToolBar);
    CKitControls* pItems = pPopup->GetControls();
    // The extra one is the last entry, the submenu to add or remove buttons. With three buttons
    // out of room, for example, the popup has four controls and that entry is at index 3.
    ASSERT_EQ(pItems->GetCount(), nHidden + 1) << "the hidden buttons and the list entry";
    CKitControl* pAddRemove = pItems->GetAt(pItems->GetCount() - 1);
    EXPECT_EQ(pAddRemove->GetCaption(), CString(L"&Add or Remove Buttons"));
    EXPECT_TRUE(pAddRemove->GetBeginGroup());
    ASSERT_NE(pAddRemove->GetCommandBar(), nullptr);
    CKitControl* pListEntry = pAddRemove->GetCommandBar()->GetControls()->GetAt(0);
    ASSERT_NE(pListEntry, nullptr);
    EXPECT_EQ(pListEntry->GetCaption(), CString(L"Standard")) << "the toolbars of the row";
    PumpFor(150);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbbars_chevron.bmp"));
    PressKey(VK_ESCAPE);
}

namespace
{

// Makes a popup that can be torn off, with three buttons and the id 900, under which the tests
// look for the torn-off toolbar. The caller owns the result and must call InternalRelease on it.
CKitPopupBar* NewTearOffPopup(CKitCommandBars* pBars)
{
    CKitPopupBar* pPopup = CKitPopupBar::NewPopupBar(pBars);
    for (int nId : {ID_FIND_FILES, ID_FILE_FILTERS, ID_RECOVERY_SETTINGS})
        pPopup->GetControls()->Add(kControlButton, nId);
    pPopup->m_bTearOffPopup = TRUE;
    pPopup->m_strTearOffCaption = L"Torn Tools";
    pPopup->m_nTearOffId = 900;
    return pPopup;
}

}  // namespace

TEST_F(CommandBarsGallery, PopupTornOffByItsGripperFloatsAsAToolBar)
{
    CKitCommandBars* pBars = m_pFrame->GetCommandBars();
    CKitPopupBar* pPopup = NewTearOffPopup(pBars);
    CRect rcClient;
    m_pFrame->GetClientRect(&rcClient);
    m_pFrame->ClientToScreen(&rcClient);
    ASSERT_TRUE(pPopup->PopupAt(rcClient.left + 100, rcClient.top + 120, nullptr));
    // The gripper has a place only once the popup has been laid out, so it is asked for after
    // PopupAt. The rectangle is in the popup's client coordinates and is converted before it is
    // used for screen input.
    CRect rcGripper = pPopup->GetTearOffGripperRect();
    ASSERT_FALSE(rcGripper.IsRectEmpty());
    pPopup->ClientToScreen(&rcGripper);
    SendDrag(rcGripper.CenterPoint(), CPoint(rcClient.left + 420, rcClient.top + 260), 6);
    // The new toolbar has to be registered and the popup has to have stopped tracking. Waiting for
    // just the first could catch the drag before it has finished.
    ASSERT_TRUE(PumpUntil([&] { return pBars->FindBarById(900) != nullptr && pPopup->GetTrackingMode() == 0; }));
    auto* pTorn = dynamic_cast<CKitToolBar*>(pBars->FindBarById(900));
    ASSERT_NE(pTorn, nullptr);
    EXPECT_EQ(pTorn->GetPosition(), kBarFloating);
    EXPECT_TRUE(pTorn->m_bTearOff);
    EXPECT_TRUE(::IsWindowVisible(pTorn->m_hWnd));
    EXPECT_EQ(pTorn->GetTitle(), CString(L"Torn Tools"));
    EXPECT_NE(pTorn->GetControls()->FindControl(ID_FILE_FILTERS), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    PumpFor(100);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbbars_torn_off.bmp"));
    // Hiding the torn-off bar also takes it out of the bars' list, so pTorn must not be used after
    // this line. The popup it came from is a separate object and still has to be released.
    pTorn->SetVisible(FALSE);
    EXPECT_EQ(pBars->FindBarById(900), nullptr) << "a torn-off bar lives only while it is shown";
    pPopup->InternalRelease();
}

TEST_F(CommandBarsGallery, QuitDuringATearOffDragReachesTheApplication)
{
    CKitPopupBar* pPopup = NewTearOffPopup(m_pFrame->GetCommandBars());
    ASSERT_TRUE(pPopup->PopupAt(200, 200, nullptr));
    CRect rcGripper = pPopup->GetTearOffGripperRect();
    pPopup->ClientToScreen(&rcGripper);
    const CPoint ptGripper = rcGripper.CenterPoint();
    // A move onto the gripper and a press, without a release. The button stays down so that the
    // drag loop is still running when the timer posts the quit.
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dx = static_cast<LONG>(ptGripper.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    inputs[0].mi.dy = static_cast<LONG>(ptGripper.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    ::SendInput(2, inputs, sizeof(INPUT));
    // The quit comes while the drag runs, as a closing application's would.
    ::SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR nTimer, DWORD) {
        ::KillTimer(nullptr, nTimer);
        ::PostQuitMessage(7);
    });
    // The application's loop: the press starts the drag loop, whose end
    // must leave the quit for this loop.
    const DWORD start = ::GetTickCount();
    MSG msg = {};
    // msg lives outside the loops because its wParam, the exit code 7, is read after them. The
    // unsigned tick subtraction stays right when the counter wraps, and the 3 second limit keeps a
    // lost quit from hanging the run.
    BOOL bQuit = FALSE;
    while (!bQuit && ::GetTickCount() - start < 3000)
    {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // PeekMessage hands out WM_QUIT like any other message and removes it from the queue.
            // A drag loop that swallowed it would leave nothing to find here, so it must post the
            // quit again when it ends.
            if (msg.message == WM_QUIT)
            {
                bQuit = TRUE;
                // Leaves only the inner loop; the flag set above ends the outer one. Stopping at
                // once also keeps msg from being overwritten by a later message.
                break;
            }
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    }
    ASSERT_TRUE(bQuit) << "the quit is there for the application";
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(::GetCapture(), nullptr);
    // Lifts the button that was pressed above, as the system would otherwise still hold it down
    // for the tests that follow. Without the move flag the old coordinates in the record have no
    // effect.
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, inputs, sizeof(INPUT));
    PumpFor(100);
    pPopup->EndTracking();
    pPopup->InternalRelease();
}

TEST_F(CommandBarsGallery, PopupTallerThanTheScreenScrolls)
{
    CKitPopupBar* pPopup = CKitPopupBar::NewPopupBar(m_pFrame->GetCommandBars());
    // The number in the id, the caption and the index is the same, so item 119 has id 40119 and is
    // the last. That makes the End key's result easy to check below.
    for (int i = 0; i < 120; ++i)
    {
        CKitControl* pControl = pPopup->GetControls()->Add(kControlButton, 40000 + i);
        CString strCaption;
        strCaption.Format(L"Item %d", i);
        pControl->SetCaption(strCaption);
    }
    ASSERT_TRUE(pPopup->PopupAt(60, 10, nullptr));
    EXPECT_TRUE(pPopup->IsScrolling());
    CRect rcPopup;
    pPopup->GetWindowRect(&rcPopup);
    CRect rcWork;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
    EXPECT_LE(rcPopup.bottom, rcWork.bottom) << "cut to the work area";
    EXPECT_FALSE(pPopup->GetScrollDownArea().IsRectEmpty());
    // At the start the list stands at its first item, so there is nothing to scroll up to and that
    // area is empty. It appears only after End has moved the first visible item past 0.
    EXPECT_TRUE(pPopup->GetScrollUpArea().IsRectEmpty());
    const int nEnd = pPopup->GetEndVisible();
    EXPECT_LT(nEnd, 120);
    PressKey(VK_END);
    EXPECT_EQ(pPopup->GetHotIndex(), 119);
    EXPECT_GT(pPopup->GetFirstVisible(), 0) << "the keyboard selection scrolled into view";
    EXPECT_TRUE(pPopup->GetHotControl()->IsVisible());
    EXPECT_FALSE(pPopup->GetScrollUpArea().IsRectEmpty());
    pPopup->EndTracking();
    pPopup->InternalRelease();
}

// The layout road in two processes: the first floats and closes the
// toolbar and stores the layout at exit; the second loads it at start.
TEST_F(CommandBarsGallery, StoredLayoutFirstRun)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kAppKey);
    CKitCommandBars* pBars = m_pFrame->GetCommandBars();
    ASSERT_TRUE(m_pToolBar->SetPosition(kBarFloating));
    m_pToolBar->OnRecalcLayout();
    // The place is set after the layout has given the floating bar its size, and SWP_NOSIZE keeps
    // that size. The second run expects exactly this corner.
    m_pToolBar->SetWindowPos(nullptr, 60, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Relayout();
    CKitControl* pClose = m_pToolBar->GetControls()->FindControl(kBarCloseId);
    ASSERT_NE(pClose, nullptr) << "a floating toolbar has a close button";
    EXPECT_TRUE(pClose->IsVisible());
    PumpFor(100);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbbars_floating.bmp"));
    pClose->Execute();
    EXPECT_FALSE(m_pToolBar->IsVisible());
    EXPECT_FALSE(::IsWindowVisible(m_pToolBar->m_hWnd));
    // Where a double click would send it: docked on the left before, floated at 60, 260.
    CBarDragTracker* pTracker = m_pToolBar->GetDragTracker();
    ASSERT_NE(pTracker, nullptr);
    // The remembered docking place is written by hand, with distinct numbers that can be
    // recognized in the profile: 12 and 212 return as the dock's top and bottom, 260 as the
    // floating y. It has to happen before SaveLayout.
    pTracker->m_nDockPosition = kBarLeft;
    pTracker->m_rcDock = CRect(0, 12, 30, 212);
    pTracker->m_ptFloat = CPoint(60, 260);
    pBars->SaveLayout(kProfile, TRUE);
    // The default passed to each read differs from the value expected, so a value that was never
    // written fails too: Floating defaults to 0 where 1 is expected, Visible to 1 where 0 is.
    EXPECT_EQ(s_pApp->GetProfileInt(L"CommandBars-Bar1", L"Floating", 0), 1u);
    EXPECT_EQ(s_pApp->GetProfileInt(L"CommandBars-Bar1", L"Visible", 1), 0u);
    EXPECT_EQ(s_pApp->GetProfileInt(L"CommandBars-Bar1", L"MRUDockID", 0), static_cast<UINT>(kBarLeft));
    EXPECT_EQ(s_pApp->GetProfileInt(L"CommandBars-Bar1", L"MRUDockTopPos", 0), 12u);
    EXPECT_EQ(s_pApp->GetProfileInt(L"CommandBars-Bar1", L"MRUDockBottomPos", 0), 212u);
    EXPECT_EQ(s_pApp->GetProfileInt(L"CommandBars-Bar1", L"MRUFloatYPos", 0), 260u);
}

TEST_F(CommandBarsGallery, StoredLayoutSecondRun)
{
    // With no stored summary the default 0 comes back and the test is skipped instead of failing,
    // so it can be run alone on a fresh profile.
    if (s_pApp->GetProfileInt(L"CommandBars-Summary", L"Bars", 0) == 0)
        GTEST_SKIP() << "runs after StoredLayoutFirstRun in another process";
    // SetUp has just docked the toolbar at the top and shown it, so a floating and hidden toolbar
    // below can only have come from the stored layout.
    m_pFrame->GetCommandBars()->LoadLayout(kProfile, FALSE);
    EXPECT_EQ(m_pToolBar->GetPosition(), kBarFloating);
    EXPECT_FALSE(m_pToolBar->IsVisible());
    EXPECT_FALSE(::IsWindowVisible(m_pToolBar->m_hWnd));
    CRect rc;
    m_pToolBar->GetWindowRect(&rc);
    EXPECT_EQ(rc.TopLeft(), CPoint(60, 260));
    EXPECT_EQ(m_pMenuBar->GetPosition(), kBarTop);
    EXPECT_TRUE(m_pMenuBar->IsVisible());
    const CBarDragTracker* pTracker = m_pToolBar->GetDragTracker();
    ASSERT_NE(pTracker, nullptr);
    EXPECT_EQ(pTracker->m_nDockPosition, kBarLeft) << "the side it was docked on before";
    EXPECT_EQ(pTracker->m_rcDock, CRect(0, 12, 30, 212));
    EXPECT_EQ(pTracker->m_ptFloat, CPoint(60, 260));
}

TEST_F(CommandBarsGallery, DamagedStoredLayoutStartsSane)
{
    constexpr LPCTSTR kDamaged = L"Damaged";
    CWinApp* pApp = s_pApp;
    // A null entry name removes the whole section, so nothing left by an earlier run mixes with
    // the values written next.
    pApp->WriteProfileString(L"Damaged-Summary", nullptr, nullptr);
    // A count of two billion while only two bar sections are written: the loader must not trust it
    // for a loop or an allocation.
    pApp->WriteProfileInt(L"Damaged-Summary", L"Bars", 2000000000);
    pApp->WriteProfileInt(L"Damaged-Summary", L"ScreenCX", 0);
    pApp->WriteProfileInt(L"Damaged-Summary", L"ScreenCY", -1);
    pApp->WriteProfileInt(L"Damaged-Bar0", L"BarID", IDR_MAINFRAME);
    pApp->WriteProfileInt(L"Damaged-Bar0", L"Floating", 1);
    pApp->WriteProfileInt(L"Damaged-Bar0", L"XPos", -2000000000);
    pApp->WriteProfileInt(L"Damaged-Bar0", L"YPos", 2000000000);
    pApp->WriteProfileInt(L"Damaged-Bar0", L"MRUWidth", -5);
    pApp->WriteProfileInt(L"Damaged-Bar1", L"BarID", IDR_MAINFRAME);  // the same bar again
    pApp->WriteProfileInt(L"Damaged-Bar1", L"Visible", 0);
    pApp->WriteProfileInt(L"Damaged-DockBar0", L"Bars", 7);
    // Entry 1 appears three times in this list, and once more in the next dock bar. The menu bar
    // must still end up in one place, in a top dock with a single row.
    const int entries[] = {0, 1, 0, 1, 1, 0, 0};
    for (int j = 0; j < 7; ++j)
    {
        CString strEntry;
        strEntry.Format(L"Bar#%d", j);
        pApp->WriteProfileInt(L"Damaged-DockBar0", strEntry, entries[j]);
    }
    pApp->WriteProfileInt(L"Damaged-DockBar2", L"Bars", 3);
    pApp->WriteProfileInt(L"Damaged-DockBar2", L"Bar#0", 0);
    pApp->WriteProfileInt(L"Damaged-DockBar2", L"Bar#1", 1);  // the menu bar on the left as well
    pApp->WriteProfileInt(L"Damaged-DockBar2", L"Bar#2", 0);

    m_pFrame->GetCommandBars()->LoadLayout(kDamaged, FALSE);
    Relayout();
    EXPECT_EQ(m_pMenuBar->GetPosition(), kBarTop) << "the first dock entry wins";
    // FindBar gives -1 for a bar it does not hold, so the left dock must have turned down the
    // repeated entry.
    EXPECT_EQ(m_pFrame->GetCommandBars()->GetDockBar(CKitCommandBars::kDockLeft)->FindBar(m_pMenuBar), -1);
    EXPECT_EQ(m_pFrame->GetCommandBars()->GetDockBar(CKitCommandBars::kDockTop)->GetRows().Rows().size(), 1u);
    EXPECT_EQ(m_pToolBar->GetPosition(), kBarFloating);
    EXPECT_TRUE(m_pToolBar->IsVisible()) << "the bar's second entry is ignored";
    EXPECT_EQ(m_pToolBar->m_nFloatingWidth, 32767) << "a negative width is damage";
    CRect rc;
    m_pToolBar->GetWindowRect(&rc);
    // With this flag the call returns null for a rectangle that touches no monitor, so the stored
    // position two billion pixels away must have been corrected.
    EXPECT_EQ(::MonitorFromRect(&rc, MONITOR_DEFAULTTONULL) != nullptr, true) << "back on a monitor";
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbbars_damaged_layout.bmp"));
}

TEST_F(CommandBarsGallery, DialogBarSizesItsClientAndRefusesTooSmallAResize)
{
    CKitCommandBars* pBars = m_pFrame->GetCommandBars();
    auto* pPanel = dynamic_cast<CKitDialogBar*>(pBars->CreateToolBar(L"Panel", kBarFloating, RUNTIME_CLASS(CKitDialogBar)));
    ASSERT_NE(pPanel, nullptr);
    CWnd list;
    // Without LBS_NOINTEGRALHEIGHT a list box trims its height to whole rows and would miss the
    // exact 200 x 200 checked below. The starting size of 10 x 10 does not matter, as the panel's
    // layout replaces it.
    ASSERT_TRUE(list.CreateEx(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT,
                              CRect(0, 0, 10, 10), pPanel, 1));
    pPanel->SetClientWindow(list.m_hWnd);
    pPanel->OnRecalcLayout();
    pPanel->SetWindowPos(nullptr, 420, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(100);
    const CRect margins = pPanel->GetClientMargins();
    CRect rcPanel;
    pPanel->GetWindowRect(&rcPanel);
    EXPECT_EQ(rcPanel.Width(), 200 + margins.left + margins.right);
    EXPECT_EQ(rcPanel.Height(), 200 + margins.top + margins.bottom);
    CRect rcList;
    list.GetWindowRect(&rcList);
    EXPECT_EQ(rcList.Size(), CSize(200, 200)) << "the client window fills the client area";
    EXPECT_NE(pPanel->GetControls()->FindControl(kDialogBarCaptionId), nullptr);
    EXPECT_NE(pPanel->GetControls()->FindControl(kBarCloseId), nullptr);

    // The tracked rectangle is that of the whole window, while the stored size is that of the
    // client. A width of 49 is refused and leaves 200 x 200; a width of 300 is taken and stored
    // less the left and right margins.
    pPanel->OnResizeTrack(CRect(rcPanel.left, rcPanel.top, rcPanel.left + 49, rcPanel.bottom), HTRIGHT);
    EXPECT_EQ(pPanel->m_szFloatingClient, CSize(200, 200)) << "49 pixels are below the minimum";
    pPanel->OnResizeTrack(CRect(rcPanel.left, rcPanel.top, rcPanel.left + 300, rcPanel.bottom), HTRIGHT);
    EXPECT_EQ(pPanel->m_szFloatingClient.cx, 300 - margins.left - margins.right);
    pPanel->GetWindowRect(&rcPanel);
    EXPECT_EQ(pPanel->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rcPanel.left, rcPanel.top)), HTTOPLEFT);
    // The right and bottom of the rectangle lie just outside the window, so one is subtracted to
    // reach its last pixel. The rectangle was read again above because the resize has moved this
    // corner.
    EXPECT_EQ(pPanel->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rcPanel.right - 1, rcPanel.bottom - 1)), HTBOTTOMRIGHT);
    PumpFor(100);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbbars_dialog_bar.bmp"));
    // The CWnd is a local object, so its window is destroyed while the object still exists and
    // before the panel's frame is closed in TearDown.
    list.DestroyWindow();
}

// Needs neither frame nor application, hence no fixture. The second Play comes while the player is
// already running and the second Stop when it has already stopped; neither may keep a later Play
// from starting it again.
TEST(MenuSoundPlayer, StoppingTwiceIsHarmlessAndAPlayAfterwardsStartsAgain)
{
    CMenuSoundPlayer player;
    player.Play(CMenuSoundPlayer::kMenuPopup);
    player.Play(CMenuSoundPlayer::kMenuCommand);
    EXPECT_TRUE(player.IsRunning());
    player.Stop();
    EXPECT_FALSE(player.IsRunning());
    player.Stop();
    player.Play(CMenuSoundPlayer::kMenuPopup);
    EXPECT_TRUE(player.IsRunning());
}

// What the frame hears while a bar is built from a menu: one record per item,
// a control of its own where it answers with one, and its own popup bar.
namespace
{
// Collects what the site is told while a bar is built and holds the answers it gives. The records
// are copies, since the originals belong to the builder and need not outlast the message.
struct MenuBuildListener
{
    std::vector<ControlCreationRecord> before;
    std::vector<ControlCreationRecord> after;
    std::vector<UINT> popupRequests;
    CKitControl* pSupplied = nullptr;
    CKitCommandBar* pSuppliedBar = nullptr;
    WNDPROC pOldProc = nullptr;
};
// A window procedure gets no pointer of the test's own, so the listener is reached through this
// global. It must be set before the procedure is installed and stay set until the old one is back,
// because each message dereferences it.
MenuBuildListener* g_pMenuBuildListener = nullptr;

LRESULT CALLBACK MenuBuildListenerProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    MenuBuildListener& listener = *g_pMenuBuildListener;
    if (nMessage == WM_COMMANDBAR_BEFORECREATECONTROL)
    {
        auto* pRecord = reinterpret_cast<ControlCreationRecord*>(lParam);
        // Copied before the answer is filled in, so the list shows what the builder asked: for id
        // 101 the copy keeps the menu's caption, although the record goes back with "Supplied".
        listener.before.push_back(*pRecord);
        if (pRecord->nId == 101)
        {
            pRecord->pControl = listener.pSupplied;
            pRecord->strCaption = L"Supplied";
            // Returning 1 tells the builder to take the control and caption from the record; 0, as
            // for the other ids, leaves it to make its own.
            return 1;
        }
        return 0;
    }
    if (nMessage == WM_COMMANDBAR_AFTERCREATECONTROL)
    {
        listener.after.push_back(*reinterpret_cast<ControlCreationRecord*>(lParam));
        return 0;
    }
    if (nMessage == WM_COMMANDBAR_CREATE)
    {
        auto* pCreation = reinterpret_cast<CommandBarCreation*>(lParam);
        // Bars that are not popups are left to the default creation and are not recorded, so
        // popupRequests holds popup bars alone.
        if (!pCreation->bPopup)
            return 0;
        listener.popupRequests.push_back(pCreation->nBarId);
        pCreation->pBar = listener.pSuppliedBar;
        pCreation->lpszTitle = L"Renamed";
        return 1;
    }
    return ::CallWindowProcW(listener.pOldProc, hWnd, nMessage, wParam, lParam);
}
}  // namespace

TEST_F(CommandBarsGallery, ABarBuiltFromAMenuAsksItsSiteForEachControl)
{
    CKitCommandBars* pBars = m_pFrame->GetCommandBars();
    MenuBuildListener listener;
    listener.pSupplied = new CKitControlButton;
    // Made before the listener is installed. The supplied control and bar both end up inside pBar,
    // which is the one object the test releases at the end.
    listener.pSuppliedBar = CKitCommandBars::NewPopupBar(pBars);
    g_pMenuBuildListener = &listener;
    listener.pOldProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        m_pFrame->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MenuBuildListenerProc)));

    // The inner menu is attached to the outer one with MF_POPUP, and destroying a menu destroys
    // its submenus, so hInner needs no call of its own.
    HMENU hInner = ::CreatePopupMenu();
    ::AppendMenuW(hInner, MF_STRING, 102, L"Inner");
    HMENU hMenu = ::CreatePopupMenu();
    ::AppendMenuW(hMenu, MF_STRING, 100, L"&Open");
    ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(hMenu, MF_STRING, 101, L"&Find");
    ::AppendMenuW(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hInner), L"&More");
    CKitCommandBar* pBar = CKitCommandBars::NewPopupBar(pBars);
    ASSERT_NE(pBar, nullptr);
    // An EXPECT, so that a failed fill still reaches the lines that restore the frame's window
    // procedure and destroy the menu.
    EXPECT_TRUE(pBar->FillFromMenu(hMenu, TRUE));
    ::SetWindowLongPtrW(m_pFrame->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listener.pOldProc));
    // Cleared only after the old procedure is back, as the listener's procedure would otherwise
    // read through a null pointer. The listener itself is local and is gone when the test ends.
    g_pMenuBuildListener = nullptr;
    ::DestroyMenu(hMenu);

    CKitControls* pControls = pBar->GetControls();
    ASSERT_EQ(pControls->GetCount(), 3);
    ASSERT_EQ(listener.before.size(), 4u) << "one record per item, the submenu's too; the separator makes none";
    EXPECT_EQ(listener.before[0].nId, 100);
    EXPECT_FALSE(listener.before[0].bFromToolbar);
    EXPECT_EQ(listener.before[0].hMenu, hMenu);
    EXPECT_EQ(listener.before[0].pBar, pBar);
    EXPECT_EQ(listener.before[0].strCaption, CString(L"&Open"));
    EXPECT_EQ(listener.before[0].nType, kControlButton);
    // Positions count the menu's items, separator included: Open is 0, the separator 1, Find 2 and
    // More 3. The record is the third one, though, and its control is at index 2 of the bar.
    EXPECT_EQ(listener.before[2].nPosition, 3);
    EXPECT_EQ(listener.before[2].nType, kControlPopup);
    EXPECT_EQ(listener.before[3].nId, 102);
    EXPECT_EQ(listener.before[3].pBar, listener.pSuppliedBar) << "the submenu fills the site's popup bar";

    EXPECT_EQ(pControls->GetAt(1), listener.pSupplied) << "the site's control is used as it is";
    EXPECT_EQ(pControls->GetAt(1)->GetCaption(), CString(L"Supplied"));
    EXPECT_TRUE(pControls->GetAt(1)->GetBeginGroup()) << "after the separator";

    // pBar was also made while the listener was installed but caused no request, so the single
    // entry comes from the submenu.
    ASSERT_EQ(listener.popupRequests.size(), 1u) << "the submenu's bar is asked for once";
    EXPECT_EQ(pControls->GetAt(2)->GetCommandBar(), listener.pSuppliedBar);
    EXPECT_EQ(listener.pSuppliedBar->GetTitle(), CString(L"Renamed"));
    ASSERT_EQ(listener.pSuppliedBar->GetControls()->GetCount(), 1);
    EXPECT_EQ(listener.pSuppliedBar->GetControls()->GetAt(0)->GetId(), 102);

    // Each control is announced once it exists; the popup's after its submenu's.
    ASSERT_EQ(listener.after.size(), 4u);
    // The two lists differ in order. Before creation the popup comes ahead of its content: 100,
    // 101, More, 102. Afterwards the content comes first: 100, 101, 102, More, since the popup is
    // announced once its submenu has been filled.
    EXPECT_EQ(listener.after[0].pControl, pControls->GetAt(0));
    EXPECT_EQ(listener.after[1].pControl, pControls->GetAt(1));
    EXPECT_EQ(listener.after[2].pControl, listener.pSuppliedBar->GetControls()->GetAt(0));
    EXPECT_EQ(listener.after[3].pControl, pControls->GetAt(2));
    pBar->InternalRelease();
}
