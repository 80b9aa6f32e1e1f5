// RTF cut into pieces over arbitrary bytes, with small pieces so that many cuts and
// breaks are made: every byte of the document is taken into the pieces exactly
// once, and the pieces stay bounded however the document nests its groups. Then
// the document proven with a decoder of the fuzzer's own: every picture asked for
// is of a bounded size and has its bytes, and every bitmap given in a picture's
// place reads back as the bitmap it was made of.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "RtfPicture.h"
#include "RtfPieces.h"
#include "RtfProof.h"

namespace {

void CheckPieces(std::string_view rtf) {
  preview::RtfPieceLimits limits;
  limits.longestParagraph = 16;
  limits.pieceCharacters = 64;
  limits.pieceParagraphs = 8;
  limits.pieceBytes = 256;
  preview::RtfPieces pieces(rtf, limits);
  std::string piece;
  size_t count = 0, taken = 0;
  while (pieces.Next(piece)) {
    // Each piece takes at least one byte of the document.
    if (pieces.Position() <= taken) std::abort();
    taken = pieces.Position();
    if (++count > rtf.size()) std::abort();
  }
  if (taken != rtf.size()) std::abort();
}

void CheckPictures(std::string_view rtf) {
  size_t decoded = 0;
  const preview::RtfPictureDecoder decoder = [&decoded](const preview::RtfPictureDecode& decode,
                                                        preview::WorkGate&) -> preview::RtfDecodedPicture {
    if (decode.width == 0 || decode.height == 0 || decode.width > preview::kLargestRtfBitmapSide ||
        decode.height > preview::kLargestRtfBitmapSide || decode.bytes.empty())
      std::abort();
    if (++decoded > 4) return {std::nullopt, preview::RtfPictureLeftOut::kTooLong};
    preview::RtfPicturePixels pixels;
    pixels.width = decode.width;
    pixels.height = decode.height;
    pixels.pixels.assign(uint64_t{decode.width} * decode.height * 4, 0x5A);
    // The group made of them reads back as a bitmap of that size.
    const preview::RtfPictureContent read = preview::ReadRtfPicture(preview::RtfBitmapGroup(pixels, {15, 15}));
    if (read.kind != preview::RtfPictureKind::kDeviceIndependentBitmap || read.width != decode.width ||
        read.data.size() != 40 + pixels.pixels.size() + 4)
      std::abort();
    return {std::move(pixels)};
  };
  preview::WorkGate gate;
  auto budget = std::make_shared<preview::PreviewBudget>();
  const preview::RtfProof proof = preview::ProveRtf(rtf, preview::RtfPieceLimits{}, budget, gate, true);
  for (const preview::RtfPendingPicture& picture : proof.pictures)
    preview::DecodeProvenPicture(picture, budget, gate, decoder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  CheckPieces(rtf);
  CheckPictures(rtf);
  return 0;
}
