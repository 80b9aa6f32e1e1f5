/*
 * Paints a whole header control in one pass and looks after the image lists its items carry.
 * DrawHeader drives the painting: it draws the background, then walks the items in display order
 * and hands a draw record for each to the background and content steps, some of which the flat and
 * scheme classes override. SetHeaderStyle decides whether visual-style drawing is tried first;
 * where that fails, the classic drawing takes over. UpdateMetrics loads the colours that the
 * classic drawing uses. SetItemBitmap stores an image list in an item's hbm field, DrawItemImage
 * draws from it, and the list lives until it is replaced, removed or released by FreeItemImages.
 */
#include "HeaderThemes.h"

#include "CColorTable.h"
#include "CToolkitResources.h"
#include "CUiHeaderCtrl.h"
#include "DeviceContexts.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNCREATE(CUiHeaderCtrlThemeFactory, CUiThemeManagerStyleFactory)

namespace {

// The table is asked at each call, so a repeated UpdateMetrics picks up changed colours.
COLORREF Slot(int nSlot) { return GetColorTable()->GetColor(static_cast<kit::ColorRef>(nSlot)); }

// face - share * (face - shadow) per channel.
COLORREF TowardShadow(COLORREF face, COLORREF shadow, double share)
{
    // The cast drops the fraction. Face 240, shadow 160 and share 0.25 give 240 - 0.25 * 80 = 220;
    // share 0 gives the face, share 1 the shadow.
    auto channel = [share](int f, int s) { return static_cast<int>(f - share * (f - s)); };
    return RGB(channel(GetRValue(face), GetRValue(shadow)), channel(GetGValue(face), GetGValue(shadow)),
               channel(GetBValue(face), GetBValue(shadow)));
}

// Code that reads hbm casts it back to HIMAGELIST and releases it with ImageList_Destroy, not
// DeleteObject.
constexpr int kHeaderFormatBitmap = 0x2000; // HDF_BITMAP: the item keeps an image list in hbm

} // namespace

CControlTheme* CUiHeaderCtrlThemeFactory::MakeTheme(int nType)
{
    CControlTheme* pTheme = nullptr;
    // A type other than flat or scheme, even an unknown number, gives the default theme.
    if (nType == kThemeFlat)
        pTheme = new CUiHeaderThemeFlat();
    else if (nType == kThemeScheme)
        pTheme = new CUiHeaderThemeScheme();
    else
        pTheme = new CUiHeaderTheme();
    // A theme made here and handed to SetTheme keeps this number, since SetTheme does not write
    // it.
    pTheme->m_nType = nType;
    return pTheme;
}

// ----- default theme -----

CUiHeaderTheme::CUiHeaderTheme() = default;

// The flat and scheme themes inherit this, so all three classes draw from the same five slots.
void CUiHeaderTheme::UpdateMetrics()
{
    m_clrText.SetStandardValue(Slot(18));
    m_clrFace.SetStandardValue(Slot(15));
    m_clrShadow.SetStandardValue(Slot(16));
    m_clrDarkShadow.SetStandardValue(Slot(21));
    m_clrHighlight.SetStandardValue(Slot(20));
}

// LineTo leaves out its end point, so the pixel at (x2, y2) is not painted. Callers must pass an
// end one step beyond the last pixel they want.
void CUiHeaderTheme::Line(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF clr)
{
    CPen pen(PS_SOLID, 1, clr);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
    // The old pen goes back before the local pen is destroyed, because a pen still selected into a
    // DC must not be deleted.
    pDC->SelectObject(pOld);
}

BOOL CUiHeaderTheme::UseVisualStyle(CUiHeaderCtrl* pHeader)
{
    if ((m_dwHeaderStyle & kHeaderUseVisualStyle) == 0 || pHeader == nullptr)
        return FALSE;
    // The theme data is opened at first need and then kept; a failed open is tried again at the
    // next call.
    if (!m_visualStyle.IsOpen())
        m_visualStyle.Open(pHeader->GetSafeHwnd(), L"HEADER");
    return m_visualStyle.IsOpen() && CVisualStyleData::IsThemeActive();
}

// The answer is stored here for DrawHeader to use. A new theme has the style bit set by default
// but m_bUseVisualStyle still FALSE, so it draws classically until this is called with a header.
void CUiHeaderTheme::SetHeaderStyle(DWORD dwStyle, CUiHeaderCtrl* pHeader)
{
    m_dwHeaderStyle = dwStyle;
    m_bUseVisualStyle = UseVisualStyle(pHeader);
}

// CWnd's DefWindowProc passes the message to the control's base procedure, so the standard layout
// is worked out without sending HDM_LAYOUT through the message map again.
BOOL CUiHeaderTheme::LayoutHeader(HDLAYOUT* pLayout, CUiHeaderCtrl* pHeader, LRESULT* pResult)
{
    *pResult = pHeader->DefWindowProc(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(pLayout));
    return TRUE;
}

// Has to run while the header still has its items, because the list handles are read from them.
void CUiHeaderTheme::FreeItemImages(CUiHeaderCtrl* pHeader)
{
    const int nCount = pHeader->GetItemCount();
    for (int i = 0; i < nCount; ++i)
    {
        HDITEMW item{};
        item.mask = HDI_FORMAT | HDI_BITMAP;
        if (pHeader->GetItem(i, &item) && (item.fmt & kHeaderFormatBitmap) != 0 && item.hbm != nullptr)
        {
            ImageList_Destroy(reinterpret_cast<HIMAGELIST>(item.hbm));
            // The cleared handle and format bit are written back at once, so neither a later paint
            // nor a second call reaches the destroyed list.
            item.mask = HDI_FORMAT | HDI_BITMAP;
            item.fmt &= ~kHeaderFormatBitmap;
            item.hbm = nullptr;
            pHeader->SetItem(i, &item);
        }
    }
}

// The old picture is taken off before the new one is loaded. If loading fails, the result is FALSE
// and the item is left without a picture.
BOOL CUiHeaderTheme::SetItemBitmap(int nItem, UINT nBitmapID, BOOL bRemove, COLORREF clrMask, CUiHeaderCtrl* pHeader)
{
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_BITMAP;
    if (!pHeader->GetItem(nItem, &item))
        return FALSE;
    if ((item.fmt & kHeaderFormatBitmap) != 0 && item.hbm != nullptr)
        ImageList_Destroy(reinterpret_cast<HIMAGELIST>(item.hbm));
    // Only the bitmap bit is cleared; the alignment and other format bits read by GetItem go back
    // unchanged.
    item.fmt &= ~kHeaderFormatBitmap;
    item.hbm = nullptr;
    pHeader->SetItem(nItem, &item);
    pHeader->Invalidate();
    if (bRemove)
        return TRUE;
    CBitmap bitmap;
    if (!GetToolkitResources()->LoadBitmap(bitmap, nBitmapID))
        return FALSE;
    BITMAP info{};
    bitmap.GetObject(sizeof(info), &info);
    // The list takes the size of the bitmap, so the whole resource becomes image 0, the one
    // DrawItemImage draws for such items.
    HIMAGELIST hList = ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 1);
    if (hList == nullptr)
        return FALSE;
    // Pixels of clrMask become transparent. The list keeps its own copy, so the local bitmap may
    // go at the end of the method.
    ImageList_AddMasked(hList, static_cast<HBITMAP>(bitmap.GetSafeHandle()), clrMask);
    item.fmt |= kHeaderFormatBitmap;
    item.hbm = reinterpret_cast<HBITMAP>(hList);
    pHeader->SetItem(nItem, &item);
    pHeader->Invalidate();
    return TRUE;
}

void CUiHeaderTheme::DrawHeader(CDC* pDC, CUiHeaderCtrl* pHeader)
{
    CRect client;
    pHeader->GetClientRect(&client);
    CHeaderDrawRecord back;
    back.pDC = pDC;
    back.rcItem = client;
    // The classic background is drawn both when visual styles are off and when the visual-style
    // call reports failure.
    if (!m_bUseVisualStyle || !DrawBackVisualStyle(back))
        DrawBack(back);

    // Selected before the item loop because DrawItemContent measures its text with the font in the
    // DC.
    CFont* pOldFont = pDC->SelectObject(pHeader->GetFont());
    pDC->SetBkColor(m_clrFace);
    pDC->SetTextColor(m_clrText);
    pDC->SetBkMode(TRANSPARENT);

    const int nCount = pHeader->GetItemCount();
    struct Item
    {
        int index;
        int order;
    };
    std::vector<Item> items;
    for (int i = 0; i < nCount; ++i)
    {
        HDITEMW item{};
        item.mask = HDI_ORDER;
        pHeader->GetItem(i, &item);
        items.push_back({i, item.iOrder});
    }
    // Index and display order differ once columns have been moved. Orders 2, 0, 1 for items 0, 1,
    // 2 paint items 1, 2, 0, so x can simply add up the widths.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });

    CPoint cursor;
    ::GetCursorPos(&cursor);
    pHeader->ScreenToClient(&cursor);
    HDHITTESTINFO hit{};
    hit.pt = cursor;
    // One hit test serves the whole paint; each item then compares its index with the result.
    const int nHit = static_cast<int>(pHeader->SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));

    int x = client.left;
    for (const Item& entry : items)
    {
        CHeaderDrawRecord rec;
        rec.pDC = pDC;
        rec.nItem = entry.index;
        // The record points into this buffer, which lasts for one pass of the loop, so no drawing
        // step may keep the pointer.
        wchar_t text[256] = {};
        rec.item.mask = HDI_WIDTH | HDI_FORMAT | HDI_TEXT | HDI_BITMAP | HDI_IMAGE | HDI_LPARAM | HDI_ORDER;
        rec.item.pszText = text;
        rec.item.cchTextMax = 255;
        pHeader->GetItem(entry.index, &rec.item);
        // Widths 100 and 60 from left 0 give the ranges 0 to 100 and 100 to 160.
        rec.rcItem.SetRect(x, client.top, x + rec.item.cxy, client.bottom);
        x += rec.item.cxy;
        if ((m_dwHeaderStyle & kHeaderHotTracking) != 0 && nHit == entry.index && (hit.flags & HHT_ONHEADER) != 0)
            rec.nState = kHeaderItemHot;
        // Tested after the hot state, so an item that is both hot and pressed is drawn pressed.
        if (pHeader->IsItemPressed(entry.index))
            rec.nState = kHeaderItemPressed;
        if (!m_bUseVisualStyle || !DrawItemVisualStyle(rec))
            DrawItemBack(rec);
        DrawItemContent(rec, pHeader);
    }
    pDC->SelectObject(pOldFont);
}

void CUiHeaderTheme::DrawBack(CHeaderDrawRecord& rec)
{
    CRect rect = rec.rcItem;
    // Two extra pixels push the right edges of both frames beyond the client area, where they are
    // clipped and no closing line shows after the last column.
    rect.right += 2;
    rec.pDC->FillSolidRect(&rect, m_clrFace);
    rec.pDC->Draw3dRect(&rect, m_clrHighlight, m_clrDarkShadow);
    rect.DeflateRect(1, 1);
    rec.pDC->Draw3dRect(&rect, m_clrFace, m_clrShadow);
}

// FALSE sends DrawHeader to DrawBack instead.
BOOL CUiHeaderTheme::DrawBackVisualStyle(CHeaderDrawRecord& rec)
{
    if ((m_dwHeaderStyle & kHeaderHotTracking) == 0)
        return FALSE;
    return SUCCEEDED(m_visualStyle.DrawBackground(rec.pDC->GetSafeHdc(), 0, 1, &rec.rcItem, nullptr));
}

// Draws edges only; the face between them was already filled by DrawBack.
void CUiHeaderTheme::DrawItemBack(CHeaderDrawRecord& rec)
{
    const CRect& r = rec.rcItem;
    if (rec.nState == kHeaderItemPressed)
    {
        rec.pDC->Draw3dRect(&r, m_clrShadow, m_clrShadow);
        Line(rec.pDC, r.right, 1, r.right, r.bottom - 1, m_clrHighlight);
        Line(rec.pDC, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2, m_clrFace);
        return;
    }
    // For an item from 100 to 160 the lines stand at x 158, 159 and 160. The last lies in the
    // first column of the next item, which is painted later.
    Line(rec.pDC, r.right - 2, 1, r.right - 2, r.bottom - 1, m_clrShadow);
    Line(rec.pDC, r.right - 1, 0, r.right - 1, r.bottom - 1, m_clrDarkShadow);
    Line(rec.pDC, r.right, 1, r.right, r.bottom - 1, m_clrHighlight);
}

BOOL CUiHeaderTheme::DrawItemVisualStyle(CHeaderDrawRecord& rec)
{
    // The visual style numbers its states 1, 2 and 3, unlike the record's 0, 0x40 and 1, so they
    // are mapped here.
    const int nState = rec.nState == kHeaderItemPressed ? 3 : (rec.nState == kHeaderItemHot ? 2 : 1);
    return SUCCEEDED(m_visualStyle.DrawBackground(rec.pDC->GetSafeHdc(), 1, nState, &rec.rcItem, nullptr));
}

// Narrows rcText in steps: the margins, the room for the arrow, the picture, then the text's own
// width. The arrow is placed from the final right edge, so the order of these steps matters.
void CUiHeaderTheme::DrawItemContent(CHeaderDrawRecord& rec, CUiHeaderCtrl* pHeader)
{
    CRect rcText = rec.rcItem;
    rcText.DeflateRect(m_nTextMargin, 0);
    BOOL bAscending = TRUE;
    // The test on nItem keeps the unset index -1 from passing as the sort column.
    const BOOL bSortColumn = pHeader->GetSortImage(&bAscending) == rec.nItem && rec.nItem >= 0;
    // With the default sizes this reserves 2 * 10 + 8 = 28 pixels, a gap on both sides of the
    // arrow, so long text is cut before it.
    if (bSortColumn)
        rcText.right -= 2 * m_nArrowSpacing + m_nArrowWidth;

    const CString text = rec.item.pszText != nullptr ? CString(rec.item.pszText) : CString();
    CSize textSize = rec.pDC->GetTextExtent(text);
    // A text top above zero is a fixed offset; otherwise the text is centred. Height 24 and text
    // 16 give an offset of 4, and a font taller than the item starts at its top.
    if (m_nTextTop > 0)
        rcText.top = rec.rcItem.top + m_nTextTop;
    else
        rcText.top = rec.rcItem.top + std::max(0, static_cast<int>((rec.rcItem.Height() - textSize.cy) / 2));
    rcText.bottom = rcText.top + textSize.cy;

    // Comes before the width is taken, because it moves rcText.left past the picture.
    if (((rec.item.fmt & kHeaderFormatBitmap) != 0 && rec.item.hbm != nullptr) || (rec.item.fmt & HDF_IMAGE) != 0)
        DrawItemImage(rec, rcText, pHeader);

    const int available = std::max(0, static_cast<int>(rcText.Width()));
    const int width = std::min(static_cast<int>(textSize.cx), available);
    switch (rec.item.fmt & HDF_JUSTIFYMASK)
    {
    case HDF_RIGHT:
        rcText.left = rcText.right - width;
        break;
    case HDF_CENTER:
        // From left 6 with 80 available and text 50 wide, the text runs from 21 to 71.
        rcText.left += (available - width) / 2;
        rcText.right = rcText.left + width;
        break;
    default:
        rcText.right = rcText.left + width;
        break;
    }

    if ((m_dwHeaderStyle & kHeaderSortArrow) != 0 && bSortColumn)
    {
        CHeaderDrawRecord arrow = rec;
        arrow.rcItem = rcText;
        arrow.rcItem.top = rec.rcItem.top;
        arrow.rcItem.bottom = rec.rcItem.bottom;
        DrawSortArrow(arrow, bAscending);
    }
    if (width > 0)
    {
        // Shifted only after the arrow has its copy of the rectangle, since DrawSortArrow makes
        // its own pressed shift.
        if (rec.nState == kHeaderItemPressed)
            rcText.OffsetRect(1, 1);
        rec.pDC->DrawText(text, &rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
}

void CUiHeaderTheme::DrawSortArrow(CHeaderDrawRecord& rec, BOOL bAscending)
{
    int x = rec.rcItem.right + m_nArrowSpacing;
    if (x < rec.rcItem.left)
        return;
    // An item 24 high from top 0 gives (24 - 7) / 2 = 8, then 7 when not pressed. A pressed arrow
    // thus sits one pixel right and one down from its normal place.
    int y = rec.rcItem.top + (rec.rcItem.Height() - m_nArrowHeight) / 2;
    if (rec.nState == kHeaderItemPressed)
        ++x;
    else
        --y;
    const int half = m_nArrowWidth / 2;
    CPoint points[3];
    if (bAscending)
    {
        points[0] = CPoint(x, y + m_nArrowHeight);
        points[1] = CPoint(x + m_nArrowWidth, y + m_nArrowHeight);
        points[2] = CPoint(x + half, y);
    }
    else
    {
        points[0] = CPoint(x, y);
        points[1] = CPoint(x + m_nArrowWidth, y);
        points[2] = CPoint(x + half, y + m_nArrowHeight);
    }
    DrawArrowShape(rec.pDC, points, bAscending);
}

// Edges facing the upper left get the shadow and the others the highlight, which makes the arrow
// look sunken in both directions.
void CUiHeaderTheme::DrawArrowShape(CDC* pDC, const CPoint points[3], BOOL bAscending)
{
    // points: the two ends of the flat side, then the apex.
    const CPoint& left = points[0];
    const CPoint& right = points[1];
    const CPoint& apex = points[2];
    if (bAscending)
    {
        Line(pDC, apex.x, apex.y, right.x, right.y, m_clrHighlight);
        Line(pDC, right.x, right.y, left.x, left.y, m_clrHighlight);
        Line(pDC, left.x, left.y, apex.x, apex.y, m_clrShadow);
    }
    else
    {
        Line(pDC, apex.x, apex.y, left.x, left.y, m_clrShadow);
        Line(pDC, left.x, left.y, right.x, right.y, m_clrShadow);
        Line(pDC, apex.x, apex.y, right.x, right.y, m_clrHighlight);
    }
}

void CUiHeaderTheme::DrawItemImage(CHeaderDrawRecord& rec, CRect& rcText, CUiHeaderCtrl* pHeader)
{
    // The item's own bitmap list (image 0), else its image in the header's image list.
    auto hList = reinterpret_cast<HIMAGELIST>(rec.item.hbm);
    int nImage = 0;
    if ((rec.item.fmt & kHeaderFormatBitmap) == 0 || hList == nullptr)
    {
        hList = reinterpret_cast<HIMAGELIST>(pHeader->SendMessage(HDM_GETIMAGELIST));
        nImage = rec.item.iImage;
        // With no usable image rcText stays as it was, so the text starts where it would without a
        // picture.
        if (hList == nullptr || nImage < 0 || nImage >= ImageList_GetImageCount(hList))
            return;
    }
    int cx = 0, cy = 0;
    if (!ImageList_GetIconSize(hList, &cx, &cy))
        return;
    // A picture 16 wide in an item at left 0 covers 6 to 22, and the text moves from 6 to 28. It
    // moves even if the picture is then left out for lack of room.
    rcText.left += m_nTextMargin + cx;
    int x = rec.rcItem.left + m_nTextMargin;
    int y = rec.rcItem.top + (rec.rcItem.Height() - cy) / 2;
    if (rec.nState == kHeaderItemPressed)
    {
        ++x;
        ++y;
    }
    // A picture is drawn whole or not at all, so it cannot spill into the next column.
    if (x + cx <= rec.rcItem.right && y >= rec.rcItem.top && y + cy <= rec.rcItem.bottom)
        ImageList_Draw(hList, nImage, rec.pDC->GetSafeHdc(), x, y, ILD_TRANSPARENT);
}

// ----- flat theme -----

CUiHeaderThemeFlat::CUiHeaderThemeFlat() { m_dwHeaderStyle = kHeaderSortArrow; }

void CUiHeaderThemeFlat::DrawBack(CHeaderDrawRecord& rec)
{
    CRect rect = rec.rcItem;
    rect.right += 2;
    rec.pDC->FillSolidRect(&rect, m_clrFace);
    rec.pDC->Draw3dRect(&rect, m_clrHighlight, m_clrShadow);
}

// Both lines stay inside the item. With bottom 24 and inset 2 they cover rows 2 to 21, as the end
// point is left out.
void CUiHeaderThemeFlat::DrawDividers(CHeaderDrawRecord& rec, int nBottomInset)
{
    const CRect& r = rec.rcItem;
    Line(rec.pDC, r.right - 2, 2, r.right - 2, r.bottom - nBottomInset, m_clrShadow);
    Line(rec.pDC, r.right - 1, 2, r.right - 1, r.bottom - nBottomInset, m_clrHighlight);
}

void CUiHeaderThemeFlat::DrawItemBack(CHeaderDrawRecord& rec) { DrawDividers(rec, 2); }

// ----- scheme theme -----

CUiHeaderThemeScheme::CUiHeaderThemeScheme() { m_nTextTop = 2; }

void CUiHeaderThemeScheme::DrawBack(CHeaderDrawRecord& rec)
{
    CRect rect = rec.rcItem;
    rect.right += 2;
    const COLORREF face = m_clrFace;
    const COLORREF shadow = m_clrShadow;
    rec.pDC->FillSolidRect(&rect, face);
    // The bottom three rows darken downwards, with shares 0.25, 0.4 and 0.6 of the way to the
    // shadow.
    rec.pDC->Draw3dRect(&rect, m_clrHighlight, TowardShadow(face, shadow, 0.6));
    Line(rec.pDC, rect.left, rect.bottom - 2, rect.right, rect.bottom - 2, TowardShadow(face, shadow, 0.4));
    Line(rec.pDC, rect.left, rect.bottom - 3, rect.right, rect.bottom - 3, TowardShadow(face, shadow, 0.25));
}

// Inset 4 ends the dividers above the three shaded rows that DrawBack puts at the bottom.
void CUiHeaderThemeScheme::DrawItemBack(CHeaderDrawRecord& rec) { DrawDividers(rec, 4); }

BOOL CUiHeaderThemeScheme::LayoutHeader(HDLAYOUT* pLayout, CUiHeaderCtrl* pHeader, LRESULT* pResult)
{
    CClientDC dc(pHeader);
    // The metrics are those of the font in the DC, so the header's font must be selected first.
    CFont* pOld = dc.SelectObject(pHeader->GetFont());
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc.GetSafeHdc(), &metrics);
    dc.SelectObject(pOld);
    // A font 16 high gives a header 26 high.
    const int height = metrics.tmHeight + 10;
    pLayout->pwpos->hwnd = pHeader->GetSafeHwnd();
    pLayout->pwpos->hwndInsertAfter = nullptr;
    pLayout->pwpos->x = pLayout->prc->left;
    pLayout->pwpos->y = pLayout->prc->top;
    pLayout->pwpos->cx = pLayout->prc->right - pLayout->prc->left;
    pLayout->pwpos->cy = height;
    // SWP_NOZORDER makes the null hwndInsertAfter count for nothing.
    pLayout->pwpos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // What remains of the rectangle is the room left below the header.
    pLayout->prc->top += height;
    *pResult = TRUE;
    return TRUE;
}
