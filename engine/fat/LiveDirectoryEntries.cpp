/*
 * Gathers names and folder clusters from raw directory bytes, and weighs a "." entry against the
 * subfolder entry that names its cluster. AppendLiveEntries adds to what the caller's struct
 * already holds, so several stretches can go into one. Each LiveSubfolder it stores keeps the
 * stamps MayBeDotEntryOf compares later.
 */
#include "fat/LiveDirectoryEntries.h"

#include <algorithm>
#include <tuple>

#include "fat/FatDirectoryEntry.h"

namespace engine {

size_t ShortNameHash::operator()(const ShortName& name) const noexcept {
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const uint8_t byte : name) hash = (hash ^ byte) * 1099511628211ULL;
  return static_cast<size_t>(hash);
}

void AppendLiveEntries(std::span<const uint8_t> entries, bool fat32, LiveDirectoryEntries& live) {
  for (size_t offset = 0; offset + kDirEntrySize <= entries.size(); offset += kDirEntrySize) {
    const auto entry = DecodeShortEntry(entries, offset, fat32);
    // A zero first byte marks the end of a FAT directory, so whatever lies behind it is not read
    // as entries.
    if (!entry || entry->FirstByte == 0) return;
    if (entry->FirstByte == '.' || entry->Attributes == kAttrLongName || (entry->Attributes & kAttrVolumeLabel) != 0) {
      continue;
    }
    const bool folder = (entry->Attributes & kAttrDirectory) != 0;
    // Must stay ahead of the deleted check, as deleted folders' clusters are wanted too. Cluster 0
    // names no data cluster.
    if (folder && entry->FirstCluster != 0) live.FolderClusters.push_back(entry->FirstCluster);
    if (entry->Deleted) continue;
    ShortName name;
    std::copy_n(entries.begin() + static_cast<std::ptrdiff_t>(offset), name.size(), name.begin());
    live.Names.push_back(name);
    if (folder) {
      live.Subfolders.push_back(LiveSubfolder{entry->FirstCluster, entry->WriteDate, entry->Times});
    }
  }
}

bool MayBeDotEntryOf(const FatShortEntry& dot, const LiveSubfolder& subfolder) {
  if (dot.FirstByte != '.' || (dot.Attributes & kAttrDirectory) == 0 || dot.FirstCluster != subfolder.FirstCluster) {
    return false;
  }
  const FatEntryTimes& entry = subfolder.Times;
  // Tuples compare the date first, so a later time counts only on equal dates. Equal stamps are
  // not later.
  const bool madeLater =
      dot.Times.CreationDate != 0 && entry.CreationDate != 0 &&
      std::tie(dot.Times.CreationDate, dot.Times.CreationTime, dot.Times.CreationTenMs) >
          std::tie(entry.CreationDate, entry.CreationTime, entry.CreationTenMs);
  const bool writtenLater =
      dot.WriteDate != 0 && subfolder.WriteDate != 0 &&
      std::tie(dot.WriteDate, dot.Times.WriteTime) > std::tie(subfolder.WriteDate, entry.WriteTime);
  return !madeLater && !writtenLater;
}

}  // namespace engine
