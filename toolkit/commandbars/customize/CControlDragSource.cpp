/*
 * Drags a control between command bars with a modal message loop under mouse capture. Bars
 * register as targets; DoDragDrop reads the input, OnMouseMove tells the bars of enter, over and
 * leave, and a release over an accepting bar ends in OnCustomizeDrop. m_pTarget is the bar that
 * accepted the last enter, or null, and both the cursor and the drop depend on it. A set
 * m_hWndCapture marks a drag in progress.
 */
#include "CControlDragSource.h"

#include "CKitCommandBars.h"
#include "CToolkitResources.h"
#include "ResourceIds.h"

#include <algorithm>

namespace
{
// How long the loop waits for input before it looks at the capture again.
constexpr DWORD kIdleWaitMs = 100;

// Works on its own copy of the point, so the caller's stays in screen coordinates.
CPoint ToClient(CKitCommandBar* pBar, CPoint ptScreen)
{
    ::ScreenToClient(pBar->m_hWnd, &ptScreen);
    return ptScreen;
}
}  // namespace

CControlDragSource::CControlDragSource(CKitCommandBars* pCommandBars) : m_pCommandBars(pCommandBars)
{
    CToolkitResources* pResources = GetToolkitResources();
    m_hCopyCursor = pResources->LoadCursor(IDC_KIT_DRAG_COPY);
    m_hMoveCursor = pResources->LoadCursor(IDC_KIT_DRAG_MOVE);
    m_hNoDropCursor = pResources->LoadCursor(IDC_KIT_DRAG_NODROP);
}

CControlDragSource::~CControlDragSource() = default;

void CControlDragSource::AddTarget(CKitCommandBar* pBar)
{
    // The list holds plain pointers that HitTarget follows, so a bar must be removed before it is
    // destroyed. Order counts too: of two overlapping bars, the one added later is hit.
    if (pBar != nullptr)
        m_targets.push_back(pBar);
}

void CControlDragSource::RemoveTarget(CKitCommandBar* pBar)
{
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), pBar), m_targets.end());
    // Keeps a running drag from calling a bar that has gone; it gets no leave call.
    if (m_pTarget == pBar)
        m_pTarget = nullptr;
}

CKitCommandBar* CControlDragSource::HitTarget(CPoint ptScreen) const
{
    // The last registered lies above the earlier ones (popups over bars).
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it)
    {
        CKitCommandBar* pBar = *it;
        // Hidden bars may stay registered; they are just passed over.
        if (!::IsWindow(pBar->m_hWnd) || !::IsWindowVisible(pBar->m_hWnd))
            continue;
        CRect rc;
        ::GetWindowRect(pBar->m_hWnd, &rc);
        if (rc.PtInRect(ptScreen))
            return pBar;
    }
    return nullptr;
}

void CControlDragSource::UpdateCursor()
{
    // The cursors may be null if loading failed; the arrow then takes their place.
    HCURSOR hCursor = m_pTarget == nullptr ? m_hNoDropCursor : (IsCopying() ? m_hCopyCursor : m_hMoveCursor);
    ::SetCursor(hCursor != nullptr ? hCursor : ::LoadCursorW(nullptr, IDC_ARROW));
}

void CControlDragSource::OnMouseMove(CPoint ptScreen, WPARAM wParam)
{
    if (!m_bMoved)
    {
        // The control's own bar closes its popups and lets go of its hot control.
        m_bMoved = TRUE;
        // Sent once per drag, whether or not that bar is a registered target.
        if (CKitCommandBar* pParent = m_pControl->GetParent(); pParent != nullptr && ::IsWindow(pParent->m_hWnd))
            m_pControl->OnCustomizeDragOver(m_pControl, ToClient(pParent, ptScreen));
    }
    // The state in the mouse message replaces what the key messages set before.
    m_bCopy = (wParam & MK_CONTROL) != 0;
    CKitCommandBar* pHit = HitTarget(ptScreen);
    if (m_pTarget != nullptr && pHit == m_pTarget)
    {
        m_pTarget->OnCustomizeDragOver(m_pControl, ToClient(m_pTarget, ptScreen));
    }
    else
    {
        if (m_pTarget != nullptr)
            m_pTarget->OnCustomizeDragLeave();
        // Cleared before the new bar is asked. If it refuses, the target stays null and the next
        // move over it asks again.
        m_pTarget = nullptr;
        if (pHit != nullptr && pHit->OnCustomizeDragEnter(m_pControl, ToClient(pHit, ptScreen)))
            m_pTarget = pHit;
    }
    UpdateCursor();
}

int CControlDragSource::DoDragDrop(CKitControl* pControl, BOOL bCopyOnly)
{
    // Turns away a second drag started from a handler while this one runs.
    if (pControl == nullptr || m_hWndCapture != nullptr)
        return kDropCancelled;
    CWnd* pOwner = m_pOwner != nullptr ? m_pOwner : m_pCommandBars->GetSite();
    if (pOwner == nullptr || !::IsWindow(pOwner->m_hWnd))
        return kDropCancelled;

    // The control may be removed from its bar by a drop on that bar.
    pControl->InternalAddRef();
    m_pControl = pControl;
    m_bCopy = FALSE;
    m_bCopyOnly = bCopyOnly;
    m_bMoved = FALSE;
    m_pTarget = nullptr;
    // Where the press was, not where the pointer is by now: queued input may
    // already have moved it.
    const DWORD dwPressPos = ::GetMessagePos();
    // The halves are signed: left of the primary monitor 0xFFF6 must become -10, not 65526.
    m_ptStart = CPoint(static_cast<short>(LOWORD(dwPressPos)), static_cast<short>(HIWORD(dwPressPos)));
    m_hWndCapture = pOwner->m_hWnd;
    ::SetCapture(m_hWndCapture);
    UpdateCursor();

    int nResult = kDropCancelled;
    BOOL bDrop = FALSE;
    CPoint ptDrop = m_ptStart;
    BOOL bEnd = FALSE;
    // Also ends when another window takes the capture. The result then stands as it was: cancelled
    // before the first move, kDropNowhere after it.
    while (!bEnd && ::GetCapture() == m_hWndCapture)
    {
        MSG msg;
        // Bars under the pointer repaint their marks before the next input.
        while (::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            ::DispatchMessageW(&msg);
        // With no message waiting, the loop sleeps until input comes or the time is up, then tests
        // the capture again.
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kIdleWaitMs, QS_ALLINPUT);
            continue;
        }
        switch (msg.message)
        {
        // Posted again because this loop has taken the message that the outer loop needs in order
        // to end.
        case WM_QUIT:
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            nResult = kDropCancelled;
            bEnd = TRUE;
            break;
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
            {
                nResult = kDropCancelled;
                bEnd = TRUE;
            }
            else if (msg.wParam == VK_CONTROL)
            {
                // Switches the cursor at once, without waiting for the pointer to move.
                m_bCopy = TRUE;
                UpdateCursor();
            }
            break;
        case WM_KEYUP:
            if (msg.wParam == VK_CONTROL)
            {
                m_bCopy = FALSE;
                UpdateCursor();
            }
            break;
        case WM_MOUSEMOVE:
            // msg.pt is in screen coordinates whichever window the message is for, as HitTarget
            // expects.
            ptDrop = CPoint(msg.pt);
            OnMouseMove(ptDrop, msg.wParam);
            nResult = kDropNowhere;
            // The button came up without its message arriving here, so this move counts as the
            // release; the target has just been updated for the same point.
            if ((msg.wParam & MK_LBUTTON) == 0)
                bDrop = bEnd = TRUE;
            break;
        case WM_LBUTTONUP:
            ptDrop = CPoint(msg.pt);
            bDrop = bEnd = TRUE;
            break;
        case WM_RBUTTONDOWN:
            nResult = kDropCancelled;
            bEnd = TRUE;
            break;
        default:
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            break;
        }
    }

    // A press released without a move drops nothing and stays cancelled. The window is tested
    // again because dispatched messages may have destroyed it.
    if (bDrop && m_bMoved && m_pTarget != nullptr && ::IsWindow(m_pTarget->m_hWnd))
    {
        nResult = IsCopying() ? kDropCopied : kDropMoved;
        CKitCommandBar* pTarget = m_pTarget;
        // Both points are relative to the target, even the press on another bar: a press at x 300
        // is -200 for a target whose client area starts at 500.
        pTarget->OnCustomizeDrop(m_pControl, nResult, ToClient(pTarget, ptDrop), ToClient(pTarget, m_ptStart));
    }
    // The target is told to leave after a drop as well. The member is read anew because
    // RemoveTarget may have cleared it meanwhile.
    if (m_pTarget != nullptr)
        m_pTarget->OnCustomizeDragLeave();
    m_pTarget = nullptr;
    const HWND hWndCapture = m_hWndCapture;
    // Cleared before ReleaseCapture, which notifies the window at once; its handlers then find no
    // drag running.
    m_hWndCapture = nullptr;
    if (::GetCapture() == hWndCapture)
        ::ReleaseCapture();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    m_pControl = nullptr;
    // Comes last, after m_pControl is cleared, since this may be the final reference.
    pControl->InternalRelease();
    return nResult;
}
