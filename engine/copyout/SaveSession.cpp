#include "SaveSession.h"

#include <cstring>

#include "ReadErrorReport.h"
#include "SavePaths.h"
#include "listing/ResultRows.h"

namespace engine {
namespace {

// "Copy ( n ) of" names tried for a kept partial file before it is removed instead.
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

// A name that a file may not overwrite: a folder (of this run or not) or a link.
bool NotAFile(OutputFileSystem& files, const SaveSession& session, const std::u16string& path) {
  return session.Created.Find(path).Folder.has_value() || files.FolderExists(path) || files.LinkExists(path);
}

void SplitPath(std::u16string_view path, std::u16string_view& folder, std::u16string_view& name) {
  const size_t slash = path.rfind(u'\\');
  folder = slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
  name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// Renames a file cut short so that its name says so; the new path, or nothing
// when it could not be renamed and was removed instead.
std::optional<std::u16string> KeepAsPartial(OutputFileSystem& files, const std::u16string& path) {
  std::u16string_view folder, name;
  SplitPath(path, folder, name);
  const std::u16string partialName = PartialFileName(name);
  for (uint64_t n = 0; n < kPartialNameAttempts; ++n) {
    const std::u16string candidate = JoinPath(folder, n == 0 ? partialName : CopyOfName(partialName, n));
    if (files.FileExists(candidate)) continue;
    if (files.RenameFile(path, candidate)) return candidate;
    break;  // the file system cannot rename it
  }
  files.RemoveFile(path);
  return std::nullopt;
}

void AppendLine(std::u16string& text, const std::u16string& line) {
  if (!text.empty()) text += u"\r\n";
  text += line;
}

void AppendNames(std::u16string& text, size_t namesPerList, const std::vector<std::u16string>& paths,
                 const std::vector<std::u16string>& notes = {}) {
  const size_t shown = std::min(paths.size(), namesPerList);
  for (size_t i = 0; i < shown; ++i) {
    const bool noted = i < notes.size() && !notes[i].empty();
    AppendLine(text, u"    " + paths[i] + (noted ? u" (" + notes[i] + u")" : u""));
  }
  if (paths.size() > shown) AppendLine(text, u"    and " + DecimalText(paths.size() - shown) + u" more");
}

}  // namespace

void SaveTally::Record(FileSaveOutcome outcome, const std::u16string& path, const std::u16string& damageNote) {
  switch (outcome) {
    case FileSaveOutcome::Saved: ++Saved; break;
    case FileSaveOutcome::Damaged:
      ++Damaged;
      DamagedFiles.push_back(path);
      DamageNotes.push_back(damageNote);
      break;
    case FileSaveOutcome::Partial: ++Partial; break;
    case FileSaveOutcome::Failed: ++Failed; FailedFiles.push_back(path); break;
    case FileSaveOutcome::Skipped: ++Skipped; break;
  }
}

bool PassesDeletedFilesPolicy(uint16_t policy, std::optional<uint32_t> deletedFlag) {
  if (!deletedFlag) return true;
  if (policy == 2) return *deletedFlag != 0;
  if (policy == 3) return *deletedFlag != 1;
  return true;
}

std::optional<SaveTarget> ChooseSaveTarget(EngineContext& ctx, SaveSession& session, const std::u16string& folder,
                                           const std::u16string& sanitizedName) {
  OutputFileSystem& files = *ctx.Files;
  SaveTarget target{JoinPath(folder, sanitizedName), sanitizedName};
  if (!SomethingAtPath(files, session, folder, target.Path)) return target;
  const uint16_t policy = ctx.RecoverySettings.ExistingNamePolicy;
  // Only a file the user had before may be skipped or overwritten; a folder never.
  const bool mustRename = TakenByThisRun(session, target.Path) || NotAFile(files, session, target.Path);
  if (!mustRename && policy == 3) return std::nullopt;
  if (mustRename || policy == 1) {
    for (uint64_t n = 1;; ++n) {
      const std::u16string name = CopyOfName(sanitizedName, n);
      const std::u16string path = JoinPath(folder, name);
      if (files.FileExists(path)) continue;
      // Overwrite was asked for, but a link is never written through: say where it went.
      if (policy == 2 && files.LinkExists(target.Path)) session.Tally.RenamedAroundLinks.push_back(path);
      return SaveTarget{path, name};
    }
  }
  return target;  // overwrite
}

std::optional<SaveTarget> PrepareSaveTarget(EngineContext& ctx, SaveSession& session, const std::u16string& folder,
                                            const std::u16string& diskName, bool visibleSave,
                                            std::optional<uint32_t> deletedFlag) {
  // The filters match the name as the list shows it, not the one written. A file
  // they leave out is only counted: a save of the deleted files passes over
  // every live one, and no path is made for those.
  if (visibleSave && !(PassesFileFilters(session.Filters, diskName) &&
                       PassesDeletedFilesPolicy(ctx.RecoverySettings.DeletedFilesPolicy, deletedFlag))) {
    ++session.Tally.Skipped;
    return std::nullopt;
  }
  const std::u16string safeName = SanitizeFileName(diskName);
  if (!visibleSave) return SaveTarget{JoinPath(folder, safeName), safeName};
  std::optional<SaveTarget> target = ChooseSaveTarget(ctx, session, folder, safeName);
  if (!target) session.Tally.Record(FileSaveOutcome::Skipped, JoinPath(folder, safeName));
  return target;
}

std::optional<std::u16string> CreateSaveFolder(EngineContext& ctx, SaveSession& session,
                                               const std::u16string& parentPath, const std::u16string& diskName,
                                               uint64_t folderKey) {
  OutputFileSystem& files = *ctx.Files;
  const std::u16string safeName = SanitizeFileName(diskName);
  for (uint64_t n = 0;; ++n) {
    const std::u16string path = JoinPath(parentPath, n == 0 ? safeName : CopyOfName(safeName, n));
    const CreatedPaths::Made made = session.Created.Find(path);
    if (made.File) continue;
    if (made.Folder) {
      if (made.Folder->Key == folderKey) return std::u16string(made.Folder->Path);
      continue;  // another folder of the disk whose name reads the same once made safe
    }
    if (SomethingAtPath(files, session, parentPath, path) && !files.FolderExists(path)) continue;  // a file or a link
    bool madeNow = false;
    if (!files.CreateFolderReportingNew(path, madeNow)) return std::nullopt;
    session.Created.AddFolder(path, folderKey, madeNow);
    if (session.LastFolderAsked == path) session.LastFolderAsked.clear();  // asked before it was made
    return path;
  }
}

int ReportSaveFile(EngineContext& ctx, const std::u16string& folder, const std::u16string& name) {
  const int processed = ++ctx.SaveControl.FilesProcessed;
  ctx.Host->SaveReportFile(folder, name, processed);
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

std::unique_ptr<OutputFile> CreateSaveFile(EngineContext& ctx, SaveSession& session, const std::u16string& path) {
  std::u16string_view folder, name;
  SplitPath(path, folder, name);
  std::unique_ptr<OutputFile> file = NameSurelyFree(session, folder, path) ? ctx.Files->CreateFileWithFreeName(path)
                                                                          : ctx.Files->CreateFileForWriting(path);
  if (!file) {
    session.Tally.Record(FileSaveOutcome::Failed, path);
    if (session.AskAfterFailures) AskAfterCreateFailure(ctx, path);
    return nullptr;
  }
  session.Created.AddFile(path);
  return file;
}

uint64_t UnreadableSectorCount(const EngineContext& ctx) { return ctx.ReadStats.UnreadableSectors.load(); }

std::u16string KnownDamageText(KnownDamage damage) {
  switch (damage) {
    case KnownDamage::None: break;
    case KnownDamage::TornRecord: return u"record damaged";
    case KnownDamage::GuessedLayout: return u"layout guessed";
    case KnownDamage::UndecodableData: return u"compressed data damaged";
  }
  return {};
}

FileSaveOutcome FinishSaveFile(EngineContext& ctx, SaveSession& session, const std::u16string& path,
                               OutputFile& file, CopyResult copied, uint64_t unreadableBefore, KnownDamage known) {
  const bool closed = file.Close();
  const bool writeFailed = copied == CopyResult::WriteFailed || !closed;
  FileSaveOutcome outcome = FileSaveOutcome::Saved;
  if (writeFailed) {
    outcome = FileSaveOutcome::Failed;
  } else if (copied == CopyResult::Interrupted) {
    outcome = FileSaveOutcome::Partial;
  } else if (copied == CopyResult::CutAtVolumeEnd || UnreadableSectorCount(ctx) != unreadableBefore ||
             known != KnownDamage::None) {
    outcome = FileSaveOutcome::Damaged;
  }
  if (outcome == FileSaveOutcome::Failed || outcome == FileSaveOutcome::Partial) {
    const std::optional<std::u16string> kept = KeepAsPartial(*ctx.Files, path);
    if (kept) {
      session.Tally.PartialFiles.push_back(*kept);
      session.Created.AddKeptPartial(*kept);
    }
  }
  session.Tally.Record(outcome, path, KnownDamageText(known));
  if (writeFailed && session.AskAfterFailures) AskAfterWriteFailure(ctx, path);
  return outcome;
}

bool SaveStopRequested(const EngineContext& ctx) { return ctx.SaveControl.StopRequested.load() == 1; }
bool SaveSkipRequested(const EngineContext& ctx) { return ctx.SaveControl.SkipRequested.load() == 1; }

namespace {

void AppendRenamedAroundLinks(std::u16string& text, const SaveTally& tally, size_t namesPerList) {
  if (tally.RenamedAroundLinks.empty()) return;
  AppendLine(text, DecimalText(tally.RenamedAroundLinks.size()) +
                       u" files written under a new name, since a link stood at their name:");
  AppendNames(text, namesPerList, tally.RenamedAroundLinks);
}

}  // namespace

std::u16string SaveEndText(const SaveTally& tally, size_t namesPerList) {
  if (tally.AllSaved()) {
    std::u16string text = u" Files successfully saved.";
    AppendRenamedAroundLinks(text, tally, namesPerList);
    return text;
  }
  std::u16string text = DecimalText(tally.Saved) + u" files saved whole.";
  AppendRenamedAroundLinks(text, tally, namesPerList);
  if (tally.Damaged != 0) {
    AppendLine(text, DecimalText(tally.Damaged) +
                         u" files saved with damage (unreadable sectors written as zeros, cut at the end of the "
                         u"volume, or as noted):");
    AppendNames(text, namesPerList, tally.DamagedFiles, tally.DamageNotes);
  }
  if (!tally.PartialFiles.empty()) {
    AppendLine(text, DecimalText(tally.PartialFiles.size()) + u" files cut short, kept with the ending \".partial\":");
    AppendNames(text, namesPerList, tally.PartialFiles);
  }
  if (tally.Partial != 0) AppendLine(text, DecimalText(tally.Partial) + u" files stopped or skipped while saving.");
  if (tally.Failed != 0) {
    AppendLine(text, DecimalText(tally.Failed) + u" files could not be saved:");
    AppendNames(text, namesPerList, tally.FailedFiles);
  }
  if (tally.Skipped != 0) AppendLine(text, DecimalText(tally.Skipped) + u" files skipped.");
  if (tally.UnreadableSectors != 0) {
    AppendLine(text, SectorCountText(tally.UnreadableSectors) + u" could not be read.");
  }
  return text;
}

}  // namespace engine
