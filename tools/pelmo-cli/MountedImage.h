#pragma once
// Saving onto a file system that lives in the very image being read would
// overwrite the data being recovered. Linux tells three ways a file system can
// live there: a loop device backed by the image (sysfs names its backing file),
// a mount whose source is the image file, and a FUSE server (fusefat, ntfs-3g)
// that keeps the image open, whatever its mount is called.

#include <optional>
#include <string>

namespace cli {

// Where the system's tables are read from: the real ones, or a test's stand-ins.
struct SystemTables {
  std::string SysRoot = "/sys";
  std::string MountInfo = "/proc/self/mountinfo";
  std::string ProcRoot = "/proc";
};

// Why `targetFolder` (or its nearest existing parent) lies on a file system held
// in `imagePath`, as a clause for "cannot save into DIR: ..."; nothing when it
// does not, or when the image cannot be found.
std::optional<std::string> TargetOnImage(const std::string& imagePath, const std::string& targetFolder,
                                         const SystemTables& tables = {});

}  // namespace cli
