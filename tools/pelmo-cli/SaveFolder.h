#pragma once
// Whether the save folder the user named can take the recovered files, told
// before the scan (which may take hours) and again before the save.

#include <string>

namespace cli {

// Says on standard error why nothing may or can be saved into `folder`
// ("pelmo-cli: cannot save into DIR: ..."), and is then true: it, or the nearest
// part of its path that exists, is a file; its file system lives in the image
// being read (on Linux: a loop device, a mount of the image, a FUSE server
// holding it); or no folder can be made there or no file written into it (a
// read-only file system, a place without room for folders). Folders made to find
// out are removed again.
bool RefusedSaveFolder(const std::string& folder, const std::string& imagePath);

}  // namespace cli
