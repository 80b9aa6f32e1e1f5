/*
 * Measures, decodes and draws a page with GDI. The measurer and the canvas build their fonts
 * through the same function, so that a run is drawn with the letters it was measured with, and
 * both keep the last font for the next run. The decoder checks a picture's header and the page's
 * budget before it passes the bytes to the decoding service, then copies the pixels into a bitmap
 * the canvas can draw. GDI does not delete an object that is still selected into a device context,
 * which sets the order of release throughout.
 */
#include "GdiHtmlRendering.h"

#include <ocidl.h>
#include <olectl.h>
#include <usp10.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "HtmlText.h"
#include "PictureHeader.h"

namespace preview {

namespace {

const wchar_t* AsWide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Longer text is measured and drawn by its first 32767 units only.
int ClampLength(std::size_t length) { return static_cast<int>(std::min<std::size_t>(length, 32767)); }

// Text of a script written right to left is drawn as such: the system orders its
// letters (and the digits and signs among them) from the right and joins Arabic
// letters into their connected forms.
UINT ReadingOrder(std::u16string_view text) { return IsRightToLeftText(text) ? ETO_RTLREADING : 0; }

}  // namespace

// The caller owns the font. The face is cut to 31 units, as GDI's name field holds 32 with its
// NUL. Wingdings needs the symbol character set, or the system may choose another font in its
// place.
HFONT CreateRunFont(std::u16string_view face, int height, bool bold, bool italic, bool underline, bool strike) {
  std::u16string name(face.substr(0, LF_FACESIZE - 1));
  return ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, strike,
                       name == u"Wingdings" ? SYMBOL_CHARSET : ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, AsWide(name));
}

GdiTextMeasurer::~GdiTextMeasurer() {
  // Before the context goes, as ReleaseFont still selects into it.
  ReleaseFont();
  if (dc_ != nullptr) ::DeleteDC(dc_);
}

// The font the context came with is selected back first, since GDI would not delete ours while it
// is in use.
void GdiTextMeasurer::ReleaseFont() {
  if (font_ == nullptr) return;
  ::SelectObject(dc_, originalFont_);
  ::DeleteObject(font_);
  font_ = nullptr;
}

// Gives the context with the wanted font in it, making a new font only when face, height, weight
// or slant differ from the last call's. Underline and strike are left out, since the measurer
// never asks for them. Null means that the context or the font could not be had.
HDC GdiTextMeasurer::Select(std::u16string_view face, int height, bool bold, bool italic) {
  if (dc_ == nullptr) dc_ = ::CreateCompatibleDC(nullptr);  // the screen's metrics
  if (dc_ == nullptr) return nullptr;
  if (font_ == nullptr || face != face_ || height != height_ || bold != bold_ || italic != italic_) {
    ReleaseFont();
    font_ = CreateRunFont(face, height, bold, italic, false, false);
    // `font_` is null by now, so the next call tries again, even for the same face.
    if (font_ == nullptr) return nullptr;
    originalFont_ = ::SelectObject(dc_, font_);
    face_ = face;
    height_ = height;
    bold_ = bold;
    italic_ = italic;
  }
  return dc_;
}

TextExtent GdiTextMeasurer::MeasureText(std::u16string_view face, int height, bool bold, bool italic,
                                        std::u16string_view text) {
  // Without a context the extent is empty, not an error the caller is told of.
  HDC dc = Select(face, height, bold, italic);
  if (dc == nullptr) return {};
  SIZE size{};
  ::GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()), ClampLength(text.size()), &size);
  return {size.cx, size.cy};
}

std::size_t GdiTextMeasurer::FitText(std::u16string_view face, int height, bool bold, bool italic,
                                     std::u16string_view text, int width) {
  HDC dc = Select(face, height, bold, italic);
  if (dc == nullptr) return 0;
  INT fits = 0;
  SIZE size{};
  // The system finds the longest beginning that fits in one call. A negative width counts as 0,
  // and if the call fails the base class finds the answer its own way.
  if (!::GetTextExtentExPointW(dc, reinterpret_cast<const wchar_t*>(text.data()), ClampLength(text.size()),
                               std::max(width, 0), &fits, nullptr, &size))
    return HtmlTextMeasurer::FitText(face, height, bold, italic, text, width);
  return static_cast<std::size_t>(std::max(fits, 0));
}

int GdiTextMeasurer::ScrollBarWidth() { return ::GetSystemMetrics(SM_CXVSCROLL); }

// Gives the runs' indices in the order they stand from left to right. The runs are joined into one
// text, the system assigns each stretch a direction level, and the levels are then turned into an
// order. An empty result means that none could be found, or that there were no runs.
std::vector<std::size_t> GdiTextMeasurer::VisualOrder(const std::vector<std::u16string_view>& runs) {
  // The line as one paragraph written left to right; an empty run stands as an object.
  std::u16string line;
  std::vector<std::size_t> starts;
  starts.reserve(runs.size());
  for (std::u16string_view run : runs) {
    // Where each run begins in the joined text: "abc", an empty run and "de" begin at 0, 3 and 4.
    // The object's letter keeps an empty run from sharing its start with the next.
    starts.push_back(line.size());
    line += run.empty() ? std::u16string_view(u"\xFFFC") : run;
  }
  if (runs.empty() || line.size() > 0x7FFFFFF) return {};
  const int length = static_cast<int>(line.size());
  SCRIPT_CONTROL control{};
  SCRIPT_STATE state{};
  // One entry more than the count passed below, because the system adds a closing item after the
  // last.
  std::vector<SCRIPT_ITEM> items(line.size() + 2);
  int count = 0;
  if (FAILED(::ScriptItemize(AsWide(line), length, length + 1, &control, &state, items.data(), &count)) || count <= 0)
    return {};
  std::vector<BYTE> levels(runs.size());
  int item = 0;
  // Items and starts both ascend, so `item` only moves forward. A run takes the level at its first
  // letter, so one that mixes directions is placed as a whole by how it begins.
  for (std::size_t k = 0; k < runs.size(); ++k) {
    while (item + 1 < count && static_cast<std::size_t>(items[item + 1].iCharPos) <= starts[k]) ++item;
    levels[k] = static_cast<BYTE>(items[item].a.s.uBidiLevel);
  }
  std::vector<int> visualToLogical(runs.size());
  if (FAILED(::ScriptLayout(static_cast<int>(runs.size()), levels.data(), visualToLogical.data(), nullptr))) return {};
  std::vector<std::size_t> order;
  order.reserve(runs.size());
  // Entry 0 is the run drawn leftmost.
  for (int logical : visualToLogical) order.push_back(static_cast<std::size_t>(logical));
  return order;
}

GdiBitmap::~GdiBitmap() {
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
}

// Reads the header alone, so a page can be laid out without decoding. Zero sides and sides too
// large for an int are refused.
std::optional<HtmlPictureSize> PictureImageDecoder::SizeOf(const std::vector<std::uint8_t>& bytes) {
  const std::optional<PictureHeader> header = ReadPictureHeader(bytes);
  if (!header || header->width == 0 || header->height == 0 || header->width > 0x7FFFFFFF ||
      header->height > 0x7FFFFFFF)
    return std::nullopt;
  return HtmlPictureSize{static_cast<int>(header->width), static_cast<int>(header->height)};
}

// Passes through header, budget, decoder and copy, and any step may end it with null. `reason` is
// set ahead to what a failure of the coming steps would mean, so the early returns need not set
// it. `budget` must not be null.
std::shared_ptr<HtmlBitmap> PictureImageDecoder::Decode(std::vector<std::uint8_t> bytes,
                                                        const std::shared_ptr<PreviewBudget>& budget,
                                                        const std::atomic<bool>& abandon, bool,
                                                        HtmlShownSize shown, LeftOutReason* why) {
  // Lets the rest write the reason without asking each time whether the caller wanted it.
  LeftOutReason unused = LeftOutReason::kNone;
  LeftOutReason& reason = why != nullptr ? *why : unused;
  reason = LeftOutReason::kNotAPicture;
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return nullptr;
  // A picture whose header does not tell what its decoding takes, or claims more
  // than the budget has, is not handed to a decoder at all.
  const std::optional<PictureHeader> header = ReadPictureHeader(bytes);
  if (!header) return nullptr;
  reason = LeftOutReason::kPastPageShare;
  // This charge is a temporary that lasts for the test alone; the finished pixels are charged
  // separately below.
  if (!BudgetCharge(budget, header->PictureLoaderBytes())) return nullptr;
  DecodeJob job;
  job.mode = DecodeMode::kPagePicture;
  job.bytes = std::move(bytes);
  job.drawn.fit = SIZE{std::max(shown.width, 0), std::max(shown.height, 0)};
  // The pixels may take what the budget has left, up to a fixed most. The memory limit is the same
  // figure plus what the decoder needs for itself.
  job.limits.mostPixelBytes = std::min<std::uint64_t>(budget->Remaining(), kMostDecoderBytes);
  job.limits.mostMemoryBytes = std::min<std::uint64_t>(budget->Remaining(), kMostDecoderBytes) + kDecoderOwnBytes;
  job.limits.milliseconds = kDecodeMilliseconds;
  // After the file the user clicks; the page's own order (the part shown first) is
  // the order its loaders hand the pictures in.
  job.priority = DecodePriority::kVisiblePicture;
  DecodeResult decoded = service_->Decode(std::move(job), nullptr, &abandon);
  if (decoded.failure != DecodeFailure::kNone) {
    // Here `reason` keeps the value set before the charge, kPastPageShare: the picture may be
    // sound but costs too much.
    if (decoded.failure == DecodeFailure::kTooLarge || decoded.failure == DecodeFailure::kTooMuchWork)
      budget->MarkLeftOut();
    else if (decoded.failure == DecodeFailure::kNoDecoderRunning)
      reason = LeftOutReason::kNoDecoder;  // a decoder that could not be had says nothing of the picture
    else
      reason = LeftOutReason::kNotAPicture;
    return nullptr;
  }
  const int width = static_cast<int>(decoded.pixels.Width()), height = static_cast<int>(decoded.pixels.Height());
  // Four bytes a pixel, so 1000 by 500 takes 2,000,000. The 4ull in front makes the whole product
  // 64 bits wide. The charge moves into the bitmap at the end, and a failure before that drops it
  // with this function.
  BudgetCharge pixels(budget, 4ull * static_cast<unsigned>(width) * static_cast<unsigned>(height));
  if (!pixels) return nullptr;
  const BITMAPINFO format = TopDownPixelsFormat(width, height);
  void* bits = nullptr;
  HBITMAP copy = ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (copy == nullptr || bits == nullptr) {
    // Covers a bitmap made without usable memory, which would otherwise leak.
    if (copy != nullptr) ::DeleteObject(copy);
    return nullptr;
  }
  // One block copy will do because rows of 32-bit pixels have no padding between them.
  std::copy_n(decoded.pixels.Data(), static_cast<std::size_t>(width) * height, static_cast<std::uint32_t*>(bits));
  reason = LeftOutReason::kNone;
  return std::make_shared<GdiBitmap>(copy, width, height, std::move(pixels));
}

std::shared_ptr<HtmlBitmap> PictureImageDecoder::MakePlaceholder() {
  // Pixels of the program's own, as the decoded pictures': drawn without a trip to
  // the display's server.
  const BITMAPINFO format = TopDownPixelsFormat(kPlaceholderWidth, kPlaceholderHeight);
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr) ::DeleteObject(bitmap);
    return nullptr;
  }
  // Every pixel white. No budget is charged for the placeholder.
  std::fill_n(static_cast<std::uint32_t*>(bits), kPlaceholderWidth * kPlaceholderHeight, 0xFFFFFFu);
  return std::make_shared<GdiBitmap>(bitmap, kPlaceholderWidth, kPlaceholderHeight);
}

// The state is saved before the body changes the modes, so the destructor can give the caller's
// context back as it was. `source_` is a second context from which pictures are copied.
GdiHtmlCanvas::GdiHtmlCanvas(HDC dc) : dc_(dc), source_(::CreateCompatibleDC(dc)), savedState_(::SaveDC(dc)) {
  ::SetBkMode(dc_, TRANSPARENT);
  ::SetTextAlign(dc_, TA_TOP | TA_LEFT);
  ::SetStretchBltMode(dc_, COLORONCOLOR);
}

// The order matters: the source gets its first bitmap back so that no picture stays selected, and
// restoring the caller's context takes our font out of it, after which the font can be deleted.
GdiHtmlCanvas::~GdiHtmlCanvas() {
  if (sourceOriginal_ != nullptr) ::SelectObject(source_, sourceOriginal_);
  ::DeleteDC(source_);
  ::RestoreDC(dc_, savedState_);
  if (font_ != nullptr) ::DeleteObject(font_);
}

// Keeps one font and replaces it when any of its traits change, so neighbouring runs of one style
// cost no new font.
void GdiHtmlCanvas::SelectFont(const BrowserElement& run, bool underline, bool strike) {
  const bool bold = run.bold != 0, italic = run.italic != 0;
  if (font_ != nullptr && run.face == face_ && run.fontHeight == fontHeight_ && bold == bold_ && italic == italic_ &&
      underline == underline_ && strike == strike_)
    return;
  HFONT font = CreateRunFont(run.face, run.fontHeight, bold, italic, underline, strike);
  ::SelectObject(dc_, font);
  // The old font is deleted only after the new one has taken its place in the context.
  if (font_ != nullptr) ::DeleteObject(font_);
  font_ = font;
  face_ = run.face;
  fontHeight_ = run.fontHeight;
  bold_ = bold;
  italic_ = italic;
  underline_ = underline;
  strike_ = strike;
}

void GdiHtmlCanvas::SelectSource(const GdiBitmap& bitmap) {
  // The picture drawn last stays selected, so drawing it again, as for a tiled background, costs
  // no switch. It has to stay alive until another is selected or the canvas ends.
  if (bitmap.Handle() == sourceSelected_) return;
  HGDIOBJ previous = ::SelectObject(source_, bitmap.Handle());
  // Only the first switch yields the context's own bitmap; later ones yield one of our pictures.
  if (sourceOriginal_ == nullptr) sourceOriginal_ = previous;
  sourceSelected_ = bitmap.Handle();
}

// An opaque text output without any text fills the rectangle with the background colour, so no
// brush has to be made and deleted.
void GdiHtmlCanvas::FillRect(const HtmlRect& r, HtmlColour colour) {
  ::SetBkColor(dc_, colour);
  const RECT rect{r.left, r.top, r.right, r.bottom};
  ::ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

void GdiHtmlCanvas::DrawRadioButton(const HtmlRect& box, bool checked) {
  // A circle in the box's square: a grey ring, sunken as a field's frame is, round
  // white, and a black dot a third as wide when checked.
  const int side = std::min(box.right - box.left, box.bottom - box.top);
  if (side <= 0) return;
  // Centres the square in a box that is wider or taller than it.
  const int left = box.left + (box.right - box.left - side) / 2, top = box.top + (box.bottom - box.top - side) / 2;
  // Stock pen and brush take their colour from the context and need no deleting; the old ones are
  // put back at the end.
  HGDIOBJ oldPen = ::SelectObject(dc_, ::GetStockObject(DC_PEN));
  HGDIOBJ oldBrush = ::SelectObject(dc_, ::GetStockObject(DC_BRUSH));
  ::SetDCPenColor(dc_, kFrameGrey);
  ::SetDCBrushColor(dc_, kFrameWhite);
  ::Ellipse(dc_, left, top, left + side, top + side);
  if (checked) {
    // For a side of 13 the inset is 4, which leaves a dot 5 wide.
    const int inset = side / 3;
    ::SetDCPenColor(dc_, 0x000000);
    ::SetDCBrushColor(dc_, 0x000000);
    ::Ellipse(dc_, left + inset, top + inset, left + side - inset, top + side - inset);
  }
  ::SelectObject(dc_, oldBrush);
  ::SelectObject(dc_, oldPen);
}

// Short runs are output whole. For a long one the widths of all its beginnings are measured, the
// clip box is searched for in them, and only that stretch is output, at the place it would have
// had.
void GdiHtmlCanvas::DrawTextRun(const BrowserElement& run, int x, int y, HtmlColour colour, bool underline, bool strike) {
  SelectFont(run, underline, strike);
  ::SetTextColor(dc_, colour);
  const std::u16string_view text = std::u16string_view(run.text).substr(0, ClampLength(run.text.size()));
  const UINT order = ReadingOrder(run.text);
  // Drawing a long run costs a part of a second however little of it shows (a word
  // of a few ten thousand letters): past some letters only those inside the clip
  // box, and a few beside them (joined letters), are drawn, where they stand.
  constexpr std::size_t kWholeRunLetters = 512, kLettersBeside = 16;
  RECT clip{};
  std::vector<INT> ends;
  SIZE size{};
  if (text.size() > kWholeRunLetters && ::GetClipBox(dc_, &clip) != ERROR) {
    ends.resize(text.size());
    // With no place given for a fitting count, the system ignores the width limit of 0 and fills
    // `ends` for every letter: ends[i] is the width up to and including letter i. On failure the
    // list is emptied and the run is drawn whole.
    if (!::GetTextExtentExPointW(dc_, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), 0,
                                 nullptr, ends.data(), &size))
      ends.clear();
  }
  if (ends.empty()) {
    ::ExtTextOutW(dc_, x, y, order, nullptr, reinterpret_cast<const wchar_t*>(text.data()),
                  static_cast<UINT>(text.size()), nullptr);
    return;
  }
  // The clip box as distances from where the run begins to read: its left edge, or
  // its right edge for a run read right to left.
  const long long whole = ends.back();
  const bool rightToLeft = order != 0;
  // With x = -5000 and a clip from 0 to 800 this spans 5000 to 5800. Read from the right, the
  // distances count back from x + whole, so the clip's right edge gives the nearer one.
  const long long from = rightToLeft ? x + whole - clip.right : static_cast<long long>(clip.left) - x;
  const long long to = rightToLeft ? x + whole - clip.left : static_cast<long long>(clip.right) - x;
  // The first letter that ends past `from`, and one past the letter that reaches `to`. With
  // letters 10 wide and the span 5000 to 5800 that is 500 and 580, widened to 484 and 596.
  std::size_t first = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), from) - ends.begin());
  std::size_t last = static_cast<std::size_t>(std::lower_bound(ends.begin(), ends.end(), to) - ends.begin()) + 1;
  first = first > kLettersBeside ? first - kLettersBeside : 0;
  last = std::min(text.size(), last + kLettersBeside);
  if (first >= last) return;
  const long long before = first == 0 ? 0 : ends[first - 1];
  // The left edge of the stretch: in that example 4840 - 5000 = -160. For a run read from the
  // right, its last letter stands leftmost, so the edge is measured by the end of that letter.
  const long long drawnX = rightToLeft ? x + whole - ends[last - 1] : x + before;
  ::ExtTextOutW(dc_, static_cast<int>(std::clamp<long long>(drawnX, INT_MIN, INT_MAX)), y, order, nullptr,
                reinterpret_cast<const wchar_t*>(text.data() + first), static_cast<UINT>(last - first), nullptr);
}

void GdiHtmlCanvas::DrawFieldLines(const BrowserElement& field, int x, int y, const HtmlRect& inside,
                                   HtmlColour colour) {
  SelectFont(field, false, false);
  ::SetTextColor(dc_, colour);
  const RECT clip{inside.left, inside.top, inside.right, inside.bottom};
  const std::u16string_view text = field.text;
  // At least 1, so that each line moves down even if the field's height is zero or negative.
  const int step = std::max(field.fontHeight, 1);
  // `at` may equal the size, so an empty last line is still visited. "ab\ncd" gives lines at 0 and
  // 3, then `at` is 6 and the loop ends. Lines below the field are not output at all; those partly
  // or wholly above it are clipped.
  for (std::size_t at = 0; at <= text.size() && y < inside.bottom; y += step) {
    const std::size_t end = std::min(text.find(u'\n', at), text.size());
    const std::u16string_view line = text.substr(at, end - at);
    ::ExtTextOutW(dc_, x, y, ETO_CLIPPED | ReadingOrder(line), &clip, reinterpret_cast<const wchar_t*>(line.data()),
                  static_cast<UINT>(ClampLength(line.size())), nullptr);
    at = end + 1;
  }
}

void GdiHtmlCanvas::StretchBitmap(const HtmlBitmap& bitmap, const HtmlRect& d) {
  // The cast is unchecked: the bitmap has to be a GdiBitmap, as the decoder here makes them.
  const auto& gdi = static_cast<const GdiBitmap&>(bitmap);
  SelectSource(gdi);
  ::StretchBlt(dc_, d.left, d.top, d.right - d.left, d.bottom - d.top, source_, 0, 0, gdi.Width(), gdi.Height(), SRCCOPY);
}

// Copies from the picture's top left corner at its own size; width and height choose how much of
// it shows.
void GdiHtmlCanvas::DrawBitmapPart(const HtmlBitmap& bitmap, int x, int y, int width, int height) {
  const auto& gdi = static_cast<const GdiBitmap&>(bitmap);
  SelectSource(gdi);
  ::BitBlt(dc_, x, y, width, height, source_, 0, 0, SRCCOPY);
}

}  // namespace preview
