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

  uint32_t rootDirSectors = 0;
  if (!fat32) {
    const std::optional<uint32_t> checked = CheckedFat16RootSectors(ctx, volumeStart + fields->RootOffset(), *fields);
    if (!checked) return std::nullopt;
    rootDirSectors = *checked;
  }
  const std::optional<FatVolumeRegions> regions = LayOutFatVolume(*fields, volumeStart, rootDirSectors);
  if (!regions) return std::nullopt;
  // Volumes that need sector numbers past 32 bits are refused, not wrapped.
  if (regions->LastSector > UINT32_MAX || fields->SectorsPerFat > UINT32_MAX) return std::nullopt;

  const auto lastFat = ReadOneSector(ctx, regions->Fat2 != 0 ? regions->Fat2 : regions->Fat1);
  if (!lastFat || (*lastFat)[0] != kFixedDiskMedia) return std::nullopt;

  VolumeParameters volume = ctx.ActiveVolume;
  volume.SectorsPerFat = static_cast<uint32_t>(fields->SectorsPerFat);
  volume.SectorsPerCluster = fields->SectorsPerCluster;
  volume.RootDirSectors = rootDirSectors;
  volume.RootDirStart = fat32 ? fields->RootCluster : static_cast<uint32_t>(regions->RootStart);
  volume.ReservedSectors = fields->ReservedSectors;
  volume.ClusterBase = static_cast<uint32_t>(regions->ClusterBase);
  volume.Fat1Start = static_cast<uint32_t>(regions->Fat1);
  volume.Fat2Start = static_cast<uint32_t>(regions->Fat2);
  volume.EndSector = static_cast<uint32_t>(regions->LastSector);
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
  // Nothing of the volume scanned before stays: NTFS sets only its own fields,
  // and a FAT volume's last sector left there would bound this volume's runs.
  ctx.ActiveVolume = VolumeParameters{};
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
