// RTF cut into pieces over arbitrary bytes, with small pieces so that many cuts and
// breaks are made: every byte of the document is taken into the pieces exactly
// once, and the pieces stay bounded however the document nests its groups.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "RtfPieces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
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
    if (++count > size) std::abort();
  }
  if (taken != size) std::abort();
  return 0;
}
