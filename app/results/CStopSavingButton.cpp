#include "CStopSavingButton.h"

namespace {

// A press that lost the mouse or the keyboard ends once no click can follow it.
constexpr UINT kPressLost = WM_APP + 0x52;

bool StartsPress(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) return true;
  // Space pressed, not held down and repeating.
  return message == WM_KEYDOWN && wParam == VK_SPACE && (lParam & (1 << 30)) == 0;
}

}  // namespace

LRESULT CStopSavingButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPressLost) {
    if (PressEnded) PressEnded();
    return 0;
  }
  if (StartsPress(message, wParam, lParam) && IsWindowEnabled() && Pressed) Pressed();
  // The button's own handling sends the click, when there is one, before it returns.
  const LRESULT result = CButton::WindowProc(message, wParam, lParam);
  if ((message == WM_LBUTTONUP || (message == WM_KEYUP && wParam == VK_SPACE)) && PressEnded) PressEnded();
  // Releasing the mouse takes the capture away just before the click: the end waits.
  if (message == WM_CAPTURECHANGED || message == WM_KILLFOCUS) PostMessage(kPressLost);
  return result;
}
