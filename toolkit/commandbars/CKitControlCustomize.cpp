// The control's side of customization: pressing it in customize mode picks
// it up, or at the edge of a resizable field drags that edge; a control
// dragged over a popup control opens its popup.
#include "CKitControl.h"

#include "CKitCommandBar.h"
#include "CKitCommandBars.h"
#include "CToolkitResources.h"
#include "ResourceIds.h"
#include "customize/CControlDragSource.h"

#include <algorithm>

namespace
{
constexpr int kResizeEdgeSlack = 2;
constexpr int kResizeFrameWidth = 2;
constexpr int kMaxPopupNesting = 16;
// How long the resize loop waits for input before it looks at the button again.
constexpr DWORD kResizeIdleWaitMs = 100;

// Which edge a press at the point grabs: -1 left, 1 right, 0 none.
int ResizeEdgeAt(const CRect& rc, CPoint point)
{
    // With left 10 and right 60, x from 10 to 12 grabs the left edge and x from 57 to 59 the right
    // one; 59 is the last pixel inside, hence the - 1. Where the two zones overlap in a very
    // narrow control, the left edge wins.
    if (!rc.PtInRect(point))
        return 0;
    if (point.x - rc.left > kResizeEdgeSlack)
        return rc.right - 1 - point.x <= kResizeEdgeSlack ? 1 : 0;
    return -1;
}

// A frame of the given width inverted on the screen DC.
void InvertScreenFrame(HDC hDC, const CRect& rc, int nWidth)
{
    ::PatBlt(hDC, rc.left, rc.top, rc.Width(), nWidth, DSTINVERT);
    ::PatBlt(hDC, rc.left, rc.bottom - nWidth, rc.Width(), nWidth, DSTINVERT);
    ::PatBlt(hDC, rc.left, rc.top + nWidth, nWidth, rc.Height() - 2 * nWidth, DSTINVERT);
    ::PatBlt(hDC, rc.right - nWidth, rc.top + nWidth, nWidth, rc.Height() - 2 * nWidth, DSTINVERT);
}
}  // namespace

// A press on the control that is already selected first tries a resize; otherwise the control is
// selected and dragged. After a drop outside every bar, or a move, it is taken out of its old bar.
int CKitControl::OnCustomizeMouseDown(CPoint point)
{
    CKitCommandBar* pParent = m_pParent;
    CKitCommandBars* pCommandBars = pParent != nullptr ? pParent->FindCommandBars() : nullptr;
    if (pCommandBars == nullptr)
        return CControlDragSource::kDropCancelled;
    // The selected field pressed at its edge is resized, not picked up.
    if (pCommandBars->GetDragControl() == this && CanCustomizeResize() && OnCustomizeResize(point) != 0)
        return CControlDragSource::kDropCancelled;
    // The control may leave its bar below; the drag and the caller keep it alive.
    InternalAddRef();
    pCommandBars->SetDragControl(this);
    const int nResult = pCommandBars->GetDragSource()->DoDragDrop(this, FALSE);
    // The drag may already have changed the control's place, so it is removed only while it still
    // belongs to the bar it was picked up from.
    if ((nResult == CControlDragSource::kDropNowhere || nResult == CControlDragSource::kDropMoved) &&
        m_pParent == pParent && m_pControls != nullptr)
    {
        if (::IsWindow(pParent->m_hWnd))
        {
            // The bar remembers its open and hot controls by index, and indexes shift on removal,
            // so both are cleared first.
            pParent->SetPopuped(-1, FALSE);
            pParent->SetSelected(-1, FALSE);
        }
        if (pCommandBars->GetDragControl() == this)
            pCommandBars->SetDragControl(nullptr);
        CKitControls* pControls = m_pControls;
        // The neighbour is looked up before the removal, while m_nIndex still gives the position.
        CKitControl* pNext = pControls->GetAt(m_nIndex + 1);
        // The group start stays where it was: with the next control, or gone
        // from a control that becomes the first.
        if (m_bBeginGroup && pNext != nullptr)
            pNext->SetBeginGroup(TRUE);
        // This test runs second so that it wins: when the first control is removed and had a group
        // start, its neighbour is set to TRUE above and back to FALSE here.
        if (m_nIndex == 0 && pNext != nullptr)
            pNext->SetBeginGroup(FALSE);
        pControls->Remove(this);
        pParent->OnRecalcLayout();
    }
    // The selection may by now be another control or none, so it is asked for again.
    if (CKitControl* pSelection = pCommandBars->GetDragControl())
        pSelection->RedrawParent();
    InternalRelease();
    return nResult;
}

BOOL CKitControl::SetResizeCursorAtEdge(CPoint point)
{
    if (!CanCustomizeResize() || ResizeEdgeAt(m_rcControl, point) == 0)
        return FALSE;
    // When the toolkit's cursor cannot be loaded, the system's horizontal resize cursor is used.
    HCURSOR hCursor = GetToolkitResources()->LoadCursor(IDC_KIT_RESIZE_CONTROL);
    ::SetCursor(hCursor != nullptr ? hCursor : ::LoadCursorW(nullptr, IDC_SIZEWE));
    return TRUE;
}

// Runs its own message loop until the button goes up, Esc is pressed or the capture is lost, and
// draws only an inverted frame meanwhile. The new width is applied once, at the end. The result is
// 1 even after a cancel, so that OnCustomizeMouseDown does not start a drag with the same press.
int CKitControl::OnCustomizeResize(CPoint point)
{
    CKitCommandBar* pBar = m_pParent;
    CKitCommandBars* pCommandBars = pBar != nullptr ? pBar->FindCommandBars() : nullptr;
    const int nEdge = ResizeEdgeAt(m_rcControl, point);
    if (!CanCustomizeResize() || pCommandBars == nullptr || !::IsWindow(pBar->m_hWnd) || nEdge == 0)
        return 0;
    const HWND hBar = pBar->m_hWnd;
    // The loop dispatches messages: the control must outlive them.
    InternalAddRef();
    // The selection is cleared during the resize and restored afterwards. The extra reference
    // keeps it alive while messages are dispatched. The bar is repainted at once, because windows
    // cannot paint while the desktop is locked below.
    CKitControl* pSelection = pCommandBars->GetDragControl();
    if (pSelection != nullptr)
        pSelection->InternalAddRef();
    pCommandBars->SetDragControl(nullptr);
    ::RedrawWindow(hBar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

    CRect rcStart = m_rcControl;
    ::MapWindowPoints(hBar, nullptr, reinterpret_cast<POINT*>(&rcStart), 2);
    CPoint ptStart = point;
    ::ClientToScreen(hBar, &ptStart);
    // The grabbed edge keeps its distance to the pointer.
    const int nGrip = ptStart.x - (nEdge > 0 ? rcStart.right : rcStart.left);
    // At least 1, since the base class returns 0 and the frame must not collapse or turn inside
    // out.
    const int nMinWidth = std::max(GetMinCustomizeWidth(), 1);

    ::SetCapture(hBar);
    HCURSOR hCursor = GetToolkitResources()->LoadCursor(IDC_KIT_RESIZE_CONTROL);
    ::SetCursor(hCursor != nullptr ? hCursor : ::LoadCursorW(nullptr, IDC_SIZEWE));
    const HWND hDesktop = ::GetDesktopWindow();
    // The lock keeps other windows from painting over the frame, and DCX_LOCKWINDOWUPDATE lets
    // this DC draw in spite of it. The lock can fail, so the result is kept and only an own lock
    // is undone.
    const BOOL bLocked = ::LockWindowUpdate(hDesktop);
    HDC hDC = ::GetDCEx(hDesktop, nullptr, DCX_WINDOW | DCX_CACHE | (bLocked ? DCX_LOCKWINDOWUPDATE : 0));
    // Inverting the same frame twice restores the screen, so rcFrame must always hold the frame
    // that is drawn now.
    CRect rcFrame = rcStart;
    if (hDC != nullptr)
        InvertScreenFrame(hDC, rcFrame, kResizeFrameWidth);

    BOOL bAccepted = FALSE;
    MSG msg;
    // Another window taking the capture ends the loop with bAccepted still FALSE, which cancels
    // the resize.
    while (::GetCapture() == hBar)
    {
        // With an empty queue the physical button state is checked. That state ignores swapped
        // buttons, hence the choice of key, and a value of 0 or more means the button is up. The
        // wait ends after 100 ms at the latest, so the check is repeated without input.
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // A release that never reached the queue still ends the resize.
            if (::GetAsyncKeyState(::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) >= 0)
            {
                bAccepted = TRUE;
                break;
            }
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kResizeIdleWaitMs, QS_ALLINPUT);
            continue;
        }
        // The quit message is posted again so that the application's own loop receives it too.
        if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_LBUTTONUP)
        {
            bAccepted = TRUE;
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        if (msg.message == WM_MOUSEMOVE)
        {
            CRect rcNew = rcStart;
            // If the right edge is at 300 and was pressed at 299, nGrip is -1, and a pointer at
            // 340 puts the edge at 341. With the left edge at 200 and a minimum of 30, the right
            // edge stops at 230.
            const int x = msg.pt.x - nGrip;
            if (nEdge > 0)
                rcNew.right = std::max<LONG>(x, rcNew.left + nMinWidth);
            else
                rcNew.left = std::min<LONG>(x, rcNew.right - nMinWidth);
            if (rcNew != rcFrame && hDC != nullptr)
            {
                InvertScreenFrame(hDC, rcFrame, kResizeFrameWidth);
                InvertScreenFrame(hDC, rcNew, kResizeFrameWidth);
            }
            // Kept up to date even without a DC, because the final width is taken from it.
            rcFrame = rcNew;
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (hDC != nullptr)
    {
        // The last frame is erased before the lock is lifted, while the screen below it is
        // unchanged.
        InvertScreenFrame(hDC, rcFrame, kResizeFrameWidth);
        ::ReleaseDC(hDesktop, hDC);
    }
    if (bLocked)
        ::LockWindowUpdate(nullptr);
    if (::GetCapture() == hBar)
        ::ReleaseCapture();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));

    if (pSelection != nullptr)
    {
        // A selection that lost its bar during the loop is not selected again.
        if (pSelection->GetParent() != nullptr)
            pCommandBars->SetDragControl(pSelection);
        pSelection->InternalRelease();
    }
    // Only the width is passed on, so dragging the left edge 20 pixels to the left widens the
    // control by 20 and the layout decides where it goes.
    if (bAccepted && rcFrame.Width() != rcStart.Width() && m_pParent == pBar && ::IsWindow(hBar))
    {
        SetWidth(rcFrame.Width());
        pBar->OnRecalcLayout();
    }
    if (m_pParent == pBar && ::IsWindow(hBar))
        ::RedrawWindow(hBar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    InternalRelease();
    return 1;
}

// A control that opens nothing closes whatever popup its bar has open.
void CKitControl::OnCustomizeDragOver(CKitControl* /*pDragged*/, CPoint /*point*/)
{
    if (m_pParent == nullptr || !::IsWindow(m_pParent->m_hWnd))
        return;
    m_pParent->SetPopuped(-1, FALSE);
    m_pParent->SetSelected(-1, FALSE);
}

BOOL CKitControlPopup::ContainsPopup(CKitCommandBar* pPopupBar, int nDepth)
{
    // The depth limit ends the search if popups contain one another in a circle; counting starts
    // at 0, so levels 0 to 16 are searched.
    if (m_pCommandBar == nullptr || pPopupBar == nullptr || nDepth > kMaxPopupNesting)
        return FALSE;
    if (m_pCommandBar == pPopupBar)
        return TRUE;
    CKitControls* pControls = m_pCommandBar->GetControls();
    for (int i = 0; i < pControls->GetCount(); ++i)
    {
        // The cast gives null for controls that are not popups, and these are skipped.
        auto* pPopup = dynamic_cast<CKitControlPopup*>(pControls->GetAt(i));
        if (pPopup != nullptr && pPopup->ContainsPopup(pPopupBar, nDepth + 1))
            return TRUE;
    }
    return FALSE;
}

void CKitControlPopup::OnCustomizeDragOver(CKitControl* pDragged, CPoint point)
{
    CKitCommandBar* pBar = m_pParent;
    if (pBar == nullptr || !::IsWindow(pBar->m_hWnd))
        return;
    // A combo's list is no place to drop a control.
    if (!IsPopupControl() || m_pCommandBar == nullptr || !m_pCommandBar->IsCustomizable())
    {
        CKitControl::OnCustomizeDragOver(pDragged, point);
        return;
    }
    auto* pDraggedPopup = dynamic_cast<CKitControlPopup*>(pDragged);
    // Dragging a submenu over an item inside itself must not open that item, or the submenu could
    // be dropped into its own contents.
    if (pDragged == this || (pDraggedPopup != nullptr && pDraggedPopup->ContainsPopup(m_pCommandBar)))
    {
        CKitControl::OnCustomizeDragOver(pDragged, point);
        return;
    }
    // An open popup is left alone, as this runs again while the drag stays over the control.
    if (pBar->GetPopupedIndex() != m_nIndex)
        pBar->SetPopuped(m_nIndex, FALSE);
}
