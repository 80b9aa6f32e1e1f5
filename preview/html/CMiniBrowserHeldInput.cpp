// Input given to a page while its form fields are still taken a step at a time
// (DeferredPageHost): a click into a field, Tab, Tab and letters given as soon as a
// large page showed lost the Tabs to fields not yet taken, and the letters went into
// the first field. What reaches a field not yet taken waits, with everything after
// it, and is given in order once the field is there.

#include "CMiniBrowser.h"

#include <windowsx.h>

#include <algorithm>

#include "BrowserWndProc.h"

namespace preview {

bool CMiniBrowser::TakesFocus(int index) {
  BrowserElement* element = FieldElement(index);
  return element != nullptr && static_cast<std::size_t>(index) < fields_.size() && element->width > 0 &&
         element->height > 0 && !fields_[index].hidden;
}

void CMiniBrowser::TabTo(bool forward) {
  if (HoldsInput() || !TabReachesTakenField(forward)) {
    HeldInput tab{WM_KEYDOWN, VK_TAB, 0};
    tab.forward = forward;
    HoldInput(tab);
    return;
  }
  MoveFocus(forward);
}

bool CMiniBrowser::ClickReachesTakenField(int x, int y) {
  if (!ControlsPending()) return true;
  const BrowserElement* element = document_->FieldAt(x, y);
  return element == nullptr || static_cast<std::size_t>(element->field) < fields_.size();
}

bool CMiniBrowser::TabReachesTakenField(bool forward) {
  if (!ControlsPending()) return true;
  // Past the last field taken (or before the first) Tab wraps round to the page's
  // other end, which is not taken yet.
  const int count = static_cast<int>(fields_.size());
  if (forward) {
    for (int at = focused_ + 1; at < count; ++at)
      if (TakesFocus(at)) return true;
  } else {
    for (int at = std::min(focused_, count) - 1; at >= 0; --at)
      if (TakesFocus(at)) return true;
  }
  return false;
}

bool CMiniBrowser::HoldsFieldInput(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        TabTo((::GetKeyState(VK_SHIFT) & 0x8000) == 0);
        return true;
      }
      [[fallthrough]];
    case WM_KEYUP:
    case WM_CHAR:
      HoldInput(HeldInput{message, wParam, lParam});
      return true;
    case WM_LBUTTONDOWN: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::MapWindowPoints(control, canvas_, &at, 1);
      HoldInput(HeldInput{WM_LBUTTONDOWN, 0, 0, at.x + ScrollPosition(SHM_GETHPOS), at.y + ScrollPosition(SHM_GETVPOS)});
      return true;
    }
    default:
      return false;
  }
}

void CMiniBrowser::GiveHeldInput() {
  while (!heldInput_.empty()) {
    const HeldInput input = heldInput_.front();
    const bool click = input.message == WM_LBUTTONDOWN;
    const bool tab = input.message == WM_KEYDOWN && input.wParam == VK_TAB;
    if (click && !ClickReachesTakenField(input.x, input.y)) return;
    if (tab && !TabReachesTakenField(input.forward)) return;
    heldInput_.pop_front();
    // Given as the window would have given it: the focused control's procedure takes
    // it instead of holding it again.
    givingHeldInput_ = true;
    if (click) {
      GiveHeldClick(input.x, input.y);
    } else if (tab) {
      MoveFocus(input.forward);
    } else if (focusedControl_ != nullptr && input.wParam != VK_TAB) {
      ::SendMessageW(focusedControl_, input.message, input.wParam, input.lParam);
    }
    givingHeldInput_ = false;
  }
}

void CMiniBrowser::GiveHeldClick(int x, int y) {
  // On the focused field: its control takes the click where it was given.
  if (BrowserElement* element = FieldElement(focused_);
      element != nullptr && focusedControl_ != nullptr && x >= element->x && x < element->x + element->width &&
      y >= element->y && y < element->y + element->height) {
    const LPARAM at = MAKELPARAM(x - element->x, y - element->y);
    ::SetFocus(focusedControl_);
    ::SendMessageW(focusedControl_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(focusedControl_, WM_LBUTTONUP, 0, at);
    return;
  }
  if (ClickFieldAt(x, y)) return;
  // Elsewhere on the page: as a press there, without the drag that follows the button.
  document_->OnClick(x, y);
  ReleaseFocusedControl();
  ::SetFocus(canvas_);
}

}  // namespace preview
