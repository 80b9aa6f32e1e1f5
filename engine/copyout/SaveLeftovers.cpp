#include "SaveLeftovers.h"

#include <algorithm>

#include "copyout/SavePaths.h"

namespace engine {
namespace {

bool InFolder(const std::u16string& path, const std::u16string& folder) {
  const size_t slash = path.rfind(u'\\');
  return slash != std::u16string::npos && std::u16string_view(path).substr(0, slash) == folder;
}

}  // namespace

SaveLeftovers::Found SaveLeftovers::Clear(OutputFileSystem& files, const std::u16string& folder) {
  if (!read_) {
    read_ = true;
    for (std::unique_ptr<SaveJournalFile>& file : files.SaveJournalsLeft()) {
      const std::optional<std::vector<uint8_t>> bytes = file->Read(kLargestSaveJournal);
      std::optional<SaveJournalContents> contents = bytes ? ReadSaveJournal(*bytes) : std::nullopt;
      if (!contents) continue;  // no record of a save's: not ours to judge, and left as it is
      if (contents->Unfinished.empty()) {
        file->Remove();
        continue;
      }
      records_.push_back({std::move(file), std::move(*contents)});
    }
  }
  Found found;
  const std::vector<std::u16string> names = files.UnheldTemporaryNames(folder);
  if (records_.empty() && names.empty()) return found;
  for (const std::u16string& name : names) {
    const std::u16string path = JoinPath(folder, name);
    const bool unfinished = std::any_of(records_.begin(), records_.end(), [&](const Record& record) {
      return std::find(record.Contents.Unfinished.begin(), record.Contents.Unfinished.end(), path) !=
             record.Contents.Unfinished.end();
    });
    (unfinished && files.RemoveUnheldFile(path) ? found.Removed : found.LeftAlone).push_back(path);
  }
  // What the records list in this folder is dealt with: removed, or no longer there.
  for (auto record = records_.begin(); record != records_.end();) {
    std::vector<std::u16string>& unfinished = record->Contents.Unfinished;
    if (std::erase_if(unfinished, [&](const std::u16string& path) { return InFolder(path, folder); }) == 0) {
      ++record;
      continue;
    }
    // A record that still names what was dealt with is not kept: what it names
    // may be another's file by the time a save reads it again.
    if (unfinished.empty() || !record->File->Replace(SaveJournalBytes(record->Contents))) {
      record->File->Remove();
      record = records_.erase(record);
      continue;
    }
    ++record;
  }
  return found;
}

}  // namespace engine
