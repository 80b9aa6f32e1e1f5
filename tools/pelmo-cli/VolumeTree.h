#pragma once
// The folder tree of a scan result, whatever list it lives in: FAT lists, the
// NTFS tree lists of Quick Scan, the tree folders with the raw-scan files of an
// Extensive Scan, or the File Trace hits grouped by type. Listing and saving of
// the driver walk it the same way.

#include <cstdint>
#include <string>
#include <vector>

#include "EngineContext.h"

namespace cli {

// Where each list keeps a volume's root folder: the FAT lists under cluster key
// 0, the NTFS tree under the root's record number.
inline constexpr uint32_t kFatRootKey = 0;
inline constexpr uint32_t kNtfsRootId = 5;

struct ListedItem {
  bool IsFolder = false;
  bool Deleted = false;
  bool Carved = false;  // a File Trace hit: neither live nor deleted, its size the one it is saved with
  uint64_t Size = 0;
  std::string Path;  // from the volume root, '/'-separated
};
// A listing holds one of these per file, a million on a large volume: the flags
// share the padding before the size.
static_assert(sizeof(ListedItem) == sizeof(uint64_t) * 2 + sizeof(std::string));

// Every folder and file below the root, each folder before what it holds; a
// folder reached twice (a damaged volume can loop) is listed once.
std::vector<ListedItem> ListResults(engine::EngineContext& ctx);

struct ResultCounts {
  uint64_t Files = 0;
  uint64_t DeletedFiles = 0;
  uint64_t Folders = 0;
  // Of the files, NTFS's own metadata ($MFT, $Bitmap ... and what $Extend holds),
  // which every NTFS volume lists, also an empty one, and their bytes.
  uint64_t FileSystemFiles = 0;
  uint64_t FileSystemBytes = 0;
};

// What ListResults would list, counted without building a path.
ResultCounts CountResults(engine::EngineContext& ctx);

// One line per item: "F|D <TAB> live|deleted|carved <TAB> SIZE <TAB> PATH".
std::string FormatListedItem(const ListedItem& item);

}  // namespace cli
