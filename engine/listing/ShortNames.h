#pragma once
// The 8.3 names Windows also knows entries by, read from the source as it stands
// now: the results keep each entry's long name only, and a page saved on Windows
// may name a folder or file by its short name ("HOLIDA~1\photo.jpg"). On FAT the
// short entry of each live file or folder; on NTFS the DOS-namespace name of its
// record. A deleted FAT entry lost its short name's first character, so it has no
// 8.3 name here; where that name was its only one (no long name: "photo.jpg" is kept
// as PHOTO.JPG with flags for its case), the name the results show lost it too
// ("xhoto.jpg"), and the entry is told as such. A deleted NTFS record keeps its DOS
// name whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "EngineContext.h"
#include "ntfs/MftRecordReader.h"

namespace engine {

struct FatShortName {
  std::u16string ShortName;  // empty where the first letter is lost
  std::u16string Name;       // the entry's own name, as the results show it
  uint32_t FirstCluster = 0;
  bool Folder = false;
  // Deleted, and known by its 8.3 name alone, whose first character is lost: Name
  // holds an "x" in its place.
  bool FirstLetterLost = false;
};

// The entries of the FAT folder of this key (its first cluster, 0 for the root)
// whose 8.3 name is not their name, and the deleted ones whose name lost its first
// letter.
std::vector<FatShortName> ReadFatShortNames(EngineContext& ctx, uint32_t folderKey);

// Where an NTFS entry's record is: by its number, or (found by the Extensive Scan)
// at a sector no run map places.
struct NtfsRecordPlace {
  uint64_t Number = 0;
  uint64_t FoundAtSector = 0;  // used when not 0
};

// The DOS name of the record, when it is still the entry named `name` in the folder
// of record `parent` (a record given to another file since has other names); empty
// when it has none, or its only name is one Windows and DOS share.
std::u16string ReadNtfsDosName(EngineContext& ctx, ntfs::MftRecordReader& records, const NtfsRecordPlace& place,
                               uint32_t parent, std::u16string_view name);

}  // namespace engine
