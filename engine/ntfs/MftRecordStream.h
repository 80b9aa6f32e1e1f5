#pragma once
// Every record of the MFT in order, for a walk over all of them: each fragment
// is read a large piece at a time, one call a piece, and the records are fixed
// up where they lie, not copied out one by one. Where the source can give more
// handles the pieces are read and fixed up ahead on threads of their own
// (MftReadAhead.h), which also take the walk's glance at each record. A piece
// that cannot be read in one call, and a record whose sectors lie in
// different fragments, are read record by record through the sector reader, so
// that a failing sector is retried, zero-filled and counted for the record that
// holds it and no other.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "EngineContext.h"
#include "ntfs/MftReadAhead.h"
#include "ntfs/MftRunMap.h"
#include "ntfs/NtfsVolume.h"

namespace engine {
class NtfsClaimLog;
}

namespace engine::ntfs {

class MftRecordStream {
 public:
  // Records read in one call at most: 256 KiB. A piece's buffer is touched for
  // the first time when it is read into, which costs more than the call: the
  // few pieces in hand are kept small.
  static constexpr uint64_t kRecordsPerPiece = 256;
  // Threads reading ahead, at most.
  static constexpr std::size_t kReaders = 3;

  // What a walk wants to know of each usable record, taken where the record is
  // fixed up (on a reader's thread when there are some), so that the walk need
  // not touch the bytes of most records again: it may read only the record's
  // bytes and number, and gives the same for the same.
  using Glance = uint64_t (*)(std::span<const uint8_t> record, uint64_t recordNumber);

  // Whether reading ahead gains anything: not where the process may run on one
  // processor only, as the readers would but take turns with the walk, each
  // piece handed over between threads (and their wake-ups) for nothing.
  static bool ReadAheadGains();

  // `readAhead`: read the pieces on threads of their own when the source allows.
  // With `claims`, the clusters every usable record claims are logged there, in
  // record order, as the walk passes the records, and every record that could
  // not be read is counted.
  MftRecordStream(EngineContext& ctx, const MftRunMap& map, bool readAhead = true, Glance glance = nullptr,
                  NtfsClaimLog* claims = nullptr);
  MftRecordStream(const MftRecordStream&) = delete;
  MftRecordStream& operator=(const MftRecordStream&) = delete;

  // Record `record` (asked for in rising order), fixed up; `sector` gets its first
  // sector, 0 when it lies in a sparse stretch or beyond the map (NotFileRecord).
  // `bytes` stays valid until the next call.
  RecordRead Read(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector);
  // The glance at the record Read gave last; nothing without a glance or when
  // the record was not usable.
  std::optional<uint64_t> Glanced() const { return glanced_; }

 private:
  // Records [FirstRecord, FirstRecord + Records) lying one after another from FirstSector.
  struct Piece {
    uint64_t FirstRecord = 0;
    uint64_t Records = 0;
    uint64_t FirstSector = 0;
  };
  static std::vector<Piece> PlanPieces(const MftRunMap& map);
  // Fixes the piece's records up, glances at them and, when the walk logs
  // claims, notes what they claim in the piece's own log: on a reader's thread
  // when there are some, so that the walk only joins each piece's log to its own.
  void PrepareRecords(LoadedPiece& piece, const Piece& plan) const;
  std::size_t RecordBytes() const { return std::size_t{map_.SectorsOfEachRecord()} * kSectorSize; }
  // Logs the claims of record `number`, fixed up, unless it names another number
  // (a copy met beyond a damaged run).
  static void NoteClaims(NtfsClaimLog& log, std::span<const uint8_t> record, uint64_t sector, uint64_t number);

  bool Load(std::size_t index);
  RecordRead ReadAlone(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector);

  EngineContext& ctx_;
  const MftRunMap& map_;
  Glance glance_;
  NtfsClaimLog* claims_ = nullptr;
  std::vector<Piece> pieces_;
  std::unique_ptr<MftReadAhead> readAhead_;
  std::size_t next_ = 0;           // the first piece not passed yet
  std::size_t loaded_ = SIZE_MAX;  // the piece held in piece_
  LoadedPiece piece_;
  RecordBuffer alone_{};
  std::optional<uint64_t> glanced_;
};

}  // namespace engine::ntfs
