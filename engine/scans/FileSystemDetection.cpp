#include "FileSystemDetection.h"

#include <array>
#include <optional>

#include "fat/FatBootSector.h"
#include "fat/FatRootRegion.h"
#include "ntfs/NtfsQuickScan.h"
#include "SectorReader.h"

namespace engine {
namespace {

constexpr uint64_t kFat32BackupBootOffset = 6;
constexpr uint32_t kMostSectorScale = 8;  // 4,096-byte sectors
constexpr uint8_t kFixedDiskMedia = 0xF8;

bool FitsIn32Bits(int64_t value) { return value >= 0 && value <= static_cast<int64_t>(UINT32_MAX); }

// Reads one sector; nothing when it cannot be read.
std::optional<std::array<uint8_t, kSectorSize>> ReadOneSector(EngineContext& ctx, uint64_t sector) {
  std::array<uint8_t, kSectorSize> buffer{};
  if (!ReadSectors(ctx, sector, 1, buffer)) return std::nullopt;
  return buffer;
}

// The FAT volume the boot sector at `bootSector` lays out, accepted only when its
// last FAT begins with the fixed-disk media byte; nothing when unusable. A
// `sectorScale` other than 0 is the only sector size (in 512-byte sectors) taken.
std::optional<VolumeParameters> CheckedFatVolumeAt(EngineContext& ctx, uint64_t volumeStart, uint64_t bootSector,
                                                   bool fat32, uint32_t sectorScale) {
  const auto boot = ReadOneSector(ctx, bootSector);
  if (!boot) return std::nullopt;
  const std::optional<FatBootFields> fields = ParseFatBootSector(*boot, fat32);
  if (!fields || (sectorScale != 0 && fields->VolumeSectorScale() != sectorScale)) return std::nullopt;

  const int64_t start = static_cast<int64_t>(volumeStart);
  const int64_t perCluster = fields->SectorsPerCluster;
  const int64_t fat1 = start + fields->ReservedSectors;
  const int64_t fat2 = fields->FatCount == 2 ? start + static_cast<int64_t>(fields->SecondFatOffset()) : 0;
  const int64_t rootStart = start + static_cast<int64_t>(fields->RootOffset());
  int64_t rootDirSectors = 0;
  if (!fat32) {
    const std::optional<uint32_t> checked = CheckedFat16RootSectors(ctx, static_cast<uint64_t>(rootStart), *fields);
    if (!checked) return std::nullopt;
    rootDirSectors = *checked;
  }
  const int64_t clusterBase = rootStart + rootDirSectors - 2 * perCluster;
  const int64_t total = static_cast<int64_t>(fields->TotalSectors);
  const int64_t endSector = total > 0 ? start + total - 1 : 0;
  // A boot sector whose FATs leave no data area, or whose root cluster lies outside
  // it, is damaged: the backup copy may still be whole.
  const int64_t dataSectors = total - (rootStart - start) - rootDirSectors;
  if (dataSectors < perCluster) return std::nullopt;
  const int64_t highestCluster = dataSectors / perCluster + 1;
  if (fat32 && (fields->RootCluster < 2 || fields->RootCluster > highestCluster)) return std::nullopt;
  // Volumes that need sector numbers past 32 bits are refused, not wrapped.
  if (!FitsIn32Bits(rootStart) || !FitsIn32Bits(clusterBase) || !FitsIn32Bits(endSector) ||
      !FitsIn32Bits(static_cast<int64_t>(fields->SectorsPerFat))) {
    return std::nullopt;
  }

  const auto lastFat = ReadOneSector(ctx, static_cast<uint64_t>(fat2 != 0 ? fat2 : fat1));
  if (!lastFat || (*lastFat)[0] != kFixedDiskMedia) return std::nullopt;

  VolumeParameters volume = ctx.ActiveVolume;
  volume.SectorsPerFat = static_cast<uint32_t>(fields->SectorsPerFat);
  volume.SectorsPerCluster = fields->SectorsPerCluster;
  volume.RootDirSectors = static_cast<uint32_t>(rootDirSectors);
  volume.RootDirStart = fat32 ? fields->RootCluster : static_cast<uint32_t>(rootStart);
  volume.ReservedSectors = fields->ReservedSectors;
  volume.ClusterBase = static_cast<uint32_t>(clusterBase);
  volume.Fat1Start = static_cast<uint32_t>(fat1);
  volume.Fat2Start = static_cast<uint32_t>(fat2);
  volume.EndSector = static_cast<uint32_t>(endSector);
  return volume;
}

}  // namespace

std::optional<VolumeParameters> ReadFatVolume(EngineContext& ctx, uint64_t volumeStart, bool fat32) {
  if (auto volume = CheckedFatVolumeAt(ctx, volumeStart, volumeStart, fat32, 0)) return volume;
  if (!fat32) return std::nullopt;
  // The backup lies 6 sectors of the volume on, whatever their size.
  for (uint32_t scale = 1; scale <= kMostSectorScale; scale *= 2) {
    const uint64_t backup = volumeStart + kFat32BackupBootOffset * scale;
    if (auto volume = CheckedFatVolumeAt(ctx, volumeStart, backup, fat32, scale)) return volume;
  }
  return std::nullopt;
}

uint64_t ChosenVolumeStart(const EngineContext& ctx) {
  return ctx.SourceDevice.SourceKind == kSourceLogicalDrive ? 0 : ctx.SourceSelection.StartSector;
}

int DetectFileSystem(EngineContext& ctx) {
  if (StopRequested(ctx)) return 0;
  if (ctx.SourceDevice.SourceKind == kSourceLogicalDrive) ctx.SourceSelection.StartSector = 0;
  const uint64_t start = ChosenVolumeStart(ctx);
  const uint16_t code = ctx.SourceSelection.FileSystemCode;
  ctx.ActiveVolume.FileSystemCode = code;

  switch (code) {
    case kFileSystemFat16:
    case kFileSystemFat32:
      if (const std::optional<VolumeParameters> volume = ReadFatVolume(ctx, start, code == kFileSystemFat32)) {
        ctx.ActiveVolume = *volume;
        return 1;
      }
      return 0;
    case kFileSystemNtfs:
      return DetectNtfsParameters(ctx, start) ? 1 : 0;
    default:
      return 0;  // no file system this program reads: never an empty success
  }
}

}  // namespace engine
