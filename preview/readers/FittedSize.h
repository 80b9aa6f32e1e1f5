#pragma once
// The size a picture is shown at in a room: its own while it fits, else the largest
// that fits in its own proportions (an icon of 256 x 256 is no wide strip in a wide
// pane), never larger than its own nor smaller than a pixel a side.

#include <cstdint>

namespace preview {

struct FittedSize {
  std::int64_t width = 0, height = 0;
  bool operator==(const FittedSize&) const = default;
};

// `own` and `room` of no size give a pixel.
FittedSize FitInRoom(FittedSize own, FittedSize room);

}  // namespace preview
