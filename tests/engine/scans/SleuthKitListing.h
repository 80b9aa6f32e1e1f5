#pragma once
// The Sleuth Kit's view of an image (fls -r -p -l), the oracle of the listing tests.

#include <cstdint>
#include <map>
#include <string>

namespace testsupport {

struct OracleEntry {
  bool IsFolder = false;
  bool Deleted = false;
  uint64_t Size = 0;
};

// Whether fls also lists the entries no folder holds ($OrphanFiles). To find them
// it reads every directory slot of the data area: on a FAT32 volume of large
// clusters (gigabytes, even when sparse) that takes fls minutes.
enum class OrphanSearch { Include, Skip };

// Path ("Documents/notes.txt", UTF-8) to entry, without the volume label and the
// virtual entries ($MBR, $FAT1, $FAT2, $OrphanFiles). With OrphanSearch::Skip the
// folders are listed one by one from the root (fls -p -l IMAGE FOLDER).
std::map<std::string, OracleEntry> SleuthKitListing(const std::string& imagePath,
                                                    OrphanSearch orphans = OrphanSearch::Include);

}  // namespace testsupport
