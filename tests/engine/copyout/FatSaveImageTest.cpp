#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "FatImageSession.h"
#include "copyout/PreviewCopy.h"
#include "copyout/SaveCheckedItems.h"
#include "Utf8Text.h"
#include "copyout/SaveSession.h"
#include "posix/PosixOutputFileSystem.h"
#include "ProcessTempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FatImageSession;

// Deleted files whose clusters a later write took: their bytes are gone.
bool ClustersWereReused(const std::string& path) { return path == "/Fragments/Gap/gap-B.bin"; }

using fixtures::ReadHostFile;


class FatSaveImageTest : public testing::TestWithParam<const char*> {};

// Ticks every folder and file of the root, saves, and compares every file with
// the bytes the image was made from.
TEST_P(FatSaveImageTest, EverythingRecoverableIsSavedByteIdentical) {
  const fixtures::FixtureImage image = fixtures::LoadFixture(GetParam());
  const uint16_t code = std::string(GetParam()).ends_with("fat32") ? engine::kFileSystemFat32 : engine::kFileSystemFat16;
  FatImageSession session(image.ImagePath, code);
  ASSERT_EQ(session.QuickScan(), 1);

  const fs::path target = testsupport::FreshFolderInProcessTemp(std::string("fat-save-") + GetParam());
  const engine::SaveTally tally = session.SaveRootInto(target);
  EXPECT_EQ(session.host.CallsStartingWith("Question").size(), 0u);

  uint64_t compared = 0;
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    if (entry.IsFolder || entry.Size == 0 || ClustersWereReused(entry.Path)) continue;
    if (image.Find(entry.Path) != &entry) continue;  // made again later
    // A deleted 8.3 name lost its first character: look for it with 'x'.
    fs::path saved = target / fs::path(entry.Path.substr(1));
    if (!fs::exists(saved)) {
      std::string name = saved.filename().string();
      name[0] = 'x';
      saved = saved.parent_path() / name;
    }
    ASSERT_TRUE(fs::exists(saved)) << entry.Path;
    EXPECT_EQ(ReadHostFile(saved), image.ReadOriginal(entry)) << entry.Path;
    ++compared;
  }
  EXPECT_GT(compared, 25u);
  EXPECT_GE(static_cast<uint64_t>(session.ctx.SaveControl.FilesProcessed.load()), compared);

  // gap-B's first cluster is fragmented-D's now: read from there it would be D's
  // bytes under B's name. It is named as overwritten and nothing is written for it.
  // The engine's paths part their names with backslashes; the POSIX target turns them into slashes.
  const std::u16string gapB = platform::FromUtf8(target.string()) + u"\\Fragments\\Gap\\gap-B.bin";
  EXPECT_FALSE(fs::exists(target / "Fragments" / "Gap" / "gap-B.bin"));
  EXPECT_TRUE(fs::is_empty(target / "Fragments" / "Gap"));
  EXPECT_EQ(tally.OverwrittenFiles, (std::vector<engine::NotedFile>{{gapB, engine::kFirstClusterTaken}}));
  EXPECT_FALSE(tally.AllSaved());
  EXPECT_NE(engine::SaveEndText(tally).find(u"1 file overwritten on the disk, not saved:\r\n    " + gapB +
                                            u" (its first cluster now belongs to another file)"),
            std::u16string::npos);
  // Every other file is whole, each counted once; a deleted file of more than
  // one cluster was read along a guessed layout (its bytes compared above) and
  // is named for the user to check, and so is a deleted one of one cluster
  // after the first cluster of a deleted file of more: where that one's later
  // clusters lay is lost, and they may have gone over it.
  EXPECT_EQ(tally.Saved + tally.LayoutGuessed + tally.Overwritten + tally.Skipped, tally.Ticked);
  const uint64_t clusterBytes = uint64_t{session.ctx.ActiveVolume.SectorsPerCluster} * 512;
  uint32_t firstOfLonger = UINT32_MAX;
  for (const engine::FatFileEntry& file : session.ctx.Results.FatFiles) {
    if (file.Deleted != 0 && file.Size > clusterBytes) firstOfLonger = std::min(firstOfLonger, file.FirstCluster);
  }
  uint64_t guessed = 0;
  uint64_t reached = 0;
  for (const engine::FatFileEntry& file : session.ctx.Results.FatFiles) {
    if (file.Deleted == 0 || file.Size == 0 || file.Name == u"gap-B.bin") continue;
    const bool oneCluster = file.Size <= clusterBytes;
    reached += oneCluster && file.FirstCluster > firstOfLonger ? 1 : 0;
    guessed += !oneCluster || file.FirstCluster > firstOfLonger ? 1 : 0;
  }
  EXPECT_GT(reached, 0u);
  EXPECT_EQ(tally.LayoutGuessed, guessed);
  EXPECT_GT(guessed, 3u);
  EXPECT_EQ(tally.Ticked, session.ctx.Results.FatFiles.size());
  fs::remove_all(target);
}

// The preview's copy of a deleted file whose first cluster another file took: there
// is no copy to show (it would be the other file's bytes), nothing is written, and
// the preview is told why in the save's own words.
TEST_P(FatSaveImageTest, APreviewOfAnOverwrittenFileHasNoCopyAndSaysWhy) {
  const fixtures::FixtureImage image = fixtures::LoadFixture(GetParam());
  const uint16_t code = std::string(GetParam()).ends_with("fat32") ? engine::kFileSystemFat32 : engine::kFileSystemFat16;
  FatImageSession session(image.ImagePath, code);
  ASSERT_EQ(session.QuickScan(), 1);
  const auto gapB = std::find_if(session.ctx.Results.FatFiles.begin(), session.ctx.Results.FatFiles.end(),
                                 [](const engine::FatFileEntry& file) { return file.Name == u"gap-B.bin"; });
  ASSERT_NE(gapB, session.ctx.Results.FatFiles.end());
  const fs::path target = testsupport::FreshFolderInProcessTemp(std::string("fat-preview-") + GetParam());
  platform::PosixOutputFileSystem files;
  session.ctx.Files = &files;
  engine::FatFileSaveRequest request = engine::FatSaveRequestFor(*gapB, platform::FromUtf8(target.string()));
  request.Name = u"tmp1.bin";
  std::u16string why;
  EXPECT_FALSE(engine::WriteFatPreviewCopy(session.ctx, request, &why));
  EXPECT_EQ(why, engine::kFirstClusterTaken);
  EXPECT_TRUE(fs::is_empty(target));
  session.ctx.Files = nullptr;
  fs::remove_all(target);
}

// The preview copies of a page's files go through one session, kept from copy to
// copy: each is judged by itself, as in a session of its own (an overwritten file
// among them has no copy and says why, the files after it are copied whole), and
// writes the same bytes.
TEST_P(FatSaveImageTest, PreviewCopiesInOneKeptSessionAreEachAsInASessionOfTheirOwn) {
  const fixtures::FixtureImage image = fixtures::LoadFixture(GetParam());
  const uint16_t code = std::string(GetParam()).ends_with("fat32") ? engine::kFileSystemFat32 : engine::kFileSystemFat16;
  FatImageSession session(image.ImagePath, code);
  ASSERT_EQ(session.QuickScan(), 1);
  const fs::path kept = testsupport::FreshFolderInProcessTemp(std::string("fat-kept-") + GetParam());
  const fs::path own = testsupport::FreshFolderInProcessTemp(std::string("fat-own-") + GetParam());
  platform::PosixOutputFileSystem files;
  session.ctx.Files = &files;
  engine::SaveSession copies;
  int copied = 0, refused = 0;
  for (const engine::FatFileEntry& file : session.ctx.Results.FatFiles) {
    const std::u16string name = u"copy" + platform::FromUtf8(std::to_string(copied + refused)) + u".bin";
    engine::FatFileSaveRequest inKept = engine::FatSaveRequestFor(file, platform::FromUtf8(kept.string()));
    engine::FatFileSaveRequest inOwn = engine::FatSaveRequestFor(file, platform::FromUtf8(own.string()));
    inKept.Name = inOwn.Name = name;
    std::u16string whyKept, whyOwn;
    const bool shownKept = engine::WriteFatPreviewCopy(session.ctx, copies, inKept, &whyKept);
    const bool shownOwn = engine::WriteFatPreviewCopy(session.ctx, inOwn, &whyOwn);
    EXPECT_EQ(shownKept, shownOwn) << engine::Utf16ToUtf8(file.Name);
    EXPECT_EQ(whyKept, whyOwn) << engine::Utf16ToUtf8(file.Name);
    const std::string narrow = engine::Utf16ToUtf8(name);
    if (shownOwn) EXPECT_EQ(ReadHostFile((kept / narrow).string()), ReadHostFile((own / narrow).string()));
    (shownOwn ? copied : refused) += 1;
  }
  EXPECT_GT(copied, 3);
  EXPECT_GE(refused, 1);  // gap-B.bin, whose first cluster another file took
  session.ctx.Files = nullptr;
  fs::remove_all(kept);
  fs::remove_all(own);
}

INSTANTIATE_TEST_SUITE_P(Images, FatSaveImageTest, testing::Values("standard-fat16", "standard-fat32"));

}  // namespace
