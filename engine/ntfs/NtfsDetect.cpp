// NTFS detection for the Quick Scan and File Trace: the geometry of the volume
// from its boot sector or the backup copy at the volume's end.

#include <array>
#include <optional>

#include "SectorReader.h"
#include "ntfs/MftRecord.h"
#include "ntfs/NtfsBootSector.h"
#include "ntfs/NtfsQuickScan.h"
#include "ntfs/NtfsVolume.h"

namespace engine {
namespace {

std::optional<NtfsBootFields> ReadBootAt(EngineContext& ctx, uint64_t sector) {
  std::array<uint8_t, kSectorSize> boot{};
  ReadSectors(ctx, sector, 1, boot);
  return ParseNtfsBootSector(boot);
}

// The backup boot sector lies on the volume's last sector: the selection's end
// sector is the volume's last 512 bytes for a partition, one past them for a
// logical drive.
std::optional<NtfsBootFields> ReadBackupBoot(EngineContext& ctx) {
  const uint64_t end = ctx.SourceSelection.EndSector;
  const auto read = [&](uint64_t sector, std::span<uint8_t> bytes) { return ReadSectors(ctx, sector, 1, bytes); };
  std::optional<FoundNtfsBoot> found = FindNtfsBackupBoot(end, read);
  if (!found && end > 0) found = FindNtfsBackupBoot(end - 1, read);
  if (!found) return std::nullopt;
  return found->Fields;
}

// Where one of the volume's MFTs begins: start + the cluster the boot sector
// gives, when that sector begins a FILE record and fits the 32-bit sector fields.
struct MftPlace {
  uint32_t Sector = 0;
  uint32_t SectorsPerRecord = 0;  // as its first record gives its size
};
std::optional<MftPlace> MftAt(EngineContext& ctx, uint64_t volumeStart, const NtfsBootFields& boot,
                              uint64_t cluster) {
  if (cluster > (uint64_t{1} << 40)) return std::nullopt;
  const uint64_t sector = volumeStart + cluster * boot.SectorsPerCluster;
  if (sector >= (uint64_t{1} << 32)) return std::nullopt;
  std::array<uint8_t, kSectorSize> first{};
  ReadSectors(ctx, sector, 1, first);
  if (!ntfs::HasSignature(first, "FILE")) return std::nullopt;
  return MftPlace{static_cast<uint32_t>(sector), ntfs::RecordSectorsOf(first)};
}

}  // namespace

bool DetectNtfsParameters(EngineContext& ctx, uint64_t volumeStart) {
  std::optional<NtfsBootFields> primary = ReadBootAt(ctx, volumeStart);
  std::optional<NtfsBootFields> other = primary ? ReadBackupBoot(ctx) : std::nullopt;
  if (!primary) {
    primary = ReadBackupBoot(ctx);
    if (!primary) return false;
    other = ReadBootAt(ctx, volumeStart);
  }
  const NtfsBootFields& boot = *primary;

  std::optional<MftPlace> mft = MftAt(ctx, volumeStart, boot, boot.MftCluster);
  if (!mft && other) mft = MftAt(ctx, volumeStart, *other, other->MftCluster);
  std::optional<MftPlace> mirror = MftAt(ctx, volumeStart, boot, boot.MirrorCluster);
  if (!mirror && other) mirror = MftAt(ctx, volumeStart, *other, other->MirrorCluster);
  if (!mft && !mirror) return false;
  if (volumeStart >= (uint64_t{1} << 32)) return false;

  VolumeParameters& volume = ctx.ActiveVolume;
  volume.SectorsPerCluster = boot.SectorsPerCluster;
  volume.ClusterBase = static_cast<uint32_t>(volumeStart);
  volume.MftStart = mft ? mft->Sector : 0;
  volume.MftMirrorStart = mirror ? mirror->Sector : 0;
  volume.SectorsPerMftRecord = boot.SectorsPerMftRecord != 0 ? boot.SectorsPerMftRecord
                                                              : (mft ? *mft : *mirror).SectorsPerRecord;
  volume.SectorsPerIndexRecord = boot.SectorsPerIndexRecord;
  return true;
}

}  // namespace engine
