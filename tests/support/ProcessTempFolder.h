#pragma once
// A temporary folder of this test process's own. ctest runs every case as a
// process of its own, side by side, and two build trees may run the same case
// at once: a fixed name under the shared temporary folder would have them write
// over each other's images and saved files.

#include <filesystem>
#include <string>

namespace testsupport {

// Made with mkdtemp under the system's temporary folder on first use; removed
// with everything in it when the process ends.
const std::filesystem::path& ProcessTempFolder();

// `name` inside ProcessTempFolder(), emptied and made afresh.
std::filesystem::path FreshFolderInProcessTemp(const std::string& name);

}  // namespace testsupport
