#pragma once
// The used and free space of a FAT16, FAT32 or NTFS volume counted from its own
// allocation records (the FAT's free entries, the NTFS $Bitmap), for when the
// free-space query answers for another file system: under Wine a drive letter
// backed by a disk image reports the disk that holds the image.

#include <cstdint>
#include <optional>

#include "SectorSource.h"

namespace engine {

struct VolumeSpace {
  uint64_t TotalBytes = 0;  // the clusters the volume can allocate
  uint64_t FreeBytes = 0;
};

// Counts the space of the volume whose boot sector is the first sector of
// `volume`: FAT16 and FAT32 (by the boot sector's texts, as the drive page names
// them) laid out as Quick Scan reads them, NTFS by its $Bitmap. Nothing when the
// boot sector names no FAT16, FAT32 or NTFS geometry the engine reads, or when the
// allocation records cannot be read whole.
std::optional<VolumeSpace> CountVolumeSpace(SectorSource& volume);

// Whether the free-space query's total can belong to a volume of `volumeBytes`:
// the clusters a file system allocates never exceed its volume, and its own
// records never take half of it.
bool SpaceQueryFitsVolume(uint64_t reportedTotalBytes, uint64_t volumeBytes);

}  // namespace engine
