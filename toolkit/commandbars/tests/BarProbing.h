// Where a bar's controls stand on screen and which popup bars show.
#pragma once

#include "CKitCommandBar.h"
#include "CKitPopupBar.h"

#include <vector>

// The centre of the control on screen, the control's rectangle taken in the
// bar's client area.
CPoint ScreenCentreOf(CKitCommandBar* pBar, CKitControl* pControl);
// The same in the bar that holds the control.
CPoint ScreenCentreOf(CKitControl* pControl);
// The popup bar that a control of the bar has open, or null.
CKitPopupBar* OpenPopupOf(CKitCommandBar* pBar);
// The visible popup bars of this thread, topmost first.
std::vector<CKitPopupBar*> OpenPopups();
// The topmost visible popup bar of this thread, or null.
CKitPopupBar* FindOpenPopup();
// The open popup holding a control with the id, or null.
CKitPopupBar* OpenPopupWith(int nId);
