#pragma once
// Saving onto a file system that reads from the very image being read would
// overwrite the data being recovered. Linux tells the roads by which a file
// system can read from it: loop devices (sysfs names their backing files), the
// sources of mounts, and FUSE servers (fusefat, ntfs-3g) that keep the image, or
// a loop device of it, open, whatever their mounts are called.

#include <optional>
#include <string>

namespace cli {

// Where the system's tables are read from: the real ones, or a test's stand-ins.
struct SystemTables {
  std::string SysRoot = "/sys";
  std::string MountInfo = "/proc/self/mountinfo";
  std::string ProcRoot = "/proc";
};

// Why `targetFolder` (or its nearest existing parent) lies on a file system that
// reads from `imagePath`, every step of the road named, as a clause for "cannot
// save into DIR: ..."; nothing when it does not, or when the image cannot be found.
std::optional<std::string> TargetOnImage(const std::string& imagePath, const std::string& targetFolder,
                                         const SystemTables& tables = {});

}  // namespace cli
