// The tracking mode of command bars in a gallery frame, driven by real input
// (SendInput), so that the trackers' hooks see it: the full menu after the
// menu stayed open, what the site hears (tracking, keys, right-button
// releases), the caret of the focus window, the arrow keys on bars laid out
// in rows and in mirrored bars, printing, help hit tests, the toolbars menu
// of a mirrored frame, the toolbar's add-or-remove lists, the bars' own
// icon store, the frame's context-help mode (Shift+F1), keys in customize
// mode and a tracking bar whose input a nested menu loop suspends.
// Screenshots go beside the results.
#include "BarProbing.h"
#include "CCommandBarDrawer.h"
#include "CCommandIconStore.h"
#include "CKitCommandBars.h"
#include "CKitDockBar.h"
#include "CKitFrameWnd.h"
#include "CKitMenuBar.h"
#include "CKitPopupBar.h"
#include "CKitToolBar.h"
#include "CMenuSoundPlayer.h"
#include "CPopupMouseTracker.h"
#include "CToolBarControls.h"
#include "GalleryFrame.h"
#include "InputDriving.h"
#include "PixelCanvas.h"
#include "ResourceIds.h"
#include "ScreenPixels.h"
#include "WindowCapture.h"
#include "window/AfxMessages.h"
#include "window/CCmdUI.h"
#include "window/CWinApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace
{

constexpr UINT kInitPopupMessage = 0x285B;  // a popup bar opens (lParam the popup)
constexpr UINT_PTR kDriverTimer = 4711;
constexpr int kCellFirstId = 301;
constexpr int kCellCount = 20;

// The frame handles the program's commands and records what the bars tell it.
class CTrackingFrame : public CKitFrameWnd
{
public:
    std::vector<WPARAM> m_tracking;
    std::vector<std::pair<UINT, LPARAM>> m_keys;
    std::vector<std::pair<LPARAM, CPoint>> m_rightReleases;
    LRESULT m_nRightReleaseReply = 0;
    CKitCommandBar* m_pLastPopup = nullptr;
    CKitCommandBar* m_pContextPopup = nullptr;
    std::vector<UINT> m_commands;          // the commands run
    std::vector<DWORD_PTR> m_helpAsked;    // the help contexts asked for

    // Shift+F1 enters the context-help mode, as a program's accelerators map it.
    void MapContextHelpKey()
    {
        ACCEL accel = {FVIRTKEY | FSHIFT, VK_F1, ID_CONTEXT_HELP};
        m_hAccelTable = ::CreateAcceleratorTableW(&accel, 1);
    }
    // The help system is not on this machine: the frame notes what was asked.
    void WinHelp(DWORD_PTR dwData, UINT nCmd) override
    {
        if (nCmd == HELP_CONTEXT)
            m_helpAsked.push_back(dwData);
    }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // The context-help command is the frame's own.
        const bool bOurs = ((nID >= 0x8000 && nID < 0xF000) && nID != ID_CONTEXT_HELP) ||
                           (nID >= static_cast<UINT>(kCellFirstId) && nID < static_cast<UINT>(kCellFirstId + kCellCount));
        if (bOurs && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra != nullptr)
        {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        if (bOurs && nCode == static_cast<int>(CN_COMMAND))
        {
            if (pHandlerInfo == nullptr)
                m_commands.push_back(nID);
            return TRUE;
        }
        return CKitFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_COMMANDBAR_TRACKING:
            m_tracking.push_back(wParam);
            return 0;
        case WM_COMMANDBAR_KEYDOWN:
            m_keys.emplace_back(reinterpret_cast<CommandBarKeyDown*>(wParam)->nKey, lParam);
            return 0;
        case WM_COMMANDBAR_RBUTTONUP:
            m_rightReleases.emplace_back(lParam, *reinterpret_cast<POINT*>(wParam));
            return m_nRightReleaseReply;
        case kInitPopupMessage:
            m_pLastPopup = reinterpret_cast<CKitCommandBar*>(lParam);
            break;
        case WM_COMMANDBAR_CONTEXTMENU:
            m_pContextPopup = reinterpret_cast<CKitCommandBar*>(lParam);
            break;
        default:
            break;
        }
        return CKitFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// The frame under test, for the timer procedures that drive modal loops.
CTrackingFrame* s_pDrivenFrame = nullptr;

// The caret of the field drawn on screen at some moment within the time:
// the blinking caret inverts the white field at its place.
bool CaretDrawnWithin(HWND hField, DWORD dwMs)
{
    return PumpUntil(
        [hField] {
            POINT pt = {};
            if (::GetFocus() != hField || !::GetCaretPos(&pt))
                return false;
            pt.y += 4;
            const COLORREF clr = ScreenPixelOf(hField, pt);
            return GetRValue(clr) + GetGValue(clr) + GetBValue(clr) < 3 * 128;
        },
        dwMs);
}

// Long enough for a shown caret to blink on at least twice.
DWORD CaretWatchMs()
{
    return 2 * ::GetCaretBlinkTime() + 300;
}

class CommandBarTracking : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pApp = new CWinApp(L"CommandBars Tracking");
        SelectCommandBarDrawingStyle(4);
    }
    static void TearDownTestSuite()
    {
        ReleaseGalleryDrawing();
    }

    void SetUp() override
    {
        m_pFrame = new CTrackingFrame;
        s_pDrivenFrame = m_pFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, L"Pelmo tracking", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(40, 40, 760, 480)));
        ASSERT_TRUE(m_pFrame->InitCommandBars());
        m_pBars = m_pFrame->GetCommandBars();
        m_pMenuBar = dynamic_cast<CKitMenuBar*>(m_pBars->CreateMenuBar(L"Menu Bar", IDR_MAINFRAME));
        ASSERT_NE(m_pMenuBar, nullptr);
        m_pToolBar = dynamic_cast<CKitToolBar*>(m_pBars->CreateToolBar(L"Standard", kBarTop));
        ASSERT_NE(m_pToolBar, nullptr);
        ASSERT_TRUE(m_pToolBar->LoadToolBar(IDR_MAINFRAME));
        // The notes field stands where a view would, holding the focus and its caret.
        m_hNotes = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"Notes of the scan",
                                     WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 100, 100, m_pFrame->m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
                                     ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_hNotes, nullptr);
        Relayout();
        ::SetForegroundWindow(m_pFrame->m_hWnd);
        ::SetFocus(m_hNotes);
        PumpFor(200);
        MoveAway();
    }
    void TearDown() override
    {
        CKitCommandBars::ClosePopups();
        m_pFrame->DestroyWindow();
        s_pDrivenFrame = nullptr;
        PumpFor(50);
    }
    void Relayout() { RelayoutFrame(m_pFrame); }
    // The pointer rests over the notes field, away from every bar.
    void MoveAway()
    {
        CRect rc;
        ::GetWindowRect(m_hNotes, &rc);
        SendMouseAt(CPoint(rc.left + 20, rc.bottom - 20), {});
        PumpFor(100);
    }
    static bool IsCell(CKitControl* pControl)
    {
        return pControl->GetId() >= kCellFirstId && pControl->GetId() < kCellFirstId + kCellCount;
    }
    // Buttons of equal captions, so that rows of them line up in columns.
    static void AddCells(CKitCommandBar* pBar, int nCount)
    {
        for (int i = 0; i < nCount; ++i)
        {
            CKitControl* pControl = pBar->GetControls()->Add(kControlButton, kCellFirstId + i);
            pControl->SetCaption(L"Cell");
            pControl->SetPrompt(L"A cell of the grid\nCell");
            pControl->m_nStyle = 1;
        }
    }
    // Where Down (+1) or Up (-1) should go from a control of a bar laid out
    // in rows of equal buttons: the control of the next (previous) row, with
    // wrap-around, that stands in the same column.
    static int CellInNextRow(CKitCommandBar* pBar, int nFrom, int nDirection)
    {
        CKitControls* pControls = pBar->GetControls();
        std::set<int> rowTops;
        for (int i = 0; i < pControls->GetCount(); ++i)
            if (IsCell(pControls->GetAt(i)) && pControls->GetAt(i)->IsVisible())
                rowTops.insert(pControls->GetAt(i)->GetRect().top);
        const std::vector<int> tops(rowTops.begin(), rowTops.end());
        const CRect rcFrom = pControls->GetAt(nFrom)->GetRect();
        const auto at = std::find(tops.begin(), tops.end(), rcFrom.top);
        const int nRows = static_cast<int>(tops.size());
        const int nRow = (static_cast<int>(at - tops.begin()) + nDirection + nRows) % nRows;
        for (int i = 0; i < pControls->GetCount(); ++i)
        {
            const CRect rc = pControls->GetAt(i)->GetRect();
            if (IsCell(pControls->GetAt(i)) && rc.top == tops[nRow] && rc.left == rcFrom.left)
                return i;
        }
        return -1;
    }
    static int RowCount(CKitCommandBar* pBar)
    {
        std::set<int> rowTops;
        CKitControls* pControls = pBar->GetControls();
        for (int i = 0; i < pControls->GetCount(); ++i)
            if (IsCell(pControls->GetAt(i)) && pControls->GetAt(i)->IsVisible())
                rowTops.insert(pControls->GetAt(i)->GetRect().top);
        return static_cast<int>(rowTops.size());
    }

    static CWinApp* s_pApp;
    CTrackingFrame* m_pFrame = nullptr;
    CKitCommandBars* m_pBars = nullptr;
    CKitMenuBar* m_pMenuBar = nullptr;
    CKitToolBar* m_pToolBar = nullptr;
    HWND m_hNotes = nullptr;
};

CWinApp* CommandBarTracking::s_pApp = nullptr;

}  // namespace

TEST_F(CommandBarTracking, MenuThatStaysOpenShowsItsHiddenCommandsAfterTheDelay)
{
    // As the program's frame: full menus off, two commands hidden until used.
    m_pBars->GetSettings()->m_bAlwaysShowFullMenus = FALSE;
    const UINT hidden[] = {ID_RESULTS_DETAILS, ID_VIEW_ICONS};
    m_pBars->HideCommandIds(hidden, 2);
    ClickAt(ScreenCentreOf(m_pMenuBar, m_pMenuBar->GetControls()->GetAt(1)));
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pMenuBar) != nullptr; }));
    CKitPopupBar* pPopup = OpenPopupOf(m_pMenuBar);
    ASSERT_TRUE(pPopup->HasHiddenCommands());
    EXPECT_FALSE(pPopup->IsExpanded());
    EXPECT_FALSE(pPopup->GetControls()->FindControl(ID_RESULTS_DETAILS)->IsVisible());

    // The pointer stays on the menu title: after the delay the menu shows all.
    EXPECT_TRUE(PumpUntil([&] { return pPopup->IsExpanded(); }, 9000)) << "the full menu did not come";
    EXPECT_TRUE(pPopup->GetControls()->FindControl(ID_RESULTS_DETAILS)->IsVisible());
    EXPECT_TRUE(pPopup->GetControls()->FindControl(ID_VIEW_ICONS)->IsVisible());
    EXPECT_EQ(OpenPopupOf(m_pMenuBar), pPopup) << "the menu stays open";
    PumpFor(150);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbtrack_full_menu.bmp"));
    PressKey(VK_ESCAPE);
    PressKey(VK_ESCAPE);
    ASSERT_EQ(m_pMenuBar->GetTrackingMode(), 0);

    // Opened again after the menus were left, it hides them again at first.
    ClickAt(ScreenCentreOf(m_pMenuBar, m_pMenuBar->GetControls()->GetAt(1)));
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pMenuBar) != nullptr; }));
    pPopup = OpenPopupOf(m_pMenuBar);
    EXPECT_TRUE(pPopup->HasHiddenCommands());
    EXPECT_FALSE(pPopup->IsExpanded()) << "the full menu outlived the menus";
    PressKey(VK_ESCAPE);
    PressKey(VK_ESCAPE);
}

TEST_F(CommandBarTracking, MenuBarTellsTheSiteWhenItTracksAndOfEachKeyFirst)
{
    ClickAt(ScreenCentreOf(m_pMenuBar, m_pMenuBar->GetControls()->GetAt(0)));
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pMenuBar) != nullptr; }));
    ASSERT_EQ(m_pFrame->m_tracking.size(), 1u);
    EXPECT_EQ(m_pFrame->m_tracking[0], reinterpret_cast<WPARAM>(static_cast<CKitCommandBar*>(m_pMenuBar)));

    // Every key reaches the site before the tracking bar acts on it.
    CKitPopupBar* pPopup = OpenPopupOf(m_pMenuBar);
    PressKey(VK_DOWN);
    ASSERT_FALSE(m_pFrame->m_keys.empty());
    EXPECT_EQ(m_pFrame->m_keys[0].first, static_cast<UINT>(VK_DOWN));
    EXPECT_EQ(m_pFrame->m_keys[0].second, reinterpret_cast<LPARAM>(static_cast<CKitCommandBar*>(pPopup)));
    EXPECT_EQ(pPopup->GetHotIndex(), 0) << "and the popup still walks";
    PressKey(VK_ESCAPE);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0);

    // A toolbar that tracks says nothing; the menu bar from the keyboard does.
    m_pToolBar->SetTrackingMode(1, TRUE, TRUE);
    m_pToolBar->EndTracking();
    EXPECT_EQ(m_pFrame->m_tracking.size(), 1u);
    PressKey(VK_MENU);
    ASSERT_TRUE(PumpUntil([&] { return m_pMenuBar->GetTrackingMode() != 0; })) << "Alt alone enters the menu bar";
    EXPECT_EQ(m_pFrame->m_tracking.size(), 2u);
    PressKey(VK_ESCAPE);
}

TEST_F(CommandBarTracking, CaretOfTheFocusWindowHidesWhileTheMenuBarTracks)
{
    ASSERT_EQ(::GetFocus(), m_hNotes);
    ASSERT_TRUE(CaretDrawnWithin(m_hNotes, 3000)) << "the notes field shows no caret";
    PressKey(VK_MENU);
    ASSERT_TRUE(PumpUntil([&] { return m_pMenuBar->GetTrackingMode() != 0; })) << "Alt alone enters the menu bar";
    EXPECT_FALSE(CaretDrawnWithin(m_hNotes, CaretWatchMs())) << "the caret blinks on while the menu bar tracks";
    PressKey(VK_ESCAPE);
    ASSERT_EQ(m_pMenuBar->GetTrackingMode(), 0);
    EXPECT_TRUE(CaretDrawnWithin(m_hNotes, 3000)) << "the caret comes back";
    EXPECT_EQ(::GetFocus(), m_hNotes);

    // A bar told to leave the caret alone does.
    m_pMenuBar->m_bHideCaret = FALSE;
    PressKey(VK_MENU);
    ASSERT_TRUE(PumpUntil([&] { return m_pMenuBar->GetTrackingMode() != 0; }));
    EXPECT_TRUE(CaretDrawnWithin(m_hNotes, 3000));
    PressKey(VK_ESCAPE);
}

namespace
{
// What one popup run with a right click on one of its items brought.
struct RightClickCase
{
    UINT nFlags;
    LRESULT nSiteReply;
    int nExpected;  // the command returned
};

int s_nDriverTicks = 0;
UINT s_nClickedCommand = 0;

// Ticks of the popup loop: the first right-clicks the item, a later one
// presses Escape when the menu is still open.
void CALLBACK DrivePopup(HWND hWnd, UINT, UINT_PTR, DWORD)
{
    CKitCommandBar* pPopup = s_pDrivenFrame != nullptr ? s_pDrivenFrame->m_pLastPopup : nullptr;
    ++s_nDriverTicks;
    if (pPopup == nullptr || !::IsWindow(pPopup->m_hWnd))
        return;
    if (s_nDriverTicks == 2)
    {
        CKitControl* pItem = pPopup->GetControls()->FindControl(static_cast<int>(s_nClickedCommand));
        CRect rc = pItem->GetRect();
        pPopup->ClientToScreen(&rc);
        SendRightClick(rc.CenterPoint());
    }
    else if (s_nDriverTicks == 6)
    {
        SendKeyPress(VK_ESCAPE);
    }
    (void)hWnd;
}
}  // namespace

TEST_F(CommandBarTracking, RightButtonChoosesOnlyInAMenuRunWithTheRightButtonFlag)
{
    HMENU hMenu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    ASSERT_NE(hMenu, nullptr);
    s_nClickedCommand = ID_RESULTS_LIST;
    const RightClickCase cases[] = {
        {TPM_RETURNCMD | TPM_RIGHTBUTTON, 0, static_cast<int>(ID_RESULTS_LIST)},
        {TPM_RETURNCMD, 0, 0},                     // the right button does not choose
        {TPM_RETURNCMD | TPM_RIGHTBUTTON, 1, 0},   // the site took the release
    };
    CRect rcClient;
    m_pFrame->GetClientRect(&rcClient);
    m_pFrame->ClientToScreen(&rcClient);
    for (const RightClickCase& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << test.nFlags << ", site reply " << test.nSiteReply);
        m_pFrame->m_rightReleases.clear();
        m_pFrame->m_nRightReleaseReply = test.nSiteReply;
        m_pFrame->m_pLastPopup = nullptr;
        s_nDriverTicks = 0;
        ::SetTimer(m_pFrame->m_hWnd, kDriverTimer, 150, &DrivePopup);
        const int nResult = CKitCommandBars::RunPopupMenu(::GetSubMenu(hMenu, 1), test.nFlags, rcClient.left + 120,
                                                          rcClient.top + 90, m_pFrame, nullptr, nullptr, m_pBars);
        ::KillTimer(m_pFrame->m_hWnd, kDriverTimer);
        EXPECT_EQ(nResult, test.nExpected);
        ASSERT_EQ(m_pFrame->m_rightReleases.size(), 1u) << "the site hears of the release over the item";
        auto* pItem = reinterpret_cast<CKitControl*>(m_pFrame->m_rightReleases[0].first);
        EXPECT_EQ(pItem->GetId(), static_cast<int>(ID_RESULTS_LIST));
        EXPECT_TRUE(pItem->GetRect().PtInRect(m_pFrame->m_rightReleases[0].second)) << "with the client point";
        PumpFor(50);
    }
    ::DestroyMenu(hMenu);
}

TEST_F(CommandBarTracking, ArrowsWalkAPopupToolBarByRowsAndColumns)
{
    CKitPopupToolBar* pGrid = CKitPopupToolBar::NewPopupToolBar(m_pBars);
    AddCells(pGrid, 9);
    CRect rcClient;
    m_pFrame->GetClientRect(&rcClient);
    m_pFrame->ClientToScreen(&rcClient);
    ASSERT_TRUE(pGrid->PopupAt(rcClient.left + 200, rcClient.top + 120, nullptr));
    PumpFor(100);
    ASSERT_GE(RowCount(pGrid), 2) << "the popup toolbar wraps into a block";
    EXPECT_EQ(pGrid->GetHotIndex(), -1);

    // Down with nothing hot takes the first control; Right the next one.
    PressKey(VK_DOWN);
    ASSERT_EQ(pGrid->GetHotIndex(), 0);
    EXPECT_EQ(pGrid->GetHotControl()->GetSelected(), kSelectedByKeyboard);
    PressKey(VK_RIGHT);
    ASSERT_EQ(pGrid->GetHotIndex(), 1);
    // Down and Up keep the column, through every row and round again.
    for (int nStep = 0; nStep <= RowCount(pGrid); ++nStep)
    {
        const int nExpected = CellInNextRow(pGrid, pGrid->GetHotIndex(), +1);
        ASSERT_GE(nExpected, 0);
        PressKey(VK_DOWN);
        EXPECT_EQ(pGrid->GetHotIndex(), nExpected) << "step " << nStep;
    }
    const int nAbove = CellInNextRow(pGrid, pGrid->GetHotIndex(), -1);
    PressKey(VK_UP);
    EXPECT_EQ(pGrid->GetHotIndex(), nAbove);
    PumpFor(100);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbtrack_popup_grid.bmp"));
    PressKey(VK_ESCAPE);
    EXPECT_EQ(pGrid->GetTrackingMode(), 0);
    pGrid->InternalRelease();
}

TEST_F(CommandBarTracking, ArrowsWalkAFloatingBarByRows)
{
    CKitCommandBar* pFloating = m_pBars->CreateToolBar(L"Cells", kBarFloating);
    ASSERT_NE(pFloating, nullptr);
    AddCells(pFloating, 6);
    pFloating->OnRecalcLayout();
    const int nCell = pFloating->GetControls()->FindControl(kCellFirstId)->GetRect().Width();
    ASSERT_GT(nCell, 0);
    // Room for three cells a row.
    pFloating->m_nFloatingWidth = 3 * nCell + 8;
    pFloating->OnRecalcLayout();
    pFloating->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(100);
    ASSERT_EQ(RowCount(pFloating), 2);

    // The caption row's buttons come first; the walk starts at the first cell.
    const int nFirstCell = pFloating->GetControls()->FindControl(kCellFirstId)->GetIndex();
    pFloating->SetTrackingMode(1, FALSE, TRUE);
    pFloating->SetSelected(nFirstCell, TRUE);
    PressKey(VK_RIGHT);
    ASSERT_EQ(pFloating->GetHotIndex(), nFirstCell + 1);
    const int nBelow = CellInNextRow(pFloating, nFirstCell + 1, +1);
    ASSERT_GE(nBelow, 0);
    PressKey(VK_DOWN);
    EXPECT_EQ(pFloating->GetHotIndex(), nBelow);
    PressKey(VK_UP);
    EXPECT_EQ(pFloating->GetHotIndex(), nFirstCell + 1);
    PumpFor(100);
    EXPECT_TRUE(CaptureWindowToBmp(pFloating->m_hWnd, L"cbtrack_floating_rows.bmp"));
    PressKey(VK_ESCAPE);
    EXPECT_EQ(pFloating->GetTrackingMode(), 0);
}

TEST_F(CommandBarTracking, LeftArrowMovesOnInAMirroredBar)
{
    m_pBars->SetLayoutRTL(TRUE);
    CKitCommandBar* pMirrored = m_pBars->CreateToolBar(L"Mirrored", kBarBottom);
    m_pBars->SetLayoutRTL(FALSE);
    ASSERT_NE(pMirrored, nullptr);
    AddCells(pMirrored, 4);
    Relayout();
    ASSERT_NE(pMirrored->GetExStyle() & WS_EX_LAYOUTRTL, 0u);

    pMirrored->SetTrackingMode(1, TRUE, TRUE);
    ASSERT_EQ(pMirrored->GetHotIndex(), 0);
    PressKey(VK_LEFT);
    EXPECT_EQ(pMirrored->GetHotIndex(), 1) << "Left walks on in a right-to-left bar";
    PressKey(VK_LEFT);
    EXPECT_EQ(pMirrored->GetHotIndex(), 2);
    PressKey(VK_RIGHT);
    EXPECT_EQ(pMirrored->GetHotIndex(), 1) << "and Right walks back";
    PumpFor(100);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbtrack_mirrored.bmp"));
    PressKey(VK_ESCAPE);

    // The same keys in a left-to-right bar keep their plain meaning.
    m_pToolBar->SetTrackingMode(1, TRUE, TRUE);
    const int nFirst = m_pToolBar->GetHotIndex();
    PressKey(VK_RIGHT);
    EXPECT_GT(m_pToolBar->GetHotIndex(), nFirst);
    PressKey(VK_LEFT);
    EXPECT_EQ(m_pToolBar->GetHotIndex(), nFirst);
    PressKey(VK_ESCAPE);
}

TEST_F(CommandBarTracking, PrintDrawsTheBarIntoTheGivenContext)
{
    CRect rc;
    m_pMenuBar->GetClientRect(&rc);
    CPixelCanvas canvas(rc.Width(), rc.Height(), RGB(255, 0, 255));
    const LRESULT nResult = m_pMenuBar->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(canvas.DC()->m_hDC),
                                                   PRF_CLIENT);
    EXPECT_EQ(nResult, 1);
    // Right of the titles only the bar's background is drawn.
    const CPoint spot(rc.right - 30, rc.Height() / 2);
    const COLORREF clrScreen = ScreenPixelOf(m_pMenuBar->m_hWnd, spot);
    EXPECT_NE(canvas.Pixel(spot.x, spot.y), RGB(255, 0, 255)) << "nothing was drawn";
    EXPECT_TRUE(ColorNear(canvas.Pixel(spot.x, spot.y), clrScreen, 2)) << "not as on screen";
    // A title is drawn where it stands.
    const CRect rcTitle = m_pMenuBar->GetControls()->GetAt(0)->GetRect();
    EXPECT_NE(canvas.FirstChangeOutside(CRect(0, 0, 0, 0)), CPoint(-1, -1));
    EXPECT_NE(canvas.Pixel(rcTitle.CenterPoint().x, rcTitle.CenterPoint().y), RGB(255, 0, 255));
}

TEST_F(CommandBarTracking, HelpHitTestNamesTheControlOrTheBarUnderThePoint)
{
    CKitCommandBar* pCells = m_pBars->CreateToolBar(L"Cells", kBarBottom);
    ASSERT_NE(pCells, nullptr);
    AddCells(pCells, 3);
    Relayout();
    const CPoint ptCell = pCells->GetControls()->FindControl(kCellFirstId + 1)->GetRect().CenterPoint();
    EXPECT_EQ(pCells->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(ptCell.x, ptCell.y)),
              static_cast<LRESULT>(0x10000 + kCellFirstId + 1));
    CRect rc;
    pCells->GetClientRect(&rc);
    const LPARAM lEmpty = MAKELPARAM(rc.left + 1, rc.top + 1);  // the margin, where no control is
    EXPECT_EQ(pCells->SendMessage(WM_HELPHITTEST, 0, lEmpty), 0) << "a bar without an id";
    ::SetWindowLongPtrW(pCells->m_hWnd, GWLP_ID, 0xE900);
    EXPECT_EQ(pCells->SendMessage(WM_HELPHITTEST, 0, lEmpty), static_cast<LRESULT>(0x50000 + 0xE900));
}

namespace
{
CRect s_rcContextPopup;

// While the toolbars menu runs: its place is noted, then it closes.
void CALLBACK NoteContextPopup(HWND, UINT, UINT_PTR, DWORD)
{
    CKitCommandBar* pPopup = s_pDrivenFrame != nullptr ? s_pDrivenFrame->m_pContextPopup : nullptr;
    if (pPopup == nullptr || !::IsWindow(pPopup->m_hWnd) || !::IsWindowVisible(pPopup->m_hWnd))
        return;
    pPopup->GetWindowRect(&s_rcContextPopup);
    CKitCommandBars::ClosePopups();
}
}  // namespace

TEST_F(CommandBarTracking, ToolbarsMenuOpensLeftwardInAMirroredFrame)
{
    CRect rcClient;
    m_pFrame->GetClientRect(&rcClient);
    m_pFrame->ClientToScreen(&rcClient);
    const CPoint ptClick(rcClient.left + 400, rcClient.top + 150);
    for (const BOOL bRightToLeft : {FALSE, TRUE})
    {
        SCOPED_TRACE(bRightToLeft ? "right to left" : "left to right");
        m_pBars->SetLayoutRTL(bRightToLeft);
        m_pFrame->m_pContextPopup = nullptr;
        s_rcContextPopup.SetRectEmpty();
        ::SetTimer(m_pFrame->m_hWnd, kDriverTimer, 200, &NoteContextPopup);
        m_pBars->ShowToolbarsMenu(m_pToolBar, ptClick.x, ptClick.y);
        ::KillTimer(m_pFrame->m_hWnd, kDriverTimer);
        ASSERT_FALSE(s_rcContextPopup.IsRectEmpty()) << "the toolbars menu did not show";
        if (bRightToLeft)
        {
            EXPECT_LE(s_rcContextPopup.right, ptClick.x + 1) << "it extends to the left of the point";
            EXPECT_LT(s_rcContextPopup.left, ptClick.x);
        }
        else
        {
            EXPECT_GE(s_rcContextPopup.left, ptClick.x - 1) << "it extends to the right of the point";
        }
    }
    m_pBars->SetLayoutRTL(FALSE);
}

TEST_F(CommandBarTracking, ExpandPopupListsTheButtonsOfEachBarOfTheRow)
{
    ASSERT_TRUE(m_pBars->IsCustomizationAllowed()) << "the frame handles the customize command";
    auto* pChevron = dynamic_cast<CToolBarExpandButton*>(m_pToolBar->GetControls()->FindControl(kToolBarExpandId));
    ASSERT_NE(pChevron, nullptr);
    ClickAt(ScreenCentreOf(m_pToolBar, pChevron));
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(m_pToolBar) != nullptr; }));
    CKitPopupBar* pPopup = OpenPopupOf(m_pToolBar);
    CKitControl* pAddRemove = pPopup->GetControls()->GetAt(pPopup->GetControls()->GetCount() - 1);
    ASSERT_NE(pAddRemove->GetCommandBar(), nullptr);
    CKitControls* pRowBars = pAddRemove->GetCommandBar()->GetControls();
    ASSERT_EQ(pRowBars->GetCount(), 2) << "the toolbar of the row and the customize command";
    CKitControl* pEntry = pRowBars->GetAt(0);
    EXPECT_EQ(pEntry->GetCaption(), CString(L"Standard"));
    EXPECT_EQ(pEntry->GetType(), kControlPopup);
    EXPECT_TRUE(pEntry->GetEnabled()) << "a built-in toolbar while customization is allowed";
    EXPECT_EQ(pRowBars->GetAt(1)->GetId(), static_cast<int>(ID_COMMANDBARS_CUSTOMIZE));
    EXPECT_TRUE(pRowBars->GetAt(1)->GetBeginGroup());

    // The entry's list: a check button per button of the bar.
    auto* pList = dynamic_cast<CKitPopupBar*>(pEntry->GetCommandBar());
    ASSERT_NE(pList, nullptr) << "the toolbar's add-or-remove list is not attached";
    EXPECT_TRUE(pList->IsDoubleGutter());
    CKitControl* pExitEntry = nullptr;
    for (int i = 0; i < pList->GetControls()->GetCount(); ++i)
        if (pList->GetControls()->GetAt(i)->GetCaption() ==
            m_pToolBar->GetControls()->FindControl(ID_RECOVERY_EXIT)->GetCaption())
            pExitEntry = pList->GetControls()->GetAt(i);
    ASSERT_NE(pExitEntry, nullptr);
    EXPECT_TRUE(pExitEntry->GetChecked());

    // Walked to by keyboard: Down twice opens the list of bars, Right the bar's list.
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(pPopup) != nullptr; }));
    CKitPopupBar* pBarsPopup = OpenPopupOf(pPopup);
    ASSERT_EQ(pBarsPopup->GetHotIndex(), 0);
    PressKey(VK_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupOf(pBarsPopup) == pList; }));
    PumpFor(150);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbtrack_add_remove.bmp"));
    CKitCommandBars::ClosePopups();
}

TEST_F(CommandBarTracking, BarsOwnIconStoreGivesTheirButtonsTheirIcons)
{
    CKitCommandBar* pCells = m_pBars->CreateToolBar(L"Cells", kBarBottom);
    ASSERT_NE(pCells, nullptr);
    AddCells(pCells, 2);
    CKitControl* pCell = pCells->GetControls()->FindControl(kCellFirstId);
    EXPECT_EQ(pCell->GetIcon(16), nullptr) << "the process-wide store has no icon for the cell";

    // A red square for the first cell, in a store the bars own.
    auto* pStore = new CCommandIconStore;
    CClientDC screen(m_pFrame);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 16, 16);
    {
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap* pOld = dc.SelectObject(&bitmap);
        // The corner pixel's colour is the icon's transparent one.
        dc.FillSolidRect(0, 0, 16, 16, RGB(192, 192, 192));
        dc.FillSolidRect(2, 2, 12, 12, RGB(220, 0, 0));
        dc.SelectObject(pOld);
    }
    const UINT ids[] = {static_cast<UINT>(kCellFirstId)};
    ASSERT_TRUE(pStore->SetIconsFromBitmapHandle(static_cast<HBITMAP>(bitmap.GetSafeHandle()), ids, 1, 16, 16, 0,
                                                 FALSE));
    m_pBars->SetOwnIconManager(pStore);
    pStore->InternalRelease();  // the bars hold it now
    EXPECT_EQ(m_pBars->GetIconManager(), pStore);
    EXPECT_EQ(pCells->ResolveIconManager(), pStore);
    EXPECT_NE(pCell->GetIcon(16), nullptr);
    EXPECT_EQ(pCells->GetControls()->FindControl(kCellFirstId + 1)->GetIcon(16), nullptr);
    pCell->m_nStyle = 0;  // the icon alone
    pCells->OnRecalcLayout();
    Relayout();
    const COLORREF clrIcon = ScreenPixelOf(pCells->m_hWnd, pCell->GetRect().CenterPoint());
    // Red, though the drawer fades icons of buttons that are not hot.
    EXPECT_GT(GetRValue(clrIcon) - GetGValue(clrIcon), 80) << std::hex << clrIcon;
    EXPECT_GT(GetRValue(clrIcon) - GetBValue(clrIcon), 80) << std::hex << clrIcon;
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbtrack_own_icons.bmp"));
    m_pBars->SetOwnIconManager(nullptr);
    EXPECT_EQ(m_pBars->GetIconManager(), GetCommandIconStore());
}

namespace
{
// What the driver of a help mode saw and did from inside the mode's loop.
struct HelpModeDrive
{
    CKitCommandBar* pMenuBar = nullptr;
    POINT ptClick{};         // the help mode's click
    POINT ptMenuTitle{};     // hit-tested while the mode runs
    POINT ptButton{};
    bool bClicked = false;
    bool bHelpCursor = false;
    LRESULT nHitMenuTitle = -1;
    LRESULT nHitButton = -1;
    bool bPopupOpened = false;
    bool bEscapeSent = false;
    int nTicks = 0;
};
HelpModeDrive s_helpDrive;

LRESULT NonClientHitAt(POINT ptScreen)
{
    return ::SendMessageW(::WindowFromPoint(ptScreen), WM_NCHITTEST, 0, MAKELPARAM(ptScreen.x, ptScreen.y));
}

// Ticks of the help mode's loop: the first notes the cursor and the hit
// tests and clicks; once a menu opened by that click shows, Escape.
void CALLBACK DriveHelpMode(HWND, UINT, UINT_PTR, DWORD)
{
    if (s_pDrivenFrame == nullptr || !s_pDrivenFrame->IsInHelpMode())
        return;
    HelpModeDrive& drive = s_helpDrive;
    // A mode that never ends must not hang the run.
    if (++drive.nTicks > 40)
        s_pDrivenFrame->PostMessage(WM_EXITHELPMODE);
    if (!drive.bClicked)
    {
        drive.bHelpCursor = ::GetCursor() == ::LoadCursorW(nullptr, IDC_HELP);
        drive.nHitMenuTitle = NonClientHitAt(drive.ptMenuTitle);
        drive.nHitButton = NonClientHitAt(drive.ptButton);
        SendMouseAt(drive.ptClick, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
        drive.bClicked = true;
        return;
    }
    if (!drive.bEscapeSent && drive.pMenuBar->GetPopupedIndex() >= 0)
    {
        drive.bPopupOpened = true;
        CaptureWindowToBmp(s_pDrivenFrame->m_hWnd, L"cbtrack_help_mode_menu.bmp");
        SendKeyPress(VK_ESCAPE);
        drive.bEscapeSent = true;
    }
}

// As the application's loop pumps, until the condition holds; FALSE after the time.
bool PumpThroughFramesUntil(const std::function<bool()>& condition, DWORD dwMs)
{
    for (DWORD dwWaited = 0; dwWaited < dwMs; dwWaited += 50)
    {
        if (condition())
            return true;
        PumpThroughFramesFor(50);
    }
    return condition();
}

CKitControl* FirstCommandButton(CKitCommandBar* pBar)
{
    CKitControls* pControls = pBar->GetControls();
    for (int i = 0; i < pControls->GetCount(); ++i)
    {
        CKitControl* pControl = pControls->GetAt(i);
        if (pControl->GetType() == kControlButton && pControl->GetId() > 0 && pControl->GetEnabled() &&
            pControl->IsVisible())
            return pControl;
    }
    return nullptr;
}
}  // namespace

TEST_F(CommandBarTracking, ShiftF1ThenAClickOnAButtonAsksForItsHelpInsteadOfRunningIt)
{
    m_pFrame->MapContextHelpKey();
    CKitControl* pButton = FirstCommandButton(m_pToolBar);
    ASSERT_NE(pButton, nullptr);
    const UINT nButtonId = static_cast<UINT>(pButton->GetId());
    s_helpDrive = HelpModeDrive{};
    s_helpDrive.pMenuBar = m_pMenuBar;
    s_helpDrive.ptClick = ScreenCentreOf(m_pToolBar, pButton);
    s_helpDrive.ptButton = s_helpDrive.ptClick;
    s_helpDrive.ptMenuTitle = ScreenCentreOf(m_pMenuBar, m_pMenuBar->GetControls()->GetAt(0));
    ::SetTimer(m_pFrame->m_hWnd, kDriverTimer, 150, &DriveHelpMode);
    SendKeyChord({VK_SHIFT, VK_F1});
    const bool bAsked = PumpThroughFramesUntil([&] { return !m_pFrame->m_helpAsked.empty(); }, 6000);
    ::KillTimer(m_pFrame->m_hWnd, kDriverTimer);
    ASSERT_TRUE(bAsked) << "no help was asked for (help mode entered: " << s_helpDrive.bClicked << ")";
    EXPECT_TRUE(s_helpDrive.bHelpCursor) << "the pointer did not show the help cursor";
    EXPECT_EQ(s_helpDrive.nHitButton, HTCLIENT);
    ASSERT_EQ(m_pFrame->m_helpAsked.size(), 1u);
    EXPECT_EQ(m_pFrame->m_helpAsked[0], static_cast<DWORD_PTR>(HID_BASE_COMMAND + nButtonId));
    EXPECT_EQ(std::count(m_pFrame->m_commands.begin(), m_pFrame->m_commands.end(), nButtonId), 0)
        << "the button ran its command";
    EXPECT_FALSE(m_pFrame->IsInHelpMode());
    EXPECT_NE(::GetCapture(), m_pFrame->m_hWnd) << "the mode kept the mouse";

    // Outside the mode the same click runs the command.
    ClickAt(s_helpDrive.ptClick);
    PumpThroughFramesFor(200);
    EXPECT_EQ(std::count(m_pFrame->m_commands.begin(), m_pFrame->m_commands.end(), nButtonId), 1);
    EXPECT_EQ(m_pFrame->m_helpAsked.size(), 1u);
}

TEST_F(CommandBarTracking, HelpModeClickOnAMenuTitleOpensTheMenuAndEscapeLeavesTheMode)
{
    m_pFrame->MapContextHelpKey();
    CKitControl* pButton = FirstCommandButton(m_pToolBar);
    ASSERT_NE(pButton, nullptr);
    s_helpDrive = HelpModeDrive{};
    s_helpDrive.pMenuBar = m_pMenuBar;
    s_helpDrive.ptMenuTitle = ScreenCentreOf(m_pMenuBar, m_pMenuBar->GetControls()->GetAt(0));
    s_helpDrive.ptClick = s_helpDrive.ptMenuTitle;
    s_helpDrive.ptButton = ScreenCentreOf(m_pToolBar, pButton);
    ::SetTimer(m_pFrame->m_hWnd, kDriverTimer, 150, &DriveHelpMode);
    SendKeyChord({VK_SHIFT, VK_F1});
    const bool bLeft = PumpThroughFramesUntil(
        [&] { return s_helpDrive.bClicked && !m_pFrame->IsInHelpMode() && ::GetCapture() != m_pFrame->m_hWnd; }, 6000);
    ::KillTimer(m_pFrame->m_hWnd, kDriverTimer);
    ASSERT_TRUE(s_helpDrive.bClicked) << "the help mode did not begin";
    // A menu title has no command of its own: a menu to open, not a thing to explain.
    EXPECT_EQ(s_helpDrive.nHitMenuTitle, HTMENU);
    EXPECT_EQ(s_helpDrive.nHitButton, HTCLIENT);
    EXPECT_TRUE(s_helpDrive.bPopupOpened) << "the click on the title did not open its menu";
    EXPECT_TRUE(s_helpDrive.bEscapeSent);
    EXPECT_TRUE(bLeft) << "Escape did not reach the help mode through the open menu";
    EXPECT_TRUE(m_pFrame->m_helpAsked.empty()) << "help was asked for " << m_pFrame->m_helpAsked[0];
    EXPECT_EQ(m_pMenuBar->GetPopupedIndex(), -1) << "the menu outlived the help mode";
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0);
}

TEST_F(CommandBarTracking, KeysPassATrackingBarByInCustomizeMode)
{
    ::SetWindowTextW(m_hNotes, L"");
    m_pBars->SetCustomizeMode(TRUE);
    m_pMenuBar->SetTrackingMode(1, TRUE, TRUE);
    const int nHot = m_pMenuBar->GetHotIndex();
    m_pFrame->m_keys.clear();
    PressKey('Q');
    PressKey(VK_RIGHT);
    wchar_t szText[32] = {};
    ::GetWindowTextW(m_hNotes, szText, 32);
    EXPECT_STREQ(szText, L"q") << "the key did not reach the focus window";
    EXPECT_TRUE(m_pFrame->m_keys.empty()) << "the bar took the key in customize mode";
    EXPECT_EQ(m_pMenuBar->GetHotIndex(), nHot) << "Right walked the bar in customize mode";
    m_pBars->SetCustomizeMode(FALSE);
    m_pMenuBar->EndTracking();

    // Outside customize mode the tracking bar has the keys.
    m_pMenuBar->SetTrackingMode(1, TRUE, TRUE);
    PressKey(VK_RIGHT);
    EXPECT_NE(m_pMenuBar->GetHotIndex(), nHot);
    EXPECT_FALSE(m_pFrame->m_keys.empty());
    PressKey(VK_ESCAPE);
    PressKey(VK_ESCAPE);
}

TEST_F(CommandBarTracking, NestedMenuLoopSuspendsTheHoverAndKeysOfTheMenuBelowUntilItEnds)
{
    constexpr UINT kHoverTimerId = 112223;
    HMENU hDeeper = ::CreatePopupMenu();
    ::AppendMenuW(hDeeper, MF_STRING, kCellFirstId, L"Deeper");
    HMENU hMenu = ::CreatePopupMenu();
    ::AppendMenuW(hMenu, MF_STRING, kCellFirstId + 1, L"First");
    ::AppendMenuW(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hDeeper), L"More");
    CKitPopupBar* pPopup = CKitPopupBar::NewPopupBar(m_pBars);
    ASSERT_TRUE(pPopup->FillFromMenu(hMenu, TRUE));
    ::DestroyMenu(hMenu);
    CRect rcClient;
    m_pFrame->GetClientRect(&rcClient);
    m_pFrame->ClientToScreen(&rcClient);
    ASSERT_TRUE(pPopup->PopupAt(rcClient.left + 200, rcClient.top + 120, nullptr));
    PumpFor(100);
    ASSERT_NE(pPopup->GetTrackingMode(), 0);
    const int nMore = 1;
    ASSERT_TRUE(pPopup->GetControls()->GetAt(nMore)->IsPopupControl());
    pPopup->SetSelected(nMore, FALSE);  // hot by the mouse: the hover timer runs

    // What a nested popup loop (TPM_RECURSE) does to the menus below it.
    CPopupMouseTracker* pTracker = CPopupMouseTracker::GetThreadTracker();
    pTracker->LockTrackedPopups(TRUE);
    EXPECT_TRUE(pPopup->IsInputSuspended());
    pPopup->SendMessage(WM_TIMER, kHoverTimerId);
    EXPECT_EQ(pPopup->GetPopupedIndex(), -1) << "the hover opened the submenu below a nested loop";
    m_pFrame->m_keys.clear();
    PressKey(VK_UP);
    EXPECT_EQ(pPopup->GetHotIndex(), nMore) << "Up walked a suspended menu";
    EXPECT_TRUE(m_pFrame->m_keys.empty()) << "the site heard a key of a suspended menu";

    // The nested loop ends: the hover opens the submenu.
    pTracker->LockTrackedPopups(FALSE);
    EXPECT_FALSE(pPopup->IsInputSuspended());
    pPopup->SendMessage(WM_TIMER, kHoverTimerId);
    EXPECT_EQ(pPopup->GetPopupedIndex(), nMore);

    // Leaving tracking clears what a loop left suspended.
    pTracker->LockTrackedPopups(TRUE);
    pPopup->EndTracking();
    EXPECT_FALSE(pPopup->IsInputSuspended());
    pPopup->InternalRelease();
}
