#include "extensive/FoundFatTree.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "SectorReader.h"
#include "extensive/DirectoryClusterOwners.h"
#include "extensive/DirectoryPiece.h"
#include "extensive/OrphanedDirectoryClusters.h"
#include "extensive/ProgressReporter.h"
#include "extensive/ScanText.h"
#include "fat/DirectorySeam.h"
#include "fat/FatBootSector.h"
#include "fat/FatDirectoryEntry.h"
#include "fat/FatDirectoryParser.h"
#include "fat/FatDirectoryReader.h"
#include "fat/FatGeometry.h"
#include "fat/FatRootRegion.h"
#include "fat/FatTable.h"
#include "fat/LiveDirectoryEntries.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

constexpr uint32_t kMaxPieceSectors = 8;
// A folder holds at most 65,536 entries of 32 bytes: no legal chain is longer.
constexpr uint64_t kLargestDirectoryBytes = uint64_t{65536} * 32;
constexpr uint64_t kFat16FatSearchSpan = 550;
constexpr uint64_t kFat32FatSearchSpan = 30000;
constexpr uint64_t kFirstSearchSector = 63;
// FAT starts looked at before the cluster base: two per format that left some.
constexpr size_t kMostFatStartsSearched = 64;
constexpr uint64_t kMostFat16RootSectors = 4096;  // 65,535 entries

FatFolderEntry FolderRecord(std::u16string name, uint32_t firstCluster, uint32_t parentCluster) {
  FatFolderEntry folder;
  folder.Name = std::move(name);
  folder.FirstCluster = firstCluster;
  folder.ParentCluster = parentCluster;
  return folder;
}

uint32_t DirectoryClusterLimit(const FatLayout& layout) {
  const uint64_t clusterBytes = uint64_t{layout.SectorsPerCluster} * kSectorSize;
  return static_cast<uint32_t>(kLargestDirectoryBytes / std::max<uint64_t>(clusterBytes, 1) + 1);
}

// The clusters of a directory: its chain when the FAT's place is known, else
// (a volume found without its FAT) its first cluster alone. `broken` when the FAT
// gives no end: a format zeroed the FATs, and the folder goes on after them.
std::vector<uint32_t> DirectoryClusters(EngineContext& ctx, const FatLayout& layout, uint32_t firstCluster,
                                        bool& broken) {
  broken = true;
  if (!IsDataCluster(layout, firstCluster)) return {};
  if (layout.Fat1Start == 0) return {firstCluster};
  ChainEnd ended = ChainEnd::Broken;
  std::vector<uint32_t> chain = BuildClusterChain(ctx, layout, firstCluster, DirectoryClusterLimit(layout), &ended);
  broken = ended == ChainEnd::Broken;
  return chain;
}

// What a walk of a directory's clusters read.
struct DirectoryWalk {
  std::vector<uint32_t> Clusters;  // read as the directory's
  bool ReachedEnd = false;         // its end mark was read
  SeamEnd End;                     // how the last cluster read ends
  LiveDirectoryEntries Live;       // what the live entries of the clusters read hold
  // Its end mark follows its "." and ".." at once: it never held an entry, as a
  // deleted entry keeps its place and a reused one is no end mark.
  bool HoldsNothing = false;
};

// A long name's 20 entries and its short entry take at most two sectors before
// the one that ends them.
constexpr uint32_t kLendingSectors = 2;

// How the cluster whose first piece is `piece` meets `before`, the sector before
// it in one directory (none: nothing tells).
SeamFit SeamAfter(std::span<const uint8_t> before, std::span<const uint8_t> piece) {
  if (before.empty()) return SeamFit::Fits;
  return FitOfSeam(EndOfDirectoryCluster(before), StartOfDirectoryCluster(piece.first(kSectorSize)));
}

// Reads the clusters piece by piece and parses them. With `mustBeDirectory` the
// first piece is parsed only when it begins with "." and "..", from entry 2. The
// clusters from `trusted` on are guessed ones: each piece of them must still hold
// directory entries, none may begin another folder ("." entry), and each must
// fit on the one before at their seam (a long name the one before ends with goes
// on in it; it goes on no long name the one before does not end with). Nothing
// past the clusters given is read: that the next cluster holds entries that fit
// tells nothing of whose they are, as folders written in turn grow into each
// other's neighbours (extensive/OrphanedDirectoryClusters.h joins them). The
// sectors `sectorsBefore` (the last ones of the directory before the first
// cluster, in order) lend their long names.
DirectoryWalk ParseDirectoryClusters(EngineContext& ctx, const FatLayout& layout, const std::vector<uint32_t>& clusters,
                                     size_t trusted, uint32_t parentCluster, bool deleted, bool mustBeDirectory,
                                     std::span<const uint64_t> sectorsBefore) {
  DirectoryWalk walk;
  const uint32_t pieceSectors = std::min(layout.SectorsPerCluster, kMaxPieceSectors);
  // The sectors before the piece, then the piece: a long name may begin in the
  // sectors before and end in the piece.
  std::vector<uint8_t> joined(size_t{kLendingSectors + pieceSectors} * kSectorSize);
  const std::span<uint8_t> piece = std::span<uint8_t>(joined).subspan(kLendingSectors * kSectorSize);
  uint32_t lent = 0;  // sectors before the piece that lend
  for (const uint64_t sector : sectorsBefore.last(std::min<size_t>(sectorsBefore.size(), kLendingSectors))) {
    std::copy_n(joined.begin() + kSectorSize, kSectorSize, joined.begin());
    ReadSectors(ctx, sector, 1, std::span<uint8_t>(joined).subspan(kSectorSize, kSectorSize));
    ++lent;
  }
  bool firstPiece = true;
  for (size_t i = 0; i < clusters.size(); ++i) {
    const uint32_t cluster = clusters[i];
    const bool guessed = i >= trusted;
    for (uint32_t offset = 0; offset < layout.SectorsPerCluster; offset += pieceSectors) {
      if (walk.ReachedEnd || StopRequested(ctx)) return walk;
      const uint64_t sector = ClusterFirstSector(layout, cluster) + offset;
      ReadSectors(ctx, sector, pieceSectors, piece);
      if (firstPiece && mustBeDirectory && !IsDirectoryStart(std::span<const uint8_t>(piece))) return walk;
      if (firstPiece && mustBeDirectory) walk.HoldsNothing = piece[2 * kDirEntrySize] == 0;
      const std::span<const uint8_t> before =
          lent == 0 ? std::span<const uint8_t>() : std::span<const uint8_t>(joined).subspan(kSectorSize, kSectorSize);
      const bool seamHolds =
          offset != 0 || (!StartsDirectory(piece.data()) && SeamAfter(before, piece) != SeamFit::Breaks);
      if (guessed && (!LooksLikeDirectoryEntries(piece.data(), piece.size()) || !seamHolds)) return walk;
      if (offset == 0) walk.Clusters.push_back(cluster);
      AppendLiveEntries(piece, layout.Is32, walk.Live);
      DirectoryPieceRequest request;
      request.ParentCluster = parentCluster;
      request.InheritedDeleted = deleted;
      if (firstPiece && mustBeDirectory) lent = 0;
      // The sectors before only lend their long names.
      request.FirstSector = sector - lent;
      request.SectorCount = pieceSectors + lent;
      request.FirstEntry = lent * (kSectorSize / kDirEntrySize) + (firstPiece && mustBeDirectory ? 2 : 0);
      ParseDirectoryPiece(ctx, std::span<const uint8_t>(joined).subspan((kLendingSectors - lent) * kSectorSize),
                          request, walk.ReachedEnd);
      // The last sectors read lend to the next piece.
      lent = std::min(lent + pieceSectors, kLendingSectors);
      std::copy(joined.end() - static_cast<std::ptrdiff_t>(lent * kSectorSize), joined.end(),
                joined.begin() + static_cast<std::ptrdiff_t>((kLendingSectors - lent) * kSectorSize));
      firstPiece = false;
      walk.End = EndOfDirectoryCluster(std::span<const uint8_t>(joined).subspan(kSectorSize, kSectorSize));
    }
  }
  return walk;
}

// Walks a directory and notes in `owners` what it read and whether it still
// misses clusters (its chain broke and no end mark was read); true when it holds
// nothing but its "." and "..".
bool WalkDirectory(EngineContext& ctx, const FatLayout& layout, DirectoryClusterOwners& owners,
                   std::vector<uint32_t> clusters, size_t trusted, uint32_t folderKey, bool deleted,
                   bool mustBeDirectory, bool broken, std::span<const uint64_t> sectorsBefore = {}) {
  const DirectoryWalk walk =
      ParseDirectoryClusters(ctx, layout, clusters, trusted, folderKey, deleted, mustBeDirectory, sectorsBefore);
  // A chain that ended where the FAT says, or an end mark read, closes the folder.
  const SeamEnd end = broken && !walk.ReachedEnd ? walk.End : SeamEnd{};
  owners.NoteWalk(folderKey, walk.Clusters, end, walk.Live);
  // A chain today's FAT holds whole is a folder of today's file system.
  if (!broken) owners.NoteTodaysFolderClusters(walk.Live.FolderClusters);
  return walk.HoldsNothing;
}

void ParseFat16Root(EngineContext& ctx) {
  // A volume found without its boot sector has no root size of its own.
  const std::optional<RootSectors> root = FoundVolumeRoot(ctx.ActiveVolume);
  if (!root) return;
  const FatDirectoryBytes bytes = ReadFatRootRegion(ctx, root->First, root->Count);
  DirectoryPieceRequest request;
  request.FirstSector = root->First;
  request.SectorCount = static_cast<uint32_t>(bytes.Bytes.size() / kSectorSize);
  bool reachedEnd = false;
  ParseDirectoryPiece(ctx, bytes.Bytes, request, reachedEnd);
}

}  // namespace

void BuildFoundFatTree(EngineContext& ctx) {
  ResultStore& results = ctx.Results;
  ProgressReporter progress(ctx, Panel::FileSystem);
  progress.Reset(0);
  ctx.Host->SetStatusText(Panel::FileSystem, kFatStep1Text);
  ReleaseFatAndTreeLists(ctx);
  for (const DirClusterCandidate& candidate : results.DirClusterCandidates) {
    if (candidate.VolumeNumber != ctx.ActiveVolumeNumber) continue;
    FatFolderEntry folder = FolderRecord(u"Dir" + DecimalText(candidate.OwnCluster), candidate.OwnCluster,
                                         candidate.ParentCluster);
    folder.WriteDate = candidate.Date1;
    folder.AccessDate = candidate.Date2;
    AddFatFolder(ctx, std::move(folder));
    progress.Show(static_cast<uint64_t>(results.FolderCount), results.CandidateFolderCount);
  }

  AddLostFatParents(ctx);
  if (ctx.ActiveVolume.Fat1Start == 0) FindFatCopies(ctx);
  ctx.Host->SetStatusText(Panel::FileSystem, kFatStep4Text);
  ParseFoundFatDirectories(ctx);

  const TreeItem root = ctx.Host->ResultTreeInsertItem(u"Root", kTreeRootLevel);
  ctx.Host->SetStatusText(Panel::FileSystem, kFatStep5Text);
  ctx.ScanControl.StopOrDone.store(0);
  ctx.Host->SetButton(PageButton::FileSystemStop, ButtonAction::Disable);
  ctx.Host->SetButton(PageButton::FileSystemStop, ButtonAction::Hide);
  ctx.Host->ResultTreeAddFatFolders(root, 0);
  ctx.Host->ResultTreeExpand(root);
  ctx.Host->ListSetReportView();
  ctx.ScanControl.StopOrDone.store(1);
  ctx.ScanControl.Running.store(0);
}

void AddLostFatParents(EngineContext& ctx) {
  ctx.Host->SetStatusText(Panel::FileSystem, kFatStep2Text);
  ctx.Host->SetProgressPos(Panel::FileSystem, 0);
  AddFatFolder(ctx, FolderRecord(kLostDirName, kLostDirKey, 0));
  RecordList<FatFolderEntry>& folders = ctx.Results.FatFolders;
  // The list grows while it is walked: the parents added are walked too.
  for (size_t i = 0; i < folders.size() && !StopRequested(ctx); ++i) {
    const uint32_t parent = folders[i].ParentCluster;
    if (parent == 0 || ctx.Results.FindFatFolder(parent) != nullptr) continue;
    AddFatFolder(ctx, FolderRecord(u"Dir" + DecimalText(parent), parent, kLostDirKey));
  }
}

std::optional<uint64_t> FatCopySearchStart(uint16_t fileSystemCode, uint32_t clusterBase) {
  const uint64_t span = fileSystemCode == kFileSystemFat32 ? kFat32FatSearchSpan : kFat16FatSearchSpan;
  uint64_t start = clusterBase > span ? clusterBase - span : 0;
  if (start == 0) start = kFirstSearchSector;
  if (start >= clusterBase) return std::nullopt;
  return start;
}

void FindFatCopies(EngineContext& ctx) {
  VolumeParameters& volume = ctx.ActiveVolume;
  ctx.Host->SetStatusText(Panel::FileSystem, kFatStep3Text);
  ProgressReporter progress(ctx, Panel::FileSystem);
  progress.Reset(0);
  const auto start = FatCopySearchStart(volume.FileSystemCode, volume.ClusterBase);
  if (!start) return;

  // Read in runs for speed; each sector is still tested on its own, in order.
  constexpr uint32_t kRun = 64;
  std::vector<uint8_t> run(size_t{kRun} * kSectorSize);
  std::vector<uint64_t> copies;
  for (uint64_t first = *start; first < volume.ClusterBase && copies.size() < kMostFatStartsSearched; first += kRun) {
    if (StopRequested(ctx)) return;
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(kRun, volume.ClusterBase - first));
    ReadSectors(ctx, first, count, std::span<uint8_t>(run).first(size_t{count} * kSectorSize));
    for (uint32_t i = 0; i < count && copies.size() < kMostFatStartsSearched; ++i) {
      const uint8_t* bytes = run.data() + size_t{i} * kSectorSize;
      if (bytes[0] == 0xF8 && bytes[1] == 0xFF && bytes[2] == 0xFF) copies.push_back(first + i);
      progress.Show(first + i, volume.ClusterBase);
    }
  }
  // The FATs must be this volume's own: a later format's, or another volume's,
  // read as its FAT would give its files other clusters. FAT32's second FAT ends
  // where the data area begins; FAT16's root region lies between them.
  const uint64_t dataStart = uint64_t{volume.ClusterBase} + 2ULL * volume.SectorsPerCluster;
  std::optional<std::pair<uint64_t, uint64_t>> pair;
  if (volume.FileSystemCode == kFileSystemFat32) {
    for (size_t j = 1; j < copies.size() && !pair; ++j) {
      for (size_t i = 0; i < j && !pair; ++i) {
        if (copies[j] + (copies[j] - copies[i]) == dataStart) pair.emplace(copies[i], copies[j]);
      }
    }
  } else if (copies.size() >= 2) {
    const uint64_t rootStart = copies[1] + (copies[1] - copies[0]);
    if (rootStart < dataStart && dataStart - rootStart <= kMostFat16RootSectors) pair.emplace(copies[0], copies[1]);
  }
  if (!pair) return;
  volume.Fat1Start = static_cast<uint32_t>(pair->first);
  volume.Fat2Start = static_cast<uint32_t>(pair->second);
  volume.SectorsPerFat = volume.Fat2Start - volume.Fat1Start;
  if (volume.FileSystemCode == kFileSystemFat16) volume.RootDirStart = volume.Fat2Start + volume.SectorsPerFat;
}

void ParseFoundFatDirectories(EngineContext& ctx) {
  const auto layout = CurrentFatLayout(ctx);
  if (!layout) return;
  DirectoryClusterOwners owners;
  if (!layout->Is32) {
    ParseFat16Root(ctx);
  } else {
    const uint32_t rootCluster = ctx.ActiveVolume.RootDirStart != 0 ? ctx.ActiveVolume.RootDirStart : 2;
    bool broken = false;
    std::vector<uint32_t> clusters = DirectoryClusters(ctx, *layout, rootCluster, broken);
    // Found without its boot sector, the volume's root is only where roots
    // usually begin; a later format may have written its FAT there: each piece
    // must hold entries.
    const size_t trusted = ctx.ActiveVolume.EndSector != 0 ? clusters.size() : 0;
    WalkDirectory(ctx, *layout, owners, std::move(clusters), trusted, 0, false, false, broken);
  }

  ProgressReporter progress(ctx, Panel::FileSystem);
  RecordList<FatFolderEntry>& folders = ctx.Results.FatFolders;
  std::vector<uint32_t> holdNothing;
  for (size_t i = 0; i < folders.size() && !StopRequested(ctx); ++i) {
    const uint32_t firstCluster = folders[i].FirstCluster;
    const bool deleted = folders[i].Deleted != 0;
    bool broken = false;
    std::vector<uint32_t> clusters = DirectoryClusters(ctx, *layout, firstCluster, broken);
    const size_t trusted = clusters.size();
    if (WalkDirectory(ctx, *layout, owners, std::move(clusters), trusted, firstCluster, deleted, true, broken))
      holdNothing.push_back(firstCluster);
    progress.Show(i + 1, ctx.Results.FolderCount);
  }
  // A folder whose ".." names a folder that never held an entry is not that
  // folder's: its entry would still be there, deleted or not. After a format a new
  // folder (an empty one a phone makes first) can take the cluster of an old
  // folder's parent; the old folder goes to "Lost Dir" rather than into the new one.
  for (const uint32_t empty : holdNothing) MoveFatChildren(ctx, empty, kLostDirKey);
  AttachOrphanedDirectoryClusters(
      ctx, *layout, owners,
      [&](uint32_t cluster, uint32_t folderKey, bool deleted, std::span<const uint64_t> sectorsBefore) {
        WalkDirectory(ctx, *layout, owners, {cluster}, 0, folderKey, deleted, false, true, sectorsBefore);
      });
}

}  // namespace engine
