#include "SaveSession.h"

#include <cstring>

#include "ReadErrorReport.h"
#include "WorkerFailure.h"
#include "copyout/NameFolding.h"
#include "SavePaths.h"
#include "listing/ResultRows.h"

namespace engine {
namespace {

// "Copy ( n ) of" names tried for a file's partial name before the file fails.
constexpr uint64_t kPartialNameAttempts = 1000;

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

struct PartialPath {
  std::u16string Path;
  bool SurelyFree = false;  // NameSurelyFree: the file system need not look
};

// The name a file is written under until it is whole: its partial name, or the
// first "Copy ( n ) of" it that is free. Never the name it is saved as, which
// it is longer than.
std::optional<PartialPath> FreePartialPath(OutputFileSystem& files, SaveSession& session, std::u16string_view folder,
                                           std::u16string_view name) {
  const std::u16string partialName = PartialFileName(name);
  for (uint64_t n = 0; n < kPartialNameAttempts; ++n) {
    std::u16string candidate = JoinPath(folder, n == 0 ? partialName : CopyOfName(partialName, n));
    const bool surelyFree = NameSurelyFree(session, folder, candidate);
    if (surelyFree || !files.FileExists(candidate)) return PartialPath{std::move(candidate), surelyFree};
  }
  return std::nullopt;
}

// Gives a file written whole the name it is saved as.
bool GiveItsName(OutputFileSystem& files, const SaveSession::FileBeingWritten& file) {
  if (file.Replaces) return files.RenameFileOver(file.Partial, file.Path);
  return file.PathFree ? files.RenameFileToFreeName(file.Partial, file.Path) : files.RenameFile(file.Partial, file.Path);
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
  SaveTarget target{JoinPath(folder, sanitizedName), sanitizedName};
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
      return SaveTarget{path, name, std::u16string(inTheWay.empty() ? kRenamedExistingFile : inTheWay)};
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

std::unique_ptr<OutputFile> CreateSaveFile(EngineContext& ctx, SaveSession& session, const SaveTarget& target) {
  OutputFileSystem& files = *ctx.Files;
  std::u16string_view folder, name;
  SplitPath(target.Path, folder, name);
  const bool pathFree = !target.Replaces && NameSurelyFree(session, folder, target.Path);
  std::optional<PartialPath> partial = FreePartialPath(files, session, folder, name);
  std::unique_ptr<OutputFile> file;
  if (partial) {
    file = partial->SurelyFree ? files.CreateFileWithFreeName(partial->Path) : files.CreateFileForWriting(partial->Path);
  }
  if (!file) {
    session.Tally.Record(FileSaveOutcome::Failed, target.Path);
    if (session.AskAfterFailures) AskAfterCreateFailure(ctx, target.Path);
    return nullptr;
  }
  session.Created.AddFile(target.Path);
  session.OpenFile = SaveSession::FileBeingWritten{target.Path, std::move(partial->Path), pathFree, target.Replaces};
  return file;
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

FileSaveOutcome FinishSaveFile(EngineContext& ctx, SaveSession& session, OutputFile& file, CopyResult copied,
                               uint64_t unreadableBefore, KnownDamage known) {
  const bool closed = file.Close();
  const SaveSession::FileBeingWritten open = std::move(*session.OpenFile);
  session.OpenFile.reset();
  const bool writeFailed = copied == CopyResult::WriteFailed || !closed;
  FileSaveOutcome outcome = FileSaveOutcome::Saved;
  if (writeFailed || copied == CopyResult::Interrupted) {
    outcome = FileSaveOutcome::Partial;
  } else if (copied == CopyResult::CutAtVolumeEnd || UnreadableSectorCount(ctx) != unreadableBefore ||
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
    if (copied == CopyResult::CutAtVolumeEnd) add(kDamageCutAtVolumeEnd);
    if (UnreadableSectorCount(ctx) != unreadableBefore) add(kDamageUnreadableSectors);
  }
  // A full disk takes no file after this one either: the save ends here, once,
  // saying why, instead of asking after every file and leaving each one empty.
  // A preview copy only fails.
  const bool diskFull = writeFailed && file.DiskFull();
  if (diskFull && session.AskAfterFailures) {
    session.Tally.CouldNotGoOn = kTargetDiskFull;
    ctx.SaveControl.StopRequested = 1;
  }
  const std::u16string renamedWhy = std::move(session.TargetRenamedWhy);
  session.TargetRenamedWhy.clear();
  if (diskFull && file.BytesWritten() == 0) {
    // Nothing of it is on the disk: no empty file is left, and it counts among
    // the files the save did not reach.
    ctx.Files->RemoveFile(open.Partial);
    return FileSaveOutcome::Partial;
  }
  const bool unnamed = outcome != FileSaveOutcome::Partial && !GiveItsName(*ctx.Files, open);
  if (unnamed) {
    outcome = FileSaveOutcome::Partial;
    note = kNotNamed;
  }
  if (outcome == FileSaveOutcome::Partial) {
    // One outcome for every file cut short, whatever cut it: named as it is kept.
    session.Tally.PartialFiles.push_back(open.Partial);
    session.Created.AddKeptPartial(open.Partial);
    if (writeFailed) note = kWriteFailed;
  } else if (!renamedWhy.empty()) {
    session.Tally.NoteRenamed(open.Path, renamedWhy);
  }
  session.Tally.Record(outcome, outcome == FileSaveOutcome::Partial ? open.Partial : open.Path, note);
  if ((unnamed || (writeFailed && !diskFull)) && session.AskAfterFailures) AskAfterWriteFailure(ctx, open.Path);
  return outcome;
}

namespace {

// The file a save that cannot go on was writing: its output object is gone
// (closed as the walk unwound), what it holds under its partial name is not the
// whole file.
void KeepUnfinishedFile(SaveSession& session) {
  if (!session.OpenFile) return;
  const std::u16string partial = std::move(session.OpenFile->Partial);
  session.OpenFile.reset();
  session.Tally.PartialFiles.push_back(partial);
  session.Created.AddKeptPartial(partial);
  session.Tally.Record(FileSaveOutcome::Partial, partial, u"the save could not go on");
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
  KeepUnfinishedFile(session);
}

bool SaveStopRequested(const EngineContext& ctx) { return ctx.SaveControl.StopRequested.load() == 1; }
bool SaveSkipRequested(const EngineContext& ctx) { return ctx.SaveControl.SkipRequested.load() == 1; }

}  // namespace engine
