#pragma once
// MFT records of the volume in work read by their number, for a walk that asks
// for many, one at a time (a save's files, the extension records of their data
// streams): every read goes through the MFT's run map (ReadMappedRecord), made
// on the first read, so that a record whose sectors lie in different
// fragments is read from each. Records of neighbouring numbers mostly lie side
// by side: those are read a window at a time (SectorWindow.h). A walk that
// says which records it will ask for (Expect) has them read ahead in runs, as
// the listing reads the MFT: a batch of the records it will ask for next,
// sorted, read a piece of the MFT at a time (as the listing's pieces) and kept
// until asked for. The batches grow from small ones and their memory is
// reused, so that the records stay in the processor's cache between their read
// and their use.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "EngineContext.h"
#include "SectorWindow.h"
#include "ntfs/MftRunMap.h"
#include "ntfs/NtfsVolume.h"

namespace engine::ntfs {

class MftRecordReader {
 public:
  // Maps the MFT of ctx.ActiveVolume on the first read.
  MftRecordReader() = default;
  // Reads through a map made already.
  explicit MftRecordReader(MftRunMap map) : map_(std::move(map)) {}

  // Record `number`, fixed up; NotFileRecord when it lies beyond the map or in a
  // sparse stretch of it, or when the MFT could not be mapped.
  RecordRead Read(EngineContext& ctx, uint64_t number, RecordBuffer& buffer);
  // A record the Extensive Scan found by its signature at `sector`, where no
  // map places it (ReadRecordFoundAt), through the same window.
  RecordRead ReadFoundAt(EngineContext& ctx, uint64_t sector, RecordBuffer& buffer);
  // The first sector of record `number` through the map; 0 where it places none.
  uint64_t SectorOf(EngineContext& ctx, uint64_t number);
  // The records a walk will ask for, in the order it will (it may pass over
  // some): from the first one asked for on, each batch is read ahead.
  void Expect(std::vector<uint32_t> numbers);

 private:
  RecordRead ReadPlaced(EngineContext& ctx, const RecordPlace& place, RecordBuffer& buffer);
  // Reads ahead the batch of expected records from the one at `position` on.
  void ReadAhead(EngineContext& ctx, std::size_t position);
  // Record `number` of the batch read ahead, whole and intact; null where it is not.
  const uint8_t* ReadAheadRecord(uint32_t number) const;

  std::optional<MftRunMap> map_;
  SectorWindow window_;
  std::vector<uint32_t> expected_;                        // in the walk's order
  std::vector<std::pair<uint32_t, uint32_t>> positions_;  // (number, its place in expected_), sorted
  std::size_t aheadEnd_ = 0;                              // expected_ up to here was read ahead
  std::size_t batchLimit_ = 0;                            // records the next batch reads ahead, at most
  std::vector<uint32_t> batch_;                           // the records read ahead, sorted, each once
  std::vector<uint8_t> batchRecords_;                     // their bytes, 1,024 each, in batch_'s order
  std::vector<uint8_t> batchIntact_;                      // 1 where that record read whole and intact
  std::vector<uint8_t> run_;                              // a run's sectors
};

}  // namespace engine::ntfs
