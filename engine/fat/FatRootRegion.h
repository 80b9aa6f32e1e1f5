#pragma once
// Where the FAT16 root region ends. The root-entry count places the data area: a
// count that is wrong moves every cluster, so that each folder lists empty and
// each file reads other bytes. The boot sector's count stands when it is
// plausible (whole 512-byte sectors, or whole sectors that read as a root
// throughout; a data area left after it; a root that lists entries, in its first
// sector or, that one damaged, in the sectors after it) unless the root's folders
// prove another size; a folder proves a size when its first cluster, placed by that size, begins
// with its own "." entry. One folder that does not begin where it should is a
// damaged folder, not a wrong count.

#include <cstdint>
#include <optional>
#include <span>

#include "EngineContext.h"
#include "fat/FatBootSector.h"

namespace engine {

// True when at least half the sector's entries before its end entry read as
// directory entries (deleted ones; short ones with names of printable bytes and
// no unknown attribute bits; long-name ones with no first cluster): one damaged
// entry does not unmake a directory, and FAT sectors and file contents are none.
bool HoldsDirectoryEntries(std::span<const uint8_t> sector);

// True when the sector lists entries as a root sector does: its first entry is
// no end mark and it holds directory entries.
bool ListsRootEntries(std::span<const uint8_t> sector);

// The size in sectors of the root region that begins at `rootStart`, for the
// boot sector's fields: the boot sector's own size unless the root's folders
// prove another; nothing when the count cannot be right and no size is proven,
// or when the region's first sector holds no directory entries and nothing
// proves it is the root.
std::optional<uint32_t> CheckedFat16RootSectors(EngineContext& ctx, uint64_t rootStart, const FatBootFields& fields);

// True when a folder the root region [rootStart, dataStart) lists, live or
// deleted, begins with its own "." entry where clusters of `sectorsPerCluster`
// numbered from 2 at `dataStart` put it: the proof that the region is the root.
bool RootListsFolderAtItsCluster(EngineContext& ctx, uint64_t rootStart, uint64_t dataStart,
                                 uint32_t sectorsPerCluster);

struct RootSectors {
  uint64_t First = 0;
  uint32_t Count = 0;
};

// Where a found volume's root lies: FAT32's first root cluster (cluster 2 when
// the volume was found without its boot sector), FAT16's root region (the 512
// entries formatters give when its size is not known). Nothing when a FAT16
// volume's root is not known.
std::optional<RootSectors> FoundVolumeRoot(const VolumeParameters& volume);

}  // namespace engine
