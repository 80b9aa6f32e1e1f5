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

// Above this size a file is not copied for the preview (a row's file: the pane shows
// its large-file view; a file a page names: it is missing).
constexpr std::uint64_t kLargestPreviewBytes = 5242880;
