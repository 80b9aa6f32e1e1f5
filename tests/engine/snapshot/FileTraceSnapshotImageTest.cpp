// Round trip of a real File Trace: a few types ticked, the free space of a FAT32
// image carved, and the "R" snapshot saved through the Save command loads back
// into the same selected signatures and hits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "EngineContext.h"
#include "ImageFileSource.h"
#include "PosixOutputFileSystem.h"
#include "SignatureTestSupport.h"
#include "SnapshotImageSupport.h"
#include "copyout/CarvedFileSaving.h"
#include "signatures/FileTrace.h"
#include "signatures/SignatureDatabase.h"
#include "signatures/SignatureSelection.h"
#include "snapshot/SnapshotFormat.h"
#include "snapshot/SnapshotSaving.h"

namespace {

namespace fs = std::filesystem;

// SaveSnapshot is given C:\Scans\Trace with no extension, and the tests look for the result under
// this name. If the save command stopped adding .vbrx, the lookups below would find nothing.
constexpr char16_t kTraceSavedPath[] = u"C:\\Scans\\Trace.vbrx";

// The image is built once for the suite, because the script is slow work compared with the tests.
// Both tests read it through an ImageDeviceOpener and write into their own MemoryFiles, so what
// one saves is not seen by the other.
class FileTraceSnapshotImageTest : public testing::Test {
 protected:
  // The image script adds a JPEG, a PNG and a GIF to the stage; a PDF joins them.
  static void SetUpTestSuite() {
    // The process id keeps test processes running at the same time out of each other's folder. A
    // folder left behind under a reused id is removed first, so stale stage files cannot get into
    // the image.
    folder_ = fs::temp_directory_path() / ("pelmo-trace-snapshot-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "stage");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file. The script therefore finds the whole PDF on the stage.
    std::ofstream(folder_ / "stage" / "report.pdf") << "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n";
    // The single quotes keep a path with spaces as one argument of the shell command.
    const std::string command = std::string("bash '") + PELMO_CARVING_IMAGE_SCRIPT + "' '" +
                                (folder_ / "stage").string() + "' '" + (folder_ / "carving.img").string() + "'";
    // A non-zero status means there is no usable image. The command is printed so that it can be
    // repeated by hand.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  // Static because SetUpTestSuite runs before a fixture object exists.
  static fs::path folder_;
};
fs::path FileTraceSnapshotImageTest::folder_;

TEST_F(FileTraceSnapshotImageTest, RoundTripGivesIdenticalSignaturesAndHits) {
  const fs::path imagePath = folder_ / "carving.img";
  signaturetests::FileTypesHost host;
  platform::ImageDeviceOpener opener;
  // The engine opens the drive by its device name, and this mapping makes it read the image file
  // instead.
  opener.Map(u"\\\\.\\D:", imagePath.string());
  engine::EngineContext ctx(host, opener);
  snapshottest::MemoryFiles files;
  ctx.Files = &files;
  ctx.ProgramFolder = platform::FromUtf8(PELMO_SIGNATURE_DATABASE_FOLDER);
  engine::ApplyDefaultRecoverySettings(ctx.RecoverySettings);
  ctx.RecoveryMode = engine::kModeFileTrace;

  engine::LoadSignatureDatabase(ctx);
  const std::vector<engine::FileTypeTreeItem> ticked = {{u".jpg", 2}, {u".png", 2}, {u".gif", 2}, {u".pdf", 2}};
  engine::AddCheckedSignatures(ctx, host.RecordsHeadFirst, ticked);
  ctx.SourceDevice.SourceKind = engine::kSourceLogicalDrive;
  snapshottest::UseDriveD(ctx);
  ctx.SourceSelection.FileSystemCode = engine::kFileSystemFat32;
  // The end sector is the last one included, hence the minus one: an image of 1,048,576 bytes has
  // 2048 sectors and ends at sector 2047.
  ctx.SourceSelection.EndSector = static_cast<uint32_t>(fs::file_size(imagePath) / 512 - 1);
  ctx.CarvedFileSizeMB = 3;  // the user's choice for this scan
  // The thread procedure is called directly, so the scan has finished when the call returns and
  // its results can be read without waiting.
  ASSERT_EQ(engine::FileTraceThreadProc(ctx), 1);

  // Both lists are taken before the save and the release, as the reference for what the load must
  // bring back.
  const auto signatures = snapshottest::SignatureList(ctx.Results);
  const auto hits = snapshottest::CarvedFileList(ctx.Results);
  std::set<std::u16string> hitTypes;
  for (const engine::CarvedFile& hit : ctx.Results.CarvedFiles) hitTypes.insert(hit.Extension);
  // Comparing whole sets demands at least one hit of each ticked type and none of another. Without
  // it, a scan that found nothing would pass the round trip with empty lists.
  ASSERT_EQ(hitTypes, (std::set<std::u16string>{u".jpg", u".png", u".gif", u".pdf"}));
  // A copy, because the load writes to ctx.ActiveVolume.
  const engine::VolumeParameters volume = ctx.ActiveVolume;

  host.SnapshotPaths.push_back(u"C:\\Scans\\Trace");
  ASSERT_TRUE(engine::snapshot::SaveSnapshot(ctx));
  // Indexing the map creates an empty entry for a path that was not written, so the check for
  // emptiness also catches a save under another name.
  const std::vector<uint8_t>& saved = files.Files[kTraceSavedPath];
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved[0], engine::snapshot::kMarkerFileTrace);
  // With both lists released before the load, the equal lists below can come only from the file.
  engine::ReleaseCarvedFileList(ctx);
  engine::ReleaseSelectedSignatureList(ctx);

  ASSERT_TRUE(engine::snapshot::LoadFileTraceSnapshot(ctx, kTraceSavedPath, files))
      << testing::PrintToString(host.CallsStartingWith("Message"));
  EXPECT_EQ(snapshottest::SignatureList(ctx.Results), signatures);
  EXPECT_EQ(snapshottest::CarvedFileList(ctx.Results), hits);
  // The counters are held apart from the lists, so they are compared on their own.
  EXPECT_EQ(ctx.Results.FileCount, static_cast<int32_t>(hits.size()));
  EXPECT_EQ(ctx.Results.SelectedSignatureCount, static_cast<int32_t>(signatures.size()));
  EXPECT_EQ(ctx.RecoveryMode, engine::kModeFileTrace);
  EXPECT_EQ(ctx.ActiveVolume.ClusterBase, volume.ClusterBase);
  EXPECT_EQ(ctx.ActiveVolume.SectorsPerCluster, volume.SectorsPerCluster);
}

// The hits of a loaded snapshot are saved as long as the scan's own save made
// them, in a program started afresh (whose hit size is the default); a snapshot
// of an earlier version (zeros where the size stands) still loads, and its hits
// take the size chosen now.
TEST_F(FileTraceSnapshotImageTest, HitsOfALoadedSnapshotAreSavedAtTheScansSize) {
  const fs::path imagePath = folder_ / "carving.img";
  signaturetests::FileTypesHost host;
  platform::ImageDeviceOpener opener;
  opener.Map(u"\\\\.\\D:", imagePath.string());
  engine::EngineContext ctx(host, opener);
  snapshottest::MemoryFiles files;
  ctx.Files = &files;
  ctx.ProgramFolder = platform::FromUtf8(PELMO_SIGNATURE_DATABASE_FOLDER);
  engine::ApplyDefaultRecoverySettings(ctx.RecoverySettings);
  ctx.RecoveryMode = engine::kModeFileTrace;
  engine::LoadSignatureDatabase(ctx);
  const std::vector<engine::FileTypeTreeItem> ticked = {{u".jpg", 2}};
  engine::AddCheckedSignatures(ctx, host.RecordsHeadFirst, ticked);
  ctx.SourceDevice.SourceKind = engine::kSourceLogicalDrive;
  snapshottest::UseDriveD(ctx);
  ctx.SourceSelection.FileSystemCode = engine::kFileSystemFat32;
  ctx.SourceSelection.EndSector = static_cast<uint32_t>(fs::file_size(imagePath) / 512 - 1);
  ctx.CarvedFileSizeMB = 3;
  ASSERT_EQ(engine::FileTraceThreadProc(ctx), 1);
  ASSERT_FALSE(ctx.Results.CarvedFiles.empty());
  // A copy, because the loads below replace the list that this element belongs to.
  const engine::CarvedFile hit = ctx.Results.CarvedFiles.front();
  // Saves the same hit into the given folder and returns a copy of the bytes. The sector and name
  // stay fixed, so a difference between two results comes from the context, such as the hit size
  // in force.
  const auto saveHit = [&](const std::u16string& folder) {
    engine::SaveSession session;
    engine::SaveCarvedFile(ctx, session, {folder, hit.RunningNumber, true, hit.StartSector, hit.DisplayName});
    return files.Files[folder + u"\\" + hit.DisplayName];
  };
  const std::vector<uint8_t> afterScan = saveHit(u"C:\\scan");
  // 3 MB is 3 * 1,048,576 = 3,145,728 bytes.
  ASSERT_EQ(afterScan.size(), 3u << 20);

  host.SnapshotPaths.push_back(u"C:\\Scans\\Trace");
  ASSERT_TRUE(engine::snapshot::SaveSnapshot(ctx));
  const std::vector<uint8_t> snapshot = files.Files[kTraceSavedPath];
  // Any value but 3 would do: the 3 expected after the load must then have come from the snapshot.
  ctx.CarvedFileSizeMB = 1;  // a program started afresh
  ASSERT_TRUE(engine::snapshot::LoadFileTraceSnapshot(ctx, kTraceSavedPath, files));
  EXPECT_EQ(ctx.CarvedFileSizeMB, 3);
  EXPECT_EQ(saveHit(u"C:\\loaded"), afterScan);

  // The earlier writer's file: the two bytes after each extension's terminator are zeros.
  std::vector<uint8_t> earlier = snapshot;
  // The UTF-16 text ".jpg" takes 8 bytes, its terminator 2, and the hit size 3 the last 2.
  // Including the size keeps the search off the signature record, where the extension is followed
  // by a type name value of at least 17.
  const std::vector<uint8_t> extension = {'.', 0, 'j', 0, 'p', 0, 'g', 0, 0, 0, 3, 0};
  size_t cleared = 0;
  for (auto at = earlier.begin(); (at = std::search(at, earlier.end(), extension.begin(), extension.end())) != earlier.end();
       ++at, ++cleared) {
    // Byte 10 is the low byte of the size; the high byte is already 0.
    at[10] = 0;
  }
  // One match per hit shows that the size is repeated in each hit record and that no other bytes
  // were changed.
  EXPECT_EQ(cleared, ctx.Results.CarvedFiles.size());
  files.Files[kTraceSavedPath] = earlier;
  // 2 differs from the scan's 3 and from the stored 0, so finding it after the load means the
  // context's own value was left alone.
  ctx.CarvedFileSizeMB = 2;
  ASSERT_TRUE(engine::snapshot::LoadFileTraceSnapshot(ctx, kTraceSavedPath, files));
  EXPECT_EQ(snapshottest::CarvedFileList(ctx.Results).size(), cleared);
  EXPECT_EQ(ctx.CarvedFileSizeMB, 2);
  EXPECT_EQ(saveHit(u"C:\\earlier").size(), 2u << 20);
}

}  // namespace
