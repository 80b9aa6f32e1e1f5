#include "FatFileSaving.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "FatFileTimes.h"
#include "FileDataCopier.h"
#include "FolderSaveWalk.h"
#include "LiveNamesKept.h"
#include "SavePaths.h"
#include "SectorReader.h"
#include "extensive/FoundFatTree.h"
#include "extensive/FoundVolumeStructures.h"
#include "fat/FatGeometry.h"
#include "fat/FatTable.h"
#include "ownership/FatOwnership.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

// The clusters to copy, run by run. A chain of exactly the clusters needed (a
// longer one is cut). A live file whose chain ends at its end mark before its
// size is bounded by its chain: the size is wrong, the clusters after are
// another file's. A live file whose chain breaks in both FATs (a loop, a free or
// bad entry) is read along its chain up to the break, then along a guess
// (ownership/FatOwnership.h: GuessBrokenChainLayout). A deleted file (and a live
// one of a volume found after a format, whose chain the FAT no longer holds):
// the layout the ownership map guessed for it, asking the map who holds each
// stretch now.
struct FileClusters {
  std::vector<LayoutRun> Runs;
  bool AsksOwners = false;
  bool Guessed = false;  // the clusters after the first are a guess
  // What the map is asked of a guess's clusters after the first: a deleted
  // file's guess weighs as a guess; a live file of a Quick Scan keeps what it
  // reads along its broken chain's guess, which goes around every other live
  // chain, as its own.
  ClaimBasis GuessBasis = ClaimBasis::Guessed;
};

FileClusters ClustersOfFile(EngineContext& ctx, const FatLayout& layout, const FatFileSaveRequest& request,
                            uint64_t clustersNeeded, const FileOwnership* owners) {
  const uint32_t firstCluster = request.FirstCluster;
  const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(clustersNeeded, UINT32_MAX));
  std::vector<uint32_t> wholeChain;
  std::vector<uint32_t> brokenChain;
  for (int copy : {kFatCopy1, kFatCopy2}) {
    ChainEnd ended = ChainEnd::Broken;
    std::vector<uint32_t> chain = FollowClusterChain(ctx, layout, firstCluster, wanted, copy, &ended);
    if (chain.size() == wanted) return {RunsOfChain(chain), owners != nullptr, false};
    if (ended == ChainEnd::EndMark && chain.size() > wholeChain.size()) wholeChain = std::move(chain);
    if (ended == ChainEnd::Broken && chain.size() > brokenChain.size()) brokenChain = std::move(chain);
  }
  if (wanted == 0 || !IsDataCluster(layout, firstCluster)) return {{}, false, false};
  if (owners != nullptr) {
    // The guess the map weighed; a file the lists do not hold is guessed alike.
    std::vector<LayoutRun> guessed = owners->GuessedLayout();
    if (!guessed.empty()) return {std::move(guessed), true, true};
    if (request.Deleted != 0) {
      return {GuessFatLayout(ctx, layout, owners->Owners(), owners->Asker(), firstCluster, wanted), true, true};
    }
  }
  if (request.Deleted == 0 && !wholeChain.empty()) return {RunsOfChain(wholeChain), owners != nullptr, false};
  // A live chain broken in both FATs. (A deleted file no map weighs is read on
  // from its first cluster alike.) On a volume found after a format a live entry
  // may be the older volume's and the FAT the newer one's: its guess is weighed
  // as a deleted file's is.
  if (request.Deleted != 0 || brokenChain.empty()) brokenChain = {firstCluster};
  const ClusterOwners noOwners;
  const ClaimBasis tailBasis = ctx.RecoveryMode == kModeExtensiveScan ? ClaimBasis::Guessed : ClaimBasis::Recorded;
  return {GuessBrokenChainLayout(owners != nullptr ? owners->Owners() : noOwners,
                                 owners != nullptr ? owners->Asker() : ClusterOwners::kNobody, brokenChain, wanted,
                                 layout.MaxCluster),
          owners != nullptr, true, tailBasis};
}

// Whether the first file listed in the folder `key` shows the folder's cluster
// taken in the order the volume's clusters were taken, in the volume's own
// clusters: a writer that makes the entry first takes the folder's next cluster,
// then the file's (its file begins at key + 1); one that writes the data first
// takes the file's clusters, then the folder's (they end at key - 1). Entries
// another volume wrote name its own clusters, which would rarely fall so.
bool OrderShowsOwnClusters(EngineContext& ctx, const FatLayout& layout, uint32_t key) {
  const std::vector<FatFileEntry*>& files = ctx.Results.FatFilesIn(key);
  if (files.empty() || files.front()->FirstCluster == 0 || files.front()->Size == 0) return false;
  const FatFileEntry& first = *files.front();
  const uint64_t clusterBytes = uint64_t{layout.SectorsPerCluster} * kSectorSize;
  const uint64_t lastCluster = first.FirstCluster + (uint64_t{first.Size} + clusterBytes - 1) / clusterBytes - 1;
  return first.FirstCluster == uint64_t{key} + 1 || lastCluster + 1 == key;
}

// Whether the file's folder is a piece below "Lost Dir" (directory clusters only
// the raw scan found, tied to no folder of the volume in work) that may be
// another volume's: one of other geometry keeps its files there, or nothing
// shows the piece written in the clusters of the volume in work (a format with
// other clusters leaves no sign of the volume before it where its own FATs now
// lie). Its entries then name clusters in another geometry, and a file read here
// would be another's sectors. Nothing shows damage, but no such file can be
// called whole.
bool FolderMayHoldOtherGeometry(EngineContext& ctx, const FatLayout& layout, uint32_t folderKey) {
  if (ctx.RecoveryMode != kModeExtensiveScan || !IsDataCluster(layout, folderKey)) return false;
  const FatFolderEntry* folder = ctx.Results.FindFatFolder(folderKey);
  if (folder == nullptr || folder->ParentCluster != kLostDirKey) return false;
  return OtherGeometryDataAt(ctx, ClusterFirstSector(layout, folderKey)) ||
         !OrderShowsOwnClusters(ctx, layout, folderKey);
}

// Copies the file's clusters, each stretch of clusters that follow each other on
// the volume as one run: those another file holds now as zeros, never its
// bytes. A size beyond its clusters or the volume is written only as far as the
// clusters go (CutAtVolumeEnd): what lies further is another file's data or
// nothing at all. `known` takes the damage the clusters themselves show.
CopyResult CopyClusters(EngineContext& ctx, SaveSession& session, const FatLayout& layout,
                        const FatFileSaveRequest& request, OutputFile& out, FileOwnership* owners,
                        KnownDamage& known) {
  const uint64_t clusterBytes = uint64_t{layout.SectorsPerCluster} * kSectorSize;
  const uint64_t clustersNeeded = (uint64_t{request.Size} + clusterBytes - 1) / clusterBytes;
  const FileClusters clusters = ClustersOfFile(ctx, layout, request, clustersNeeded, owners);
  uint64_t available = 0;
  for (const LayoutRun& run : clusters.Runs) available += run.Clusters;
  const uint64_t size = std::min<uint64_t>(request.Size, available * clusterBytes);
  FileDataCopier copier(ctx, session.CopyBuffer, out, size, request.VisibleSave);
  bool otherVolumeData = false;

  for (const LayoutRun& run : clusters.Runs) {
    for (uint64_t done = 0; done < run.Clusters && copier.Appended() < size;) {
      const uint64_t cluster = run.First + done;
      uint64_t stretch = run.Clusters - done;
      ClusterVerdict verdict = run.Taken ? ClusterVerdict::Taken : ClusterVerdict::Own;
      if (run.Taken && owners != nullptr) {
        owners->Meet(ClusterVerdict::Taken);
      } else if (clusters.AsksOwners && owners != nullptr) {
        // Of a guessed layout only the first cluster is the entry's own record.
        const bool first = cluster == request.FirstCluster;
        if (clusters.Guessed && first) stretch = 1;
        stretch = owners->Stretch(cluster, stretch, !clusters.Guessed || first ? ClaimBasis::Recorded : clusters.GuessBasis,
                                  verdict);
      }
      otherVolumeData = otherVolumeData || (owners != nullptr && owners->MayHoldOtherVolumeData(cluster, stretch));
      const uint64_t bytes = std::min(stretch * clusterBytes, size - copier.Appended());
      if (verdict != ClusterVerdict::Taken && owners != nullptr) {
        owners->NoteRead(cluster, (bytes + clusterBytes - 1) / clusterBytes);
      }
      const CopyResult step = verdict == ClusterVerdict::Taken
                                  ? copier.AppendZeros(bytes)
                                  : copier.CopySectors(ClusterFirstSector(layout, static_cast<uint32_t>(cluster)), bytes);
      if (step != CopyResult::Complete) return step;
      done += stretch;
    }
  }
  if (const CopyResult step = copier.Finish(); step != CopyResult::Complete) return step;
  // An empty file has no clusters: nothing was read, nothing guessed, whatever
  // its entry or its folder may be.
  if (request.Size == 0) return CopyResult::Complete;
  const ClusterVerdict met = owners != nullptr ? owners->Met() : ClusterVerdict::Own;
  if (met == ClusterVerdict::Taken) {
    known = KnownDamage::ClustersTaken;
  } else if (met == ClusterVerdict::Shared) {
    // A live chain another live chain shares is cross-linked: both name the clusters.
    const bool asOwn = !clusters.Guessed || clusters.GuessBasis == ClaimBasis::Recorded;
    known = request.Deleted == 0 && asOwn ? KnownDamage::ClustersCrossLinked : KnownDamage::ClustersShared;
  } else if ((clusters.Guessed && available > 1) || otherVolumeData ||
             FolderMayHoldOtherGeometry(ctx, layout, request.ParentCluster)) {
    // Another found volume may have written there, before or after, or written
    // the entry in its own clusters: no evidence of damage, no file to call
    // whole either.
    known = KnownDamage::GuessedLayout;
  } else if ((request.Deleted != 0 || clusters.Guessed) && owners != nullptr &&
             owners->MayHaveBeenReached(request.FirstCluster)) {
    // A deleted file of a guessed layout beginning before this one may have
    // gone on over it: no evidence of damage, no file to call whole either.
    known = KnownDamage::GuessedLayout;
  }
  return size < request.Size ? CopyResult::CutAtVolumeEnd : CopyResult::Complete;
}

// The folders of the FAT lists as the folder walk takes them (FolderSaveWalk.h).
struct FatFolderTree {
  explicit FatFolderTree(EngineContext& ctx)
      : Ctx(ctx), Joined(ctx.Results.FatFoldersJoinedBySeam.begin(), ctx.Results.FatFoldersJoinedBySeam.end()) {}
  EngineContext& Ctx;
  std::unordered_set<uint32_t> Joined;  // the folders long names joined later clusters to
  const std::vector<FatFolderEntry*>& Children(uint32_t key) const { return Ctx.Results.FatFoldersIn(key); }
  static uint32_t KeyOf(const FatFolderEntry& folder) { return folder.FirstCluster; }
  static const std::u16string& NameOf(const FatFolderEntry& folder) { return folder.Name; }
  void SaveFiles(SaveSession& session, uint32_t key, const std::u16string& path) const {
    if (Joined.contains(key) && !Ctx.Results.FatFilesIn(key).empty()) session.Tally.JoinedFolders.push_back(path);
    SaveFatFolderFiles(Ctx, session, key, path);
  }
  void FailFiles(SaveSession& session, uint32_t key, const std::u16string& path) const {
    for (const FatFileEntry* file : Ctx.Results.FatFilesIn(key)) {
      session.Tally.Record(FileSaveOutcome::Failed, JoinPath(path, file->Name));
    }
  }
  uint64_t FilesIn(uint32_t key, bool) const { return Ctx.Results.FatFilesIn(key).size(); }
};

}  // namespace

std::pair<std::u16string_view, bool> DescribeFatFile(const FatFileEntry* file) {
  return {file->Name, file->Deleted != 0};
}

FatFileSaveRequest FatSaveRequestFor(const FatFileEntry& file, const std::u16string& folder) {
  FatFileSaveRequest request;
  request.TargetFolder = folder;
  request.FileIndex = file.FileIndex;
  request.FirstCluster = file.FirstCluster;
  request.Size = file.Size;
  request.Name = file.Name;
  request.Deleted = file.Deleted;
  request.WriteDate = file.WriteDate;
  request.AccessDate = file.AccessDate;
  request.Times = file.Times;
  request.TimesKnown = file.TimesKnown;
  request.ParentCluster = file.ParentCluster;
  return request;
}

int SaveFatFile(EngineContext& ctx, SaveSession& session, const FatFileSaveRequest& request) {
  if (SaveStopRequested(ctx)) return 0;
  ctx.SaveControl.SkipRequested = 0;
  const std::optional<FatLayout> layout = CurrentFatLayout(ctx);
  const std::optional<SaveTarget> target =
      PrepareSaveTarget(ctx, session, request.TargetFolder, request.Name, request.VisibleSave, request.Deleted);
  if (!target) return 0;
  if (!layout) {
    session.Tally.Record(FileSaveOutcome::Failed, target->Path);
    return 0;
  }
  // Who holds the file's clusters now: for a deleted file, and for a live one
  // too, whose chain another live chain may share (cross-linked), or which on a
  // volume the Extensive Scan found may be a record of the volume before a format.
  std::optional<FileOwnership> owners;
  if (IsDataCluster(*layout, request.FirstCluster)) {
    VolumeOwnership& volume = OwnershipOfVolumeInWork(ctx);
    const uint32_t asker = volume.Find(FatFileOwnerKey(request.FileIndex));
    // A live file the lists do not hold claims nothing the map could weigh.
    if (request.Deleted != 0 || asker != ClusterOwners::kNobody) owners.emplace(ctx, volume, asker);
  }
  if (owners) {
    // A file moved elsewhere leaves its entry behind, naming the clusters it
    // still holds; a file of that name and size written at once over a deleted
    // one leaves the same. Either way the clusters hold the live file: skipped,
    // saying what the entries show. A preview shows the bytes.
    if (request.Deleted != 0 && owners->MovedTo() != ClusterOwners::kNobody) {
      if (request.VisibleSave) {
        session.TargetRenamedWhy.clear();
        session.Tally.Record(FileSaveOutcome::Skipped, target->Path, kSkippedOldPlace);
        return 0;
      }
      owners.reset();
    }
  }
  // The file's clusters start at its first: when another file holds that one
  // now, whatever is read from there is that file's, not this one's.
  if (owners && request.Size != 0 &&
      owners->VerdictAt(request.FirstCluster, ClaimBasis::Recorded) == ClusterVerdict::Taken) {
    session.TargetRenamedWhy.clear();
    session.Tally.Record(FileSaveOutcome::Overwritten, target->Path, kFirstClusterTaken);
    return 0;
  }

  OutputFile* out = CreateSaveFile(ctx, session, *target);
  if (!out) return 0;
  if (request.VisibleSave) {
    ReportSaveFile(ctx, request.TargetFolder, target->Name);
    ctx.Host->SaveReportProgress(0);
  }

  const uint64_t unreadableBefore = UnreadableSectorCount(ctx);
  KnownDamage known = KnownDamage::None;
  const CopyResult copied = CopyClusters(ctx, session, *layout, request, *out, owners ? &*owners : nullptr, known);
  if (copied == CopyResult::Complete || copied == CopyResult::CutAtVolumeEnd) {
    FatEntryTimes times = request.Times;
    if (!request.TimesKnown) {
      const FatEntryIdentity identity{request.ParentCluster, request.FirstCluster, request.Name, request.WriteDate,
                                      request.Size};
      times = session.FatEntryLookup.Find(ctx, *layout, identity).value_or(request.Times);
    }
    out->SetTimes(FatSavedFileTimes(request.WriteDate, request.AccessDate, times));
    if (owners && owners->ReadClustersTakenSince()) MarkClustersTakenMeanwhile(session);
  }
  return FinishSaveFile(ctx, session, *out, copied, unreadableBefore, known) == FileSaveOutcome::Saved
             ? 1
             : 0;
}

uint64_t SaveFatFolderFiles(EngineContext& ctx, SaveSession& session, uint32_t firstCluster, const std::u16string& path) {
  uint64_t written = 0;
  const std::vector<FatFileEntry*>& files = ctx.Results.FatFilesIn(firstCluster);
  const LiveNamesKept kept(ctx, session, path, files, DescribeFatFile);
  for (const FatFileEntry* file : files) {
    if (SaveStopRequested(ctx)) break;
    written += SaveFatFile(ctx, session, FatSaveRequestFor(*file, path));
  }
  return written;
}

uint64_t CountFatFolderFiles(EngineContext& ctx, uint32_t firstCluster) {
  return CountFolderTreeFiles(FatFolderTree(ctx), firstCluster);
}

void SaveFatFolder(EngineContext& ctx, SaveSession& session, uint32_t firstCluster, const std::u16string& parentPath,
                   const std::u16string& folderName) {
  SaveFolderTree(ctx, session, FatFolderTree(ctx), firstCluster, parentPath, folderName);
}

}  // namespace engine
