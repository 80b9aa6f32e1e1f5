#include "Jpeg2000Header.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace preview {

namespace {

// Big-endian reads within the bytes; callers check Has before they read.
class BigEndianView {
 public:
  BigEndianView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Size() const { return size_; }
  bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
  uint64_t Read(size_t offset, size_t count) const {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | data_[offset + i];
    return value;
  }
  bool Matches(size_t offset, const char* text, size_t count) const {
    return Has(offset, count) && std::memcmp(data_ + offset, text, count) == 0;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

constexpr uint64_t kStartOfCodestream = 0xFF4F;
constexpr uint64_t kImageAndTileSize = 0xFF51;
constexpr uint64_t kCodingStyleDefault = 0xFF52;
constexpr uint64_t kCodingStyleComponent = 0xFF53;
constexpr uint64_t kStartOfTile = 0xFF90;

// The markers the library reads by their length. Any other (SOD, EOC and EPH
// among them) it passes over word by word, two bytes at a time, until one of
// these: a coding style behind such a marker is read as much as one after a
// marker segment.
constexpr uint64_t kMarkersReadByLength[] = {
    kStartOfTile, kCodingStyleDefault, kCodingStyleComponent, kImageAndTileSize,
    0xFF5E, 0xFF5C, 0xFF5D, 0xFF5F, 0xFF55, 0xFF57, 0xFF58, 0xFF60, 0xFF61,
    0xFF91, 0xFF63, 0xFF64, 0xFF74, 0xFF78, 0xFF50, 0xFF59, 0xFF75, 0xFF77};

bool IsReadByLength(uint64_t marker) {
  return std::find(std::begin(kMarkersReadByLength), std::end(kMarkersReadByLength), marker) !=
         std::end(kMarkersReadByLength);
}

// Offsets in the SIZ marker segment, from its marker code.
constexpr size_t kSizLength = 2, kSizRight = 6, kSizBottom = 10, kSizLeft = 14, kSizTop = 18, kSizTileWidth = 22,
                 kSizTileHeight = 26, kSizTileLeft = 30, kSizTileTop = 34, kSizComponents = 38,
                 kSizFirstComponent = 40;
constexpr size_t kBytesPerComponent = 3;  // precision, horizontal and vertical sampling
constexpr uint32_t kMaxResolutions = 33;

// The library's bookkeeping, measured on its 64-bit build (with the 16 bytes our
// allocation functions add to a block): coding parameters, marker index and
// multiple-component records of every tile, and of every tile component; a
// precinct of one band with its two tag trees; a code-block with its first
// segments and its share of the tag trees' nodes.
constexpr double kBytesPerTile = 9 * 1024;
constexpr double kBytesPerTileComponent = 1100;
constexpr double kBytesPerResolution = 200;
constexpr double kBytesPerPrecinct = 220;
constexpr double kBytesPerCodeBlock = 440;
// The codec, its stream buffer (OPJ_J2K_STREAM_CHUNK_SIZE), its small tables and
// the code-block decoder's buffers; the wavelet's rows and columns besides, eight
// at a time, by the longer side of a tile.
constexpr double kLibraryWorkingBytes = 1024 * 1024 + 320 * 1024;
constexpr double kWaveletBytesPerSample = 2 * 8 * 2 * sizeof(float);

// Where the codestream starts: 0 for a bare codestream, else the content of the
// first "jp2c" box of a JP2 file; nothing when there is none.
std::optional<size_t> CodestreamStart(const BigEndianView& bytes) {
  if (bytes.Has(0, 2) && bytes.Read(0, 2) == kStartOfCodestream) return 0;
  for (size_t box = 0; bytes.Has(box, 8);) {
    uint64_t length = bytes.Read(box, 4);
    size_t header = 8;
    if (length == 1) {
      if (!bytes.Has(box + 8, 8)) return std::nullopt;
      length = bytes.Read(box + 8, 8);
      header = 16;
    } else if (length == 0) {
      length = bytes.Size() - box;  // the last box runs to the end of the file
    }
    if (length < header) return std::nullopt;
    if (bytes.Matches(box + 4, "jp2c", 4)) return box + header;
    if (length > bytes.Size() - box) return std::nullopt;
    box += static_cast<size_t>(length);
  }
  return std::nullopt;
}

// SPcod / SPcoc from `at` within a segment ending at `end`, as the library checks
// them; nothing when they are out of its range.
std::optional<Jpeg2000Coding> ReadCoding(const BigEndianView& bytes, size_t at, size_t end, bool precincts) {
  if (at > end || end - at < 5) return std::nullopt;
  Jpeg2000Coding coding;
  coding.levels = static_cast<uint32_t>(bytes.Read(at, 1));
  coding.codeBlockWidth = static_cast<uint32_t>(bytes.Read(at + 1, 1)) + 2;
  coding.codeBlockHeight = static_cast<uint32_t>(bytes.Read(at + 2, 1)) + 2;
  if (coding.levels + 1 > kMaxResolutions || coding.codeBlockWidth > 10 || coding.codeBlockHeight > 10 ||
      coding.codeBlockWidth + coding.codeBlockHeight > 12)
    return std::nullopt;
  if (precincts) {
    if (end - (at + 5) < coding.levels + 1) return std::nullopt;
    for (uint32_t r = 0; r <= coding.levels; ++r) {
      const auto exponents = static_cast<uint8_t>(bytes.Read(at + 5 + r, 1));
      coding.precinctWidth[r] = exponents & 0x0F;
      coding.precinctHeight[r] = exponents >> 4;
      if (r != 0 && (coding.precinctWidth[r] == 0 || coding.precinctHeight[r] == 0)) return std::nullopt;
    }
  }
  return coding;
}

// COD and COC of the main header, in order, as the library applies them: COD to
// every component, COC to its own.
void ReadCodingStyles(const BigEndianView& bytes, size_t from, Jpeg2000Header& header) {
  for (size_t at = from; bytes.Has(at, 4);) {
    const uint64_t marker = bytes.Read(at, 2);
    if (marker == kStartOfTile || (marker >> 8) != 0xFF) return;
    if (!IsReadByLength(marker)) {
      at += 2;
      while (bytes.Has(at, 2) && !IsReadByLength(bytes.Read(at, 2))) at += 2;
      continue;
    }
    const uint64_t length = bytes.Read(at + 2, 2);
    if (length < 2 || !bytes.Has(at + 2, length)) return;
    const size_t content = at + 4, end = at + 2 + static_cast<size_t>(length);
    if (marker == kCodingStyleDefault && end - content >= 5) {
      const bool precincts = (bytes.Read(content, 1) & 1) != 0;
      if (auto coding = ReadCoding(bytes, content + 5, end, precincts))
        for (auto& component : header.components) component.coding = *coding;
    } else if (marker == kCodingStyleComponent) {
      const size_t indexBytes = header.claimedComponents < 257 ? 1 : 2;
      if (end - content >= indexBytes + 1) {
        const uint64_t index = bytes.Read(content, indexBytes);
        const bool precincts = (bytes.Read(content + indexBytes, 1) & 1) != 0;
        if (index < header.components.size())
          if (auto coding = ReadCoding(bytes, content + indexBytes + 1, end, precincts))
            header.components[static_cast<size_t>(index)].coding = *coding;
      }
    }
    at = end;
  }
}

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }
int64_t CeilDivPow2(int64_t a, uint32_t e) { return (a + (int64_t{1} << e) - 1) >> e; }
int64_t FloorDivPow2(int64_t a, uint32_t e) { return a >> e; }

struct Rect {
  int64_t x0, y0, x1, y1;
};

// A tile's area on the reference grid, within the image.
Rect TileArea(const Jpeg2000Header& h, uint64_t p, uint64_t q) {
  const int64_t tx = h.tileLeft + static_cast<int64_t>(p) * h.tileWidth;
  const int64_t ty = h.tileTop + static_cast<int64_t>(q) * h.tileHeight;
  return {std::max<int64_t>(tx, h.left), std::max<int64_t>(ty, h.top), std::min<int64_t>(tx + h.tileWidth, h.right),
          std::min<int64_t>(ty + h.tileHeight, h.bottom)};
}

Rect ComponentArea(const Rect& area, const Jpeg2000Header::Component& c) {
  return {CeilDiv(area.x0, c.dx), CeilDiv(area.y0, c.dy), CeilDiv(area.x1, c.dx), CeilDiv(area.y1, c.dy)};
}

double Samples(const Rect& r) { return static_cast<double>(r.x1 - r.x0) * static_cast<double>(r.y1 - r.y0); }

// Code-blocks of `size` exponents covering a band: the code-block grid refines the
// precinct grid, so every cell of it that meets the band is one code-block.
double CodeBlocks(const Rect& band, uint32_t widthExponent, uint32_t heightExponent) {
  if (band.x0 >= band.x1 || band.y0 >= band.y1) return 0;
  const double across = static_cast<double>(CeilDivPow2(band.x1, widthExponent) - FloorDivPow2(band.x0, widthExponent));
  const double down = static_cast<double>(CeilDivPow2(band.y1, heightExponent) - FloorDivPow2(band.y0, heightExponent));
  return across * down;
}

// The resolutions, precinct bands and code-blocks the library sets up for one tile
// component, as its tile coder divides it.
struct TileComponentParts {
  double resolutions = 0, precinctBands = 0, codeBlocks = 0;
};

TileComponentParts CountTileComponentParts(const Rect& area, const Jpeg2000Coding& coding) {
  const uint32_t resolutions = coding.levels + 1;
  TileComponentParts parts;
  parts.resolutions = resolutions;
  for (uint32_t r = 0; r < resolutions; ++r) {
    const uint32_t level = resolutions - 1 - r;
    const Rect res{CeilDivPow2(area.x0, level), CeilDivPow2(area.y0, level), CeilDivPow2(area.x1, level),
                   CeilDivPow2(area.y1, level)};
    const uint32_t pdx = coding.precinctWidth[r], pdy = coding.precinctHeight[r];
    const double across = res.x0 == res.x1 ? 0
                                           : static_cast<double>((CeilDivPow2(res.x1, pdx) << pdx) -
                                                                 (FloorDivPow2(res.x0, pdx) << pdx)) / std::ldexp(1.0, pdx);
    const double down = res.y0 == res.y1 ? 0
                                         : static_cast<double>((CeilDivPow2(res.y1, pdy) << pdy) -
                                                               (FloorDivPow2(res.y0, pdy) << pdy)) / std::ldexp(1.0, pdy);
    const int bands = r == 0 ? 1 : 3;
    const uint32_t groupWidth = r == 0 ? pdx : pdx - 1, groupHeight = r == 0 ? pdy : pdy - 1;
    const uint32_t blockWidth = std::min(coding.codeBlockWidth, groupWidth);
    const uint32_t blockHeight = std::min(coding.codeBlockHeight, groupHeight);
    for (int b = 0; b < bands; ++b) {
      Rect band = res;
      if (r != 0) {
        const int64_t x0b = (b + 1) & 1, y0b = (b + 1) >> 1;
        band = {CeilDivPow2(area.x0 - (x0b << level), level + 1), CeilDivPow2(area.y0 - (y0b << level), level + 1),
                CeilDivPow2(area.x1 - (x0b << level), level + 1), CeilDivPow2(area.y1 - (y0b << level), level + 1)};
      }
      parts.precinctBands += across * down;
      parts.codeBlocks += CodeBlocks(band, blockWidth, blockHeight);
    }
  }
  return parts;
}

double TileComponentBytes(const TileComponentParts& parts) {
  return parts.resolutions * kBytesPerResolution + parts.precinctBands * kBytesPerPrecinct +
         parts.codeBlocks * kBytesPerCodeBlock;
}

uint64_t ToBytes(double value) {
  return value >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(value);
}

}  // namespace

std::optional<Jpeg2000Header> ReadJpeg2000Header(const uint8_t* data, size_t size, uint32_t maxComponents) {
  if (data == nullptr) return std::nullopt;
  const BigEndianView bytes(data, size);
  const std::optional<size_t> start = CodestreamStart(bytes);
  if (!start || !bytes.Has(*start, 4) || bytes.Read(*start, 2) != kStartOfCodestream) return std::nullopt;
  const size_t siz = *start + 2;
  if (bytes.Read(siz, 2) != kImageAndTileSize || !bytes.Has(siz, kSizFirstComponent)) return std::nullopt;

  Jpeg2000Header h;
  h.codestreamBytes = size - *start;
  h.right = static_cast<uint32_t>(bytes.Read(siz + kSizRight, 4));
  h.bottom = static_cast<uint32_t>(bytes.Read(siz + kSizBottom, 4));
  h.left = static_cast<uint32_t>(bytes.Read(siz + kSizLeft, 4));
  h.top = static_cast<uint32_t>(bytes.Read(siz + kSizTop, 4));
  h.tileWidth = static_cast<uint32_t>(bytes.Read(siz + kSizTileWidth, 4));
  h.tileHeight = static_cast<uint32_t>(bytes.Read(siz + kSizTileHeight, 4));
  h.tileLeft = static_cast<uint32_t>(bytes.Read(siz + kSizTileLeft, 4));
  h.tileTop = static_cast<uint32_t>(bytes.Read(siz + kSizTileTop, 4));
  h.claimedComponents = static_cast<uint32_t>(bytes.Read(siz + kSizComponents, 2));
  if (h.left >= h.right || h.top >= h.bottom || h.tileWidth == 0 || h.tileHeight == 0) return std::nullopt;
  // The first tile must hold the image's top-left corner.
  if (h.tileLeft > h.left || h.tileTop > h.top || uint64_t{h.tileLeft} + h.tileWidth <= h.left ||
      uint64_t{h.tileTop} + h.tileHeight <= h.top)
    return std::nullopt;
  const size_t sizLength = static_cast<size_t>(bytes.Read(siz + kSizLength, 2));
  if (h.claimedComponents == 0 || sizLength != kSizFirstComponent - 2 + kBytesPerComponent * h.claimedComponents ||
      !bytes.Has(siz + 2, sizLength))
    return std::nullopt;
  h.tiles = static_cast<uint64_t>(CeilDiv(int64_t{h.right} - h.tileLeft, h.tileWidth)) *
            static_cast<uint64_t>(CeilDiv(int64_t{h.bottom} - h.tileTop, h.tileHeight));
  if (h.claimedComponents > maxComponents) return h;

  for (uint32_t i = 0; i < h.claimedComponents; ++i) {
    const size_t at = siz + kSizFirstComponent + static_cast<size_t>(i) * kBytesPerComponent;
    Jpeg2000Header::Component component;
    component.dx = static_cast<uint32_t>(bytes.Read(at + 1, 1));
    component.dy = static_cast<uint32_t>(bytes.Read(at + 2, 1));
    if (component.dx == 0 || component.dy == 0) return std::nullopt;
    h.components.push_back(component);
  }
  ReadCodingStyles(bytes, siz + 2 + sizLength, h);
  return h;
}

// Both walk every tile: callers bound the tile count first.
uint64_t Jpeg2000BookkeepingBytes(const Jpeg2000Header& h) {
  const double parameters =
      static_cast<double>(h.tiles) * (kBytesPerTile + kBytesPerTileComponent * static_cast<double>(h.claimedComponents));
  const uint64_t across = static_cast<uint64_t>(CeilDiv(int64_t{h.right} - h.tileLeft, h.tileWidth));
  double largestTile = 0;
  for (uint64_t t = 0; t < h.tiles; ++t) {
    const Rect area = TileArea(h, t % across, t / across);
    double tile = 0;
    for (const auto& component : h.components)
      tile += TileComponentBytes(
          CountTileComponentParts(ComponentArea(area, component), component.coding.value_or(Jpeg2000Coding{})));
    largestTile = std::max(largestTile, tile);
  }
  // The tile coder grows its arrays to the largest tile, old and new side by side.
  return ToBytes(parameters + 2 * largestTile);
}

uint64_t Jpeg2000BookkeepingParts(const Jpeg2000Header& h) {
  const uint64_t across = static_cast<uint64_t>(CeilDiv(int64_t{h.right} - h.tileLeft, h.tileWidth));
  double parts = 0;
  for (uint64_t t = 0; t < h.tiles; ++t) {
    const Rect area = TileArea(h, t % across, t / across);
    for (const auto& component : h.components) {
      const TileComponentParts counted =
          CountTileComponentParts(ComponentArea(area, component), component.coding.value_or(Jpeg2000Coding{}));
      parts += counted.precinctBands + counted.codeBlocks;
    }
  }
  return ToBytes(parts);
}

uint32_t Jpeg2000LeastLevels(const Jpeg2000Header& h) {
  uint32_t least = UINT32_MAX;
  for (const auto& component : h.components)
    least = std::min(least, component.coding ? component.coding->levels : 0u);
  return h.components.empty() ? 0 : least;
}

namespace {

Rect Reduced(const Rect& r, uint32_t reduce) {
  return {CeilDivPow2(r.x0, reduce), CeilDivPow2(r.y0, reduce), CeilDivPow2(r.x1, reduce), CeilDivPow2(r.y1, reduce)};
}

// The samples of every component of the picture, with `reduce` resolutions left out.
double PictureSamples(const Jpeg2000Header& h, uint32_t reduce) {
  const Rect image{h.left, h.top, h.right, h.bottom};
  double samples = 0;
  for (const auto& component : h.components) samples += Samples(Reduced(ComponentArea(image, component), reduce));
  return samples;
}

double ReducedPixels(const Jpeg2000Header& h, uint32_t reduce) {
  return static_cast<double>(Jpeg2000ReducedWidth(h, reduce)) * Jpeg2000ReducedHeight(h, reduce);
}

// Nanoseconds per coded byte (the block decoder, over every coding pass), per
// sample (the wavelet, level shift and copies), per pixel made, and per byte of
// bookkeeping set up, measured on the library's 64-bit build.
constexpr double kWorkPerCodedByte = 130;
constexpr double kWorkPerSample = 8;
constexpr double kWorkPerPixel = 3;
constexpr double kWorkPerBookkeepingByte = 0.25;
// Each precinct band and code-block the tile coder sets up is a handful of small
// blocks taken one by one, and every tile is set up in turn: with code-blocks and
// precincts of a sample or two the allocator's time, not the bytes, is the cost.
constexpr double kWorkPerBookkeepingPart = 3000;

}  // namespace

uint32_t Jpeg2000ReducedWidth(const Jpeg2000Header& h, uint32_t reduce) {
  return static_cast<uint32_t>(CeilDivPow2(h.right, reduce) - CeilDivPow2(h.left, reduce));
}

uint32_t Jpeg2000ReducedHeight(const Jpeg2000Header& h, uint32_t reduce) {
  return static_cast<uint32_t>(CeilDivPow2(h.bottom, reduce) - CeilDivPow2(h.top, reduce));
}

uint64_t Jpeg2000SampleBytes(const Jpeg2000Header& h, uint32_t reduce) {
  const double picture = PictureSamples(h, reduce);
  double largestTile = 0;
  if (h.tiles > 1) {
    const uint64_t across = static_cast<uint64_t>(CeilDiv(int64_t{h.right} - h.tileLeft, h.tileWidth));
    for (uint64_t t = 0; t < h.tiles; ++t) {
      const Rect area = TileArea(h, t % across, t / across);
      double tile = 0;
      for (const auto& component : h.components) tile += Samples(Reduced(ComponentArea(area, component), reduce));
      largestTile = std::max(largestTile, tile);
    }
  }
  return ToBytes((picture + largestTile) * sizeof(int32_t));
}

uint64_t Jpeg2000DecodeBytes(const Jpeg2000Header& h, uint32_t reduce) {
  const double pixels = ReducedPixels(h, reduce) * sizeof(uint32_t);
  const double longestTileSide = std::min<double>(std::max(h.tileWidth, h.tileHeight), std::max(h.Width(), h.Height()));
  return ToBytes(kLibraryWorkingBytes + longestTileSide * kWaveletBytesPerSample + static_cast<double>(h.codestreamBytes) +
                 static_cast<double>(Jpeg2000BookkeepingBytes(h)) +
                 static_cast<double>(Jpeg2000SampleBytes(h, reduce)) + pixels);
}

uint64_t Jpeg2000DecodeWork(const Jpeg2000Header& h, uint32_t reduce) {
  // Each resolution left out holds some three quarters of what remains.
  const double codedShare = std::ldexp(1.0, -2 * static_cast<int>(std::min<uint32_t>(reduce, 32)));
  return ToBytes(static_cast<double>(h.codestreamBytes) * codedShare * kWorkPerCodedByte +
                 PictureSamples(h, reduce) * kWorkPerSample + ReducedPixels(h, reduce) * kWorkPerPixel +
                 static_cast<double>(Jpeg2000BookkeepingBytes(h)) * kWorkPerBookkeepingByte +
                 static_cast<double>(Jpeg2000BookkeepingParts(h)) * kWorkPerBookkeepingPart);
}

}  // namespace preview
