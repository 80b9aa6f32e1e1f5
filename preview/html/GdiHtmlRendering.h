#pragma once
// The renderer's portable core on GDI: text measured with the run's own font on a
// screen context, pictures decoded by the system's picture loader into screen
// bitmaps, and a canvas that paints into a device context.

#include <windows.h>

#include "DecoderService.h"
#include "HtmlPainter.h"
#include "HtmlPictures.h"

namespace preview {

// A font as a text run asks for it: Wingdings gets the symbol character set.
HFONT CreateRunFont(std::u16string_view face, int height, bool bold, bool italic, bool underline, bool strike);

// Measures on a memory context of its own that keeps the last run's font: a page's
// runs mostly share a few fonts, and making a context and a font for every run made
// a page of many runs slow to load.
class GdiTextMeasurer : public HtmlTextMeasurer {
 public:
  GdiTextMeasurer() = default;
  ~GdiTextMeasurer() override;
  GdiTextMeasurer(const GdiTextMeasurer&) = delete;
  GdiTextMeasurer& operator=(const GdiTextMeasurer&) = delete;

  TextExtent MeasureText(std::u16string_view face, int height, bool bold, bool italic, std::u16string_view text) override;
  int ScrollBarWidth() override;
  std::size_t FitText(std::u16string_view face, int height, bool bold, bool italic, std::u16string_view text,
                      int width) override;
  // By Uniscribe: each run takes the embedding level ScriptItemize gives its first
  // letter, and ScriptLayout orders the levels.
  std::vector<std::size_t> VisualOrder(const std::vector<std::u16string_view>& runs) override;

 private:
  void ReleaseFont();
  // The context with the run's font selected; null when none can be had.
  HDC Select(std::u16string_view face, int height, bool bold, bool italic);

  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ originalFont_ = nullptr;
  std::u16string face_;
  int height_ = 0;
  bool bold_ = false, italic_ = false;
};

class GdiBitmap : public HtmlBitmap {
 public:
  GdiBitmap(HBITMAP bitmap, int width, int height, BudgetCharge charge = {})
      : bitmap_(bitmap), width_(width), height_(height), charge_(std::move(charge)) {}
  ~GdiBitmap() override;
  GdiBitmap(const GdiBitmap&) = delete;
  GdiBitmap& operator=(const GdiBitmap&) = delete;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  HBITMAP Handle() const { return bitmap_; }

 private:
  HBITMAP bitmap_;
  int width_, height_;
  BudgetCharge charge_;  // its pixels, four bytes each
};

// Decodes through the system's picture loader (BMP, GIF, JPEG, PNG, icons,
// metafiles) in the preview's decoder, a process kept warm that serves a queue of
// jobs (DecoderService.h): it makes the picture on white no larger than the box the
// page shows it in (a photo shown small is decoded whole and averaged down there) and
// hands back those pixels, which become a 32-bit bitmap charged what it holds: a
// page of a hundred photos shown small holds them small. A picture whose header claims more
// than the budget is not handed to the decoder; a job is ended at its deadline,
// past its measured memory, or when the page is left. Runs on the store's loader
// threads, each of which waits for the job it gave.
class PictureImageDecoder : public HtmlImageDecoder {
 public:
  // How long one picture may take once the decoder has taken it.
  static constexpr std::uint32_t kDecodeMilliseconds = 6000;
  // The most a page's picture may make the decoder hold.
  static constexpr std::uint64_t kMostDecoderBytes = 64ull << 20;
  // What the decoder's process holds of its own besides.
  static constexpr std::uint64_t kDecoderOwnBytes = 48ull << 20;

  explicit PictureImageDecoder(std::shared_ptr<DecoderService> service) : service_(std::move(service)) {}

  std::optional<HtmlPictureSize> SizeOf(const std::vector<std::uint8_t>& bytes) override;
  std::shared_ptr<HtmlBitmap> Decode(std::vector<std::uint8_t> bytes, const std::shared_ptr<PreviewBudget>& budget,
                                     const std::atomic<bool>& abandon, bool visible, HtmlShownSize shown,
                                     LeftOutReason* why = nullptr) override;
  std::shared_ptr<HtmlBitmap> MakePlaceholder() override;

 private:
  const std::shared_ptr<DecoderService> service_;
};

// Paints into a device context. The font and the picture last used stay selected
// until another is needed: Wine takes a tenth of a millisecond to select a bitmap
// into a context, and a page of thousands of small pictures drew each in its own.
class GdiHtmlCanvas : public HtmlCanvas {
 public:
  explicit GdiHtmlCanvas(HDC dc);
  ~GdiHtmlCanvas() override;
  GdiHtmlCanvas(const GdiHtmlCanvas&) = delete;
  GdiHtmlCanvas& operator=(const GdiHtmlCanvas&) = delete;

  void FillRect(const HtmlRect& rectangle, HtmlColour colour) override;
  void DrawTextRun(const BrowserElement& run, int x, int y, HtmlColour colour, bool underline, bool strike) override;
  void StretchBitmap(const HtmlBitmap& bitmap, const HtmlRect& destination) override;
  void DrawBitmapPart(const HtmlBitmap& bitmap, int x, int y, int width, int height) override;
  void DrawFieldLines(const BrowserElement& field, int x, int y, const HtmlRect& inside, HtmlColour colour) override;
  void DrawRadioButton(const HtmlRect& box, bool checked) override;

 private:
  // The run's font, selected into the context.
  void SelectFont(const BrowserElement& run, bool underline, bool strike);
  // The bitmap, selected into the source context.
  void SelectSource(const GdiBitmap& bitmap);

  HDC dc_;
  HDC source_;
  int savedState_;
  HGDIOBJ sourceOriginal_ = nullptr;
  HBITMAP sourceSelected_ = nullptr;
  HFONT font_ = nullptr;
  std::u16string face_;
  int fontHeight_ = 0;
  bool bold_ = false, italic_ = false, underline_ = false, strike_ = false;
};

}  // namespace preview
