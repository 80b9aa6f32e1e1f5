/*
 * Works out how many bytes a bitmap's header asks for and compares them with the bytes given.
 * ReadShape brings both header forms into one Shape and refuses the kinds that are not read.
 * BitmapDefect then bounds the pixels and the rows or run-length bytes, while
 * PackedBitmapInfoBytes needs only the length before the bits.
 */
#include "MetafileBitmap.h"

#include <algorithm>

#include "LeBytes.h"

namespace preview {

namespace {

constexpr uint32_t kCoreHeaderBytes = 12, kInfoHeaderBytes = 40;
enum : uint32_t { kUncompressed = 0, kRunLength8 = 1, kRunLength4 = 2, kBitFields = 3 };
// The player reads at most this many colours of a table, whatever the header counts.
constexpr uint64_t kMostColours = 256;

struct Shape {
  int64_t width = 0, height = 0;
  uint32_t bitCount = 0, compression = kUncompressed, imageBytes = 0;
  uint64_t infoBytes = 0;  // header, masks and colours
};

// The header's shape, or the reason it is none the player reads.
const char* ReadShape(std::span<const uint8_t> info, uint32_t usage, Shape& shape) {
  engine::LeBytes view(info);
  if (usage != kDibRgbColors && usage != kDibPaletteColors) return "its colours are given in no way the player reads";
  const uint32_t headerBytes = view.U32(0);
  uint32_t planes = 0;
  uint64_t colours = 0, entryBytes = usage == kDibPaletteColors ? 2 : 4, masks = 0;
  if (headerBytes == kCoreHeaderBytes) {
    shape.width = view.U16(4);
    shape.height = view.U16(6);
    planes = view.U16(8);
    shape.bitCount = view.U16(10);
    // After the short header a colour takes 3 bytes, not 4, so a table for 8 bits ends at 12 + 256
    // * 3 = 780.
    if (usage == kDibRgbColors) entryBytes = 3;
    colours = shape.bitCount <= 8 ? uint64_t{1} << shape.bitCount : 0;
  } else if (headerBytes >= kInfoHeaderBytes) {
    shape.width = view.Signed(4, 4);
    shape.height = view.Signed(8, 4);
    planes = view.U16(12);
    shape.bitCount = view.U16(14);
    shape.compression = view.U32(16);
    shape.imageBytes = view.U32(20);
    const uint32_t used = view.U32(32);
    // A count of 0 means the full table of the depth: at 8 bits, 40 + 256 * 4 = 1064 bytes with
    // the header. Above 8 bits it means no table.
    colours = used != 0 ? std::min<uint64_t>(used, kMostColours)
                        : (shape.bitCount <= 8 ? uint64_t{1} << std::min<uint32_t>(shape.bitCount, 8) : 0);
    // A header of the first size is followed by its three masks; later ones hold them.
    if (shape.compression == kBitFields && headerBytes == kInfoHeaderBytes) masks = 12;
  } else {
    return "its header is of no size the player reads";
  }
  // One test covers all the reads above, so it stands before their values are judged.
  if (!view.ok()) return "its header lies outside the record";
  shape.infoBytes = headerBytes + masks + colours * entryBytes;
  if (shape.infoBytes > info.size()) return "its colours lie outside the record";
  // A negative height is accepted here: it marks rows stored from the top down.
  if (shape.width <= 0 || shape.height == 0) return "it has no size";
  if (planes != 1) return "it has other than one plane";
  switch (shape.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return "its pixels are of no depth the player reads";
  }
  switch (shape.compression) {
    case kUncompressed:
      return nullptr;
    case kRunLength8:
    case kRunLength4:
      // Run-length bits are drawn from the bottom row up only.
      if (shape.bitCount != (shape.compression == kRunLength8 ? 8u : 4u) || shape.height < 0)
        return "its run-length bits are of another depth";
      return nullptr;
    case kBitFields:
      if (shape.bitCount != 16 && shape.bitCount != 32) return "its bit fields are of another depth";
      return nullptr;
    default:
      return "its bits are compressed in a way the player does not read";
  }
}

}  // namespace

const char* BitmapDefect(std::span<const uint8_t> info, std::span<const uint8_t> bits, uint32_t usage,
                         uint64_t mostPixels, int64_t rows) {
  Shape shape;
  if (const char* defect = ReadShape(info, usage, shape)) return defect;
  // In 64 bits even the lowest 32-bit height can be negated.
  const uint64_t height = static_cast<uint64_t>(shape.height < 0 ? -shape.height : shape.height);
  const uint64_t width = static_cast<uint64_t>(shape.width);
  // Dividing avoids an overflowing product; ReadShape has made sure that width is not 0.
  if (width > mostPixels || height > mostPixels / width) return "it holds more pixels than a preview draws";
  const uint64_t read = rows < 0 ? height : static_cast<uint64_t>(rows);
  if (read > height) return "it gives more rows than it holds";
  if (shape.compression == kRunLength8 || shape.compression == kRunLength4) {
    // The run-length decoder reads as many bytes as the header gives.
    if (shape.imageBytes == 0 || shape.imageBytes > bits.size()) return "its bits lie outside the record";
    return nullptr;
  }
  // Rows are padded to whole groups of 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
  // = 8 groups, 32 bytes.
  const uint64_t rowBytes = (width * shape.bitCount + 31) / 32 * 4;
  // With no rows to read no bits are needed, and the test for 0 guards the division.
  if (read != 0 && rowBytes > bits.size() / read) return "its bits lie outside the record";
  return nullptr;
}

// Tests the header and colours only; neither the number of pixels nor the bits behind them are
// looked at.
uint64_t PackedBitmapInfoBytes(std::span<const uint8_t> packed, uint32_t usage) {
  Shape shape;
  return ReadShape(packed, usage, shape) == nullptr ? shape.infoBytes : 0;
}

}  // namespace preview
