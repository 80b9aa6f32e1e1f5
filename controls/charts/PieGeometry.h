// The arithmetic of the disk-space pie and the pie chart, kept apart from GDI
// so that every size a drive can report (0 bytes to 2^64 - 1) can be checked
// without a display.
#pragma once

#include <cstdint>

#include "MarkupTypes.h"

namespace charts {

using PiePoint = markup::Point;
using PieRect = markup::Rect;

// Whether `inner` lies within `outer`, edges included.
inline bool Encloses(const PieRect& outer, const PieRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Used space in whole percent (0 to 100, truncated). Used space above the total
// (a drive that reported nonsense) counts as full; an empty total as none.
int UsedPercent(uint64_t usedBytes, uint64_t totalBytes);

// Used space of a drive from its total and free bytes; free space above the
// total leaves nothing used rather than wrapping around.
uint64_t UsedBytes(uint64_t totalBytes, uint64_t freeBytes);

// The point at p percent (0 to 100) along the ellipse of semi-axes rx, ry around
// (cx, cy): from the lowest point through the leftmost, highest and rightmost.
PiePoint PointOnEllipse(int percent, int rx, int ry, int cx, int cy);

// Everything a disk-space chart paints, for a control of width W and height H,
// in the control's client coordinates. The pie fills (W - 200, 40, W + 100,
// H - 10), a hundred pixels past the control's right edge, and the two captions
// with their colour squares stand further right: the control draws them on its
// owner beyond its own rectangle (see CDiskSpaceChart).
struct DiskPieLayout {
  PieRect pie;            // the area the pie is painted in, background first
  int cx = 0, cy = 0;     // centre of the lower face
  int rx = 0, ry = 0;     // semi-axes
  int bandHeight = 10;    // the side band between the faces
  PieRect lowerFace, upperFace;
  PieRect leftBand, rightBand;
  PiePoint start;         // lowest point of the lower face
  PiePoint cut;           // where the free slice ends on the lower face
  PieRect cutMarker;
  bool cutMarkerUsed = true;  // in the used colour (else the free colour)
  bool leftBandUsed = false, rightBandUsed = false;
  bool drawFreeSlice = true;  // no free slice at 100 %
  PieRect usedSquare, freeSquare;  // colour squares of the two captions
  PiePoint usedCaption, freeCaption;
  bool valid = false;  // false when the pie's rectangle is empty (a control under 51 pixels high)
};

constexpr int kPieLeftOfRight = 200;   // the pie's left edge, left of the control's right edge
constexpr int kPiePastRight = 100;     // the pie's right edge, past the control's right edge
constexpr int kPieTop = 40;            // the pie's top below the control's
constexpr int kPieBottomMargin = 10;   // the pie's bottom above the control's
constexpr int kCaptionSquare = 13;
constexpr int kCaptionHeight = 15;     // the captions' font height

DiskPieLayout LayoutDiskPie(int clientWidth, int clientHeight, int percent);

// End point of a pie-chart slice whose running sum reaches `sumPercent`, taken on
// the 1000 x 750 direction ellipse around the origin (straight up at 0 %).
PiePoint PieChartEndPoint(int sumPercent);

}  // namespace charts
