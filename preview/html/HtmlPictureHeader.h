#pragma once
// The size in pixels a picture's header announces, read before the picture is
// decoded, so that what decoding it would take is charged to the preview's budget
// first: a header of a few bytes may promise a picture of gigabytes. BMP, GIF
// (the larger of the screen and the first frame), PNG and JPEG (the first frame
// header); nothing for any other bytes.

#include <cstdint>
#include <optional>
#include <vector>

namespace preview {

struct PictureSize {
  std::uint32_t width = 0, height = 0;
  // Four bytes a pixel, as a decoded picture holds it.
  std::uint64_t DecodedBytes() const { return std::uint64_t{width} * height * 4; }
};

std::optional<PictureSize> AnnouncedPictureSize(const std::vector<std::uint8_t>& bytes);

}  // namespace preview
