// What the live entries of a directory's bytes tell: their 8.3 names and their
// subfolders' first clusters, never a deleted entry's, a long name's or a label's
// (every folder entry's cluster, deleted ones too, apart);
// and whether the "." a subfolder entry's cluster begins with may be its own.

#include "fat/LiveDirectoryEntries.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "fat/FatDirectoryEntry.h"

namespace {

using Sector = std::array<uint8_t, 512>;

// Writes one 32-byte directory entry in place. The first cluster is split as FAT32 stores it, with
// its high word at bytes 20-21 and its low word at 26-27, low byte first: 0x2000A puts 02 00 at 20
// and 0A 00 at 26. The name must supply at least 11 bytes, and the index must stay below 16 in a
// 512-byte sector.
void Entry(Sector& sector, size_t index, const char* name11, uint8_t attributes, uint32_t firstCluster) {
  uint8_t* entry = sector.data() + index * 32;
  std::memcpy(entry, name11, 11);
  entry[11] = attributes;
  entry[20] = static_cast<uint8_t>(firstCluster >> 16);
  entry[21] = static_cast<uint8_t>(firstCluster >> 24);
  entry[26] = static_cast<uint8_t>(firstCluster);
  entry[27] = static_cast<uint8_t>(firstCluster >> 8);
}

std::vector<uint32_t> Clusters(const engine::LiveDirectoryEntries& live) {
  std::vector<uint32_t> clusters;
  for (const engine::LiveSubfolder& folder : live.Subfolders) clusters.push_back(folder.FirstCluster);
  return clusters;
}

// Each name is copied at its full stored length, trailing blanks included, so comparisons see the
// raw bytes.
std::vector<std::string> Names(const engine::LiveDirectoryEntries& live) {
  std::vector<std::string> names;
  for (const engine::ShortName& name : live.Names) names.emplace_back(name.begin(), name.end());
  return names;
}

TEST(LiveDirectoryEntries, OnlyLiveFilesAndFoldersUpToTheEndMark) {
  Sector sector{};
  // The cluster is nonzero so that it would show up in the cluster lists if the "." entry were
  // taken for a subfolder.
  Entry(sector, 0, ".          ", engine::kAttrDirectory, 0x12345);
  Entry(sector, 1, "..         ", engine::kAttrDirectory, 0);
  Entry(sector, 2, "\x42h\0o\0l\0i\0d\0", engine::kAttrLongName, 0);   // a long name's entry
  Entry(sector, 3, "HOLIDA~3BIN", 0x20, 0x10009);
  Entry(sector, 4, "\xE5OLIDA~1BIN", 0x20, 40);                        // deleted
  Entry(sector, 5, "PHOTOS     ", engine::kAttrDirectory, 0x2000A);
  Entry(sector, 6, "STICK      ", engine::kAttrVolumeLabel, 0);
  Entry(sector, 7, "\x05OLIDA~2BIN", 0x20, 41);  // a live name whose first byte is 0xE5
  Entry(sector, 8, "\xE5LBUM      ", engine::kAttrDirectory, 0x3000B);  // a deleted folder
  // 9: the end mark; nothing after it is read.
  Entry(sector, 10, "AFTER   BIN", 0x20, 42);
  Entry(sector, 11, "LATER      ", engine::kAttrDirectory, 43);

  engine::LiveDirectoryEntries fat32;
  engine::AppendLiveEntries(sector, true, fat32);
  EXPECT_EQ(Names(fat32), (std::vector<std::string>{"HOLIDA~3BIN", "PHOTOS     ", std::string("\x05OLIDA~2BIN")}));
  EXPECT_EQ(Clusters(fat32), (std::vector<uint32_t>{0x2000A}));
  EXPECT_EQ(fat32.FolderClusters, (std::vector<uint32_t>{0x2000A, 0x3000B}));

  // FAT16 keeps no high word of a first cluster; the runs append.
  engine::LiveDirectoryEntries fat16;
  // Entries 0-5 and then 7 onward go into the same result, leaving out the label at 6. The second
  // call keeps what the first found: two names plus one make three, and 0x2000A and 0x3000B shrink
  // to their low words, 0x000A and 0x000B.
  engine::AppendLiveEntries(std::span<const uint8_t>(sector).first(6 * 32), false, fat16);
  engine::AppendLiveEntries(std::span<const uint8_t>(sector).subspan(7 * 32), false, fat16);
  EXPECT_EQ(fat16.Names.size(), 3u);
  EXPECT_EQ(Clusters(fat16), (std::vector<uint32_t>{0x000A}));
  EXPECT_EQ(fat16.FolderClusters, (std::vector<uint32_t>{0x000A, 0x000B}));
}

TEST(LiveDirectoryEntries, ADotEntryWrittenAfterItsSubfolderEntryIsAnotherFolders) {
  // The subfolder entry: made 2023-06-01 12:00:00.50, last written 2023-06-03 08:00.
  constexpr uint16_t kJune1 = (43 << 9) | (6 << 5) | 1;
  // The day is the low five bits of a FAT date, so adding 2 moves June 1 to June 3 without
  // touching the month.
  constexpr uint16_t kJune3 = kJune1 + 2;
  // The hour sits above 11 bits of minutes and two-second units, so adding 1 to a time in the
  // cases below means two seconds later.
  constexpr uint16_t kNoon = 12 << 11;
  constexpr uint16_t kEight = 8 << 11;
  engine::LiveSubfolder entry;
  entry.FirstCluster = 0x2000A;
  entry.WriteDate = kJune3;
  entry.Times = {kEight, kJune1, kNoon, 50};
  struct Case {
    const char* Name;
    // A plain function pointer takes only lambdas without captures; they can still use the stamps
    // above because those are constexpr.
    void (*Change)(engine::FatShortEntry& dot);
    bool Agrees;
  };
  const Case cases[] = {
      {"made and written with the entry", [](engine::FatShortEntry&) {}, true},
      {"written when made, the entry since",
       [](engine::FatShortEntry& d) {
         d.WriteDate = kJune1;
         d.Times.WriteTime = kNoon;
       },
       true},
      {"no creation stamp", [](engine::FatShortEntry& d) { d.Times.CreationDate = 0; d.Times.CreationTime = 0; }, true},
      {"made 10 ms after the entry", [](engine::FatShortEntry& d) { d.Times.CreationTenMs = 51; }, false},
      {"made 2 s after the entry", [](engine::FatShortEntry& d) { d.Times.CreationTime = kNoon + 1; }, false},
      {"made a day after the entry",
       [](engine::FatShortEntry& d) {
         // The time is set to midnight, earlier than the entry's noon, so only a check that weighs
         // the date before the time refuses this case.
         d.Times.CreationDate = kJune1 + 1;
         d.Times.CreationTime = 0;
       },
       false},
      {"written after the entry", [](engine::FatShortEntry& d) { d.Times.WriteTime = kEight + 1; }, false},
      {"naming another cluster", [](engine::FatShortEntry& d) { d.FirstCluster = 0xA; }, false},
      {"no \".\" entry", [](engine::FatShortEntry& d) { d.FirstByte = 'S'; }, false},
      {"a \".\" without the folder attribute (a file's bytes)",
       [](engine::FatShortEntry& d) { d.Attributes = 0x20; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    engine::FatShortEntry dot;
    dot.FirstByte = '.';
    dot.Attributes = engine::kAttrDirectory;
    dot.FirstCluster = entry.FirstCluster;
    dot.WriteDate = entry.WriteDate;
    dot.Times = entry.Times;
    // The change comes after the copy, so each case starts from a "." that agrees with the entry
    // and differs only in what its lambda sets.
    c.Change(dot);
    EXPECT_EQ(engine::MayBeDotEntryOf(dot, entry), c.Agrees);
  }
}

}  // namespace
