// The customize sheet opened by a frame's customize command and closed by
// its Close button, as a user does.
#pragma once

#include "CKitCommandBars.h"
#include "customize/CKitCustomizeSheet.h"
#include "window/CFrameWnd.h"

// The frame's customize command; the sheet, moved beside the frame, or null
// when none opened.
CKitCustomizeSheet* OpenCustomizeSheet(CFrameWnd* pFrame, CKitCommandBars* pBars);
// The sheet's Close button clicked; returns once the sheet is gone.
void CloseCustomizeSheet(CKitCustomizeSheet* pSheet);
