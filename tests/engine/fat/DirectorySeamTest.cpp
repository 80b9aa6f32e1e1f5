// Where two clusters of a FAT directory meet: which cluster may follow which, by
// the long names running across the seam.

#include "fat/DirectorySeam.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "ShortNameChecksumOf.h"
#include "fat/FatDirectoryEntry.h"

namespace {

using engine::SeamFit;
using testsupport::ChecksumOfShortName;
using Sector = std::array<uint8_t, 512>;

constexpr uint8_t kChecksum = 0x5C;

void ShortEntry(uint8_t* entry, const char* name11) {
  std::memcpy(entry, name11, 11);
  entry[11] = 0x20;
  entry[26] = 9;
}

void LongEntry(uint8_t* entry, uint8_t ordinal, uint8_t checksum) {
  entry[0] = ordinal;
  entry[11] = engine::kAttrLongName;
  entry[13] = checksum;
  entry[1] = 'a';
}

// A full sector of short entries whose last entry `last` writes.
template <typename Last>
Sector Ending(Last last) {
  Sector sector{};
  for (size_t i = 0; i < 15; ++i) ShortEntry(sector.data() + i * 32, "OTHER   TXT");
  last(sector.data() + 15 * 32);
  return sector;
}

// A sector whose first entry `first` writes, short entries after it.
template <typename First>
Sector Beginning(First first) {
  Sector sector{};
  first(sector.data());
  for (size_t i = 2; i < 16; ++i) ShortEntry(sector.data() + i * 32, "OTHER   TXT");
  ShortEntry(sector.data() + 32, "FILE20~1BIN");
  return sector;
}

TEST(DirectorySeam, AClusterFollowsOnlyWhereTheLongNamesAtTheSeamAgree) {
  const uint8_t fileChecksum = ChecksumOfShortName("FILE20~1BIN");
  const Sector wholeEnd = Ending([](uint8_t* e) { ShortEntry(e, "LAST    TXT"); });
  const Sector awaitsOrdinal1 = Ending([](uint8_t* e) { LongEntry(e, 2, kChecksum); });
  const Sector awaitsShort = Ending([&](uint8_t* e) { LongEntry(e, 1, fileChecksum); });
  const Sector deletedEnd = Ending([](uint8_t* e) { LongEntry(e, engine::kDeletedMark, kChecksum); });
  Sector ended = wholeEnd;
  ended[15 * 32] = 0;  // the directory's end mark

  const Sector startsShort = Beginning([](uint8_t* e) { ShortEntry(e, "FILE20~1BIN"); });
  const Sector startsOrdinal1 = Beginning([](uint8_t* e) { LongEntry(e, 1, kChecksum); });
  const Sector startsOrdinal1Other = Beginning([](uint8_t* e) { LongEntry(e, 1, kChecksum + 1); });
  const Sector startsSet = Beginning([](uint8_t* e) { LongEntry(e, 0x41, kChecksum); });
  const Sector startsDeleted = Beginning([](uint8_t* e) { ShortEntry(e, "\xE5THER   TXT"); });
  // Another file's short entry: only the checksum tells it from the set's own.
  const Sector startsOtherShort = Beginning([](uint8_t* e) { ShortEntry(e, "FILE20~2BIN"); });

  struct Case {
    const char* Name;
    const Sector& End;
    const Sector& Start;
    SeamFit Fit;
  };
  const Case cases[] = {
      {"after the end mark", ended, startsShort, SeamFit::Breaks},
      {"whole entries on both sides", wholeEnd, startsShort, SeamFit::Fits},
      {"a new set after a whole entry", wholeEnd, startsSet, SeamFit::Fits},
      {"a deleted entry after a whole entry", wholeEnd, startsDeleted, SeamFit::Fits},
      {"the middle of a set after a whole entry", wholeEnd, startsOrdinal1, SeamFit::Breaks},
      {"the next ordinal of the same set", awaitsOrdinal1, startsOrdinal1, SeamFit::Completes},
      {"the next ordinal of another set", awaitsOrdinal1, startsOrdinal1Other, SeamFit::Breaks},
      {"a new set where a set goes on", awaitsOrdinal1, startsSet, SeamFit::Breaks},
      {"a short entry where a set goes on", awaitsOrdinal1, startsShort, SeamFit::Breaks},
      {"the set's own short entry", awaitsShort, startsShort, SeamFit::Completes},
      {"another short entry where the set's is awaited", awaitsShort, startsDeleted, SeamFit::Breaks},
      {"another file's short entry where the set's is awaited", awaitsShort, startsOtherShort, SeamFit::Breaks},
      {"after a deleted long-name entry", deletedEnd, startsShort, SeamFit::Fits},
  };
  for (const Case& c : cases) {
    const engine::SeamEnd end = engine::EndOfDirectoryCluster(c.End);
    const engine::SeamStart start = engine::StartOfDirectoryCluster(c.Start);
    EXPECT_EQ(engine::FitOfSeam(end, start), c.Fit) << c.Name;
    // The key a cluster awaiting a name and one going on it are found by is one
    // exactly where the seam completes the name.
    const bool sameKey = engine::SetKeyOf(end).has_value() && engine::SetKeyOf(end) == engine::SetKeyOf(start);
    EXPECT_EQ(sameKey, c.Fit == SeamFit::Completes) << c.Name;
  }
}

}  // namespace
