/*
 * Begin records the kind of content and raises a flag that End lowers; while it is up, Draw paints
 * the same words that Begin put in the window text.
 */
#include "CLoadingNotice.h"

LPCTSTR CLoadingNotice::TextOf(What what)
{
    switch (what)
    {
    case What::kText: return L"Loading the text...";
    case What::kDocument: return L"Loading the document...";
    case What::kPicture: return L"Loading the picture...";
    case What::kPage: return L"Loading the page...";
    case What::kTable: return L"Loading the table...";
    case What::kArchive: return L"Loading the archive...";
    case What::kDrawing: return L"Loading the drawing...";
    }
    return L"Loading...";
}

void CLoadingNotice::Begin(CWnd& view, What what)
{
    // Set before the window check, so Draw says the words even if the view had no window at Begin.
    m_shown = true;
    m_what = what;
    if (view.GetSafeHwnd() == nullptr)
        return;
    view.SetWindowText(TextOf(what));
    view.Invalidate(TRUE);
}

void CLoadingNotice::End(CWnd& view)
{
    // An End without a Begin leaves the window text as it is.
    if (!m_shown)
        return;
    m_shown = false;
    if (view.GetSafeHwnd() == nullptr)
        return;
    view.SetWindowText(L"");
    view.Invalidate(TRUE);
}

bool CLoadingNotice::Draw(CDC& dc, const CRect& place) const
{
    if (!m_shown)
        return false;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ hOldFont = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    CRect at = place;
    // DT_VCENTER works only together with DT_SINGLELINE.
    dc.DrawText(TextOf(m_what), -1, &at, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc.GetSafeHdc(), hOldFont);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    return true;
}
