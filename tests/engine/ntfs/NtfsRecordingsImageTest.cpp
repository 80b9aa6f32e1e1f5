// Recordings written a cluster at a time side by side (ntfs-3g): their names sit
// in extension records. Deleting four of them, libntfs-3g took each name out
// of its extension record, which it freed, and out of the attribute list; the
// freed record still holds the name. All six are listed and saved at their
// paths, the deleted ones with the name their extension record kept, and none
// goes to "Lost Dir".

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "Fixtures.h"
#include "NtfsImageHarness.h"
#include "copyout/SaveSession.h"
#include "ntfs/MftRecordReader.h"
#include "ntfs/NtfsCopyOut.h"
#include "ntfs/RecordFields.h"

namespace {

const fixtures::FixtureImage& RecordingsImage() {
  static const fixtures::FixtureImage image = fixtures::LoadFixture("ntfs-recordings");
  return image;
}

TEST(NtfsRecordingsImage, NamesLeftInFreedExtensionRecordsGiveTheDeletedFilesTheirPaths) {
  const fixtures::FixtureImage& image = RecordingsImage();
  ntfstest::ScannedImage scan(image.ImagePath);
  ASSERT_TRUE(scan.Detected());
  std::map<std::string, ntfstest::ListedEntry> byPath;
  for (const auto& [record, entry] : scan.Listing()) {
    EXPECT_FALSE(entry.Path.starts_with("/Lost Dir/")) << entry.Path;
    byPath[entry.Path] = entry;
  }
  int deleted = 0;
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    const auto listed = byPath.find(entry.Path);
    ASSERT_NE(listed, byPath.end()) << entry.Path;
    EXPECT_EQ(listed->second.Deleted, entry.Deleted) << entry.Path;
    deleted += entry.Deleted ? 1 : 0;
  }
  EXPECT_EQ(deleted, 4);

  engine::EngineContext& ctx = scan.Context();
  const std::string target = ntfstest::FreshTempFolder("ntfs-recordings-save");
  const engine::SaveTally tally = engine::SaveNtfsFolder(ctx, 5, platform::FromUtf8(target), u"Root", {});
  EXPECT_TRUE(tally.AllSaved()) << testsupport::ToUtf8(engine::SaveEndText(tally));
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    if (entry.IsFolder) continue;
    EXPECT_EQ(ntfstest::ReadHostFile(target + "/Root" + entry.Path), image.ReadOriginal(entry)) << entry.Path;
  }
}

// The name left in a freed extension record is taken only as NTFS writes one:
// the remains of a resident, unnamed, indexed attribute's header behind the end
// marker, a value exactly as long as its name, a namespace NTFS has, no NUL in
// the name, a parent. Each field damaged beside the others is refused.
TEST(NtfsRecordingsImage, ANameLeftBehindIsTakenOnlyWhereEveryFieldReadsAsNtfsWritesIt) {
  ntfstest::ScannedImage scan(RecordingsImage().ImagePath);
  ASSERT_TRUE(scan.Detected());
  engine::EngineContext& ctx = scan.Context();
  uint32_t deletedId = 0;
  uint32_t folderId = 0;
  for (const engine::TreeFileNode& file : ctx.Results.TreeFiles) {
    if (file.Name != u"REC_0001.WAV") continue;
    deletedId = file.Id;
    folderId = file.ParentId;
  }
  ASSERT_NE(deletedId, 0u);
  // Its freed extension record: the one that names it as its base.
  engine::ntfs::MftRecordReader records;
  engine::ntfs::RecordBuffer leftover{};
  bool found = false;
  for (uint32_t number = deletedId + 1; number < deletedId + 64 && !found; ++number) {
    if (!engine::ntfs::Usable(records.Read(ctx, number, leftover))) continue;
    const auto header = engine::ntfs::ReadRecordHeader(leftover);
    found = header && header->BaseRecord == deletedId && (header->Flags & engine::ntfs::kRecordInUse) == 0;
  }
  ASSERT_TRUE(found);
  const auto name = engine::ntfs::LeftoverFileName(leftover);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->Name, u"REC_0001.WAV");
  EXPECT_EQ(name->ParentRecord, folderId);
  EXPECT_TRUE(engine::ntfs::ListAttributes(leftover).empty()) << "the name is no attribute any more";

  const uint32_t first = leftover[20] | leftover[21] << 8;
  const uint32_t value = first + 24;
  struct Damage {
    const char* what;
    uint32_t offset;
    uint8_t byte;
  };
  for (const Damage& damage : {Damage{"an attribute where the end marker stands", first, 0x30},
                               Damage{"a non-resident flag", first + 8, 1},
                               Damage{"an attribute name", first + 9, 1},
                               Damage{"a value length longer than the name", first + 16, 0x5C},
                               Damage{"a value offset past the header", first + 20, 0x20},
                               Damage{"an attribute not indexed", first + 22, 0},
                               Damage{"no parent", value, 0},
                               Damage{"a namespace NTFS has not", value + 65, 4},
                               Damage{"a NUL in the name", value + 66, 0}}) {
    engine::ntfs::RecordBuffer damaged = leftover;
    damaged[damage.offset] = damage.byte;
    if (damage.offset == value) std::fill_n(damaged.begin() + value, 8, uint8_t{0});
    EXPECT_FALSE(engine::ntfs::LeftoverFileName(damaged)) << damage.what;
  }
}

}  // namespace
