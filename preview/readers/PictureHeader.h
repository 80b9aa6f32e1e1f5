#pragma once
// What decoding a picture will take, read from the picture's own header before
// any decoder of the system sees it. A header of a few bytes may promise a picture
// of gigabytes (an icon whose one entry is a PNG of 16000 x 16000, a run-length
// BMP, a GIF of thousands of frames), and the system's decoders take that memory,
// and the time to fill it, before they hand anything back: every road a picture
// takes to a decoder charges this first, and a picture whose header says nothing
// of its size is not decoded at all.
//
// The bytes a decoder holds are those of its own format, which is not always four
// bytes a pixel: a PNG of 16 bits a channel is held at 8 bytes a pixel, a GIF as
// one byte a pixel for each of its frames, a progressive JPEG with its
// coefficients besides its pixels.

#include <cstdint>
#include <optional>
#include <span>

namespace preview {

enum class PictureFormat { kBmp, kGif, kPng, kJpeg, kTiff, kIcon, kTarga, kEnhancedMetafile, kPlaceableMetafile };

struct PictureHeader {
  PictureFormat format = PictureFormat::kBmp;
  // The picture's size in pixels (of its largest entry for an icon); a metafile's
  // frame at 96 pixels an inch.
  std::uint32_t width = 0, height = 0;
  // What a decoder holds of the picture at once, in the decoder's own format (for
  // an icon, its largest entry's decoder and the 32-bit frame made of it); nothing
  // for a metafile, whose records are drawn, never decoded.
  std::uint64_t decoderBytes = 0;
  // The samples decoding makes, in the decoder's format: what the time decoding
  // takes grows with. The decoder's bytes but for what it keeps besides (the
  // coefficients of a progressive JPEG).
  std::uint64_t decodedBytes = 0;
  // What converting its first frame to 32-bit pixels at once takes besides: a copy
  // in the decoder's format, none where that format is 32-bit already.
  std::uint64_t conversionBytes = 0;
  // Whether it may have transparent pixels, for which the picture loader keeps a
  // second bitmap and a mask.
  bool mayBeTransparent = false;
  // An icon's largest entry, the one drawn: where its image lies in the file, and
  // its bytes there (within the file).
  std::uint64_t entryAt = 0, entryBytes = 0;

  bool IsMetafile() const {
    return format == PictureFormat::kEnhancedMetafile || format == PictureFormat::kPlaceableMetafile;
  }
  // The picture as 32-bit pixels.
  std::uint64_t PixelBytes() const { return std::uint64_t{width} * height * 4; }
  // The decoder's, and a whole conversion of its first frame.
  std::uint64_t DecodingBytes() const { return decoderBytes + conversionBytes; }
  // What the system's picture loader takes for it at its peak: the decoding, the
  // 32-bit copy it converts into and the bitmap it keeps of it (and the bitmap of
  // the transparent pixels); a metafile only its records, which the file holds.
  std::uint64_t PictureLoaderBytes() const;
};

// The header of a picture file (BMP, GIF, PNG, JPEG, TIFF, icon or cursor, TGA with
// its footer, enhanced or placeable metafile); nothing for bytes that are none of
// them, or whose header is cut short or gives no size.
std::optional<PictureHeader> ReadPictureHeader(std::span<const std::uint8_t> bytes);

// The header of a file named as a TGA: with its footer, or without it (as most
// are) when every field of its header holds a value a TGA can have; nothing else.
std::optional<PictureHeader> ReadTargaHeader(std::span<const std::uint8_t> bytes);

// The header of a device-independent bitmap without its file header (an icon's
// entry, an RTF picture): its info header and the bits after it.
std::optional<PictureHeader> ReadBitmapInfoHeader(std::span<const std::uint8_t> bytes);

}  // namespace preview
