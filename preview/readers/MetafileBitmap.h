#pragma once
// The device-independent bitmaps that metafile records carry (blits, stretched
// bits, pattern brushes and pens, in enhanced and Windows metafiles alike). The
// player reads a bitmap's header, its colours and its rows from where the record
// says, as far as the header says, and makes a bitmap of the size the header
// gives: a few bytes of run-length bits can ask for gigabytes. A bitmap is proven
// inside its record, and within a number of pixels, before the record is kept.

#include <cstdint>
#include <span>

namespace preview {

// How a bitmap's colours are given (the record's usage field).
enum : uint32_t { kDibRgbColors = 0, kDibPaletteColors = 1 };

// Why the bitmap cannot be played as it is, or null when it can: the header and
// colour table lie inside `info`, and the rows the player reads (`rows` of them,
// every row of the bitmap when negative) inside `bits`; the bitmap is of a kind
// the player makes (1, 4, 8, 16, 24 or 32 bits a pixel; uncompressed, bit fields
// or run-length encoded) and holds at most `mostPixels` pixels.
const char* BitmapDefect(std::span<const uint8_t> info, std::span<const uint8_t> bits, uint32_t usage,
                         uint64_t mostPixels, int64_t rows = -1);

// The bytes of a packed bitmap's header and colours (what precedes its bits), or 0
// when the header is not one a player reads or does not lie inside `packed`.
uint64_t PackedBitmapInfoBytes(std::span<const uint8_t> packed, uint32_t usage);

}  // namespace preview
