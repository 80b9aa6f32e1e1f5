#include "drives/BootSectorLength.h"

#include <cstring>

#include "EngineRecords.h"
#include "LeBytes.h"
#include "fat/FatBootSector.h"

namespace engine {
namespace {

bool BootTextAt(std::span<const uint8_t> bytes, size_t offset, const char* text) {
  const size_t length = std::strlen(text);
  return offset + length <= bytes.size() && std::memcmp(bytes.data() + offset, text, length) == 0;
}

std::optional<uint64_t> TimesSectorSize(uint64_t sectors, uint32_t bytesPerSector) {
  if (sectors == 0 || sectors > UINT64_MAX / bytesPerSector) return std::nullopt;
  return sectors * bytesPerSector;
}

}  // namespace

std::optional<uint64_t> VolumeBytesFromBootSector(std::span<const uint8_t> bootSector) {
  LeBytes bytes(bootSector);
  // exFAT leaves the old parameter block zero; its sector size is a shift at 108.
  if (BootTextAt(bootSector, 3, "EXFAT   ")) {
    const uint8_t shift = bytes.U8(108);
    const uint64_t sectors = bytes.U64(72);
    if (!bytes.ok() || shift < 9 || shift > 12) return std::nullopt;
    return TimesSectorSize(sectors, uint32_t{1} << shift);
  }
  const uint32_t bytesPerSector = bytes.U16(11);
  if (!bytes.ok() || !IsVolumeSectorSize(bytesPerSector)) return std::nullopt;
  if (BootTextAt(bootSector, 3, "NTFS    ")) {
    const uint64_t counted = bytes.U64(0x28);
    if (!bytes.ok() || counted == UINT64_MAX) return std::nullopt;
    return TimesSectorSize(counted + 1, bytesPerSector);
  }
  if (BootTextAt(bootSector, 54, "FAT") || BootTextAt(bootSector, 82, "FAT")) {
    const std::optional<FatBootFields> fields = ParseFatBootSector(bootSector, BootTextAt(bootSector, 82, "FAT"));
    if (!fields) return std::nullopt;
    return TimesSectorSize(fields->TotalSectors, kSectorSize);
  }
  return std::nullopt;
}

}  // namespace engine
