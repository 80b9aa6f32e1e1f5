#pragma once
// One image file opened the way the program opens a drive: as logical drive D:
// (its sector 0 is a boot sector) or as physical disk 0 (for partition work),
// with the engine context, the console host and the system's output file system.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "BadSectorOpener.h"
#include "ConsoleHost.h"
#include "EngineContext.h"
#include "SystemFiles.h"
#include "drives/DriveEnumeration.h"
#include "drives/VolumeSpace.h"

namespace cli {

enum class ImageRole { LogicalDrive, PhysicalDisk };

class ImageSession {
 public:
  // Throws std::runtime_error, saying why, when the image cannot be opened.
  // Reads touching `badSectors` fail, as on a failing disk.
  ImageSession(const std::string& imagePath, ImageRole role, std::set<uint64_t> badSectors = {});
  ImageSession(const ImageSession&) = delete;
  ImageSession& operator=(const ImageSession&) = delete;

  engine::EngineContext& Context() { return *ctx_; }
  ConsoleHost& Host() { return host_; }
  uint64_t SectorCount() const { return sectorCount_; }
  const std::string& ImagePath() const { return imagePath_; }
  // What the image's sector 0 (or the backup copy read for it) tells of the volume
  // that begins the image, as the drive page identifies a drive.
  const engine::VolumeIdentity& Volume() const { return volume_; }

  // The used and free space of the volume that begins the image, by its own
  // allocation records; nothing when they cannot be read whole.
  std::optional<engine::VolumeSpace> CountSpace();

  // Chooses the sector range [start, start + count) with the given file-system code.
  void ChooseRange(uint16_t fileSystemCode, uint64_t start, uint64_t count);

 private:
  std::string imagePath_;
  ImageDrives images_;
  BadSectorOpener opener_;
  ConsoleHost host_;
  SystemOutputFiles files_;
  std::unique_ptr<engine::EngineContext> ctx_;
  uint64_t sectorCount_ = 0;
  engine::VolumeIdentity volume_;
};

}  // namespace cli
