#include "extensive/FatCopyVolumes.h"

#include <algorithm>
#include <array>

#include "LeBytes.h"
#include "SectorReader.h"
#include "extensive/RawFatScan.h"
#include "fat/FatBootSector.h"
#include "fat/FatDirectoryParser.h"
#include "fat/FatRootRegion.h"

namespace engine {
namespace {

constexpr uint32_t kEntriesPerFatSector = kSectorSize / 4;
constexpr uint32_t kFirstEndMark = 0x0FFFFFF8;
// A FAT start is paired with this many starts before it: a volume's two FATs lie
// next to each other, with at most a later format's between them.
constexpr size_t kPartnersTried = 32;

using Sector = std::array<uint8_t, kSectorSize>;

// The number of clusters of the chain from `first` in the FAT at `fatStart`, up
// to `limit`; 0 when it breaks (a free, bad or out-of-range entry, or a sector
// that cannot be read): a broken chain tells nothing of the cluster size.
uint64_t ChainLength(EngineContext& ctx, uint64_t fatStart, uint32_t first, uint64_t highestCluster, uint64_t limit) {
  Sector sector{};
  uint64_t cached = UINT64_MAX;
  uint32_t cluster = first;
  for (uint64_t length = 1; length <= limit; ++length) {
    const uint64_t index = cluster / kEntriesPerFatSector;
    if (index != cached) {
      if (!ReadSectors(ctx, fatStart + index, 1, sector)) return 0;
      cached = index;
    }
    const uint32_t value = LeBytes(sector).U32((cluster % kEntriesPerFatSector) * 4) & 0x0FFFFFFF;
    if (value >= kFirstEndMark) return length;
    if (value < 2 || value > highestCluster || value == cluster) return 0;
    cluster = value;
  }
  return limit;
}

bool SameSector(EngineContext& ctx, uint64_t a, uint64_t b) {
  Sector first{};
  Sector second{};
  return ReadSectors(ctx, a, 1, first) && ReadSectors(ctx, b, 1, second) && first == second;
}

}  // namespace

std::optional<uint32_t> ClusterSizeFromRoot(EngineContext& ctx, std::span<const uint8_t> entries, uint64_t fatStart,
                                            uint64_t dataStart, uint64_t fatSectors) {
  constexpr size_t kSizes = kFatClusterSizes.size();
  const uint64_t highestCluster = fatSectors * kEntriesPerFatSector - 1;
  std::array<bool, kSizes> allowed{};
  allowed.fill(true);
  std::array<uint32_t, kSizes> foldersAt{};
  bool sizesTold = false;
  for (const FatDirectoryItem& item : ParseFatDirectory(entries, true, 0, false).Items) {
    if (item.Deleted || item.FirstCluster < 2 || item.FirstCluster > highestCluster) continue;
    if (item.IsFolder) {
      for (size_t k = 0; k < kSizes; ++k) {
        const uint64_t at = dataStart + uint64_t{item.FirstCluster - 2} * kFatClusterSizes[k];
        Sector sector{};
        if (at > UINT32_MAX || !ReadSectors(ctx, at, 1, sector)) continue;
        const auto start = ReadDirectoryStart(sector, static_cast<uint32_t>(at));
        if (start && start->OwnCluster == item.FirstCluster) ++foldersAt[k];
      }
      continue;
    }
    if (item.Size == 0) continue;
    // No cluster is smaller than a sector: a longer chain fits no size.
    const uint64_t length =
        ChainLength(ctx, fatStart, item.FirstCluster, highestCluster, uint64_t{item.Size} / kSectorSize + 2);
    if (length == 0) continue;
    sizesTold = true;
    for (size_t k = 0; k < kSizes; ++k) {
      const uint64_t clusterBytes = uint64_t{kFatClusterSizes[k]} * kSectorSize;
      allowed[k] = allowed[k] && (length - 1) * clusterBytes < item.Size && item.Size <= length * clusterBytes;
    }
  }
  // A folder found where a size puts it is the strongest word; among the sizes
  // the files allow, the one that places the most folders, when one does.
  size_t best = kSizes;
  bool tie = false;
  for (size_t k = 0; k < kSizes; ++k) {
    if (!allowed[k] || foldersAt[k] == 0) continue;
    if (best == kSizes || foldersAt[k] > foldersAt[best]) {
      best = k;
      tie = false;
    } else if (foldersAt[k] == foldersAt[best]) {
      tie = true;
    }
  }
  if (best != kSizes) return tie ? std::nullopt : std::optional<uint32_t>(kFatClusterSizes[best]);
  if (!sizesTold || std::count(allowed.begin(), allowed.end(), true) != 1) return std::nullopt;
  return kFatClusterSizes[static_cast<size_t>(std::find(allowed.begin(), allowed.end(), true) - allowed.begin())];
}

std::vector<FoundVolume> VolumesFromFatStarts(EngineContext& ctx, std::span<const uint32_t> fatStarts,
                                              uint64_t lastSector) {
  std::vector<FoundVolume> volumes;
  for (size_t j = 1; j < fatStarts.size(); ++j) {
    for (size_t i = j > kPartnersTried ? j - kPartnersTried : 0; i < j; ++i) {
      if (StopRequested(ctx)) return volumes;
      const uint64_t first = fatStarts[i];
      const uint64_t second = fatStarts[j];
      if (second <= first) continue;
      const uint64_t fatSectors = second - first;
      const uint64_t dataStart = second + fatSectors;
      if (dataStart > lastSector || dataStart > UINT32_MAX) continue;
      const bool known = std::any_of(volumes.begin(), volumes.end(), [&](const FoundVolume& v) {
        return uint64_t{v.ClusterBase} + 2ULL * v.SectorsPerCluster == dataStart;
      });
      if (known) continue;
      Sector root{};
      if (!ReadSectors(ctx, dataStart, 1, root) || !ListsRootEntries(root)) continue;
      const std::optional<uint32_t> perCluster = ClusterSizeFromRoot(ctx, root, second, dataStart, fatSectors);
      if (!perCluster || dataStart < 2ULL * *perCluster) continue;

      FoundVolume volume;
      volume.FileSystemCode = kFileSystemFat32;
      volume.SectorsPerCluster = *perCluster;
      volume.ClusterBase = static_cast<uint32_t>(dataStart - 2ULL * *perCluster);
      volume.RootDirStart = 2;
      volume.SectorsPerFat = static_cast<uint32_t>(std::min<uint64_t>(fatSectors, UINT32_MAX));
      // Both copies when they still agree; else the one beside the data area,
      // which no smaller FAT of a later format reaches.
      const bool bothCopies = SameSector(ctx, first, second);
      volume.Fat1Start = static_cast<uint32_t>(bothCopies ? first : second);
      volume.Fat2Start = bothCopies ? static_cast<uint32_t>(second) : 0;
      const uint64_t fatEnd = volume.ClusterBase + fatSectors * kEntriesPerFatSector * *perCluster - 1;
      volume.EndSector = static_cast<uint32_t>(std::min({fatEnd, lastSector, uint64_t{UINT32_MAX}}));
      volumes.push_back(volume);
    }
  }
  return volumes;
}

}  // namespace engine
