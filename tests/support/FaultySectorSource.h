#pragma once
// An in-memory sector source that fails where a test says: unreadable sectors, and a
// cut-off end past which nothing can be read. A read fails as a whole when it touches
// any unreadable byte, as a disk's multi-sector read does. Counts every call.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "SectorSource.h"

namespace testsupport {

struct SourceCounters {
  int Seeks = 0;
  int Reads = 0;
};

// Bytes another program writes to a device while it is read, shared by every
// source opened on it: written at once (WriteNow) or as the first read touches
// a sector (WhenSectorRead, before that read is served), as a drive in use
// gives a file's clusters to a new one while the save reads them.
class LaterWrites {
 public:
  uint64_t WhenSectorRead = UINT64_MAX;
  // Whether a source opened before says it changed once they are written, as
  // an image file does; a drive read as a device cannot tell.
  bool SourceTells = false;
  // The bytes to write, by their offset.
  std::map<uint64_t, std::vector<uint8_t>> Pending;

  void WriteNow();
  // Called by a source about to read [offset, offset + count): writes the
  // pending bytes where the read touches WhenSectorRead, then lays the bytes
  // written over what was read.
  void BeforeRead(uint64_t offset, uint64_t count);
  void Overlay(uint64_t offset, uint8_t* bytes, uint64_t count) const;
  // How many times bytes were written: a source opened since sees them as its own.
  uint64_t Writes() const { return writes_; }

 private:
  mutable std::mutex mutex_;
  std::map<uint64_t, std::vector<uint8_t>> written_;
  std::atomic<uint64_t> writes_{0};
};

class FaultySectorSource final : public engine::SectorSource {
 public:
  // Each sector holds its own number in every byte pair, so misplaced data shows.
  static std::vector<uint8_t> NumberedSectors(uint32_t sectorCount);

  FaultySectorSource(std::vector<uint8_t> bytes, std::shared_ptr<SourceCounters> counters = nullptr);

  std::set<uint64_t> BadSectors;
  uint64_t ReadableEnd = UINT64_MAX;  // byte offset where the medium stops answering
  // Stretches it tells are holes (as of a sparse image), by their first byte to
  // one past their last; their bytes read as they are all the same.
  std::map<uint64_t, uint64_t> Holes;
  // Where the bytes end now, when a test cuts them short while they are read (an
  // image another program truncates): reads from there come back short.
  std::shared_ptr<const std::atomic<uint64_t>> EndsAt;
  // What another program writes while the source is read; the writes made
  // before it was opened are the bytes it was opened with.
  void WatchLaterWrites(std::shared_ptr<LaterWrites> later);

  bool Seek(int64_t distance, engine::SeekMethod method, uint64_t& newPosition) override;
  bool Read(void* buffer, uint32_t byteCount, uint32_t& bytesRead) override;
  uint64_t DataAtOrAfter(uint64_t offset) override;
  bool ChangedSinceOpened() override;

 private:
  std::shared_ptr<LaterWrites> later_;
  uint64_t writesWhenOpened_ = 0;
  std::vector<uint8_t> bytes_;
  std::shared_ptr<SourceCounters> counters_;
  uint64_t position_ = 0;
};

// Opens in-memory sources by device path; each open makes a fresh copy of the bytes.
class FakeDeviceOpener final : public engine::DeviceOpener {
 public:
  struct Device {
    std::vector<uint8_t> Bytes;
    std::set<uint64_t> BadSectors;
    std::map<uint64_t, uint64_t> Holes;
    std::shared_ptr<SourceCounters> Counters = std::make_shared<SourceCounters>();
    // Shared by every source opened on the device: a test lowers it to cut the bytes short.
    std::shared_ptr<std::atomic<uint64_t>> EndsAt = std::make_shared<std::atomic<uint64_t>>(UINT64_MAX);
    std::shared_ptr<LaterWrites> Later = std::make_shared<LaterWrites>();
  };
  std::map<std::u16string, Device> Devices;
  std::vector<std::pair<std::u16string, engine::DeviceShare>> Opened;

  std::unique_ptr<engine::SectorSource> OpenForReading(const std::u16string& devicePath,
                                                       engine::DeviceShare share) override;
};

}  // namespace testsupport
