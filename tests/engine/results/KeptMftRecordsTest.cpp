// The records a Quick Scan keeps for the save that follows: each is found by its
// record number as it was kept, the first kept as a number stays, none beyond the
// bound, and nothing after Clear.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "results/KeptMftRecords.h"

namespace {

using engine::KeptMftRecords;

std::array<uint8_t, KeptMftRecords::kRecordBytes> RecordFor(uint32_t seed) {
  std::array<uint8_t, KeptMftRecords::kRecordBytes> record{};
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(seed * 7 + i * 13);
  return record;
}

bool KeptAs(const KeptMftRecords& kept, uint32_t number, uint32_t seed) {
  const auto found = kept.Find(number);
  const auto expected = RecordFor(seed);
  return std::equal(found.begin(), found.end(), expected.begin(), expected.end());
}

TEST(KeptMftRecords, FindsEachRecordByItsNumber) {
  KeptMftRecords kept;
  EXPECT_TRUE(kept.Find(0).empty());
  // Numbers far apart and one after another, in no order, past several blocks and table sizes.
  for (uint32_t i = 0; i < 3000; ++i) kept.Keep(i % 2 == 0 ? 40 + 2 * i : 0xFFFFFFF0u - 64 * i, RecordFor(i));
  for (uint32_t i = 0; i < 3000; ++i) {
    ASSERT_TRUE(KeptAs(kept, i % 2 == 0 ? 40 + 2 * i : 0xFFFFFFF0u - 64 * i, i)) << i;
  }
  EXPECT_TRUE(kept.Find(41).empty());
  EXPECT_TRUE(kept.Find(0).empty());
  // The first record kept as a number stays; one of another length is not kept.
  kept.Keep(40, RecordFor(99));
  EXPECT_TRUE(KeptAs(kept, 40, 0));
  const std::array<uint8_t, 512> half{};
  kept.Keep(7, half);
  EXPECT_TRUE(kept.Find(7).empty());
  kept.Clear();
  EXPECT_TRUE(kept.Find(40).empty());
  kept.Keep(40, RecordFor(5));
  EXPECT_TRUE(KeptAs(kept, 40, 5));
}

TEST(KeptMftRecords, KeepsNoMoreThanItsBound) {
  KeptMftRecords kept;
  for (uint32_t i = 0; i <= KeptMftRecords::kMostRecords; ++i) kept.Keep(2 * i, RecordFor(i));
  EXPECT_TRUE(KeptAs(kept, 2 * (KeptMftRecords::kMostRecords - 1), KeptMftRecords::kMostRecords - 1));
  EXPECT_TRUE(kept.Find(2 * KeptMftRecords::kMostRecords).empty());
}

}  // namespace
