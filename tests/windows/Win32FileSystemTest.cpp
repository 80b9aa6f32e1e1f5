// The Win32 output file system and input file reader against the real calls
// (under Wine): what succeeds, what fails and leaves things as they were, and a
// save whose names clash with what the target already holds.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "RecordingHost.h"
#include "FaultySectorSource.h"
#include "EngineContext.h"
#include "Win32InputFileReader.h"
#include "Win32OutputFileSystem.h"
#include "copyout/NameFolding.h"
#include "copyout/SaveSession.h"

namespace {

std::u16string TempRoot(const char16_t* name) {
  platform::Win32OutputFileSystem files;
  std::u16string root = files.TempFolder() + name;
  // A fresh folder per run: what an earlier run left is removed file by file.
  for (const std::u16string& file : files.FilesInFolder(root)) files.RemoveFile(root + u"\\" + file);
  files.CreateFolder(root);
  return root;
}

bool WriteWhole(platform::Win32OutputFileSystem& files, const std::u16string& path, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<engine::OutputFile> file = files.CreateFileForWriting(path);
  return file && file->Write(bytes) && file->Close();
}

TEST(Win32FileSystemTest, FilesAndFoldersAreMadeRenamedAndReplacedOrLeftAlone) {
  platform::Win32OutputFileSystem files;
  platform::Win32InputFileReader reader;
  const std::u16string root = TempRoot(u"pelmo-w32fs");
  const std::u16string a = root + u"\\a.bin";
  const std::u16string b = root + u"\\b.bin";

  EXPECT_EQ(files.CreateFileForWriting(root + u"\\missing\\x.bin"), nullptr);
  ASSERT_TRUE(WriteWhole(files, a, {1, 2, 3}));
  ASSERT_TRUE(WriteWhole(files, b, {4, 5}));
  EXPECT_TRUE(files.FileExists(a));
  EXPECT_FALSE(files.FolderExists(a));
  EXPECT_TRUE(files.FolderExists(root));
  EXPECT_FALSE(files.CreateFolder(a)) << "a file is in the way";

  EXPECT_FALSE(files.RenameFile(a, b)) << "a rename never replaces";
  EXPECT_EQ(reader.ReadWholeFile(a, 100), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(reader.ReadWholeFile(b, 100), (std::vector<uint8_t>{4, 5}));
  EXPECT_TRUE(files.RenameFile(a, root + u"\\a.bin.partial"));
  EXPECT_FALSE(files.FileExists(a));

  EXPECT_TRUE(files.RenameFileOver(root + u"\\a.bin.partial", b));
  EXPECT_EQ(reader.ReadWholeFile(b, 100), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(files.RenameFileOver(root + u"\\gone.bin", b));
  EXPECT_EQ(reader.ReadWholeFile(b, 100), (std::vector<uint8_t>{1, 2, 3}));

  // The input reader: whole files only, never beyond the limit, nothing when missing.
  EXPECT_EQ(reader.ReadWholeFile(b, 2), std::nullopt);
  EXPECT_EQ(reader.ReadWholeFile(root + u"\\gone.bin", 100), std::nullopt);
  EXPECT_EQ(reader.ReadWholeFile(root, 100), std::nullopt) << "a folder is no file";
  ASSERT_TRUE(WriteWhole(files, a, {}));
  EXPECT_EQ(reader.ReadWholeFile(a, 100), std::vector<uint8_t>{});

  // A closed file takes no more writes.
  std::unique_ptr<engine::OutputFile> file = files.CreateFileForWriting(a);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Close());
  EXPECT_FALSE(file->Write(std::vector<uint8_t>{1}));
  EXPECT_FALSE(file->Close());
}

// A save names a file by a rename once its times are set and it is closed: each
// rename keeps those times, and one to a name vouched free never replaces a
// file that is there all the same.
TEST(Win32FileSystemTest, RenamesKeepTheTimesAndOnlyTheOverwritingOneReplaces) {
  platform::Win32OutputFileSystem files;
  platform::Win32InputFileReader reader;
  const std::u16string root = TempRoot(u"pelmo-w32rename");
  const engine::OutputFileTimes times{0x01D5000011112222ull, 0x01D6000033334444ull, 0x01D7000055556666ull};
  const auto value = [](const FILETIME& time) { return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; };
  ASSERT_TRUE(WriteWhole(files, root + u"\\old.bin", {7}));
  using Rename = bool (platform::Win32OutputFileSystem::*)(const std::u16string&, const std::u16string&);
  const std::pair<Rename, std::u16string> renames[] = {{&platform::Win32OutputFileSystem::RenameFile, u"plain.bin"},
                                                       {&platform::Win32OutputFileSystem::RenameFileToFreeName, u"free.bin"},
                                                       {&platform::Win32OutputFileSystem::RenameFileOver, u"old.bin"}};
  for (const auto& [rename, name] : renames) {
    const std::u16string partial = root + u"\\" + name + u".partial";
    std::unique_ptr<engine::OutputFile> file = files.CreateFileForWriting(partial);
    ASSERT_TRUE(file && file->Write(std::vector<uint8_t>{1, 2}) && file->SetTimes(times) && file->Close());
    const std::u16string named = root + u"\\" + name;
    const std::string shown(name.begin(), name.end());
    ASSERT_TRUE((files.*rename)(partial, named)) << shown;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(reinterpret_cast<const wchar_t*>(named.c_str()), GetFileExInfoStandard, &data));
    EXPECT_EQ(value(data.ftLastWriteTime), *times.LastWrite) << shown;
    EXPECT_EQ(value(data.ftLastAccessTime), *times.LastAccess) << shown;
    EXPECT_EQ(reader.ReadWholeFile(named, 100), (std::vector<uint8_t>{1, 2})) << shown;
    EXPECT_FALSE(files.FileExists(partial));
  }
  ASSERT_TRUE(WriteWhole(files, root + u"\\x.partial", {3}));
  EXPECT_FALSE(files.RenameFileToFreeName(root + u"\\x.partial", root + u"\\plain.bin"));
  EXPECT_EQ(reader.ReadWholeFile(root + u"\\plain.bin", 100), (std::vector<uint8_t>{1, 2}));
}

// Only the call that made a folder says so; a folder that was there, or a file in
// the way, is not new.
TEST(Win32FileSystemTest, OnlyTheCallThatMadeAFolderReportsItNew) {
  platform::Win32OutputFileSystem files;
  const std::u16string root = TempRoot(u"pelmo-w32new");
  const std::u16string folder = root + u"\\made";
  files.RemoveFolder(folder);  // left by an earlier run
  bool madeNow = false;
  EXPECT_TRUE(files.CreateFolderReportingNew(folder, madeNow));
  EXPECT_TRUE(madeNow);
  EXPECT_TRUE(files.CreateFolderReportingNew(folder, madeNow));
  EXPECT_FALSE(madeNow);
  ASSERT_TRUE(WriteWhole(files, root + u"\\file.bin", {1}));
  EXPECT_FALSE(files.CreateFolderReportingNew(root + u"\\file.bin", madeNow));
  EXPECT_FALSE(madeNow);
}

TEST(Win32FileSystemTest, DiskExtentsAreAskedOfTheVolumeOrNothing) {
  platform::Win32OutputFileSystem files;
  // Wine keeps no disks behind its drives; Windows answers with the disk and the
  // volume's place on it. Either way a path that leads nowhere has no extents.
  for (const engine::DiskExtent& extent : files.DiskExtentsOf(files.TempFolder())) {
    EXPECT_GT(extent.Length, 0u);
  }
  EXPECT_TRUE(files.DiskExtentsOf(u"Q:\\no\\such\\drive").empty());
}

// A save whose target already holds a folder where a file goes, under the
// overwrite policy: the folder is never touched, the file gets its own name.
TEST(Win32FileSystemTest, AFolderInTheWayOfAFileIsNeverOverwritten) {
  platform::Win32OutputFileSystem files;
  const std::u16string root = TempRoot(u"pelmo-w32save");
  ASSERT_TRUE(files.CreateFolder(root + u"\\report.txt"));
  testsupport::RecordingHost host;
  testsupport::FakeDeviceOpener opener;
  engine::EngineContext ctx(host, opener);
  ctx.Files = &files;
  ctx.RecoverySettings.ExistingNamePolicy = 2;
  engine::SaveSession session;
  const auto target = engine::PrepareSaveTarget(ctx, session, root, u"REPORT.TXT", true, 0);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->Name, u"Copy (1 ) of REPORT.TXT");
  EXPECT_TRUE(files.FolderExists(root + u"\\report.txt"));
}

// Files a save makes in a folder of its own, by a name it knows is free, land
// whole under that name with their times, also down a path past MAX_PATH; a name
// already there is emptied, never doubled. In a folder the save did not make, a
// name that is there in another case is still found.
TEST(Win32FileSystemTest, AFreeNameIsMadeWholeAndACaseVariantElsewhereIsStillFound) {
  platform::Win32OutputFileSystem files;
  platform::Win32InputFileReader reader;
  const std::u16string root = TempRoot(u"pelmo-w32free");
  std::u16string folder = root + u"\\made";
  std::vector<std::u16string> levels{folder};
  for (char16_t letter = u'a'; folder.size() < 300; ++letter) {
    folder += u"\\level " + std::u16string(1, letter) + u" of a long path";
    levels.push_back(folder);
  }
  // What an earlier run left is removed; the folders stay.
  for (const std::u16string& level : levels) {
    ASSERT_TRUE(files.CreateFolder(level));
    for (const std::u16string& file : files.FilesInFolder(level)) files.RemoveFile(level + u"\\" + file);
  }
  for (const std::u16string& place : {root + u"\\made", folder}) {
    const engine::OutputFileTimes times{0x01D5000011112222ull, 0x01D6000033334444ull, 0x01D7000055556666ull};
    std::unique_ptr<engine::OutputFile> file = files.CreateFileWithFreeName(place + u"\\Report 1.txt");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write(std::vector<uint8_t>{1, 2, 3}) && file->SetTimes(times) && file->Close());
    EXPECT_EQ(files.FilesInFolder(place), std::vector<std::u16string>{u"Report 1.txt"});
    // The times before any read, which may move the access time.
    const std::u16string otherCase = platform::LongPathForm(place + u"\\report 1.txt");
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(otherCase.c_str()), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    FILETIME creation{}, access{}, write{};
    EXPECT_TRUE(GetFileTime(handle, &creation, &access, &write));
    CloseHandle(handle);
    const auto value = [](const FILETIME& time) { return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; };
    EXPECT_EQ(value(write), *times.LastWrite);
    EXPECT_EQ(value(access), *times.LastAccess);
    EXPECT_EQ(reader.ReadWholeFile(place + u"\\REPORT 1.TXT", 100), (std::vector<uint8_t>{1, 2, 3}));

    file = files.CreateFileWithFreeName(place + u"\\Report 1.txt");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write(std::vector<uint8_t>{9}) && file->Close());
    EXPECT_EQ(files.FilesInFolder(place), std::vector<std::u16string>{u"Report 1.txt"});
    EXPECT_EQ(reader.ReadWholeFile(place + u"\\Report 1.txt", 100), std::vector<uint8_t>{9});
  }

  testsupport::RecordingHost host;
  testsupport::FakeDeviceOpener opener;
  engine::EngineContext ctx(host, opener);
  ctx.Files = &files;
  ctx.RecoverySettings.ExistingNamePolicy = 1;
  engine::SaveSession session;
  const auto target = engine::PrepareSaveTarget(ctx, session, root + u"\\made", u"REPORT 1.TXT", true, 0);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->Name, u"Copy (1 ) of REPORT 1.TXT");
  engine::OutputFile* copy = engine::CreateSaveFile(ctx, session, *target);
  ASSERT_TRUE(copy && copy->Write(std::vector<uint8_t>{4}));
  ASSERT_EQ(engine::FinishSaveFile(ctx, session, *copy, engine::CopyResult::Complete, 0), engine::FileSaveOutcome::Saved);
  EXPECT_EQ(reader.ReadWholeFile(root + u"\\made\\Report 1.txt", 100), std::vector<uint8_t>{9});
  EXPECT_EQ(reader.ReadWholeFile(target->Path, 100), std::vector<uint8_t>{4});
}

// Two names this system takes for one (it upper-cases each unit by its table, as
// it looks names up) never fold apart: the save's "is this name free" is never
// less cautious than the target.
TEST(Win32FileSystemTest, NamesTheSystemTakesForOneFoldAlike) {
  using Upcase = WCHAR(WINAPI*)(WCHAR);
  const auto upcase = reinterpret_cast<Upcase>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar")));
  ASSERT_NE(upcase, nullptr);
  std::vector<unsigned> apart;
  for (unsigned c = 0; c <= 0xFFFF; ++c) {
    const auto unit = static_cast<char16_t>(c);
    if (engine::FoldedNameUnit(unit) != engine::FoldedNameUnit(static_cast<char16_t>(upcase(unit)))) {
      apart.push_back(c);
    }
  }
  EXPECT_TRUE(apart.empty()) << apart.size() << " units, the first " << (apart.empty() ? 0u : apart.front());
  EXPECT_EQ(upcase(0xFF41), 0xFF21);  // the table is a real one
}

}  // namespace
