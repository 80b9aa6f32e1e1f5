#pragma once
// A page's pictures as the renderer sees them: a decoded picture the painter draws,
// and the decoder the window layer supplies (the system's picture loader in a
// decoder's process there, a stand-in in the tests).

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "PageAddress.h"
#include "PreviewBudget.h"

namespace preview {

// What a picture that cannot be had shows, and the box a picture whose size is
// not known yet takes.
constexpr int kPlaceholderWidth = 60;
constexpr int kPlaceholderHeight = 40;

struct HtmlPictureSize {
  int width = 0, height = 0;
};

// The box a page shows a picture in, as far as it tells it: a side of 0 follows the
// picture's own proportions, and both 0 is the picture's own size. A picture is
// decoded no larger than this: a page of photos shown small holds them small.
struct HtmlShownSize {
  int width = 0, height = 0;
};

class HtmlBitmap {
 public:
  virtual ~HtmlBitmap() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

class HtmlImageDecoder {
 public:
  virtual ~HtmlImageDecoder() = default;
  // The size the picture's header gives, read without decoding it; nothing when the
  // bytes are no picture this system can read.
  virtual std::optional<HtmlPictureSize> SizeOf(const std::vector<std::uint8_t>& bytes) = 0;
  // The picture in `bytes`, or null when they are no picture this system can read, or
  // when `budget` cannot take what the picture would hold (the budget then remembers
  // the refusal). The picture keeps its charge until it is freed. Runs on the
  // store's loader threads; once `abandon` is set (the page is left) the decode ends
  // at once, giving nothing. A `visible` picture is on the part of the page shown:
  // it goes before the others. The picture is made no larger than `shown` (never
  // larger than its own size), and charged what it then holds. Without a picture,
  // `why` (when given) says why: no picture it can show, or past the budget.
  virtual std::shared_ptr<HtmlBitmap> Decode(std::vector<std::uint8_t> bytes,
                                             const std::shared_ptr<PreviewBudget>& budget,
                                             const std::atomic<bool>& abandon, bool visible, HtmlShownSize shown,
                                             LeftOutReason* why = nullptr) = 0;
  // A white 60 by 40 picture, made once per store on the user-interface thread.
  virtual std::shared_ptr<HtmlBitmap> MakePlaceholder() = 0;
};

}  // namespace preview
