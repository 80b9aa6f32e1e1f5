#pragma once
// Every record of the MFT in order, for a walk over all of them: each fragment
// is read a large piece at a time, one call a piece, and the records are fixed
// up where they lie, not copied out one by one. Where the source can give a
// second handle the pieces are read ahead on a thread of their own
// (MftReadAhead.h). A piece that cannot be read in one call, and a record whose
// two sectors lie in different fragments, are read record by record through the
// sector reader, so that a failing sector is retried, zero-filled and counted for
// the record that holds it and no other.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "EngineContext.h"
#include "ntfs/MftReadAhead.h"
#include "ntfs/MftRunMap.h"
#include "ntfs/NtfsVolume.h"

namespace engine::ntfs {

class MftRecordStream {
 public:
  // Records read in one call at most: 1 MiB.
  static constexpr uint64_t kRecordsPerPiece = 1024;

  // `readAhead`: read the pieces on a thread of their own when the source allows.
  MftRecordStream(EngineContext& ctx, const MftRunMap& map, bool readAhead = true);
  MftRecordStream(const MftRecordStream&) = delete;
  MftRecordStream& operator=(const MftRecordStream&) = delete;

  // Record `record` (asked for in rising order), fixed up; `sector` gets its first
  // sector, 0 when it lies in a sparse stretch or beyond the map (NotFileRecord).
  // `bytes` stays valid until the next call.
  RecordRead Read(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector);

 private:
  // Records [FirstRecord, FirstRecord + Records) lying one after another from FirstSector.
  struct Piece {
    uint64_t FirstRecord = 0;
    uint64_t Records = 0;
    uint64_t FirstSector = 0;
  };
  static std::vector<Piece> PlanPieces(const MftRunMap& map);

  bool Load(std::size_t index);
  RecordRead ReadAlone(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector);

  EngineContext& ctx_;
  const MftRunMap& map_;
  std::vector<Piece> pieces_;
  std::unique_ptr<MftReadAhead> readAhead_;
  std::size_t next_ = 0;           // the first piece not passed yet
  std::size_t loaded_ = SIZE_MAX;  // the piece whose bytes piece_ holds
  bool loadedWhole_ = false;
  std::vector<uint8_t> piece_;
  RecordBuffer alone_{};
};

}  // namespace engine::ntfs
