/*
 * Keeps what directory walks have learnt, by folder key. NoteWalk puts a folder into open_ or,
 * once its end is Closed, takes it out, and the queries about ends and last clusters answer from
 * there. Names, once kept, stay after the folder closes.
 */
#include "extensive/DirectoryClusterOwners.h"

#include <algorithm>

namespace engine {

void DirectoryClusterOwners::NoteWalk(uint32_t folderKey, std::span<const uint32_t> clusters, const SeamEnd& end,
                                      const LiveDirectoryEntries& live) {
  // A walk that read nothing learnt nothing about where the folder ends.
  if (clusters.empty()) return;
  walked_.insert(folderKey);
  read_.insert(clusters.begin(), clusters.end());
  // A folder read whole at once is never asked about: only the names of folders
  // ever open are kept.
  if (const auto held = names_.find(folderKey); held != names_.end()) {
    held->second.insert(live.Names.begin(), live.Names.end());
  } else if (end.What != SeamEnd::Kind::Closed) {
    names_[folderKey].insert(live.Names.begin(), live.Names.end());
  }
  const auto known = open_.find(folderKey);
  // Taken before the entry is overwritten or erased below. Clusters 40, 41, 42 give 41; a walk of
  // a single cluster gives the last cluster noted for the folder earlier, or 0 when it was not
  // open.
  const uint32_t before = clusters.size() >= 2 ? clusters[clusters.size() - 2]
                          : known != open_.end() ? known->second.LastDirectoryCluster
                                                 : 0;
  if (end.What == SeamEnd::Kind::Closed) {
    if (known != open_.end()) open_.erase(known);
    return;
  }
  OpenFolder& folder = open_[folderKey];
  folder.LastDirectoryCluster = clusters.back();
  folder.BeforeLast = before;
  folder.End = end;
}

// Null means that no names were kept for the folder, which differs from an empty set.
const ShortNameSet* DirectoryClusterOwners::NamesOf(uint32_t folderKey) const {
  const auto held = names_.find(folderKey);
  return held == names_.end() ? nullptr : &held->second;
}

std::vector<uint32_t> DirectoryClusterOwners::OpenFolders() const {
  std::vector<uint32_t> folders;
  folders.reserve(open_.size());
  for (const auto& [key, folder] : open_) folders.push_back(key);
  // Sorted so that the result does not depend on the order in which the map yields its keys.
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::optional<SeamEnd> DirectoryClusterOwners::EndOf(uint32_t folderKey) const {
  const auto found = open_.find(folderKey);
  if (found == open_.end()) return std::nullopt;
  return found->second.End;
}

// A result of 0 means that the folder is not open.
uint32_t DirectoryClusterOwners::LastDirectoryCluster(uint32_t folderKey) const {
  const auto found = open_.find(folderKey);
  return found == open_.end() ? 0 : found->second.LastDirectoryCluster;
}

uint32_t DirectoryClusterOwners::DirectoryClusterBeforeLast(uint32_t folderKey) const {
  const auto found = open_.find(folderKey);
  return found == open_.end() ? 0 : found->second.BeforeLast;
}

}  // namespace engine
