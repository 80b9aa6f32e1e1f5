/*
 * Turns a typed list of sector numbers into a set and wraps each source the inner opener yields so
 * that reads touching the set fail. Seeks and reads pass through the wrapper, which follows the
 * byte position to know which sectors a read covers. All wrappers refer to the opener's one set,
 * so the opener must outlive them.
 */
#include "BadSectorOpener.h"

#include <algorithm>
#include <stdexcept>

#include "SectorReader.h"

namespace cli {
namespace {

class BadSectorSource final : public engine::SectorSource {
 public:
  BadSectorSource(std::unique_ptr<engine::SectorSource> inner, const std::set<uint64_t>& badSectors)
      : inner_(std::move(inner)), badSectors_(badSectors) {}

  bool Seek(int64_t distance, engine::SeekMethod method, uint64_t& newPosition) override {
    if (!inner_->Seek(distance, method, newPosition)) return false;
    position_ = newPosition;
    return true;
  }

  bool Read(void* buffer, uint32_t byteCount, uint32_t& bytesRead) override {
    bytesRead = 0;
    // A read of no bytes skips the check, since at position 0 the subtraction below would wrap
    // around.
    if (byteCount != 0) {
      const uint64_t first = position_ / engine::kSectorSize;
      const uint64_t last = (position_ + byteCount - 1) / engine::kSectorSize;
      // The first listed sector not below the read's first decides it. With 512-byte sectors, 100
      // bytes at 1000 cover sectors 1 and 2. A refused read leaves the position as it was.
      const auto bad = badSectors_.lower_bound(first);
      if (bad != badSectors_.end() && *bad <= last) return false;
    }
    const bool read = inner_->Read(buffer, byteCount, bytesRead);
    position_ += bytesRead;
    return read;
  }

  // A hole of the image passes over no sector made unreadable.
  uint64_t DataAtOrAfter(uint64_t offset) override {
    const uint64_t data = inner_->DataAtOrAfter(offset);
    const auto bad = badSectors_.lower_bound(offset / engine::kSectorSize);
    // Sectors whose byte offset would overflow are passed over.
    if (bad == badSectors_.end() || *bad > UINT64_MAX / engine::kSectorSize) return data;
    // When the offset lies inside a listed sector, that sector's start is behind it, so the offset
    // itself is returned.
    return std::max(offset, std::min(data, *bad * engine::kSectorSize));
  }

  bool ChangedSinceOpened() override { return inner_->ChangedSinceOpened(); }

  std::unique_ptr<engine::SectorSource> OpenAnother() override {
    std::unique_ptr<engine::SectorSource> another = inner_->OpenAnother();
    if (!another) return nullptr;
    return std::make_unique<BadSectorSource>(std::move(another), badSectors_);
  }

 private:
  std::unique_ptr<engine::SectorSource> inner_;
  const std::set<uint64_t>& badSectors_;
  uint64_t position_ = 0;
};

uint64_t ParseSectorNumber(const std::string& text) {
  // Nineteen digits always fit in 64 bits, so the conversion cannot overflow.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) {
    throw std::invalid_argument("not a sector number: \"" + text + "\"");
  }
  return std::stoull(text);
}

}  // namespace

std::set<uint64_t> ParseSectorList(const std::string& text) {
  // A range of more sectors than this is a typing error, not a test.
  constexpr uint64_t kMostSectors = 1 << 20;
  std::set<uint64_t> sectors;
  size_t start = 0;
  // The equality lets a trailing comma or empty text yield an empty part, which is refused.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t dash = part.find('-');
    const uint64_t first = ParseSectorNumber(part.substr(0, dash));
    const uint64_t last = dash == std::string::npos ? first : ParseSectorNumber(part.substr(dash + 1));
    // Comparing the difference, not the count, allows exactly as many sectors as remain; repeats
    // within a range count too.
    if (last < first || last - first >= kMostSectors - sectors.size()) {
      throw std::invalid_argument("not a sector range: \"" + part + "\"");
    }
    for (uint64_t sector = first; sector <= last; ++sector) sectors.insert(sector);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return sectors;
}

std::unique_ptr<engine::SectorSource> BadSectorOpener::OpenForReading(const std::u16string& devicePath,
                                                                     engine::DeviceShare share) {
  std::unique_ptr<engine::SectorSource> source = inner_.OpenForReading(devicePath, share);
  if (!source) return nullptr;
  return std::make_unique<BadSectorSource>(std::move(source), badSectors_);
}

}  // namespace cli
