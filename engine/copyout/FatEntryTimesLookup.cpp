/*
 * Finds a file's directory entry by comparing its identity fields with the parsed entries of its
 * parent folder, which stay in memory until a file of another folder is asked for.
 */
#include "copyout/FatEntryTimesLookup.h"

#include "copyout/FatFolderEntries.h"

namespace engine {

std::optional<FatEntryTimes> FatEntryTimesLookup::Find(EngineContext& ctx, const FatLayout& layout,
                                                       const FatEntryIdentity& file) {
  if (folder_ != file.ParentCluster) {
    items_ = ReadFatFolderEntries(ctx, layout, file.ParentCluster).Items;
    // Set even when the read gave no entries, so an unreadable folder is not read again for its
    // next file.
    folder_ = file.ParentCluster;
  }
  for (const FatDirectoryItem& item : items_) {
    if (item.IsFolder == file.Folder && item.FirstCluster == file.FirstCluster && item.Size == file.Size &&
        item.WriteDate == file.WriteDate && item.Name == file.Name) {
      return item.Times;
    }
  }
  return std::nullopt;
}

}  // namespace engine
