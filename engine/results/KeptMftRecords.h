#pragma once
// MFT records kept from the walk of a Quick Scan for the save that follows it at
// once (ResultStore::KeptRecords): copies in blocks of many records, found by
// their record number through one open-addressing table (a save looks up every
// file's record, and a lookup should cost one miss of the cache).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class KeptMftRecords {
 public:
  static constexpr std::size_t kRecordBytes = 1024;
  static constexpr std::size_t kMostRecords = 65536;  // 64 MiB

  // Keeps a copy of `record` (kRecordBytes long) as record `number`; nothing
  // when one is kept as that already or kMostRecords are kept.
  void Keep(uint32_t number, std::span<const uint8_t> record);
  // The record kept as record `number`; empty when there is none.
  std::span<const uint8_t> Find(uint32_t number) const;
  void Clear();

 private:
  static constexpr std::size_t kRecordsPerBlock = 64;
  struct Slot {
    uint32_t Number = 0;
    uint32_t Place = 0;  // the record's place in the blocks + 1; 0 is a free slot
  };

  std::size_t SlotOf(uint32_t number) const;  // where `number` is, or the free slot it would take
  void Grow();

  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  std::vector<Slot> slots_;  // a power of two long, at most half full
  std::size_t kept_ = 0;
};

}  // namespace engine
