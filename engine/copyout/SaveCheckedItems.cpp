/*
 * Saves what the user ticked in the results: picks the target folder, asks before writing to the
 * source volume, counts the files, then saves them by the route that fits the recovery mode and
 * file system. Ticked items are looked up in the result store by id or tree item, and those no
 * longer found are passed over. One session runs through the whole save and its tally is the
 * result. The target folder must be set in SaveControl before the save starts, since each route
 * reads it from there.
 */
#include "SaveCheckedItems.h"

#include <utility>

#include "CarvedFileSaving.h"
#include "FatFileSaving.h"
#include "LiveNamesKept.h"
#include "ReadErrorReport.h"
#include "ntfs/NtfsCopyOut.h"
#include "SaveSession.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

char16_t UpperDriveLetter(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }

}  // namespace

void BrowseForSaveFolder(EngineContext& ctx) {
  // Cleared before the dialog opens, so that a cancelled or empty choice leaves no target rather
  // than the previous one.
  ctx.SaveControl.TargetFolder.clear();
  std::optional<std::u16string> chosen = ctx.Host->BrowseForFolder(kSaveFolderTitle);
  if (!chosen || chosen->empty()) return;
  std::u16string folder = *chosen;
  // A drive root keeps its backslash, because "E:" alone means the current folder on that drive.
  // Any other path loses its trailing ones: "E:\Out\\" becomes "E:\Out".
  const bool driveRoot = folder.size() == 3 && folder[1] == u':' && folder[2] == u'\\';
  while (!driveRoot && folder.size() > 1 && folder.back() == u'\\') folder.pop_back();
  ctx.SaveControl.TargetFolder = folder;
}

namespace {

bool SameDriveLetter(const std::u16string& root, const std::u16string& folder) {
  // A path that does not start with a letter and colon, such as a network path, never matches
  // here.
  if (root.size() < 2 || root[1] != u':' || folder.size() < 2 || folder[1] != u':') return false;
  return UpperDriveLetter(root[0]) == UpperDriveLetter(folder[0]);
}

bool ExtentsOverlap(const std::vector<DiskExtent>& a, const std::vector<DiskExtent>& b) {
  for (const DiskExtent& x : a) {
    for (const DiskExtent& y : b) {
      // Each extent ends just before StartingOffset + Length, so neighbours do not overlap: with
      // one at 0 of length 100 and one at 100 of length 50, the test 100 < 0 + 100 fails.
      if (x.DiskNumber == y.DiskNumber && x.StartingOffset < y.StartingOffset + y.Length &&
          y.StartingOffset < x.StartingOffset + x.Length) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool TargetIsOnSourceVolume(const EngineContext& ctx, const std::u16string& folder) {
  // Where the target's volume lies on the disks: a folder mounted from the source
  // volume, or any volume of a source disk, is the source whatever its letter.
  const std::vector<DiskExtent> target = ctx.Files != nullptr ? ctx.Files->DiskExtentsOf(folder) : std::vector<DiskExtent>{};
  // For a whole disk the disk number alone decides, wherever on it the target lies. With no
  // extents known for the target the answer is false.
  if (ctx.SourceDevice.SourceKind == kSourceWholeDisk) {
    for (const DiskExtent& extent : target) {
      if (extent.DiskNumber == ctx.SourceDevice.DriveNumber) return true;
    }
    return false;
  }
  if (ctx.SourceDevice.SourceKind != kSourceLogicalDrive) return false;
  const uint16_t index = ctx.SourceSelection.EntryIndex;
  if (index >= ctx.LogicalDriveTable.size()) return false;
  const std::u16string& root = ctx.LogicalDriveTable[index].RootPath;
  // The letter is compared first, so a plain match is found even when the target's extents are
  // unknown.
  if (SameDriveLetter(root, folder)) return true;
  // A target with extents also proves that ctx.Files is not null, so it can be used here without
  // another test.
  return !target.empty() && ExtentsOverlap(target, ctx.Files->DiskExtentsOf(root));
}

bool ConfirmSaveTarget(EngineContext& ctx, const std::u16string& folder) {
  // The question is asked only when the target is on the source; otherwise the save goes ahead at
  // once.
  if (!TargetIsOnSourceVolume(ctx, folder)) return true;
  return AskYesNo(ctx, kTargetOnSourceQuestion);
}

namespace {

void SaveCarvedFiles(EngineContext& ctx, SaveSession& session, const SaveSelection& selection) {
  for (uint32_t id : selection.TickedFileIds) {
    // Stop is looked at before each file, so the files already saved stay in the tally.
    if (SaveStopRequested(ctx)) return;
    const CarvedFile* hit = ctx.Results.FindCarvedFile(id);
    if (hit == nullptr) continue;
    SaveCarvedFile(ctx, session, {ctx.SaveControl.TargetFolder, hit->RunningNumber, true, hit->StartSector,
                                  hit->DisplayName});
  }
}

std::vector<const FatFileEntry*> TickedFatFiles(EngineContext& ctx, const SaveSelection& selection) {
  std::vector<const FatFileEntry*> files;
  for (uint32_t id : selection.TickedFileIds) {
    if (const FatFileEntry* file = ctx.Results.FindFatFile(id)) files.push_back(file);
  }
  return files;
}

// The ticked NTFS files, each as the request that saves it: the two scans keep
// NTFS files in lists of their own.
std::vector<NtfsSaveRequest> TickedNtfsFiles(EngineContext& ctx, const SaveSelection& selection) {
  std::vector<NtfsSaveRequest> requests;
  const std::u16string& target = ctx.SaveControl.TargetFolder;
  for (uint32_t id : selection.TickedFileIds) {
    // The id has to be looked up in the list of the scan that ran; both kinds of node end as the
    // same request, so the saving code need not tell them apart.
    if (ctx.RecoveryMode == kModeQuickScan) {
      if (const TreeFileNode* file = ctx.Results.FindTreeFile(id)) requests.push_back(NtfsSaveRequestFor(*file, target));
    } else if (const NtfsFileNode* file = ctx.Results.FindNtfsFile(id)) {
      requests.push_back(NtfsSaveRequestFor(*file, target));
    }
  }
  return requests;
}

// How many files a save of the selection is given: the ticked files that are
// there and every file below the ticked folders, counted as the save walks them.
uint64_t CountFilesToSave(EngineContext& ctx, const SaveSelection& selection) {
  // The mode and file system are tested in the same order as in SaveCheckedItems; the two must
  // stay in step, or the count would describe another route than the one taken. A file ticked by
  // itself that also lies below a ticked folder counts twice, since both passes of the save come
  // to it.
  const uint16_t code = ctx.ActiveVolume.FileSystemCode;
  uint64_t files = 0;
  if (ctx.RecoveryMode == kModeFileTrace) {
    for (uint32_t id : selection.TickedFileIds) files += ctx.Results.FindCarvedFile(id) != nullptr ? 1 : 0;
  } else if (code == kFileSystemFat16 || code == kFileSystemFat32) {
    for (TreeItem item : selection.TickedFolders) {
      if (const FatFolderEntry* folder = ctx.Results.FindFatFolderByTreeItem(item)) {
        files += CountFatFolderFiles(ctx, folder->FirstCluster);
      }
    }
    for (uint32_t id : selection.TickedFileIds) files += ctx.Results.FindFatFile(id) != nullptr ? 1 : 0;
  } else if (code == kFileSystemNtfs) {
    for (TreeItem item : selection.TickedFolders) {
      if (const TreeFolderNode* folder = ctx.Results.FindTreeFolderByTreeItem(item)) {
        files += CountNtfsFolderFiles(ctx, folder->Id);
      }
    }
    for (uint32_t id : selection.TickedFileIds) {
      const bool there = ctx.RecoveryMode == kModeQuickScan ? ctx.Results.FindTreeFile(id) != nullptr
                                                           : ctx.Results.FindNtfsFile(id) != nullptr;
      files += there ? 1 : 0;
    }
  }
  return files;
}

void SaveFatItems(EngineContext& ctx, SaveSession& session, const SaveSelection& selection) {
  const std::u16string& target = ctx.SaveControl.TargetFolder;
  for (TreeItem item : selection.TickedFolders) {
    if (SaveStopRequested(ctx)) return;
    const FatFolderEntry* folder = ctx.Results.FindFatFolderByTreeItem(item);
    if (folder != nullptr) SaveFatFolder(ctx, session, folder->FirstCluster, target, folder->Name);
  }
  // The ticked files all go into the target folder, from whichever folder they come.
  const std::vector<const FatFileEntry*> files = TickedFatFiles(ctx, selection);
  // Must be a named object that outlives the loop: its destructor clears the kept names from the
  // session, also when Stop returns early. It is made after the folders are saved, so it covers
  // just the files going straight into the target.
  const LiveNamesKept kept(ctx, session, target, files, DescribeFatFile);
  for (const FatFileEntry* file : files) {
    if (SaveStopRequested(ctx)) return;
    SaveFatFile(ctx, session, FatSaveRequestFor(*file, target));
  }
}

void SaveNtfsItems(EngineContext& ctx, SaveSession& session, const SaveSelection& selection) {
  const std::u16string& target = ctx.SaveControl.TargetFolder;
  // Built before anything is saved, because the record numbers of these files are needed for the
  // announcement below as well as for the saving at the end.
  const std::vector<NtfsSaveRequest> files = TickedNtfsFiles(ctx, selection);
  std::vector<uint32_t> folderIds, fileIds;
  for (TreeItem item : selection.TickedFolders) {
    if (const TreeFolderNode* folder = ctx.Results.FindTreeFolderByTreeItem(item)) folderIds.push_back(folder->Id);
  }
  for (const NtfsSaveRequest& request : files) {
    // A request with record number 0 is not announced, but it is still saved with the others
    // below.
    if (request.RecordNumber != 0) fileIds.push_back(request.RecordNumber);
  }
  // Folders and files are announced together, ahead of the first save, so this call has the whole
  // selection before it.
  ExpectNtfsRecords(ctx, session, folderIds, fileIds);
  for (TreeItem item : selection.TickedFolders) {
    if (SaveStopRequested(ctx)) return;
    const TreeFolderNode* folder = ctx.Results.FindTreeFolderByTreeItem(item);
    if (folder != nullptr) SaveNtfsFolder(ctx, session, folder->Id, target, folder->Name);
  }
  const LiveNamesKept kept(ctx, session, target, files, [](const NtfsSaveRequest& request) {
    // The view points into the request's own FileName, which stays valid because `files` outlives
    // the use of it.
    return std::pair<std::u16string_view, bool>(request.FileName, request.Deleted != 0);
  });
  for (const NtfsSaveRequest& request : files) {
    if (SaveStopRequested(ctx)) return;
    SaveNtfsFile(ctx, session, request);
  }
}

}  // namespace

SaveTally SaveCheckedItems(EngineContext& ctx, const SaveSelection& selection) {
  // The starting count is taken before any reading for this save, so that the subtraction at the
  // end leaves only its own errors: 5 at the start and 8 at the end give 3.
  const ReadErrorCounts readErrorsAtStart = BeginReadErrorCount(ctx);
  SaveSession session;
  session.Filters = selection.Filters;
  session.TickedFileCount = selection.TickedFileIds.size();
  // When the user declines, nothing is counted or saved, yet the ticks are still cleared below and
  // a tally without files is returned.
  if (ConfirmSaveTarget(ctx, ctx.SaveControl.TargetFolder)) {
    RunSave(ctx, session, [&] {
      // Counted before the first file is written, with the same lookups the save then uses.
      session.Tally.Ticked = CountFilesToSave(ctx, selection);
      const uint16_t code = ctx.ActiveVolume.FileSystemCode;
      if (ctx.RecoveryMode == kModeFileTrace) {
        SaveCarvedFiles(ctx, session, selection);
      } else if (code == kFileSystemFat16 || code == kFileSystemFat32) {
        SaveFatItems(ctx, session, selection);
      } else if (code == kFileSystemNtfs) {
        SaveNtfsItems(ctx, session, selection);
      }
    });
  }
  ctx.Host->ResultTreeUncheckSubtree(selection.ResultTreeRoot);
  ctx.Host->ResultTreeSyncListChecks();
  session.Tally.UnreadableSectors = CurrentReadErrors(ctx).Unreadable - readErrorsAtStart.Unreadable;
  // A member of a local is not moved on return by itself; without std::move the whole tally would
  // be copied.
  return std::move(session.Tally);
}

}  // namespace engine
