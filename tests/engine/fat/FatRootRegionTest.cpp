// What reads as a directory sector: the check that tells a FAT16 root from the
// FAT or file bytes a wrong layout would put in its place.

#include "fat/FatRootRegion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> EmptySector() { return std::vector<uint8_t>(512, 0); }

void PutShortEntry(std::vector<uint8_t>& sector, std::size_t index, const char* name, uint8_t attributes) {
  std::memcpy(sector.data() + index * 32, name, 11);
  sector[index * 32 + 11] = attributes;
}

TEST(HoldsDirectoryEntries, TellsARootFromAFatAndFromText) {
  std::vector<uint8_t> root = EmptySector();
  PutShortEntry(root, 0, "PELMO      ", 0x08);
  PutShortEntry(root, 1, "REPORT  TXT", 0x20);
  PutShortEntry(root, 2, "PHOTOS     ", 0x10);
  root[3 * 32] = 0xE5;  // deleted
  EXPECT_TRUE(engine::HoldsDirectoryEntries(root));
  EXPECT_TRUE(engine::HoldsDirectoryEntries(EmptySector()));  // an empty root

  std::vector<uint8_t> damagedEntry = root;
  damagedEntry[1 * 32 + 3] = 0x01;  // one name with a control byte
  EXPECT_TRUE(engine::HoldsDirectoryEntries(damagedEntry));

  std::vector<uint8_t> fat = EmptySector();  // F8 FF FF FF, then chains 3, 4, 5, ...
  for (std::size_t i = 0; i < 256; ++i) {
    const uint16_t entry = i < 2 ? 0xFFF8 | static_cast<uint16_t>(i * 7) : static_cast<uint16_t>(i + 1);
    fat[i * 2] = static_cast<uint8_t>(entry);
    fat[i * 2 + 1] = static_cast<uint8_t>(entry >> 8);
  }
  EXPECT_FALSE(engine::HoldsDirectoryEntries(fat));

  std::vector<uint8_t> text = EmptySector();
  const char line[] = "Minutes of the meeting, written over the root. ";
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>(line[i % (sizeof line - 1)]);
  EXPECT_FALSE(engine::HoldsDirectoryEntries(text));
}

}  // namespace
