#pragma once
// Everything a scan finds, in the order it was found. Workers append through the
// appenders below; the listing, tree building, copy-out and snapshot code walk the
// lists afterwards in append order. Beside the lists the store keeps hash indexes
// for the lookups made by key (folder by first cluster or id, children by parent,
// file by ID, record by tree item), so work stays near-linear at a million files.
//
// No locks: one worker appends at a time and the user interface reads after it
// ends. The release routines run only while no worker runs.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "ownership/NtfsClaimLog.h"
#include "results/KeptMftRecords.h"
#include "results/RecordList.h"
#include "results/ResultRecords.h"

namespace engine {

struct EngineContext;
class VolumeOwnership;
namespace ntfs {
class ClusterBitmap;
}

// The keys deleted FAT folders listed as an old place of a live folder get in
// place of the cluster the live folder owns (AddFatFolder): above every cluster
// number and below the "Lost Dir" key.
inline constexpr uint32_t kOldPlaceKeys = 0xF0000000;

class ResultStore {
 public:
  ResultStore() = default;
  // The indexes point into the lists, so a store is never copied.
  ResultStore(const ResultStore&) = delete;
  ResultStore& operator=(const ResultStore&) = delete;

  // Lists in append order.
  RecordList<FatFileEntry> FatFiles;
  RecordList<FatFolderEntry> FatFolders;
  RecordList<TreeFolderNode> TreeFolders;
  RecordList<TreeFileNode> TreeFiles;
  RecordList<NtfsFileNode> NtfsFiles;
  RecordList<NtfsFolderNode> NtfsFolders;
  RecordList<CarvedFile> CarvedFiles;
  // Lists without an index; callers may also keep lists of these types of their own.
  std::deque<IndxBlockNode> IndxBlocks;
  std::deque<DirClusterCandidate> DirClusterCandidates;
  std::deque<SectorNode> BootSectors;
  // Sectors of directory entries that begin no folder (a folder's later clusters),
  // in scan order: what a zeroed FAT no longer links to their folder.
  std::vector<uint32_t> DirEntrySectors;
  // Sectors that begin a FAT32 FAT (entries 0 and 1 as a format writes them), in
  // scan order: a volume formatted again with larger clusters keeps its second FAT
  // beyond the new, smaller ones.
  std::vector<uint32_t> FatStartSectors;
  // The found FAT folders (by first cluster) whose later clusters, the FAT that
  // chained them gone, were joined to them by long names whose entries run on
  // from one cluster into the next (extensive/OrphanedDirectoryClusters.h), in
  // the order they were joined. Cleared with the FAT lists.
  std::vector<uint32_t> FatFoldersJoinedBySeam;
  std::deque<FoundVolume> FoundVolumes;
  std::vector<ClusterNode> ClusterChain;
  std::vector<DataRunNode> DataRuns;
  int32_t DataRunCount = 0;
  std::deque<SelectedSignature> SelectedSignatures;
  int32_t SelectedSignatureCount = 0;

  // Live files an NTFS Quick Scan counted without listing them
  // (ScanControl.CountLiveFilesOnly): how many each folder holds by its id, and the
  // folders that all files lie in, each once, in the order the scan met them.
  // Both are cleared with the tree lists.
  std::unordered_map<uint32_t, uint32_t> UnlistedLiveFiles;
  std::vector<uint32_t> FileFoldersInOrder;
  // The records of the files such a scan listed, as far as they were read whole
  // and intact, fixed up: the save of the deleted files that follows it takes
  // them instead of reading each again. Cleared with the tree lists.
  KeptMftRecords KeptRecords;

  // The clusters every NTFS record claims, as the Quick Scan's walk over the MFT
  // (cleared with the tree lists) and the Extensive Scan's raw scan (cleared with
  // the candidate lists) met the records; "Logged" once a scan met them all, so
  // that a save need not read them again.
  NtfsClaimLog NtfsClaims;
  bool NtfsClaimsLogged = false;
  // The volume's $Bitmap as the Quick Scan's walk began (cleared with the tree
  // lists): what a deleted file's clusters were then, when a save asks whether
  // a drive in use has given them away since.
  std::shared_ptr<ntfs::ClusterBitmap> NtfsBitmapAtScan;
  NtfsClaimLog FoundNtfsClaims;
  bool FoundNtfsClaimsLogged = false;
  // Who owns each cluster of the volume in work (ownership/VolumeOwnership.h),
  // made when a save first asks, for the volume OwnershipFor names; dropped with
  // any of the lists it was made from.
  std::shared_ptr<VolumeOwnership> Ownership;
  std::array<uint64_t, 4> OwnershipFor{};

  // Counters. Who adds to each is stated at the appenders.
  int32_t FolderCount = 0;
  int32_t FileCount = 0;
  int32_t DirEntriesParsed = 0;
  int32_t TreeItemsBuilt = 0;
  int32_t ProgressPercent = 0;
  int32_t CandidateFolderCount = 0;
  int32_t NtfsFileCount = 0;
  int32_t BootSectorCount = 0;
  uint16_t FoundVolumeCount = 0;
  int32_t IndxBlockCount = 0;
  int32_t AnalysisProgress = 0;

  // Lookups by key; null or an empty list when nothing matches. Where a key occurs
  // more than once the first appended record is found. Children come in append order.
  FatFolderEntry* FindFatFolder(uint32_t firstCluster);
  FatFolderEntry* FindFatFolderByTreeItem(TreeItem item);
  FatFileEntry* FindFatFile(uint32_t fileIndex);
  const std::vector<FatFolderEntry*>& FatFoldersIn(uint32_t parentCluster) const;
  const std::vector<FatFileEntry*>& FatFilesIn(uint32_t parentCluster) const;

  TreeFolderNode* FindTreeFolder(uint32_t id);
  TreeFolderNode* FindTreeFolderByTreeItem(TreeItem item);
  TreeFileNode* FindTreeFile(uint32_t dataRecordSector);
  const std::vector<TreeFolderNode*>& TreeFoldersIn(uint32_t parentId) const;
  const std::vector<TreeFileNode*>& TreeFilesIn(uint32_t parentId) const;

  NtfsFileNode* FindNtfsFile(uint32_t recordSector);
  const std::vector<NtfsFileNode*>& NtfsFilesIn(uint32_t parentId) const;
  const std::vector<NtfsFolderNode*>& NtfsFoldersIn(uint32_t parentId) const;

  CarvedFile* FindCarvedFile(uint32_t runningNumber);

  // A folder's tree item is a lookup key: set it here, not by assigning the field.
  void SetTreeItem(FatFolderEntry& folder, TreeItem item);
  void SetTreeItem(TreeFolderNode& folder, TreeItem item);

  // Drops the index blocks `unused` picks, keeping the order of the others; the
  // caller lowers IndxBlockCount. Returns how many were dropped.
  std::size_t RemoveIndxBlocks(const std::function<bool(const IndxBlockNode&)>& unused);

 private:
  template <class Record>
  using KeyIndex = std::unordered_map<uint32_t, Record*>;
  template <class Record>
  using ItemIndex = std::unordered_map<TreeItem, Record*>;
  template <class Record>
  using ChildIndex = std::unordered_map<uint32_t, std::vector<Record*>>;

  friend FatFileEntry& AddFatFile(EngineContext&, FatFileEntry);
  friend FatFolderEntry* AddFatFolder(EngineContext&, FatFolderEntry);
  friend void ListFatFolderAsOldPlace(EngineContext&, FatFolderEntry&);
  friend void MoveFatChildren(EngineContext&, uint32_t, uint32_t);
  friend TreeFolderNode* AddTreeFolderUnique(EngineContext&, TreeFolderNode);
  friend TreeFolderNode* AddTreeFolder(EngineContext&, TreeFolderNode);
  friend TreeFileNode& AddTreeFile(EngineContext&, TreeFileNode);
  friend NtfsFileNode& AddNtfsFile(EngineContext&, NtfsFileNode);
  friend NtfsFolderNode& AddNtfsFolder(EngineContext&, NtfsFolderNode);
  friend CarvedFile& AppendCarvedFile(EngineContext&, CarvedFile);
  friend void ReleaseFatAndTreeLists(EngineContext&);
  friend void ReleaseTreeLists(EngineContext&);
  friend void ReleaseCandidateLists(EngineContext&);
  friend void ReleaseCarvedFileList(EngineContext&);

  FatFileEntry& PushFatFile(FatFileEntry&& entry);
  FatFolderEntry& PushFatFolder(FatFolderEntry&& entry);
  // Gives a listed folder (that has nothing below it) another key.
  void RekeyFatFolder(FatFolderEntry& folder, uint32_t key);
  void MoveFatChildren(uint32_t fromKey, uint32_t toKey);
  // A key from kOldPlaceKeys on that no listed folder has.
  uint32_t FreeOldPlaceKey();
  TreeFolderNode& PushTreeFolder(TreeFolderNode&& node);
  TreeFileNode& PushTreeFile(TreeFileNode&& node);
  NtfsFileNode& PushNtfsFile(NtfsFileNode&& node);
  NtfsFolderNode& PushNtfsFolder(NtfsFolderNode&& node);
  CarvedFile& PushCarvedFile(CarvedFile&& file);
  void ClearFatLists();
  void ClearTreeLists();
  void ClearNtfsCandidateLists();
  void ClearCarvedFiles();

  KeyIndex<FatFolderEntry> FatFolderByCluster;
  ItemIndex<FatFolderEntry> FatFolderByItem;
  KeyIndex<FatFileEntry> FatFileByIndex;
  ChildIndex<FatFolderEntry> FatFoldersByParent;
  ChildIndex<FatFileEntry> FatFilesByParent;
  KeyIndex<TreeFolderNode> TreeFolderById;
  ItemIndex<TreeFolderNode> TreeFolderByItem;
  KeyIndex<TreeFileNode> TreeFileBySector;
  ChildIndex<TreeFolderNode> TreeFoldersByParent;
  ChildIndex<TreeFileNode> TreeFilesByParent;
  KeyIndex<NtfsFileNode> NtfsFileBySector;
  ChildIndex<NtfsFileNode> NtfsFilesByParent;
  ChildIndex<NtfsFolderNode> NtfsFoldersByParent;
  KeyIndex<CarvedFile> CarvedFileByNumber;
  uint32_t NextOldPlaceKey = kOldPlaceKeys;
};

// Appenders. Each copies the record to the tail of its list. A failed allocation
// ends the program through ExitOutOfMemory.

// FileIndex is taken from ResultStore.FileCount; the caller then adds 1 to FileCount.
FatFileEntry& AddFatFile(EngineContext& ctx, FatFileEntry entry);
// A folder is listed once per first cluster, which keys its files and folders.
// A live folder's entry owns its cluster: a deleted entry that names it too is
// an old place of it (the folder was moved, or a new folder took the cluster of
// a deleted one), never its parent. Such a deleted folder is listed all the
// same, under a key of its own from kOldPlaceKeys on, with nothing below it;
// a live folder over a listed deleted one takes the cluster from it. Another
// folder of a cluster already listed is not appended. Returns the appended
// entry, or null when none was appended. Adds 1 to FolderCount when it appends.
FatFolderEntry* AddFatFolder(EngineContext& ctx, FatFolderEntry entry);
// Lists a deleted folder with nothing below it as an old place (under a key of
// its own from kOldPlaceKeys on): another entry of its cluster is the folder.
void ListFatFolderAsOldPlace(EngineContext& ctx, FatFolderEntry& folder);
// Gives the files and folders listed under the key `fromKey` to the folder of
// `toKey`, after its own: what was read of a folder before its place was known.
void MoveFatChildren(EngineContext& ctx, uint32_t fromKey, uint32_t toKey);
// In Extensive Scan mode hands over to AddTreeFolderUnique; otherwise appends
// (an id may then occur twice). Adds 1 to FolderCount when it appends; null when not.
TreeFolderNode* AddTreeFolder(EngineContext& ctx, TreeFolderNode node);
// Appends unless a folder with the same id is listed; adds 1 to FolderCount when it does.
TreeFolderNode* AddTreeFolderUnique(EngineContext& ctx, TreeFolderNode node);
// Counts nothing; the caller adds 1 to FileCount.
TreeFileNode& AddTreeFile(EngineContext& ctx, TreeFileNode node);
// Adds 1 to NtfsFileCount.
NtfsFileNode& AddNtfsFile(EngineContext& ctx, NtfsFileNode node);
// VolumeNumber starts at 0; adds 1 to CandidateFolderCount.
NtfsFolderNode& AddNtfsFolder(EngineContext& ctx, NtfsFolderNode node);
// The raw append behind AddIndxBlock (which reads and checks the block itself);
// counts nothing, the caller adds 1 to IndxBlockCount.
IndxBlockNode& AppendIndxBlock(EngineContext& ctx, IndxBlockNode block);
// VolumeNumber starts at 0; counts nothing (the caller adds 1 to CandidateFolderCount).
DirClusterCandidate& AddDirClusterCandidate(EngineContext& ctx, DirClusterCandidate candidate);
// Appends to the given list; counts nothing (the caller adds 1 to BootSectorCount).
void AppendSectorNumber(EngineContext& ctx, std::deque<SectorNode>& list, uint32_t sector);
// Appends to the given list; counts nothing (the caller adds 1 to FoundVolumeCount).
FoundVolume& AddFoundVolume(EngineContext& ctx, std::deque<FoundVolume>& list, const FoundVolume& volume);
// Appends to ResultStore.ClusterChain; a chain walk clears the chain first.
void AppendCluster(EngineContext& ctx, uint32_t cluster);
// Appends to the given list; the caller counts runs.
void AppendDataRun(EngineContext& ctx, std::vector<DataRunNode>& list, uint32_t firstCluster, uint32_t length);
// Appends to ResultStore.SelectedSignatures; counts nothing.
SelectedSignature& AppendSelectedSignature(EngineContext& ctx, SelectedSignature signature);
// Appends to ResultStore.CarvedFiles; counts nothing.
CarvedFile& AppendCarvedFile(EngineContext& ctx, CarvedFile file);

// Release routines: empty the lists named and zero the counters named.
// FatFiles, FatFolders, TreeFolders, TreeFiles; FolderCount, FileCount, DirEntriesParsed.
void ReleaseFatAndTreeLists(EngineContext& ctx);
// TreeFolders, TreeFiles; FolderCount, FileCount.
void ReleaseTreeLists(EngineContext& ctx);
// IndxBlocks, DirClusterCandidates, BootSectors, DirEntrySectors, FoundVolumes, NtfsFolders, NtfsFiles;
// CandidateFolderCount, NtfsFileCount, BootSectorCount, FoundVolumeCount, IndxBlockCount.
void ReleaseCandidateLists(EngineContext& ctx);
// CarvedFiles.
void ReleaseCarvedFileList(EngineContext& ctx);
// SelectedSignatures (and their count).
void ReleaseSelectedSignatureList(EngineContext& ctx);

// The temporary preview folder's name inside the user's temporary folder.
inline constexpr char16_t kPreviewFolderName[] = u"ssss";

// Deletes the preview copies the results page made (their paths), then every file
// left in the preview folder, then the folder itself. Does nothing without
// EngineContext.Files.
void DeleteTempPreviewFiles(EngineContext& ctx, std::span<const std::u16string> previewCopies);

// True when something exists at the path (false without EngineContext.Files).
bool FileExists(EngineContext& ctx, const std::u16string& path);

}  // namespace engine
