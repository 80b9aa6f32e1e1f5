#include "copyout/SaveSession.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "MemoryOutputFileSystem.h"
#include "RecordingHost.h"
#include "FaultySectorSource.h"
#include "copyout/SaveCheckedItems.h"
#include "copyout/SavePaths.h"
#include "listing/FileFilters.h"

namespace {

class SaveSessionTest : public testing::Test {
 protected:
  SaveSessionTest() { ctx.Files = &files; }

  std::u16string FileTarget(const std::u16string& name) {
    const auto target = engine::ChooseSaveTarget(ctx, session, u"C:\\out", engine::SanitizeFileName(name));
    if (!target) return u"(skipped)";
    files.CreateFileForWriting(target->Path);
    session.Created.AddFile(target->Path);
    return target->Path;
  }
  std::u16string FolderTarget(const std::u16string& name, uint64_t key) {
    return engine::CreateSaveFolder(ctx, session, u"C:\\out", name, key).value_or(u"(none)");
  }

  testsupport::RecordingHost host;
  testsupport::FakeDeviceOpener opener;
  engine::EngineContext ctx{host, opener};
  testsupport::MemoryOutputFileSystem files;
  engine::SaveSession session;
};

// Names that read the same once made safe never share a path, whether files or
// folders; a folder of the disk seen again keeps its path.
TEST_F(SaveSessionTest, NamesStayUniqueAcrossFilesAndFolders) {
  ctx.RecoverySettings.ExistingNamePolicy = 2;  // overwrite: still never what this run made
  EXPECT_EQ(FileTarget(u"CON"), u"C:\\out\\_CON");
  EXPECT_EQ(FolderTarget(u"CON", 7), u"C:\\out\\Copy (1 ) of _CON");
  EXPECT_EQ(FolderTarget(u"con", 7), u"C:\\out\\Copy (1 ) of _CON");  // the same folder again
  EXPECT_EQ(FolderTarget(u"..", 8), u"C:\\out\\_");
  EXPECT_EQ(FolderTarget(u".", 9), u"C:\\out\\Copy (1 ) of _");
  EXPECT_EQ(FileTarget(u".."), u"C:\\out\\Copy (2 ) of _");
}

TEST_F(SaveSessionTest, AFolderOrLinkInTheWayIsNeverOverwrittenNorFollowed) {
  files.Folders.insert(u"C:\\out\\photos");   // the user's own folder
  files.Links.insert(u"C:\\out\\escape");     // planted: leads elsewhere
  for (uint16_t policy : {1, 2, 3}) {
    ctx.RecoverySettings.ExistingNamePolicy = policy;
    EXPECT_TRUE(FileTarget(u"photos").starts_with(u"C:\\out\\Copy (")) << policy;
  }
  EXPECT_EQ(FolderTarget(u"photos", 1), u"C:\\out\\photos");  // an existing folder is used
  EXPECT_EQ(FolderTarget(u"escape", 2), u"C:\\out\\Copy (1 ) of escape");
  EXPECT_EQ(files.Folders.count(u"C:\\out\\escape"), 0u);
}

// A file stands under its name only once it is whole: it is written without it
// (here under a temporary name) and given its name once its times were set and
// its Close succeeded; the user's file it replaces stays whole until then. A
// file cut short, or one that could not be closed, keeps what was written under
// its partial name (past a partial file of that name already there) instead; one
// written whole that could not be given a name stays where it was written, said
// as it is.
TEST_F(SaveSessionTest, AFileTakesItsNameOnlyOnceWrittenTimedAndClosed) {
  using engine::CopyResult;
  using engine::FileSaveOutcome;
  files.Files[u"C:\\out\\a.bin.partial"].Bytes = {8};  // an earlier save's
  files.Files[u"C:\\out\\a.bin"].Bytes = {9};          // the user's own
  ctx.RecoverySettings.ExistingNamePolicy = 2;         // overwrite
  struct Case {
    CopyResult copied;
    bool closes, renames;
    FileSaveOutcome outcome;
    std::u16string_view why;
  };
  const Case cases[] = {
      {CopyResult::Complete, true, true, FileSaveOutcome::Saved, u""},
      {CopyResult::Interrupted, true, true, FileSaveOutcome::Partial, u""},
      {CopyResult::WriteFailed, true, true, FileSaveOutcome::Partial, engine::kWriteFailed},
      {CopyResult::Complete, false, true, FileSaveOutcome::Partial, engine::kWriteFailed},
      {CopyResult::Complete, true, false, FileSaveOutcome::NotNamed, engine::kNameRefused},
  };
  const engine::OutputFileTimes times{11, 22, 33};
  for (const Case& c : cases) {
    for (const std::u16string name : {u"a.bin", u"b.bin"}) {
      const std::u16string path = u"C:\\out\\" + name;
      using Bytes = std::optional<std::vector<uint8_t>>;
      const auto atItsName = [&] { return files.Files.count(path) ? Bytes(files.Files.at(path).Bytes) : std::nullopt; };
      const Bytes before = atItsName();
      engine::SaveSession save;
      const auto target = engine::PrepareSaveTarget(ctx, save, u"C:\\out", name, true, std::nullopt);
      ASSERT_TRUE(target && target->Path == path);
      auto file = engine::CreateSaveFile(ctx, save, *target);
      ASSERT_TRUE(file && file->Write(std::vector<uint8_t>{1, 2}) && file->SetTimes(times));
      EXPECT_EQ(atItsName(), before) << "open: " << &c - cases;
      files.ClosesFail = !c.closes;
      files.RenamesFail = !c.renames;
      EXPECT_EQ(engine::FinishSaveFile(ctx, save, *file, c.copied, 0), c.outcome) << &c - cases;
      files.ClosesFail = files.RenamesFail = false;
      if (c.outcome == FileSaveOutcome::Saved) {
        EXPECT_EQ(atItsName(), Bytes({1, 2}));
        EXPECT_TRUE(files.Files.at(path).Closed);
        EXPECT_EQ(files.Files.at(path).Times.LastWrite, times.LastWrite);
        EXPECT_TRUE(save.Tally.PartialFiles.empty());
        // As it was, for the next case.
        if (before) files.Files[path].Bytes = *before;
        if (!before) files.Files.erase(path);
      } else if (c.outcome == FileSaveOutcome::NotNamed) {
        EXPECT_EQ(atItsName(), before);
        EXPECT_TRUE(save.Tally.PartialFiles.empty());
        EXPECT_TRUE(save.Tally.CutFiles.empty());
        ASSERT_EQ(save.Tally.NotNamedFiles.size(), 1u);
        EXPECT_TRUE(save.Tally.NotNamedFiles[0].Path.starts_with(u"C:\\out\\~pelmo-1-"));
        EXPECT_EQ(save.Tally.NotNamedFiles[0].Why, c.why);
        EXPECT_EQ(files.Files.at(save.Tally.NotNamedFiles[0].Path).Bytes, (std::vector<uint8_t>{1, 2}));
      } else {
        EXPECT_EQ(atItsName(), before) << &c - cases;
        ASSERT_EQ(save.Tally.PartialFiles.size(), 1u);
        EXPECT_EQ(files.Files.at(save.Tally.PartialFiles[0]).Bytes, (std::vector<uint8_t>{1, 2}));
        EXPECT_EQ(save.Tally.CutFiles, (std::vector<engine::NotedFile>{{save.Tally.PartialFiles[0], std::u16string(c.why)}}));
      }
    }
  }
  EXPECT_EQ(files.Files.at(u"C:\\out\\a.bin.partial").Bytes, std::vector<uint8_t>{8});
  EXPECT_EQ(files.Files.count(u"C:\\out\\Copy (3 ) of a.bin.partial"), 1u);
  EXPECT_EQ(files.Files.count(u"C:\\out\\Copy (2 ) of b.bin.partial"), 1u);  // the first cut one took b.bin.partial
  EXPECT_EQ(files.Files.count(u"C:\\out\\Copy (4 ) of a.bin.partial"), 0u);
  // Only a file whose close failed takes a name unclosed: its partial name.
  for (const std::u16string& named : files.NamedWhileOpen) EXPECT_TRUE(named.ends_with(u".partial"));
}

// A folder this run made holds only what the run put there, and names there are
// chosen without asking the file system about each: still no two files share a
// name, a file kept as partial is never written over, and where a name matches
// one of ours the file system's own comparison decides.
TEST_F(SaveSessionTest, AFolderThisRunMadeHoldsOnlyWhatTheRunPutThere) {
  files.ReportsNewFolders = true;
  ctx.RecoverySettings.ExistingNamePolicy = 1;  // rename
  const std::u16string folder = FolderTarget(u"new", 1);
  ASSERT_EQ(folder, u"C:\\out\\new");
  const auto fileIn = [&](const std::u16string& name) {
    const auto target = engine::ChooseSaveTarget(ctx, session, folder, name);
    if (!target) return std::u16string(u"(skipped)");
    auto file = engine::CreateSaveFile(ctx, session, *target);
    EXPECT_TRUE(file && engine::FinishSaveFile(ctx, session, *file, engine::CopyResult::Complete, 0) ==
                            engine::FileSaveOutcome::Saved);
    return target->Path;
  };
  EXPECT_EQ(fileIn(u"a.bin"), u"C:\\out\\new\\a.bin");
  EXPECT_EQ(fileIn(u"a.bin"), u"C:\\out\\new\\Copy (1 ) of a.bin");
  EXPECT_EQ(fileIn(u"A.BIN"), u"C:\\out\\new\\Copy (2 ) of A.BIN");
  EXPECT_EQ(engine::CreateSaveFolder(ctx, session, folder, u"a.bin", 2), u"C:\\out\\new\\Copy (3 ) of a.bin");

  auto cut = engine::CreateSaveFile(ctx, session, {u"C:\\out\\new\\b.bin"});
  ASSERT_TRUE(cut && cut->Write(std::vector<uint8_t>{7}));
  engine::FinishSaveFile(ctx, session, *cut, engine::CopyResult::Interrupted, 0);
  ASSERT_EQ(files.Files.count(u"C:\\out\\new\\b.bin.partial"), 1u);
  EXPECT_EQ(fileIn(u"b.bin.partial"), u"C:\\out\\new\\Copy (1 ) of b.bin.partial");
  EXPECT_EQ(files.Files.at(u"C:\\out\\new\\b.bin.partial").Bytes, std::vector<uint8_t>{7});
}

// A file system may skip looking for other cases of a name only where the run
// vouches for it: in a folder the run made, for a name that none of the run's
// names there folds to. Every other name is the file system's to judge, as a
// file written under its partial name is given its own.
TEST_F(SaveSessionTest, OnlyNamesSurelyFreeAreGivenWithoutTheCaseSearch) {
  files.ReportsNewFolders = true;
  ctx.RecoverySettings.ExistingNamePolicy = 1;  // rename
  files.Folders.insert(u"C:\\out\\old");       // the user's own folder
  const std::u16string plain = FolderTarget(u"new", 1);
  const std::u16string mixed = FolderTarget(u"mixed", 2);
  const std::u16string lettered = engine::CreateSaveFolder(ctx, session, mixed, u"\u00C9t\u00E9", 3).value();
  const std::u16string old = FolderTarget(u"old", 4);
  const auto create = [&](const std::u16string& folder, const std::u16string& name) {
    const auto target = engine::ChooseSaveTarget(ctx, session, folder, name);
    if (!target) return std::u16string(u"(skipped)");
    auto file = engine::CreateSaveFile(ctx, session, *target);
    EXPECT_TRUE(file && engine::FinishSaveFile(ctx, session, *file, engine::CopyResult::Complete, 0) ==
                            engine::FileSaveOutcome::Saved);
    return target->Path;
  };
  struct Case {
    std::u16string folder, name, path;
    bool freeName;
  };
  const Case cases[] = {
      {plain, u"a.bin", plain + u"\\a.bin", true},
      {plain, u"A.BIN", plain + u"\\Copy (1 ) of A.BIN", true},  // the file system found the other case
      {plain, u"b.bin", plain + u"\\b.bin", true},
      {plain, u"b.bin", plain + u"\\Copy (1 ) of b.bin", true},
      {old, u"a.bin", old + u"\\a.bin", false},                  // the user's folder may hold anything
      {mixed, u"a.bin", mixed + u"\\a.bin", true},               // a folder in it has another name
      {lettered, u"c.bin", lettered + u"\\c.bin", true},         // its own path does not matter
      {lettered, u"\u0131.bin", lettered + u"\\\u0131.bin", true},
      {lettered, u"i.bin", lettered + u"\\i.bin", false},        // may be "\u0131.bin" somewhere: asked
      {lettered, u"\uff41.bin", lettered + u"\\\uff41.bin", true},
      {lettered, u"\uff21.BIN", lettered + u"\\Copy (1 ) of \uff21.BIN", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(create(c.folder, c.name), c.path);
    EXPECT_EQ(files.RenamedToFreeName.count(c.path), c.freeName ? 1u : 0u) << "case " << &c - cases;
  }
  // A name of the run's, asked for again (as a caller overwriting it would), is never vouched for.
  auto again = engine::CreateSaveFile(ctx, session, {plain + u"\\b.bin", u"b.bin", {}, true});
  ASSERT_TRUE(again);
  engine::FinishSaveFile(ctx, session, *again, engine::CopyResult::Complete, 0);
  EXPECT_EQ(files.Creations, 12);
  EXPECT_EQ(files.RenamedToFreeName.size(), 9u);
  EXPECT_TRUE(files.VouchedButTaken.empty());
}

// Names that are one name only by Windows' case rules, in a folder the save
// made: each file is saved beside the other under a name of its own, with its
// own bytes, and the counts are what is on the target.
TEST_F(SaveSessionTest, CaseVariantsInAFolderOfTheRunEachKeepTheirBytes) {
  files.ReportsNewFolders = true;
  ctx.RecoverySettings.ExistingNamePolicy = 2;  // overwrite: never what this run made
  const std::u16string folder = FolderTarget(u"found", 1);
  const std::u16string names[] = {u"\uff21bc.txt", u"\uff41bc.txt", u"\u01c6z.txt", u"\u01c4z.txt",
                                  u"\u0561a.txt",  u"\u0531a.txt",  u"\u03acg.txt", u"\u0386g.txt",
                                  u"\u1e01r.txt",  u"\u1e00r.txt",  u"\u01c5z.txt", u"\U00010428x.txt",
                                  u"\U00010400x.txt"};
  std::vector<std::u16string> written;
  for (size_t i = 0; i < std::size(names); ++i) {
    const auto target = engine::ChooseSaveTarget(ctx, session, folder, names[i]);
    ASSERT_TRUE(target) << i;
    auto file = engine::CreateSaveFile(ctx, session, *target);
    ASSERT_TRUE(file && file->Write(std::vector<uint8_t>{static_cast<uint8_t>(i)}));
    EXPECT_EQ(engine::FinishSaveFile(ctx, session, *file, engine::CopyResult::Complete, 0),
              engine::FileSaveOutcome::Saved);
    written.push_back(target->Path);
  }
  EXPECT_EQ(session.Tally.Saved, std::size(names));
  EXPECT_EQ(files.Files.size(), std::size(names));
  for (size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(files.Files.count(written[i]), 1u) << i;
    EXPECT_EQ(files.Files.at(written[i]).Bytes, std::vector<uint8_t>{static_cast<uint8_t>(i)}) << i;
  }
  EXPECT_EQ(written[1], folder + u"\\Copy (1 ) of \uff41bc.txt");
  // Its title case is another letter to NTFS: the file system was asked and said so.
  EXPECT_EQ(written[10], folder + u"\\\u01c5z.txt");
  EXPECT_EQ(files.RenamedToFreeName.count(written[10]), 0u);
  EXPECT_TRUE(files.VouchedButTaken.empty());
}

// Every ending names what is not plainly saved: the success text too lists the
// files written under a new name and the files skipped, each group with why.
TEST_F(SaveSessionTest, EndTextSaysWhatHappenedToEveryFileInEveryEnding) {
  engine::SaveTally tally;
  tally.Record(engine::FileSaveOutcome::Saved, u"C:\\out\\a");
  tally.Record(engine::FileSaveOutcome::Skipped, u"C:\\out\\$Secure", engine::kSkippedNoData);
  tally.NoteRenamed(u"C:\\out\\Copy (1 ) of a", engine::kRenamedExistingFile);
  EXPECT_EQ(engine::SaveEndText(tally),
            u" Files successfully saved.\r\n"
            u"1 written under a new name (a file of that name was there):\r\n"
            u"    C:\\out\\Copy (1 ) of a\r\n"
            u"1 file skipped (no data to save):\r\n"
            u"    C:\\out\\$Secure");
  tally.Record(engine::FileSaveOutcome::LayoutGuessed, u"C:\\out\\g");
  tally.ChosenMegabytes = 3;
  tally.Record(engine::FileSaveOutcome::ChosenSize, u"C:\\out\\1.jpg");
  tally.Record(engine::FileSaveOutcome::Damaged, u"C:\\out\\c", engine::kDamageUnreadableSectors);
  tally.Record(engine::FileSaveOutcome::Damaged, u"C:\\out\\t", u"record damaged");
  tally.Record(engine::FileSaveOutcome::Overwritten, u"C:\\out\\o", engine::kFirstClusterTaken);
  tally.Record(engine::FileSaveOutcome::Partial, u"C:\\out\\d.partial");
  tally.RecordCutNothingKept(u"C:\\out\\e", engine::kStoppedBeforeWriting);
  tally.Record(engine::FileSaveOutcome::Partial, u"C:\\out\\w.partial", engine::kWriteFailed);
  tally.Record(engine::FileSaveOutcome::Failed, u"C:\\out\\f");
  tally.RecordSkippedByChoice(engine::kSkippedByFilters);
  tally.Record(engine::FileSaveOutcome::Skipped, u"C:\\out\\$Boot", engine::kSkippedNoData);
  tally.RecordSkippedByChoice(engine::kSkippedLiveFile, 5);
  tally.RecordSkippedByChoice(engine::kSkippedByFilters);
  tally.UnreadableSectors = 9;
  const std::u16string details =
      u"1 file saved along a guessed layout (the disk no longer records its clusters); please check it:\r\n"
      u"    C:\\out\\g\r\n"
      u"1 file saved at the chosen size of 3 MB (a longer file is cut, a shorter one padded); please check it:\r\n"
      u"    C:\\out\\1.jpg\r\n"
      // Each kind of damage under its own heading: no file with none of them
      // under "unreadable sectors".
      u"1 file saved with damage (unreadable sectors written as zeros):\r\n"
      u"    C:\\out\\c\r\n"
      u"1 file saved with damage (record damaged):\r\n"
      u"    C:\\out\\t\r\n"
      u"1 file overwritten on the disk, not saved:\r\n"
      u"    C:\\out\\o (its first cluster now belongs to another file)\r\n"
      u"2 files cut short by Stop or Skip or by a failed write, what was written kept with the ending "
      u"\".partial\":\r\n"
      u"    C:\\out\\d.partial\r\n"
      u"    C:\\out\\w.partial (a write failed)\r\n"
      // A file of which nothing was kept is never listed with those kept.
      u"1 file cut short by Stop or Skip or by a failed write, nothing of it kept with the ending \".partial\":\r\n"
      u"    C:\\out\\e (stopped before it was written; nothing kept)\r\n"
      u"1 file could not be saved:\r\n"
      u"    C:\\out\\f\r\n"
      u"1 written under a new name (a file of that name was there):\r\n"
      u"    C:\\out\\Copy (1 ) of a\r\n"
      u"2 files skipped (no data to save):\r\n"
      u"    C:\\out\\$Secure\r\n"
      u"    C:\\out\\$Boot\r\n"
      u"2 files skipped (not matched by the file filters).\r\n"
      u"5 files skipped (not deleted; the settings save deleted files only).\r\n"
      u"9 sectors could not be read.";
  EXPECT_EQ(engine::SaveEndText(tally), u"1 file saved whole.\r\n" + details);
  EXPECT_EQ(engine::StoppedSaveEndText(tally), u"The save was stopped.\r\n1 file saved whole.\r\n" + details);
  EXPECT_EQ(engine::SaveEndDetails(tally), details);
  // Every file is in one outcome; a save that ended early counts the ticked files it never came to.
  EXPECT_EQ(tally.Handled(), 19u);
  tally.Ticked = 25;
  EXPECT_EQ(engine::StoppedSaveEndText(tally),
            u"The save was stopped.\r\n6 of the 25 ticked files were not reached.\r\n1 file saved whole.\r\n" + details);
  tally.CouldNotGoOn = u"there is not enough memory";
  EXPECT_EQ(engine::SaveEndText(tally), u"The save could not go on: there is not enough memory.\r\n6 of the 25 ticked "
                                        u"files were not reached.\r\n1 file saved whole.\r\n" + details);
  EXPECT_EQ(engine::StoppedSaveEndText(tally), engine::SaveEndText(tally));
  tally.Ticked = 20;
  EXPECT_NE(engine::SaveEndText(tally).find(u"\r\n1 of the 20 ticked files was not reached.\r\n"), std::u16string::npos);
  tally.Ticked = 25;
  // A message box names the first of a long list and counts the rest.
  EXPECT_NE(engine::SaveEndText(tally, 1).find(u"    C:\\out\\$Secure\r\n    and 1 more\r\n"), std::u16string::npos);
}

// Where the files below "Lost Dir" went is said in every ending, a success too,
// in the voice of the rest: how many, in how many pieces, and why there.
TEST_F(SaveSessionTest, EndTextSaysHowManyFilesWentBelowLostDirInHowManyPieces) {
  const struct {
    uint64_t Files, Pieces;
    const char16_t* Line;
  } cases[] = {
      {873, 7, u"873 files were saved below \"Lost Dir\" in 7 pieces: no record shows the folder they were in."},
      {2, 1, u"2 files were saved below \"Lost Dir\" in 1 piece: no record shows the folder they were in."},
      {1, 1, u"1 file was saved below \"Lost Dir\": no record shows the folder it was in."},
  };
  for (const auto& c : cases) {
    engine::SaveTally tally;
    tally.Record(engine::FileSaveOutcome::Saved, u"C:\\out\\a");
    tally.LostDirFiles = c.Files;
    tally.LostDirPieces = c.Pieces;
    EXPECT_EQ(engine::SaveEndText(tally), u" Files successfully saved.\r\n" + std::u16string(c.Line));
    EXPECT_EQ(engine::SaveEndDetails(tally), c.Line);
    tally.Record(engine::FileSaveOutcome::Damaged, u"C:\\out\\c", engine::kDamagePastDriveEnd);
    EXPECT_EQ(engine::StoppedSaveEndText(tally), u"The save was stopped.\r\n1 file saved whole.\r\n" +
                                                     std::u16string(c.Line) +
                                                     u"\r\n1 file saved with damage (sectors past the end of the "
                                                     u"drive written as zeros):\r\n    C:\\out\\c");
  }
}

// Why a file goes under another name, or is left out, is known where the save
// decides it and reaches the report once the file is written.
TEST_F(SaveSessionTest, RenamedAndSkippedFilesAreNotedWithWhy) {
  files.CreateFileForWriting(u"C:\\out\\had.txt");  // the user's own file
  files.Links.insert(u"C:\\out\\link.txt");
  ctx.RecoverySettings.ExistingNamePolicy = 1;
  auto save = [&](const std::u16string& name, std::optional<uint32_t> deleted = std::nullopt) -> std::u16string {
    const auto target = engine::PrepareSaveTarget(ctx, session, u"C:\\out", name, true, deleted);
    if (!target) return u"(skipped)";
    auto file = engine::CreateSaveFile(ctx, session, *target);
    if (!file) return u"(failed)";
    engine::FinishSaveFile(ctx, session, *file, engine::CopyResult::Complete, 0);
    return target->Path;
  };
  EXPECT_EQ(save(u"had.txt"), u"C:\\out\\Copy (1 ) of had.txt");
  EXPECT_EQ(save(u"link.txt"), u"C:\\out\\Copy (1 ) of link.txt");
  EXPECT_EQ(save(u"a:b.txt"), u"C:\\out\\a_b.txt");
  EXPECT_EQ(save(u"a?b.txt"), u"C:\\out\\Copy (1 ) of a_b.txt");
  EXPECT_EQ(save(u"plain.txt"), u"C:\\out\\plain.txt");
  ctx.RecoverySettings.DeletedFilesPolicy = 2;
  EXPECT_EQ(save(u"live.txt", 0), u"(skipped)");
  ctx.RecoverySettings.ExistingNamePolicy = 3;
  EXPECT_EQ(save(u"had.txt", 1), u"(skipped)");
  EXPECT_EQ(session.Tally.RenamedFiles,
            (std::vector<engine::NotedFile>{
                {u"C:\\out\\Copy (1 ) of had.txt", engine::kRenamedExistingFile},
                {u"C:\\out\\Copy (1 ) of link.txt", engine::kRenamedAroundLink},
                {u"C:\\out\\a_b.txt", engine::kRenamedUnsafeName},
                {u"C:\\out\\Copy (1 ) of a_b.txt",
                 std::u16string(engine::kRenamedUnsafeName) + u"; " + engine::kRenamedTakenByThisSave}}));
  EXPECT_EQ(session.Tally.SkippedByChoice, (std::vector<engine::SkippedCount>{{engine::kSkippedLiveFile, 1}}));
  EXPECT_EQ(session.Tally.SkippedFiles,
            (std::vector<engine::NotedFile>{{u"C:\\out\\had.txt", engine::kSkippedExistingName}}));
  // A folder that cannot have its own name is noted too.
  EXPECT_EQ(FolderTarget(u"plain.txt", 3), u"C:\\out\\Copy (1 ) of plain.txt");
  EXPECT_EQ(session.Tally.RenamedFiles.back(),
            (engine::NotedFile{u"C:\\out\\Copy (1 ) of plain.txt", engine::kRenamedTakenByThisSave}));
}

// The existing-name policy is applied again when a file written whole is given
// its name: one taken meanwhile (another save into the same folder, another
// program) gives the next "Copy ( n ) of", is skipped or is overwritten, as the
// policy says; never is the file left under a temporary or partial name.
TEST_F(SaveSessionTest, ANameTakenWhileTheFileWasWrittenIsDecidedByThePolicyWhenGiven) {
  struct Case {
    uint16_t policy;
    std::u16string name;  // the file's; "Copy ( 1 ) of" it is taken before it is written
    std::u16string path;  // where it is saved
    engine::FileSaveOutcome outcome;
  };
  const Case cases[] = {
      {1, u"a.txt", u"C:\\out\\Copy (1 ) of a.txt", engine::FileSaveOutcome::Saved},
      {1, u"b.txt", u"C:\\out\\Copy (2 ) of b.txt", engine::FileSaveOutcome::Saved},  // Copy (1) taken too
      {2, u"c.txt", u"C:\\out\\c.txt", engine::FileSaveOutcome::Saved},
      {3, u"d.txt", u"", engine::FileSaveOutcome::Skipped},
  };
  for (const Case& c : cases) {
    ctx.RecoverySettings.ExistingNamePolicy = c.policy;
    engine::SaveSession save;
    const auto target = engine::PrepareSaveTarget(ctx, save, u"C:\\out", c.name, true, std::nullopt);
    ASSERT_TRUE(target && target->Path == u"C:\\out\\" + c.name) << &c - cases;
    engine::OutputFile* file = engine::CreateSaveFile(ctx, save, *target);
    ASSERT_TRUE(file && file->Write(std::vector<uint8_t>{5}));
    // Another program takes the name (and, for b.txt, its first copy's) meanwhile.
    files.Files[u"C:\\out\\" + c.name].Bytes = {0xEE};
    if (c.name == u"b.txt") files.Files[u"C:\\out\\Copy (1 ) of b.txt"].Bytes = {0xEF};
    const auto index = &c - cases;
    EXPECT_EQ(engine::FinishSaveFile(ctx, save, *file, engine::CopyResult::Complete, 0), c.outcome) << index;
    if (!c.path.empty()) {
      EXPECT_EQ(files.Files.at(c.path).Bytes, std::vector<uint8_t>{5}) << index;
    }
    if (c.policy != 2) {
      EXPECT_EQ(files.Files.at(u"C:\\out\\" + c.name).Bytes, std::vector<uint8_t>{0xEE}) << index;
    }
    if (c.policy == 1) {
      EXPECT_EQ(save.Tally.RenamedFiles, (std::vector<engine::NotedFile>{{c.path, engine::kRenamedExistingFile}}));
    }
    if (c.policy == 3) {
      EXPECT_EQ(save.Tally.SkippedFiles,
                (std::vector<engine::NotedFile>{{u"C:\\out\\d.txt", engine::kSkippedExistingName}}));
    }
    EXPECT_TRUE(save.Tally.PartialFiles.empty() && save.Tally.NotNamedFiles.empty()) << index;
  }
  for (const auto& [path, stored] : files.Files) {
    EXPECT_FALSE(path.ends_with(u".partial") || path.find(u"~pelmo-") != std::u16string::npos) << path.size();
  }
}

// A name the output takes is saved also where its partial or "Copy ( n ) of"
// name would be too long for it (a file system that counts names in bytes of
// UTF-8): those are shortened until they fit. A file whose own name the output
// refuses is written whole and kept under that name shortened, never a partial
// one (which says cut), said as it is beside its own name: never as cut short
// by a failed write, never asked about as "Error writing file".
TEST_F(SaveSessionTest, NamesUpToTheOutputsLimitAreSavedAndOneBeyondItIsSaidAsItIs) {
  files.LongestNameBytes = 255;
  ctx.RecoverySettings.ExistingNamePolicy = 1;
  const std::u16string accented(83, u'\u00e9');  // 166 bytes of UTF-8
  const std::u16string names[] = {accented + std::u16string(84, u'a') + u".txt",   // 254 bytes
                                  accented + std::u16string(80, u'b') + u".txt"};  // 250 bytes
  host.QuestionAnswers = {true, true, true};
  for (const std::u16string& name : names) {
    for (int time = 0; time < 2; ++time) {  // the second time "Copy ( 1 ) of" it, too long as it is
      const auto target = engine::PrepareSaveTarget(ctx, session, u"C:\\out", name, true, std::nullopt);
      ASSERT_TRUE(target);
      engine::OutputFile* file = engine::CreateSaveFile(ctx, session, *target);
      ASSERT_TRUE(file && file->Write(std::vector<uint8_t>{3}));
      EXPECT_EQ(engine::FinishSaveFile(ctx, session, *file, engine::CopyResult::Complete, 0),
                engine::FileSaveOutcome::Saved);
    }
    EXPECT_EQ(files.Files.count(u"C:\\out\\" + name), 1u);
    // Cut short: kept under a partial name the output takes.
    const auto target = engine::PrepareSaveTarget(ctx, session, u"C:\\out", name, true, std::nullopt);
    engine::OutputFile* cut = engine::CreateSaveFile(ctx, session, *target);
    ASSERT_TRUE(cut && cut->Write(std::vector<uint8_t>{4}));
    EXPECT_EQ(engine::FinishSaveFile(ctx, session, *cut, engine::CopyResult::Interrupted, 0),
              engine::FileSaveOutcome::Partial);
    ASSERT_FALSE(session.Tally.PartialFiles.empty());
    EXPECT_TRUE(session.Tally.PartialFiles.back().ends_with(u".partial"));
    EXPECT_EQ(files.Files.at(session.Tally.PartialFiles.back()).Bytes, std::vector<uint8_t>{4});
  }
  EXPECT_EQ(session.Tally.Saved, 4u);
  EXPECT_TRUE(host.CallsStartingWith("Question").empty());
  // A name of 256 bytes: written whole, kept under that name shortened, said so.
  const std::u16string tooLong = accented + std::u16string(86, u'c') + u".txt";
  const auto target = engine::PrepareSaveTarget(ctx, session, u"C:\\out", tooLong, true, std::nullopt);
  engine::OutputFile* file = engine::CreateSaveFile(ctx, session, *target);
  ASSERT_TRUE(file && file->Write(std::vector<uint8_t>{6}));
  EXPECT_EQ(engine::FinishSaveFile(ctx, session, *file, engine::CopyResult::Complete, 0),
            engine::FileSaveOutcome::NotNamed);
  ASSERT_EQ(session.Tally.NotNamedFiles.size(), 1u);
  const engine::KeptFile& kept = session.Tally.NotNamedFiles[0];
  EXPECT_EQ(kept.Why, engine::kNameTooLong);
  EXPECT_EQ(kept.Meant, u"C:\\out\\" + tooLong);
  EXPECT_EQ(kept.Path, u"C:\\out\\" + engine::FitFileName(tooLong, tooLong.size() - 12));
  EXPECT_FALSE(kept.Path.ends_with(u".partial"));
  EXPECT_EQ(files.Files.at(kept.Path).Bytes, std::vector<uint8_t>{6});
  const std::u16string text = engine::SaveEndDetails(session.Tally);
  EXPECT_NE(text.find(u"1 file written to its end but not given its name, kept under another name (" +
                      std::u16string(engine::kNameTooLong) + u"):\r\n    " + kept.Path + u" (its own name: " + tooLong +
                      u")"),
            std::u16string::npos);
  EXPECT_EQ(text.find(u"cut short by Stop or Skip or by a failed write, what was written kept with the ending "
                      u"\".partial\":\r\n    " + session.Tally.NotNamedFiles[0].Path),
            std::u16string::npos);
  const std::vector<std::string> questions = host.CallsStartingWith("Question");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].find("Error writing file"), std::string::npos);
  EXPECT_NE(questions[0].find("written to its end, but it could not be given its name"), std::string::npos);
}

// A name the folder refuses (fusefat refuses letters beyond ASCII): the file,
// written whole, or cut short, is kept under that name with '_' for each such
// letter, said beside its own name; never under a temporary name.
TEST_F(SaveSessionTest, AFileWhoseNameIsRefusedIsKeptUnderItsNameInAscii) {
  files.RefusesLettersBeyondAscii = true;
  host.QuestionAnswers = {true, true, true};
  const std::u16string accented = u"\u00e9.txt", wide = u"\U0001F600\u65e5.txt";
  const auto save = [&](const std::u16string& name, engine::CopyResult copied) {
    const auto target = engine::PrepareSaveTarget(ctx, session, u"C:\\out", name, true, std::nullopt);
    engine::OutputFile* file = engine::CreateSaveFile(ctx, session, *target);
    EXPECT_TRUE(file && file->Write(std::vector<uint8_t>(name.size(), 7)));
    return engine::FinishSaveFile(ctx, session, *file, copied, 0);
  };
  EXPECT_EQ(save(accented, engine::CopyResult::Complete), engine::FileSaveOutcome::NotNamed);
  EXPECT_EQ(save(wide, engine::CopyResult::Complete), engine::FileSaveOutcome::NotNamed);
  EXPECT_EQ(save(accented, engine::CopyResult::Interrupted), engine::FileSaveOutcome::Partial);
  ASSERT_EQ(session.Tally.NotNamedFiles.size(), 2u);
  const std::u16string keptAs[] = {u"C:\\out\\_.txt", u"C:\\out\\__.txt"};
  const std::u16string meant[] = {u"C:\\out\\" + accented, u"C:\\out\\" + wide};
  for (size_t i = 0; i < 2; ++i) {
    const engine::KeptFile& kept = session.Tally.NotNamedFiles[i];
    EXPECT_EQ(kept.Path, keptAs[i]);
    EXPECT_EQ(kept.Meant, meant[i]);
    EXPECT_EQ(kept.Why, engine::kNameRefused);
    ASSERT_EQ(files.Files.count(kept.Path), 1u);
    EXPECT_EQ(files.Files.at(kept.Path).Bytes.size(), meant[i].size() - 7);
  }
  EXPECT_EQ(session.Tally.PartialFiles, std::vector<std::u16string>{u"C:\\out\\_.txt.partial"});
  EXPECT_TRUE(session.Tally.FailedFiles.empty());
  for (const auto& [path, stored] : files.Files) EXPECT_EQ(path.find(u"~pelmo-"), std::u16string::npos);
  // The user is asked once whether to go on, not once per file the folder refuses.
  const auto calls = host.Calls();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.find("could not be given its name") != std::string::npos; }),
            1);
}

// A record a killed process left (SaveJournal.h): the temporary paths it made,
// and those of them it struck before it was killed.
std::vector<uint8_t> KilledProcessRecord(testsupport::MemoryOutputFileSystem& files, uint64_t process,
                                         const std::vector<std::u16string>& made,
                                         const std::vector<std::u16string>& struck = {}) {
  class Bytes final : public engine::SaveJournalFile {
   public:
    explicit Bytes(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool Append(std::span<const uint8_t> bytes) override {
      bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
      return true;
    }
    std::optional<std::vector<uint8_t>> Read(size_t) override { return bytes_; }
    bool Replace(std::span<const uint8_t> bytes) override {
      bytes_.assign(bytes.begin(), bytes.end());
      return true;
    }
    void Remove() override { bytes_.clear(); }

   private:
    std::vector<uint8_t>& bytes_;
  };
  std::vector<uint8_t> bytes;
  engine::SaveJournal journal(std::make_unique<Bytes>(bytes), process);
  for (const std::u16string& path : made) journal.Made(path, files.IdentityOf(path).value_or(engine::FileIdentity{}));
  for (const std::u16string& path : struck) journal.Struck(path);
  return bytes;  // the process is killed: the record stays as it is
}

// What a killed save left under its temporary name in a folder the save did not
// make is removed before the save writes there, and named in the report, where
// the killed process's record proves it made it and left it unfinished. A file
// that only bears such a name (the user's own, one the killed save had given
// another name before the file took this one, one of a save no record knows)
// stays byte for byte and is named as left; one the running process holds is
// not touched. The record keeps only what it lists in other folders.
TEST_F(SaveSessionTest, OnlyALeftoverARecordProvesAKilledSaveMadeIsRemoved) {
  files.Files[u"C:\\out\\~pelmo-77-0.tmp"].Bytes = {1};       // the killed process's, unfinished
  files.Files[u"C:\\out\\~pelmo-77-3.tmp"].Bytes = {2};       // its name struck: not its file
  files.Files[u"C:\\out\\~pelmo-5-7.tmp"].Bytes = {3};        // the user's own
  files.Files[u"C:\\out\\~pelmo-0-0.tmp"].Bytes = {4};        // the user's own
  files.Files[u"C:\\out\\~pelmo-1-900.tmp"].Bytes = {5};      // this process's own, held
  files.Files[u"C:\\out\\~pelmo-x.tmp"].Bytes = {6};          // not a save's name
  files.Files[u"C:\\other\\~pelmo-77-1.tmp"].Bytes = {7};     // the killed process's, in another folder
  files.JournalsLeft[0] = KilledProcessRecord(
      files, 77, {u"C:\\out\\~pelmo-77-0.tmp", u"C:\\other\\~pelmo-77-1.tmp", u"C:\\out\\~pelmo-77-3.tmp",
           u"C:\\out\\~pelmo-5-7.tmp"},  // bears another process: no proof of anything
      {u"C:\\out\\~pelmo-77-3.tmp"});
  const auto target = engine::PrepareSaveTarget(ctx, session, u"C:\\out", u"n.txt", true, std::nullopt);
  engine::OutputFile* file = engine::CreateSaveFile(ctx, session, *target);
  ASSERT_TRUE(file);
  engine::FinishSaveFile(ctx, session, *file, engine::CopyResult::Complete, 0);
  EXPECT_EQ(files.Files.count(u"C:\\out\\~pelmo-77-0.tmp"), 0u);
  const std::pair<std::u16string, uint8_t> kept[] = {
      {u"C:\\out\\~pelmo-77-3.tmp", 2}, {u"C:\\out\\~pelmo-5-7.tmp", 3},  {u"C:\\out\\~pelmo-0-0.tmp", 4},
      {u"C:\\out\\~pelmo-1-900.tmp", 5}, {u"C:\\out\\~pelmo-x.tmp", 6}, {u"C:\\other\\~pelmo-77-1.tmp", 7}};
  for (const auto& [path, byte] : kept) {
    ASSERT_EQ(files.Files.count(path), 1u);
    EXPECT_EQ(files.Files.at(path).Bytes, std::vector<uint8_t>{byte});
  }
  EXPECT_EQ(session.Tally.RemovedLeftovers, std::vector<std::u16string>{u"C:\\out\\~pelmo-77-0.tmp"});
  EXPECT_EQ(session.Tally.LookAlikesLeft, (std::vector<std::u16string>{u"C:\\out\\~pelmo-0-0.tmp",
                                                                       u"C:\\out\\~pelmo-5-7.tmp",
                                                                       u"C:\\out\\~pelmo-77-3.tmp"}));
  ASSERT_EQ(files.JournalsLeft.size(), 1u);
  const auto record = engine::ReadSaveJournal(files.JournalsLeft.at(0));
  ASSERT_TRUE(record);
  ASSERT_EQ(record->Unfinished.size(), 1u);
  EXPECT_EQ(record->Unfinished[0].Path, u"C:\\other\\~pelmo-77-1.tmp");
  EXPECT_NE(engine::SaveEndText(session.Tally)
                .find(u"1 file that a save ended by force had left unfinished under a temporary name removed:\r\n"
                      u"    C:\\out\\~pelmo-77-0.tmp\r\n"
                      u"3 files named as a save names a file while writing it, not known to be left by a save "
                      u"ended by force, left as they are:\r\n"
                      u"    C:\\out\\~pelmo-0-0.tmp\r\n"),
            std::u16string::npos);
  EXPECT_TRUE(session.Tally.AllSaved());

  // Saved into that other folder, the record has nothing left to prove: it goes.
  engine::SaveSession next;
  const auto other = engine::PrepareSaveTarget(ctx, next, u"C:\\other", u"n.txt", true, std::nullopt);
  engine::FinishSaveFile(ctx, next, *engine::CreateSaveFile(ctx, next, *other), engine::CopyResult::Complete, 0);
  EXPECT_EQ(next.Tally.RemovedLeftovers, std::vector<std::u16string>{u"C:\\other\\~pelmo-77-1.tmp"});
  EXPECT_TRUE(files.JournalsLeft.empty());
}

// A record proves a file, not a path: what stands at a path it lists is
// removed only while it is the file the killed save made. Another file made
// there since (a recovered file at that very path, the user's own), a record of
// another form (hand-written, or an older build's, which names paths alone),
// and whatever a record names in a folder a save made new, are no proof; a
// leftover is removed whatever process now bears the number in its name; and a
// record loses only the names a save dealt with (removed, or no longer there),
// not those it found held.
TEST_F(SaveSessionTest, ARecordProvesTheFileItsSaveMadeWhateverProcessNowBearsItsNumber) {
  // Numbered past those this process's own files take here.
  const std::u16string killed = u"C:\\out\\~pelmo-77-10.tmp", held = u"C:\\out\\~pelmo-77-11.tmp",
                       replaced = u"C:\\out\\~pelmo-77-12.tmp", forged = u"C:\\out\\~pelmo-77-13.tmp",
                       gone = u"C:\\new\\X\\~pelmo-77-14.tmp";
  for (const std::u16string& path : {killed, held, replaced, gone}) files.Files[path].Bytes = {1};
  files.JournalsLeft[0] = KilledProcessRecord(files, 77, {killed, held, replaced, gone});
  files.Files.erase(replaced);
  files.Files.erase(gone);
  files.Files[replaced].Bytes = {2};  // made at that path since: another file
  files.Files[forged].Bytes = {3};
  const std::string older = std::string("PELMO-SAVE-JOURNAL-1") + '\0' + "77" + '\0' + "+" +
                            engine::Utf16ToUtf8(forged) + '\0';
  files.JournalsLeft[1].assign(older.begin(), older.end());
  files.HeldFiles.insert(held);
  files.TemporaryProcess = 77;  // the number came round again: this process bears it
  files.ReportsNewFolders = true;
  const auto save = [&](engine::SaveSession& run, const std::u16string& folder) {
    const auto target = engine::PrepareSaveTarget(ctx, run, folder, u"n.txt", true, std::nullopt);
    ASSERT_TRUE(target);
    engine::FinishSaveFile(ctx, run, *engine::CreateSaveFile(ctx, run, *target), engine::CopyResult::Complete, 0);
  };
  files.Folders.insert(u"C:\\out");
  save(session, u"C:\\new\\X");
  save(session, u"C:\\out");
  EXPECT_EQ(session.Tally.RemovedLeftovers, std::vector<std::u16string>{killed});
  EXPECT_EQ(files.Files.count(killed), 0u);
  for (const auto& [path, byte] : {std::pair{held, 1}, std::pair{replaced, 2}, std::pair{forged, 3}}) {
    ASSERT_EQ(files.Files.count(path), 1u);
    EXPECT_EQ(files.Files.at(path).Bytes, std::vector<uint8_t>{static_cast<uint8_t>(byte)});
  }
  ASSERT_EQ(files.JournalsLeft.count(0), 1u);
  const auto record = engine::ReadSaveJournal(files.JournalsLeft.at(0));
  ASSERT_TRUE(record);
  ASSERT_EQ(record->Unfinished.size(), 1u);
  EXPECT_EQ(record->Unfinished[0].Path, held);
  EXPECT_EQ(files.JournalsLeft.count(1), 1u);  // not a record this build reads: left as it is

  // Let go by whoever held it, the file goes with the next save into that folder.
  files.HeldFiles.clear();
  files.TemporaryProcess = 78;
  engine::SaveSession next;
  save(next, u"C:\\out");
  EXPECT_EQ(next.Tally.RemovedLeftovers, std::vector<std::u16string>{held});
  EXPECT_EQ(files.JournalsLeft.count(0), 0u);
}

// Where no record of the temporary files can be kept, the report says that a
// file left by a save ended by force would not be removed.
TEST_F(SaveSessionTest, ASaveWithNoRecordSaysItsLeftoversWouldStay) {
  for (const bool kept : {true, false}) {
    testsupport::MemoryOutputFileSystem fresh;
    fresh.NoJournal = !kept;
    ctx.Files = &fresh;
    engine::SaveSession run;
    const auto target = engine::PrepareSaveTarget(ctx, run, u"C:\\out", u"n.txt", true, std::nullopt);
    ASSERT_TRUE(target);
    engine::FinishSaveFile(ctx, run, *engine::CreateSaveFile(ctx, run, *target), engine::CopyResult::Complete, 0);
    EXPECT_EQ(engine::SaveEndText(run.Tally).find(u"No record of this save's temporary files could be kept: had it "
                                                   u"been ended by force, the file it was writing would not have "
                                                   u"been removed by a later save.") != std::u16string::npos,
              !kept);
    ctx.Files = &files;
  }
}

// A whole file the folder would not name stays under its temporary name as a
// file the save keeps: struck from the process's record, so that no later save
// removes it, and said kept only while the folder holds it. A file system that
// drops a file whose naming it refused (fusefat) leaves nothing to be said kept.
TEST_F(SaveSessionTest, AFileKeptUnderItsTemporaryNameOutlivesLaterSavesAndOnlyWhatIsThereIsSaidKept) {
  files.RenamesFail = true;
  host.QuestionAnswers = {true, true, true};
  const auto keep = [&](engine::SaveSession& save, const std::u16string& name, engine::CopyResult copied) {
    const auto target = engine::PrepareSaveTarget(ctx, save, u"C:\\out", name, true, std::nullopt);
    engine::OutputFile* file = engine::CreateSaveFile(ctx, save, *target);
    EXPECT_TRUE(file && file->Write(std::vector<uint8_t>{9, 8}));
    return engine::FinishSaveFile(ctx, save, *file, copied, 0);
  };
  EXPECT_EQ(keep(session, u"whole.bin", engine::CopyResult::Complete), engine::FileSaveOutcome::NotNamed);
  ASSERT_EQ(session.Tally.NotNamedFiles.size(), 1u);
  const std::u16string kept = session.Tally.NotNamedFiles[0].Path;
  EXPECT_TRUE(kept.starts_with(u"C:\\out\\~pelmo-1-"));
  EXPECT_EQ(session.Tally.NotNamedFiles[0].Meant, u"C:\\out\\whole.bin");
  EXPECT_EQ(files.Files.at(kept).Bytes, (std::vector<uint8_t>{9, 8}));
  ASSERT_TRUE(files.OwnJournal);
  EXPECT_TRUE(engine::ReadSaveJournal(*files.OwnJournal)->Unfinished.empty());
  // On the disk before the file is said kept: a power cut then leaves a record that strikes it.
  const std::vector<uint8_t> onDisk(files.OwnJournal->begin(),
                                    files.OwnJournal->begin() + static_cast<std::ptrdiff_t>(*files.OwnJournalFlushed));
  ASSERT_TRUE(engine::ReadSaveJournal(onDisk));
  EXPECT_TRUE(engine::ReadSaveJournal(onDisk)->Unfinished.empty());

  // The process ends; the saves after it into that folder leave the file as it is.
  files.JournalsLeft[0] = *files.OwnJournal;
  files.RenamesFail = false;
  for (uint64_t process : {2, 3}) {
    files.TemporaryProcess = process;
    engine::SaveSession next;
    EXPECT_EQ(keep(next, u"other.bin", engine::CopyResult::Complete), engine::FileSaveOutcome::Saved);
    EXPECT_TRUE(next.Tally.RemovedLeftovers.empty());
    EXPECT_EQ(next.Tally.LookAlikesLeft, std::vector<std::u16string>{kept});
    ASSERT_EQ(files.Files.count(kept), 1u);
    EXPECT_EQ(files.Files.at(kept).Bytes, (std::vector<uint8_t>{9, 8}));
  }

  // Dropped by the refused naming: whole or cut, nothing of it is said kept.
  files.RenamesFail = files.RefusedRenamesDrop = true;
  engine::SaveSession dropped;
  keep(dropped, u"gone.bin", engine::CopyResult::Complete);
  keep(dropped, u"cut.bin", engine::CopyResult::Interrupted);
  EXPECT_TRUE(dropped.Tally.NotNamedFiles.empty());
  EXPECT_TRUE(dropped.Tally.PartialFiles.empty());
  EXPECT_EQ(dropped.Tally.FailedFiles, std::vector<std::u16string>{u"C:\\out\\gone.bin"});
  EXPECT_EQ(dropped.Tally.FailureNotes, std::vector<std::u16string>{std::u16string(engine::kNameRefused) +
                                                                    u"; nothing of it kept"});
  ASSERT_EQ(dropped.Tally.UnkeptFiles.size(), 1u);
  EXPECT_EQ(dropped.Tally.UnkeptFiles[0].Path, u"C:\\out\\cut.bin");
  for (const auto& [path, stored] : files.Files) EXPECT_EQ(path.find(u"gone"), std::u16string::npos);
}

// A preview copy cut short (a full temporary disk) is removed at once: nothing
// of a user's file stays in the temporary folder, and nothing is asked.
TEST_F(SaveSessionTest, ACutPreviewCopyIsRemovedAtOnce) {
  files.SpaceLeft = 1;
  engine::SaveSession preview;
  preview.PreviewCopies = true;
  const auto target = engine::PrepareSaveTarget(ctx, preview, u"T:\\", u"tmp1.jpg", false, std::nullopt);
  engine::OutputFile* copy = engine::CreateSaveFile(ctx, preview, *target);
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->Write(std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(engine::FinishSaveFile(ctx, preview, *copy, engine::CopyResult::WriteFailed, 0),
            engine::FileSaveOutcome::Partial);
  EXPECT_TRUE(files.Files.empty());
  EXPECT_EQ(ctx.SaveControl.StopRequested.load(), 0);
  EXPECT_TRUE(host.CallsStartingWith("Question").empty());
}

// A target on the source is found by where the volumes lie, not only by letter.
TEST_F(SaveSessionTest, TargetOnTheSourceByDiskExtents) {
  ctx.LogicalDriveTable[0].RootPath = u"D:\\";
  ctx.SourceSelection.EntryIndex = 0;
  files.Extents[u"D:\\"] = {{1, 1048576, 1 << 30}};
  files.Extents[u"C:\\mnt\\d"] = {{1, 1048576, 1 << 30}};  // D: mounted in a folder too
  files.Extents[u"C:\\"] = {{0, 1048576, 1 << 30}};
  files.Extents[u"E:\\"] = {{1, (1 << 30) + 1048576, 1 << 20}};  // another volume of disk 1

  ctx.SourceDevice.SourceKind = engine::kSourceLogicalDrive;
  EXPECT_TRUE(engine::TargetIsOnSourceVolume(ctx, u"d:\\saved"));
  EXPECT_TRUE(engine::TargetIsOnSourceVolume(ctx, u"C:\\mnt\\d\\saved"));
  EXPECT_FALSE(engine::TargetIsOnSourceVolume(ctx, u"C:\\saved"));
  EXPECT_FALSE(engine::TargetIsOnSourceVolume(ctx, u"E:\\saved"));

  ctx.SourceDevice.SourceKind = engine::kSourceWholeDisk;  // physical disk 1
  ctx.SourceDevice.DriveNumber = 1;
  EXPECT_TRUE(engine::TargetIsOnSourceVolume(ctx, u"E:\\saved"));
  EXPECT_TRUE(engine::TargetIsOnSourceVolume(ctx, u"C:\\mnt\\d\\saved"));
  EXPECT_FALSE(engine::TargetIsOnSourceVolume(ctx, u"C:\\saved"));
  host.QuestionAnswers = {false};
  EXPECT_FALSE(engine::ConfirmSaveTarget(ctx, u"E:\\saved"));
  EXPECT_EQ(ctx.MessageRequest.Text, engine::kTargetOnSourceQuestion);
}

}  // namespace
