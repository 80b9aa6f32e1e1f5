#pragma once
// Paints laid-out elements onto a canvas: backgrounds, background images, text runs,
// images and three-dimensional frames. The canvas is GDI in the window and a
// recording fake in the tests.

#include "BrowserElement.h"
#include "CBrowserImageCache.h"
#include "CMiniBrowserCallbacks.h"

namespace preview {

class HtmlCanvas {
 public:
  virtual ~HtmlCanvas() = default;
  virtual void FillRect(const HtmlRect& rectangle, HtmlColour colour) = 0;
  // The run's text in its own font at (x, y), top-left aligned, without a background.
  virtual void DrawTextRun(const BrowserElement& run, int x, int y, HtmlColour colour, bool underline, bool strike) = 0;
  virtual void StretchBitmap(const HtmlBitmap& bitmap, const HtmlRect& destination) = 0;
  // The top-left `width` by `height` pixels of the bitmap at (x, y): one tile.
  virtual void DrawBitmapPart(const HtmlBitmap& bitmap, int x, int y, int width, int height) = 0;
  // A drawn form field's lines (its text, '\n' between them) in its own font, the
  // first at (x, y) and each the font's height below the last, clipped to `inside`.
  virtual void DrawFieldLines(const BrowserElement& field, int x, int y, const HtmlRect& inside, HtmlColour colour) = 0;
  // A radio button filling the square `box`: round, sunken, white inside, with a dot
  // when checked.
  virtual void DrawRadioButton(const HtmlRect& box, bool checked) = 0;
};

constexpr HtmlColour kSelectionNavy = 0x800000;
constexpr HtmlColour kHoverRed = 0x0000FF;
constexpr HtmlColour kFrameGrey = 0x808080;
constexpr HtmlColour kFrameWhite = 0xFFFFFF;

struct PaintRequest {
  HtmlRect clip;          // window coordinates
  int scrollX = 0, scrollY = 0;
  std::int32_t hoveredLink = -1;
  std::int32_t pageColour = -1;      // -1: not filled
  int pageImage = -1;
  // A page is painted in steps, however much of it the clip shows: the elements
  // before `resumeAt` (in the order the painter meets them) were drawn by the steps
  // before this one, and this step ends at the first element it meets once it has
  // made `mostDrawn` drawing calls. A page of 50,000 pictures of a pixel each shows
  // them all at once, and each call costs the window's thread its time.
  int resumeAt = 0;
  int mostDrawn = 1 << 30;
};

// Drawing calls of one step of a page's painting: a few milliseconds of the
// window's thread, as Wine draws.
constexpr int kMostDrawnInAPaintStep = 2000;

// Paints one step; the element the next step resumes at, or -1 once the paint is whole.
int PaintElements(BrowserElementList& elements, HtmlCanvas& canvas, CBrowserImageCache& images,
                  const PaintRequest& request);

}  // namespace preview
