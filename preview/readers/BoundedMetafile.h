#pragma once
// The copy of an enhanced metafile that the preview plays (in the picture
// decoder's process). Playing a record cannot be interrupted: what the system does
// for each record is bounded only by what the record asks. A file of a few
// megabytes can ask for hundreds of megabytes and seconds (655,000 saved states of
// the device context, a font sixty thousand pixels high, a curve of a million
// points). So the records are first walked, under a deadline and a stop flag, and
// copied into a new metafile that asks for a bounded amount:
//
// - saved states nested deeper than the cap are not saved (a restore goes back as
//   far as the states that were kept);
// - a line, polygon or curve keeps at most so many points, and the metafile so
//   many in all (a curve costs more than a line for each point);
// - a font is never higher or wider than the picture's frame where it is used
//   (under the mapping and the world transform of the moment): fonts that would
//   be are played from a copy of their own, made that size;
// - a record whose fields, offsets or counts reach outside it (a string, a
//   spacing array, points, a bitmap, a palette, a region), or that names a slot
//   outside the metafile's own handle table, is left out (EnhancedMetafileRecord.h):
//   the player would read or write beyond it;
// - a text keeps at most so many characters, and the metafile so many in all;
// - a bitmap of more than so many pixels is left out;
// - past so many records the rest is left out.
//
// Everything else is copied as it is, so an ordinary metafile plays the same.
// The input must be a whole metafile (EnhancedMetafileDefect found nothing).

#include <cstdint>
#include <span>
#include <vector>

#include "EnhancedMetafileRecord.h"
#include "WorkGate.h"

namespace preview {

struct MetafileLimits {
  uint32_t saveDepth = 256;
  // Points of one record, and of the whole metafile; a point of a curve counts as
  // kCurvePointWeight, since the player breaks every curve into many lines.
  uint64_t pointsPerRecord = 60'000;
  uint64_t points = 120'000;
  uint64_t records = 60'000;
  // Fonts remade smaller: each is one more object the player holds.
  uint32_t remadeFonts = 256;
  // Characters of one text, and of the whole metafile: the player lays out each.
  uint64_t charactersPerRecord = 16'384;
  uint64_t characters = 120'000;
  // Pixels of one bitmap a record draws or makes a brush of (64 MB at 32 bits).
  uint64_t bitmapPixels = 16ull << 20;
};

constexpr uint64_t kCurvePointWeight = 4;

struct BoundedMetafile {
  std::vector<uint8_t> bytes;  // the copy: a whole metafile
  uint64_t recordsKept = 0;
  uint64_t savesLeftOut = 0;
  uint64_t polysCut = 0;      // records that kept part of their points
  uint64_t polysLeftOut = 0;  // records left out for want of points
  uint64_t fontsCapped = 0;   // fonts made smaller where they were made or used
  uint64_t objectsLeftOut = 0;
  uint64_t malformedLeftOut = 0;  // records reaching outside themselves, or too large a bitmap
  uint64_t textsCut = 0;          // texts that kept part of their characters
  uint64_t textsLeftOut = 0;      // texts left out for want of characters
  bool recordsCut = false;  // the records past the cap were left out
  WorkEnd ended = WorkEnd::kNone;  // the gate ended the walk: no copy

  // Counts a record that its proof leaves out (EnhancedMetafileRecord.h,
  // WindowsMetafileRecord.h); whether the record may be kept.
  bool Keeps(RecordVerdict verdict);

  // Whether anything of the picture was left out or made smaller.
  bool Bounded() const {
    return savesLeftOut != 0 || polysCut != 0 || polysLeftOut != 0 || fontsCapped != 0 || objectsLeftOut != 0 ||
           malformedLeftOut != 0 || textsCut != 0 || textsLeftOut != 0 || recordsCut;
  }
};

// The bounded copy of a whole metafile; asks the gate before each record. Empty
// bytes when the gate ended the walk.
BoundedMetafile BoundMetafile(std::span<const uint8_t> metafile, WorkGate& gate, const MetafileLimits& limits = {});

// The same of a whole Windows metafile (WindowsMetafileDefect found nothing; its
// placeable header, if any, kept): records proven (WindowsMetafileRecord.h), saved
// states, points, characters and records bounded; its fonts are not remade.
BoundedMetafile BoundWindowsMetafile(std::span<const uint8_t> metafile, WorkGate& gate,
                                     const MetafileLimits& limits = {});

}  // namespace preview
