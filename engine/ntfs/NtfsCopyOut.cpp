#include "ntfs/NtfsCopyOut.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "SectorReader.h"
#include "copyout/FileDataCopier.h"
#include "copyout/FolderSaveWalk.h"
#include "copyout/LiveNamesKept.h"
#include "copyout/SavePaths.h"
#include "ntfs/MftRecordReader.h"
#include "ntfs/NtfsStreamCopy.h"
#include "ntfs/RecordTimes.h"

namespace engine {
namespace {

// The filters, the policies and the report of a save the user started; the
// target to write, or nothing when the file is skipped.
std::optional<SaveTarget> PrepareTarget(EngineContext& ctx, SaveSession& session, const NtfsSaveRequest& request) {
  std::optional<SaveTarget> target = PrepareSaveTarget(ctx, session, request.TargetFolder, request.FileName,
                                                       request.VisibleSave, request.Deleted);
  if (!target || !request.VisibleSave) return target;
  // Reported before the data is read, so that a file that turns out encrypted is
  // still counted and named in the dialog beside its message.
  ReportSaveFile(ctx, request.TargetFolder, target->Name);
  ctx.Host->SaveReportProgress(0);
  return target;
}

// The record a save starts from, into `buffer` and as `bytes`: a Quick Scan's
// file by its number, as the scan kept it (ResultStore::KeptRecords) or read
// through the MFT's run map; an Extensive Scan's where the scan found it.
ntfs::RecordRead ReadSavedRecord(EngineContext& ctx, SaveSession& session, const NtfsSaveRequest& request,
                                 ntfs::RecordBuffer& buffer, std::span<const uint8_t>& bytes) {
  ntfs::RecordRead read = ntfs::RecordRead::Ok;  // a record is kept only when it was read whole and intact
  if (request.FoundAtSector != 0) {
    read = session.MftRecords.ReadFoundAt(ctx, request.FoundAtSector, buffer);
  } else if (const std::span<uint8_t> room(buffer.data(), buffer.size());
             !ctx.Results.KeptRecords.CopyOut(request.RecordNumber, room)) {
    read = session.MftRecords.Read(ctx, request.RecordNumber, buffer);
  }
  // The read gave the buffer the record's own size.
  bytes = buffer;
  return read;
}

// The file's data stream and the times its base record keeps, and the key the
// ownership map knows its base record by (VolumeOwnership.h): its number after a
// Quick Scan, its sector on a volume the Extensive Scan found.
struct StoredFile {
  ntfs::DataStream Stream;
  std::optional<ntfs::RecordTimes> Times;
  uint64_t OwnerKey = 0;
};

// The stored file of the request. A torn record is read all the same; the
// stream is then marked as coming from one.
std::optional<StoredFile> ReadStoredFile(EngineContext& ctx, SaveSession& session, const NtfsSaveRequest& request) {
  ntfs::RecordBuffer buffer{};
  std::span<const uint8_t> record;
  const ntfs::RecordRead read = ReadSavedRecord(ctx, session, request, buffer, record);
  if (!ntfs::Usable(read)) return std::nullopt;
  const auto header = ntfs::ReadRecordHeader(record);
  if (!header) return std::nullopt;
  const bool torn = read == ntfs::RecordRead::Torn;
  ntfs::NtfsGeometry geometry = ntfs::GeometryOf(ctx.ActiveVolume);
  // On a volume the Extensive Scan found, a record may be of the volume before a
  // format with other clusters or records: its data's allocated size over its
  // clusters tells the cluster size it was written with, and it is read in those.
  bool foreign = false;
  if (request.FoundAtSector != 0 && ctx.RecoveryMode == kModeExtensiveScan) {
    const uint32_t own = ntfs::RecordSectorsPerCluster(record).value_or(0);
    foreign = ntfs::OfAnotherMft(own, static_cast<uint32_t>(record.size() / kSectorSize),
                                 geometry.SectorsPerCluster, ctx.ActiveVolume.SectorsPerMftRecord);
    if (foreign && own != 0) geometry.SectorsPerCluster = own;
  }
  const auto markForeign = [&](ntfs::DataStream& stream) {
    if (!foreign) return;
    stream.FromForeignMft = true;
    stream.ForeignSectorsPerCluster = geometry.SectorsPerCluster;
  };
  ntfs::MftRecordReader& records = session.MftRecords;
  const uint64_t ownKey = request.FoundAtSector != 0 ? request.FoundAtSector : request.RecordNumber;
  if (header->BaseRecord == 0) {
    const uint32_t own =
        request.FoundAtSector != 0 ? ntfs::OwnRecordNumber(record).value_or(0) : request.RecordNumber;
    ntfs::DataStream stream = ntfs::CollectDataStream(ctx, geometry, record, own, records);
    stream.FromTornRecord = stream.FromTornRecord || torn;
    markForeign(stream);
    return StoredFile{std::move(stream), ntfs::ReadRecordTimes(record), ownKey};
  }
  // An extension record the Extensive Scan found by its name: the base record
  // lists every piece of the data.
  const uint32_t baseNumber = header->BaseRecord;
  ntfs::RecordBuffer base{};
  // The volume's own MFT numbers none of a foreign record's other records.
  const ntfs::RecordRead baseRead =
      foreign ? ntfs::RecordRead::NotFileRecord : records.Read(ctx, baseNumber, base);
  if (ntfs::Usable(baseRead)) {
    ntfs::DataStream stream = ntfs::CollectDataStream(ctx, geometry, base, baseNumber, records);
    stream.FromTornRecord = stream.FromTornRecord || baseRead == ntfs::RecordRead::Torn;
    if (stream.Error == ntfs::StreamError::None) {
      const uint64_t baseKey = request.FoundAtSector != 0 ? records.SectorOf(ctx, baseNumber) : baseNumber;
      return StoredFile{std::move(stream), ntfs::ReadRecordTimes(base), baseKey};
    }
  }
  // Without a usable base record the extension's own runs are all there is.
  ntfs::DataStream stream = ntfs::CollectDataStream(ctx, geometry, record, 0, records);
  stream.FromTornRecord = stream.FromTornRecord || torn;
  markForeign(stream);
  return StoredFile{std::move(stream), std::nullopt, ownKey};
}

// Whether the first cluster that holds the stream's data is another file's now:
// what would be read from there is that file's start, not this one's. Resident
// data and holes are no clusters; a cluster past the initialised size holds
// nothing that is read.
bool FirstClusterTaken(EngineContext& ctx, const FileOwnership& owners, const ntfs::DataStream& stream) {
  if (stream.Resident) return false;
  const uint64_t clusterBytes = ntfs::GeometryOf(ctx.ActiveVolume).ClusterBytes();
  if (clusterBytes == 0) return false;
  uint64_t vcn = 0;
  for (const ntfs::DataRun& run : stream.Runs) {
    if (!run.Sparse && run.Length != 0) {
      return vcn < (stream.InitializedSize + clusterBytes - 1) / clusterBytes &&
             owners.VerdictAt(run.FirstCluster, ClaimBasis::Recorded) == ClusterVerdict::Taken;
    }
    vcn += run.Length;
    if (vcn < run.Length) return false;  // lengths past any volume
  }
  return false;
}

// Live files that a Quick Scan for a save of the deleted files only counted
// without listing them (ScanControl.CountLiveFilesOnly): such a save leaves
// them out, as its policy leaves out the live files it lists.
void SkipUnlistedLiveFiles(const EngineContext& ctx, SaveSession& session, uint32_t folderId) {
  const auto& unlisted = ctx.Results.UnlistedLiveFiles;
  if (const auto found = unlisted.find(folderId); found != unlisted.end()) {
    session.Tally.RecordSkippedByChoice(kSkippedLiveFile, found->second);
  }
}

}  // namespace

OutputFileTimes SavedFileTimes(const std::optional<ntfs::RecordTimes>& recordTimes, uint64_t listedTime) {
  // A time of 0 is no time: the file keeps the one the target gave it.
  const auto time = [](uint64_t value) { return value == 0 ? std::nullopt : std::optional<uint64_t>(value); };
  if (!recordTimes) return {time(listedTime), time(listedTime), time(listedTime)};
  return {time(recordTimes->Creation), time(recordTimes->LastAccess), time(recordTimes->LastWrite)};
}

FileSaveOutcome WriteRunsToFile(EngineContext& ctx, SaveSession& session, const SaveTarget& target,
                                const ntfs::DataStream& stream, bool visibleSave, const OutputFileTimes& times,
                                uint64_t unreadableBefore, FileOwnership* owners) {
  // Skip was cleared when the file started: one pressed since the dialog named it counts.
  OutputFile* file = CreateSaveFile(ctx, session, target);
  if (!file) return FileSaveOutcome::Failed;
  StreamCopyResult copy;
  if (stream.Resident) {
    if (!file->Write(stream.ResidentBytes)) copy.Result = CopyResult::WriteFailed;
    // The bar ends where the file did, as the copy of a file's runs ends it.
    if (visibleSave && copy.Result == CopyResult::Complete) ctx.Host->SaveReportProgress(99);
  } else {
    FileDataCopier copier(ctx, session.CopyBuffer, *file, stream.RealSize, visibleSave);
    copy = CopyStreamData(ctx, stream, copier, owners);
  }
  const CopyResult copied = copy.Result;
  const bool written = copied == CopyResult::Complete || copied == CopyResult::CutAtVolumeEnd;
  if (written) file->SetTimes(times);
  // Once a deleted file is written, the allocation of the clusters it was read
  // from is read again: a drive in use may have given them away meanwhile.
  if (written && owners != nullptr && owners->ReadClustersTakenSince()) MarkClustersTakenMeanwhile(session);
  KnownDamage known = KnownDamage::None;
  if (stream.FromTornRecord) {
    known = KnownDamage::TornRecord;
  } else if (stream.FromForeignMft && !stream.Resident) {
    // Read with the cluster size its own MFT tells (or, told none, a guess), and
    // weighed against no other record: the user checks it.
    known = KnownDamage::GuessedLayout;
  } else if (copy.ClustersTaken) {
    // Named before any damage it leads to: a compressed unit cut by zeros does not decode.
    known = KnownDamage::ClustersTaken;
  } else if (copy.ClustersShared) {
    known = KnownDamage::ClustersShared;
  } else if (copy.UndecodableUnits || stream.CompressionUnitDamaged) {
    known = KnownDamage::UndecodableData;
  } else if (owners != nullptr && owners->DeletedAmongReplacedRecords()) {
    // A record the format replaced may have taken its clusters; nothing tells.
    known = KnownDamage::GuessedLayout;
  }
  return FinishSaveFile(ctx, session, *file, copied, unreadableBefore, known);
}

NtfsSaveRequest NtfsSaveRequestFor(const TreeFileNode& file, const std::u16string& folder) {
  return {folder, file.Name, file.Size, file.Id, 0, true, file.Deleted, file.Time1};
}

NtfsSaveRequest NtfsSaveRequestFor(const NtfsFileNode& file, const std::u16string& folder) {
  return {folder, file.Name, file.Size, 0, file.RecordSector, true, file.Deleted, file.Time1};
}

bool SaveNtfsFile(EngineContext& ctx, SaveSession& session, const NtfsSaveRequest& request) {
  if (SaveStopRequested(ctx) || ctx.Files == nullptr) return false;
  ctx.SaveControl.SkipRequested = 0;
  const std::optional<SaveTarget> target = PrepareTarget(ctx, session, request);
  if (!target) return false;

  // Sectors that fail while the records are read damage the file as much as its data's.
  const uint64_t unreadableBefore = UnreadableSectorCount(ctx);
  const std::optional<StoredFile> stored = ReadStoredFile(ctx, session, request);
  const ntfs::DataStream* stream = stored ? &stored->Stream : nullptr;
  if (!stream || stream->Error != ntfs::StreamError::None) {
    // Metadata files such as $Secure hold no unnamed data and list no size: nothing
    // to save. A file that lists a size and has no data lost it.
    const bool nothingListed = stream && stream->Error == ntfs::StreamError::NoData && request.Size == 0;
    if (nothingListed) {
      session.Tally.Record(FileSaveOutcome::Skipped, target->Path, kSkippedNoData);
    } else {
      session.Tally.Record(FileSaveOutcome::Failed, target->Path);
    }
    // Encrypted data cannot be read without the user's key, which is not on the disk.
    const bool encrypted = stream && stream->Error == ntfs::StreamError::Encrypted;
    if (encrypted && request.VisibleSave) {
      ReportMessage(ctx, u"The file " + target->Path + u" is encrypted on the disk and cannot be recovered.",
                    kMessageError);
    }
    return false;
  }
  // A deleted file's clusters can be another file's; a live file's are its own,
  // except on a volume the Extensive Scan found, where a record left by the
  // volume before a format still reads as live.
  std::optional<FileOwnership> owners;
  // A record of an MFT of other clusters counts in units the map does not hold.
  if ((request.Deleted != 0 || ctx.RecoveryMode == kModeExtensiveScan) && !stream->FromForeignMft) {
    VolumeOwnership& volume = OwnershipOfVolumeInWork(ctx);
    const uint32_t asker = volume.Find(stored->OwnerKey);
    // A live record the scan did not log claims nothing the map could weigh.
    if (request.Deleted != 0 || asker != ClusterOwners::kNobody) owners.emplace(ctx, volume, asker);
  }
  if (owners && FirstClusterTaken(ctx, *owners, *stream)) {
    session.TargetRenamedWhy.clear();
    session.Tally.Record(FileSaveOutcome::Overwritten, target->Path, kFirstClusterTaken);
    return false;
  }
  if (request.VisibleSave && SaveStopRequested(ctx)) {
    session.Tally.RecordCutNothingKept(target->Path, kStoppedBeforeWriting);
    return false;
  }
  return WriteRunsToFile(ctx, session, *target, *stream, request.VisibleSave,
                         SavedFileTimes(stored->Times, request.PendingFileTime), unreadableBefore,
                         owners ? &*owners : nullptr) == FileSaveOutcome::Saved;
}

void SaveNtfsFolderFiles(EngineContext& ctx, SaveSession& session, uint32_t folderId, const std::u16string& folderPath) {
  const auto describe = [](const auto* file) {
    return std::pair<std::u16string_view, bool>(file->Name, file->Deleted != 0);
  };
  if (ctx.RecoveryMode == kModeExtensiveScan) {
    const VolumeParameters& volume = ctx.ActiveVolume;
    const auto& files = ctx.Results.NtfsFilesIn(folderId);
    const LiveNamesKept kept(ctx, session, folderPath, files, describe);
    for (const NtfsFileNode* file : files) {
      if (SaveStopRequested(ctx)) return;
      if (!RecordInFoundVolume(volume, file->RecordSector)) continue;
      SaveNtfsFile(ctx, session, NtfsSaveRequestFor(*file, folderPath));
    }
    return;
  }
  const auto& files = ctx.Results.TreeFilesIn(folderId);
  const LiveNamesKept kept(ctx, session, folderPath, files, describe);
  for (const TreeFileNode* file : files) {
    if (SaveStopRequested(ctx)) return;
    SaveNtfsFile(ctx, session, NtfsSaveRequestFor(*file, folderPath));
  }
  SkipUnlistedLiveFiles(ctx, session, folderId);
}

SaveTally SaveNtfsFolderFiles(EngineContext& ctx, uint32_t folderId, const std::u16string& folderPath,
                              const FileFilterTable& filters) {
  SaveSession session;
  session.Filters = filters;
  SaveNtfsFolderFiles(ctx, session, folderId, folderPath);
  return std::move(session.Tally);
}

namespace {

// The files of one folder that a save handles: those it saves (or, below a
// folder it cannot make, counts as failed) and the live files a Quick Scan only counted.
uint64_t FilesHandledIn(EngineContext& ctx, uint32_t folderId, bool folderMade) {
  if (ctx.RecoveryMode == kModeExtensiveScan) {
    const VolumeParameters& volume = ctx.ActiveVolume;
    uint64_t files = 0;
    for (const NtfsFileNode* file : ctx.Results.NtfsFilesIn(folderId)) {
      const bool inVolume = RecordInFoundVolume(volume, file->RecordSector);
      files += !folderMade || inVolume ? 1 : 0;
    }
    return files;
  }
  const auto& unlisted = ctx.Results.UnlistedLiveFiles;
  const auto found = unlisted.find(folderId);
  return ctx.Results.TreeFilesIn(folderId).size() + (found != unlisted.end() ? found->second : 0);
}

// The folders of the NTFS lists as the folder walk takes them (FolderSaveWalk.h).
struct NtfsFolderTree {
  EngineContext& Ctx;
  const std::vector<TreeFolderNode*>& Children(uint32_t id) const { return Ctx.Results.TreeFoldersIn(id); }
  static uint32_t KeyOf(const TreeFolderNode& folder) { return folder.Id; }
  static const std::u16string& NameOf(const TreeFolderNode& folder) { return folder.Name; }
  void SaveFiles(SaveSession& session, uint32_t id, const std::u16string& path) const {
    SaveNtfsFolderFiles(Ctx, session, id, path);
  }
  void FailFiles(SaveSession& session, uint32_t id, const std::u16string& path) const {
    if (Ctx.RecoveryMode == kModeExtensiveScan) {
      for (const NtfsFileNode* file : Ctx.Results.NtfsFilesIn(id)) {
        session.Tally.Record(FileSaveOutcome::Failed, JoinPath(path, file->Name));
      }
      return;
    }
    for (const TreeFileNode* file : Ctx.Results.TreeFilesIn(id)) {
      session.Tally.Record(FileSaveOutcome::Failed, JoinPath(path, file->Name));
    }
    SkipUnlistedLiveFiles(Ctx, session, id);
  }
  uint64_t FilesIn(uint32_t id, bool made) const { return FilesHandledIn(Ctx, id, made); }
};

}  // namespace

void SaveNtfsFolder(EngineContext& ctx, SaveSession& session, uint32_t folderId, const std::u16string& parentPath,
                    const std::u16string& folderName) {
  if (ctx.Files == nullptr) return;
  SaveFolderTree(ctx, session, NtfsFolderTree{ctx}, folderId, parentPath, folderName);
}

void ExpectNtfsRecords(EngineContext& ctx, SaveSession& session, std::span<const uint32_t> folderIds,
                       std::span<const uint32_t> fileIds) {
  if (ctx.RecoveryMode == kModeExtensiveScan) return;
  // The records of the files, in the order the save asks for them; those the scan kept are not read again.
  std::vector<uint32_t> records;
  const auto expect = [&](uint32_t id) {
    if (!ctx.Results.KeptRecords.Holds(id)) records.push_back(id);
  };
  for (uint32_t folderId : folderIds) {
    WalkFolderTree(static_cast<const EngineContext*>(nullptr), NtfsFolderTree{ctx}, folderId, {}, {},
                   [&](uint32_t folder, const std::u16string&, const std::u16string&,
                       int depth) -> std::optional<std::u16string> {
                     if (depth > kMaxSavedFolderDepth) return std::nullopt;
                     for (const TreeFileNode* file : ctx.Results.TreeFilesIn(folder)) expect(file->Id);
                     return std::u16string();
                   });
  }
  for (uint32_t id : fileIds) expect(id);
  session.MftRecords.Expect(std::move(records));
}

uint64_t CountNtfsFolderFiles(EngineContext& ctx, uint32_t folderId) {
  return CountFolderTreeFiles(NtfsFolderTree{ctx}, folderId);
}

SaveTally SaveNtfsFolder(EngineContext& ctx, uint32_t folderId, const std::u16string& parentPath,
                         const std::u16string& folderName, const FileFilterTable& filters) {
  SaveSession session;
  session.Filters = filters;
  SaveNtfsFolder(ctx, session, folderId, parentPath, folderName);
  return std::move(session.Tally);
}

}  // namespace engine
