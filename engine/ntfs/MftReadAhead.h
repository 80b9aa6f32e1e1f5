#pragma once
// Reads the pieces of the MFT that a walk over every record will ask for, one
// after another, on threads of their own, each through a handle of its own to
// the source (SectorSource::OpenAnother), and prepares each piece there (fixes
// its records up), while the walk works through the pieces before: one thread
// alone copies the records out of the system's cache more slowly than the walk
// uses them. Reader k of n reads pieces k, k + n, k + 2n ...; none runs more
// than a few pieces ahead of the walk. A piece that could not be read in one
// call is handed over as failed, and the walk reads its records through the
// sector reader, which retries, zero-fills and counts.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "ReusedBuffer.h"
#include "SectorSource.h"
#include "ntfs/NtfsVolume.h"
#include "ownership/NtfsClaimLog.h"

namespace engine::ntfs {

// A piece of the MFT as the walk gets it.
struct LoadedPiece {
  bool Whole = false;  // read in one call; else nothing below is to be used
  // Room for `bytes` bytes, in the buffer the piece keeps (never cleared).
  std::span<uint8_t> Resize(std::size_t bytes) {
    Buffer.Reserve(bytes);
    Size = bytes;
    return Bytes();
  }
  std::span<uint8_t> Bytes() { return {Buffer.data(), Size}; }
  ReusedBuffer Buffer;
  std::size_t Size = 0;
  std::vector<RecordRead> Verdicts;  // of each record, fixed up where it lies
  std::vector<uint64_t> Glances;     // what the stream's glance saw in each usable record
  // What its records claim, when the walk logs claims (held by pointer: a piece
  // moves without copying its bytes only when every member moves without throwing).
  std::unique_ptr<NtfsClaimLog> Claims;
};

class MftReadAhead {
 public:
  struct Piece {
    uint64_t FirstSector = 0;
    uint32_t Sectors = 0;
  };
  // Run on a reader's thread on each piece read whole (given by its index): it
  // may touch only the piece.
  using Prepare = std::function<void(std::size_t, LoadedPiece&)>;

  // Starts reading `pieces` in order, a reader for each of `sources` (at least
  // one). Throws std::system_error, with no reader left running, when a thread
  // cannot be had.
  MftReadAhead(std::vector<std::unique_ptr<SectorSource>> sources, std::vector<Piece> pieces, Prepare prepare);
  // Stops after the pieces in hand and waits for the readers.
  ~MftReadAhead();
  MftReadAhead(const MftReadAhead&) = delete;
  MftReadAhead& operator=(const MftReadAhead&) = delete;

  // Waits for piece `index` (asked for in rising order; pieces passed over are
  // dropped) and swaps it into `piece`. False when it could not be read.
  bool Take(std::size_t index, LoadedPiece& piece);

 private:
  enum class State : uint8_t { Waiting, Ready, Gone };
  // Pieces read or being read ahead of the walk, at most.
  static constexpr std::size_t kPiecesAhead = 6;

  void ReadEvery(SectorSource& source, std::size_t first, std::size_t step);
  void Stop();
  void Recycle(LoadedPiece&& piece);

  std::vector<Piece> pieces_;
  std::vector<std::unique_ptr<SectorSource>> sources_;
  Prepare prepare_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<State> states_;          // by piece index
  std::vector<LoadedPiece> ready_;     // by piece index; only those Ready hold anything
  std::size_t taken_ = 0;              // pieces before this one were taken or passed over
  std::vector<LoadedPiece> spare_;     // pieces handed back, their buffers to be filled again
  bool stopping_ = false;
  std::vector<std::thread> readers_;
};

}  // namespace engine::ntfs
