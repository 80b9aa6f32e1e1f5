#pragma once
// Every record of the MFT in order, for a walk over all of them: each fragment
// is read a large piece at a time, one call a piece, and the records are fixed
// up where they lie, not copied out one by one. A piece that cannot be read in
// one call, and a record whose two sectors lie in different fragments, are read
// record by record through the sector reader, so that a failing sector is
// retried, zero-filled and counted for the record that holds it and no other.

#include <cstdint>
#include <span>
#include <vector>

#include "EngineContext.h"
#include "ntfs/MftRunMap.h"
#include "ntfs/NtfsVolume.h"

namespace engine::ntfs {

class MftRecordStream {
 public:
  // Records read in one call at most: 1 MiB.
  static constexpr uint64_t kRecordsPerPiece = 1024;

  MftRecordStream(EngineContext& ctx, const MftRunMap& map);
  MftRecordStream(const MftRecordStream&) = delete;
  MftRecordStream& operator=(const MftRecordStream&) = delete;

  // Record `record` (asked for in rising order), fixed up; `sector` gets its first
  // sector, 0 when it lies in a sparse stretch or beyond the map (NotFileRecord).
  // `bytes` stays valid until the next call.
  RecordRead Read(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector);

 private:
  RecordRead ReadAlone(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector);

  EngineContext& ctx_;
  const MftRunMap& map_;
  std::vector<uint8_t> piece_;
  uint64_t pieceFirst_ = 0;   // the first record the piece holds
  uint64_t pieceCount_ = 0;   // records it holds; 0 when none
  uint64_t pieceSector_ = 0;  // the first sector of its first record
  uint64_t failedUntil_ = 0;  // records before this one, from a piece that failed, are read alone
  RecordBuffer alone_{};
};

}  // namespace engine::ntfs
