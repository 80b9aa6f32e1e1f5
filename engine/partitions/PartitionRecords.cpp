/*
 * Turns the bytes of boot records and boot sectors into partition entries and file-system codes.
 * Both ways of naming a volume ask the boot sector's own texts first, FAT before NTFS; only the
 * one for listed partitions then falls back on the entry's type byte. Nothing here reads the disk
 * or keeps state: callers pass the sector's bytes in and take a code of 0 as no known volume.
 */
#include "partitions/PartitionRecords.h"

#include <string_view>

#include "EngineRecords.h"
#include "LeBytes.h"
#include "fat/FatBootSector.h"
#include "ntfs/NtfsBootSector.h"

namespace engine {
namespace {

constexpr std::size_t kEntriesOffset = 446;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kEntryTypeOffset = 4;
constexpr std::size_t kEntryFirstSectorOffset = 8;
constexpr std::size_t kEntrySectorCountOffset = 12;

}  // namespace

bool IsExtendedType(uint8_t type) { return type == kPartitionTypeExtended || type == kPartitionTypeExtendedLba; }

std::array<PartitionRecordEntry, 4> ParsePartitionEntries(std::span<const uint8_t> record) {
  std::array<PartitionRecordEntry, 4> entries{};
  LeBytes bytes(record);
  // One check covers all four entries, bytes 446 to 509, before the loop reads them.
  if (!bytes.Has(kEntriesOffset, 4 * kEntrySize)) return entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = kEntriesOffset + i * kEntrySize;
    entries[i].Type = bytes.U8(at + kEntryTypeOffset);
    // Left as stored: inside the extended chain the caller adds the sector it counts from.
    entries[i].FirstSector = bytes.U32(at + kEntryFirstSectorOffset);
    entries[i].SectorCount = bytes.U32(at + kEntrySectorCountOffset);
  }
  return entries;
}

uint16_t ClassifyListedPartition(std::span<const uint8_t> bootSector, uint8_t type, bool inExtendedChain) {
  if (const uint16_t fat = FatTypeOfBootSector(bootSector); fat != 0) return fat;
  if (NamesNtfs(bootSector)) return kFileSystemNtfs;
  // Reached when the texts name nothing, as for an unreadable sector, which callers pass as zeros.
  switch (type) {
    case 0x01:
      return inExtendedChain ? kFileSystemFat16 : 0;
    case 0x04:
    case 0x06:
    case 0x0E:
      return kFileSystemFat16;
    case 0x0B:
    case 0x0C:
      return kFileSystemFat32;
    case 0x07:
      return kFileSystemNtfs;
    default:
      return 0;
  }
}

FoundBootSector RecogniseBootSector(std::span<const uint8_t> bootSector) {
  // The size as a scan of the volume counts it, also where other fields are
  // damaged: an Extensive Scan of the range needs no whole boot sector.
  FoundBootSector found;
  if (const uint16_t fat = FatTypeOfBootSector(bootSector); fat != 0) {
    found.FileSystemCode = fat;
    // A size that cannot be told becomes 0, and the volume still counts as recognised.
    found.SectorCount = FatVolumeSectors(bootSector).value_or(0);
  } else if (NamesNtfs(bootSector)) {
    found.FileSystemCode = kFileSystemNtfs;
    const std::optional<NtfsVolumeSize> size = NtfsVolumeSizeOf(bootSector);
    found.SectorCount = size ? size->Sectors : 0;
  }
  return found;
}

}  // namespace engine
