#pragma once
// What a save run did, file by file, and the text its end shows. Every count and
// every name the user is told comes from the outcomes recorded here, whichever
// way the save ends (whole, stopped, or with files that are not whole).

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// How saving one file ended. Every file a save handles ends in exactly one.
enum class FileSaveOutcome {
  Saved,          // written whole, every sector read
  LayoutGuessed,  // written whole along clusters that were guessed (its chain was lost): likely right, to be checked
  ChosenSize,     // a File Trace hit, written at the size the user chose: longer files cut, shorter ones padded
  Damaged,        // written to its end with zeros for unreadable sectors, or only as far as the volume goes
  Overwritten,    // not written: the disk gave its data to another file
  Partial,        // cut short by Stop, Skip or a failed write; what was written kept with the partial ending
  NotNamed,       // written to its end, but it could not be given its name: kept under another
  Failed,         // not created, its data not found, or its folder could not be made: nothing of it written
  Skipped,        // by the filters or a policy, or nothing to save
};

// A file the end of the save names, with why it is named there.
struct NotedFile {
  std::u16string Path;
  std::u16string Why;
  bool operator==(const NotedFile&) const = default;
};

// A file written whole and kept under another name than the one it was to have.
struct KeptFile {
  std::u16string Path;   // where it is kept
  std::u16string Meant;  // the path it was to have
  std::u16string Why;    // why it does not have it
  bool operator==(const KeptFile&) const = default;
};

// Files the user's own settings left out, counted by why (a save of the deleted
// files passes over every live one: naming them would bury the rest).
struct SkippedCount {
  std::u16string Why;
  uint64_t Files = 0;
  bool operator==(const SkippedCount&) const = default;
};

// Why files were left out or written under another name: the words the report groups them by.
inline constexpr char16_t kSkippedByFilters[] = u"not matched by the file filters";
inline constexpr char16_t kSkippedLiveFile[] = u"not deleted; the settings save deleted files only";
inline constexpr char16_t kSkippedDeletedFile[] = u"deleted; the settings save live files only";
inline constexpr char16_t kSkippedExistingName[] = u"a file of that name was there; the settings skip such files";
inline constexpr char16_t kSkippedNoData[] = u"no data to save";
inline constexpr char16_t kRenamedExistingFile[] = u"a file of that name was there";
inline constexpr char16_t kRenamedTakenByThisSave[] = u"another file or folder of this save has that name";
inline constexpr char16_t kRenamedAroundFolder[] = u"a folder has that name";
inline constexpr char16_t kRenamedAroundLink[] = u"a link stood at the name; it is never written through";
inline constexpr char16_t kRenamedUnsafeName[] = u"its name is not allowed on Windows";
inline constexpr char16_t kStoppedBeforeWriting[] = u"stopped before it was written; nothing kept";
inline constexpr char16_t kWriteFailed[] = u"a write failed";
// Why a file written whole could not be given its name.
inline constexpr char16_t kNameTooLong[] = u"its name is longer than the save folder's file system takes";
inline constexpr char16_t kNameRefused[] = u"the save folder's file system refused the name";
inline constexpr char16_t kEveryNameTaken[] = u"every name tried was taken";
// Why a file was cut short where the output takes no larger file.
inline constexpr char16_t kFileTooLarge[] =
    u"larger than the save folder takes, by its file system or by a limit set on this program";
// Why a save ended before its last file when the disk it writes to filled up.
inline constexpr char16_t kTargetDiskFull[] = u"the disk that holds the save folder is full";
// What is wrong with a file saved with damage besides what its records tell (SaveSession.h).
inline constexpr char16_t kDamageUnreadableSectors[] = u"unreadable sectors written as zeros";
inline constexpr char16_t kDamageCutAtVolumeEnd[] = u"cut at the end of the volume";
// The drive answered short: it ended (an image cut short, a card pulled) before sectors the file has.
inline constexpr char16_t kDamagePastDriveEnd[] = u"sectors past the end of the drive written as zeros";
// The drive's bytes or size changed after it was opened (an image another program writes to or cuts short).
inline constexpr char16_t kDamageDriveChanged[] = u"the drive changed after it was scanned";
inline constexpr char16_t kFirstClusterTaken[] = u"its first cluster now belongs to another file";
// A deleted FAT entry of exactly a live file's data: no reader can tell a move
// from a file of that name and size replaced within one 2-second step.
inline constexpr char16_t kSkippedOldPlace[] =
    u"the same as a live file's entry in name, size, first cluster and times: the place that file was moved "
    u"from, or a file it replaced within the same two seconds, whose own bytes are then gone";

struct SaveTally {
  uint64_t Saved = 0;
  uint64_t LayoutGuessed = 0;
  uint64_t ChosenSize = 0;
  uint64_t Damaged = 0;
  uint64_t Overwritten = 0;
  uint64_t Partial = 0;
  uint64_t NotNamed = 0;
  uint64_t Failed = 0;
  uint64_t Skipped = 0;
  uint64_t UnreadableSectors = 0;             // sectors of the source read as zeros while saving
  // The files the save was given (ticked, and below the ticked folders); 0 when
  // not counted. Those it did not handle were not reached.
  uint64_t Ticked = 0;
  uint32_t ChosenMegabytes = 0;               // the size File Trace hits were written with
  // Why the save could not go on (it ended before its last file); empty when it could.
  std::u16string CouldNotGoOn;
  std::vector<std::u16string> GuessedFiles;   // paths as written
  std::vector<std::u16string> ChosenSizeFiles;  // paths as written
  std::vector<std::u16string> DamagedFiles;   // paths as written
  std::vector<std::u16string> DamageNotes;    // beside each damaged path: what is wrong with it
  std::vector<std::u16string> PartialFiles;   // paths as kept, with the partial ending, of the files cut short
  std::vector<NotedFile> CutFiles;            // the path kept, and why when not Stop or Skip
  std::vector<NotedFile> UnkeptFiles;         // cut short with nothing kept as ".partial": the path meant, and why
  std::vector<KeptFile> NotNamedFiles;        // written whole, not given their names
  // Files a save that was killed had left under a save's temporary name, removed.
  std::vector<std::u16string> RemovedLeftovers;
  // Files under a name of that form that no record shows a killed save left
  // (the user's, recovered ones, kept ones): left as they are.
  std::vector<std::u16string> LookAlikesLeft;
  // The save wrote under temporary names that no record keeps: were it ended
  // by force, no later save would remove what it left.
  bool LeftoversUnrecorded = false;
  std::vector<NotedFile> OverwrittenFiles;    // the paths they were to have, with why
  std::vector<std::u16string> FailedFiles;    // paths that were to be written
  std::vector<std::u16string> FailureNotes;   // beside each failed path: why, when known
  std::vector<NotedFile> SkippedFiles;        // left out, with why
  std::vector<SkippedCount> SkippedByChoice;  // left out by the filters or the deleted-files policy
  std::vector<NotedFile> RenamedFiles;        // written under a name other than the disk's, with why
  // Folders as written whose later clusters, their chain gone, were joined to them
  // by long names whose entries run on from one cluster into the next.
  std::vector<std::u16string> JoinedFolders;
  // Files written below "Lost Dir" (no record shows the folder they were in),
  // and into how many of its pieces: its folders of their own, and itself.
  uint64_t LostDirFiles = 0;
  uint64_t LostDirPieces = 0;

  // Counts the file's outcome and names it where the report lists that outcome:
  // `note` says why (damage, what was kept, why it was skipped).
  void Record(FileSaveOutcome outcome, const std::u16string& path, const std::u16string& note = {});
  // A file cut short of which nothing is kept as ".partial" (stopped before it
  // was written, or the partial file could not be kept): counted as cut short,
  // never listed with the files kept.
  void RecordCutNothingKept(const std::u16string& path, const std::u16string& why);
  // A file written whole that could not be given the name `meant`, kept at `path`.
  void RecordNotNamed(const std::u16string& path, const std::u16string& meant, const std::u16string& why);
  // Files the filters or the deleted-files policy left out, counted by why; also
  // the live files a scan for a save of deleted files only counted.
  void RecordSkippedByChoice(const std::u16string& why, uint64_t files = 1);
  // The file or folder at `path` is written under another name than the disk's.
  void NoteRenamed(const std::u16string& path, const std::u16string& why);
  // True when every file that was not skipped was saved whole, no sector failed
  // and the save went on to its end.
  bool AllSaved() const {
    return LayoutGuessed == 0 && ChosenSize == 0 && Damaged == 0 && Overwritten == 0 && Partial == 0 &&
           NotNamed == 0 && Failed == 0 && UnreadableSectors == 0 && CouldNotGoOn.empty();
  }
  // Every file the save handled, whatever became of it.
  uint64_t Handled() const {
    return Saved + LayoutGuessed + ChosenSize + Damaged + Overwritten + Partial + NotNamed + Failed + Skipped;
  }
  // Files the save was given and never came to (Stop, or a save that could not go on).
  uint64_t NotReached() const { return Ticked > Handled() ? Ticked - Handled() : 0; }
  // Files written to their end, whole or with what they lack named.
  uint64_t WrittenToTheEnd() const { return Saved + LayoutGuessed + ChosenSize + Damaged; }
  // Files now in the target folder: those written to their end and the kept parts.
  uint64_t Written() const { return WrittenToTheEnd() + PartialFiles.size() + NotNamed; }
};

// The text the end of a save shows: " Files successfully saved." when every file
// was saved whole; else (first, why the save could not go on and how many of the
// ticked files it never came to) what was saved, saved along a guessed layout,
// saved at the chosen size, how many files went below "Lost Dir" and in how
// many pieces, damaged (a heading for each kind of damage),
// overwritten, cut short, failed and skipped,
// and the sectors that could not be read. Every ending then names the files
// written under a new name and the files skipped, each with why. A message box names the first `namesPerList` of each list and
// counts the rest; a report that is kept (the console's) names every file.
constexpr size_t kEndTextNamesPerList = 20;
std::u16string SaveEndText(const SaveTally& tally, size_t namesPerList = kEndTextNamesPerList);
// What the end text says below its first line, for a report that counts the
// files in its own first line (the command line's); empty when every file was
// saved whole under its own name, none below "Lost Dir", and no sector failed.
std::u16string SaveEndDetails(const SaveTally& tally, size_t namesPerList = kEndTextNamesPerList);
// "3 of the 15 ticked files were not reached.": the files given to a save that
// ended early and never came to, as every ending of a save says it; empty when
// the save did not count what it was given.
std::u16string NotReachedText(const SaveTally& tally);
// The end of a save the user stopped: "The save was stopped.", how many of the
// ticked files it never came to, and what became of every file it handled, never
// the success text.
std::u16string StoppedSaveEndText(const SaveTally& tally, size_t namesPerList = kEndTextNamesPerList);

}  // namespace engine
