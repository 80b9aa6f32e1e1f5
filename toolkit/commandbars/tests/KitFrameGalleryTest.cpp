// A frame with the four dock bars, a status bar with the message pane and
// CAP/NUM/SCRL, and bars of controls drawn by style 4: docked in rows, moved
// from the top side to the left one. Screenshots go beside the results.
#include "BarProbing.h"
#include "CAccessibleBase.h"
#include "CBarDragTracker.h"
#include "CCommandBarDrawer.h"
#include "CKitCommandBar.h"
#include "CKitCommandBars.h"
#include "CKitFrameWnd.h"
#include "CKitMenuBar.h"
#include "CKitDockBar.h"
#include "CKitStatusBar.h"
#include "CKitStatusBarPaneWnd.h"
#include "CaptionButtons.h"
#include "GalleryFrame.h"
#include "InputDriving.h"
#include "MdiDocuments.h"
#include "ScreenPixels.h"
#include "WindowCapture.h"
#include "WindowLookup.h"
#include "window/AfxMessages.h"
#include "window/CCmdUI.h"
#include "window/CFrameWnd.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The tests address panes by their index in this array: 0 is the message pane, 1 shows CAPS and 2
// shows NUM.
constexpr UINT kPanes[] = {0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
// These ids must agree with the first id and the caption order given to MakeBar in SetUp. Recover
// is the third caption of the bar that starts at 200, so it is 202, and Preview is the second from
// 300, so it is 301.
constexpr int kIdSave = 201;
constexpr int kIdRecover = 202;
constexpr int kIdPreview = 301;
constexpr int kIdStop = 302;

// The gallery's frame: it records the commands it gets and disables Stop
// through its update handler.
class CGalleryFrame : public CKitFrameWnd
{
public:
    // Ids in the order they arrive. The frame never clears the list, so a test that sends input
    // several times has to empty it between rounds.
    std::vector<UINT> m_commands;

    // Answers two kinds of question before the base class sees them. An update request for Stop is
    // settled here, and a CN_COMMAND with a handler info pointer only asks whether a handler
    // exists, so TRUE is enough and nothing is run.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // CN_UPDATE_COMMAND_UI is an unsigned constant while nCode is signed, hence the cast
        // before comparing.
        if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && nID == static_cast<UINT>(kIdStop))
        {
            static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
            return TRUE;
        }
        // The bars' commands have handlers here (OnCommand records them).
        if (nCode == CN_COMMAND && pHandlerInfo != nullptr && nID >= 200 && nID < 500)
            return TRUE;
        return CKitFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    // Returning TRUE without calling the base class ends the routing here, so a bar's command is
    // noted and has no other effect on the frame.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        m_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// Builds the whole frame anew for each test. After SetUp, Standard is bar 0 of the list and
// Recovery is bar 1, each in its own row of the top side; the tests rely on both the indices and
// the rows.
class KitFrameGallery : public testing::Test
{
protected:
    void SetUp() override
    {
        // The drawing style is chosen before any window exists, so every bar is created and first
        // painted under it.
        SelectCommandBarDrawingStyle(4);
        m_pFrame = new CGalleryFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, L"Pelmo frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(30, 30, 630, 430)));
        ASSERT_TRUE(m_statusBar.Create(m_pFrame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
        ASSERT_TRUE(m_statusBar.DefinePanes(kPanes, 4));
        ASSERT_TRUE(m_pFrame->InitCommandBars());
        m_pBars = m_pFrame->GetCommandBars();
        // The index gives the side: 0 is top, 1 bottom, 2 left and 3 right.
        for (int i = 0; i < 4; ++i)
            m_pDockBars[i] = m_pBars->GetDockBar(i);
        // The order of these two calls fixes the list indices and the row order. Standard alone
        // gets a gripper, which the drag tests need as the place to take hold of it.
        m_pStandard = MakeBar(L"Standard", 200, {L"&Open", L"&Save", L"&Recover"}, kBarStyleGripper);
        m_pRecovery = MakeBar(L"Recovery", 300, {L"&Scan", L"&Preview", L"&Stop"}, 0);
        m_statusBar.SetWindowText(L"Ready");
        // Docking is followed by a layout here and in the tests, so that the window rectangles
        // they measure are current.
        Layout();
    }
    void TearDown() override
    {
        // Destroying the frame takes its child and owned windows with it, so no bar is left to
        // paint when the drawer is released. It also comes before the destructor of m_statusBar,
        // which is a member of the fixture.
        m_pFrame->DestroyWindow();
        ReleaseCommandBarDrawer();
    }
    // A bar of buttons owned by the command bars, docked in a new top row.
    CKitCommandBar* MakeBar(LPCTSTR lpszTitle, int nId, std::initializer_list<LPCTSTR> captions, DWORD dwStyle)
    {
        auto* pBar = new CKitCommandBar;
        pBar->m_dwStyle = dwStyle;
        pBar->EnableBarDocking(0x3F);
        pBar->SetTitle(lpszTitle);
        AddCaptionButtons(pBar, nId, captions);
        m_pBars->AddBar(pBar);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(m_pBars->DockCommandBar(pBar, nullptr, CKitCommandBars::kDockTop));
        return pBar;
    }
    void Layout() { RelayoutFrame(m_pFrame); }

    CGalleryFrame* m_pFrame = nullptr;
    CKitCommandBars* m_pBars = nullptr;
    CKitStatusBar m_statusBar;
    CKitDockBar* m_pDockBars[4] = {};
    CKitCommandBar* m_pStandard = nullptr;
    CKitCommandBar* m_pRecovery = nullptr;
};
} // namespace

TEST_F(KitFrameGallery, TopDockBarHoldsTwoRowsAboveTheFreeArea)
{
    // Each MakeBar call docked its bar without a target rectangle, and each such call opened a
    // row: two calls, two rows.
    EXPECT_EQ(m_pDockBars[0]->GetRows().Rows().size(), 2u);
    const CRect rcTop = WindowRectOf(*m_pDockBars[0]);
    const CRect rcStandard = WindowRectOf(*m_pStandard);
    const CRect rcRecovery = WindowRectOf(*m_pRecovery);
    EXPECT_EQ(::GetParent(m_pStandard->m_hWnd), m_pDockBars[0]->m_hWnd);
    EXPECT_EQ(rcRecovery.top, rcStandard.bottom) << "second row below the first";
    // The rows touch without a gap, so the dock bar is exactly as high as its two bars together.
    EXPECT_EQ(rcTop.Height(), rcStandard.Height() + rcRecovery.Height());
    EXPECT_EQ(WindowRectOf(*m_pDockBars[2]).Width(), 0) << "an empty side takes no room";
    EXPECT_LT(rcTop.bottom, WindowRectOf(m_statusBar).top);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"kit_frame_top.bmp"));
}

TEST_F(KitFrameGallery, BarMovesFromTheTopToTheLeftSideOnce)
{
    CRect rcTarget = WindowRectOf(*m_pDockBars[2]);
    // A strip 20 wide and 80 high, starting 10 below the top of the left side. With that side at
    // (40, 100) it would run from (40, 110) to (60, 190).
    rcTarget = CRect(rcTarget.left, rcTarget.top + 10, rcTarget.left + 20, rcTarget.top + 90);
    // The call goes straight to the left dock bar with a rectangle, unlike MakeBar. It also has to
    // take the bar out of the top side, which the FindBar check below confirms.
    m_pDockBars[2]->DockCommandBar(m_pRecovery, &rcTarget);
    m_pDockBars[2]->DockCommandBar(m_pRecovery, &rcTarget);  // docked again: still one entry
    Layout();
    EXPECT_EQ(m_pDockBars[0]->FindBar(m_pRecovery), -1);
    EXPECT_GE(m_pDockBars[2]->FindBar(m_pRecovery), 0);
    // The rows store each bar's pointer value as its id. One row with one id shows that the second
    // docking replaced the entry and did not add another.
    EXPECT_EQ(m_pDockBars[2]->GetRows().Rows(), (std::vector<std::vector<kit::commandbars::DockBarId>>{
                                                  {reinterpret_cast<kit::commandbars::DockBarId>(m_pRecovery)}}));
    EXPECT_EQ(m_pRecovery->GetPosition(), kBarLeft);
    const CRect rcRecovery = WindowRectOf(*m_pRecovery);
    EXPECT_GT(rcRecovery.Height(), rcRecovery.Width()) << "standing on the left side";
    // Recovery was alone in its row, so that row vanishes with it and only Standard's is left.
    EXPECT_EQ(m_pDockBars[0]->GetRows().Rows().size(), 1u);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"kit_frame_left.bmp"));
}

TEST_F(KitFrameGallery, RemovedBarLeavesItsDockBarsRows)
{
    {
        CKitCommandBar* pTransient = MakeBar(L"Transient", 400, {L"&One"}, 0);
        // MakeBar has already put the bar in a top row, so this call moves it to the bottom side.
        m_pBars->DockCommandBar(pTransient, nullptr, CKitCommandBars::kDockBottom);
        EXPECT_EQ(m_pDockBars[1]->GetRows().Rows().size(), 1u);
        // RemoveBar returns the index the bar had: Standard is 0, Recovery 1 and this one 2. The
        // inner scope ends right after, so the pointer cannot be used once the bar is gone.
        EXPECT_EQ(m_pBars->RemoveBar(pTransient), 2) << "the third bar of the list";
    }
    EXPECT_TRUE(m_pDockBars[1]->GetRows().Rows().empty());
    Layout();  // lays out no dangling bar
    EXPECT_EQ(WindowRectOf(*m_pDockBars[1]).Height(), 0);
}

TEST_F(KitFrameGallery, EveryFrameSideHoldsABar)
{
    // MakeBar docks both new bars on top first, which gives that side four rows for a moment. The
    // moves below leave just Standard there.
    CKitCommandBar* pBottom = MakeBar(L"Bottom", 400, {L"&Find", L"&Filter"}, kBarStyleGripper);
    CKitCommandBar* pRight = MakeBar(L"Right", 410, {L"&Up", L"&Down"}, kBarStyleGripper);
    ASSERT_TRUE(m_pBars->DockCommandBar(pBottom, nullptr, CKitCommandBars::kDockBottom));
    ASSERT_TRUE(m_pBars->DockCommandBar(pRight, nullptr, CKitCommandBars::kDockRight));
    CRect rcLeft = WindowRectOf(*m_pDockBars[2]);
    rcLeft = CRect(rcLeft.left, rcLeft.top + 10, rcLeft.left + 20, rcLeft.top + 90);
    m_pDockBars[2]->DockCommandBar(m_pRecovery, &rcLeft);
    m_pFrame->SetForegroundWindow();
    Layout();
    // Listed in the order of the dock bar indices, top, bottom, left and right, so that one loop
    // can check each side against its own bar.
    const CKitCommandBar* pOnSide[4] = {m_pStandard, pBottom, m_pRecovery, pRight};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GE(m_pDockBars[i]->FindBar(const_cast<CKitCommandBar*>(pOnSide[i])), 0) << i;
        const CRect rcDock = WindowRectOf(*m_pDockBars[i]);
        EXPECT_GT(rcDock.Width(), 0) << i;
        EXPECT_GT(rcDock.Height(), 0) << i;
    }
    CRect rcClient;
    m_pFrame->GetClientRect(&rcClient);
    // The client rectangle is turned into screen coordinates because WindowRectOf is compared with
    // it there.
    m_pFrame->ClientToScreen(&rcClient);
    EXPECT_EQ(WindowRectOf(*m_pDockBars[3]).right, rcClient.right) << "the right side at the frame's edge";
    EXPECT_LE(WindowRectOf(*m_pDockBars[1]).bottom, WindowRectOf(m_statusBar).top) << "the bottom side above the status bar";
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"kit_frame_sides.bmp"));
}


TEST_F(KitFrameGallery, BarDraggedByItsGripperFromTheTopToTheLeftSide)
{
    m_pFrame->SetForegroundWindow();
    // The drag uses real mouse input, so the frame gets time to come to the front and paint before
    // the pointer moves.
    PumpFor(100);
    CRect rcGripper = m_pStandard->GetGripperRect();
    // A bar without a gripper would give no place to start from, and the drag below would then
    // test nothing.
    ASSERT_FALSE(rcGripper.IsRectEmpty());
    m_pStandard->ClientToScreen(&rcGripper);
    CRect rcLeft = WindowRectOf(*m_pDockBars[2]);
    // The left side is still empty and has no width, so the target lies 4 pixels past its left
    // edge. That is within the 20 pixels around a dock bar that FindDockBarAtPoint accepts.
    const CPoint target(rcLeft.left + 4, rcLeft.top + rcLeft.Height() / 2);
    DragWithMouse(rcGripper.CenterPoint(), target, 8);
    Layout();
    EXPECT_EQ(m_pDockBars[0]->FindBar(m_pStandard), -1);
    EXPECT_GE(m_pDockBars[2]->FindBar(m_pStandard), 0);
    EXPECT_EQ(m_pStandard->GetPosition(), kBarLeft);
    EXPECT_EQ(::GetCapture(), nullptr) << "the loop let the mouse go";
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"kit_frame_dragged.bmp"));
}

TEST_F(KitFrameGallery, BarDraggedAwayFromEverySideFloatsAndDocksAgain)
{
    m_pFrame->SetForegroundWindow();
    PumpFor(100);
    CRect rcGripper = m_pStandard->GetGripperRect();
    m_pStandard->ClientToScreen(&rcGripper);
    // The frame is created from (30, 30) to (630, 430), so its centre is about (330, 230), much
    // more than 20 pixels from any side. No dock bar is in reach there and the bar has to float.
    const CPoint target = WindowRectOf(*m_pFrame).CenterPoint();
    DragWithMouse(rcGripper.CenterPoint(), target, 8);
    Layout();
    EXPECT_EQ(m_pStandard->GetPosition(), kBarFloating);
    for (CKitDockBar* pDockBar : m_pDockBars)
        EXPECT_EQ(pDockBar->FindBar(m_pStandard), -1);
    EXPECT_EQ(m_pStandard->m_pDockBar, nullptr);
    // Floating turns the child window into a popup, and docking it again at the end of the test
    // has to turn it back.
    EXPECT_NE(m_pStandard->GetStyle() & WS_POPUP, 0u);
    // GW_OWNER gives a window for an owned popup, not for a child, so this also shows that the bar
    // has left its dock bar's window tree.
    EXPECT_EQ(::GetWindow(m_pStandard->m_hWnd, GW_OWNER), m_pFrame->m_hWnd) << "owned by the frame";
    const CRect rcFloating = WindowRectOf(*m_pStandard);
    EXPECT_TRUE(rcFloating.PtInRect(target)) << "under the pointer";
    EXPECT_EQ(m_pDockBars[0]->GetRows().Rows().size(), 1u) << "the top side keeps the other bar";
    // The bar is drawn on the frame's white client area in the style's face colour.
    const COLORREF clrInside = ScreenPixel(CPoint(rcFloating.right - 2, rcFloating.CenterPoint().y));
    EXPECT_NE(clrInside, RGB(255, 255, 255));
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"kit_frame_floating.bmp"));

    // Docks the floating bar through the command bars, without the mouse, to check the way back:
    // position, parent and window style must all follow.
    ASSERT_TRUE(m_pBars->DockCommandBar(m_pStandard, nullptr, CKitCommandBars::kDockBottom));
    Layout();
    EXPECT_EQ(m_pStandard->GetPosition(), kBarBottom);
    EXPECT_EQ(::GetParent(m_pStandard->m_hWnd), m_pDockBars[1]->m_hWnd);
    EXPECT_NE(m_pStandard->GetStyle() & WS_CHILD, 0u);
}

TEST_F(KitFrameGallery, QuitDuringADragEndsItAndReachesTheApplication)
{
    CRect rcGripper = m_pStandard->GetGripperRect();
    m_pStandard->ClientToScreen(&rcGripper);
    ::PostQuitMessage(7);
    // The quit is already pending when the loop starts, so StartDrag must come back without any
    // mouse input. If it ignored the quit, the test would hang here.
    CBarDragTracker(m_pStandard).StartDrag(rcGripper.CenterPoint());
    MSG msg = {};
    // The loop consumed the quit and has to post it again with the same exit code. PM_REMOVE takes
    // it off the queue so that it cannot end a message loop in a later test.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_GE(m_pDockBars[0]->FindBar(m_pStandard), 0) << "the bar stays where it was";
    EXPECT_EQ(::GetCapture(), nullptr);
}

// Sends real Alt combinations to the frame and checks two outcomes: a mnemonic found on one
// control runs it, while a shared one only makes the first match hot and waits.
TEST_F(KitFrameGallery, AltMnemonicsReachEveryBarThroughTheFrameFilter)
{
    m_pFrame->SetForegroundWindow();
    PumpFor(100);
    struct Case
    {
        WORD nKey;
        std::vector<UINT> commands;  // what runs
        CKitCommandBar* pHotBar;     // the bar left tracking, or null
        // Index of the hot control, used only when pHotBar is set; -1 fills the other rows.
        int nHot;
    };
    // Save is the second button of Standard, which makes its index 1. The S case expects that
    // control although Recovery has a matching caption too, because Standard comes first in the
    // list.
    const Case cases[] = {
        {'P', {kIdPreview}, nullptr, -1},     // on the second bar: runs
        {'S', {}, m_pStandard, 1},            // "&Save" and "&Scan": the first is hot, nothing runs
        {VK_NUMPAD2, {}, nullptr, -1},        // keypad digits are never mnemonics
    };
    for (const Case& c : cases)
    {
        // The commands of the previous case would otherwise be counted in this one.
        m_pFrame->m_commands.clear();
        PressWithModifier(VK_MENU, c.nKey);
        EXPECT_EQ(m_pFrame->m_commands, c.commands) << c.nKey;
        if (c.pHotBar != nullptr)
        {
            EXPECT_NE(c.pHotBar->GetTrackingMode(), 0) << c.nKey;
            EXPECT_EQ(c.pHotBar->GetHotIndex(), c.nHot) << c.nKey;
            EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"kit_frame_mnemonic.bmp"));
            // The bar keeps tracking until something ends it, and the next case expects to start
            // with no bar tracking.
            PressKey(VK_ESCAPE);
            EXPECT_EQ(c.pHotBar->GetTrackingMode(), 0) << "Escape leaves";
        }
        else
        {
            EXPECT_EQ(m_pStandard->GetTrackingMode(), 0) << c.nKey;
            EXPECT_EQ(m_pRecovery->GetTrackingMode(), 0) << c.nKey;
        }
    }
}

TEST_F(KitFrameGallery, ShortcutFromTheLoadedTableRunsItsCommand)
{
    CCommandShortcuts* pShortcuts = m_pBars->GetKeyboardShortcuts();
    // The accelerator table with id 128 must bind Ctrl+R to kIdRecover. The same table then serves
    // both the text lookup and the key press below.
    ASSERT_NE(pShortcuts->LoadAcceleratorResource(128), nullptr);
    CString strText;
    EXPECT_TRUE(pShortcuts->FindShortcutText(kIdRecover, strText));
    EXPECT_EQ(strText, CString(L"Ctrl+R"));
    m_pFrame->SetForegroundWindow();
    PumpFor(100);
    PressWithModifier(VK_CONTROL, 'R');
    // Comparing the whole list also catches a shortcut that runs its command twice.
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{kIdRecover});
}

TEST_F(KitFrameGallery, CtrlTabMovesTrackingToTheNextBar)
{
    m_pFrame->SetForegroundWindow();
    PumpFor(100);
    // Starts tracking on Standard with its first control hot, so that Ctrl+Tab has a bar to leave.
    ASSERT_TRUE(m_pBars->SetTrackingBar(m_pStandard, 0));
    EXPECT_EQ(m_pStandard->GetHotIndex(), 0);
    PressWithModifier(VK_CONTROL, VK_TAB);
    EXPECT_EQ(m_pStandard->GetTrackingMode(), 0);
    EXPECT_NE(m_pRecovery->GetTrackingMode(), 0);
    EXPECT_EQ(m_pRecovery->GetHotIndex(), 0);
    // Right moves the hot control of Recovery from index 0 to 1, which is Preview, so Enter should
    // send 301.
    PressKey(VK_RIGHT);
    PressKey(VK_RETURN);
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{kIdPreview}) << "Enter runs the hot control";
    // Running a control ends the tracking as well, without Escape.
    EXPECT_EQ(m_pRecovery->GetTrackingMode(), 0);
}

TEST_F(KitFrameGallery, NextVisibleBarSkipsHiddenBarsAndWraps)
{
    // The list is now Standard 0, Recovery 1 and Third 2.
    CKitCommandBar* pThird = MakeBar(L"Third", 400, {L"&One"}, 0);
    m_pRecovery->SetVisible(FALSE);
    // The arguments are the starting index and the direction. From 0 forwards the search meets the
    // hidden bar 1 and goes on to 2.
    EXPECT_EQ(m_pBars->GetNextVisibleBar(0, 1), 2);
    EXPECT_EQ(m_pBars->GetNextVisibleBar(2, 1), 0) << "wraps past the end";
    EXPECT_EQ(m_pBars->GetNextVisibleBar(-1, -1), 2) << "from none backwards: the last";
    pThird->SetVisible(FALSE);
    // With bars 1 and 2 hidden the search goes all the way round and ends on its own starting
    // index.
    EXPECT_EQ(m_pBars->GetNextVisibleBar(0, 1), 0) << "only the start is visible";
    // The call fails with 1 while Standard is the only visible bar; with 0, as in the test above,
    // it makes Standard itself the tracking bar.
    EXPECT_FALSE(m_pBars->SetTrackingBar(m_pStandard, 1));
}

// Checks the margin on both sides of its limit. With the top edge at y = 100, a point at 81 still
// finds the dock bar and one at 80 does not; to the right, 19 beyond the edge is in and 20 is out.
TEST_F(KitFrameGallery, DockBarAtPointReachesTwentyPixelsOut)
{
    CKitDockBar* pTop = m_pDockBars[0];
    const CRect rcTop = WindowRectOf(*pTop);
    const int x = rcTop.CenterPoint().x;
    EXPECT_EQ(m_pBars->FindDockBarAtPoint(CPoint(x, rcTop.top - 19), nullptr), pTop);
    EXPECT_EQ(m_pBars->FindDockBarAtPoint(CPoint(x, rcTop.top - 20), nullptr), nullptr);
    EXPECT_EQ(m_pBars->FindDockBarAtPoint(CPoint(rcTop.right + 19, rcTop.top + 5), nullptr), pTop);
    EXPECT_EQ(m_pBars->FindDockBarAtPoint(CPoint(rcTop.right + 20, rcTop.top + 5), nullptr), nullptr);
    CKitDockBar* pLeft = m_pDockBars[2];
    // The point is 5 pixels below the top side and so within its reach too. Passing the left side
    // as the current dock bar decides the overlap.
    EXPECT_EQ(m_pBars->FindDockBarAtPoint(CPoint(rcTop.left + 5, rcTop.bottom + 5), pLeft), pLeft)
        << "the current dock bar is asked first";
}

TEST_F(KitFrameGallery, IdleUpdateFollowsTheFramesHandlers)
{
    CKitControl* pStop = m_pRecovery->GetControls()->FindControl(kIdStop);
    ASSERT_NE(pStop, nullptr);
    // The check is set while the control is still enabled, so the later FALSE must come from the
    // update.
    pStop->SetChecked(TRUE);
    EXPECT_TRUE(pStop->GetEnabled());
    // Sends the idle update at once instead of waiting for an idle loop. The TRUE in wParam asks
    // for commands without a handler to be disabled, so Preview stays enabled because the frame's
    // OnCmdMsg reports a handler for ids 200 to 499.
    m_pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_FALSE(pStop->GetEnabled()) << "the frame's handler disables it";
    EXPECT_FALSE(pStop->GetChecked()) << "disabling clears the check";
    EXPECT_TRUE(m_pRecovery->GetControls()->FindControl(kIdPreview)->GetEnabled())
        << "a command with a handler and no update handler stays enabled";
}

TEST_F(KitFrameGallery, BarsAnswerAccessibilityClients)
{
    IAccessible* pAccessible = nullptr;
    ASSERT_EQ(CAccessibleBase::ObjectFromWindow(m_pRecovery->m_hWnd, static_cast<DWORD>(OBJID_CLIENT),
                                                kIidAccessible, reinterpret_cast<void**>(&pAccessible)),
              S_OK);
    ASSERT_NE(pAccessible, nullptr);
    long nChildren = 0;
    EXPECT_EQ(pAccessible->get_accChildCount(&nChildren), S_OK);
    EXPECT_EQ(nChildren, 3);
    VARIANT self = {};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role = {};
    EXPECT_EQ(pAccessible->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TOOLBAR);
    // Child ids start at 1 because 0 is the object itself, so 2 means the second button, Preview.
    VARIANT second = self;
    second.lVal = 2;
    BSTR name = nullptr;
    ASSERT_EQ(pAccessible->get_accName(second, &name), S_OK);
    EXPECT_STREQ(name, L"Preview") << "the caption without its marker";
    ::SysFreeString(name);
    // The default action takes the same route as a click and ends in the frame's OnCommand.
    ASSERT_EQ(pAccessible->accDoDefaultAction(second), S_OK);
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{kIdPreview});
    VARIANT outOfRange = self;
    // The bar has three children, so 4 is the first id past the end.
    outOfRange.lVal = 4;
    EXPECT_EQ(pAccessible->get_accName(outOfRange, &name), E_INVALIDARG);
    pAccessible->Release();
}

TEST_F(KitFrameGallery, PaneWindowSitsInsideItsPaneAndPanesGiveTips)
{
    auto* pPaneWnd = new CKitStatusBarPaneWnd;
    ASSERT_TRUE(pPaneWnd->Create(L"progress", &m_statusBar, WS_CHILD | WS_VISIBLE, 0xE710));
    m_statusBar.SetPaneWindow(1, pPaneWnd, TRUE);  // the pane deletes it
    m_statusBar.SetPaneTooltip(2, L"Num Lock");
    // The pane window gets its place from the layout, so this must come after SetPaneWindow and
    // before the measuring.
    Layout();
    CRect rcPane;
    m_statusBar.GetItemRect(1, rcPane);
    CRect rcChild = WindowRectOf(*pPaneWnd);
    m_statusBar.ScreenToClient(&rcChild);
    const int nEdge = ::GetSystemMetrics(SM_CXEDGE);
    // The child is inset by the same edge width on all four sides. With an edge of 2, a pane from
    // (100, 2) to (150, 22) holds a child from (102, 4) to (148, 20).
    EXPECT_EQ(rcChild, CRect(rcPane.left + nEdge, rcPane.top + nEdge, rcPane.right - nEdge, rcPane.bottom - nEdge));
    const COLORREF clrChild = ScreenPixel(WindowRectOf(*pPaneWnd).CenterPoint());
    EXPECT_EQ(clrChild, ::GetSysColor(COLOR_BTNFACE)) << "the pane window paints the button face";

    CRect rcNum;
    m_statusBar.GetItemRect(2, rcNum);
    TOOLINFOW info = {};
    info.cbSize = sizeof(info);
    // A hit returns the id of the pane's command, not its index, and fills in the tip text.
    EXPECT_EQ(m_statusBar.OnToolHitTest(rcNum.CenterPoint(), &info), static_cast<INT_PTR>(ID_INDICATOR_NUM));
    EXPECT_STREQ(info.lpszText, L"Num Lock");
    CRect rcMessage;
    m_statusBar.GetItemRect(0, rcMessage);
    EXPECT_EQ(m_statusBar.OnToolHitTest(rcMessage.CenterPoint(), nullptr), -1) << "a pane without a tip";
}

namespace
{
// A document window of the MDI client with the given frame style.
HWND CreateMdiChild(HWND hClient, DWORD dwStyle)
{
    return CreateMdiDocument(hClient, L"Document", dwStyle, 10, 10, 200, 120);
}
} // namespace

// Follows two document windows through maximizing, restoring and closing, and checks after each
// step which window controls the menu bar holds. The steps build on each other: the first child is
// restored but kept alive, so that it can be maximized again after the second one closes.
TEST_F(KitFrameGallery, MaximizedMdiChildShowsItsWindowButtonsOnTheMenuBar)
{
    // The frame's free area holds an MDI client, as a multi-document frame's;
    // its children keep the styles they are given.
    HWND hClient = CreateMdiClient(m_pFrame->m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES,
                                   100, 100);
    ASSERT_NE(hClient, nullptr);
    auto* pMenuBar = dynamic_cast<CKitMenuBar*>(m_pBars->CreateMenuBar(L"Menu Bar", 128));
    ASSERT_NE(pMenuBar, nullptr);
    // Set before a child is maximized, so the icon is among the controls from the first check on.
    pMenuBar->m_dwFlags |= CKitMenuBar::kShowSystemIcon;
    Layout();
    CKitControls* pControls = pMenuBar->GetControls();
    // Collects the ids in their order on the bar. The range test relies on kMdiCloseId being the
    // lowest of the four ids and kMdiSystemMenuId the highest.
    auto windowButtons = [&] {
        std::vector<int> ids;
        for (int i = 0; i < pControls->GetCount(); ++i)
            if (pControls->GetAt(i)->GetId() >= kMdiCloseId && pControls->GetAt(i)->GetId() <= kMdiSystemMenuId)
                ids.push_back(pControls->GetAt(i)->GetId());
        return ids;
    };
    // Looks the control up by id on every call, since the window controls come and go with the
    // maximized child. It may only be used while that control is on the bar.
    auto screenCentre = [&](int nId) { return ScreenCentreOf(pMenuBar, pControls->FindControl(nId)); };

    HWND hDocument = CreateMdiChild(hClient, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(hDocument, nullptr);
    PumpFor(100);
    EXPECT_TRUE(windowButtons().empty()) << "a child that is not maximized";
    ::SendMessageW(hClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hDocument), 0);
    // The menu bar may notice the new state only as messages are handled, so the test pumps until
    // the four controls appear rather than checking at once.
    ASSERT_TRUE(PumpUntil([&] { return windowButtons().size() == 4; }));
    EXPECT_EQ(windowButtons(), (std::vector<int>{kMdiSystemMenuId, kMdiMinimizeId, kMdiRestoreId, kMdiCloseId}));
    EXPECT_EQ(pControls->GetAt(0)->GetId(), kMdiSystemMenuId) << "the child's icon comes first";
    Layout();
    CRect rcBar;
    pMenuBar->GetClientRect(&rcBar);
    const CRect rcClose = pControls->FindControl(kMdiCloseId)->GetRect();
    EXPECT_GE(rcClose.right, rcBar.right - 8) << "at the far end of the bar";
    // Less than left + 1 means at most left: Restore may touch Close but not overlap it.
    EXPECT_LT(pControls->FindControl(kMdiRestoreId)->GetRect().right, rcClose.left + 1);
    EXPECT_EQ(pControls->GetAt(1)->GetCaption(), CString(L"&File")) << "the titles follow the icon";
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"kit_frame_mdi.bmp"));

    m_pFrame->SetForegroundWindow();
    PumpFor(100);
    ClickAt(screenCentre(kMdiRestoreId));
    EXPECT_TRUE(PumpUntil([&] { return windowButtons().empty(); })) << "restoring the child removes them";
    // Starts as TRUE so that the FALSE expected below must have been written by the client.
    BOOL bMaximized = TRUE;
    ::SendMessageW(hClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&bMaximized));
    EXPECT_FALSE(bMaximized);

    // Leaving out the minimize box should drop just that button, which gives three controls
    // instead of four.
    HWND hFixed = CreateMdiChild(hClient, (WS_OVERLAPPEDWINDOW & ~WS_MINIMIZEBOX) | WS_VISIBLE);
    ASSERT_NE(hFixed, nullptr);
    ::SendMessageW(hClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hFixed), 0);
    ASSERT_TRUE(PumpUntil([&] { return windowButtons().size() == 3; })) << windowButtons().size();
    EXPECT_EQ(windowButtons(), (std::vector<int>{kMdiSystemMenuId, kMdiRestoreId, kMdiCloseId}))
        << "no minimize box, no button";
    Layout();

    // The icon opens the child's system menu; its Close goes to the child.
    ClickAt(screenCentre(kMdiSystemMenuId));
    CKitCommandBar* pSystemMenu = pControls->FindControl(kMdiSystemMenuId)->GetCommandBar();
    ASSERT_NE(pSystemMenu, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pSystemMenu->IsVisible() && ::IsWindowVisible(pSystemMenu->m_hWnd); }));
    CKitControl* pRestore = pSystemMenu->GetControls()->FindControl(SC_RESTORE);
    ASSERT_NE(pRestore, nullptr);
    EXPECT_TRUE(pRestore->GetEnabled());
    // The system menu still has its Minimize item although the bar has no such button for this
    // child.
    EXPECT_NE(pSystemMenu->GetControls()->FindControl(SC_MINIMIZE), nullptr);
    CKitControl* pClose = pSystemMenu->GetControls()->FindControl(SC_CLOSE);
    ASSERT_NE(pClose, nullptr);
    EXPECT_TRUE(pClose->GetDefaultItem());
    EXPECT_TRUE(pClose->GetBeginGroup()) << "after the menu's separator";
    CRect rcPopup;
    pSystemMenu->GetWindowRect(&rcPopup);
    CRect rcIcon = pControls->FindControl(kMdiSystemMenuId)->GetRect();
    pMenuBar->ClientToScreen(&rcIcon);
    EXPECT_GE(rcPopup.top, rcIcon.bottom) << "below the icon";
    PumpFor(100);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"kit_frame_mdi_system_menu.bmp"));
    // The item's rectangle is relative to the popup, and the click needs screen coordinates.
    CRect rcCloseItem = pClose->GetRect();
    pSystemMenu->ClientToScreen(&rcCloseItem);
    ClickAt(rcCloseItem.CenterPoint());
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hFixed); })) << "the system menu's Close closes the child";

    ::SendMessageW(hClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hDocument), 0);
    // The four controls return because the first child was made with a minimize box.
    ASSERT_TRUE(PumpUntil([&] { return windowButtons().size() == 4; })) << "the other child's icon and buttons";
    Layout();
    ClickAt(screenCentre(kMdiCloseId));
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hDocument); })) << "the close button closes the active child";
    EXPECT_TRUE(PumpUntil([&] { return windowButtons().empty(); })) << "no child, no window controls";
}

namespace
{
// What a thread timer does once a popup menu is up: a screenshot, the
// shortcut text shown beside the Recover item, then a key, or a quit as a
// closing application's when there is no key.
struct PopupScript
{
    HWND hFrame = nullptr;
    WORD nKey = 0;
    const wchar_t* pszShot = nullptr;
    // Borrowed from the test, which must keep its reference until the timer has run.
    CKitCommandBar* pPopup = nullptr;
    bool bRan = false;
    CString strShortcut;
};
// Global because a timer procedure receives no pointer of its own. Each case assigns it whole,
// which also clears bRan and strShortcut.
PopupScript g_popupScript;

// Stops its timer first, so it acts once per popup even if the work below takes longer than the
// interval.
void CALLBACK RunPopupScript(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    ::KillTimer(nullptr, nTimer);
    g_popupScript.bRan = true;
    if (g_popupScript.pszShot != nullptr)
        CaptureWindowToBmp(g_popupScript.hFrame, g_popupScript.pszShot);
    // The shortcut is read while the menu is up, before the key or the quit closes it.
    if (CKitControl* pRecover = g_popupScript.pPopup->GetControls()->FindControl(kIdRecover))
        g_popupScript.strShortcut = pRecover->GetShortcutText();
    if (g_popupScript.nKey == 0)
    {
        ::PostQuitMessage(9);
        return;
    }
    // Sends the key down and then up as real input, so the popup's own loop receives it.
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = g_popupScript.nKey;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}
} // namespace

TEST_F(KitFrameGallery, PopupMenuReturnsTheChosenCommandWithItsShortcutShown)
{
    // Recover's text has no shortcut of its own: the loaded table gives it.
    ASSERT_NE(m_pBars->GetKeyboardShortcuts()->LoadAcceleratorResource(128), nullptr);
    HMENU hMenu = ::CreatePopupMenu();
    ::AppendMenuW(hMenu, MF_STRING, 200, L"&Open\tCtrl+O");
    ::AppendMenuW(hMenu, MF_STRING, kIdRecover, L"&Recover");
    m_pFrame->SetForegroundWindow();
    PumpFor(100);
    const CPoint at = WindowRectOf(*m_pFrame).CenterPoint();
    struct Case
    {
        WORD nKey;  // 0: the application quits while the menu is up
        int nExpected;
        const wchar_t* pszShot;
    };
    const Case cases[] = {
        {'R', kIdRecover, L"kit_frame_popup.bmp"},  // the mnemonic chooses
        {VK_ESCAPE, 0, nullptr},                    // dismissed: nothing chosen
        {0, 0, nullptr},                            // the quit ends the menu
    };
    for (const Case& c : cases)
    {
        // Each case needs a new popup because the reference is released at the end of the round.
        CKitCommandBar* pPopup = CKitCommandBars::NewPopupBar(m_pBars);
        ASSERT_TRUE(pPopup->FillFromMenu(hMenu, TRUE));
        // The script must be filled in before the timer starts. RunPopupBar does not return until
        // the menu closes, so the timer fires inside its loop after about 400 ms.
        g_popupScript = {m_pFrame->m_hWnd, c.nKey, c.pszShot, pPopup, false, CString()};
        ::SetTimer(nullptr, 0, 400, RunPopupScript);
        // With TPM_RETURNCMD the result is the chosen command id, or 0 when the menu is dismissed
        // or ended by the quit.
        const int nResult = CKitCommandBars::RunPopupBar(pPopup, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, m_pFrame,
                                                         nullptr, nullptr);
        pPopup->InternalRelease();
        EXPECT_TRUE(g_popupScript.bRan);
        EXPECT_EQ(nResult, c.nExpected) << c.nKey;
        EXPECT_EQ(g_popupScript.strShortcut, CString(L"Ctrl+R")) << c.nKey;
        MSG msg = {};
        // Removes the quit as well as looking for it, so that it does not reach the next case or
        // test.
        const BOOL bQuit = ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        EXPECT_EQ(bQuit, c.nKey == 0) << "the quit is left for the application's loop";
        if (bQuit)
        {
            EXPECT_EQ(msg.wParam, 9u);
        }
    }
    EXPECT_TRUE(m_pFrame->m_commands.empty()) << "a returned command is not sent";
    ::DestroyMenu(hMenu);
}
