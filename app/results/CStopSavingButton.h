// The save dialog's "&Stop Saving" button. The save is to hold from the moment
// the button is pressed (the mouse button or Space going down on it), so that it
// holds in the file the dialog shows then and not in one it came to while the
// press was made; the click that ends the press asks. A press that ends without
// a click lets the save go on.
#pragma once

#include <functional>

#include "Framework.h"

class CStopSavingButton : public CButton {
 public:
  std::function<void()> Pressed;     // the save is to hold
  std::function<void()> PressEnded;  // after the click, or without one

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
