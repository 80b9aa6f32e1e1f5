#pragma once
// A FAT folder's entries read again from the source, by the folder's key (its first
// cluster, 0 for the root), for what the results do not keep of an entry: the times
// of day a loaded snapshot lost, the 8.3 name Windows also knows it by.

#include <cstdint>
#include <vector>

#include "EngineContext.h"
#include "fat/FatDirectoryParser.h"
#include "fat/FatGeometry.h"

namespace engine {

struct FatFolderEntries {
  std::vector<uint8_t> Bytes;           // the whole directory
  std::vector<FatDirectoryItem> Items;  // what it lists, each at its EntryOffset in Bytes
  bool Fat32 = false;
};

// The folder as it stands now; empty when it cannot be read (no data cluster, a
// cluster that holds no directory any more).
FatFolderEntries ReadFatFolderEntries(EngineContext& ctx, const FatLayout& layout, uint32_t folderKey);

}  // namespace engine
