/*
 * Adds saved column widths, sizing, row copying, colours and flicker-free painting to the list
 * control behind m_pList, working mainly by window messages. Column code goes through
 * GetHeaderWindow, which yields null outside report view. A header click stores the sort column
 * and direction, which SortList, PaintList and OnCustomDraw then share. PaintList shades the sort
 * column and lets the control draw into a bitmap, and OnCustomDraw supplies the cell colours.
 * Columns have an index, fixed to their data, and a position, which changes when the user drags
 * them; the two must not be mixed.
 */
#include "CEnhancedListBase.h"

#include "CSharedMetrics.h"
#include "CUserSettingsStore.h"
#include "DeviceContexts.h"
#include "core/ColorMath.h"
#include "core/ColumnLayout.h"

#include <algorithm>
#include <vector>

namespace {

constexpr LPCTSTR kDefaultSection = L"Settings";
constexpr LPCTSTR kDefaultEntry = L"Column Info";

// CLR_NONE stands for "not set" in the custom colours.
COLORREF OrSystem(COLORREF clr, int nSysColor) { return clr == CLR_NONE ? ::GetSysColor(nSysColor) : clr; }

} // namespace

CEnhancedListBase::CEnhancedListBase() : m_strSection(kDefaultSection), m_strEntry(kDefaultEntry)
{
    RefreshColors();
}

CEnhancedListBase::~CEnhancedListBase() = default;

// Derives the values that depend on system settings or custom colours, so it has to run again
// after either changes. SetColors does so itself.
void CEnhancedListBase::RefreshColors()
{
    // No column is sized wider than a full-screen window's client area on the primary monitor.
    m_nMaxColumnWidth = ::GetSystemMetrics(SM_CXFULLSCREEN);
    const COLORREF base = (m_bCustomColors && m_clrCustomBack != CLR_NONE) ? m_clrCustomBack : ::GetSysColor(COLOR_WINDOW);
    // The sorted column's background is derived from the list's own, so it follows a custom
    // background too.
    m_clrSortBack = CColorValue(base).Subtract(RGB(8, 8, 8));
    m_clrSortText = m_bCustomColors ? OrSystem(m_clrCustomText, COLOR_WINDOWTEXT) : ::GetSysColor(COLOR_WINDOWTEXT);
}

BOOL CEnhancedListBase::IsReportView() const
{
    // The handle is tested first because GetStyle needs a live window.
    return m_pList != nullptr && m_pList->GetSafeHwnd() != nullptr &&
           (m_pList->GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
}

HWND CEnhancedListBase::GetHeaderWindow() const
{
    if (!IsReportView())
        return nullptr;
    return reinterpret_cast<HWND>(m_pList->SendMessage(LVM_GETHEADER));
}

int CEnhancedListBase::GetColumnCount() const
{
    HWND hHeader = GetHeaderWindow();
    // -1 means no report view, while 0 is a report without columns. Loops up to the count do
    // nothing in either case.
    return hHeader != nullptr ? static_cast<int>(::SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0)) : -1;
}

int CEnhancedListBase::SetSortImage(int nColumn, BOOL bAscending)
{
    // Column and direction are kept even when no header object can show the arrow and -1 is
    // returned.
    m_nSortColumn = nColumn;
    // Only the exact value 1 counts as ascending; any other non-zero value is stored as
    // descending.
    m_bSortAscending = bAscending == 1;
    // Finds only a header that already has a permanent C++ object. A plain header gives null, so
    // the cast below is reached only for the toolkit's own class.
    CWnd* pHeader = CWnd::FromHandlePermanent(GetHeaderWindow());
    if (pHeader != nullptr && pHeader->IsKindOf(RUNTIME_CLASS(CUiHeaderCtrl)))
        return static_cast<CUiHeaderCtrl*>(pHeader)->SetSortImage(nColumn, m_bSortAscending);
    return -1;
}

// ----- saved column widths -----
// Widths are saved and restored by column index: a list whose columns were
// reordered gets every width back on its own column.

int CEnhancedListBase::GetSavedColumnWidth(int nColumn)
{
    CUserSettingsStore store;
    const CString saved = store.GetString(m_strSection, m_strEntry, m_strDefault);
    // The whole saved string is read again for each column, and the current maximum width goes
    // along as the limit.
    return kit::ParseColumnWidthField(std::wstring(static_cast<LPCTSTR>(saved)), nColumn, m_nMaxColumnWidth);
}

void CEnhancedListBase::RestoreColumnWidth(int nColumn)
{
    // Outside report view the count is -1, so every column number is refused here.
    if (m_pList == nullptr || nColumn < 0 || nColumn >= GetColumnCount())
        return;
    // A missing or damaged field keeps the column's own width.
    const int width = GetSavedColumnWidth(nColumn);
    if (width > 0)
        m_pList->SendMessage(LVM_SETCOLUMNWIDTH, nColumn, MAKELPARAM(std::max(width, m_nMinColumnWidth), 0));
}

int CEnhancedListBase::LoadColumnWidths()
{
    // Returns the number of columns visited, not the number of widths restored; it is -1 outside
    // report view.
    const int nCount = GetColumnCount();
    for (int i = 0; i < nCount; ++i)
        RestoreColumnWidth(i);
    return nCount;
}

void CEnhancedListBase::SaveColumnWidths()
{
    const int nCount = GetColumnCount();
    // Returning early keeps the stored widths from being overwritten by an empty list.
    if (nCount <= 0)
        return;
    std::vector<int> widths;
    for (int i = 0; i < nCount; ++i)
        widths.push_back(static_cast<int>(m_pList->SendMessage(LVM_GETCOLUMNWIDTH, i)));
    CUserSettingsStore store;
    store.WriteString(m_strSection, m_strEntry, kit::FormatColumnWidths(widths).c_str());
}

void CEnhancedListBase::AutoSaveColumns(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    // The names are set before the widths are loaded, and loading happens at once, so the columns
    // must already exist. Null section or entry names select the defaults, while a null default
    // string leaves the earlier one in place.
    m_bAutoSaveColumns = TRUE;
    m_strSection = lpszSection != nullptr ? lpszSection : kDefaultSection;
    m_strEntry = lpszEntry != nullptr ? lpszEntry : kDefaultEntry;
    if (lpszDefault != nullptr)
        m_strDefault = lpszDefault;
    LoadColumnWidths();
}

// ----- columns -----

void CEnhancedListBase::AutoSizeColumn(int nPosition)
{
    HWND hHeader = GetHeaderWindow();
    if (hHeader == nullptr)
        return;
    const int nCount = GetColumnCount();
    if (nPosition >= nCount)
        return;
    // Drawing is held back because each column changes width twice below.
    m_pList->SendMessage(WM_SETREDRAW, FALSE);
    // A negative position means all columns; otherwise the range is the one column.
    const int first = nPosition < 0 ? 0 : nPosition;
    const int last = nPosition < 0 ? nCount - 1 : nPosition;
    HDC hDC = ::GetDC(hHeader);
    // The caption must be measured in the header's font, which can differ from the list's.
    HGDIOBJ hOldFont = ::SelectObject(hDC, reinterpret_cast<HFONT>(::SendMessageW(hHeader, WM_GETFONT, 0, 0)));
    CWnd* pHeader = CWnd::FromHandlePermanent(hHeader);
    // Extra room is needed only if the toolkit's flat header really shows an arrow.
    const bool bArrowRoom = pHeader != nullptr && pHeader->IsKindOf(RUNTIME_CLASS(CUiFlatHeaderCtrl)) &&
                            static_cast<CUiHeaderCtrl*>(pHeader)->HasSortArrow();
    for (int i = first; i <= last; ++i)
    {
        // Position i names column index; text and width are of that column.
        const int index = static_cast<int>(::SendMessageW(hHeader, HDM_ORDERTOINDEX, i, 0));
        // Lets the control fit the column to its items; the result is read back and then compared
        // with the caption's width.
        m_pList->SendMessage(LVM_SETCOLUMNWIDTH, index, MAKELPARAM(LVSCW_AUTOSIZE, 0));
        const int contentWidth = static_cast<int>(m_pList->SendMessage(LVM_GETCOLUMNWIDTH, index));
        wchar_t text[257] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        // One character less than the buffer, so the text stays terminated.
        column.cchTextMax = 256;
        m_pList->SendMessage(LVM_GETCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
        SIZE extent{};
        ::GetTextExtentPoint32W(hDC, text, static_cast<int>(wcslen(text)), &extent);
        // Leaves 12 pixels around the caption and 24 more for the arrow. A 60-pixel caption needs
        // 72, or 96 on the sorted column; with contents 80 wide the column becomes 80 or 96,
        // subject to the limits below.
        int textWidth = extent.cx + 12;
        if (bArrowRoom && index == m_nSortColumn)
            textWidth += 24;
        int width = std::max(contentWidth, textWidth);
        width = std::max(width, m_nMinColumnWidth);
        // The maximum is applied last and so wins should the two limits conflict.
        width = std::min(width, m_nMaxColumnWidth);
        m_pList->SendMessage(LVM_SETCOLUMNWIDTH, index, MAKELPARAM(width, 0));
    }
    ::SelectObject(hDC, hOldFont);
    ::ReleaseDC(hHeader, hDC);
    m_pList->SendMessage(WM_SETREDRAW, TRUE);
    // Nothing was drawn while redraw was off, so the whole list has to be repainted.
    m_pList->Invalidate();
}

int CEnhancedListBase::AddColumn(LPCTSTR lpszText, int nWidth, int nFormat)
{
    HWND hHeader = GetHeaderWindow();
    if (hHeader == nullptr)
        return -1;
    const int nCount = GetColumnCount();
    // A width of -1 copies the column with the highest index; without any column it becomes 0.
    if (nWidth == -1)
    {
        nWidth = 0;
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        if (nCount > 0 && ::SendMessageW(hHeader, HDM_GETITEMW, nCount - 1, reinterpret_cast<LPARAM>(&item)))
            nWidth = item.cxy;
    }
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    // The structure wants a writable pointer, but inserting only reads the text.
    column.pszText = const_cast<LPWSTR>(lpszText != nullptr ? lpszText : L"");
    column.cx = nWidth;
    column.fmt = nFormat;
    column.iSubItem = nCount;
    return static_cast<int>(m_pList->SendMessage(LVM_INSERTCOLUMNW, nCount, reinterpret_cast<LPARAM>(&column)));
}

BOOL CEnhancedListBase::InsertColumns(int nCount, const int* pWidths, const LPCTSTR* pTexts)
{
    // Nothing to insert counts as success, even with null arrays.
    if (nCount <= 0)
        return TRUE;
    if (m_pList == nullptr || pWidths == nullptr || pTexts == nullptr)
        return FALSE;
    for (int i = 0; i < nCount; ++i)
    {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.pszText = const_cast<LPWSTR>(pTexts[i] != nullptr ? pTexts[i] : L"");
        column.cx = pWidths[i];
        column.fmt = LVCFMT_LEFT;
        column.iSubItem = i;
        // Stops at the first failure; the columns inserted before it remain.
        if (m_pList->SendMessage(LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column)) < 0)
            return FALSE;
    }
    return TRUE;
}

BOOL CEnhancedListBase::InsertColumns(int nCount, const int* pWidths, const UINT* pStringIDs)
{
    if (nCount <= 0)
        return TRUE;
    if (pStringIDs == nullptr)
        return FALSE;
    // Holds the strings alive until the other overload has used the pointers, and is sized up
    // front so that no element moves after its pointer was taken.
    std::vector<CString> texts(static_cast<size_t>(nCount));
    std::vector<LPCTSTR> pointers;
    for (int i = 0; i < nCount; ++i)
    {
        texts[static_cast<size_t>(i)].LoadString(pStringIDs[i]);
        pointers.push_back(texts[static_cast<size_t>(i)]);
    }
    return InsertColumns(nCount, pWidths, pointers.data());
}

BOOL CEnhancedListBase::SubclassHeader(BOOL bBoldFont)
{
    HWND hHeader = GetHeaderWindow();
    // Succeeds once only: when m_header is already attached to a window, a further call returns
    // FALSE and leaves the font as it is.
    if (hHeader == nullptr || m_header.GetSafeHwnd() != nullptr || !m_header.SubclassWindow(hHeader))
        return FALSE;
    m_header.SetBoldFont(bBoldFont);
    return TRUE;
}

// Does no sorting itself. OnHeaderNotify calls it after storing the new column and direction and
// ignores the result.
BOOL CEnhancedListBase::SortList(int, BOOL) { return TRUE; }

void CEnhancedListBase::AddExtendedStyle(DWORD dwStyle)
{
    // A mask of 0 makes the message replace all extended styles, so the present ones are merged
    // in.
    if (m_pList != nullptr)
        m_pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, GetExtendedStyle() | dwStyle);
}

DWORD CEnhancedListBase::GetExtendedStyle() const
{
    return m_pList != nullptr ? static_cast<DWORD>(m_pList->SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)) : 0;
}

BOOL CEnhancedListBase::ModifyExtendedStyle(DWORD dwRemove, DWORD dwAdd)
{
    const DWORD current = GetExtendedStyle();
    // Bits in both arguments end up set, since adding comes last. From 0x21, removing 0x20 and
    // adding 0x01 leaves 0x01.
    const DWORD wanted = (current & ~dwRemove) | dwAdd;
    if (wanted == current || m_pList == nullptr)
        return FALSE;
    m_pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, wanted);
    return TRUE;
}

// Returns the row under a client point, or -1. In report view the column handed back is the
// position on screen, not the column index; in other views it stays 0.
int CEnhancedListBase::HitTestEx(CPoint point, int* pColumn) const
{
    if (pColumn != nullptr)
        *pColumn = 0;
    if (m_pList == nullptr || m_pList->GetSafeHwnd() == nullptr)
        return -1;
    if (!IsReportView())
    {
        LVHITTESTINFO hit{};
        hit.pt = point;
        return static_cast<int>(m_pList->SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    }
    HWND hHeader = GetHeaderWindow();
    const int nColumns = GetColumnCount();
    const int top = static_cast<int>(m_pList->SendMessage(LVM_GETTOPINDEX));
    const int items = static_cast<int>(m_pList->SendMessage(LVM_GETITEMCOUNT));
    // The per-page count covers only fully visible rows, so one more is tested for a row cut off
    // at the bottom.
    const int bottom = std::min(items, top + static_cast<int>(m_pList->SendMessage(LVM_GETCOUNTPERPAGE)) + 1);
    for (int row = top; row < bottom; ++row)
    {
        RECT rect{};
        // The message reads from left which rectangle is wanted, then overwrites it with the
        // result.
        rect.left = LVIR_BOUNDS;
        if (!m_pList->SendMessage(LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect)) || !::PtInRect(&rect, point))
            continue;
        // The row's left edge moves with horizontal scrolling. Scrolled by 30, with a first column
        // 100 wide, the second starts at 70, so x = 80 gives position 1.
        int left = rect.left;
        for (int position = 0; position < nColumns; ++position)
        {
            const int index = static_cast<int>(::SendMessageW(hHeader, HDM_ORDERTOINDEX, position, 0));
            const int width = static_cast<int>(m_pList->SendMessage(LVM_GETCOLUMNWIDTH, index));
            if (point.x >= left && point.x <= left + width)
            {
                if (pColumn != nullptr)
                    *pColumn = position;
                return row;
            }
            left += width;
        }
    }
    return -1;
}

// ----- rows -----

int CEnhancedListBase::CopyRow(int nFrom, int nTo)
{
    // Copies text, image and item data, but no state such as the selection. Returns where the
    // source row is after the insertion, which MoveRow needs to delete it, or -1 on failure.
    if (m_pList == nullptr || nFrom == nTo || nFrom < 0 || nTo < 0)
        return -1;
    wchar_t text[257] = {};
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = nFrom;
    item.pszText = text;
    item.cchTextMax = 256;
    if (!m_pList->SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return -1;
    item.iItem = nTo;
    const int inserted = static_cast<int>(m_pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (inserted < 0)
        return -1;
    // A row inserted at or above the source pushes it down by one. Copying row 5 to 2 leaves the
    // source at 6; copying row 2 to 5 leaves it at 2.
    const int source = inserted <= nFrom ? nFrom + 1 : nFrom;
    const int nColumns = GetColumnCount();
    // Column 0 came with the item itself; only the subitems remain.
    for (int sub = 1; sub < nColumns; ++sub)
    {
        wchar_t subText[257] = {};
        LVITEMW subItem{};
        subItem.iSubItem = sub;
        subItem.pszText = subText;
        subItem.cchTextMax = 256;
        m_pList->SendMessage(LVM_GETITEMTEXTW, source, reinterpret_cast<LPARAM>(&subItem));
        // A new row's subitems start empty, so blank text needs no message.
        if (subText[0] != L'\0')
        {
            subItem.pszText = subText;
            m_pList->SendMessage(LVM_SETITEMTEXTW, inserted, reinterpret_cast<LPARAM>(&subItem));
        }
    }
    return source;
}

BOOL CEnhancedListBase::MoveRow(int nFrom, int nTo)
{
    const int source = CopyRow(nFrom, nTo);
    // A failed copy returns -1 and then nothing is deleted.
    return source >= 0 && m_pList->SendMessage(LVM_DELETEITEM, source) != 0;
}

// ----- colours -----

void CEnhancedListBase::SetColors(COLORREF clrText, COLORREF clrBack)
{
    m_clrCustomText = clrText;
    m_clrCustomBack = clrBack;
    m_bCustomColors = TRUE;
    // Must follow the assignments, because the sort colours are computed from them.
    RefreshColors();
    if (m_pList != nullptr && m_pList->GetSafeHwnd() != nullptr)
        m_pList->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CEnhancedListBase::SetRowColorsFrom(const CListRowColors& colors)
{
    SetRowColors(colors.nRow, colors.clrText, colors.clrBack);
}

void CEnhancedListBase::SetRowColors(int nRow, COLORREF clrText, COLORREF clrBack)
{
    // Keeps one entry per row number: a second call for the same row replaces its colours.
    // OnCustomDraw uses the entries only while m_bRowColors is set, which is not done here.
    auto found = std::find_if(m_rowColors.begin(), m_rowColors.end(), [nRow](const CListRowColors& c) { return c.nRow == nRow; });
    if (found != m_rowColors.end())
    {
        found->clrText = clrText;
        found->clrBack = clrBack;
    }
    else
    {
        // The structure takes the background before the text, the reverse of this method's
        // parameters.
        m_rowColors.push_back({nRow, clrBack, clrText});
    }
    if (m_pList == nullptr || m_pList->GetSafeHwnd() == nullptr)
        return;
    const int top = static_cast<int>(m_pList->SendMessage(LVM_GETTOPINDEX));
    const int page = static_cast<int>(m_pList->SendMessage(LVM_GETCOUNTPERPAGE));
    // Repaints only when the row can be on show. With top row 10 and 20 whole rows per page, rows
    // 10 to 30 qualify, the last being the partly visible one.
    if (nRow >= top && nRow <= top + page)
        m_pList->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

const CListRowColors* CEnhancedListBase::FindRowColors(int nRow) const
{
    auto found = std::find_if(m_rowColors.begin(), m_rowColors.end(), [nRow](const CListRowColors& c) { return c.nRow == nRow; });
    // The pointer leads into the stored entries, so use it at once and do not keep it across a
    // call that may add one.
    return found != m_rowColors.end() ? &*found : nullptr;
}

BOOL CEnhancedListBase::InitializeControl()
{
    if (m_pList == nullptr || m_pList->GetSafeHwnd() == nullptr)
        return FALSE;
    if (m_bUseToolkitFont)
        m_pList->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetSharedMetrics()->m_fontNormal.GetSafeHandle()), TRUE);
    return TRUE;
}

// ----- painting -----

void CEnhancedListBase::PaintList()
{
    // Constructed before any return, since it is what marks the update region as painted;
    // otherwise WM_PAINT would keep coming.
    CPaintDC dc(m_pList);
    CRect client;
    m_pList->GetClientRect(&client);
    // Only what waits to be painted is drawn: a row whose selection moved, or the row
    // a scroll by the keys brings in, not every row on show (under Wine each row
    // drawn costs the window's thread a few milliseconds).
    CRect update;
    if (dc.GetClipBox(&update) == NULLREGION || update.IsRectEmpty())
        return;
    HWND hHeader = GetHeaderWindow();
    bool headerUpdated = false;
    if (hHeader != nullptr && ::IsWindowVisible(hHeader))
    {
        CRect header;
        ::GetWindowRect(hHeader, &header);
        m_pList->ScreenToClient(&header);
        // The update area was read before the header is cut out of the clip region, so it still
        // tells whether the header needs painting.
        headerUpdated = CRect().IntersectRect(&header, &update) != FALSE;
        dc.ExcludeClipRect(&header);
    }
    COLORREF back = (m_bCustomColors && m_clrCustomBack != CLR_NONE) ? m_clrCustomBack : ::GetSysColor(COLOR_WINDOW);
    if (!m_pList->IsWindowEnabled())
        back = ::GetSysColor(COLOR_BTNFACE);
    {
        // A bitmap of the part to paint alone, drawn on in the list's coordinates.
        CUiMemDC memDC(&dc, update, CStyleGradient(back));
        // Maps the update area's corner to the bitmap's 0,0. With an update area starting at y =
        // 40, drawing at y = 40 lands on the bitmap's first line.
        memDC.SetWindowOrg(update.left, update.top);
        if (m_bShadeSortColumn && m_nSortColumn >= 0 && hHeader != nullptr)
        {
            // Follows the columns in screen order from the scrolled left edge. Scrolled by 30 with
            // widths 100 and 50, a sorted second column is shaded from 70 to 120.
            int x = -m_pList->GetScrollPos(SB_HORZ);
            const int nCount = GetColumnCount();
            for (int position = 0; position < nCount; ++position)
            {
                const int index = static_cast<int>(::SendMessageW(hHeader, HDM_ORDERTOINDEX, position, 0));
                const int width = static_cast<int>(m_pList->SendMessage(LVM_GETCOLUMNWIDTH, index));
                if (index == m_nSortColumn)
                {
                    memDC.FillSolidRect(x, 0, width, client.Height(), m_clrSortBack);
                    break;
                }
                x += width;
            }
        }
        // The control draws into the DC it gets in wParam, over the background and shading already
        // there. The bitmap is copied to the window when the inner block ends, before the header
        // is repainted.
        m_pList->DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memDC.GetSafeHdc()), 0);
        // Copied out from the bitmap's own corner.
        memDC.SetWindowOrg(0, 0);
    }
    if (hHeader != nullptr && headerUpdated)
    {
        ::InvalidateRect(hHeader, nullptr, FALSE);
        ::UpdateWindow(hHeader);
    }
}

BOOL CEnhancedListBase::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pDraw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    const DWORD stage = pDraw->nmcd.dwDrawStage;
    // Asks for a call per item and then per subitem; the item and subitem request flags have the
    // same value, so one answer serves both stages.
    if (stage == CDDS_PREPAINT || stage == CDDS_ITEMPREPAINT)
    {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return TRUE;
    }
    if (stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
    {
        *pResult = CDRF_DODEFAULT;
        return TRUE;
    }
    *pResult = CDRF_DODEFAULT;
    // A disabled list ignores row, sort and custom colours, matching the background PaintList
    // gives it.
    if (!m_pList->IsWindowEnabled())
    {
        pDraw->clrText = ::GetSysColor(COLOR_WINDOWTEXT);
        pDraw->clrTextBk = ::GetSysColor(COLOR_BTNFACE);
        return TRUE;
    }
    const int row = static_cast<int>(pDraw->nmcd.dwItemSpec);
    const CListRowColors* pRow = m_bRowColors ? FindRowColors(row) : nullptr;
    const bool selected = (m_pList->SendMessage(LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    const bool coloured = pRow != nullptr && !selected;
    const bool shaded = m_bShadeSortColumn && pDraw->iSubItem == m_nSortColumn;
    // The first case that fits decides: row colours on an unselected row, the sorted column, the
    // selection, custom colours, system colours. A selected row skips its own colours but is still
    // shaded in the sorted column.
    if (coloured)
    {
        pDraw->clrText = pRow->clrText;
        pDraw->clrTextBk = pRow->clrBack;
        if (shaded)
        {
            COLORREF other = m_clrSortBack;
            if (other == CLR_NONE)
                other = m_clrCustomBack != CLR_NONE ? m_clrCustomBack : ::GetSysColor(COLOR_WINDOW);
            // Mixes half of each colour, so that both the row and the sorted column remain
            // recognisable.
            pDraw->clrTextBk = CColorValue(pRow->clrBack).BlendPercent(other, 50);
        }
    }
    else if (shaded)
    {
        pDraw->clrText = m_clrSortText;
        pDraw->clrTextBk = m_clrSortBack;
    }
    else if (selected)
    {
        // A selected row keeps the highlight the list gives it.
        return TRUE;
    }
    else if (m_bCustomColors)
    {
        pDraw->clrText = OrSystem(m_clrCustomText, COLOR_WINDOWTEXT);
        pDraw->clrTextBk = OrSystem(m_clrCustomBack, COLOR_WINDOW);
    }
    else
    {
        pDraw->clrText = ::GetSysColor(COLOR_WINDOWTEXT);
        pDraw->clrTextBk = ::GetSysColor(COLOR_WINDOW);
    }
    return TRUE;
}

// ----- header notifications -----

BOOL CEnhancedListBase::OnHeaderNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHEADERW*>(lParam);
    switch (pHeader->hdr.code)
    {
    case HDN_ITEMCHANGINGA:
    case HDN_ITEMCHANGINGW:
    case HDN_ENDTRACKW:
        // The width is raised in the notification's own data, before the header applies it. With a
        // minimum of 20, a drag to 5 becomes 20.
        if (pHeader->pitem != nullptr && (pHeader->pitem->mask & HDI_WIDTH) != 0 && pHeader->pitem->cxy < m_nMinColumnWidth)
            pHeader->pitem->cxy = m_nMinColumnWidth;
        break;
    case HDN_BEGINTRACKA:
    case HDN_BEGINTRACKW:
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW:
        // Answering 1 and TRUE stops the drag or double-click before the header acts on it.
        if (m_bNoColumnResize)
        {
            *pResult = 1;
            return TRUE;
        }
        break;
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW:
    {
        CWnd* pWnd = CWnd::FromHandlePermanent(pHeader->hdr.hwndFrom);
        // Sorting by click works only with the toolkit's flat header; for another header the click
        // changes nothing here.
        if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(CUiFlatHeaderCtrl)))
            break;
        auto* pFlat = static_cast<CUiFlatHeaderCtrl*>(pWnd);
        BOOL bAscending = TRUE;
        // Button 0 is the left one and picks a new direction from the clicked and the current
        // column. Other buttons take the direction the header reports, with ascending preset.
        if (pHeader->iButton == 0)
            bAscending = kit::NextSortAscending(pHeader->iItem, m_nSortColumn, m_bSortAscending != FALSE);
        else
            pFlat->GetSortImage(&bAscending);
        // The state and the arrow are updated before SortList runs, so a repaint during the sort
        // already shows the new column.
        m_nSortColumn = pHeader->iItem;
        m_bSortAscending = bAscending;
        pFlat->SetSortImage(m_nSortColumn, bAscending);
        SortList(m_nSortColumn, bAscending);
        break;
    }
    default:
        break;
    }
    return FALSE;
}
