#pragma once
// JPEG 2000 pictures for the image layer, decoded by OpenJPEG from bytes in
// memory: the JP2 file format (a box structure, ".jp2") and the bare codestream
// (".j2k", ".j2c", ".jpc"), told apart by their first bytes. Grey pictures (one or
// two components) and colour pictures (three or more, the first three red, green
// and blue) become the image layer's 32-bit pixels; samples of any precision are
// scaled to 8 bits.

#include <cstddef>
#include <cstdint>

#include "RasterImage.h"

namespace preview {

// Fewer pixels than the other decoders allow: the library keeps every sample of
// every component as a 32-bit number while it decodes.
constexpr uint64_t kJpeg2000MaxPixels = 16ull * 1024 * 1024;
// A picture has at most four components (grey or colour, and alpha); the library
// allocates for every component of every tile as soon as it reads the header.
constexpr uint32_t kJpeg2000MaxComponents = 4;
// Tiles of one picture: the library keeps some 10 KB of coding parameters for every
// tile the header claims, before it reads any of them.
constexpr uint64_t kJpeg2000MaxTiles = 4096;
// All the memory one decode may take: the library's blocks (counted through its
// allocation functions, Jpeg2000Memory.h) and the picture made from them. The
// largest pictures the pixel cap lets through take some 350 MB.
constexpr uint64_t kJpeg2000MaxDecodeBytes = 512ull * 1024 * 1024;

// The time one decode may take, in nanoseconds of an ordinary desktop machine as
// the main header foresees it (Jpeg2000DecodeWork): the window waits for it. A
// picture that would take longer is decoded with its highest resolutions left
// out, each halving both sides (the view shows it some hundreds of pixels wide),
// and refused when even its lowest would.
constexpr uint64_t kJpeg2000MaxDecodeWork = 150'000'000;
// Blocks the library may take in one decode. The main header foresees the
// precincts and code-blocks it sets up, and a decode it lets through takes at
// most some 200,000 blocks; a tile-part header may code its tile otherwise, and
// nothing but this limit bounds what it sets up (some half a second).
constexpr uint64_t kJpeg2000MaxBlocks = 500'000;
// Resolutions left out at most.
constexpr uint32_t kJpeg2000MaxReduce = 8;

// The memory of one decode: the most it may take, and the most it took, in bytes
// and in the library's blocks; and the resolutions it left out.
struct Jpeg2000MemoryUse {
  uint64_t limit = kJpeg2000MaxDecodeBytes;
  uint64_t peak = 0;
  uint64_t blocks = 0;
  uint32_t reduced = 0;
};

// kBadSignature: neither a JP2 signature box nor a codestream's SOC and SIZ
// markers; kTruncatedHeader: the main header cannot be read; kBadSize: no pixels,
// more than the pixel cap, more tiles than their cap, or a decode that would take
// more memory than its limit (refused from the main header when it says so, else
// when the library asks for more); kTooMuchWork: a decode that would take longer
// than its bound at every resolution the picture has, or in which the library
// asks for more blocks than their limit; kUnsupportedLayout: no
// components, more than four, or components without samples or of a precision
// the scaling cannot take; kDamagedData: the header reads but the picture data
// does not decode. The library works on the calling thread alone, so that what
// it takes is counted (and the same on every machine).
RasterResult DecodeJpeg2000(const uint8_t* data, size_t size, RasterImage& image, Jpeg2000MemoryUse* memory = nullptr);

}  // namespace preview
