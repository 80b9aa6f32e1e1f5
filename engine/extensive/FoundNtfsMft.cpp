#include "extensive/FoundNtfsMft.h"

#include <array>
#include <optional>
#include <string_view>

#include "SectorReader.h"
#include "ntfs/MftRecord.h"
#include "ntfs/NtfsVolume.h"
#include "ntfs/RecordFields.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

// The record found at `sector`, fixed up; nothing when none is there.
std::optional<ntfs::RecordBuffer> FoundRecord(EngineContext& ctx, uint64_t sector) {
  ntfs::RecordBuffer record;
  if (!ntfs::Usable(ntfs::ReadRecordFoundAt(ctx, sector, record))) return std::nullopt;
  return record;
}

// The first cluster of a record's unnamed data; nothing when it has none on the disk.
std::optional<uint64_t> FirstDataCluster(std::span<const uint8_t> record) {
  const std::optional<ntfs::Attribute> data = ntfs::FindDataAttribute(record);
  if (!data) return std::nullopt;
  const std::optional<ntfs::NonResidentInfo> info = ntfs::ReadNonResident(*data);
  if (!info || info->LowestVcn != 0) return std::nullopt;
  return ntfs::FirstRunCluster(info->Runlist);
}

bool IsNamed(std::span<const uint8_t> record, std::u16string_view name) {
  const std::optional<ntfs::FileNameInfo> shown = ntfs::FindDisplayName(record);
  return shown && shown->Name == name;
}

// The MFT of a volume found by its folders alone: its record of $MFT that lies
// where its own data begins, counted in the volume's clusters from its start
// (the copy in $MFTMirr lies elsewhere), and the record after it, $MFTMirr, whose
// data begins where a record does.
bool FindOwnMftRecord(EngineContext& ctx, FoundVolume& volume) {
  for (const NtfsFileNode& file : ctx.Results.NtfsFiles) {
    if (file.Name != u"$MFT" || file.RecordSector <= volume.ClusterBase) continue;
    const std::optional<ntfs::RecordBuffer> mft = FoundRecord(ctx, file.RecordSector);
    if (!mft || ntfs::OwnRecordNumber(*mft).value_or(1) != 0) continue;
    const std::optional<uint64_t> cluster = FirstDataCluster(*mft);
    if (!cluster || *cluster > UINT32_MAX ||
        volume.ClusterBase + *cluster * volume.SectorsPerCluster != file.RecordSector) {
      continue;
    }
    volume.MftStart = file.RecordSector;
    volume.SectorsPerMftRecord = static_cast<uint32_t>(mft->size() / kSectorSize);
    const std::optional<ntfs::RecordBuffer> mirror =
        FoundRecord(ctx, uint64_t{file.RecordSector} + volume.SectorsPerMftRecord);
    if (!mirror || !IsNamed(*mirror, u"$MFTMirr")) return true;
    const std::optional<uint64_t> mirrorCluster = FirstDataCluster(*mirror);
    if (!mirrorCluster || *mirrorCluster > UINT32_MAX) return true;
    const uint64_t mirrorStart = volume.ClusterBase + *mirrorCluster * volume.SectorsPerCluster;
    std::array<uint8_t, kSectorSize> first{};
    ReadSectors(ctx, mirrorStart, 1, first);
    if (mirrorStart <= UINT32_MAX && ntfs::HasSignature(first, "FILE")) {
      volume.MftMirrorStart = static_cast<uint32_t>(mirrorStart);
    }
    return true;
  }
  return false;
}

}  // namespace

void FindOwnMft(EngineContext& ctx, FoundVolume& volume, uint16_t volumeNumber) {
  if (FindOwnMftRecord(ctx, volume)) return;
  // The folder of the lowest number, by the number the analysis gave it; its
  // own header then tells.
  const NtfsFolderNode* lowest = nullptr;
  for (const NtfsFolderNode& folder : ctx.Results.NtfsFolders) {
    if (folder.VolumeNumber == volumeNumber && (lowest == nullptr || folder.OwnId < lowest->OwnId)) lowest = &folder;
  }
  if (lowest == nullptr) return;
  const std::optional<ntfs::RecordBuffer> record = FoundRecord(ctx, lowest->RecordSector);
  const std::optional<uint32_t> number = record ? ntfs::OwnRecordNumber(*record) : std::nullopt;
  if (!number) return;
  const uint64_t sectors = record->size() / kSectorSize;
  if (uint64_t{*number} * sectors > lowest->RecordSector - uint64_t{volume.ClusterBase}) return;
  volume.MftStart = static_cast<uint32_t>(lowest->RecordSector - uint64_t{*number} * sectors);
  volume.SectorsPerMftRecord = static_cast<uint32_t>(sectors);
}

}  // namespace engine
