#include "extensive/FatVolumeAnalysis.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "LeBytes.h"
#include "SectorReader.h"
#include "extensive/ClusterBaseIndex.h"
#include "extensive/FatCopyVolumes.h"
#include "extensive/FolderClusterSpacing.h"
#include "extensive/ProgressReporter.h"
#include "extensive/RawScanBatches.h"
#include "extensive/ScanText.h"
#include "fat/FatBootSector.h"
#include "fat/FatDirectoryParser.h"
#include "fat/FatDirectoryReader.h"
#include "fat/FatRootRegion.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

// On a whole disk the first track holds the partition table, never a volume's data.
constexpr uint64_t kFirstDataSectorOfDisk = 63;
constexpr size_t kMediaByteOffset = 21;
// First-level folders tried against the roots before them, and the sectors of a
// root read for their names: a bound on what a disk of lookalikes costs.
constexpr size_t kMostFoldersTriedAsRootChildren = 4096;
constexpr uint32_t kRootSectorsRead = 64;
// The sectors of a lone folder read for its entries: a cluster of 4 KiB, or the
// sectors before one that holds no entries.
constexpr uint32_t kLoneFolderSectorsRead = 8;

class FatVolumeAnalysis {
 public:
  explicit FatVolumeAnalysis(EngineContext& ctx)
      : ctx_(ctx), results_(ctx.Results), candidates_(ctx.Results.DirClusterCandidates),
        index_(Members(ctx.Results.DirClusterCandidates), kFatClusterSizes), progress_(ctx, Panel::Scan) {}

  void Run() {
    ctx_.Host->SetStatusText(Panel::Scan, kAnalyzingText);
    root_ = ctx_.Host->PartitionTreeInsertRoot(kFileSystemRootText);
    results_.AnalysisProgress = 0;
    const uint64_t lowestBase = ctx_.SourceDevice.SourceKind == kSourceLogicalDrive ? 0 : kFirstDataSectorOfDisk;
    for (const SectorNode& boot : results_.BootSectors) {
      std::array<uint8_t, kSectorSize> sector{};
      ReadSectors(ctx_, boot.Sector, 1, sector);
      if (IsBackupOfEarlierBootSector(sector, boot.Sector)) continue;
      if (auto volume = FatVolumeFromBootSector(sector, boot.Sector, lowestBase)) {
        ClaimForBootSector(*volume, sector[kMediaByteOffset]);
      }
    }
    if (ctx_.SourceSelection.FileSystemCode == kFileSystemFat32) {
      ClaimForFats();
      ClaimForRootsNamingFolders();
    }
    FinishFatCandidates();
    ReturnDeferredStarts();
    ClaimForLoneFolders();
    SettleStartsFittingTwoVolumes();
    ctx_.ScanControl.AnalysisPart2Done.store(1);
    ctx_.ScanControl.AnalysisPart1Done.store(1);
  }

 private:
  static std::vector<ClusterBaseIndex::Member> Members(const std::deque<DirClusterCandidate>& candidates) {
    std::vector<ClusterBaseIndex::Member> members;
    members.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
      members.push_back({candidates[i].Sector, candidates[i].OwnCluster, static_cast<uint32_t>(i)});
    }
    return members;
  }

  uint16_t NextVolumeNumber() const { return static_cast<uint16_t>(results_.FoundVolumeCount + 1); }

  void CountClaim(DirClusterCandidate& candidate) {
    candidate.VolumeNumber = NextVolumeNumber();
    results_.AnalysisProgress += 1;
    progress_.Show(static_cast<uint64_t>(results_.AnalysisProgress), results_.CandidateFolderCount);
  }

  void AddVolume(FoundVolume volume) {
    const char16_t* label = volume.FileSystemCode == kFileSystemFat32 ? u"FAT32 @" : u"FAT16 @";
    volume.TreeItem = ctx_.Host->PartitionTreeAddItem(label + DecimalText(volume.ClusterBase), root_);
    AddFoundVolume(ctx_, results_.FoundVolumes, volume);
    results_.FoundVolumeCount += 1;
  }

  // A FAT32 volume keeps a copy of its boot sector a few sectors on (the boot
  // sector's field at 50 says how many of its own sectors): read as a volume of its
  // own, every region of that copy lies shifted into the volume's, and its root
  // lists the later sectors of the real one.
  bool IsBackupOfEarlierBootSector(std::span<const uint8_t> sector, uint32_t at) {
    if (FatTypeOfBootSector(sector) != kFileSystemFat32) return false;
    const std::optional<FatBootFields> fields = ParseFatBootSector(sector, true);
    if (!fields) return false;
    const uint64_t distance = fields->BackupBootOffset;
    if (distance == 0 || distance > at) return false;
    std::array<uint8_t, kSectorSize> primary{};
    if (!ReadSectors(ctx_, at - distance, 1, primary)) return false;
    return std::equal(primary.begin(), primary.end(), sector.begin(), sector.end());
  }

  // A FAT begins with the media byte of its boot sector in entry 0, then ones
  // (entry 0's high bits, entry 1's end mark).
  bool BeginsFat(uint64_t sector, uint8_t media, bool fat32) {
    if (sector == 0) return false;
    std::array<uint8_t, kSectorSize> bytes{};
    if (!ReadSectors(ctx_, sector, 1, bytes)) return false;
    return bytes[0] == media && bytes[1] == 0xFF && (!fat32 || bytes[2] == 0xFF);
  }

  // Every unclaimed directory start up to the volume's end that lies exactly where
  // the boot sector's geometry puts its cluster. A volume without folders has
  // none: its boot sector stands when its own FAT is where the boot sector puts it
  // (a FAT of another volume, or the middle of one, does not begin with the media
  // byte) and the root it gives lists entries.
  void ClaimForBootSector(const FoundVolume& volume, uint8_t media) {
    bool claimed = false;
    for (uint32_t position : index_.Group(volume.SectorsPerCluster, volume.ClusterBase)) {
      DirClusterCandidate& candidate = candidates_[position];
      if (candidate.Sector > volume.EndSector) break;
      if (candidate.VolumeNumber != 0) continue;
      claimed = true;
      if (BackedByGeometryAlone(volume, position)) {
        deferred_.push_back({position, NextVolumeNumber()});
        continue;
      }
      CountClaim(candidate);
    }
    const bool fat32 = volume.FileSystemCode == kFileSystemFat32;
    const bool ownFat = BeginsFat(volume.Fat1Start, media, fat32) || BeginsFat(volume.Fat2Start, media, fat32);
    if (claimed || (!IsFoundAlready(volume) && ownFat && RootListsEntries(volume))) {
      AddVolume(volume);
    }
  }

  // Volumes whose boot sector a later format wrote over, found by their FATs
  // (FatCopyVolumes.h); each takes the directory starts its geometry places.
  void ClaimForFats() {
    const uint64_t rangeEnd = uint64_t{ctx_.SourceSelection.StartSector} + ctx_.SourceSelection.SectorCount;
    if (rangeEnd == 0) return;
    for (const FoundVolume& volume : VolumesFromFatStarts(ctx_, results_.FatStartSectors, rangeEnd - 1)) {
      if (IsFoundAlready(volume)) continue;
      for (uint32_t position : index_.Group(volume.SectorsPerCluster, volume.ClusterBase)) {
        DirClusterCandidate& candidate = candidates_[position];
        if (candidate.Sector > volume.EndSector) break;
        if (candidate.VolumeNumber == 0) CountClaim(candidate);
      }
      AddVolume(volume);
    }
  }

  // A FAT32 volume formatted over with larger clusters may keep its root and a
  // single folder: no second folder to pair with, no FAT start. The folder is its
  // own evidence when, for one cluster size, the root (cluster 2) that size puts
  // before it names it: a folder entry with its first cluster.
  void ClaimForRootsNamingFolders() {
    const uint64_t lowest = ctx_.SourceDevice.SourceKind == kSourceLogicalDrive ? 0 : kFirstDataSectorOfDisk;
    size_t tried = 0;
    for (size_t i = 0; i < candidates_.size() && tried < kMostFoldersTriedAsRootChildren; ++i) {
      const DirClusterCandidate& folder = candidates_[i];
      if (folder.VolumeNumber != 0 || folder.ParentCluster != 0 || folder.OwnCluster < 3) continue;
      ++tried;
      for (uint32_t size : kFatClusterSizes) {
        const uint64_t before = uint64_t{folder.OwnCluster - 2} * size;
        if (before > folder.Sector || folder.Sector - before < lowest + 2ULL * size) continue;
        const uint64_t rootStart = folder.Sector - before;
        if (!RootNamesFolder(rootStart, size, folder.OwnCluster)) continue;
        FoundVolume volume;
        volume.FileSystemCode = kFileSystemFat32;
        volume.SectorsPerCluster = size;
        volume.ClusterBase = static_cast<uint32_t>(rootStart - 2ULL * size);
        volume.RootDirStart = 2;
        if (IsFoundAlready(volume)) break;
        for (uint32_t position : index_.Group(volume.SectorsPerCluster, volume.ClusterBase)) {
          if (candidates_[position].VolumeNumber == 0) CountClaim(candidates_[position]);
        }
        AddVolume(volume);
        break;
      }
    }
  }

  // Whether the directory cluster at `rootStart` lists a folder whose first cluster is `cluster`.
  bool RootNamesFolder(uint64_t rootStart, uint32_t sectorsPerCluster, uint32_t cluster) {
    const std::vector<uint32_t>& folders = RootFolders(rootStart, sectorsPerCluster);
    return std::find(folders.begin(), folders.end(), cluster) != folders.end();
  }

  // The first clusters of the folders the root at `rootStart` lists, its entries
  // deleted or not; read once for each root.
  const std::vector<uint32_t>& RootFolders(uint64_t rootStart, uint32_t sectorsPerCluster) {
    const uint32_t sectors = std::min(sectorsPerCluster, kRootSectorsRead);
    const auto [at, added] = rootFolders_.try_emplace({rootStart, sectors});
    if (!added) return at->second;
    std::array<uint8_t, kSectorSize> first{};
    if (!ReadSectors(ctx_, rootStart, 1, first) || !ListsRootEntries(first)) return at->second;
    const FatDirectoryBytes root = ReadFatRootRegion(ctx_, rootStart, sectors);
    for (const FatDirectoryItem& item : ParseFatDirectory(root.Bytes, true, 0, false).Items) {
      if (item.IsFolder) at->second.push_back(item.FirstCluster);
    }
    return at->second;
  }

  bool IsFoundAlready(const FoundVolume& volume) const {
    return std::any_of(results_.FoundVolumes.begin(), results_.FoundVolumes.end(), [&](const FoundVolume& found) {
      return found.FileSystemCode == volume.FileSystemCode && found.ClusterBase == volume.ClusterBase;
    });
  }

  // FAT16's root is its own region; FAT32's the chain from its root cluster, of
  // which the first cluster tells.
  bool RootListsEntries(const FoundVolume& volume) {
    const bool fat32 = volume.FileSystemCode == kFileSystemFat32;
    const uint64_t first = fat32 ? volume.ClusterBase + uint64_t{volume.RootDirStart} * volume.SectorsPerCluster
                                 : volume.RootDirStart;
    const FatDirectoryBytes root =
        ReadFatRootRegion(ctx_, first, fat32 ? volume.SectorsPerCluster : volume.RootDirSectors);
    return !ParseFatDirectory(root.Bytes, false, 0, false).Items.empty();
  }

  void FinishFatCandidates() {
    for (size_t i = 0; i < candidates_.size(); ++i) {
      if (candidates_[i].VolumeNumber != 0) continue;
      if (!BuildVolumeFromCandidates(i)) {
        candidates_[i].VolumeNumber = kUnclaimedVolume;
        results_.AnalysisProgress += 1;
      }
    }
  }

  // A directory start the boot sector's geometry places, which also pairs with
  // another start in a geometry of other clusters, while nothing of the boot
  // sector's volume stands where that volume would put the folder's neighbours
  // (no parent, no subfolder, its root does not name it): the two volumes' clusters
  // meet on its sector, and it may well be the other's. It waits until the
  // starts no volume claimed are grouped.
  bool BackedByGeometryAlone(const FoundVolume& volume, uint32_t position) {
    const DirClusterCandidate& candidate = candidates_[position];
    for (uint32_t size : kFatClusterSizes) {
      if (size == volume.SectorsPerCluster) continue;
      const auto base = ClusterZeroSector(candidate.Sector, candidate.OwnCluster, size);
      if (!base || *base == 0) continue;
      const std::span<const uint32_t> group = index_.Group(size, *base);
      const bool partnered = std::any_of(group.begin(), group.end(), [&](uint32_t other) {
        return other != position && candidates_[other].VolumeNumber == 0;
      });
      if (!partnered) continue;
      const uint32_t sectors = std::min({volume.SectorsPerCluster, size, kRootSectorsRead});
      const bool fat32 = volume.FileSystemCode == kFileSystemFat32;
      return Backing(volume, candidate, SubfolderClusters(candidate, sectors, fat32)) == 0;
    }
    return false;
  }

  // Deferred starts no grouping took stay the boot sector volume's.
  void ReturnDeferredStarts() {
    for (const auto& [position, volumeNumber] : deferred_) {
      if (candidates_[position].VolumeNumber == kUnclaimedVolume) candidates_[position].VolumeNumber = volumeNumber;
    }
  }

  // Two volumes of other geometry put one cluster number on one sector (after a
  // format, cluster base + S x N of both meet at one N), so a directory start there
  // fits both, and the volume found first took it. Read in the other's clusters,
  // its files would be counted whole with other bytes. What the directory names
  // tells whose it is: its parent, the root naming it, its subfolders, each where
  // that volume's geometry puts them. Where neither volume's is better backed, the
  // first claim stands.
  void SettleStartsFittingTwoVolumes() {
    const std::deque<FoundVolume>& volumes = results_.FoundVolumes;
    for (DirClusterCandidate& candidate : candidates_) {
      const uint16_t holder = candidate.VolumeNumber;
      if (holder == 0 || holder > volumes.size() || !IsFat(volumes[holder - 1])) continue;
      const FoundVolume& held = volumes[holder - 1];
      std::optional<std::vector<uint32_t>> subfolders;
      for (size_t other = 0; other < volumes.size(); ++other) {
        const FoundVolume& rival = volumes[other];
        // Of one geometry, both read the folder's files in the same sectors.
        if (other + 1 == holder || !IsFat(rival) || !PlacesFolder(rival, candidate) ||
            (rival.ClusterBase == held.ClusterBase && rival.SectorsPerCluster == held.SectorsPerCluster)) {
          continue;
        }
        if (!subfolders) {
          const uint32_t sectors = std::min({held.SectorsPerCluster, rival.SectorsPerCluster, kRootSectorsRead});
          const bool fat32 = held.FileSystemCode == kFileSystemFat32 && rival.FileSystemCode == kFileSystemFat32;
          subfolders = SubfolderClusters(candidate, sectors, fat32);
        }
        if (Backing(rival, candidate, *subfolders) > Backing(held, candidate, *subfolders)) {
          candidate.VolumeNumber = static_cast<uint16_t>(other + 1);
          break;
        }
      }
    }
  }

  static bool IsFat(const FoundVolume& volume) {
    return volume.FileSystemCode == kFileSystemFat32 || volume.FileSystemCode == kFileSystemFat16;
  }

  static bool PlacesFolder(const FoundVolume& volume, const DirClusterCandidate& folder) {
    return folder.OwnCluster >= 2 && volume.SectorsPerCluster != 0 &&
           uint64_t{volume.ClusterBase} + uint64_t{folder.OwnCluster} * volume.SectorsPerCluster == folder.Sector &&
           (volume.EndSector == 0 || folder.Sector <= volume.EndSector);
  }

  // A directory start of cluster `cluster` where `volume` puts that cluster.
  bool HasFolderStartAt(const FoundVolume& volume, uint32_t cluster) const {
    const uint64_t sector = uint64_t{volume.ClusterBase} + uint64_t{cluster} * volume.SectorsPerCluster;
    auto at = std::lower_bound(candidates_.begin(), candidates_.end(), sector,
                               [](const DirClusterCandidate& c, uint64_t value) { return c.Sector < value; });
    return at != candidates_.end() && at->Sector == sector && at->OwnCluster == cluster;
  }

  // The first clusters of the subfolders the directory's first `sectors` name:
  // the smaller cluster of two geometries (beyond it the two read other sectors).
  // FAT16 keeps no high word of a cluster: only two FAT32 volumes read it.
  std::vector<uint32_t> SubfolderClusters(const DirClusterCandidate& folder, uint32_t sectors, bool fat32) {
    std::vector<uint8_t> bytes(size_t{sectors} * kSectorSize);
    if (!ReadSectors(ctx_, folder.Sector, sectors, bytes)) return {};
    std::vector<uint32_t> clusters;
    for (const FatDirectoryItem& item : ParseFatDirectory(bytes, fat32, 2, false).Items) {
      if (item.IsFolder && item.FirstCluster != folder.OwnCluster) clusters.push_back(item.FirstCluster);
    }
    return clusters;
  }

  // How many of the folder's neighbours stand where `volume` puts them.
  size_t Backing(const FoundVolume& volume, const DirClusterCandidate& folder, const std::vector<uint32_t>& subfolders) {
    size_t backing = 0;
    if (folder.ParentCluster != 0) {
      backing += HasFolderStartAt(volume, folder.ParentCluster) ? 1 : 0;
    } else if (VolumeRootNamesFolder(volume, folder.OwnCluster)) {
      backing += 1;
    }
    for (const uint32_t cluster : subfolders) backing += HasFolderStartAt(volume, cluster) ? 1 : 0;
    return backing;
  }

  bool VolumeRootNamesFolder(const FoundVolume& volume, uint32_t cluster) {
    const std::optional<RootSectors> root = FoundVolumeRoot(volume);
    return root && RootNamesFolder(root->First, root->Count, cluster);
  }

  // A directory start that no boot sector, FAT, root or other start placed, after a
  // format that moved the data area (another number of FATs, other reserved
  // sectors) or in a generation formatted over twice, is a volume of its own when
  // its entries tell its cluster size (FolderClusterSpacing.h); the data area then
  // begins where that size puts cluster 2, which must lie on the disk after its
  // first track.
  void ClaimForLoneFolders() {
    const uint64_t lowest = ctx_.SourceDevice.SourceKind == kSourceLogicalDrive ? 0 : kFirstDataSectorOfDisk;
    size_t tried = 0;
    for (size_t i = 0; i < candidates_.size() && tried < kMostFoldersTriedAsRootChildren; ++i) {
      DirClusterCandidate& folder = candidates_[i];
      if (folder.VolumeNumber != kUnclaimedVolume) continue;
      ++tried;
      std::vector<uint32_t> sizes;
      for (uint32_t size : kFatClusterSizes) {
        const auto base = ClusterZeroSector(folder.Sector, folder.OwnCluster, size);
        if (base && *base >= lowest) sizes.push_back(size);
      }
      const std::vector<FatDirectoryItem> items = LoneFolderEntries(folder);
      const std::optional<uint32_t> size = ClusterSizeFromSpacing(items, folder.OwnCluster, sizes);
      if (!size) continue;
      FoundVolume volume;
      volume.SectorsPerCluster = *size;
      volume.ClusterBase = folder.Sector - folder.OwnCluster * *size;
      uint32_t largestCluster = folder.OwnCluster;
      for (const FatDirectoryItem& item : items) largestCluster = std::max(largestCluster, item.FirstCluster);
      volume.FileSystemCode = FoundFolderVolumeType(largestCluster);
      volume.RootDirStart = volume.FileSystemCode == kFileSystemFat32 ? 2 : 0;
      if (IsFoundAlready(volume)) continue;
      for (uint32_t position : index_.Group(volume.SectorsPerCluster, volume.ClusterBase)) {
        DirClusterCandidate& candidate = candidates_[position];
        if (candidate.VolumeNumber == kUnclaimedVolume) candidate.VolumeNumber = NextVolumeNumber();
      }
      AddVolume(volume);
    }
  }

  // The entries of a folder's first sectors, up to the first that holds none.
  std::vector<FatDirectoryItem> LoneFolderEntries(const DirClusterCandidate& folder) {
    std::vector<uint8_t> bytes(size_t{kLoneFolderSectorsRead} * kSectorSize);
    if (!ReadSectors(ctx_, folder.Sector, kLoneFolderSectorsRead, bytes)) return {};
    size_t sectors = 1;
    while (sectors < kLoneFolderSectorsRead &&
           HoldsDirectoryEntries(std::span<const uint8_t>(bytes).subspan(sectors * kSectorSize, kSectorSize))) {
      ++sectors;
    }
    return ParseFatDirectory(std::span<const uint8_t>(bytes).first(sectors * kSectorSize), true, 2, false).Items;
  }

  // Volumes found by their folders alone are FAT32 when the range was chosen as
  // FAT32 or a cluster number needs more than FAT16's 16 bits.
  uint16_t FoundFolderVolumeType(uint32_t largestCluster) const {
    const bool fat32 = ctx_.SourceSelection.FileSystemCode == kFileSystemFat32 || largestCluster > 0xFFFF;
    return fat32 ? kFileSystemFat32 : kFileSystemFat16;
  }

  // A volume around candidate `a` when a later unclaimed candidate agrees with it
  // on a cluster size and a cluster base; the first such candidate in list order
  // decides the geometry.
  bool BuildVolumeFromCandidates(size_t a) {
    const DirClusterCandidate& first = candidates_[a];
    std::optional<uint32_t> bestPartner;
    uint32_t bestSize = 0;
    uint32_t bestBase = 0;
    for (uint32_t size : kFatClusterSizes) {
      const auto base = ClusterZeroSector(first.Sector, first.OwnCluster, size);
      if (!base || *base == 0) continue;
      const std::span<const uint32_t> group = index_.Group(size, *base);
      for (auto it = std::upper_bound(group.begin(), group.end(), static_cast<uint32_t>(a)); it != group.end(); ++it) {
        if (candidates_[*it].VolumeNumber != 0) continue;
        if (!bestPartner || *it < *bestPartner) {
          bestPartner = *it;
          bestSize = size;
          bestBase = *base;
        }
        break;
      }
    }
    if (!bestPartner) return false;

    uint32_t largestCluster = 0;
    for (uint32_t position : index_.Group(bestSize, bestBase)) {
      DirClusterCandidate& candidate = candidates_[position];
      if (candidate.VolumeNumber != 0) continue;
      CountClaim(candidate);
      largestCluster = std::max(largestCluster, candidate.OwnCluster);
    }
    FoundVolume volume;
    volume.FileSystemCode = FoundFolderVolumeType(largestCluster);
    volume.SectorsPerCluster = bestSize;
    volume.RootDirStart = volume.FileSystemCode == kFileSystemFat32 ? 2 : 0;
    volume.ClusterBase = bestBase;
    AddVolume(volume);
    return true;
  }

  EngineContext& ctx_;
  ResultStore& results_;
  std::deque<DirClusterCandidate>& candidates_;
  ClusterBaseIndex index_;
  ProgressReporter progress_;
  TreeItem root_ = 0;
  // Directory starts a boot sector's volume left to the grouping (BackedByGeometryAlone),
  // with the number that volume was given.
  std::vector<std::pair<uint32_t, uint16_t>> deferred_;
  std::map<std::pair<uint64_t, uint32_t>, std::vector<uint32_t>> rootFolders_;  // by first sector and sectors read
};

}  // namespace

std::optional<FoundVolume> FatVolumeFromBootSector(std::span<const uint8_t> bootSector, uint32_t sector,
                                                   uint64_t lowestClusterBase) {
  const uint16_t type = FatTypeOfBootSector(bootSector);
  if (!HasBootMark(bootSector) || type == 0) return std::nullopt;
  const bool fat32 = type == kFileSystemFat32;
  const std::optional<FatBootFields> fields = ParseFatBootSector(bootSector, fat32);
  if (!fields) return std::nullopt;

  const std::optional<FatVolumeRegions> regions = LayOutFatVolume(*fields, sector, fields->RootSectors);
  if (!regions || regions->ClusterBase < lowestClusterBase || regions->LastSector > UINT32_MAX ||
      fields->SectorsPerFat > UINT32_MAX) {
    return std::nullopt;
  }

  FoundVolume volume;
  volume.FileSystemCode = fat32 ? kFileSystemFat32 : kFileSystemFat16;
  volume.SectorsPerFat = static_cast<uint32_t>(fields->SectorsPerFat);
  volume.SectorsPerCluster = fields->SectorsPerCluster;
  volume.RootDirSectors = fields->RootSectors;
  volume.RootDirStart = fat32 ? fields->RootCluster : static_cast<uint32_t>(regions->RootStart);
  volume.ReservedSectors = fields->ReservedSectors;
  volume.ClusterBase = static_cast<uint32_t>(regions->ClusterBase);
  volume.Fat1Start = static_cast<uint32_t>(regions->Fat1);
  volume.Fat2Start = static_cast<uint32_t>(regions->Fat2);
  volume.EndSector = static_cast<uint32_t>(regions->LastSector);
  return volume;
}

void AnalyzeFatVolumes(EngineContext& ctx) { FatVolumeAnalysis(ctx).Run(); }

}  // namespace engine
