/*
 * Arranges the command bars docked at one side of a frame into rows and takes the strip they need
 * from the frame's free area. DockCommandBar and RemoveCommandBar change just the row list and ask
 * the frame for a later layout. That layout arrives as WM_SIZEPARENT, where LayoutRows walks the
 * stored rows, CalcRows wraps bars that do not fit, and AdjustRow measures and places the bars of
 * one row. The row thicknesses found there are kept, so that the next drop can be matched to a
 * row.
 */
#include "CKitDockBar.h"

#include "CCommandBarDrawer.h"
#include "CKitCommandBar.h"
#include "CKitCommandBars.h"
#include "core/ControlLayout.h"
#include "window/AfxMessages.h"

#include <algorithm>

using namespace kit::commandbars;

namespace
{

// The id is the bar's address and keeps nothing alive, so a bar must leave the rows before it is
// destroyed; BarOf would otherwise return a dangling pointer.
DockBarId IdOf(CKitCommandBar* pBar)
{
    return reinterpret_cast<DockBarId>(pBar);
}

CKitCommandBar* BarOf(DockBarId id)
{
    return reinterpret_cast<CKitCommandBar*>(id);
}

}  // namespace

BOOL CKitDockBar::Create(CWnd* pParent, DWORD dwStyle, UINT nId)
{
    // The window gets fixed styles below; these bits are kept for GetPosition to read the side
    // from. The window starts with an empty rectangle and gets its size from WM_SIZEPARENT.
    m_dwStyle = dwStyle & 0x40FFFF;
    LPCTSTR lpszClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
    return CreateEx(0, lpszClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                    pParent, nId);
}

// Either the alignment bit or the border bit on the opposite edge names the side. The first match
// wins, so with several bits set top comes before bottom and left, and with none of them the
// result is right.
int CKitDockBar::GetPosition() const
{
    if ((m_dwStyle & (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)) != 0)
        return kBarTop;
    if ((m_dwStyle & (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)) != 0)
        return kBarBottom;
    if ((m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)) != 0)
        return kBarLeft;
    return kBarRight;
}

int CKitDockBar::FindBar(CKitCommandBar* pBar) const
{
    return m_rows.Find(IdOf(pBar));
}

// Returns the visible bars of the stored row, even if the layout wrapped them onto several lines.
// A bar found in no row is returned alone.
std::vector<CKitCommandBar*> CKitDockBar::GetRowBars(CKitCommandBar* pBar) const
{
    for (const std::vector<DockBarId>& row : m_rows.Rows())
    {
        if (std::find(row.begin(), row.end(), IdOf(pBar)) == row.end())
            continue;
        std::vector<CKitCommandBar*> bars;
        for (DockBarId id : row)
        {
            if (BarOf(id)->IsVisible())
                bars.push_back(BarOf(id));
        }
        return bars;
    }
    return {pBar};
}

// Running totals of the last layout: thicknesses 26, 26 and 40 give the edges 26, 52 and 92.
std::vector<int> CKitDockBar::RowFarEdges() const
{
    std::vector<int> edges;
    int nEdge = 0;
    for (int nThickness : m_rowThickness)
        edges.push_back(nEdge += nThickness);
    return edges;
}

void CKitDockBar::DockCommandBar(CKitCommandBar* pBar, const CRect* pScreenRect)
{
    if (pBar->m_pDockBar == this && pScreenRect == nullptr)
        return;
    if (pScreenRect != nullptr)
    {
        CRect rc = *pScreenRect;
        ScreenToClient(&rc);
        const CPoint centre = rc.CenterPoint();
        // The centre of the dropped rectangle chooses the row, its left or top edge the position
        // along that row.
        m_rows.InsertAt(IdOf(pBar), IsHorizontal() ? centre.y : centre.x, RowFarEdges());
        pBar->m_nDockLeft = IsHorizontal() ? rc.left : rc.top;
    }
    else
    {
        m_rows.Append(IdOf(pBar));
        pBar->m_nDockLeft = 0;
    }
    if (::GetParent(pBar->m_hWnd) != m_hWnd)
        ::SetParent(pBar->m_hWnd, m_hWnd);
    // This must come before m_pDockBar is overwritten, or the old dock bar would keep the bar's id
    // in its rows.
    if (pBar->m_pDockBar != nullptr && pBar->m_pDockBar != this)
        pBar->m_pDockBar->RemoveCommandBar(pBar);
    pBar->m_pDockBar = this;
    pBar->m_nPosition = GetPosition();
    m_rows.NormalizeRows([](DockBarId id) { return (BarOf(id)->GetFlags() & 0x40) != 0; });
    // The layout waits for the frame's idle processing, so docking several bars in a row costs one
    // layout.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->DelayRecalcLayout();
}

void CKitDockBar::RemoveCommandBar(CKitCommandBar* pBar)
{
    m_rows.Remove(IdOf(pBar));
    // The pointer is cleared just while it still names this dock bar, so a bar already taken over
    // by another one keeps its new owner.
    if (pBar->m_pDockBar == this)
        pBar->m_pDockBar = nullptr;
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->DelayRecalcLayout();
}

DWORD CKitDockBar::GetLayoutMode(CKitCommandBar* pBar) const
{
    DWORD dwMode = IsHorizontal() ? kLayoutHorz | kLayoutHorzDock : kLayoutVertDock;
    if ((pBar->GetFlags() & 0x40) != 0)
        dwMode |= kLayoutStretch;
    // While the bars are being customized, controls that do not fit wrap, so
    // that every one of them can be reached.
    const BOOL bCustomizing = m_pCommandBars != nullptr && m_pCommandBars->IsCustomizeMode() &&
                              !m_pCommandBars->IsQuickCustomizeMode();
    if ((pBar->GetFlags() & 0x20) != 0 && !bCustomizing)
        dwMode |= kLayoutNoWrap;
    return dwMode;
}

// Returns the row's thickness, or -1 with nFailed set to the index in bars of the one that must
// wrap. On failure no window has been moved, so CalcRows can retry with fewer bars.
int CKitDockBar::AdjustRow(const std::vector<CKitCommandBar*>& bars, int nOrigin, int nLength, HDWP& hDwp,
                           int& nFailed)
{
    const BOOL bHorizontal = IsHorizontal();
    auto along = [bHorizontal](CSize size) { return static_cast<int>(bHorizontal ? size.cx : size.cy); };
    auto across = [bHorizontal](CSize size) { return static_cast<int>(bHorizontal ? size.cy : size.cx); };
    std::vector<RowEntry> entries;
    for (size_t i = 0; i < bars.size(); ++i)
    {
        CKitCommandBar* pBar = bars[i];
        const DWORD dwMode = GetLayoutMode(pBar);
        RowEntry entry;
        entry.bar = IdOf(pBar);
        entry.left = pBar->m_nDockLeft;
        entry.right = entry.left + along(pBar->CalcDockedSize(nLength, dwMode));
        entry.rowIndex = static_cast<int>(i);
        // A bar that cannot hide its controls never gets shorter than the row.
        entry.minLength = (dwMode & kLayoutNoWrap) != 0 ? along(pBar->CalcDockedSize(1, dwMode)) : nLength;
        entries.push_back(entry);
    }
    nFailed = ArrangeRow(entries, nLength);
    if (nFailed >= 0)
        return -1;
    // Measured at the arranged lengths, since a shortened bar may need more depth. The maximum has
    // to be known before the first window is placed, because the whole row shares it.
    int nThickness = 0;
    for (const RowEntry& entry : entries)
    {
        CKitCommandBar* pBar = BarOf(entry.bar);
        nThickness = std::max(nThickness, across(pBar->CalcDockedSize(entry.right - entry.left, GetLayoutMode(pBar))));
    }
    for (size_t i = 0; i < entries.size(); ++i)
    {
        CKitCommandBar* pBar = BarOf(entries[i].bar);
        int nLeft = entries[i].left;
        int nRight = entries[i].right;
        DWORD dwMode = GetLayoutMode(pBar) | kLayoutCommit;
        // A filling bar takes the gaps on both sides: between neighbours at 0 to 100 and 400 to
        // 500, a bar arranged at 150 to 250 becomes 100 to 400.
        if ((pBar->GetBarStyle() & kBarStyleFillRow) != 0)
        {
            nLeft = i == 0 ? 0 : entries[i - 1].right;
            nRight = i + 1 == entries.size() ? nLength : entries[i + 1].left;
            dwMode |= kLayoutStretch;
        }
        pBar->CalcDockedSize(nRight - nLeft, dwMode);
        const CRect rc = bHorizontal ? CRect(nLeft, nOrigin, nRight, nOrigin + nThickness)
                                     : CRect(nOrigin, nLeft, nOrigin + nThickness, nRight);
        // DeferWindowPos may return another handle, so it is stored back through the reference for
        // the caller to finish with. A null handle means moving the window directly.
        if (hDwp != nullptr)
            hDwp = ::DeferWindowPos(hDwp, pBar->m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                                    SWP_NOZORDER | SWP_NOACTIVATE);
        else
            pBar->MoveWindow(rc, FALSE);
        pBar->m_nPosition = GetPosition();
        pBar->Invalidate(FALSE);
    }
    return nThickness;
}

// If A, B and C fit one at a time, C and then B go to the overflow, A is placed, and the next
// round starts with B and C. The loop relies on ArrangeRow accepting a bar that is alone in its
// row.
int CKitDockBar::CalcRows(std::vector<CKitCommandBar*> bars, int nOrigin, int nLength, HDWP& hDwp)
{
    int nTotal = 0;
    std::vector<CKitCommandBar*> overflow;
    while (!bars.empty())
    {
        int nFailed = -1;
        const int nThickness = AdjustRow(bars, nOrigin, nLength, hDwp, nFailed);
        if (nThickness < 0)
        {
            // The rightmost bar wraps; the bars wrapped before it stay after it.
            overflow.insert(overflow.begin(), bars[static_cast<size_t>(nFailed)]);
            bars.erase(bars.begin() + nFailed);
            continue;
        }
        nOrigin += nThickness;
        nTotal += nThickness;
        bars = std::move(overflow);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        overflow.clear();
    }
    return nTotal;
}

// Stores one thickness per stored row, 0 for a row without visible bars, so that the indexes of
// m_rowThickness match those of m_rows. A row wrapped into two lines of 26 is stored as 52.
int CKitDockBar::LayoutRows(int nLength, HDWP& hDwp)
{
    m_rowThickness.clear();
    int nOrigin = 0;
    for (const std::vector<DockBarId>& row : m_rows.Rows())
    {
        std::vector<CKitCommandBar*> bars;
        for (DockBarId id : row)
        {
            if (BarOf(id)->IsWindowVisible())
                bars.push_back(BarOf(id));
        }
        // Wrapped bars belong to their row of the array: a drop below it
        // lands after them.
        const int nThickness = CalcRows(std::move(bars), nOrigin, nLength, hDwp);
        m_rowThickness.push_back(nThickness);
        nOrigin += nThickness;
    }
    return nOrigin;
}

LRESULT CKitDockBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZEPARENT:
    {
        auto* pLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
        if (!IsWindowVisible())
            return 0;
        // A copy, because pLayout->rect shrinks below while the strip is still computed from the
        // full area.
        CRect rcFree(pLayout->rect);
        const BOOL bHorizontal = IsHorizontal();
        HDWP hDwp = ::BeginDeferWindowPos(static_cast<int>(m_rows.Entries().size()));
        const int nThickness = LayoutRows(bHorizontal ? rcFree.Width() : rcFree.Height(), hDwp);
        ::EndDeferWindowPos(hDwp);
        CRect rcStrip = rcFree;
        switch (GetPosition())
        {
        case kBarTop:
            // With a free area of 800 x 600 and a thickness of 52, the strip covers 0 to 52 and
            // the area left for others starts at 52.
            rcStrip.bottom = rcStrip.top + nThickness;
            pLayout->rect.top += nThickness;
            break;
        case kBarBottom:
            rcStrip.top = rcStrip.bottom - nThickness;
            pLayout->rect.bottom -= nThickness;
            break;
        case kBarLeft:
            rcStrip.right = rcStrip.left + nThickness;
            pLayout->rect.left += nThickness;
            break;
        default:
            rcStrip.left = rcStrip.right - nThickness;
            pLayout->rect.right -= nThickness;
            break;
        }
        if (bHorizontal)
        {
            // Thicknesses add up across the dock bars, while along the bar the largest length
            // counts.
            pLayout->sizeTotal.cy += nThickness;
            pLayout->sizeTotal.cx = std::max(pLayout->sizeTotal.cx, static_cast<LONG>(rcStrip.Width()));
        }
        else
        {
            pLayout->sizeTotal.cx += nThickness;
            pLayout->sizeTotal.cy = std::max(pLayout->sizeTotal.cy, static_cast<LONG>(rcStrip.Height()));
        }
        if (pLayout->hDWP != nullptr)
            pLayout->hDWP = ::DeferWindowPos(pLayout->hDWP, m_hWnd, nullptr, rcStrip.left, rcStrip.top,
                                             rcStrip.Width(), rcStrip.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        else
            MoveWindow(rcStrip, FALSE);
        Invalidate(FALSE);
        return 0;
    }
    case WM_RBUTTONDOWN:
        // The bars' context menu, for no bar in particular.
        if (m_pCommandBars != nullptr)
        {
            CPoint ptScreen(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            ClientToScreen(&ptScreen);
            m_pCommandBars->ShowToolbarsMenu(nullptr, ptScreen.x, ptScreen.y);
        }
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since WM_PAINT draws it; erasing first would flicker.
        return TRUE;
    case WM_PAINT:
    {
        // CPaintDC also validates the update region; without it WM_PAINT would keep coming.
        CPaintDC dc(this);
        GetCommandBarDrawer()->PaintDockBarBackground(&dc, this);
        return 0;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
