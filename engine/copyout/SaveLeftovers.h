#pragma once
// What a save finds in a folder it did not make, before it writes its first
// file there: files under a save's temporary name that a save of this computer
// made and left unfinished when it was ended by force (its record lists them,
// SaveJournal.h), removed; and files that only look like them (a recovered
// file, the user's own, a whole file a save kept under such a name, a leftover
// of a save no record here knows), left as they are. Nothing is removed that
// a record does not prove a killed save made.

#include <memory>
#include <string>
#include <vector>

#include "OutputFileSystem.h"
#include "SaveJournal.h"

namespace engine {

class SaveLeftovers {
 public:
  struct Found {
    std::vector<std::u16string> Removed;    // paths
    std::vector<std::u16string> LeftAlone;  // paths
  };
  // The records are read at the first folder and held until this is destroyed.
  Found Clear(OutputFileSystem& files, const std::u16string& folder);

 private:
  struct Record {
    std::unique_ptr<SaveJournalFile> File;
    SaveJournalContents Contents;
  };
  bool read_ = false;
  std::vector<Record> records_;
};

}  // namespace engine
