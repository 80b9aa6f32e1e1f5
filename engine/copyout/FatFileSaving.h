#pragma once
// Copy-out of FAT files along their cluster chains, and of FAT folders with
// everything below them.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "EngineContext.h"
#include "SaveSession.h"
#include "results/ResultStore.h"

namespace engine {

struct FatFileSaveRequest {
  std::u16string TargetFolder;
  uint32_t FileIndex = 0;     // not used for copying
  bool VisibleSave = true;    // false for a preview copy: no filters, policies or report
  uint32_t FirstCluster = 0;
  uint32_t Size = 0;
  std::u16string Name;        // as found on the disk; made safe here
  uint32_t Deleted = 0;
  uint16_t WriteDate = 0;     // the file's time stamps
  uint16_t AccessDate = 0;
  FatEntryTimes Times;
  bool TimesKnown = true;     // else Times are read from the entry in ParentCluster
  uint32_t ParentCluster = 0;
};

// A listed file's name and whether it is deleted (LiveNamesKept).
std::pair<std::u16string_view, bool> DescribeFatFile(const FatFileEntry* file);

// A visible save of a listed file into `folder`.
FatFileSaveRequest FatSaveRequestFor(const FatFileEntry& file, const std::u16string& folder);

// 1 when the file was written whole (an empty file too: it has no clusters, so
// none is guessed nor taken, wherever its entry was found), 0 when it was skipped,
// could not be created or written, or Stop or Skip cut it short. The clusters are
// those of the chain in FAT 1, else FAT 2, else, for a deleted file (whose chain
// is gone), the layout the ownership map guessed (ownership/FatOwnership.h): its
// first cluster and those after it, saved "along a guessed layout" when it has
// more than one, or when a deleted file of a guessed layout beginning before it
// may have reached it. A live file whose chain breaks in both FATs (a loop) is
// read along its chain up to the break and then along a guess, saved "along a
// guessed layout" too. Who holds each cluster now comes from the map: a deleted
// file whose first cluster a live file holds is overwritten, nothing of it
// written; clusters another deleted record names are written and the file is
// damaged (it may hold that file's bytes), as is a live file whose chain another
// live chain shares (cross-linked). A deleted entry of exactly a live file's
// name, size, first cluster and times is that file's old place (it was moved, or
// replaced it within one time step, which nothing tells apart): skipped.
// Sectors that cannot be read and clusters beyond the volume are written as zeros.
int SaveFatFile(EngineContext& ctx, SaveSession& session, const FatFileSaveRequest& request);

// Saves the files of the folder whose first cluster is `firstCluster` into `path`;
// returns the number written.
uint64_t SaveFatFolderFiles(EngineContext& ctx, SaveSession& session, uint32_t firstCluster, const std::u16string& path);

// Re-creates the folder under `parentPath` with every folder and file below it
// (taken from the FAT lists), as every folder is saved (FolderSaveWalk.h).
void SaveFatFolder(EngineContext& ctx, SaveSession& session, uint32_t firstCluster, const std::u16string& parentPath,
                   const std::u16string& folderName);

// The files SaveFatFolder handles for the folder: every file below it, each folder once.
uint64_t CountFatFolderFiles(EngineContext& ctx, uint32_t firstCluster);

}  // namespace engine
