#include "RtfProof.h"

#include <utility>

namespace preview {

RtfProof ProveRtf(std::string_view rtf, const RtfPieceLimits& limits, std::shared_ptr<PreviewBudget> budget,
                  WorkGate& gate) {
  RtfProof proof;
  proof.charge = BudgetCharge(std::move(budget), 0);
  RtfPieces pieces(rtf, limits);
  // What the rich edit takes to show each picture is held with the document.
  pieces.SetPictureGate([&proof](uint64_t bytes) { return proof.charge.Grow(bytes); });
  uint64_t characters = 0, runs = 0;
  RtfProvenPiece piece;
  while (!pieces.Done()) {
    if (!gate.ContinueNow()) {
      proof.cutShort = true;
      break;
    }
    if (!pieces.Next(piece.bytes)) break;
    if (!proof.charge.Grow(piece.bytes.capacity() + sizeof(RtfProvenPiece))) {
      proof.cutShort = true;
      break;
    }
    piece.characters = pieces.Characters() - characters;
    piece.runs = pieces.Runs() - runs;
    characters = pieces.Characters();
    runs = pieces.Runs();
    proof.pieces.push_back(std::move(piece));
    piece = RtfProvenPiece{};
  }
  proof.picturesLeftOut = pieces.PicturesLeftOut();
  proof.simplified = pieces.Simplified();
  return proof;
}

}  // namespace preview
