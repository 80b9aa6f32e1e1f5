#include "FileSystemDetection.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "fat/FatBootSector.h"
#include "fat/FatDirectoryEntry.h"
#include "fat/FatDirectoryParser.h"
#include "ntfs/NtfsQuickScan.h"
#include "SectorReader.h"

namespace engine {
namespace {

constexpr uint64_t kFat32BackupBootOffset = 6;
constexpr uint8_t kFixedDiskMedia = 0xF8;

bool FitsIn32Bits(int64_t value) { return value >= 0 && value <= static_cast<int64_t>(UINT32_MAX); }

// Reads one sector; nothing when it cannot be read.
std::optional<std::array<uint8_t, kSectorSize>> ReadOneSector(EngineContext& ctx, uint64_t sector) {
  std::array<uint8_t, kSectorSize> buffer{};
  if (!ReadSectors(ctx, sector, 1, buffer)) return std::nullopt;
  return buffer;
}

// ---- The FAT16 root region's size --------------------------------------------------
// The root-entry count places the data area: a count that is wrong moves every
// cluster, so that each folder lists empty and each file reads other bytes. The
// count is checked against the volume, and the folders the root lists are the
// proof: a folder's first cluster begins with its own "." entry.

constexpr uint32_t kRootEntriesPerSector = kSectorSize / kDirEntrySize;
constexpr uint32_t kMostRootSectors = 0xFFF;  // the most (entries >> 4) & 0xFFF gives
constexpr std::size_t kFoldersChecked = 4;
constexpr uint32_t kSearchSectorsPerRead = 64;

// The region the root lies in and the folders it lists.
struct RootFolders {
  std::vector<uint32_t> Clusters;  // first clusters of live folders, at most kFoldersChecked
  uint32_t SectorsUsed = 0;        // the root is at least this long: its entries reach so far
};

// Reads the root from its first sector on, up to its end entry, `mostSectors` or
// the folders wanted. Sectors that cannot be read end the look.
RootFolders ListRootFolders(EngineContext& ctx, uint64_t rootStart, uint32_t mostSectors) {
  RootFolders root;
  std::vector<uint8_t> sector(kSectorSize);
  for (uint32_t i = 0; i < mostSectors && root.Clusters.size() < kFoldersChecked; ++i) {
    if (!TryReadSectors(ctx, rootStart + i, 1, sector)) break;
    root.SectorsUsed = i + 1;
    const FatDirectoryListing listing = ParseFatDirectory(sector, false, 0, false);
    for (const FatDirectoryItem& item : listing.Items) {
      if (item.IsFolder && !item.Deleted && root.Clusters.size() < kFoldersChecked)
        root.Clusters.push_back(item.FirstCluster);
    }
    if (listing.ReachedEnd) break;
  }
  return root;
}

// The "." entry's cluster of a sector that begins a folder.
std::optional<uint32_t> OwnClusterOfFolderStart(std::span<const uint8_t> sector) {
  if (!IsDirectoryStart(sector)) return std::nullopt;
  const std::optional<FatShortEntry> dot = DecodeShortEntry(sector, 0, false);
  if (!dot) return std::nullopt;
  return dot->FirstCluster;
}

enum class FolderProof { None, Agrees, Contradicts };

// Whether the root's folders begin where a root of `rootSectors` sectors puts them.
FolderProof ProveRootSize(EngineContext& ctx, const std::vector<uint32_t>& folders, uint64_t rootStart,
                          uint64_t rootSectors, uint32_t perCluster) {
  FolderProof proof = FolderProof::None;
  std::vector<uint8_t> sector(kSectorSize);
  for (uint32_t cluster : folders) {
    if (cluster < 2) continue;
    const uint64_t first = rootStart + rootSectors + uint64_t{cluster - 2} * perCluster;
    if (!TryReadSectors(ctx, first, 1, sector)) continue;
    if (OwnClusterOfFolderStart(sector) != cluster) return FolderProof::Contradicts;
    proof = FolderProof::Agrees;
  }
  return proof;
}

// The size of the FAT16 root region in sectors: the boot sector's count when it
// fits the volume and the root's folders, else the one size at which they all
// begin where they should; nothing when the count cannot be right and the layout
// does not show the true one.
std::optional<uint32_t> CheckedRootDirSectors(EngineContext& ctx, uint64_t rootStart, int64_t sectorsBeforeRoot,
                                              const FatBootFields& fields) {
  const uint32_t claimed = (fields.RootEntries >> 4) & kMostRootSectors;
  const auto dataFits = [&](uint64_t rootSectors) {
    return int64_t{fields.TotalSectors} - sectorsBeforeRoot - static_cast<int64_t>(rootSectors) >=
           static_cast<int64_t>(fields.SectorsPerCluster);
  };
  const bool plausible =
      fields.RootEntries != 0 && fields.RootEntries % kRootEntriesPerSector == 0 && dataFits(claimed);
  const RootFolders root = ListRootFolders(ctx, rootStart, plausible ? claimed : kMostRootSectors);
  if (plausible && ProveRootSize(ctx, root.Clusters, rootStart, claimed, fields.SectorsPerCluster) !=
                       FolderProof::Contradicts) {
    return claimed;
  }
  if (root.Clusters.empty() || root.Clusters.front() < 2) return std::nullopt;

  // The first folder's "." sector, looked for at every root size the field can
  // give; the other folders must agree.
  const uint32_t probe = root.Clusters.front();
  const uint64_t probeOffset = uint64_t{probe - 2} * fields.SectorsPerCluster;
  std::vector<uint8_t> batch(std::size_t{kSearchSectorsPerRead} * kSectorSize);
  for (uint32_t first = std::max<uint32_t>(root.SectorsUsed, 1); first <= kMostRootSectors;
       first += kSearchSectorsPerRead) {
    const uint32_t count = std::min(kSearchSectorsPerRead, kMostRootSectors + 1 - first);
    if (!TryReadSectors(ctx, rootStart + first + probeOffset, count, batch)) continue;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t rootSectors = first + i;
      const std::span<const uint8_t> sector(batch.data() + std::size_t{i} * kSectorSize, kSectorSize);
      if (OwnClusterOfFolderStart(sector) != probe || !dataFits(rootSectors)) continue;
      if (ProveRootSize(ctx, root.Clusters, rootStart, rootSectors, fields.SectorsPerCluster) ==
          FolderProof::Agrees) {
        return rootSectors;
      }
    }
  }
  return std::nullopt;
}

// Geometry from the boot sector at `bootSector`, accepted only when the second FAT
// begins with the fixed-disk media byte. Fills ActiveVolume; false when unusable.
bool TryFatBootSector(EngineContext& ctx, uint64_t volumeStart, uint64_t bootSector, bool fat32) {
  const auto boot = ReadOneSector(ctx, bootSector);
  if (!boot) return false;
  const std::optional<FatBootFields> fields = ParseFatBootSector(*boot, fat32);
  if (!fields) return false;

  const int64_t start = static_cast<int64_t>(volumeStart);
  const int64_t reserved = fields->ReservedSectors;
  const int64_t perFat = fields->SectorsPerFat;
  const int64_t perCluster = fields->SectorsPerCluster;
  const int64_t fat1 = start + reserved;
  const int64_t fat2 = fat1 + perFat;
  const int64_t rootStart = fat2 + perFat;
  int64_t rootDirSectors = 0;
  if (!fat32) {
    const std::optional<uint32_t> checked =
        CheckedRootDirSectors(ctx, static_cast<uint64_t>(rootStart), rootStart - start, *fields);
    if (!checked) return false;
    rootDirSectors = *checked;
  }
  const int64_t clusterBase = rootStart + rootDirSectors - 2 * perCluster;
  const int64_t endSector = fields->TotalSectors > 0 ? start + fields->TotalSectors - 1 : 0;
  // A boot sector whose FATs leave no data area, or whose root cluster lies outside
  // it, is damaged: the backup copy may still be whole.
  const int64_t dataSectors = int64_t{fields->TotalSectors} - (rootStart - start) - rootDirSectors;
  if (dataSectors < perCluster) return false;
  const int64_t highestCluster = dataSectors / perCluster + 1;
  if (fat32 && (fields->RootCluster < 2 || fields->RootCluster > highestCluster)) return false;
  // Volumes that need sector numbers past 32 bits are refused, not wrapped.
  if (!FitsIn32Bits(fat2) || !FitsIn32Bits(rootStart) || !FitsIn32Bits(clusterBase) || !FitsIn32Bits(endSector)) {
    return false;
  }

  const auto secondFat = ReadOneSector(ctx, static_cast<uint64_t>(fat2));
  if (!secondFat || (*secondFat)[0] != kFixedDiskMedia) return false;

  VolumeParameters& volume = ctx.ActiveVolume;
  volume.SectorsPerFat = fields->SectorsPerFat;
  volume.SectorsPerCluster = fields->SectorsPerCluster;
  volume.RootDirSectors = static_cast<uint32_t>(rootDirSectors);
  volume.RootDirStart = fat32 ? fields->RootCluster : static_cast<uint32_t>(rootStart);
  volume.ReservedSectors = fields->ReservedSectors;
  volume.ClusterBase = static_cast<uint32_t>(clusterBase);
  volume.Fat1Start = static_cast<uint32_t>(fat1);
  volume.Fat2Start = static_cast<uint32_t>(fat2);
  volume.EndSector = static_cast<uint32_t>(endSector);
  return true;
}

}  // namespace

uint64_t ChosenVolumeStart(const EngineContext& ctx) {
  return ctx.SourceDevice.SourceKind == kSourceLogicalDrive ? 0 : ctx.SourceSelection.StartSector;
}

int DetectFileSystem(EngineContext& ctx) {
  if (StopRequested(ctx)) return 0;
  if (ctx.SourceDevice.SourceKind == kSourceLogicalDrive) ctx.SourceSelection.StartSector = 0;
  const uint64_t start = ChosenVolumeStart(ctx);
  const uint16_t code = ctx.SourceSelection.FileSystemCode;
  ctx.ActiveVolume.FileSystemCode = code;

  switch (code) {
    case kFileSystemFat32:
      return TryFatBootSector(ctx, start, start, true) ||
                     TryFatBootSector(ctx, start, start + kFat32BackupBootOffset, true)
                 ? 1
                 : 0;
    case kFileSystemFat16:
      return TryFatBootSector(ctx, start, start, false) ? 1 : 0;
    case kFileSystemNtfs:
      return DetectNtfsParameters(ctx, start) ? 1 : 0;
    default:
      return 0;  // no file system this program reads: never an empty success
  }
}

}  // namespace engine
