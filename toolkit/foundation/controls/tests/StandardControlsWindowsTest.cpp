// The standard controls on a real display: the gallery page driven with real
// input (header clicks, the cursor over a frozen divider), the edit's and the
// header's context menus read, sampled and clicked while they are open, the
// button's icon sampled from the screen, and the placement carried from one
// run of the gallery program to the next.
#include "CControlsGalleryFrame.h"
#include "CColorTable.h"
#include "ComboEditThemes.h"
#include "CSavedWindowPlacement.h"
#include "CUiCaptionPopupWnd.h"
#include "CUserSettingsStore.h"
#include "CKitPopupBar.h"
#include "ControlContextMenus.h"
#include "ToolkitPopupMenu.h"
#include "WindowCapture.h"
#include "core/PlacementRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Empties the message queue and returns without waiting for more. Ticks of thread timers are
// dispatched here too, so StepPopupScript and ReadPlainMenu can run from inside any wait that
// pumps.
void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Tests the condition before the first pump, so one that already holds returns at once. The time
// limit is looked at only between pumps: a message whose handler runs a loop of its own, as an
// open menu does, can hold the wait beyond it.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 3000)
{
    const DWORD start = ::GetTickCount();
    while (!condition())
    {
        // The subtraction is unsigned, so it stays right when the tick count wraps: a start of
        // 0xFFFFFFF0 and a present count of 0x10 give 32 ms.
        if (::GetTickCount() - start > timeoutMs)
            return false;
        Pump();
        ::Sleep(10);
    }
    return true;
}

// The condition never holds, so PumpUntil runs to its limit: a pause during which the windows
// still get their messages.
void PumpFor(DWORD ms) { PumpUntil([] { return false; }, ms); }

void MoveMouseTo(POINT pt)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the primary screen, so pixels are scaled to
    // that range. On a screen 1920 wide, pixel 0 gives 960 / 1919 = 0, and pixel 1919 gives
    // (125761665 + 960) / 1919 = 65535.
    input.mi.dx = static_cast<LONG>((pt.x * 65535 + ::GetSystemMetrics(SM_CXSCREEN) / 2) / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = static_cast<LONG>((pt.y * 65535 + ::GetSystemMetrics(SM_CYSCREEN) / 2) / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof(input));
    // The windows handle the move before the caller goes on, so a cursor or hover state read
    // afterwards belongs to the new position.
    PumpFor(60);
}

// One press and release of a mouse button at the point.
void PressButtonAt(POINT pt, DWORD dwDown, DWORD dwUp)
{
    // The button events below carry no position and act where the cursor is, so the move has to
    // come first.
    MoveMouseTo(pt);
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = dwDown;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = dwUp;
    ::SendInput(2, inputs, sizeof(INPUT));
}

// Pumps after the press, so the click's effects can be checked on return. RightClickAt leaves that
// pumping to its caller.
void ClickAt(POINT pt)
{
    PressButtonAt(pt, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    PumpFor(200);
}

// Compares channel by channel, with the tolerance included: against RGB(18, 52, 90) and a
// tolerance of 8, a red of 26 still passes and a red of 27 does not.
bool Near(COLORREF actual, COLORREF expected, int tolerance = 8)
{
    return std::abs(GetRValue(actual) - GetRValue(expected)) <= tolerance &&
           std::abs(GetGValue(actual) - GetGValue(expected)) <= tolerance &&
           std::abs(GetBValue(actual) - GetBValue(expected)) <= tolerance;
}

// Takes client coordinates. GetPixel answers CLR_INVALID for a point outside the clipping region,
// and the channels of that value all read 255, like white, so points should lie in the visible
// client area.
COLORREF PixelOf(HWND hWnd, int x, int y)
{
    HDC hDC = ::GetDC(hWnd);
    const COLORREF color = ::GetPixel(hDC, x, y);
    ::ReleaseDC(hWnd, hDC);
    return color;
}

// Whether a horizontal run of at least `length` pixels of that colour lies
// inside the rectangle (client coordinates of the window).
bool HasHorizontalRun(HWND hWnd, const RECT& area, COLORREF color, int length)
{
    HDC hDC = ::GetDC(hWnd);
    bool found = false;
    for (int y = area.top; y < area.bottom && !found; ++y)
    {
        // The count starts anew on each row, so pixels at the end of one row and the start of the
        // next never add up to one run.
        int run = 0;
        for (int x = area.left; x < area.right && !found; ++x)
        {
            // A pixel of another colour sets the count back to 0: with a length of 8, two runs of
            // 7 with a gap between them are not a find. A length of 1 merely asks whether the
            // colour occurs at all.
            run = Near(::GetPixel(hDC, x, y), color, 2) ? run + 1 : 0;
            found = run >= length;
        }
    }
    ::ReleaseDC(hWnd, hDC);
    return found;
}

// ----- popup bars of the controls' context menus -----

constexpr COLORREF kNavy = RGB(18, 52, 90);   // outlines and arrows of the menu icons
constexpr COLORREF kBlue = RGB(31, 111, 178); // the header icons' bars
constexpr COLORREF kAmber = RGB(255, 196, 84); // the paste icon's board

// The release is a copy of the press with the key-up flag added. The key goes to whatever has the
// keyboard at that moment; no window is named.
void PressKey(WORD nKey)
{
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = nKey;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}

// Returns with the press still to be handled. The menu opens when RunPopupScript pumps, and by
// then its timer is already running.
void RightClickAt(POINT pt)
{
    PressButtonAt(pt, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
}

// Callback for EnumThreadWindows: TRUE goes on to the next window, FALSE stops at the match.
// FromHandlePermanent gives null for a window without an attached MFC object, and the cast passes
// that null on, so foreign windows are skipped.
BOOL CALLBACK FindShownPopupBar(HWND hWnd, LPARAM lParam)
{
    auto* pBar = dynamic_cast<CKitPopupBar*>(CWnd::FromHandlePermanent(hWnd));
    if (pBar == nullptr || !::IsWindowVisible(hWnd) || pBar->GetParentBar() != nullptr)
        return TRUE;
    *reinterpret_cast<CKitPopupBar**>(lParam) = pBar;
    return FALSE;
}

// The open popup bar of this thread (its submenus left out), found by its class.
CKitPopupBar* ShownPopupBar()
{
    // Stays null when no window matches, which StepPopupScript and RunPopupScript take to mean
    // that no menu is open.
    CKitPopupBar* pBar = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindShownPopupBar, reinterpret_cast<LPARAM>(&pBar));
    return pBar;
}

// Callers check the result for null before they use it, so a missing item shows up as unchecked,
// disabled or without an icon instead of stopping the test.
CKitControl* PopupItem(CKitCommandBar& bar, UINT nId)
{
    return bar.GetControls()->FindControl(0, static_cast<int>(nId), FALSE, FALSE);
}

// The whole caption must match, including any mnemonic ampersand: "&Copy" would not be found as
// "Copy". Null when no item matches.
CKitControl* PopupItemByCaption(CKitCommandBar& bar, LPCTSTR lpszCaption)
{
    for (int i = 0; i < bar.GetControls()->GetCount(); ++i)
        if (bar.GetControls()->GetAt(i)->GetCaption() == lpszCaption)
            return bar.GetControls()->GetAt(i);
    return nullptr;
}

// Keeps the order of the bar and the ampersands in the captions, so comparing the result with a
// list checks the items, their number and their order together.
std::vector<CString> PopupCaptions(CKitCommandBar& bar)
{
    std::vector<CString> captions;
    for (int i = 0; i < bar.GetControls()->GetCount(); ++i)
        captions.push_back(bar.GetControls()->GetAt(i)->GetCaption());
    return captions;
}

// The control's rectangle is relative to the bar, while MoveMouseTo wants screen coordinates,
// hence the conversion.
CPoint ScreenCentre(CKitCommandBar& bar, CKitControl& control)
{
    CPoint centre = control.GetRect().CenterPoint();
    bar.ClientToScreen(&centre);
    return centre;
}

// Does nothing when the item is missing; the popup then stays open until StepPopupScript closes it
// after 6 seconds. The click is merely queued on return, so the popup acts on it after the running
// step has ended.
void ClickPopupItem(CKitCommandBar& bar, UINT nId)
{
    if (CKitControl* pControl = PopupItem(bar, nId))
    {
        // This pumps for 60 ms, longer than the 40 ms of the script timer, so the timer can fire
        // in the middle of a step. The busy flag of PopupScript turns that tick away.
        MoveMouseTo(ScreenCentre(bar, *pControl));
        INPUT inputs[2] = {};
        inputs[0].type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        inputs[1].type = INPUT_MOUSE;
        inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        ::SendInput(2, inputs, sizeof(INPUT));
    }
}

// Pixels near one of the colours in the icon column of an item: the 24
// pixels at the item's left edge, where the popup draws the item's icon.
int IconPixelsNear(CKitCommandBar& bar, UINT nId, std::initializer_list<COLORREF> colors)
{
    CKitControl* pControl = PopupItem(bar, nId);
    if (pControl == nullptr)
        return 0;
    // Carries out any pending painting first, because the loop below reads what is on the screen
    // at this moment.
    bar.UpdateWindow();
    const CRect rc = pControl->GetRect();
    HDC hDC = ::GetDC(bar.GetSafeHwnd());
    int count = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.left + 24; ++x)
        {
            const COLORREF pixel = ::GetPixel(hDC, x, y);
            // A pixel counts once even if it is near several of the colours, so the result is a
            // number of pixels and not of matches.
            for (COLORREF color : colors)
                if (Near(pixel, color, 24))
                {
                    ++count;
                    break;
                }
        }
    ::ReleaseDC(bar.GetSafeHwnd(), hDC);
    return count;
}

// What a test does while a context menu is open: each step runs from a
// thread timer inside the popup's own loop until it answers true, the next
// step after it. The last step must close the popup (a click or Escape).
// When no popup bar opens in time (a plain menu came up instead), the menu is
// closed and `found` stays false; a popup still open well after its steps is
// closed, so a broken menu fails the test instead of holding it.
struct PopupScript
{
    // Each step gets the open top-level bar. An answer of false means "not yet", and the same step
    // is called again at the next tick.
    std::vector<std::function<bool(CKitPopupBar&)>> steps;
    bool found = false;
    // Becomes true only when the last step has answered true, so it stays false if the popup
    // closes earlier or a step never succeeds.
    bool finished = false;
    // Index of the step to run next; it moves on only after that step answers true.
    size_t next = 0;
    // Tick count taken before the menu is opened. The limits of 3, 6 and 7 seconds are all
    // measured from here, not from the moment the popup appears.
    DWORD start = 0;
    bool busy = false; // a step that pumps messages must not be entered again
};
// A timer procedure gets no pointer from its caller, so the running script is reached through this
// global. It points to an object owned by the test and is set only while RunPopupScript runs, so
// one script can run at a time.
PopupScript* g_pPopupScript = nullptr;

// One tick of the script: finds the open bar, enforces the time limits and runs at most one step.
// It may be called from the popup's own loop or from PumpUntil, before the popup opens and after
// it closes.
void CALLBACK StepPopupScript(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_pPopupScript == nullptr || g_pPopupScript->busy)
        return;
    PopupScript& script = *g_pPopupScript;
    CKitPopupBar* pBar = ShownPopupBar();
    const DWORD elapsed = ::GetTickCount() - script.start;
    if (pBar == nullptr)
    {
        // Without a bar after 3 seconds, an ordinary menu may be holding the thread, and EndMenu
        // releases it. Once a bar has been found, its absence just means that it has closed, so
        // nothing is done.
        if (!script.found && elapsed > 3000)
            ::EndMenu();
        return;
    }
    script.found = true;
    // Comes a second before RunPopupScript stops insisting on a finished script, so a popup that
    // hangs is closed while that function is still waiting for it.
    if (elapsed > 6000)
    {
        pBar->EndTracking();
        return;
    }
    if (script.next < script.steps.size())
    {
        script.busy = true;
        // With two steps, the first success makes next 1, and 1 == 2 leaves finished false; the
        // second makes it 2, and finished becomes true. A false answer leaves both values as they
        // were.
        if (script.steps[script.next](*pBar))
            script.finished = ++script.next == script.steps.size();
        script.busy = false;
    }
}

// Opens the menu with the given input and runs the script until the popup is
// closed again.
void RunPopupScript(PopupScript& script, const std::function<void()>& open)
{
    // The start time and the global pointer have to be set before the timer exists, since the
    // first tick reads both.
    script.start = ::GetTickCount();
    g_pPopupScript = &script;
    // With no window given, the id passed in is ignored and the returned one names the timer, so
    // that one is kept for KillTimer.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 40, StepPopupScript);
    open();
    // A finished script is not enough, because the click or Escape of its last step still has to
    // close the popup. A script that never finishes stops counting after 7 seconds, and the whole
    // wait ends after 8.
    PumpUntil([&] { return (script.finished || ::GetTickCount() - script.start > 7000) && ShownPopupBar() == nullptr; },
              8000);
    ::KillTimer(nullptr, timer);
    // KillTimer does not remove a tick that is already in the queue. Such a tick finds null here
    // and returns, instead of using a script that has gone out of scope.
    g_pPopupScript = nullptr;
    // Handles what the closed menu left in the queue, so its command can take effect before the
    // test checks the result.
    PumpFor(100);
}

// Path below HKEY_CURRENT_USER at which the placement tests read, write and delete the stored
// "Window Position" value.
constexpr LPCTSTR kPlacementKey = L"Software\\Pelmo Tests\\Toolkit Controls Gallery\\Settings";

// One program object and one gallery frame serve all tests of the suite, so a change to the page
// is seen by the tests that follow. That is why many of them put texts, sizes or flags back at the
// end.
class StandardControlsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        app = new CWinApp(CControlsGalleryFrame::kAppName);
        // MFC profile calls go to an INI file until a registry key is set, so this comes before
        // the stored widths are cleared and the frame is created.
        app->SetRegistryKey(CControlsGalleryFrame::kRegistryKey);
        // The context menus run as the program runs them: as popup bars.
        InstallToolkitPopupMenus();
        // Widths of an earlier run must not change the page's columns.
        CUserSettingsStore().WriteString(CStandardControlsPage::kColumnSection, nullptr, nullptr);
        frame = new CControlsGalleryFrame();
        ASSERT_TRUE(frame->CreateGallery(FALSE));
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        ::SetForegroundWindow(frame->GetSafeHwnd());
        // Gives the frame time to come to the front and paint, as the tests send real input to it
        // and read pixels from it.
        PumpFor(300);
    }
    static void TearDownTestSuite()
    {
        delete frame;
        frame = nullptr;
    }

    static CStandardControlsPage& Page() { return frame->m_page; }

    static CWinApp* app;
    static CControlsGalleryFrame* frame;
};

CWinApp* StandardControlsTest::app = nullptr;
CControlsGalleryFrame* StandardControlsTest::frame = nullptr;

// ----- header -----

TEST_F(StandardControlsTest, HeaderClickSortsAndShowsTheArrowThenReverses)
{
    // Checks every click in several places: the header's sort mark, the text in the first row and,
    // for the first column, the pixels of the arrow. The header and the list could otherwise
    // disagree unnoticed.
    CSortingListCtrl& list = Page().m_list;
    CUiFlatHeaderCtrl& header = list.GetFlatHeader();
    HWND hHeader = header.GetSafeHwnd();
    CRect item;
    ASSERT_TRUE(header.GetItemRect(0, &item));
    CPoint centre = item.CenterPoint();
    header.ClientToScreen(&centre);
    // The colours are read from the header's theme, so the pixel checks follow the theme instead
    // of fixed values.
    const COLORREF highlight = header.GetHeaderTheme()->m_clrHighlight;
    const COLORREF shadow = header.GetHeaderTheme()->m_clrShadow;
    // Inside the item, away from the frame's top and bottom rows.
    const RECT arrowArea{item.left + 2, item.top + 1, item.right - 3, item.bottom - 1};

    ClickAt(centre);
    BOOL bAscending = FALSE;
    EXPECT_EQ(header.GetSortImage(&bAscending), 0);
    EXPECT_TRUE(bAscending);
    EXPECT_EQ(list.GetSortColumn(), 0);
    EXPECT_EQ(list.GetItemText(0, 0), CString(L"archive.zip"));
    header.UpdateWindow();
    // The picture is for a person to look at; its result is not checked, so a failed capture does
    // not fail the test.
    CaptureWindowToBmp(hHeader, L"header-ascending.bmp");
    // Ascending: the arrow's flat side at the bottom, in the highlight colour.
    EXPECT_TRUE(HasHorizontalRun(hHeader, arrowArea, highlight, 8));
    // The opposite colour must be absent as well, otherwise an arrow drawn in both directions
    // would pass.
    EXPECT_FALSE(HasHorizontalRun(hHeader, arrowArea, shadow, 8));

    PumpFor(::GetDoubleClickTime() + 100); // a second click, not a double click
    ClickAt(centre);
    EXPECT_EQ(header.GetSortImage(&bAscending), 0);
    EXPECT_FALSE(bAscending);
    EXPECT_EQ(list.GetItemText(0, 0), CString(L"song.mp3"));
    header.UpdateWindow();
    CaptureWindowToBmp(hHeader, L"header-descending.bmp");
    // Descending: the flat side on top, in the shadow colour.
    EXPECT_TRUE(HasHorizontalRun(hHeader, arrowArea, shadow, 8));
    EXPECT_FALSE(HasHorizontalRun(hHeader, arrowArea, highlight, 8));

    // Another column sorts ascending again.
    CRect second;
    header.GetItemRect(2, &second);
    CPoint secondCentre = second.CenterPoint();
    header.ClientToScreen(&secondCentre);
    ClickAt(secondCentre);
    // The previous column was left descending, so an ascending result shows that a new column does
    // not take over the old direction.
    EXPECT_EQ(header.GetSortImage(&bAscending), 2);
    EXPECT_TRUE(bAscending);
    EXPECT_EQ(list.GetItemText(0, 2), CString(L"Archive"));
}

TEST_F(StandardControlsTest, HeaderMenuIsAPopupBarWithIconsThatShowsOrderAndAlignmentAndSorts)
{
    CSortingListCtrl& list = Page().m_list;
    CUiFlatHeaderCtrl& header = list.GetFlatHeader();
    // Fixes the starting order, so "Sort Descending" is a real change and the first set of checks
    // is known in advance.
    list.SetSortImage(1, TRUE); // "Size" sorts ascending
    CRect item;
    header.GetItemRect(1, &item);
    CPoint point = item.CenterPoint();
    header.ClientToScreen(&point);

    // The checks as the popup shows them: sort ascending, sort descending,
    // and in "Alignment" align left, centre, right.
    std::vector<BOOL> checked;
    // Has to run while the popup is open. It adds five values in a fixed order whatever it finds,
    // and a missing item or submenu reads as unchecked, so the comparison fails instead of the
    // program.
    auto readChecks = [&checked](CKitPopupBar& bar) {
        checked.clear();
        for (UINT id : {kHeaderSortAscending, kHeaderSortDescending})
            checked.push_back(PopupItem(bar, id) != nullptr && PopupItem(bar, id)->GetChecked());
        CKitControl* pAlignment = PopupItemByCaption(bar, L"Alignment");
        CKitCommandBar* pSubBar = pAlignment != nullptr ? pAlignment->GetCommandBar() : nullptr;
        for (UINT id : {kHeaderAlignLeft, kHeaderAlignCenter, kHeaderAlignRight})
        {
            CKitControl* pAlign = pSubBar != nullptr ? pSubBar->GetControls()->FindControl(0, static_cast<int>(id), FALSE, FALSE) : nullptr;
            checked.push_back(pAlign != nullptr && pAlign->GetChecked());
        }
    };
    std::vector<CString> captions;
    int iconPixels = 0;
    // Other tests sort the same list, so only the difference from this count has a meaning.
    const int sortsBefore = list.GetSortCount();
    PopupScript script;
    script.steps.push_back([&](CKitPopupBar& bar) {
        captions = PopupCaptions(bar);
        readChecks(bar);
        // The sort-ascending icon: its navy arrow and blue bars.
        iconPixels = IconPixelsNear(bar, kHeaderSortAscending, {kNavy, kBlue});
        CaptureWindowToBmp(bar.GetSafeHwnd(), L"header-context-menu.bmp");
        // One step does everything: it reads the menu first and clicks last, since the click
        // closes the popup that the earlier lines read.
        ClickPopupItem(bar, kHeaderSortDescending);
        return true;
    });
    RunPopupScript(script, [&] { RightClickAt(point); });
    ASSERT_TRUE(script.found) << "the header menu is not a popup bar";
    const std::vector<CString> expectedCaptions = {L"Sort Ascending", L"Sort Descending", L"Alignment"};
    EXPECT_EQ(captions, expectedCaptions);
    // In the order of readChecks: ascending on, descending off, then left on, centre and right
    // off.
    const std::vector<BOOL> expected = {TRUE, FALSE, TRUE, FALSE, FALSE};
    EXPECT_EQ(checked, expected);
    EXPECT_GE(iconPixels, 6) << "no sort icon beside \"Sort Ascending\"";

    // "Sort Descending" on the column under the click re-sorts the list.
    BOOL bAscending = TRUE;
    EXPECT_EQ(header.GetSortImage(&bAscending), 1);
    EXPECT_FALSE(bAscending);
    EXPECT_EQ(list.GetSortColumn(), 1);
    EXPECT_FALSE(list.IsSortAscending());
    // Exactly one more sort: the command must neither be lost nor carried out twice.
    EXPECT_EQ(list.GetSortCount(), sortsBefore + 1);

    // Opened again, the checks follow; "Alignment" > "Align Right" changes
    // the column's format.
    PopupScript again;
    again.steps.push_back([&](CKitPopupBar& bar) {
        readChecks(bar);
        CKitControl* pAlignment = PopupItemByCaption(bar, L"Alignment");
        if (pAlignment == nullptr)
            return true; // the checks above fail the test
        // Moves the pointer without clicking; resting on the item is what opens the submenu. The
        // next step waits for it.
        MoveMouseTo(ScreenCentre(bar, *pAlignment));
        return true;
    });
    again.steps.push_back([&](CKitPopupBar& bar) {
        CKitControl* pAlignment = PopupItemByCaption(bar, L"Alignment");
        CKitCommandBar* pSubBar = pAlignment != nullptr ? pAlignment->GetCommandBar() : nullptr;
        // Answering false repeats this step at each tick until the submenu is visible. If it never
        // opens, the 6 second limit closes the popup and finished stays false.
        if (pSubBar == nullptr || !::IsWindowVisible(pSubBar->GetSafeHwnd()))
            return false; // the submenu opens after a pause
        // The frame holds both popups: they open over the header.
        CaptureWindowToBmp(frame->GetSafeHwnd(), L"header-alignment-menu.bmp");
        ClickPopupItem(*pSubBar, kHeaderAlignRight);
        return true;
    });
    RunPopupScript(again, [&] { RightClickAt(point); });
    ASSERT_TRUE(again.found);
    EXPECT_TRUE(again.finished) << "the Alignment submenu did not open";
    // Descending is now checked, but alignment still reads left, because the checks were read
    // before "Align Right" was clicked.
    const std::vector<BOOL> expectedAgain = {FALSE, TRUE, TRUE, FALSE, FALSE};
    EXPECT_EQ(checked, expectedAgain);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT;
    list.SendMessage(LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    // The format can carry other flags beside the alignment, so they are masked off before the
    // comparison.
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);

    // Asking again for the order it already has does nothing.
    header.SendMessage(WM_COMMAND, kHeaderSortDescending);
    EXPECT_EQ(list.GetSortCount(), sortsBefore + 1);
    // Asks for left alignment again, as the list is shared with the tests that follow.
    header.SendMessage(WM_COMMAND, kHeaderAlignLeft);
}

TEST_F(StandardControlsTest, FrozenColumnKeepsItsWidthWhileTheListIsResized)
{
    CSortingListCtrl& list = Page().m_list;
    CUiFlatHeaderCtrl& header = list.GetFlatHeader();
    const int frozenWidth = list.GetColumnWidth(0);
    CRect listRect;
    list.GetWindowRect(&listRect);
    // Only the width and height of this rectangle are used: the resizing calls pass SWP_NOMOVE, so
    // the position of 0, 0 given there has no effect.
    Page().ScreenToClient(&listRect);

    list.SetWindowPos(nullptr, 0, 0, listRect.Width() + 80, listRect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    PumpFor(100);
    EXPECT_EQ(list.GetColumnWidth(0), frozenWidth);
    // The other three share what is left of the header's width.
    CRect headerRect;
    header.GetWindowRect(&headerRect);
    const bool scroll = (list.GetStyle() & WS_VSCROLL) != 0;
    // The scroll bar is taken off only while the list shows one. A header of 500 with a bar of 17
    // and a frozen column of 120 leaves 363, so each of the three gets 121; a remainder would be
    // dropped by the integer division.
    const int share = (headerRect.Width() - (scroll ? ::GetSystemMetrics(SM_CXVSCROLL) : 0) - frozenWidth) / 3;
    for (int column = 1; column < 4; ++column)
        EXPECT_EQ(list.GetColumnWidth(column), share) << "column " << column;

    // The frozen column refuses a new width.
    list.SetColumnWidth(0, frozenWidth + 60);
    EXPECT_EQ(list.GetColumnWidth(0), frozenWidth);

    // Over the frozen column's divider the cursor stays an arrow; over a
    // free divider it is the header's resize cursor.
    CRect frozen, free;
    header.GetItemRect(0, &frozen);
    header.GetItemRect(1, &free);
    // The right edge of a rectangle lies just outside it, so 1 is taken off to stay on the item's
    // last pixel, where its divider is.
    CPoint frozenDivider(frozen.right - 1, frozen.CenterPoint().y);
    CPoint freeDivider(free.right - 1, free.CenterPoint().y);
    header.ClientToScreen(&frozenDivider);
    header.ClientToScreen(&freeDivider);
    MoveMouseTo(frozenDivider);
    // Standard cursors are shared, so LoadCursorW gives the same handle each time and comparing
    // handles is enough. For the free divider the test merely asks for something other than the
    // arrow.
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
    MoveMouseTo(freeDivider);
    EXPECT_NE(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));

    list.SetWindowPos(nullptr, 0, 0, listRect.Width(), listRect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    PumpFor(50);
    // The list has grown and shrunk again by now, so the frozen width is checked in both
    // directions.
    EXPECT_EQ(list.GetColumnWidth(0), frozenWidth);
}

// ----- column widths in the profile -----

class ProfileList
{
public:
    // The reference to an array of four makes any other length a compile error, which matches the
    // fixed count given to InsertColumns.
    explicit ProfileList(CWnd* pParent, LPCTSTR entry, const int (&widths)[4])
    {
        m_list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 400, 100), pParent, 2001);
        const LPCTSTR titles[] = {L"A", L"B", L"C", L"D"};
        m_list.InsertColumns(4, widths, titles);
        m_entry = entry;
    }
    CSortingListCtrl m_list;
    // Keeps the pointer and not a copy, so the text passed in must outlive the object; the test
    // passes a constant literal.
    LPCTSTR m_entry;
};

TEST_F(StandardControlsTest, ColumnWidthsRoundTripThroughTheProfileAfterAReorder)
{
    constexpr LPCTSTR kEntry = L"Reorder Test";
    CUserSettingsStore store;
    store.WriteString(L"Gallery", kEntry, nullptr);
    {
        ProfileList first(&Page(), kEntry, {111, 77, 150, 90});
        first.m_list.AutoSaveColumns(L"Gallery", kEntry);
        // Position 0 now shows column 3, so on the screen the widths read 90, 77, 111, 150. The
        // saved text must still go by column number: 111, 77, 150, 90.
        int order[4] = {3, 1, 0, 2}; // the user dragged the columns around
        first.m_list.SendMessage(LVM_SETCOLUMNORDERARRAY, 4, reinterpret_cast<LPARAM>(order));
        first.m_list.DestroyWindow(); // saves on the way out
    }
    EXPECT_EQ(store.GetString(L"Gallery", kEntry), CString(L"111,77,150,90,"));

    // Loads the same text into a list in its plain order and into a reordered one; both must give
    // each width to the same column number.
    for (bool reordered : {false, true})
    {
        // None of the expected widths is 50, so a column can pass only if the stored value really
        // reached it.
        ProfileList second(&Page(), kEntry, {50, 50, 50, 50});
        if (reordered)
        {
            int order[4] = {2, 3, 0, 1};
            second.m_list.SendMessage(LVM_SETCOLUMNORDERARRAY, 4, reinterpret_cast<LPARAM>(order));
        }
        second.m_list.m_bAutoSaveColumns = FALSE;
        second.m_list.AutoSaveColumns(L"Gallery", kEntry);
        second.m_list.m_bAutoSaveColumns = FALSE;
        const int expected[4] = {111, 77, 150, 90};
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(second.m_list.GetColumnWidth(column), expected[column]) << "column " << column << (reordered ? " reordered" : "");
    }

    // A damaged or short value leaves the columns it cannot speak for alone.
    store.WriteString(L"Gallery", kEntry, L"200,abc,-4,");
    ProfileList damaged(&Page(), kEntry, {50, 60, 70, 80});
    damaged.m_list.AutoSaveColumns(L"Gallery", kEntry);
    damaged.m_list.m_bAutoSaveColumns = FALSE;
    // Only "200" is usable. "abc" is no number, -4 is negative and nothing follows the last comma,
    // so columns 1 to 3 keep their 60, 70 and 80.
    const int expected[4] = {200, 60, 70, 80};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(damaged.m_list.GetColumnWidth(column), expected[column]) << "column " << column;
}

// ----- edit context menu -----

void SetClipboardText(const wchar_t* text)
{
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // Null leaves the clipboard empty, which is how the tests get a disabled Paste item.
    if (text != nullptr)
    {
        // The terminating zero is part of the data: "x" takes (1 + 1) * 2 = 4 bytes.
        const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
        // The clipboard requires movable memory. Once SetClipboardData succeeds the system owns
        // the block, so it is not freed here.
        HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
        memcpy(::GlobalLock(hData), text, bytes);
        ::GlobalUnlock(hData);
        ::SetClipboardData(CF_UNICODETEXT, hData);
    }
    ::CloseClipboard();
}

// An empty result means that the clipboard could not be opened, holds no text or holds an empty
// one.
std::wstring ClipboardText()
{
    std::wstring text;
    if (!::OpenClipboard(nullptr))
        return text;
    // The handle still belongs to the clipboard, so the text is copied out before the clipboard is
    // closed and the block is not freed.
    if (HANDLE hData = ::GetClipboardData(CF_UNICODETEXT))
    {
        text = static_cast<const wchar_t*>(::GlobalLock(hData));
        ::GlobalUnlock(hData);
    }
    ::CloseClipboard();
    return text;
}

// The expected arrays of both edit menu tests and PlainMenuProbe::states follow this order, so
// they must be changed together.
constexpr UINT kEditCommands[6] = {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL};

// A right click on the edit's text, away from its left end.
CPoint EditPoint(CUiEdit& edit)
{
    CRect client;
    edit.GetClientRect(&client);
    CPoint point(client.left + 40, client.CenterPoint().y);
    edit.ClientToScreen(&point);
    return point;
}

TEST_F(StandardControlsTest, EditContextMenuIsAPopupBarWhoseItemsFollowTheEditsState)
{
    CUiEdit& edit = Page().m_edit;
    CUiEdit& readOnly = Page().m_readOnlyEdit;
    struct Case
    {
        const char* name;
        CUiEdit* pEdit;
        const wchar_t* text;
        int selStart, selEnd;
        const wchar_t* clipboard;
        BOOL expected[6]; // undo, cut, copy, paste, delete, select all
    };
    // Cut, Copy and Delete need a selection, Paste needs clipboard text, and Select All needs some
    // text in the edit. Read-only takes away Cut, Paste and Delete even with a selection. Undo is
    // off throughout, because setting the text resets an edit's undo state.
    const Case cases[] = {
        {"no selection", &edit, L"C:\\Recovered", 0, 0, L"x", {0, 0, 0, 1, 0, 1}},
        {"selection", &edit, L"C:\\Recovered", 0, 3, L"x", {0, 1, 1, 1, 1, 1}},
        {"empty, clipboard empty", &edit, L"", 0, 0, nullptr, {0, 0, 0, 0, 0, 0}},
        {"read-only with selection", &readOnly, L"Read-only", 0, 4, L"x", {0, 0, 1, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SetClipboardText(c.clipboard);
        c.pEdit->SetWindowText(c.text);
        // The selection comes after the text, since setting the text would drop it.
        c.pEdit->SetSel(c.selStart, c.selEnd);
        std::vector<BOOL> states;
        PopupScript script;
        script.steps.push_back([&](CKitPopupBar& bar) {
            // A missing item is recorded as disabled, so there are always six values to compare.
            for (UINT id : kEditCommands)
                states.push_back(PopupItem(bar, id) != nullptr && PopupItem(bar, id)->GetEnabled());
            PressKey(VK_ESCAPE);
            return true;
        });
        RunPopupScript(script, [&] { RightClickAt(EditPoint(*c.pEdit)); });
        ASSERT_TRUE(script.found) << c.name << ": the edit menu is not a popup bar";
        EXPECT_EQ(states, std::vector<BOOL>(std::begin(c.expected), std::end(c.expected))) << c.name;
    }

    // Undo follows the edit's own undo buffer.
    edit.SetWindowText(L"abc");
    edit.SetSel(3, 3);
    // Unlike SetWindowText, a replacement with TRUE can be undone. The caret stands at the end
    // with nothing selected, so "abc" becomes "abcd".
    edit.ReplaceSel(L"d", TRUE);
    BOOL bUndo = FALSE;
    PopupScript undo;
    undo.steps.push_back([&](CKitPopupBar& bar) {
        bUndo = PopupItem(bar, ID_EDIT_UNDO) != nullptr && PopupItem(bar, ID_EDIT_UNDO)->GetEnabled();
        PressKey(VK_ESCAPE);
        return true;
    });
    RunPopupScript(undo, [&] { RightClickAt(EditPoint(edit)); });
    ASSERT_TRUE(undo.found);
    EXPECT_TRUE(bUndo);
    edit.SetWindowText(L"C:\\Recovered files");
}

TEST_F(StandardControlsTest, EditContextMenuShowsItsIconsAndItsCommandsReachTheEdit)
{
    CUiEdit& edit = Page().m_edit;
    edit.SetWindowText(L"C:\\Recovered files");
    // Selects "C:", the text that Copy must deliver. The clipboard is filled with "before", so
    // what was there earlier cannot pass as a successful copy.
    edit.SetSel(0, 2);
    SetClipboardText(L"before");

    std::vector<CString> captions;
    int copyIconPixels = 0, pasteIconPixels = 0, selectAllIconPixels = 0;
    PopupScript copy;
    copy.steps.push_back([&](CKitPopupBar& bar) {
        captions = PopupCaptions(bar);
        copyIconPixels = IconPixelsNear(bar, ID_EDIT_COPY, {kNavy});
        pasteIconPixels = IconPixelsNear(bar, ID_EDIT_PASTE, {kAmber});
        // Looks for both colours and expects none, so an icon borrowed from another command would
        // show up here.
        selectAllIconPixels = IconPixelsNear(bar, ID_EDIT_SELECT_ALL, {kNavy, kAmber});
        CaptureWindowToBmp(bar.GetSafeHwnd(), L"edit-context-menu.bmp");
        ClickPopupItem(bar, ID_EDIT_COPY);
        return true;
    });
    RunPopupScript(copy, [&] { RightClickAt(EditPoint(edit)); });
    ASSERT_TRUE(copy.found) << "the edit menu is not a popup bar";
    const std::vector<CString> expectedCaptions = {L"&Undo", L"Cu&t", L"&Copy", L"&Paste", L"&Delete", L"Select &All"};
    EXPECT_EQ(captions, expectedCaptions);
    EXPECT_GE(copyIconPixels, 6) << "no Copy icon";
    EXPECT_GE(pasteIconPixels, 20) << "no Paste icon";
    EXPECT_EQ(selectAllIconPixels, 0) << "Select All has no icon of its own";
    EXPECT_EQ(ClipboardText(), L"C:") << "Copy did not reach the edit";

    PopupScript selectAll;
    selectAll.steps.push_back([&](CKitPopupBar& bar) {
        ClickPopupItem(bar, ID_EDIT_SELECT_ALL);
        return true;
    });
    RunPopupScript(selectAll, [&] { RightClickAt(EditPoint(edit)); });
    ASSERT_TRUE(selectAll.found);
    // Starts from -1, so values that were never filled in cannot be taken for a selection that
    // begins at 0.
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, edit.GetWindowTextLength()) << "Select All did not reach the edit";
}

TEST_F(StandardControlsTest, ShiftF10OpensTheEditMenuFivePixelsInFromTheCorner)
{
    CUiEdit& edit = Page().m_edit;
    // Keyboard input goes to the focused window of the foreground, so the frame is brought forward
    // and the edit gets the focus before the keys are sent.
    frame->SetForegroundWindow();
    edit.SetFocus();
    PumpFor(50);
    CPoint corner(5, 5);
    edit.ClientToScreen(&corner);
    CRect shown;
    PopupScript script;
    script.steps.push_back([&](CKitPopupBar& bar) {
        bar.GetWindowRect(&shown);
        PressKey(VK_ESCAPE);
        return true;
    });
    RunPopupScript(script, [] {
        // All four events go in one SendInput call, so no other input can come between them. Shift
        // encloses F10: both its press and its release happen while Shift is down.
        INPUT inputs[4] = {};
        for (INPUT& input : inputs)
            input.type = INPUT_KEYBOARD;
        inputs[0].ki.wVk = VK_SHIFT;
        inputs[1].ki.wVk = VK_F10;
        inputs[2].ki.wVk = VK_F10;
        inputs[2].ki.dwFlags = KEYEVENTF_KEYUP;
        inputs[3].ki.wVk = VK_SHIFT;
        inputs[3].ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(4, inputs, sizeof(INPUT));
    });
    ASSERT_TRUE(script.found) << "Shift+F10 opened no popup bar";
    EXPECT_EQ(shown.left, corner.x);
    EXPECT_EQ(shown.top, corner.y);
}

// Without command bars in the program the menu stays a plain one, its items
// updated by the edit when it opens.
struct PlainMenuProbe
{
    bool seen = false;
    UINT states[6] = {}; // 1 = enabled
};
// The timer procedure has no other way to hand its findings back. The test resets it first, so an
// earlier result cannot count.
PlainMenuProbe g_plainProbe;

// Runs inside the plain menu's own loop, while the test is held in SendMessage. It tries again at
// each tick until the menu is visible, then reads it once and closes it.
void CALLBACK ReadPlainMenu(HWND, UINT, UINT_PTR idTimer, DWORD)
{
    // "#32768" is the window class of the system's menus.
    HWND hMenuWnd = ::FindWindowW(L"#32768", nullptr);
    if (hMenuWnd == nullptr || !::IsWindowVisible(hMenuWnd))
        return;
    ::KillTimer(nullptr, idTimer);
    auto hMenu = reinterpret_cast<HMENU>(::SendMessageW(hMenuWnd, MN_GETHMENU, 0, 0));
    // An item counts as enabled only if it is neither grayed nor disabled. For an id that is not
    // in the menu GetMenuState returns -1, which has both bits set, so it reads as 0.
    for (int i = 0; i < 6; ++i)
        g_plainProbe.states[i] = (::GetMenuState(hMenu, kEditCommands[i], MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0 ? 1 : 0;
    g_plainProbe.seen = true;
    ::EndMenu();
}

TEST_F(StandardControlsTest, WithoutCommandBarsTheEditMenuIsAPlainMenuThatFollowsTheEdit)
{
    CUiEdit& edit = Page().m_edit;
    // Without a tracker the edit shows a plain menu. The previous one is put back before the first
    // assertion that could leave the test, so later tests get popup bars again.
    const ControlContextMenuTracker pfnTracker = SetControlContextMenuTracker(nullptr);
    SetClipboardText(nullptr);
    edit.SetWindowText(L"C:\\Recovered");
    edit.SetSel(0, 3);
    g_plainProbe = PlainMenuProbe{};
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, ReadPlainMenu);
    // The point -1, -1 is how Windows marks a menu asked for from the keyboard. The call returns
    // after the menu has closed, so the timer must be running beforehand.
    edit.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit.GetSafeHwnd()), MAKELPARAM(-1, -1));
    ::KillTimer(nullptr, timer);
    SetControlContextMenuTracker(pfnTracker);
    PumpFor(50);
    ASSERT_TRUE(g_plainProbe.seen);
    const UINT expected[6] = {0, 1, 1, 0, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g_plainProbe.states[i], expected[i]) << "item " << i;
    edit.SetWindowText(L"C:\\Recovered files");
}

// ----- button -----

TEST_F(StandardControlsTest, ButtonDrawsItsIconBesideItsText)
{
    CUiButton& button = Page().m_button;
    // Marks the button for painting and has it painted at once, so the pixels read below are
    // fresh.
    button.Invalidate();
    button.UpdateWindow();
    CRect client;
    button.GetClientRect(&client);
    // Image margin 4, vertically centred, not pressed.
    const int x = 4, y = (client.Height() - 16) / 2;
    // Two opposite corners and the middle of the 16 x 16 icon are sampled. In a client area 24
    // high, y is (24 - 16) / 2 = 4, so the points are (5, 5), (18, 18) and (12, 12).
    EXPECT_TRUE(Near(PixelOf(button.GetSafeHwnd(), x + 1, y + 1), CStandardControlsPage::kIconOuter));
    EXPECT_TRUE(Near(PixelOf(button.GetSafeHwnd(), x + 14, y + 14), CStandardControlsPage::kIconOuter));
    EXPECT_TRUE(Near(PixelOf(button.GetSafeHwnd(), x + 8, y + 8), CStandardControlsPage::kIconInner));
    // Beside the icon: the face, not the icon.
    EXPECT_FALSE(Near(PixelOf(button.GetSafeHwnd(), x + 18, y + 8), CStandardControlsPage::kIconOuter, 40));
    EXPECT_EQ(button.GetIconSize(), CSize(16, 16)); // size 0 x 0 took the icon's own
}

TEST_F(StandardControlsTest, ButtonsShareTheFamilyThemeUnlessGivenTheirOwn)
{
    CUiButton first, second;
    // Rules out null first, since two missing themes would also compare as equal.
    ASSERT_NE(first.GetTheme(), nullptr);
    EXPECT_EQ(first.GetTheme(), second.GetTheme());
    EXPECT_EQ(first.GetTheme(), Page().m_button.GetTheme());
    // 0x40 wins over 0x01: a flat theme of the button's own; the old flags come back.
    EXPECT_EQ(second.SetXButtonStyle(kButtonFlatTheme | kButtonFlat, FALSE), static_cast<DWORD>(kButtonFlat));
    EXPECT_NE(second.GetTheme(), first.GetTheme());
    EXPECT_NE(dynamic_cast<CUiButtonThemeFlat*>(second.GetTheme()), nullptr);
    // Kept only for its address, to see that the change of the family's theme does not replace it.
    CControlTheme* pOwn = second.GetTheme();
    // The family's theme changes; the private one stays.
    first.GetFactory()->SetTheme(new CUiButtonTheme());
    EXPECT_EQ(second.GetTheme(), pOwn);
    EXPECT_EQ(first.GetTheme(), Page().m_button.GetTheme());
}

TEST_F(StandardControlsTest, FactoriesMakeTheThemeOfEachTypeAndSilverUsesTheTablesFrame)
{
    struct Case
    {
        CRuntimeClass* factory;
        const std::type_info& flat;
        const std::type_info& scheme;
    };
    const Case cases[] = {
        {RUNTIME_CLASS(CUiButtonThemeFactory), typeid(CUiButtonThemeFlat), typeid(CUiButtonThemeScheme)},
        {RUNTIME_CLASS(CUiHeaderCtrlThemeFactory), typeid(CUiHeaderThemeFlat), typeid(CUiHeaderThemeScheme)},
        {RUNTIME_CLASS(CUiCaptionThemeFactory), typeid(CUiCaptionThemeFlat), typeid(CUiCaptionThemeScheme)},
        {RUNTIME_CLASS(CUiCaptionButtonThemeFactory), typeid(CUiCaptionButtonThemeFlat), typeid(CUiCaptionButtonThemeScheme)},
        {RUNTIME_CLASS(CUiFlatComboBoxThemeFactory), typeid(CUiFlatComboBoxThemeFlat), typeid(CUiFlatComboBoxThemeScheme)},
        {RUNTIME_CLASS(CUiFlatEditThemeFactory), typeid(CUiFlatEditThemeFlat), typeid(CUiFlatEditThemeScheme)},
    };
    for (const Case& c : cases)
    {
        CUiThemeManagerStyleFactory* pFactory = GetThemeFactoryRegistry()->GetFactory(c.factory);
        ASSERT_NE(pFactory, nullptr);
        EXPECT_EQ(pFactory, GetThemeFactoryRegistry()->GetFactory(c.factory)); // one per family
        // MakeTheme hands over a new object, which the test owns and deletes.
        std::unique_ptr<CControlTheme> flat(pFactory->MakeTheme(kThemeFlat));
        std::unique_ptr<CControlTheme> scheme(pFactory->MakeTheme(kThemeScheme));
        // The pointer is dereferenced so that typeid gives the type of the object made; on the
        // pointer itself it would give the pointer's type.
        EXPECT_EQ(typeid(*flat), c.flat);
        EXPECT_EQ(typeid(*scheme), c.scheme);
        EXPECT_EQ(scheme->m_nType, kThemeScheme);
    }

    // Under the silver scheme the frame is the colour table's (75, 75, 111).
    CColorTable* pTable = GetColorTable();
    // The colour table is shared, so its setting is put back at the end. The checks in between use
    // EXPECT, which does not leave the test, so that line is reached even when they fail.
    const int saved = pTable->schemeSetting;
    pTable->schemeSetting = kit::kSchemeSilver;
    CUiButtonThemeScheme button;
    button.UpdateMetrics();
    EXPECT_EQ(static_cast<COLORREF>(button.m_clrLight), RGB(75, 75, 111));
    EXPECT_EQ(static_cast<COLORREF>(button.m_clrShadow), RGB(165, 172, 178));
    CUiFlatEditThemeScheme edit;
    edit.UpdateMetrics();
    EXPECT_EQ(static_cast<COLORREF>(edit.m_clrFrame), RGB(75, 75, 111));
    pTable->schemeSetting = saved;
}

// ----- hyperlink -----

TEST_F(StandardControlsTest, HyperlinkHoversAndTurnsVisitedWhenClicked)
{
    CUiHyperLink& link = Page().m_link;
    HWND hLink = link.GetSafeHwnd();
    CRect client;
    link.GetClientRect(&client);
    EXPECT_EQ(link.GetURL(), CString(L"https://www.example.com/pelmo-recovery"));
    EXPECT_TRUE(HasHorizontalRun(hLink, client, link.GetLinkColor(), 1));

    CPoint onText(10, client.CenterPoint().y);
    link.ClientToScreen(&onText);
    MoveMouseTo(onText);
    // Waits for the state instead of a fixed time; the short pause after it leaves room for the
    // repaint that the colour check reads.
    ASSERT_TRUE(PumpUntil([&] { return link.IsHovering() != FALSE; }));
    PumpFor(50);
    EXPECT_TRUE(HasHorizontalRun(hLink, client, link.GetHoverColor(), 1));
    EXPECT_EQ(::GetCursor(), link.GetLinkCursor());

    ClickAt(onText);
    EXPECT_TRUE(link.GetVisited());
    // 80 pixels below the text. The link has to lose the hover state first, as the visited colour
    // is looked for without the pointer over it.
    CPoint away = onText + CPoint(0, 80);
    MoveMouseTo(away);
    ASSERT_TRUE(PumpUntil([&] { return link.IsHovering() == FALSE; }));
    PumpFor(50);
    EXPECT_TRUE(HasHorizontalRun(hLink, client, link.GetVisitedColor(), 1));
    EXPECT_FALSE(HasHorizontalRun(hLink, client, link.GetHoverColor(), 1));
    link.SetVisited(FALSE);
}

// Collects the error codes in place of the base class's own reporting, so the test can count and
// check them.
class RecordingLink : public CUiHyperLink
{
public:
    void ReportError(int nError) override { m_errors.push_back(nError); }
    std::vector<int> m_errors;
};

TEST_F(StandardControlsTest, HyperlinkOpensTheLinkItselfAndReportsShellErrors)
{
    RecordingLink link;
    ASSERT_TRUE(link.Create(L"missing", WS_CHILD | SS_LEFT, CRect(0, 0, 100, 20), &Page(), 2002));
    EXPECT_EQ(link.GetURL(), CString(L"missing")); // no link given: the text is the link
    // The whole text is one file name for the shell; nothing of it runs.
    EXPECT_FALSE(link.GotoURL(L"C:\\no such folder\\report.txt & echo run > C:\\ran.txt", SW_SHOW));
    EXPECT_FALSE(link.GotoURL(L"C:\\no such folder\\report.txt", SW_SHOW));
    // One report for each failed call, neither swallowed nor doubled.
    ASSERT_EQ(link.m_errors.size(), 2u);
    for (int error : link.m_errors)
        EXPECT_TRUE(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) << error;
    // The file does not exist, so the part of the text after "&" was not carried out as a command.
    EXPECT_EQ(::GetFileAttributesW(L"C:\\ran.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(link.GetVisited());
}

// ----- flat combo box -----

TEST_F(StandardControlsTest, FlatComboCompletesTypedTextFromItsList)
{
    CUiFlatComboBox& combo = Page().m_flatCombo;
    // The first child window of the combo box is its edit field. The characters are sent straight
    // to it, so the test needs no keyboard focus.
    HWND hEdit = ::GetWindow(combo.GetSafeHwnd(), GW_CHILD);
    ASSERT_NE(hEdit, nullptr);
    combo.SetWindowText(L"");
    for (wchar_t ch : {L'n', L't'})
        ::SendMessageW(hEdit, WM_CHAR, ch, 1);
    CString text;
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString(L"NTFS"));
    // The start of the selection is in the low word and the end in the high word. After "nt" is
    // completed to "NTFS" they are 2 and 4, so the next typed character would replace the
    // completed part.
    const DWORD selection = static_cast<DWORD>(combo.SendMessage(CB_GETEDITSEL));
    EXPECT_EQ(LOWORD(selection), 2); // the completed part is selected
    EXPECT_EQ(HIWORD(selection), 4);

    // Text that nothing in the list starts with stays as typed.
    combo.SetWindowText(L"");
    for (wchar_t ch : {L'e', L'x'})
        ::SendMessageW(hEdit, WM_CHAR, ch, 1);
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString(L"ex"));
    combo.SetWindowText(L"");
}

// ----- caption bars -----

TEST_F(StandardControlsTest, CaptionLendsItsWindowToAPopupUntilPinned)
{
    CUiCaption& caption = Page().m_caption;
    CStatic& lent = Page().m_lentWindow;
    CRect button;
    caption.GetButton().GetWindowRect(&button);
    ClickAt(button.CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return caption.GetPopup() != nullptr; }));
    CUiCaptionPopupWnd* pPopup = caption.GetPopup();
    EXPECT_TRUE(pPopup->IsWindowVisible());
    // The window itself moves into the popup and is not copied, so its parent changes while the
    // popup is open.
    EXPECT_EQ(::GetParent(lent.GetSafeHwnd()), pPopup->GetSafeHwnd());
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(100);
    CaptureWindowToBmp(pPopup->GetSafeHwnd(), L"caption-popup.bmp");

    // The push-pin puts the window back where it was.
    caption.SendMessage(kCaptionPopupPinned);
    // SendMessage returns after the message has been handled, so no waiting is needed before this
    // check.
    EXPECT_EQ(caption.GetPopup(), nullptr);
    EXPECT_EQ(::GetParent(lent.GetSafeHwnd()), Page().GetSafeHwnd());
    CRect lentRect;
    lent.GetWindowRect(&lentRect);
    Page().ScreenToClient(&lentRect);
    // The right parent alone would not prove that the position came back too, so the top edge is
    // checked in the page's coordinates.
    EXPECT_EQ(lentRect.top, 356);
}

TEST_F(StandardControlsTest, CloseCaptionButtonTellsItsOwner)
{
    CUiCaption& caption = Page().m_closeCaption;
    // Cleared first, so the id of an earlier click cannot pass as this one.
    Page().m_nLastCaptionClick = 0;
    CRect button;
    caption.GetButton().GetWindowRect(&button);
    EXPECT_EQ(button.Width(), 16);
    ClickAt(button.CenterPoint());
    EXPECT_EQ(Page().m_nLastCaptionClick, static_cast<UINT>(CStandardControlsPage::kCloseCaptionId));
    EXPECT_EQ(caption.GetPopup(), nullptr);
}

// ----- placement across runs -----

class GalleryProcess
{
public:
    GalleryProcess()
    {
        // CreateProcessW may write to the command line, so it gets a writable array and not a
        // literal.
        wchar_t commandLine[] = L"toolkit_controls_gallery.exe";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        m_started = ::CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info);
    }
    ~GalleryProcess()
    {
        if (!m_started)
            return;
        // A wait of 0 just asks whether the process has ended. If a failed assertion left the test
        // early, the program is still running and is ended here.
        if (::WaitForSingleObject(m_info.hProcess, 0) != WAIT_OBJECT_0)
            ::TerminateProcess(m_info.hProcess, 1);
        ::CloseHandle(m_info.hThread);
        ::CloseHandle(m_info.hProcess);
    }
    // The gallery's top-level window once it is shown, or null.
    HWND WaitForWindow()
    {
        // Up to 300 rounds with a wait of 50 ms each, about 15 seconds. The wait is on the
        // process, so a program that ends early stops the search at once.
        for (int tries = 0; m_started && tries < 300; ++tries)
        {
            m_hWnd = nullptr;
            ::EnumWindows(
                [](HWND hWnd, LPARAM lParam) -> BOOL {
                    // A lambda that captures nothing can serve as the callback, so the object
                    // itself arrives through lParam.
                    auto* self = reinterpret_cast<GalleryProcess*>(lParam);
                    DWORD pid = 0;
                    ::GetWindowThreadProcessId(hWnd, &pid);
                    wchar_t title[64] = {};
                    ::GetWindowTextW(hWnd, title, 64);
                    // The process id keeps out another gallery that happens to be open, and the
                    // title keeps out other windows of this process.
                    if (pid == self->m_info.dwProcessId && ::IsWindowVisible(hWnd) &&
                        wcscmp(title, CControlsGalleryFrame::kTitle) == 0)
                    {
                        self->m_hWnd = hWnd;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(this));
            if (m_hWnd != nullptr)
                return m_hWnd;
            if (::WaitForSingleObject(m_info.hProcess, 50) == WAIT_OBJECT_0)
                break;
        }
        return nullptr;
    }
    // Closes the window as a user would and waits for the program to end.
    bool Close()
    {
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        // The message is only posted, so this wait is what makes sure that the program has ended.
        // False after 15 seconds.
        return ::WaitForSingleObject(m_info.hProcess, 15000) == WAIT_OBJECT_0;
    }

private:
    // Its handles are valid only if m_started is set, which both the destructor and WaitForWindow
    // check first.
    PROCESS_INFORMATION m_info{};
    BOOL m_started = FALSE;
    HWND m_hWnd = nullptr;
};

// The result is ignored, since a value that does not exist is as good as a deleted one.
void DeleteStoredPlacement() { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPlacementKey, L"Window Position"); }

void WriteStoredPlacement(const RECT& normal, UINT showCommand)
{
    kit::PlacementFields fields;
    fields.showCommand = showCommand;
    fields.normal = {normal.left, normal.top, normal.right, normal.bottom};
    // Uses the project's own encoder, so the tests do not repeat the byte layout.
    const auto bytes = kit::EncodePlacement(fields);
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPlacementKey, L"Window Position", REG_BINARY, bytes.data(),
                                static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
}

TEST(GalleryPlacementTest, PlacementStoredByOneRunIsRestoredByTheNext)
{
    DeleteStoredPlacement();
    // A size of 600 x 380 with its corner at 123, 97, so the far corner is at 723, 477.
    const RECT wanted{123, 97, 123 + 600, 97 + 380};
    {
        GalleryProcess first;
        HWND hWnd = first.WaitForWindow();
        ASSERT_NE(hWnd, nullptr);
        ::SetWindowPos(hWnd, nullptr, wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        // The first program must have ended before the registry is read and the second one starts,
        // hence an assertion that stops the test.
        ASSERT_TRUE(first.Close());
    }
    DWORD size = 0;
    // Without a buffer the call reports just the size, and the type flag makes it fail if the
    // value is not binary.
    ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, kPlacementKey, L"Window Position", RRF_RT_REG_BINARY, nullptr, nullptr,
                             &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 48u);

    GalleryProcess second;
    HWND hWnd = second.WaitForWindow();
    ASSERT_NE(hWnd, nullptr);
    RECT actual{};
    ::GetWindowRect(hWnd, &actual);
    EXPECT_EQ(actual.left, wanted.left);
    EXPECT_EQ(actual.top, wanted.top);
    EXPECT_EQ(actual.right, wanted.right);
    EXPECT_EQ(actual.bottom, wanted.bottom);
    EXPECT_FALSE(::IsIconic(hWnd));
    EXPECT_TRUE(second.Close());
}

TEST(GalleryPlacementTest, UnsafeStoredPlacementsComeBackOnScreen)
{
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    struct Case
    {
        const char* name;
        RECT stored;
        UINT show;
    };
    // All three rectangles are 500 x 350. With the width compared below, a window must come back
    // moved and not cut down, which needs a work area at least 500 wide.
    const Case cases[] = {
        {"far off-screen", {5000, 4000, 5500, 4350}, SW_SHOWNORMAL},
        {"above and left", {-3000, -2000, -2500, -1650}, SW_SHOWNORMAL},
        {"minimised", {100, 100, 600, 450}, SW_SHOWMINIMIZED},
    };
    for (const Case& c : cases)
    {
        WriteStoredPlacement(c.stored, c.show);
        GalleryProcess gallery;
        HWND hWnd = gallery.WaitForWindow();
        ASSERT_NE(hWnd, nullptr) << c.name;
        RECT actual{};
        ::GetWindowRect(hWnd, &actual);
        // The record stored as minimised must open as a normal window; for the other cases this is
        // a plain cross-check.
        EXPECT_FALSE(::IsIconic(hWnd)) << c.name;
        EXPECT_GE(actual.left, work.left) << c.name;
        EXPECT_GE(actual.top, work.top) << c.name;
        EXPECT_LE(actual.right, work.right) << c.name;
        EXPECT_LE(actual.bottom, work.bottom) << c.name;
        EXPECT_EQ(actual.right - actual.left, c.stored.right - c.stored.left) << c.name;
        EXPECT_TRUE(gallery.Close()) << c.name;
    }
    // A stored size of nothing is refused: the gallery keeps its own size.
    WriteStoredPlacement({300, 300, 300, 300}, SW_SHOWNORMAL);
    GalleryProcess gallery;
    HWND hWnd = gallery.WaitForWindow();
    ASSERT_NE(hWnd, nullptr);
    RECT actual{};
    ::GetWindowRect(hWnd, &actual);
    // The stored width was 0, so a window wider than 300 cannot have got its size from the record.
    EXPECT_GT(actual.right - actual.left, 300);
    EXPECT_TRUE(gallery.Close());
    DeleteStoredPlacement();
}

// ----- screenshot -----

TEST_F(StandardControlsTest, ZScreenshotOfThePage)
{
    // Sets the sort mark, a selected row and a selected piece of text, so the picture shows these
    // states whatever the earlier tests left behind.
    Page().m_list.SetSortImage(0, TRUE);
    Page().m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Page().m_edit.SetSel(0, 2);
    // Repaints the frame and all its children before returning, so the picture holds no half-drawn
    // control.
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(200);
    EXPECT_TRUE(CaptureWindowToBmp(frame->GetSafeHwnd(), L"standard-controls.bmp"));
}

} // namespace
