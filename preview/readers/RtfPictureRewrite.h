#pragma once
// What a rich edit is given of each picture of a document: never the picture's own
// data, which its decoders (and the system's metafile player) would read inside the
// program, but an uncompressed bitmap of the picture's pixels, decoded where a
// decoder can be abandoned (the picture decoder's process) and no larger than a
// preview shows; or nothing, when the picture cannot be shown within the budget,
// and the notice says that pictures are left out.
//
// Here, portable: what the decoder is asked for (a picture file whose header tells
// its cost, or the bounded copy of a metafile whose every record is proven), and
// the picture group made of the pixels it hands back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RtfPicture.h"
#include "WorkGate.h"

namespace preview {

// The largest side of a picture's bitmap, in pixels (the rich edit stretches it to
// the size the picture is shown at): the rich edit reads the bitmap's hexadecimal
// digits on the window's thread, some 400 KB of them for a bitmap this large, and
// what the decoder keeps of a photo grows with it (a document of four photos of
// 2000 x 1500 took 13 s to decode into bitmaps twice this large beside a busy loop).
constexpr uint32_t kLargestRtfBitmapSide = 256;
// The most pictures of one document given placeholders, and so shown; the rest are
// left out as more than the preview can hold. Each is an object of the rich edit
// with a bitmap of the system's of its own, found among the others and put in on the
// window's thread: Wine's rich edit finds its n-th object by walking them from the
// first, and a document of 35,000 pictures held the window for seconds at a time.
constexpr size_t kMostRtfPictures = 2000;
// What a rich edit holds for each pixel of a bitmap it is given: the bitmap read
// from the digits, the one it makes of it for the screen, and its drawing's copy.
constexpr uint64_t kRtfBitmapBytesPerPixel = 3 * 4;

// What the decoder is asked to make of one picture: a bitmap of `width` x `height`.
struct RtfPictureDecode {
  enum class Source {
    kPictureFile,       // a PNG, JPEG or BMP file, decoded and scaled to the bitmap
    kEnhancedMetafile,  // the bounded copy of an enhanced metafile, played over the bitmap
    kWindowsMetafile,   // the bounded copy of a Windows metafile, played over the bitmap
  };
  Source source = Source::kPictureFile;
  std::vector<uint8_t> bytes;
  uint32_t width = 0, height = 0;
  // What decoding the picture file takes at once, from its header (0 for a
  // metafile, whose records are bounded).
  uint64_t decodingBytes = 0;
};

// The size a picture is shown at, in twips (1/1440 inch).
struct RtfShownSize {
  int64_t width = 0, height = 0;
};

// 32-bit pixels (blue, green, red, unused), rows from the top down.
struct RtfPicturePixels {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// Why a picture of a document is left out, as the line under the document says it.
enum class RtfPictureLeftOut : uint8_t {
  kBeyondBudget,  // its decoding or its bitmap is more than the preview can hold
  kDamaged,       // its data cannot be read as the picture it says it is
  kTooLong,       // it would take too long to decode
  kNotShown,      // of a kind a rich edit does not show
  kNoDecoder,     // no decoder could be had for it
};
constexpr size_t kRtfPictureLeftOutReasons = 5;

// The pictures left out of a document, counted by their reason.
struct RtfPicturesLeftOut {
  uint64_t counts[kRtfPictureLeftOutReasons] = {};
  void Add(RtfPictureLeftOut reason) { ++counts[static_cast<size_t>(reason)]; }
  uint64_t Of(RtfPictureLeftOut reason) const { return counts[static_cast<size_t>(reason)]; }
  uint64_t Total() const;
};

// What the line under the document says of the pictures left out: a sentence for
// each reason, in the order of the reasons; none when no picture is left out.
std::vector<std::string> RtfPicturesLeftOutSentences(const RtfPicturesLeftOut& leftOut);

// The decode a picture needs, or why it is left out (`detail` for a log): a kind a
// rich edit does not show, a header that tells no size, a damaged metafile, or one
// whose bounded copy had to leave part of it out (the picture is not shown in part).
struct RtfPicturePlan {
  std::optional<RtfPictureDecode> decode;
  RtfShownSize shown;
  const char* leftOut = nullptr;
  RtfPictureLeftOut reason = RtfPictureLeftOut::kDamaged;
};
RtfPicturePlan PlanRtfPicture(const RtfPictureContent& picture, WorkGate& gate);

// The size the picture is shown at, as its words ask (a raster picture's own size,
// `ownWidth` x `ownHeight` pixels, when they give none), held within a page's 22
// inches in its own proportions.
RtfShownSize RtfPictureShownSize(const RtfPictureContent& picture, uint32_t ownWidth, uint32_t ownHeight);

// The picture group that takes a picture's place: the pixels as an uncompressed
// device-independent bitmap (\dibitmap), shown at `shown`.
std::string RtfBitmapGroup(const RtfPicturePixels& bitmap, RtfShownSize shown);

// The picture group that holds a picture's place until its bitmap comes: a small
// grey square, a single character of the text as the bitmap is.
std::string RtfPlaceholderGroup();
// The side of that square, in twips (16 pixels at 96 an inch).
constexpr int64_t kRtfPlaceholderTwips = 240;

}  // namespace preview
