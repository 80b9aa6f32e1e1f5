/*
 * Reads pieces ahead on one thread per source and hands them in order to a single consumer. One
 * mutex guards the states, the finished pieces, the spare buffers and the consumer's position,
 * while reading and preparing run outside it; one condition variable wakes both sides. A piece
 * goes from Waiting to Ready to Gone, or straight to Gone when it is passed over.
 */
#include "ntfs/MftReadAhead.h"

#include <system_error>

#include "SectorReader.h"

namespace engine::ntfs {

MftReadAhead::MftReadAhead(std::vector<std::unique_ptr<SectorSource>> sources, std::vector<Piece> pieces,
                           Prepare prepare)
    : pieces_(std::move(pieces)),
      sources_(std::move(sources)),
      prepare_(std::move(prepare)),
      states_(pieces_.size(), State::Waiting),
      ready_(pieces_.size()) {
  const std::size_t step = sources_.size();
  readers_.reserve(step);
  // A constructor that throws never gets its destructor run, so the readers already started are
  // joined here; destroying a joinable std::thread would terminate the program.
  try {
    for (std::size_t k = 0; k < step; ++k) {
      readers_.emplace_back([this, k, step] { ReadEvery(*sources_[k], k, step); });
    }
  } catch (const std::system_error&) {
    // Not every reader could start: none reads, and the caller reads the pieces itself.
    Stop();
    throw;
  }
}

void MftReadAhead::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& reader : readers_) reader.join();
  readers_.clear();
}

MftReadAhead::~MftReadAhead() { Stop(); }

// Called with the mutex held. The reset matters because moving a piece leaves its plain fields,
// such as Whole and Size, as they were.
void MftReadAhead::Recycle(LoadedPiece&& piece) {
  if (piece.Buffer.size() != 0) spare_.push_back(std::move(piece));
  piece = LoadedPiece{};
}

void MftReadAhead::ReadEvery(SectorSource& source, std::size_t first, std::size_t step) {
  for (std::size_t index = first; index < pieces_.size(); index += step) {
    LoadedPiece piece;
    {
      std::unique_lock lock(mutex_);
      // With taken_ at 4, pieces up to 9 may be started; piece 10 waits for the next Take.
      changed_.wait(lock, [&] { return stopping_ || index < taken_ + kPiecesAhead; });
      if (stopping_) return;
      if (states_[index] == State::Gone) continue;  // passed over while waiting
      if (!spare_.empty()) {
        piece = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    const std::span<uint8_t> bytes = piece.Resize(std::size_t{pieces_[index].Sectors} * kSectorSize);
    // A failed read is still published as Ready, with Whole false; otherwise Take would wait for
    // it without end.
    piece.Whole = TryReadSectorsFrom(source, pieces_[index].FirstSector, pieces_[index].Sectors, bytes);
    if (piece.Whole && prepare_) prepare_(index, piece);
    {
      std::lock_guard lock(mutex_);
      // The consumer may have passed this piece while it was being read without the lock.
      if (states_[index] == State::Gone) {
        Recycle(std::move(piece));
      } else {
        ready_[index] = std::move(piece);
        states_[index] = State::Ready;
      }
    }
    changed_.notify_all();
  }
}

bool MftReadAhead::Take(std::size_t index, LoadedPiece& piece) {
  if (index >= pieces_.size()) return false;
  std::unique_lock lock(mutex_);
  if (index < taken_) return false;  // asked for a piece already passed: never read ahead
  // Pieces passed over are let go, and the readers may go further ahead.
  for (; taken_ < index; ++taken_) {
    if (states_[taken_] == State::Ready) Recycle(std::move(ready_[taken_]));
    states_[taken_] = State::Gone;
  }
  changed_.notify_all();
  changed_.wait(lock, [&] { return states_[index] == State::Ready; });
  // The swap puts the caller's previous piece in the slot, and its buffer goes back to the readers
  // from there.
  std::swap(piece, ready_[index]);
  Recycle(std::move(ready_[index]));
  states_[index] = State::Gone;
  taken_ = index + 1;
  lock.unlock();
  changed_.notify_all();
  return piece.Whole;
}

}  // namespace engine::ntfs
