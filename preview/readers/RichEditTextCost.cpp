#include "RichEditTextCost.h"

#include <algorithm>

namespace preview {

namespace {

// A word wrapped whole to the next row leaves the rest of its row empty: a
// paragraph takes more rows than its width alone fills.
constexpr uint64_t kWrapSlackPercent = 110;

// The end of the line that begins at `from`: the index after its break.
size_t LineEnd(std::u16string_view text, size_t from, size_t& contentEnd) {
  size_t at = from;
  while (at < text.size() && text[at] != u'\n' && text[at] != u'\r') ++at;
  contentEnd = at;
  if (at < text.size() && text[at] == u'\r') ++at;
  if (at < text.size() && text[at] == u'\n' && (at == contentEnd || text[at - 1] == u'\r')) ++at;
  return at;
}

}  // namespace

uint64_t RichEditTextCost::Width(std::u16string_view paragraph) const {
  const uint64_t stop = std::max<uint16_t>(tabStop, 1);
  uint64_t width = 0;
  for (const char16_t c : paragraph) {
    if (c == u'\t') width = (width / stop + 1) * stop;
    else width += c < latinWidths.size() ? latinWidths[c] : otherWidth;
  }
  return width;
}

uint64_t RichEditTextCost::ScriptRuns(std::u16string_view paragraph) {
  // 0 for what joins the run before it.
  const auto script = [](char16_t c) -> unsigned {
    if (c == u' ') return 0;
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7))
      return 1;
    if (c >= u'0' && c <= u'9') return 2;
    if (c < 0x100) return 3;
    return 4u + (c >> 12);
  };
  uint64_t runs = 0;
  unsigned last = 0;
  for (const char16_t c : paragraph) {
    if (c == u'\t') {
      ++runs;
      last = 0;
      continue;
    }
    const unsigned now = script(c);
    if (now != 0 && now != last) {
      ++runs;
      last = now;
    }
  }
  return runs == 0 ? 1 : runs;
}

uint64_t RichEditTextCost::Rows(uint64_t width, int wrap) {
  if (wrap <= 0) return 1;
  const uint64_t wrapWidth = static_cast<uint64_t>(wrap);
  const uint64_t rows = (width * kWrapSlackPercent / 100 + wrapWidth - 1) / wrapWidth;
  return rows == 0 ? 1 : rows;
}

uint64_t RichEditTextCost::ParagraphBytes(uint64_t characters, uint64_t rows, uint64_t runs) {
  // A row's end splits a run as a change of script does.
  const uint64_t furtherRuns = (runs > 0 ? runs - 1 : 0) + (rows > 0 ? rows - 1 : 0);
  return kBytesPerParagraph + kViewBytesPerParagraph + (characters + 2) * kViewBytesPerCharacter +
         characters * kBytesPerCharacterRow * rows + furtherRuns * kBytesPerRun;
}

TextPiece NextTextPiece(std::u16string_view text, size_t from, const RichEditTextCost& cost, size_t maxLines,
                        size_t maxCharacters, uint64_t limit) {
  TextPiece piece;
  piece.end = from;
  size_t at = from;
  while (at < text.size() && piece.lines < maxLines) {
    size_t contentEnd = 0;
    const size_t end = LineEnd(text, at, contentEnd);
    if (piece.lines > 0 && end - from > maxCharacters) break;
    const uint64_t bytes = cost.ParagraphBytes(text.substr(at, contentEnd - at));
    if (bytes > limit - piece.modelled) break;
    piece.modelled += bytes;
    piece.end = end;
    ++piece.lines;
    at = end;
  }
  return piece;
}

size_t CountLines(std::u16string_view text) {
  size_t lines = 0;
  for (size_t at = 0; at < text.size(); ++lines) {
    size_t contentEnd = 0;
    at = LineEnd(text, at, contentEnd);
  }
  return lines;
}

}  // namespace preview
