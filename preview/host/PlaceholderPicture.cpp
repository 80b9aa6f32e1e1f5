/*
 * Measures the reason, has PlacePlaceholder choose the boxes, then copies the bitmap and writes
 * the text into them, putting back the DC's font, text colour and background mode.
 */
#include "PlaceholderPicture.h"

#include "CSharedMetrics.h"
#include "PlaceholderLayout.h"

void DrawPlaceholderPicture(CWnd* pView, CDC* pDC, UINT nBitmapId, const CString& strReason)
{
    CRect client;
    pView->GetClientRect(&client);

    CBitmap bitmap;
    BITMAP info{};
    const bool hasPicture = bitmap.LoadBitmap(nBitmapId) && bitmap.GetObject(sizeof(info), &info) != 0;
    // Selected before measuring, so that the heights given to the layout are those of the font
    // drawn with.
    CFont* pOldFont = pDC->SelectObject(&GetSharedMetrics()->m_fontNormal);
    const UINT textFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    auto reasonHeightAt = [&](int width) {
        // A view 16 pixels wide or less leaves nothing between the two 8-pixel gaps; 0 makes the
        // layout place the picture alone.
        if (strReason.IsEmpty() || width <= 0)
            return 0;
        CRect measure(0, 0, width, 0);
        pDC->DrawText(strReason, &measure, textFormat | DT_CALCRECT);
        return measure.Height();
    };
    const preview::PlaceholderPlaces places = preview::PlacePlaceholder(
        client.Width(), client.Height(), hasPicture ? info.bmWidth : 0, hasPicture ? info.bmHeight : 0, reasonHeightAt);

    if (hasPicture)
    {
        CDC memory;
        if (memory.CreateCompatibleDC(pDC))
        {
            CBitmap* pOld = memory.SelectObject(&bitmap);
            pDC->BitBlt(places.picture.left, places.picture.top, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
            // GDI cannot delete a bitmap still selected into a DC, so it is taken out before both
            // are released.
            memory.SelectObject(pOld);
        }
    }
    if (!strReason.IsEmpty())
    {
        CRect textRect(places.reason.left, places.reason.top, places.reason.right, places.reason.bottom);
        const int oldMode = pDC->SetBkMode(TRANSPARENT);
        const COLORREF oldColor = pDC->SetTextColor(RGB(64, 64, 64));
        pDC->DrawText(strReason, &textRect, textFormat);
        pDC->SetTextColor(oldColor);
        pDC->SetBkMode(oldMode);
    }
    pDC->SelectObject(pOldFont);
}
