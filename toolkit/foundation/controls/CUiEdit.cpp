/*
 * Gives an edit control its own context menu and paints it through a memory DC. The menu's
 * commands come back through the message map and are sent to the native control as edit messages.
 * UpdateMenuItems runs the matching update handlers, so that item states follow the selection, the
 * clipboard, the undo state and the read-only style.
 */
#include "CUiEdit.h"

#include "CColorTable.h"
#include "CSharedMetrics.h"
#include "CToolkitResources.h"
#include "ControlContextMenus.h"
#include "DeviceContexts.h"

IMPLEMENT_DYNAMIC(CUiEdit, CEdit)

namespace {
constexpr UINT kContextMenus = 9014; // toolkit menu resource: popup 1 is the edit menu
constexpr int kEditPopup = 1;
constexpr int kEditMenuIcons = 9017; // toolbar resource of that menu's icons
} // namespace

BEGIN_MESSAGE_MAP(CUiEdit, CEdit)
  ON_WM_CONTEXTMENU()
  ON_WM_INITMENUPOPUP()
  ON_WM_PAINT()
  ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
  ON_COMMAND(ID_EDIT_CUT, OnEditCut)
  ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
  ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
  ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
  ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
  ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateChangesSelection)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNeedsSelection)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateChangesSelection)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
  ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateEditSelectAll)
END_MESSAGE_MAP()

BOOL CUiEdit::CanPaste() const { return ::IsClipboardFormatAvailable(CF_TEXT); }

BOOL CUiEdit::HasSelection() const
{
    int start = 0, end = 0;
    GetSel(start, end);
    // Start and end are equal when there is only a caret, which does not count as a selection.
    return start < end;
}

// Both windows must exist; otherwise FALSE is returned and neither font nor owner changes.
BOOL CUiEdit::AttachOwner(CWnd* pOwner)
{
    if (GetSafeHwnd() == nullptr || pOwner == nullptr || pOwner->GetSafeHwnd() == nullptr)
        return FALSE;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetSharedMetrics()->m_fontNormal.GetSafeHandle()), TRUE);
    m_pOwner = pOwner;
    return TRUE;
}

void CUiEdit::OnContextMenu(CWnd*, CPoint point)
{
    // The position (-1, -1) means the menu was called from the keyboard, so it opens 5 pixels
    // inside the client's top left corner instead of at the mouse.
    if (point.x == -1 && point.y == -1)
    {
        CRect client;
        GetClientRect(&client);
        point = client.TopLeft() + CPoint(5, 5);
        ClientToScreen(&point);
    }
    // This object owns the loaded menu and destroys it on return; pPopup is only a part of it and
    // must not be kept.
    CMenu menu;
    if (!GetToolkitResources()->LoadMenu(menu, kContextMenus))
        return;
    CMenu* pPopup = menu.GetSubMenu(kEditPopup);
    if (pPopup == nullptr)
        return;
    // A popup bar takes its item states from the menu and asks nobody while
    // open, so the states are settled before it is made.
    UpdateMenuItems(pPopup);
    TrackControlContextMenu(pPopup, TPM_RIGHTBUTTON, point.x, point.y, this, kEditMenuIcons);
}

void CUiEdit::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    // The default handling comes first, and a system menu gets nothing more than that.
    Default();
    if (bSysMenu || pPopupMenu == nullptr)
        return;
    UpdateMenuItems(pPopupMenu);
}

void CUiEdit::UpdateMenuItems(CMenu* pPopupMenu)
{
    const int nCount = pPopupMenu->GetMenuItemCount();
    for (int i = 0; i < nCount; ++i)
    {
        CCmdUI state;
        state.m_pMenu = pPopupMenu;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(nCount);
        // GetMenuItemID returns 0 for a separator and -1 for a submenu, so neither value can be
        // used as a command.
        state.m_nID = pPopupMenu->GetMenuItemID(i);
        if (state.m_nID == 0)
            continue; // separator
        if (state.m_nID == static_cast<UINT>(-1))
        {
            // A submenu: its first item speaks for it.
            CMenu* pSub = pPopupMenu->GetSubMenu(i);
            if (pSub == nullptr || pSub->GetMenuItemID(0) == 0 || pSub->GetMenuItemID(0) == static_cast<UINT>(-1))
                continue;
            state.m_nID = pSub->GetMenuItemID(0);
            state.m_pSubMenu = pSub;
        }
        // The second argument greys an item that has no handler. It is off for IDs from 0xF000 up,
        // where the Windows system commands lie.
        state.DoUpdate(this, state.m_nID < 0xF000);
    }
}

void CUiEdit::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // A disabled edit gets the button-face background; a read-only one that is enabled keeps the
    // window colour.
    const COLORREF back = GetColorTable()->GetColor(IsWindowEnabled() ? kSlotWindow : kSlotButtonFace);
    CUiMemDC memDC(&dc, client, CStyleGradient(back));
    // The native control draws into the DC passed in wParam instead of beginning a paint of its
    // own. The CPaintDC above is still needed, because it validates the update region and so stops
    // further WM_PAINT messages.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memDC.GetSafeHdc()), 0);
}

void CUiEdit::OnEditUndo() { SendMessage(EM_UNDO); }
void CUiEdit::OnEditCut() { SendMessage(WM_CUT); }
void CUiEdit::OnEditCopy() { SendMessage(WM_COPY); }
void CUiEdit::OnEditPaste() { SendMessage(WM_PASTE); }
void CUiEdit::OnEditClear() { SendMessage(WM_CLEAR); }

void CUiEdit::OnEditSelectAll()
{
    // The range 0 to -1 selects the whole text. EM_SETSEL does not scroll, so the caret is brought
    // into view separately.
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET);
}

// A read-only edit refuses every change, so its menu offers none.
BOOL CUiEdit::IsReadOnly() const { return (GetStyle() & ES_READONLY) != 0; }

void CUiEdit::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsReadOnly() && SendMessage(EM_CANUNDO) != 0); }
// Used for copying, which changes nothing and so stays available in a read-only edit; cutting and
// clearing also need a writable one.
void CUiEdit::OnUpdateNeedsSelection(CCmdUI* pCmdUI) { pCmdUI->Enable(HasSelection()); }
void CUiEdit::OnUpdateChangesSelection(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsReadOnly() && HasSelection()); }
// CanPaste asks for CF_TEXT, which Windows also offers when the clipboard holds Unicode text.
void CUiEdit::OnUpdateEditPaste(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsReadOnly() && CanPaste()); }
void CUiEdit::OnUpdateEditSelectAll(CCmdUI* pCmdUI) { pCmdUI->Enable(GetWindowTextLength() > 0); }
