#pragma once
// Whether one record of a Windows metafile (the 16-bit format word processors put
// in documents) may be played as it is. The player takes a record's counts and
// object numbers at their word: the points of a polygon, the characters of a
// text and its spacing, a palette's entries, a region's scans, a bitmap's header
// and rows, a slot of the object table. Every one of them is proven here inside
// the record (and the table) before the record is copied; a record that fails is
// left out.

#include <cstdint>
#include <span>

#include "EnhancedMetafileRecord.h"

namespace preview {

// Record functions the bounded copy follows.
enum : uint16_t {
  kWmfEndOfFile = 0x0000,
  kWmfSaveDc = 0x001E,
  kWmfRestoreDc = 0x0127,
  kWmfTextOut = 0x0521,
  kWmfExtTextOut = 0x0A32,
  kWmfPolygon = 0x0324,
  kWmfPolyline = 0x0325,
  kWmfPolyPolygon = 0x0538,
};

// The record whose first bytes are its size in 16-bit words and its function;
// `objects` the slots of the header's object table. A bitmap of more than
// `mostBitmapPixels` pixels is malformed for the preview.
RecordProof ProveWindowsRecord(std::span<const uint8_t> record, uint32_t objects, uint64_t mostBitmapPixels);

// The characters a proven text record (META_TEXTOUT, META_EXTTEXTOUT) draws.
uint32_t WindowsTextCharacters(std::span<const uint8_t> record);

// The points a proven polygon, line or set of polygons draws.
uint64_t WindowsRecordPoints(std::span<const uint8_t> record);

}  // namespace preview
