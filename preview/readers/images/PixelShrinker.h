#pragma once
// A picture made smaller by averaging: each pixel of the result is the mean of the
// source pixels that fall in it. A page shows its photos in boxes far smaller than
// the photos; what is kept of them is the box's pixels, not the photo's. Rows are
// fed one at a time, top to bottom, so that a decoder hands its picture over in bands
// and never holds it whole in 32-bit pixels.

#include <cstdint>
#include <vector>

namespace preview {

struct PixelSize {
  std::uint32_t width = 0, height = 0;
};

// The size a picture of `own` size is made for the box a page shows it in: a side
// of 0 follows the picture's proportions, both 0 is its own size; never larger than
// its own, never smaller than a pixel.
PixelSize ShownPixelSize(PixelSize own, std::int64_t shownWidth, std::int64_t shownHeight);

class PixelShrinker {
 public:
  // From `from` to `to`, each side of `to` at least 1 and at most `from`'s.
  PixelShrinker(PixelSize from, PixelSize to);
  // Source row `y` (rows in order, each once): `from.width` pixels of blue, green
  // and red (the top byte is not read).
  void AddRow(std::uint32_t y, const std::uint32_t* row);
  // The result's rows from the top, once every row was added.
  std::vector<std::uint32_t> Take();

 private:
  void FlushRow();

  const PixelSize from_, to_;
  std::vector<std::uint32_t> columnOf_;  // the result's column of each source column
  std::vector<std::uint64_t> sums_;       // blue, green, red of each column of the row being made
  std::vector<std::uint64_t> counts_;
  std::vector<std::uint32_t> pixels_;
  std::uint32_t row_ = 0;  // the result's row being made
};

}  // namespace preview
