#pragma once
// MFT records kept from the walk of a Quick Scan for the save that follows it at
// once (ResultStore::KeptRecords): copies in blocks of many records, found by
// their record number through one open-addressing table (a save looks up every
// file's record, and a lookup should cost one miss of the cache). A record is
// kept without the zeros it ends in, most of its length for a record of one
// small file: the blocks touch the fewer pages, and each record is given back
// byte for byte as it was.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class KeptMftRecords {
 public:
  static constexpr std::size_t kRecordBytes = 1024;
  static constexpr std::size_t kMostRecords = 65536;  // 64 MiB at most

  // Keeps a copy of `record` (kRecordBytes long) as record `number`; nothing
  // when one is kept as that already or kMostRecords are kept.
  void Keep(uint32_t number, std::span<const uint8_t> record);
  // Whether a record is kept as record `number`.
  bool Holds(uint32_t number) const;
  // Copies the record kept as record `number` into `record` (kRecordBytes long);
  // false, leaving it as it is, when there is none or it is of another length.
  bool CopyOut(uint32_t number, std::span<uint8_t> record) const;
  void Clear();

 private:
  static constexpr std::size_t kBlockBytes = 64 * kRecordBytes;
  // Kept lengths are rounded up to this, so that each record starts aligned.
  static constexpr std::size_t kAlignment = 8;
  struct Slot {
    uint32_t Number = 0;
    uint32_t Place = 0;   // the record's index in places_ + 1; 0 is a free slot
  };
  struct Place {
    uint32_t Block = 0;
    uint16_t Offset = 0;  // in the block
    uint16_t Length = 0;  // the bytes kept; the rest of the record is zeros
  };

  std::size_t SlotOf(uint32_t number) const;  // where `number` is, or the free slot it would take
  void Grow();

  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  std::size_t blockUsed_ = kBlockBytes;  // bytes of the last block taken
  std::vector<Place> places_;            // of each record kept, in the order kept
  std::vector<Slot> slots_;              // a power of two long, at most half full
};

}  // namespace engine
