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
// - object records naming a slot outside the metafile's own handle table are
//   left out (the player would write beyond it);
// - past so many records the rest is left out.
//
// Everything else is copied as it is, so an ordinary metafile plays the same.
// The input must be a whole metafile (EnhancedMetafileDefect found nothing).

#include <cstdint>
#include <span>
#include <vector>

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
  bool recordsCut = false;  // the records past the cap were left out
  WorkEnd ended = WorkEnd::kNone;  // the gate ended the walk: no copy

  // Whether anything of the picture was left out or made smaller.
  bool Bounded() const {
    return savesLeftOut != 0 || polysCut != 0 || polysLeftOut != 0 || fontsCapped != 0 || objectsLeftOut != 0 ||
           recordsCut;
  }
};

// The bounded copy of a whole metafile; asks the gate before each record. Empty
// bytes when the gate ended the walk.
BoundedMetafile BoundMetafile(std::span<const uint8_t> metafile, WorkGate& gate, const MetafileLimits& limits = {});

}  // namespace preview
