#include "copyout/FatEntryTimesLookup.h"

#include <array>
#include <span>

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
  if (layout.Fat1Start >= volume.ReservedSectors) {
    std::array<uint8_t, kSectorSize> sector{};
    if (ReadSectors(ctx, layout.Fat1Start - volume.ReservedSectors, 1, sector)) {
      const std::optional<FatBootFields> fields = ParseFatBootSector(sector, true);
      if (fields && IsDataCluster(layout, fields->RootCluster)) return fields->RootCluster;
    }
  }
  return volume.RootDirStart;
}

}  // namespace

std::vector<FatDirectoryItem> FatEntryTimesLookup::ReadFolder(EngineContext& ctx, const FatLayout& layout,
                                                              uint32_t parentCluster) {
  if (parentCluster == 0) {
    if (layout.Is32) {
      const uint32_t root = Fat32RootCluster(ctx, layout);
      if (!IsDataCluster(layout, root)) return {};
      return ParseFatDirectory(ReadFatDirectoryChain(ctx, layout, root, false).Bytes, true, 0, false).Items;
    }
    // The FAT16 root region ends where the first data cluster begins.
    const uint32_t rootSectors = ctx.ActiveVolume.RootDirSectors;
    const uint64_t dataStart = ClusterFirstSector(layout, 2);
    if (rootSectors == 0 || dataStart < rootSectors) return {};
    return ParseFatDirectory(ReadFatRootRegion(ctx, dataStart - rootSectors, rootSectors).Bytes, false, 0, false).Items;
  }
  if (!IsDataCluster(layout, parentCluster)) return {};
  const FatFolderEntry* folder = ctx.Results.FindFatFolder(parentCluster);
  const bool deleted = folder != nullptr && folder->Deleted != 0;
  const FatDirectoryBytes directory = ReadFatDirectoryChain(ctx, layout, parentCluster, deleted);
  if (!IsDirectoryStart(directory.Bytes)) return {};
  return ParseFatDirectory(directory.Bytes, layout.Is32, 2, deleted).Items;
}

std::optional<FatEntryTimes> FatEntryTimesLookup::Find(EngineContext& ctx, const FatLayout& layout,
                                                       const FatEntryIdentity& file) {
  if (folder_ != file.ParentCluster) {
    items_ = ReadFolder(ctx, layout, file.ParentCluster);
    folder_ = file.ParentCluster;
  }
  for (const FatDirectoryItem& item : items_) {
    if (item.IsFolder == file.Folder && item.FirstCluster == file.FirstCluster && item.Size == file.Size &&
        item.WriteDate == file.WriteDate && item.Name == file.Name) {
      return item.Times;
    }
  }
  return std::nullopt;
}

}  // namespace engine
