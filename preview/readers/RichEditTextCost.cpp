#include "RichEditTextCost.h"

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
  uint64_t width = 0;
  for (const char16_t c : paragraph) width += c < latinWidths.size() ? latinWidths[c] : otherWidth;
  return width;
}

uint64_t RichEditTextCost::Rows(uint64_t width, int wrap) {
  if (wrap <= 0) return 1;
  const uint64_t wrapWidth = static_cast<uint64_t>(wrap);
  const uint64_t rows = (width * kWrapSlackPercent / 100 + wrapWidth - 1) / wrapWidth;
  return rows == 0 ? 1 : rows;
}

uint64_t RichEditTextCost::ParagraphBytes(uint64_t characters, uint64_t rows) {
  return kBytesPerParagraph + kViewBytesPerParagraph + (characters + 2) * kViewBytesPerCharacter +
         characters * kBytesPerCharacterRow * rows;
}

TextPrefix TextPrefixWithin(std::u16string_view text, const RichEditTextCost& cost, uint64_t limit) {
  TextPrefix prefix;
  bool fits = true;
  size_t at = 0;
  while (at < text.size()) {
    size_t contentEnd = 0;
    const size_t end = LineEnd(text, at, contentEnd);
    ++prefix.totalLines;
    if (fits) {
      const uint64_t bytes = cost.ParagraphBytes(text.substr(at, contentEnd - at));
      if (prefix.bytes + bytes <= limit) {
        prefix.bytes += bytes;
        prefix.characters = end;
        ++prefix.lines;
      } else {
        fits = false;
      }
    }
    at = end;
  }
  return prefix;
}

}  // namespace preview
