#include "FittedSize.h"

#include <algorithm>

namespace preview {

FittedSize FitInRoom(FittedSize own, FittedSize room) {
  // Bounded first, so that the products below hold in 64 bits.
  constexpr std::int64_t kMostSide = std::int64_t{1} << 30;
  const std::int64_t width = std::clamp<std::int64_t>(own.width, 1, kMostSide);
  const std::int64_t height = std::clamp<std::int64_t>(own.height, 1, kMostSide);
  const std::int64_t roomWidth = std::clamp<std::int64_t>(room.width, 1, kMostSide);
  const std::int64_t roomHeight = std::clamp<std::int64_t>(room.height, 1, kMostSide);
  if (width <= roomWidth && height <= roomHeight) return {width, height};
  // The side that reaches its room's edge first sets the scale; the other rounds to
  // the nearest pixel.
  if (width * roomHeight >= height * roomWidth)
    return {roomWidth, std::clamp<std::int64_t>((height * roomWidth + width / 2) / width, 1, roomHeight)};
  return {std::clamp<std::int64_t>((width * roomHeight + height / 2) / height, 1, roomWidth), roomHeight};
}

}  // namespace preview
