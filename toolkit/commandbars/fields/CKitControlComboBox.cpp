/*
 * Runs a combo box on a command bar: a list held as the control's popup and, when m_bDropDown is
 * set, an edit window placed over the field. The list window holds the current selection and
 * m_nCurSel the last one reported, while typed text is matched against the list in OnEditChanged.
 * Gaining focus or opening the list saves the selection; Execute commits a new one, and leaving
 * without that can restore the old one. The edit object outlives its window, which SetRect creates
 * again when the bar is laid out.
 */
#include "CKitControlComboBox.h"

#include "CCommandBarDrawer.h"
#include "CCommandIcon.h"
#include "CColorTable.h"
#include "CKitCommandBar.h"
#include "CKitControlComboBoxList.h"
#include "CKitControlEdit.h"
#include "CPopupMouseTracker.h"
#include "CCommandIconStore.h"
#include "CKitCommandBars.h"
#include "CShellAutoComplete.h"

namespace
{
// The icon drawn left of the combo's text.
CCommandIcon* EditIcon(CKitControl* pControl, int nIconId)
{
    // An id of 0 or less means the field has no icon. A control that is not on a bar with command
    // bars falls back to the global icon store.
    if (nIconId <= 0)
        return nullptr;
    CKitCommandBar* pBar = pControl->GetParent();
    CKitCommandBars* pCommandBars = pBar != nullptr ? pBar->FindCommandBars() : nullptr;
    CCommandIconStore* pStore = pCommandBars != nullptr ? pCommandBars->GetIconManager() : GetCommandIconStore();
    return pStore->GetIcon(static_cast<UINT>(nIconId), 16);
}
}  // namespace

// The list window is created with the control, so strings can be added before the control is on
// any bar.
CKitControlComboBox::CKitControlComboBox() : CKitControlPopup(kControlComboBox)
{
    auto* pList = new CKitControlComboBoxList;
    pList->CreateListWindow();
    SetCommandBar(pList);
}

CKitControlComboBox::~CKitControlComboBox()
{
    // DestroyEditWindow ends only the window, so the object is deleted separately afterwards.
    DestroyEditWindow();
    delete m_pEditWindow;
    m_pEditWindow = nullptr;
}

CKitControlComboBoxList* CKitControlComboBox::GetList() const
{
    return dynamic_cast<CKitControlComboBoxList*>(const_cast<CKitControlComboBox*>(this)->GetCommandBar());
}

// The hook is removed while the window handle is still valid. The edit object is kept, so that
// SetRect can give it a new window later.
void CKitControlComboBox::DestroyEditWindow()
{
    if (m_pEditWindow == nullptr)
        return;
    ShellAutoCompleteRemoveHook(m_pEditWindow->m_hWnd);
    if (::IsWindow(m_pEditWindow->m_hWnd))
        m_pEditWindow->DestroyWindow();
}

int CKitControlComboBox::AddString(LPCTSTR lpszText)
{
    CKitControlComboBoxList* pList = GetList();
    return pList != nullptr ? pList->AddString(lpszText) : -1;
}

// The list window is asked first, because keys and typed text move its selection without going
// through SetCurSel. The stored index serves only while there is no window.
int CKitControlComboBox::GetCurSel() const
{
    CKitControlComboBoxList* pList = GetList();
    if (pList == nullptr || !::IsWindow(pList->m_hWnd))
        return m_nCurSel;
    return static_cast<int>(pList->SendMessage(LB_GETCURSEL));
}

void CKitControlComboBox::SetCurSel(int nIndex)
{
    CKitControlComboBoxList* pList = GetList();
    const BOOL bWindow = pList != nullptr && ::IsWindow(pList->m_hWnd);
    // An index past the last item clears the selection. Without a list window there is no count to
    // check against, and the index is stored as given.
    if (bWindow && nIndex >= pList->GetItemCount())
        nIndex = -1;
    // Both values must match before the call is skipped. If typing has moved the list to 2 while
    // m_nCurSel is still 0, SetCurSel(2) has to go on, or the change would never be reported.
    if (nIndex == GetCurSel() && nIndex == m_nCurSel)
        return;
    m_nCurSel = nIndex;
    if (bWindow)
        pList->SendMessage(LB_SETCURSEL, nIndex);
    OnSelChanged();
}

CString CKitControlComboBox::GetListText() const
{
    CKitControlComboBoxList* pList = GetList();
    return pList != nullptr ? pList->GetItemText(GetCurSel()) : CString();
}

CString CKitControlComboBox::GetText()
{
    return m_pEditWindow != nullptr ? GetEditText() : GetListText();
}

// TRUE makes the field editable, but creates only the edit object. Its window comes with the next
// SetRect, and m_bRepositionNeeded makes that call do its work even when the rectangle is
// unchanged.
void CKitControlComboBox::SetDropDown(BOOL bDropDown)
{
    m_bDropDown = bDropDown;
    if (bDropDown && m_pEditWindow == nullptr)
        m_pEditWindow = CreateEditObject();
    else if (!bDropDown && m_pEditWindow != nullptr)
    {
        DestroyEditWindow();
        delete m_pEditWindow;
        m_pEditWindow = nullptr;
    }
    m_bRepositionNeeded = TRUE;
    DelayLayoutParent();
}

void CKitControlComboBox::SetWidth(int nWidth)
{
    m_nFieldWidth = nWidth;
    DelayLayoutParent();
}

int CKitControlComboBox::GetMinCustomizeWidth() const
{
    return m_nLabelWidth + m_nButtonWidth + 5;
}

// Having a list is not enough: it must currently serve this combo and be tracking.
BOOL CKitControlComboBox::IsListOpen() const
{
    CKitControlComboBoxList* pList = GetList();
    return pList != nullptr && pList->GetCombo() == this && pList->GetTrackingMode() != 0;
}

void CKitControlComboBox::SetFocused(BOOL bFocused)
{
    if (bFocused == m_bFocused)
        return;
    // Set before the focus is moved, because SetFocus leads back here through OnEditSetFocus or
    // OnEditKillFocus. The nested call then finds the state already reached and returns, so the
    // tracker lock is counted once.
    m_bFocused = bFocused;
    CKitCommandBar* pBar = m_pParent;
    CPopupMouseTracker* pTracker = CPopupMouseTracker::GetThreadTracker();
    if (bFocused)
    {
        if (HasEditWindow() && ::GetFocus() != m_pEditWindow->m_hWnd)
            m_pEditWindow->SetFocus();
        if (pBar != nullptr)
        {
            pBar->SetTrackingMode(1, FALSE, TRUE);
            pBar->SetSelected(m_nIndex, TRUE);
        }
        // Each gain of focus adds one lock, and the loss of focus takes it back. OnListTracking
        // counts its own lock in the same way, so a focused combo with an open list holds two.
        ++pTracker->m_nLock;
        m_nSavedSelection = GetCurSel();
        m_bSelectionCommitted = FALSE;
        NotifyControlSite(this, kComboNotifySetFocus);
    }
    else
    {
        // Without an edit window, moving through the list is only a trial until Execute, so
        // leaving restores the saved selection. An open list is excepted here.
        if (!m_bSelectionCommitted && !IsListOpen() && m_pEditWindow == nullptr)
        {
            SetCurSel(m_nSavedSelection);
            NotifyControlSite(this, kComboNotifySelEndCancel);
        }
        if (HasEditWindow() && ::GetFocus() == m_pEditWindow->m_hWnd && pBar != nullptr && ::IsWindow(pBar->m_hWnd))
            pBar->SetFocus();
        if (pTracker->m_nLock > 0)
            --pTracker->m_nLock;
        NotifyControlSite(this, kComboNotifyKillFocus);
    }
    RedrawParent();
}

// Returns 1 for keys used up here and 0 for Tab, Enter or a combo without focus. It returns 2 for
// keys it leaves alone, such as ordinary characters for the edit window and everything typed
// during an IME composition.
int CKitControlComboBox::ProcessKey(UINT nKey, LPARAM lKeyData)
{
    if (!m_bFocused)
        return 0;
    if (m_pEditWindow != nullptr && m_pEditWindow->m_bImeComposing)
        return 2;
    // Completion must pause after a deletion: with "Ari" completed to "Arial", Backspace removes
    // the selected "al", and completing again would put it straight back.
    m_bDeleting = nKey == VK_DELETE || nKey == VK_BACK;
    const BOOL bAlt = ::GetKeyState(VK_MENU) < 0;
    CKitControlComboBoxList* pList = GetList();
    switch (nKey)
    {
    case VK_TAB:
        return 0;
    case VK_RETURN:
        return 0;
    case VK_ESCAPE:
        if (IsListOpen())
            SetPopupOpen(FALSE);
        // The order matters: SetCurSel can write the list's text into the field, so the saved text
        // is put back after it. Focus is given up last, when there is nothing left to roll back.
        SetCurSel(m_nSavedSelection);
        SetEditText(m_strSavedText);
        SetFocused(FALSE);
        return 1;
    default:
        break;
    }
    // Alt with Up or Down and F4 alone open or close the list. F4 with Alt is left out, as it is
    // the system's key for closing a window.
    if (((nKey == VK_UP || nKey == VK_DOWN) && bAlt) || (nKey == VK_F4 && !bAlt))
    {
        // Toggles the list.
        if (m_pParent != nullptr)
            m_pParent->SetPopuped(IsListOpen() ? -1 : m_nIndex, TRUE);
        return 1;
    }
    if (HasEditWindow() && ShellAutoCompleteKey(m_pEditWindow->m_hWnd, nKey))
        return 1;
    // Without an edit window the list receives the remaining keys, and they count as handled
    // whatever it does with them.
    if (m_pEditWindow == nullptr)
    {
        if (pList != nullptr)
            pList->ProcessListKey(nKey);
        return 1;
    }
    if (!bAlt && (nKey == VK_PRIOR || nKey == VK_NEXT || nKey == VK_UP || nKey == VK_DOWN))
    {
        if (pList != nullptr && ::IsWindow(pList->m_hWnd))
        {
            const int nBefore = GetCurSel();
            // Calls the list box's default handling directly, past the list class's own message
            // handling. That moves the selection without telling this control, so the index is
            // compared and OnSelChanged is called by hand.
            pList->CWnd::DefWindowProc(WM_KEYDOWN, nKey, 0);
            if (GetCurSel() != nBefore)
            {
                OnSelChanged();
                m_pEditWindow->SetSel(0, -1);
            }
        }
        return 1;
    }
    if (!HasEditWindow())
        return 2;
    // The range of key codes covers End, Home, Left, Right, Insert and Delete. IsDialogMessageW
    // delivers the key to the edit window at once, and the result tells whether it did.
    if (nKey == VK_BACK || (nKey >= VK_PRIOR && nKey <= VK_DELETE))
    {
        MSG msg = {m_pEditWindow->m_hWnd, WM_KEYDOWN, nKey, lKeyData, 0, {0, 0}};
        return ::IsDialogMessageW(m_pEditWindow->m_hWnd, &msg) ? 1 : 2;
    }
    return 2;
}

// Reads the index back from the list, so an index the list refused is not kept. The edit text is
// set before the notification, and a handler already sees the new text.
void CKitControlComboBox::OnSelChanged()
{
    const int nSel = GetCurSel();
    m_nCurSel = nSel;
    if (m_pEditWindow != nullptr)
        SetEditText(GetListText());
    RedrawParent();
    NotifyControlSite(this, kComboNotifySelChange);
}

// Brings the list in line with the typed text and, where enabled, completes it. The flag stops the
// nested change that writing the completed text causes; each way out has to clear it again.
void CKitControlComboBox::OnEditChanged()
{
    if (m_bInEditChanged)
        return;
    m_bInEditChanged = TRUE;
    CKitControlComboBoxList* pList = GetList();
    const BOOL bList = pList != nullptr && ::IsWindow(pList->m_hWnd);
    const BOOL bEdit = HasEditWindow();
    if (m_bAutoCompleteList && !m_bDeleting)
    {
        if (!bEdit)
        {
            NotifyControlSite(this, kComboNotifyEditChange);
            m_bInEditChanged = FALSE;
            return;
        }
        const CString strTyped = GetRawEditText();
        int nStart = 0;
        int nEnd = 0;
        m_pEditWindow->GetSel(nStart, nEnd);
        // Completes only when the caret is at the end and nothing is selected, so typing in the
        // middle of the text is left alone.
        if (bList && !strTyped.IsEmpty() && nStart == nEnd && nEnd == strTyped.GetLength())
        {
            const int nFound = static_cast<int>(
                pList->SendMessage(LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(strTyped.GetString())));
            if (nFound >= 0)
            {
                const CString strItem = pList->GetItemText(nFound);
                SetRawEditText(strItem);
                // The caret stays after the typed part; the completion is selected.
                m_pEditWindow->SendMessage(EM_SETSEL, strItem.GetLength(), strTyped.GetLength());
                m_pEditWindow->SendMessage(EM_SCROLLCARET);
            }
        }
        // Blocks further completion until the next key press, when ProcessKey sets the flag anew.
        if (bList)
            m_bDeleting = TRUE;
    }
    if (bEdit && bList)
    {
        const CString strRaw = GetRawEditText();
        const int nExact = static_cast<int>(
            pList->SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(strRaw.GetString())));
        // The selection is set by message and not by SetCurSel, which would overwrite the text
        // being typed and report a selection change.
        if (nExact >= 0)
            pList->SendMessage(LB_SETCURSEL, nExact);
        else
        {
            const int nPrefix = static_cast<int>(
                pList->SendMessage(LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(strRaw.GetString())));
            // Text that is no item leaves nothing selected, but the first item beginning with it
            // is scrolled to the top.
            pList->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(-1));
            if (nPrefix >= 0)
                pList->SendMessage(LB_SETTOPINDEX, nPrefix);
        }
    }
    NotifyControlSite(this, kComboNotifyEditChange);
    m_bInEditChanged = FALSE;
}

// Marks the selection as committed before the base class runs the command, so that closing the
// list or losing focus afterwards does not restore the old one. The saved index moves along with
// it.
void CKitControlComboBox::Execute()
{
    const int nSel = GetCurSel();
    if (nSel >= 0 && (IsListOpen() || (m_pEditWindow == nullptr && m_bFocused)))
        NotifyControlSite(this, kComboNotifySelEndOk);
    m_bSelectionCommitted = TRUE;
    m_nSavedSelection = nSel;
    CKitControl::Execute();
}

// Closing an open list without a commit counts as a cancel. The selection is restored here only
// for an unfocused combo without an edit window; a focused one keeps it until SetFocused or Escape
// decides.
BOOL CKitControlComboBox::SetPopupOpen(BOOL bOpen)
{
    if (bOpen)
    {
        m_bSelectionCommitted = FALSE;
        m_nSavedSelection = GetCurSel();
    }
    else if (!m_bSelectionCommitted && m_bPopupOpen)
    {
        if (m_pEditWindow == nullptr && !m_bFocused)
            SetCurSel(m_nSavedSelection);
        NotifyControlSite(this, kComboNotifySelEndCancel);
    }
    return CKitControlPopup::SetPopupOpen(bOpen);
}

// Called with TRUE when the list starts tracking and FALSE when it ends. At the start
// OnEditChanged selects the item matching the current text before the drop-down is announced.
void CKitControlComboBox::OnListTracking(BOOL bTracking)
{
    CPopupMouseTracker* pTracker = CPopupMouseTracker::GetThreadTracker();
    if (bTracking)
    {
        ++pTracker->m_nLock;
        if (HasEditWindow() && ::GetFocus() != m_pEditWindow->m_hWnd)
            m_pEditWindow->SetFocus();
        OnEditChanged();
        NotifyControlSite(this, kComboNotifyDropDown);
        return;
    }
    NotifyControlSite(this, kComboNotifyCloseUp);
    if (pTracker->m_nLock > 0)
        --pTracker->m_nLock;
    m_bPopupOpen = FALSE;
    RedrawParent();
}

void CKitControlComboBox::SetRect(const CRect& rc)
{
    CKitCommandBar* pBar = m_pParent;
    // The text is read before the old window may be destroyed, so that it can be put into the new
    // one.
    const CString strText = GetEditText();
    if (m_pEditWindow != nullptr && ::IsWindow(m_pEditWindow->m_hWnd) &&
        ((m_pEditWindow->GetExStyle() & WS_EX_LAYOUTRTL) != 0 || pBar == nullptr ||
         ::GetParent(m_pEditWindow->m_hWnd) != pBar->m_hWnd))
        DestroyEditWindow();
    // An unchanged rectangle is skipped only if an edit window that should exist does exist;
    // otherwise a lost window would not come back.
    if (rc == m_rcControl && !m_bRepositionNeeded && (m_pEditWindow == nullptr || HasEditWindow()))
        return;
    m_rcControl = rc;
    if (m_pEditWindow == nullptr || pBar == nullptr || !::IsWindow(pBar->m_hWnd))
        return;
    if (!HasEditWindow())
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
    CRect rcWindow = rc;
    // For a field 200 wide and 22 high with a label of 40 and a button of 12, the edit window runs
    // from 44 to 185 and from 3 to 19. A 16 pixel icon moves its left edge to 62.
    rcWindow.DeflateRect((IsLabelShown() ? m_nLabelWidth : 0) + 4, 3, m_nButtonWidth + 3, 3);
    if (CCommandIcon* pIcon = EditIcon(this, m_nEditIconId))
        rcWindow.left += pIcon->GetWidth() + 2;
    m_pEditWindow->MoveWindow(rcWindow, TRUE);
    ::SetWindowPos(m_pEditWindow->m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                       (m_dwHideFlags == 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // Cleared only after the window is in place; the early returns leave the flag set and the next
    // layout tries again.
    m_bRepositionNeeded = FALSE;
}

void CKitControlComboBox::SetEnabled(BOOL bEnabled)
{
    CKitControl::SetEnabled(bEnabled);
    if (HasEditWindow())
    {
        m_pEditWindow->EnableWindow(bEnabled);
        ApplyCharFormat(bEnabled);
    }
}

// The edit window is a window of its own on the bar, so hiding the control must hide it too. It is
// shown without being activated, which keeps the focus where it is.
void CKitControlComboBox::SetHideFlags(DWORD dwHideFlags)
{
    if (dwHideFlags == m_dwHideFlags)
        return;
    m_dwHideFlags = dwHideFlags;
    if (HasEditWindow())
        m_pEditWindow->ShowWindow(dwHideFlags == 0 ? SW_SHOWNOACTIVATE : SW_HIDE);
    DelayLayoutParent();
}

void CKitControlComboBox::PrepareLayout(DWORD dwMode)
{
    // Only kHideVerticalField is added or removed, so a combo hidden for another reason stays
    // hidden.
    SetHideFlags((dwMode & 0x10) != 0 ? (m_dwHideFlags | kHideVerticalField) : (m_dwHideFlags & ~kHideVerticalField));
}

void CKitControlComboBox::SetParent(CKitCommandBar* pParent)
{
    if (pParent == nullptr)
    {
        // The text is taken over before the window goes, so it survives a move to another bar.
        m_strText = GetEditText();
        DestroyEditWindow();
    }
    else if (CKitControlComboBoxList* pList = GetList(); pList != nullptr && ::IsWindow(pList->m_hWnd))
    {
        // The list belongs to the bar's site, so it goes and comes with it.
        if (CWnd* pSite = pParent->GetSite(); pSite != nullptr)
            ::SetWindowLongPtrW(pList->m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(pSite->m_hWnd));
    }
    CKitControlPopup::SetParent(pParent);
}

BOOL CKitControlComboBox::IsCaptionVisible()
{
    return m_nComboStyle == 1 && !GetCaption().IsEmpty();
}

BOOL CKitControlComboBox::IsEqual(CKitControl* pOther)
{
    auto* pCombo = dynamic_cast<CKitControlComboBox*>(pOther);
    return pCombo != nullptr && CKitControl::IsEqual(pOther) && pCombo->m_nFieldWidth == m_nFieldWidth;
}

void CKitControlComboBox::CopyFrom(CKitControl* pSource, BOOL bRecursive)
{
    auto* pCombo = dynamic_cast<CKitControlComboBox*>(pSource);
    if (pCombo != nullptr)
    {
        m_nComboStyle = pCombo->m_nComboStyle;
        m_nFieldWidth = pCombo->m_nFieldWidth;
        m_strEditHint = pCombo->m_strEditHint;
        // SetDropDown comes before the text is copied, so that the edit object already exists when
        // the text is set.
        SetDropDown(pCombo->m_bDropDown);
        SetEditText(pCombo->GetEditText());
        m_bAutoCompleteList = pCombo->m_bAutoCompleteList;
        m_dwShellAutoCompleteFlags = pCombo->m_dwShellAutoCompleteFlags;
        m_nEditIconId = pCombo->m_nEditIconId;
        m_nDropDownItemCount = pCombo->m_nDropDownItemCount;
    }
    CKitControlPopup::CopyFrom(pSource, bRecursive);
}

void CKitControlComboBox::DrawFieldText(CDC* pDC, const CRect& rcText)
{
    CRect rc = rcText;
    CColorTable* pColors = GetColorTable();
    // The highlight is drawn only for a focused combo without an edit window; otherwise the edit
    // window shows the focus itself.
    if (m_pEditWindow == nullptr && m_bEnabled && m_bFocused)
        pDC->FillSolidRect(CRect(rc.left - 1, rc.top + 1, rc.right - 1, rc.bottom - 1), pColors->GetColor(13));
    if (CCommandIcon* pIcon = EditIcon(this, m_nEditIconId))
    {
        CIconImage& image = m_bEnabled ? pIcon->GetImage() : pIcon->GetDisabledImage();
        pIcon->Draw(pDC, CPoint(rc.left, rc.top + (rc.Height() - pIcon->GetHeight()) / 2), image);
        rc.left += pIcon->GetWidth() + 2;
    }
    // The edit window paints its own text, so only the icon beside it is drawn here.
    if (m_pEditWindow != nullptr)
        return;
    CString strText = GetListText();
    COLORREF clrText = pColors->GetColor(m_bFocused ? 14 : (m_bEnabled ? 8 : 17));
    // An empty selection shows the hint in the colour of disabled text, but not while the combo
    // has focus.
    if (strText.IsEmpty() && m_bEnabled && !m_bFocused)
    {
        strText = m_strEditHint;
        clrText = pColors->GetColor(17);
    }
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(clrText);
    pDC->DrawText(strText, rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void CKitControlComboBox::OnEditSetFocus(HWND)
{
    // The hint is removed before the text is saved, so Escape does not bring it back as typed
    // text.
    if (IsHintShowing())
        SetRawEditText(CString());
    m_strSavedText = GetEditText();
    if (m_pParent != nullptr && !IsListOpen())
        m_pParent->SetPopuped(-1, FALSE);
    SetFocused(TRUE);
    if (m_pEditWindow != nullptr)
        ShellAutoCompleteInstallHook(m_pEditWindow->m_hWnd);
    // Suppresses completion, so that OnEditChanged only matches the list to the text and does not
    // extend it just because the field got focus.
    m_bDeleting = TRUE;
    OnEditChanged();
}

void CKitControlComboBox::OnEditKillFocus()
{
    if (GetRawEditText().IsEmpty())
        SetEditText(CString());
    // Focus is given up before the list closes. With an edit window neither step restores the old
    // selection, so the typed text stays.
    SetFocused(FALSE);
    if (IsListOpen())
        SetPopupOpen(FALSE);
    if (m_pEditWindow != nullptr)
        ShellAutoCompleteRemoveHook(m_pEditWindow->m_hWnd);
}

void CKitControlComboBox::OnEditTextChanged(BOOL bFocused)
{
    m_bTextDirty = TRUE;
    // Text set by the program while the field has no focus only marks it as changed; it is neither
    // completed nor matched.
    if (bFocused)
        OnEditChanged();
}

// Keeps the last text in the control, since the window that held it is gone.
void CKitControlComboBox::OnEditDestroyed(const CString& strText)
{
    m_strText = strText;
    m_bTextDirty = FALSE;
}

// Closes the combo's own list so that it and the shell's suggestions are not open over the same
// field.
void CKitControlComboBox::OnAutoSuggestShown()
{
    if (IsListOpen())
        SetPopupOpen(FALSE);
}

void CKitControlComboBox::OnEditContextMenu()
{
    if (IsListOpen())
        SetPopupOpen(FALSE);
}
