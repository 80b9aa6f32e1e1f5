// Which open folder a directory cluster no chain led to goes on: by the long name
// it completes; and which folders are open to be weighed by the order otherwise.

#include "extensive/DirectoryClusterOwners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using engine::SeamEnd;
using engine::SeamStart;

SeamEnd Whole() { return {SeamEnd::Kind::Open, 0, 0}; }
SeamEnd Awaits(uint8_t ordinal, uint8_t checksum) { return {SeamEnd::Kind::AwaitsEntries, ordinal, checksum}; }
SeamStart Inside(uint8_t ordinal, uint8_t checksum) { return {SeamStart::Kind::InsideSet, ordinal, checksum}; }

std::vector<uint32_t> Sorted(std::vector<uint32_t> keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(DirectoryClusterOwners, TheLongNameItCompletesAndTheFoldersStillOpen) {
  engine::DirectoryClusterOwners owners;
  const std::vector<uint32_t> a{10}, b{11}, c{12}, d{13};
  owners.NoteWalk(100, a, Awaits(1, 0x5C), {});
  owners.NoteWalk(200, b, Awaits(1, 0x77), {});
  owners.NoteWalk(300, c, Whole(), {});
  owners.NoteWalk(400, d, SeamEnd{}, {});  // its end mark read: closed

  // The rest of a long name: the one folder awaiting it, wherever it lies.
  EXPECT_EQ(owners.OnlyFolderAwaiting(50, Inside(1, 0x5C)), 100u);
  EXPECT_EQ(owners.OnlyFolderAwaiting(50, Inside(1, 0x60)), std::nullopt);
  EXPECT_EQ(owners.OnlyFolderAwaiting(11, Inside(1, 0x77)), std::nullopt);  // not after its last cluster
  // A closed folder is open to no cluster.
  EXPECT_EQ(Sorted(owners.OpenFolders()), (std::vector<uint32_t>{100, 200, 300}));
  EXPECT_EQ(owners.EndOf(400), std::nullopt);
  // Two folders awaiting the same name: the disk tells neither.
  owners.NoteWalk(500, std::vector<uint32_t>{14}, Awaits(1, 0x5C), {});
  EXPECT_EQ(owners.OnlyFolderAwaiting(50, Inside(1, 0x5C)), std::nullopt);
  // A folder read on: its new end decides.
  owners.NoteWalk(300, std::vector<uint32_t>{16}, SeamEnd{}, {});
  owners.NoteWalk(500, std::vector<uint32_t>{17}, Whole(), {});
  EXPECT_EQ(Sorted(owners.OpenFolders()), (std::vector<uint32_t>{100, 200, 500}));
  EXPECT_EQ(owners.LastDirectoryCluster(500), 17u);
  EXPECT_EQ(owners.OnlyFolderAwaiting(50, Inside(1, 0x5C)), 100u);
  EXPECT_TRUE(owners.WasRead(16));
}

}  // namespace
