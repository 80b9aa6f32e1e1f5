// Where a click on the results tree or on a results list (the results page's or
// the Find Files dialog's) landed: on an item's box, which ticks it, or anywhere
// else on the item, which opens or previews it. Every handler of those windows
// asks here, so that a box is a box for all of them.
#pragma once

#include "Framework.h"

enum class HitPart { Nothing, Box, Item };

struct ListRowHit {
  int Row = -1;
  HitPart Part = HitPart::Nothing;
  bool OnBox() const { return Part == HitPart::Box; }
  bool OnRow() const { return Row >= 0; }
};

// The row under a client point of a list and whether the point is on the row's box.
ListRowHit HitTestListRow(const CListCtrl& list, CPoint client);

struct TreeItemHit {
  HTREEITEM Item = nullptr;
  HitPart Part = HitPart::Nothing;
  bool OnBox() const { return Part == HitPart::Box; }
};

// The item under a client point of a tree and whether the point is on the item's
// box; the expand button and the space beside an item are neither.
TreeItemHit HitTestTreeItem(const CTreeCtrl& tree, CPoint client);
