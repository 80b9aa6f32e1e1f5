#include "extensive/OrphanedDirectoryClusters.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SectorReader.h"
#include "extensive/FoundFatTree.h"
#include "extensive/FoundVolumeStructures.h"
#include "extensive/FolderGrowthOrder.h"
#include "extensive/ScanText.h"
#include "fat/DirectorySeam.h"
#include "fat/FatDirectoryEntry.h"
#include "fat/FatDirectoryReader.h"
#include "fat/LiveDirectoryEntries.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

constexpr uint32_t kMostSectorsPerOrphanRead = 8;
// The untaken clusters ending inside a long name weighed against the names of
// one that goes on it; past these the names tell none of them.
constexpr size_t kMostOrphansWeighed = 32;
// The open folders weighed for a cluster the order may place; past these the
// order tells none of them.
constexpr size_t kMostFoldersWeighed = 1024;

// An orphaned directory cluster and how it begins and ends.
struct Orphan {
  uint32_t Cluster = 0;
  SeamStart Start;
  SeamEnd End;
  std::optional<uint32_t> Subfolders;  // the folder a subfolder entry of it names
  std::optional<FileClusters> FirstFile;  // the file of its first entry
  size_t FirstName = 0;                // its live 8.3 names in OrphanAttachment::live_
  size_t NameCount = 0;
  bool Taken = false;
  uint32_t Owner = 0;  // once taken, the folder or piece it went on
};

// The first clusters of the directory sectors the raw scan found that no walk
// read, in cluster order.
std::vector<uint32_t> UnreadDirectoryClusters(const EngineContext& ctx, const FatLayout& layout,
                                              const DirectoryClusterOwners& owners) {
  std::vector<uint32_t> orphans;
  for (const uint32_t sector : ctx.Results.DirEntrySectors) {
    if (sector < layout.ClusterBase) continue;
    const uint64_t offset = sector - layout.ClusterBase;
    if (offset % layout.SectorsPerCluster != 0) continue;
    const uint64_t cluster = offset / layout.SectorsPerCluster;
    if (cluster > layout.MaxCluster || !IsDataCluster(layout, static_cast<uint32_t>(cluster))) continue;
    if (!owners.WasRead(static_cast<uint32_t>(cluster))) orphans.push_back(static_cast<uint32_t>(cluster));
  }
  std::sort(orphans.begin(), orphans.end());
  orphans.erase(std::unique(orphans.begin(), orphans.end()), orphans.end());
  return orphans;
}

// The clusters of the file of the short entry at `offset`, live or deleted (its
// entry was written when it was, whatever came after): none beside it for an
// empty file or a folder (whose clusters lie apart); nothing for a label, a
// long-name entry, "." or "..".
std::optional<FileClusters> FileOfEntry(std::span<const uint8_t> entries, size_t offset, bool fat32,
                                        uint32_t clusterBytes) {
  const auto entry = DecodeShortEntry(entries, offset, fat32);
  if (!entry || entry->FirstByte == 0 || entry->FirstByte == '.' || entry->Attributes == kAttrLongName) {
    return std::nullopt;
  }
  if ((entry->Attributes & kAttrVolumeLabel) != 0) return std::nullopt;
  if ((entry->Attributes & kAttrDirectory) != 0 || entry->Size == 0) return FileClusters{entry->FirstCluster, 0};
  if (entry->FirstCluster < 2) return std::nullopt;
  const uint32_t count = static_cast<uint32_t>((uint64_t{entry->Size} + clusterBytes - 1) / clusterBytes);
  return FileClusters{entry->FirstCluster, count};
}

// The file of a directory cluster's first short entry, from its first bytes.
std::optional<FileClusters> FirstFileOf(std::span<const uint8_t> entries, bool fat32, uint32_t clusterBytes) {
  for (size_t offset = 0; offset + kDirEntrySize <= entries.size(); offset += kDirEntrySize) {
    if (entries[offset] == 0) return std::nullopt;
    if (entries[offset + 11] == kAttrLongName) continue;
    return FileOfEntry(entries, offset, fat32, clusterBytes);
  }
  return std::nullopt;
}

// The folder whose subfolder an entry of the piece names: the subfolder's ".."
// (its found folder's parent) tells whose entries these are.
std::optional<uint32_t> OwnerBySubfolders(EngineContext& ctx, std::span<const uint8_t> piece) {
  const bool fat32 = ctx.ActiveVolume.FileSystemCode == kFileSystemFat32;
  for (size_t offset = 0; offset + kDirEntrySize <= piece.size(); offset += kDirEntrySize) {
    const auto entry = DecodeShortEntry(piece, offset, fat32);
    if (!entry || entry->FirstByte == 0) break;
    if (entry->Attributes == kAttrLongName || (entry->Attributes & kAttrDirectory) == 0) continue;
    const FatFolderEntry* subfolder = ctx.Results.FindFatFolder(entry->FirstCluster);
    if (subfolder == nullptr || subfolder->FirstCluster == kLostDirKey || subfolder->ParentCluster == kLostDirKey) {
      continue;
    }
    if (subfolder->ParentCluster == 0 || ctx.Results.FindFatFolder(subfolder->ParentCluster) != nullptr) {
      return subfolder->ParentCluster;
    }
  }
  return std::nullopt;
}

class OrphanAttachment {
 public:
  OrphanAttachment(EngineContext& ctx, const FatLayout& layout, DirectoryClusterOwners& owners,
                   const OrphanWalk& walk)
      : ctx_(ctx), layout_(layout), owners_(owners), walk_(walk) {}

  void Run() {
    ReadOrphans();
    // 1. The long names that run across the seams.
    for (const uint32_t folder : owners_.FoldersAwaitingEntries()) {
      if (StopRequested(ctx_)) break;
      FollowLongNames(folder);
    }
    // 2. In cluster order, so that every cluster before it is taken and the open
    // folders are all that can have gone on in it: the folder a subfolder entry
    // of it names, else the one the order the clusters were taken in shows,
    // every other ruled out, else a piece of its own.
    orderTells_ = OrderMayTell();
    liveSubfolders_.insert(live_.Subfolders.begin(), live_.Subfolders.end());
    for (size_t i = 0; i < orphans_.size() && !StopRequested(ctx_); ++i) {
      if (orphans_[i].Taken) continue;
      const uint32_t cluster = orphans_[i].Cluster;
      if (orphans_[i].Subfolders) {
        Take(i, *orphans_[i].Subfolders);
        continue;
      }
      // The clusters still untaken lie past this one, and so were taken after
      // it: none of them can be what it went on.
      std::optional<uint32_t> owner = OwnerByOrder(i);
      if (owner && !IsLostFolder(*owner)) NoteGrownByOrder(*owner);
      if (!owner) {
        pieces_.push_back(cluster);
        pieceKeys_.insert(cluster);
        owner = cluster;
      }
      Take(i, *owner);
    }
    // 3. A piece no folder was shown for when it was weighed may be shown for
    // now: the folders that went on past it since are ruled out.
    if (!StopRequested(ctx_)) PlacePiecesByOrder();
    // 4. Each chain of pieces is a folder of its own below "Lost Dir": nothing
    // showed whose it is.
    for (const uint32_t piece : pieces_) {
      FatFolderEntry folder;
      folder.Name = u"Dir" + DecimalText(piece);
      folder.FirstCluster = piece;
      folder.ParentCluster = kLostDirKey;
      AddFatFolder(ctx_, std::move(folder));
    }
  }

 private:
  void ReadOrphans() {
    const uint32_t pieceSectors = std::min(layout_.SectorsPerCluster, kMostSectorsPerOrphanRead);
    std::vector<uint8_t> piece(size_t{pieceSectors} * kSectorSize);
    std::array<uint8_t, kSectorSize> last{};
    for (const uint32_t cluster : UnreadDirectoryClusters(ctx_, layout_, owners_)) {
      if (StopRequested(ctx_)) return;
      const uint64_t sector = ClusterFirstSector(layout_, cluster);
      // Another found volume's root or folder, read in this volume's clusters.
      if (OtherFoundVolumeStructureAt(ctx_, sector)) continue;
      ReadSectors(ctx_, sector, pieceSectors, piece);
      // The raw scan judged one sector; a cluster that does not hold entries
      // throughout is file data, and must neither become a folder nor close one.
      if (!LooksLikeDirectoryEntries(piece.data(), piece.size())) continue;
      Orphan orphan;
      orphan.Cluster = cluster;
      orphan.Start = StartOfDirectoryCluster(std::span<const uint8_t>(piece).first(kSectorSize));
      if (layout_.SectorsPerCluster > pieceSectors) {
        ReadSectors(ctx_, sector + layout_.SectorsPerCluster - 1, 1, std::span<uint8_t>(last));
      } else {
        std::copy_n(piece.end() - kSectorSize, kSectorSize, last.begin());
      }
      orphan.End = EndOfDirectoryCluster(last);
      orphan.FirstFile = FirstFileOf(piece, layout_.Is32, ClusterBytes());
      lastFiles_.emplace(cluster, LastFileOf(last));
      if (const std::optional<uint32_t> key = SetKeyOf(orphan.End)) untakenAwaiting_[*key].insert(orphans_.size());
      orphan.Subfolders = OwnerBySubfolders(ctx_, piece);
      NoteDeletedSubfolders(piece);
      orphan.FirstName = live_.Names.size();
      AppendLiveEntries(piece, layout_.Is32, live_);
      orphan.NameCount = live_.Names.size() - orphan.FirstName;
      if (const std::optional<uint32_t> key = SetKeyOf(orphan.Start)) untakenBySet_[*key].insert(orphans_.size());
      orphans_.push_back(orphan);
    }
  }

  // The first clusters the deleted subfolder entries of a piece give.
  void NoteDeletedSubfolders(std::span<const uint8_t> piece) {
    for (size_t offset = 0; offset + kDirEntrySize <= piece.size(); offset += kDirEntrySize) {
      const auto entry = DecodeShortEntry(piece, offset, layout_.Is32);
      if (!entry || entry->FirstByte == 0) return;
      if (entry->Deleted && entry->Attributes != kAttrLongName && (entry->Attributes & kAttrDirectory) != 0) {
        deletedSubfolders_.insert(entry->FirstCluster);
      }
    }
  }

  // A folder deleted before the format: its entry says so, or its only entries
  // read, in clusters no walk reached yet, are deleted ones.
  bool DeletedFolder(uint32_t key) const {
    if (key == 0 || IsLostFolder(key)) return false;
    const FatFolderEntry* folder = ctx_.Results.FindFatFolder(key);
    if (folder == nullptr) return false;
    if (folder->Deleted != 0) return true;
    return deletedSubfolders_.contains(key) && !owners_.NamesLiveSubfolder(key) && !liveSubfolders_.contains(key);
  }

  std::span<const ShortName> NamesOf(size_t i) const {
    return std::span<const ShortName>(live_.Names).subspan(orphans_[i].FirstName, orphans_[i].NameCount);
  }

  void Take(size_t i, uint32_t owner) {
    Walk(i, owner);
    FollowLongNames(owner);
  }

  // While the folder's last cluster ends inside a long name, the one untaken
  // cluster after it that completes the name goes on it, when no other open
  // folder before that cluster ends inside the same name.
  void FollowLongNames(uint32_t folder) {
    for (;;) {
      const std::optional<SeamEnd> end = owners_.EndOf(folder);
      if (!end || end->What != SeamEnd::Kind::AwaitsEntries) return;
      const std::optional<size_t> next = OnlyUntakenCompleting(*end, owners_.LastDirectoryCluster(folder));
      if (!next || owners_.OnlyFolderAwaiting(orphans_[*next].Cluster, orphans_[*next].Start) != folder ||
          (IsLostFolder(folder) && !LostFolderMayTake(*next))) {
        return;
      }
      Walk(*next, folder);
    }
  }

  bool IsLostFolder(uint32_t folder) const { return pieceKeys_.contains(folder); }

  uint32_t ClusterBytes() const { return layout_.SectorsPerCluster * static_cast<uint32_t>(kSectorSize); }

  // The file of the last whole entry of a full directory cluster, from its last
  // sector: a long name whose set goes on past the cluster is the next file's.
  std::optional<FileClusters> LastFileOf(std::span<const uint8_t> lastSector) const {
    for (size_t offset = kSectorSize; offset >= kDirEntrySize; offset -= kDirEntrySize) {
      if (lastSector[offset - kDirEntrySize + 11] == kAttrLongName) continue;
      return FileOfEntry(lastSector, offset - kDirEntrySize, layout_.Is32, ClusterBytes());
    }
    return std::nullopt;
  }

  // The file of the last whole entry of the directory cluster `cluster`, read once.
  std::optional<FileClusters> LastFileOfCluster(uint32_t cluster) {
    if (const auto known = lastFiles_.find(cluster); known != lastFiles_.end()) return known->second;
    std::optional<FileClusters> file;
    if (IsDataCluster(layout_, cluster)) {
      std::array<uint8_t, kSectorSize> last{};
      ReadSectors(ctx_, ClusterFirstSector(layout_, cluster) + layout_.SectorsPerCluster - 1, 1,
                  std::span<uint8_t>(last));
      file = LastFileOf(last);
    }
    lastFiles_.emplace(cluster, file);
    return file;
  }

  // The files listed so far by their first clusters, for those written between
  // a folder's last file and a cluster weighed.
  void IndexFilesListed() {
    const RecordList<FatFileEntry>& files = ctx_.Results.FatFiles;
    for (; filesIndexed_ < files.size(); ++filesIndexed_) {
      const FatFileEntry& file = files[filesIndexed_];
      if (file.Size == 0 || file.FirstCluster < 2) continue;
      const uint32_t count = static_cast<uint32_t>((uint64_t{file.Size} + ClusterBytes() - 1) / ClusterBytes());
      // Two entries naming one cluster tell no one file there.
      const auto [at, added] = filesByCluster_.try_emplace(file.FirstCluster, ListedFile{{file.FirstCluster, count},
                                                                                         file.ParentCluster});
      if (!added) at->second.Folder = kLostDirKey;
    }
  }

  // The file a folder that ended (its end mark read) lists at `cluster`.
  std::optional<FileClusters> ClosedFolderFileAt(uint32_t cluster) const {
    const auto found = filesByCluster_.find(cluster);
    if (found == filesByCluster_.end() || found->second.Folder == kLostDirKey) return std::nullopt;
    if (owners_.EndOf(found->second.Folder).has_value() || !owners_.WasWalked(found->second.Folder)) {
      return std::nullopt;
    }
    return found->second.File;
  }

  // The order tells among the folders read only: not while a live folder is
  // listed or named by a live entry of which nothing could be read, as it may
  // be the one that went on.
  bool OrderMayTell() const {
    if (!owners_.EverySubfolderRead()) return false;
    for (const uint32_t key : owners_.FoldersReadNothing()) {
      if (key == kLostDirKey || key >= kOldPlaceKeys || IsLostFolder(key)) continue;
      const FatFolderEntry* folder = ctx_.Results.FindFatFolder(key);
      if (folder == nullptr ? key == 0 : folder->Deleted == 0) return false;
    }
    return true;
  }

  // The open folder or piece the order the clusters were taken in shows the
  // orphan `i` went on, every other open one ruled out (extensive/FolderGrowthOrder.h).
  std::optional<uint32_t> OwnerByOrder(size_t i, std::optional<uint32_t> ownPiece = std::nullopt) {
    const Orphan& orphan = orphans_[i];
    if (!orderTells_ || !orphan.FirstFile) return std::nullopt;
    const std::vector<uint32_t> open = owners_.OpenFolders();
    if (open.size() > kMostFoldersWeighed) return std::nullopt;
    const std::span<const ShortName> names = NamesOf(i);
    std::vector<GrowthCandidate> candidates;
    for (const uint32_t key : open) {
      if (key == ownPiece) continue;
      GrowthCandidate candidate;
      candidate.Key = key;
      candidate.LastCluster = owners_.LastDirectoryCluster(key);
      candidate.SeamBreaks = FitOfSeam(*owners_.EndOf(key), orphan.Start) == SeamFit::Breaks;
      // What costs more is weighed only where nothing cheaper ruled it out.
      if (candidate.SeamBreaks || candidate.LastCluster > orphan.Cluster) {
        candidates.push_back(candidate);
        continue;
      }
      const ShortNameSet* held = owners_.NamesOf(key);
      candidate.SharesAName = held != nullptr && std::any_of(names.begin(), names.end(), [&](const ShortName& name) {
                                return held->contains(name);
                              });
      candidate.DeletedBeforeIt = !names.empty() && DeletedFolder(key);
      if (!candidate.SharesAName && !candidate.DeletedBeforeIt &&
          candidate.LastCluster < orphan.Cluster) {
        candidate.LastFile = LastFileOfCluster(candidate.LastCluster);
      }
      candidates.push_back(candidate);
    }
    IndexFilesListed();
    return FolderGrownInto(orphan.Cluster, orphan.FirstFile, candidates,
                           [this](uint32_t cluster) { return ClosedFolderFileAt(cluster); });
  }

  // Each piece, in cluster order, that the order now shows the folder or piece
  // of, goes on it: what was read of it is that one's.
  void PlacePiecesByOrder() {
    std::unordered_map<uint32_t, size_t> headOf;
    for (size_t i = 0; i < orphans_.size(); ++i) {
      if (pieceKeys_.contains(orphans_[i].Cluster)) headOf.emplace(orphans_[i].Cluster, i);
    }
    std::vector<uint32_t> left;
    for (const uint32_t piece : pieces_) {
      const std::optional<uint32_t> owner = OwnerByOrder(headOf.at(piece), piece);
      if (!owner) {
        left.push_back(piece);
        continue;
      }
      MoveFatChildren(ctx_, piece, *owner);
      owners_.Merge(piece, *owner);
      pieceKeys_.erase(piece);
      if (!IsLostFolder(*owner)) NoteGrownByOrder(*owner);
    }
    pieces_ = std::move(left);
  }

  // A found folder a later cluster went on by the order alone, for the report.
  void NoteGrownByOrder(uint32_t folder) {
    std::vector<uint32_t>& grown = ctx_.Results.FatFoldersGrownByOrder;
    if (std::find(grown.begin(), grown.end(), folder) == grown.end()) grown.push_back(folder);
  }

  // A folder of its own below "Lost Dir" is a piece of a folder whose place in
  // its chain is not known: it may have grown after any cluster, so where it lies
  // tells nothing. It takes the orphan `i` that goes on its last long name only
  // where no other untaken cluster, wherever it lies, ends inside the same name
  // and holds none of the orphan's live 8.3 names (one that holds one is of
  // another folder).
  bool LostFolderMayTake(size_t i) const {
    const std::optional<uint32_t> key = SetKeyOf(orphans_[i].Start);
    if (!key) return true;
    const auto ending = untakenAwaiting_.find(*key);
    if (ending == untakenAwaiting_.end()) return true;
    const std::span<const ShortName> names = NamesOf(i);
    const ShortNameSet own(names.begin(), names.end());
    size_t weighed = 0;
    for (const size_t other : ending->second) {
      if (other == i) continue;
      if (++weighed > kMostOrphansWeighed) return false;
      const std::span<const ShortName> others = NamesOf(other);
      if (std::none_of(others.begin(), others.end(), [&](const ShortName& name) { return own.contains(name); })) {
        return false;
      }
    }
    return true;
  }

  // The one untaken orphan after `cluster` that completes the long name `end`
  // awaits; nothing when none or more than one.
  std::optional<size_t> OnlyUntakenCompleting(const SeamEnd& end, uint32_t cluster) const {
    const std::optional<uint32_t> key = SetKeyOf(end);
    const auto set = key ? untakenBySet_.find(*key) : untakenBySet_.end();
    if (set == untakenBySet_.end()) return std::nullopt;
    const auto after = std::upper_bound(orphans_.begin(), orphans_.end(), cluster,
                                        [](uint32_t value, const Orphan& orphan) { return value < orphan.Cluster; });
    const auto first = set->second.lower_bound(static_cast<size_t>(after - orphans_.begin()));
    if (first == set->second.end() || std::next(first) != set->second.end()) return std::nullopt;
    return *first;
  }

  void MarkTaken(size_t i, uint32_t owner) {
    orphans_[i].Taken = true;
    orphans_[i].Owner = owner;
    if (const std::optional<uint32_t> key = SetKeyOf(orphans_[i].Start)) untakenBySet_[*key].erase(i);
    if (const std::optional<uint32_t> key = SetKeyOf(orphans_[i].End)) untakenAwaiting_[*key].erase(i);
  }

  void Walk(size_t i, uint32_t owner) {
    MarkTaken(i, owner);
    const Orphan& orphan = orphans_[i];
    const FatFolderEntry* folder =
        owner == 0 || IsLostFolder(owner) ? nullptr : ctx_.Results.FindFatFolder(owner);
    const bool deleted = folder != nullptr && folder->Deleted != 0;
    // The sector before lends its long names where the cluster goes on the
    // folder's last one; a cluster a subfolder places in a folder whose last
    // cluster it does not fit on lies elsewhere in its chain.
    uint64_t sectorBefore = 0;
    const std::optional<SeamEnd> end = owners_.EndOf(owner);
    if (owner != orphan.Cluster && end && FitOfSeam(*end, orphan.Start) != SeamFit::Breaks) {
      const uint32_t before = owners_.LastDirectoryCluster(owner);
      if (IsDataCluster(layout_, before)) sectorBefore = ClusterFirstSector(layout_, before + 1) - 1;
    }
    walk_(orphan.Cluster, owner, deleted, sectorBefore);
    // A walk may read on into the orphans after it.
    for (size_t next = i + 1; next < orphans_.size() && owners_.WasRead(orphans_[next].Cluster); ++next) {
      if (!orphans_[next].Taken) MarkTaken(next, owner);
    }
  }

  EngineContext& ctx_;
  const FatLayout& layout_;
  DirectoryClusterOwners& owners_;
  const OrphanWalk& walk_;
  std::vector<Orphan> orphans_;  // in cluster order
  LiveDirectoryEntries live_;  // the orphans' live 8.3 names, each orphan's in a run
  // The pieces: clusters no folder was shown to own, each with the clusters that
  // go on it, by the first one's number, in cluster order.
  std::vector<uint32_t> pieces_;
  std::unordered_set<uint32_t> pieceKeys_;
  // The file of each directory cluster's last whole entry read so far, by cluster.
  std::unordered_map<uint32_t, std::optional<FileClusters>> lastFiles_;
  // The files listed so far by their first clusters, with their folders
  // (kLostDirKey where two entries name the cluster).
  struct ListedFile {
    FileClusters File;
    uint32_t Folder = 0;
  };
  std::unordered_map<uint32_t, ListedFile> filesByCluster_;
  size_t filesIndexed_ = 0;
  bool orderTells_ = false;
  // The first clusters the deleted and the live subfolder entries of the orphans give.
  std::unordered_set<uint32_t> deletedSubfolders_;
  std::unordered_set<uint32_t> liveSubfolders_;
  // The untaken orphans that go on each long name's set, by their place in orphans_.
  std::unordered_map<uint32_t, std::set<size_t>> untakenBySet_;
  // The untaken orphans that end inside each long name's set, by their place in orphans_.
  std::unordered_map<uint32_t, std::set<size_t>> untakenAwaiting_;
};

}  // namespace

void AttachOrphanedDirectoryClusters(EngineContext& ctx, const FatLayout& layout, DirectoryClusterOwners& owners,
                                     const OrphanWalk& walk) {
  OrphanAttachment(ctx, layout, owners, walk).Run();
}

}  // namespace engine
