#include "CDiskSpaceChart.h"

#include <algorithm>

#include "CChartMemDC.h"

BEGIN_MESSAGE_MAP(CDiskSpaceChart, CStatic)
  ON_WM_PAINT()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

namespace {

CRect ToRect(const charts::PieRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

void CreateCaptionFont(CFont& font) {
  font.CreateFont(charts::kCaptionHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, L"Arial");
}

}  // namespace

void CDiskSpaceChart::SetDrive(const char* driveRoot) {
  driveRoot_ = CString(driveRoot ? driveRoot : "");
  usedBytes_ = totalBytes_ = freeBytes_ = 0;
  QuerySizes();
  Repaint();
}

void CDiskSpaceChart::SetSizes(uint64_t totalBytes, uint64_t freeBytes) {
  totalBytes_ = totalBytes;
  freeBytes_ = std::min(freeBytes, totalBytes);
  usedBytes_ = charts::UsedBytes(totalBytes, freeBytes);
  Repaint();
}

void CDiskSpaceChart::QuerySizes() {
  ULARGE_INTEGER available{}, total{}, free{};
  if (driveRoot_.IsEmpty() || !::GetDiskFreeSpaceExW(driveRoot_, &available, &total, &free)) return;
  SetSizes(total.QuadPart, free.QuadPart);
}

int CDiskSpaceChart::UsedPercent() const {
  // A drive that could not be measured shows no pie, never the last one's.
  if (totalBytes_ == 0) return -1;
  return charts::UsedPercent(usedBytes_, totalBytes_);
}

CString CDiskSpaceChart::FormatCaption(const wchar_t* label, uint64_t bytes) {
  CString amount;
  if (bytes > (1ull << 30)) amount.Format(L"%2.2fGB", static_cast<double>(bytes) / (1ull << 30));
  else if (bytes > (1ull << 20)) amount.Format(L"%2.2fMB", static_cast<double>(bytes) / (1ull << 20));
  else amount.Format(L"%2.2fKB", static_cast<double>(bytes) / (1ull << 10));
  return CString(label) + L":" + amount;
}

bool CDiskSpaceChart::HasPie() const {
  const int percent = UsedPercent();
  return percent >= minimum_ && percent <= maximum_;
}

charts::DiskPieLayout CDiskSpaceChart::Layout() const {
  const int percent = UsedPercent();
  const int normalised = HasPie() && maximum_ > minimum_ ? (percent - minimum_) * 100 / (maximum_ - minimum_) : 0;
  CRect client;
  GetClientRect(&client);
  return charts::LayoutDiskPie(client.Width(), client.Height(), normalised);
}

CRect CDiskSpaceChart::ExtentOnOwner() const {
  CWnd* owner = GetParent();
  if (m_hWnd == nullptr || owner == nullptr) return CRect();
  const charts::DiskPieLayout layout = Layout();
  CRect extent = ToRect(layout.pie);
  extent.UnionRect(&extent, CRect(ToRect(layout.usedSquare)));
  extent.UnionRect(&extent, CRect(ToRect(layout.freeSquare)));
  // The captions as wide as the longest text they can hold (2^64 bytes), so that
  // the last drive's are covered when the next drive's are shorter.
  CFont font;
  CreateCaptionFont(font);
  CClientDC dc(const_cast<CDiskSpaceChart*>(this));
  CFont* old = dc.SelectObject(&font);
  const int width = dc.GetTextExtent(L"Used Space:17179869184.00GB").cx;
  dc.SelectObject(old);
  extent.UnionRect(&extent, CRect(layout.usedCaption.x, layout.usedCaption.y, layout.usedCaption.x + width,
                                  layout.freeCaption.y + charts::kCaptionHeight + 1));
  CRect window;
  GetWindowRect(&window);
  owner->ScreenToClient(&window);
  extent.OffsetRect(window.TopLeft());
  return extent;
}

void CDiskSpaceChart::Repaint() {
  if (m_hWnd == nullptr) return;
  Invalidate(TRUE);
  if (GetStyle() & WS_VISIBLE) RepaintOwner();
}

void CDiskSpaceChart::RepaintOwner() {
  CWnd* owner = GetParent();
  if (owner == nullptr) return;
  // The owner erases the area first; the chart, one of its children there, then
  // draws on it again when it is shown.
  const CRect extent = ExtentOnOwner();
  owner->RedrawWindow(&extent, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CDiskSpaceChart::OnWindowPosChanging(WINDOWPOS* position) {
  CStatic::OnWindowPosChanging(position);
  const bool moves = (position->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE);
  if ((GetStyle() & WS_VISIBLE) && (moves || (position->flags & SWP_HIDEWINDOW))) RepaintOwner();
}

void CDiskSpaceChart::OnWindowPosChanged(WINDOWPOS* position) {
  CStatic::OnWindowPosChanged(position);
  if (GetStyle() & WS_VISIBLE) RepaintOwner();
}

void CDiskSpaceChart::OnPaint() {
  CPaintDC paint(this);
  // The static class's CS_PARENTDC would give the paint DC the owner's clipping,
  // but Wine clips every DC of a child window to the child's rectangle: the pie
  // and the captions are drawn through a DC of the owner's whole client area
  // (children not left out, as with CS_PARENTDC), its origin at the chart's
  // client origin, so that they land where the chart's own coordinates say.
  HWND owner = ::GetParent(m_hWnd);
  if (owner == nullptr) return;
  POINT origin{0, 0};
  ::MapWindowPoints(m_hWnd, owner, &origin, 1);
  CDC dc;
  if (!dc.Attach(::GetDCEx(owner, nullptr, DCX_CACHE))) return;
  dc.SetViewportOrg(origin.x, origin.y);
  const charts::DiskPieLayout layout = Layout();
  DrawCaptions(&dc, layout);
  if (HasPie() && layout.valid) {
    const CRect pie = ToRect(layout.pie);
    CChartMemDC memory(&dc, pie);
    memory.FillSolidRect(&pie, dc.GetBkColor());
    DrawPie(&memory, layout);
  }
  ::ReleaseDC(owner, dc.Detach());
}

void CDiskSpaceChart::DrawCaptions(CDC* dc, const charts::DiskPieLayout& layout) {
  if (totalBytes_ == 0) return;
  CFont font;
  CreateCaptionFont(font);
  CFont* old = dc->SelectObject(&font);
  dc->TextOut(layout.usedCaption.x, layout.usedCaption.y, FormatCaption(L"Used Space", usedBytes_));
  dc->TextOut(layout.freeCaption.x, layout.freeCaption.y, FormatCaption(L"Free Space", freeBytes_));
  dc->SelectObject(old);
  CBrush used(kUsedColour), free(kFreeColour);
  CRect usedSquare = ToRect(layout.usedSquare), freeSquare = ToRect(layout.freeSquare);
  dc->FillRect(&usedSquare, &used);
  dc->FillRect(&freeSquare, &free);
}

void CDiskSpaceChart::DrawPie(CDC* dc, const charts::DiskPieLayout& layout) {
  CBrush used(kUsedColour), free(kFreeColour);
  const int band = layout.bandHeight;
  auto drawFace = [&](int lift) {
    CRect face = ToRect(layout.lowerFace);
    face.OffsetRect(0, -lift);
    const CPoint start(layout.start.x, layout.start.y - lift), cut(layout.cut.x, layout.cut.y - lift);
    CBrush* old = dc->SelectObject(&used);
    dc->Pie(&face, start, start);
    if (layout.drawFreeSlice) {
      dc->SelectObject(&free);
      dc->Pie(&face, start, cut);
    }
    dc->SelectObject(old);
  };
  drawFace(0);
  CRect left = ToRect(layout.leftBand), right = ToRect(layout.rightBand), marker = ToRect(layout.cutMarker);
  dc->FillRect(&left, layout.leftBandUsed ? &used : &free);
  dc->FillRect(&right, layout.rightBandUsed ? &used : &free);
  if (!marker.IsRectEmpty()) dc->FillRect(&marker, layout.cutMarkerUsed ? &used : &free);
  drawFace(band);
  const int cx = layout.cx, cy = layout.cy, rx = layout.rx;
  dc->MoveTo(cx - rx, cy - band);
  dc->LineTo(cx - rx, cy);
  // The pie's bitmap ends before cx + rx: the right edge is its last column.
  dc->MoveTo(cx + rx - 1, cy - band);
  dc->LineTo(cx + rx - 1, cy);
}
