#pragma once
// What the live entries of a directory's bytes tell of the folder they are of.
//
// Their 8.3 names: no two live entries of one folder share one (FAT names are
// unique without regard to case, and a long name's alias takes the first
// numeric tail no live entry holds), so two directory clusters holding one live
// 8.3 name are clusters of two folders. Deleted entries say nothing: a name is
// free again once its entry is deleted.
//
// Their subfolders' first clusters: a live subfolder whose cluster could not be
// read as a folder is a folder whose names are not known. A subfolder entry
// tells of the cluster it names only while that cluster is still the subfolder:
// a folder made there since (after a format, the first folders made take the
// lowest clusters, where the old tree's first folders were) wrote its "." after
// the entry.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "fat/FatDirectoryEntry.h"

namespace engine {

using ShortName = std::array<uint8_t, 11>;

struct ShortNameHash {
  size_t operator()(const ShortName& name) const noexcept;
};

using ShortNameSet = std::unordered_set<ShortName, ShortNameHash>;

// A live folder's entry: its first cluster and when the entry was made and last written.
struct LiveSubfolder {
  uint32_t FirstCluster = 0;
  uint16_t WriteDate = 0;
  FatEntryTimes Times;
};

struct LiveDirectoryEntries {
  std::vector<ShortName> Names;           // of the live files and folders
  std::vector<LiveSubfolder> Subfolders;  // the live folders'
  std::vector<uint32_t> FolderClusters;   // the first clusters every folder entry names, deleted ones too
};

// Appends what the live entries of `entries` (whole 32-byte entries, up to an
// end mark) hold, and the clusters its folder entries name, deleted ones too;
// neither long-name entries, volume labels, "." nor "..".
void AppendLiveEntries(std::span<const uint8_t> entries, bool fat32, LiveDirectoryEntries& live);

// Whether `dot`, the "." entry that begins the cluster the live subfolder entry
// `subfolder` names, may be that subfolder's own: it is a folder's (a file's
// bytes may look like a "." entry), names that cluster, and was written no
// later than the entry. A folder's "." is written when the folder is
// made (a writer that moves it may write it again, with its new entry); its
// entry then, and again as drivers note the folder's changes there. A stamp a
// writer left zero tells nothing.
bool MayBeDotEntryOf(const FatShortEntry& dot, const LiveSubfolder& subfolder);

}  // namespace engine
