/*
 * Steps back from the first FAT to the volume's boot sector, checks that sector against the active
 * volume, follows its pointer to the FSInfo sector and returns the cluster number stored there. A
 * step that fails its check ends the search with nothing, so a returned number has passed them
 * all.
 */
#include "fat/FatAllocationHint.h"

#include <array>

#include "LeBytes.h"
#include "SectorReader.h"
#include "fat/FatBootSector.h"

namespace engine {
namespace {

constexpr uint32_t kFsInfoLeadSignature = 0x41615252;
constexpr uint32_t kFsInfoStructSignature = 0x61417272;
constexpr uint32_t kFsInfoTrailSignature = 0xAA550000;
constexpr uint64_t kFsInfoSectorField = 48;
constexpr uint64_t kNextFreeField = 492;

}  // namespace

std::optional<uint32_t> LastClusterGivenOut(EngineContext& ctx, const FatLayout& layout) {
  const VolumeParameters& volume = ctx.ActiveVolume;
  // The last test keeps the unsigned subtraction below from wrapping around.
  if (!layout.Is32 || volume.EndSector == 0 || volume.Fat1Start < volume.ReservedSectors) return std::nullopt;
  const uint64_t boot = uint64_t{volume.Fat1Start} - volume.ReservedSectors;
  std::array<uint8_t, kSectorSize> sector{};
  if (!ReadSectors(ctx, boot, 1, sector)) return std::nullopt;
  const std::optional<FatBootFields> fields = ParseFatBootSector(sector, true);
  if (!fields || fields->ReservedSectors != volume.ReservedSectors) return std::nullopt;
  LeBytes bootBytes(sector);
  // The FSInfo sector lies among the reserved sectors, in the volume's own sectors.
  const uint64_t offset = uint64_t{bootBytes.U16(kFsInfoSectorField)} * fields->VolumeSectorScale();
  // Offset 0 would be the boot sector itself. The field counts volume sectors: 1 on a volume of
  // 4,096-byte sectors gives 1 * 8 = 8 here.
  if (offset == 0 || offset >= fields->ReservedSectors) return std::nullopt;
  if (!ReadSectors(ctx, boot + offset, 1, sector)) return std::nullopt;
  LeBytes info(sector);
  if (info.U32(0) != kFsInfoLeadSignature || info.U32(484) != kFsInfoStructSignature ||
      info.U32(508) != kFsInfoTrailSignature) {
    return std::nullopt;
  }
  const uint32_t hint = info.U32(kNextFreeField);
  if (!IsDataCluster(layout, hint)) return std::nullopt;
  return hint;
}

}  // namespace engine
