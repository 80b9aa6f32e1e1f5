#pragma once
// The times of day of a FAT file read again from its directory entry on the
// source. A snapshot keeps each file's write and access dates but not the rest of
// its entry's times; a save of a loaded snapshot takes them from the entry itself,
// so that it gives the files the times a save after the scan gives them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EngineContext.h"
#include "fat/FatDirectoryParser.h"
#include "fat/FatEntryTimes.h"
#include "fat/FatGeometry.h"

namespace engine {

// What the entry must still hold to be the file's: the facts the snapshot kept.
struct FatEntryIdentity {
  uint32_t ParentCluster = 0;  // 0 for the root
  uint32_t FirstCluster = 0;
  std::u16string Name;
  uint16_t WriteDate = 0;
  uint32_t Size = 0;
  bool Folder = false;
};

class FatEntryTimesLookup {
 public:
  // The entry's times; nothing when its folder cannot be read or holds no entry
  // that is the file's (the source changed, or the folder was lost).
  std::optional<FatEntryTimes> Find(EngineContext& ctx, const FatLayout& layout, const FatEntryIdentity& file);

 private:
  // The files of one folder come one after another: its entries are read once.
  std::optional<uint32_t> folder_;
  std::vector<FatDirectoryItem> items_;
};

}  // namespace engine
