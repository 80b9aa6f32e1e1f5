#include "SaveSession.h"

#include <cstring>

#include "ListedFileLengths.h"
#include "ReadErrorReport.h"
#include "SectorReader.h"
#include "WorkerFailure.h"
#include "copyout/NameFolding.h"
#include "SavePaths.h"
#include "listing/ResultRows.h"

namespace engine {
namespace {

// "Copy ( n ) of" names tried when a name is found taken as a file is given it,
// before the file is kept under another.
constexpr uint64_t kNameAttempts = 10000;
// A derived name ("Copy ( n ) of", ".partial") the output finds too long is tried
// this many units shorter, down to kShortestDerivedName: a file system that counts
// names in bytes of UTF-8 takes fewer characters than Windows.
constexpr size_t kShorterBy = 12;
constexpr size_t kShortestDerivedName = 24;

bool TakenByThisRun(const SaveSession& session, const std::u16string& path) {
  const CreatedPaths::Made made = session.Created.Find(path);
  return made.File || made.Folder.has_value();
}

// The one answer to "is this name free" that needs no file system: the run
// made `folder` (it was empty then) and nothing it put there may be this name on
// the target, compared as CreatedPaths compares, past every target's case rules.
// Any other answer is the file system's, which alone knows how it compares
// names; a save of thousands of files asks it once per file less.
// The files of one folder come one after another: its entry is looked up once.
// Making that folder forgets the entry.
bool NameSurelyFree(SaveSession& session, std::u16string_view folder, std::u16string_view path) {
  const std::u16string& last = session.LastFolderAsked;
  if (last.empty() || last.size() != folder.size() ||
      std::memcmp(last.data(), folder.data(), folder.size() * sizeof(char16_t)) != 0) {
    const std::optional<CreatedPaths::MadeFolder> made = session.Created.Find(folder).Folder;
    session.LastFolderMadeNow = made && made->MadeNow && made->Path == folder;
    session.LastFolderAsked = folder;
  }
  return session.LastFolderMadeNow && !session.Created.Find(path).Any();
}

// True when something stands at the path in `folder`.
bool SomethingAtPath(OutputFileSystem& files, SaveSession& session, const std::u16string& folder,
                     const std::u16string& path) {
  return !NameSurelyFree(session, folder, path) && files.FileExists(path);
}

// Why a file may not be written at a taken path whatever the policy: this run
// wrote it, or a folder (of this run or not) or a link stands there. Empty when
// it is a file the user had, which the policy decides about.
std::u16string_view NameInTheWay(OutputFileSystem& files, const SaveSession& session, const std::u16string& path) {
  if (TakenByThisRun(session, path)) return kRenamedTakenByThisSave;
  if (files.LinkExists(path)) return kRenamedAroundLink;
  if (files.FolderExists(path)) return kRenamedAroundFolder;
  return {};
}

void SplitPath(std::u16string_view path, std::u16string_view& folder, std::u16string_view& name) {
  const size_t slash = path.rfind(u'\\');
  folder = slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
  name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool PassesDeletedFilesPolicy(uint16_t policy, std::optional<uint32_t> deletedFlag) {
  if (!deletedFlag) return true;
  if (policy == 2) return *deletedFlag != 0;
  if (policy == 3) return *deletedFlag != 1;
  return true;
}

namespace {

// True when a live file still to come into `folder` keeps this name.
bool KeptForLiveFile(const SaveSession& session, const std::u16string& folder, const std::u16string& name) {
  return !session.KeptNames.empty() && session.KeptNamesFolder == folder &&
         session.KeptNames.count(FoldedName(name)) != 0;
}

}  // namespace

std::optional<SaveTarget> ChooseSaveTarget(EngineContext& ctx, SaveSession& session, const std::u16string& folder,
                                           const std::u16string& sanitizedName, bool deleted) {
  OutputFileSystem& files = *ctx.Files;
  SaveTarget target;
  target.Path = JoinPath(folder, sanitizedName);
  target.Name = sanitizedName;
  target.Deleted = deleted;
  const auto keptForLive = [&](const std::u16string& name) {
    return deleted && KeptForLiveFile(session, folder, name);
  };
  const bool somethingThere = SomethingAtPath(files, session, folder, target.Path);
  if (!somethingThere && !keptForLive(sanitizedName)) return target;
  const uint16_t policy = ctx.RecoverySettings.ExistingNamePolicy;
  // Only a file the user had before may be skipped or overwritten; a folder never.
  std::u16string_view inTheWay = somethingThere ? NameInTheWay(files, session, target.Path) : std::u16string_view();
  if (somethingThere && inTheWay.empty() && policy == 3) return std::nullopt;
  // A live file of this save comes for the name: the deleted one takes another.
  if (inTheWay.empty() && keptForLive(sanitizedName)) inTheWay = kRenamedTakenByThisSave;
  if (!inTheWay.empty() || policy == 1) {
    for (uint64_t n = 1;; ++n) {
      const std::u16string name = CopyOfName(sanitizedName, n);
      const std::u16string path = JoinPath(folder, name);
      if (keptForLive(name) || files.FileExists(path)) continue;
      return SaveTarget{path, name, std::u16string(inTheWay.empty() ? kRenamedExistingFile : inTheWay), false, n,
                        deleted};
    }
  }
  target.Replaces = somethingThere;  // overwrite
  return target;
}

std::optional<SaveTarget> PrepareSaveTarget(EngineContext& ctx, SaveSession& session, const std::u16string& folder,
                                            const std::u16string& diskName, bool visibleSave,
                                            std::optional<uint32_t> deletedFlag) {
  // The filters match the name as the list shows it, not the one written. A file
  // they leave out is only counted: a save of the deleted files passes over
  // every live one, and no path is made for those.
  session.TargetRenamedWhy.clear();
  if (visibleSave) {
    const uint16_t policy = ctx.RecoverySettings.DeletedFilesPolicy;
    const char16_t* skipped = !PassesFileFilters(session.Filters, diskName) ? kSkippedByFilters
                              : PassesDeletedFilesPolicy(policy, deletedFlag) ? nullptr
                              : policy == 2 ? kSkippedLiveFile
                                            : kSkippedDeletedFile;
    if (skipped != nullptr) {
      session.Tally.RecordSkippedByChoice(skipped);
      return std::nullopt;
    }
  }
  const std::u16string safeName = SanitizeFileName(diskName);
  // A preview copy takes the plain path, in place of one made before.
  if (!visibleSave) return SaveTarget{JoinPath(folder, safeName), safeName, {}, true};
  const bool deleted = deletedFlag.has_value() && *deletedFlag != 0;
  std::optional<SaveTarget> target = ChooseSaveTarget(ctx, session, folder, safeName, deleted);
  if (!target) {
    session.Tally.Record(FileSaveOutcome::Skipped, JoinPath(folder, safeName), kSkippedExistingName);
    return target;
  }
  session.TargetRenamedWhy = safeName != diskName ? std::u16string(kRenamedUnsafeName) : std::u16string();
  if (!target->RenamedWhy.empty()) {
    session.TargetRenamedWhy += (session.TargetRenamedWhy.empty() ? u"" : u"; ") + target->RenamedWhy;
  }
  return target;
}

std::optional<std::u16string> CreateSaveFolder(EngineContext& ctx, SaveSession& session,
                                               const std::u16string& parentPath, const std::u16string& diskName,
                                               uint64_t folderKey) {
  OutputFileSystem& files = *ctx.Files;
  const std::u16string safeName = SanitizeFileName(diskName);
  std::u16string_view inTheWay;  // why the folder's own name could not be used
  for (uint64_t n = 0;; ++n) {
    const std::u16string path = JoinPath(parentPath, n == 0 ? safeName : CopyOfName(safeName, n));
    const CreatedPaths::Made made = session.Created.Find(path);
    if (made.File || (made.Folder && made.Folder->Key != folderKey)) {
      // A file of this run, or another folder of the disk whose name reads the same once made safe.
      if (n == 0) inTheWay = kRenamedTakenByThisSave;
      continue;
    }
    if (made.Folder) return std::u16string(made.Folder->Path);
    if (SomethingAtPath(files, session, parentPath, path) && !files.FolderExists(path)) {  // a file or a link
      if (n == 0) inTheWay = files.LinkExists(path) ? kRenamedAroundLink : kRenamedExistingFile;
      continue;
    }
    bool madeNow = false;
    if (!files.CreateFolderReportingNew(path, madeNow)) return std::nullopt;
    session.Created.AddFolder(path, folderKey, madeNow);
    if (session.LastFolderAsked == path) session.LastFolderAsked.clear();  // asked before it was made
    std::u16string why = safeName != diskName ? std::u16string(kRenamedUnsafeName) : std::u16string();
    if (n != 0) why += (why.empty() ? u"" : u"; ") + std::u16string(inTheWay);
    if (!why.empty()) session.Tally.NoteRenamed(path, why);
    return path;
  }
}

int ReportSaveFile(EngineContext& ctx, const std::u16string& folder, const std::u16string& name) {
  const int processed = ++ctx.SaveControl.FilesProcessed;
  ctx.Host->SaveReportFile(folder, name, processed);
  // The save dialog's Stop question holds the save here, with this file shown and
  // none of its data written yet.
  ctx.ScanControl.Pause.WaitWhileClosed();
  return processed;
}

namespace {

void AskWhetherToContinue(EngineContext& ctx, const std::u16string& text) {
  ctx.MessageRequest.Text = text;
  ctx.MessageRequest.Kind = kMessageError;
  if (!ctx.Host->AskQuestion(text, kMessageError)) ctx.SaveControl.StopRequested = 1;
}

}  // namespace

void AskAfterCreateFailure(EngineContext& ctx, const std::u16string& path) {
  AskWhetherToContinue(ctx, u"Error creating file : " + path + u".  Continue Recovery ? ");
}

void AskAfterWriteFailure(EngineContext& ctx, const std::u16string& path) {
  AskWhetherToContinue(ctx, u"Error writing file : " + path + u".  Continue Recovery ? ");
}

namespace {

// A folder the save writes into that it did not make may hold what a killed
// save left under its temporary name: removed before the first file there when
// a record proves a killed save made it, and named in the report, as are the
// files there that only look like it, left as they are (SaveLeftovers.h).
void RemoveLeftoversOnce(OutputFileSystem& files, SaveSession& session, std::u16string_view folder,
                         std::u16string_view path) {
  if (session.PreviewCopies) return;
  NameSurelyFree(session, folder, path);
  // The files of a folder come one after another: it is looked up once for them.
  if (session.LastFolderCleared == folder) return;
  session.LastFolderCleared = folder;
  if (!session.FoldersCleared.insert(FoldedName(folder)).second) return;
  if (session.LastFolderMadeNow) {
    // Made by this run: nothing was left in it, and what a record names there went with the folder before.
    session.Leftovers.Forget(files, std::u16string(folder));
    return;
  }
  SaveLeftovers::Found found = session.Leftovers.Clear(files, std::u16string(folder));
  for (std::u16string& removed : found.Removed) session.Tally.RemovedLeftovers.push_back(std::move(removed));
  for (std::u16string& alike : found.LeftAlone) session.Tally.LookAlikesLeft.push_back(std::move(alike));
}

}  // namespace

OutputFile* CreateSaveFile(EngineContext& ctx, SaveSession& session, const SaveTarget& target) {
  OutputFileSystem& files = *ctx.Files;
  std::u16string_view folder, name;
  SplitPath(target.Path, folder, name);
  RemoveLeftoversOnce(files, session, folder, target.Path);
  const bool pathFree = !target.Replaces && NameSurelyFree(session, folder, target.Path);
  std::unique_ptr<OutputFile> file = files.CreateUnnamedFile(target.Path);
  if (!session.PreviewCopies && files.TemporaryFilesUnrecorded()) session.Tally.LeftoversUnrecorded = true;
  if (!file) {
    session.Tally.Record(FileSaveOutcome::Failed, target.Path);
    if (!session.PreviewCopies) AskAfterCreateFailure(ctx, target.Path);
    return nullptr;
  }
  session.OpenFile = std::make_unique<SaveSession::FileBeingWritten>();
  session.OpenFile->File = std::move(file);
  session.OpenFile->Target = target;
  session.OpenFile->PathFree = pathFree;
  session.OpenFile->PastEndBefore = ctx.ReadStats.PastEndSectors.load();
  return session.OpenFile->File.get();
}

void MarkClustersTakenMeanwhile(SaveSession& session) {
  if (session.OpenFile) session.OpenFile->ClustersTakenMeanwhile = true;
}

uint64_t UnreadableSectorCount(const EngineContext& ctx) { return ctx.ReadStats.UnreadableSectors.load(); }

std::u16string KnownDamageText(KnownDamage damage) {
  switch (damage) {
    case KnownDamage::None: break;
    case KnownDamage::TornRecord: return u"record damaged";
    case KnownDamage::GuessedLayout: return u"layout guessed";
    case KnownDamage::UndecodableData: return u"compressed data damaged";
    case KnownDamage::ClustersTaken: return u"part of it now belongs to another file";
    case KnownDamage::ClustersShared: return u"may hold another file's bytes";
    case KnownDamage::ClustersCrossLinked: return u"shares clusters with another file's chain; may hold its bytes";
    case KnownDamage::ChosenSize: break;
  }
  return {};
}

namespace {

// How giving a file written whole its name ended.
struct NamingEnd {
  enum Kind { Named, SkippedByPolicy, WriteFailed, NotNamed } How = NotNamed;
  std::u16string Path;        // the name given
  std::u16string RenamedWhy;  // why it is not the one chosen before (empty when it is)
  std::u16string WhyNot;      // NotNamed: why

  static NamingEnd Given(std::u16string path, std::u16string_view why = {}) {
    return {Named, std::move(path), std::u16string(why), {}};
  }
  static NamingEnd Skipped(std::u16string path) { return {SkippedByPolicy, std::move(path), {}, {}}; }
  static NamingEnd Unfinished() { return {WriteFailed, {}, {}, {}}; }
  static NamingEnd NotGiven(std::u16string_view why) { return {NotNamed, {}, {}, std::u16string(why)}; }
};

NamingEnd NotNamedBecause(NameResult result) {
  return NamingEnd::NotGiven(result == NameResult::TooLong ? kNameTooLong : kNameRefused);
}

// "Copy ( n ) of" the file's own name from `n` on, the first that the file can be
// given: a name taken (by this run, by a live file still to come, or found taken
// as it is given) is passed over.
NamingEnd NameAsCopy(SaveSession& session, OutputFile& file, const SaveTarget& target, uint64_t n,
                     std::u16string_view why) {
  std::u16string_view folder, ignored;
  SplitPath(target.Path, folder, ignored);
  const std::u16string ownName = target.CopyNumber == 0 ? target.Name : std::u16string();
  std::u16string_view own = ownName;
  if (own.empty()) {
    // The name chosen before was a copy's already: its own name follows " ) of ".
    const size_t of = target.Name.find(u" ) of ");
    own = of == std::u16string::npos ? std::u16string_view(target.Name) : std::u16string_view(target.Name).substr(of + 6);
  }
  size_t limit = kMaxFileNameLength;
  for (uint64_t tried = 0; tried < kNameAttempts; ++tried) {
    const std::u16string name = CopyOfName(own, n, limit);
    const std::u16string path = JoinPath(folder, name);
    if ((target.Deleted && KeptForLiveFile(session, std::u16string(folder), name)) || TakenByThisRun(session, path)) {
      ++n;
      continue;
    }
    const NameResult result = file.GiveName(path, Naming::New);
    if (result == NameResult::Named) return NamingEnd::Given(path, why);
    if (result == NameResult::WriteFailed) return NamingEnd::Unfinished();
    if (result == NameResult::TooLong && limit > kShortestDerivedName) {
      limit -= kShorterBy;
      continue;
    }
    if (result != NameResult::Taken) return NotNamedBecause(result);
    ++n;
  }
  return NamingEnd::NotGiven(kEveryNameTaken);
}

// Gives a file written whole the name chosen for it; where that was taken
// meanwhile (another save into the folder, another program), the existing-name
// policy decides again, as it did when the name was chosen.
NamingEnd NameWholeFile(EngineContext& ctx, SaveSession& session, OutputFile& file,
                        const SaveSession::FileBeingWritten& open) {
  const SaveTarget& target = open.Target;
  const Naming how = target.Replaces ? Naming::Over : open.PathFree ? Naming::NewSurelyFree : Naming::New;
  const NameResult result = file.GiveName(target.Path, how);
  if (result == NameResult::Named) return NamingEnd::Given(target.Path);
  if (result == NameResult::WriteFailed) return NamingEnd::Unfinished();
  // "Copy ( n ) of" a name may be longer than the output takes where the name is not: shortened.
  if (result == NameResult::TooLong && target.CopyNumber != 0) {
    return NameAsCopy(session, file, target, target.CopyNumber, {});
  }
  if (result != NameResult::Taken) return NotNamedBecause(result);
  OutputFileSystem& files = *ctx.Files;
  if (target.CopyNumber != 0) return NameAsCopy(session, file, target, target.CopyNumber + 1, {});
  std::u16string_view inTheWay = NameInTheWay(files, session, target.Path);
  if (inTheWay.empty()) {
    // A file someone else put there: the user's policy for such files.
    const uint16_t policy = ctx.RecoverySettings.ExistingNamePolicy;
    if (policy == 3) return NamingEnd::Skipped(target.Path);
    if (policy == 2) {
      const NameResult over = file.GiveName(target.Path, Naming::Over);
      if (over == NameResult::Named) return NamingEnd::Given(target.Path);
      if (over == NameResult::WriteFailed) return NamingEnd::Unfinished();
      return NotNamedBecause(over);
    }
    inTheWay = kRenamedExistingFile;
  }
  return NameAsCopy(session, file, target, 1, inTheWay);
}

// Gives a file that is not to have its own name the first of the names
// `derived` makes (one for each longest length, from `limit` down) or
// "Copy ( n ) of" it that it can have; empty when none could be given (the file
// then stays where it is: under its temporary name, or nowhere).
template <class Derived>
std::u16string KeepUnderDerivedName(SaveSession& session, OutputFile& file, std::u16string_view folder,
                                    size_t limit, Derived derived) {
  uint64_t n = 0;
  for (uint64_t tried = 0; tried < kNameAttempts && limit >= kShortestDerivedName; ++tried) {
    const std::u16string derivedName = derived(limit);
    const std::u16string path = JoinPath(folder, n == 0 ? derivedName : CopyOfName(derivedName, n, limit));
    if (TakenByThisRun(session, path)) {
      ++n;
      continue;
    }
    const NameResult result = file.GiveName(path, NameSurelyFree(session, folder, path) ? Naming::NewSurelyFree : Naming::New);
    if (result == NameResult::Named) return path;
    if (result == NameResult::TooLong && limit > kShortestDerivedName) {
      limit -= kShorterBy;
      continue;
    }
    // Told of a failed close, the file is named as it is when asked again.
    if (result != NameResult::Taken && result != NameResult::WriteFailed) break;
    if (result == NameResult::Taken) ++n;
  }
  return {};
}

// A file cut short: its partial name, "NAME.partial", or that of its name in
// ASCII where the folder refused the first.
std::u16string KeepUnderPartialName(SaveSession& session, OutputFile& file, const SaveTarget& target) {
  std::u16string_view folder, name;
  SplitPath(target.Path, folder, name);
  std::u16string kept = KeepUnderDerivedName(session, file, folder, kMaxFileNameLength,
                                             [&](size_t limit) { return PartialFileName(name, limit); });
  const std::u16string ascii = AsciiFileName(name);
  if (!kept.empty() || ascii == name) return kept;
  return KeepUnderDerivedName(session, file, folder, kMaxFileNameLength,
                              [&](size_t limit) { return PartialFileName(ascii, limit); });
}

// A file written whole that the folder would not give its name: that name
// shortened where it was too long, in ASCII where the folder refused it (never
// a partial name, which says the file was cut, nor a temporary one); the report
// says which file it is.
std::u16string KeepUnderShorterName(SaveSession& session, OutputFile& file, const SaveTarget& target,
                                    const std::u16string& why) {
  std::u16string_view folder, name;
  SplitPath(target.Path, folder, name);
  if (why == kNameRefused) {
    const std::u16string ascii = AsciiFileName(name);
    if (ascii == name) return {};
    return KeepUnderDerivedName(session, file, folder, kMaxFileNameLength,
                                [&](size_t fit) { return FitFileName(ascii, fit); });
  }
  if (name.size() <= kShorterBy) return {};
  return KeepUnderDerivedName(session, file, folder, name.size() - kShorterBy,
                              [&](size_t fit) { return FitFileName(name, fit); });
}

// Whether the folder holds the file kept at `path`: listed, read afresh once the
// file is closed (a file system may drop a file whose naming it refused, and
// still answer for its name a while), with every byte written where it was
// written whole.
bool FolderHolds(OutputFileSystem& files, const std::u16string& path, uint64_t written, bool whole) {
  auto* listing = dynamic_cast<ListedFileLengths*>(&files);
  if (listing == nullptr) return files.FileExists(path);
  const std::optional<uint64_t> listed = listing->ListedFileLength(path);
  return listed && (!whole || *listed == written);
}

// Keeps a file that is not whole under its partial name, or one written whole
// and not given its name under another, and records it as the folder holds it.
// Nothing is kept of a preview copy.
void KeepNotWhole(EngineContext& ctx, SaveSession& session, SaveSession::FileBeingWritten& open,
                  FileSaveOutcome outcome, const std::u16string& note) {
  OutputFile& file = *open.File;
  const std::u16string& meant = open.Target.Path;
  if (session.PreviewCopies) {
    file.Discard();
    session.Tally.RecordCutNothingKept(meant, note);
    return;
  }
  const bool whole = outcome == FileSaveOutcome::NotNamed;
  std::u16string kept = whole ? KeepUnderShorterName(session, file, open.Target, note)
                              : KeepUnderPartialName(session, file, open.Target);
  file.Close();
  if (kept.empty()) kept = file.KeepUnderTemporaryName();
  if (!kept.empty() && !FolderHolds(*ctx.Files, kept, file.BytesWritten(), whole)) kept.clear();
  if (kept.empty()) {
    // No name could be given to a file that has none, or it is gone: nothing of it is said kept.
    if (whole) {
      session.Tally.Record(FileSaveOutcome::Failed, meant, note + u"; nothing of it kept");
    } else {
      session.Tally.RecordCutNothingKept(meant, note);
    }
    return;
  }
  if (whole) {
    session.Created.AddFile(kept);
    session.Tally.RecordNotNamed(kept, meant, note);
    return;
  }
  session.Created.AddKeptPartial(kept);
  if (outcome == FileSaveOutcome::Partial) session.Tally.PartialFiles.push_back(kept);
  session.Tally.Record(outcome, kept, note);
}

// A file named whose Close then failed may not hold what was written: it goes
// back under its partial name, as a file cut short by a failed write.
FileSaveOutcome TakeNameBack(EngineContext& ctx, SaveSession& session, const SaveSession::FileBeingWritten& open,
                             const std::u16string& named) {
  std::u16string_view folder, name;
  SplitPath(named, folder, name);
  const std::u16string partial = JoinPath(folder, PartialFileName(open.Target.Name));
  if (ctx.Files->RenameFile(named, partial)) {
    session.Created.AddKeptPartial(partial);
    session.Tally.PartialFiles.push_back(partial);
    session.Tally.Record(FileSaveOutcome::Partial, partial, kWriteFailed);
  } else {
    session.Created.AddFile(named);
    session.Tally.Record(FileSaveOutcome::Failed, named,
                         u"closing it failed once it had its name: it may not hold what was written");
  }
  if (!session.PreviewCopies) AskAfterWriteFailure(ctx, open.Target.Path);
  return session.Tally.FailedFiles.empty() || session.Tally.FailedFiles.back() != named ? FileSaveOutcome::Partial
                                                                                        : FileSaveOutcome::Failed;
}

void AskAfterNamingFailure(EngineContext& ctx, const std::u16string& path, const std::u16string& why) {
  AskWhetherToContinue(ctx, u"The file was written to its end, but it could not be given its name : " + path + u" (" +
                                why + u").  Continue Recovery ? ");
}

}  // namespace

FileSaveOutcome FinishSaveFile(EngineContext& ctx, SaveSession& session, OutputFile& file, CopyResult copied,
                               uint64_t unreadableBefore, KnownDamage known) {
  const std::unique_ptr<SaveSession::FileBeingWritten> open = std::move(session.OpenFile);
  bool writeFailed = copied == CopyResult::WriteFailed;
  FileSaveOutcome outcome = FileSaveOutcome::Saved;
  const bool cutShort = writeFailed || copied == CopyResult::Interrupted;
  // Short reads and a changed source only matter to a file written to its end.
  const bool pastDriveEnd = !cutShort && ctx.ReadStats.PastEndSectors.load() != open->PastEndBefore;
  const bool driveChanged = !cutShort && ChosenSourceChanged(ctx);
  // Clusters the drive gave another file while they were read: whatever their
  // layout, they may hold that file's bytes.
  const bool takenMeanwhile = !cutShort && open->ClustersTakenMeanwhile;
  if (takenMeanwhile && (known == KnownDamage::None || known == KnownDamage::GuessedLayout)) {
    known = KnownDamage::ClustersShared;
  }
  if (cutShort) {
    outcome = FileSaveOutcome::Partial;
  } else if (copied == CopyResult::CutAtVolumeEnd || UnreadableSectorCount(ctx) != unreadableBefore ||
             pastDriveEnd || driveChanged || takenMeanwhile ||
             known == KnownDamage::TornRecord || known == KnownDamage::UndecodableData ||
             known == KnownDamage::ClustersTaken || known == KnownDamage::ClustersShared ||
             known == KnownDamage::ClustersCrossLinked) {
    outcome = FileSaveOutcome::Damaged;
  } else if (known == KnownDamage::GuessedLayout) {
    // Every sector of the guessed clusters was read: most likely whole, but only the user can tell.
    outcome = FileSaveOutcome::LayoutGuessed;
  } else if (known == KnownDamage::ChosenSize) {
    outcome = FileSaveOutcome::ChosenSize;
  }
  std::u16string note;
  if (outcome == FileSaveOutcome::Damaged) {
    // Each damage by its own name: the report heads the files by what is wrong with them.
    const auto add = [&](const std::u16string& what) { note += (note.empty() ? u"" : u"; ") + what; };
    add(KnownDamageText(known));
    if (takenMeanwhile && known != KnownDamage::ClustersShared) add(KnownDamageText(KnownDamage::ClustersShared));
    if (copied == CopyResult::CutAtVolumeEnd) add(kDamageCutAtVolumeEnd);
    if (UnreadableSectorCount(ctx) != unreadableBefore) add(kDamageUnreadableSectors);
    if (pastDriveEnd) add(kDamagePastDriveEnd);
    if (driveChanged) add(kDamageDriveChanged);
  }
  std::u16string renamedWhy = std::move(session.TargetRenamedWhy);
  session.TargetRenamedWhy.clear();
  std::u16string namedPath;
  if (outcome != FileSaveOutcome::Partial) {
    const NamingEnd named = NameWholeFile(ctx, session, file, *open);
    switch (named.How) {
      case NamingEnd::Named:
        if (file.Close()) {
          namedPath = named.Path;
          if (!named.RenamedWhy.empty()) renamedWhy += (renamedWhy.empty() ? u"" : u"; ") + named.RenamedWhy;
          break;
        }
        return TakeNameBack(ctx, session, *open, named.Path);
      case NamingEnd::SkippedByPolicy:
        file.Discard();
        session.Tally.Record(FileSaveOutcome::Skipped, named.Path, kSkippedExistingName);
        return FileSaveOutcome::Skipped;
      case NamingEnd::WriteFailed:
        writeFailed = true;
        outcome = FileSaveOutcome::Partial;
        break;
      case NamingEnd::NotNamed:
        outcome = FileSaveOutcome::NotNamed;
        note = named.WhyNot;
        break;
    }
  }
  if (!namedPath.empty()) {
    session.Created.AddFile(namedPath);
    if (!renamedWhy.empty()) session.Tally.NoteRenamed(namedPath, renamedWhy);
    session.Tally.Record(outcome, namedPath, note);
    return outcome;
  }
  // A full disk takes no file after this one either: the save ends here, once,
  // saying why, instead of asking after every file and leaving each one empty.
  // A preview copy only fails.
  const bool diskFull = writeFailed && file.DiskFull();
  const bool tooLarge = writeFailed && !diskFull && file.TooLarge();
  if (diskFull && !session.PreviewCopies) {
    session.Tally.CouldNotGoOn = kTargetDiskFull;
    ctx.SaveControl.StopRequested = 1;
  }
  if (diskFull && file.BytesWritten() == 0) {
    // Nothing of it is on the disk: no empty file is left, and it counts among
    // the files the save did not reach.
    file.Discard();
    return FileSaveOutcome::Partial;
  }
  if (writeFailed) note = tooLarge ? kFileTooLarge : kWriteFailed;
  KeepNotWhole(ctx, session, *open, outcome, note);
  if (!session.PreviewCopies) {
    if (outcome == FileSaveOutcome::NotNamed) {
      if (session.NamingFailuresAsked.insert(note).second) AskAfterNamingFailure(ctx, open->Target.Path, note);
    } else if (writeFailed && !diskFull && !tooLarge) {
      AskAfterWriteFailure(ctx, open->Target.Path);
    }
  }
  return outcome;
}

namespace {

// The file a save that cannot go on was writing: what it holds is not the
// whole file; it is kept under its partial name.
void KeepUnfinishedFile(EngineContext& ctx, SaveSession& session) {
  if (!session.OpenFile) return;
  const std::unique_ptr<SaveSession::FileBeingWritten> open = std::move(session.OpenFile);
  KeepNotWhole(ctx, session, *open, FileSaveOutcome::Partial, u"the save could not go on");
}

}  // namespace

void RunSave(EngineContext& ctx, SaveSession& session, const std::function<void()>& walk) {
  try {
    walk();
    return;
  } catch (...) {
    // The walk's buffers are freed by now: what follows needs little memory.
    session.Tally.CouldNotGoOn = CurrentFailureText();
  }
  session.TargetRenamedWhy.clear();
  KeepUnfinishedFile(ctx, session);
}

bool SaveStopRequested(const EngineContext& ctx) { return ctx.SaveControl.StopRequested.load() == 1; }
bool SaveSkipRequested(const EngineContext& ctx) { return ctx.SaveControl.SkipRequested.load() == 1; }

}  // namespace engine
