#pragma once
// Filling the drive page's tables: the physical disks that answer, the logical
// drives with their boot-sector facts, and the drive tree's paths.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "EngineContext.h"
#include "drives/DriveCatalogue.h"

namespace engine {

inline constexpr char kMediaMissingModel[] = "Media missing or not inserted";
inline constexpr char kUsbDeviceModel[] = "USB Device";

// Sets the recovery-setting defaults, probes the physical disks, expands the tree.
void InitDiskAccess(EngineContext& ctx, DriveCatalogue& catalogue);

// Fills PhysicalDriveTable with the disks that answer, in device order, each
// with its own device number.
void ProbePhysicalDisks(EngineContext& ctx, DriveCatalogue& catalogue);

// The table entry of the disk "\\.\PhysicalDriveN"; null when it did not answer.
const PhysicalDriveEntry* FindPhysicalDrive(const EngineContext& ctx, uint16_t deviceNumber);

// Fills LogicalDriveTable (and the code and size of the matching PartitionTable
// entries) and adds each drive to the drive tree.
void EnumerateLogicalDrives(EngineContext& ctx, DriveCatalogue& catalogue);

// What a volume's boot sector tells of its file system.
struct VolumeIdentity {
  uint16_t FileSystemCode = kFileSystemUnknown;
  uint16_t SectorsPerCluster = 0;      // as the scan counts it (FAT: in 512-byte sectors); 0 when unknown
  std::u16string UnsupportedFileSystem;  // see UnsupportedFileSystemName
  // The backup copy read in place of sector 0; nothing when sector 0 was the boot sector.
  std::optional<uint64_t> BackupBootSector;
  // The sectors the volume has by its boot sector; 0 when it does not say.
  uint64_t VolumeSectors = 0;
  // Where the region that holds a FAT volume's folders and files begins (the
  // FAT16 root region, the FAT32 data area), after its boot sector and FATs; 0
  // when not known (NTFS keeps its records anywhere).
  uint64_t FilesStart = 0;
  // When the device ends before the volume does (an image cut short): the sectors
  // of the volume it holds. Nothing when it holds them all.
  std::optional<uint64_t> SectorsOnDevice;
};

// Reads the boot sector of a volume device of `sectorCount` sectors, opening and
// closing SourceDevice.VolumeHandle. When sector 0 cannot be read or names no file
// system, the backup copies Quick Scan also reads are tried: FAT32's at sector 6
// and NTFS's on the volume's last sector. Unknown when none can be read. The
// volume's length by that boot sector is checked against the device's end.
VolumeIdentity IdentifyVolume(EngineContext& ctx, const std::u16string& devicePath, uint64_t sectorCount);

// The file-system code a boot sector's texts show: "NTFS" at 3, else the FAT type
// FatTypeOfBootSector reads; kFileSystemUnknown for anything else.
uint16_t ClassifyBootSector(std::span<const uint8_t> bootSector);

// The name the boot sector gives of a file system this program does not read
// ("exFAT", "FAT12", "ReFS"): the drive page and Quick Scan say that it is not
// supported instead of treating the drive as damaged. Empty for FAT16, FAT32 and
// NTFS and for a sector that names nothing.
std::u16string UnsupportedFileSystemName(std::span<const uint8_t> bootSector);

// The same for the boot sector at `sector` of the chosen source; empty when it
// cannot be read (the scan that follows reads it again and counts a failure).
std::u16string UnsupportedFileSystemAt(EngineContext& ctx, uint64_t sector);

// What the user is told about a drive of such a file system.
std::u16string UnsupportedFileSystemText(std::u16string_view name);

// "My Computer\Logical Devices\Logical Drives X: \" for the root path "X:\".
std::string LogicalDriveTreePath(const std::u16string& rootPath);

}  // namespace engine
