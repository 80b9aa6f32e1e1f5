#pragma once
// Saving NTFS files and folders found by a scan: resident data from the MFT
// record itself, non-resident data along its runs, into the target folder.

#include <cstdint>
#include <span>
#include <string>

#include "EngineContext.h"
#include "copyout/SaveSession.h"
#include "listing/FileFilters.h"
#include "ntfs/NtfsVolume.h"
#include "ntfs/RecordTimes.h"
#include "ownership/VolumeOwnership.h"
#include "results/ResultStore.h"

namespace engine {

// One file to save.
struct NtfsSaveRequest {
  std::u16string TargetFolder;
  std::u16string FileName;       // as found on the disk; made safe for writing here
  uint64_t Size = 0;             // the size the lists show
  // The file's record: a Quick Scan's by its number (its base record, read
  // through the MFT's run map); an Extensive Scan's by the sector where the scan
  // found it (0 for a file known by its number).
  uint32_t RecordNumber = 0;
  uint32_t FoundAtSector = 0;
  bool VisibleSave = true;       // false for a preview copy: no filters, policies or reports
  uint32_t Deleted = 0;
  uint64_t PendingFileTime = 0;  // the listed time: all three of the file's times when its record keeps none
};

// A visible save of a listed file into `folder`: a Quick Scan lists files by
// their record number, the Extensive Scan by the sector of the record it found.
NtfsSaveRequest NtfsSaveRequestFor(const TreeFileNode& file, const std::u16string& folder);
NtfsSaveRequest NtfsSaveRequestFor(const NtfsFileNode& file, const std::u16string& folder);

// Saves one file. True when the file was written whole with every sector read
// (or there was nothing to write); how it ended otherwise (skipped, damaged,
// overwritten, cut short, failed) is in the session's tally. Names, filters,
// policies and the rule for files cut short are those of every save
// (copyout/SaveSession.h). Who owns the clusters of a deleted file comes from
// the volume's ownership map (ownership/VolumeOwnership.h): a file whose first
// cluster holding its data another file holds now is overwritten, nothing of it
// written; its later clusters another file holds are written as zeros, and the
// file is damaged, as it is where another file may hold them.
bool SaveNtfsFile(EngineContext& ctx, SaveSession& session, const NtfsSaveRequest& request);

// Writes the data stream to the target's path: resident bytes, or its runs as
// CopyStreamData gives them (NtfsStreamCopy.h), with the clusters another file
// holds now (as `owners` tells: a deleted file's; null for a live one) as zeros.
// A file cut at the volume's end, a compressed unit that did not decode,
// clusters another file holds or may hold, or sectors unreadable since
// `unreadableBefore` damage it.
FileSaveOutcome WriteRunsToFile(EngineContext& ctx, SaveSession& session, const SaveTarget& target,
                                const ntfs::DataStream& stream, bool visibleSave, const OutputFileTimes& times,
                                uint64_t unreadableBefore, FileOwnership* owners = nullptr);

// Re-creates the folder below `parentPath` and saves everything below it; the
// files below a folder that cannot be made count as failed.
// Tells the session's record reader which records a save of a Quick Scan's
// files will ask for, in its order: the files below each folder of `folderIds`
// (a folder's own files first, then its folders', as the save walks them), then
// `fileIds`. They are then read ahead in runs of the MFT, as the listing reads
// it, rather than one read each.
void ExpectNtfsRecords(EngineContext& ctx, SaveSession& session, std::span<const uint32_t> folderIds,
                       std::span<const uint32_t> fileIds = {});
void SaveNtfsFolder(EngineContext& ctx, SaveSession& session, uint32_t folderId, const std::u16string& parentPath,
                    const std::u16string& folderName);
// The same as a save of its own; what it did.
SaveTally SaveNtfsFolder(EngineContext& ctx, uint32_t folderId, const std::u16string& parentPath,
                         const std::u16string& folderName, const FileFilterTable& filters);

// The files SaveNtfsFolder handles for the folder, saved or not: every file it
// walks to, with the live files a Quick Scan only counted.
uint64_t CountNtfsFolderFiles(EngineContext& ctx, uint32_t folderId);

// Saves the files of one folder into `folderPath`.
void SaveNtfsFolderFiles(EngineContext& ctx, SaveSession& session, uint32_t folderId, const std::u16string& folderPath);
// The same as a save of its own; what it did.
SaveTally SaveNtfsFolderFiles(EngineContext& ctx, uint32_t folderId, const std::u16string& folderPath,
                              const FileFilterTable& filters);

// The times a saved file gets: those its record keeps (ntfs/RecordTimes.h), else
// the listed time as all three; a time of 0 is left to the target.
OutputFileTimes SavedFileTimes(const std::optional<ntfs::RecordTimes>& recordTimes, uint64_t listedTime);

}  // namespace engine
