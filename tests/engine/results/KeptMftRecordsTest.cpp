// The records a Quick Scan keeps for the save that follows: each is found by its
// record number as it was kept, byte for byte whatever zeros it ends in, the
// first kept as a number stays, none beyond the bound, and nothing after Clear.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "results/KeptMftRecords.h"

namespace {

using engine::KeptMftRecords;

using Record = std::array<uint8_t, KeptMftRecords::kRecordBytes>;

Record RecordFor(uint32_t seed) {
  Record record{};
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(seed * 7 + i * 13);
  return record;
}

// The record kept as `number` equals `expected`, given out over a buffer of other bytes.
bool KeptAs(const KeptMftRecords& kept, uint32_t number, const Record& expected) {
  Record found;
  found.fill(0xAA);
  return kept.Holds(number) && kept.CopyOut(number, found) && found == expected;
}

bool KeptAs(const KeptMftRecords& kept, uint32_t number, uint32_t seed) {
  return KeptAs(kept, number, RecordFor(seed));
}

bool NoneKeptAs(const KeptMftRecords& kept, uint32_t number) {
  Record found;
  found.fill(0xAA);
  const bool given = kept.CopyOut(number, found);
  return !kept.Holds(number) && !given && found[0] == 0xAA;
}

TEST(KeptMftRecords, FindsEachRecordByItsNumber) {
  KeptMftRecords kept;
  EXPECT_TRUE(NoneKeptAs(kept, 0));
  // Numbers far apart and one after another, in no order, past several blocks and table sizes.
  for (uint32_t i = 0; i < 3000; ++i) kept.Keep(i % 2 == 0 ? 40 + 2 * i : 0xFFFFFFF0u - 64 * i, RecordFor(i));
  for (uint32_t i = 0; i < 3000; ++i) {
    ASSERT_TRUE(KeptAs(kept, i % 2 == 0 ? 40 + 2 * i : 0xFFFFFFF0u - 64 * i, i)) << i;
  }
  EXPECT_TRUE(NoneKeptAs(kept, 41));
  EXPECT_TRUE(NoneKeptAs(kept, 0));
  // The first record kept as a number stays; one of another length is not kept.
  kept.Keep(40, RecordFor(99));
  EXPECT_TRUE(KeptAs(kept, 40, 0));
  const std::array<uint8_t, 512> half{};
  kept.Keep(7, half);
  EXPECT_TRUE(NoneKeptAs(kept, 7));
  kept.Clear();
  EXPECT_TRUE(NoneKeptAs(kept, 40));
  kept.Keep(40, RecordFor(5));
  EXPECT_TRUE(KeptAs(kept, 40, 5));
}

TEST(KeptMftRecords, KeepsNoMoreThanItsBound) {
  KeptMftRecords kept;
  for (uint32_t i = 0; i <= KeptMftRecords::kMostRecords; ++i) kept.Keep(2 * i, RecordFor(i));
  EXPECT_TRUE(KeptAs(kept, 2 * (KeptMftRecords::kMostRecords - 1), KeptMftRecords::kMostRecords - 1));
  EXPECT_TRUE(NoneKeptAs(kept, 2 * KeptMftRecords::kMostRecords));
}

TEST(KeptMftRecords, GivesBackTheZerosARecordEndsInAndTheBytesAmongThem) {
  // Records ending in zeros from every place (none, a byte, one short of the
  // rounding, the whole record), with zeros and other bytes before them.
  struct Case {
    std::size_t Written;  // bytes from the start that are not all zeros
    std::size_t Hole;     // a stretch of zeros among them from here, 3 bytes long
  };
  const Case cases[] = {{0, 0}, {1, 0}, {7, 3}, {8, 0}, {9, 2}, {300, 100}, {1023, 500}, {1024, 0}, {1024, 1020}};
  KeptMftRecords kept;
  std::vector<Record> records;
  for (const Case& c : cases) {
    Record record{};
    for (std::size_t i = 0; i < c.Written; ++i) record[i] = static_cast<uint8_t>(1 + i % 251);
    for (std::size_t i = c.Hole; c.Hole != 0 && i < c.Hole + 3 && i + 1 < c.Written; ++i) record[i] = 0;
    records.push_back(record);
  }
  // Kept many times over, past the end of several blocks, in turn with full records.
  for (uint32_t round = 0; round < 200; ++round) {
    for (std::size_t i = 0; i < records.size(); ++i) kept.Keep(round * 100 + static_cast<uint32_t>(i), records[i]);
    kept.Keep(round * 100 + 99, RecordFor(round));
  }
  for (uint32_t round = 0; round < 200; ++round) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      ASSERT_TRUE(KeptAs(kept, round * 100 + static_cast<uint32_t>(i), records[i])) << round << " " << i;
    }
    ASSERT_TRUE(KeptAs(kept, round * 100 + 99, round)) << round;
  }
}

}  // namespace
