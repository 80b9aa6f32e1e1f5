#include "extensive/DirectoryClusterOwners.h"

#include <algorithm>
#include <iterator>

namespace engine {
namespace {

using Places = std::set<std::pair<uint32_t, uint32_t>>;

std::pair<uint32_t, uint32_t> PlaceKey(uint32_t lastCluster, uint32_t folderKey) { return {lastCluster, folderKey}; }

// How many of `folders` (0, 1, or 2 for more) end before `cluster`, and the last of them.
std::pair<int, uint32_t> EndingBefore(const Places& folders, uint32_t cluster) {
  const auto after = folders.lower_bound(PlaceKey(cluster, 0));
  if (after == folders.begin()) return {0, 0};
  const auto last = std::prev(after);
  return {last == folders.begin() ? 1 : 2, last->second};
}

}  // namespace

void DirectoryClusterOwners::NoteWalk(uint32_t folderKey, std::span<const uint32_t> clusters, const SeamEnd& end,
                                      const LiveDirectoryEntries& live) {
  NoteSubfolders(live.Subfolders);
  // A walk that read nothing learnt nothing about where the folder ends.
  if (clusters.empty()) {
    if (!walked_.contains(folderKey)) readNothing_.insert(folderKey);
    return;
  }
  walked_.insert(folderKey);
  readNothing_.erase(folderKey);
  read_.insert(clusters.begin(), clusters.end());
  if (const auto held = names_.find(folderKey); held != names_.end()) {
    held->second.insert(live.Names.begin(), live.Names.end());
  } else if (end.What != SeamEnd::Kind::Closed) {
    names_[folderKey].insert(live.Names.begin(), live.Names.end());
  }
  const auto known = open_.find(folderKey);
  if (known != open_.end()) {
    Forget(folderKey, known->second);
    open_.erase(known);
  }
  if (end.What == SeamEnd::Kind::Closed) return;
  OpenFolder& folder = open_[folderKey];
  folder.LastDirectoryCluster = clusters.back();
  folder.End = end;
  Index(folderKey, folder);
}

void DirectoryClusterOwners::Forget(uint32_t folderKey, const OpenFolder& folder) {
  const std::pair<uint32_t, uint32_t> place = PlaceKey(folder.LastDirectoryCluster, folderKey);
  if (folder.End.What != SeamEnd::Kind::AwaitsEntries) return;
  const auto set = awaiting_.find(*SetKeyOf(folder.End));
  if (set == awaiting_.end()) return;
  set->second.erase(place);
  if (set->second.empty()) awaiting_.erase(set);
}

void DirectoryClusterOwners::Index(uint32_t folderKey, const OpenFolder& folder) {
  const std::pair<uint32_t, uint32_t> place = PlaceKey(folder.LastDirectoryCluster, folderKey);
  if (folder.End.What == SeamEnd::Kind::AwaitsEntries) awaiting_[*SetKeyOf(folder.End)].insert(place);
}

std::optional<uint32_t> DirectoryClusterOwners::OnlyFolderAwaiting(uint32_t cluster, const SeamStart& start) const {
  const std::optional<uint32_t> key = SetKeyOf(start);
  if (!key) return std::nullopt;
  const auto set = awaiting_.find(*key);
  if (set == awaiting_.end()) return std::nullopt;
  const auto [before, last] = EndingBefore(set->second, cluster);
  if (before != 1) return std::nullopt;
  return last;
}

std::vector<uint32_t> DirectoryClusterOwners::OpenFolders() const {
  std::vector<uint32_t> folders;
  folders.reserve(open_.size());
  for (const auto& [key, folder] : open_) folders.push_back(key);
  return folders;
}

void DirectoryClusterOwners::Merge(uint32_t pieceKey, uint32_t folderKey) {
  if (const auto names = names_.find(pieceKey); names != names_.end()) {
    ShortNameSet moved = std::move(names->second);
    names_.erase(names);
    names_[folderKey].insert(moved.begin(), moved.end());
  }
  if (const auto folder = open_.find(folderKey); folder != open_.end()) {
    Forget(folderKey, folder->second);
    open_.erase(folder);
  }
  const auto piece = open_.find(pieceKey);
  if (piece == open_.end()) return;
  const OpenFolder end = piece->second;
  Forget(pieceKey, end);
  open_.erase(piece);
  open_[folderKey] = end;
  Index(folderKey, end);
}

std::optional<SeamEnd> DirectoryClusterOwners::EndOf(uint32_t folderKey) const {
  const auto found = open_.find(folderKey);
  if (found == open_.end()) return std::nullopt;
  return found->second.End;
}

std::vector<uint32_t> DirectoryClusterOwners::FoldersAwaitingEntries() const {
  std::vector<uint32_t> folders;
  for (const auto& [key, places] : awaiting_) {
    for (const auto& place : places) folders.push_back(place.second);
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

void DirectoryClusterOwners::NoteSubfolders(std::span<const uint32_t> firstClusters) {
  subfolders_.insert(firstClusters.begin(), firstClusters.end());
}

bool DirectoryClusterOwners::EverySubfolderRead() const {
  return std::all_of(subfolders_.begin(), subfolders_.end(), [&](uint32_t cluster) { return WasRead(cluster); });
}

const ShortNameSet* DirectoryClusterOwners::NamesOf(uint32_t folderKey) const {
  const auto held = names_.find(folderKey);
  return held == names_.end() ? nullptr : &held->second;
}

std::vector<uint32_t> DirectoryClusterOwners::FoldersNamed() const {
  std::vector<uint32_t> folders;
  folders.reserve(names_.size());
  for (const auto& [key, names] : names_) folders.push_back(key);
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::vector<uint32_t> DirectoryClusterOwners::FoldersReadNothing() const {
  std::vector<uint32_t> folders(readNothing_.begin(), readNothing_.end());
  std::sort(folders.begin(), folders.end());
  return folders;
}

uint32_t DirectoryClusterOwners::LastDirectoryCluster(uint32_t folderKey) const {
  const auto found = open_.find(folderKey);
  return found == open_.end() ? 0 : found->second.LastDirectoryCluster;
}

}  // namespace engine
