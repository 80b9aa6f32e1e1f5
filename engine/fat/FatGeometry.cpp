/*
 * Turns a scanned volume's parameters into a layout, or nothing when the file system is not FAT16
 * or FAT32 or the cluster size is unusable. The highest cluster starts at the format's limit and
 * each known bound can only lower it.
 */
#include "FatGeometry.h"

#include <algorithm>

#include "fat/FatBootSector.h"

namespace engine {

std::optional<FatLayout> CurrentFatLayout(const EngineContext& ctx) { return FatLayoutOf(ctx, ctx.ActiveVolume); }

std::optional<FatLayout> FatLayoutOf(const EngineContext& ctx, const VolumeParameters& volume) {
  if (volume.FileSystemCode != kFileSystemFat16 && volume.FileSystemCode != kFileSystemFat32) return std::nullopt;
  if (!IsFatClusterSize(volume.SectorsPerCluster)) return std::nullopt;

  FatLayout layout;
  layout.Is32 = volume.FileSystemCode == kFileSystemFat32;
  layout.SectorsPerCluster = volume.SectorsPerCluster;
  layout.ClusterBase = volume.ClusterBase;
  layout.Fat1Start = volume.Fat1Start;
  layout.Fat2Start = volume.Fat2Start;

  // FAT32 entries are 28 bits wide; FAT16 entries 16 bits, and the values from
  // 0xFFF7 up are marks, not clusters.
  uint64_t maxCluster = layout.Is32 ? 0x0FFFFFF6ULL : 0xFFF6ULL;
  if (volume.SectorsPerFat > 0) {
    // A FAT16 table of 250 sectors holds 250 * 512 / 2 = 64,000 entries, so the highest cluster is
    // 63,999.
    const uint64_t entries = uint64_t{volume.SectorsPerFat} * kSectorSize / (layout.Is32 ? 4 : 2);
    maxCluster = std::min(maxCluster, entries - 1);
  }
  const uint64_t spc = layout.SectorsPerCluster;
  auto boundBySectorEnd = [&](uint64_t endSectorExclusive) {
    // The subtraction below is unsigned and would wrap for such an end.
    if (endSectorExclusive <= layout.ClusterBase) return;
    const uint64_t clustersToEnd = (endSectorExclusive - layout.ClusterBase) / spc;  // clusters 0 .. n-1 fit
    if (clustersToEnd == 0) {
      // With 0 here, IsDataCluster rejects every cluster.
      maxCluster = 0;
    } else {
      maxCluster = std::min(maxCluster, clustersToEnd - 1);
    }
  };
  // EndSector is inclusive; widening it before adding 1 prevents a 32-bit wrap.
  if (volume.EndSector > 0) boundBySectorEnd(uint64_t{volume.EndSector} + 1);
  if (ctx.SourceSelection.SectorCount > 0) {
    const uint64_t rangeStart = ctx.SourceDevice.SourceKind == kSourceLogicalDrive ? 0 : ctx.SourceSelection.StartSector;
    boundBySectorEnd(rangeStart + ctx.SourceSelection.SectorCount);
  }
  layout.MaxCluster = static_cast<uint32_t>(maxCluster);
  return layout;
}

}  // namespace engine
