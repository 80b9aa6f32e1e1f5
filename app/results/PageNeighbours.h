// The files a page in preview names in its own folder on the drive being recovered,
// as a saved page names its pictures in its "_files" folder. The page is shown from
// its temporary copy, beside which they are not: a picture loader of the page asks
// the results list for such a file by its path relative to the page's folder, and
// the list copies the recovered file of that path into the temporary folder, on its
// own thread (the engine's copy-out is never run on another), one file a message.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

struct PageNeighbourNames;

// What a loader asks: the file at `relative` (folders and name, "\" between them)
// from the folder of the page of preview number `preview`; `copy` is the path of
// its temporary copy once the list answers 1.
struct PageNeighbourRequest {
  std::uint64_t preview = 0;
  std::wstring relative;
  std::wstring copy;
};

// The list's message for a request (lParam: the request, on the loader's stack).
UINT PageNeighbourMessage();

// The files of the page's folder and the folders below it, by their paths relative
// to it (PageNeighbourKey), gathered when the page is shown: a loader asks the list
// only for a file the scan found, and a page of thousands of names that exist nowhere
// costs the list's thread nothing. Not `complete` in a folder of more files than it
// keeps: then every name is asked.
struct PageNeighbourNames {
  std::unordered_set<std::wstring> keys;
  bool complete = true;
};

// The key of a relative path among the names: its upper case, as the file systems
// compare names.
std::wstring PageNeighbourKey(const std::wstring& relative);

// Whether a file of this name is a page whose neighbours are offered: an HTML page
// (".htm", ".html"); a web archive holds its pictures in itself.
bool IsPageWithNeighbours(const std::wstring& name);
