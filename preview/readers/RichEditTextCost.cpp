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

uint64_t RichEditTextCost::ScriptRuns(std::u16string_view paragraph) {
  // 0 for what joins the run before it.
  const auto script = [](char16_t c) -> unsigned {
    if (c == u' ' || c == u'\t') return 0;
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7))
      return 1;
    if (c >= u'0' && c <= u'9') return 2;
    if (c < 0x100) return 3;
    return 4u + (c >> 12);
  };
  uint64_t runs = 0;
  unsigned last = 0;
  for (const char16_t c : paragraph) {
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
