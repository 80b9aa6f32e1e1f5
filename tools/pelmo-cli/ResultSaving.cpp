/*
 * Saves all results of a finished scan into one folder and returns the tally. SaveAllResults
 * prepares the folder, the deleted-files policy and the read-error count, then runs one of three
 * walks inside RunSave: carved hits, FAT folders or NTFS folders. The walks share one SaveSession,
 * whose tally is completed once the run is over.
 */
#include "ResultSaving.h"

#include <filesystem>

#include "SystemFiles.h"
#include "VolumeTree.h"
#include "ReadErrorReport.h"
#include "copyout/CarvedFileSaving.h"
#include "copyout/FatFileSaving.h"
#include "copyout/SaveSession.h"
#include "ntfs/NtfsCopyOut.h"

namespace cli {
namespace {

// Policy values of RecoverySettings.DeletedFilesPolicy.
constexpr uint16_t kAllFiles = 1;
constexpr uint16_t kDeletedOnly = 2;

void SaveFat(engine::EngineContext& ctx, engine::SaveSession& session, const std::u16string& target) {
  session.TickedFileCount = ctx.Results.FatFiles.size();
  // The root has no folder entry of its own, so its files are saved straight into the target
  // before the folders that lie in it.
  engine::SaveFatFolderFiles(ctx, session, kFatRootKey, target);
  // Copy the list first: saving never changes it, but the walk should not depend on that.
  const std::vector<engine::FatFolderEntry*> folders = ctx.Results.FatFoldersIn(kFatRootKey);
  for (const engine::FatFolderEntry* folder : folders) {
    // A folder is found by its first cluster, which serves as its key as kFatRootKey does for the
    // root.
    engine::SaveFatFolder(ctx, session, folder->FirstCluster, target, folder->Name);
  }
}

void SaveNtfs(engine::EngineContext& ctx, engine::SaveSession& session, const std::u16string& target) {
  // The call below takes a pointer and a length, so the root's number needs a variable with an
  // address.
  const uint32_t root = kNtfsRootId;
  engine::ExpectNtfsRecords(ctx, session, {&root, 1});
  engine::SaveNtfsFolderFiles(ctx, session, kNtfsRootId, target);
  const std::vector<engine::TreeFolderNode*> folders = ctx.Results.TreeFoldersIn(kNtfsRootId);
  for (const engine::TreeFolderNode* folder : folders) {
    engine::SaveNtfsFolder(ctx, session, folder->Id, target, folder->Name);
  }
}

void SaveCarved(engine::EngineContext& ctx, engine::SaveSession& session, const std::u16string& target) {
  session.TickedFileCount = ctx.Results.CarvedFiles.size();
  for (const engine::CarvedFile& hit : ctx.Results.CarvedFiles) {
    // Carved hits are a flat list without folders, so each request names the target itself.
    const engine::CarvedSaveRequest request{target, hit.RunningNumber, true, hit.StartSector, hit.DisplayName};
    engine::SaveCarvedFile(ctx, session, request);
  }
}

}  // namespace

engine::SaveTally SaveAllResults(engine::EngineContext& ctx, const std::string& targetFolder, bool deletedOnly) {
  // Throws std::filesystem::filesystem_error when the folder cannot be made, before the context is
  // changed.
  std::filesystem::create_directories(targetFolder);
  const std::u16string target = EnginePath(std::filesystem::absolute(targetFolder).string());
  ctx.RecoverySettings.DeletedFilesPolicy = deletedOnly ? kDeletedOnly : kAllFiles;
  ctx.SaveControl.TargetFolder = target;
  // Taken before the run because the tally needs a difference: with 4 unreadable sectors counted
  // here and 7 afterwards, the save reports 3.
  const engine::ReadErrorCounts readErrorsAtStart = engine::BeginReadErrorCount(ctx);
  engine::SaveSession session;
  engine::RunSave(ctx, session, [&] {
    // Every file found is given to the save (a save of the deleted ones skips the rest).
    session.Tally.Ticked = CountResults(ctx).Files;
    const uint16_t code = ctx.ActiveVolume.FileSystemCode;
    // The mode is tested before the file system: a trace of a whole image can carry a FAT or NTFS
    // code, yet its results are carved files.
    if (ctx.RecoveryMode == engine::kModeFileTrace) {
      SaveCarved(ctx, session, target);
    } else if (code == engine::kFileSystemFat16 || code == engine::kFileSystemFat32) {
      SaveFat(ctx, session, target);
    } else if (code == engine::kFileSystemNtfs) {
      SaveNtfs(ctx, session, target);
    }
  });
  session.Tally.UnreadableSectors = engine::CurrentReadErrors(ctx).Unreadable - readErrorsAtStart.Unreadable;
  // The run saves once: the map of who owns each cluster goes before the report.
  ctx.Results.Ownership.reset();
  // A member of a local object is not moved implicitly on return, so std::move avoids a copy.
  return std::move(session.Tally);
}

}  // namespace cli
