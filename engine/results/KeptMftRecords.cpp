/*
 * Keeps copies of fixed-size records back to back in large blocks and finds them by number through
 * a hash table with linear probing. Keeping a record writes its bytes, then its place, then the
 * slot that leads there; copying out follows the same path back and restores the zeros cut off.
 * Records are not removed singly, so a free slot surely ends a probe.
 */
#include "results/KeptMftRecords.h"

#include <algorithm>
#include <cstring>

namespace engine {

// Needs a table that is not empty and has a free slot, or the mask is wrong or the probe endless.
std::size_t KeptMftRecords::SlotOf(uint32_t number) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = (number * 0x9E3779B1u) & mask;
  while (slots_[i].Place != 0 && slots_[i].Number != number) i = (i + 1) & mask;
  return i;
}

void KeptMftRecords::Grow() {
  std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
  old.swap(slots_);
  // The mask has changed, so each number is placed afresh; places_ and the blocks stay as they
  // are.
  for (const Slot& slot : old) {
    if (slot.Place != 0) slots_[SlotOf(slot.Number)] = slot;
  }
}

void KeptMftRecords::Keep(uint32_t number, std::span<const uint8_t> record) {
  if (record.size() != kRecordBytes || places_.size() >= kMostRecords) return;
  // Grows before the slot is taken, as growing replaces slots_: the 33rd record turns 64 slots
  // into 128.
  if ((places_.size() + 1) * 2 > slots_.size()) Grow();
  Slot& slot = slots_[SlotOf(number)];
  if (slot.Place != 0) return;
  // Up to its last word of 8 bytes that is not all zeros, a word at a time:
  // a record mostly ends in hundreds of zeros.
  static_assert(kRecordBytes % kAlignment == 0 && kAlignment == sizeof(uint64_t));
  // With the last non-zero byte at 500, length stops at 504; an all-zero record gives 0.
  std::size_t length = record.size();
  for (uint64_t word = 0; length != 0; length -= kAlignment) {
    std::memcpy(&word, record.data() + length - kAlignment, kAlignment);
    if (word != 0) break;
  }
  // A record starts within its block (its offset fits), even one of no bytes kept.
  if (blocks_.empty() || blockUsed_ + std::max<std::size_t>(length, 1) > kBlockBytes) {
    blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes));
    blockUsed_ = 0;
  }
  std::memcpy(blocks_.back().get() + blockUsed_, record.data(), length);
  places_.push_back({static_cast<uint32_t>(blocks_.size() - 1), static_cast<uint16_t>(blockUsed_),
                     static_cast<uint16_t>(length)});
  blockUsed_ += length;
  // The size after the push is the index + 1, so never the 0 of a free slot.
  slot = Slot{number, static_cast<uint32_t>(places_.size())};
}

bool KeptMftRecords::Holds(uint32_t number) const {
  return !slots_.empty() && slots_[SlotOf(number)].Place != 0;
}

bool KeptMftRecords::CopyOut(uint32_t number, std::span<uint8_t> record) const {
  if (slots_.empty() || record.size() != kRecordBytes) return false;
  const Slot& slot = slots_[SlotOf(number)];
  if (slot.Place == 0) return false;
  const Place& place = places_[slot.Place - 1];
  std::memcpy(record.data(), blocks_[place.Block].get() + place.Offset, place.Length);
  std::memset(record.data() + place.Length, 0, record.size() - place.Length);
  return true;
}

void KeptMftRecords::Clear() {
  // Swapping with empty vectors gives the memory back, which clear() need not do.
  std::vector<std::unique_ptr<uint8_t[]>>().swap(blocks_);
  blockUsed_ = kBlockBytes;
  std::vector<Place>().swap(places_);
  std::vector<Slot>().swap(slots_);
}

}  // namespace engine
