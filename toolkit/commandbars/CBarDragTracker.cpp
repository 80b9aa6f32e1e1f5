/*
 * Runs the modal mouse loops that drag a bar between dock sides and open space, or resize it.
 * StartDrag and StartResize record the starting rectangle and m_nMode, then hand over to
 * TrackLoop, which sends each mouse move to MoveTo or ResizeTo by that mode. During a drag
 * m_rcDrag is the rectangle offered to dock bars and m_rcFloat the one used for floating; both
 * shift with the pointer, whatever state the bar is in. Messages dispatched by the loop can
 * destroy the bar's window, so its handle is kept and tested before members are used again.
 */
#include "CBarDragTracker.h"

#include "CKitCommandBar.h"
#include "CKitCommandBars.h"
#include "CKitDialogBar.h"
#include "CKitDockBar.h"
#include "CPopupMouseTracker.h"
#include "core/ControlLayout.h"
#include "core/RectGeometry.h"
#include "window/CFrameWnd.h"

#include <algorithm>

using namespace kit::commandbars;

namespace
{

// Shares m_nMode with the resize hit codes. Those run from HTLEFT (10) to HTBOTTOMRIGHT (17), so 1
// cannot be mistaken for an edge.
constexpr int kDragMode = 1;
constexpr DWORD kMayFloat = 0x10;

BOOL MayDockAt(CKitCommandBar* pBar, int nSide)
{
    return (pBar->GetFlags() & (1u << nSide)) != 0;
}

// Holds the thread's popup tracker busy while a loop runs.
class CTrackerBusy
{
public:
    // A count rather than a flag, so that loops may nest; the destructor gives the lock back on
    // every way out of the scope, exceptions included.
    CTrackerBusy() : m_pTracker(CPopupMouseTracker::GetThreadTracker()) { ++m_pTracker->m_nLock; }
    ~CTrackerBusy() { --m_pTracker->m_nLock; }
    CTrackerBusy(const CTrackerBusy&) = delete;
    CTrackerBusy& operator=(const CTrackerBusy&) = delete;

private:
    CPopupMouseTracker* m_pTracker;
};

}  // namespace

void CBarDragTracker::StartDrag(CPoint ptScreen)
{
    if (!::IsWindow(m_pBar->m_hWnd) || m_pBar->GetCommandBars() == nullptr)
        return;
    m_nMode = kDragMode;
    const int nDockPosition = m_nDockPosition;
    const CRect rcDock = m_rcDock;
    const BOOL bWasFloating = m_pBar->GetPosition() == kBarFloating;
    m_pBar->GetWindowRect(&m_rcDrag);
    kit::EnsureRectContainsPoint(m_rcDrag, ptScreen.x, ptScreen.y);
    m_rcFloat = m_rcDrag;
    m_ptLast = ptScreen;
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
    const HWND hBar = m_pBar->m_hWnd;
    {
        CTrackerBusy busy;
        TrackLoop();
    }
    if (!::IsWindow(hBar))
        return;
    // MoveTo overwrites the dock place at each side it passes. A bar dragged from the top across
    // the left side and let go in the open therefore gets its top place back from the copies made
    // before the loop.
    if (m_pBar->GetPosition() == kBarFloating)
    {
        m_ptFloat = m_rcFloat.TopLeft();
        if (!bWasFloating)
        {
            // Where it was docked, so that it can go back there.
            m_nDockPosition = nDockPosition;
            m_rcDock = rcDock;
        }
    }
}

void CBarDragTracker::StartResize(int nHitCode, CPoint ptScreen)
{
    if (!::IsWindow(m_pBar->m_hWnd))
        return;
    m_nMode = nHitCode;
    m_ptLast = ptScreen;
    m_pBar->GetWindowRect(&m_rcFloat);
    const HWND hBar = m_pBar->m_hWnd;
    {
        CTrackerBusy busy;
        TrackLoop();
    }
    if (!::IsWindow(hBar))
        return;
    CRect rc;
    m_pBar->GetWindowRect(&rc);
    if (m_pBar->GetPosition() == kBarFloating)
        m_ptFloat = rc.TopLeft();
    m_pBar->m_nFloatingWidth = rc.Width();
}

void CBarDragTracker::FloatAtFloatRect(CPoint ptScreen)
{
    CKitCommandBars* pCommandBars = m_pBar->GetCommandBars();
    if (m_pBar->GetPosition() != kBarFloating && !pCommandBars->FloatCommandBar(m_pBar))
        return;
    const CSize size = m_pBar->CalcDynamicLayout(0, kLayoutHorz | kLayoutUseFloatingWidth | kLayoutCommit);
    m_rcFloat = CRect(m_rcFloat.TopLeft(), size);
    kit::EnsureRectContainsPoint(m_rcFloat, ptScreen.x, ptScreen.y);
    m_pBar->SetWindowPos(nullptr, m_rcFloat.left, m_rcFloat.top, m_rcFloat.Width(), m_rcFloat.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    pCommandBars->RelayoutFrame(FALSE);
}

void CBarDragTracker::MoveTo(CPoint ptScreen)
{
    CKitCommandBars* pCommandBars = m_pBar->GetCommandBars();
    const CSize offset = ptScreen - m_ptLast;
    // Both rectangles take the same step, so a bar pulled out of a dock bar floats where the drag
    // has carried it.
    m_rcDrag.OffsetRect(offset);
    m_rcFloat.OffsetRect(offset);
    m_ptLast = ptScreen;
    CKitDockBar* pCurrent = m_pBar->m_pDockBar;
    CKitDockBar* pTarget = pCommandBars->FindDockBarAtPoint(ptScreen, pCurrent);
    if (pTarget != nullptr && MayDockAt(m_pBar, pTarget->GetPosition()))
    {
        const BOOL bWasHorizontal = m_pBar->GetPosition() != kBarLeft && m_pBar->GetPosition() != kBarRight;
        // Width and height trade places: a 200 by 30 bar entering a vertical side with the pointer
        // at (50,300) gets the rectangle from (46,296) to (76,496). A floating bar counts as
        // horizontal.
        if (bWasHorizontal != pTarget->IsHorizontal())
        {
            // Turned round the pointer: the gripper stays under it.
            m_rcDrag = CRect(ptScreen.x - 4, ptScreen.y - 4, ptScreen.x - 4 + m_rcDrag.Height(),
                             ptScreen.y - 4 + m_rcDrag.Width());
        }
        const BOOL bMoved = pTarget != pCurrent;
        pCommandBars->DockCommandBar(m_pBar, &m_rcDrag, pTarget);
        m_nDockPosition = pTarget->GetPosition();
        // Client coordinates keep the place right when the frame moves; ToggleDocking turns them
        // back into screen coordinates.
        m_rcDock = m_rcDrag;
        pTarget->ScreenToClient(&m_rcDock);
        if (CFrameWnd* pFrame = pCommandBars->GetSiteFrame())
            pFrame->RecalcLayout(FALSE);
        // After a change of dock bar the drag goes on from where the layout really put the bar.
        // Within the same one m_rcDrag keeps following the pointer, so that small steps add up.
        if (bMoved)
            m_pBar->GetWindowRect(&m_rcDrag);
        return;
    }
    if ((m_pBar->GetFlags() & kMayFloat) != 0)
        FloatAtFloatRect(ptScreen);
}

void CBarDragTracker::ResizeDialogBarTo(CPoint ptScreen)
{
    // The grabbed edges follow the pointer's motion, so that a border
    // grabbed a few pixels inside does not jump to the pointer first.
    const CSize motion = ptScreen - m_ptLast;
    m_ptLast = ptScreen;
    CRect rc = m_rcFloat;
    if (m_nMode == HTLEFT || m_nMode == HTTOPLEFT || m_nMode == HTBOTTOMLEFT)
        rc.left += motion.cx;
    if (m_nMode == HTRIGHT || m_nMode == HTTOPRIGHT || m_nMode == HTBOTTOMRIGHT)
        rc.right += motion.cx;
    // The codes are consecutive: HTTOP to HTTOPRIGHT are 12 to 14, HTBOTTOM to HTBOTTOMRIGHT 15 to
    // 17, so each range takes an edge with its two corners.
    if (m_nMode >= HTTOP && m_nMode <= HTTOPRIGHT)
        rc.top += motion.cy;
    if (m_nMode >= HTBOTTOM && m_nMode <= HTBOTTOMRIGHT)
        rc.bottom += motion.cy;
    m_rcFloat = rc;
    CRect rcWindow;
    m_pBar->GetWindowRect(&rcWindow);
    if (rc.Size() == rcWindow.Size() || !IntersectsWorkArea(rc))
        return;
    static_cast<CKitDialogBar*>(m_pBar)->OnResizeTrack(rc, m_nMode);
}

BOOL CBarDragTracker::IntersectsWorkArea(const CRect& rc) const
{
    // GetMonitorInfoW needs cbSize to be set. Should it fail, the zeroed work area intersects
    // nothing and the answer is FALSE. The monitor is the one nearest the bar's present window,
    // not nearest rc.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(m_pBar->m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    CRect rcVisible;
    return rcVisible.IntersectRect(&rc, &monitor.rcWork);
}

void CBarDragTracker::ResizeTo(CPoint ptScreen)
{
    if (m_pBar->IsDialogBar())
    {
        ResizeDialogBarTo(ptScreen);
        return;
    }
    CRect rc = m_rcFloat;
    DWORD dwMode = kLayoutHorz | kLayoutCommit;
    int nLength = 0;
    switch (m_nMode)
    {
    case HTLEFT:
        rc.left = ptScreen.x;
        nLength = rc.Width();
        break;
    case HTRIGHT:
        rc.right = ptScreen.x;
        nLength = rc.Width();
        break;
    case HTTOP:
        rc.top = ptScreen.y;
        nLength = rc.Height();
        dwMode |= kLayoutLengthIsHeight;
        break;
    case HTBOTTOM:
        rc.bottom = ptScreen.y;
        nLength = rc.Height();
        dwMode |= kLayoutLengthIsHeight;
        break;
    default:
        return;
    }
    m_rcFloat = rc;
    // Dragging the left edge past the right one makes the length negative: with right at 300 and
    // the pointer at 340 it is -40, and 0 is asked for instead.
    const CSize size = m_pBar->CalcDynamicLayout(std::max(nLength, 0), dwMode);
    CRect rcWindow;
    m_pBar->GetWindowRect(&rcWindow);
    if (size == rcWindow.Size())
        return;
    // The new rectangle starts at the window's top-left corner, so for a left or top drag it is
    // shifted to hold the opposite edge still. A window from 100 to 300 laid out 160 wide becomes
    // 100 to 260, then 140 to 300.
    CRect rcNew(rcWindow.TopLeft(), size);
    if (m_nMode == HTLEFT)
        rcNew.OffsetRect(rcWindow.right - rcNew.right, 0);
    else if (m_nMode == HTTOP)
        rcNew.OffsetRect(0, rcWindow.bottom - rcNew.bottom);
    if (!IntersectsWorkArea(rcNew))
        return;
    m_pBar->SetWindowPos(nullptr, rcNew.left, rcNew.top, rcNew.Width(), rcNew.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
    m_pBar->Invalidate(FALSE);
}

BOOL CBarDragTracker::ToggleDocking()
{
    CKitCommandBars* pCommandBars = m_pBar->GetCommandBars();
    if (pCommandBars == nullptr)
        return FALSE;
    if (m_pBar->GetPosition() == kBarFloating)
    {
        CKitDockBar* pDockBar = pCommandBars->GetDockBar(m_nDockPosition);
        if ((m_pBar->GetFlags() & 0xF) == 0 || pDockBar == nullptr)
            return FALSE;
        CRect rc = m_rcDock;
        pDockBar->ClientToScreen(&rc);
        pCommandBars->DockCommandBar(m_pBar, &rc, pDockBar);
        pCommandBars->RelayoutFrame(FALSE);
    }
    else
    {
        if ((m_pBar->GetFlags() & kMayFloat) == 0 || !pCommandBars->GetSettings()->m_bDblClickFloat)
            return FALSE;
        CPoint ptCorner = m_ptFloat;
        if (ptCorner.x <= 0 || ptCorner.y <= 0)
        {
            CRect rcDock = m_rcDock;
            if (CKitDockBar* pDockBar = m_pBar->m_pDockBar)
                pDockBar->ClientToScreen(&rcDock);
            ptCorner = rcDock.TopLeft();
        }
        m_rcFloat = CRect(ptCorner, CSize(1, 1));
        FloatAtFloatRect(ptCorner);
    }
    pCommandBars->GetSettings()->m_bChanged = TRUE;
    return TRUE;
}

void CBarDragTracker::TrackLoop()
{
    const HWND hBar = m_pBar->m_hWnd;
    if (::GetCapture() != nullptr && ::GetCapture() != hBar)
        return;
    CKitCommandBars* pCommandBars = m_pBar->GetCommandBars();
    ::SetCapture(hBar);
    while (::GetCapture() == hBar)
    {
        MSG msg;
        // WM_QUIT comes out of any filtered peek too.
        BOOL bQuit = FALSE;
        // WM_PAINT normally comes only when the queue holds nothing else, so steady mouse moves
        // would leave windows unpainted. Removing it does not clear it: the dispatch lets the
        // window validate itself, which is what ends this inner loop.
        while (!bQuit && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
                bQuit = TRUE;
            else
                ::DispatchMessageW(&msg);
        }
        // The order matters: once the peek has taken WM_QUIT, GetMessageW could wait for a message
        // that never comes. Either way msg.wParam holds the exit code.
        if (bQuit || !::GetMessageW(&msg, nullptr, 0, 0))
        {
            // The application is quitting: its own loop must see it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        switch (msg.message)
        {
        // Messages that end the loop are not dispatched, so the bar's window does not see them.
        // Releasing the capture makes the loop's condition false.
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
            ::ReleaseCapture();
            break;
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                ::ReleaseCapture();
            break;
        case WM_MOUSEMOVE:
            if (CPoint(msg.pt) != m_ptLast)
            {
                if (m_nMode == kDragMode)
                    MoveTo(CPoint(msg.pt));
                else
                    ResizeTo(CPoint(msg.pt));
                break;
            }
            ::DispatchMessageW(&msg);
            break;
        default:
            ::DispatchMessageW(&msg);
            break;
        }
        // The tracker may have gone with the window, so no member is touched from here on.
        if (!::IsWindow(hBar))
            return;
        if (pCommandBars != nullptr)
            pCommandBars->FlushDelayedLayout();
    }
    if (::GetCapture() == hBar)
        ::ReleaseCapture();
    // Marked after Escape too, since the bar stays wherever it had got to.
    if (pCommandBars != nullptr)
        pCommandBars->GetSettings()->m_bChanged = TRUE;
}
