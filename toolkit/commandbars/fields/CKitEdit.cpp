/*
 * Hosts the window in which bar fields are edited and turns its messages into calls on the owner.
 * WindowProc sees each message first: it passes mouse input to the bar and its tips, reports
 * focus, right clicks and destruction, and answers the clipboard commands that ShowContextMenu
 * sends back to it. Text changes take another path, through OnChildNotify, as notifications
 * reflected by the parent window. DetachOwner can clear m_pOwner while the window lives on, so the
 * owner is tested before it is called.
 */
#include "CKitEdit.h"

#include "CKitCommandBars.h"
#include "CPopupMouseTracker.h"
#include "CRichEditLibrary.h"
#include "CScreenTipContext.h"

#include <windowsx.h>

#include <richedit.h>

IMPLEMENT_DYNAMIC(CKitEdit, CEdit)

namespace
{
// These ids serve twice: ShowContextMenu adds them as buttons of the popup, and WindowProc answers
// them when they come back as WM_COMMAND.
constexpr UINT kCopy = 0xE122;
constexpr UINT kCut = 0xE123;
constexpr UINT kPaste = 0xE125;
}  // namespace

BOOL CKitEdit::CreateEditWindow(DWORD dwStyle, CWnd* pParent)
{
    CRichEditLibrary& library = CRichEditLibrary::Instance();
    m_bRichEdit = library.IsLoaded();
    const CRect rc(0, 0, 0, 0);
    if (!CWnd::Create(m_bRichEdit ? library.GetClassName() : L"EDIT", L"", dwStyle, rc, pParent, 0))
    {
        // A library that loads but whose class will not make a window: plain edit.
        if (!m_bRichEdit || !CWnd::Create(L"EDIT", L"", dwStyle, rc, pParent, 0))
            return FALSE;
        // IsRichEdit must tell the truth about the window made, since ApplyCharFormat sends
        // rich-edit messages on the strength of it.
        m_bRichEdit = FALSE;
    }
    if (m_bRichEdit)
    {
        // A rich edit sends no EN_CHANGE until its event mask asks for it, and OnChildNotify
        // depends on that notification.
        SendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE);
        // The text mode can be changed only while the control is empty, so it is set straight
        // after creation.
        SendMessage(EM_SETTEXTMODE, TM_PLAINTEXT | TM_SINGLELEVELUNDO);
    }
    return TRUE;
}

BOOL CKitEdit::ShowContextMenu(CKitControl* pControl, CPoint ptScreen)
{
    // The string is loaded only as a test: when the kCut resource is missing no popup is built,
    // and WindowProc lets the edit control handle the click itself.
    CString strCut;
    if (pControl == nullptr || pControl->GetParent() == nullptr || !strCut.LoadString(kCut))
        return FALSE;
    CKitCommandBar* pBar = pControl->GetParent();
    CKitCommandBar* pPopup = CKitCommandBars::NewPopupBar(pBar->FindCommandBars());
    if (pPopup == nullptr)
        return FALSE;
    // The focused field holds one lock; the menu must close on a click
    // elsewhere, so that lock is let go while it runs.
    CPopupMouseTracker* pTracker = CPopupMouseTracker::GetThreadTracker();
    // The saved count is written back after the menu, not added to. With 1 on entry the menu runs
    // at 0 and 1 is restored; with 0 nothing is taken off.
    const int nLock = pTracker->m_nLock;
    if (pTracker->m_nLock > 0)
        --pTracker->m_nLock;
    for (UINT nId : {kCut, kCopy, kPaste})
        pPopup->GetControls()->Add(kControlButton, static_cast<int>(nId));
    // Nested: a popup holding the field stays open under the menu.
    UINT nFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RECURSE;
    if ((pBar->GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_RIGHT)) != 0)
        nFlags |= TPM_RIGHTALIGN;
    // TPM_RETURNCMD makes the chosen id the result, with 0 for a menu closed without a choice. The
    // menu runs its own message loop, so the windows are tested again before they are used below.
    const int nCommand = CKitCommandBars::RunPopupBar(pPopup, nFlags, ptScreen.x, ptScreen.y, this, nullptr, this);
    pTracker->m_nLock = nLock;
    pPopup->InternalRelease();
    if (nCommand != 0 && ::IsWindow(m_hWnd))
        SendMessage(WM_COMMAND, static_cast<WPARAM>(nCommand), 0);
    if (::IsWindow(pBar->m_hWnd))
        pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return TRUE;
}

LRESULT CKitEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tips of the bar show over the field too.
    if (CWnd* pParent = GetParent(); pParent != nullptr && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
    {
        auto* pBar = dynamic_cast<CKitCommandBar*>(CWnd::FromHandlePermanent(pParent->m_hWnd));
        CKitCommandBars* pCommandBars = pBar != nullptr ? pBar->FindCommandBars() : nullptr;
        if (pCommandBars != nullptr && pCommandBars->GetScreenTipContext() != nullptr)
            pCommandBars->GetScreenTipContext()->FilterMouseMessage(pBar, message, wParam, lParam);
    }
    CKitControl* pControl = m_pOwner != nullptr ? m_pOwner->GetOwnerControl() : nullptr;
    CKitCommandBar* pBar = pControl != nullptr ? pControl->GetParent() : nullptr;
    CKitCommandBars* pCommandBars = pBar != nullptr ? pBar->FindCommandBars() : nullptr;
    // Customize mode changes what focus and clicks mean below: the owner is not told of the focus,
    // and clicks can go to the bar.
    const BOOL bCustomizing = pCommandBars != nullptr && pCommandBars->IsCustomizeMode();
    switch (message)
    {
    case WM_TIP_USE_PARENT:
        return 1;
    case WM_IME_STARTCOMPOSITION:
        m_bImeComposing = TRUE;
        break;
    case WM_IME_ENDCOMPOSITION:
    {
        // The default handling runs before the flag is cleared, so a change notification raised
        // while the composition ends still finds m_bImeComposing set.
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        m_bImeComposing = FALSE;
        return result;
    }
    case WM_SETFOCUS:
    {
        // The owner hears of the focus before the edit control handles it; wParam is the window
        // that lost the focus.
        if (!bCustomizing && m_pOwner != nullptr)
            m_pOwner->OnEditSetFocus(reinterpret_cast<HWND>(wParam));
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // Posted rather than sent, so that all text is selected after the current message is done.
        // A click that brings the focus would otherwise place the caret and undo the selection.
        PostMessage(EM_SETSEL, 0, -1);
        return result;
    }
    case WM_KILLFOCUS:
    {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // Cleared here too, so that a composition cut short by the loss of focus leaves no flag
        // behind for the next one.
        m_bImeComposing = FALSE;
        if (m_pOwner != nullptr)
            m_pOwner->OnEditKillFocus();
        return result;
    }
    case WM_MOUSEMOVE:
    {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        if (pBar != nullptr && ::IsWindow(pBar->m_hWnd))
        {
            CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            ::MapWindowPoints(m_hWnd, pBar->m_hWnd, &pt, 1);
            // The edit window covers this part of the bar, which would otherwise miss the
            // movement; the point is mapped to the bar's client coordinates first.
            pBar->SendMessage(WM_MOUSEMOVE, wParam, MAKELPARAM(pt.x, pt.y));
        }
        return result;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // A field in a bar that takes no customization (the customize menu's
        // name field) is typed into as always.
        if (bCustomizing && pBar != nullptr && (message == WM_RBUTTONDOWN || pBar->IsCustomizable()))
        {
            // In customization the field is a control to select and drag.
            CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            ::MapWindowPoints(m_hWnd, pBar->m_hWnd, &pt, 1);
            pBar->SendMessage(message, wParam, MAKELPARAM(pt.x, pt.y));
            // Returning without the default handling keeps the edit control from taking the focus
            // or moving its caret.
            return 0;
        }
        if (message == WM_RBUTTONDOWN && m_pOwner != nullptr)
        {
            m_pOwner->OnEditContextMenu();
            // A right click does not give an edit control the focus by itself, and the menu's
            // commands act on the field.
            if (::GetFocus() != m_hWnd)
                SetFocus();
            CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            ClientToScreen(&pt);
            if (ShowContextMenu(pControl, pt))
                return 0;
        }
        break;
    case WM_COMMAND:
        // A zero lParam means that no child control sent the command, as with the one
        // ShowContextMenu sends.
        if (lParam == 0)
        {
            switch (LOWORD(wParam))
            {
            case kCopy:
                SendMessage(WM_COPY);
                return 0;
            case kCut:
                SendMessage(WM_CUT);
                return 0;
            case kPaste:
                SendMessage(WM_PASTE);
                return 0;
            default:
                break;
            }
        }
        break;
    case WM_AUTOSUGGEST_SHOWN:
        if (m_pOwner != nullptr)
            m_pOwner->OnAutoSuggestShown();
        return 0;
    case WM_DESTROY:
        // The text can still be read at this point, so the owner receives it before the default
        // handling takes the window down.
        if (m_pOwner != nullptr)
        {
            CString strText;
            GetWindowText(strText);
            m_pOwner->OnEditDestroyed(strText);
        }
        break;
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

BOOL CKitEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
    {
        if (m_pOwner != nullptr)
        {
            // The focus tells typing apart from text set by code: a change while another window
            // has the focus is reported with FALSE.
            m_pOwner->OnEditTextChanged(::GetFocus() == m_hWnd);
            SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
            // Tested a second time because the owner's handler above may have led to DetachOwner.
            if (m_pOwner != nullptr)
                m_pOwner->ApplyEditCharFormat();
        }
        if (pResult != nullptr)
            *pResult = 0;
        // TRUE marks the notification as handled, so MFC does not route EN_CHANGE on through the
        // parent's command handling.
        return TRUE;
    }
    return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}

void CKitEdit::PostNcDestroy()
{
    // The control owns the object; only the window is gone.
}
