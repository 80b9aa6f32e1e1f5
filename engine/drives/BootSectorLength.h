#pragma once
// The length of a volume as its own boot sector records it, for when the device
// cannot tell its length itself (a disk image backing a drive letter under Wine).

#include <cstdint>
#include <optional>
#include <span>

namespace engine {

// The file system is the one the drive page names (ClassifyBootSector,
// UnsupportedFileSystemName). NTFS: the counted sectors plus the backup boot
// sector that follows them (NtfsVolumeSizeOf); FAT16, FAT32 and FAT12: the
// total the boot sector gives as the scan reads it (ParseFatBootSector); exFAT:
// its volume length, in sectors of its own shift. Nothing when the sector shows
// no sane sector size, no count, a count whose bytes do not fit 64 bits, or a
// FAT boot sector the scan would not read.
std::optional<uint64_t> VolumeBytesFromBootSector(std::span<const uint8_t> bootSector);

}  // namespace engine
