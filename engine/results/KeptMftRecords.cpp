#include "results/KeptMftRecords.h"

#include <algorithm>

namespace engine {

std::size_t KeptMftRecords::SlotOf(uint32_t number) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = (number * 0x9E3779B1u) & mask;
  while (slots_[i].Place != 0 && slots_[i].Number != number) i = (i + 1) & mask;
  return i;
}

void KeptMftRecords::Grow() {
  std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.Place != 0) slots_[SlotOf(slot.Number)] = slot;
  }
}

void KeptMftRecords::Keep(uint32_t number, std::span<const uint8_t> record) {
  if (record.size() != kRecordBytes || kept_ >= kMostRecords) return;
  if ((kept_ + 1) * 2 > slots_.size()) Grow();
  Slot& slot = slots_[SlotOf(number)];
  if (slot.Place != 0) return;
  if (kept_ % kRecordsPerBlock == 0) {
    blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kRecordsPerBlock * kRecordBytes));
  }
  std::copy(record.begin(), record.end(), blocks_.back().get() + kept_ % kRecordsPerBlock * kRecordBytes);
  slot = Slot{number, static_cast<uint32_t>(++kept_)};
}

std::span<const uint8_t> KeptMftRecords::Find(uint32_t number) const {
  if (slots_.empty()) return {};
  const Slot& slot = slots_[SlotOf(number)];
  if (slot.Place == 0) return {};
  const std::size_t place = slot.Place - 1;
  return {blocks_[place / kRecordsPerBlock].get() + place % kRecordsPerBlock * kRecordBytes, kRecordBytes};
}

void KeptMftRecords::Clear() {
  std::vector<std::unique_ptr<uint8_t[]>>().swap(blocks_);
  std::vector<Slot>().swap(slots_);
  kept_ = 0;
}

}  // namespace engine
