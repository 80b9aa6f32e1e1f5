/*
 * Runs a docking drag as one blocking call: BeginDrag records the node, InitFeedback prepares the
 * drawing surface, and TrackDrag pumps messages until a release or a cancel. Each accepted pointer
 * step goes through Move, which shifts the floating rectangle, looks for a target and redraws the
 * preview. m_pTarget, m_nSide and m_bTabShape carry the latest choice from Move to Drop, which
 * runs after EndFeedback has removed the feedback. A null m_pTarget means the node floats, if its
 * panes allow that.
 */
#include "CDockingDragTracker.h"

#include <algorithm>

#include "CDockingGuideWnd.h"
#include "CDockingHighlightWnd.h"
#include "CDockingHostWnd.h"
#include "CDockingPaneDrawer.h"
#include "CDockingPaneItem.h"
#include "CDockingSplitNode.h"
#include "CDrawTools.h"
#include "CKitDockingPaneMiniWnd.h"
#include "CKitDockingPaneTabbedContainer.h"
#include "DeviceContexts.h"
#include "core/RectGeometry.h"
#include "window/CDC.h"

using namespace kit::docking;

namespace {

// A move of 4 pixels on both axes is still a click; 5 on either axis starts the drag.
constexpr int kDragThreshold = 4;
constexpr int kOutlineWidth = 4;

// Returns a 4 pixel frame along the inside of the rectangle, which the caller must delete. A 100
// by 50 rectangle loses a 92 by 42 hole; one that is 8 pixels or less in either direction has no
// room for a hole and stays solid.
HRGN BuildFrameRegion(const CRect& rect)
{
    HRGN hOuter = ::CreateRectRgnIndirect(&rect);
    CRect inner = rect;
    inner.DeflateRect(kOutlineWidth, kOutlineWidth);
    if (inner.Width() > 0 && inner.Height() > 0)
    {
        HRGN hInner = ::CreateRectRgnIndirect(&inner);
        ::CombineRgn(hOuter, hOuter, hInner, RGN_DIFF);
        ::DeleteObject(hInner);
    }
    return hOuter;
}

// Collects every run of non-black pixels, row by row, into one region.
HRGN BuildRegionFromBitmap(HDC hDC, int cx, int cy)
{
    HRGN hRegion = ::CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < cy; ++y)
    {
        int x = 0;
        while (x < cx)
        {
            while (x < cx && (::GetPixel(hDC, x, y) & 0xFFFFFF) == 0)
                ++x;
            // The run is half open, as region edges are: in black, red, red, black it starts at 1
            // and ends at 3.
            const int start = x;
            while (x < cx && (::GetPixel(hDC, x, y) & 0xFFFFFF) != 0)
                ++x;
            if (x > start)
            {
                HRGN hRun = ::CreateRectRgn(start, y, x, y + 1);
                ::CombineRgn(hRegion, hRegion, hRun, RGN_OR);
                ::DeleteObject(hRun);
            }
        }
    }
    return hRegion;
}

// Rows alternate between 0x5555 and 0xAAAA, which gives a one pixel checkerboard. Rows of a
// monochrome bitmap are word aligned, so eight pixels still take a whole WORD. The brush keeps its
// own copy of the pattern, so the bitmap can go at once.
HBRUSH CreateHalftoneBrush()
{
    WORD pattern[8];
    for (int i = 0; i < 8; ++i)
        pattern[i] = static_cast<WORD>(0x5555 << (i & 1));
    HBITMAP hBitmap = ::CreateBitmap(8, 8, 1, 1, pattern);
    HBRUSH hBrush = ::CreatePatternBrush(hBitmap);
    ::DeleteObject(hBitmap);
    return hBrush;
}

}  // namespace

CDockingDragTracker::CDockingDragTracker(CDockingHostWnd* pHost)
    : m_pHost(pHost), m_pPreviewWnd(std::make_unique<CDockingHighlightWnd>()),
      m_pTabWnd(std::make_unique<CDockingHighlightWnd>())
{
    // If the function is not found the pointer stays null, and BeginDrag falls back to the
    // inverted outline.
    if (HMODULE hUser = ::GetModuleHandleW(L"USER32"))
        m_pSetLayered = reinterpret_cast<SetLayeredFn>(
            reinterpret_cast<void*>(::GetProcAddress(hUser, "SetLayeredWindowAttributes")));
}

CDockingDragTracker::~CDockingDragTracker()
{
    // A drag cut short by the host's end still gives the desktop back.
    if (m_hDesktopDC || m_bDesktopLocked)
        EndFeedback();
    if (m_pPreviewWnd->GetSafeHwnd())
        m_pPreviewWnd->DestroyWindow();
    if (m_pTabWnd->GetSafeHwnd())
        m_pTabWnd->DestroyWindow();
    DestroyGuides();
    for (auto& entry : m_regionCache)
        ::DeleteObject(entry.second);
    if (m_hHalftone)
        ::DeleteObject(m_hHalftone);
}

BOOL CDockingDragTracker::UsesStyle9Guides() const
{
    return m_pHost->m_bStyle9Guides;
}

// Empty when no drag is in progress, because m_pDragged is null then.
std::vector<CDockingNode*> CDockingDragTracker::DraggedPanes() const
{
    std::vector<CDockingNode*> panes;
    if (m_pDragged)
        m_pDragged->CollectNodesOfType(kNodePane, panes);
    return panes;
}

// Returns only when the drag is over. m_pDragged doubles as the busy flag, so a second call made
// from a message dispatched during the drag is ignored.
void CDockingDragTracker::BeginDrag(CDockingNode* pNode, int x, int y)
{
    if (!pNode || m_pDragged)
        return;
    m_rectFloating = pNode->GetScreenRect();
    kit::EnsureRectContainsPoint(m_rectFloating, x, y);
    m_ptLast = m_ptStart = CPoint(x, y);
    m_bStarted = FALSE;
    m_pDragged = pNode;
    m_pTarget = nullptr;
    m_bTabShape = m_bDrawnTabShape = FALSE;
    m_hDesktopDC = nullptr;
    m_bCanFloat = TRUE;
    m_bLayered = m_pHost->m_bLayeredFeedback && m_pSetLayered;
    // Guides are used only together with layered feedback; the outline mode finds sides by the
    // distance to an edge instead.
    m_bGuides = m_pHost->m_bGuides && m_bLayered;
    // A nonzero answer from NotifyAction is a refusal. One pane that refuses or carries
    // kPaneNoFloat keeps the whole node from floating.
    for (CDockingNode* pPaneNode : DraggedPanes())
    {
        CDockingPaneItem* pPane = AsPane(pPaneNode);
        if (m_pHost->NotifyAction(kActionFloating, pPane, nullptr, 0) || (pPane->GetEffectiveOptions() & kPaneNoFloat))
            m_bCanFloat = FALSE;
    }
    InitFeedback();
    TrackDrag();
    m_pDragged = nullptr;
    m_pTarget = nullptr;
}

void CDockingDragTracker::InitFeedback()
{
    m_rectLast.SetRectEmpty();
    m_bTabShape = m_bDrawnTabShape = FALSE;
    m_rectGuide.SetRectEmpty();
    m_pGuideTarget = m_pShownGuideTarget = nullptr;
    if (m_bLayered)
        return;
    // Pending paints are flushed before the lock, since windows cannot draw to the screen while it
    // holds and the outline would be inverted over stale content.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        ::DispatchMessageW(&msg);
    const HWND hDesktop = ::GetDesktopWindow();
    m_bDesktopLocked = ::LockWindowUpdate(hDesktop);
    // DCX_LOCKWINDOWUPDATE lets this DC draw despite the lock. It is asked for only when the lock
    // was obtained.
    m_hDesktopDC = ::GetDCEx(hDesktop, nullptr, DCX_WINDOW | DCX_CACHE | (m_bDesktopLocked ? DCX_LOCKWINDOWUPDATE : 0));
    if (!m_hHalftone)
        m_hHalftone = CreateHalftoneBrush();
}

void CDockingDragTracker::TrackDrag()
{
    CWnd* pSite = m_pDragged->GetSiteWindow();
    // InitFeedback may already hold the desktop lock and DC, so even this early way out has to
    // pass through EndFeedback.
    if (::GetCapture() || !pSite || !pSite->GetSafeHwnd())
    {
        EndFeedback();
        return;
    }
    const HWND hCapture = pSite->GetSafeHwnd();
    ::SetCapture(hCapture);
    CDockingHostWnd::CTrackingScope scope(m_pHost);
    BOOL bDrop = FALSE;
    // Losing the capture to another window ends the loop with bDrop still FALSE, which makes it a
    // cancel.
    while (::GetCapture() == hCapture)
    {
        MSG msg;
        // GetMessage has consumed the quit message, so it is posted again for the outer message
        // loop.
        if (!::GetMessageW(&msg, nullptr, 0, 0))
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (scope.StructureChanged())
            break;  // a pane went away under the drag: nothing may be dropped
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
        {
            if (msg.wParam == VK_ESCAPE)
                break;
            // Ctrl switches docking off in Move, so both its press and its release recompute the
            // target at the last point without any mouse movement. It also counts as starting the
            // drag, so a release of the mouse after it drops the node.
            if (msg.wParam == VK_CONTROL)
            {
                m_bStarted = TRUE;
                Move(m_ptLast.x, m_ptLast.y);
            }
            continue;
        }
        if (msg.message == WM_MOUSEMOVE)
        {
            const CPoint point = msg.pt;
            // The threshold applies only until the drag has started; going back near the start
            // point later is still a move.
            if (!m_bStarted && std::abs(point.x - m_ptStart.x) <= kDragThreshold &&
                std::abs(point.y - m_ptStart.y) <= kDragThreshold)
                continue;
            m_bStarted = TRUE;
            Move(point.x, point.y);
            continue;
        }
        if (msg.message == WM_LBUTTONUP)
        {
            bDrop = TRUE;
            break;
        }
        if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN)
            break;
        ::DispatchMessageW(&msg);
    }
    // The feedback goes first, so that the desktop is unlocked before Drop changes the layout.
    // EndFeedback leaves the target, side and tab flag untouched for Drop to read.
    EndFeedback();
    // A release before the threshold was passed is a plain click and moves nothing. The structure
    // is checked again because ending the feedback destroys windows, which runs further window
    // code.
    if (bDrop && m_bStarted && !scope.StructureChanged())
        Drop();
}

void CDockingDragTracker::Drop()
{
    // The panes are listed before the node moves, so the notifications do not depend on what the
    // move does to the dragged tree.
    const std::vector<CDockingNode*> panes = DraggedPanes();
    const auto notify = [&](int nAction) {
        for (CDockingNode* pPane : panes)
            m_pHost->NotifyAction(nAction, AsPane(pPane), nullptr, 0);
    };
    if (m_bTabShape && m_pTarget)
    {
        m_pHost->AttachNode(m_pDragged, m_pTarget);
        notify(kActionAttached);
        return;
    }
    if (m_pTarget)
    {
        CDockingNode* pNode = m_pDragged;
        // A floating frame's split docks as one group of all its panes.
        if (AsSplitNode(pNode))
            pNode = m_pHost->CloneForMove(pNode);
        if (!pNode)
            return;
        // m_nSide is the side seen on the screen, so it is mirrored here just as PreviewDockRect
        // does; the two must agree or the node would land away from its preview.
        m_pHost->InsertPaneAtSide(pNode, m_pHost->MirrorSide(m_nSide), m_pTarget);
        m_pHost->GetArrangement()->SyncHolders();
        notify(kActionDocked);
        return;
    }
    // Without a target a node that may not float stays where it was.
    if (!m_bCanFloat)
        return;
    // Keeps the top edge reachable: a top of -30 shifts the rectangle down by 30 and leaves its
    // size alone.
    if (m_rectFloating.top < 0)
        m_rectFloating.OffsetRect(0, -m_rectFloating.top);
    // A split that already has its own floating window only needs that window moved. Other nodes,
    // such as a single group taken out of a frame, go through FloatNode.
    if (CKitDockingPaneMiniWnd* pFloating = AsFloatingWindow(m_pDragged->GetParentNode()); pFloating && AsSplitNode(m_pDragged))
        pFloating->SetWindowPos(nullptr, m_rectFloating.left, m_rectFloating.top, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
        m_pHost->FloatNode(m_pDragged, m_rectFloating);
    notify(kActionFloated);
}

void CDockingDragTracker::Move(int x, int y)
{
    CRect moved = m_rectFloating;
    moved.OffsetRect(x - m_ptLast.x, y - m_ptLast.y);
    const CRect work = GetWorkArea(m_rectFloating);
    // The step is taken only if the rectangle would still overlap the work area found for its
    // current position.
    if (CRect().IntersectRect(&moved, &work))
        m_rectFloating = moved;
    // The choice is rebuilt from nothing on each move, so an old target cannot survive the pointer
    // leaving it or Ctrl being pressed.
    m_pTarget = nullptr;
    m_bTabShape = FALSE;
    m_rectGuide.SetRectEmpty();
    m_pGuideTarget = nullptr;
    // GetKeyState sets the top bit while the key is down, which makes the result negative; zero or
    // more means Ctrl is up.
    if (::GetKeyState(VK_CONTROL) >= 0)
        FindTarget(x, y);
    m_ptLast = CPoint(x, y);
    if (m_bGuides)
    {
        // This may replace the guide windows, so it has to come before the hit test that walks
        // m_guides.
        UpdateGuides();
        CDockingGuideWnd* pAnswered = nullptr;
        int nPiece = 0;
        for (const auto& pGuide : m_guides)
            if ((nPiece = pGuide->HitTest(CPoint(x, y))) != 0)
            {
                pAnswered = pGuide.get();
                break;
            }
        BOOL bAccepted = FALSE;
        if (pAnswered)
        {
            // The centre guide speaks for the node under the pointer, the four edge guides for the
            // top container.
            CDockingNode* pTarget = (pAnswered->GetFlags() & kGuideCentre) ? m_pGuideTarget : m_pHost->GetTopContainer();
            CRect preview = (pAnswered->GetFlags() & kGuideCentre) ? m_rectGuide : (pTarget ? pTarget->GetScreenRect() : CRect());
            if (pTarget)
            {
                m_pTarget = pTarget;
                if (nPiece == kGuideTab)
                {
                    m_bTabShape = TRUE;
                    bAccepted = CanAttachTo(pTarget);
                }
                else
                {
                    m_nSide = nPiece == kGuideLeft ? kSideLeft : nPiece == kGuideRight ? kSideRight
                                                              : nPiece == kGuideTop    ? kSideTop
                                                                                       : kSideBottom;
                    bAccepted = CanDockAt(pTarget, m_nSide);
                    if (bAccepted)
                        PreviewDockRect(&preview, m_nSide, pTarget);
                }
                m_rectPreview = preview;
            }
            // A refused piece clears the target, so the preview falls back to the floating
            // rectangle and a release there does not dock.
            if (!bAccepted)
            {
                m_pTarget = nullptr;
                m_bTabShape = FALSE;
            }
        }
        for (const auto& pGuide : m_guides)
        {
            const int nHighlight = pGuide.get() == pAnswered && bAccepted ? nPiece : 0;
            // Only guides whose highlight changed are repainted.
            if (pGuide->m_nHighlighted != nHighlight)
            {
                pGuide->m_nHighlighted = nHighlight;
                pGuide->Invalidate(FALSE);
            }
        }
    }
    DrawFeedback(FALSE);
}

// Groups are tried first, then the client node, then the top container. In guide mode this only
// picks where the guides appear, except over a group's drop area, which selects the tab shape at
// once.
void CDockingDragTracker::FindTarget(int x, int y)
{
    const CPoint point(x, y);
    for (const HolderRecord& record : m_pHost->GetArrangement()->GetHolderList())
    {
        CKitDockingPaneTabbedContainer* pContainer = AsTabbedContainer(record.pPane->GetParentNode());
        if (!pContainer || !AsSplitNode(pContainer->GetParentNode()) || !pContainer->GetSafeHwnd() ||
            !pContainer->IsWindowVisible())
            continue;
        const CRect whole = pContainer->GetScreenRect();
        m_rectPreview = whole;
        CRect rect = whole;
        // A pane torn off a group it holds alone would leave that group empty.
        if (m_pDragged->ContainsNode(pContainer) ||
            (pContainer->GetPaneCount() == 1 && pContainer->GetPaneAt(0) == m_pDragged))
            continue;
        if (pContainer->IsInDropArea(&rect, x, y))
        {
            if (CanAttachTo(pContainer))
            {
                m_pTarget = pContainer;
                m_bTabShape = TRUE;
                return;
            }
            // IsInDropArea is handed the address of rect, so the full rectangle is put back before
            // the sides are tested.
            rect = whole;
        }
        if (m_bGuides)
        {
            if (rect.PtInRect(point))
            {
                m_pGuideTarget = pContainer;
                m_rectGuide = whole;
                return;
            }
        }
        else if (TestDockSide(rect, x, y, pContainer, TRUE))
        {
            return;
        }
    }
    CDockingNode* pClient = m_pHost->GetClientNode();
    CDockingNode* pTop = m_pHost->GetTopContainer();
    if (!m_bGuides)
    {
        // The client is tested along the inside of its edges, the top container in a band around
        // its outside.
        if (pClient && TestDockSide(pClient->GetScreenRect(), x, y, pClient, TRUE))
            return;
        if (pTop)
            TestDockSide(pTop->GetScreenRect(), x, y, pTop, FALSE);
        return;
    }
    if (!m_rectGuide.IsRectEmpty())
        return;
    if (pClient && !pClient->IsEmptyNode() && pClient->GetScreenRect().PtInRect(point))
    {
        m_rectGuide = pClient->GetScreenRect();
        m_pGuideTarget = pClient;
    }
    else if (pTop && pTop->GetScreenRect().PtInRect(point))
    {
        // m_pGuideTarget stays null here, so UpdateGuides shows the edge guides without a centre
        // one.
        m_rectGuide = pTop->GetScreenRect();
    }
}

// Picks the nearest edge within 20 pixels and, if the frame agrees, makes it the target. Inside a
// rectangle from (0, 0) to (400, 300), the point (390, 150) is 10 from the right edge and docks
// right; at (200, 150) no edge is near enough.
BOOL CDockingDragTracker::TestDockSide(CRect rect, int x, int y, CDockingNode* pCandidate, BOOL bInside)
{
    int nLimit = 20;
    double scale = 1.0;
    // A node that cannot float should find a side anywhere inside, so the limit is lifted and
    // horizontal distances are scaled to split the rectangle along its diagonals. At 400 by 200
    // the scale is 0.5: the point (60, 40) is 30 from the left and 40 from the top, so left wins.
    if (bInside && !m_bCanFloat)
    {
        nLimit = 32000;
        if (rect.Width() > 1 && rect.Height() > 1)
            scale = static_cast<double>(rect.Height()) / rect.Width();
    }
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return FALSE;
    const CPoint point(x, y);
    if (bInside ? !rect.PtInRect(point) : (!CRect(rect.left - 20, rect.top - 20, rect.right + 20, rect.bottom + 20).PtInRect(point) || rect.PtInRect(point)))
        return FALSE;
    struct Edge
    {
        int nSide;
        double distance;
        BOOL bInner;
    };
    // bInner tells on which side of the edge the pointer lies. For the outside test an edge counts
    // only when the pointer is beyond it.
    const Edge edges[] = {
        {kSideTop, static_cast<double>(std::abs(y - rect.top)), y >= rect.top},
        {kSideBottom, static_cast<double>(std::abs(rect.bottom - y)), y < rect.bottom},
        {kSideLeft, std::abs(x - rect.left) * scale, x >= rect.left},
        {kSideRight, std::abs(rect.right - x) * scale, x < rect.right},
    };
    double best = nLimit;
    int nSide = -1;
    // The comparison is strict, so a distance of exactly 20 is too far, and a tie goes to the
    // earlier entry: 5 pixels from both top and left gives top.
    for (const Edge& edge : edges)
        if (edge.distance < best && edge.bInner == bInside)
        {
            best = edge.distance;
            nSide = edge.nSide;
        }
    // Only the nearest side is offered to the frame; a refusal does not move on to the next
    // nearest.
    if (nSide < 0 || !CanDockAt(pCandidate, nSide))
        return FALSE;
    m_pTarget = pCandidate;
    m_nSide = nSide;
    PreviewDockRect(&m_rectPreview, nSide, pCandidate);
    return TRUE;
}

void CDockingDragTracker::PreviewDockRect(CRect* pRect, int nScreenSide, CDockingNode* pTarget)
{
    // Sides here are seen on the screen; the layout of a right-to-left frame
    // counts them mirrored, so the preview asks for the side the drop takes.
    m_pHost->ComputeDockRect(pRect, m_pDragged, m_pHost->MirrorSide(nScreenSide), pTarget);
    pRect->NormalizeRect();
}

// One refusing pane rules the place out for the whole node.
BOOL CDockingDragTracker::CanDockAt(CDockingNode* pNode, int nSide)
{
    for (CDockingNode* pPane : DraggedPanes())
        if (m_pHost->NotifyAction(kActionDocking, AsPane(pPane), pNode, nSide))
            return FALSE;
    return TRUE;
}

BOOL CDockingDragTracker::CanAttachTo(CDockingNode* pNode)
{
    for (CDockingNode* pPane : DraggedPanes())
        if (m_pHost->NotifyAction(kActionAttaching, AsPane(pPane), pNode, 0))
            return FALSE;
    return TRUE;
}

void CDockingDragTracker::DestroyGuides()
{
    for (auto& pGuide : m_guides)
        if (pGuide->GetSafeHwnd())
            pGuide->DestroyWindow();
    m_guides.clear();
}

void CDockingDragTracker::UpdateGuides()
{
    // The rectangle is empty when the pointer is over no candidate, when Ctrl is held, or when a
    // tab drop area has already given a target.
    if (m_rectGuide.IsRectEmpty())
    {
        m_pShownGuideTarget = nullptr;
        m_bGuidesShown = FALSE;
        DestroyGuides();
        return;
    }
    const CSize size = CDockingGuideWnd::GetGuideSize(kGuideCentre, UsesStyle9Guides());
    const CPoint centre = m_rectGuide.CenterPoint();
    const CRect rectCentre(CPoint(centre.x - size.cx / 2, centre.y - size.cy / 2), size);
    // The guides are rebuilt only when the target changes. Null is a valid target here, so
    // m_bGuidesShown is needed to tell guides shown without a centre from none shown yet.
    if (m_bGuidesShown && m_pGuideTarget == m_pShownGuideTarget)
        return;
    DestroyGuides();
    if (CDockingNode* pTarget = m_pGuideTarget)
    {
        // Each piece is included only if its place is allowed, so the frame is asked before the
        // guide appears and again when the pointer is over the piece.
        int nFlags = kGuideCentre;
        nFlags |= CanDockAt(pTarget, kSideLeft) ? kGuideLeft : 0;
        nFlags |= CanDockAt(pTarget, kSideRight) ? kGuideRight : 0;
        nFlags |= CanDockAt(pTarget, kSideBottom) ? kGuideBottom : 0;
        nFlags |= CanDockAt(pTarget, kSideTop) ? kGuideTop : 0;
        if (pTarget != m_pHost->GetClientNode() && CanAttachTo(pTarget))
            nFlags |= kGuideTab;
        CreateGuideWindow(rectCentre, nFlags);
    }
    if (CDockingNode* pTop = m_pHost->GetTopContainer())
    {
        // Edge guides sit 16 pixels inside the top container, centred along their edge. For a
        // container from 0 to 1000 across, a top guide 30 wide starts at 485.
        const CRect top = pTop->GetScreenRect();
        const BOOL bStyle9 = UsesStyle9Guides();
        const CSize vertical = CDockingGuideWnd::GetGuideSize(kGuideTop, bStyle9);
        const CSize horizontal = CDockingGuideWnd::GetGuideSize(kGuideLeft, bStyle9);
        const int cx = (top.left + top.right) / 2;
        const int cy = (top.top + top.bottom) / 2;
        if (CanDockAt(pTop, kSideTop))
            CreateGuideWindow(CRect(CPoint(cx - vertical.cx / 2, top.top + 16), vertical), kGuideTop);
        if (CanDockAt(pTop, kSideLeft))
            CreateGuideWindow(CRect(CPoint(top.left + 16, cy - horizontal.cy / 2), horizontal), kGuideLeft);
        if (CanDockAt(pTop, kSideBottom))
            CreateGuideWindow(CRect(CPoint(cx - vertical.cx / 2, top.bottom - 16 - vertical.cy), vertical), kGuideBottom);
        if (CanDockAt(pTop, kSideRight))
            CreateGuideWindow(CRect(CPoint(top.right - 16 - horizontal.cx, cy - horizontal.cy / 2), horizontal), kGuideRight);
    }
    m_pShownGuideTarget = m_pGuideTarget;
    m_bGuidesShown = TRUE;
}

void CDockingDragTracker::CreateGuideWindow(const CRect& rect, int nFlags)
{
    // kGuideCentre alone means that every piece was refused, so there is nothing to show.
    if (nFlags == 0 || nFlags == kGuideCentre)
        return;
    auto pGuide = std::make_unique<CDockingGuideWnd>(this, nFlags);
    const LPCTSTR pszClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
    CWnd* pOwner = m_pHost->GetSiteFrame();
    if (!pGuide->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, pszClass, L"", WS_POPUP, rect, pOwner, 0))
        return;
    // Reading the shape pixel by pixel is slow, so each combination of flags is scanned once per
    // drag.
    auto it = m_regionCache.find(nFlags);
    if (it == m_regionCache.end())
    {
        CWindowDC screen(nullptr);
        CBitmap bitmap;
        bitmap.Attach(::CreateCompatibleBitmap(screen.GetSafeHdc(), rect.Width(), rect.Height()));
        CBitmapDC dc(screen.GetSafeHdc(), static_cast<HBITMAP>(bitmap.GetSafeHandle()));
        const CRect local(0, 0, rect.Width(), rect.Height());
        // Black marks what is cut away: pixels that DrawGuide leaves black fall outside the
        // window's region.
        dc.FillSolidRect(&local, RGB(0, 0, 0));
        pGuide->DrawGuide(&dc);
        it = m_regionCache.emplace(nFlags, BuildRegionFromBitmap(dc.GetSafeHdc(), rect.Width(), rect.Height())).first;
    }
    // SetWindowRgn takes over the handle it is given, so the window gets a copy and the cached
    // region stays valid for the next one.
    HRGN hCopy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(hCopy, it->second, nullptr, RGN_COPY);
    ::SetWindowRgn(pGuide->GetSafeHwnd(), hCopy, FALSE);
    ::SetWindowPos(pGuide->GetSafeHwnd(), HWND_TOPMOST, rect.left, rect.top, rect.Width(), rect.Height(),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_guides.push_back(std::move(pGuide));
}

// Does nothing if the window already exists. m_pSetLayered can be called unchecked because
// BeginDrag sets m_bLayered only when it was found.
void CDockingDragTracker::CreateLayeredWindow(CDockingHighlightWnd& wnd, const CRect& rect)
{
    if (wnd.GetSafeHwnd())
        return;
    const LPCTSTR pszClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
    if (!wnd.CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, pszClass, L"", WS_POPUP, rect,
                      m_pHost->GetSiteFrame(), 0))
        return;
    // An alpha of 100 out of 255 shows the window at about 39 percent.
    m_pSetLayered(wnd.GetSafeHwnd(), 0, 100, LWA_ALPHA);
}

HRGN CDockingDragTracker::BuildOutlineRegion(const CRect& rect, BOOL bTab) const
{
    // An empty region lets DrawFeedback combine old and new outlines the same way for the first
    // drawing and for the erase.
    if (rect.IsRectEmpty())
        return ::CreateRectRgn(0, 0, 0, 0);
    if (!bTab)
        return BuildFrameRegion(rect);
    // For a rectangle from (0, 0) to (200, 100) the band is 20: the body ends at 80 and the tab
    // runs from (5, 76) to (55, 100), overlapping the body's lower frame by its 4 pixels.
    const int nBand = std::min(rect.Height() / 2, 20);
    const CRect body(rect.left, rect.top, rect.right, rect.bottom - nBand);
    const CRect tab(rect.left + 5, rect.bottom - nBand - kOutlineWidth, std::min<LONG>(rect.left + 55, rect.right),
                    rect.bottom);
    HRGN hBody = BuildFrameRegion(body);
    HRGN hTab = BuildFrameRegion(tab);
    // The edge body and tab share opens so that they read as one outline; it
    // opens short of its ends, which stay closed as the tab's sides.
    HRGN hShared = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(hShared, hBody, hTab, RGN_AND);
    CRect shared;
    ::GetRgnBox(hShared, &shared);
    ::CombineRgn(hBody, hBody, hTab, RGN_OR);
    // In that example the shared strip spans 5 to 55 and shrinks to 9 to 51. It lies wholly inside
    // the union, so XOR cuts it out.
    shared.DeflateRect(kOutlineWidth, 0);
    if (!shared.IsRectEmpty())
    {
        ::SetRectRgn(hShared, shared.left, shared.top, shared.right, shared.bottom);
        ::CombineRgn(hBody, hBody, hShared, RGN_XOR);
    }
    ::DeleteObject(hShared);
    ::DeleteObject(hTab);
    return hBody;
}

void CDockingDragTracker::DrawFeedback(BOOL bErase)
{
    CRect rect = m_pTarget ? m_rectPreview : m_rectFloating;
    // With neither a target nor leave to float, the empty rectangle hides the preview.
    if (!m_pTarget && !m_bCanFloat)
        rect.SetRectEmpty();
    if (bErase)
        rect.SetRectEmpty();
    if (m_bLayered)
    {
        if (m_bTabShape != m_bDrawnTabShape && !m_bTabShape && m_pTabWnd->GetSafeHwnd())
            m_pTabWnd->DestroyWindow();
        if (m_bTabShape && !rect.IsRectEmpty())
        {
            // The tab is at most 20 high and 50 wide and is cut out of the preview. For (0, 0) to
            // (300, 200) with tabs at the bottom, it covers (5, 180) to (55, 200) and the body
            // ends at 180.
            const int nBand = std::min(rect.Height() / 2, 20);
            const int nWidth = std::min(rect.Width() - 5, 50);
            auto* pContainer = AsTabbedContainer(m_pTarget);
            const BOOL bTop = pContainer && m_pHost->GetDrawer()->m_pPaneTabDrawer &&
                              m_pHost->GetDrawer()->m_pPaneTabDrawer->GetPosition() == 0;
            CRect band;
            if (bTop)
            {
                // Tabs at the top start below the caption, if the group has one, and the body then
                // starts below the tab.
                const int nTop = rect.top + (pContainer->HasCaption() ? m_pHost->GetDrawer()->m_nCaptionHeight + 3 : 0);
                band = CRect(rect.left + 5, nTop, rect.left + 5 + nWidth, nTop + nBand);
                rect.top = band.bottom;
            }
            else
            {
                band = CRect(rect.left + 5, rect.bottom - nBand, rect.left + 5 + nWidth, rect.bottom);
                rect.bottom = band.top;
            }
            CreateLayeredWindow(*m_pTabWnd, band);
            m_pTabWnd->SetWindowPos(nullptr, band.left, band.top, band.Width(), band.Height(),
                                    SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
        }
        m_bDrawnTabShape = m_bTabShape;
        if (rect.IsRectEmpty())
        {
            if (m_pPreviewWnd->GetSafeHwnd())
                m_pPreviewWnd->ShowWindow(SW_HIDE);
        }
        else
        {
            CRect current;
            if (m_pPreviewWnd->GetSafeHwnd())
            {
                m_pPreviewWnd->GetWindowRect(&current);
                // A change of size recreates the preview window; a plain move reuses it.
                if (current.Size() != rect.Size())
                    m_pPreviewWnd->DestroyWindow();
            }
            CreateLayeredWindow(*m_pPreviewWnd, rect);
            m_pPreviewWnd->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                        SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
        }
        m_rectLast = rect;
        return;
    }
    if (!m_hDesktopDC)
        return;
    // Inverting a pixel twice restores it, so only the pixels in which the old and new outlines
    // differ are inverted. Those in both stay as drawn, which avoids flicker, and an empty new
    // outline erases the old one.
    HRGN hNew = BuildOutlineRegion(rect, m_bTabShape);
    HRGN hOld = BuildOutlineRegion(m_rectLast, m_bDrawnTabShape);
    ::CombineRgn(hNew, hNew, hOld, RGN_XOR);
    ::SelectClipRgn(m_hDesktopDC, hNew);
    CRect box;
    ::GetClipBox(m_hDesktopDC, &box);
    const HGDIOBJ hOldBrush = ::SelectObject(m_hDesktopDC, m_hHalftone);
    ::PatBlt(m_hDesktopDC, box.left, box.top, box.Width(), box.Height(), PATINVERT);
    ::SelectObject(m_hDesktopDC, hOldBrush);
    ::SelectClipRgn(m_hDesktopDC, nullptr);
    ::DeleteObject(hNew);
    ::DeleteObject(hOld);
    // The rectangle and shape must be recorded exactly as drawn, or the next XOR would leave
    // traces on the desktop.
    m_rectLast = rect;
    m_bDrawnTabShape = m_bTabShape;
}

// May be called again after it has finished: each resource is checked before its release and
// cleared or destroyed afterwards.
void CDockingDragTracker::EndFeedback()
{
    if (m_pDragged)
        if (CWnd* pSite = m_pDragged->GetSiteWindow(); pSite && pSite->GetSafeHwnd() && ::GetCapture() == pSite->GetSafeHwnd())
            ::ReleaseCapture();
    if (!m_bLayered || m_hDesktopDC || m_bDesktopLocked)
    {
        // The outline is erased while the lock still holds; once windows can repaint, inverting
        // the old pixels would no longer restore them.
        if (m_hDesktopDC)
            DrawFeedback(TRUE);
        if (m_bDesktopLocked)
            ::LockWindowUpdate(nullptr);
        m_bDesktopLocked = FALSE;
        if (m_hDesktopDC)
            ::ReleaseDC(::GetDesktopWindow(), m_hDesktopDC);
        m_hDesktopDC = nullptr;
    }
    if (m_pPreviewWnd->GetSafeHwnd())
        m_pPreviewWnd->DestroyWindow();
    if (m_pTabWnd->GetSafeHwnd())
        m_pTabWnd->DestroyWindow();
    DestroyGuides();
    m_bGuidesShown = FALSE;
    // The cached shapes last for one drag; the windows received copies, so deleting these does not
    // affect them.
    for (auto& entry : m_regionCache)
        ::DeleteObject(entry.second);
    m_regionCache.clear();
}
