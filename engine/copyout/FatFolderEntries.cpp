/*
 * Reads and parses the directory entries of one folder, choosing by its key where the bytes lie:
 * key 0 is the root, a cluster chain on FAT32 and a fixed region before the data otherwise, and
 * another key is the folder's first cluster. A place that cannot hold a directory gives an empty
 * result.
 */
#include "copyout/FatFolderEntries.h"

#include <array>
#include <optional>

#include "SectorReader.h"
#include "fat/FatBootSector.h"
#include "fat/FatDirectoryReader.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

// The FAT32 root's first cluster, from the boot sector before the reserved
// sectors; the volume's own value when that sector says nothing.
uint32_t Fat32RootCluster(EngineContext& ctx, const FatLayout& layout) {
  const VolumeParameters& volume = ctx.ActiveVolume;
  // Keeps the sector number computed below from falling under zero.
  if (layout.Fat1Start >= volume.ReservedSectors) {
    std::array<uint8_t, kSectorSize> sector{};
    if (ReadSectors(ctx, layout.Fat1Start - volume.ReservedSectors, 1, sector)) {
      const std::optional<FatBootFields> fields = ParseFatBootSector(sector, true);
      if (fields && IsDataCluster(layout, fields->RootCluster)) return fields->RootCluster;
    }
  }
  return volume.RootDirStart;
}

FatFolderEntries Parsed(std::vector<uint8_t> bytes, bool fat32, size_t firstEntry, bool deleted) {
  FatFolderEntries folder;
  folder.Fat32 = fat32;
  folder.Bytes = std::move(bytes);
  // Parses folder.Bytes, not the parameter, which the move above has emptied.
  folder.Items = ParseFatDirectory(folder.Bytes, fat32, firstEntry, deleted).Items;
  return folder;
}

}  // namespace

FatFolderEntries ReadFatFolderEntries(EngineContext& ctx, const FatLayout& layout, uint32_t folderKey) {
  if (folderKey == 0) {
    if (layout.Is32) {
      const uint32_t root = Fat32RootCluster(ctx, layout);
      if (!IsDataCluster(layout, root)) return {};
      return Parsed(ReadFatDirectoryChain(ctx, layout, root, false).Bytes, true, 0, false);
    }
    // The FAT16 root region ends where the first data cluster begins.
    const uint32_t rootSectors = ctx.ActiveVolume.RootDirSectors;
    const uint64_t dataStart = ClusterFirstSector(layout, 2);
    // With 32 root sectors and cluster 2 at sector 600, the region starts at 568; a data start
    // below 32 would leave no room for it.
    if (rootSectors == 0 || dataStart < rootSectors) return {};
    return Parsed(ReadFatRootRegion(ctx, dataStart - rootSectors, rootSectors).Bytes, false, 0, false);
  }
  if (!IsDataCluster(layout, folderKey)) return {};
  const FatFolderEntry* folder = ctx.Results.FindFatFolder(folderKey);
  // A folder the lists do not hold is read as a live one.
  const bool deleted = folder != nullptr && folder->Deleted != 0;
  FatDirectoryBytes directory = ReadFatDirectoryChain(ctx, layout, folderKey, deleted);
  if (!IsDirectoryStart(directory.Bytes)) return {};
  // Entries 0 and 1 of a subfolder are "." and "..", so parsing starts at 2; a root has neither
  // and starts at 0.
  return Parsed(std::move(directory.Bytes), layout.Is32, 2, deleted);
}

}  // namespace engine
