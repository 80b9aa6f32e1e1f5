/*
 * Makes a test picture in memory that resembles a given one, and checks a decoder's answer against
 * it. SoundPictureLike settles the kind and the size, then has one of three encoders write the
 * file byte by byte, without an image library. The encoders and ShowsSoundPicture take their
 * colours from the same formula, so no reference pixels are kept: the check computes again what a
 * sampled pixel must be. A change to the formula, or to the order in which an encoder writes its
 * rows, has to keep both sides in agreement.
 */
#include "SoundPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "ImageFormat.h"
#include "PictureHeader.h"

namespace preview {

namespace {

// The side of a JPEG's coded block too, so each block of one colour is exactly one coded block and
// needs no coefficient but its mean.
constexpr std::uint32_t kBlock = 8;
constexpr std::uint32_t kMostSide = 2048;
constexpr std::uint32_t kUnknownSide = 64;

// Each block of 8 x 8 pixels is of one colour, the same in every kind: levels from
// 40 to 208, so that no decoder's rounding takes one for another. A JPEG is grey.
std::uint8_t Level(std::uint32_t step) { return static_cast<std::uint8_t>(40 + (step % 7) * 28); }
// One block to the right is 3 steps on, one block down 5, neither a multiple of 7, so neighbours
// always differ: block (0, 0) is 40, (1, 0) is 124 and (0, 1) is 180.
std::uint8_t Grey(std::uint32_t bx, std::uint32_t by) { return Level(bx * 3 + by * 5); }
std::array<std::uint8_t, 3> Colour(SoundPictureKind kind, std::uint32_t bx, std::uint32_t by) {
  const std::uint8_t red = Grey(bx, by);
  if (kind == SoundPictureKind::kJpeg) return {red, red, red};
  return {red, Level(bx * 5 + by * 2 + 3), Level(bx + by * 3 + 5)};
}

void PutBe16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}
void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutBe16(out, value >> 16);
  PutBe16(out, value & 0xFFFF);
}
void PutLe16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}

// A baseline grey JPEG whose blocks carry only their mean (quantized by 8, so a
// block's level comes back exactly), filled with comments up to `bytes`.
std::vector<std::uint8_t> JpegOfBlocks(std::uint32_t width, std::uint32_t height, std::uint64_t bytes) {
  std::vector<std::uint8_t> out{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  // The length written counts its own two bytes but not the marker.
  const auto segment = [&](std::uint8_t marker, std::span<const std::uint8_t> content) {
    out.insert(out.end(), {0xFF, marker});
    PutBe16(out, static_cast<std::uint32_t>(content.size() + 2));
    out.insert(out.end(), content.begin(), content.end());
  };
  const std::uint64_t blocksX = (width + kBlock - 1) / kBlock, blocksY = (height + kBlock - 1) / kBlock;
  // A leading 0 (8-bit entries, table 0), then 64 divisors of 8.
  std::vector<std::uint8_t> table(65, 8);
  table[0] = 0;
  segment(0xDB, table);
  segment(0xC0, std::vector<std::uint8_t>{8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                                          static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 1,
                                          1, 0x11, 0});
  // The usual table of the differences' sizes; the coefficients' has only the end of a block.
  constexpr std::uint8_t kDcCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> dc{0x00};
  dc.insert(dc.end(), std::begin(kDcCounts), std::end(kDcCounts));
  for (std::uint8_t size = 0; size < 12; ++size) dc.push_back(size);
  segment(0xC4, dc);
  std::vector<std::uint8_t> ac(18, 0);
  ac[0] = 0x10;
  ac[1] = 1;  // one code of one bit: the end of the block
  segment(0xC4, ac);
  segment(0xDA, std::vector<std::uint8_t>{1, 1, 0x00, 0, 63, 0});
  // The canonical codes of the sizes.
  std::uint32_t codes[12] = {}, lengths[12] = {};
  // Codes of one length count upwards, and the code doubles when the length grows: size 0 gets 00,
  // sizes 1 to 5 get 010 to 110, size 6 gets 1110.
  for (std::uint32_t length = 1, code = 0, symbol = 0; length <= 16; ++length, code <<= 1)
    for (std::uint8_t n = 0; n < kDcCounts[length - 1]; ++n, ++code, ++symbol) {
      codes[symbol] = code;
      lengths[symbol] = length;
    }
  std::uint32_t bits = 0, count = 0;
  // Writes the highest bit first. A data byte of 0xFF is followed by a 0, or a decoder would take
  // it for the start of a marker.
  const auto put = [&](std::uint32_t value, std::uint32_t length) {
    for (std::uint32_t i = length; i-- > 0;) {
      bits = (bits << 1) | ((value >> i) & 1);
      if (++count == 8) {
        out.push_back(static_cast<std::uint8_t>(bits));
        if (bits == 0xFF) out.push_back(0);
        bits = count = 0;
      }
    }
  };
  int previous = 0;
  for (std::uint32_t by = 0; by < blocksY; ++by)
    for (std::uint32_t bx = 0; bx < blocksX; ++bx) {
      // The format centres levels on 0, and a flat block's first coefficient is 8 times its mean;
      // divided by the table's 8, the mean itself is what gets coded.
      const int mean = Grey(bx, by) - 128;
      // Only the change from the block before is coded, starting from 0. Levels lie at most 168
      // apart, so the size is at most 8 and stays within the 12 codes.
      const int difference = mean - previous;
      previous = mean;
      const std::uint32_t magnitude = static_cast<std::uint32_t>(std::abs(difference));
      std::uint32_t size = 0;
      while ((magnitude >> size) != 0) ++size;
      put(codes[size], lengths[size]);
      // A negative difference is stored with 2^size - 1 added, which makes its top bit 0. The
      // first block has level 40, so its difference is -88, its size 7 and its bits 39, or
      // 0100111.
      if (size > 0)
        put(static_cast<std::uint32_t>(difference > 0 ? difference : difference + (1 << size) - 1), size);
      put(0, 1);
    }
  while (count != 0) put(1, 1);
  out.insert(out.end(), {0xFF, 0xD9});
  // Comments after the first segment fill it up (a comment takes 4 bytes at least).
  std::vector<std::uint8_t> filler;
  // A segment's 16-bit length counts itself, which leaves 65535 - 2 bytes of text.
  constexpr std::uint64_t kMostComment = 65533;
  // A remainder below 4 still costs a whole empty comment, so the file may end up to 3 bytes
  // longer than asked: 65540 bytes to fill become comments of 65537 and 4.
  for (std::uint64_t left = bytes > out.size() ? bytes - out.size() : 0; left > 0;) {
    const std::uint64_t size = std::min(kMostComment, left > 4 ? left - 4 : 0);
    filler.insert(filler.end(), {0xFF, 0xFE, static_cast<std::uint8_t>((size + 2) >> 8),
                                 static_cast<std::uint8_t>(size + 2)});
    filler.resize(filler.size() + static_cast<std::size_t>(size), ' ');
    left -= std::min(left, size + 4);
  }
  // Offset 20 is the end of the start marker (2 bytes) and the JFIF segment (18), which has to
  // stay first.
  out.insert(out.begin() + 20, filler.begin(), filler.end());
  return out;
}

// The CRC-32 that PNG chunks carry. The inversion on entry undoes the one on return, so passing an
// earlier result as `crc` continues it over further bytes.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> made{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      made[n] = c;
    }
    return made;
  }();
  crc = ~crc;
  for (std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// An RGB PNG whose rows are stored uncompressed, its bytes filled with a private
// chunk (ancillary: every decoder passes over it) up to `bytes`.
std::vector<std::uint8_t> PngOfBlocks(std::uint32_t width, std::uint32_t height, std::uint64_t bytes) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const auto chunk = [&](const char* type, std::span<const std::uint8_t> content) {
    PutBe32(out, static_cast<std::uint32_t>(content.size()));
    // The checksum covers the type and the content, not the length before them.
    const std::size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), content.begin(), content.end());
    PutBe32(out, Crc32(std::span(out).subspan(from)));
  };
  std::vector<std::uint8_t> header;
  PutBe32(header, width);
  PutBe32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", header);
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3ull * width));
  for (std::uint32_t y = 0; y < height; ++y) {
    // Each row starts with its filter number; 0 leaves the row's bytes as they are.
    raw.push_back(0);
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto colour = Colour(SoundPictureKind::kPng, x / kBlock, y / kBlock);
      raw.insert(raw.end(), colour.begin(), colour.end());
    }
  }
  std::vector<std::uint8_t> stream{0x78, 0x01};
  constexpr std::size_t kMostStored = 65535;
  // Stored blocks hold at most 65535 bytes, so the rows are cut without regard to where one ends.
  // Each block has a byte that is 1 on the last, its length, and the length's complement.
  for (std::size_t at = 0; at == 0 || at < raw.size(); at += kMostStored) {
    const std::size_t size = std::min(kMostStored, raw.size() - at);
    stream.push_back(at + size >= raw.size() ? 1 : 0);
    PutLe16(stream, static_cast<std::uint32_t>(size));
    PutLe16(stream, static_cast<std::uint32_t>(~size & 0xFFFF));
    stream.insert(stream.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                  raw.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  // The Adler-32 sum that ends a zlib stream, taken over the rows before they were cut into blocks
  // and written high byte first.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(stream, (b << 16) | a);
  // Twice 12 for the length, type and checksum of the two chunks still to come, IDAT and IEND.
  const std::uint64_t natural = out.size() + stream.size() + 12 + 12;
  if (bytes > natural + 12) chunk("paDd", std::vector<std::uint8_t>(static_cast<std::size_t>(bytes - natural - 12)));
  chunk("IDAT", stream);
  chunk("IEND", {});
  return out;
}

// A 24-bit BMP, bottom-up, followed by as many bytes as fill it up to `bytes`.
std::vector<std::uint8_t> BmpOfBlocks(std::uint32_t width, std::uint32_t height, std::uint64_t bytes) {
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
  const std::uint32_t row = (width * 3 + 3) / 4 * 4;
  const std::uint64_t natural = 54 + std::uint64_t{row} * height;
  const std::uint64_t total = std::max(natural, bytes);
  std::vector<std::uint8_t> out{'B', 'M'};
  PutLe32(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu)));
  PutLe32(out, 0);
  PutLe32(out, 54);
  PutLe32(out, 40);
  PutLe32(out, width);
  PutLe32(out, height);
  PutLe16(out, 1);
  PutLe16(out, 24);
  for (int i = 0; i < 6; ++i) PutLe32(out, 0);
  out.reserve(static_cast<std::size_t>(total));
  // A positive height in the header means the bottom row comes first. `y` still counts from the
  // top, so the colours match those the check expects.
  for (std::uint32_t y = height; y-- > 0;) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto colour = Colour(SoundPictureKind::kBmp, x / kBlock, y / kBlock);
      out.insert(out.end(), {colour[2], colour[1], colour[0]});
    }
    out.resize(out.size() + (row - width * 3));
  }
  out.resize(static_cast<std::size_t>(total));
  return out;
}

}  // namespace

// The first bytes outweigh `imageType`, so a JPEG under another format's number is still matched
// by a JPEG. Whatever is neither JPEG nor PNG gets a BMP.
SoundPictureKind SoundPictureKindOf(std::span<const std::uint8_t> picture, int imageType) {
  if (picture.size() >= 3 && picture[0] == 0xFF && picture[1] == 0xD8 && picture[2] == 0xFF)
    return SoundPictureKind::kJpeg;
  if (picture.size() >= 8 && picture[0] == 0x89 && picture[1] == 'P' && picture[2] == 'N' && picture[3] == 'G')
    return SoundPictureKind::kPng;
  if (imageType == kImageJpeg) return SoundPictureKind::kJpeg;
  if (imageType == kImagePng) return SoundPictureKind::kPng;
  return SoundPictureKind::kBmp;
}

SoundPicture SoundPictureLike(std::span<const std::uint8_t> picture, int imageType, std::uint64_t mostPixelBytes,
                              std::uint64_t mostBytes) {
  SoundPicture sound;
  sound.kind = SoundPictureKindOf(picture, imageType);
  sound.imageType = sound.kind == SoundPictureKind::kJpeg  ? kImageJpeg
                    : sound.kind == SoundPictureKind::kPng ? kImagePng
                                                           : kImageBmp;
  // These sides remain when the header cannot be read, names a side of 0 or belongs to a metafile.
  double width = kUnknownSide, height = kUnknownSide;
  if (const std::optional<PictureHeader> header = ReadPictureHeader(picture);
      header && header->width > 0 && header->height > 0 && !header->IsMetafile()) {
    width = header->width;
    height = header->height;
  }
  // Within a side's bound and the pixels the job may hand back, in its proportions.
  const double mostPixels = static_cast<double>(mostPixelBytes / 4);
  // Never above 1, so a small picture is not enlarged. A picture of 4096 x 1024 gets 0.5 and
  // becomes 2048 x 512; if only 262,144 pixels are allowed, the next line lowers the scale to
  // 0.25, for 1024 x 256.
  double scale = std::min(1.0, kMostSide / std::max(width, height));
  if (width * height * scale * scale > mostPixels) scale = std::sqrt(mostPixels / (width * height));
  sound.width = static_cast<std::uint32_t>(std::clamp(std::floor(width * scale), 1.0, double{kMostSide}));
  sound.height = static_cast<std::uint32_t>(std::clamp(std::floor(height * scale), 1.0, double{kMostSide}));
  // Raising a thin picture's side to 1 can break the bound again. With 4096 bytes allowed, 4096 x
  // 1 scales to 2048 x 1, which takes 8192, and one halving brings it to 1024 x 1.
  while (std::uint64_t{sound.width} * sound.height * 4 > mostPixelBytes && (sound.width > 1 || sound.height > 1)) {
    sound.width = std::max<std::uint32_t>(1, sound.width / 2);
    sound.height = std::max<std::uint32_t>(1, sound.height / 2);
  }
  // Only the length of `picture` counts here. `mostBytes` limits the filling, not the encoded
  // pixels, which are written whole.
  const std::uint64_t bytes = std::min<std::uint64_t>(picture.size(), mostBytes);
  sound.bytes = sound.kind == SoundPictureKind::kJpeg  ? JpegOfBlocks(sound.width, sound.height, bytes)
                : sound.kind == SoundPictureKind::kPng ? PngOfBlocks(sound.width, sound.height, bytes)
                                                       : BmpOfBlocks(sound.width, sound.height, bytes);
  return sound;
}

bool ShowsSoundPicture(const SoundPicture& sound, std::uint32_t width, std::uint32_t height,
                       const std::uint32_t* pixels) {
  // The size is compared before any pixel is read, since the indexes below rely on it. The sides
  // must be at least 1, as SoundPictureLike makes them, or `width - 1` would wrap.
  if (pixels == nullptr || width != sound.width || height != sound.height) return false;
  // A JPEG's level may come back a step off; the others exactly, but for rounding.
  const int tolerance = sound.kind == SoundPictureKind::kJpeg ? 8 : 2;
  constexpr std::uint32_t kSamples = 32;
  for (std::uint32_t i = 0; i < kSamples; ++i)
    for (std::uint32_t j = 0; j < kSamples; ++j) {
      // Spreads the samples from the first pixel to the last: for a width of 100, `i` = 1 gives 3
      // and `i` = 31 gives 99. Small pictures have pixels sampled more than once.
      const std::uint32_t x = static_cast<std::uint32_t>(std::uint64_t{width - 1} * i / (kSamples - 1));
      const std::uint32_t y = static_cast<std::uint32_t>(std::uint64_t{height - 1} * j / (kSamples - 1));
      const std::uint32_t pixel = pixels[std::size_t{y} * width + x];
      const auto colour = Colour(sound.kind, x / kBlock, y / kBlock);
      const int got[3] = {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                          static_cast<int>(pixel & 0xFF)};
      for (int c = 0; c < 3; ++c)
        if (std::abs(got[c] - colour[c]) > tolerance) return false;
    }
  return true;
}

}  // namespace preview
