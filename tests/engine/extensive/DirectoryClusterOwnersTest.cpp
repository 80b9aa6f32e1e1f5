// What the walks of a found volume's folders leave open: the folders whose end
// mark was not read, how each ends, and what a folder read on or closed since says.

#include "extensive/DirectoryClusterOwners.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::SeamEnd;

SeamEnd Whole() { return {SeamEnd::Kind::Open, 0, 0}; }
SeamEnd Awaits(uint8_t ordinal, uint8_t checksum) { return {SeamEnd::Kind::AwaitsEntries, ordinal, checksum}; }

TEST(DirectoryClusterOwners, TheFoldersStillOpenAndTheirLastClusters) {
  engine::DirectoryClusterOwners owners;
  owners.NoteWalk(100, std::vector<uint32_t>{10}, Awaits(1, 0x5C), {});
  owners.NoteWalk(200, std::vector<uint32_t>{11, 21}, Whole(), {});
  owners.NoteWalk(400, std::vector<uint32_t>{13}, SeamEnd{}, {});  // its end mark read: closed
  owners.NoteWalk(500, {}, Whole(), {});                            // nothing read: neither

  EXPECT_EQ(owners.OpenFolders(), (std::vector<uint32_t>{100, 200}));
  EXPECT_EQ(owners.EndOf(100)->NextOrdinal, 1);
  EXPECT_EQ(owners.EndOf(400), std::nullopt);
  EXPECT_TRUE(owners.IsClosed(400));
  EXPECT_FALSE(owners.IsClosed(100));
  EXPECT_FALSE(owners.IsClosed(500));
  EXPECT_EQ(owners.LastDirectoryCluster(200), 21u);
  EXPECT_EQ(owners.DirectoryClusterBeforeLast(200), 11u);
  EXPECT_EQ(owners.DirectoryClusterBeforeLast(100), 0u);

  // A folder read on: its new end decides, the cluster before is the last one read.
  owners.NoteWalk(100, std::vector<uint32_t>{16}, Whole(), {});
  EXPECT_EQ(owners.LastDirectoryCluster(100), 16u);
  EXPECT_EQ(owners.DirectoryClusterBeforeLast(100), 10u);
  owners.NoteWalk(200, std::vector<uint32_t>{17}, SeamEnd{}, {});
  EXPECT_EQ(owners.OpenFolders(), (std::vector<uint32_t>{100}));
  EXPECT_TRUE(owners.IsClosed(200));
  EXPECT_TRUE(owners.WasRead(16));
  EXPECT_TRUE(owners.WasRead(21));
}

}  // namespace
