/*
 * Makes damaged copies of disk images and serves images with sectors that refuse to be read.
 * Damage takes two routes: DamagedImage overwrites bytes in a copy on disk, while the opener wraps
 * the image's source in one that fails chosen reads and leaves the file as it is. The bad sectors
 * are copied into each source when it is opened, so a test must set them before the scan opens the
 * drive.
 */
#include "DamagedImage.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include "ProcessTempFolder.h"

namespace testsupport {
namespace {

class FaultyImageSource final : public engine::SectorSource {
 public:
  FaultyImageSource(std::unique_ptr<engine::SectorSource> image, const std::set<uint64_t>& badSectors)
      : image_(std::move(image)), badSectors_(badSectors) {}

  // The position is noted here because a read is given only a length, and the bad sectors are
  // numbered from the start of the image.
  bool Seek(int64_t distance, engine::SeekMethod method, uint64_t& newPosition) override {
    if (!image_->Seek(distance, method, newPosition)) return false;
    position_ = newPosition;
    return true;
  }
  bool Read(void* buffer, uint32_t byteCount, uint32_t& bytesRead) override {
    bytesRead = 0;
    // With a count of zero at position 0, the last-sector sum below would wrap round and match any
    // bad sector.
    if (byteCount > 0) {
      // Finds the first bad sector not before the read. A read of 1,024 bytes at 1,024 covers
      // sectors 2 to 3, so bad sector 3 fails it all and bad sector 4 does not.
      const auto first = badSectors_.lower_bound(position_ / 512);
      if (first != badSectors_.end() && *first <= (position_ + byteCount - 1) / 512) return false;
    }
    if (!image_->Read(buffer, byteCount, bytesRead)) return false;
    position_ += bytesRead;
    return true;
  }

  std::unique_ptr<engine::SectorSource> OpenAnother() override {
    std::unique_ptr<engine::SectorSource> another = image_->OpenAnother();
    if (!another) return nullptr;
    return std::make_unique<FaultyImageSource>(std::move(another), badSectors_);
  }

 private:
  std::unique_ptr<engine::SectorSource> image_;
  std::set<uint64_t> badSectors_;
  uint64_t position_ = 0;
};

}  // namespace

DamagedImage::DamagedImage(const std::string& imagePath, const std::string& name) {
  const std::filesystem::path folder = ProcessTempFolder() / "damaged-images";
  std::filesystem::create_directories(folder);
  path_ = (folder / (name + ".img")).string();
  // A second copy of the same name replaces the first.
  std::filesystem::copy_file(imagePath, path_, std::filesystem::copy_options::overwrite_existing);
}

std::vector<uint8_t> DamagedImage::Read(uint64_t byteOffset, std::size_t count) const {
  std::ifstream file(path_, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(byteOffset));
  std::vector<uint8_t> bytes(count);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  if (!file) throw std::runtime_error("cannot read " + path_);
  return bytes;
}

void DamagedImage::Write(uint64_t byteOffset, std::span<const uint8_t> bytes) {
  // Opening for input as well keeps the rest of the image; output alone would truncate it.
  std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(byteOffset));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path_);
}

uint32_t DamagedImage::U32(uint64_t byteOffset) const {
  const std::vector<uint8_t> b = Read(byteOffset, 4);
  // The top byte is widened to unsigned first, as shifting it as an int could reach the sign bit.
  return b[0] | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24;
}

void DamagedImage::PutU32(uint64_t byteOffset, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  Write(byteOffset, b);
}

void DamagedImage::PutU64(uint64_t byteOffset, uint64_t value) {
  PutU32(byteOffset, static_cast<uint32_t>(value));
  PutU32(byteOffset + 4, static_cast<uint32_t>(value >> 32));
}

std::unique_ptr<engine::SectorSource> FaultyImageOpener::OpenForReading(const std::u16string& devicePath,
                                                                        engine::DeviceShare share) {
  if (RefuseOpens) return nullptr;
  std::unique_ptr<engine::SectorSource> image = images_.OpenForReading(devicePath, share);
  if (!image) return nullptr;
  return std::make_unique<FaultyImageSource>(std::move(image), BadSectors);
}

std::vector<uint8_t> OverwritingText(std::size_t size) {
  const std::string line = "Minutes of the meeting, overwritten by a text file written here. ";
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(line[i % line.size()]);
  return bytes;
}

}  // namespace testsupport
