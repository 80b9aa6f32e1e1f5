#pragma once
// Which folder a directory cluster belongs to when no chain leads to it: a quick
// format zeroes the FATs, so a folder's later clusters are found only by the raw
// scan. The folders still missing clusters (no end mark read yet) are open, each
// with how its last cluster ends (fat/DirectorySeam.h). The entries at the seam
// are the evidence: a cluster that completes the long name an open folder's last
// cluster ends with goes on that folder, and never after a folder whose last long
// name it does not complete, nor one that ended. Where the seam tells nothing, the
// order the clusters were taken in may (extensive/FolderGrowthOrder.h): the open
// folders are all that may have gone on in a cluster.
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fat/DirectorySeam.h"
#include "fat/LiveDirectoryEntries.h"

namespace engine {

class DirectoryClusterOwners {
 public:
  // A walk of the folder `folderKey` read `clusters` as its directory, in order;
  // `end` is how its last cluster ends (Closed once its end mark was read), and
  // `live` what their live entries hold.
  void NoteWalk(uint32_t folderKey, std::span<const uint32_t> clusters, const SeamEnd& end,
                const LiveDirectoryEntries& live);
  // Live subfolder entries read elsewhere (a FAT16 root), by their first clusters.
  void NoteSubfolders(std::span<const uint32_t> firstClusters);
  bool WasRead(uint32_t cluster) const { return read_.contains(cluster); }
  // Whether a walk read clusters of the folder `folderKey`.
  bool WasWalked(uint32_t folderKey) const { return walked_.contains(folderKey); }
  // The live 8.3 names of the clusters read of a folder that was ever open (a
  // folder read whole at once is never asked); null for another.
  const ShortNameSet* NamesOf(uint32_t folderKey) const;
  // The folders that were ever open, by key.
  std::vector<uint32_t> FoldersNamed() const;
  // The folders walked of which no cluster could be read, by key.
  std::vector<uint32_t> FoldersReadNothing() const;
  // Whether the first cluster of every live subfolder entry read was read as a folder.
  bool EverySubfolderRead() const;
  // Whether a live subfolder entry read gives `cluster` as its first.
  bool NamesLiveSubfolder(uint32_t cluster) const { return subfolders_.contains(cluster); }
  // The only open folder whose last cluster lies before `cluster` and whose last
  // long name a cluster beginning as `start` completes; nothing when none or more
  // than one.
  std::optional<uint32_t> OnlyFolderAwaiting(uint32_t cluster, const SeamStart& start) const;
  // The open folders, by key, in no order.
  std::vector<uint32_t> OpenFolders() const;
  // The clusters read as the piece `pieceKey` are the folder `folderKey`'s, after
  // its own: the folder ends as the piece does, and holds its names.
  void Merge(uint32_t pieceKey, uint32_t folderKey);
  // How the open folder `folderKey`'s last cluster ends; nothing when it is not open.
  std::optional<SeamEnd> EndOf(uint32_t folderKey) const;
  // The open folders whose last cluster ends inside a long name.
  std::vector<uint32_t> FoldersAwaitingEntries() const;
  // The directory cluster an open folder's walks read last (a long name may go on
  // from its end into the folder's next cluster); 0 when unknown.
  uint32_t LastDirectoryCluster(uint32_t folderKey) const;

 private:
  struct OpenFolder {
    uint32_t LastDirectoryCluster = 0;
    SeamEnd End;
  };
  void Forget(uint32_t folderKey, const OpenFolder& folder);
  void Index(uint32_t folderKey, const OpenFolder& folder);

  std::unordered_set<uint32_t> read_;
  std::unordered_set<uint32_t> walked_;       // folders a walk read clusters of
  std::unordered_set<uint32_t> readNothing_;  // folders walked, none of whose clusters could be read
  std::unordered_set<uint32_t> subfolders_;   // the first clusters live subfolder entries read give
  // The open folders, by key.
  std::unordered_map<uint32_t, OpenFolder> open_;
  // Those awaiting each long name's other entries, by (last cluster, key).
  std::unordered_map<uint32_t, std::set<std::pair<uint32_t, uint32_t>>> awaiting_;
  // The live 8.3 names the clusters read of each folder ever open hold.
  std::unordered_map<uint32_t, ShortNameSet> names_;
};

}  // namespace engine
