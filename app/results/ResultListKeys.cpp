// The keys that move the results list's selection (Up and Down, Page Up and Page
// Down, Home and End, a typed name), each taken together with the presses of it
// that wait behind it: a held key's repeats, or the key pressed again and again.
// The list leaves one step (one move, one scroll, one paint) for them all, so that
// the selection keeps pace with the keys however long a step takes the window, and
// stops where the keys leave it once they are let go.
#include <algorithm>
#include <cwctype>
#include <optional>
#include <vector>

#include "CResultListCtrl.h"

namespace {

// Letters typed this close together (by the times the keyboard gave them) make one
// name, as the list itself reads them.
constexpr DWORD kTypedNamePauseMs = 450;

bool IsMovingKey(WPARAM key) {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      return true;
    default:
      return false;
  }
}

// The characters the list searches its names for: letters, digits and the marks
// its own search takes (a space is no part of a name typed: Space ticks the row).
bool IsNameCharacter(WPARAM character) {
  if (character < 0x20 || character > 0xFFFF) return false;
  if (std::iswalnum(static_cast<wint_t>(character))) return true;
  static constexpr wchar_t kMarks[] = L".`!@#$%^&*()-_+=\\]}[{/?><,~";
  for (wchar_t mark : kMarks)
    if (mark != L'\0' && mark == static_cast<wchar_t>(character)) return true;
  return false;
}

// A key pressed that types a character of a name (its character comes once the key
// is translated): letters, digits and the marks of the keyboard.
bool TypesNameCharacter(WPARAM key) {
  return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) ||
         (key >= VK_OEM_1 && key <= VK_OEM_3) || (key >= VK_OEM_4 && key <= VK_OEM_8) || key == VK_OEM_102;
}

bool ModifiedKey() { return ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0; }

bool ClickWaits() { return HIWORD(::GetQueueStatus(QS_MOUSEBUTTON)) != 0; }

}  // namespace

bool CResultListCtrl::TakeMovingKey(const MSG& message) {
  if (message.message == WM_KEYDOWN && IsMovingKey(message.wParam)) return MoveByPresses(message);
  if (message.message == WM_KEYDOWN && TypesNameCharacter(message.wParam)) return MoveByTypedName(message);
  if (message.message == WM_CHAR && IsNameCharacter(message.wParam)) return MoveByTypedName(message);
  return false;
}

int CResultListCtrl::KeyedRow(int focused) const {
  if (focused < 0 || (GetItemState(focused, LVIS_SELECTED) & LVIS_SELECTED) == 0) return -1;
  return focused;
}

int CResultListCtrl::RowAfterPresses(WPARAM key, int from, int presses) const {
  const int last = std::max(0, GetItemCount() - 1);
  switch (key) {
    case VK_HOME:
      return 0;
    case VK_END:
      return last;
    case VK_UP:
      return std::clamp(from - presses, 0, last);
    case VK_DOWN:
      return std::clamp(from + presses, 0, last);
    default:
      break;
  }
  // Page Up and Page Down as the list pages, press by press: in details the first
  // press goes to the edge of the rows shown and each further one a page on, less
  // the row it stands on, which the list then scrolls into view; in the other views
  // a whole page on.
  const int page = std::max(1, GetCountPerPage());
  const bool details = (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
  int top = GetTopIndex();
  int row = from;
  for (int press = 0; press < presses; ++press) {
    int next = 0;
    if (!details)
      next = key == VK_NEXT ? row + page : row - page;
    else if (key == VK_NEXT)
      next = row == top + page - 1 ? row + page - 1 : top + page - 1;
    else
      next = row == top ? top - page + 1 : top;
    next = std::clamp(next, 0, last);
    if (next < top)
      top = next;
    else if (next > top + page - 1)
      top = next - page + 1;
    if (next == row) break;
    row = next;
  }
  return row;
}

bool CResultListCtrl::MoveByPresses(const MSG& message) {
  // Shift and Ctrl give the keys other meanings; those are left to the list, and so
  // is the first key when no row is focused and selected (it begins the selection).
  if (ModifiedKey()) return false;
  const int focused = KeyedRow(GetNextItem(-1, LVNI_FOCUSED));
  if (focused < 0) return false;
  // The presses of this key waiting behind it count too, with the releases between
  // them, up to any other key; none are taken past a click waiting (it came first).
  int presses = 1;
  std::optional<MSG> release;
  MSG next{};
  while (!ClickWaits() && ::PeekMessageW(&next, m_hWnd, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) &&
         (next.message == WM_KEYDOWN || next.message == WM_KEYUP) && next.wParam == message.wParam) {
    ::PeekMessageW(&next, m_hWnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
    if (next.message == WM_KEYDOWN) {
      ++presses;
      release.reset();
    } else {
      release = next;
    }
  }
  SelectRowAsKeysDo(focused, RowAfterPresses(message.wParam, focused, presses));
  // A key that keeps the selection moving has the pane follow it on the way.
  HurryLongAskedPreview();
  // The key's last release, taken with the presses, reaches the list after them.
  if (release) ::DispatchMessageW(&*release);
  return true;
}

bool CResultListCtrl::MoveByTypedName(const MSG& message) {
  // The Find list's rows are its owner's, who is not asked for a name: its own way.
  if (ownerRows_ != nullptr || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0 || GetItemCount() == 0)
    return false;
  // The characters of this key and of the name keys waiting behind it, translated
  // here as the message loop would, each at the time the keyboard gave its key (the
  // window may have been busy between them); the releases between them pass on.
  // Up to any other key.
  struct Typed {
    wchar_t character;
    DWORD time;
  };
  std::vector<Typed> typed;
  const auto translate = [&](const MSG& key) {
    ::TranslateMessage(&key);
    MSG character{};
    while (::PeekMessageW(&character, m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE)) {
      if (IsNameCharacter(character.wParam))
        typed.push_back({static_cast<wchar_t>(character.wParam), key.time});
      else
        ::DispatchMessageW(&character);
    }
  };
  if (message.message == WM_CHAR)
    typed.push_back({static_cast<wchar_t>(message.wParam), message.time});
  else
    translate(message);
  MSG next{};
  while (!ClickWaits() && ::PeekMessageW(&next, m_hWnd, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) {
    if (next.message == WM_KEYUP) {
      ::PeekMessageW(&next, m_hWnd, WM_KEYUP, WM_KEYUP, PM_REMOVE);
      ::DispatchMessageW(&next);
    } else if (next.message == WM_CHAR && IsNameCharacter(next.wParam)) {
      ::PeekMessageW(&next, m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE);
      typed.push_back({static_cast<wchar_t>(next.wParam), next.time});
    } else if (next.message == WM_KEYDOWN && TypesNameCharacter(next.wParam)) {
      ::PeekMessageW(&next, m_hWnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
      translate(next);
    } else {
      break;
    }
  }

  if (typed.empty()) return true;

  // The name read character by character as the list reads it: a character soon
  // after the last adds to the name, which is looked for from the row the selection
  // stands on; a character after a pause begins a name anew, looked for from the
  // row after it. The names are read once for all the characters.
  const int rows = GetItemCount();
  std::vector<std::optional<CString>> names(static_cast<size_t>(rows));
  const auto nameOf = [&](int row) -> const CString& {
    auto& name = names[static_cast<size_t>(row)];
    if (!name) name = GetItemText(row, 0);
    return *name;
  };
  const int focused = GetNextItem(-1, LVNI_FOCUSED);
  int row = focused;
  for (const Typed& character : typed) {
    if (typedNameTime_ && character.time - *typedNameTime_ < kTypedNamePauseMs)
      typedName_ += character.character;
    else
      typedName_ = CString(character.character);
    typedNameTime_ = character.time;
    const int length = typedName_.GetLength();
    int start = row < 0 || rows < 2 ? 0 : length > 1 ? row : row + 1;
    if (start >= rows) start = 0;
    for (int step = 0; step < rows; ++step) {
      const int candidate = (start + step) % rows;
      const CString& name = nameOf(candidate);
      if (name.GetLength() >= length &&
          ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name, length, typedName_, length) == CSTR_EQUAL) {
        row = candidate;
        break;
      }
    }
  }
  if (row >= 0 && row != KeyedRow(focused)) SelectRowAsKeysDo(KeyedRow(focused), row);
  return true;
}

void CResultListCtrl::SelectRowAsKeysDo(int from, int target) {
  if (target != from) {
    // As the key leaves it: that row alone selected and focused, the mark on it.
    SetItemState(-1, 0, LVIS_SELECTED);
    SetItemState(target, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessage(LVM_SETSELECTIONMARK, 0, target);
  }
  EnsureVisible(target, FALSE);
  // Painted now, the list and the preview pane with it: a paint waits for the input,
  // so keys that come faster than the window takes them would keep every paint back
  // and the window would show where the selection was when they began.
  ::RedrawWindow(::GetAncestor(m_hWnd, GA_ROOT), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}
