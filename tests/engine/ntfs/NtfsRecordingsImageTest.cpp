// Recordings written a cluster at a time side by side (ntfs-3g): their names sit
// in extension records. Deleting four of them, libntfs-3g took each name out
// of its extension record, which it freed, and out of the attribute list; the
// freed record still holds the name. All six are listed and saved at their
// paths, the deleted ones with the name their extension record kept, and none
// goes to "Lost Dir".

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Fixtures.h"
#include "NtfsImageHarness.h"
#include "copyout/SaveSession.h"
#include "ntfs/NtfsCopyOut.h"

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

}  // namespace
