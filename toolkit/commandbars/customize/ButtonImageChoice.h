// The customize sheet's "Change Button Image": a square grid of pictures in a
// popup beside the context menu; the picture chosen becomes a new custom icon
// of the customize selection.
#pragma once

#include "CIconImage.h"

#include <memory>
#include <vector>

class CKitCommandBars;
class CKitControl;

using ButtonImageList = std::vector<std::unique_ptr<CIconImage>>;

// The grid's buttons return these ids (first + picture index) from the menu.
constexpr UINT kFirstButtonImageChoiceId = 0x7C00;
constexpr int kMaxButtonImageChoices = 0x100;

// A popup control captioned strCaption whose popup holds one icon-only
// button per picture, laid out in a square block (whole square root of the
// count times 23 plus 6 wide). Holds one reference; null when there is no
// picture.
CKitControl* MakeButtonImageChoicePopup(CKitCommandBars* pCommandBars, const ButtonImageList& images,
                                        const CString& strCaption);

// Whether the menu returned one of the grid's ids; the picture's index.
BOOL IsButtonImageChoice(int nCommand, const ButtonImageList& images, int& nIndex);

// Files the picture as a new custom icon of the icon store the control's
// bars use and gives it to the control; its bar is laid out again.
BOOL ApplyButtonImageChoice(CKitControl* pControl, const CIconImage& image);
