#include "VolumeTree.h"

#include <unordered_set>

#include "ConsoleHost.h"

namespace cli {
namespace {

constexpr uint32_t kFatRootKey = 0;
constexpr uint32_t kNtfsRootId = 5;
constexpr int kMaxDepth = 512;

bool IsFat(uint16_t code) { return code == engine::kFileSystemFat16 || code == engine::kFileSystemFat32; }

class TreeWalker {
 public:
  // Without paths the walk only counts: a save of the deleted files wants the
  // totals of 100,000 files, not their paths.
  TreeWalker(engine::EngineContext& ctx, bool withPaths) : ctx_(ctx), withPaths_(withPaths) {}

  std::vector<ListedItem> Walk() {
    if (ctx_.RecoveryMode == engine::kModeFileTrace) return CarvedItems();
    const bool fat = IsFat(ctx_.ActiveVolume.FileSystemCode);
    Visit(fat ? kFatRootKey : kNtfsRootId, "", fat, 0);
    return std::move(items_);
  }

  const ResultCounts& Counts() const { return counts_; }

 private:
  // Counts an item and, when listing, keeps it; the path it was given (empty
  // when not listing) is what its own items are placed under.
  const std::string& Take(bool folder, bool deleted, uint64_t size, const std::string& parentPath,
                          const std::u16string& name) {
    if (folder) {
      ++counts_.Folders;
    } else {
      ++counts_.Files;
      counts_.DeletedFiles += deleted ? 1 : 0;
    }
    if (!withPaths_) return parentPath;
    items_.push_back({folder, deleted, size, parentPath + "/" + ToUtf8(name)});
    return items_.back().Path;
  }

  void Visit(uint32_t key, const std::string& path, bool fat, int depth) {
    if (depth > kMaxDepth || !visited_.insert(key).second) return;
    engine::ResultStore& results = ctx_.Results;
    if (fat) {
      for (const engine::FatFileEntry* file : results.FatFilesIn(key)) {
        Take(false, file->Deleted != 0, file->Size, path, file->Name);
      }
      for (const engine::FatFolderEntry* folder : results.FatFoldersIn(key)) {
        const std::string folderPath = Take(true, folder->Deleted != 0, 0, path, folder->Name);
        Visit(folder->FirstCluster, folderPath, fat, depth + 1);
      }
      return;
    }
    if (ctx_.RecoveryMode == engine::kModeExtensiveScan) {
      const engine::VolumeParameters& volume = ctx_.ActiveVolume;
      for (const engine::NtfsFileNode* file : results.NtfsFilesIn(key)) {
        // The same filter the listing and copy-out apply: records of this volume only.
        if (file->RecordSector <= volume.ClusterBase || file->RecordSector > volume.EndSector) continue;
        Take(false, file->Deleted != 0, file->Size, path, file->Name);
      }
    } else {
      for (const engine::TreeFileNode* file : results.TreeFilesIn(key)) {
        Take(false, file->Deleted != 0, file->Size, path, file->Name);
      }
      // Live files the scan counted without listing them (never so when listing).
      const auto unlisted = results.UnlistedLiveFiles.find(key);
      if (unlisted != results.UnlistedLiveFiles.end()) counts_.Files += unlisted->second;
    }
    for (const engine::TreeFolderNode* folder : results.TreeFoldersIn(key)) {
      const std::string folderPath = Take(true, folder->Deleted != 0, 0, path, folder->Name);
      Visit(folder->Id, folderPath, fat, depth + 1);
    }
  }

  std::vector<ListedItem> CarvedItems() {
    for (const engine::CarvedFile& hit : ctx_.Results.CarvedFiles) {
      Take(false, false, 0, "/" + ToUtf8(hit.TypeName), hit.DisplayName);
    }
    return std::move(items_);
  }

  engine::EngineContext& ctx_;
  const bool withPaths_;
  std::unordered_set<uint32_t> visited_;
  std::vector<ListedItem> items_;
  ResultCounts counts_;
};

}  // namespace

std::vector<ListedItem> ListResults(engine::EngineContext& ctx) { return TreeWalker(ctx, true).Walk(); }

ResultCounts CountResults(engine::EngineContext& ctx) {
  TreeWalker walker(ctx, false);
  walker.Walk();
  return walker.Counts();
}

std::string FormatListedItem(const ListedItem& item) {
  return std::string(item.IsFolder ? "D" : "F") + "\t" + (item.Deleted ? "deleted" : "live") + "\t" +
         std::to_string(item.Size) + "\t" + item.Path;
}

}  // namespace cli
