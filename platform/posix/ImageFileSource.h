#pragma once
// Image files and block devices as sector sources for the native build, and an
// opener that maps Windows device paths to image files.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "SectorSource.h"

namespace platform {

class ImageFileSource final : public engine::SectorSource {
 public:
  // Opens the file read-only; null when it cannot be opened.
  static std::unique_ptr<ImageFileSource> Open(const std::string& path);
  ~ImageFileSource() override;

  bool Seek(int64_t distance, engine::SeekMethod method, uint64_t& newPosition) override;
  bool Read(void* buffer, uint32_t byteCount, uint32_t& bytesRead) override;
  // The same file through a duplicated descriptor: reads go by offset, never
  // through the shared file position, so the two never disturb each other.
  std::unique_ptr<engine::SectorSource> OpenAnother() override;
  // Through lseek's SEEK_DATA, where the file system tells.
  uint64_t DataAtOrAfter(uint64_t offset) override;
  // A regular file whose size, time of last write or time of last change
  // differs from when it was opened (another program cut it short, grew it or
  // wrote to it, even one that put the time of last write back, as `touch -r`
  // or `rsync -t --inplace` do: the change time no program sets); a device never.
  bool ChangedSinceOpened() override;

 private:
  // What tells a regular file's bytes changed; nothing for a device. The file
  // (device and inode) is compared too: a handle reads the one it opened.
  struct Stamp {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Size = 0;
    int64_t WrittenSeconds = 0;
    int64_t WrittenNanoseconds = 0;
    int64_t ChangedSeconds = 0;
    int64_t ChangedNanoseconds = 0;
    bool operator==(const Stamp&) const = default;
  };
  static std::optional<Stamp> StampOf(int fd);

  ImageFileSource(int fd, std::optional<Stamp> opened) : fd_(fd), opened_(opened) {}
  int fd_;
  std::optional<Stamp> opened_;
  uint64_t position_ = 0;
};

// Serves "\\.\PhysicalDriveN" and "\\.\X:" from the image files mapped to them.
class ImageDeviceOpener final : public engine::DeviceOpener {
 public:
  void Map(const std::u16string& devicePath, const std::string& imagePath);
  std::unique_ptr<engine::SectorSource> OpenForReading(const std::u16string& devicePath,
                                                       engine::DeviceShare share) override;

 private:
  std::map<std::u16string, std::string> images_;
};

}  // namespace platform
