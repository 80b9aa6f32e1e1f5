/*
 * Holds one mkdtemp folder per process in a function-local static: the first request makes it,
 * later ones get the same path, and static destruction deletes it. Named subfolders live below it
 * and are wiped on each request.
 */
#include "ProcessTempFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace testsupport {
namespace {

class OwnTempFolder {
 public:
  OwnTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelmo-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
    // buffer.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
    path_ = pattern;
    // The records of this process's saves' temporary names: its own, beside
    // the cases ctest runs at once (SaveJournal.h).
    ::setenv("PELMO_SAVE_RECORDS", (path_ / "save-records").c_str(), 1);
  }
  ~OwnTempFolder() {
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  OwnTempFolder(const OwnTempFolder&) = delete;
  OwnTempFolder& operator=(const OwnTempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& ProcessTempFolder() {
  static const OwnTempFolder folder;
  return folder.Path();
}

std::filesystem::path FreshFolderInProcessTemp(const std::string& name) {
  const std::filesystem::path folder = ProcessTempFolder() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace testsupport
