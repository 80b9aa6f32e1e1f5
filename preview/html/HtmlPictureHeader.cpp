#include "HtmlPictureHeader.h"

#include <algorithm>
#include <cstring>

namespace preview {

namespace {

// Reads of the header: little- and big-endian numbers, 0 past the end.
class HeaderBytes {
 public:
  explicit HeaderBytes(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool Has(std::size_t offset, std::size_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  std::uint32_t Byte(std::size_t offset) const { return Has(offset, 1) ? bytes_[offset] : 0; }
  std::uint32_t Le16(std::size_t offset) const { return Byte(offset) | Byte(offset + 1) << 8; }
  std::uint32_t Le32(std::size_t offset) const { return Le16(offset) | Le16(offset + 2) << 16; }
  std::uint32_t Be16(std::size_t offset) const { return Byte(offset) << 8 | Byte(offset + 1); }
  std::uint32_t Be32(std::size_t offset) const { return Be16(offset) << 16 | Be16(offset + 2); }
  bool Starts(const char* magic, std::size_t length) const {
    return Has(0, length) && std::memcmp(bytes_.data(), magic, length) == 0;
  }
  std::size_t Size() const { return bytes_.size(); }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

std::optional<PictureSize> Bmp(const HeaderBytes& h) {
  constexpr std::size_t kInfoHeader = 14;
  // The header's own length, then the width and height: 16-bit in the OS/2 core
  // header, 32-bit (the height negative for a picture drawn top down) in the others.
  if (!h.Has(kInfoHeader, 8)) return std::nullopt;
  if (h.Le32(kInfoHeader) == 12) return PictureSize{h.Le16(kInfoHeader + 4), h.Le16(kInfoHeader + 6)};
  if (!h.Has(kInfoHeader, 12)) return std::nullopt;
  const auto height = static_cast<std::int32_t>(h.Le32(kInfoHeader + 8));  // negative: drawn top down
  const auto width = static_cast<std::int32_t>(h.Le32(kInfoHeader + 4));
  const auto magnitude = [](std::int32_t v) { return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v); };
  return PictureSize{magnitude(width), magnitude(height)};
}

std::optional<PictureSize> Gif(const HeaderBytes& h) {
  PictureSize size{h.Le16(6), h.Le16(8)};
  // After the screen descriptor and its global colour table, the first image
  // descriptor (extensions before it are skipped block by block).
  std::size_t at = 13;
  if (h.Byte(10) & 0x80) at += 3u << ((h.Byte(10) & 7) + 1);
  while (h.Has(at, 1)) {
    const std::uint32_t kind = h.Byte(at);
    if (kind == 0x2C) {
      size.width = std::max(size.width, h.Le16(at + 1) + h.Le16(at + 5));
      size.height = std::max(size.height, h.Le16(at + 3) + h.Le16(at + 7));
      break;
    }
    if (kind != 0x21) break;
    at += 2;  // the introducer and the label, then sub-blocks to an empty one
    while (h.Has(at, 1) && h.Byte(at) != 0) at += h.Byte(at) + 1u;
    ++at;
  }
  return size;
}

std::optional<PictureSize> Png(const HeaderBytes& h) {
  if (!h.Has(16, 8)) return std::nullopt;
  return PictureSize{h.Be32(16), h.Be32(20)};
}

std::optional<PictureSize> Jpeg(const HeaderBytes& h) {
  // Markers from the start of the image to the first frame header (SOF0..SOF15,
  // leaving out DHT, JPG and DAC, which share the range).
  std::size_t at = 2;
  while (h.Has(at, 4)) {
    if (h.Byte(at) != 0xFF) return std::nullopt;
    const std::uint32_t marker = h.Byte(at + 1);
    if (marker == 0xFF) {
      ++at;  // fill bytes
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const std::uint32_t length = h.Be16(at + 2);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (!h.Has(at + 5, 4)) return std::nullopt;
      return PictureSize{h.Be16(at + 7), h.Be16(at + 5)};
    }
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PictureSize> AnnouncedPictureSize(const std::vector<std::uint8_t>& bytes) {
  const HeaderBytes h(bytes);
  if (h.Starts("BM", 2)) return Bmp(h);
  if (h.Starts("GIF87a", 6) || h.Starts("GIF89a", 6)) return Gif(h);
  if (h.Starts("\x89PNG\r\n\x1a\n", 8)) return Png(h);
  if (h.Starts("\xFF\xD8", 2)) return Jpeg(h);
  return std::nullopt;
}

}  // namespace preview
