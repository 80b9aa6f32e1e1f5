#include <gtest/gtest.h>

#include <vector>

#include "PixelShrinker.h"

namespace preview {
namespace {

TEST(PixelShrinkerTest, TheShownSizeFollowsThePageAndNeverPassesThePicturesOwn) {
  struct SizeCase {
    PixelSize own;
    std::int64_t shownWidth, shownHeight;
    PixelSize expected;
  };
  const std::vector<SizeCase> cases = {
      {{1600, 1200}, 200, 150, {200, 150}},  // the box the page gives
      {{1600, 1200}, 200, 0, {200, 150}},    // one side: the other follows the proportions
      {{1600, 1200}, 0, 300, {400, 300}},
      {{1600, 1200}, 0, 0, {1600, 1200}},    // no box: its own size
      {{60, 40}, 400, 300, {60, 40}},        // never larger than its own
      {{60, 40}, 600, 0, {60, 40}},
      {{4000, 1}, 1, 0, {1, 1}},             // never smaller than a pixel
      {{65535, 65535}, 2000000000, 1, {65535, 1}},
  };
  for (const SizeCase& c : cases) {
    const PixelSize shown = ShownPixelSize(c.own, c.shownWidth, c.shownHeight);
    EXPECT_EQ(shown.width, c.expected.width) << c.own.width << "x" << c.own.height << " in " << c.shownWidth;
    EXPECT_EQ(shown.height, c.expected.height) << c.own.width << "x" << c.own.height << " in " << c.shownWidth;
  }
}

// Each pixel of the result is the mean of the source pixels that fall in it: a
// picture of four coloured quarters keeps its quarters, and a fine pattern of black
// and white becomes grey, not the colour of whichever pixel a step lands on.
TEST(PixelShrinkerTest, EachPixelIsTheMeanOfThePixelsItCovers) {
  const PixelSize from{8, 6};
  PixelShrinker quarters(from, {2, 2});
  std::vector<std::uint32_t> row(from.width);
  for (std::uint32_t y = 0; y < from.height; ++y) {
    for (std::uint32_t x = 0; x < from.width; ++x)
      row[x] = y < 3 ? (x < 4 ? 0xFF0000u : 0x00FF00u) : (x < 4 ? 0x0000FFu : 0x102030u);
    quarters.AddRow(y, row.data());
  }
  EXPECT_EQ(quarters.Take(), (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x102030}));

  PixelShrinker checks(from, {4, 3});
  for (std::uint32_t y = 0; y < from.height; ++y) {
    for (std::uint32_t x = 0; x < from.width; ++x) row[x] = (x + y) % 2 == 0 ? 0xFFFFFFu : 0xFF000000u;
    checks.AddRow(y, row.data());
  }
  for (std::uint32_t pixel : checks.Take()) EXPECT_EQ(pixel, 0x808080u);  // the alpha byte is not read
}

TEST(PixelShrinkerTest, ASizeOutsideThePicturesIsKeptWithinIt) {
  PixelShrinker kept({3, 2}, {0, 9});
  const std::uint32_t row[3] = {0x000010, 0x000020, 0x000030};
  kept.AddRow(0, row);
  kept.AddRow(1, row);
  kept.AddRow(7, row);  // no such row: left alone
  EXPECT_EQ(kept.Take(), (std::vector<std::uint32_t>{0x000020, 0x000020}));  // one column, two rows
}

}  // namespace
}  // namespace preview
