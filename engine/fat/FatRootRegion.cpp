#include "FatRootRegion.h"

#include <algorithm>
#include <vector>

#include "SectorReader.h"
#include "fat/FatDirectoryEntry.h"
#include "fat/FatDirectoryParser.h"

namespace engine {
namespace {

constexpr uint32_t kRootEntriesPerSector = kSectorSize / kDirEntrySize;
constexpr uint32_t kMostRootSectors = 4096;  // 65,535 entries, rounded up to whole sectors
constexpr std::size_t kFoldersChecked = 4;
constexpr uint32_t kSearchSectorsPerRead = 64;
constexpr uint8_t kKnownAttributeBits = 0x3F;
constexpr uint8_t kDeletedKanjiLead = 0x05;
constexpr uint32_t kFat16RootSectors = 32;  // the 512 entries formatters give  // a name whose first byte is 0xE5, stored

// A deleted entry, a short entry with a name of printable bytes and no unknown
// attribute bits, or a long-name entry with no first cluster.
bool IsDirectoryEntry(std::span<const uint8_t> entry) {
  if (entry[0] == kDeletedMark) return true;
  if (entry[11] == kAttrLongName) return entry[26] == 0 && entry[27] == 0;
  if ((entry[11] & ~kKnownAttributeBits) != 0) return false;
  for (std::size_t i = 0; i < 11; ++i) {
    if (entry[i] < 0x20 && !(i == 0 && entry[i] == kDeletedKanjiLead)) return false;
  }
  return true;
}

// The region the root lies in and the folders it lists.
struct RootFolders {
  std::vector<uint32_t> Clusters;  // first clusters of folders, at most kFoldersChecked
  uint32_t SectorsUsed = 0;        // the root is at least this long: its entries reach so far
  bool FirstSectorRefuted = false; // the first sector was read and holds no directory entries
};

// Reads the root from its first sector on, up to its end entry, `mostSectors` or
// the folders wanted. Sectors that cannot be read end the look.
RootFolders ListRootFolders(EngineContext& ctx, uint64_t rootStart, uint64_t mostSectors, bool withDeleted) {
  RootFolders root;
  std::vector<uint8_t> sector(kSectorSize);
  for (uint32_t i = 0; i < mostSectors && root.Clusters.size() < kFoldersChecked; ++i) {
    if (!TryReadSectors(ctx, rootStart + i, 1, sector)) break;
    if (i == 0 && !HoldsDirectoryEntries(sector)) root.FirstSectorRefuted = true;
    root.SectorsUsed = i + 1;
    const FatDirectoryListing listing = ParseFatDirectory(sector, false, 0, false);
    for (const FatDirectoryItem& item : listing.Items) {
      if (item.IsFolder && (withDeleted || !item.Deleted) && item.FirstCluster >= 2 &&
          root.Clusters.size() < kFoldersChecked) {
        root.Clusters.push_back(item.FirstCluster);
      }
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

struct FolderTally {
  uint32_t Agree = 0;       // begin where the size puts them
  uint32_t Contradict = 0;  // readable there, and not their start
};

// How many of the folders begin where cluster 2 at `dataStart` puts them.
FolderTally TallyFolders(EngineContext& ctx, const std::vector<uint32_t>& folders, uint64_t dataStart,
                         uint32_t perCluster) {
  FolderTally tally;
  std::vector<uint8_t> sector(kSectorSize);
  for (uint32_t cluster : folders) {
    const uint64_t first = dataStart + uint64_t{cluster - 2} * perCluster;
    if (!TryReadSectors(ctx, first, 1, sector)) continue;
    if (OwnClusterOfFolderStart(sector) == cluster) {
      ++tally.Agree;
    } else {
      ++tally.Contradict;
    }
  }
  return tally;
}

// The root size at which more of the root's folders begin where they should than
// not: each folder in turn is looked for at every size the field can give (in
// whole sectors of the volume), and the others must mostly agree.
std::optional<uint32_t> SearchProvenRootSize(EngineContext& ctx, const RootFolders& root, uint64_t rootStart,
                                             const FatBootFields& fields, uint64_t lastRootSectors) {
  const uint32_t step = fields.VolumeSectorScale();
  std::vector<uint8_t> batch(std::size_t{kSearchSectorsPerRead} * kSectorSize);
  for (const uint32_t probe : root.Clusters) {
    const uint64_t probeOffset = uint64_t{probe - 2} * fields.SectorsPerCluster;
    for (uint64_t first = std::max<uint32_t>(root.SectorsUsed, 1); first <= lastRootSectors;
         first += kSearchSectorsPerRead) {
      const auto count = static_cast<uint32_t>(std::min<uint64_t>(kSearchSectorsPerRead, lastRootSectors + 1 - first));
      if (!TryReadSectors(ctx, rootStart + first + probeOffset, count,
                          std::span<uint8_t>(batch).first(std::size_t{count} * kSectorSize))) {
        continue;
      }
      for (uint32_t i = 0; i < count; ++i) {
        const uint64_t rootSectors = first + i;
        if (rootSectors % step != 0) continue;
        const std::span<const uint8_t> sector(batch.data() + std::size_t{i} * kSectorSize, kSectorSize);
        if (OwnClusterOfFolderStart(sector) != probe) continue;
        const FolderTally tally = TallyFolders(ctx, root.Clusters, rootStart + rootSectors, fields.SectorsPerCluster);
        if (tally.Agree > tally.Contradict) return static_cast<uint32_t>(rootSectors);
      }
    }
  }
  return std::nullopt;
}

// What the sectors [first, first + count) hold, read as a root region.
struct RegionLook {
  bool ListsEntries = false;    // some sector lists entries
  bool EverySectorFits = true;  // every sector lists entries or was never written (zeros)
};

RegionLook LookAtRegion(EngineContext& ctx, uint64_t first, uint64_t count) {
  RegionLook look;
  std::vector<uint8_t> batch(std::size_t{kSearchSectorsPerRead} * kSectorSize);
  for (uint64_t done = 0; done < count; done += kSearchSectorsPerRead) {
    const auto sectors = static_cast<uint32_t>(std::min<uint64_t>(kSearchSectorsPerRead, count - done));
    const std::span<uint8_t> read = std::span<uint8_t>(batch).first(std::size_t{sectors} * kSectorSize);
    if (!TryReadSectors(ctx, first + done, sectors, read)) {
      look.EverySectorFits = false;
      continue;
    }
    for (uint32_t i = 0; i < sectors; ++i) {
      const std::span<const uint8_t> sector = read.subspan(std::size_t{i} * kSectorSize, kSectorSize);
      const bool lists = ListsRootEntries(sector);
      look.ListsEntries |= lists;
      if (!lists && std::any_of(sector.begin(), sector.end(), [](uint8_t b) { return b != 0; })) {
        look.EverySectorFits = false;
      }
    }
  }
  return look;
}

}  // namespace

bool HoldsDirectoryEntries(std::span<const uint8_t> sector) {
  uint32_t entries = 0;
  uint32_t others = 0;
  for (std::size_t offset = 0; offset + kDirEntrySize <= sector.size(); offset += kDirEntrySize) {
    const std::span<const uint8_t> entry = sector.subspan(offset, kDirEntrySize);
    if (entry[0] == 0) break;
    ++(IsDirectoryEntry(entry) ? entries : others);
  }
  return others <= entries;
}

bool ListsRootEntries(std::span<const uint8_t> sector) {
  return !sector.empty() && sector[0] != 0 && HoldsDirectoryEntries(sector);
}

std::optional<uint32_t> CheckedFat16RootSectors(EngineContext& ctx, uint64_t rootStart, const FatBootFields& fields) {
  // The root leaves at least one cluster of data area.
  const uint64_t beforeData = fields.RootOffset() + fields.SectorsPerCluster;
  const uint64_t lastRootSectors =
      std::min<uint64_t>(kMostRootSectors, fields.TotalSectors > beforeData ? fields.TotalSectors - beforeData : 0);
  const uint32_t claimed = fields.RootSectors;
  // Formatters write counts that fill whole 512-byte sectors. Another count is a
  // small damage when the whole sectors it reaches into read as a root throughout.
  const bool countPlausible =
      fields.RootEntries != 0 && claimed <= lastRootSectors &&
      (fields.RootEntries % kRootEntriesPerSector == 0 || LookAtRegion(ctx, rootStart, claimed).EverySectorFits);
  const RootFolders root = ListRootFolders(ctx, rootStart, countPlausible ? claimed : lastRootSectors, false);
  // A first sector that holds no entries puts the root elsewhere, unless the
  // sectors after it still list entries: then it is a damaged sector of the root.
  const bool regionPlausible =
      countPlausible && (!root.FirstSectorRefuted || LookAtRegion(ctx, rootStart + 1, claimed - 1).ListsEntries);
  if (countPlausible) {
    const FolderTally tally = TallyFolders(ctx, root.Clusters, rootStart + claimed, fields.SectorsPerCluster);
    if (tally.Agree > 0 || (tally.Contradict == 0 && regionPlausible)) return claimed;
  }
  if (const std::optional<uint32_t> proven = SearchProvenRootSize(ctx, root, rootStart, fields, lastRootSectors)) {
    return proven;
  }
  // Every folder checked is damaged, and no other size explains them.
  if (regionPlausible) return claimed;
  return std::nullopt;
}

bool RootListsFolderAtItsCluster(EngineContext& ctx, uint64_t rootStart, uint64_t dataStart,
                                 uint32_t sectorsPerCluster) {
  if (dataStart <= rootStart) return false;
  const RootFolders root = ListRootFolders(ctx, rootStart, dataStart - rootStart, true);
  return !root.FirstSectorRefuted && TallyFolders(ctx, root.Clusters, dataStart, sectorsPerCluster).Agree > 0;
}

std::optional<RootSectors> FoundVolumeRoot(const VolumeParameters& volume) {
  if (volume.FileSystemCode == kFileSystemFat32) {
    const uint32_t rootCluster = volume.RootDirStart >= 2 ? volume.RootDirStart : 2;
    return RootSectors{volume.ClusterBase + uint64_t{rootCluster} * volume.SectorsPerCluster, volume.SectorsPerCluster};
  }
  if (volume.RootDirStart == 0) return std::nullopt;
  return RootSectors{volume.RootDirStart, volume.RootDirSectors != 0 ? volume.RootDirSectors : kFat16RootSectors};
}

}  // namespace engine
