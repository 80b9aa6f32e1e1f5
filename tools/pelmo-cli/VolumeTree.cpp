#include "VolumeTree.h"

#include <algorithm>
#include <unordered_set>

#include "ConsoleHost.h"
#include "copyout/CarvedFileSaving.h"

namespace cli {
namespace {


bool IsFat(uint16_t code) { return code == engine::kFileSystemFat16 || code == engine::kFileSystemFat32; }

// The metadata files mkntfs and Windows make in an NTFS root, and the folder of the later ones.
bool IsNtfsMetadataFile(const std::u16string& name) {
  static const std::unordered_set<std::u16string> names = {u"$MFT",     u"$MFTMirr", u"$LogFile", u"$Volume",
                                                            u"$AttrDef", u"$Bitmap",  u"$Boot",    u"$BadClus",
                                                            u"$Secure",  u"$UpCase"};
  return names.contains(name);
}
constexpr char16_t kNtfsMetadataFolder[] = u"$Extend";

class TreeWalker {
 public:
  // Without paths the walk only counts: a save of the deleted files wants the
  // totals of 100,000 files, not their paths.
  TreeWalker(engine::EngineContext& ctx, bool withPaths) : ctx_(ctx), withPaths_(withPaths) {}

  std::vector<ListedItem> Walk() {
    if (ctx_.RecoveryMode == engine::kModeFileTrace) return CarvedItems();
    const bool fat = IsFat(ctx_.ActiveVolume.FileSystemCode);
    // No depth limit, as the save has none: the save names every file however
    // deep (written, or counted as not saved below the deepest folder it
    // makes), so the list and its count hold them all. A stack, not recursion.
    pending_.push_back({fat ? kFatRootKey : kNtfsRootId, "", nullptr, false, false});
    while (!pending_.empty()) {
      Pending folder = std::move(pending_.back());
      pending_.pop_back();
      const std::string path =
          folder.Name != nullptr ? Take(true, folder.Deleted, 0, folder.ParentPath, *folder.Name) : folder.ParentPath;
      Visit(folder, path, fat);
    }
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
    items_.push_back({folder, deleted, false, size, parentPath + "/" + ToUtf8(name)});
    return items_.back().Path;
  }

  // A folder still to be walked; the root has no name and no item of its own.
  struct Pending {
    uint32_t Key;
    std::string ParentPath;
    const std::u16string* Name;
    bool Deleted;
    bool NtfsMetadata;  // $Extend and what it holds
  };

  // Counts an NTFS file, and as the file system's own where it is.
  void TakeNtfsFile(const Pending& folder, bool deleted, uint64_t size, const std::string& path,
                    const std::u16string& name) {
    if (folder.NtfsMetadata || (folder.Name == nullptr && IsNtfsMetadataFile(name))) {
      ++counts_.FileSystemFiles;
      counts_.FileSystemBytes += size;
    }
    Take(false, deleted, size, path, name);
  }

  void PushNtfsFolder(const Pending& parent, uint32_t key, const std::string& path, const std::u16string& name,
                      bool deleted) {
    const bool metadata = parent.NtfsMetadata || (parent.Name == nullptr && name == kNtfsMetadataFolder);
    pending_.push_back({key, path, &name, deleted, metadata});
  }

  // Lists a folder's files and puts its folders on the stack, last first, so
  // that each folder is followed by what it holds, in list order.
  void Visit(const Pending& at, const std::string& path, bool fat) {
    const uint32_t key = at.Key;
    if (!visited_.insert(key).second) return;
    const std::size_t firstChild = pending_.size();
    engine::ResultStore& results = ctx_.Results;
    if (fat) {
      for (const engine::FatFileEntry* file : results.FatFilesIn(key)) {
        Take(false, file->Deleted != 0, file->Size, path, file->Name);
      }
      for (const engine::FatFolderEntry* folder : results.FatFoldersIn(key)) {
        pending_.push_back({folder->FirstCluster, path, &folder->Name, folder->Deleted != 0, false});
      }
      std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(firstChild), pending_.end());
      return;
    }
    if (ctx_.RecoveryMode == engine::kModeExtensiveScan) {
      const engine::VolumeParameters& volume = ctx_.ActiveVolume;
      for (const engine::NtfsFileNode* file : results.NtfsFilesIn(key)) {
        // The same filter the listing and copy-out apply: records of this volume only.
        if (file->RecordSector <= volume.ClusterBase || file->RecordSector > volume.EndSector) continue;
        TakeNtfsFile(at, file->Deleted != 0, file->Size, path, file->Name);
      }
    } else {
      for (const engine::TreeFileNode* file : results.TreeFilesIn(key)) {
        TakeNtfsFile(at, file->Deleted != 0, file->Size, path, file->Name);
      }
      // Live files the scan counted without listing them (never so when listing).
      const auto unlisted = results.UnlistedLiveFiles.find(key);
      if (unlisted != results.UnlistedLiveFiles.end()) counts_.Files += unlisted->second;
    }
    for (const engine::TreeFolderNode* folder : results.TreeFoldersIn(key)) {
      PushNtfsFolder(at, folder->Id, path, folder->Name, folder->Deleted != 0);
    }
    std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(firstChild), pending_.end());
  }

  std::vector<ListedItem> CarvedItems() {
    for (const engine::CarvedFile& hit : ctx_.Results.CarvedFiles) {
      // The size the save writes: the chosen size, or less where the drive ends first.
      Take(false, false, engine::CarvedHitBytes(ctx_, hit.StartSector), "/" + ToUtf8(hit.TypeName), hit.DisplayName);
      if (withPaths_) items_.back().Carved = true;
    }
    return std::move(items_);
  }

  engine::EngineContext& ctx_;
  const bool withPaths_;
  std::vector<Pending> pending_;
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
  const char* state = item.Carved ? "carved" : item.Deleted ? "deleted" : "live";
  // A name on a damaged or crafted disk may hold a tab or a newline: never a field or a line of its own.
  return std::string(item.IsFolder ? "D" : "F") + "\t" + state + "\t" +
         std::to_string(item.Size) + "\t" + OnOneLine(item.Path);
}

}  // namespace cli
