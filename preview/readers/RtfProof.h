#pragma once
// An RTF document proven before a rich edit reads it. The rich edit's own reading
// of RTF runs on the window's thread and cannot be stopped once given a stream, so
// what it is given is made first, on a worker: the whole document cut into
// RtfPieces (groups, table rows and nesting, cells and sizes bounded), each piece
// charged to the preview's budget as it is made, each picture replaced by a bitmap
// of its pixels decoded where a decoder can be abandoned (RtfPictureRewrite.h), or
// left out. The worker asks its gate (leaving, the deadline, the memory measured)
// after every piece; the pieces made by then are what the window gets.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PreviewBudget.h"
#include "RtfPictureRewrite.h"
#include "RtfPieces.h"
#include "WorkGate.h"

namespace preview {

struct RtfProvenPiece {
  std::string bytes;
  // The visible characters and runs of formatting it holds, and the paragraph
  // marks among those characters (RtfPieces' counts).
  uint64_t characters = 0;
  uint64_t runs = 0;
  uint64_t paragraphMarks = 0;
};

struct RtfProof {
  std::vector<RtfProvenPiece> pieces;
  // What the pieces hold, and the pictures they take, charged to the budget.
  BudgetCharge charge;
  uint64_t picturesLeftOut = 0;
  // Cells or table levels given otherwise than the document has them.
  bool simplified = false;
  // The document's end was not reached: its gate ended it (why: `ended`), or the
  // budget did (`ended` none).
  bool cutShort = false;
  WorkEnd ended = WorkEnd::kNone;
};

// Decodes one picture where it can be abandoned (the picture decoder's process),
// asking the gate while it waits: the bitmap asked for, or nothing when it could
// not be made (the gate ended it, the decoder's deadline or memory did, or the
// decoder found the picture damaged).
using RtfPictureDecoder = std::function<std::optional<RtfPicturePixels>(const RtfPictureDecode&, WorkGate&)>;

// Cuts `rtf` into pieces until its end, the gate's end or the budget's (a null
// budget refuses everything, as a charge outside a budget is refused). Pictures go
// through `decodePicture`; without one every picture is left out.
RtfProof ProveRtf(std::string_view rtf, const RtfPieceLimits& limits, std::shared_ptr<PreviewBudget> budget,
                  WorkGate& gate, const RtfPictureDecoder& decodePicture = {});

}  // namespace preview
