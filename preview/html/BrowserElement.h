#pragma once
// The renderer's document model: a flat list of layout elements (text runs, images,
// breaks and boxes; a box holds its own list), and the makers that are the only way
// to build one. Text is measured once, when its run is made, through a measuring
// interface, so the parser and layout run natively with a fake measurer.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HtmlColours.h"
#include "PageAddress.h"

namespace preview {

enum BrowserElementKind : std::int32_t { kElementUnset = -1, kElementText, kElementImage, kElementBreak, kElementBox };

// Frame lines a box or framed run paints; on a plain text run 8 alone is underline and
// 16 alone strike-through.
enum BrowserEdges : std::int32_t { kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8, kEdgeMiddle = 16, kEdgeFrame = 15 };

// Edge colours that are not colours: a three-dimensional frame.
constexpr std::int32_t kEdgeSunken = -1;
constexpr std::int32_t kEdgeRaised = -2;
constexpr std::int32_t kNoColour = -1;

enum BrowserFieldMark : std::int32_t { kMarkNone, kMarkTick, kMarkDot, kMarkDropDown };

enum BrowserAlignment : std::int32_t { kAlignLeft, kAlignRight, kAlignCentre, kAlignJustify };

// Longest face name kept, as the font APIs take it.
constexpr std::size_t kMaxFaceLength = 99;

struct BrowserElement;
using BrowserElementList = std::vector<std::unique_ptr<BrowserElement>>;

struct BrowserElement {
  std::int32_t kind = kElementUnset;
  std::int32_t width = 0, height = 0;
  std::int32_t x = 0, y = 0;
  std::int32_t edges = 0;
  std::int32_t edgeWidth = 0;
  std::int32_t edgeColour = 0;
  std::u16string face;
  std::int32_t fontHeight = 0;
  std::int32_t bold = 0, italic = 0;
  HtmlColour textColour = 0;
  std::int32_t backgroundColour = kNoColour;
  std::int32_t alignment = kAlignLeft;
  std::int32_t verticalAlignment = 0;  // cells: 0 top, 1 bottom, 2 middle
  std::u16string text;
  std::int32_t image = -1;
  std::int32_t backgroundImage = -1;
  std::int32_t row = 0, column = 0;
  std::int32_t columnSpan = 0, rowSpan = 0;
  std::int32_t cellWidth = 0;
  std::int32_t tableWidth = 0;  // pixels when positive, percent when negative
  std::int32_t border = 0;
  std::int32_t cellHeight = 0, tableHeight = 0;
  std::int32_t padding = 0, spacing = 0;
  std::int32_t link = -1;
  // Layout's measures of a box's content, made once per layout; -1 until measured.
  std::int32_t minimumWidth = -1, contentMinimumWidth = -1, preferredWidth = -1;
  std::int32_t selected = 0;
  std::int32_t preformatted = 0;
  std::intptr_t control = -1;
  std::int32_t floatSide = 0;  // boxes: -1 none, 0 left, 1 right
  std::int32_t clear = 0;      // breaks: 1 clears floats
  // Images: the size the page asked for (0: none); layout completes it from the image.
  std::int32_t requestedWidth = 0, requestedHeight = 0;
  // Text fields and text areas: the most lines the field shows (0 for other
  // elements). The renderer draws them: `text` holds the lines it shows, laid out
  // when the page is parsed ('\n' between them), clipped to the field.
  std::int32_t fieldLines = 0;
  // Form fields: their index among the page's fields, as the host keeps them (-1: none).
  std::int32_t field = -1;
  // What a drawn field shows besides its text: a tick box's tick, a radio button's
  // dot (when `checked`), a list's drop-down button.
  std::int32_t fieldMark = 0;
  std::int32_t checked = 0;
  BrowserElementList children;
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

// Measures text as a font of that face, pixel height and style would draw it.
class HtmlTextMeasurer {
 public:
  virtual ~HtmlTextMeasurer() = default;
  virtual TextExtent MeasureText(std::u16string_view face, int height, bool bold, bool italic,
                                 std::u16string_view text) = 0;
  // The width of a vertical scroll bar, which a drop-down list reserves for its button.
  virtual int ScrollBarWidth() { return 16; }
  // How many of the first characters of `text` fit within `width` pixels in that
  // font (measured prefix by prefix unless the measurer knows better).
  virtual std::size_t FitText(std::u16string_view face, int height, bool bold, bool italic, std::u16string_view text,
                              int width);
  // The order in which the runs of one line (given in the page's order) are shown
  // from left to right, as the system's bidirectional algorithm orders a paragraph
  // written left to right: the index of each run in the order shown. Empty (the
  // measurer has no such algorithm): the runs stay in the page's order.
  virtual std::vector<std::size_t> VisualOrder(const std::vector<std::u16string_view>& /*runs*/) { return {}; }
};

// The image store as the parser sees it: one index per (address, background-only).
// An image `leftOut` for a reason (an address of a recovered page that names no
// file of the drive being recovered) is never loaded: the store keeps it as a
// missing image, with its reason.
class HtmlImageRegistry {
 public:
  virtual ~HtmlImageRegistry() = default;
  virtual int FindOrAddImage(std::u16string_view url, bool backgroundOnly, LeftOutReason leftOut) = 0;
  // The page shows the image in a box of the size its tag gives (a side of 0 not
  // given): the picture need not be decoded larger than the largest such box.
  virtual void ShowImageAt(int /*index*/, int /*width*/, int /*height*/) {}
};

struct TextRunStyle {
  std::int32_t edges = 0, edgeWidth = 0, edgeColour = 0;
  std::u16string_view face;
  int fontHeight = 0;
  bool bold = false, italic = false;
  HtmlColour textColour = 0;
  std::int32_t backgroundColour = kNoColour;
  std::int32_t alignment = kAlignLeft, verticalAlignment = 0;
  std::int32_t link = -1;
  bool preformatted = false;
};

// A text run: entities decoded, the face cut at its first comma, the text measured.
std::unique_ptr<BrowserElement> MakeTextElement(std::u16string_view text, const TextRunStyle& style,
                                                HtmlTextMeasurer& measurer);
std::unique_ptr<BrowserElement> MakeImageElement(int imageIndex, std::int32_t alignment, std::int32_t link,
                                                 bool preformatted, std::int32_t border);
std::unique_ptr<BrowserElement> MakeBreakElement(std::int32_t height, std::int32_t width, std::int32_t alignment,
                                                 bool clear);

struct BoxSettings {
  std::int32_t row = 0, column = 0, cellWidth = 0;
  std::int32_t alignment = kAlignLeft, verticalAlignment = 0;
  std::int32_t backgroundColour = kNoColour;
  std::int32_t border = 0, columnSpan = 1, rowSpan = 1, padding = 0, spacing = 0;
  std::int32_t tableWidth = 0, backgroundImage = -1, cellHeight = 0, tableHeight = 0;
  std::int32_t edgeColour = 0, floatSide = -1;
};

// A box; spans are clamped to 1..1000, and a border frames it and adds 1 to the padding.
std::unique_ptr<BrowserElement> MakeBoxElement(const BoxSettings& settings);

}  // namespace preview
