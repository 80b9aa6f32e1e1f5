#pragma once
// Whether the save folder the user named can take the recovered files, told
// before the scan (which may take hours) and again before the save.

#include <optional>
#include <string>

namespace cli {

// Why nothing may or can be saved into `folder`, as a clause for "cannot save
// into DIR: ...": it, or the nearest part of its path that exists, is a file; its
// file system lives in the image being read (on Linux: a loop device, a mount of
// the image, a FUSE server holding it); or no folder can be made there or no file
// written into it (a read-only file system, a place without room for folders).
// Folders made to find out are removed again. Nothing when it can be saved into.
std::optional<std::string> SaveFolderProblem(const std::string& folder, const std::string& imagePath);

}  // namespace cli
