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

// Makes the missing folders of `path` below `existing` and writes a file into
// it, then removes both: only the file system can tell whether it takes them (a
// read-only one, a place such as /proc that takes no folders, a folder of
// another user).
std::optional<std::string> WriteProblem(const fs::path& path, const fs::path& existing) {
  std::vector<fs::path> missing;
  for (fs::path part = path; part != existing && part != part.parent_path(); part = part.parent_path()) {
    missing.push_back(part);
  }
  std::reverse(missing.begin(), missing.end());
  std::vector<fs::path> made;
  const auto undo = [&] {
    std::error_code ignored;
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) fs::remove(*folder, ignored);
  };
  for (const fs::path& folder : missing) {
    std::error_code error;
    fs::create_directory(folder, error);
    if (error) {
      undo();
      return "the folder " + folder.string() + " cannot be made (" + error.message() + ")";
    }
    made.push_back(folder);
  }
#ifdef O_TMPFILE
  // A file with no name: nothing is left behind, even by a save killed right now.
  const int unnamed = ::open(path.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
    const int refused = errno;
    if (unnamed >= 0) ::close(unnamed);
    undo();
    if (unnamed < 0) return std::string("no file can be written into it (") + std::strerror(refused) + ")";
    return std::nullopt;
  }
#endif
  fs::path probe = path / ".pelmo-cli-write-test";
  for (int n = 1; fs::symlink_status(probe).type() != fs::file_type::not_found; ++n) {
    probe = path / (".pelmo-cli-write-test-" + std::to_string(n));
  }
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
