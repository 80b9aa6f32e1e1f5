// The structure check of enhanced metafiles over a small metafile written here
// field by field, whole and damaged in each of the ways the check names.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MetafileStructure.h"

namespace {

// Overwrites a field, lowest byte first, without growing the vector, so all four bytes must
// already lie inside it.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An 88-byte header, one rectangle record and the end-of-file record.
std::vector<uint8_t> WholeMetafile() {
  // The header lies at 0, the rectangle at 88 and the end at 112, 132 bytes in all. Fields not
  // written below stay 0, among them the rectangle's left and top at 96 and 100.
  std::vector<uint8_t> bytes(88 + 24 + 20, 0);
  Put32(bytes, 0, 1);            // EMR_HEADER
  Put32(bytes, 4, 88);           // its size
  Put32(bytes, 24, 0);           // frame: 0, 0 to 2540, 2540 (hundredths of a millimetre)
  Put32(bytes, 28, 0);
  Put32(bytes, 32, 2540);
  Put32(bytes, 36, 2540);
  Put32(bytes, 40, 0x464D4520);  // " EMF"
  Put32(bytes, 44, 0x10000);     // version
  Put32(bytes, 48, static_cast<uint32_t>(bytes.size()));
  // Counts the header and the end too. A record added to this metafile must also be added here,
  // while the file size above follows the vector.
  Put32(bytes, 52, 3);           // records
  Put32(bytes, 88, 43);          // EMR_RECTANGLE 0, 0, 100, 100
  Put32(bytes, 92, 24);
  Put32(bytes, 104, 100);
  Put32(bytes, 108, 100);
  Put32(bytes, 112, 14);         // EMR_EOF: no palette
  Put32(bytes, 116, 20);
  // The entry count at 120 stays 0, so this offset leads to no palette. The last field, at 128,
  // repeats the record's size.
  Put32(bytes, 124, 16);
  Put32(bytes, 128, 20);
  return bytes;
}

TEST(MetafileStructureTest, AWholeMetafileHasNoDefect) {
  EXPECT_EQ(preview::EnhancedMetafileDefect(WholeMetafile()), "");
}

// Each damage is one change to a whole metafile, so the defect reported comes from it. The
// inverted frame's bottom reads as -16 when signed, and a declared end of 100 falls within the
// rectangle, which spans 88 to 112.
TEST(MetafileStructureTest, EachDamageIsNamed) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* named;
  };
  const Case cases[] = {
      {"too short", [](auto& b) { b.resize(40); }, "too short"},
      {"no signature", [](auto& b) { Put32(b, 40, 0x20202020); }, "no enhanced metafile header"},
      {"not a header first", [](auto& b) { Put32(b, 0, 43); }, "no enhanced metafile header"},
      {"header size beyond the file", [](auto& b) { Put32(b, 4, 4096); }, "impossible size"},
      {"cut short", [](auto& b) { b.resize(b.size() - 4); }, "cut short"},
      {"empty frame", [](auto& b) { Put32(b, 32, 0); }, "frame has no size"},
      {"inverted frame", [](auto& b) { Put32(b, 36, 0xFFFFFFF0); }, "frame has no size"},
      {"record of no size", [](auto& b) { Put32(b, 92, 0); }, "impossible size"},
      {"record past the end", [](auto& b) { Put32(b, 92, 0x7FFFFFF0); }, "impossible size"},
      {"unaligned record", [](auto& b) { Put32(b, 92, 22); }, "impossible size"},
      {"no end-of-file record", [](auto& b) { Put32(b, 112, 43); }, "end-of-file"},
      {"wrong record count", [](auto& b) { Put32(b, 52, 7); }, "counts 7 records, the file holds 3"},
      {"declared end inside a record", [](auto& b) { Put32(b, 48, 100); }, "impossible size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = WholeMetafile();
    c.damage(bytes);
    const std::string defect = preview::EnhancedMetafileDefect(bytes);
    // Only a part of the message is looked for; a failure prints the whole of it.
    EXPECT_NE(defect.find(c.named), std::string::npos) << defect;
  }
}

}  // namespace
