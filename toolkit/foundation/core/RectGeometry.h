// Rectangle arithmetic shared by the drag trackers of the command bars and
// of the docking panes. Works on any rectangle with left, top, right and
// bottom members (RECT, CRect, KitRect).
#pragma once

namespace kit {

// Moves the rectangle by the least offset on each axis that brings the point
// onto it: a point beyond an edge moves the rectangle by the gap, so that the
// edge comes to lie on the point. A point on the rectangle, edges included,
// leaves it where it is.
template <class Rect>
void EnsureRectContainsPoint(Rect& rect, int x, int y)
{
    int dx = 0;
    if (x < rect.left)
        dx = x - rect.left;
    else if (x > rect.right)
        dx = x - rect.right;
    int dy = 0;
    if (y < rect.top)
        dy = y - rect.top;
    else if (y > rect.bottom)
        dy = y - rect.bottom;
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

}  // namespace kit
