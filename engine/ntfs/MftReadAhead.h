#pragma once
// Reads the pieces of the MFT that a walk over every record will ask for, one
// after another, on a thread of its own through a second handle to the source
// (SectorSource::OpenAnother), while the walk works through the pieces read
// before: the copying of the records out of the system's cache then overlaps
// the work on them. A few pieces are held at most. A piece that could not be
// read in one call is handed over as failed, and the walk reads its records
// through the sector reader, which retries, zero-fills and counts.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SectorSource.h"

namespace engine::ntfs {

class MftReadAhead {
 public:
  struct Piece {
    uint64_t FirstSector = 0;
    uint32_t Sectors = 0;
  };

  // Starts reading `pieces` in order from `source`.
  MftReadAhead(std::unique_ptr<SectorSource> source, std::vector<Piece> pieces);
  // Stops after the piece in hand and waits for the thread.
  ~MftReadAhead();
  MftReadAhead(const MftReadAhead&) = delete;
  MftReadAhead& operator=(const MftReadAhead&) = delete;

  // Waits for piece `index` (asked for in rising order; pieces passed over are
  // dropped) and swaps its bytes into `bytes`. False when it could not be read.
  bool Take(std::size_t index, std::vector<uint8_t>& bytes);

 private:
  struct ReadPiece {
    std::size_t Index = 0;
    bool Whole = false;
    std::vector<uint8_t> Bytes;
  };
  static constexpr std::size_t kPiecesHeld = 4;

  void ReadAll();

  std::unique_ptr<SectorSource> source_;
  std::vector<Piece> pieces_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ReadPiece> ready_;
  std::vector<std::vector<uint8_t>> spare_;  // buffers handed back, to be filled again
  bool stopping_ = false;
  std::thread reader_;
};

}  // namespace engine::ntfs
