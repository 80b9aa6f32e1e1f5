// Deleted files whose clusters later writes took (recipes/reused-clusters.recipe,
// at 4,096- and 512-byte clusters): what lies in a cluster another record holds
// now (a live file, or a deleted one written later) is that record's, so it is
// never saved as the deleted file's bytes. A deleted file whose first cluster is
// taken is overwritten and not written; one whose clusters no later record
// claims is whole. Live files are their own clusters' owners and stay whole.
// The same on every road to a save: after the scan, of the deleted files
// only, after a snapshot is loaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "NtfsImageHarness.h"
#include "SnapshotImageSupport.h"
#include "copyout/SaveSession.h"
#include "ntfs/NtfsCopyOut.h"
#include "snapshot/SnapshotEncoder.h"
#include "snapshot/SnapshotFormat.h"

namespace {

// The roads a save of a Quick Scan's files comes by.
enum class Road { AfterTheScan, DeletedFilesOnly, AfterASnapshotLoad };

struct ReusedCase {
  const char* Image;
  uint64_t ClusterBytes;
  Road By;
};

std::string NameOf(const ReusedCase& param) {
  static const char* const kRoads[] = {"AfterTheScan", "DeletedFilesOnly", "AfterASnapshotLoad"};
  return std::to_string(param.ClusterBytes) + "ByteClusters_" + kRoads[static_cast<int>(param.By)];
}
void PrintTo(const ReusedCase& param, std::ostream* out) { *out << NameOf(param); }

class NtfsReusedClustersImage : public testing::TestWithParam<ReusedCase> {};

TEST_P(NtfsReusedClustersImage, ClustersAnotherFileHoldsNowAreNeverSavedAsTheDeletedFiles) {
  const ReusedCase& param = GetParam();
  const fixtures::FixtureImage image = fixtures::LoadFixture(param.Image);
  // What the recipe is meant to leave, as The Sleuth Kit reads the volume.
  const auto clustersOf = [&](const char* path) {
    for (const auto& [inode, entry] : ntfstest::FlsListing(image.ImagePath)) {
      if (entry.Path == path) return ntfstest::IstatDataClusters(image.ImagePath, inode);
    }
    ADD_FAILURE() << "not listed by fls: " << path;
    return std::vector<uint64_t>{};
  };
  const std::vector<uint64_t> first = clustersOf("/First/FIRST.BIN");
  const std::vector<uint64_t> firstNew = clustersOf("/First/FIRST.NEW");
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(firstNew.size(), 5u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), firstNew.begin())) << "FIRST.NEW took FIRST.BIN's clusters";
  const std::vector<uint64_t> later = clustersOf("/Later/LATER.BIN");
  ASSERT_EQ(later.size(), 5u);
  EXPECT_EQ(std::vector<uint64_t>(later.begin() + 2, later.end()), clustersOf("/Later/REST.NEW"));
  EXPECT_EQ(std::vector<uint64_t>(later.begin(), later.begin() + 2), clustersOf("/Later/START.BIN"));

  ntfstest::ScannedImage scan(image.ImagePath);
  ASSERT_TRUE(scan.Detected());
  engine::EngineContext& ctx = scan.Context();
  EXPECT_EQ(uint64_t{ctx.ActiveVolume.SectorsPerCluster} * 512, param.ClusterBytes);
  if (param.By == Road::AfterASnapshotLoad) {
    ASSERT_TRUE(snapshottest::LoadScanBack(
        ctx, engine::snapshot::EncodeScanSnapshot(ctx, engine::snapshot::kMarkerQuickScan)));
  }
  const bool deletedOnly = param.By == Road::DeletedFilesOnly;
  if (deletedOnly) ctx.RecoverySettings.DeletedFilesPolicy = 2;

  const std::string target = ntfstest::FreshTempFolder("ntfs-reused-clusters");
  const std::u16string root = platform::FromUtf8(target) + u"\\Root";
  const engine::SaveTally tally = engine::SaveNtfsFolder(ctx, 5, platform::FromUtf8(target), u"Root", {});
  const std::string saved = target + "/Root";

  // FIRST.BIN's first cluster is FIRST.NEW's start now: nothing of it is written.
  EXPECT_FALSE(std::filesystem::exists(saved + "/First/FIRST.BIN"));
  // LATER.BIN's last three clusters are REST.NEW's now, and its first two
  // START.BIN's: START.BIN was written after it (with the same bytes, as it
  // happens) and deleted since. The later record keeps them: LATER.BIN is
  // overwritten too, and START.BIN whole.
  EXPECT_FALSE(std::filesystem::exists(saved + "/Later/LATER.BIN"));
  EXPECT_EQ(tally.OverwrittenFiles,
            (std::vector<engine::NotedFile>{{root + u"\\First\\FIRST.BIN", engine::kFirstClusterTaken},
                                            {root + u"\\Later\\LATER.BIN", engine::kFirstClusterTaken}}));
  EXPECT_TRUE(tally.DamagedFiles.empty());

  // Every other file is whole: the deleted ones whose clusters are their own
  // (KEPT.BIN, START.BIN), and the live ones.
  uint64_t whole = 0;
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    if (entry.IsFolder || entry.Path == "/First/FIRST.BIN" || entry.Path == "/Later/LATER.BIN") continue;
    if (deletedOnly && !entry.Deleted) {
      EXPECT_FALSE(std::filesystem::exists(saved + entry.Path)) << entry.Path;
      continue;
    }
    EXPECT_EQ(ntfstest::ReadHostFile(saved + entry.Path), image.ReadOriginal(entry)) << entry.Path;
    ++whole;
  }
  EXPECT_EQ(whole, deletedOnly ? 2u : 6u);
  EXPECT_FALSE(tally.AllSaved());
  const std::u16string end = engine::SaveEndText(tally);
  EXPECT_NE(end.find(u"2 files overwritten on the disk, not saved:\r\n    " + root +
                     u"\\First\\FIRST.BIN (its first cluster now belongs to another file)"),
            std::u16string::npos)
      << testsupport::ToUtf8(end);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, NtfsReusedClustersImage,
    testing::Values(ReusedCase{"ntfs-reused-clusters", 4096, Road::AfterTheScan},
                    ReusedCase{"ntfs-reused-clusters", 4096, Road::DeletedFilesOnly},
                    ReusedCase{"ntfs-reused-clusters", 4096, Road::AfterASnapshotLoad},
                    ReusedCase{"ntfs-reused-clusters-512", 512, Road::AfterTheScan},
                    ReusedCase{"ntfs-reused-clusters-512", 512, Road::DeletedFilesOnly},
                    ReusedCase{"ntfs-reused-clusters-512", 512, Road::AfterASnapshotLoad}),
    [](const testing::TestParamInfo<ReusedCase>& info) { return NameOf(info.param); });

}  // namespace
