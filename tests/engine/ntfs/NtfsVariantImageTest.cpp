#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Fixtures.h"
#include "NtfsImageHarness.h"
#include "PosixOutputFileSystem.h"
#include "ntfs/NtfsCopyOut.h"

namespace {

struct VariantCase {
  const char* name;
  uint32_t sectorsPerCluster;
};

class NtfsVariantImage : public testing::TestWithParam<VariantCase> {};

// A file whose runlist continues in extension records through its attribute list
// is listed once, under its own name, and saved whole; names and sizes match fls.
TEST_P(NtfsVariantImage, ListsAsFlsAndSavesFragmentedFilesWhole) {
  const fixtures::FixtureImage image = fixtures::LoadFixture(GetParam().name);
  ntfstest::ScannedImage scan(image.ImagePath);
  ASSERT_TRUE(scan.Detected());
  EXPECT_EQ(scan.Context().ActiveVolume.SectorsPerCluster, GetParam().sectorsPerCluster);

  std::map<uint32_t, ntfstest::ListedEntry> ours = scan.Listing();
  ours.erase(0xFFFFFFFE);
  // fls shows a deleted file without a name under $OrphanFiles, which its listing leaves out.
  std::erase_if(ours, [](const auto& item) { return item.second.Path.starts_with("/Lost Dir/"); });
  const std::map<uint32_t, ntfstest::ListedEntry> fls = ntfstest::FlsListing(image.ImagePath);
  EXPECT_EQ(ours, fls);

  engine::EngineContext& ctx = scan.Context();
  const std::string target = ntfstest::FreshTempFolder(std::string("ntfs-variant-save-") + GetParam().name);
  const engine::SaveTally tally = engine::SaveNtfsFolder(ctx, 5, std::u16string(target.begin(), target.end()), u"Root", {});
  uint64_t piecesTaken = 0;
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    if (entry.IsFolder) continue;
    // The deleted pieces' clusters went to the fragmented files, the live one
    // and the one deleted since, whose runs the walk read in the MFT's last
    // piece: each is overwritten, never written with their bytes.
    if (entry.Deleted && entry.Path.starts_with("/Frag/piece")) {
      EXPECT_FALSE(std::filesystem::exists(target + "/Root" + entry.Path)) << entry.Path;
      ++piecesTaken;
      continue;
    }
    if (entry.Deleted && entry.Path.starts_with("/Frag/")) continue;  // saved below "Lost Dir" (next test)
    EXPECT_EQ(ntfstest::ReadHostFile(target + "/Root" + entry.Path), image.ReadOriginal(entry)) << entry.Path;
  }
  EXPECT_EQ(tally.Overwritten, piecesTaken);
  const fixtures::ManifestEntry* fragmented = image.Find("/Frag/many fragments.bin");
  ASSERT_NE(fragmented, nullptr);
  for (const auto& [record, entry] : ours) {
    if (entry.Path == fragmented->Path) {
      EXPECT_EQ(ntfstest::IcatBytes(image.ImagePath, record), image.ReadOriginal(*fragmented));
    }
  }
}

// The deleted file of as many pieces lost its name, and its attribute list was
// shrunk without being written again: listed below "Lost Dir" under its record
// number, it is saved whole along the records its list names past its size.
TEST_P(NtfsVariantImage, DeletedFileInManyFragmentsIsListedWithoutItsNameAndSavedWhole) {
  const fixtures::FixtureImage image = fixtures::LoadFixture(GetParam().name);
  ntfstest::ScannedImage scan(image.ImagePath);
  ASSERT_TRUE(scan.Detected());
  std::vector<std::pair<uint32_t, ntfstest::ListedEntry>> lost;
  for (const auto& item : scan.Listing()) {
    if (item.second.Path.starts_with("/Lost Dir/")) lost.push_back(item);
  }
  ASSERT_EQ(lost.size(), 1u);
  const auto& [record, entry] = lost.front();
  EXPECT_EQ(entry.Path, "/Lost Dir/File" + std::to_string(record));
  EXPECT_TRUE(entry.Deleted);

  engine::EngineContext& ctx = scan.Context();
  ctx.RecoverySettings.DeletedFilesPolicy = 2;  // the deleted files only
  const std::string target = ntfstest::FreshTempFolder(std::string("ntfs-variant-deleted-") + GetParam().name);
  const engine::SaveTally tally = engine::SaveNtfsFolder(ctx, 0xFFFFFFFE, platform::FromUtf8(target), u"Lost Dir", {});
  EXPECT_EQ(tally.Saved, 1u);
  EXPECT_TRUE(tally.AllSaved());
  const fixtures::ManifestEntry* deleted = image.Find("/Frag/deleted fragments.bin");
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(ntfstest::ReadHostFile(target + "/Lost Dir/File" + std::to_string(record)), image.ReadOriginal(*deleted));
}

INSTANTIATE_TEST_SUITE_P(ClusterSizes, NtfsVariantImage,
                         testing::Values(VariantCase{"ntfs-variant-512", 1}, VariantCase{"ntfs-variant-65536", 128}),
                         [](const auto& info) { return std::to_string(info.param.sectorsPerCluster); });

}  // namespace
