// Saving from real images that the tests damage: sizes beyond the volume, sectors
// that cannot be read, writes that fail, Skip and Stop, names that clash once made
// safe and links planted in the target. Whatever happens, the tally names every
// file as it ended, the counts match what is on the target, and no file that is
// not whole keeps its name or counts as saved.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <deque>
#include <set>

#include "Fixtures.h"
#include "MemoryOutputFileSystem.h"
#include "RecordingHost.h"
#include "FaultySectorSource.h"
#include "SectorReader.h"
#include "copyout/CarvedFileSaving.h"
#include "copyout/FatFileSaving.h"
#include "copyout/PreviewCopy.h"
#include "fat/FatGeometry.h"
#include "copyout/SaveCheckedItems.h"
#include "copyout/SavePaths.h"
#include "ntfs/MftRecordReader.h"
#include "ntfs/NtfsCopyOut.h"
#include "ntfs/NtfsVolume.h"
#include "ntfs/RecordFields.h"
#include "posix/PosixOutputFileSystem.h"
#include "listing/ResultRows.h"
#include "results/ResultStore.h"
#include "scans/QuickScan.h"
#include "ProcessTempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ToUtf8;
using fixtures::ReadHostFile;

// Stands for the user: Skip or Stop when the save dialog shows a given file.
class UserAtSaveHost final : public testsupport::RecordingHost {
 public:
  std::atomic<int32_t>* SkipFlag = nullptr;
  std::atomic<int32_t>* StopFlag = nullptr;
  std::u16string SkipAt;
  std::u16string StopAt;
  std::function<void(int processed)> AtFile;  // whatever else the test does as each file begins
  void SaveReportFile(const std::u16string& folder, const std::u16string& name, int processed) override {
    RecordingHost::SaveReportFile(folder, name, processed);
    if (AtFile) AtFile(processed);
    if (name == SkipAt && SkipFlag != nullptr) *SkipFlag = 1;
    if (name == StopAt && StopFlag != nullptr) *StopFlag = 1;
  }
};

// A standard fixture image served as drive D: from memory, so that the test can
// change its bytes and make sectors unreadable, then Quick Scanned.
class DamagedImageSave : public testing::Test {
 protected:
  void Serve(const fixtures::FixtureImage& image, uint16_t code, const std::set<uint64_t>& badSectors = {}) {
    testsupport::FakeDeviceOpener::Device& device = opener.Devices[u"\\\\.\\D:"];
    if (device.Bytes.empty()) device.Bytes = ReadHostFile(image.ImagePath);
    device.BadSectors = badSectors;
    engine::ApplyDefaultRecoverySettings(ctx.RecoverySettings);
    ctx.RecoveryMode = engine::kModeQuickScan;
    ctx.SourceDevice.SourceKind = engine::kSourceLogicalDrive;
    ctx.LogicalDriveTable[0].RootPath = u"D:\\";
    const auto sectors = static_cast<uint32_t>(device.Bytes.size() / 512);
    ctx.LogicalDriveTable[0].SectorCount = sectors;
    ctx.SourceSelection = {code, 0, sectors, sectors - 1, 0};
    ctx.Files = &files;
    host.SkipFlag = &ctx.SaveControl.SkipRequested;
    host.StopFlag = &ctx.SaveControl.StopRequested;
  }
  std::vector<uint8_t>& Bytes() { return opener.Devices[u"\\\\.\\D:"].Bytes; }

  // The 32-byte short entry whose 11-byte name is `shortName` ("README  TXT").
  uint8_t* ShortEntry(const char* shortName) {
    std::vector<uint8_t>& bytes = Bytes();
    for (size_t at = 0; at + 32 <= bytes.size(); at += 32) {
      if (std::memcmp(bytes.data() + at, shortName, 11) == 0 && (bytes[at + 11] & 0x18) == 0) return bytes.data() + at;
    }
    return nullptr;
  }

  const engine::TreeFileNode* NtfsRootFile(const std::u16string& name, uint32_t folder = 5) {
    for (const engine::TreeFileNode* file : ctx.Results.TreeFilesIn(folder)) {
      if (file->Name == name) return file;
    }
    return nullptr;
  }
  const engine::FatFileEntry* FatRootFile(const std::u16string& name) {
    for (const engine::FatFileEntry* file : ctx.Results.FatFilesIn(0)) {
      if (file->Name == name) return file;
    }
    return nullptr;
  }

  // The first data sector of a file in the root (or an NTFS folder), from its
  // own runs or chain; 0 when not found.
  uint64_t FirstDataSector(const std::u16string& name, uint32_t ntfsFolder = 5) {
    if (ctx.ActiveVolume.FileSystemCode == engine::kFileSystemNtfs) {
      const engine::TreeFileNode* file = NtfsRootFile(name, ntfsFolder);
      engine::ntfs::RecordBuffer record{};
      engine::ntfs::MftRecordReader records;
      if (file == nullptr || records.Read(ctx, file->Id, record) != engine::ntfs::RecordRead::Ok) return 0;
      const engine::ntfs::NtfsGeometry geometry = engine::ntfs::GeometryOf(ctx.ActiveVolume);
      const engine::ntfs::DataStream stream = engine::ntfs::CollectDataStream(ctx, geometry, record, file->Id, records);
      if (stream.Runs.empty()) return 0;
      return geometry.VolumeStart + stream.Runs[0].FirstCluster * geometry.SectorsPerCluster;
    }
    const engine::FatFileEntry* file = FatRootFile(name);
    const std::optional<engine::FatLayout> layout = engine::CurrentFatLayout(ctx);
    return file != nullptr && layout ? engine::ClusterFirstSector(*layout, file->FirstCluster) : 0;
  }

  // Ticks every folder and file of the root and saves them the way the results page does.
  engine::SaveTally SaveRoot(uint32_t rootKey) {
    engine::SaveSelection selection;
    engine::TreeItem item = 1000;
    ctx.SaveControl.TargetFolder = target;
    if (ctx.ActiveVolume.FileSystemCode == engine::kFileSystemNtfs) {
      for (engine::TreeFolderNode& folder : ctx.Results.TreeFolders) {
        if (folder.ParentId != rootKey || folder.Id == rootKey) continue;
        ctx.Results.SetTreeItem(folder, ++item);
        selection.TickedFolders.push_back(item);
      }
      for (const engine::TreeFileNode* file : ctx.Results.TreeFilesIn(rootKey)) {
        selection.TickedFileIds.push_back(file->DataRecordSector);
      }
    } else {
      for (engine::FatFolderEntry& folder : ctx.Results.FatFolders) {
        if (folder.ParentCluster != rootKey) continue;
        ctx.Results.SetTreeItem(folder, ++item);
        selection.TickedFolders.push_back(item);
      }
      for (const engine::FatFileEntry* file : ctx.Results.FatFilesIn(rootKey)) {
        selection.TickedFileIds.push_back(file->FileIndex);
      }
    }
    return engine::SaveCheckedItems(ctx, selection);
  }

  // Every file on the target is one the tally names as saved, damaged or partial;
  // every file the save was given ended one way or was not reached.
  void ExpectTallyMatchesTarget(const engine::SaveTally& tally) {
    EXPECT_EQ(files.Files.size(), tally.Written());
    EXPECT_EQ(tally.Handled() + tally.NotReached(), tally.Ticked);
    for (const std::u16string& path : tally.DamagedFiles) EXPECT_EQ(files.Files.count(path), 1u) << ToUtf8(path);
    for (const std::u16string& path : tally.PartialFiles) EXPECT_EQ(files.Files.count(path), 1u) << ToUtf8(path);
    for (const std::u16string& path : tally.FailedFiles) EXPECT_EQ(files.Files.count(path), 0u) << ToUtf8(path);
  }

  std::u16string target = u"C:\\out";
  UserAtSaveHost host;
  testsupport::FakeDeviceOpener opener;
  engine::EngineContext ctx{host, opener};
  testsupport::MemoryOutputFileSystem files;
};

// Saved files carry the times their entry or record holds, as the manifest has
// them: FAT's in two-second steps with the access date as a day, NTFS's from
// $STANDARD_INFORMATION, whose times differ from the $FILE_NAME ones in the fixture.
void ExpectSavedTimesAsOnTheVolume(const fixtures::FixtureImage& image, const testsupport::MemoryOutputFileSystem& files,
                                   const std::u16string& target) {
  uint64_t compared = 0;
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    if (entry.IsFolder || entry.Deleted || image.Find(entry.Path) != &entry) continue;
    std::u16string path = target + platform::FromUtf8(entry.Path);
    std::replace(path.begin(), path.end(), u'/', u'\\');
    const auto saved = files.Files.find(path);
    if (saved == files.Files.end()) continue;
    ASSERT_NE(entry.Modified, 0u) << "the manifest holds no times: " << entry.Path;
    const engine::OutputFileTimes& times = saved->second.Times;
    EXPECT_EQ(times.Creation, std::optional<uint64_t>(entry.Created)) << entry.Path;
    EXPECT_EQ(times.LastWrite, std::optional<uint64_t>(entry.Modified)) << entry.Path;
    EXPECT_EQ(times.LastAccess, std::optional<uint64_t>(entry.Accessed)) << entry.Path;
    ++compared;
  }
  EXPECT_GT(compared, 20u);
}

TEST_F(DamagedImageSave, FatFilesGetTheTimesOfTheirEntries) {
  const fixtures::FixtureImage& image = fixtures::StandardImage(fixtures::ImageKind::Fat16);
  Serve(image, engine::kFileSystemFat16);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  SaveRoot(0);
  ExpectSavedTimesAsOnTheVolume(image, files, target);
}

// A record without a usable $STANDARD_INFORMATION gives its $FILE_NAME's times.
TEST_F(DamagedImageSave, NtfsFilesGetTheTimesOfTheirStandardInformation) {
  const fixtures::FixtureImage& image = fixtures::StandardImage(fixtures::ImageKind::Ntfs);
  Serve(image, engine::kFileSystemNtfs);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  const engine::TreeFileNode* victim = NtfsRootFile(u"lower.txt");
  ASSERT_NE(victim, nullptr);
  engine::ntfs::RecordBuffer record{};
  engine::ntfs::MftRecordReader records;
  ASSERT_EQ(records.Read(ctx, victim->Id, record), engine::ntfs::RecordRead::Ok);
  const std::optional<engine::ntfs::FileNameInfo> name = engine::ntfs::FindDisplayName(record);
  ASSERT_TRUE(name);
  // Its first attribute is $STANDARD_INFORMATION (type 0x10): give it a type nobody reads.
  uint8_t* stored = Bytes().data() + uint64_t{victim->DataRecordSector} * 512;
  const uint32_t first = stored[0x14] | stored[0x15] << 8;
  ASSERT_EQ(stored[first], 0x10);
  stored[first] = 0x11;
  engine::OpenLogicalVolume(ctx, u'D');  // serve the changed bytes

  SaveRoot(5);
  const engine::OutputFileTimes& lower = files.Files.at(target + u"\\lower.txt").Times;
  EXPECT_EQ(lower.Creation, std::optional<uint64_t>(name->CreationTime));
  EXPECT_EQ(lower.LastWrite, std::optional<uint64_t>(name->ModificationTime));
  EXPECT_EQ(lower.LastAccess, std::optional<uint64_t>(name->AccessTime));
  EXPECT_NE(name->ModificationTime, image.Find("/lower.txt")->Modified);
  files.Files.erase(target + u"\\lower.txt");
  ExpectSavedTimesAsOnTheVolume(image, files, target);
}

// The walk reads the MFT in windows; a window with a bad sector in it is read
// record by record, so the scan loses that sector's record only and counts the
// one sector.
TEST_F(DamagedImageSave, ABadSectorInTheMftCostsOnlyItsRecord) {
  Serve(fixtures::StandardImage(fixtures::ImageKind::Ntfs), engine::kFileSystemNtfs);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  const size_t filesListed = ctx.Results.TreeFiles.size();
  const engine::TreeFileNode* victim = NtfsRootFile(u"lower.txt");
  ASSERT_NE(victim, nullptr);
  opener.Devices[u"\\\\.\\D:"].BadSectors = {uint64_t{victim->DataRecordSector} + 1};
  engine::OpenLogicalVolume(ctx, u'D');
  const uint64_t unreadableBefore = ctx.ReadStats.UnreadableSectors.load();
  ctx.ScanControl.StopOrDone = 0;
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  EXPECT_EQ(ctx.ReadStats.UnreadableSectors.load() - unreadableBefore, 1u);
  EXPECT_GE(ctx.Results.TreeFiles.size() + 1, filesListed);
  EXPECT_NE(NtfsRootFile(u"one-mebibyte.bin"), nullptr);
}

// A directory entry that claims 4 GiB: a live file is read as far as its chain
// goes and a deleted one over free clusters only as far as the volume goes, both
// named as damaged; nothing near 4 GiB is written.
TEST_F(DamagedImageSave, FatSizeBeyondTheVolumeIsCutAtItsEnd) {
  const fixtures::FixtureImage& image = fixtures::StandardImage(fixtures::ImageKind::Fat16);
  Serve(image, engine::kFileSystemFat16);
  const uint32_t huge = 0xFFFFFFF0;
  uint8_t* live = ShortEntry("README  TXT");
  uint8_t* deleted = ShortEntry("\xE5" "ELROOT BIN");
  ASSERT_NE(live, nullptr);
  ASSERT_NE(deleted, nullptr);
  std::memcpy(live + 28, &huge, 4);
  std::memcpy(deleted + 28, &huge, 4);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);

  const engine::SaveTally tally = SaveRoot(0);
  const uint64_t volumeBytes = Bytes().size();
  EXPECT_EQ(tally.DamagedFiles, (std::vector<std::u16string>{u"C:\\out\\README.TXT", u"C:\\out\\xELROOT.BIN"}));
  for (const std::u16string& path : tally.DamagedFiles) {
    const std::vector<uint8_t>& saved = files.Files.at(path).Bytes;
    EXPECT_GT(saved.size(), 0u);
    EXPECT_LT(saved.size(), volumeBytes) << ToUtf8(path);
  }
  // What was there first is still the file's start.
  const std::vector<uint8_t> original = image.ReadOriginal(*image.Find("/README.TXT"));
  const std::vector<uint8_t>& readme = files.Files.at(u"C:\\out\\README.TXT").Bytes;
  EXPECT_TRUE(std::equal(original.begin(), original.end(), readme.begin()));
  EXPECT_EQ(readme.size(), 2048u) << "the one cluster of its chain";
  EXPECT_EQ(tally.Failed, 0u);
  EXPECT_EQ(tally.UnreadableSectors, 0u);
  ExpectTallyMatchesTarget(tally);
}

// The whole first FAT unreadable: every chain is read from the second copy, so
// every file is saved whole and no sector counts as unreadable.
TEST_F(DamagedImageSave, FatReadFromItsSecondCopyDamagesNothing) {
  const fixtures::FixtureImage& image = fixtures::StandardImage(fixtures::ImageKind::Fat16);
  Serve(image, engine::kFileSystemFat16);
  const std::vector<uint8_t>& boot = Bytes();
  const uint64_t fat1 = boot[14] | boot[15] << 8;
  const uint64_t sectorsPerFat = boot[22] | boot[23] << 8;
  std::set<uint64_t> bad;
  for (uint64_t i = 0; i < sectorsPerFat; ++i) bad.insert(fat1 + i);
  Serve(image, engine::kFileSystemFat16, bad);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  EXPECT_TRUE(host.CallsStartingWith("Message ").empty());

  const engine::SaveTally tally = SaveRoot(0);
  EXPECT_EQ(tally.Damaged, 0u);
  EXPECT_EQ(tally.UnreadableSectors, 0u);
  // Whole but for gap-B, whose first cluster the FAT (its second copy here) gives
  // to fragmented-D, and the deleted files of more than one cluster, read along
  // a guessed layout.
  EXPECT_EQ(tally.Saved + tally.LayoutGuessed + tally.Overwritten + tally.Skipped, tally.Ticked);
  EXPECT_EQ(tally.Overwritten, 1u);
  uint64_t compared = 0;
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    if (entry.IsFolder || entry.Deleted) continue;
    std::u16string path = u"C:\\out" + platform::FromUtf8(entry.Path);
    for (char16_t& c : path) c = c == u'/' ? u'\\' : c;
    const auto saved = files.Files.find(path);
    ASSERT_NE(saved, files.Files.end()) << entry.Path;
    EXPECT_EQ(saved->second.Bytes, image.ReadOriginal(entry)) << entry.Path;
    ++compared;
  }
  EXPECT_GT(compared, 20u);
}

// An MFT record whose first run points far beyond the volume: nothing is read
// from there (before, the zeros read past the end made a complete-looking file),
// and the file is named as damaged.
TEST_F(DamagedImageSave, NtfsRunBeyondTheVolumeIsNotRead) {
  Serve(fixtures::StandardImage(fixtures::ImageKind::Ntfs), engine::kFileSystemNtfs);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  const engine::TreeFileNode* victim = NtfsRootFile(u"big-300k.bin");
  ASSERT_NE(victim, nullptr);
  // The record as the file system sees it: the last two bytes of each sector are
  // kept in the update sequence array, and the sequence number stands there.
  uint8_t* stored = Bytes().data() + uint64_t{victim->DataRecordSector} * 512;
  const uint32_t usa = stored[4] | stored[5] << 8;
  std::vector<uint8_t> record(stored, stored + 1024);
  for (uint32_t k = 0; k < 2; ++k) std::memcpy(&record[510 + 512 * k], stored + usa + 2 + 2 * k, 2);
  // Its non-resident $DATA: the first run's cluster offset, made the largest it can be.
  uint32_t attribute = record[0x14] | record[0x15] << 8;
  while (attribute + 8 < 1024 && !(record[attribute] == 0x80 && record[attribute + 8] == 1)) {
    attribute += record[attribute + 4] | record[attribute + 5] << 8;
  }
  ASSERT_LT(attribute + 0x40, 1024u);
  const uint32_t runlist = attribute + (record[attribute + 0x20] | record[attribute + 0x21] << 8);
  const uint32_t lengthBytes = record[runlist] & 0x0F;
  const uint32_t offsetBytes = record[runlist] >> 4;
  ASSERT_GT(offsetBytes, 0u);
  std::fill_n(&record[runlist + 1 + lengthBytes], offsetBytes - 1, 0xFF);
  record[runlist + lengthBytes + offsetBytes] = 0x7F;
  for (uint32_t k = 0; k < 2; ++k) {
    std::memcpy(stored + usa + 2 + 2 * k, &record[510 + 512 * k], 2);
    std::memcpy(&record[510 + 512 * k], stored + usa, 2);
  }
  std::memcpy(stored, record.data(), 1024);
  engine::OpenLogicalVolume(ctx, u'D');  // serve the changed bytes

  engine::SaveSession session;
  EXPECT_FALSE(engine::SaveNtfsFile(ctx, session, engine::NtfsSaveRequestFor(*victim, target)));
  EXPECT_EQ(session.Tally.DamagedFiles, std::vector<std::u16string>{u"C:\\out\\big-300k.bin"});
  EXPECT_EQ(ctx.ReadStats.UnreadableSectors.load(), 0u) << "nothing was read past the end";
  EXPECT_LT(files.Files.at(u"C:\\out\\big-300k.bin").Bytes.size(), 307200u);
}

// The NTFS copy-out under everything that can go wrong at once.
TEST_F(DamagedImageSave, NtfsFailuresSkipAndBadSectorsAreCountedAsTheyHappened) {
  const fixtures::FixtureImage& image = fixtures::StandardImage(fixtures::ImageKind::Ntfs);
  Serve(image, engine::kFileSystemNtfs);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);

  // The first data sector of big-300k.bin, from its own runs.
  const engine::TreeFileNode* victim = NtfsRootFile(u"big-300k.bin");
  ASSERT_NE(victim, nullptr);
  engine::ntfs::RecordBuffer record{};
  engine::ntfs::MftRecordReader records;
  ASSERT_EQ(records.Read(ctx, victim->Id, record), engine::ntfs::RecordRead::Ok);
  const engine::ntfs::NtfsGeometry geometry = engine::ntfs::GeometryOf(ctx.ActiveVolume);
  const engine::ntfs::DataStream stream = engine::ntfs::CollectDataStream(ctx, geometry, record, victim->Id, records);
  ASSERT_FALSE(stream.Runs.empty());
  const uint64_t firstSector = geometry.VolumeStart + stream.Runs[0].FirstCluster * geometry.SectorsPerCluster;
  opener.Devices[u"\\\\.\\D:"].BadSectors = {firstSector + 9, firstSector + 10, firstSector + 11};
  engine::OpenLogicalVolume(ctx, u'D');  // the bad sectors come with the next open

  // Faults of the files meant for these names.
  files.Uncreatable = {u"C:\\out\\lower.txt"};
  files.Unwritable = {u"C:\\out\\one-mebibyte.bin"};
  host.SkipAt = u"Long File Name With Spaces.txt";
  host.QuestionAnswers = {true, true};  // go on after both failures
  const engine::SaveTally tally = SaveRoot(5);

  EXPECT_EQ(tally.DamagedFiles, std::vector<std::u16string>{u"C:\\out\\big-300k.bin"});
  EXPECT_EQ(tally.UnreadableSectors, 3u);
  EXPECT_EQ(tally.FailedFiles, (std::vector<std::u16string>{u"C:\\out\\lower.txt"}));
  EXPECT_EQ(tally.PartialFiles, (std::vector<std::u16string>{u"C:\\out\\Long File Name With Spaces.txt.partial",
                                                             u"C:\\out\\one-mebibyte.bin.partial"}));
  EXPECT_EQ(tally.Partial, 2u);  // skipped, and cut short by the failed write
  EXPECT_EQ(tally.Handled(), tally.Ticked);
  EXPECT_FALSE(files.FileExists(u"C:\\out\\Long File Name With Spaces.txt"));
  EXPECT_EQ(host.CallsStartingWith("Question").size(), 2u);
  ExpectTallyMatchesTarget(tally);

  // Every file counted as saved is whole; the damaged one holds zeros where it failed.
  uint64_t wholeFiles = 0;
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    if (entry.IsFolder || entry.Deleted || entry.Path.find('/', 1) != std::string::npos) continue;
    const std::u16string path = u"C:\\out\\" + platform::FromUtf8(entry.Path.substr(1));
    const auto saved = files.Files.find(path);
    if (saved == files.Files.end() || path == u"C:\\out\\big-300k.bin") continue;
    EXPECT_EQ(saved->second.Bytes, image.ReadOriginal(entry)) << entry.Path;
    ++wholeFiles;
  }
  EXPECT_GT(wholeFiles, 8u);
  std::vector<uint8_t> expected = image.ReadOriginal(*image.Find("/big-300k.bin"));
  std::fill_n(expected.begin() + 9 * 512, 3 * 512, 0);
  EXPECT_EQ(files.Files.at(u"C:\\out\\big-300k.bin").Bytes, expected);
  EXPECT_NE(engine::SaveEndText(tally).find(u"3 sectors could not be read."), std::u16string::npos);
}

// The preview's copy of a file with unreadable sectors, FAT and NTFS alike: it
// is written to its end with zeros where the sectors failed, and it is a copy to
// show (the user judges what a save would write); the save's report is not
// touched and nothing is asked.
TEST_F(DamagedImageSave, APreviewCopyWithUnreadableSectorsIsShownOnEveryFileSystem) {
  for (const auto kind : {fixtures::ImageKind::Fat16, fixtures::ImageKind::Fat32, fixtures::ImageKind::Ntfs}) {
    const bool ntfs = kind == fixtures::ImageKind::Ntfs;
    SCOPED_TRACE(ntfs ? "NTFS" : "FAT");
    const fixtures::FixtureImage& image = fixtures::StandardImage(kind);
    opener.Devices.clear();
    files.Files.clear();
    const uint16_t code = ntfs ? engine::kFileSystemNtfs
                               : (kind == fixtures::ImageKind::Fat16 ? engine::kFileSystemFat16 : engine::kFileSystemFat32);
    Serve(image, code);
    ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
    const size_t askedBefore = host.CallsStartingWith("Question").size();
    const engine::TreeFileNode* ntfsFile = ntfs ? NtfsRootFile(u"big-300k.bin") : nullptr;
    const engine::FatFileEntry* fatFile = ntfs ? nullptr : FatRootFile(u"big-300k.bin");
    const uint64_t firstSector = FirstDataSector(u"big-300k.bin");
    ASSERT_NE(firstSector, 0u);
    opener.Devices[u"\\\\.\\D:"].BadSectors = {firstSector + 1};
    engine::OpenLogicalVolume(ctx, u'D');  // the bad sector comes with the next open

    bool shown = false;
    if (ntfs) {
      engine::NtfsSaveRequest request = engine::NtfsSaveRequestFor(*ntfsFile, u"T:");
      request.FileName = u"tmp1.bin";
      shown = engine::WriteNtfsPreviewCopy(ctx, request);
    } else {
      engine::FatFileSaveRequest request = engine::FatSaveRequestFor(*fatFile, u"T:");
      request.Name = u"tmp1.bin";
      shown = engine::WriteFatPreviewCopy(ctx, request);
    }
    EXPECT_TRUE(shown);
    std::vector<uint8_t> expected = image.ReadOriginal(*image.Find("/big-300k.bin"));
    std::fill_n(expected.begin() + 512, 512, 0);
    ASSERT_EQ(files.Files.count(u"T:\\tmp1.bin"), 1u);
    EXPECT_EQ(files.Files.at(u"T:\\tmp1.bin").Bytes, expected);
    EXPECT_EQ(host.CallsStartingWith("Question").size(), askedBefore);
  }
}

// The image changed by another program while the save reads it: cut short (a
// file truncated under it, a card pulled out), reads past its new end come back
// short, as they do from a file; rewritten in place (its size and time of last
// write as they were), the image file tells it changed, and its new bytes are
// read. From the save's first file on, every file that then holds other bytes
// than a save of the whole image gives is named as not whole, never counted
// saved, on every file system.
TEST_F(DamagedImageSave, FilesReadAfterTheImageChangedAreNeverWhole) {
  struct Case {
    const char* Change;
    bool CutShort;
    const char16_t* Damage;  // what the report says of big-300k.bin
  };
  const Case cases[] = {{"cut short", true, engine::kDamagePastDriveEnd},
                        {"rewritten in place", false, engine::kDamageDriveChanged}};
  for (const Case& change : cases) {
    for (const auto kind : {fixtures::ImageKind::Fat16, fixtures::ImageKind::Fat32, fixtures::ImageKind::Ntfs}) {
      const bool ntfs = kind == fixtures::ImageKind::Ntfs;
      SCOPED_TRACE(std::string(change.Change) + (ntfs ? " NTFS" : kind == fixtures::ImageKind::Fat16 ? " FAT16" : " FAT32"));
      opener.Devices.clear();
      files.Files.clear();
      host.AtFile = nullptr;
      const uint16_t code = ntfs ? engine::kFileSystemNtfs
                                 : (kind == fixtures::ImageKind::Fat16 ? engine::kFileSystemFat16 : engine::kFileSystemFat32);
      Serve(fixtures::StandardImage(kind), code);
      ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
      const uint32_t root = ntfs ? 5 : 0;
      target = u"C:\\whole";
      SaveRoot(root);
      const auto reference = files.Files;

      // Cut a sector into big-300k.bin's data, or write over its first
      // sectors, as the save's first file begins.
      const uint64_t firstSector = FirstDataSector(u"big-300k.bin");
      ASSERT_GT(firstSector, 0u);
      testsupport::FakeDeviceOpener::Device& device = opener.Devices[u"\\\\.\\D:"];
      device.Later->SourceTells = true;
      device.Later->Pending[firstSector * 512] = std::vector<uint8_t>(4 * 512, 0xA5);
      host.AtFile = [&, cut = (firstSector + 1) * 512](int) {
        if (change.CutShort) {
          device.EndsAt->store(cut);
        } else {
          device.Later->WriteNow();
        }
      };
      target = u"C:\\cut";
      const engine::SaveTally tally = SaveRoot(root);
      host.AtFile = nullptr;
      target = u"C:\\out";

      std::set<std::u16string> notWhole(tally.DamagedFiles.begin(), tally.DamagedFiles.end());
      notWhole.insert(tally.GuessedFiles.begin(), tally.GuessedFiles.end());
      notWhole.insert(tally.PartialFiles.begin(), tally.PartialFiles.end());
      uint64_t differing = 0;
      for (const auto& [path, stored] : files.Files) {
        if (path.rfind(u"C:\\cut\\", 0) != 0) continue;
        const auto before = reference.find(u"C:\\whole\\" + path.substr(7));
        if (before != reference.end() && before->second.Bytes == stored.Bytes) continue;
        ++differing;
        EXPECT_EQ(notWhole.count(path), 1u) << ToUtf8(path) << " holds other bytes and is counted whole";
      }
      EXPECT_GT(differing, 0u);
      EXPECT_FALSE(tally.AllSaved());
      EXPECT_EQ(tally.Handled(), tally.Ticked);
      const auto named = std::find(tally.DamagedFiles.begin(), tally.DamagedFiles.end(), u"C:\\cut\\big-300k.bin");
      EXPECT_TRUE(named != tally.DamagedFiles.end() &&
                  tally.DamageNotes[named - tally.DamagedFiles.begin()].find(change.Damage) != std::u16string::npos);
    }
  }
}

// A drive still in use (the system drive) gives a deleted file's clusters to a
// new file while the save reads them. Read as a device, the drive cannot tell
// it changed, but its allocation read again can: FAT entries (both copies, as a
// file system writes them) and $Bitmap bits set as the save reads the file's
// first sector, and that sector's bytes the new file's. The file is named, "may
// hold another file's bytes" (a compressed one's unit no longer decodes, too);
// every other file ends as a save of the drive left alone ends, and so does
// every file where the allocation stays as it was: also a $Bitmap bit already
// set at the scan that no record stands behind (a deletion an unclean shutdown
// left half done), a hint. NTFS comes after FAT32, a larger volume, scanned in
// the same context.
TEST_F(DamagedImageSave, ADeletedFileWhoseClustersAreTakenDuringTheSaveIsNamed) {
  struct Case {
    const char* Name;
    fixtures::ImageKind Kind;
    const char* Fixture;  // instead of the standard image of the kind
    const char16_t* Folder;  // the victim's, below the root; none for the root
    const char16_t* Victim;
    // When the drive takes the file's first cluster.
    enum { AsTheSaveReadsIt, AfterTheScanBeforeTheSave, BeforeTheScan } Taken;
    const char16_t* Note;  // none: its bits set before the scan, and left so, are a hint
  };
  const Case cases[] = {
      {"FAT16", fixtures::ImageKind::Fat16, nullptr, nullptr, u"Deleted Root File.txt", Case::AsTheSaveReadsIt,
       u"may hold another file's bytes"},
      {"FAT32", fixtures::ImageKind::Fat32, nullptr, nullptr, u"Deleted Root File.txt", Case::AsTheSaveReadsIt,
       u"may hold another file's bytes"},
      {"NTFS", fixtures::ImageKind::Ntfs, nullptr, nullptr, u"Deleted Root File.txt", Case::AsTheSaveReadsIt,
       u"may hold another file's bytes"},
      {"NTFS compressed", fixtures::ImageKind::Ntfs, "ntfs-compressed", u"Compressed", u"deleted words.txt",
       Case::AsTheSaveReadsIt, u"compressed data damaged; may hold another file's bytes"},
      {"NTFS taken after the scan", fixtures::ImageKind::Ntfs, nullptr, nullptr, u"Deleted Root File.txt",
       Case::AfterTheScanBeforeTheSave, u"may hold another file's bytes"},
      // Past the clusters the first 64 KiB of $Bitmap answer for, which the save reads first.
      {"NTFS taken after the scan, in $Bitmap's second piece", fixtures::ImageKind::Ntfs, "ntfs-wide-bitmap",
       u"Beyond", u"Past The First Piece.bin", Case::AfterTheScanBeforeTheSave, u"may hold another file's bytes"},
      {"NTFS marked at the scan", fixtures::ImageKind::Ntfs, nullptr, nullptr, u"Deleted Root File.txt",
       Case::BeforeTheScan, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool ntfs = c.Kind == fixtures::ImageKind::Ntfs;
    opener.Devices.clear();
    files.Files.clear();
    const uint16_t code = ntfs ? engine::kFileSystemNtfs
                               : (c.Kind == fixtures::ImageKind::Fat16 ? engine::kFileSystemFat16 : engine::kFileSystemFat32);
    const fixtures::FixtureImage image =
        c.Fixture != nullptr ? fixtures::LoadFixture(c.Fixture) : fixtures::StandardImage(c.Kind);
    Serve(image, code);
    ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
    uint32_t root = ntfs ? 5 : 0;
    for (const engine::TreeFolderNode& folder : ctx.Results.TreeFolders) {
      if (c.Folder != nullptr && folder.ParentId == 5 && folder.Name == c.Folder) root = folder.Id;
    }
    ASSERT_EQ(root == 5 || root == 0, c.Folder == nullptr);
    const std::u16string victim = c.Victim;

    // The byte of $Bitmap that holds the bit of the file's first cluster, and the bit.
    const uint64_t firstSector = FirstDataSector(victim, root);
    ASSERT_GT(firstSector, 0u);
    uint64_t bitmapByte = 0;
    uint8_t bit = 0;
    if (ntfs) {
      const engine::ntfs::NtfsGeometry geometry = engine::ntfs::GeometryOf(ctx.ActiveVolume);
      const uint64_t cluster = (firstSector - geometry.VolumeStart) / geometry.SectorsPerCluster;
      engine::ntfs::RecordBuffer record{};
      engine::ntfs::MftRecordReader records;
      ASSERT_EQ(records.Read(ctx, engine::ntfs::kBitmapRecord, record), engine::ntfs::RecordRead::Ok);
      const engine::ntfs::DataStream bitmap =
          engine::ntfs::CollectDataStream(ctx, geometry, record, engine::ntfs::kBitmapRecord, records);
      ASSERT_FALSE(bitmap.Runs.empty());
      ASSERT_LT(cluster / 8, bitmap.Runs[0].Length * geometry.ClusterBytes());
      const uint64_t bitmapSector = geometry.VolumeStart + bitmap.Runs[0].FirstCluster * geometry.SectorsPerCluster;
      bitmapByte = bitmapSector * 512 + cluster / 8;
      bit = static_cast<uint8_t>(1 << (cluster % 8));
      ASSERT_EQ(Bytes()[bitmapByte] & bit, 0) << "the deleted file's cluster is free";
    }
    if (c.Taken == Case::BeforeTheScan) {
      Bytes()[bitmapByte] |= bit;
      engine::OpenLogicalVolume(ctx, u'D');  // serve the changed bytes
      ctx.ScanControl.StopOrDone = 0;
      ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
    }

    target = u"C:\\left";
    const engine::SaveTally left = SaveRoot(root);
    ASSERT_EQ(files.Files.count(u"C:\\left\\" + victim), 1u);
    ASSERT_EQ(std::count(left.DamagedFiles.begin(), left.DamagedFiles.end(), u"C:\\left\\" + victim), 0)
        << "a deleted file the drive leaves alone is saved as it was";
    if (c.Taken == Case::BeforeTheScan) {
      EXPECT_EQ(files.Files.at(u"C:\\left\\" + victim).Bytes, image.ReadOriginal(*image.Find("/" + ToUtf8(victim))));
      continue;
    }

    // Where the drive marks the file's first cluster in use.
    testsupport::LaterWrites& later = *opener.Devices[u"\\\\.\\D:"].Later;
    if (ntfs) {
      later.Pending[bitmapByte] = {static_cast<uint8_t>(Bytes()[bitmapByte] | bit)};
    } else {
      const std::optional<engine::FatLayout> layout = engine::CurrentFatLayout(ctx);
      ASSERT_TRUE(layout);
      const engine::FatFileEntry* file = FatRootFile(victim);
      ASSERT_NE(file, nullptr);
      const std::vector<uint8_t> endOfChain = layout->Is32 ? std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x0F}
                                                           : std::vector<uint8_t>{0xFF, 0xFF};
      for (const uint64_t fat : {layout->Fat1Start, layout->Fat2Start}) {
        later.Pending[fat * 512 + uint64_t{file->FirstCluster} * endOfChain.size()] = endOfChain;
      }
    }
    later.Pending[firstSector * 512] = std::vector<uint8_t>(512, 0x5A);
    if (c.Taken == Case::AfterTheScanBeforeTheSave) {
      // Scanned again, so that nothing the save weighs by was read before.
      ctx.ScanControl.StopOrDone = 0;
      ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
      later.WriteNow();
    } else {
      later.WhenSectorRead = firstSector;
    }
    target = u"C:\\taken";
    const engine::SaveTally tally = SaveRoot(root);
    target = u"C:\\out";

    EXPECT_EQ(later.Writes(), 1u) << "the file's first sector was read";
    const std::u16string taken = u"C:\\taken\\" + victim;
    ASSERT_EQ(files.Files.count(taken), 1u);
    EXPECT_NE(files.Files.at(taken).Bytes, files.Files.at(u"C:\\left\\" + victim).Bytes);
    const auto named = std::find(tally.DamagedFiles.begin(), tally.DamagedFiles.end(), taken);
    ASSERT_TRUE(named != tally.DamagedFiles.end()) << "the file is counted whole";
    EXPECT_EQ(tally.DamageNotes[named - tally.DamagedFiles.begin()], c.Note);
    EXPECT_EQ(tally.Saved + tally.LayoutGuessed + 1, left.Saved + left.LayoutGuessed);
    EXPECT_EQ(tally.Damaged, left.Damaged + 1);
    for (const auto& [path, stored] : files.Files) {
      if (path.rfind(u"C:\\taken\\", 0) != 0 || path == taken) continue;
      // $Bitmap itself changed before the save read it.
      if (c.Taken == Case::AfterTheScanBeforeTheSave && path == u"C:\\taken\\$Bitmap") continue;
      const auto before = files.Files.find(u"C:\\left\\" + path.substr(9));
      EXPECT_TRUE(before != files.Files.end() && before->second.Bytes == stored.Bytes) << ToUtf8(path);
    }
  }
}

// Folders nested deeper than the save re-creates (a damaged or hostile volume):
// the files down there are named as not saved, never dropped in silence.
TEST_F(DamagedImageSave, NtfsFilesBelowTheDeepestFolderAreNamed) {
  Serve(fixtures::StandardImage(fixtures::ImageKind::Ntfs), engine::kFileSystemNtfs);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  const engine::TreeFileNode* notes = NtfsRootFile(u"lower.txt");
  ASSERT_NE(notes, nullptr);
  engine::TreeFileNode deepFile = *notes;
  uint32_t parent = 5;
  for (uint32_t level = 0; level < 600; ++level) {
    engine::AddTreeFolderUnique(ctx, engine::TreeFolderNode{u"d", 900000 + level, parent, 0, 0, 0, 0});
    parent = 900000 + level;
  }
  deepFile.ParentId = parent;
  deepFile.Id = 999999;
  engine::AddTreeFile(ctx, deepFile);

  const engine::SaveTally tally = SaveRoot(5);
  ASSERT_FALSE(tally.FailedFiles.empty());
  const std::u16string& named = tally.FailedFiles.back();
  EXPECT_TRUE(named.ends_with(u"\\d\\d\\lower.txt")) << ToUtf8(named);
  EXPECT_EQ(std::count(named.begin(), named.end(), u'\\'), 600 + 2);
  EXPECT_EQ(files.Files.count(named), 0u);
  ExpectTallyMatchesTarget(tally);
}

TEST_F(DamagedImageSave, NtfsStopEndsTheSaveWithThePartialFileMarked) {
  Serve(fixtures::StandardImage(fixtures::ImageKind::Ntfs), engine::kFileSystemNtfs);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  host.StopAt = u"big-300k.bin";
  const engine::SaveTally tally = SaveRoot(5);
  EXPECT_EQ(tally.Partial, 1u);  // stopped once the dialog named it, before it was made
  EXPECT_FALSE(files.FileExists(u"C:\\out\\big-300k.bin"));
  // The end of the stopped save names the file it cut short, and the files it skipped.
  const std::u16string end = engine::StoppedSaveEndText(tally);
  EXPECT_TRUE(end.starts_with(u"The save was stopped.\r\n")) << ToUtf8(end);
  EXPECT_NE(end.find(u"1 file cut short by Stop or Skip or by a failed write, nothing of it kept with the ending "
                     u"\".partial\":\r\n"
                     u"    C:\\out\\big-300k.bin (stopped before it was written; nothing kept)"),
            std::u16string::npos)
      << ToUtf8(end);
  // Nothing of it is on the disk: it is never listed among the files kept.
  EXPECT_EQ(end.find(u"what was written kept"), std::u16string::npos) << ToUtf8(end);
  if (tally.Skipped != 0) {
    EXPECT_NE(end.find(u"files skipped (no data to save):\r\n    C:\\out\\$"), std::u16string::npos) << ToUtf8(end);
  }
  ExpectTallyMatchesTarget(tally);
  // Nothing after the stopped file was started; the metadata files without data
  // were named in the dialog and then skipped, gap-B named and found overwritten.
  EXPECT_EQ(static_cast<uint64_t>(ctx.SaveControl.FilesProcessed.load()),
            tally.Saved + tally.Damaged + tally.Overwritten + tally.Partial + tally.Failed + tally.Skipped);
  // The files ticked and never reached are counted, right after the first line.
  EXPECT_EQ(tally.Ticked, ctx.Results.TreeFiles.size());
  EXPECT_GT(tally.NotReached(), 0u);
  EXPECT_TRUE(end.starts_with(u"The save was stopped.\r\n" + engine::DecimalText(tally.NotReached()) + u" of the " +
                              engine::DecimalText(tally.Ticked) + u" ticked files were not reached.\r\n"))
      << ToUtf8(end);
}

// A target whose disk fills up mid-save, on the first byte and part-way: the
// save ends at the file it was writing and says once why; it asks nothing. What
// was saved stays, the file being written is kept as ".partial" only when part
// of it is there (no empty file is left), and the files after it are counted as
// not reached.
TEST_F(DamagedImageSave, AFullDiskEndsTheSaveOnce) {
  struct Case {
    const char* Name;
    uint64_t Space;
    uint64_t Partial;
  };
  for (const Case& test : {Case{"full from the start", 0, 0}, Case{"full part-way", 200 * 1024, 1}}) {
    SCOPED_TRACE(test.Name);
    files.Files.clear();
    files.Folders.clear();
    const size_t askedBefore = host.CallsStartingWith("Question").size();
    Serve(fixtures::StandardImage(fixtures::ImageKind::Fat16), engine::kFileSystemFat16);
    ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
    files.SpaceLeft = test.Space;
    host.QuestionAnswers = std::deque<bool>(64, true);  // a save that asked would go on
    const engine::SaveTally tally = SaveRoot(0);

    EXPECT_EQ(tally.CouldNotGoOn, engine::kTargetDiskFull);
    EXPECT_EQ(host.CallsStartingWith("Question").size(), askedBefore);
    EXPECT_EQ(tally.Partial, test.Partial);
    EXPECT_EQ(tally.Failed, 0u);
    EXPECT_GT(tally.NotReached(), 0u);
    for (const auto& [path, stored] : files.Files) {
      if (path.ends_with(u".partial")) EXPECT_FALSE(stored.Bytes.empty()) << ToUtf8(path);
    }
    ExpectTallyMatchesTarget(tally);
    const std::u16string end = engine::SaveEndText(tally);
    EXPECT_TRUE(end.starts_with(u"The save could not go on: the disk that holds the save folder is full.\r\n"))
        << ToUtf8(end);
    EXPECT_EQ(end.find(u"full", end.find(u"full") + 1), std::u16string::npos) << ToUtf8(end);
    EXPECT_EQ(end.find(u"could not be saved"), std::u16string::npos) << ToUtf8(end);
    ctx.SaveControl.StopRequested = 0;
  }
}

// A deleted file and a live file of one name saved into one folder, the deleted
// one first: the live file keeps its own name, the deleted one takes a new name,
// in a folder of the volume and among the ticked files alike.
TEST_F(DamagedImageSave, TheLiveFileKeepsItsNameBesideADeletedOne) {
  const fixtures::FixtureImage& image = fixtures::StandardImage(fixtures::ImageKind::Fat16);
  Serve(image, engine::kFileSystemFat16);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  const auto fileNamed = [&](uint32_t folder, const std::u16string& name) -> const engine::FatFileEntry* {
    for (const engine::FatFileEntry* file : ctx.Results.FatFilesIn(folder)) {
      if (file->Name == name) return file;
    }
    return nullptr;
  };
  uint32_t documents = 0;
  for (const engine::FatFolderEntry& folder : ctx.Results.FatFolders) {
    if (folder.Name == u"Documents" && folder.ParentCluster == 0) documents = folder.FirstCluster;
  }
  ASSERT_NE(documents, 0u);
  const engine::FatFileEntry* draft = fileNamed(documents, u"old draft.txt");
  const engine::FatFileEntry* deletedRoot = fileNamed(0, u"Deleted Root File.txt");
  const engine::FatFileEntry* readme = fileNamed(0, u"README.TXT");
  ASSERT_TRUE(draft != nullptr && deletedRoot != nullptr && readme != nullptr);
  ASSERT_TRUE(draft->Deleted == 1 && deletedRoot->Deleted == 1);
  const uint32_t deletedIndex = deletedRoot->FileIndex;
  // Live entries of the deleted files' names after them, as a directory lists a
  // name written again after its old entry (with README's data; one case or another).
  engine::FatFileEntry live = *readme;
  live.Name = u"Old Draft.TXT";
  live.ParentCluster = documents;
  engine::AddFatFile(ctx, live);
  ++ctx.Results.FileCount;
  live.Name = u"deleted root FILE.txt";
  live.ParentCluster = 0;
  const uint32_t liveIndex = engine::AddFatFile(ctx, live).FileIndex;
  ++ctx.Results.FileCount;
  const std::vector<uint8_t> readmeBytes = image.ReadOriginal(*image.Find("/README.TXT"));

  // The ticked Documents folder, and the ticked files of the root: the deleted one first.
  engine::SaveTally tally = SaveRoot(0);
  EXPECT_EQ(files.Files.at(u"C:\\out\\Documents\\Old Draft.TXT").Bytes, readmeBytes);
  EXPECT_EQ(files.Files.at(u"C:\\out\\Documents\\Copy (1 ) of old draft.txt").Bytes,
            image.ReadOriginal(*image.Find("/Documents/old draft.txt")));
  EXPECT_EQ(files.Files.at(u"C:\\out\\deleted root FILE.txt").Bytes, readmeBytes);
  EXPECT_EQ(files.Files.at(u"C:\\out\\Copy (1 ) of Deleted Root File.txt").Bytes,
            image.ReadOriginal(*image.Find("/Deleted Root File.txt")));
  EXPECT_NE(std::find(tally.RenamedFiles.begin(), tally.RenamedFiles.end(),
                      engine::NotedFile{u"C:\\out\\Copy (1 ) of Deleted Root File.txt", engine::kRenamedTakenByThisSave}),
            tally.RenamedFiles.end());
  ExpectTallyMatchesTarget(tally);

  // Only the two ticked, the deleted one first, into another folder.
  files.Files.clear();
  files.Folders.clear();
  ctx.SaveControl.TargetFolder = u"C:\\ticked";
  engine::SaveSelection selection;
  selection.TickedFileIds = {deletedIndex, liveIndex};
  tally = engine::SaveCheckedItems(ctx, selection);
  EXPECT_EQ(files.Files.at(u"C:\\ticked\\deleted root FILE.txt").Bytes, readmeBytes);
  EXPECT_TRUE(files.FileExists(u"C:\\ticked\\Copy (1 ) of Deleted Root File.txt"));
  // The deleted file, of three clusters, went along a guessed layout. The live
  // entry made here with README's data names README's chain too: two live
  // chains sharing clusters, both written, neither counted whole.
  EXPECT_EQ(tally.Saved, 0u);
  EXPECT_EQ(tally.DamagedFiles, std::vector<std::u16string>{u"C:\\ticked\\deleted root FILE.txt"});
  EXPECT_EQ(tally.DamageNotes, std::vector<std::u16string>{u"shares clusters with another file's chain; may hold its bytes"});
  EXPECT_EQ(tally.GuessedFiles, std::vector<std::u16string>{u"C:\\ticked\\Copy (1 ) of Deleted Root File.txt"});
}

// A target whose file system throws while a file is written (or memory that runs
// out): the save ends there, never the program. The file being written is kept as
// ".partial" and named, the files before it stay whole, and the end says why the
// save could not go on and how many ticked files it never came to.
TEST_F(DamagedImageSave, ATargetThatThrowsEndsTheSaveWithWhatItWrote) {
  const fixtures::FixtureImage& image = fixtures::StandardImage(fixtures::ImageKind::Fat16);
  Serve(image, engine::kFileSystemFat16);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  const struct {
    bool outOfMemory;
    const char16_t* why;
  } cases[] = {{false, u"an unexpected error (the target went away)"}, {true, u"there is not enough memory"}};
  for (const auto& c : cases) {
    files.Files.clear();
    files.Folders.clear();
    files.ThrowingPath = u"C:\\out\\big-300k.bin";
    files.ThrowOutOfMemory = c.outOfMemory;
    engine::SaveTally tally;
    ASSERT_NO_THROW(tally = SaveRoot(0));

    EXPECT_EQ(tally.CouldNotGoOn, c.why);
    EXPECT_EQ(tally.CutFiles, (std::vector<engine::NotedFile>{{u"C:\\out\\big-300k.bin.partial",
                                                                u"the save could not go on"}}));
    EXPECT_FALSE(files.FileExists(u"C:\\out\\big-300k.bin"));
    EXPECT_GT(tally.Saved, 5u);
    EXPECT_GT(tally.NotReached(), 0u);
    ExpectTallyMatchesTarget(tally);
    uint64_t compared = 0;
    for (const auto& [path, stored] : files.Files) {
      std::string onVolume = "/" + ToUtf8(path.substr(std::u16string(u"C:\\out\\").size()));
      std::replace(onVolume.begin(), onVolume.end(), '\\', '/');
      const fixtures::ManifestEntry* entry = image.Find(onVolume);
      if (entry == nullptr || entry->Deleted) continue;  // a deleted 8.3 name lost its first letter
      EXPECT_EQ(stored.Bytes, image.ReadOriginal(*entry)) << onVolume;
      ++compared;
    }
    EXPECT_GT(compared, 5u);
    const std::u16string end = engine::SaveEndText(tally);
    EXPECT_TRUE(end.starts_with(u"The save could not go on: " + std::u16string(c.why) + u".\r\n" +
                                engine::DecimalText(tally.NotReached()) + u" of the " +
                                engine::DecimalText(tally.Ticked) + u" ticked files were not reached.\r\n" +
                                engine::DecimalText(tally.Saved) + u" files saved whole.\r\n"))
        << ToUtf8(end);
  }
}

// File Trace hits have no size of their own: each is written at the chosen size
// (3 MB here) and reported so, never as whole, also when every sector was read.
TEST_F(DamagedImageSave, CarvedHitsAreSavedAtTheChosenSizeNeverWhole) {
  Serve(fixtures::StandardImage(fixtures::ImageKind::Fat16), engine::kFileSystemFat16);
  ASSERT_NE(engine::OpenLogicalVolume(ctx, u'D'), nullptr);
  ctx.RecoveryMode = engine::kModeFileTrace;
  ctx.CarvedFileSizeMB = 3;
  for (uint32_t n = 1; n <= 2; ++n) {
    engine::AppendCarvedFile(ctx, {engine::DecimalText(n) + u".pdf", u".pdf", u"PDF", 2048u * n, n});
  }
  engine::SaveSelection selection;
  selection.TickedFileIds = {1, 2};
  ctx.SaveControl.TargetFolder = target;
  const engine::SaveTally tally = engine::SaveCheckedItems(ctx, selection);

  EXPECT_EQ(tally.Saved, 0u);
  EXPECT_EQ(tally.ChosenSize, 2u);
  EXPECT_FALSE(tally.AllSaved());
  EXPECT_EQ(tally.ChosenSizeFiles, (std::vector<std::u16string>{u"C:\\out\\1.pdf", u"C:\\out\\2.pdf"}));
  EXPECT_EQ(files.Files.at(u"C:\\out\\2.pdf").Bytes.size(), 3u * 1024 * 1024);
  EXPECT_EQ(engine::SaveEndText(tally),
            u"0 files saved whole.\r\n2 files saved at the chosen size of 3 MB (longer files are cut, shorter ones "
            u"padded); please check them:\r\n    C:\\out\\1.pdf\r\n    C:\\out\\2.pdf");
  ExpectTallyMatchesTarget(tally);
}

// File Trace hits through the save road of the results page: one over a bad
// area, one whose write fails, one skipped, then Stop.
TEST_F(DamagedImageSave, CarvedHitsAreTalliedAndCutHitsMarked) {
  Serve(fixtures::StandardImage(fixtures::ImageKind::Fat16), engine::kFileSystemFat16, {2048 + 5});
  ASSERT_NE(engine::OpenLogicalVolume(ctx, u'D'), nullptr);
  ctx.RecoveryMode = engine::kModeFileTrace;
  ctx.CarvedFileSizeMB = 1;
  for (uint32_t n = 1; n <= 5; ++n) {
    engine::AppendCarvedFile(ctx, {engine::DecimalText(n) + u".jpg", u".jpg", u"JPEG", 2048u * n, n});
  }
  files.Unwritable = {u"C:\\out\\2.jpg"};
  host.QuestionAnswers = {true};
  host.SkipAt = u"3.jpg";
  host.StopAt = u"4.jpg";
  engine::SaveSelection selection;
  selection.TickedFileIds = {1, 2, 3, 4, 5};
  ctx.SaveControl.TargetFolder = target;
  const engine::SaveTally tally = engine::SaveCheckedItems(ctx, selection);

  EXPECT_EQ(tally.DamagedFiles, std::vector<std::u16string>{u"C:\\out\\1.jpg"});
  EXPECT_EQ(tally.UnreadableSectors, 1u);
  EXPECT_EQ(tally.Failed, 0u);
  EXPECT_EQ(tally.PartialFiles, (std::vector<std::u16string>{u"C:\\out\\2.jpg.partial", u"C:\\out\\3.jpg.partial",
                                                             u"C:\\out\\4.jpg.partial"}));
  EXPECT_EQ(tally.Partial, 3u);
  EXPECT_EQ(tally.Saved, 0u);
  EXPECT_FALSE(files.FileExists(u"C:\\out\\5.jpg"));
  EXPECT_EQ(files.Files.at(u"C:\\out\\1.jpg").Bytes.size(), 1024u * 1024u);
  ExpectTallyMatchesTarget(tally);

  // A preview copy whose write fails is not left looking whole either.
  ctx.SaveControl.StopRequested = 0;
  files.Unwritable = {u"T:\\ssss\\tmp1.jpg"};
  EXPECT_EQ(engine::SaveCarvedRange(ctx, u"T:\\ssss\\", u"tmp1.jpg", 2048), 0);
  EXPECT_FALSE(files.FileExists(u"T:\\ssss\\tmp1.jpg"));
  // Nor kept at all: the program deletes only the copies it shows.
  for (const auto& [path, stored] : files.Files) EXPECT_FALSE(path.starts_with(u"T:\\ssss\\")) << ToUtf8(path);
  EXPECT_EQ(engine::SaveCarvedRange(ctx, u"T:\\ssss\\", u"tmp2.jpg", 4096), 1);
  // A hit 100 sectors before the drive's end ends with the drive: nothing unreadable.
  const uint64_t before = ctx.ReadStats.UnreadableSectors.load();
  const uint32_t nearEnd = static_cast<uint32_t>(Bytes().size() / 512 - 100);
  EXPECT_EQ(engine::SaveCarvedRange(ctx, u"T:\\ssss\\", u"tmp3.jpg", nearEnd), 1);
  EXPECT_EQ(files.Files.at(u"T:\\ssss\\tmp3.jpg").Bytes.size(), 100u * 512u);
  EXPECT_EQ(ctx.ReadStats.UnreadableSectors.load(), before);
}

// "Overwrite" with a link planted at a file's name: the link is not written
// through; the file goes under a new name, and the end of the save says so.
TEST_F(DamagedImageSave, OverwriteWritesAroundAPlantedLink) {
  const fixtures::FixtureImage& image = fixtures::StandardImage(fixtures::ImageKind::Fat16);
  Serve(image, engine::kFileSystemFat16);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  ctx.RecoverySettings.ExistingNamePolicy = 2;
  const fs::path root = testsupport::FreshFolderInProcessTemp("save-overwrite-link");
  fs::create_directories(root / "out");
  { std::ofstream(root / "victim.txt") << "keep me"; }
  fs::create_symlink(root / "victim.txt", root / "out" / "lower.txt");
  platform::PosixOutputFileSystem posix;
  ctx.Files = &posix;
  target = platform::FromUtf8((root / "out").string());

  const engine::SaveTally tally = SaveRoot(0);
  EXPECT_EQ(tally.Failed, 0u);
  EXPECT_EQ(ReadHostFile(root / "victim.txt"), (std::vector<uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_EQ(ReadHostFile(root / "out" / "Copy (1 ) of lower.txt"), image.ReadOriginal(*image.Find("/lower.txt")));
  const std::u16string renamed = target + u"\\Copy (1 ) of lower.txt";
  EXPECT_EQ(tally.RenamedFiles, (std::vector<engine::NotedFile>{{renamed, engine::kRenamedAroundLink}}));
  EXPECT_NE(engine::SaveEndText(tally).find(u"1 written under a new name (" + std::u16string(engine::kRenamedAroundLink) +
                                            u"):\r\n    " + renamed),
            std::u16string::npos);
  fs::remove_all(root);
}

// Names that clash once made safe (a file CON beside a folder CON, a folder "..")
// all land in their own place, and links planted in the target lead nowhere.
TEST_F(DamagedImageSave, ClashingNamesAndPlantedLinksStayInsideTheTarget) {
  Serve(fixtures::StandardImage(fixtures::ImageKind::Fat16), engine::kFileSystemFat16);
  ASSERT_EQ(engine::QuickScanThreadProc(ctx, {}), 1);
  for (engine::FatFileEntry& file : ctx.Results.FatFiles) {
    if (file.Name == u"README.TXT") file.Name = u"CON";
  }
  for (engine::FatFolderEntry& folder : ctx.Results.FatFolders) {
    if (folder.Name == u"Documents") folder.Name = u"CON";
    if (folder.Name == u"Photos") folder.Name = u"..";
  }

  const fs::path root = testsupport::FreshFolderInProcessTemp("save-honesty-links");
  const fs::path out = root / "out";
  const fs::path outside = root / "outside";
  fs::create_directories(out);
  fs::create_directories(outside);
  { std::ofstream(outside / "victim.txt") << "keep me"; }
  fs::create_directory_symlink(outside, out / "_");           // where ".." would go
  fs::create_symlink(outside / "victim.txt", out / "lower.txt");
  fs::create_symlink(outside / "absent.txt", out / "Mixed.Txt");  // dangling: O_CREAT would make it
  platform::PosixOutputFileSystem posix;
  ctx.Files = &posix;
  target = platform::FromUtf8(out.string());

  const engine::SaveTally tally = SaveRoot(0);
  EXPECT_EQ(tally.Failed, 0u);
  EXPECT_EQ(tally.Damaged, 0u);
  EXPECT_EQ(ReadHostFile(outside / "victim.txt"), (std::vector<uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator{}), 1);
  EXPECT_TRUE(fs::is_regular_file(out / "_CON" / "notes.txt"));  // folders are saved first
  EXPECT_TRUE(fs::is_regular_file(out / "Copy (1 ) of _CON"));
  EXPECT_TRUE(fs::is_regular_file(out / "Copy (1 ) of _" / "Vacation" / "IMG_0001.JPG"));
  EXPECT_TRUE(fs::is_regular_file(out / "Copy (1 ) of lower.txt"));
  EXPECT_TRUE(fs::is_regular_file(out / "Copy (1 ) of Mixed.Txt"));
  EXPECT_TRUE(fs::is_symlink(out / "lower.txt"));
  // Every saved file is counted once, and every counted file is there.
  uint64_t onDisk = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    onDisk += fs::is_regular_file(entry.symlink_status()) ? 1 : 0;
  }
  EXPECT_EQ(onDisk, tally.Saved + tally.LayoutGuessed);
  fs::remove_all(root);
}

}  // namespace
