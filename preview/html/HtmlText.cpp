#include "HtmlText.h"

namespace preview {

bool HtmlStartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (HtmlAsciiLower(text[i]) != HtmlAsciiLower(prefix[i])) return false;
  return true;
}

bool HtmlEqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && HtmlStartsWithIgnoringCase(a, b);
}

bool IsRightToLeftLetter(char16_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

namespace {

// Characters that give text no direction of their own: controls, spaces, digits,
// ASCII and Latin-1 punctuation and signs, general punctuation and the marks that
// join or change letters.
bool IsNeutral(char16_t c) {
  return c < u'A' || (c > u'Z' && c < u'a') || (c > u'z' && c < 0x00C0) || c == 0x00D7 || c == 0x00F7 ||
         (c >= 0x0300 && c <= 0x036F) || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x3003) ||
         (c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

bool IsRightToLeftText(std::u16string_view text) {
  for (char16_t c : text) {
    if (IsRightToLeftLetter(c)) return true;
    if (!IsNeutral(c)) return false;
  }
  return false;
}

}  // namespace preview
