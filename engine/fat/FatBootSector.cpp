/*
 * Turns the bytes of a boot sector into a FAT volume's layout in two steps. ParseFatBootSector
 * checks the fields and scales their counts to 512-byte sectors; LayOutFatVolume then places the
 * regions from a given start. The parser does not look at the type text, so its caller must
 * already know the type, which FatTypeOfBootSector can tell.
 */
#include "FatBootSector.h"

#include "EngineRecords.h"
#include "LeBytes.h"

namespace engine {
namespace {

constexpr uint32_t kDirectoryEntryBytes = 32;

}  // namespace

uint16_t FatTypeOfBootSector(std::span<const uint8_t> sector) {
  const bool fat32 = BytesAre(sector, 85, "32");
  const bool fat16 = BytesAre(sector, 57, "16");
  if (fat32 && fat16) return LeBytes(sector).U16(22) == 0 ? kFileSystemFat32 : kFileSystemFat16;
  if (fat32) return kFileSystemFat32;
  return fat16 ? kFileSystemFat16 : 0;
}

std::optional<uint64_t> FatVolumeSectors(std::span<const uint8_t> sector) {
  LeBytes bytes(sector);
  const uint32_t bytesPerSector = bytes.U16(11);
  const uint64_t total = bytes.U16(19) != 0 ? bytes.U16(19) : bytes.U32(32);
  if (!bytes.ok() || total == 0) return std::nullopt;
  // 1,000 sectors of 4,096 bytes give 1,000 * 8 = 8,000.
  return IsVolumeSectorSize(bytesPerSector) ? total * (bytesPerSector / kSectorSize) : total;
}

std::optional<FatBootFields> ParseFatBootSector(std::span<const uint8_t> sector, bool fat32) {
  if (!HasBootMark(sector)) return std::nullopt;
  LeBytes bytes(sector);
  const uint32_t bytesPerSector = bytes.U16(11);
  const uint32_t perCluster = bytes.U8(13);
  const uint32_t reserved = bytes.U16(14);
  const uint32_t fatCount = bytes.U8(16);
  const uint32_t rootEntries = bytes.U16(17);
  // FAT16 holds other data at 36, 44 and 50, so those offsets are read only for FAT32.
  const uint64_t perFat = fat32 ? bytes.U32(36) : bytes.U16(22);
  const uint32_t rootCluster = fat32 ? bytes.U32(44) : 0;
  const uint32_t backupBoot = fat32 ? bytes.U16(50) : 0;
  if (!bytes.ok() || !IsVolumeSectorSize(bytesPerSector) || !IsValidSectorsPerCluster(perCluster) ||
      reserved == 0 || perFat == 0 || fatCount < 1 || fatCount > 2) {
    return std::nullopt;
  }
  const uint32_t scale = bytesPerSector / kSectorSize;

  FatBootFields fields;
  fields.Fat32 = fat32;
  fields.BytesPerSector = bytesPerSector;
  fields.SectorsPerCluster = perCluster * scale;
  fields.ReservedSectors = reserved * scale;
  fields.FatCount = fatCount;
  fields.SectorsPerFat = perFat * scale;
  fields.RootEntries = fat32 ? 0 : rootEntries;
  // Windows rounds the root region up to whole sectors of the volume.
  const uint32_t rootVolumeSectors = (fields.RootEntries * kDirectoryEntryBytes + bytesPerSector - 1) / bytesPerSector;
  // 512 entries of 32 bytes fill 16,384 bytes: 4 sectors of 4,096, kept as 4 * 8 = 32.
  fields.RootSectors = rootVolumeSectors * scale;
  fields.RootCluster = rootCluster;
  fields.BackupBootOffset = backupBoot * scale;
  // A count of 0 still parses; LayOutFatVolume refuses it.
  fields.TotalSectors = FatVolumeSectors(sector).value_or(0);
  return fields;
}

std::optional<FatVolumeRegions> LayOutFatVolume(const FatBootFields& fields, uint64_t volumeStart,
                                                uint64_t rootSectors) {
  const uint64_t perCluster = fields.SectorsPerCluster;
  if (perCluster == 0 || fields.TotalSectors == 0) return std::nullopt;
  const uint64_t dataOffset = fields.RootOffset() + rootSectors;  // from the boot sector
  // Both tests guard the unsigned subtractions below: ClusterBase cannot wrap under 0, and the
  // data area holds at least one whole cluster.
  if (volumeStart + dataOffset < 2 * perCluster || fields.TotalSectors < dataOffset + perCluster) return std::nullopt;
  // Clusters are numbered from 2, so the last number is their count plus 1: 1,000 data sectors at
  // 8 each hold 125 clusters, 2 to 126.
  const uint64_t highestCluster = (fields.TotalSectors - dataOffset) / perCluster + 1;
  if (fields.Fat32 && (fields.RootCluster < 2 || fields.RootCluster > highestCluster)) return std::nullopt;
  FatVolumeRegions regions;
  regions.Fat1 = volumeStart + fields.ReservedSectors;
  regions.Fat2 = fields.FatCount == 2 ? volumeStart + fields.SecondFatOffset() : 0;
  regions.RootStart = volumeStart + fields.RootOffset();
  // With this base, cluster n begins at ClusterBase + n * perCluster.
  regions.ClusterBase = volumeStart + dataOffset - 2 * perCluster;
  regions.LastSector = volumeStart + fields.TotalSectors - 1;
  regions.HighestCluster = highestCluster;
  return regions;
}

}  // namespace engine
