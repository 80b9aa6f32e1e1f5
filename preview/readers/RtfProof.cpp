/*
 * Works in two phases that share a PreviewBudget and a WorkGate. ProveRtf pulls pieces out of
 * RtfPieces one by one; the picture handler it installs calls PlaceholderInPlace, which plans a
 * picture and queues it in the proof beside the placeholder it returns. DecodeProvenPicture later
 * takes one queued picture, runs the caller's decoder and turns the checked pixels into the group
 * for that placeholder. A refused picture yields a reason instead of an error.
 */
#include "RtfProof.h"

#include <utility>

namespace preview {

namespace {

// The placeholder given in a picture's place, or nothing to leave it out.
std::optional<std::string> PlaceholderInPlace(std::string_view group, RtfProof& proof,
                                              const std::shared_ptr<PreviewBudget>& budget, WorkGate& gate) {
  if (!gate.ContinueNow()) {
    proof.picturesLeftOut.Add(gate.Ended() == WorkEnd::kMemory ? RtfPictureLeftOut::kBeyondBudget
                                                               : RtfPictureLeftOut::kTooLong);
    return std::nullopt;
  }
  // Tested before the picture is read, so that pictures past the limit cost no planning.
  if (proof.pictures.size() >= kMostRtfPictures) {
    proof.picturesLeftOut.Add(RtfPictureLeftOut::kBeyondBudget);
    return std::nullopt;
  }
  RtfPicturePlan plan = PlanRtfPicture(ReadRtfPicture(group), gate);
  if (!plan.decode) {
    proof.picturesLeftOut.Add(plan.reason);
    return std::nullopt;
  }
  // What the rich edit will hold of the bitmap is held with the document from now
  // on; what the decoder will hold while it decodes must fit the budget now.
  const uint64_t shown = kRtfBitmapBytesPerPixel * plan.decode->width * plan.decode->height;
  // Held only until this function returns, but together with the growth asked for next, so both
  // must fit at once. When it is refused, Grow is not called and the proof's charge stays as it
  // was.
  const BudgetCharge decoding(budget, plan.decode->decodingBytes);
  if (!decoding || !proof.charge.Grow(shown + sizeof(RtfPendingPicture) + plan.decode->bytes.size())) {
    proof.picturesLeftOut.Add(RtfPictureLeftOut::kBeyondBudget);
    return std::nullopt;
  }
  // Queued only after the charge succeeded, and right before the placeholder goes out, which keeps
  // the pictures in the order of their placeholders.
  proof.pictures.push_back({std::move(*plan.decode), plan.shown});
  return RtfPlaceholderGroup();
}

}  // namespace

RtfPlacedPicture DecodeProvenPicture(const RtfPendingPicture& picture, const std::shared_ptr<PreviewBudget>& budget,
                                     WorkGate& gate, const RtfPictureDecoder& decodePicture) {
  RtfPlacedPicture placed;
  if (!decodePicture) {
    placed.reason = RtfPictureLeftOut::kNoDecoder;
    return placed;
  }
  const BudgetCharge decoding(budget, picture.decode.decodingBytes);
  if (!decoding) {
    placed.reason = RtfPictureLeftOut::kBeyondBudget;
    return placed;
  }
  const RtfDecodedPicture decoded = decodePicture(picture.decode, gate);
  if (!decoded.pixels) {
    placed.reason = decoded.reason;
    return placed;
  }
  const RtfPicturePixels& pixels = *decoded.pixels;
  // The budget was reckoned from the planned size, so another size is refused. A picture of 200 by
  // 100 must hold exactly 80000 bytes; the product is taken in 64 bits so that large sides do not
  // wrap.
  if (pixels.width != picture.decode.width || pixels.height != picture.decode.height ||
      pixels.pixels.size() != uint64_t{pixels.width} * pixels.height * 4) {
    placed.reason = RtfPictureLeftOut::kDamaged;
    return placed;
  }
  placed.group = RtfBitmapGroup(pixels, picture.shown);
  return placed;
}

RtfProof ProveRtf(std::string_view rtf, const RtfPieceLimits& limits, std::shared_ptr<PreviewBudget> budget,
                  WorkGate& gate, bool pictures) {
  RtfProof proof;
  // The budget is copied here, not moved, because the picture handler still uses it.
  proof.charge = BudgetCharge(budget, 0);
  RtfPieces pieces(rtf, limits);
  // No picture's own data reaches the rich edit: a placeholder for the bitmap of its
  // pixels, or nothing.
  pieces.SetPictureHandler([&](std::string_view group) -> std::optional<std::string> {
    if (!pictures) {
      proof.picturesLeftOut.Add(RtfPictureLeftOut::kNoDecoder);
      return std::nullopt;
    }
    return PlaceholderInPlace(group, proof, budget, gate);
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
    // Capacity is charged, not size, since that is what the string keeps allocated. A refused
    // piece is dropped and `ended` stays kNone.
    if (!proof.charge.Grow(piece.bytes.capacity() + sizeof(RtfProvenPiece))) {
      proof.cutShort = true;
      break;
    }
    // RtfPieces counts from the document's start, so a piece gets the difference: totals of 500
    // and then 820 give it 320.
    piece.characters = pieces.Characters() - characters;
    piece.runs = pieces.Runs() - runs;
    piece.paragraphMarks = pieces.ParagraphMarks() - paragraphMarks;
    characters = pieces.Characters();
    runs = pieces.Runs();
    paragraphMarks = pieces.ParagraphMarks();
    proof.pieces.push_back(std::move(piece));
    piece = RtfProvenPiece{};
  }
  proof.simplified = pieces.Simplified();
  return proof;
}

}  // namespace preview
