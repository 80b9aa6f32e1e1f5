#include "drives/BootSectorLength.h"

#include "EngineRecords.h"
#include "LeBytes.h"
#include "drives/DriveEnumeration.h"
#include "fat/FatBootSector.h"
#include "ntfs/NtfsBootSector.h"

namespace engine {
namespace {

std::optional<uint64_t> TimesSectorSize(uint64_t sectors, uint32_t bytesPerSector) {
  if (sectors == 0 || sectors > UINT64_MAX / bytesPerSector) return std::nullopt;
  return sectors * bytesPerSector;
}

}  // namespace

std::optional<uint64_t> VolumeBytesFromBootSector(std::span<const uint8_t> bootSector) {
  // The file system as the drive page names it: a drive's length and its name
  // come from one reading of the boot sector's texts.
  const uint16_t type = ClassifyBootSector(bootSector);
  const std::u16string unsupported = UnsupportedFileSystemName(bootSector);
  if (unsupported == u"exFAT") {
    // exFAT leaves the old parameter block zero; its sector size is a shift at 108.
    LeBytes bytes(bootSector);
    const uint8_t shift = bytes.U8(108);
    const uint64_t sectors = bytes.U64(72);
    if (!bytes.ok() || shift < 9 || shift > 12) return std::nullopt;
    return TimesSectorSize(sectors, uint32_t{1} << shift);
  }
  if (type == kFileSystemNtfs) {
    // The counted sectors and the backup boot sector, one sector of the volume's own size, after them.
    const std::optional<NtfsVolumeSize> size = NtfsVolumeSizeOf(bootSector);
    if (!size || size->BytesPerSector == 0) return std::nullopt;
    const uint64_t backup = size->BytesPerSector / kSectorSize;
    if (size->Sectors > UINT64_MAX - backup) return std::nullopt;
    return TimesSectorSize(size->Sectors + backup, kSectorSize);
  }
  if (type == kFileSystemFat16 || type == kFileSystemFat32 || unsupported == u"FAT12") {
    // FAT12 keeps FAT16's parameter block.
    const std::optional<FatBootFields> fields = ParseFatBootSector(bootSector, type == kFileSystemFat32);
    if (!fields) return std::nullopt;
    return TimesSectorSize(fields->TotalSectors, kSectorSize);
  }
  return std::nullopt;
}

}  // namespace engine
