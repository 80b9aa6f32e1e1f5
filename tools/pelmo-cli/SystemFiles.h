#pragma once
// What the console tool takes from the system it runs on: the output file system,
// image files served as drives, and paths between the command line and the engine.
// The Windows build runs under Wine beside the program, so that the two are timed
// on the same footing.

#include <string>

#ifdef _WIN32
#include "Win32OutputFileSystem.h"
#include "Win32DeviceSource.h"
#include <map>
#else
#include "ImageFileSource.h"
#include "PosixOutputFileSystem.h"
#endif

namespace cli {

#ifdef _WIN32
using SystemOutputFiles = platform::Win32OutputFileSystem;

// Serves "\\.\PhysicalDriveN" and "\\.\X:" from the image files mapped to them.
class ImageDrives final : public engine::DeviceOpener {
 public:
  void Map(const std::u16string& devicePath, const std::string& imagePath);
  std::unique_ptr<engine::SectorSource> OpenForReading(const std::u16string& devicePath,
                                                       engine::DeviceShare share) override;

 private:
  std::map<std::u16string, std::u16string> images_;
};
#else
using SystemOutputFiles = platform::PosixOutputFileSystem;
using ImageDrives = platform::ImageDeviceOpener;
#endif

// A path from the command line (UTF-8) as the engine takes it.
std::u16string EnginePath(const std::string& path);
// An engine path or text as the console shows it.
std::string ConsolePath(const std::u16string& path);

}  // namespace cli
