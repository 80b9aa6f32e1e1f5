/*
 * Serves a byte vector through the seek-and-read interface of a sector source, applying faults,
 * truncation and later writes as each read is made. The opener builds a new source on every
 * successful open, while the counters, the movable end and the later writes stay shared through
 * pointers. A read checks for faults first, lets pending writes land, copies the opened bytes,
 * then lays the written ones over them. The position moves only when the read succeeds.
 */
#include "FaultySectorSource.h"

#include <algorithm>
#include <cstring>

#include "EngineRecords.h"

namespace testsupport {

std::vector<uint8_t> FaultySectorSource::NumberedSectors(uint32_t sectorCount) {
  std::vector<uint8_t> bytes(static_cast<size_t>(sectorCount) * engine::kSectorSize);
  for (uint32_t s = 0; s < sectorCount; ++s) {
    for (uint32_t i = 0; i < engine::kSectorSize; i += 2) {
      // Low byte first, then the high bits with the top bit set, so sector 0 is not all zeros:
      // sector 300 (0x12C) gives 2C 81. The pattern repeats from sector 32768.
      bytes[s * engine::kSectorSize + i] = static_cast<uint8_t>(s & 0xFF);
      bytes[s * engine::kSectorSize + i + 1] = static_cast<uint8_t>((s >> 8) | 0x80);
    }
  }
  return bytes;
}

void LaterWrites::WriteNow() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // With nothing pending the count stays put, so reading the trigger sector again is no further
  // change.
  if (Pending.empty()) return;
  for (auto& [offset, bytes] : Pending) written_[offset] = std::move(bytes);
  Pending.clear();
  ++writes_;
}

void LaterWrites::BeforeRead(uint64_t offset, uint64_t count) {
  const uint64_t sector = WhenSectorRead;
  // The unset value is tested first, since multiplying it would wrap. Both ranges are half-open: a
  // read ending where the sector starts does not touch it.
  if (sector != UINT64_MAX && sector * engine::kSectorSize < offset + count &&
      (sector + 1) * engine::kSectorSize > offset) {
    WriteNow();
  }
}

void LaterWrites::Overlay(uint64_t offset, uint8_t* bytes, uint64_t count) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [at, written] : written_) {
    const uint64_t from = std::max(at, offset);
    const uint64_t to = std::min(at + written.size(), offset + count);
    // 100 bytes written at 1000 and a read from 1024 give 1024 to 1100: 76 bytes, taken from 24
    // into the written ones.
    if (from < to) std::memcpy(bytes + (from - offset), written.data() + (from - at), to - from);
  }
}

void FaultySectorSource::WatchLaterWrites(std::shared_ptr<LaterWrites> later) {
  later_ = std::move(later);
  writesWhenOpened_ = later_ ? later_->Writes() : 0;
}

bool FaultySectorSource::ChangedSinceOpened() {
  return later_ && later_->SourceTells && later_->Writes() != writesWhenOpened_;
}

FaultySectorSource::FaultySectorSource(std::vector<uint8_t> bytes, std::shared_ptr<SourceCounters> counters)
    : bytes_(std::move(bytes)), counters_(counters ? std::move(counters) : std::make_shared<SourceCounters>()) {}

bool FaultySectorSource::Seek(int64_t distance, engine::SeekMethod method, uint64_t& newPosition) {
  ++counters_->Seeks;
  int64_t base = method == engine::SeekMethod::Begin     ? 0
                 : method == engine::SeekMethod::Current ? static_cast<int64_t>(position_)
                                                         : static_cast<int64_t>(bytes_.size());
  // A refused seek leaves the position as it was; one past the end is accepted.
  if (base + distance < 0) return false;
  position_ = static_cast<uint64_t>(base + distance);
  newPosition = position_;
  return true;
}

bool FaultySectorSource::Read(void* buffer, uint32_t byteCount, uint32_t& bytesRead) {
  ++counters_->Reads;
  bytesRead = 0;
  const uint64_t end = position_ + byteCount;
  if (end > ReadableEnd) return false;
  for (uint64_t sector = position_ / engine::kSectorSize; sector * engine::kSectorSize < end; ++sector) {
    if (BadSectors.count(sector) != 0) return false;
  }
  // Past the end of the bytes a read succeeds short, as a file read does.
  const uint64_t size = EndsAt ? std::min<uint64_t>(bytes_.size(), EndsAt->load()) : bytes_.size();
  const uint64_t available = position_ < size ? std::min<uint64_t>(byteCount, size - position_) : 0;
  // Takes the count asked for, so a read cut short can still set off the writes.
  if (later_) later_->BeforeRead(position_, byteCount);
  if (available != 0) std::memcpy(buffer, bytes_.data() + position_, available);
  if (later_ && available != 0) later_->Overlay(position_, static_cast<uint8_t*>(buffer), available);
  bytesRead = static_cast<uint32_t>(available);
  position_ += available;
  return true;
}

uint64_t FaultySectorSource::DataAtOrAfter(uint64_t offset) {
  // Steps back from the first hole starting after the offset to the one that may contain it.
  for (auto hole = Holes.upper_bound(offset); hole != Holes.begin();) {
    --hole;
    if (offset >= hole->second) break;
    offset = hole->second;  // holes side by side are passed in turn
    hole = Holes.upper_bound(offset);
  }
  return offset;
}

std::unique_ptr<engine::SectorSource> FakeDeviceOpener::OpenForReading(const std::u16string& devicePath,
                                                                       engine::DeviceShare share) {
  // Recorded before the lookup, so failed opens are listed too.
  Opened.emplace_back(devicePath, share);
  const auto found = Devices.find(devicePath);
  if (found == Devices.end()) return nullptr;
  auto source = std::make_unique<FaultySectorSource>(found->second.Bytes, found->second.Counters);
  source->BadSectors = found->second.BadSectors;
  source->Holes = found->second.Holes;
  source->EndsAt = found->second.EndsAt;
  source->WatchLaterWrites(found->second.Later);
  return source;
}

}  // namespace testsupport
