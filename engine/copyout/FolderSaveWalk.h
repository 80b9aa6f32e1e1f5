#pragma once
// The one walk that saves a folder with every folder and file below it, for
// FAT and NTFS alike, and the walk that counts what it will handle. Each folder
// is re-created below its parent's, then its files are saved, then its folders
// in list order. Walked with an explicit stack: a damaged volume can nest
// folders without end, or make a folder its own ancestor (it is passed over
// there). Below a folder that cannot be made, or past the deepest folder
// re-created, nothing is written: every file there is named as not saved.
//
// A tree says, by a folder's key (a FAT folder's first cluster, an NTFS
// folder's record number):
//   Children(key)          the folders in it, in list order, as pointers
//   KeyOf(folder), NameOf(folder)
//   SaveFiles(session, key, path)   saves its files into `path`
//   FailFiles(session, key, path)   records each of its files as not saved
//   FilesIn(key, made)     how many files the save handles in it (`made`: the
//                          folder could be made, else they all fail)

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "EngineContext.h"
#include "copyout/SavePaths.h"
#include "copyout/SaveSession.h"
#include "extensive/FoundFatTree.h"

namespace engine {

// Folders nest no deeper than this on any volume we save.
inline constexpr int kMaxSavedFolderDepth = 512;

// Every file below the folder, each folder once, recorded as not saved.
template <class Tree>
void FailFilesBelow(SaveSession& session, const Tree& tree, uint32_t key, const std::u16string& path) {
  std::vector<std::pair<uint32_t, std::u16string>> pending{{key, path}};
  std::unordered_set<uint32_t> visited;
  while (!pending.empty()) {
    auto [folder, folderPath] = std::move(pending.back());
    pending.pop_back();
    if (!visited.insert(folder).second) continue;
    tree.FailFiles(session, folder, folderPath);
    for (const auto* child : tree.Children(folder)) {
      pending.emplace_back(tree.KeyOf(*child), JoinPath(folderPath, tree.NameOf(*child)));
    }
  }
}

// The depth-first walk both SaveFolderTree and CountFolderTreeFiles take:
// `enter(key, parentPath, name, depth)` gives the folder's path when its
// children are to be walked, nothing when not. A save's Stop ends it.
template <class Tree, class Enter>
void WalkFolderTree(const EngineContext* stoppable, const Tree& tree, uint32_t key, const std::u16string& parentPath,
                    const std::u16string& name, Enter enter) {
  struct Step {
    uint32_t Key = 0;
    std::u16string ParentPath;
    std::u16string Name;
    int Depth = 0;
    bool Leaving = false;  // its folders are done: it is no longer on the path
  };
  std::vector<Step> pending;
  pending.push_back({key, parentPath, name, 0, false});
  std::unordered_set<uint32_t> onPath;
  while (!pending.empty()) {
    Step step = std::move(pending.back());
    pending.pop_back();
    if (step.Leaving) {
      onPath.erase(step.Key);
      continue;
    }
    if (stoppable != nullptr && SaveStopRequested(*stoppable)) break;
    if (!onPath.insert(step.Key).second) continue;
    pending.push_back({step.Key, {}, {}, 0, true});
    const std::optional<std::u16string> path = enter(step.Key, step.ParentPath, step.Name, step.Depth);
    if (!path) continue;
    // Children go on the stack last-first so they are walked in list order.
    const auto& children = tree.Children(step.Key);
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      pending.push_back({tree.KeyOf(**child), *path, std::u16string(tree.NameOf(**child)), step.Depth + 1, false});
    }
  }
}

// Also counts the files written below "Lost Dir" (kLostDirKey, the folder the
// scans make for what no record places) and the pieces they went into: each
// folder of its own right below it, and "Lost Dir" itself for its own files.
template <class Tree>
void SaveFolderTree(EngineContext& ctx, SaveSession& session, const Tree& tree, uint32_t key,
                    const std::u16string& parentPath, const std::u16string& name) {
  std::unordered_map<std::u16string, uint32_t> pieceOfPath;  // folders made below "Lost Dir", by path
  std::unordered_set<uint32_t> piecesWritten;
  WalkFolderTree(&ctx, tree, key, parentPath, name,
                 [&](uint32_t folder, const std::u16string& parent, const std::u16string& folderName,
                     int depth) -> std::optional<std::u16string> {
                   const std::optional<std::u16string> path =
                       depth > kMaxSavedFolderDepth ? std::nullopt
                                                    : CreateSaveFolder(ctx, session, parent, folderName, folder);
                   if (!path) {
                     FailFilesBelow(session, tree, folder, JoinPath(parent, folderName));
                     return std::nullopt;
                   }
                   std::optional<uint32_t> piece;
                   if (folder == kLostDirKey) {
                     piece = kLostDirKey;
                   } else if (!pieceOfPath.empty()) {
                     if (const auto above = pieceOfPath.find(parent); above != pieceOfPath.end()) {
                       piece = above->second == kLostDirKey ? folder : above->second;
                     }
                   }
                   if (!piece) {
                     tree.SaveFiles(session, folder, *path);
                     return path;
                   }
                   pieceOfPath.emplace(*path, *piece);
                   const uint64_t before = session.Tally.Written();
                   tree.SaveFiles(session, folder, *path);
                   const uint64_t written = session.Tally.Written() - before;
                   session.Tally.LostDirFiles += written;
                   if (written != 0 && piecesWritten.insert(*piece).second) ++session.Tally.LostDirPieces;
                   return path;
                 });
}

// The files SaveFolderTree handles, saved or not.
template <class Tree>
uint64_t CountFolderTreeFiles(const Tree& tree, uint32_t key) {
  uint64_t files = 0;
  WalkFolderTree(static_cast<const EngineContext*>(nullptr), tree, key, {}, {}, [&](uint32_t folder, const std::u16string&, const std::u16string&,
                                             int depth) -> std::optional<std::u16string> {
    if (depth <= kMaxSavedFolderDepth) {
      files += tree.FilesIn(folder, true);
      return std::u16string();
    }
    std::vector<uint32_t> pending{folder};
    std::unordered_set<uint32_t> visited;
    while (!pending.empty()) {
      const uint32_t below = pending.back();
      pending.pop_back();
      if (!visited.insert(below).second) continue;
      files += tree.FilesIn(below, false);
      for (const auto* child : tree.Children(below)) pending.push_back(tree.KeyOf(*child));
    }
    return std::nullopt;
  });
  return files;
}

}  // namespace engine
