// The search of the Find Files dialog: walks the found files of the active volume
// and hands the place of every file whose upper-cased name matches the
// upper-cased pattern to the caller. Runs on the dialog's search thread; it reads
// the result lists, which no one changes while the dialog is open. A match is
// kept as its place in its list, a few bytes, and its row's texts are made only
// when the row is shown, so a million matches cost little to list and to drop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "EngineContext.h"

namespace dialogs {

// The list of the result store that holds the files of the active volume.
enum class SearchedList { None, FatFiles, QuickScanNtfsFiles, ExtensiveScanNtfsFiles };
SearchedList ListToSearch(const engine::EngineContext& ctx);

// The texts of a found file's row.
struct FoundFile {
  std::u16string Name;             // upper-cased
  engine::TreeItem FolderItem = 0;  // the results-tree item of its folder; 0 when no folder record matches
  std::u16string SizeText;
  std::u16string FirstDateText;
  std::u16string SecondDateText;
  std::u16string IdText;           // FAT file index, MFT data record (Quick Scan) or record location
  uint64_t Id = 0;                 // the same as a number
};

// Longest pattern read from the dialog's edit.
inline constexpr size_t kMaxSearchPatternLength = 260;

// Calls `found` with the place in ListToSearch of each match, in list order;
// `stop` is asked before each record and ends the walk when it answers true.
// Returns the number of matches.
int SearchFoundFiles(engine::EngineContext& ctx, std::u16string_view pattern, const std::function<bool()>& stop,
                     const std::function<void(uint32_t)>& found);

// The row of the file at `index` of `list` (a place SearchFoundFiles gave).
FoundFile DescribeFoundFile(engine::EngineContext& ctx, SearchedList list, uint32_t index);

// The labels at the end of a search.
std::u16string SearchEndText(int matches);

}  // namespace dialogs
