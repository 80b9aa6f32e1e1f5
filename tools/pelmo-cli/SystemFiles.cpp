/*
 * Converts paths between the command line's UTF-8 and the engine's UTF-16 and, on Windows, opens
 * the image file mapped to a device path in place of a drive.
 */
#include "SystemFiles.h"

#include "Utf8Text.h"

namespace cli {

#ifdef _WIN32
void ImageDrives::Map(const std::u16string& devicePath, const std::string& imagePath) {
  // Mapping a device path again replaces its image; OpenForReading finds it only under exactly the
  // same spelling.
  images_[devicePath] = engine::Utf8ToUtf16(imagePath);
}

std::unique_ptr<engine::SectorSource> ImageDrives::OpenForReading(const std::u16string& devicePath,
                                                                  engine::DeviceShare share) {
  const auto image = images_.find(devicePath);
  if (image == images_.end()) return nullptr;
  return platform::Win32DeviceSource::Open(image->second, share);
}

std::u16string EnginePath(const std::string& path) { return engine::Utf8ToUtf16(path); }

std::string ConsolePath(const std::u16string& path) { return engine::Utf16ToUtf8(path); }
#else
std::u16string EnginePath(const std::string& path) { return platform::FromUtf8(path); }

std::string ConsolePath(const std::u16string& path) { return platform::ToPosixPath(path); }
#endif

}  // namespace cli
