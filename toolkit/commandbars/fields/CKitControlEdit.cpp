/*
 * Hosts a child edit window inside a command bar control and keeps the control's state when that
 * window is missing. SetRect creates the window, or replaces it when the bar changes, and applies
 * the stored text, font and flags. Focus changes from the window or the bar meet in SetFocused,
 * which handles bar tracking, the thread tracker's lock and the site notification. Text is saved
 * when the edit takes the focus, so Escape can restore it, and stored again when the window goes
 * away.
 */
#include "CKitControlEdit.h"

#include "CCommandBarDrawer.h"
#include "CKitCommandBar.h"
#include "CPopupMouseTracker.h"
#include "CShellAutoComplete.h"

void NotifyControlSite(CKitControl* pControl, UINT nCode)
{
    CKitCommandBar* pBar = pControl->GetParent();
    CWnd* pSite = pBar != nullptr ? pBar->GetNotifySite() : nullptr;
    if (pSite == nullptr || !::IsWindow(pSite->m_hWnd))
        return;
    // The structure lives on the stack and the send is synchronous, so the receiver must not keep
    // the pointer after it returns.
    ControlNotify notify = {};
    notify.hdr.hwndFrom = pBar->m_hWnd;
    notify.hdr.idFrom = static_cast<UINT_PTR>(pControl->GetId());
    notify.hdr.code = nCode;
    notify.pControl = pControl;
    pSite->SendMessage(WM_COMMANDBAR_EXECUTE, static_cast<WPARAM>(pControl->GetId()),
                       reinterpret_cast<LPARAM>(&notify));
}

CKitControlEdit::CKitControlEdit() : CKitControl(kControlEdit)
{
    m_bShowLabel = TRUE;
}

CKitControlEdit::~CKitControlEdit()
{
    // The window goes before its object is deleted. Virtual calls made from here resolve to this
    // class, not to a derived one.
    DestroyEditWindow();
    delete m_pEditWindow;
    m_pEditWindow = nullptr;
}

void CKitControlEdit::DestroyEditWindow()
{
    if (m_pEditWindow == nullptr)
        return;
    // Focus is given up while the window still exists, so the bar can take it back and the
    // tracker's lock is released. The CKitEdit object stays, and SetRect can give it a new window.
    if (m_bFocused)
        SetFocused(FALSE);
    ShellAutoCompleteRemoveHook(m_pEditWindow->m_hWnd);
    if (::IsWindow(m_pEditWindow->m_hWnd))
        m_pEditWindow->DestroyWindow();
}

void CKitControlEdit::SetReadOnly(BOOL bReadOnly)
{
    // Stored even without a window; SetRect applies it to one made later.
    m_bReadOnly = bReadOnly;
    if (m_pEditWindow != nullptr && ::IsWindow(m_pEditWindow->m_hWnd))
        m_pEditWindow->SetReadOnly(bReadOnly);
}

void CKitControlEdit::SetWidth(int nWidth)
{
    m_nFieldWidth = nWidth;
    DelayLayoutParent();
}

int CKitControlEdit::GetMinCustomizeWidth() const
{
    // Room for the label and a few characters.
    return m_bShowLabel && !GetCaption().IsEmpty() ? m_nLabelWidth + 10 : 10;
}

void CKitControlEdit::EnableShellAutoComplete(DWORD dwFlags)
{
    // Remembered so that SetRect can bind a window it creates later.
    m_dwShellAutoCompleteFlags = dwFlags;
    if (m_pEditWindow != nullptr && ::IsWindow(m_pEditWindow->m_hWnd) && dwFlags != 0)
        BindShellAutoComplete(m_pEditWindow->m_hWnd, dwFlags);
}

void CKitControlEdit::SetRect(const CRect& rc)
{
    CKitCommandBar* pBar = m_pParent;
    if (m_pEditWindow == nullptr)
        m_pEditWindow = CreateEditObject();
    // Read first: the text survives a new window.
    const CString strText = GetEditText();
    HWND hEdit = m_pEditWindow->m_hWnd;
    // A mirrored window, or one whose parent is not the current bar, is not reused.
    if (::IsWindow(hEdit) && ((m_pEditWindow->GetExStyle() & WS_EX_LAYOUTRTL) != 0 || pBar == nullptr ||
                              ::GetParent(hEdit) != pBar->m_hWnd))
        DestroyEditWindow();
    // Checked after the possible destruction above, so a window just dropped is made again below.
    const BOOL bWindowOk = ::IsWindow(m_pEditWindow->m_hWnd);
    // An unchanged rectangle is skipped only if the window exists and no repositioning is pending.
    if (rc == m_rcControl && !m_bRepositionNeeded && bWindowOk)
        return;
    m_rcControl = rc;
    if (pBar == nullptr || !::IsWindow(pBar->m_hWnd))
        return;
    if (!bWindowOk)
    {
        if (!m_pEditWindow->CreateEditWindow(WS_CHILD | ES_AUTOHSCROLL, pBar))
            return;
        m_bTextDirty = TRUE;
        SetEditText(strText);
        m_pEditWindow->EnableWindow(m_bEnabled);
        if (m_dwShellAutoCompleteFlags != 0)
            BindShellAutoComplete(m_pEditWindow->m_hWnd, m_dwShellAutoCompleteFlags);
    }
    if (CFont* pFont = GetDrawer()->FontForControl(pBar, FALSE))
        m_pEditWindow->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), FALSE);
    m_pEditWindow->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    ApplyCharFormat(m_bEnabled);
    m_pEditWindow->SetReadOnly(m_bReadOnly);
    CRect rcWindow = rc;
    // With a label 40 wide, a control of 0,0,200,22 gives an edit window of 44,3,197,19.
    rcWindow.DeflateRect((m_bShowLabel ? m_nLabelWidth : 0) + 4, 3, 3, 3);
    m_pEditWindow->MoveWindow(rcWindow, TRUE);
    ::SetWindowPos(m_pEditWindow->m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                       (m_dwHideFlags == 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    m_bRepositionNeeded = FALSE;
}

void CKitControlEdit::SetFocused(BOOL bFocused)
{
    // Calls without a change must stop here, or the lock count would drift: each gain adds one and
    // each loss takes one back.
    if (bFocused == m_bFocused)
        return;
    // Set before the focus moves, because SetFocus re-enters through OnEditSetFocus and that
    // nested call has to find nothing to do.
    m_bFocused = bFocused;
    CKitCommandBar* pBar = m_pParent;
    CPopupMouseTracker* pTracker = CPopupMouseTracker::GetThreadTracker();
    const BOOL bWindow = m_pEditWindow != nullptr && ::IsWindow(m_pEditWindow->m_hWnd);
    if (bFocused)
    {
        if (bWindow && ::GetFocus() != m_pEditWindow->m_hWnd)
            m_pEditWindow->SetFocus();
        if (pBar != nullptr)
        {
            pBar->SetTrackingMode(1, FALSE, TRUE);
            pBar->SetSelected(m_nIndex, TRUE);
        }
        ++pTracker->m_nLock;
        NotifyControlSite(this, kEditNotifySetFocus);
    }
    else
    {
        // The bar takes the focus only if the edit still has it; when the user has already gone to
        // another window, the focus stays there.
        if (bWindow && ::GetFocus() == m_pEditWindow->m_hWnd && pBar != nullptr && ::IsWindow(pBar->m_hWnd))
            pBar->SetFocus();
        if (pTracker->m_nLock > 0)
            --pTracker->m_nLock;
        NotifyControlSite(this, kEditNotifyKillFocus);
    }
    RedrawParent();
}

int CKitControlEdit::ProcessKey(UINT nKey, LPARAM lKeyData)
{
    if (!m_bFocused || m_pEditWindow == nullptr || !::IsWindow(m_pEditWindow->m_hWnd))
        return 0;
    // Comes before the key switch, so Escape during an IME composition does not restore the saved
    // text.
    if (m_pEditWindow->m_bImeComposing)
        return 2;
    switch (nKey)
    {
    case VK_TAB:
    case VK_RETURN:
        return 0;
    case VK_ESCAPE:
        // Restores the text while the field is still focused; m_strSavedText was filled in
        // OnEditSetFocus.
        SetEditText(m_strSavedText);
        SetFocused(FALSE);
        return 1;
    default:
        break;
    }
    // The suggestion list gets the key before the edit does, but Tab, Return and Escape have
    // already been dealt with above.
    if (ShellAutoCompleteKey(m_pEditWindow->m_hWnd, nKey))
        return 1;
    // The range from VK_PRIOR to VK_DELETE covers paging, Home, End, the arrows, Insert and
    // Delete. They are sent to the edit here, as a key message built from the arguments.
    if (nKey == VK_BACK || (nKey >= VK_PRIOR && nKey <= VK_DELETE))
    {
        MSG msg = {m_pEditWindow->m_hWnd, WM_KEYDOWN, nKey, lKeyData, 0, {0, 0}};
        return ::IsDialogMessageW(m_pEditWindow->m_hWnd, &msg) ? 1 : 2;
    }
    return 2;
}

void CKitControlEdit::SetEnabled(BOOL bEnabled)
{
    CKitControl::SetEnabled(bEnabled);
    if (m_pEditWindow != nullptr && ::IsWindow(m_pEditWindow->m_hWnd))
    {
        m_pEditWindow->EnableWindow(bEnabled);
        ApplyCharFormat(bEnabled);
    }
}

void CKitControlEdit::SetHideFlags(DWORD dwHideFlags)
{
    // Stops a relayout when nothing changed. PrepareLayout calls this during layout, so without
    // the check each pass would ask for another.
    if (dwHideFlags == m_dwHideFlags)
        return;
    m_dwHideFlags = dwHideFlags;
    if (m_pEditWindow != nullptr && ::IsWindow(m_pEditWindow->m_hWnd))
        m_pEditWindow->ShowWindow(dwHideFlags == 0 ? SW_SHOWNOACTIVATE : SW_HIDE);
    DelayLayoutParent();
}

// Bit 0x10 of the mode adds the vertical-bar hide flag and its absence removes it; other reasons
// for hiding are left alone.
void CKitControlEdit::PrepareLayout(DWORD dwMode)
{
    // A vertical bar has no room for a field.
    SetHideFlags((dwMode & 0x10) != 0 ? (m_dwHideFlags | kHideVerticalField) : (m_dwHideFlags & ~kHideVerticalField));
}

void CKitControlEdit::SetParent(CKitCommandBar* pParent)
{
    if (pParent == nullptr)
    {
        // The text is read before the window is destroyed, so a control taken off its bar keeps it
        // for the next window.
        m_strText = GetEditText();
        DestroyEditWindow();
    }
    CKitControl::SetParent(pParent);
}

BOOL CKitControlEdit::IsCaptionVisible()
{
    return m_bShowLabel && !GetCaption().IsEmpty();
}

BOOL CKitControlEdit::IsEqual(CKitControl* pOther)
{
    auto* pEdit = dynamic_cast<CKitControlEdit*>(pOther);
    // Only the base properties and the field width count; a different text does not make two
    // controls unequal.
    return pEdit != nullptr && CKitControl::IsEqual(pOther) && pEdit->m_nFieldWidth == m_nFieldWidth;
}

void CKitControlEdit::CopyFrom(CKitControl* pSource, BOOL bRecursive)
{
    CKitControl::CopyFrom(pSource, bRecursive);
    auto* pEdit = dynamic_cast<CKitControlEdit*>(pSource);
    // A source of another kind passes on only its base properties.
    if (pEdit == nullptr)
        return;
    m_nFieldWidth = pEdit->m_nFieldWidth;
    m_bShowLabel = pEdit->m_bShowLabel;
    m_bReadOnly = pEdit->m_bReadOnly;
    m_strEditHint = pEdit->m_strEditHint;
    SetEditText(pEdit->GetEditText());
    m_dwShellAutoCompleteFlags = pEdit->m_dwShellAutoCompleteFlags;
}

void CKitControlEdit::OnEditSetFocus(HWND)
{
    // The hint is taken out first, so it is neither saved as the user's text nor left in the field
    // for typing.
    if (IsHintShowing())
        SetRawEditText(CString());
    // Saved before SetFocused notifies the site, so a handler that changes the text does not alter
    // what Escape brings back.
    m_strSavedText = GetEditText();
    if (m_pParent != nullptr)
        m_pParent->SetPopuped(-1, FALSE);
    SetFocused(TRUE);
    if (m_pEditWindow != nullptr)
        ShellAutoCompleteInstallHook(m_pEditWindow->m_hWnd);
}

void CKitControlEdit::OnEditKillFocus()
{
    if (GetRawEditText().IsEmpty())
        SetEditText(CString());
    SetFocused(FALSE);
    if (m_pEditWindow != nullptr)
        ShellAutoCompleteRemoveHook(m_pEditWindow->m_hWnd);
}

void CKitControlEdit::OnEditTextChanged(BOOL bFocused)
{
    m_bTextDirty = TRUE;
    // Changes made without the focus only mark the stored text as outdated; the site hears of
    // focused edits alone.
    if (bFocused)
        OnEditChanged();
}

void CKitControlEdit::OnEditChanged()
{
    NotifyControlSite(this, kEditNotifyChange);
}

void CKitControlEdit::OnEditDestroyed(const CString& strText)
{
    // Takes over the window's last text, so m_strText is current and no longer needs to be read
    // from the window.
    m_strText = strText;
    m_bTextDirty = FALSE;
}
