#pragma once
// What the walks of a found FAT volume's folders read: the directory clusters
// read, and of each folder still missing clusters (its chain broke, no end mark
// read: open) how its last cluster ends (fat/DirectorySeam.h) and the live 8.3
// names it holds. A quick format zeroes the FATs, so a folder's later clusters
// are found only by the raw scan (extensive/OrphanedDirectoryClusters.h); a
// folder whose end mark was read takes none.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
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
  bool WasRead(uint32_t cluster) const { return read_.contains(cluster); }
  // Whether a walk read clusters of the folder `folderKey` up to its end mark.
  bool IsClosed(uint32_t folderKey) const { return walked_.contains(folderKey) && !open_.contains(folderKey); }
  // The live 8.3 names the clusters read of a folder that was ever open hold
  // (a folder read whole at once is never asked); null for another.
  const ShortNameSet* NamesOf(uint32_t folderKey) const;
  // A walk of a folder whose chain today's FAT holds whole read folder entries,
  // deleted ones too, naming `clusters`: today's file system gave each to a folder.
  void NoteTodaysFolderClusters(std::span<const uint32_t> clusters) { todaysFolders_.insert(clusters.begin(), clusters.end()); }
  bool IsTodaysFolderCluster(uint32_t cluster) const { return todaysFolders_.contains(cluster); }
  // The open folders, by key, in key order.
  std::vector<uint32_t> OpenFolders() const;
  // How the open folder `folderKey`'s last cluster ends; nothing when it is not open.
  std::optional<SeamEnd> EndOf(uint32_t folderKey) const;
  // The directory cluster an open folder's walks read last, and the one read
  // before it (a long name may run on from them into its next cluster); 0 when
  // unknown.
  uint32_t LastDirectoryCluster(uint32_t folderKey) const;
  uint32_t DirectoryClusterBeforeLast(uint32_t folderKey) const;

 private:
  struct OpenFolder {
    uint32_t LastDirectoryCluster = 0;
    uint32_t BeforeLast = 0;
    SeamEnd End;
  };

  std::unordered_set<uint32_t> read_;
  std::unordered_set<uint32_t> walked_;  // folders a walk read clusters of
  std::unordered_map<uint32_t, OpenFolder> open_;
  std::unordered_map<uint32_t, ShortNameSet> names_;
  std::unordered_set<uint32_t> todaysFolders_;
};

}  // namespace engine
