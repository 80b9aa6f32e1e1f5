#pragma once
// An RTF document proven before a rich edit reads it. The rich edit's own reading
// of RTF runs on the window's thread and cannot be stopped once given a stream, so
// what it is given is made first, on a worker: the whole document cut into
// RtfPieces (groups, table rows and nesting, cells and sizes bounded), each piece
// charged to the preview's budget as it is made, each picture that can be shown
// replaced by a small placeholder (RtfPlaceholderGroup), the others left out. The
// worker asks its gate (leaving, the deadline, the memory measured) after every
// piece; the pieces made by then are what the window gets, so that the words come
// whatever the pictures take. The pictures are decoded afterwards, one at a time,
// where a decoder can be abandoned (RtfPictureRewrite.h), each bitmap then given
// in its placeholder's place (DecodeProvenPicture).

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

// A picture given a placeholder: what its decoder is asked for, and the size shown.
struct RtfPendingPicture {
  RtfPictureDecode decode;
  RtfShownSize shown;
};

struct RtfProof {
  std::vector<RtfProvenPiece> pieces;
  // What the pieces hold, and the bitmaps of the pictures to come, charged to the budget.
  BudgetCharge charge;
  // The pictures whose placeholders the pieces hold, in the document's order.
  std::vector<RtfPendingPicture> pictures;
  // Those left out already, by their reason.
  RtfPicturesLeftOut picturesLeftOut;
  // Cells or table levels given otherwise than the document has them.
  bool simplified = false;
  // The document's end was not reached: its gate ended it (why: `ended`), or the
  // budget did (`ended` none).
  bool cutShort = false;
  WorkEnd ended = WorkEnd::kNone;
};

// A picture as its decoder made it: the bitmap asked for, or why there is none.
struct RtfDecodedPicture {
  std::optional<RtfPicturePixels> pixels;
  RtfPictureLeftOut reason = RtfPictureLeftOut::kDamaged;
};

// Decodes one picture where it can be abandoned (the picture decoder's process),
// asking the gate while it waits: the bitmap asked for, or nothing when it could
// not be made (the gate ended it, the decoder's deadline or memory did, or the
// decoder found the picture damaged), and why.
using RtfPictureDecoder = std::function<RtfDecodedPicture(const RtfPictureDecode&, WorkGate&)>;

// Cuts `rtf` into pieces until its end, the gate's end or the budget's (a null
// budget refuses everything, as a charge outside a budget is refused). With
// `pictures` each picture the budget can hold is given a placeholder and planned
// (RtfProof::pictures); without, every picture is left out.
RtfProof ProveRtf(std::string_view rtf, const RtfPieceLimits& limits, std::shared_ptr<PreviewBudget> budget,
                  WorkGate& gate, bool pictures = false);

// A picture of a proof decoded: the group given in its placeholder's place, or
// none and why. What decoding it takes is charged to the budget meanwhile.
struct RtfPlacedPicture {
  std::optional<std::string> group;
  RtfPictureLeftOut reason = RtfPictureLeftOut::kDamaged;
};
RtfPlacedPicture DecodeProvenPicture(const RtfPendingPicture& picture, const std::shared_ptr<PreviewBudget>& budget,
                                     WorkGate& gate, const RtfPictureDecoder& decodePicture);

}  // namespace preview
