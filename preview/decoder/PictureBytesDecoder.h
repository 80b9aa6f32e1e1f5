// The decoding the picture decoder's process does for the image views: an image
// file's bytes through the program's own readers (PCX, WBMP, the any-maps, JPEG
// 2000) or the system's imaging component, into top-down rows of 32-bit pixels
// (blue, green, red, unused), transparent pixels laid over white. What a decoder
// will hold is charged from the picture's own header before it sees the bytes; the
// pixels kept are converted a band of rows at a time and averaged down to the size
// asked for (a page's box), and further where the room given cannot keep them all
// (the image view draws the picture 200 pixels wide).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "DecodeProtocol.h"
#include "PreviewBudget.h"

namespace preview {

struct DecodedPicture {
  std::vector<std::uint32_t> pixels;
  std::uint32_t width = 0, height = 0;
  DecodeFailure failure = DecodeFailure::kDamaged;
  bool leftOut = false;  // fewer pixels kept than asked for, or records of a metafile left out
  // A drawn picture (DrawnPicture.h): whether it is drawn between the view's
  // margins, and its own size in pixels.
  bool transparent = false;
  std::int32_t pictureWidth = 0, pictureHeight = 0;
  std::string detail;  // why it failed, in words for the user, when that can be told
};

// No picture, for that reason (in words, when they can be told).
inline DecodedPicture FailedPicture(DecodeFailure failure, std::string detail = {}) {
  DecodedPicture picture;
  picture.failure = failure;
  picture.detail = std::move(detail);
  return picture;
}

// No more pixels than this are kept, whatever the file claims.
constexpr std::uint64_t kMostDecodedPixels = 64ull * 1024 * 1024;
// The most samples the imaging component is given to decode (some half a second of
// its work): it makes them all, whatever is kept of them.
constexpr std::uint64_t kMostDecodedSampleBytes = 96ull * 1024 * 1024;

// Loads the system's decoders of the usual formats, once for the process, so that
// no picture pays for finding them. COM is joined by the caller.
void PrepareImageDecoders();

// An image file of the format numbered `imageType` (ImageFormat.h); the pixels take
// at most `room` bytes, and are no larger than `shown` (ShownPixelSize: a side of 0
// follows the picture's proportions, both 0 is its own size). COM is joined by the caller.
DecodedPicture DecodeImageBytes(std::span<const std::uint8_t> bytes, int imageType,
                                const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room, SIZE shown = {0, 0});

}  // namespace preview
