#pragma once
// What one FILE record tells of the clusters it holds: the runs of every
// non-resident attribute in it (the data of a file and its named streams, a
// folder's index blocks and bitmap, a long attribute list), whether it is in use,
// which base record it belongs to, and what tells when it was last written (its
// log sequence number and the latest of its $STANDARD_INFORMATION times). Read
// in one pass over the record's checked attributes (AttributeWalk), for every
// record of a volume.

#include <cstdint>
#include <span>
#include <vector>

#include "ntfs/DataRuns.h"
#include "ntfs/MftRecord.h"

namespace engine::ntfs {

// Clusters one after another on the volume.
struct ClusterStretch {
  uint64_t First = 0;
  uint64_t Count = 0;
};

struct RecordClaims {
  RecordHeader Header;
  // The latest of its creation, last-write and MFT-change times; 0 without a
  // $STANDARD_INFORMATION (an extension record).
  uint64_t LatestTime = 0;
  bool HasAttributeList = false;
  // It holds the start of the unnamed data stream (the extent at VCN 0): the
  // stream's size and its first cluster on the volume (none for resident data
  // or a hole at its start).
  bool HoldsDataStart = false;
  uint64_t DataSize = 0;
  uint64_t DataFirstCluster = UINT64_MAX;
  // The cluster size its runs were written with, as the first of its
  // non-resident attributes that tells one gives it (the unnamed data's first);
  // 0 where none does, or with an attribute list (an attribute's first extent
  // may then map only part of what its allocated size counts).
  uint32_t SectorsPerCluster = 0;
};

// Reads the record's claims and appends the clusters of its runs (holes left
// out) to `runs`, and to `freed` the clusters its compressed streams' units may
// have been written to before they were compressed, which no run names now
// (FreedUnitClusters). A runlist that does not decode claims nothing.
RecordClaims ReadRecordClaims(std::span<const uint8_t> record, const RecordHeader& header,
                              std::vector<ClusterStretch>& runs, std::vector<ClusterStretch>& freed);

}  // namespace engine::ntfs
