#include "ntfs/MftReadAhead.h"

#include "SectorReader.h"

namespace engine::ntfs {

MftReadAhead::MftReadAhead(std::unique_ptr<SectorSource> source, std::vector<Piece> pieces)
    : source_(std::move(source)), pieces_(std::move(pieces)) {
  reader_ = std::thread([this] { ReadAll(); });
}

MftReadAhead::~MftReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  reader_.join();
}

void MftReadAhead::ReadAll() {
  for (std::size_t index = 0; index < pieces_.size(); ++index) {
    std::vector<uint8_t> bytes;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || ready_.size() < kPiecesHeld; });
      if (stopping_) return;
      if (!spare_.empty()) {
        bytes = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    const Piece& piece = pieces_[index];
    bytes.resize(std::size_t{piece.Sectors} * kSectorSize);
    const bool whole = TryReadSectorsFrom(*source_, piece.FirstSector, piece.Sectors, bytes);
    {
      std::lock_guard lock(mutex_);
      ready_.push_back(ReadPiece{index, whole, std::move(bytes)});
    }
    changed_.notify_all();
  }
}

bool MftReadAhead::Take(std::size_t index, std::vector<uint8_t>& bytes) {
  if (index >= pieces_.size()) return false;
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return !ready_.empty(); });
    ReadPiece& front = ready_.front();
    if (front.Index > index) return false;  // asked for a piece already passed: never read ahead
    if (front.Index < index) {
      spare_.push_back(std::move(front.Bytes));
      ready_.pop_front();
      changed_.notify_all();
      continue;
    }
    const bool whole = front.Whole;
    std::swap(bytes, front.Bytes);
    spare_.push_back(std::move(front.Bytes));
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return whole;
  }
}

}  // namespace engine::ntfs
