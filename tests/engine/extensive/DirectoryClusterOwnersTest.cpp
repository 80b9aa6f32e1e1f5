// Which open folder a directory cluster no chain led to goes on: by the long name
// it completes, else by place where only one folder can have grown into it.

#include "extensive/DirectoryClusterOwners.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using engine::SeamEnd;
using engine::SeamStart;

SeamEnd Whole() { return {SeamEnd::Kind::Open, 0, 0}; }
SeamEnd Awaits(uint8_t ordinal, uint8_t checksum) { return {SeamEnd::Kind::AwaitsEntries, ordinal, checksum}; }
SeamStart Inside(uint8_t ordinal, uint8_t checksum) { return {SeamStart::Kind::InsideSet, ordinal, checksum}; }
SeamStart Fresh() { return {}; }

TEST(DirectoryClusterOwners, TheLongNameItCompletesOrTheOnlyFolderBeforeIt) {
  engine::DirectoryClusterOwners owners;
  const std::vector<uint32_t> a{10}, b{11}, c{12}, d{13};
  owners.NoteWalk(100, a, Awaits(1, 0x5C), {});
  owners.NoteWalk(200, b, Awaits(1, 0x77), {});
  owners.NoteWalk(300, c, Whole(), {});
  owners.NoteWalk(400, d, SeamEnd{}, {});  // its end mark read: closed

  // The rest of a long name: the one folder awaiting it, wherever it lies.
  EXPECT_EQ(owners.OnlyFolderAwaiting(50, Inside(1, 0x5C)), 100u);
  EXPECT_EQ(owners.OnlyFolderAwaiting(50, Inside(1, 0x60)), std::nullopt);
  EXPECT_EQ(owners.OnlyFolderBefore(50, Inside(1, 0x77)), 200u);
  // A cluster beginning with a whole entry goes on no folder inside a long name,
  // nor on a closed one: the one folder ending with a whole entry.
  EXPECT_EQ(owners.OnlyFolderBefore(50, Fresh()), 300u);
  EXPECT_EQ(owners.OnlyFolderBefore(12, Fresh()), std::nullopt);  // not after its last cluster
  // Two folders awaiting the same name, or two ending with whole entries: the
  // disk tells neither.
  owners.NoteWalk(500, std::vector<uint32_t>{14}, Awaits(1, 0x5C), {});
  owners.NoteWalk(600, std::vector<uint32_t>{15}, Whole(), {});
  EXPECT_EQ(owners.OnlyFolderAwaiting(50, Inside(1, 0x5C)), std::nullopt);
  EXPECT_EQ(owners.OnlyFolderBefore(50, Fresh()), std::nullopt);
  EXPECT_EQ(owners.OnlyFolderBefore(15, Fresh()), 300u);  // 600 ends on 15 itself
  // A folder read on: its new end decides.
  owners.NoteWalk(600, std::vector<uint32_t>{16}, SeamEnd{}, {});
  EXPECT_EQ(owners.OnlyFolderBefore(50, Fresh()), 300u);
  EXPECT_EQ(owners.EndOf(600), std::nullopt);
  EXPECT_TRUE(owners.WasRead(16));
}

}  // namespace
