/*
 * Searches the stored results by name and describes single hits. ListToSearch picks the one list
 * that fits the file system and recovery mode, SearchFoundFiles walks it and reports places, and
 * DescribeFoundFile turns a place into row texts later. A place is an index into that list, so it
 * stays meaningful only while the list, the file system and the mode are unchanged.
 */
#include "FoundFileSearch.h"

#include "listing/DateText.h"
#include "listing/FileFilters.h"
#include "listing/ResultRows.h"
#include "listing/WildcardMatch.h"

namespace dialogs {

namespace {

// Splits the 64-bit time into the low and high halves the formatter takes, low half first.
std::u16string FileTimeText(uint64_t time) {
  return engine::FormatFileTime(static_cast<uint32_t>(time), static_cast<uint32_t>(time >> 32));
}

engine::TreeItem FatFolderItem(engine::ResultStore& store, uint32_t parentCluster) {
  const engine::FatFolderEntry* folder = store.FindFatFolder(parentCluster);
  return folder != nullptr ? folder->TreeItem : 0;
}

engine::TreeItem NtfsFolderItem(engine::ResultStore& store, uint32_t parentId) {
  const engine::TreeFolderNode* folder = store.FindTreeFolder(parentId);
  return folder != nullptr ? folder->TreeItem : 0;
}

// Walks one list; `inVolume` leaves out the records of other volumes.
template <class List, class InVolume>
int WalkList(const List& list, const std::u16string& pattern, const std::function<bool()>& stop,
             const std::function<void(uint32_t)>& found, InVolume inVolume) {
  // The pattern must arrive upper-cased, since only the record's name is converted here.
  int matches = 0;
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    // Asked before the volume test too, so a long run of records outside the volume can still be
    // interrupted.
    if (stop()) break;
    const auto& record = list[i];
    if (!inVolume(record)) continue;
    // Only a result of exactly 1 counts as a match; any other value skips the record.
    if (engine::MatchWildcard(engine::UpperCaseText(record.Name), pattern) != 1) continue;
    // Reports the index in the whole list, not the number of the match: if records 0 and 1 are
    // skipped, the first hit is reported as 2.
    found(static_cast<uint32_t>(i));
    ++matches;
  }
  return matches;
}

// The id is kept both as text and as a number, so the two cannot differ.
FoundFile RowOf(const std::u16string& name, engine::TreeItem folder, uint64_t size, std::u16string first,
                std::u16string second, uint64_t id) {
  return FoundFile{engine::UpperCaseText(name), folder, engine::DecimalText(size), std::move(first), std::move(second),
                   engine::DecimalText(id), id};
}

}  // namespace

SearchedList ListToSearch(const engine::EngineContext& ctx) {
  switch (ctx.ActiveVolume.FileSystemCode) {
    case engine::kFileSystemFat16:
    case engine::kFileSystemFat32:
      return SearchedList::FatFiles;
    case engine::kFileSystemNtfs:
      return ctx.RecoveryMode == engine::kModeQuickScan ? SearchedList::QuickScanNtfsFiles
                                                        : SearchedList::ExtensiveScanNtfsFiles;
    default:
      return SearchedList::None;
  }
}

int SearchFoundFiles(engine::EngineContext& ctx, std::u16string_view pattern, const std::function<bool()>& stop,
                     const std::function<void(uint32_t)>& found) {
  // Upper-cased once here rather than for each record; characters past the limit are dropped
  // without notice.
  const std::u16string upperPattern = engine::UpperCaseText(pattern.substr(0, kMaxSearchPatternLength));
  const engine::ResultStore& store = ctx.Results;
  const auto everyRecord = [](const auto&) { return true; };
  switch (ListToSearch(ctx)) {
    case SearchedList::FatFiles:
      return WalkList(store.FatFiles, upperPattern, stop, found, everyRecord);
    case SearchedList::QuickScanNtfsFiles:
      return WalkList(store.TreeFiles, upperPattern, stop, found, everyRecord);
    case SearchedList::ExtensiveScanNtfsFiles: {
      // An Extensive Scan keeps the records of every volume it found: only those
      // inside the chosen volume are its files.
      const uint32_t first = ctx.ActiveVolume.ClusterBase;
      const uint32_t last = ctx.ActiveVolume.EndSector;
      // Capturing by reference is fine because the walk ends before this function returns.
      return WalkList(store.NtfsFiles, upperPattern, stop, found, [&](const engine::NtfsFileNode& file) {
        return file.RecordSector >= first && file.RecordSector <= last;
      });
    }
    case SearchedList::None:
      break;
  }
  return 0;
}

// The list must be the one the index came from. An index past its end, or the value None, gives an
// empty row with folder item 0 instead of reading out of bounds.
FoundFile DescribeFoundFile(engine::EngineContext& ctx, SearchedList list, uint32_t index) {
  engine::ResultStore& store = ctx.Results;
  switch (list) {
    case SearchedList::FatFiles:
      if (index < store.FatFiles.size()) {
        const engine::FatFileEntry& file = store.FatFiles[index];
        return RowOf(file.Name, FatFolderItem(store, file.ParentCluster), file.Size,
                     engine::FormatFatDate(file.WriteDate), engine::FormatFatDate(file.AccessDate), file.FileIndex);
      }
      break;
    case SearchedList::QuickScanNtfsFiles:
      if (index < store.TreeFiles.size()) {
        const engine::TreeFileNode& file = store.TreeFiles[index];
        return RowOf(file.Name, NtfsFolderItem(store, file.ParentId), file.Size, FileTimeText(file.Time1),
                     FileTimeText(file.Time2), file.DataRecordSector);
      }
      break;
    case SearchedList::ExtensiveScanNtfsFiles:
      if (index < store.NtfsFiles.size()) {
        const engine::NtfsFileNode& file = store.NtfsFiles[index];
        return RowOf(file.Name, NtfsFolderItem(store, file.ParentId), file.Size, FileTimeText(file.Time1),
                     FileTimeText(file.Time2), file.RecordSector);
      }
      break;
    case SearchedList::None:
      break;
  }
  return {};
}

std::u16string SearchEndText(int matches) {
  if (matches == 0) return u"Search is complete. There are no results to display.";
  return u"There were " + engine::DecimalText(static_cast<uint64_t>(matches)) + u" files found.";
}

}  // namespace dialogs
