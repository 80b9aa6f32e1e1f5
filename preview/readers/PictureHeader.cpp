#include "PictureHeader.h"

#include <algorithm>
#include <string_view>

#include "LeBytes.h"

namespace preview {

namespace {

using engine::BytesAre;
using engine::LeBytes;

std::uint32_t Be16(std::span<const std::uint8_t> b, std::uint64_t at) {
  return at < b.size() && b.size() - at >= 2 ? std::uint32_t{b[at]} << 8 | b[at + 1] : 0;
}
std::uint32_t Be32(std::span<const std::uint8_t> b, std::uint64_t at) {
  return at < b.size() && b.size() - at >= 4 ? Be16(b, at) << 16 | Be16(b, at + 2) : 0;
}

// Bytes of `height` rows of `width` pixels of `bits` each, each row whole bytes.
std::uint64_t RowsBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bits) {
  return (width * bits + 7) / 8 * height;
}

std::uint32_t Magnitude(std::int64_t value) {
  const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(magnitude, UINT32_MAX));
}

std::optional<PictureHeader> Sized(PictureHeader header) {
  if (header.width == 0 || header.height == 0) return std::nullopt;
  if (header.decodedBytes == 0) header.decodedBytes = header.decoderBytes;
  return header;
}

// What one compressed chunk of a PNG may inflate to: deflate's best ratio, and the
// most the decoder's library inflates of one chunk.
constexpr std::uint64_t kMostInflation = 1032;
constexpr std::uint64_t kMostInflatedChunk = 8'000'000;

std::optional<PictureHeader> Png(std::span<const std::uint8_t> b) {
  constexpr std::uint64_t kIhdr = 8, kFirstChunkAfterIhdr = 33;
  if (!BytesAre(b, kIhdr + 4, "IHDR") || b.size() < kFirstChunkAfterIhdr) return std::nullopt;
  const std::uint32_t depth = b[24], colour = b[25];
  // Transparency given apart from the pixels: the chunks before the first data.
  // Compressed texts (and a colour profile) anywhere in the file: the decoder
  // inflates each and keeps it, up to its limit of some 8 MB a chunk, however few
  // bytes it takes in the file.
  bool transparencyChunk = false, pixelsSeen = false;
  std::uint64_t inflatedBytes = 0;
  for (std::uint64_t at = kFirstChunkAfterIhdr; at + 8 <= b.size();) {
    const std::uint64_t length = Be32(b, at);
    if (BytesAre(b, at + 4, "IEND")) break;
    pixelsSeen = pixelsSeen || BytesAre(b, at + 4, "IDAT");
    transparencyChunk = transparencyChunk || (!pixelsSeen && BytesAre(b, at + 4, "tRNS"));
    if (BytesAre(b, at + 4, "zTXt") || BytesAre(b, at + 4, "iTXt") || BytesAre(b, at + 4, "iCCP"))
      inflatedBytes += std::min(length * kMostInflation, kMostInflatedChunk);
    at += 12 + length;
  }
  // Channels as the decoder holds them: grey with alpha is held as red, green,
  // blue and alpha, and a picture with transparency given apart is counted so too.
  std::uint32_t channels = 0;
  switch (colour) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: case 6: channels = 4; break;
    default: return std::nullopt;
  }
  std::uint32_t bits = depth;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return std::nullopt;
  if (transparencyChunk && colour != 3) {
    channels = 4;
    bits = std::max<std::uint32_t>(depth, 8);
  }
  PictureHeader header;
  header.format = PictureFormat::kPng;
  header.width = Be32(b, 16);
  header.height = Be32(b, 20);
  header.decoderBytes = RowsBytes(header.width, header.height, std::uint64_t{bits} * channels);
  header.conversionBytes = bits == 8 && channels == 4 ? 0 : header.decoderBytes;
  header.decoderBytes += inflatedBytes;
  header.mayBeTransparent = colour == 4 || colour == 6 || transparencyChunk;
  return Sized(header);
}

std::optional<PictureHeader> Jpeg(std::span<const std::uint8_t> b) {
  // Markers from the start of the image to the first frame header (SOF0..SOF15,
  // leaving out DHT, JPG and DAC, which share the range), then to the first scan.
  PictureHeader header;
  header.format = PictureFormat::kJpeg;
  std::uint32_t components = 0, sampleBytes = 1;
  // The components' sampling factors, summed, and the largest of each: a component
  // sampled at half the width and half the height keeps a quarter of the coefficients.
  std::uint64_t sampled = 0, mostH = 1, mostV = 1;
  bool progressive = false;
  std::uint64_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) break;
    const std::uint32_t marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill bytes
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const std::uint32_t length = Be16(b, at + 2);
    if (length < 2) return std::nullopt;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC && components == 0) {
      if (at + 10 > b.size()) return std::nullopt;
      sampleBytes = b[at + 4] > 8 ? 2 : 1;
      header.height = Be16(b, at + 5);
      header.width = Be16(b, at + 7);
      components = std::max<std::uint32_t>(b[at + 9], 1);
      for (std::uint32_t c = 0; c < components; ++c) {
        const std::uint64_t factors = at + 11 + 3 * c < b.size() ? b[at + 11 + 3 * c] : 0x11;
        const std::uint64_t h = std::max<std::uint64_t>(factors >> 4, 1), v = std::max<std::uint64_t>(factors & 15, 1);
        sampled += h * v;
        mostH = std::max(mostH, h);
        mostV = std::max(mostV, v);
      }
      // Only sequential frames are decoded a row of blocks at a time; progressive,
      // lossless and hierarchical ones from coefficients kept whole.
      progressive = marker != 0xC0 && marker != 0xC1 && marker != 0xC9;
    } else if (marker == 0xDA && components != 0) {
      // A first scan of fewer components than the frame's: more scans follow, and
      // the decoder keeps every coefficient until the last.
      progressive = progressive || (at + 4 < b.size() && b[at + 4] < components);
      break;
    }
    at += 2 + std::uint64_t{length};
  }
  if (components == 0) return std::nullopt;
  const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
  // One sample a component, and two bytes a pixel of each component for its
  // coefficients (fewer for a component sampled more coarsely).
  header.decodedBytes = pixels * components * sampleBytes;
  header.decoderBytes = header.decodedBytes + (progressive ? pixels * 2 * sampled / (mostH * mostV) : 0);
  header.conversionBytes = header.decodedBytes;
  return Sized(header);
}

std::optional<PictureHeader> Gif(std::span<const std::uint8_t> b) {
  LeBytes h(b);
  PictureHeader header;
  header.format = PictureFormat::kGif;
  header.width = h.U16(6);
  header.height = h.U16(8);
  header.mayBeTransparent = true;
  const auto colourTable = [&](std::uint32_t flags) { return flags & 0x80 ? 3ull << ((flags & 7) + 1) : 0ull; };
  const auto skipSubBlocks = [&](std::uint64_t at) {
    while (at < b.size() && b[at] != 0) at += b[at] + 1ull;
    return at + 1;
  };
  // The decoder reads every frame before it gives the first: one byte a pixel each.
  std::uint64_t at = 13 + colourTable(h.U8(10));
  bool first = true;
  while (at < b.size()) {
    const std::uint32_t kind = b[at];
    if (kind == 0x2C) {
      if (!h.Has(at, 9)) break;
      const std::uint32_t left = h.U16(at + 1), top = h.U16(at + 3);
      const std::uint32_t width = h.U16(at + 5), height = h.U16(at + 7);
      header.decoderBytes += std::uint64_t{width} * height;
      if (first) {
        header.width = std::max(header.width, left + width);
        header.height = std::max(header.height, top + height);
        header.conversionBytes = std::uint64_t{width} * height;
        first = false;
      }
      at = skipSubBlocks(at + 10 + colourTable(h.U8(at + 9)) + 1);
    } else if (kind == 0x21) {
      at = skipSubBlocks(at + 2);
    } else {
      break;
    }
  }
  return Sized(header);
}

std::optional<PictureHeader> Tiff(std::span<const std::uint8_t> b) {
  const bool big = BytesAre(b, 0, "MM");
  LeBytes le(b);
  const auto u16 = [&](std::uint64_t at) { return big ? Be16(b, at) : std::uint32_t{le.U16(at)}; };
  const auto u32 = [&](std::uint64_t at) { return big ? Be32(b, at) : le.U32(at); };
  const std::uint64_t directory = u32(4);
  if (!le.Has(directory, 2)) return std::nullopt;
  const std::uint64_t entries = std::min<std::uint64_t>(u16(directory), (b.size() - directory - 2) / 12);
  std::uint32_t width = 0, height = 0, samples = 1, bits = 1, compression = 1, photometric = 2;
  std::uint32_t tileWidth = 0, tileHeight = 0;
  // The tags that size the decoding, each seen at most once: a decoder may take
  // another of two than this reading does.
  std::uint32_t seen = 0;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t at = directory + 2 + 12 * i;
    const std::uint32_t tag = u16(at), type = u16(at + 2), count = u32(at + 4);
    const std::uint32_t value = type == 3 ? u16(at + 8) : u32(at + 8);
    const int sizing = tag == 256 ? 0 : tag == 257 ? 1 : tag == 258 ? 2 : tag == 277 ? 3 : tag == 322 ? 4
                       : tag == 323 ? 5 : tag == 259 ? 6 : tag == 262 ? 7 : -1;
    if (sizing >= 0) {
      if (seen & (1u << sizing)) return std::nullopt;
      seen |= 1u << sizing;
    }
    switch (tag) {
      case 322: tileWidth = value; break;
      case 323: tileHeight = value; break;
      case 256: width = value; break;
      case 257: height = value; break;
      case 259: compression = value; break;
      case 262: photometric = value; break;
      case 277: samples = std::max<std::uint32_t>(value, 1); break;
      case 258: {
        // One count a sample, inline when two fit, else where the entry points.
        const std::uint64_t list = count <= 2 ? at + 8 : u32(at + 8);
        bits = 0;
        for (std::uint32_t s = 0; s < std::min<std::uint32_t>(count, 16); ++s) bits = std::max(bits, u16(list + 2 * s));
        break;
      }
      default: break;
    }
  }
  if (bits == 0) return std::nullopt;
  // YCbCr and JPEG-compressed pictures are decoded into 32-bit pixels.
  std::uint64_t pixelBits = std::uint64_t{bits} * std::min<std::uint32_t>(samples, 16);
  if (photometric == 6 || compression == 6 || compression == 7) pixelBits = std::max<std::uint64_t>(pixelBits, 32);
  PictureHeader header;
  header.format = PictureFormat::kTiff;
  header.width = width;
  header.height = height;
  header.decoderBytes = RowsBytes(width, height, pixelBits);
  header.conversionBytes = pixelBits == 32 ? 0 : header.decoderBytes;
  // A tile is decoded whole, however little of it the picture shows: a picture of
  // 16 x 16 may come in one tile of 16384 x 16384.
  if (tileWidth != 0 || tileHeight != 0) header.decoderBytes += RowsBytes(tileWidth, tileHeight, pixelBits);
  header.mayBeTransparent = samples == 2 || samples >= 4;
  return Sized(header);
}

std::optional<PictureHeader> Icon(std::span<const std::uint8_t> b) {
  LeBytes h(b);
  const std::uint32_t count = h.U16(4);
  if (count == 0 || !h.Has(6, 16ull * count)) return std::nullopt;
  std::optional<PictureHeader> largest;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t entry = 6 + 16ull * i;
    const std::uint64_t size = h.U32(entry + 8), offset = h.U32(entry + 12);
    if (offset >= b.size()) continue;
    const std::span<const std::uint8_t> image = b.subspan(offset, std::min<std::uint64_t>(size, b.size() - offset));
    std::optional<PictureHeader> held = BytesAre(image, 0, "\x89PNG\r\n\x1a\n") ? Png(image) : ReadBitmapInfoHeader(image);
    if (!held) continue;
    // A bitmap entry is its colours and its mask, one above the other.
    if (held->format == PictureFormat::kBmp) held->height /= 2;
    // The entry's decoder, its conversion and the icon's own 32-bit frame.
    held->decoderBytes = held->DecodingBytes() + held->PixelBytes();
    held->conversionBytes = 0;
    held->entryAt = offset;
    held->entryBytes = image.size();
    if (!largest || held->decoderBytes > largest->decoderBytes) largest = held;
  }
  if (!largest) return std::nullopt;
  largest->format = PictureFormat::kIcon;
  largest->mayBeTransparent = true;
  return Sized(*largest);
}

// A TGA of version 2 ends in a footer that names it; a TGA has nothing at its start.
bool HasTargaFooter(std::span<const std::uint8_t> b) {
  constexpr std::string_view kFooter("TRUEVISION-XFILE.\0", 18);
  return b.size() >= 18 + kFooter.size() && BytesAre(b, b.size() - kFooter.size(), kFooter);
}

std::optional<PictureHeader> Targa(std::span<const std::uint8_t> b) {
  LeBytes h(b);
  const std::uint32_t type = h.U8(2), depth = h.U8(16);
  const bool mapped = type == 1 || type == 9;
  if (depth == 0 || !h.Has(0, 18)) return std::nullopt;
  // Colour-mapped pixels are looked up into the map's 32-bit colours.
  const std::uint64_t bytes = mapped ? 4 : (depth + 7) / 8;
  PictureHeader header;
  header.format = PictureFormat::kTarga;
  header.width = h.U16(12);
  header.height = h.U16(14);
  header.decoderBytes = std::uint64_t{header.width} * header.height * bytes;
  header.conversionBytes = bytes == 4 ? 0 : header.decoderBytes;
  header.mayBeTransparent = depth == 32;
  return Sized(header);
}

// HIMETRIC units (0.01 mm) to pixels at 96 an inch.
std::uint32_t HimetricPixels(std::int64_t from, std::int64_t to) {
  return to > from ? Magnitude((to - from) * 96 / 2540) : 0;
}

std::optional<PictureHeader> EnhancedMetafile(std::span<const std::uint8_t> b) {
  LeBytes h(b);
  constexpr std::uint64_t kFrameAt = 24;
  PictureHeader header;
  header.format = PictureFormat::kEnhancedMetafile;
  header.width = HimetricPixels(h.Signed(kFrameAt, 4), h.Signed(kFrameAt + 8, 4));
  header.height = HimetricPixels(h.Signed(kFrameAt + 4, 4), h.Signed(kFrameAt + 12, 4));
  header.mayBeTransparent = true;
  return h.ok() ? Sized(header) : std::nullopt;
}

std::optional<PictureHeader> PlaceableMetafile(std::span<const std::uint8_t> b) {
  LeBytes h(b);
  const std::int64_t left = h.Signed(6, 2), top = h.Signed(8, 2), right = h.Signed(10, 2), bottom = h.Signed(12, 2);
  const std::uint32_t unitsPerInch = h.U16(14);
  if (!h.ok() || unitsPerInch == 0) return std::nullopt;
  PictureHeader header;
  header.format = PictureFormat::kPlaceableMetafile;
  header.width = Magnitude((right - left) * 96 / unitsPerInch);
  header.height = Magnitude((bottom - top) * 96 / unitsPerInch);
  header.mayBeTransparent = true;
  return Sized(header);
}

}  // namespace

std::uint64_t PictureHeader::PictureLoaderBytes() const {
  if (IsMetafile()) return 0;
  // An icon is kept as its colours and their alpha, each a 32-bit bitmap.
  if (format == PictureFormat::kIcon) return decoderBytes + 2 * PixelBytes();
  return DecodingBytes() + (mayBeTransparent ? 3 : 2) * PixelBytes();
}

std::optional<PictureHeader> ReadBitmapInfoHeader(std::span<const std::uint8_t> bytes) {
  LeBytes h(bytes);
  const std::uint32_t headerBytes = h.U32(0);
  PictureHeader header;
  std::uint32_t bits = 0, compression = 0;
  if (headerBytes == 12) {
    // The OS/2 core header: 16-bit sizes.
    header.width = h.U16(4);
    header.height = h.U16(6);
    bits = h.Has(10, 2) ? h.U16(10) : 0;
  } else if (headerBytes >= 16) {
    header.width = Magnitude(h.Signed(4, 4));
    header.height = Magnitude(h.Signed(8, 4));  // negative: drawn top down
    // Cut after its size: counted at the most a pixel may take.
    bits = h.Has(14, 2) ? h.U16(14) : 0;
    compression = headerBytes >= 20 && h.Has(16, 4) ? h.U32(16) : 0;
  } else {
    return std::nullopt;
  }
  if (!h.ok()) return std::nullopt;
  // Run-length and embedded pictures are decoded into 32-bit pixels.
  if (compression == 1 || compression == 2 || compression == 4 || compression == 5 || bits == 0 || bits > 32) bits = 32;
  header.format = PictureFormat::kBmp;
  // Rows of whole 32-bit words.
  header.decoderBytes = (std::uint64_t{header.width} * bits + 31) / 32 * 4 * header.height;
  header.conversionBytes = bits == 32 ? 0 : header.decoderBytes;
  return Sized(header);
}

std::optional<PictureHeader> ReadPictureHeader(std::span<const std::uint8_t> bytes) {
  if (BytesAre(bytes, 0, "BM")) {
    if (bytes.size() < 14) return std::nullopt;
    return ReadBitmapInfoHeader(bytes.subspan(14));
  }
  if (BytesAre(bytes, 0, "GIF87a") || BytesAre(bytes, 0, "GIF89a")) return Gif(bytes);
  if (BytesAre(bytes, 0, "\x89PNG\r\n\x1a\n")) return Png(bytes);
  if (BytesAre(bytes, 0, "\xFF\xD8")) return Jpeg(bytes);
  if (BytesAre(bytes, 0, std::string_view("II*\0", 4)) || BytesAre(bytes, 0, std::string_view("MM\0*", 4)))
    return Tiff(bytes);
  if (BytesAre(bytes, 0, std::string_view("\1\0\0\0", 4)) && BytesAre(bytes, 40, " EMF")) return EnhancedMetafile(bytes);
  if (BytesAre(bytes, 0, "\xD7\xCD\xC6\x9A")) return PlaceableMetafile(bytes);
  // Before icons and cursors: a TGA of true colours begins as a cursor does.
  if (HasTargaFooter(bytes)) return Targa(bytes);
  if (BytesAre(bytes, 0, std::string_view("\0\0\1\0", 4)) || BytesAre(bytes, 0, std::string_view("\0\0\2\0", 4)))
    return Icon(bytes);
  return std::nullopt;
}

std::optional<PictureHeader> ReadTargaHeader(std::span<const std::uint8_t> bytes) {
  if (HasTargaFooter(bytes)) return Targa(bytes);
  // Without the footer only the fields tell: each must hold a value a TGA can have,
  // and the colour map must lie within the file.
  LeBytes h(bytes);
  if (!h.Has(0, 18)) return std::nullopt;
  const std::uint32_t idBytes = h.U8(0), mapType = h.U8(1), type = h.U8(2);
  const std::uint32_t mapEntries = h.U16(5), mapDepth = h.U8(7), depth = h.U8(16);
  const bool mapped = type == 1 || type == 9;
  const bool knownType = mapped || type == 2 || type == 3 || type == 10 || type == 11;
  const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  const bool knownMap = mapType == 0 ? !mapped
                                     : mapType == 1 && (mapDepth == 15 || mapDepth == 16 || mapDepth == 24 ||
                                                        mapDepth == 32);
  if (!knownType || !knownDepth || !knownMap || (mapped && depth != 8 && depth != 16)) return std::nullopt;
  const std::uint64_t mapBytes = mapType == 1 ? std::uint64_t{mapEntries} * ((mapDepth + 7) / 8) : 0;
  if (18 + std::uint64_t{idBytes} + mapBytes >= bytes.size()) return std::nullopt;
  return Targa(bytes);
}

}  // namespace preview
