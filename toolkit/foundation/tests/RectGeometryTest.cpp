#include "core/RectGeometry.h"
#include "core/GradientGeometry.h"

#include <gtest/gtest.h>

using kit::KitRect;

TEST(RectGeometryTest, RectangleMovesByTheGapToAPointOutside)
{
    struct Case
    {
        int x, y;
        KitRect expected;
    };
    const KitRect start{10, 20, 110, 70};
    const Case cases[] = {
        {50, 40, {10, 20, 110, 70}},     // inside
        {10, 20, {10, 20, 110, 70}},     // on the top-left corner
        {110, 70, {10, 20, 110, 70}},    // on the right and bottom edges
        {4, 40, {4, 20, 104, 70}},       // left of it: moved left by the gap
        {115, 40, {15, 20, 115, 70}},    // right of it: moved right by the gap
        {111, 40, {11, 20, 111, 70}},    // one past the right edge: one pixel
        {50, 12, {10, 12, 110, 62}},     // above
        {50, 71, {10, 21, 110, 71}},     // one below
        {0, 100, {0, 50, 100, 100}},     // both axes at once
    };
    for (const Case& c : cases) {
        KitRect rect = start;
        kit::EnsureRectContainsPoint(rect, c.x, c.y);
        EXPECT_EQ(rect, c.expected) << c.x << "," << c.y;
    }
}
