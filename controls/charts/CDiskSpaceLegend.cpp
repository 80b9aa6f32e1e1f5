/*
 * Shows the used and free captions of a disk chart, with their colour squares, in a child window
 * of the chart's owner. Show takes over texts and layout, measures the texts and places the
 * window; OnPaint draws from the stored values, with freeTop_ as the distance between the two
 * rows.
 */
#include "CDiskSpaceLegend.h"

#include <algorithm>

#include "CDiskSpaceChart.h"

BEGIN_MESSAGE_MAP(CDiskSpaceLegend, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CDiskSpaceLegend::CDiskSpaceLegend() { font_.CreateFont(charts::kCaptionHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, L"Arial"); }

void CDiskSpaceLegend::Show(CWnd* chart, const charts::DiskPieLayout& layout, const CString& used,
                            const CString& free) {
  CWnd* owner = chart->GetParent();
  if (owner == nullptr) return;
  // The window is created on the first call, empty and hidden, because measuring the texts below
  // needs its DC.
  if (m_hWnd == nullptr && !Create(L"", WS_CHILD, CRect(0, 0, 0, 0), owner, 0xFFFF)) return;
  chart_ = chart->m_hWnd;
  used_ = used;
  free_ = free;
  freeTop_ = layout.freeCaption.y - layout.usedCaption.y;
  int textWidth = 0;
  {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&font_);
    textWidth = std::max(dc.GetTextExtent(used_).cx, dc.GetTextExtent(free_).cx);
    dc.SelectObject(old);
  }
  CRect chartRect;
  chart->GetWindowRect(&chartRect);
  owner->ScreenToClient(&chartRect);
  const int left = chartRect.left + layout.usedSquare.left, top = chartRect.top + layout.usedCaption.y;
  // With the square at 200, the caption at 212 and the wider text 130 across, the width is 12 +
  // 130 = 142.
  const int width = layout.usedCaption.x - layout.usedSquare.left + textWidth;
  const int height = freeTop_ + charts::kCaptionHeight + 1;
  // Above the owner's group box, as the chart is; repainted whole with the new texts.
  ::SetWindowPos(m_hWnd, HWND_TOP, left, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Invalidate(FALSE);
}

void CDiskSpaceLegend::Hide() {
  if (m_hWnd != nullptr) ShowWindow(SW_HIDE);
}

void CDiskSpaceLegend::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The background the owner gives the chart, which the captions are part of.
  if (HWND owner = ::GetParent(m_hWnd)) {
    // The message names the chart as the control, so the owner answers with the brush it uses for
    // the chart. Without a brush the background is left unfilled.
    auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(owner, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(chart_)));
    if (brush) ::FillRect(dc.m_hDC, &client, brush);
  }
  const int textLeft = charts::kCaptionSquare + 1;
  CFont* old = dc.SelectObject(&font_);
  dc.TextOut(textLeft, 0, used_);
  dc.TextOut(textLeft, freeTop_, free_);
  dc.SelectObject(old);
  CBrush usedBrush(CDiskSpaceChart::kUsedColour), freeBrush(CDiskSpaceChart::kFreeColour);
  CRect usedSquare(0, 0, charts::kCaptionSquare, charts::kCaptionSquare);
  CRect freeSquare(0, freeTop_, charts::kCaptionSquare, freeTop_ + charts::kCaptionSquare);
  dc.FillRect(&usedSquare, &usedBrush);
  dc.FillRect(&freeSquare, &freeBrush);
}
