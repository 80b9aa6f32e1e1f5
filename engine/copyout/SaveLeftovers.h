#pragma once
// What a save finds in a folder it did not make, before it writes its first
// file there: files under a save's temporary name that a save of this computer
// made and left unfinished when it was ended by force (its record lists them,
// SaveJournal.h, and the same file still stands there), removed; and files
// that only look like them (a recovered file, the user's own, a whole file a
// save kept under such a name, a leftover of a save no record here knows),
// left as they are. Nothing is removed that a record does not prove a killed
// save made. The records are held only while they are dealt with, so that two
// saves at once each find the records the other does not hold.

#include <set>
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
  // For a folder the save did not make.
  Found Clear(OutputFileSystem& files, const std::u16string& folder);
  // For a folder the save made new: whatever a record names in it or below it
  // was gone before, and is struck, so that no later save takes another file
  // there for it.
  void Forget(OutputFileSystem& files, const std::u16string& folder);

 private:
  // The folders the records named when first read (read then, and held no longer).
  const std::set<std::u16string>& FoldersNamed(OutputFileSystem& files);
  // Strikes from the records what they name in `folder` (and below it, with
  // `below`), removing it first where `removed` is given and the file is still there.
  void Deal(OutputFileSystem& files, const std::u16string& folder, bool below, std::vector<std::u16string>* removed);

  bool read_ = false;
  std::set<std::u16string> foldersNamed_;
};

}  // namespace engine
