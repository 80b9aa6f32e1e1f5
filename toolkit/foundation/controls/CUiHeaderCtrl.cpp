/*
 * Runs a list header that paints through a theme and adds sorting, alignment, frozen columns and
 * width fitting. Column changes go to the parent list by message, so most of them do nothing when
 * the parent is not a list view. A right click stores its point, and the menu commands that follow
 * look up their column from it. Hover is polled by a timer started on mouse movement. Width
 * changes are vetted in OnChildNotify, whoever asked for them.
 */
#include "CUiHeaderCtrl.h"

#include "CSharedMetrics.h"
#include "CToolkitResources.h"
#include "ControlContextMenus.h"
#include "DeviceContexts.h"
#include "core/ColumnLayout.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CUiHeaderCtrl, CHeaderCtrl)
IMPLEMENT_DYNAMIC(CUiFlatHeaderCtrl, CUiHeaderCtrl)

namespace {

constexpr UINT_PTR kHotTimer = 1;
constexpr UINT kContextMenus = 9014;   // toolkit menu resource: popup 2 is the header menu
constexpr int kHeaderPopup = 2;
constexpr int kHeaderMenuIcons = 9015; // toolbar resource of that menu's icons

} // namespace

BEGIN_MESSAGE_MAP(CUiHeaderCtrl, CHeaderCtrl)
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_SETCURSOR()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_RBUTTONDOWN()
  ON_MESSAGE(HDM_LAYOUT, OnLayout)
END_MESSAGE_MAP()

CUiHeaderCtrl::CUiHeaderCtrl() : CThemeHost(RUNTIME_CLASS(CUiHeaderCtrlThemeFactory)) {}

CUiHeaderCtrl::~CUiHeaderCtrl() = default;

// The base constructor has already set up its theme host when the flat theme is put in place.
CUiFlatHeaderCtrl::CUiFlatHeaderCtrl() { SetTheme(new CUiHeaderThemeFlat()); }

// ----- state -----

int CUiHeaderCtrl::SetSortImage(int nColumn, BOOL bAscending)
{
    // Changes the arrow's state and not the data: the list is not told to sort. The column shown
    // before is returned, -1 when there was none.
    const int previous = m_nSortColumn;
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending;
    if (GetSafeHwnd() != nullptr)
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    return previous;
}

int CUiHeaderCtrl::GetSortImage(BOOL* pAscending) const
{
    if (pAscending != nullptr)
        *pAscending = m_bSortAscending;
    return m_nSortColumn;
}

void CUiHeaderCtrl::ShowSortArrow(BOOL bShow)
{
    // The arrow is one bit of the theme's header style, so the other style bits are kept. Without
    // a header theme the call has no effect.
    if (CUiHeaderTheme* pTheme = GetHeaderTheme())
    {
        const DWORD style = pTheme->GetHeaderStyle();
        pTheme->SetHeaderStyle(bShow ? (style | kHeaderSortArrow) : (style & ~kHeaderSortArrow), this);
    }
}

BOOL CUiHeaderCtrl::HasSortArrow() const
{
    CUiHeaderTheme* pTheme = GetHeaderTheme();
    return pTheme != nullptr && (pTheme->GetHeaderStyle() & kHeaderSortArrow) != 0;
}

void CUiHeaderCtrl::SetBoldFontNoRedraw(BOOL bBold)
{
    CSharedMetrics* pMetrics = GetSharedMetrics();
    CFont& font = bBold ? pMetrics->m_fontBold : pMetrics->m_fontNormal;
    // The font belongs to the shared metrics; the header just uses its handle and must not delete
    // it. FALSE leaves the repaint to the caller, as SetBoldFont does with Invalidate.
    if (GetSafeHwnd() != nullptr)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), FALSE);
}

void CUiHeaderCtrl::SetBoldFont(BOOL bBold)
{
    SetBoldFontNoRedraw(bBold);
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CUiHeaderCtrl::SetPopupMenu(UINT nMenuID, int nPopupIndex)
{
    m_nCustomMenuID = nMenuID;
    m_nMenuPopupIndex = nPopupIndex;
}

// Reads the reading order from the alignment flags of the window's own DC.
BOOL CUiHeaderCtrl::IsRightToLeft() const
{
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    HDC hDC = ::GetDC(GetSafeHwnd());
    const UINT align = ::GetTextAlign(hDC);
    ::ReleaseDC(GetSafeHwnd(), hDC);
    // GDI_ERROR has its bits set, so without the first test a failed call would look like
    // right-to-left.
    return align != GDI_ERROR && (align & TA_RTLREADING) != 0;
}

int CUiHeaderCtrl::HitTestItem(CPoint point, UINT* pFlags) const
{
    HDHITTESTINFO hit{};
    hit.pt = point;
    const int nItem = static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (pFlags != nullptr)
        *pFlags = hit.flags;
    // A point on a divider also gets an index from the message, but it lacks HHT_ONHEADER and so
    // yields -1 here.
    return (hit.flags & HHT_ONHEADER) != 0 ? nItem : -1;
}

// An item counts as pressed while the left button went down on the header and the pointer is still
// over that item. The pointer is read live, so dragging off the item releases its pressed look at
// the next paint.
BOOL CUiHeaderCtrl::IsItemPressed(int nItem) const
{
    if (!m_bLButtonDown)
        return FALSE;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    return HitTestItem(cursor) == nItem && nItem >= 0;
}

BOOL CUiHeaderCtrl::IsFrozen(int nIndex) const
{
    return std::find(m_frozen.begin(), m_frozen.end(), nIndex) != m_frozen.end();
}

BOOL CUiHeaderCtrl::FreezeColumn(int nIndex)
{
    // Before the window exists there is no column count to check against, so just negative indexes
    // are refused. Readers of the list compare the indexes with the current count themselves.
    if (nIndex < 0 || (GetSafeHwnd() != nullptr && nIndex >= GetItemCount()))
        return FALSE;
    if (!IsFrozen(nIndex))
        m_frozen.push_back(nIndex);
    return TRUE;
}

int CUiHeaderCtrl::GetFrozenWidth() const
{
    int width = 0;
    const int nCount = GetSafeHwnd() != nullptr ? GetItemCount() : 0;
    for (int index : m_frozen)
    {
        CRect rect;
        // An index beyond the current columns adds nothing, so a list whose columns were removed
        // still gives a usable sum.
        if (index < nCount && GetItemRect(index, &rect))
            width += rect.Width();
    }
    return width;
}

CWnd* CUiHeaderCtrl::GetParentList() const
{
    HWND hParent = ::GetParent(GetSafeHwnd());
    wchar_t className[64] = {};
    if (hParent == nullptr || ::GetClassNameW(hParent, className, 64) == 0)
        return nullptr;
    // The window class is compared and not the C++ type, so a list control and a list view both
    // match, even when no permanent object wraps the window.
    return _wcsicmp(className, WC_LISTVIEWW) == 0 ? CWnd::FromHandle(hParent) : nullptr;
}

// Gives the unfrozen columns one equal width, worked out by kit::SpreadShare from the total, the
// column counts and the minimum. If it yields no share, the widths stay as they are.
void CUiHeaderCtrl::SpreadColumns(int nWidth)
{
    const int nCount = GetItemCount();
    int frozenCount = 0;
    // Stale indexes are left out, so the frozen count cannot exceed the real columns.
    for (int index : m_frozen)
        frozenCount += index < nCount ? 1 : 0;
    const auto share = kit::SpreadShare(nWidth, nCount, frozenCount, m_nMinColumnWidth);
    CWnd* pList = GetParentList();
    if (!share || pList == nullptr)
        return;
    for (int i = 0; i < nCount; ++i)
    {
        // The width is set through the list, so that its rows follow the header.
        if (!IsFrozen(i))
            pList->SendMessage(LVM_SETCOLUMNWIDTH, i, MAKELPARAM(*share, 0));
    }
}

// Fits the columns to a given width, or to the header's present window width when nWidth is zero
// or negative. The frozen width and the vertical scroll bar, if the list shows one, are handed to
// kit::FitWidth before the rest is spread.
void CUiHeaderCtrl::FitColumnsToWindow(int nWidth)
{
    if (nWidth <= 0)
    {
        CRect rect;
        GetWindowRect(&rect);
        nWidth = rect.Width();
    }
    CWnd* pList = GetParentList();
    const bool bScroll = pList != nullptr && (pList->GetStyle() & WS_VSCROLL) != 0;
    SpreadColumns(kit::FitWidth(nWidth, bScroll, ::GetSystemMetrics(SM_CXVSCROLL), GetFrozenWidth()));
}

void CUiHeaderCtrl::SetColumnAlignment(int nFormat)
{
    CWnd* pList = GetParentList();
    // The column is the one under the last right click, so this works as a menu command's handler;
    // a click past the last item changes nothing.
    const int nItem = HitTestItem(m_ptLastRightClick);
    if (pList == nullptr || nItem < 0)
        return;
    LVCOLUMNW column{};
    column.mask = LVCF_FMT;
    if (!pList->SendMessage(LVM_GETCOLUMNW, nItem, reinterpret_cast<LPARAM>(&column)))
        return;
    // Just the justification bits are replaced. The present format is fetched first so that its
    // other flags, such as those for images, survive.
    column.fmt = (column.fmt & ~LVCFMT_JUSTIFYMASK) | (nFormat & LVCFMT_JUSTIFYMASK);
    pList->SendMessage(LVM_SETCOLUMNW, nItem, reinterpret_cast<LPARAM>(&column));
    pList->SendMessage(LVM_SETWORKAREAS, 0, 0);
}

void CUiHeaderCtrl::RecalcLayout()
{
    if (GetSafeHwnd() == nullptr)
        return;
    CRect rect;
    GetWindowRect(&rect);
    // HDM_LAYOUT works within a rectangle in the parent's coordinates, and SetWindowPos expects
    // the same for a child window.
    if (CWnd* pParent = GetParent())
        pParent->ScreenToClient(&rect);
    WINDOWPOS pos{};
    HDLAYOUT layout{&rect, &pos};
    if (SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)))
        SetWindowPos(CWnd::FromHandle(pos.hwndInsertAfter), pos.x, pos.y, pos.cx, pos.cy, pos.flags | SWP_FRAMECHANGED);
    if (CWnd* pList = GetParentList())
    {
        CRect listRect;
        pList->GetWindowRect(&listRect);
        const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
        // A size that does not change would not make the list lay itself out again, so it grows by
        // one pixel and shrinks back: 200 high becomes 201, then 200.
        pList->SetWindowPos(nullptr, 0, 0, listRect.Width(), listRect.Height() + 1, flags);
        pList->SetWindowPos(nullptr, 0, 0, listRect.Width(), listRect.Height(), flags);
    }
}

void CUiHeaderCtrl::ThemeChanged()
{
    if (GetSafeHwnd() == nullptr)
        return;
    // A new theme may lay the header out at another height, so the layout comes before the
    // repaint.
    RecalcLayout();
    Invalidate();
}

// ----- messages -----

BOOL CUiHeaderCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The theme refreshes its metrics before the message goes on to normal handling, which still
    // takes place.
    if ((message == WM_SETTINGCHANGE || message == WM_SYSCOLORCHANGE) && GetTheme() != nullptr)
        GetTheme()->UpdateMetrics();
    return CHeaderCtrl::OnWndMsg(message, wParam, lParam, pResult);
}

// Sees the header's own notifications as MFC reflects them from the parent, ahead of the parent's
// handling. This is where frozen columns and the minimum width are enforced.
BOOL CUiHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY)
    {
        auto* pHeader = reinterpret_cast<NMHEADERW*>(lParam);
        if (pHeader->hdr.code == HDN_ITEMCHANGINGW && pHeader->pitem != nullptr &&
            (pHeader->pitem->mask & HDI_WIDTH) != 0)
        {
            if (IsFrozen(pHeader->iItem) || pHeader->pitem->cxy < m_nMinColumnWidth)
            {
                // A nonzero result to HDN_ITEMCHANGING refuses the change. With a minimum of 40, a
                // width of 39 is refused and 40 passes.
                if (pResult != nullptr)
                    *pResult = 1;
                return TRUE;
            }
        }
    }
    return CHeaderCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

void CUiHeaderCtrl::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    // The default handling goes first, as it may adjust the position that is read below.
    Default();
    if (!m_bFitToWindow || (lpwndpos->flags & SWP_NOSIZE) != 0 || GetItemCount() == 0)
        return;
    CWnd* pList = GetParentList();
    // While the list holds the mouse capture the columns are left alone, so they do not shift in
    // the middle of a drag there.
    if (pList != nullptr && ::GetCapture() == pList->GetSafeHwnd())
        return;
    CRect rect;
    GetWindowRect(&rect);
    // Just a real change of width refits the columns; a move or a change of height leaves them as
    // they are.
    if (lpwndpos->cx != rect.Width())
        FitColumnsToWindow(lpwndpos->cx);
}

BOOL CUiHeaderCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Shows the arrow where a sizing cursor would promise a drag that OnChildNotify refuses.
    // Returning TRUE keeps the default handler from setting its own cursor.
    if (!m_frozen.empty())
    {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        const BOOL bRtl = IsRightToLeft();
        const int nCount = GetItemCount();
        for (int i = 0; i < nCount; ++i)
        {
            CRect rect;
            if (!GetItemRect(i, &rect) || !rect.PtInRect(cursor))
                continue;
            // The divider a cursor near an item's edge would drag may belong
            // to the frozen neighbour: that half of the item is protected too.
            const bool prevFrozen = i > 0 && IsFrozen(i - 1);
            const bool nextFrozen = i + 1 < nCount && IsFrozen(i + 1);
            if (IsFrozen(i) || kit::IsNextToFrozenDivider(cursor.x, rect.left, rect.right, prevFrozen, nextFrozen, bRtl))
            {
                ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
                return TRUE;
            }
        }
        // Past the last item the divider of a frozen last column still drags it.
        if (nCount > 0 && IsFrozen(nCount - 1))
        {
            CRect last;
            GetItemRect(nCount - 1, &last);
            // The strip is 8 pixels wide: with the last item ending at 300, positions 300 to 307
            // show the arrow and 308 does not.
            if (cursor.x >= last.right && cursor.x < last.right + 8)
            {
                ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
                return TRUE;
            }
        }
    }
    return CHeaderCtrl::OnSetCursor(pWnd, nHitTest, message);
}

void CUiHeaderCtrl::OnPaint()
{
    CUiHeaderTheme* pTheme = GetHeaderTheme();
    // This test comes before CPaintDC is made, because BeginPaint validates the window and the
    // default painting would then find nothing to draw.
    if (pTheme == nullptr)
    {
        Default();
        return;
    }
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CDoubleBufferDC buffer(dc.GetSafeHdc(), client);
    pTheme->DrawHeader(&buffer, this);
}

// Reports the background as erased, since OnPaint covers the client area from a buffer; erasing
// first would flicker.
BOOL CUiHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CUiHeaderCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Set ahead of the default handling, so that a paint it causes already shows the item pressed.
    m_bLButtonDown = TRUE;
    CHeaderCtrl::OnLButtonDown(nFlags, point);
}

void CUiHeaderCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Cleared first, so that code run by the default handling no longer sees a pressed item.
    m_bLButtonDown = FALSE;
    CHeaderCtrl::OnLButtonUp(nFlags, point);
}

void CUiHeaderCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    CUiHeaderTheme* pTheme = GetHeaderTheme();
    // Hover is tracked just for a theme that draws with visual styles. Setting the same timer
    // again restarts it and does not add a second one.
    if (pTheme != nullptr && pTheme->UseVisualStyle(this))
        SetTimer(kHotTimer, 10, nullptr);
    CHeaderCtrl::OnMouseMove(nFlags, point);
}

// Polls the pointer to keep the hot item current and stops itself once the pointer is off the
// items. Repaints are limited to changes: moving from item 1 to item 2 invalidates once, and
// resting on item 2 does not.
void CUiHeaderCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kHotTimer)
    {
        CHeaderCtrl::OnTimer(nIDEvent);
        return;
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    const int nItem = client.PtInRect(cursor) ? HitTestItem(cursor) : -1;
    if (nItem < 0)
    {
        KillTimer(kHotTimer);
        m_nHotItem = -1;
        // A repaint is needed just when a hot item had been drawn.
        if (m_bHotDrawn)
            Invalidate();
        m_bHotDrawn = FALSE;
        return;
    }
    if (nItem != m_nHotItem || !m_bHotDrawn)
    {
        m_nHotItem = nItem;
        m_bHotDrawn = TRUE;
        Invalidate();
    }
}

void CUiHeaderCtrl::OnDestroy()
{
    // The images are released while the window still exists, as the theme is given this header to
    // work on.
    if (CUiHeaderTheme* pTheme = GetHeaderTheme())
        pTheme->FreeItemImages(this);
    CHeaderCtrl::OnDestroy();
}

LRESULT CUiHeaderCtrl::OnLayout(WPARAM, LPARAM lParam)
{
    LRESULT result = 0;
    CUiHeaderTheme* pTheme = GetHeaderTheme();
    // The theme may answer the layout request itself; if it declines, the control's standard
    // layout applies.
    if (pTheme != nullptr && pTheme->LayoutHeader(reinterpret_cast<HDLAYOUT*>(lParam), this, &result))
        return result;
    return Default();
}

void CUiHeaderCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    // Kept in client coordinates for SetColumnAlignment and SortFromMenu, which find their column
    // by hit-testing it again.
    m_ptLastRightClick = point;
    CWnd* pParent = GetParent();
    const BOOL bNoSort = pParent != nullptr && (pParent->GetStyle() & LVS_NOSORTHEADER) != 0;
    if (bNoSort || !m_bMenuEnabled)
    {
        CHeaderCtrl::OnRButtonDown(nFlags, point);
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    // A custom menu replaces the built-in one entirely: even if it cannot be loaded, the built-in
    // one is not shown. Its commands go to the owner window, or to the parent when there is no
    // owner.
    if (m_nCustomMenuID != 0)
    {
        CMenu menu;
        if (menu.LoadMenu(m_nCustomMenuID))
        {
            if (CMenu* pPopup = menu.GetSubMenu(m_nMenuPopupIndex))
            {
                CWnd* pTarget = GetOwner() != nullptr ? GetOwner() : pParent;
                pPopup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, pTarget);
            }
        }
        return;
    }
    const int nItem = HitTestItem(point);
    if (nItem < 0)
        return;
    CMenu menu;
    if (!GetToolkitResources()->LoadMenu(menu, kContextMenus))
        return;
    CMenu* pPopup = menu.GetSubMenu(kHeaderPopup);
    if (pPopup == nullptr)
        return;
    // The check mark shows the present order, and just on the menu of the column that is sorted.
    if (nItem == m_nSortColumn)
    {
        pPopup->CheckMenuItem(m_bSortAscending ? kHeaderSortAscending : kHeaderSortDescending,
                              MF_BYCOMMAND | MF_CHECKED);
    }
    if (CWnd* pList = GetParentList())
    {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT;
        if (pList->SendMessage(LVM_GETCOLUMNW, nItem, reinterpret_cast<LPARAM>(&column)))
        {
            const int fmt = column.fmt & LVCFMT_JUSTIFYMASK;
            // A format that is neither right nor centre is marked as left.
            const UINT id = fmt == LVCFMT_RIGHT ? kHeaderAlignRight : (fmt == LVCFMT_CENTER ? kHeaderAlignCenter : kHeaderAlignLeft);
            pPopup->CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
        }
    }
    // This header is passed as the menu's window, and its OnCommand carries out the commands.
    TrackControlContextMenu(pPopup, TPM_RIGHTBUTTON, screen.x, screen.y, this, kHeaderMenuIcons);
}

BOOL CUiHeaderCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
    case kHeaderSortAscending:
        SortFromMenu(TRUE);
        return TRUE;
    case kHeaderSortDescending:
        SortFromMenu(FALSE);
        return TRUE;
    case kHeaderAlignLeft:
        SetColumnAlignment(LVCFMT_LEFT);
        return TRUE;
    case kHeaderAlignCenter:
        SetColumnAlignment(LVCFMT_CENTER);
        return TRUE;
    case kHeaderAlignRight:
        SetColumnAlignment(LVCFMT_RIGHT);
        return TRUE;
    default:
        return CHeaderCtrl::OnCommand(wParam, lParam);
    }
}

void CUiHeaderCtrl::SortFromMenu(BOOL bAscending)
{
    const int nItem = HitTestItem(m_ptLastRightClick);
    // Choosing the order already in force is ignored, so the list does not sort again for nothing.
    if (nItem < 0 || (nItem == m_nSortColumn && m_bSortAscending == bAscending))
        return;
    // The new state is stored before the click is sent, so a handler that calls GetSortImage reads
    // the order just chosen.
    m_bSortAscending = bAscending;
    m_nSortColumn = nItem;
    SendSyntheticClick(nItem);
}

// Tells the list that an item was clicked, so that a menu choice runs the same sorting code as a
// mouse click. The item's data is filled in as in a real notification.
void CUiHeaderCtrl::SendSyntheticClick(int nItem)
{
    CWnd* pList = GetParentList();
    if (pList == nullptr)
        return;
    wchar_t text[256] = {};
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP | HDI_IMAGE | HDI_ORDER;
    // The text buffer and the structures live on the stack, which works because SendMessage
    // returns after the handlers have finished. Receivers must not keep the pointers.
    item.pszText = text;
    item.cchTextMax = 256;
    GetItem(nItem, &item);
    NMHEADERW notify{};
    notify.hdr.hwndFrom = GetSafeHwnd();
    notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    notify.hdr.code = HDN_ITEMCLICKW;
    notify.iItem = nItem;
    notify.iButton = 1; // the list takes the header's own order
    notify.pitem = &item;
    pList->SendMessage(WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
    // The same notification then goes to the list's descendants at any depth, limited to windows
    // with a permanent MFC object; this header is among them.
    CWnd::SendMessageToDescendants(pList->GetSafeHwnd(), WM_NOTIFY, notify.hdr.idFrom,
                                   reinterpret_cast<LPARAM>(&notify), TRUE, TRUE);
}
