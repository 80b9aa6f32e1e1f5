#pragma once
// An RTF document proven before a rich edit reads it. The rich edit's own reading
// of RTF runs on the window's thread and cannot be stopped once given a stream, so
// what it is given is made first, on a worker: the whole document cut into
// RtfPieces (groups, table rows and nesting, cells, sizes and pictures bounded),
// each piece charged to the preview's budget as it is made. The worker asks its
// gate (leaving, the deadline, the memory measured) after every piece; the pieces
// made by then are what the window gets.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PreviewBudget.h"
#include "RtfPieces.h"
#include "WorkGate.h"

namespace preview {

struct RtfProvenPiece {
  std::string bytes;
  // The visible characters and runs of formatting it holds (RtfPieces' counts).
  uint64_t characters = 0;
  uint64_t runs = 0;
};

struct RtfProof {
  std::vector<RtfProvenPiece> pieces;
  // What the pieces hold, and the pictures they take, charged to the budget.
  BudgetCharge charge;
  uint64_t picturesLeftOut = 0;
  // Cells or table levels given otherwise than the document has them.
  bool simplified = false;
  // The document's end was not reached: its gate ended it, or the budget did.
  bool cutShort = false;
};

// Cuts `rtf` into pieces until its end, the gate's end or the budget's (a null
// budget refuses everything, as a charge outside a budget is refused).
RtfProof ProveRtf(std::string_view rtf, const RtfPieceLimits& limits, std::shared_ptr<PreviewBudget> budget,
                  WorkGate& gate);

}  // namespace preview
