#include "PlaceholderLayout.h"

#include <gtest/gtest.h>

namespace preview {
namespace {

// A reason of 600 pixels of text in lines 20 pixels high, wrapped at the width given.
int ReasonOf600(int width) { return width <= 0 ? 0 : 20 * ((600 + width - 1) / width); }
int NoReason(int) { return 0; }

TEST(PlaceholderLayoutTest, TheReasonGoesUnderThePictureWhereItFitsAndBesideItInAShortWideView) {
  // The results page's pane: 730 x 180 under the list, the placeholder 320 x 200.
  const PlaceholderPlaces pane = PlacePlaceholder(730, 180, 320, 200, ReasonOf600);
  EXPECT_EQ(pane.picture.left, kPlaceholderGap);
  EXPECT_GE(pane.reason.left, pane.picture.right) << "the reason lies beside the picture";
  EXPECT_LE(pane.reason.right, 730);
  EXPECT_GE(pane.reason.top, 0);
  EXPECT_LE(pane.reason.top + ReasonOf600(pane.reason.Width()), 180) << "the reason is seen whole";

  // A tall view: picture and reason centred together, the reason under the picture.
  const PlaceholderPlaces tall = PlacePlaceholder(730, 600, 320, 200, ReasonOf600);
  EXPECT_EQ(tall.picture.left, 365 - 160);
  EXPECT_EQ(tall.reason.top, tall.picture.bottom + kPlaceholderGap);
  EXPECT_EQ(tall.picture.top, (600 - (200 + kPlaceholderGap + ReasonOf600(730 - 2 * kPlaceholderGap))) / 2);

  // No reason: the picture alone in the middle.
  const PlaceholderPlaces alone = PlacePlaceholder(730, 180, 320, 200, NoReason);
  EXPECT_EQ(alone.picture.left, 205);
  EXPECT_EQ(alone.picture.top, -10);
  EXPECT_EQ(alone.reason.Width(), 0);

  // Too narrow for a reason beside the picture: it stays under it.
  const PlaceholderPlaces narrow = PlacePlaceholder(400, 180, 320, 200, ReasonOf600);
  EXPECT_EQ(narrow.reason.top, narrow.picture.bottom + kPlaceholderGap);
}

}  // namespace
}  // namespace preview
