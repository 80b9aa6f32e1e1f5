#include "ResultHitTest.h"

ListRowHit HitTestListRow(const CListCtrl& list, CPoint client) {
  LVHITTESTINFO hit{};
  hit.pt = client;
  const int row = static_cast<int>(
      ::SendMessageW(list.GetSafeHwnd(), LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (row < 0 || (hit.flags & LVHT_ONITEM) == 0) return {};
  // LVHT_ONITEM is the icon, label and state-icon bits together, and a report
  // list with full-row select answers it for every cell right of the first
  // column; only the state-icon bit alone, in the first column, is the box, and
  // only the label bit there is the name.
  if (hit.iSubItem != 0) return {row, HitPart::Item};
  const UINT part = hit.flags & LVHT_ONITEM;
  if (part == LVHT_ONITEMSTATEICON) return {row, HitPart::Box};
  if (part == LVHT_ONITEMLABEL) return {row, HitPart::Name};
  return {row, HitPart::Item};
}

TreeItemHit HitTestTreeItem(const CTreeCtrl& tree, CPoint client) {
  TVHITTESTINFO hit{};
  hit.pt = client;
  auto item = reinterpret_cast<HTREEITEM>(
      ::SendMessageW(tree.GetSafeHwnd(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (item == nullptr) return {};
  // TVHT_ONITEM, too, is the icon, label and state-icon bits together.
  if ((hit.flags & TVHT_ONITEM) == TVHT_ONITEMSTATEICON) return {item, HitPart::Box};
  if ((hit.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)) != 0) return {item, HitPart::Item};
  return {item, HitPart::Nothing};
}
