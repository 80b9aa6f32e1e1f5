/*
 * Builds the results tree from what the engine holds and keeps its three-state boxes in step with
 * the check maps, which it holds by reference. An item's tick lives twice, as its state image and
 * as entries in the maps, and MarkState changes both together. A tick travels down first, through
 * the subtree and its file IDs, then up, as each folder above is worked out anew from its
 * contents. CollectItemsToSave turns the ticks into whole folders and single files. InitImages has
 * to run before folders are inserted, since they take the icon index it fetches.
 */
#include "CResultTreeCtrl.h"

#include <shellapi.h>

#include <unordered_set>

#include "EngineContext.h"
#include "ResourceIds.h"
#include "ResultFolders.h"
#include "UiText.h"

namespace {

constexpr COLORREF kDeletedColour = RGB(255, 0, 0);

// State image 0 means no image, so the boxes start at 1: kUnchecked gives 1, kChecked 2 and
// kPartial 3. GetCheckState takes the 1 off again.
int StateImageOf(int checkState) { return checkState + 1; }

}  // namespace

BEGIN_MESSAGE_MAP(CResultTreeCtrl, CTreeCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

// The press is taken before the tree's own handling, which tracks the mouse
// until the button is released and only then tells of the click.
void CResultTreeCtrl::OnLButtonDown(UINT flags, CPoint point) {
  press_.Record(*this, point);
  CTreeCtrl::OnLButtonDown(flags, point);
}

void CResultTreeCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  press_.Record(*this, point);
  CTreeCtrl::OnLButtonDblClk(flags, point);
}

void CResultTreeCtrl::OnRButtonDown(UINT flags, CPoint point) {
  press_.Record(*this, point);
  CTreeCtrl::OnRButtonDown(flags, point);
}

BOOL CResultTreeCtrl::Create(CWnd* parent) {
  return CTreeCtrl::Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                           CRect(0, 0, 600, 300), parent, kId);
}

void CResultTreeCtrl::InitImages() {
  SHFILEINFOW info{};
  // With SHGFI_USEFILEATTRIBUTES the shell goes by the attributes alone, so nothing called
  // "folder" has to exist. The image list returned belongs to the system and must not be destroyed
  // here.
  systemImages_ = reinterpret_cast<HIMAGELIST>(::SHGetFileInfoW(
      L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof(info),
      SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
  folderIcon_ = info.iIcon;
  if (systemImages_ != nullptr) SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(systemImages_));
  // Our own boxes, so the control never flips a box by itself: 1 unticked, 2 ticked, 3 partly.
  if (states_.Create(IDB_TREE_STATES, 16, 1, RGB(255, 255, 255)))
    SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states_.GetSafeHandle()));
}

HTREEITEM CResultTreeCtrl::InsertItemWithIcon(const CString& text, HTREEITEM parent) {
  int image = folderIcon_;
  // Only a top-level item is looked up as a drive, by its text: a removable "A:\" gets image 4, a
  // removable "E:\" gets 3, and text that names no drive gets 5.
  if (parent == nullptr || parent == TVI_ROOT) {
    parent = TVI_ROOT;
    const UINT type = ::GetDriveTypeW(text);
    image = type == DRIVE_CDROM ? 2 : type == DRIVE_REMOVABLE ? (text.Left(1).CompareNoCase(L"A") == 0 ? 4 : 3) : 5;
  }
  HTREEITEM item = InsertItem(text, image, image, parent, TVI_LAST);
  // The first mark gives the item its box; until then its state image is 0 and no box shows.
  if (item != nullptr) MarkState(item, kUnchecked);
  return item;
}

void CResultTreeCtrl::InsertFolderLevel(HTREEITEM parent, uint32_t key, bool fat, int depth) {
  // Damaged volumes can hold folders that name themselves or an ancestor as parent.
  constexpr int kDeepestLevel = 512;
  // The depth limit ends a ring of several folders, such as A in B and B in A; a folder that names
  // itself is skipped in `insert`. A stop is noticed on entering a level.
  if (depth > kDeepestLevel || ctx_.ScanControl.StopOrDone.load() == 1) return;
  engine::ResultStore& store = ctx_.Results;
  // A count of 0 would divide by zero below. More items can be built than folders were counted:
  // 250 of 200 gives 125, which is stored as 99.
  if (store.FolderCount == 0) store.FolderCount = 1;
  const auto percent = static_cast<int>(static_cast<uint32_t>(store.TreeItemsBuilt) * 100u /
                                        static_cast<uint32_t>(store.FolderCount));
  store.ProgressPercent = percent >= 100 ? 99 : percent;
  auto insert = [&](auto* folder, uint32_t childKey) {
    if (childKey == key) return;
    ++store.TreeItemsBuilt;
    HTREEITEM item = InsertItemWithIcon(ToCString(folder->Name), parent);
    if (item == nullptr) return;
    store.SetTreeItem(*folder, reinterpret_cast<engine::TreeItem>(item));
    InsertFolderLevel(item, childKey, fat, depth + 1);
  };
  // Children name their parent by first cluster on FAT and by folder Id otherwise, so the same
  // number becomes the `key` of the next level down.
  if (fat) {
    const std::vector<engine::FatFolderEntry*> children = store.FatFoldersIn(key);
    for (engine::FatFolderEntry* folder : children) insert(folder, folder->FirstCluster);
  } else {
    const std::vector<engine::TreeFolderNode*> children = store.TreeFoldersIn(key);
    for (engine::TreeFolderNode* folder : children) insert(folder, folder->Id);
  }
}

// A volume's folders go in as one batch: the tree redraws once, not per folder.
void CResultTreeCtrl::AddFatFolders(HTREEITEM parent, uint32_t parentCluster) {
  SetRedraw(FALSE);
  InsertFolderLevel(parent, parentCluster, true, 0);
  SetRedraw(TRUE);
  Invalidate(FALSE);
}

void CResultTreeCtrl::AddNtfsFolders(HTREEITEM parent, uint32_t parentId) {
  SetRedraw(FALSE);
  InsertFolderLevel(parent, parentId, false, 0);
  SetRedraw(TRUE);
  Invalidate(FALSE);
}

void CResultTreeCtrl::AddFileTypeFolders(HTREEITEM root) {
  // Finds the child with exactly this text or makes it, so hits of one type share a folder: "jpg",
  // "png" and "jpg" again under one type make two items. The comparison is case-sensitive.
  auto childWithText = [this](HTREEITEM parent, const CString& text) -> HTREEITEM {
    for (HTREEITEM child = GetChildItem(parent); child != nullptr; child = GetNextSiblingItem(child))
      if (GetItemText(child) == text) return child;
    HTREEITEM made = InsertItemWithIcon(text, parent);
    ++ctx_.Results.TreeItemsBuilt;
    return made;
  };
  for (const engine::CarvedFile& hit : ctx_.Results.CarvedFiles) {
    if (ctx_.ScanControl.StopOrDone.load() == 1) return;
    CString typeName = ToCString(hit.TypeName);
    CString extension = ToCString(hit.Extension);
    typeName.Trim();
    extension.Trim();
    HTREEITEM type = childWithText(root, typeName);
    // A null parent would make InsertItemWithIcon add the extension at the top level of the tree.
    if (type != nullptr) childWithText(type, extension);
  }
}

void CResultTreeCtrl::DeleteAllResults() {
  DeleteAllItems();
  // The maps hold item handles, which mean nothing once the items are gone.
  maps_.Clear();
}

int CResultTreeCtrl::GetCheckState(HTREEITEM item) const {
  // The state image sits in bits 12 to 15: 0x2000 gives image 2, which is kChecked. An item
  // without an image counts as unticked.
  const int image = static_cast<int>(GetItemState(item, TVIS_STATEIMAGEMASK) >> 12);
  return image > 0 ? image - 1 : kUnchecked;
}

void CResultTreeCtrl::MarkState(HTREEITEM item, int state) {
  UINT bits = INDEXTOSTATEIMAGEMASK(StateImageOf(state));
  UINT mask = TVIS_STATEIMAGEMASK;
  if (state != kPartial) {
    // A ticked item is drawn bold; a partly ticked one keeps its weight.
    mask |= TVIS_BOLD;
    if (state == kChecked) bits |= TVIS_BOLD;
  }
  SetItemState(item, bits, mask);
  // CheckedFolderItems holds fully ticked items only. In CheckedTreeItems a partly ticked item
  // stays as it was: one that was ticked before remains, one that was unticked is not added.
  if (state == kChecked) {
    maps_.CheckedFolderItems.insert(item);
    maps_.CheckedTreeItems.insert(item);
  } else {
    maps_.CheckedFolderItems.erase(item);
    if (state == kUnchecked) maps_.CheckedTreeItems.erase(item);
  }
}

void CResultTreeCtrl::MarkSubtree(HTREEITEM item, bool check) {
  // An explicit stack takes the place of recursion, so a deep tree costs no call depth. Files have
  // no items here; their ticks are kept only as IDs in CheckedFileIds.
  std::vector<HTREEITEM> pending{item};
  while (!pending.empty()) {
    HTREEITEM current = pending.back();
    pending.pop_back();
    MarkState(current, check ? kChecked : kUnchecked);
    for (uint32_t id : results::OwnFileIds(ctx_, *this, current)) {
      if (check)
        maps_.CheckedFileIds.insert(id);
      else
        maps_.CheckedFileIds.erase(id);
    }
    for (HTREEITEM child = GetChildItem(current); child != nullptr; child = GetNextSiblingItem(child))
      pending.push_back(child);
  }
}

// A folder is ticked when all its files and subfolders are, unticked when none of
// them is (even partly), and partly ticked otherwise. A folder holding nothing
// keeps its own state.
int CResultTreeCtrl::StateFromContents(HTREEITEM item) const {
  bool any = false, all = true, empty = true;
  for (HTREEITEM child = GetChildItem(item); child != nullptr; child = GetNextSiblingItem(child)) {
    empty = false;
    const int state = GetCheckState(child);
    any = any || state != kUnchecked;
    all = all && state == kChecked;
  }
  for (uint32_t id : results::OwnFileIds(ctx_, *this, item)) {
    empty = false;
    const bool ticked = maps_.CheckedFileIds.count(id) != 0;
    any = any || ticked;
    all = all && ticked;
  }
  // Without this an empty folder would come out ticked, because `all` is still true.
  if (empty) return GetCheckState(item);
  // One ticked and one partly ticked subfolder leave `any` true and `all` false, hence partly
  // ticked.
  return all ? kChecked : any ? kPartial : kUnchecked;
}

void CResultTreeCtrl::SettleFrom(HTREEITEM item) {
  // Goes from the bottom up because each folder reads the states of its children, which must be
  // settled by then.
  for (HTREEITEM folder = item; folder != nullptr; folder = GetParentItem(folder)) {
    const int state = StateFromContents(folder);
    if (state != GetCheckState(folder)) MarkState(folder, state);
  }
}

void CResultTreeCtrl::SetCheck(HTREEITEM item, bool check) {
  if (item == nullptr) return;
  // The subtree comes first, as the folders above are judged by its new states. A top-level item
  // has no parent, and nothing is settled.
  MarkSubtree(item, check);
  SettleFrom(GetParentItem(item));
}

HTREEITEM CResultTreeCtrl::NextPreorder(HTREEITEM item) const {
  if (item == nullptr) return GetRootItem();
  if (HTREEITEM child = GetChildItem(item)) return child;
  // With no child, the next item is the nearest following sibling of the item or of an ancestor.
  // In A(B, C), D the item after C is D.
  for (HTREEITEM up = item; up != nullptr; up = GetParentItem(up))
    if (HTREEITEM next = GetNextSiblingItem(up)) return next;
  return nullptr;
}

void CResultTreeCtrl::CollectItemsToSave() {
  maps_.SaveFolderItems.clear();
  maps_.ListCheckedFileIds.clear();
  const HTREEITEM root = GetRootItem();
  if (root == nullptr) return;
  const bool fileTrace = results::KindOf(ctx_) == results::ResultKind::FileTrace;
  std::unordered_set<HTREEITEM> savedWhole;
  if (!fileTrace) {
    // The top-most ticked folders; the root stands for no folder of its own, so a
    // ticked root gives its folders, and its own files are saved one by one.
    for (HTREEITEM item = GetChildItem(root); item != nullptr;) {
      HTREEITEM next = nullptr;
      if (GetCheckState(item) == kChecked) {
        maps_.SaveFolderItems.push_back(item);
        savedWhole.insert(item);
        // Steps over the subtree of a folder saved whole. With A ticked and B partly ticked over a
        // ticked B1, the list becomes A, B1, and nothing inside A is visited.
        for (HTREEITEM up = item; up != nullptr && next == nullptr; up = GetParentItem(up))
          if (up != root) next = GetNextSiblingItem(up);
      } else {
        next = NextPreorder(item);
      }
      item = next;
    }
  }
  for (uint32_t id : maps_.CheckedFileIds) {
    if (!fileTrace) {
      const std::optional<uint32_t> parentKey = results::ParentKeyOfFile(ctx_, id);
      if (!parentKey) continue;
      bool inSavedFolder = false;
      // Climbs from the file's folder: a file in A1 below a saved A goes with A and is not listed
      // again. If no tree item is found for the folder, the file is listed by itself.
      for (HTREEITEM up = results::FolderItemOfKey(ctx_, *this, *parentKey); up != nullptr && !inSavedFolder;
           up = GetParentItem(up))
        inSavedFolder = savedWhole.count(up) != 0;
      if (inSavedFolder) continue;
    }
    maps_.ListCheckedFileIds.push_back(id);
  }
  std::sort(maps_.ListCheckedFileIds.begin(), maps_.ListCheckedFileIds.end());
}

bool CResultTreeCtrl::ToggleBoxOfClick() {
  const TreeItemHit& hit = PressedHit();
  if (!hit.OnBox()) return false;
  // A partly ticked item becomes unticked, since ToggleCheck ticks only from kUnchecked.
  ToggleCheck(hit.Item);
  return true;
}

CString CResultTreeCtrl::GetItemPath(HTREEITEM item) const {
  CString path;
  const HTREEITEM root = GetRootItem();
  // Built from the item upwards, leaving the root out: "2020" in "Docs" gives "Docs\2020". The
  // root itself gives an empty path.
  for (HTREEITEM up = item; up != nullptr && up != root; up = GetParentItem(up)) {
    CString text = GetItemText(up);
    if (!path.IsEmpty() && text.Right(1) != L"\\") text += L"\\";
    path = text + path;
  }
  return path;
}

LRESULT CResultTreeCtrl::OnCustomDraw(NMTVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // Without this answer the control sends no notice for the single items, and none would be
      // coloured.
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      HTREEITEM item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
      // A selected item keeps the system's highlight colours while the tree has the focus; without
      // the focus a deleted folder is red even when selected.
      const bool selectedWithFocus = (draw->nmcd.uItemState & CDIS_SELECTED) != 0 && ::GetFocus() == m_hWnd;
      if (!selectedWithFocus && results::IsDeletedFolder(ctx_, item)) {
        draw->clrText = kDeletedColour;
        draw->clrTextBk = ::GetSysColor(COLOR_WINDOW);
      }
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}
