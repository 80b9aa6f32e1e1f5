#pragma once
// Whether one record of an enhanced metafile may be played as it is. The player
// takes a record's offsets and counts at their word: a string of 600,000
// characters said to lie past the record, a spacing array, a bitmap's header and
// rows, a palette's entries, a region's rectangles, a gradient's vertex numbers,
// a slot of the handle table. Every one of them is proven here inside the record
// (and the table) before the record is copied; a record that fails is left out.

#include <cstdint>
#include <span>

namespace preview {

enum class RecordVerdict {
  kFits,
  kMalformed,     // a field, offset or count reaches outside the record
  kSlotOutside,   // an object slot outside the metafile's handle table
  kNotPlayed,     // a type the player does not draw (none of the format's, or reserved)
};

struct RecordProof {
  RecordVerdict verdict = RecordVerdict::kFits;
  const char* reason = nullptr;  // for a log: why the record is left out
};

// The record whose first byte is its type (its size, the second field, is the
// span's); `handles` the slots of the header's handle table. A bitmap of more than
// `mostBitmapPixels` pixels is malformed for the preview.
RecordProof ProveEnhancedRecord(std::span<const uint8_t> record, uint32_t handles, uint64_t mostBitmapPixels);

// The characters a text record (EMR_EXTTEXTOUTA/W) draws and where they lie, once
// proven: the string's offset and bytes a character, the spacing array's offset
// (0 when there is none) and bytes a character.
struct TextRecordLayout {
  uint32_t characters = 0;
  uint32_t stringAt = 0, bytesPerCharacter = 2;
  uint32_t spacingAt = 0, spacingBytesPerCharacter = 4;
};
TextRecordLayout EnhancedTextLayout(std::span<const uint8_t> record);

// The fixed part of EMR_EXTTEXTOUTA/W, before their string.
constexpr uint32_t kEnhancedTextFixedBytes = 76;

}  // namespace preview
