/*
 * Saves a snapshot from one engine context and loads it into another, so what the loader ends up
 * with can only have come from the bytes. The fixture fills the saver with a small FAT32 result,
 * and a test may add to it or change its mode before calling Saved(). The bytes then go to Load(),
 * damaged or not, and the test checks the loader's lists, its source selection and the calls its
 * recording host noted. Both contexts have a drive D: whose boot sector decides whether the
 * snapshot fits the volume.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SnapshotTestContext.h"
#include "snapshot/SnapshotFormat.h"
#include "snapshot/SnapshotLoading.h"
#include "snapshot/SnapshotSaving.h"

namespace {

using namespace engine::snapshot;
using Bytes = std::vector<uint8_t>;

// A FAT32 volume behind logical drive D: of which only the boot sector matters.
Bytes Fat32BootSector(uint8_t sectorsPerCluster) {
  // Multi-byte fields are little-endian, so a 2 in byte 12 with 0 in byte 11 reads as 0x0200 =
  // 512. Data starts at sector 32 + 2 * 100 = 232. As clusters count from 2, cluster 0 would lie
  // at 232 - 2 * 8 = 216 with 8 sectors per cluster, and at 232 - 2 * 16 = 200 with 16.
  Bytes sector(512, 0);
  sector[12] = 2;    // 512 bytes per sector
  sector[13] = sectorsPerCluster;
  sector[14] = 32;   // reserved sectors
  sector[16] = 2;    // FATs
  sector[36] = 100;  // sectors per FAT
  sector[44] = 2;    // root cluster
  sector[510] = 0x55;
  sector[511] = 0xAA;
  return sector;
}

// The boot sector goes under the device path and the table gets the root path; both must name the
// same drive.
void UseDriveD(snapshottest::SnapshotTestContext& t, uint8_t sectorsPerCluster) {
  t.devices.Devices[u"\\\\.\\D:"].Bytes = Fat32BootSector(sectorsPerCluster);
  t.ctx.LogicalDriveTable[0].RootPath = u"D:\\";
  t.ctx.LogicalDriveCount = 1;
}

class SnapshotLoadingTest : public testing::Test {
 protected:
  SnapshotLoadingTest() {
    UseDriveD(saver, 8);
    engine::EngineContext& s = saver.ctx;
    s.RecoveryMode = engine::kModeQuickScan;
    s.SourceSelection = {200, 0, 1000, 999, 0};
    // These values must agree with Fat32BootSector(8), or every load would be a mismatch: 8
    // sectors per cluster, 2 FATs, the FATs at 32 and 32 + 100 = 132, and the cluster base 216.
    s.ActiveVolume = {200, 100, 8, 0, 2, 32, 216, 32, 132, 0, 0, 0, 0, 999};
    s.SourceDevice.SourceKind = engine::kSourceLogicalDrive;
    saver.AddFatFolder(u"Photo", 7, 0, 1);
    saver.AddFatFile(u"a.txt", 9, 7, 1234);
    saver.AddFatFile(u"b.txt", 10, 0, 1);
    UseDriveD(loader, 8);
    // Differs from the saver's selection on purpose, so a test can tell a replaced source from one
    // that was kept.
    loader.ctx.SourceSelection = {100, 5, 6, 7, 0};
  }
  // Queues the answer of the save dialog, without an extension, and fetches the file under the
  // name the save completed. It returns a copy, which a test may damage. The check is EXPECT_TRUE
  // because ASSERT_TRUE cannot be used in a function that returns a value.
  Bytes Saved() {
    saver.host.SnapshotPaths.push_back(u"C:\\Scans\\Result");
    EXPECT_TRUE(SaveSnapshot(saver.ctx));
    return saver.files.Files.at(u"C:\\Scans\\Result.vbrx");
  }
  // The path is given in quotes while the file is stored without them, so a load succeeds only if
  // the quotes are stripped.
  bool Load(const Bytes& bytes) {
    loader.files.Files[u"C:\\Scans\\Result.vbrx"] = bytes;
    return LoadScanSnapshot(loader.ctx, u"\"C:\\Scans\\Result.vbrx\"", loader.files, filters);
  }
  bool NoResults() {
    const engine::ResultStore& r = loader.ctx.Results;
    return r.FatFolders.empty() && r.FatFiles.empty() && r.TreeFolders.empty() && r.CarvedFiles.empty();
  }
  snapshottest::SnapshotTestContext saver;
  snapshottest::SnapshotTestContext loader;
  engine::FileFilterTable filters;
};

TEST_F(SnapshotLoadingTest, QuickScanFatComesBackRenumbered) {
  ASSERT_TRUE(Load(Saved()));
  const engine::EngineContext& c = loader.ctx;
  ASSERT_EQ(c.Results.FatFolders.size(), 1u);
  EXPECT_EQ(c.Results.FatFolders[0].Name, u"Photo");
  EXPECT_EQ(c.Results.FatFolders[0].Deleted, 1u);
  ASSERT_EQ(c.Results.FatFiles.size(), 2u);
  EXPECT_EQ(c.Results.FatFiles[1].Name, u"b.txt");
  // Indexes count from 0 in list order, so the second file has 1.
  EXPECT_EQ(c.Results.FatFiles[1].FileIndex, 1u);
  EXPECT_EQ(c.Results.FolderCount, 1);
  EXPECT_EQ(c.Results.FileCount, 2);
  EXPECT_EQ(c.RecoveryMode, engine::kModeQuickScan);
  EXPECT_EQ(c.SourceSelection.SectorCount, 1000u);
  EXPECT_EQ(c.ActiveVolume.ClusterBase, 216u);
  EXPECT_EQ(c.SourceDevice.SourceKind, engine::kSourceLogicalDrive);
  EXPECT_NE(c.SourceDevice.VolumeHandle, nullptr);
  EXPECT_EQ(loader.host.CallsStartingWith("ResultTree.AddFatFolders").size(), 1u);
  EXPECT_EQ(loader.host.CallsStartingWith("ShowWizardPage 4").size(), 1u);
  EXPECT_EQ(loader.host.CallsStartingWith("ProgressDialog.End").size(), 1u);
  EXPECT_TRUE(loader.host.CallsStartingWith("Message").empty());
}

TEST_F(SnapshotLoadingTest, AnotherVolumeIsAMismatchAndKeepsTheEarlierSource) {
  // With 16 sectors per cluster the cluster base comes out as 200, not the 216 in the snapshot.
  UseDriveD(loader, 16);
  EXPECT_FALSE(Load(Saved()));
  EXPECT_EQ(loader.host.CallsStartingWith("Message 2 Mismatch between the source file and the load recovery snapshot")
                .size(),
            1u);
  EXPECT_TRUE(NoResults());
  // 100 and 6 are the loader's own values from the fixture; the snapshot holds 200 and 1000.
  EXPECT_EQ(loader.ctx.SourceSelection.FileSystemCode, 100);
  EXPECT_EQ(loader.ctx.SourceSelection.SectorCount, 6u);
  EXPECT_TRUE(loader.host.CallsStartingWith("ShowWizardPage").empty());
}

struct BadFileCase {
  const char* Name;
  // Changes a complete, valid snapshot in place, so the damage is the one reason for the load to
  // fail.
  std::function<void(Bytes&)> Damage;
  const char* Message;
};

class SnapshotBadFileTest : public SnapshotLoadingTest, public testing::WithParamInterface<BadFileCase> {};

TEST_P(SnapshotBadFileTest, FailsWithItsMessageAndNoResults) {
  // Results of an earlier scan are gone whatever happens.
  engine::AddFatFolder(loader.ctx, engine::FatFolderEntry{u"Old", 3, 0, 0, 0, 0, 0});
  Bytes bytes = Saved();
  GetParam().Damage(bytes);
  EXPECT_FALSE(Load(bytes));
  EXPECT_EQ(loader.host.CallsStartingWith(std::string("Message 2 ") + GetParam().Message).size(), 1u);
  EXPECT_TRUE(NoResults());
  // The progress dialog has to be ended on the failure path too, and exactly once.
  EXPECT_EQ(loader.host.CallsStartingWith("ProgressDialog.End").size(), 1u);
  EXPECT_TRUE(loader.host.CallsStartingWith("ShowWizardPage").empty());
}

// Bytes 0 and 1 hold the marker and the tag starts at byte 2. 'R' marks a File Trace snapshot,
// which the scan loader must refuse although the marker itself is valid. The first message starts
// with a space, so two spaces follow the "2" in the recorded call; the text has to match exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotBadFileTest,
    testing::Values(
        BadFileCase{"Tag", [](Bytes& b) { b[2] = 'B'; }, " A file with an invalid version number was found. : "},
        BadFileCase{"Version", [](Bytes& b) { b[9] = '2'; },
                    "The file's version does not match the current version 1.0."},
        BadFileCase{"CutShort", [](Bytes& b) { b.resize(b.size() - 5); }, "Invalid File."},
        BadFileCase{"FileTraceKind", [](Bytes& b) { b[0] = 'R'; }, "Invalid File."},
        BadFileCase{"DriveNumber", [](Bytes& b) { b[b.size() - 4] = 12; }, "Invalid File."}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return info.param.Name; });

TEST_F(SnapshotLoadingTest, UnreadableFileIsReported) {
  EXPECT_FALSE(LoadScanSnapshot(loader.ctx, u"C:\\none.vbrx", loader.files, filters));
  EXPECT_EQ(loader.host.CallsStartingWith("Message 2 The file could not be opened.").size(), 1u);
}

// Self is its own parent, and RootAgain has cluster 0, the key of the root. Left alone, such links
// would send the tree build round in a cycle. Both are moved under "Lost Dir", RootAgain with a
// new key, and the "Lost Dir" folder itself is appended at the root: Photo, Self, RootAgain and
// Lost Dir make 4.
TEST_F(SnapshotLoadingTest, FoldersThatLoopEndUnderLostDir) {
  saver.AddFatFolder(u"Self", 20, 20);
  saver.AddFatFolder(u"RootAgain", 0, 7);
  ASSERT_TRUE(Load(Saved()));
  const engine::ResultStore& r = loader.ctx.Results;
  ASSERT_EQ(r.FatFolders.size(), 4u);
  EXPECT_EQ(r.FatFolders[1].ParentCluster, kLostDirKey);
  EXPECT_EQ(r.FatFolders[2].ParentCluster, kLostDirKey);
  EXPECT_NE(r.FatFolders[2].FirstCluster, 0u);
  EXPECT_EQ(r.FatFolders[3].Name, u"Lost Dir");
  EXPECT_EQ(r.FatFolders[3].ParentCluster, 0u);
}

// Each call takes the next queued path, so the calls must stay in this order: a good file, a
// missing one, and one whose marker 'Q' is none of the known ones. The mode starts as File Trace
// so that Quick Scan can only come from the file's marker.
TEST_F(SnapshotLoadingTest, ChoosingSetsTheModeFromTheMarker) {
  loader.files.Files[u"C:\\Scans\\Result.vbrx"] = Saved();
  loader.files.Files[u"C:\\Scans\\Junk.vbrx"] = {'Q', 0, 1};
  loader.host.SnapshotPaths = {u"C:\\Scans\\Result", u"C:\\Scans\\Gone", u"C:\\Scans\\Junk.vbrx"};
  loader.ctx.RecoveryMode = engine::kModeFileTrace;
  EXPECT_EQ(ChooseSnapshotToLoad(loader.ctx, loader.files), u"C:\\Scans\\Result.vbrx");
  EXPECT_EQ(loader.ctx.RecoveryMode, engine::kModeQuickScan);
  EXPECT_FALSE(ChooseSnapshotToLoad(loader.ctx, loader.files));
  EXPECT_EQ(loader.host.CallsStartingWith("Message 3 C:\\Scans\\Gone.vbrx does not exists.").size(), 1u);
  EXPECT_FALSE(ChooseSnapshotToLoad(loader.ctx, loader.files));
  EXPECT_EQ(loader.host.CallsStartingWith("Message 3 Invalid File.").size(), 1u);
}

TEST_F(SnapshotLoadingTest, FileTraceHitsAndTypesComeBack) {
  engine::EngineContext& s = saver.ctx;
  // The mode decides which kind of snapshot is written, so it must change from the fixture's Quick
  // Scan before Saved() runs.
  s.RecoveryMode = engine::kModeFileTrace;
  engine::AppendSelectedSignature(s, engine::SelectedSignature{u".jpg", u"JPEG Image", 3, "FFD8FF", 0});
  engine::AppendCarvedFile(s, engine::CarvedFile{u"1.jpg", u".jpg", u"JPEG Image", 4096, 1});
  loader.files.Files[u"C:\\Scans\\Result.vbrx"] = Saved();
  ASSERT_TRUE(LoadFileTraceSnapshot(loader.ctx, u"C:\\Scans\\Result.vbrx", loader.files));
  const engine::ResultStore& r = loader.ctx.Results;
  ASSERT_EQ(r.CarvedFiles.size(), 1u);
  EXPECT_EQ(r.CarvedFiles[0].StartSector, 4096u);
  EXPECT_EQ(r.SelectedSignatureCount, 1);
  // Counts the one carved hit, not the two FAT files the fixture put in the saver.
  EXPECT_EQ(r.FileCount, 1);
  EXPECT_EQ(loader.ctx.RecoveryMode, engine::kModeFileTrace);
  EXPECT_EQ(loader.host.CallsStartingWith("ResultTree.AddFileTypeFolders").size(), 1u);
  EXPECT_EQ(loader.host.CallsStartingWith("ShowWizardPage 4").size(), 1u);
}

}  // namespace
