/*
 * Builds the layout elements of a page (text runs, images, breaks and boxes) from settings the
 * caller gives. Each maker starts from a BrowserElement with its defaults, sets the kind and the
 * fields that kind uses, and hands ownership to the caller. A text run is also decoded and
 * measured here, so its extent is known once it exists, while an image gets no size from its
 * maker.
 */
#include "BrowserElement.h"

#include <algorithm>

#include "HtmlEntities.h"

namespace preview {

namespace {

constexpr std::int32_t kMaxSpan = 1000;

std::int32_t ClampSpan(std::int32_t span) { return std::clamp(span, 1, kMaxSpan); }

}  // namespace

// Binary search over prefix lengths, which relies on a longer prefix not being narrower. `fits` is
// taken to fit (0 without measuring) and `over` not to. With 5 characters of which 3 fit, the pair
// goes from 0 and 6 to 3 and 6, then to 3 and 4, and 3 is returned.
std::size_t HtmlTextMeasurer::FitText(std::u16string_view face, int height, bool bold, bool italic,
                                      std::u16string_view text, int width) {
  std::size_t fits = 0, over = text.size() + 1;
  while (over - fits > 1) {
    const std::size_t middle = fits + (over - fits) / 2;
    if (MeasureText(face, height, bold, italic, text.substr(0, middle)).width <= width) fits = middle;
    else over = middle;
  }
  return fits;
}

std::unique_ptr<BrowserElement> MakeTextElement(std::u16string_view text, const TextRunStyle& style,
                                                HtmlTextMeasurer& measurer) {
  auto element = std::make_unique<BrowserElement>();
  element->kind = kElementText;
  element->text = text;
  // Both decoders change the stored text in place, so they must run before MeasureText below, or
  // the extent would belong to other characters.
  DecodeHtmlEntities(element->text);
  DecodeUtf8Latin1(element->text);
  // "Arial, Helvetica" keeps "Arial"; without a comma, find gives npos and the length limit alone
  // cuts the name.
  element->face = style.face.substr(0, std::min(style.face.find(u','), kMaxFaceLength));
  element->edges = style.edges;
  element->edgeWidth = style.edgeWidth;
  element->edgeColour = style.edgeColour;
  element->fontHeight = style.fontHeight;
  element->bold = style.bold ? 1 : 0;
  element->italic = style.italic ? 1 : 0;
  element->textColour = style.textColour;
  element->backgroundColour = style.backgroundColour;
  element->alignment = style.alignment;
  element->verticalAlignment = style.verticalAlignment;
  element->link = style.link;
  element->preformatted = style.preformatted ? 1 : 0;
  const TextExtent extent =
      measurer.MeasureText(element->face, element->fontHeight, style.bold, style.italic, element->text);
  element->width = extent.width;
  element->height = extent.height;
  return element;
}

std::unique_ptr<BrowserElement> MakeImageElement(int imageIndex, std::int32_t alignment, std::int32_t link,
                                                 bool preformatted, std::int32_t border) {
  auto element = std::make_unique<BrowserElement>();
  element->kind = kElementImage;
  element->image = imageIndex;
  element->alignment = alignment;
  element->link = link;
  element->preformatted = preformatted ? 1 : 0;
  if (border != 0) {
    element->edges = kEdgeFrame;
    element->edgeWidth = border;
  }
  return element;
}

std::unique_ptr<BrowserElement> MakeBreakElement(std::int32_t height, std::int32_t width, std::int32_t alignment,
                                                 bool clear) {
  auto element = std::make_unique<BrowserElement>();
  element->kind = kElementBreak;
  element->height = height;
  element->width = width;
  element->alignment = alignment;
  element->edgeWidth = 1;
  element->edgeColour = kEdgeSunken;
  // A break of width 0 only takes up height: it keeps the sunken edge settings, but no edge is
  // switched on.
  if (width != 0) element->edges = kEdgeFrame;
  element->clear = clear ? 1 : 0;
  return element;
}

std::unique_ptr<BrowserElement> MakeBoxElement(const BoxSettings& settings) {
  auto element = std::make_unique<BrowserElement>();
  element->kind = kElementBox;
  element->row = settings.row;
  element->column = settings.column;
  element->cellWidth = settings.cellWidth;
  element->alignment = settings.alignment;
  element->verticalAlignment = settings.verticalAlignment;
  element->backgroundColour = settings.backgroundColour;
  element->border = settings.border;
  // A span of 0 or less becomes 1 and one of 5000 becomes 1000.
  element->columnSpan = ClampSpan(settings.columnSpan);
  element->rowSpan = ClampSpan(settings.rowSpan);
  // The extra pixel makes room for the frame, which is 1 wide whatever the border's value: border
  // 3 with padding 4 gives padding 5 and edgeWidth 1, while `border` keeps the 3.
  element->padding = settings.padding + (settings.border != 0 ? 1 : 0);
  element->spacing = settings.spacing;
  element->tableWidth = settings.tableWidth;
  element->backgroundImage = settings.backgroundImage;
  element->cellHeight = settings.cellHeight;
  element->tableHeight = settings.tableHeight;
  element->edgeColour = settings.edgeColour;
  element->floatSide = settings.floatSide;
  if (settings.border != 0) {
    element->edges = kEdgeFrame;
    element->edgeWidth = 1;
  }
  return element;
}

}  // namespace preview
