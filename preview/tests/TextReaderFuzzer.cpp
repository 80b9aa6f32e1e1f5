// The text reader over arbitrary bytes written to a file: every encoding road and
// every line break, with nothing read past the buffer; then its text broken into
// display lines, which must keep every character in order and be no longer than
// the bound.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "CTextFileReader.h"
#include "DisplayLines.h"
#include "RichEditTextCost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("pelmo-text-fuzz-" + std::to_string(::getpid()));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  preview::CTextFileReader reader(path);
  std::u16string text;
  reader.ReadAll(text, u"\r\n");

  // The added breaks as a character the text cannot hold (the reader turns NUL into U+FFFD).
  constexpr size_t kLongest = 16;
  const std::u16string shown = preview::BreakLongLines(text, kLongest, std::u16string(1, u'\0'));
  std::u16string without = shown;
  without.erase(std::remove(without.begin(), without.end(), u'\0'), without.end());
  if (without != text) std::abort();
  size_t run = 0;
  for (const char16_t c : shown) {
    run = c == u'\0' || c == u'\r' || c == u'\n' ? 0 : run + 1;
    if (run > kLongest) std::abort();
  }

  // The pieces within a budget taken from the input: whole lines of the text, each
  // within it, every line once.
  preview::RichEditTextCost cost;
  cost.wrapWidth = size > 0 ? data[0] : 0;
  cost.latinWidths.fill(7);
  cost.otherWidth = 15;
  const uint64_t limit = static_cast<uint64_t>(size) * 997;
  size_t lines = 0;
  for (size_t at = 0; at < shown.size();) {
    const preview::TextPiece piece = preview::NextTextPiece(shown, at, cost, 7, 64, limit);
    if (piece.lines == 0) break;
    if (piece.modelled > limit || piece.end <= at || piece.end > shown.size()) std::abort();
    if (piece.end < shown.size() && shown[piece.end - 1] != u'\n' && shown[piece.end - 1] != u'\r') std::abort();
    lines += piece.lines;
    at = piece.end;
  }
  if (lines > preview::CountLines(shown)) std::abort();
  return 0;
}
