// Where a placeholder view puts its picture and the reason it gives: the reason
// under the picture when the view is tall enough for both, beside it when the
// view is short and wide (the preview pane under the results list), so that the
// reason is seen whole wherever it can be.
#pragma once

namespace preview {

struct PlaceholderBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct PlaceholderPlaces {
  PlaceholderBox picture;
  PlaceholderBox reason;  // empty when there is no reason
};

// `reasonHeightAt(width)` gives the height the reason's text takes when wrapped at
// `width` pixels; 0 when there is no reason.
template <typename ReasonHeight>
PlaceholderPlaces PlacePlaceholder(int viewWidth, int viewHeight, int pictureWidth, int pictureHeight,
                                   ReasonHeight reasonHeightAt);

inline constexpr int kPlaceholderGap = 8;
// Narrower than this, a reason beside the picture would wrap a word a line.
inline constexpr int kPlaceholderReasonMinWidth = 200;

template <typename ReasonHeight>
PlaceholderPlaces PlacePlaceholder(int viewWidth, int viewHeight, int pictureWidth, int pictureHeight,
                                   ReasonHeight reasonHeightAt) {
  const int gap = kPlaceholderGap;
  PlaceholderPlaces places;
  const int belowWidth = viewWidth - 2 * gap;
  const int belowHeight = reasonHeightAt(belowWidth);
  const int besideWidth = viewWidth - pictureWidth - 3 * gap;
  const bool besideFits = besideWidth >= kPlaceholderReasonMinWidth;
  if (belowHeight == 0 || pictureHeight + gap + belowHeight <= viewHeight || !besideFits) {
    // The picture and the reason under it, centred together (the picture alone
    // in the middle when there is no reason).
    const int total = pictureHeight + (belowHeight > 0 ? gap + belowHeight : 0);
    const int top = (viewHeight - total) / 2;
    places.picture = {viewWidth / 2 - pictureWidth / 2, top, viewWidth / 2 - pictureWidth / 2 + pictureWidth,
                      top + pictureHeight};
    if (belowHeight > 0) places.reason = {gap, places.picture.bottom + gap, viewWidth - gap, viewHeight};
    return places;
  }
  // Too short for both: the picture at the left, the reason beside it, each
  // centred on the view's height.
  const int besideHeight = reasonHeightAt(besideWidth);
  const int pictureTop = (viewHeight - pictureHeight) / 2;
  places.picture = {gap, pictureTop, gap + pictureWidth, pictureTop + pictureHeight};
  const int reasonTop = besideHeight < viewHeight ? (viewHeight - besideHeight) / 2 : 0;
  places.reason = {places.picture.right + gap, reasonTop, viewWidth - gap, viewHeight};
  return places;
}

}  // namespace preview
