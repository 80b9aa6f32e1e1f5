/*
 * Turns one FILE record into the clusters it claims and a short summary of its data, times and
 * cluster size. A single walk sends each attribute through the resident branch, which gives at
 * most a time or a size, or through the non-resident one, whose decoded runs are appended to the
 * caller's list. Compressed attributes go on to AppendFreedUnitClusters as well. Both lists are
 * only added to, so one pair can gather the claims of many records.
 */
#include "ntfs/RecordClaims.h"

#include <algorithm>

#include "ntfs/CompressionUnits.h"
#include "ntfs/NtfsVolume.h"
#include "ntfs/RecordFields.h"
#include "ntfs/RecordTimes.h"

namespace engine::ntfs {
namespace {

// $STANDARD_INFORMATION value offsets: creation, last write, MFT change.
constexpr uint64_t kTimeOffsets[] = {0, 8, 16};

// ok() is asked after all three reads, so a value too short for one of the times gives 0, not the
// latest of those that fit.
uint64_t LatestStandardTime(const AttributeView& attribute) {
  const auto value = ResidentValue(attribute);
  if (!value) return 0;
  LeBytes view(*value);
  uint64_t latest = 0;
  for (const uint64_t offset : kTimeOffsets) latest = std::max(latest, view.U64(offset));
  return view.ok() ? latest : 0;
}

// The clusters a compressed extent's units may have been written to and freed
// since. Its units are counted from its first VCN, which begins a unit in every
// extent NTFS writes; a later extent holds no size, so its last unit is taken
// as whole.
void AppendFreedUnitClusters(const NonResidentInfo& info, std::span<const DataRun> runs,
                             std::vector<ClusterStretch>& freed) {
  // An extent from VCN 32 begins a unit of 16; one from VCN 40 starts inside a unit, and counting
  // from it would misplace the boundaries.
  if (info.LowestVcn % kCompressionUnitClusters != 0) return;
  uint64_t dataClusters = UINT64_MAX;
  if (const std::optional<uint32_t> sectors = AllocationSectorsPerCluster(info)) {
    const uint64_t clusterBytes = uint64_t{*sectors} * kSectorSize;
    // Rounds up: 10,000 bytes in 4,096-byte clusters are 2 whole ones and a rest, so 3.
    dataClusters = info.RealSize / clusterBytes + (info.RealSize % clusterBytes != 0 ? 1 : 0);
  }
  for (const DataRun& stretch : FreedUnitClusters(runs, kCompressionUnitClusters, dataClusters)) {
    freed.push_back({stretch.FirstCluster, stretch.Length});
  }
}

}  // namespace

RecordClaims ReadRecordClaims(std::span<const uint8_t> record, const RecordHeader& header,
                              std::vector<ClusterStretch>& runs, std::vector<ClusterStretch>& freed) {
  RecordClaims claims;
  claims.Header = header;
  AttributeWalk walk(record, header);
  AttributeView attribute;
  uint32_t dataSectorsPerCluster = 0;
  uint32_t otherSectorsPerCluster = 0;
  while (walk.Next(attribute)) {
    if (attribute.Type == kAttrAttributeList) claims.HasAttributeList = true;
    if (attribute.Type == kAttrStandardInformation && attribute.NameBytes.empty() && !attribute.NonResident) {
      claims.LatestTime = LatestStandardTime(attribute);
    }
    // True of any extent of the unnamed stream; a non-resident one must also have its VCN checked
    // below.
    const bool dataStart = attribute.Type == kAttrData && attribute.NameBytes.empty();
    if (!attribute.NonResident) {
      if (dataStart) {
        claims.HoldsDataStart = true;
        claims.DataSize = ResidentValue(attribute).value_or(std::span<const uint8_t>()).size();
      }
      continue;
    }
    const std::optional<NonResidentInfo> info = ReadNonResident(attribute);
    if (!info) continue;
    uint32_t& told = dataStart ? dataSectorsPerCluster : otherSectorsPerCluster;
    // Zero means not told yet, so an attribute that gives no size leaves the place to the next of
    // its kind.
    if (told == 0) told = AllocationSectorsPerCluster(*info).value_or(0);
    const DecodedRunlist decoded = DecodeRunlist(info->Runlist);
    if (dataStart && info->LowestVcn == 0) {
      claims.HoldsDataStart = true;
      claims.DataSize = info->RealSize;
      if (!decoded.Runs.empty() && !decoded.Runs.front().Sparse) {
        claims.DataFirstCluster = decoded.Runs.front().FirstCluster;
      }
    }
    for (const DataRun& run : decoded.Runs) {
      if (!run.Sparse) runs.push_back({run.FirstCluster, run.Length});
    }
    if ((attribute.Flags & kAttrFlagCompressed) != 0) AppendFreedUnitClusters(*info, decoded.Runs, freed);
  }
  if (!claims.HasAttributeList) {
    claims.SectorsPerCluster = dataSectorsPerCluster != 0 ? dataSectorsPerCluster : otherSectorsPerCluster;
  }
  return claims;
}

}  // namespace engine::ntfs
