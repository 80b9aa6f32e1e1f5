/*
 * Counts what became of the files of a save and turns those counts into the text shown at its end.
 * While the save runs, the recording methods raise a counter and, for outcomes the report names,
 * append the path to a list; the text functions later only read the tally. They share one body,
 * AppendDetails, which prints its sections in a fixed order and leaves out the empty ones, and
 * differ in the lines put above it. A section is guarded by a counter or by its list, so an
 * outcome has to be recorded through these methods for the two to agree.
 */
#include "SaveReport.h"

#include <algorithm>

#include "ReadErrorReport.h"
#include "listing/ResultRows.h"

namespace engine {

// A file saved whole leaves only a count, and for guessed layouts and chosen sizes the note is
// dropped, because their headings already say what to check. Call it once per file: Handled() adds
// up these counters, and NotReached() subtracts that sum from Ticked.
void SaveTally::Record(FileSaveOutcome outcome, const std::u16string& path, const std::u16string& note) {
  switch (outcome) {
    case FileSaveOutcome::Saved: ++Saved; break;
    case FileSaveOutcome::LayoutGuessed:
      ++LayoutGuessed;
      GuessedFiles.push_back(path);
      break;
    case FileSaveOutcome::ChosenSize:
      ++ChosenSize;
      ChosenSizeFiles.push_back(path);
      break;
    case FileSaveOutcome::Overwritten:
      ++Overwritten;
      OverwrittenFiles.push_back({path, note});
      break;
    case FileSaveOutcome::Damaged:
      ++Damaged;
      DamagedFiles.push_back(path);
      // Pushed even when empty, so that the note at an index belongs to the path at the same
      // index; FailureNotes keeps step with FailedFiles in the same way.
      DamageNotes.push_back(note);
      break;
    case FileSaveOutcome::Partial:
      ++Partial;
      CutFiles.push_back({path, note});
      break;
    // The name it was to have is not known here, so it stays empty and KeptLine then shows the
    // path alone.
    case FileSaveOutcome::NotNamed: RecordNotNamed(path, {}, note); break;
    case FileSaveOutcome::Failed:
      ++Failed;
      FailedFiles.push_back(path);
      FailureNotes.push_back(note);
      break;
    case FileSaveOutcome::Skipped:
      ++Skipped;
      SkippedFiles.push_back({path, note});
      break;
  }
}

// Raises the same counter as FileSaveOutcome::Partial but fills another list, so Partial is the
// sum of both kinds and the report takes each kind's number from its list instead.
void SaveTally::RecordCutNothingKept(const std::u16string& path, const std::u16string& why) {
  ++Partial;
  UnkeptFiles.push_back({path, why});
}

void SaveTally::RecordNotNamed(const std::u16string& path, const std::u16string& meant, const std::u16string& why) {
  ++NotNamed;
  NotNamedFiles.push_back({path, meant, why});
}

// Reasons are matched by their exact text, so one file and then 40 more under the same words make
// a single entry of 41, while Skipped grows by 41 as well.
void SaveTally::RecordSkippedByChoice(const std::u16string& why, uint64_t files) {
  Skipped += files;
  for (SkippedCount& counted : SkippedByChoice) {
    if (counted.Why == why) {
      counted.Files += files;
      return;
    }
  }
  SkippedByChoice.push_back({why, files});
}

// Raises no counter: a renamed file still needs its outcome recorded, and a rename alone does not
// keep AllSaved() from being true.
void SaveTally::NoteRenamed(const std::u16string& path, const std::u16string& why) {
  RenamedFiles.push_back({path, why});
}

namespace {

// The line break goes before a line and only when text is already there, so the result never
// starts with a break, and a tally with nothing to tell leaves the text empty.
void AppendLine(std::u16string& text, const std::u16string& line) {
  if (!text.empty()) text += u"\r\n";
  text += line;
}

// "1 file" or "N files": the report counts single files too.
std::u16string FileCount(uint64_t files) { return DecimalText(files) + (files == 1 ? u" file" : u" files"); }

std::u16string Noted(const std::u16string& path, const std::u16string& note) {
  return note.empty() ? path : path + u" (" + note + u")";
}

// The first `namesPerList` entries, one a line, then how many more there are.
template <class Entries, class Line>
void AppendNames(std::u16string& text, size_t namesPerList, const Entries& entries, Line line) {
  // With 25 entries and a limit of 20, this gives 20 names and "and 5 more"; a limit of 0 gives
  // only "and 25 more".
  const size_t shown = std::min(entries.size(), namesPerList);
  for (size_t i = 0; i < shown; ++i) AppendLine(text, u"    " + line(i));
  if (entries.size() > shown) AppendLine(text, u"    and " + DecimalText(entries.size() - shown) + u" more");
}

void AppendPaths(std::u16string& text, size_t namesPerList, const std::vector<std::u16string>& paths,
                 const std::vector<std::u16string>& notes = {}) {
  AppendNames(text, namesPerList, paths, [&](size_t i) {
    // A list without notes, or with fewer notes than paths, shows the remaining paths bare.
    return Noted(paths[i], i < notes.size() ? notes[i] : std::u16string());
  });
}

void AppendNoted(std::u16string& text, size_t namesPerList, const std::vector<NotedFile>& files) {
  AppendNames(text, namesPerList, files, [&](size_t i) { return Noted(files[i].Path, files[i].Why); });
}

// Files listed by why, each reason a heading of its own in the order first met:
// a reason that many files share does not hide the few of another. Each file's
// line is its path, or what `line` makes of it.
template <class File, class Line>
void AppendByReason(std::u16string& text, size_t namesPerList, const std::vector<File>& files,
                    std::u16string (*verb)(uint64_t), Line line) {
  // A vector searched in turn keeps the order in which reasons were first met, which a sorted set
  // would lose. An empty file list gives no reasons and so no heading, which is why callers need
  // no check of their own.
  std::vector<std::u16string> reasons;
  for (const File& file : files) {
    if (std::find(reasons.begin(), reasons.end(), file.Why) == reasons.end()) reasons.push_back(file.Why);
  }
  for (const std::u16string& why : reasons) {
    // Points into `files`, which stays unchanged while the lines are made. The limit applies to
    // each reason by itself: with 20 names a list, 30 files of one reason and 2 of another give 20
    // names and "and 10 more", then both names of the second.
    std::vector<const File*> listed;
    for (const File& file : files) {
      if (file.Why == why) listed.push_back(&file);
    }
    AppendLine(text, verb(listed.size()) + (why.empty() ? u"" : u" (" + why + u")") + u":");
    AppendNames(text, namesPerList, listed, [&](size_t i) { return line(*listed[i]); });
  }
}

void AppendByReason(std::u16string& text, size_t namesPerList, const std::vector<NotedFile>& files,
                    std::u16string (*verb)(uint64_t)) {
  AppendByReason(text, namesPerList, files, verb, [](const NotedFile& file) { return file.Path; });
}

// A file kept under another name, with the name it was to have beside it.
std::u16string KeptLine(const KeptFile& file) {
  if (file.Meant.empty()) return file.Path;
  // Only the last part of the intended path is shown, so a Meant of "D:\Out\a.txt" reads "its own
  // name: a.txt".
  const size_t slash = file.Meant.rfind(u'\\');
  return file.Path + u" (its own name: " + (slash == std::u16string::npos ? file.Meant : file.Meant.substr(slash + 1)) +
         u")";
}

// What the headline leaves out: every file that is not plainly saved, then the
// renamed and the skipped ones, then the sectors that could not be read.
void AppendDetails(std::u16string& text, const SaveTally& tally, size_t namesPerList) {
  if (tally.LayoutGuessed != 0) {
    const bool one = tally.LayoutGuessed == 1;
    AppendLine(text, FileCount(tally.LayoutGuessed) + u" saved along a guessed layout (the disk no longer records " +
                         (one ? u"its clusters); please check it:" : u"their clusters); please check them:"));
    AppendPaths(text, namesPerList, tally.GuessedFiles);
  }
  if (!tally.JoinedFolders.empty()) {
    const bool one = tally.JoinedFolders.size() == 1;
    AppendLine(text, (one ? std::u16string(u"The later clusters of 1 folder, which the FAT no longer chains, were joined to it")
                          : u"The later clusters of " + DecimalText(tally.JoinedFolders.size()) +
                                u" folders, which the FAT no longer chains, were joined to them") +
                         u" by long names whose entries run on from one cluster into the next (their numbers and "
                         u"checksums agree):");
    AppendPaths(text, namesPerList, tally.JoinedFolders);
  }
  // For a single file the number of pieces is left out; 12 files in 3 pieces read "12 files were
  // saved below "Lost Dir" in 3 pieces".
  if (tally.LostDirFiles != 0) {
    const bool one = tally.LostDirFiles == 1;
    AppendLine(text, FileCount(tally.LostDirFiles) + (one ? u" was" : u" were") + u" saved below \"Lost Dir\"" +
                         (one ? u"" : u" in " + DecimalText(tally.LostDirPieces) +
                                          (tally.LostDirPieces == 1 ? u" piece" : u" pieces")) +
                         u": no record shows the folder " + (one ? u"it was in." : u"they were in."));
  }
  if (tally.ChosenSize != 0) {
    AppendLine(text, FileCount(tally.ChosenSize) + u" saved at the chosen size of " + DecimalText(tally.ChosenMegabytes) +
                         (tally.ChosenSize == 1 ? u" MB (a longer file is cut, a shorter one padded); please check it:"
                                                : u" MB (longer files are cut, shorter ones padded); please check them:"));
    AppendPaths(text, namesPerList, tally.ChosenSizeFiles);
  }
  if (tally.Damaged != 0) {
    // Each kind of damage under a heading that says what it is.
    std::vector<NotedFile> damaged;
    // Paths and notes lie in two lists, and are paired here so that AppendByReason can group them
    // by note.
    damaged.reserve(tally.DamagedFiles.size());
    for (size_t i = 0; i < tally.DamagedFiles.size(); ++i) {
      damaged.push_back({tally.DamagedFiles[i], i < tally.DamageNotes.size() ? tally.DamageNotes[i] : u""});
    }
    AppendByReason(text, namesPerList, damaged, [](uint64_t count) { return FileCount(count) + u" saved with damage"; });
  }
  if (tally.Overwritten != 0) {
    AppendLine(text, FileCount(tally.Overwritten) + u" overwritten on the disk, not saved:");
    AppendNoted(text, namesPerList, tally.OverwrittenFiles);
  }
  // Counted from the list, not from Partial, which also includes the files of which nothing was
  // kept.
  if (!tally.CutFiles.empty()) {
    AppendLine(text, FileCount(tally.CutFiles.size()) + u" cut short by Stop or Skip or by a failed write, "
                                                         u"what was written kept with the ending \".partial\":");
    AppendNoted(text, namesPerList, tally.CutFiles);
  }
  if (!tally.UnkeptFiles.empty()) {
    AppendLine(text, FileCount(tally.UnkeptFiles.size()) + u" cut short by Stop or Skip or by a failed write, " +
                         (tally.UnkeptFiles.size() == 1 ? u"nothing of it" : u"nothing of them") +
                         u" kept with the ending \".partial\":");
    AppendNoted(text, namesPerList, tally.UnkeptFiles);
  }
  AppendByReason(
      text, namesPerList, tally.NotNamedFiles,
      [](uint64_t count) {
        return FileCount(count) + (count == 1 ? u" written to its end but not given its name, kept under another name"
                                              : u" written to their end but not given their names, kept under other names");
      },
      KeptLine);
  if (tally.Failed != 0) {
    AppendLine(text, FileCount(tally.Failed) + u" could not be saved:");
    // Failed files are not grouped: each carries its reason on its own line, unlike the damaged,
    // renamed and skipped ones.
    AppendPaths(text, namesPerList, tally.FailedFiles, tally.FailureNotes);
  }
  AppendByReason(text, namesPerList, tally.RenamedFiles,
                 [](uint64_t count) { return DecimalText(count) + u" written under a new name"; });
  AppendByReason(text, namesPerList, tally.SkippedFiles, [](uint64_t count) { return FileCount(count) + u" skipped"; });
  // These files have no names to list, so each reason gets one line with its count; they are not
  // among SkippedFiles, though Skipped counts both.
  for (const SkippedCount& counted : tally.SkippedByChoice) {
    AppendLine(text, FileCount(counted.Files) + u" skipped (" + counted.Why + u").");
  }
  if (tally.UnreadableSectors != 0) {
    AppendLine(text, SectorCountText(tally.UnreadableSectors) + u" could not be read.");
  }
  if (!tally.RemovedLeftovers.empty()) {
    AppendLine(text, FileCount(tally.RemovedLeftovers.size()) +
                         u" that a save ended by force had left unfinished under a temporary name removed:");
    AppendPaths(text, namesPerList, tally.RemovedLeftovers);
  }
  if (!tally.LookAlikesLeft.empty()) {
    const bool one = tally.LookAlikesLeft.size() == 1;
    AppendLine(text, FileCount(tally.LookAlikesLeft.size()) +
                         u" named as a save names a file while writing it, not known to be left by a save ended by "
                         u"force, left as " + (one ? u"it is:" : u"they are:"));
    AppendPaths(text, namesPerList, tally.LookAlikesLeft);
  }
  if (tally.LeftoversUnrecorded) {
    AppendLine(text, u"No record of this save's temporary files could be kept: had it been ended by force, the file "
                     u"it was writing would not have been removed by a later save.");
  }
}

}  // namespace

// The noun follows the number ticked and the verb the number not reached: 15 ticked and 14 handled
// give "1 of the 15 ticked files was not reached."
std::u16string NotReachedText(const SaveTally& tally) {
  if (tally.Ticked == 0) return {};
  return DecimalText(tally.NotReached()) + u" of the " + DecimalText(tally.Ticked) +
         (tally.Ticked == 1 ? u" ticked file" : u" ticked files") +
         (tally.NotReached() == 1 ? u" was not reached." : u" were not reached.");
}

namespace {

// A save that ended before its last file: why, then how many of the files it
// was given it never came to, then what became of the rest.
std::u16string EndedEarlyText(const SaveTally& tally, const std::u16string& why, size_t namesPerList) {
  std::u16string text = why;
  // Checked here because NotReachedText is empty without a count, and appending it would leave a
  // blank line.
  if (tally.Ticked != 0) AppendLine(text, NotReachedText(tally));
  AppendLine(text, FileCount(tally.Saved) + u" saved whole.");
  AppendDetails(text, tally, namesPerList);
  return text;
}

// Adds the full stop itself, so the reason must come without one, as kTargetDiskFull does.
std::u16string CouldNotGoOnText(const SaveTally& tally) {
  return u"The save could not go on: " + tally.CouldNotGoOn + u".";
}

}  // namespace

// Skipped files do not prevent the success text, and the details below it still list them. Files
// not reached are looked at only when CouldNotGoOn is set, so a save the user stopped has to use
// StoppedSaveEndText.
std::u16string SaveEndText(const SaveTally& tally, size_t namesPerList) {
  if (!tally.CouldNotGoOn.empty()) return EndedEarlyText(tally, CouldNotGoOnText(tally), namesPerList);
  std::u16string text =
      tally.AllSaved() ? u" Files successfully saved." : FileCount(tally.Saved) + u" saved whole.";
  AppendDetails(text, tally, namesPerList);
  return text;
}

std::u16string SaveEndDetails(const SaveTally& tally, size_t namesPerList) {
  std::u16string text;
  AppendDetails(text, tally, namesPerList);
  return text;
}

std::u16string StoppedSaveEndText(const SaveTally& tally, size_t namesPerList) {
  // A save that broke is told so even when Stop had been pressed before.
  const std::u16string why = tally.CouldNotGoOn.empty() ? u"The save was stopped." : CouldNotGoOnText(tally);
  return EndedEarlyText(tally, why, namesPerList);
}

}  // namespace engine
