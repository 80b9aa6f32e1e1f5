// Bars of text buttons, as the galleries fill their bars.
#pragma once

#include "CKitCommandBar.h"

#include <initializer_list>

// Buttons showing their captions (style 1), with ids from nFirstId on.
void AddCaptionButtons(CKitCommandBar* pBar, int nFirstId, std::initializer_list<LPCTSTR> captions);
