/*
 * Fills a command bar with buttons built from a caption list, one button per caption in list
 * order.
 */
#include "CaptionButtons.h"

void AddCaptionButtons(CKitCommandBar* pBar, int nFirstId, std::initializer_list<LPCTSTR> captions)
{
    int nId = nFirstId;
    for (LPCTSTR lpszCaption : captions)
    {
        // The id advances with each caption: with nFirstId 100, three captions get ids 100, 101
        // and 102. An empty list adds nothing.
        CKitControl* pControl = pBar->GetControls()->Add(kControlButton, nId++);
        pControl->SetCaption(lpszCaption);
        pControl->m_nStyle = 1;
    }
}
