#include "ImageSession.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "CommandSupport.h"
#include "SectorReader.h"
#include "drives/DriveEnumeration.h"

namespace cli {

namespace {

// The image serves as logical drive D: and as physical disk 0.
constexpr char16_t kVolumeDevice[] = u"\\\\.\\D:";
constexpr char16_t kDiskDevice[] = u"\\\\.\\PhysicalDrive0";

// What a path that is no file is, as "it is ...".
std::string KindOfNonFile(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::fifo: return "a FIFO (a named pipe)";
    case std::filesystem::file_type::character: return "a character device";
    case std::filesystem::file_type::block: return "a block device";
    case std::filesystem::file_type::socket: return "a socket";
    default: return "no regular file";
  }
}

// Why the image cannot serve as a drive; nothing when it can. The scans read
// an image at any place, again and again, so it must be a regular file: a pipe
// or a device gives its bytes once or not where asked (and the save folder's
// check knows an image's file systems only by its file).
std::optional<std::string> ImageProblem(const std::string& imagePath, uint64_t& sectorCount) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(imagePath, error);
  if (error) return error.message();
  if (std::filesystem::is_directory(status)) return "it is a folder";
  if (!std::filesystem::is_regular_file(status)) {
    return "it is " + KindOfNonFile(status.type()) +
           ", not a file; an image must be a regular file, which pelmo-cli reads at any place it needs: copy what "
           "it holds into one first (dd if=" + ShellWord(imagePath) + " of=copy.img bs=1M) and read the copy";
  }
  const uintmax_t bytes = std::filesystem::file_size(imagePath, error);
  if (error) return error.message();
  sectorCount = bytes / engine::kSectorSize;
  if (sectorCount == 0) return "it holds no whole sector (" + std::to_string(bytes) + " bytes)";
  std::ifstream probe(imagePath, std::ios::binary);
  if (!probe) return std::strerror(errno);
  return std::nullopt;
}

}  // namespace

ImageSession::ImageSession(const std::string& imagePath, ImageRole role, std::set<uint64_t> badSectors)
    : imagePath_(imagePath), opener_(images_, std::move(badSectors)) {
  if (const std::optional<std::string> problem = ImageProblem(imagePath, sectorCount_)) {
    throw std::runtime_error("cannot read the image " + imagePath + ": " + *problem);
  }
  images_.Map(kVolumeDevice, imagePath);
  images_.Map(kDiskDevice, imagePath);
  ctx_ = std::make_unique<engine::EngineContext>(host_, opener_);
  engine::EngineContext& ctx = *ctx_;
  engine::ApplyDefaultRecoverySettings(ctx.RecoverySettings);
  ctx.Files = &files_;
  ctx.LogicalDriveTable[0].RootPath = u"D:\\";
  ctx.LogicalDriveTable[0].SectorCount = sectorCount_;
  ctx.LogicalDriveCount = 1;
  // Geometry as a BIOS would report it: 255 heads, 63 sectors per track.
  engine::PhysicalDriveEntry& disk = ctx.PhysicalDriveTable[0];
  disk.Heads = 255;
  disk.SectorsPerTrack = 63;
  disk.Cylinders = static_cast<uint32_t>(sectorCount_ / (255 * 63));
  disk.TotalSectors = static_cast<uint32_t>(std::min<uint64_t>(sectorCount_, UINT32_MAX));
  disk.DeviceNumber = 0;
  ctx.PhysicalDriveCount = 1;
  ctx.SourceDevice.DriveNumber = 0;
  // The drive page's own identification: a FAT12 volume taken for FAT16 would
  // give wrong bytes, and a damaged boot sector is read from its backup.
  volume_ = engine::IdentifyVolume(ctx, kVolumeDevice, sectorCount_);
  const uint16_t fileSystemCode = volume_.FileSystemCode;
  if (role == ImageRole::LogicalDrive) {
    ctx.SourceDevice.SourceKind = engine::kSourceLogicalDrive;
    if (engine::OpenLogicalVolume(ctx, u'D') == nullptr) throw std::runtime_error("cannot open " + imagePath);
  } else {
    ctx.SourceDevice.SourceKind = engine::kSourceWholeDisk;
    if (engine::OpenPhysicalDrive(ctx) == nullptr) throw std::runtime_error("cannot open " + imagePath);
  }
  ChooseRange(fileSystemCode, 0, sectorCount_);
}

std::optional<engine::VolumeSpace> ImageSession::CountSpace() {
  const std::unique_ptr<engine::SectorSource> volume = opener_.OpenForReading(kVolumeDevice, engine::DeviceShare::ReadOnly);
  if (!volume) return std::nullopt;
  return engine::CountVolumeSpace(*volume);
}

void ImageSession::ChooseRange(uint16_t fileSystemCode, uint64_t start, uint64_t count) {
  const uint64_t last = std::min<uint64_t>(start + count, sectorCount_) - 1;
  engine::SourceSelectionRecord& selection = ctx_->SourceSelection;
  selection.FileSystemCode = fileSystemCode;
  selection.StartSector = static_cast<uint32_t>(std::min<uint64_t>(start, UINT32_MAX));
  selection.SectorCount = static_cast<uint32_t>(std::min<uint64_t>(last - start + 1, UINT32_MAX));
  selection.EndSector = static_cast<uint32_t>(std::min<uint64_t>(last, UINT32_MAX));
  selection.EntryIndex = 0;
  ctx_->ActiveVolume.FileSystemCode = fileSystemCode;
}

}  // namespace cli
