#include "DisplayLines.h"

#include <algorithm>

namespace preview {
namespace {

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

bool IsNaturalBreakAfter(char16_t c) { return c == u' ' || c == u',' || c == u';' || c == u'>'; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Where the display line that starts at `from` ends, in a line that goes on past
// `from + longest`: after the last natural break within the bound's last quarter,
// else at the bound.
size_t DisplayLineEnd(std::u16string_view text, size_t from, size_t longest) {
  const size_t bound = from + longest;
  const size_t nearest = bound - std::max<size_t>(1, longest / 4);
  for (size_t end = bound; end > nearest; --end)
    if (IsNaturalBreakAfter(text[end - 1])) return end;
  return IsHighSurrogate(text[bound - 1]) ? bound - 1 : bound;
}

}  // namespace

std::u16string BreakLongLines(std::u16string_view text, size_t longest, std::u16string_view lineBreak) {
  longest = std::max<size_t>(2, longest);
  std::u16string out;
  out.reserve(text.size() + text.size() / longest * lineBreak.size());
  size_t at = 0;
  while (at < text.size()) {
    // The rest of this line: up to its break, or to the end of the text.
    size_t lineEnd = at;
    while (lineEnd < text.size() && !IsLineBreak(text[lineEnd])) ++lineEnd;
    while (lineEnd - at > longest) {
      const size_t end = DisplayLineEnd(text, at, longest);
      out.append(text.substr(at, end - at));
      out.append(lineBreak);
      at = end;
    }
    // The line's remainder and its own break, as the text has them.
    size_t next = lineEnd;
    while (next < text.size() && IsLineBreak(text[next])) ++next;
    out.append(text.substr(at, next - at));
    at = next;
  }
  return out;
}

}  // namespace preview
