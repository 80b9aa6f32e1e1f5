#include "FatParameterRebuild.h"

#include <algorithm>
#include <vector>

#include "FileSystemDetection.h"
#include "LeBytes.h"
#include "SectorReader.h"
#include "fat/FatBootSector.h"
#include "fat/FatDirectoryEntry.h"
#include "fat/FatGeometry.h"
#include "fat/FatRootRegion.h"

namespace engine {
namespace {

constexpr uint32_t kSectorsPerBatch = 64;
constexpr uint32_t kProgressEverySectors = 4096;
constexpr uint32_t kMostReservedSectorsTried = kMostFatSectorsPerCluster;
// The most sectors two FAT16 FATs (65,536 entries of two bytes each) and the
// largest root (65,535 entries, rounded up to a 4,096-byte sector) fill.
constexpr uint64_t kMostFat16Region = 2 * 256 + 4096 + 8;

bool FitsIn32Bits(uint64_t value) { return value <= UINT32_MAX; }

// A sector whose entry 0 is "." and entry 1 is ".." (names padded with blanks).
std::optional<uint32_t> DirectoryStartCluster(std::span<const uint8_t> sector, bool fat32) {
  if (!BytesAre(sector, 0, ".          ") || !BytesAre(sector, kDirEntrySize, "..         ")) return std::nullopt;
  const std::optional<FatShortEntry> dot = DecodeShortEntry(sector, 0, fat32);
  if (!dot) return std::nullopt;
  return dot->FirstCluster;
}

// A FAT copy's first sector: entry 0 holds the media byte (0xF0, or 0xF8 to 0xFF)
// with all other bits set, entry 1 an end mark whose low byte is 0xFF.
bool BeginsFatCopy(std::span<const uint8_t> sector) {
  return (sector[0] == 0xF0 || sector[0] >= 0xF8) && sector[1] == 0xFF && sector[2] == 0xFF;
}

// The reserved size: the first FAT begins in the first sectors after the boot
// sector; formats that align the data area to the cluster size reserve up to a
// cluster of 4,096-byte sectors.
uint32_t FindReservedSectors(EngineContext& ctx, uint64_t start, bool fat32) {
  std::vector<uint8_t> batch(size_t{kSectorsPerBatch} * kSectorSize);
  for (uint32_t first = 1; first < kMostReservedSectorsTried; first += kSectorsPerBatch) {
    if (!TryReadSectors(ctx, start + first, kSectorsPerBatch, batch)) continue;
    for (uint32_t k = 0; k < kSectorsPerBatch; ++k) {
      if (BeginsFatCopy(std::span<const uint8_t>(batch).subspan(size_t{k} * kSectorSize, kSectorSize))) {
        return first + k;
      }
    }
  }
  return fat32 ? 32 : 1;
}

// The FATs and the FAT16 root between the first FAT and cluster 2.
struct FatRegions {
  uint64_t SectorsPerFat = 0;
  uint64_t Fat2Start = 0;  // 0: one FAT
  uint64_t RootStart = 0;  // FAT16
  uint32_t RootSectors = 0;
};

// One FAT fills [fatsStart, fatsEnd), or two of equal size do: the second then
// begins halfway.
void SplitFats(EngineContext& ctx, uint64_t fatsStart, uint64_t fatsEnd, FatRegions& regions) {
  const uint64_t span = fatsEnd - fatsStart;
  std::vector<uint8_t> half(kSectorSize);
  if (span % 2 == 0 && TryReadSectors(ctx, fatsStart + span / 2, 1, half) && BeginsFatCopy(half)) {
    regions.SectorsPerFat = span / 2;
    regions.Fat2Start = fatsStart + span / 2;
  } else {
    regions.SectorsPerFat = span;
  }
}

// The FAT16 root: the first sector after the first FAT that holds directory
// entries, taken only when a folder it lists begins where the geometry puts it.
// Without that proof no root is assumed: a guessed root lists the volume empty.
std::optional<FatRegions> FindFat16Regions(EngineContext& ctx, uint64_t fatsStart, uint64_t dataStart,
                                           uint32_t perCluster) {
  const uint64_t first = std::max(fatsStart + 1, dataStart > kMostFat16Region ? dataStart - kMostFat16Region : 0);
  std::vector<uint8_t> batch(size_t{kSectorsPerBatch} * kSectorSize);
  for (uint64_t at = first; at < dataStart; at += kSectorsPerBatch) {
    if (StopRequested(ctx)) return std::nullopt;
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(kSectorsPerBatch, dataStart - at));
    if (!TryReadSectors(ctx, at, count, std::span<uint8_t>(batch).first(size_t{count} * kSectorSize))) continue;
    for (uint32_t k = 0; k < count; ++k) {
      const std::span<const uint8_t> sector(batch.data() + size_t{k} * kSectorSize, kSectorSize);
      if (sector[0] == 0 || !HoldsDirectoryEntries(sector)) continue;
      if (!RootListsFolderAtItsCluster(ctx, at + k, dataStart, perCluster)) continue;
      FatRegions regions;
      regions.RootStart = at + k;
      regions.RootSectors = static_cast<uint32_t>(dataStart - regions.RootStart);
      SplitFats(ctx, fatsStart, regions.RootStart, regions);
      return regions;
    }
  }
  return std::nullopt;
}

int GiveUp(EngineContext& ctx) {
  ctx.ScanControl.StopOrDone = 1;
  ctx.ScanControl.Running = 0;
  return 0;
}

}  // namespace

std::optional<ClusterGeometry> GeometryFromSamples(const DirectorySample& first, const DirectorySample& second) {
  if (second.Cluster <= first.Cluster || second.Sector <= first.Sector) return std::nullopt;
  if (second.Cluster >= first.Sector || second.Cluster >= second.Sector) return std::nullopt;
  const uint64_t sectorDistance = second.Sector - first.Sector;
  const uint64_t clusterDistance = second.Cluster - first.Cluster;
  if (sectorDistance % clusterDistance != 0) return std::nullopt;
  const uint64_t perCluster = sectorDistance / clusterDistance;
  if (!IsFatClusterSize(perCluster)) return std::nullopt;
  const uint64_t firstOffset = perCluster * first.Cluster;
  const uint64_t secondOffset = perCluster * second.Cluster;
  if (firstOffset > first.Sector || secondOffset > second.Sector) return std::nullopt;
  if (first.Sector - firstOffset != second.Sector - secondOffset) return std::nullopt;
  return ClusterGeometry{static_cast<uint32_t>(perCluster), first.Sector - firstOffset};
}

int RebuildFatParameters(EngineContext& ctx) {
  const uint16_t code = ctx.SourceSelection.FileSystemCode;
  if (code != kFileSystemFat16 && code != kFileSystemFat32) return GiveUp(ctx);
  const bool fat32 = code == kFileSystemFat32;
  ctx.Host->SetStatusText(Panel::Scan, u"Please wait, calculating partition parameters");

  const uint64_t start = ChosenVolumeStart(ctx);
  const uint32_t reserved = FindReservedSectors(ctx, start, fat32);
  const uint64_t count = ctx.SourceSelection.SectorCount;

  std::optional<DirectorySample> reference;
  std::optional<ClusterGeometry> tried;  // the FATs and root were looked for with it
  std::vector<uint8_t> batch(size_t{kSectorsPerBatch} * kSectorSize);
  for (uint64_t walked = 0; walked < count;) {
    if (StopRequested(ctx)) return GiveUp(ctx);
    const uint32_t sectors = static_cast<uint32_t>(std::min<uint64_t>(kSectorsPerBatch, count - walked));
    ReadSectors(ctx, start + walked, sectors, batch);
    for (uint32_t k = 0; k < sectors; ++k, ++walked) {
      if (walked % kProgressEverySectors == 0) {
        ctx.Host->SetProgressPos(Panel::Scan, static_cast<int>(std::min<uint64_t>(99, walked * 100 / count)));
      }
      const std::span<const uint8_t> sector(batch.data() + size_t{k} * kSectorSize, kSectorSize);
      const std::optional<uint32_t> cluster = DirectoryStartCluster(sector, fat32);
      if (!cluster) continue;
      const DirectorySample sample{start + walked, *cluster};
      const uint32_t highest = fat32 ? 0x0FFFFFF6 : 0xFFF6;
      if (sample.Cluster < 2 || sample.Cluster > highest) continue;
      if (!reference) {
        reference = sample;
        continue;
      }
      const std::optional<ClusterGeometry> geometry = GeometryFromSamples(*reference, sample);
      if (!geometry) continue;

      // Cluster 2 starts where the FATs (and the FAT16 root) end.
      const uint64_t dataStart = geometry->ClusterBase + 2ULL * geometry->SectorsPerCluster;
      const uint64_t fatsStart = start + reserved;
      if (dataStart <= fatsStart + 1 || (tried && *tried == *geometry)) continue;
      tried = *geometry;
      std::optional<FatRegions> regions;
      if (fat32) {
        regions.emplace();
        SplitFats(ctx, fatsStart, dataStart, *regions);
      } else {
        regions = FindFat16Regions(ctx, fatsStart, dataStart, geometry->SectorsPerCluster);
      }
      if (!regions || !FitsIn32Bits(dataStart) || !FitsIn32Bits(regions->SectorsPerFat)) continue;

      VolumeParameters& volume = ctx.ActiveVolume;
      volume.FileSystemCode = code;
      volume.SectorsPerCluster = geometry->SectorsPerCluster;
      volume.ClusterBase = static_cast<uint32_t>(geometry->ClusterBase);
      volume.SectorsPerFat = static_cast<uint32_t>(regions->SectorsPerFat);
      volume.ReservedSectors = reserved;
      volume.RootDirSectors = regions->RootSectors;
      volume.Fat1Start = static_cast<uint32_t>(fatsStart);
      volume.Fat2Start = static_cast<uint32_t>(regions->Fat2Start);
      volume.RootDirStart = fat32 ? 2 : static_cast<uint32_t>(regions->RootStart);
      volume.EndSector = 0;  // unknown without a boot sector
      return 1;
    }
  }
  return GiveUp(ctx);
}

}  // namespace engine
