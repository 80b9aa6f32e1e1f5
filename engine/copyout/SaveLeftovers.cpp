#include "SaveLeftovers.h"

#include <algorithm>

#include "copyout/SavePaths.h"

namespace engine {
namespace {

std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// `in` is `folder`, or with `below` a folder anywhere under it.
bool FolderWithin(const std::u16string& in, const std::u16string& folder, bool below) {
  if (in == folder) return true;
  return below && in.size() > folder.size() && in.starts_with(folder) && in[folder.size()] == u'\\';
}

}  // namespace

const std::set<std::u16string>& SaveLeftovers::FoldersNamed(OutputFileSystem& files) {
  if (read_) return foldersNamed_;
  read_ = true;
  for (const std::unique_ptr<SaveJournalFile>& file : files.SaveJournalsLeft()) {
    const std::optional<std::vector<uint8_t>> bytes = file->Read(kLargestSaveJournal);
    const std::optional<SaveJournalContents> contents = bytes ? ReadSaveJournal(*bytes) : std::nullopt;
    if (!contents) continue;  // no record of a save's: not ours to judge, and left as it is
    if (contents->Unfinished.empty()) file->Remove();
    for (const UnfinishedFile& left : contents->Unfinished) foldersNamed_.insert(FolderOf(left.Path));
  }
  return foldersNamed_;
}

void SaveLeftovers::Deal(OutputFileSystem& files, const std::u16string& folder, bool below,
                         std::vector<std::u16string>* removed) {
  const std::set<std::u16string>& named = FoldersNamed(files);
  if (!std::any_of(named.begin(), named.end(), [&](const std::u16string& in) { return FolderWithin(in, folder, below); })) {
    return;
  }
  foldersNamed_.clear();
  // Read again, as they are now: another save may have dealt with them meanwhile.
  for (const std::unique_ptr<SaveJournalFile>& file : files.SaveJournalsLeft()) {
    const std::optional<std::vector<uint8_t>> bytes = file->Read(kLargestSaveJournal);
    std::optional<SaveJournalContents> contents = bytes ? ReadSaveJournal(*bytes) : std::nullopt;
    if (!contents) continue;
    // Struck: what was removed, and what is no longer there (nothing, or another
    // file, stands at its path). What is held or could not be looked at stays.
    const size_t struck = std::erase_if(contents->Unfinished, [&](const UnfinishedFile& left) {
      if (!FolderWithin(FolderOf(left.Path), folder, below)) return false;
      if (!removed) return true;
      const LeftFile found = files.RemoveLeftFile(left.Path, left.Identity);
      if (found == LeftFile::Removed) removed->push_back(left.Path);
      return found != LeftFile::Held;
    });
    // A record that still names what was dealt with is not kept: what it names
    // may be another's file by the time a save reads it again.
    if (contents->Unfinished.empty() || (struck != 0 && !file->Replace(SaveJournalBytes(*contents)))) {
      file->Remove();
      continue;
    }
    for (const UnfinishedFile& left : contents->Unfinished) foldersNamed_.insert(FolderOf(left.Path));
  }
}

SaveLeftovers::Found SaveLeftovers::Clear(OutputFileSystem& files, const std::u16string& folder) {
  Found found;
  Deal(files, folder, false, &found.Removed);
  for (const std::u16string& name : files.UnheldTemporaryNames(folder)) found.LeftAlone.push_back(JoinPath(folder, name));
  return found;
}

void SaveLeftovers::Forget(OutputFileSystem& files, const std::u16string& folder) { Deal(files, folder, true, nullptr); }

}  // namespace engine
