/*
 * Builds the popup grid of button pictures, recognises the id the menu returns for one of them and
 * gives the chosen picture to a control. The link between the steps is the id,
 * kFirstButtonImageChoiceId plus the picture's index, used for the stored icon, for the button and
 * for the way back to the index. The same image list must therefore serve for building the popup
 * and for reading the answer.
 */
#include "ButtonImageChoice.h"

#include "CCommandIconSet.h"
#include "CCommandIconStore.h"
#include "CKitCommandBar.h"
#include "CKitCommandBars.h"
#include "CKitControl.h"
#include "CKitControls.h"
#include "CKitPopupBar.h"

#include <cmath>

namespace
{
constexpr int kChoiceButtonWidth = 23;
constexpr int kChoiceBlockMargin = 6;
constexpr int kIconOnlyStyle = 2;
}  // namespace

CKitControl* MakeButtonImageChoicePopup(CKitCommandBars* pCommandBars, const ButtonImageList& images,
                                        const CString& strCaption)
{
    // Pictures past the limit get no button; with 256 at most, the ids run from 0x7C00 to 0x7CFF.
    const int nCount = std::min(static_cast<int>(images.size()), kMaxButtonImageChoices);
    if (nCount == 0)
        return nullptr;
    CKitPopupToolBar* pGrid = CKitPopupToolBar::NewPopupToolBar(pCommandBars);
    if (pGrid == nullptr)
        return nullptr;
    // The pictures live in a store of the grid's own, under the buttons' ids.
    auto* pStore = new CCommandIconStore;
    for (int i = 0; i < nCount; ++i)
    {
        const CIconImage& image = *images[static_cast<size_t>(i)];
        const SIZE extent = image.GetExtent();
        pStore->SetIcon(image, kFirstButtonImageChoiceId + static_cast<UINT>(i), extent.cx, extent.cy);
    }
    pGrid->SetOwnIconManager(pStore);
    // Gives up the reference that came with new, after the grid has been handed the store.
    pStore->InternalRelease();
    for (int i = 0; i < nCount; ++i)
    {
        CKitControl* pButton = pGrid->GetControls()->Add(kControlButton, static_cast<int>(kFirstButtonImageChoiceId) + i);
        // Nothing routes these ids: they are never disabled for want of a handler.
        pButton->SetFlags(pButton->GetFlags() | kControlFlagManualUpdate);
        pButton->m_nStyle = kIconOnlyStyle;
    }
    // The root is cut to a whole number: 10 pictures give a side of 3 and a width of 3 * 23 + 6 =
    // 75.
    const int nSide = static_cast<int>(std::sqrt(static_cast<double>(nCount)));
    pGrid->m_nFloatingWidth = nSide * kChoiceButtonWidth + kChoiceBlockMargin;
    pGrid->SetTitle(strCaption);
    pGrid->m_bCustomizable = FALSE;

    auto* pPopup = new CKitControlPopup(kControlPopup);
    pPopup->SetCaption(strCaption);
    pPopup->SetCommandBar(pGrid);
    return pPopup;
}

BOOL IsButtonImageChoice(int nCommand, const ButtonImageList& images, int& nIndex)
{
    // Written even when the answer is FALSE, so it may be negative or too large; callers must test
    // the result before using it.
    nIndex = nCommand - static_cast<int>(kFirstButtonImageChoiceId);
    return nIndex >= 0 && nIndex < static_cast<int>(images.size()) && nIndex < kMaxButtonImageChoices;
}

BOOL ApplyButtonImageChoice(CKitControl* pControl, const CIconImage& image)
{
    if (pControl == nullptr || image.IsEmpty())
        return FALSE;
    CKitCommandBar* pBar = pControl->GetParent();
    CKitCommandBars* pCommandBars = pBar != nullptr ? pBar->FindCommandBars() : nullptr;
    // A control without a bar, or on a bar that belongs to no command bars, uses the global store.
    CCommandIconStore* pStore = pCommandBars != nullptr ? pCommandBars->GetIconManager() : GetCommandIconStore();
    // An id of 0 means the picture was not stored; the control is left untouched in that case.
    const UINT nID = pStore->AddCustomIcon(image);
    if (nID == 0)
        return FALSE;
    pControl->m_nCustomIconId = static_cast<int>(nID);
    if (pBar != nullptr)
    {
        pBar->OnRecalcLayout();
        if (pCommandBars != nullptr)
            pCommandBars->RecalcAllBars();
    }
    return TRUE;
}
