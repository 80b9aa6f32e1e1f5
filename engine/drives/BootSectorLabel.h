#pragma once
// What a volume's boot sector says of its file system's name and label, for when
// the system's volume query answers for another file system (under Wine, a drive
// letter backed by a disk image reports the disk that holds the image).

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// The name Windows gives the boot sector's file system ("FAT", "FAT32", "NTFS");
// empty for a sector that names none of them.
std::u16string FileSystemNameOfBootSector(std::span<const uint8_t> bootSector);

// The label a FAT16 or FAT32 boot sector records in its extended parameters
// (signature 0x29), trailing spaces dropped; empty for "NO NAME", for a sector
// without the extended parameters, for a label holding control codes, and for NTFS,
// which keeps its label in a file.
std::u16string FatLabelOfBootSector(std::span<const uint8_t> bootSector);

}  // namespace engine
