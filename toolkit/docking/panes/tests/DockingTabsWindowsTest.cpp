// Tabs of a docking group in the gallery under Wine, driven by real input
// (SendInput): a tab dragged sideways swaps places, dragged off the row it
// tears its pane off into a docking drag (floating, docked at a guide's side
// or joined to another group), unless the frame vetoes it; the maximize
// button gives a group its split's room and restore gives it back; caption
// buttons show their tips; an OLE drag resting on a tab shows that tab's
// pane; drop targets and OLE are given back with the frame; a missing cursor
// falls back to the system's; a right-to-left frame previews a dock on the
// side the pointer shows. After each step the arrangement is stored and
// loaded into a second gallery, which must show the same layout.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CDockingCaptionButton.h"
#include "CDockingDragTracker.h"
#include "CDockingGalleryFrame.h"
#include "CDockingGuideWnd.h"
#include "CDockingPaneDrawer.h"
#include "CDockingPaneItem.h"
#include "CDockingSplitNode.h"
#include "CKitDockingPaneMiniWnd.h"
#include "CKitDockingPaneTabbedContainer.h"
#include "CScreenTipContext.h"
#include "DockingCursors.h"
#include "GalleryInput.h"
#include "WindowCapture.h"
#include "window/AfxMessages.h"
#include "window/OleDataTransfer.h"

namespace {

// The arrangement is written under this key of the current user. ExpectReloadShowsTheSame deletes
// the whole tree before each store and the suite deletes it at the end, so the path must hold
// nothing but test data.
constexpr wchar_t kKey[] = L"Software\\PelmoTests\\DockingTabs";
constexpr int kFolders = CDockingGalleryFrame::kFolders;
constexpr int kOutput = CDockingGalleryFrame::kOutput;
constexpr int kFindResults = CDockingGalleryFrame::kFindResults;
constexpr int kProperties = CDockingGalleryFrame::kProperties;

// The frame that PumpFor, Host, Group and GuidePiece work on. The right-to-left test points it at
// its own frame for a while and has to put it back before that frame is destroyed.
CDockingGalleryFrame* g_pGallery = nullptr;

void PumpFor(DWORD ms) { PumpGalleryFor(g_pGallery, ms); }

// Sends one half of a keystroke. A full press takes two calls, down and then up, or the system
// goes on treating the key as held.
void SendKey(WORD vk, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
}

// Keeps the window thread handling messages while a second thread sends the input. The windows
// belong to this thread, so the mouse events would stay unread if it merely waited for the other
// one.
void PumpUntil(const bool& done)
{
    // A timer without a window calls its procedure from whichever loop on this thread dispatches
    // messages, so StopTimer also gets its turn while a nested loop is pumping instead of this
    // one.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, StopTimer);
    while (!done)
        PumpFor(10);
    ::KillTimer(nullptr, timer);
    // The input sent reaches this thread late on a busy machine: a press it began
    // is over once no window holds the mouse (within a bound).
    const DWORD end = ::GetTickCount() + 10000;
    // The difference is taken as a signed number so the limit survives the tick counter's wrap.
    // Started at 0xFFFFFF00, the end is 0x2610; the first difference is then -10000 and the wait
    // goes on, where a plain comparison would stop at once.
    while (::GetCapture() != nullptr && static_cast<LONG>(::GetTickCount() - end) < 0)
        PumpFor(10);
    // The capture can be gone before everything the release set off has been handled, so the
    // caller gets a settled layout to check.
    PumpFor(200);
}

// Moves the pointer along a straight line so that a drag sees motion and not one jump. It sleeps
// 40 ms a step, so it belongs on the input thread; on the window thread it would hold up the
// messages it produces.
void MoveInSteps(POINT from, POINT to, int steps = 6)
{
    for (int step = 1; step <= steps; ++step)
    {
        // Multiplying before dividing keeps short distances from being rounded to nothing and
        // makes the last step land exactly on the target. From x 100 to 110 in 6 steps the pointer
        // visits 101, 103, 105, 106, 108 and 110.
        SendMouse(MOUSEEVENTF_MOVE, {from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps});
        ::Sleep(40);
    }
}

// Presses the left button at a point, visits the stops in order and releases at the last one. When
// it returns, the input thread has ended and the drop has been handled, so the test can check the
// result directly.
void DragThrough(POINT from, const std::vector<Stop>& stops)
{
    bool done = false;
    std::thread input([&] {
        // The pauses between move, press and release give the window thread time to take in each
        // event before the next; the tab must be under the pointer when the button goes down.
        SendMouse(MOUSEEVENTF_MOVE, from);
        ::Sleep(150);
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        ::Sleep(150);
        POINT last = from;
        for (const Stop& stop : stops)
        {
            // The place is worked out on arrival and not up front, because some targets, such as
            // the pieces of a guide, exist only once the earlier stops have brought them up.
            const POINT to = PlaceOfStop(stop);
            MoveInSteps(last, to);
            last = to;
            ::Sleep(250);
            // The callback runs with the button still held, so it can look at the drag in
            // progress. A stop that only guides the pointer has none.
            if (stop.atStop)
                RunOnWindowThread(stop.atStop);
        }
        SendMouse(MOUSEEVENTF_LEFTUP);
        ::Sleep(150);
        // Set after the release, so the pumping lasts until the whole gesture has been sent.
        done = true;
    });
    PumpUntil(done);
    // The thread uses locals of this function by reference, so it must have ended before they go;
    // a thread destroyed without a join would also end the program.
    input.join();
}

// Works like DragThrough without the way between: the press and the release come from a second
// thread while this one pumps, and the click has been handled on return.
void Click(POINT at)
{
    bool done = false;
    std::thread input([&] {
        SendMouse(MOUSEEVENTF_MOVE, at);
        ::Sleep(150);
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        ::Sleep(100);
        SendMouse(MOUSEEVENTF_LEFTUP);
        ::Sleep(200);
        done = true;
    });
    PumpUntil(done);
    input.join();
}

// Puts the captured pictures into the directory the test was started in: with C:\out as current
// directory, a.bmp becomes C:\out\a.bmp.
std::wstring ResultPath(const wchar_t* name)
{
    wchar_t dir[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, dir);
    return std::wstring(dir) + L"\\" + name;
}

RECT ScreenRect(HWND hWnd)
{
    RECT rc{};
    ::GetWindowRect(hWnd, &rc);
    return rc;
}

POINT Centre(const RECT& rc) { return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

// Gives null for an id the host doesn't know. Docking and tearing off move a pane to another
// group, so the tests ask again after each step and don't hold on to an earlier answer.
CKitDockingPaneTabbedContainer* GroupOf(CDockingGalleryFrame& gallery, int id)
{
    CDockingPaneItem* pPane = gallery.GetHost().LookupPaneById(id);
    return pPane ? AsTabbedContainer(pPane->GetParentNode()) : nullptr;
}

// Where each pane shows, in which window, and the tab order and selection
// of its group: the frame's client coordinates for docked panes, the screen
// for floating ones.
std::string Describe(CDockingGalleryFrame& gallery)
{
    // The layout becomes one string so that two galleries, or one gallery before and after a step,
    // can be compared in one check, and a failure prints both layouts in full.
    std::string text;
    // Id 0 stands for the view in the middle, which is in no group and so gets no tab list.
    for (int id : {0, kFolders, kOutput, kFindResults, kProperties})
    {
        const HWND hWnd = id == 0 ? gallery.GetView() : gallery.GetPaneWindow(id);
        RECT rc = ScreenRect(hWnd);
        // A docked pane's topmost ancestor is the gallery frame; a floating pane's is its own
        // floating window.
        const bool bFloating = ::GetAncestor(hWnd, GA_ROOT) != gallery.GetSafeHwnd();
        if (!bFloating)
            ::MapWindowPoints(nullptr, gallery.GetSafeHwnd(), reinterpret_cast<POINT*>(&rc), 2);
        char part[160];
        if (!::IsWindowVisible(hWnd))
            std::snprintf(part, sizeof(part), "%d:hidden ", id);
        else
            std::snprintf(part, sizeof(part), "%d:shown%s(%ld,%ld,%ld,%ld) ", id, bFloating ? "/floating" : "",
                          rc.left, rc.top, rc.right, rc.bottom);
        text += part;
        // The tab list is written for hidden panes too, since a tab that isn't selected hides its
        // pane but still has a place in the row. For panes 5 and 6 with 5 selected the text is [5*
        // 6 ].
        if (const CKitDockingPaneTabbedContainer* pGroup = id ? GroupOf(gallery, id) : nullptr)
        {
            text += "[";
            for (int i = 0; i < pGroup->GetPaneCount(); ++i)
                text += std::to_string(pGroup->GetPaneAt(i)->m_nId) +
                        (pGroup->GetPaneAt(i) == pGroup->GetSelectedPane() ? "* " : " ");
            text += "] ";
        }
    }
    return text;
}

// Vetoes the tear-off of a tab while set (the frame's answer to action 16).
bool g_vetoTearOff = false;
// The nodes the frame was asked about for a context menu (event 2).
std::vector<LPARAM> g_rightClicks;
// Sees the gallery's messages before its own window procedure does. It answers right clicks and
// tab drags itself, and passes other messages and other actions on unchanged.
LRESULT CALLBACK VetoSubclass(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_DOCKINGPANE_EVENT && wParam == kDockingEventRightClick)
    {
        // For this event lParam is the address of the node clicked, kept as a plain number for the
        // right-click test to compare.
        g_rightClicks.push_back(lParam);
        return 0;
    }
    if (message == WM_DOCKINGPANE_EVENT && wParam == kDockingEventAction)
    {
        // The record belongs to the sender, which reads the answer from it after the message
        // returns, so the veto is written in place. Without a veto, cancel keeps the value it came
        // with.
        auto* pRecord = reinterpret_cast<DockingActionRecord*>(lParam);
        if (pRecord->action == kActionTabDragging)
        {
            if (g_vetoTearOff)
                pRecord->cancel = 1;
            return 0;
        }
    }
    return ::DefSubclassProc(hWnd, message, wParam, lParam);
}

// All tests of this suite share one gallery, so each starts from the layout the one before it
// left. A test that moves panes or changes a setting has to put it back. The helpers are static so
// that the lambdas in the tests can call them without capturing the fixture.
class DockingTabs : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_pGallery = new CDockingGalleryFrame;
        ASSERT_TRUE(g_pGallery->CreateGallery(40, 40, 800, 600));
        CDockingHostWnd& host = g_pGallery->GetHost();
        // The tests count on these settings: GuidePiece needs guides to find, and the maximize
        // test needs its buttons. The focus test switches the layered feedback off for a while and
        // turns it on again.
        host.m_bLayeredFeedback = TRUE;
        host.m_bGuides = TRUE;
        host.m_bThemedFloatingFrames = TRUE;
        host.m_bMaximizeButtons = TRUE;
        g_pGallery->DockSamplePanes();
        ::SetWindowSubclass(g_pGallery->GetSafeHwnd(), VetoSubclass, 1, 0);
        ::SetForegroundWindow(g_pGallery->GetSafeHwnd());
        PumpFor(300);
    }
    static void TearDownTestSuite()
    {
        ::RemoveWindowSubclass(g_pGallery->GetSafeHwnd(), VetoSubclass, 1);
        // The subclass is removed while the window still exists, and the frame object is deleted
        // only after its window has been destroyed.
        g_pGallery->DestroyWindow();
        delete g_pGallery;
        g_pGallery = nullptr;
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    }
    static CDockingHostWnd& Host() { return g_pGallery->GetHost(); }
    static CKitDockingPaneTabbedContainer* Group(int id) { return GroupOf(*g_pGallery, id); }
    static CDockingPaneItem* Pane(int id) { return Host().LookupPaneById(id); }
    // The screen centre of the tab of the pane in its group.
    static POINT TabPoint(int id)
    {
        // The pane must be in a tabbed group, since the result is used without a check.
        CKitDockingPaneTabbedContainer* pGroup = Group(id);
        for (int i = 0; i < pGroup->GetPaneCount(); ++i)
            if (pGroup->GetPaneAt(i) == Pane(id))
            {
                // The strip's items are in the order of the group's panes, so one index serves
                // both. Their rectangles are in the group's client coordinates, hence the
                // conversion.
                POINT pt = Centre(pGroup->GetTabStrip()->GetItem(i)->m_rect);
                ::ClientToScreen(pGroup->GetSafeHwnd(), &pt);
                return pt;
            }
        return {-1, -1};
    }
    // A button that isn't shown has an empty rectangle and so no useful centre; the tests check
    // for that before they aim at one.
    static POINT ButtonPoint(int id, int nButton)
    {
        CDockingCaptionButton* pButton = Group(id)->FindCaptionButton(nButton);
        POINT pt = pButton->m_rect.CenterPoint();
        ::ClientToScreen(Group(id)->GetSafeHwnd(), &pt);
        return pt;
    }
    // Finds a guide window of the drag in progress and gives the screen point of one of its
    // pieces. Guides exist only during a drag, so this is called from a stop; without a matching
    // guide the result is {-1, -1}.
    static POINT GuidePiece(int nGuideFlags, int nPiece)
    {
        for (const auto& pGuide : Host().GetDragTracker()->GetGuideWindows())
        {
            const int nFlags = pGuide->GetFlags();
            // A centre guide matches if it has at least the flags asked for, so asking for
            // kGuideCentre alone also accepts one that offers the tab piece. A guide at the
            // frame's edge must match exactly, or a centre guide with the same side among its
            // flags could be taken for it.
            if ((nGuideFlags & kGuideCentre) ? (nFlags & nGuideFlags) != nGuideFlags : nFlags != nGuideFlags)
                continue;
            const RECT rc = ScreenRect(pGuide->GetSafeHwnd());
            // An edge guide is aimed at as a whole, so nPiece plays no part for it.
            if (!(nGuideFlags & kGuideCentre))
                return Centre(rc);
            // Pixel offsets from the guide's top left corner to the middle of each piece. With the
            // guide at 300,200 the left piece is hit at 315,246; a piece that is none of the four
            // sides, such as kGuideTab, gets the middle at 346,246.
            const POINT offset = nPiece == kGuideLeft     ? POINT{15, 46}
                                 : nPiece == kGuideRight  ? POINT{78, 46}
                                 : nPiece == kGuideTop    ? POINT{46, 15}
                                 : nPiece == kGuideBottom ? POINT{46, 78}
                                                          : POINT{46, 46};
            return {rc.left + offset.x, rc.top + offset.y};
        }
        return {-1, -1};
    }
    // Stores the arrangement and loads it into a second gallery at the same
    // place, which must show every pane, tab order and selection as this one.
    static void ExpectReloadShowsTheSame()
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        // The tree was just deleted, so what the second gallery loads can come only from this
        // store and not from an earlier step. An ASSERT that fails in here leaves just this
        // helper; the calling test goes on.
        HKEY hKey = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        g_pGallery->StoreTo(hKey);
        const std::string expected = Describe(*g_pGallery);
        CDockingGalleryFrame second;
        second.GetHost().m_bThemedFloatingFrames = TRUE;
        // Position and size are those of the first gallery, because docked panes are compared by
        // their place in the client area and that depends on its size.
        ASSERT_TRUE(second.CreateGallery(40, 40, 800, 600));
        // This setting decides whether a lone pane shows its tab row, so it is copied before
        // loading; the rectangles could differ otherwise.
        second.GetHost().GetDrawer()->m_bAlwaysShowTabs = Host().GetDrawer()->m_bAlwaysShowTabs;
        EXPECT_TRUE(second.LoadFrom(hKey));
        ::RegCloseKey(hKey);
        // PumpFor serves the first gallery, so the second one's idle layout is run by hand after
        // each short round until its panes have settled.
        for (int i = 0; i < 20; ++i)
        {
            PumpFor(10);
            second.RunIdleLayout();
        }
        EXPECT_EQ(Describe(second), expected);
        // The second gallery lies exactly over the first. It must be gone and the first in front
        // again before the next real mouse input, which would otherwise hit the wrong window.
        second.DestroyWindow();
        PumpFor(100);
        ::SetForegroundWindow(g_pGallery->GetSafeHwnd());
        PumpFor(100);
    }
    // Output and Find Results back as tabs of one group below the view.
    static void RegroupOutput()
    {
        // Does nothing but pump if the two panes already share a group, so it can be called before
        // each case whatever the last one left.
        if (Group(kFindResults) != Group(kOutput))
        {
            // If Output is in no group, or its group has no split as parent, it is docked at the
            // bottom first; Find Results then has a docked group to join.
            if (!Group(kOutput) || !AsSplitNode(Group(kOutput)->GetParentNode()))
                Host().InsertPaneAtSide(Pane(kOutput), kSideBottom, nullptr);
            // Find Results is attached to Output and not the other way round, which leaves Output
            // as the first tab, the order later checks rely on.
            Host().AttachNode(Pane(kFindResults), Pane(kOutput));
        }
        PumpFor(300);
    }
};

TEST_F(DockingTabs, ATabDraggedSidewaysSwapsPlacesAndStaysSelected)
{
    ASSERT_EQ(Group(kOutput)->GetPaneAt(0), Pane(kOutput));
    ASSERT_EQ(Group(kOutput)->GetPaneAt(1), Pane(kFindResults));
    // Taken before the drag and captured by value, since the tabs change places while the pointer
    // moves.
    const POINT output = TabPoint(kOutput);
    // The release point lies 4 pixels past the centre of Output's tab: with the centre at x 200
    // the drag ends at 196, well inside the row, so the pane isn't torn off.
    DragThrough(TabPoint(kFindResults), {{[output] { return POINT{output.x - 4, output.y}; },
                                          [] { EXPECT_EQ(Group(kOutput)->GetDraggedPane(), Pane(kFindResults)); }}});
    EXPECT_EQ(Group(kOutput)->GetPaneAt(0), Pane(kFindResults));
    EXPECT_EQ(Group(kOutput)->GetPaneAt(1), Pane(kOutput));
    EXPECT_EQ(Group(kOutput)->GetSelectedPane(), Pane(kFindResults));
    EXPECT_EQ(Group(kOutput)->GetDraggedPane(), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(g_pGallery->GetPaneWindow(kFindResults)));
    EXPECT_FALSE(::IsWindowVisible(g_pGallery->GetPaneWindow(kOutput)));
    CaptureWindowToBmp(g_pGallery->GetSafeHwnd(), ResultPath(L"docking_tabs_swapped.bmp"));
    ExpectReloadShowsTheSame();

    // And back: Output first again for the tests after this one.
    const POINT find = TabPoint(kFindResults);
    // This drag stops 4 pixels short of the other tab's centre where the first went 4 past it; the
    // tabs have to swap in both cases.
    DragThrough(TabPoint(kOutput), {{[find] { return POINT{find.x + 4, find.y}; }, nullptr}});
    EXPECT_EQ(Group(kOutput)->GetPaneAt(0), Pane(kOutput));
    EXPECT_EQ(Group(kOutput)->GetSelectedPane(), Pane(kOutput));
}

TEST_F(DockingTabs, ATabDraggedOffTheRowTearsItsPaneOff)
{
    // The stops are those after the tear-off, which the loop below puts in front. The check runs
    // once the button is released and the drag is over.
    struct Case
    {
        const char* name;
        std::vector<Stop> stops;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"floats away from the guides",
         {{[] {
               const RECT view = ScreenRect(g_pGallery->GetView());
               return POINT{view.left + 60, view.top + 60};
           },
           [] {
               // Two stages meet here: the group's own tab drag has ended, and the tracker has
               // taken over the same press as a docking drag.
               EXPECT_TRUE(Host().GetDragTracker()->IsDragging());
               EXPECT_EQ(Group(kOutput)->GetDraggedPane(), nullptr);
           }}},
         [] {
             EXPECT_EQ(Group(kOutput)->GetPaneCount(), 1);
             CDockingNode* pParent = Group(kFindResults)->GetParentNode();
             // A floating group hangs either directly in its window or in a split node within it,
             // so one level is skipped when there is a split.
             CKitDockingPaneMiniWnd* pFloating =
                 AsFloatingWindow(AsSplitNode(pParent) ? pParent->GetParentNode() : pParent);
             ASSERT_NE(pFloating, nullptr);
             EXPECT_EQ(::GetAncestor(g_pGallery->GetPaneWindow(kFindResults), GA_ROOT), pFloating->GetSafeHwnd());
             CaptureWindowToBmp(::GetDesktopWindow(), ResultPath(L"docking_tabs_torn_off.bmp"));
         }},
        {"docks at the left piece of the guide over Properties",
         {{[] { return Centre(ScreenRect(Group(kProperties)->GetSafeHwnd())); }, nullptr},
          {[] { return GuidePiece(kGuideCentre, kGuideLeft); },
           [] { EXPECT_EQ(Host().GetDragTracker()->GetTarget(), Group(kProperties)); }}},
         [] {
             EXPECT_EQ(Group(kOutput)->GetPaneCount(), 1);
             EXPECT_EQ(Group(kFindResults)->GetPaneCount(), 1);
             const RECT find = ScreenRect(Group(kFindResults)->GetSafeHwnd());
             const RECT properties = ScreenRect(Group(kProperties)->GetSafeHwnd());
             // The splitter between two neighbours is 4 pixels wide: if Find Results ends at x
             // 500, Properties begins at 504.
             EXPECT_EQ(find.right + 4, properties.left);
             EXPECT_EQ(find.top, properties.top);
         }},
        {"joins the Properties group at the tab piece",
         {{[] { return Centre(ScreenRect(Group(kProperties)->GetSafeHwnd())); }, nullptr},
          {[] { return GuidePiece(kGuideCentre | kGuideTab, kGuideTab); },
           [] { EXPECT_TRUE(Host().GetDragTracker()->IsTabShape()); }}},
         [] {
             EXPECT_EQ(Group(kFindResults), Group(kProperties));
             EXPECT_EQ(Group(kProperties)->GetSelectedPane(), Pane(kFindResults));
             EXPECT_EQ(Group(kOutput)->GetPaneCount(), 1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case leaves Find Results somewhere else, so the two tabs are brought together again
        // before the next one starts.
        RegroupOutput();
        ASSERT_EQ(Group(kOutput)->GetPaneCount(), 2);
        std::vector<Stop> stops = c.stops;
        // First up out of the tab row, onto the view: that tears the pane off.
        stops.insert(stops.begin(), Stop{[] {
                                             const RECT view = ScreenRect(g_pGallery->GetView());
                                             return POINT{view.left + 100, view.bottom - 60};
                                         },
                                         nullptr});
        DragThrough(TabPoint(kFindResults), stops);
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_FALSE(Host().GetDragTracker()->IsDragging());
        c.check();
        ExpectReloadShowsTheSame();
    }
    // The last case left Find Results in the Properties group; the veto below needs it back beside
    // Output.
    RegroupOutput();
    EXPECT_EQ(Group(kOutput)->GetPaneCount(), 2);
    EXPECT_EQ(Group(kProperties)->GetPaneCount(), 1);

    // The frame may keep the tab in its row: the pane stays where it was.
    const std::string before = Describe(*g_pGallery);
    // The drag takes the same way that tore the pane off in the cases above, so the veto alone
    // makes the difference. The flag is global and has to be cleared again for the later tests.
    g_vetoTearOff = true;
    DragThrough(TabPoint(kFindResults), {{[] {
                                              const RECT view = ScreenRect(g_pGallery->GetView());
                                              return POINT{view.left + 100, view.bottom - 60};
                                          },
                                          [] { EXPECT_FALSE(Host().GetDragTracker()->IsDragging()); }}});
    g_vetoTearOff = false;
    EXPECT_EQ(Group(kOutput)->GetPaneCount(), 2);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Describe(*g_pGallery), before);
}

// With a style that shows a lone pane's tab, that tab can be torn off too;
// the group it leaves empty is never offered as the place to dock.
TEST_F(DockingTabs, ALonePanesTabTornOffNeverTargetsItsOwnGroup)
{
    Host().GetDrawer()->m_bAlwaysShowTabs = TRUE;
    // Changing the drawer's setting doesn't lay the panes out again by itself, so the layout is
    // redone before the tab row is looked for.
    g_pGallery->RecalcLayout();
    PumpFor(300);
    ASSERT_TRUE(Group(kFolders)->ShowsTabRow());
    // Kept from before the drag, to compare the tracker's target with the group the pane came
    // from.
    CKitDockingPaneTabbedContainer* pOwn = Group(kFolders);
    const POINT tab = TabPoint(kFolders);
    // The point 120 pixels above the tab is well out of the row, which tears the pane off yet
    // stays near the group it left, where a wrong target would show.
    DragThrough(tab, {{[] { return POINT{TabPoint(kFolders).x + 40, TabPoint(kFolders).y - 120}; },
                       [pOwn] {
                           EXPECT_TRUE(Host().GetDragTracker()->IsDragging());
                           EXPECT_NE(Host().GetDragTracker()->GetTarget(), pOwn);
                           for (const auto& pGuide : Host().GetDragTracker()->GetGuideWindows())
                               EXPECT_FALSE(pGuide->GetFlags() & kGuideCentre) << "a centre guide over its own group";
                       }}});
    EXPECT_EQ(::GetCapture(), nullptr);
    // Released there it floats on its own.
    CDockingNode* pParent = Group(kFolders)->GetParentNode();
    EXPECT_NE(AsFloatingWindow(AsSplitNode(pParent) ? pParent->GetParentNode() : pParent), nullptr);
    EXPECT_TRUE(::IsWindowVisible(g_pGallery->GetPaneWindow(kFolders)));
    ExpectReloadShowsTheSame();
    // Reset only after the reload check, which copies the setting into the second gallery. Folders
    // is then docked at the left again, because the later tests expect it in the frame.
    Host().GetDrawer()->m_bAlwaysShowTabs = FALSE;
    Host().InsertPaneAtSide(Pane(kFolders), kSideLeft, nullptr);
    g_pGallery->RecalcLayout();
    PumpFor(300);
    EXPECT_EQ(::GetAncestor(g_pGallery->GetPaneWindow(kFolders), GA_ROOT), g_pGallery->GetSafeHwnd());
}

TEST_F(DockingTabs, MaximizeGivesTheGroupTheSplitAndRestoreGivesItBack)
{
    // Output's group and Properties share one split side by side.
    const std::string before = Describe(*g_pGallery);
    CDockingCaptionButton* pMaximize = Group(kProperties)->FindCaptionButton(kButtonMaximize);
    ASSERT_FALSE(pMaximize->m_rect.IsRectEmpty()) << "the maximize button shows";
    EXPECT_TRUE(Group(kFolders)->FindCaptionButton(kButtonMaximize)->m_rect.IsRectEmpty())
        << "Folders has no tabbed neighbour in its split";
    // Measured before the click: maximizing may share out only the room of the split that holds
    // Output's group and Properties, and must leave the view alone.
    const RECT viewBefore = ScreenRect(g_pGallery->GetView());
    Click(ButtonPoint(kProperties, kButtonMaximize));
    PumpFor(200);
    EXPECT_TRUE(Group(kProperties)->IsMaximized());
    const RECT viewAfter = ScreenRect(g_pGallery->GetView());
    EXPECT_EQ(CRect(viewAfter), CRect(viewBefore)) << "the view keeps its place";
    const RECT output = ScreenRect(Group(kOutput)->GetSafeHwnd());
    const RECT properties = ScreenRect(Group(kProperties)->GetSafeHwnd());
    RECT view = ScreenRect(g_pGallery->GetView());
    // The neighbour isn't hidden but squeezed to at most 12 pixels. Properties then has to be
    // nearly as wide as the view: with a view of 500 it must exceed 480.
    EXPECT_LE(output.right - output.left, 12) << "Output's group keeps only its frame";
    EXPECT_GT(properties.right - properties.left, view.right - view.left - 20);
    // The two buttons take turns: the maximize button gives way to restore while the group is
    // maximized.
    EXPECT_TRUE(Group(kProperties)->FindCaptionButton(kButtonMaximize)->m_rect.IsRectEmpty());
    EXPECT_FALSE(Group(kProperties)->FindCaptionButton(kButtonRestore)->m_rect.IsRectEmpty());
    CaptureWindowToBmp(g_pGallery->GetSafeHwnd(), ResultPath(L"docking_tabs_maximized.bmp"));

    Click(ButtonPoint(kProperties, kButtonRestore));
    PumpFor(200);
    EXPECT_FALSE(Group(kProperties)->IsMaximized());
    EXPECT_EQ(Describe(*g_pGallery), before);
    ExpectReloadShowsTheSame();
}

TEST_F(DockingTabs, CaptionButtonsShowTheirTips)
{
    struct Case
    {
        int nPane;
        int nButton;
        const wchar_t* text;
    };
    // The restore button exists only while the group is maximized, and the maximize button is gone
    // then, so that case comes last.
    for (const Case& c : {Case{kProperties, kButtonClose, L"Close"}, Case{kProperties, kButtonAutoHide, L"Auto Hide"},
                          Case{kFolders, kButtonMenu, L"Menu"}, Case{kOutput, kButtonClose, L"Close"},
                          Case{kProperties, kButtonMaximize, L"Maximize"}, Case{kProperties, kButtonRestore, L"Restore"}})
    {
        SCOPED_TRACE(testing::Message() << c.nPane << "/" << c.nButton);
        if (c.nButton == kButtonRestore)
        {
            Group(kProperties)->Maximize();
            PumpFor(300);
        }
        ASSERT_FALSE(Group(c.nPane)->FindCaptionButton(c.nButton)->m_rect.IsRectEmpty());
        ::SetForegroundWindow(g_pGallery->GetSafeHwnd());
        bool done = false;
        // Worked out on the window thread before the input starts, and after Maximize has changed
        // where the buttons are.
        const POINT at = ButtonPoint(c.nPane, c.nButton);
        std::thread input([&] {
            // Two moves make sure the pointer is seen moving over the button wherever the last
            // case left it; the long rest after them outlasts the delay of the tip.
            SendMouse(MOUSEEVENTF_MOVE, {at.x - 3, at.y});
            ::Sleep(100);
            SendMouse(MOUSEEVENTF_MOVE, at);
            ::Sleep(1500);
            done = true;
        });
        PumpUntil(done);
        input.join();
        CWnd* pTip = Host().GetTipContext()->GetTipWindow();
        ASSERT_NE(pTip, nullptr);
        EXPECT_TRUE(pTip->IsWindowVisible());
        wchar_t text[64] = {};
        ::SendMessageW(pTip->GetSafeHwnd(), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, c.text);
        if (c.nButton == kButtonMenu)
            CaptureWindowToBmp(::GetDesktopWindow(), ResultPath(L"docking_tabs_tip.bmp"));
    }
    Group(kProperties)->Restore();
    PumpFor(200);
}

TEST_F(DockingTabs, AnOleDragRestingOnATabShowsItsPane)
{
    // Output is selected first, so that finding Find Results selected at the end can only come
    // from the drag resting on its tab.
    Host().ShowPane(Pane(kOutput), FALSE);
    PumpFor(200);
    ASSERT_EQ(Group(kOutput)->GetSelectedPane(), Pane(kOutput));
    ASSERT_TRUE(Group(kOutput)->IsDropTargetRegistered());
    // The source is reference counted, so it is made on the heap and given up with
    // InternalRelease, not with delete.
    auto* pSource = new COleDataSource;
    const wchar_t text[] = L"dragged text";
    // The size is in bytes and includes the terminating zero: 13 characters of 2 bytes make 26.
    HGLOBAL hText = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(text));
    std::memcpy(::GlobalLock(hText), text, sizeof(text));
    ::GlobalUnlock(hText);
    pSource->CacheGlobalData(CF_UNICODETEXT, hText);

    const POINT start = Centre(ScreenRect(g_pGallery->GetView()));
    const POINT tab = TabPoint(kFindResults);
    // Tells the window thread that the button is down, so that the OLE drag isn't started before
    // there is a press to carry it.
    volatile bool pressed = false;
    bool done = false;
    std::thread input([&] {
        SendMouse(MOUSEEVENTF_MOVE, start);
        ::Sleep(150);
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        pressed = true;
        ::Sleep(400);
        // The moves and the key are sent while DoDragDrop runs its own loop on the window thread.
        // The 600 ms on the tab give the group time to switch panes, and Escape then cancels the
        // drag, so the late button release drops nothing.
        MoveInSteps(start, tab, 10);
        SendMouse(MOUSEEVENTF_MOVE, {tab.x + 1, tab.y});
        ::Sleep(600);
        SendKey(VK_ESCAPE, false);
        SendKey(VK_ESCAPE, true);
        ::Sleep(200);
        SendMouse(MOUSEEVENTF_LEFTUP);
        ::Sleep(150);
        done = true;
    });
    while (!pressed)
        ::Sleep(5);
    // The press is read before the drag starts, as a real drag source sees it.
    PumpFor(150);
    const DROPEFFECT effect = pSource->DoDragDrop(DROPEFFECT_COPY);
    // DoDragDrop returns at Escape, before the input thread is done; this handles the rest,
    // including the release of the button.
    PumpUntil(done);
    input.join();
    pSource->InternalRelease();
    EXPECT_EQ(effect, static_cast<DROPEFFECT>(DROPEFFECT_NONE)) << "nothing is dropped on a group";
    EXPECT_EQ(Group(kOutput)->GetSelectedPane(), Pane(kFindResults));
    EXPECT_TRUE(::IsWindowVisible(g_pGallery->GetPaneWindow(kFindResults)));
    Host().ShowPane(Pane(kOutput), FALSE);
    PumpFor(200);
}

// Another window taking the focus and the mouse in the middle of a drag (a
// message box, another program) ends it as a cancel: nothing moves, and
// neither the capture nor the desktop's drawing lock outlives it.
TEST_F(DockingTabs, ADragWhoseFocusAndCaptureAreTakenEndsAndGivesEverythingBack)
{
    // A press on a tab selects it: the state to come back to.
    Host().ShowPane(Pane(kFindResults), FALSE);
    PumpFor(200);
    const std::string before = Describe(*g_pGallery);
    // Placed clear of the gallery, so it takes the focus and the capture without covering any
    // point the drag passes.
    const HWND hOther = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"Other", WS_POPUP | WS_VISIBLE | WS_BORDER, 900,
                                          700, 120, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hOther, nullptr);
    // Takes both at once, as a message box would. The other window may keep the mouse after the
    // button is up; PumpUntil then returns on its time limit, and the test releases the capture
    // itself.
    const auto steal = [hOther] {
        ::SetForegroundWindow(hOther);
        ::SetCapture(hOther);
    };
    struct Case
    {
        const char* name;
        BOOL bLayered;
    };
    // The two kinds of feedback leave different things to clean up: one shows a preview window,
    // the other draws on the desktop and locks its drawing meanwhile.
    for (const Case& c : {Case{"translucent preview", TRUE}, Case{"desktop outline", FALSE}})
    {
        SCOPED_TRACE(c.name);
        Host().m_bLayeredFeedback = c.bLayered;
        DragThrough(TabPoint(kFindResults),
                    {{[] {
                          const RECT view = ScreenRect(g_pGallery->GetView());
                          return POINT{view.left + 100, view.bottom - 60};
                      },
                      [&] {
                          // Checked before the theft, or the test could pass without a docking
                          // drag ever having begun. The stop after it moves on over Properties,
                          // which must no longer have any effect.
                          EXPECT_TRUE(Host().GetDragTracker()->IsDragging()) << "the pane was torn off";
                          steal();
                      }},
                     {[] { return Centre(ScreenRect(Group(kProperties)->GetSafeHwnd())); }, nullptr}});
        EXPECT_FALSE(Host().GetDragTracker()->IsDragging());
        EXPECT_NE(::GetCapture(), g_pGallery->GetSafeHwnd());
        EXPECT_TRUE(Host().GetDragTracker()->GetGuideWindows().empty());
        // Only one window at a time can be locked, so this call succeeds only if the drag has
        // given up its own lock. The test's lock is lifted again at once.
        EXPECT_TRUE(::LockWindowUpdate(g_pGallery->GetSafeHwnd())) << "the desktop was left locked";
        ::LockWindowUpdate(nullptr);
        ::ReleaseCapture();
        EXPECT_EQ(Describe(*g_pGallery), before);
        ::SetForegroundWindow(g_pGallery->GetSafeHwnd());
        PumpFor(200);
    }
    Host().m_bLayeredFeedback = TRUE;

    // A tab drag loses its capture the same way: the tab stays where it was.
    DragThrough(TabPoint(kFindResults), {{[] {
                                              // Three pixels to the side start a tab drag but
                                              // neither leave the row nor reach another tab.
                                              const POINT tab = TabPoint(kFindResults);
                                              return POINT{tab.x + 3, tab.y};
                                          },
                                          [&] {
                                              EXPECT_EQ(Group(kOutput)->GetDraggedPane(), Pane(kFindResults));
                                              steal();
                                              // Gives the loss of the capture time to be handled.
                                              // The last stop lies on Output's tab, where a drag
                                              // still alive would swap the two.
                                              PumpFor(50);
                                              EXPECT_EQ(Group(kOutput)->GetDraggedPane(), nullptr);
                                          }},
                                         {[] { return TabPoint(kOutput); }, nullptr}});
    ::ReleaseCapture();
    EXPECT_EQ(Group(kOutput)->GetPaneAt(0), Pane(kOutput));
    EXPECT_EQ(Group(kOutput)->GetPaneAt(1), Pane(kFindResults));
    ::DestroyWindow(hOther);
    ::SetForegroundWindow(g_pGallery->GetSafeHwnd());
    Host().ShowPane(Pane(kOutput), FALSE);
    PumpFor(200);
}

TEST_F(DockingTabs, ARightClickOnATabSelectsItsPaneAndHelpNamesThePaneUnderThePointer)
{
    Host().ShowPane(Pane(kOutput), FALSE);
    PumpFor(200);
    // Emptied so that the comparison below also proves there was exactly one request for this
    // click.
    g_rightClicks.clear();
    const POINT tab = TabPoint(kFindResults);
    bool done = false;
    std::thread input([&] {
        SendMouse(MOUSEEVENTF_MOVE, tab);
        ::Sleep(150);
        SendMouse(MOUSEEVENTF_RIGHTDOWN);
        ::Sleep(100);
        SendMouse(MOUSEEVENTF_RIGHTUP);
        ::Sleep(200);
        done = true;
    });
    PumpUntil(done);
    input.join();
    EXPECT_EQ(Group(kOutput)->GetSelectedPane(), Pane(kFindResults));
    // The event carries the address of the node's base class. That can differ from the group's own
    // address, so the cast to CDockingNode comes before the conversion to a number.
    EXPECT_EQ(g_rightClicks, (std::vector<LPARAM>{reinterpret_cast<LPARAM>(static_cast<CDockingNode*>(Group(kOutput)))}));

    // Find Results carries help id 7; Output none, so its pane id stands in.
    const auto helpAt = [](int id) {
        POINT pt = TabPoint(id);
        ::ScreenToClient(Group(id)->GetSafeHwnd(), &pt);
        return ::SendMessageW(Group(id)->GetSafeHwnd(), WM_HELPHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    };
    EXPECT_EQ(helpAt(kFindResults), 0x20000 + 7);
    EXPECT_EQ(helpAt(kOutput), 0x20000 + kOutput);
    Host().ShowPane(Pane(kOutput), FALSE);
    PumpFor(200);
}

TEST_F(DockingTabs, AMissingCursorFallsBackToTheSystems)
{
    // 9990 is no cursor of the toolkit or the application.
    EXPECT_EQ(LoadDockingCursor(9990, IDC_SIZEWE), ::LoadCursorW(nullptr, IDC_SIZEWE));
    EXPECT_EQ(LoadDockingCursor(9990, IDC_SIZENS), ::LoadCursorW(nullptr, IDC_SIZENS));
    EXPECT_EQ(LoadDockingCursor(9990, IDC_ARROW), ::LoadCursorW(nullptr, IDC_ARROW));
    // The toolkit's own splitter cursor is found when the resources carry it.
    const HCURSOR hSplit = LoadDockingCursor(9970, IDC_SIZEWE);
    EXPECT_NE(hSplit, nullptr);
    EXPECT_NE(hSplit, ::LoadCursorW(nullptr, IDC_SIZEWE));
}

TEST_F(DockingTabs, ARightToLeftFramePreviewsTheDockOnTheSideShown)
{
    // Hidden because the new frame opens in the same place, and the mouse input must reach only
    // that one.
    g_pGallery->ShowWindow(SW_HIDE);
    CDockingGalleryFrame* pMain = g_pGallery;
    CDockingGalleryFrame rtl;
    ASSERT_TRUE(rtl.CreateGallery(40, 40, 800, 600, 2, WS_EX_LAYOUTRTL));
    rtl.GetHost().m_bLayeredFeedback = TRUE;
    rtl.GetHost().m_bGuides = TRUE;
    rtl.DockSamplePanes();
    // From here PumpFor and GuidePiece work on the right-to-left frame. The groups are still
    // looked up with GroupOf and rtl, to make plain which frame is meant.
    g_pGallery = &rtl;
    ::SetForegroundWindow(rtl.GetSafeHwnd());
    PumpFor(300);

    RECT client{};
    rtl.GetClientRect(&client);
    POINT clientLeft{0, 0};
    POINT clientRight{client.right, 0};
    ::ClientToScreen(rtl.GetSafeHwnd(), &clientLeft);
    ::ClientToScreen(rtl.GetSafeHwnd(), &clientRight);
    // In a mirrored window client x 0 lies at the right. With a client area 780 wide that ends at
    // screen x 830, x 0 maps to 830 and x 780 to 50; minimum and maximum sort them into what the
    // eye sees.
    const int nVisualLeft = std::min(clientLeft.x, clientRight.x);
    const int nVisualRight = std::max(clientLeft.x, clientRight.x);
    // Folders sits at the layout's first side: on the right of the screen.
    EXPECT_EQ(ScreenRect(GroupOf(rtl, kFolders)->GetSafeHwnd()).right, nVisualRight);

    // A point on the group's caption, which drags the group itself where a tab would drag one
    // pane. With a caption 18 high it lies 11 pixels below the top edge.
    const auto captionOf = [&rtl](int id) {
        const RECT rc = ScreenRect(GroupOf(rtl, id)->GetSafeHwnd());
        return POINT{(rc.left + rc.right) / 2, rc.top + rtl.GetHost().GetDrawer()->m_nCaptionHeight / 2 + 2};
    };
    // The frame's left guide: Folders goes to the visual left of everything.
    CRect preview;
    // The stop over the view brings up the guides. The preview is read while the button is held,
    // since it belongs to the drag and has to be compared with the drop later.
    DragThrough(captionOf(kFolders),
                {{[&rtl] { return Centre(ScreenRect(rtl.GetView())); }, nullptr},
                 {[] { return GuidePiece(kGuideLeft, kGuideLeft); },
                  [&] {
                      preview = rtl.GetHost().GetDragTracker()->GetPreviewRect();
                      CaptureWindowToBmp(::GetDesktopWindow(), ResultPath(L"docking_tabs_rtl_preview.bmp"));
                  }}});
    EXPECT_EQ(preview.left, nVisualLeft) << "the preview lies on the left the pointer shows";
    // A preview on the proper side must also end before the middle of the client area, which rules
    // out one that merely spans the whole width.
    EXPECT_LT(preview.right, (nVisualLeft + nVisualRight) / 2);
    RECT docked = ScreenRect(GroupOf(rtl, kFolders)->GetSafeHwnd());
    EXPECT_EQ(docked.left, nVisualLeft) << "and the drop lands there";
    EXPECT_EQ(CRect(docked), preview);

    // The left piece of the guide over Properties: Folders goes visually
    // left of Properties, inside their split.
    const RECT target = ScreenRect(GroupOf(rtl, kProperties)->GetSafeHwnd());
    DragThrough(captionOf(kFolders),
                {{[&rtl] { return Centre(ScreenRect(GroupOf(rtl, kProperties)->GetSafeHwnd())); }, nullptr},
                 {[] { return GuidePiece(kGuideCentre, kGuideLeft); },
                  [&] { preview = rtl.GetHost().GetDragTracker()->GetPreviewRect(); }}});
    // The split keeps its place while Folders is still elsewhere: Folders
    // takes the left part of it and Properties moves right.
    EXPECT_EQ(preview.left, target.left) << "the preview lies on Properties' left";
    // Folders takes only a part of the room Properties had, so the preview has to end before the
    // old right edge.
    EXPECT_LT(preview.right, target.right);
    EXPECT_EQ(preview.top, target.top);
    docked = ScreenRect(GroupOf(rtl, kFolders)->GetSafeHwnd());
    const RECT properties = ScreenRect(GroupOf(rtl, kProperties)->GetSafeHwnd());
    EXPECT_EQ(docked.right + 4, properties.left) << "and the drop lands there";
    EXPECT_EQ(docked.top, properties.top);
    EXPECT_EQ(::GetCapture(), nullptr);

    // Pointed back before the frame goes, so that nothing pumps for a destroyed window.
    g_pGallery = pMain;
    rtl.DestroyWindow();
    g_pGallery->ShowWindow(SW_SHOW);
    ::SetForegroundWindow(g_pGallery->GetSafeHwnd());
    PumpFor(300);
}

// Every frame registers its groups as drop targets and initialises OLE
// through its host; both are given back when the frame goes, however often.
TEST(DockingTabsOle, FramesMadeAndDestroyedTwiceLeaveOleAndTheDropTargetsBalanced)
{
    // A second target to offer to OLE. Its refusal below proves that the group's window is
    // registered with OLE itself and not merely marked so in the group.
    class CDummyTarget : public COleDropTarget
    {
    };
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        auto* pGallery = new CDockingGalleryFrame;
        ASSERT_TRUE(pGallery->CreateGallery(40, 40, 800, 600));
        pGallery->DockSamplePanes();
        // Calls PumpGalleryFor directly, because this test is outside the fixture and has no
        // shared gallery.
        PumpGalleryFor(pGallery, 200);
        CKitDockingPaneTabbedContainer* pProperties = GroupOf(*pGallery, kProperties);
        ASSERT_NE(pProperties, nullptr);
        EXPECT_TRUE(pProperties->IsDropTargetRegistered());
        CDummyTarget other;
        EXPECT_EQ(::RegisterDragDrop(pProperties->GetSafeHwnd(), &other), DRAGDROP_E_ALREADYREGISTERED);
        // The group's window goes with its last pane; its registration first.
        pGallery->GetHost().DismissPane(pGallery->GetHost().LookupPaneById(kProperties));
        // Properties was alone in its group, so the group's window goes with it. The group object
        // is still there to be asked.
        EXPECT_EQ(pProperties->GetSafeHwnd(), nullptr);
        EXPECT_FALSE(pProperties->IsDropTargetRegistered());
        // Fetched while the frame is alive and checked between DestroyWindow and delete: the
        // window has to give back its registration, and the object is gone after the delete.
        // OleInitialize then returns S_OK only if no earlier initialisation on this thread is
        // still open; otherwise it would be S_FALSE.
        CKitDockingPaneTabbedContainer* pOutput = GroupOf(*pGallery, kOutput);
        pGallery->DestroyWindow();
        EXPECT_FALSE(pOutput->IsDropTargetRegistered());
        delete pGallery;
        // Nothing of OLE is left initialised on this thread.
        EXPECT_EQ(::OleInitialize(nullptr), S_OK);
        ::OleUninitialize();
    }
}

}  // namespace

// InitGoogleTest takes its own options out of the arguments, such as a filter for single tests.
// The exit code is nonzero if any test failed.
int wmain(int argc, wchar_t** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
