#include "RtfProof.h"

#include <utility>

namespace preview {

namespace {

// The bitmap group given in a picture's place, or nothing to leave it out.
std::optional<std::string> PictureInPlace(std::string_view group, RtfProof& proof,
                                          const std::shared_ptr<PreviewBudget>& budget, WorkGate& gate,
                                          const RtfPictureDecoder& decodePicture) {
  if (!decodePicture || !gate.ContinueNow()) return std::nullopt;
  const RtfPicturePlan plan = PlanRtfPicture(ReadRtfPicture(group), gate);
  if (!plan.decode) return std::nullopt;
  // What the rich edit holds of the bitmap is held with the document, and what the
  // decoder holds while it decodes is held from the budget meanwhile.
  const uint64_t shown = kRtfBitmapBytesPerPixel * plan.decode->width * plan.decode->height;
  const BudgetCharge decoding(budget, plan.decode->decodingBytes);
  if (!decoding || !proof.charge.Grow(shown)) return std::nullopt;
  const std::optional<RtfPicturePixels> pixels = decodePicture(*plan.decode, gate);
  if (!pixels || pixels->width != plan.decode->width || pixels->height != plan.decode->height ||
      pixels->pixels.size() != uint64_t{pixels->width} * pixels->height * 4)
    return std::nullopt;
  return RtfBitmapGroup(*pixels, plan.shown);
}

}  // namespace

RtfProof ProveRtf(std::string_view rtf, const RtfPieceLimits& limits, std::shared_ptr<PreviewBudget> budget,
                  WorkGate& gate, const RtfPictureDecoder& decodePicture) {
  RtfProof proof;
  proof.charge = BudgetCharge(budget, 0);
  RtfPieces pieces(rtf, limits);
  // No picture's own data reaches the rich edit: a bitmap of its pixels, or nothing.
  pieces.SetPictureHandler([&](std::string_view group) {
    return PictureInPlace(group, proof, budget, gate, decodePicture);
  });
  uint64_t characters = 0, runs = 0, paragraphMarks = 0;
  RtfProvenPiece piece;
  while (!pieces.Done()) {
    if (!gate.ContinueNow()) {
      proof.cutShort = true;
      proof.ended = gate.Ended();
      break;
    }
    if (!pieces.Next(piece.bytes)) break;
    if (!proof.charge.Grow(piece.bytes.capacity() + sizeof(RtfProvenPiece))) {
      proof.cutShort = true;
      break;
    }
    piece.characters = pieces.Characters() - characters;
    piece.runs = pieces.Runs() - runs;
    piece.paragraphMarks = pieces.ParagraphMarks() - paragraphMarks;
    characters = pieces.Characters();
    runs = pieces.Runs();
    paragraphMarks = pieces.ParagraphMarks();
    proof.pieces.push_back(std::move(piece));
    piece = RtfProvenPiece{};
  }
  proof.picturesLeftOut = pieces.PicturesLeftOut();
  proof.simplified = pieces.Simplified();
  return proof;
}

}  // namespace preview
