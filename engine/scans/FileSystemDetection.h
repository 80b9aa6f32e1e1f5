#pragma once
// Finds the geometry of the chosen range's file system for Quick Scan and File
// Trace: from the boot sector, or for FAT from the directory clusters when the
// boot sector is unusable.

#include <cstdint>
#include <optional>

#include "EngineContext.h"

namespace engine {

// The first sector of the chosen volume: 0 for a logical drive (whose sector 0 is
// its boot sector), else SourceSelection.StartSector.
uint64_t ChosenVolumeStart(const EngineContext& ctx);

// The FAT16 or FAT32 volume whose boot sector is at `volumeStart`, as the scan
// reads it: the layout its boot sector gives (one or two FATs, sectors of 512 to
// 4,096 bytes counted in 512-byte sectors), the FAT16 root size checked against
// the root's folders, and the last FAT beginning with 0xF8. FAT32 falls back to
// the backup boot sector 6 sectors of the volume on when the primary cannot be
// read or is damaged (no data area, root cluster outside it). Nothing when no
// boot sector gives a usable layout.
std::optional<VolumeParameters> ReadFatVolume(EngineContext& ctx, uint64_t volumeStart, bool fat32);

// 1 when the geometry of SourceSelection.FileSystemCode was read from its boot
// sector into ActiveVolume (for FAT through ReadFatVolume); 0 otherwise, also for
// a code other than FAT16, FAT32 and NTFS.
int DetectFileSystem(EngineContext& ctx);

}  // namespace engine
