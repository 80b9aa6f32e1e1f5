// Where a click on the results tree or on a results list (the results page's or
// the Find Files dialog's) landed: on an item's box, which ticks it, on a row's
// name, or anywhere else on the item, which opens or previews it. Every handler
// of those windows asks here, so that a box is a box for all of them.
//
// A click is taken where its press landed: each window keeps the hit of its last
// button press (ResultPress), and its click notifications act on that. The
// notifications come when the button is released, after the control's own
// tracking of the press, by when the cursor, and the row under it, may have
// moved on.
#pragma once

#include "Framework.h"

enum class HitPart { Nothing, Box, Name, Item };

struct ListRowHit {
  int Row = -1;
  HitPart Part = HitPart::Nothing;
  bool OnBox() const { return Part == HitPart::Box; }
  bool OnRow() const { return Row >= 0; }
  // On the row's name: the label of the first column, the only place a second
  // click begins a rename.
  bool OnName() const { return Part == HitPart::Name; }
};

// The row under a client point of a list and the part of it the point is on.
ListRowHit HitTestListRow(const CListCtrl& list, CPoint client);

struct TreeItemHit {
  HTREEITEM Item = nullptr;
  HitPart Part = HitPart::Nothing;
  bool OnBox() const { return Part == HitPart::Box; }
};

// The item under a client point of a tree and whether the point is on the item's
// box; the expand button and the space beside an item are neither.
TreeItemHit HitTestTreeItem(const CTreeCtrl& tree, CPoint client);

// The hit of the last press of a mouse button on a results window, taken by the
// window's button-down handlers before the control sees the press.
template <class Hit>
class ResultPress {
 public:
  template <class Control>
  void Record(const Control& control, CPoint client) {
    hit_ = HitTest(control, client);
    client_ = client;
  }
  const Hit& Landed() const { return hit_; }
  CPoint Where() const { return client_; }

 private:
  static ListRowHit HitTest(const CListCtrl& list, CPoint client) { return HitTestListRow(list, client); }
  static TreeItemHit HitTest(const CTreeCtrl& tree, CPoint client) { return HitTestTreeItem(tree, client); }

  Hit hit_;
  CPoint client_;
};
