/*
 * Stores scan records in lists and mirrors them in hash maps of raw pointers, keyed by a record's
 * own number, its parent or its tree item. A record enters through a free appender, which runs the
 * matching push under RunOrExitOutOfMemory; the push stores it first and then indexes the stored
 * object. Keys sit both in the record and in the maps, so a key changes through the store's
 * methods, which update both. The clears drop a list together with its maps, since a map left
 * behind would point at destroyed records.
 */
#include "results/ResultStore.h"

#include <new>
#include <utility>

#include "EngineContext.h"

namespace engine {
namespace {

// Uses find rather than operator[], so asking for an unknown key adds no null entry to the index.
template <class Key, class Record>
Record* FindIn(const std::unordered_map<Key, Record*>& index, Key key) {
  auto found = index.find(key);
  return found == index.end() ? nullptr : found->second;
}

template <class Record>
const std::vector<Record*>& ChildrenIn(const std::unordered_map<uint32_t, std::vector<Record*>>& index,
                                       uint32_t parent) {
  // The result is a reference, so the empty answer needs an object that outlives the call; one
  // shared vector per record type serves for that.
  static const std::vector<Record*> kNone;
  auto found = index.find(parent);
  return found == index.end() ? kNone : found->second;
}

// Moves a record's tree-item key in an index of tree items.
template <class Record>
void Reindex(std::unordered_map<TreeItem, Record*>& index, Record& record, TreeItem item) {
  // The old entry goes only if it still points to this record. If folders A and B were both given
  // item 5, the index holds B; moving A to item 7 must leave 5 with B.
  if (record.TreeItem != 0) {
    auto found = index.find(record.TreeItem);
    if (found != index.end() && found->second == &record) index.erase(found);
  }
  record.TreeItem = item;
  // The last record given an item wins it. Item 0 stands for no item and is not indexed, so
  // passing 0 just takes the record out.
  if (item != 0) index.insert_or_assign(item, &record);
}

}  // namespace

// ---- lookups

FatFolderEntry* ResultStore::FindFatFolder(uint32_t firstCluster) { return FindIn(FatFolderByCluster, firstCluster); }
FatFolderEntry* ResultStore::FindFatFolderByTreeItem(TreeItem item) {
  return item == 0 ? nullptr : FindIn(FatFolderByItem, item);
}
FatFileEntry* ResultStore::FindFatFile(uint32_t fileIndex) { return FindIn(FatFileByIndex, fileIndex); }
const std::vector<FatFolderEntry*>& ResultStore::FatFoldersIn(uint32_t parentCluster) const {
  return ChildrenIn(FatFoldersByParent, parentCluster);
}
const std::vector<FatFileEntry*>& ResultStore::FatFilesIn(uint32_t parentCluster) const {
  return ChildrenIn(FatFilesByParent, parentCluster);
}
TreeFolderNode* ResultStore::FindTreeFolder(uint32_t id) { return FindIn(TreeFolderById, id); }
TreeFolderNode* ResultStore::FindTreeFolderByTreeItem(TreeItem item) {
  return item == 0 ? nullptr : FindIn(TreeFolderByItem, item);
}
TreeFileNode* ResultStore::FindTreeFile(uint32_t dataRecordSector) {
  return FindIn(TreeFileBySector, dataRecordSector);
}
const std::vector<TreeFolderNode*>& ResultStore::TreeFoldersIn(uint32_t parentId) const {
  return ChildrenIn(TreeFoldersByParent, parentId);
}
const std::vector<TreeFileNode*>& ResultStore::TreeFilesIn(uint32_t parentId) const {
  return ChildrenIn(TreeFilesByParent, parentId);
}
NtfsFileNode* ResultStore::FindNtfsFile(uint32_t recordSector) { return FindIn(NtfsFileBySector, recordSector); }
const std::vector<NtfsFileNode*>& ResultStore::NtfsFilesIn(uint32_t parentId) const {
  return ChildrenIn(NtfsFilesByParent, parentId);
}
const std::vector<NtfsFolderNode*>& ResultStore::NtfsFoldersIn(uint32_t parentId) const {
  return ChildrenIn(NtfsFoldersByParent, parentId);
}
CarvedFile* ResultStore::FindCarvedFile(uint32_t runningNumber) {
  return FindIn(CarvedFileByNumber, runningNumber);
}

void ResultStore::SetTreeItem(FatFolderEntry& folder, TreeItem item) { Reindex(FatFolderByItem, folder, item); }
void ResultStore::SetTreeItem(TreeFolderNode& folder, TreeItem item) { Reindex(TreeFolderByItem, folder, item); }

// Erasing from a deque moves the blocks that stay, so references and pointers to index blocks
// taken earlier are invalid after this call. No map points into this list, so none needs an
// update.
std::size_t ResultStore::RemoveIndxBlocks(const std::function<bool(const IndxBlockNode&)>& unused) {
  return std::erase_if(IndxBlocks, unused);
}

// ---- pushes: append, then index the record where it now lives

FatFileEntry& ResultStore::PushFatFile(FatFileEntry&& entry) {
  // The maps keep the address of the stored record and read the keys from it, because the argument
  // has been moved from. If a map insertion throws, the record stays half indexed; the appender's
  // wrapper then ends the program, so nothing is rolled back.
  FatFileEntry& stored = FatFiles.Items.emplace_back(std::move(entry));
  // try_emplace leaves an existing key alone. A second record with the same index would be reached
  // through its parent's list, not through FindFatFile.
  FatFileByIndex.try_emplace(stored.FileIndex, &stored);
  FatFilesByParent[stored.ParentCluster].push_back(&stored);
  return stored;
}

FatFolderEntry& ResultStore::PushFatFolder(FatFolderEntry&& entry) {
  FatFolderEntry& stored = FatFolders.Items.emplace_back(std::move(entry));
  FatFolderByCluster.try_emplace(stored.FirstCluster, &stored);
  FatFoldersByParent[stored.ParentCluster].push_back(&stored);
  // Unlike the cluster key above, a tree item passes to the newest folder that carries it, as in
  // Reindex.
  if (stored.TreeItem != 0) FatFolderByItem.insert_or_assign(stored.TreeItem, &stored);
  return stored;
}

// Changes the folder's own key only. Its place in its parent's list stays, and records listed
// under the old key stay there for whichever folder holds that key next.
void ResultStore::RekeyFatFolder(FatFolderEntry& folder, uint32_t key) {
  // The cluster may be indexed to another folder, whose entry must survive.
  if (auto found = FatFolderByCluster.find(folder.FirstCluster); found != FatFolderByCluster.end() &&
                                                                   found->second == &folder) {
    FatFolderByCluster.erase(found);
  }
  folder.FirstCluster = key;
  // The new key has to be free: try_emplace would keep the present holder, and this folder could
  // no longer be found by its key.
  FatFolderByCluster.try_emplace(key, &folder);
}

template <class Record>
static void MoveChildren(std::unordered_map<uint32_t, std::vector<Record*>>& index, uint32_t fromKey,
                         uint32_t toKey) {
  // Taking the whole node out first keeps the moved list independent of the map, so the insertion
  // of toKey below cannot disturb it. With [c, d] under 9 and [a, b] under 5, moving 9 to 5 leaves
  // [a, b, c, d] under 5 and no entry for 9.
  auto moved = index.extract(fromKey);
  if (moved.empty()) return;
  std::vector<Record*>& children = index[toKey];
  for (Record* child : moved.mapped()) {
    // The record's own field must name the key it is listed under, or the two would disagree about
    // its parent.
    child->ParentCluster = toKey;
    children.push_back(child);
  }
}

void ResultStore::MoveFatChildren(uint32_t fromKey, uint32_t toKey) {
  if (fromKey == toKey) return;
  MoveChildren(FatFilesByParent, fromKey, toKey);
  MoveChildren(FatFoldersByParent, fromKey, toKey);
}

uint32_t ResultStore::FreeOldPlaceKey() {
  while (FatFolderByCluster.count(NextOldPlaceKey) != 0) ++NextOldPlaceKey;
  // The counter steps past the key at once, so two calls never return the same one between clears,
  // even before the first is indexed. After a clear the keys run 0xF0000000, 0xF0000001 and so on,
  // skipping those in use.
  return NextOldPlaceKey++;
}

TreeFolderNode& ResultStore::PushTreeFolder(TreeFolderNode&& node) {
  TreeFolderNode& stored = TreeFolders.Items.emplace_back(std::move(node));
  TreeFolderById.try_emplace(stored.Id, &stored);
  TreeFoldersByParent[stored.ParentId].push_back(&stored);
  if (stored.TreeItem != 0) TreeFolderByItem.insert_or_assign(stored.TreeItem, &stored);
  return stored;
}

TreeFileNode& ResultStore::PushTreeFile(TreeFileNode&& node) {
  TreeFileNode& stored = TreeFiles.Items.emplace_back(std::move(node));
  TreeFileBySector.try_emplace(stored.DataRecordSector, &stored);
  TreeFilesByParent[stored.ParentId].push_back(&stored);
  return stored;
}

NtfsFileNode& ResultStore::PushNtfsFile(NtfsFileNode&& node) {
  NtfsFileNode& stored = NtfsFiles.Items.emplace_back(std::move(node));
  NtfsFileBySector.try_emplace(stored.RecordSector, &stored);
  NtfsFilesByParent[stored.ParentId].push_back(&stored);
  return stored;
}

// Candidate folders have no index by their own number; they are reached through their parent or by
// walking the list.
NtfsFolderNode& ResultStore::PushNtfsFolder(NtfsFolderNode&& node) {
  NtfsFolderNode& stored = NtfsFolders.Items.emplace_back(std::move(node));
  NtfsFoldersByParent[stored.ParentId].push_back(&stored);
  return stored;
}

CarvedFile& ResultStore::PushCarvedFile(CarvedFile&& file) {
  CarvedFile& stored = CarvedFiles.Items.emplace_back(std::move(file));
  CarvedFileByNumber.try_emplace(stored.RunningNumber, &stored);
  return stored;
}

// ---- clears: swap with empty containers so the memory goes back at once

template <class Container>
static void Empty(Container& container) {
  Container().swap(container);
}

void ResultStore::ClearFatLists() {
  Ownership.reset();
  // The keys can start over because the folders that held them go in the same call.
  NextOldPlaceKey = kOldPlaceKeys;
  Empty(FatFiles.Items);
  Empty(FatFolders.Items);
  Empty(FatFolderByCluster);
  Empty(FatFolderByItem);
  Empty(FatFileByIndex);
  Empty(FatFoldersByParent);
  Empty(FatFilesByParent);
  Empty(FatFoldersJoinedBySeam);
}

void ResultStore::ClearTreeLists() {
  Empty(TreeFolders.Items);
  Empty(TreeFiles.Items);
  Empty(TreeFolderById);
  Empty(TreeFolderByItem);
  Empty(TreeFileBySector);
  Empty(TreeFoldersByParent);
  Empty(TreeFilesByParent);
  Empty(UnlistedLiveFiles);
  Empty(FileFoldersInOrder);
  KeptRecords.Clear();
  NtfsClaims.Clear();
  // The flag falls with the log, or an emptied log would still pass for a complete one.
  NtfsClaimsLogged = false;
  NtfsBitmapAtScan.reset();
  Ownership.reset();
}

void ResultStore::ClearNtfsCandidateLists() {
  FoundNtfsClaims.Clear();
  FoundNtfsClaimsLogged = false;
  Ownership.reset();
  Empty(NtfsFiles.Items);
  Empty(NtfsFolders.Items);
  Empty(NtfsFileBySector);
  Empty(NtfsFilesByParent);
  Empty(NtfsFoldersByParent);
}

void ResultStore::ClearCarvedFiles() {
  Empty(CarvedFiles.Items);
  Empty(CarvedFileByNumber);
}

// ---- appenders

FatFileEntry& AddFatFile(EngineContext& ctx, FatFileEntry entry) {
  ResultStore& store = ctx.Results;
  // Set before the push, which indexes the record by this number. Until the caller raises
  // FileCount, a further file would get the same index.
  entry.FileIndex = static_cast<uint32_t>(store.FileCount);
  // The lambda names its reference return type because a deduced one would be a plain value,
  // handing back a copy instead of the stored record.
  return RunOrExitOutOfMemory(ctx, [&]() -> FatFileEntry& { return store.PushFatFile(std::move(entry)); });
}

void ListFatFolderAsOldPlace(EngineContext& ctx, FatFolderEntry& folder) {
  ResultStore& store = ctx.Results;
  // The free key is worked out before RekeyFatFolder starts, while the folder is still indexed
  // under its old one.
  RunOrExitOutOfMemory(ctx, [&] { store.RekeyFatFolder(folder, store.FreeOldPlaceKey()); });
}

void MoveFatChildren(EngineContext& ctx, uint32_t fromKey, uint32_t toKey) {
  ResultStore& store = ctx.Results;
  RunOrExitOutOfMemory(ctx, [&] { store.MoveFatChildren(fromKey, toKey); });
}

// Settles who owns the cluster before appending. If a live folder holds cluster 5 and a deleted
// one arrives, the newcomer is stored under a key such as 0xF0000000. If the deleted one came
// first, it is moved to such a key and the live one is stored under 5.
FatFolderEntry* AddFatFolder(EngineContext& ctx, FatFolderEntry entry) {
  ResultStore& store = ctx.Results;
  if (FatFolderEntry* existing = store.FindFatFolder(entry.FirstCluster)) {
    const bool liveOverDeleted = entry.Deleted == 0 && existing->Deleted != 0;
    const bool deletedUnderLive = entry.Deleted != 0 && existing->Deleted == 0;
    // Both live or both deleted: the first one listed stays, and neither the lists nor FolderCount
    // change.
    if (!liveOverDeleted && !deletedUnderLive) return nullptr;
    RunOrExitOutOfMemory(ctx, [&] {
      if (liveOverDeleted) {
        // Must come before the push, whose try_emplace would otherwise leave cluster 5 pointing at
        // the deleted folder.
        store.RekeyFatFolder(*existing, store.FreeOldPlaceKey());
      } else {
        entry.FirstCluster = store.FreeOldPlaceKey();
      }
    });
  }
  FatFolderEntry& stored =
      RunOrExitOutOfMemory(ctx, [&]() -> FatFolderEntry& { return store.PushFatFolder(std::move(entry)); });
  ++store.FolderCount;
  return &stored;
}

TreeFolderNode* AddTreeFolderUnique(EngineContext& ctx, TreeFolderNode node) {
  ResultStore& store = ctx.Results;
  if (store.FindTreeFolder(node.Id) != nullptr) return nullptr;
  TreeFolderNode& stored =
      RunOrExitOutOfMemory(ctx, [&]() -> TreeFolderNode& { return store.PushTreeFolder(std::move(node)); });
  ++store.FolderCount;
  return &stored;
}

// Where ids repeat, FindTreeFolder returns the first folder, while TreeFoldersIn gives each of
// them under its own parent.
TreeFolderNode* AddTreeFolder(EngineContext& ctx, TreeFolderNode node) {
  // The Extensive Scan meets the same folder record more than once.
  if (ctx.RecoveryMode == kModeExtensiveScan) return AddTreeFolderUnique(ctx, std::move(node));
  ResultStore& store = ctx.Results;
  TreeFolderNode& stored =
      RunOrExitOutOfMemory(ctx, [&]() -> TreeFolderNode& { return store.PushTreeFolder(std::move(node)); });
  ++store.FolderCount;
  return &stored;
}

TreeFileNode& AddTreeFile(EngineContext& ctx, TreeFileNode node) {
  return RunOrExitOutOfMemory(ctx, [&]() -> TreeFileNode& { return ctx.Results.PushTreeFile(std::move(node)); });
}

NtfsFileNode& AddNtfsFile(EngineContext& ctx, NtfsFileNode node) {
  NtfsFileNode& stored =
      RunOrExitOutOfMemory(ctx, [&]() -> NtfsFileNode& { return ctx.Results.PushNtfsFile(std::move(node)); });
  ++ctx.Results.NtfsFileCount;
  return stored;
}

NtfsFolderNode& AddNtfsFolder(EngineContext& ctx, NtfsFolderNode node) {
  // Overwrites whatever number the caller put in the record.
  node.VolumeNumber = 0;
  NtfsFolderNode& stored =
      RunOrExitOutOfMemory(ctx, [&]() -> NtfsFolderNode& { return ctx.Results.PushNtfsFolder(std::move(node)); });
  ++ctx.Results.CandidateFolderCount;
  return stored;
}

// Appending to a deque leaves its other elements in place, so the returned reference outlasts
// later appends, until RemoveIndxBlocks or a release.
IndxBlockNode& AppendIndxBlock(EngineContext& ctx, IndxBlockNode block) {
  return RunOrExitOutOfMemory(ctx, [&]() -> IndxBlockNode& { return ctx.Results.IndxBlocks.emplace_back(block); });
}

DirClusterCandidate& AddDirClusterCandidate(EngineContext& ctx, DirClusterCandidate candidate) {
  candidate.VolumeNumber = 0;
  return RunOrExitOutOfMemory(ctx, [&]() -> DirClusterCandidate& {
    return ctx.Results.DirClusterCandidates.emplace_back(candidate);
  });
}

void AppendSectorNumber(EngineContext& ctx, std::deque<SectorNode>& list, uint32_t sector) {
  RunOrExitOutOfMemory(ctx, [&] { list.push_back(SectorNode{sector}); });
}

FoundVolume& AddFoundVolume(EngineContext& ctx, std::deque<FoundVolume>& list, const FoundVolume& volume) {
  return RunOrExitOutOfMemory(ctx, [&]() -> FoundVolume& { return list.emplace_back(volume); });
}

// The chain is a vector and may move as it grows, so hold no pointer or reference into it across
// calls.
void AppendCluster(EngineContext& ctx, uint32_t cluster) {
  RunOrExitOutOfMemory(ctx, [&] { ctx.Results.ClusterChain.push_back(ClusterNode{cluster}); });
}

// The list may be the store's own or one the caller keeps; growth can move its runs, too.
void AppendDataRun(EngineContext& ctx, std::vector<DataRunNode>& list, uint32_t firstCluster, uint32_t length) {
  RunOrExitOutOfMemory(ctx, [&] { list.push_back(DataRunNode{firstCluster, length}); });
}

SelectedSignature& AppendSelectedSignature(EngineContext& ctx, SelectedSignature signature) {
  return RunOrExitOutOfMemory(ctx, [&]() -> SelectedSignature& {
    return ctx.Results.SelectedSignatures.emplace_back(std::move(signature));
  });
}

CarvedFile& AppendCarvedFile(EngineContext& ctx, CarvedFile file) {
  return RunOrExitOutOfMemory(ctx, [&]() -> CarvedFile& { return ctx.Results.PushCarvedFile(std::move(file)); });
}

// ---- release routines

void ReleaseFatAndTreeLists(EngineContext& ctx) {
  // FAT and tree folders add to the same FolderCount, so zeroing it here matches both sets of
  // lists being emptied.
  ResultStore& store = ctx.Results;
  store.ClearFatLists();
  store.ClearTreeLists();
  store.FolderCount = 0;
  store.FileCount = 0;
  store.DirEntriesParsed = 0;
}

void ReleaseTreeLists(EngineContext& ctx) {
  ResultStore& store = ctx.Results;
  store.ClearTreeLists();
  store.FolderCount = 0;
  store.FileCount = 0;
}

void ReleaseCandidateLists(EngineContext& ctx) {
  ResultStore& store = ctx.Results;
  // These lists have no maps and can be emptied directly. The NTFS lists go through the store's
  // own method, which drops their maps and claim log as well.
  Empty(store.IndxBlocks);
  Empty(store.DirClusterCandidates);
  Empty(store.BootSectors);
  Empty(store.DirEntrySectors);
  Empty(store.FatStartSectors);
  Empty(store.FoundVolumes);
  store.ClearNtfsCandidateLists();
  store.CandidateFolderCount = 0;
  store.NtfsFileCount = 0;
  store.BootSectorCount = 0;
  store.FoundVolumeCount = 0;
  store.IndxBlockCount = 0;
}

void ReleaseCarvedFileList(EngineContext& ctx) { ctx.Results.ClearCarvedFiles(); }

// References handed out by AppendSelectedSignature end here.
void ReleaseSelectedSignatureList(EngineContext& ctx) {
  Empty(ctx.Results.SelectedSignatures);
  ctx.Results.SelectedSignatureCount = 0;
}

}  // namespace engine
