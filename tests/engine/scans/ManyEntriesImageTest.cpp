/*
 * Scans a FAT16 and a FAT32 image whose one folder holds 2,000 files, then saves that folder and
 * compares the results byte for byte. The scan fills the session's results, the listing is checked
 * against The Sleuth Kit, and the save then works from those same results, so the scan has to
 * succeed first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FatImageSession.h"
#include "copyout/SaveCheckedItems.h"
#include "posix/PosixOutputFileSystem.h"
#include "ProcessTempFolder.h"

// Defined in QuickScanImageTest.cpp, so both files must be linked into the same test program.
void ExpectListingEqualsSleuthKit(testsupport::FatImageSession& session, const std::string& oracleImagePath);

namespace {

namespace fs = std::filesystem;
using fixtures::ReadHostFile;

class ManyEntriesImageTest : public testing::TestWithParam<const char*> {};

// The folder of 2,000 files spans more than 100 clusters: it is read to its end,
// live and deleted entries alike, and every file comes back whole.
TEST_P(ManyEntriesImageTest, LongFolderIsListedAndSavedWhole) {
  const std::string kind = GetParam();
  const fs::path dir = PELMO_MANY_ENTRIES_DIR;
  const std::string imagePath = (dir / ("many-entries-" + kind + ".img")).string();
  const fs::path originals = dir / ("many-entries-" + kind + ".files");
  testsupport::FatImageSession session(imagePath, kind == "fat32" ? engine::kFileSystemFat32 : engine::kFileSystemFat16);
  ASSERT_EQ(session.QuickScan(), 1);
  ExpectListingEqualsSleuthKit(session, imagePath);

  engine::FatFolderEntry* folder = session.ctx.Results.FindFatFolder(session.ctx.Results.FatFoldersIn(0).at(0)->FirstCluster);
  ASSERT_EQ(folder->Name, u"Many Entries");
  EXPECT_EQ(session.ctx.Results.FatFilesIn(folder->FirstCluster).size(), 2000u);
  // The save finds the folder by its tree item: 5 is an arbitrary number, but it must equal the
  // one in TickedFolders below.
  session.ctx.Results.SetTreeItem(*folder, 5);

  const fs::path target = testsupport::FreshFolderInProcessTemp("many-entries-save-" + kind);
  platform::PosixOutputFileSystem files;
  session.ctx.Files = &files;
  session.ctx.SaveControl.TargetFolder = platform::FromUtf8(target.string());
  engine::SaveSelection selection;
  selection.TickedFolders = {5};
  engine::SaveCheckedItems(session.ctx, selection);
  EXPECT_EQ(session.ctx.SaveControl.FilesProcessed.load(), 2000);
  // Walking the originals catches a file that was not saved; a failed ASSERT returns before
  // remove_all and leaves the target folder on disk.
  for (const auto& original : fs::directory_iterator(originals / "Many Entries")) {
    const fs::path saved = target / "Many Entries" / original.path().filename();
    ASSERT_TRUE(fs::exists(saved)) << saved;
    EXPECT_EQ(ReadHostFile(saved), ReadHostFile(original.path())) << saved;
  }
  fs::remove_all(target);
}

INSTANTIATE_TEST_SUITE_P(Images, ManyEntriesImageTest, testing::Values("fat16", "fat32"));

}  // namespace
