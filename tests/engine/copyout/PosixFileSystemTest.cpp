// The POSIX output file system and input reader against a real folder: links are
// never followed nor taken for folders, renames never replace, a snapshot file is
// read whole or not at all.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "PosixInputFileReader.h"
#include "PosixOutputFileSystem.h"
#include "ProcessTempFolder.h"

namespace {

namespace fs = std::filesystem;

class PosixFileSystemTest : public testing::Test {
 protected:
  PosixFileSystemTest() : root(testsupport::FreshFolderInProcessTemp("posix-file-system")) {
    // Creates root as well. The links planted by the tests point into this folder, so anything
    // written through one would show up here.
    fs::create_directories(root / "outside");
    { std::ofstream(root / "outside" / "victim.txt") << "keep"; }
  }
  // Removes links themselves, not what they point to. A read-only file does not block this, since
  // deleting depends on the folder's permissions.
  ~PosixFileSystemTest() override { fs::remove_all(root); }
  std::u16string At(const std::string& name) { return platform::FromUtf8((root / name).string()); }
  // Gives an empty string when the file cannot be opened, so a missing file fails a comparison
  // with expected text.
  std::string Text(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root;
  platform::PosixOutputFileSystem files;
  platform::PosixInputFileReader reader;
};

TEST_F(PosixFileSystemTest, LinksAreNeverFollowed) {
  fs::create_symlink(root / "outside" / "victim.txt", root / "file-link");
  // The target does not exist, so a check that followed the link would report the name as free.
  fs::create_symlink(root / "outside" / "absent.txt", root / "dangling-link");
  fs::create_directory_symlink(root / "outside", root / "folder-link");
  for (const char* link : {"file-link", "dangling-link", "folder-link"}) {
    // The link itself occupies the name, even when it dangles or points to a folder.
    EXPECT_TRUE(files.FileExists(At(link))) << link;
    EXPECT_FALSE(files.FolderExists(At(link))) << link;
    EXPECT_EQ(files.CreateFileForWriting(At(link)), nullptr) << link;
    EXPECT_FALSE(files.CreateFolder(At(link))) << link;
  }
  // Opening through file-link with truncation would have emptied this file.
  EXPECT_EQ(Text(root / "outside" / "victim.txt"), "keep");
  // Creating through dangling-link would have made this file.
  EXPECT_FALSE(fs::exists(root / "outside" / "absent.txt"));
  EXPECT_TRUE(files.CreateFolder(At("real")));
  EXPECT_TRUE(files.CreateFolder(At("real")));  // an existing folder is fine
  EXPECT_TRUE(files.FolderExists(At("real")));
  // Only the call that made a folder says it did; a link is still no folder.
  bool madeNow = false;
  EXPECT_TRUE(files.CreateFolderReportingNew(At("new"), madeNow));
  EXPECT_TRUE(madeNow);
  EXPECT_TRUE(files.CreateFolderReportingNew(At("new"), madeNow));
  // The flag was still true from the call before, so this shows that the call clears it when the
  // folder already exists.
  EXPECT_FALSE(madeNow);
  EXPECT_FALSE(files.CreateFolderReportingNew(At("folder-link"), madeNow));
  EXPECT_FALSE(madeNow);
}

TEST_F(PosixFileSystemTest, RenamesNeverReplaceButRenameOverDoes) {
  for (const char* name : {"a", "b"}) {
    auto file = files.CreateFileForWriting(At(name));
    ASSERT_NE(file, nullptr);
    // Each file holds its own name as its single byte, so the contents later tell which file ended
    // up where.
    ASSERT_TRUE(file->Write(std::vector<uint8_t>{static_cast<uint8_t>(name[0])}));
    ASSERT_TRUE(file->Close());
  }
  // The target exists, so the rename must fail and leave both files as they were.
  EXPECT_FALSE(files.RenameFile(At("a"), At("b")));
  EXPECT_EQ(Text(root / "a"), "a");
  EXPECT_EQ(Text(root / "b"), "b");
  EXPECT_TRUE(files.RenameFile(At("a"), At("a.partial")));
  EXPECT_FALSE(fs::exists(root / "a"));
  EXPECT_TRUE(files.RenameFileOver(At("a.partial"), At("b")));
  // The byte "a" came along from a by way of a.partial and replaced the "b" that was here.
  EXPECT_EQ(Text(root / "b"), "a");
}

TEST_F(PosixFileSystemTest, TheInputReaderReadsWholeFilesOnly) {
  { std::ofstream(root / "snap.vbrx") << "ABCDEF"; }
  // The second argument is the largest size accepted, and it is inclusive: six bytes pass with a
  // limit of 6.
  EXPECT_EQ(reader.ReadWholeFile(At("snap.vbrx"), 6), (std::vector<uint8_t>{'A', 'B', 'C', 'D', 'E', 'F'}));
  // One byte over the limit gives no result at all, rather than the first five bytes.
  EXPECT_EQ(reader.ReadWholeFile(At("snap.vbrx"), 5), std::nullopt);
  EXPECT_EQ(reader.ReadWholeFile(At("missing.vbrx"), 100), std::nullopt);
  // This is the folder made by the fixture; it yields nothing, just like a missing file.
  EXPECT_EQ(reader.ReadWholeFile(At("outside"), 100), std::nullopt);
  // A snapshot the user may only read still loads.
  fs::permissions(root / "snap.vbrx", fs::perms::owner_read, fs::perm_options::replace);
  // Opening the file for writing as well would be refused to an ordinary user here, so the reader
  // has to ask for read access only.
  EXPECT_TRUE(reader.ReadWholeFile(At("snap.vbrx"), 100).has_value());
}

}  // namespace
