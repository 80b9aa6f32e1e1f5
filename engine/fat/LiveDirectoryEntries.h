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
// read as a folder is a folder whose names are not known.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

namespace engine {

using ShortName = std::array<uint8_t, 11>;

struct ShortNameHash {
  size_t operator()(const ShortName& name) const noexcept;
};

using ShortNameSet = std::unordered_set<ShortName, ShortNameHash>;

struct LiveDirectoryEntries {
  std::vector<ShortName> Names;     // of the live files and folders
  std::vector<uint32_t> Subfolders;  // the first clusters of the live folders
};

// Appends what the live entries of `entries` (whole 32-byte entries, up to an
// end mark) hold; neither long-name entries, volume labels, "." nor "..".
void AppendLiveEntries(std::span<const uint8_t> entries, bool fat32, LiveDirectoryEntries& live);

}  // namespace engine
