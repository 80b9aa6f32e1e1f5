#pragma once
// The clusters every NTFS record a scan read claims, noted as the scan meets the
// records (the Quick Scan's walk over the MFT, the Extensive Scan's raw scan)
// while their bytes are at hand, and turned into a volume's ClusterOwners when a
// save first asks. Only records that claim clusters are kept, and base records
// with an attribute list (their runs may lie in extension records): files of
// resident data and empty ones cost nothing.

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "ntfs/RecordClaims.h"
#include "ownership/ClusterOwners.h"

namespace engine {

// What the map needs of one record (ntfs::RecordClaims), in 64 bytes.
struct LoggedRecord {
  uint64_t Sector = 0;  // where the record lies
  uint64_t LogSequence = 0;
  uint64_t LatestTime = 0;
  uint64_t DataSize = 0;
  uint64_t DataFirstCluster = UINT64_MAX;
  uint32_t Number = 0;  // its number in its MFT
  uint32_t BaseRecord = 0;
  // Its runs in the log's: RunCount the record names, then FreedRuns its
  // compressed units may have been written to before they were compressed.
  uint32_t FirstRun = 0;
  uint32_t RunCount = 0;
  uint16_t Sequence = 0;
  uint16_t BaseSequence = 0;
  bool InUse : 1 = false;
  bool HoldsDataStart : 1 = false;
  uint8_t FreedRuns = 0;
  // The cluster size its runs were written with, as its allocation tells; 0
  // where it tells none.
  uint8_t SectorsPerCluster = 0;
  uint8_t SectorsPerRecord = 0;  // the record's own size
};

// What becomes of a record in use: on a volume a scan reads through its MFT a
// live record keeps its clusters against every deleted one, whoever it is, so
// only its runs are kept (Together); on a volume the Extensive Scan found a
// record the format left reading as live must be known by name (ByName).
enum class LiveRecords { Together, ByName };

class NtfsClaimLog {
 public:
  // Notes a fixed-up record (torn ones too: their runs are mostly right).
  void Note(std::span<const uint8_t> record, const ntfs::RecordHeader& header, uint64_t sector, uint32_t number,
            LiveRecords live);
  // A record of the volume could not be read: what it claims is not known.
  void NoteUnread() { ++unread_; }
  // Takes what `later` noted (of the records after this log's, noted apart on
  // another thread) as if noted here, and leaves `later` empty for reuse.
  void Append(NtfsClaimLog& later);
  void Clear();

  const std::deque<LoggedRecord>& Records() const { return records_; }
  const std::deque<ntfs::ClusterStretch>& Runs() const { return runs_; }
  // The runs of the records in use noted Together (a record in use whose
  // compressed units may have been written elsewhere is logged besides, with
  // those clusters alone: they are weighed by when it was written).
  const std::deque<ntfs::ClusterStretch>& LiveRuns() const { return liveRuns_; }
  uint64_t Unread() const { return unread_; }
  bool Empty() const { return records_.empty() && runs_.empty() && liveRuns_.empty() && unread_ == 0; }

 private:
  void AddLiveRun(const ntfs::ClusterStretch& run);
  // Logs the record with `named` runs (of those read) and the freed ones read.
  void Log(const ntfs::RecordClaims& claims, const ntfs::RecordHeader& header, uint64_t sector, uint32_t number,
           std::size_t recordBytes, std::span<const ntfs::ClusterStretch> named);

  // Grown a block at a time: a walk over a large MFT never copies them.
  std::deque<LoggedRecord> records_;
  std::deque<ntfs::ClusterStretch> runs_;
  std::deque<ntfs::ClusterStretch> liveRuns_;
  std::vector<ntfs::ClusterStretch> read_;   // one record's runs, as read
  std::vector<ntfs::ClusterStretch> freed_;  // and its freed unit clusters
  uint64_t unread_ = 0;
};

// The owners of the clusters of the volume a Quick Scan walked, each record known
// by the number of its base record.
ClusterOwners OwnersByRecordNumber(const NtfsClaimLog& log);

// The owners of the clusters of a volume the Extensive Scan found, of
// `sectorsPerCluster`: the records logged at the sectors `inVolume` takes, each
// known by the sector of its base record. `baseSector` gives the sector of a
// base record by its number (through the volume's MFT), 0 where it is not known.
// A record written with other clusters (of the volume before a format with
// another cluster size) claims the sectors its runs name in its own clusters,
// from the same start; its log is another volume's, so no order is told
// between it and the volume's own records. The same of a record of another
// size than the volume's `sectorsPerRecord` (0: not told).
ClusterOwners OwnersByRecordSector(const NtfsClaimLog& log, uint32_t sectorsPerCluster,
                                   const std::function<bool(uint64_t)>& inVolume,
                                   const std::function<uint64_t(uint32_t)>& baseSector, uint32_t sectorsPerRecord = 0);

}  // namespace engine
