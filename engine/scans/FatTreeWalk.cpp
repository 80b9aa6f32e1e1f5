#include "FatTreeWalk.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fat/FatDirectoryEntry.h"
#include "fat/FatDirectoryParser.h"
#include "fat/FatDirectoryReader.h"
#include "fat/FatGeometry.h"
#include "listing/FatListing.h"
#include "listing/ResultRows.h"
#include "ownership/VolumeOwnership.h"
#include "results/ResultStore.h"
#include "scans/ResultsHandOver.h"

namespace engine {
namespace {

// A folder moved (mmove, Windows Explorer) and deleted since leaves two deleted
// entries naming its cluster: the one a move left behind (its old place) and
// the one it was deleted at. Its own ".." entry names the folder it was moved
// into: the entry there is the folder, the other one its old place.
struct MovedFolders {
  // Deleted folders not walked yet because their ".." names another parent:
  // cluster, and the parent it names.
  std::unordered_map<uint32_t, uint32_t> HomeOf;
  // Deleted entries of a cluster another deleted entry had already listed.
  std::unordered_map<uint32_t, std::vector<FatFolderEntry>> Others;
};

// The entry of a moved folder's home takes the listed one's place, which becomes
// the folder's old place.
void ListInsteadOfItsOldPlace(EngineContext& ctx, FatFolderEntry& oldPlace, FatFolderEntry folder) {
  ListFatFolderAsOldPlace(ctx, oldPlace);
  AddFatFolder(ctx, std::move(folder));
}

// Lists a deleted folder whose cluster a deleted entry lists already: in its
// place when that one is an old place and this entry lies in the folder its
// ".." names, else kept aside.
void AddDeletedFolderMetAgain(EngineContext& ctx, MovedFolders& moved, FatFolderEntry& listed, FatFolderEntry folder) {
  const auto home = moved.HomeOf.find(folder.FirstCluster);
  if (home != moved.HomeOf.end() && home->second == folder.ParentCluster) {
    moved.HomeOf.erase(home);
    ListInsteadOfItsOldPlace(ctx, listed, std::move(folder));
    return;
  }
  moved.Others[folder.FirstCluster].push_back(std::move(folder));
}

// Appends the items of one directory and reports them; false when Stop was asked.
bool AppendDirectoryItems(EngineContext& ctx, const FatDirectoryListing& listing, uint32_t parentCluster,
                          MovedFolders& moved) {
  ResultStore& results = ctx.Results;
  EngineHost& host = *ctx.Host;
  const uint64_t clusterCount =
      std::max<uint64_t>(1, ctx.SourceSelection.SectorCount / std::max<uint32_t>(1, ctx.ActiveVolume.SectorsPerCluster));
  for (const FatDirectoryItem& item : listing.Items) {
    if (StopRequested(ctx)) return false;
    if (item.IsFolder) {
      FatFolderEntry folder;
      folder.Name = item.Name;
      folder.FirstCluster = item.FirstCluster;
      folder.ParentCluster = parentCluster;
      folder.WriteDate = item.WriteDate;
      folder.Times = item.Times;
      folder.AccessDate = item.AccessDate;
      folder.Deleted = item.Deleted ? 1 : 0;
      if (FatFolderEntry* listed = results.FindFatFolder(folder.FirstCluster);
          listed != nullptr && listed->Deleted != 0 && folder.Deleted != 0) {
        RunOrExitOutOfMemory(ctx, [&] { AddDeletedFolderMetAgain(ctx, moved, *listed, std::move(folder)); });
      } else if (AddFatFolder(ctx, std::move(folder)) != nullptr && results.FolderCount % 10 == 0) {
        host.SetCounterText(ScanCounter::FoldersFound, DecimalText(static_cast<uint64_t>(results.FolderCount)));
      }
    } else {
      FatFileEntry file;
      file.Name = item.Name;
      file.FirstCluster = item.FirstCluster;
      file.ParentCluster = parentCluster;
      file.WriteDate = item.WriteDate;
      file.AccessDate = item.AccessDate;
      file.Times = item.Times;
      file.Size = item.Size;
      file.Deleted = item.Deleted ? 1 : 0;
      AddFatFile(ctx, std::move(file));
      results.FileCount += 1;
      if (results.FileCount % 10 == 0) {
        host.SetCounterText(ScanCounter::FilesFound, DecimalText(static_cast<uint64_t>(results.FileCount)));
      }
    }
    results.DirEntriesParsed += 1;
    const uint64_t percent = static_cast<uint64_t>(results.DirEntriesParsed) * 100 / clusterCount;
    host.SetProgressPos(Panel::Scan, static_cast<int>(std::min<uint64_t>(99, percent)));
    host.SetCounterText(ScanCounter::LastItem, item.Name);
  }
  return true;
}

void ShowCurrentSector(EngineContext& ctx, uint64_t sector) {
  ctx.Host->SetCounterText(ScanCounter::CurrentSector, DecimalText(sector));
}

// Whether another file or folder holds a deleted folder's first cluster now, so
// that none of the folder's entries are there: the ownership map's answer, as
// every save gets it. The map is made from what the walk has listed when the
// first deleted folder asks, the FAT answering for clusters of files listed
// later. Asked as a deleted record of no known date: another deleted entry
// naming the cluster does not keep the folder from being read (its entries
// show whether they are still there).
bool FolderClusterTaken(EngineContext& ctx, uint32_t cluster) {
  return OwnershipOfVolumeInWork(ctx).VerdictAt(ctx, ClusterOwners::kNobody, cluster, ClaimBasis::Recorded) ==
         ClusterVerdict::Taken;
}

// The map the walk asked is made from part of the lists: the first save makes its own.
struct DropOwnershipAfterWalk {
  EngineContext& Ctx;
  ~DropOwnershipAfterWalk() { Ctx.Results.Ownership.reset(); }
};

}  // namespace

void WalkFatVolume(EngineContext& ctx) {
  ReleaseFatAndTreeLists(ctx);
  const std::optional<FatLayout> layout = CurrentFatLayout(ctx);
  if (!layout) return;
  const VolumeParameters& volume = ctx.ActiveVolume;
  const DropOwnershipAfterWalk dropOwnership{ctx};

  const FatDirectoryBytes root = layout->Is32 ? ReadFatDirectoryChain(ctx, *layout, volume.RootDirStart, false)
                                              : ReadFatRootRegion(ctx, volume.RootDirStart, volume.RootDirSectors);
  // An unreadable root must not look like an empty volume.
  if (root.Bytes.empty() || root.HasUnreadableSectors) {
    ReportMessage(ctx, kRootFolderUnreadableText, kMessageError);
  }
  ShowCurrentSector(ctx, root.FirstSector);
  MovedFolders moved;
  if (!AppendDirectoryItems(ctx, ParseFatDirectory(root.Bytes, layout->Is32, 0, false), 0, moved)) return;

  // Walks listed folder `index`; false when Stop was asked. `mayWait`: a deleted
  // folder whose ".." names another parent waits for its entry there (its index
  // kept in `waiting`); without, it is walked where it is listed.
  std::vector<std::size_t> waiting;
  const auto walk = [&](std::size_t index, bool mayWait) {
    FatFolderEntry& folder = ctx.Results.FatFolders[index];
    const uint32_t firstCluster = folder.FirstCluster;
    const bool deleted = folder.Deleted != 0;
    if (layout->Is32 && firstCluster == volume.RootDirStart) return true;  // the root was walked first
    // A deleted folder whose first cluster a file or folder holds now holds none
    // of its own entries there (AddFatFolder lists it as an old place when a
    // live folder took the cluster).
    if (!IsDataCluster(*layout, firstCluster) || (deleted && FolderClusterTaken(ctx, firstCluster))) return true;
    const FatDirectoryBytes directory = ReadFatDirectoryChain(ctx, *layout, firstCluster, deleted);
    if (!IsDirectoryStart(directory.Bytes)) return true;
    if (deleted) {
      const std::optional<FatShortEntry> dotDot = DecodeShortEntry(directory.Bytes, kDirEntrySize, layout->Is32);
      uint32_t home = dotDot ? dotDot->FirstCluster : folder.ParentCluster;
      if (layout->Is32 && home == volume.RootDirStart) home = 0;
      if (home != folder.ParentCluster) {
        // Met at its old place: the entry in its home, met already, is the folder.
        auto others = moved.Others.find(firstCluster);
        if (others != moved.Others.end()) {
          const auto atHome = std::find_if(others->second.begin(), others->second.end(),
                                           [&](const FatFolderEntry& other) { return other.ParentCluster == home; });
          if (atHome != others->second.end()) {
            FatFolderEntry real = std::move(*atHome);
            others->second.erase(atHome);
            ListInsteadOfItsOldPlace(ctx, folder, std::move(real));
            return true;
          }
        }
        if (mayWait) {
          RunOrExitOutOfMemory(ctx, [&] {
            moved.HomeOf[firstCluster] = home;
            waiting.push_back(index);
          });
          return true;
        }
        moved.HomeOf.erase(firstCluster);
      }
    }
    ShowCurrentSector(ctx, directory.FirstSector);
    return AppendDirectoryItems(ctx, ParseFatDirectory(directory.Bytes, layout->Is32, 2, deleted), firstCluster, moved);
  };

  // The list grows while it is walked: folders found in a folder are walked later.
  // AddFatFolder keeps one entry per first cluster, so no directory is read twice.
  // Folders that waited for an entry in their home that never came are walked
  // where they were met last.
  for (std::size_t i = 0;;) {
    for (; i < ctx.Results.FatFolders.size(); ++i) {
      if (StopRequested(ctx) || !walk(i, true)) return;
    }
    if (waiting.empty()) break;
    for (const std::size_t index : std::exchange(waiting, {})) {
      const FatFolderEntry& folder = ctx.Results.FatFolders[index];
      if (moved.HomeOf.count(folder.FirstCluster) == 0) continue;  // its entry at home took its place
      if (StopRequested(ctx) || !walk(index, false)) return;
    }
  }
}

TreeItem BuildFatTreeFromRoot(EngineContext& ctx, const FileFilterTable& filters) {
  WalkFatVolume(ctx);
  return HandOverToResultsPage(
      ctx, [&](TreeItem root) { ctx.Host->ResultTreeAddFatFolders(root, 0); },
      [&] { FillFileListFromFat(ctx, 0, filters); });
}

}  // namespace engine
