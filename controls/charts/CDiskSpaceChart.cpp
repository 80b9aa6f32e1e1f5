#include "CDiskSpaceChart.h"

#include <algorithm>

#include "CChartMemDC.h"

BEGIN_MESSAGE_MAP(CDiskSpaceChart, CStatic)
  ON_WM_PAINT()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

CRect ToRect(const charts::PieRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

void CDiskSpaceChart::SetDrive(const char* driveRoot) {
  driveRoot_ = CString(driveRoot ? driveRoot : "");
  usedBytes_ = totalBytes_ = freeBytes_ = 0;
  QuerySizes();
  if (m_hWnd) Invalidate(TRUE);
  PlaceLegend();
}

void CDiskSpaceChart::SetSizes(uint64_t totalBytes, uint64_t freeBytes) {
  totalBytes_ = totalBytes;
  freeBytes_ = std::min(freeBytes, totalBytes);
  usedBytes_ = charts::UsedBytes(totalBytes, freeBytes);
  if (m_hWnd) Invalidate(TRUE);
  PlaceLegend();
}

void CDiskSpaceChart::QuerySizes() {
  ULARGE_INTEGER available{}, total{}, free{};
  if (driveRoot_.IsEmpty() || !::GetDiskFreeSpaceExW(driveRoot_, &available, &total, &free)) return;
  SetSizes(total.QuadPart, free.QuadPart);
}

int CDiskSpaceChart::UsedPercent() const {
  // A drive that could not be measured shows no pie, never the last one's.
  if (driveRoot_.IsEmpty() && totalBytes_ == 0) return -1;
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
  return m_hWnd != nullptr && percent >= minimum_ && percent <= maximum_;
}

charts::DiskPieLayout CDiskSpaceChart::Layout() const {
  const int percent = UsedPercent();
  const int normalised = HasPie() && maximum_ > minimum_ ? (percent - minimum_) * 100 / (maximum_ - minimum_) : 0;
  CRect client;
  GetClientRect(&client);
  return charts::LayoutDiskPie(client.Width(), client.Height(), normalised);
}

void CDiskSpaceChart::PlaceLegend() {
  if (m_hWnd == nullptr) return;
  const charts::DiskPieLayout layout = Layout();
  // The chart's own visibility: the legend, a sibling, hides and shows with the owner.
  if (!HasPie() || !layout.valid || (GetStyle() & WS_VISIBLE) == 0) {
    legend_.Hide();
    return;
  }
  legend_.Show(this, layout, FormatCaption(L"Used Space", usedBytes_), FormatCaption(L"Free Space", freeBytes_));
}

void CDiskSpaceChart::OnWindowPosChanged(WINDOWPOS* position) {
  CStatic::OnWindowPosChanged(position);
  PlaceLegend();
}

void CDiskSpaceChart::OnDestroy() {
  if (legend_.m_hWnd != nullptr) legend_.DestroyWindow();
  CStatic::OnDestroy();
}

void CDiskSpaceChart::OnPaint() {
  CPaintDC dc(this);
  const charts::DiskPieLayout layout = Layout();
  // Only the pie's own area is painted, also when there is no pie to show: the
  // owner's controls over the control's top and the frame under its foot show
  // as they are.
  const CRect pie = ToRect(layout.pie);
  if (pie.IsRectEmpty()) return;
  dc.IntersectClipRect(&pie);
  // The background the owner gives static controls, under the pie.
  if (HWND owner = ::GetParent(m_hWnd))
    ::SendMessageW(owner, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(m_hWnd));
  CChartMemDC memory(&dc, pie);
  memory.FillSolidRect(&pie, dc.GetBkColor());
  if (HasPie() && layout.valid) DrawPie(&memory, layout);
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
  dc->MoveTo(cx + rx - 1, cy - band);
  dc->LineTo(cx + rx - 1, cy);
}
