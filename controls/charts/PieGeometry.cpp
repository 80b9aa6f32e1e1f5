/*
 * Turns drive sizes and percentages into the whole-pixel shapes that the charts paint. UsedBytes
 * and UsedPercent reduce a drive's figures to a value from 0 to 100; LayoutDiskPie places faces,
 * side bands and captions, asking PointOnEllipse where the used part ends. PieChartEndPoint serves
 * the ordinary pie chart. The functions keep no state, so results depend on the arguments alone.
 */
#include "PieGeometry.h"

#include <algorithm>
#include <cmath>

namespace charts {

int UsedPercent(uint64_t usedBytes, uint64_t totalBytes) {
  if (totalBytes == 0) return 0;
  if (usedBytes >= totalBytes) return 100;
  // 128 bits: used x 100 overflows 64 bits from 184 PB on.
  return static_cast<int>(static_cast<unsigned __int128>(usedBytes) * 100u / totalBytes);
}

uint64_t UsedBytes(uint64_t totalBytes, uint64_t freeBytes) {
  return freeBytes >= totalBytes ? 0 : totalBytes - freeBytes;
}

PiePoint PointOnEllipse(int percent, int rx, int ry, int cx, int cy) {
  const int p = std::clamp(percent, 0, 100);
  int t;
  // t is the sideways distance from the axis in percent of rx, so x moves evenly with p and y
  // follows from the ellipse. With rx 150 and ry 30, p = 10 gives t = 40, dx = 60 and dy = 27: the
  // point (cx - 60, cy + 27).
  if (p <= 25) t = 4 * p;
  else if (p <= 50) t = 4 * (50 - p);
  else if (p <= 75) t = 4 * (p - 50);
  else t = 4 * (100 - p);
  const int dx = static_cast<int>(static_cast<long long>(t) * rx / 100);
  int dy = ry;
  if (rx > 0) {
    const double rest = static_cast<double>(rx) * rx - static_cast<double>(dx) * dx;
    dy = static_cast<int>(std::sqrt(std::max(0.0, rest)) * ry / rx);
  }
  PiePoint point;
  point.x = p <= 50 ? cx - dx : cx + dx;
  point.y = (p > 25 && p <= 75) ? cy - dy : cy + dy;
  return point;
}

DiskPieLayout LayoutDiskPie(int clientWidth, int clientHeight, int percent) {
  DiskPieLayout layout;
  const int W = clientWidth, H = clientHeight;
  layout.pie = {W - kPieLeftOfRight, kPieTop, W + kPiePastRight, H - kPieBottomMargin};

  // The captions: the used one a third of the way down the lower three fifths of
  // the control, the free one a third of the way up from 5 pixels above its foot,
  // both well right of the control, their squares just left of them.
  const int lower = 3 * H / 5, top = H - lower;
  const int left = W + 3 * lower / 2, right = W + 5, bottom = H - 5;
  const int third = (bottom - top) / 3;
  const int usedY = top + third, freeY = bottom - third - 5;
  const int textLeft = left + (right - left) / 10 + 5;
  layout.usedCaption = {textLeft, usedY};
  layout.freeCaption = {textLeft, freeY};
  layout.usedSquare = {left - 25, usedY, left - 12, usedY + kCaptionSquare};
  layout.freeSquare = {left - 25, freeY, left - 12, freeY + kCaptionSquare};

  const int w = layout.pie.Width(), h = layout.pie.Height();
  // The captions are already set; only the pie is left out, with valid still false.
  if (h <= 0) return layout;
  layout.valid = true;

  const int band = layout.bandHeight;
  layout.rx = w / 2;
  layout.ry = static_cast<int>(h * 0.3);
  layout.cx = (layout.pie.left + layout.pie.right) / 2;
  layout.cy = (layout.pie.top + layout.pie.bottom) / 2;
  const int cx = layout.cx, cy = layout.cy, rx = layout.rx, ry = layout.ry;
  layout.lowerFace = {cx - rx, cy - ry, cx + rx, cy + ry};
  layout.upperFace = {cx - rx, cy - band - ry, cx + rx, cy - band + ry};
  layout.leftBand = {cx - rx, cy - band, cx, cy};
  layout.rightBand = {cx, cy - band, cx + rx, cy};

  const int p = std::clamp(percent, 0, 100);
  layout.start = {cx, cy + ry};
  layout.cut = PointOnEllipse(p, rx, ry, cx, cy);
  layout.drawFreeSlice = p < 100;
  // The used part starts at the lowest point and runs leftwards, so it has covered the left front
  // edge at 25 and reaches the right one at 75.
  layout.leftBandUsed = p >= 25;
  layout.rightBandUsed = p >= 75;
  if (p <= 50) {
    // Near either end the marker shrinks so as not to cross the centre line: at p = 3 the cut is
    // 18 pixels out and the marker 6 wide.
    const int width = p <= 4 ? 2 * p : band;
    layout.cutMarker = {layout.cut.x, layout.cut.y - band, layout.cut.x + width, layout.cut.y};
    layout.cutMarkerUsed = true;
  } else {
    const int width = p >= 96 ? 2 * (100 - p) : band;
    layout.cutMarker = {layout.cut.x - width, layout.cut.y - band, layout.cut.x, layout.cut.y};
    layout.cutMarkerUsed = false;
  }
  return layout;
}

PiePoint PieChartEndPoint(int sumPercent) {
  const double pi = 3.1415926;
  // Adding pi puts 0 % straight up, as y grows downwards; 25 % then points left, so slices run
  // counterclockwise.
  const double theta = 2.0 * sumPercent * pi * 0.01 + pi;
  PiePoint point;
  point.x = static_cast<int>(1000.0 * std::sin(theta));
  point.y = static_cast<int>(3000.0 * std::cos(theta)) / 4;
  return point;
}

}  // namespace charts
