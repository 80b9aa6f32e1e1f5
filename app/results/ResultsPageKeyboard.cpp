// The keyboard of the results page: Tab and Shift+Tab go round the tree, the
// list, Recover and Back; a button holding the keyboard is drawn pushed while the
// page keeps the focus, and Enter or Space presses it; Space ticks the list's
// focused row; the context-menu key opens the tree's menu.
#include "CThirdView_HDD.h"

#include <iterator>

#include "ResourceIds.h"

bool CThirdView_HDD::OnPageKey(const MSG& message) {
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
  KeyStop at = KeyStop::None;
  if (message.hwnd == tree_.GetSafeHwnd())
    at = KeyStop::Tree;
  else if (message.hwnd == list_.GetSafeHwnd())
    at = KeyStop::List;
  else if (message.hwnd == m_hWnd)
    at = highlighted_;
  if (at == KeyStop::None) return false;
  switch (message.wParam) {
    case VK_TAB:
      MoveKeyboardTo(NextKeyStop(at, ::GetKeyState(VK_SHIFT) < 0));
      return true;
    case VK_RETURN:
    case VK_SPACE:
      if (at == KeyStop::Recover || at == KeyStop::Back) {
        ReleaseButtonHighlight();
        if (at == KeyStop::Recover)
          OnRecover();
        else
          OnBack();
        return true;
      }
      if (message.wParam == VK_SPACE && at == KeyStop::List) {
        // Space ticks the focused row as a click on its box does.
        const int row = list_.GetNextItem(-1, LVNI_FOCUSED);
        if (list_.ToggleRowBox(row)) UpdateSelectedSize();
        return true;
      }
      return false;
    case VK_APPS:
      if (at != KeyStop::Tree) return false;
      ShowTreeMenuForSelection();
      return true;
    default:
      return false;
  }
}

CThirdView_HDD::KeyStop CThirdView_HDD::NextKeyStop(KeyStop from, bool backwards) const {
  constexpr KeyStop kRound[] = {KeyStop::Tree, KeyStop::List, KeyStop::Recover, KeyStop::Back};
  constexpr int kStops = static_cast<int>(std::size(kRound));
  auto reachable = [this](KeyStop stop) {
    const CWnd* button = stop == KeyStop::Recover ? static_cast<const CWnd*>(&recover_)
                         : stop == KeyStop::Back  ? static_cast<const CWnd*>(&back_)
                                                  : nullptr;
    return button == nullptr || (button->IsWindowVisible() && button->IsWindowEnabled());
  };
  int index = 0;
  while (index < kStops && kRound[index] != from) ++index;
  for (int step = 1; step < kStops; ++step) {
    const KeyStop next = kRound[((index + (backwards ? -step : step)) % kStops + kStops) % kStops];
    if (reachable(next)) return next;
  }
  return from;
}

void CThirdView_HDD::MoveKeyboardTo(KeyStop stop) {
  switch (stop) {
    case KeyStop::Tree:
    case KeyStop::List:
      keyboardLeavingButtons_ = true;
      if (stop == KeyStop::Tree)
        tree_.SetFocus();
      else
        FocusListFromTree();
      keyboardLeavingButtons_ = false;
      break;
    case KeyStop::Recover:
    case KeyStop::Back:
      if (::GetFocus() != m_hWnd) SetFocus();
      highlighted_ = stop;
      recover_.SetState(stop == KeyStop::Recover);
      back_.SetState(stop == KeyStop::Back);
      break;
    case KeyStop::None:
      break;
  }
}

void CThirdView_HDD::ReleaseButtonHighlight() {
  if (highlighted_ == KeyStop::None) return;
  highlighted_ = KeyStop::None;
  recover_.SetState(FALSE);
  back_.SetState(FALSE);
}

void CThirdView_HDD::OnSetFocus(CWnd* oldFocus) {
  CView::OnSetFocus(oldFocus);
  const KeyStop restore = highlightToRestore_;
  highlightToRestore_ = KeyStop::None;
  if (restore != KeyStop::None && highlighted_ == KeyStop::None) MoveKeyboardTo(restore);
}

void CThirdView_HDD::OnKillFocus(CWnd* newFocus) {
  // Tab on to the tree or the list leaves the buttons; anything else only borrows
  // the focus (a preview gives it to the list and back).
  highlightToRestore_ = keyboardLeavingButtons_ ? KeyStop::None : highlighted_;
  ReleaseButtonHighlight();
  CView::OnKillFocus(newFocus);
}

void CThirdView_HDD::ShowTreeMenuForSelection() {
  HTREEITEM item = tree_.GetSelectedItem();
  CRect text;
  if (item == nullptr || !tree_.GetItemRect(item, &text, TRUE)) return;
  CPoint screen = text.CenterPoint();
  tree_.ClientToScreen(&screen);
  ShowContextMenu(IDR_TREE_CONTEXT, tree_, screen);
}
