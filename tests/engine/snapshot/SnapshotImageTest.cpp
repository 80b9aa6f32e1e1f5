// Round trips of real scans: a snapshot of what a scan of a fixture image found
// loads back into the same lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "FatImageSession.h"
#include "Fixtures.h"
#include "MemoryOutputFileSystem.h"
#include "copyout/FatFileSaving.h"
#include "copyout/SaveSession.h"
#include "ntfs/NtfsCopyOut.h"
#include "SnapshotImageSupport.h"
#include "snapshot/SnapshotEncoder.h"
#include "snapshot/SnapshotFormat.h"
#include "snapshot/SnapshotLoading.h"
#include "../ntfs/NtfsImageHarness.h"

namespace {

using namespace engine::snapshot;

using snapshottest::FatLists;
using snapshottest::LoadScanBack;
using snapshottest::TreeLists;


class FatSnapshotImageTest : public testing::TestWithParam<std::pair<const char*, uint16_t>> {};

TEST_P(FatSnapshotImageTest, QuickScanRoundTripGivesIdenticalLists) {
  const fixtures::FixtureImage image = fixtures::LoadFixture(GetParam().first);
  testsupport::FatImageSession session(image.ImagePath, GetParam().second);
  ASSERT_EQ(session.QuickScan(), 1);
  const auto before = FatLists(session.ctx.Results);
  ASSERT_FALSE(before.second.empty());
  const engine::VolumeParameters volume = session.ctx.ActiveVolume;

  ASSERT_TRUE(LoadScanBack(session.ctx, EncodeScanSnapshot(session.ctx, kMarkerQuickScan)));
  EXPECT_EQ(FatLists(session.ctx.Results), before);
  EXPECT_EQ(session.ctx.ActiveVolume.ClusterBase, volume.ClusterBase);
  EXPECT_EQ(session.ctx.Results.FileCount, static_cast<int32_t>(before.second.size()));

  // The same snapshot over a volume of other geometry is refused.
  std::vector<uint8_t> other = EncodeScanSnapshot(session.ctx, kMarkerQuickScan);
  other[kVolumeOffset + 6] ^= 0x01;  // sectors per cluster
  EXPECT_FALSE(LoadScanBack(session.ctx, other));
  EXPECT_TRUE(session.ctx.Results.FatFiles.empty());
}

// Every file of the volume saved as the driver saves it: its bytes and times by path.
std::map<std::u16string, std::pair<std::vector<uint8_t>, engine::OutputFileTimes>> SaveEveryFatFile(
    engine::EngineContext& ctx) {
  testsupport::MemoryOutputFileSystem files;
  ctx.Files = &files;
  engine::SaveSession session;
  engine::SaveFatFolderFiles(ctx, session, 0, u"C:\\saved");
  const std::vector<engine::FatFolderEntry*> folders = ctx.Results.FatFoldersIn(0);
  for (const engine::FatFolderEntry* folder : folders) {
    engine::SaveFatFolder(ctx, session, folder->FirstCluster, u"C:\\saved", folder->Name);
  }
  ctx.Files = nullptr;
  std::map<std::u16string, std::pair<std::vector<uint8_t>, engine::OutputFileTimes>> saved;
  for (const auto& [path, file] : files.Files) saved[path] = {file.Bytes, file.Times};
  return saved;
}

bool operator==(const engine::OutputFileTimes& a, const engine::OutputFileTimes& b) {
  return a.Creation == b.Creation && a.LastAccess == b.LastAccess && a.LastWrite == b.LastWrite;
}

// A snapshot keeps the entries' dates but not their times of day: a save of a
// loaded snapshot reads them from the entries, in a program started afresh too
// (which does not know where the root folder starts), and gives every file the
// bytes and times the save after the scan gave it.
TEST_P(FatSnapshotImageTest, SaveOfALoadedSnapshotEqualsTheSaveOfTheScan) {
  const fixtures::FixtureImage image = fixtures::LoadFixture(GetParam().first);
  testsupport::FatImageSession session(image.ImagePath, GetParam().second);
  ASSERT_EQ(session.QuickScan(), 1);
  const auto afterScan = SaveEveryFatFile(session.ctx);
  constexpr uint64_t kDay = 86400ull * 10000000ull;
  size_t timed = 0;
  for (const auto& [path, saved] : afterScan) {
    timed += saved.second.LastWrite && *saved.second.LastWrite % kDay != 0 && saved.second.Creation ? 1 : 0;
  }
  ASSERT_GT(timed, 20u);

  const std::vector<uint8_t> bytes = EncodeScanSnapshot(session.ctx, kMarkerQuickScan);
  session.ctx.ActiveVolume.RootDirStart = 0;
  ASSERT_TRUE(LoadScanBack(session.ctx, bytes));
  const auto afterLoad = SaveEveryFatFile(session.ctx);
  ASSERT_EQ(afterLoad.size(), afterScan.size());
  for (const auto& [path, saved] : afterScan) {
    const auto loaded = afterLoad.find(path);
    ASSERT_NE(loaded, afterLoad.end());
    EXPECT_EQ(loaded->second.first, saved.first);
    EXPECT_TRUE(loaded->second.second == saved.second) << testing::PrintToString(path);
  }
}

INSTANTIATE_TEST_SUITE_P(Images, FatSnapshotImageTest,
                         testing::Values(std::make_pair("standard-fat16", engine::kFileSystemFat16),
                                         std::make_pair("standard-fat32", engine::kFileSystemFat32)));

TEST(NtfsSnapshotImageTest, QuickScanRoundTripGivesIdenticalLists) {
  ntfstest::ScannedImage scanned(fixtures::StandardImage(fixtures::ImageKind::Ntfs).ImagePath);
  ASSERT_TRUE(scanned.Detected());
  engine::EngineContext& ctx = scanned.Context();
  const auto before = TreeLists(ctx.Results);
  ASSERT_FALSE(before.second.empty());
  ASSERT_TRUE(LoadScanBack(ctx, EncodeScanSnapshot(ctx, kMarkerQuickScan)));
  EXPECT_EQ(TreeLists(ctx.Results), before);
  EXPECT_EQ(ctx.RecoveryMode, engine::kModeQuickScan);

  // An MFT that is not where the snapshot says is a mismatch.
  std::vector<uint8_t> other = EncodeScanSnapshot(ctx, kMarkerQuickScan);
  other[kVolumeOffset + 30] ^= 0x40;  // MFT start
  EXPECT_FALSE(LoadScanBack(ctx, other));
  EXPECT_EQ(scanned.Host().CallsStartingWith("Message 2 Mismatch").size(), 1u);
}

// A save after a snapshot is loaded starts from each file's record by its
// number, as the save after the scan does: a file whose record lies across two
// pieces of the MFT, and deleted files named from the extension records that
// kept their names, come out whole at their paths.
class NtfsSnapshotSaveTest : public testing::TestWithParam<const char*> {};

TEST_P(NtfsSnapshotSaveTest, SaveOfALoadedSnapshotGivesTheOriginalsAtTheirPaths) {
  const fixtures::FixtureImage image = fixtures::LoadFixture(GetParam());
  ntfstest::ScannedImage scanned(image.ImagePath);
  ASSERT_TRUE(scanned.Detected());
  engine::EngineContext& ctx = scanned.Context();
  const auto before = TreeLists(ctx.Results);
  ASSERT_TRUE(LoadScanBack(ctx, EncodeScanSnapshot(ctx, kMarkerQuickScan)));
  EXPECT_EQ(TreeLists(ctx.Results), before);

  const std::string target = ntfstest::FreshTempFolder(std::string("ntfs-snapshot-save-") + GetParam());
  const engine::SaveTally tally = engine::SaveNtfsFolder(ctx, 5, platform::FromUtf8(target), u"Root", {});
  EXPECT_TRUE(tally.AllSaved()) << testsupport::ToUtf8(engine::SaveEndText(tally));
  uint64_t compared = 0;
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    if (entry.IsFolder) continue;
    EXPECT_EQ(ntfstest::ReadHostFile(target + "/Root" + entry.Path), image.ReadOriginal(entry)) << entry.Path;
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

INSTANTIATE_TEST_SUITE_P(Images, NtfsSnapshotSaveTest, testing::Values("ntfs-straddling-mft", "ntfs-recordings"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
