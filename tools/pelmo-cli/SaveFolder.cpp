#include "SaveFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "ConsoleHost.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include "MountedImage.h"
#endif

namespace cli {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
std::string FromEnvironment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The system's tables, or the stand-ins a test names.
SystemTables TablesInUse() {
  const SystemTables system;
  return {FromEnvironment("PELMO_CLI_SYSFS", system.SysRoot), FromEnvironment("PELMO_CLI_MOUNTINFO", system.MountInfo),
          FromEnvironment("PELMO_CLI_PROC", system.ProcRoot)};
}
#endif

// A name in `folder` that nothing has yet: `base`, else `base-2`, `base-3`...
fs::path FreeProbeName(const fs::path& folder, const std::string& base, int& n) {
  for (;; ++n) {
    fs::path probe = folder / (n == 1 ? base : base + "-" + std::to_string(n));
    if (fs::symlink_status(probe).type() == fs::file_type::not_found) return probe;
  }
}

// Makes the missing folders of `path` below `existing` and writes a file into
// it, then removes both: only the file system can tell whether it takes them (a
// read-only one, a place such as /proc that takes no folders, a folder of
// another user). The missing folders are made, under their own names, inside a
// folder of the check's own in `existing`, never at `path` itself: another save
// may make `path` meanwhile and be writing into it when the check removes what it made.
std::optional<std::string> WriteProblem(const fs::path& path, const fs::path& existing) {
  std::vector<fs::path> missing;  // below `existing`, the nearest first
  for (fs::path part = path; part != existing && part != part.parent_path(); part = part.parent_path()) {
    missing.push_back(part);
  }
  std::reverse(missing.begin(), missing.end());
  std::vector<fs::path> made;
  const auto undo = [&] {
    std::error_code ignored;
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) fs::remove(*folder, ignored);
  };
  fs::path probeFolder = path;
  if (!missing.empty()) {
    // The check's own folder: made by this call (a name taken meanwhile is passed over).
    int n = 1;
    for (;; ++n) {
      const fs::path own = FreeProbeName(existing, ".pelmo-cli-write-test", n);
      std::error_code error;
      if (fs::create_directory(own, error)) {
        made.push_back(own);
        probeFolder = own;
        break;
      }
      if (error) return "the folder " + missing.front().string() + " cannot be made (" + error.message() + ")";
    }
    for (const fs::path& folder : missing) {
      probeFolder /= folder.filename();
      std::error_code error;
      fs::create_directory(probeFolder, error);
      if (error) {
        undo();
        return "the folder " + folder.string() + " cannot be made (" + error.message() + ")";
      }
      made.push_back(probeFolder);
    }
  }
#ifdef O_TMPFILE
  // A file with no name: nothing is left behind, even by a save killed right now.
  const int unnamed = ::open(probeFolder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
    const int refused = errno;
    if (unnamed >= 0) ::close(unnamed);
    undo();
    if (unnamed < 0) return std::string("no file can be written into it (") + std::strerror(refused) + ")";
    return std::nullopt;
  }
#endif
  int n = 1;
  const fs::path probe = FreeProbeName(probeFolder, ".pelmo-cli-write-test", n);
  errno = 0;
  std::FILE* file = std::fopen(probe.string().c_str(), "wb");
  const int why = errno;
  if (file != nullptr) {
    std::fclose(file);
    std::error_code ignored;
    fs::remove(probe, ignored);
  }
  undo();
  if (file == nullptr) return std::string("no file can be written into it (") + std::strerror(why) + ")";
  return std::nullopt;
}

// Why nothing can be saved into `folder`, as a clause for "cannot save into DIR: ...".
std::optional<std::string> SaveFolderProblem(const std::string& folder, const std::string& imagePath) {
  std::error_code error;
  fs::path target = fs::absolute(folder, error).lexically_normal();
  if (error) return error.message();
  if (!target.has_filename() && target.has_parent_path()) target = target.parent_path();  // "DIR/"
  // The nearest part of the path that exists decides: below a file no folder can be made.
  fs::path existing = target;
  for (;; existing = existing.parent_path()) {
    const fs::file_status status = fs::status(existing, error);
    if (status.type() != fs::file_type::not_found) {
      if (error) return error.message();
      if (!fs::is_directory(status)) {
        return existing == target ? "it is a file, not a folder" : existing.string() + " is a file, not a folder";
      }
      break;
    }
    if (existing == existing.parent_path()) return std::nullopt;
  }
#ifndef _WIN32
  // Linux mounts; Windows locks a volume's device while its file system is mounted.
  if (std::optional<std::string> onImage = TargetOnImage(imagePath, target.string(), TablesInUse())) return onImage;
#else
  (void)imagePath;
#endif
  return WriteProblem(target, existing);
}

}  // namespace

bool RefusedSaveFolder(const std::string& folder, const std::string& imagePath) {
  const std::optional<std::string> problem = SaveFolderProblem(folder, imagePath);
  if (problem) {
    std::fprintf(stderr, "pelmo-cli: cannot save into %s: %s\n", OnOneLine(folder).c_str(), OnOneLine(*problem).c_str());
  }
  return problem.has_value();
}

}  // namespace cli
