#pragma once
// What one save run shares between the files it writes: the user's filters, the
// number of ticked files (for the carved progress), the names it took (so that a
// later file or folder of the same run never lands on one of them) and the tally
// of how every file ended. Also the common start and end of every saved file:
// the policies, creating the file, the report to the save dialog and the
// verdict on what was written.
//
// No file stands under the name it is saved as until it is whole: it is made
// with no name at all where the target's system allows it (Linux), else under a
// short temporary name of the save's own in the same folder
// (OutputFileSystem::CreateUnnamedFile), and given its name only once written to
// its end and its times set; the existing-name policy is applied again at that
// moment, so that a name another program or another save took meanwhile gives
// the next "Copy ( n ) of" (or a skip or an overwrite, as the policy says). So
// whatever ends the save, also a signal no program can catch, no file under a
// name the save gives is cut short; a save killed leaves at most its one file
// under its temporary name, which the next save into that folder removes and
// names in its report when the killed process's record proves it made it
// (SaveLeftovers.h, SaveJournal.h): a file of any other kind that only bears
// such a name is left as it is, and named. A file cut short (a failed write or
// close, a full disk, Stop or Skip, a save that could not go on) keeps what was
// written under its partial name (the name with the ending ".partial",
// PartialFileName, or "Copy ( n ) of" that where it is taken), and the report
// names it; a file written whole that could not be given its name is kept
// under that name shortened, never a partial one, and the report names it
// beside the name it was to have, under a heading of its own. Either is said
// kept only where the folder holds it; failing every name, it stays under its
// temporary name as a file the save keeps, which no later save removes. A
// preview copy cut short is removed at once. A file that was written to its
// end but holds sectors that could not be read (written as zeros) gets its
// name; the report names it as damaged and it does not count as saved.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "EngineContext.h"
#include "OutputFileSystem.h"
#include "ReusedBuffer.h"
#include "copyout/CreatedPaths.h"
#include "copyout/FatEntryTimesLookup.h"
#include "copyout/SaveLeftovers.h"
#include "copyout/SaveReport.h"
#include "listing/FileFilters.h"
#include "ntfs/MftRecordReader.h"

namespace engine {

struct SaveSession {
  FileFilterTable Filters;
  uint64_t TickedFileCount = 0;
  // Copies a preview reads and deletes: no "Continue Recovery ?" after a file
  // fails, and a copy cut short is removed at once, so that nothing of a user's
  // file is left in the temporary folder.
  bool PreviewCopies = false;
  SaveTally Tally;
  // Paths this run created: files, folders with the key of the folder on the disk
  // they stand for, and files cut short and kept under a new name.
  CreatedPaths Created;
  // The folder whose names were last looked at, and whether this run made it.
  std::u16string LastFolderAsked;
  bool LastFolderMadeNow = false;
  // The copy loop's buffer, kept from file to file (FileDataCopier.h).
  engine::ReusedBuffer CopyBuffer;
  // MFT records read by number for the files that follow, the map made once.
  ntfs::MftRecordReader MftRecords;
  // FAT entries read again for times a loaded snapshot does not hold.
  FatEntryTimesLookup FatEntryLookup;
  // Why the file being saved goes under another name than the disk's (empty when
  // it does not); noted in the tally once the file is written.
  std::u16string TargetRenamedWhy;
  // The file created and not yet finished (CreateSaveFile): what a save that
  // cannot go on keeps under its partial name.
  struct FileBeingWritten;
  std::unique_ptr<FileBeingWritten> OpenFile;
  // Folders the save did not make whose leftovers of a killed save it removed
  // (folded), and the last of them as it was given; the records that prove
  // what a killed save left.
  std::unordered_set<std::u16string> FoldersCleared;
  std::u16string LastFolderCleared;
  SaveLeftovers Leftovers;
  // The names (folded) that live files still to come into KeptNamesFolder will
  // take; a deleted file of such a name gives it up (LiveNamesKept.h).
  std::u16string KeptNamesFolder;
  std::unordered_set<std::u16string> KeptNames;
  // Why names were refused that the user was asked about once: a folder that
  // refuses one name refuses its like, and the end report lists every file.
  std::unordered_set<std::u16string> NamingFailuresAsked;
};

// Runs a save's walk. Whatever it throws (the output's file system failing in a
// way it cannot report, memory running out) ends the save, never the program:
// the file being written is kept as partial and named, and the tally says why
// the save could not go on.
void RunSave(EngineContext& ctx, SaveSession& session, const std::function<void()>& walk);

// Which files the deleted-files policy lets through; `deletedFlag` is nothing for
// files that are neither (carved hits).
bool PassesDeletedFilesPolicy(uint16_t policy, std::optional<uint32_t> deletedFlag);

struct SaveTarget {
  std::u16string Path;
  std::u16string Name;  // the name written, after "Copy ( n ) of" when the first was taken
  std::u16string RenamedWhy;  // why the name is not the one asked for (empty when it is)
  // The user's file at Path is to be replaced (the overwrite policy), or a
  // preview copy made before.
  bool Replaces = false;
  uint64_t CopyNumber = 0;  // Name is "Copy ( CopyNumber ) of" the file's own (0: its own)
  bool Deleted = false;     // a deleted file, which leaves the names live files of its folder keep
};

struct SaveSession::FileBeingWritten {
  std::unique_ptr<OutputFile> File;
  SaveTarget Target;
  bool PathFree = false;  // nothing but this file may take Target.Path (a folder this run made, the name not in it)
  uint64_t PastEndBefore = 0;  // the reader's sectors beyond the source's end when the file was made
  bool ClustersTakenMeanwhile = false;  // MarkClustersTakenMeanwhile
};

// Marks the file being written as one some of whose clusters the drive gave
// another file while the save read them (FileOwnership::ReadClustersTakenSince):
// written to its end, it "may hold another file's bytes", whatever else is known.
void MarkClustersTakenMeanwhile(SaveSession& session);

// The path a file is to be written to under the existing-name policy: 1 (and a
// name this run took, or a folder in the way, whatever the policy) tries
// "Copy ( n ) of" names from n = 1, 3 skips, 2 overwrites. A deleted file
// (`deleted`) also leaves the names kept for live files of its folder. Nothing
// when the file is to be skipped.
std::optional<SaveTarget> ChooseSaveTarget(EngineContext& ctx, SaveSession& session, const std::u16string& folder,
                                           const std::u16string& sanitizedName, bool deleted = false);

// The target of one file found on the disk: its name made safe and joined to the
// folder. A save the user started (`visibleSave`) also applies the filters, the
// deleted-files policy and the existing-name policy; nothing (counted as
// skipped) when one of them skips the file. A preview copy takes the plain path.
std::optional<SaveTarget> PrepareSaveTarget(EngineContext& ctx, SaveSession& session, const std::u16string& folder,
                                            const std::u16string& diskName, bool visibleSave,
                                            std::optional<uint32_t> deletedFlag);

// Creates the folder for the disk's folder `folderKey` below `parentPath`: its
// name made safe, or "Copy ( n ) of" it when a file, a link or a folder this run
// made for another disk folder has that name. An existing folder the run did not
// make is used as it is. The folder's path, or nothing when it cannot be made.
std::optional<std::u16string> CreateSaveFolder(EngineContext& ctx, SaveSession& session,
                                               const std::u16string& parentPath, const std::u16string& diskName,
                                               uint64_t folderKey);

// Counts the file as processed and shows it in the save dialog; gives the count.
// While the save dialog asks whether to stop, the save holds here.
int ReportSaveFile(EngineContext& ctx, const std::u16string& folder, const std::u16string& name);

// Asks "Error creating file : <path>.  Continue Recovery ? "; No sets Stop.
void AskAfterCreateFailure(EngineContext& ctx, const std::u16string& path);
// Asks "Error writing file : <path>.  Continue Recovery ? "; No sets Stop.
void AskAfterWriteFailure(EngineContext& ctx, const std::u16string& path);

// Creates the file to be saved at the target's path, without that name
// (OutputFileSystem::CreateUnnamedFile), held by the session until
// FinishSaveFile; on failure asks whether to go on, counts it failed and gives
// null. Leftovers of a killed save in the folder go first, once a folder.
OutputFile* CreateSaveFile(EngineContext& ctx, SaveSession& session, const SaveTarget& target);

// How copying a file's data into its output file ended.
enum class CopyResult {
  Complete,
  CutAtVolumeEnd,  // the size runs past the volume (or the chain): written as far as the data goes
  Interrupted,     // Stop or Skip
  WriteFailed,
};

// The sectors of the source read as zeros so far (the reader's count).
uint64_t UnreadableSectorCount(const EngineContext& ctx);

// What is known to be wrong with a file before its bytes are looked at: written
// to its end, it is still not whole.
enum class KnownDamage {
  None,
  TornRecord,     // its MFT record's update sequence did not match (a torn write)
  GuessedLayout,  // its chain was broken: the clusters written were guessed
  UndecodableData,  // a compressed unit did not decode: zeros from its damaged chunk on
  ClustersTaken,  // a deleted file's later clusters are another file's now: written as zeros
  ClustersShared,  // clusters another file may have written, and which wrote them last cannot be told
  ClustersCrossLinked,  // a live chain that shares clusters with another live chain
  ChosenSize,     // a File Trace hit: written at the size the user chose, not its own
};
std::u16string KnownDamageText(KnownDamage damage);

// Gives the verdict on the file CreateSaveFile made, names and closes it,
// counted in the session's tally: a file written to its end is given its name
// (its times were set before), the existing-name policy deciding again where it
// was taken meanwhile; one that could not be given it is kept under that name
// shortened (NotNamed, asked about as such); a file cut short (also by a failed
// write or close) keeps its partial name; a failed write or close asks whether
// to go on; a file holding sectors that became unreadable since
// `unreadableBefore`, or with known damage, is damaged; so is one for which the
// source answered short (it ended before sectors read for the file since
// CreateSaveFile) or whose source changed since it was opened: nothing read
// then is known to be the file's. A write that found the
// disk full asks nothing: the save could not go on (kTargetDiskFull), Stop is
// set, and a file of which nothing was written is removed and left uncounted
// (not reached). One larger than the output takes is cut short and the save
// goes on. A preview copy that is not whole is removed.
FileSaveOutcome FinishSaveFile(EngineContext& ctx, SaveSession& session, OutputFile& file, CopyResult copied,
                               uint64_t unreadableBefore, KnownDamage known = KnownDamage::None);

bool SaveStopRequested(const EngineContext& ctx);
bool SaveSkipRequested(const EngineContext& ctx);

}  // namespace engine
