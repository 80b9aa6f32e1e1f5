#include <gtest/gtest.h>

#include "FittedSize.h"

namespace preview {
namespace {

// A picture keeps its proportions in whatever room the pane gives it: the icon of
// 256 x 256 the tester saw drawn 329 x 161 in a wide, low pane is 161 x 161 there.
TEST(FittedSizeTest, APictureKeepsItsOwnSizeWhileItFitsElseItsProportions) {
  struct Case {
    const char* what;
    FittedSize own, room, fitted;
  };
  const Case cases[] = {
      {"fits: its own size", {256, 256}, {800, 600}, {256, 256}},
      {"exactly the room", {329, 161}, {329, 161}, {329, 161}},
      {"a wide, low room: the height sets the scale", {256, 256}, {329, 161}, {161, 161}},
      {"a tall, narrow room: the width does", {256, 256}, {100, 600}, {100, 100}},
      {"a wide picture rounds its height to the nearest pixel", {300, 200}, {100, 100}, {100, 67}},
      {"a tall one its width", {200, 300}, {100, 100}, {67, 100}},
      {"a line never thinner than a pixel", {100000, 1}, {100, 100}, {100, 1}},
      {"nor a room of no size", {256, 256}, {0, -5}, {1, 1}},
      {"nor a picture of none", {0, 0}, {100, 100}, {1, 1}},
      {"the largest sides hold in 64 bits", {INT64_MAX, INT64_MAX / 3}, {1 << 20, 1 << 20}, {1 << 20, 1 << 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FittedSize got = FitInRoom(c.own, c.room);
    EXPECT_EQ(got.width, c.fitted.width);
    EXPECT_EQ(got.height, c.fitted.height);
  }
}

}  // namespace
}  // namespace preview
