/*
 * Shrinks a picture in one pass by adding up source pixels per result column and dividing by their
 * count. ShownPixelSize picks the result's size, and the constructor fixes which result column
 * each source column feeds. AddRow gathers source rows into one shared row of sums, which FlushRow
 * averages, writes out and clears when the next result row begins. Rows must therefore come in
 * order, with Take last.
 */
#include "PixelShrinker.h"

#include <algorithm>

namespace preview {

PixelSize ShownPixelSize(PixelSize own, std::int64_t shownWidth, std::int64_t shownHeight) {
  if (own.width == 0 || own.height == 0) return own;
  const std::uint64_t width = own.width, height = own.height;
  std::uint64_t outWidth = width, outHeight = height;
  if (shownWidth > 0 && shownHeight > 0) {
    outWidth = std::min<std::uint64_t>(width, static_cast<std::uint64_t>(shownWidth));
    outHeight = std::min<std::uint64_t>(height, static_cast<std::uint64_t>(shownHeight));
  } else if (shownWidth > 0) {
    outWidth = std::min<std::uint64_t>(width, static_cast<std::uint64_t>(shownWidth));
    // Half the divisor is added to round to nearest: 1000 x 667 shown 100 wide gives (66700 + 500)
    // / 1000 = 67, not 66.
    outHeight = (height * outWidth + width / 2) / width;
  } else if (shownHeight > 0) {
    outHeight = std::min<std::uint64_t>(height, static_cast<std::uint64_t>(shownHeight));
    outWidth = (width * outHeight + height / 2) / height;
  }
  // A very flat picture can round to 0 here: 1000 x 1 shown 100 wide gives 600 / 1000 = 0, raised
  // to 1.
  return {static_cast<std::uint32_t>(std::clamp<std::uint64_t>(outWidth, 1, width)),
          static_cast<std::uint32_t>(std::clamp<std::uint64_t>(outHeight, 1, height))};
}

PixelShrinker::PixelShrinker(PixelSize from, PixelSize to)
    : from_(from),
      to_{std::clamp<std::uint32_t>(to.width, 1, std::max<std::uint32_t>(from.width, 1)),
          std::clamp<std::uint32_t>(to.height, 1, std::max<std::uint32_t>(from.height, 1))},
      columnOf_(from.width),
      sums_(static_cast<std::size_t>(to_.width) * 3),
      counts_(to_.width),
      pixels_(static_cast<std::size_t>(to_.width) * to_.height, 0xFFFFFF) {
  // Five columns made into two map to 0, 0, 0, 1, 1; the 64-bit product cannot overflow.
  for (std::uint32_t x = 0; x < from_.width; ++x)
    columnOf_[x] = static_cast<std::uint32_t>(std::uint64_t{x} * to_.width / from_.width);
}

void PixelShrinker::AddRow(std::uint32_t y, const std::uint32_t* row) {
  if (y >= from_.height) return;
  const auto target = static_cast<std::uint32_t>(std::uint64_t{y} * to_.height / from_.height);
  if (target != row_) {
    FlushRow();
    row_ = target;
  }
  for (std::uint32_t x = 0; x < from_.width; ++x) {
    const std::uint32_t pixel = row[x];
    std::uint64_t* sum = &sums_[static_cast<std::size_t>(columnOf_[x]) * 3];
    sum[0] += pixel & 0xFF;
    sum[1] += (pixel >> 8) & 0xFF;
    sum[2] += (pixel >> 16) & 0xFF;
    ++counts_[columnOf_[x]];
  }
}

void PixelShrinker::FlushRow() {
  std::uint32_t* out = pixels_.data() + static_cast<std::size_t>(row_) * to_.width;
  for (std::uint32_t x = 0; x < to_.width; ++x) {
    const std::uint64_t count = counts_[x];
    // A result pixel that received no source row keeps the constructor's white.
    if (count == 0) continue;
    const std::uint64_t* sum = &sums_[static_cast<std::size_t>(x) * 3];
    // Rounded to the nearest level.
    out[x] = static_cast<std::uint32_t>((sum[0] + count / 2) / count) |
             static_cast<std::uint32_t>((sum[1] + count / 2) / count) << 8 |
             static_cast<std::uint32_t>((sum[2] + count / 2) / count) << 16;
  }
  std::fill(sums_.begin(), sums_.end(), 0);
  std::fill(counts_.begin(), counts_.end(), 0);
}

std::vector<std::uint32_t> PixelShrinker::Take() {
  // No later row arrives to flush the last one.
  FlushRow();
  return std::move(pixels_);
}

}  // namespace preview
