// What the pixels a picture decoder answers take, proven before anything is read or
// charged for them: the decoder may have been anything, and its width and height are
// its word. Used by the program where it takes the answer and where a view adopts
// the pixels, so that both judge a size the same way.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace preview {

// The bytes of `width` x `height` pixels of 32 bits when they lie within `room`
// bytes; none when a side is 0 or past what the system's drawing calls take (a
// signed 32-bit size), or when the product is past the room. No product is formed
// that could overflow: each factor is first held against the room.
inline std::optional<std::uint64_t> PixelBytesWithin(std::uint32_t width, std::uint32_t height,
                                                     std::uint64_t room) {
  constexpr std::uint32_t kMostSide = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
  if (width == 0 || height == 0 || width > kMostSide || height > kMostSide) return std::nullopt;
  if (width > room / 4) return std::nullopt;
  const std::uint64_t row = std::uint64_t{width} * 4;
  if (height > room / row) return std::nullopt;
  return row * height;
}

}  // namespace preview
