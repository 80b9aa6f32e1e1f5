// Save outcomes from the ownership map over volumes made by mkfs.fat, mtools
// (mmove too), mkntfs and the ntfs-populate helper (recipes/): who keeps a
// cluster two records claim, a deleted FAT file whose later cluster a live file
// took, a FAT layout that is a guess, a moved file and moved folders, and
// volumes the Extensive Scan found after a format.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "DamagedImage.h"
#include "FatImageSession.h"
#include "Fixtures.h"
#include "MemoryOutputFileSystem.h"
#include "NtfsDamage.h"
#include "NtfsImageHarness.h"
#include "ReformattedImage.h"
#include "copyout/FatFileSaving.h"
#include "copyout/SaveSession.h"
#include "ntfs/MftRecordReader.h"
#include "ntfs/NtfsCopyOut.h"
#include "ntfs/RecordFields.h"
#include "ownership/FatOwnership.h"
#include "ownership/VolumeOwnership.h"
#include "posix/ImageFileSource.h"
#include "results/ResultStore.h"

namespace {

using testsupport::ToUtf8;

constexpr char16_t kTaken[] = u"part of it now belongs to another file";
constexpr char16_t kShared[] = u"may hold another file's bytes";

// GuessedOther: saved along a guessed layout that is not the file's (another
// file took clusters it had, and nothing records which): named, never whole.
enum class Outcome { Whole, Guessed, GuessedOther, Damaged, Overwritten, OldPlace };

// A deleted 8.3 name lost its first character and may show another case: names
// are compared without either.
std::string Loose(const std::string& path) {
  std::string loose;
  bool first = true;
  for (const char c : path) {
    if (c == '/') {
      loose += c;
      first = true;
      continue;
    }
    if (!first) loose += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    first = false;
  }
  return loose;
}

uint16_t FatCode(const std::string& kind) { return kind == "fat16" ? engine::kFileSystemFat16 : engine::kFileSystemFat32; }

struct FatOutcomeCase {
  const char* Recipe;
  const char* Path;
  bool Deleted;
  Outcome Expected;
  const char16_t* Note = u"";
  int ZeroCluster = -1;  // the cluster of the file written as zeros (another file's now)
};

class FatOwnershipImage : public testing::TestWithParam<std::tuple<FatOutcomeCase, const char*>> {};

TEST_P(FatOwnershipImage, EachOutcomeComesFromTheMap) {
  const FatOutcomeCase& c = std::get<0>(GetParam());
  const char* kind = std::get<1>(GetParam());
  const fixtures::FixtureImage image = fixtures::LoadFixture(std::string("ownership-") + c.Recipe + "-" + kind);
  testsupport::FatImageSession session(image.ImagePath, FatCode(kind));
  ASSERT_EQ(session.QuickScan(), 1);
  engine::EngineContext& ctx = session.ctx;
  const engine::FatFileEntry* listed = nullptr;
  for (const engine::FatFileEntry& file : ctx.Results.FatFiles) {
    const std::string path = "/" + session.PathOf(file.ParentCluster, file.Name);
    if ((file.Deleted != 0) == c.Deleted && (c.Deleted ? Loose(path) == Loose(c.Path) : path == c.Path)) listed = &file;
  }
  ASSERT_NE(listed, nullptr) << c.Path;
  // A moved file's old place is in the manifest only at its new place.
  std::vector<uint8_t> expected;
  if (c.Expected != Outcome::OldPlace) {
    const auto original = std::find_if(image.Entries.begin(), image.Entries.end(),
                                       [&](const fixtures::ManifestEntry& e) { return e.Path == c.Path && e.Deleted == c.Deleted; });
    ASSERT_NE(original, image.Entries.end());
    expected = image.ReadOriginal(*original);
  }

  testsupport::MemoryOutputFileSystem files;
  ctx.Files = &files;
  engine::SaveSession save;
  const int whole = engine::SaveFatFile(ctx, save, engine::FatSaveRequestFor(*listed, u"C:\\out"));
  const engine::SaveTally& tally = save.Tally;
  const std::u16string path = u"C:\\out\\" + listed->Name;
  const auto saved = files.Files.find(path);
  EXPECT_EQ(whole, c.Expected == Outcome::Whole ? 1 : 0) << ToUtf8(engine::SaveEndText(tally));
  switch (c.Expected) {
    case Outcome::Whole:
    case Outcome::Guessed:
      ASSERT_NE(saved, files.Files.end());
      EXPECT_EQ(saved->second.Bytes, expected);
      EXPECT_EQ(tally.GuessedFiles.size(), c.Expected == Outcome::Guessed ? 1u : 0u);
      break;
    case Outcome::GuessedOther:
      ASSERT_NE(saved, files.Files.end());
      EXPECT_EQ(saved->second.Bytes.size(), expected.size());
      EXPECT_NE(saved->second.Bytes, expected);
      EXPECT_EQ(tally.GuessedFiles, std::vector<std::u16string>{path});
      break;
    case Outcome::Damaged: {
      ASSERT_NE(saved, files.Files.end());
      EXPECT_EQ(tally.DamageNotes, std::vector<std::u16string>{c.Note});
      EXPECT_EQ(saved->second.Bytes.size(), expected.size());
      if (c.ZeroCluster >= 0) {
        const uint64_t clusterBytes = uint64_t{ctx.ActiveVolume.SectorsPerCluster} * 512;
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(c.ZeroCluster * clusterBytes),
                    static_cast<std::ptrdiff_t>(clusterBytes), uint8_t{0});
        EXPECT_EQ(saved->second.Bytes, expected);
      }
      break;
    }
    case Outcome::Overwritten:
      EXPECT_EQ(saved, files.Files.end());
      EXPECT_EQ(tally.OverwrittenFiles, (std::vector<engine::NotedFile>{{path, engine::kFirstClusterTaken}}));
      break;
    case Outcome::OldPlace: {
      EXPECT_EQ(saved, files.Files.end());
      EXPECT_EQ(tally.SkippedFiles, (std::vector<engine::NotedFile>{{path, engine::kSkippedOldPlace}}));
      EXPECT_TRUE(tally.AllSaved());  // skipped, not failed: its clusters hold the live file
      // The entries show the same data, not which of a move and a file replaced
      // at once under its name it was: the words say both and claim no more.
      const std::string end = ToUtf8(engine::SaveEndText(tally));
      EXPECT_NE(end.find("the place that file was moved from, or a file it replaced"), std::string::npos) << end;
      EXPECT_EQ(end.find("nothing is lost"), std::string::npos) << end;
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FatOwnershipImage,
    testing::Combine(
        testing::Values(
            // A live file holds the third cluster: written since or before, nothing
            // tells, so the layout goes around it (never zeros for a cluster only
            // believed taken) and is named as a guess.
            FatOutcomeCase{"later-cluster", "/Ten/TEN.BIN", true, Outcome::GuessedOther},
            // Two deleted files on one cluster: each may hold the other's bytes,
            // whatever their dates say (a copy keeps its source's; one time step ties).
            FatOutcomeCase{"deleted-twice", "/Old/OLD.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"deleted-twice", "/New/NEW.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"copied-date", "/Old/OLD.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"copied-date", "/Copy/COPY.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"same-step", "/Tie/TIE.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"same-step", "/Next/NEXT.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"rewritten", "/X/X.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"rewritten", "/Big/BIG.BIN", true, Outcome::Damaged, kShared},
            // No other record claims them: of more than one cluster a guess; so
            // is one cluster after the first of a deleted file of more (KEPT.BIN),
            // whose later clusters may have gone anywhere after it.
            FatOutcomeCase{"deleted-twice", "/One/ONE.BIN", true, Outcome::Guessed},
            FatOutcomeCase{"deleted-twice", "/Kept/KEPT.BIN", true, Outcome::Guessed},
            // After the first cluster of a deleted file of more (BIG.BIN): nothing
            // now lies between BIG.BIN's clusters, but what did when it was written
            // may be gone without a trace. No evidence of damage, no file to call whole.
            FatOutcomeCase{"rewritten", "/One/ONE.BIN", true, Outcome::Guessed},
            // Written around live files with an older date than theirs: around them.
            FatOutcomeCase{"around-live", "/Frag/FRAG.BIN", true, Outcome::Guessed},
            // Written around another file, all deleted since: AROUND.BIN's layout
            // reads GAP.BIN's first cluster, and AROUND.BIN names FIRST.BIN's:
            // each may hold the other's bytes. BEHIND.BIN lies where AROUND.BIN
            // may have reached, passing over what records name: no evidence of
            // damage, and no file to call whole.
            FatOutcomeCase{"gap", "/Around/AROUND.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"gap", "/Gap/GAP.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"gap", "/First/FIRST.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"gap", "/Behind/BEHIND.BIN", true, Outcome::GuessedOther},
            // A file written around a cluster whose entry is gone reads that
            // cluster: its guess misses, and its first cluster is FIRST.BIN's too.
            FatOutcomeCase{"reach", "/Big/BIG.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"reach", "/First/FIRST.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"reach", "/One/ONE.BIN", true, Outcome::GuessedOther},
            // The same where what BIG.BIN went around has a live file on its first
            // cluster now and nothing on its second, all dates given by copies and
            // one 2-second step: ONE.BIN holds BIG.BIN's bytes, never whole. A
            // one-cluster file before every deleted file of more stays whole.
            FatOutcomeCase{"reused-gap", "/One/ONE.BIN", true, Outcome::GuessedOther},
            FatOutcomeCase{"reused-gap", "/Big/BIG.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"reused-gap", "/Early/EARLY.BIN", true, Outcome::Whole},
            // A layout that reaches a deleted file's first cluster only by passing
            // over a live file may hold that file's bytes; the file it reached
            // merely lies within its reach: a guess to check, not damage.
            FatOutcomeCase{"past-live", "/Big/BIG.BIN", true, Outcome::Damaged, kShared},
            FatOutcomeCase{"past-live", "/One/ONE.BIN", true, Outcome::Guessed},
            // A layout read on past the first cluster of the folder that holds
            // the file's entry (that folder's while the file was written) is
            // read past another file's: the deleted file it then reaches lies
            // within its reach, a guess to check, not damage. The layout itself
            // reads that file's first cluster, which its entry names.
            FatOutcomeCase{"own-folder", "/Near/NEAR.BIN", true, Outcome::Guessed},
            FatOutcomeCase{"own-folder", "/Dir/OVER.BIN", true, Outcome::Damaged, kShared},
            // The entry a move left behind names the moved file's clusters.
            FatOutcomeCase{"moved", "/A/MOVED.BIN", true, Outcome::OldPlace},
            FatOutcomeCase{"moved", "/B/MOVED.BIN", false, Outcome::Whole},
            // A new file of the same size on the clusters of one deleted within the
            // same second, under another name: no move, the deleted file's bytes are gone.
            FatOutcomeCase{"same-second", "/Gone/GONE.BIN", true, Outcome::Overwritten},
            FatOutcomeCase{"same-second", "/Taker/TAKER.BIN", false, Outcome::Whole},
            // The same under one name: its entry is a moved file's old place to
            // any reader, and is named so, with what it may be instead.
            FatOutcomeCase{"same-second", "/Was/A.BIN", true, Outcome::OldPlace},
            FatOutcomeCase{"same-second", "/Now/A.BIN", false, Outcome::Whole},
            // A folder moved and deleted since: its files are where it was deleted.
            FatOutcomeCase{"moved-deleted", "/Bin/Left/gone.txt", true, Outcome::Whole}),
        testing::Values("fat16", "fat32")),
    [](const testing::TestParamInfo<std::tuple<FatOutcomeCase, const char*>>& info) {
      std::string name = std::string(std::get<0>(info.param).Recipe) + "_" + std::get<0>(info.param).Path + "_" +
                         std::get<1>(info.param);
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// After mmove of a folder the old entry stays, deleted, naming the folder's
// cluster: the live files stay at their live path, and the old entry is listed
// as an old place with nothing in it. A deleted folder of the root whose cluster
// a new folder below /Keep took is listed too, and the new folder stays there.
class FatMovedFolders : public testing::TestWithParam<const char*> {};

TEST_P(FatMovedFolders, LiveFilesStayAtTheirLivePaths) {
  const std::string kind = GetParam();
  const fixtures::FixtureImage image = fixtures::LoadFixture("ownership-moved-" + kind);
  testsupport::FatImageSession session(image.ImagePath, FatCode(kind));
  ASSERT_EQ(session.QuickScan(), 1);
  const auto listed = session.ListedPaths();
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    if (entry.Deleted) continue;
    const auto found = listed.find(entry.Path.substr(1));
    ASSERT_NE(found, listed.end()) << entry.Path;
    EXPECT_FALSE(found->second.Deleted) << entry.Path;
  }
  for (const char* oldPath : {"Holiday Photos/beach.jpg", "Work/Sub/notes.txt", "New", "Gone/fresh.txt"}) {
    EXPECT_EQ(listed.count(oldPath), 0u) << oldPath;
  }
  // The old entries of the moved folders and the deleted /Gone are listed,
  // deleted, each with nothing below it.
  std::vector<std::string> oldPlaces;
  for (const engine::FatFolderEntry& folder : session.ctx.Results.FatFolders) {
    if (folder.Deleted == 0) continue;
    oldPlaces.push_back(Loose("/" + session.PathOf(folder.ParentCluster, folder.Name)));
    EXPECT_TRUE(session.ctx.Results.FatFilesIn(folder.FirstCluster).empty()) << oldPlaces.back();
    EXPECT_TRUE(session.ctx.Results.FatFoldersIn(folder.FirstCluster).empty()) << oldPlaces.back();
  }
  std::vector<std::string> expected{Loose("/Gone"), Loose("/Holiday Photos"), Loose("/Work/Sub")};
  std::sort(oldPlaces.begin(), oldPlaces.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(oldPlaces, expected);
}

// The walk asks the ownership map whether a deleted folder's cluster is taken
// while it is still listing entries: the map a save asks afterwards is made from
// every entry listed, those below the deleted folders too.
TEST_P(FatMovedFolders, TheSaveAsksAMapOfEveryListedEntry) {
  const std::string kind = GetParam();
  const fixtures::FixtureImage image = fixtures::LoadFixture("ownership-moved-deleted-" + kind);
  testsupport::FatImageSession session(image.ImagePath, FatCode(kind));
  ASSERT_EQ(session.QuickScan(), 1);
  engine::EngineContext& ctx = session.ctx;
  engine::VolumeOwnership& map = engine::OwnershipOfVolumeInWork(ctx);
  std::vector<std::string> asked;
  for (const engine::FatFileEntry& file : ctx.Results.FatFiles) {
    if (file.FirstCluster < 2) continue;
    asked.push_back(session.PathOf(file.ParentCluster, file.Name));
    EXPECT_NE(map.Find(engine::FatFileOwnerKey(file.FileIndex)), engine::ClusterOwners::kNobody) << asked.back();
  }
  // The file below the folder deleted in /Bin is listed after the walk first asked the map.
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                          [](const std::string& path) { return Loose("/" + path) == Loose("/Bin/Left/gone.txt"); }));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FatMovedFolders, testing::Values("fat16", "fat32"));

// NTFS (the ntfs-populate helper, first-fit): a deleted filler whose clusters a
// later file took, deleted since, is overwritten, and the later file whole. The
// same where $Bitmap still marks those clusters (a deletion an unclean shutdown
// left half done): a bit no live record stands behind takes nothing.
struct NtfsOutcomeCase {
  const char* Path;
  bool StaleBitmap;
  Outcome Expected;
};

class NtfsOwnershipImage : public testing::TestWithParam<NtfsOutcomeCase> {};

TEST_P(NtfsOwnershipImage, EachOutcomeComesFromTheRecords) {
  const NtfsOutcomeCase& c = GetParam();
  const fixtures::FixtureImage image = fixtures::LoadFixture("ownership-filler-ntfs");
  testsupport::DamagedImage copy(image.ImagePath, std::string("ownership-filler-") + (c.StaleBitmap ? "stale" : "as-is"));
  uint32_t inode = 0;
  for (const auto& [number, entry] : ntfstest::FlsListing(image.ImagePath)) inode = entry.Path == c.Path ? number : inode;
  ASSERT_NE(inode, 0u) << c.Path;
  if (c.StaleBitmap) {
    const std::vector<uint64_t> bitmap = ntfstest::IstatDataClusters(image.ImagePath, 6);
    constexpr uint64_t kClusterBytes = 4096;
    for (const uint64_t cluster : ntfstest::IstatDataClusters(image.ImagePath, inode)) {
      const uint64_t at = bitmap.at(cluster / 8 / kClusterBytes) * kClusterBytes + cluster / 8 % kClusterBytes;
      copy.WriteByte(at, static_cast<uint8_t>(copy.Read(at, 1)[0] | 1u << (cluster % 8)));
    }
  }
  ntfstest::ScannedImage scan(copy.Path());
  ASSERT_TRUE(scan.Detected());
  engine::EngineContext& ctx = scan.Context();
  const engine::TreeFileNode* listed = nullptr;
  for (const engine::TreeFileNode& file : ctx.Results.TreeFiles) listed = file.Id == inode ? &file : listed;
  ASSERT_NE(listed, nullptr);
  testsupport::MemoryOutputFileSystem files;
  ctx.Files = &files;
  engine::SaveSession save;
  const bool whole = engine::SaveNtfsFile(ctx, save, engine::NtfsSaveRequestFor(*listed, u"C:\\out"));
  const auto saved = files.Files.find(u"C:\\out\\" + listed->Name);
  if (c.Expected == Outcome::Whole) {
    EXPECT_TRUE(whole) << ToUtf8(engine::SaveEndText(save.Tally));
    ASSERT_NE(saved, files.Files.end());
    EXPECT_EQ(saved->second.Bytes, image.ReadOriginal(*image.Find(c.Path)));
  } else {
    EXPECT_EQ(saved, files.Files.end());
    EXPECT_EQ(save.Tally.Overwritten, 1u) << ToUtf8(engine::SaveEndText(save.Tally));
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, NtfsOwnershipImage,
                         testing::Values(NtfsOutcomeCase{"/Fill/FILLER.BIN", false, Outcome::Overwritten},
                                         NtfsOutcomeCase{"/Fill/LATER.BIN", false, Outcome::Whole},
                                         NtfsOutcomeCase{"/Fill/LATER.BIN", true, Outcome::Whole},
                                         NtfsOutcomeCase{"/Fill/FILLER.BIN", true, Outcome::Overwritten}),
                         [](const testing::TestParamInfo<NtfsOutcomeCase>& info) {
                           std::string name = std::string(info.param.Path).substr(6) +
                                              (info.param.StaleBitmap ? "_StaleBitmap" : "");
                           for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// libntfs-3g writes the short last unit of a compressed file as it is, then
// compresses it and frees the clusters the compressed data does not take
// (recipes/compressed-tail*.recipe): a deleted file there before, which no
// record names now, may hold the unit's bytes, never counted whole; a file
// written there after the unit (into those freed clusters) is its own.
struct CompressedTailCase {
  const char* Fixture;
  const char* Path;
  Outcome Expected;
};

class CompressedTailImage : public testing::TestWithParam<CompressedTailCase> {};

TEST_P(CompressedTailImage, ClustersAUnitWasWrittenToBeforeItWasCompressedAreWeighedByWhenEachWasWritten) {
  const CompressedTailCase& c = GetParam();
  const fixtures::FixtureImage image = fixtures::LoadFixture(c.Fixture);
  std::map<std::string, uint32_t> inodes;
  for (const auto& [number, entry] : ntfstest::FlsListing(image.ImagePath)) inodes[entry.Path] = number;
  // What the recipe is meant to leave: the unit compressed into GAP.TXT's
  // cluster, written uncompressed over VICTIM.BIN's, which no record names now
  // (but KEPT.TXT's, written there after).
  const std::vector<uint64_t> gap = ntfstest::IstatDataClusters(image.ImagePath, inodes.at("/Packed/GAP.TXT"));
  const std::vector<uint64_t> victim = ntfstest::IstatDataClusters(image.ImagePath, inodes.at("/Packed/VICTIM.BIN"));
  ASSERT_EQ(gap.size(), 1u);
  ASSERT_EQ(victim.size(), 9u);
  EXPECT_EQ(victim.front(), gap.front() + 1);
  std::vector<uint64_t> notes = ntfstest::IstatDataClusters(image.ImagePath, inodes.at("/Packed/NOTES.TXT"));
  std::erase(notes, 0u);  // (istat's holes)
  EXPECT_EQ(notes, gap);
  EXPECT_NE(ntfstest::IcatBytes(image.ImagePath, inodes.at("/Packed/VICTIM.BIN")),
            image.ReadOriginal(*image.Find("/Packed/VICTIM.BIN")));

  ntfstest::ScannedImage scan(image.ImagePath);
  ASSERT_TRUE(scan.Detected());
  engine::EngineContext& ctx = scan.Context();
  const engine::TreeFileNode* listed = nullptr;
  for (const engine::TreeFileNode& file : ctx.Results.TreeFiles) {
    listed = file.Id == inodes.at(c.Path) ? &file : listed;
  }
  ASSERT_NE(listed, nullptr);
  testsupport::MemoryOutputFileSystem files;
  ctx.Files = &files;
  engine::SaveSession save;
  engine::SaveNtfsFile(ctx, save, engine::NtfsSaveRequestFor(*listed, u"C:\\out"));
  const std::u16string path = u"C:\\out\\" + listed->Name;
  const std::string report = ToUtf8(engine::SaveEndText(save.Tally));
  switch (c.Expected) {
    case Outcome::Whole:
      EXPECT_TRUE(save.Tally.AllSaved()) << report;
      EXPECT_EQ(files.Files.at(path).Bytes, image.ReadOriginal(*image.Find(c.Path)));
      break;
    case Outcome::Damaged:
      EXPECT_EQ(save.Tally.DamagedFiles, std::vector<std::u16string>{path}) << report;
      EXPECT_EQ(save.Tally.DamageNotes, std::vector<std::u16string>{kShared}) << report;
      break;
    default:
      EXPECT_EQ(save.Tally.OverwrittenFiles, (std::vector<engine::NotedFile>{{path, engine::kFirstClusterTaken}}))
          << report;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CompressedTailImage,
    testing::Values(CompressedTailCase{"ownership-compressed-tail-ntfs", "/Packed/VICTIM.BIN", Outcome::Damaged},
                    CompressedTailCase{"ownership-compressed-tail-ntfs", "/Packed/NOTES.TXT", Outcome::Whole},
                    CompressedTailCase{"ownership-compressed-tail-reused-ntfs", "/Packed/KEPT.TXT", Outcome::Whole},
                    CompressedTailCase{"ownership-compressed-tail-reused-ntfs", "/Packed/VICTIM.BIN",
                                       Outcome::Overwritten}),
    [](const testing::TestParamInfo<CompressedTailCase>& info) {
      std::string name = std::string(info.param.Fixture).substr(10) + "_" + std::string(info.param.Path).substr(8);
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// A freed extension record left by an earlier file of the same record number
// (it names the base record with an older sequence number) gives the deleted
// recording no name: REC_0001.WAV keeps the one its own extension record kept.
// Made from the recordings image (make-recordings-image.sh): a copy of
// REC_0001.WAV's freed extension record, its sequence number one older and its
// name another, put in an unused record of the MFT.
TEST(NtfsOwnershipImage, ANameLeftByAnEarlierFileOfTheRecordIsNotTaken) {
  const fixtures::FixtureImage image = fixtures::LoadFixture("ntfs-recordings");
  uint32_t deleted = 0;
  uint32_t extension = 0;
  uint32_t unused = 0;
  {
    ntfstest::ScannedImage pristine(image.ImagePath);
    ASSERT_TRUE(pristine.Detected());
    engine::EngineContext& ctx = pristine.Context();
    for (const engine::TreeFileNode& file : ctx.Results.TreeFiles) deleted = file.Name == u"REC_0001.WAV" ? file.Id : deleted;
    ASSERT_NE(deleted, 0u);
    // A free record of the MFT's data, never used (no attributes): one the walk reads.
    engine::ntfs::MftRecordReader records;
    engine::ntfs::RecordBuffer record{};
    for (uint32_t number = 16; records.Read(ctx, number, record) != engine::ntfs::RecordRead::NotFileRecord; ++number) {
      const auto header = engine::ntfs::ReadRecordHeader(record);
      if (!header || (header->Flags & engine::ntfs::kRecordInUse) != 0) continue;
      if (header->BaseRecord == 0 && engine::ntfs::ListAttributes(record).empty()) unused = number;
      if (header->BaseRecord == deleted && engine::ntfs::LeftoverFileName(record)) extension = number;
    }
  }
  ASSERT_NE(extension, 0u);
  ASSERT_NE(unused, 0u);
  testsupport::DamagedImage copy(image.ImagePath, "ownership-stale-extension");
  const uint64_t from = ntfstest::RecordOffset(copy, extension);
  const uint64_t to = ntfstest::RecordOffset(copy, unused);
  std::vector<uint8_t> stale = copy.Read(from, ntfstest::kRecordBytes);
  // Its own number, and the base record's sequence number as it was one file
  // before (NTFS skips 0: before 1 comes 0xFFFF).
  stale[44] = static_cast<uint8_t>(unused);
  stale[45] = static_cast<uint8_t>(unused >> 8);
  const uint16_t named = static_cast<uint16_t>(stale[38] | stale[39] << 8);
  const uint16_t sequence = named <= 1 ? 0xFFFF : static_cast<uint16_t>(named - 1);
  stale[38] = static_cast<uint8_t>(sequence);
  stale[39] = static_cast<uint8_t>(sequence >> 8);
  // Another name of the same length, in the namespace the list shows first.
  std::vector<uint8_t> fixedUp = stale;
  ASSERT_TRUE(engine::ntfs::Usable(engine::ntfs::CheckMftRecord(fixedUp)));
  const auto value = engine::ntfs::LeftoverIndexedValue(fixedUp);
  ASSERT_TRUE(value.has_value());
  const std::size_t at = static_cast<std::size_t>(value->data() - fixedUp.data());
  ASSERT_LT(at + 66 + 24, 510u) << "the name lies in the record's first sector";
  const std::u16string other = u"OTHER_01.WAV";
  ASSERT_EQ(stale[at + 64], other.size());
  stale[at + 65] = 1;  // Win32
  for (std::size_t i = 0; i < other.size(); ++i) {
    stale[at + 66 + 2 * i] = static_cast<uint8_t>(other[i]);
    stale[at + 67 + 2 * i] = 0;
  }
  copy.Write(to, stale);

  ntfstest::ScannedImage scan(copy.Path());
  ASSERT_TRUE(scan.Detected());
  const auto listing = scan.Listing();
  const auto file = listing.find(deleted);
  ASSERT_NE(file, listing.end());
  EXPECT_EQ(file->second.Path, "/Recordings/REC_0001.WAV");
  EXPECT_TRUE(file->second.Deleted);
}

// A deleted file whose cluster a live file took before the volume was formatted
// again with its own parameters: the Extensive Scan's found volume knows the
// same owners as a scan of the volume before.
struct FoundCase {
  const char* Image;
  const char* Fixture;
  uint16_t FileSystemCode;
};

class FoundVolumeOwnership : public testing::TestWithParam<FoundCase> {};

TEST_P(FoundVolumeOwnership, ADeletedFileWhoseClusterALiveFileTookIsOverwritten) {
  const FoundCase& c = GetParam();
  const fixtures::FixtureImage fixture = fixtures::LoadFixture(c.Fixture);
  testsupport::RecordingHost host;
  platform::ImageDeviceOpener opener;
  engine::EngineContext ctx(host, opener);
  const std::string image = fixtures::FixtureDir() + "/" + c.Image + ".img";
  extensivetest::ServeReformattedImage(ctx, opener, image, c.FileSystemCode);
  const bool fat = c.FileSystemCode != engine::kFileSystemNtfs;
  const extensivetest::OldGeometry old = extensivetest::ReadOldGeometry(image + ".fsstat", fat);
  ASSERT_TRUE(extensivetest::ScanAndBuildOldVolume(ctx, old, {}));

  testsupport::MemoryOutputFileSystem files;
  ctx.Files = &files;
  engine::SaveSession save;
  uint32_t saved = 0;
  for (const char* name : {"ONE.BIN", "TAKER.BIN"}) {
    const bool deleted = std::string(name) == "ONE.BIN";
    if (fat) {
      for (const engine::FatFileEntry& file : ctx.Results.FatFiles) {
        if ((file.Deleted != 0) != deleted || Loose("/" + ToUtf8(file.Name)) != Loose(std::string("/") + name)) continue;
        saved += engine::SaveFatFile(ctx, save, engine::FatSaveRequestFor(file, u"C:\\out"));
      }
    } else {
      for (const engine::NtfsFileNode& file : ctx.Results.NtfsFiles) {
        if ((file.Deleted != 0) != deleted || ToUtf8(file.Name) != name) continue;
        saved += engine::SaveNtfsFile(ctx, save, engine::NtfsSaveRequestFor(file, u"C:\\out")) ? 1 : 0;
      }
    }
  }
  ASSERT_EQ(save.Tally.OverwrittenFiles.size(), 1u) << ToUtf8(engine::SaveEndText(save.Tally));
  const std::string overwritten = ToUtf8(save.Tally.OverwrittenFiles[0].Path);
  EXPECT_EQ(Loose("/" + overwritten.substr(overwritten.rfind('\\') + 1)), Loose("/ONE.BIN"));
  EXPECT_EQ(saved, 1u);
  const auto taker = files.Files.find(u"C:\\out\\TAKER.BIN");
  ASSERT_NE(taker, files.Files.end());
  EXPECT_EQ(taker->second.Bytes, fixture.ReadOriginal(*fixture.Find("/Dir/TAKER.BIN")));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FoundVolumeOwnership,
    testing::Values(FoundCase{"ownership-found-fat16-again", "ownership-found-fat16", engine::kFileSystemFat16},
                    FoundCase{"ownership-found-fat32-again", "ownership-found-fat32", engine::kFileSystemFat32},
                    FoundCase{"ownership-found-ntfs-again", "ownership-found-ntfs", engine::kFileSystemNtfs}),
    [](const testing::TestParamInfo<FoundCase>& info) { return std::string(info.param.Fixture).substr(16); });

}  // namespace
