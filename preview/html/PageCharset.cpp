/*
 * Turns the raw bytes of a web page into UTF-16 text in two stages: DetectPageCharset settles on a
 * PageCharset, and DecodePage reads the bytes with it. Detection tries a byte-order mark, then a
 * label that DeclaredCharsetLabel finds in the page's tags and CharsetOfLabel looks up in a fixed
 * table, then the share of well-formed UTF-8 sequences. ReadUtf8 is the one UTF-8 reader behind
 * validation, that share and decoding, so the three agree on what a fault is. The functions keep
 * no state between calls; positions are byte offsets that each step moves forward.
 */
#include "PageCharset.h"

#include <algorithm>

#include "AnsiText.h"
#include "DoubleByteCharsets.h"

namespace preview {

namespace {

constexpr char16_t kReplacement = u'\xFFFD';
constexpr unsigned kWindows1252 = 1252;

bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
std::uint8_t Lower(std::uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c + 32) : c; }
bool IsLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Changes ASCII letters alone, whatever the system's locale; bytes past 0x7F stay as they are.
std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(Lower(static_cast<std::uint8_t>(c)));
  return lowered;
}

constexpr PageCharset CodePage(unsigned codePage) { return {PageEncoding::kCodePage, codePage, 0}; }

// A row of the table below. Labels must be written in lower case, since the lookup lowers the
// page's label and then compares exactly. A row with {} takes PageCharset's defaults, which are
// UTF-8.
struct Label {
  std::string_view label;
  PageCharset charset;
};

// The labels browsers know for the character sets Windows has code pages for.
constexpr Label kLabels[] = {
    {"utf-8", {}}, {"utf8", {}}, {"unicode-1-1-utf-8", {}}, {"unicode11utf8", {}}, {"unicode20utf8", {}},
    {"x-unicode20utf8", {}},
    {"utf-16", {PageEncoding::kUtf16LittleEndian, 1200, 0}}, {"utf-16le", {PageEncoding::kUtf16LittleEndian, 1200, 0}},
    {"unicode", {PageEncoding::kUtf16LittleEndian, 1200, 0}}, {"ucs-2", {PageEncoding::kUtf16LittleEndian, 1200, 0}},
    {"utf-16be", {PageEncoding::kUtf16BigEndian, 1201, 0}}, {"unicodefffe", {PageEncoding::kUtf16BigEndian, 1201, 0}},
    {"windows-1252", CodePage(1252)}, {"cp1252", CodePage(1252)}, {"x-cp1252", CodePage(1252)},
    {"iso-8859-1", CodePage(1252)}, {"iso8859-1", CodePage(1252)}, {"iso_8859-1", CodePage(1252)},
    {"latin1", CodePage(1252)}, {"l1", CodePage(1252)}, {"us-ascii", CodePage(1252)}, {"ascii", CodePage(1252)},
    {"ansi_x3.4-1968", CodePage(1252)}, {"cp819", CodePage(1252)}, {"ibm819", CodePage(1252)},
    {"windows-1250", CodePage(1250)}, {"cp1250", CodePage(1250)}, {"x-cp1250", CodePage(1250)},
    {"windows-1251", CodePage(1251)}, {"cp1251", CodePage(1251)}, {"x-cp1251", CodePage(1251)},
    {"windows-1253", CodePage(1253)}, {"cp1253", CodePage(1253)},
    {"windows-1254", CodePage(1254)}, {"cp1254", CodePage(1254)}, {"iso-8859-9", CodePage(1254)},
    {"windows-1255", CodePage(1255)}, {"cp1255", CodePage(1255)},
    {"windows-1256", CodePage(1256)}, {"cp1256", CodePage(1256)},
    {"windows-1257", CodePage(1257)}, {"cp1257", CodePage(1257)},
    {"windows-1258", CodePage(1258)}, {"cp1258", CodePage(1258)},
    {"windows-874", CodePage(874)}, {"tis-620", CodePage(874)},
    {"iso-8859-2", CodePage(28592)}, {"iso-8859-5", CodePage(28595)}, {"iso-8859-6", CodePage(28596)},
    {"iso-8859-7", CodePage(28597)}, {"iso-8859-8", CodePage(28598)}, {"iso-8859-8-i", CodePage(38598)},
    {"iso-8859-15", CodePage(28605)}, {"koi8-r", CodePage(20866)}, {"koi8-u", CodePage(21866)},
    {"ibm866", CodePage(866)},
    {"shift_jis", CodePage(932)}, {"gbk", CodePage(936)}, {"gb2312", CodePage(936)}, {"big5", CodePage(950)},
    {"euc-kr", CodePage(949)},
    {"gb18030", {PageEncoding::kGb18030, 54936, 0}},
    {"euc-jp", {PageEncoding::kEucJp, 51932, 0}}, {"x-euc-jp", {PageEncoding::kEucJp, 51932, 0}},
    {"cseucpkdfmtjapanese", {PageEncoding::kEucJp, 51932, 0}},
    {"iso-2022-jp", {PageEncoding::kIso2022Jp, 50220, 0}}, {"csiso2022jp", {PageEncoding::kIso2022Jp, 50220, 0}},
};

// The attribute of a tag read from `at` (past spaces and slashes), as the HTML
// prescan reads it; none at the tag's end or where the bytes end.
struct Attribute {
  std::string name, value;
};

// Moves `at` past what it reads. When it returns none, `at` is either on the tag's ">" or at the
// end of the bytes, and callers tell a finished tag from a cut one by that.
std::optional<Attribute> ReadAttribute(std::span<const std::uint8_t> bytes, std::size_t& at) {
  const std::size_t end = bytes.size();
  while (at < end && (IsSpace(bytes[at]) || bytes[at] == '/')) ++at;
  if (at >= end || bytes[at] == '>') return std::nullopt;
  Attribute attribute;
  // The name runs to "=", a space, "/" or ">"; its first character may be "=".
  do {
    // Names and values are both lowered here, so callers can compare them with lower-case
    // literals.
    attribute.name += static_cast<char>(Lower(bytes[at]));
    ++at;
  } while (at < end && bytes[at] != '=' && !IsSpace(bytes[at]) && bytes[at] != '/' && bytes[at] != '>');
  while (at < end && IsSpace(bytes[at])) ++at;
  if (at >= end) return std::nullopt;
  // An attribute without a value: `at` already stands on the next attribute or the ">", where the
  // next call goes on.
  if (bytes[at] != '=') return attribute;
  ++at;
  while (at < end && IsSpace(bytes[at])) ++at;
  if (at >= end) return std::nullopt;
  if (bytes[at] == '"' || bytes[at] == '\'') {
    const std::uint8_t quote = bytes[at++];
    while (at < end && bytes[at] != quote) attribute.value += static_cast<char>(Lower(bytes[at++]));
    // The closing quote lies past the bytes looked at, so the value is incomplete and the
    // attribute is dropped.
    if (at >= end) return std::nullopt;
    ++at;
    return attribute;
  }
  while (at < end && !IsSpace(bytes[at]) && bytes[at] != '>') attribute.value += static_cast<char>(Lower(bytes[at++]));
  // An unquoted value ends at a space or ">", not at "/": <meta charset=utf-8/> gives "utf-8/",
  // which is not in the label table.
  return attribute;
}

// The label after "charset=" in a content attribute ("text/html; charset=utf-8").
std::string CharsetInContent(std::string_view content) {
  // The search relies on the content having been lowered by ReadAttribute. When "charset" is not
  // followed by "=", it resumes after that word and the spaces behind it.
  for (std::size_t at = content.find("charset"); at != std::string_view::npos; at = content.find("charset", at)) {
    at += 7;
    while (at < content.size() && IsSpace(static_cast<std::uint8_t>(content[at]))) ++at;
    if (at >= content.size() || content[at] != '=') continue;
    ++at;
    while (at < content.size() && IsSpace(static_cast<std::uint8_t>(content[at]))) ++at;
    if (at >= content.size()) return {};
    if (content[at] == '"' || content[at] == '\'') {
      const char quote = content[at];
      const std::size_t close = content.find(quote, at + 1);
      // A quote that is never closed gives an empty label, which the caller treats as no
      // declaration in this tag.
      return close == std::string_view::npos ? std::string() : std::string(content.substr(at + 1, close - at - 1));
    }
    std::size_t stop = at;
    while (stop < content.size() && !IsSpace(static_cast<std::uint8_t>(content[stop])) && content[stop] != ';') ++stop;
    return std::string(content.substr(at, stop - at));
  }
  return {};
}

// `at` must not be past the end, as the subtraction is unsigned. Only the bytes are lowered, so
// `text` has to be in lower case.
bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
  if (bytes.size() - at < text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (Lower(bytes[at + i]) != static_cast<std::uint8_t>(text[i])) return false;
  return true;
}

// One step of a UTF-8 reader from `at`: the code point and the bytes it took, or
// a fault (a maximal part of a sequence that cannot go on); `cut` when the bytes
// ended inside a sequence that could have gone on.
struct Utf8Step {
  char32_t point = 0;
  std::size_t length = 1;
  bool fault = false;
  bool cut = false;
};

// Needs `at` inside the bytes. The length returned is at least 1, even for a fault, so loops that
// add it always move on.
Utf8Step ReadUtf8(std::span<const std::uint8_t> bytes, std::size_t at) {
  Utf8Step step;
  const std::uint8_t first = bytes[at];
  if (first < 0x80) {
    step.point = first;
    return step;
  }
  std::size_t more = 0;
  // The range allowed for the next byte. The first byte may narrow it for the second one only; the
  // loop widens it again afterwards.
  std::uint8_t low = 0x80, high = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    more = 1;
    step.point = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    more = 2;
    step.point = first & 0x0F;
    // A smaller second byte would spell a code point that fits in two bytes: E0 9F BF would be
    // U+07FF.
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;  // no surrogates
  } else if (first >= 0xF0 && first <= 0xF4) {
    more = 3;
    step.point = first & 0x07;
    // The same for three bytes: F0 8F BF BF would be U+FFFF.
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    // A continuation byte with no sequence before it, or C0, C1 and F5 to FF, which start none: a
    // fault of one byte.
    step.fault = true;
    return step;
  }
  for (std::size_t i = 1; i <= more; ++i) {
    if (at + i >= bytes.size()) {
      step.fault = step.cut = true;
      step.length = i;
      return step;
    }
    const std::uint8_t next = bytes[at + i];
    if (next < low || next > high) {
      step.fault = true;
      // The byte that did not fit is left for the next step. In E2 82 41 the fault takes two
      // bytes, and 41 is then read as "A".
      step.length = i;
      return step;
    }
    low = 0x80;
    high = 0xBF;
    // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    step.point = (step.point << 6) | (next & 0x3F);
  }
  step.length = more + 1;
  return step;
}

std::u16string DecodeUtf8(std::span<const std::uint8_t> bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Step step = ReadUtf8(bytes, at);
    if (step.fault) text += kReplacement;
    else AppendPageLetter(text, step.point);
    at += step.length;
  }
  return text;
}

std::u16string DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2 + 1);
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const char16_t unit = bigEndian ? static_cast<char16_t>((bytes[at] << 8) | bytes[at + 1])
                                    : static_cast<char16_t>((bytes[at + 1] << 8) | bytes[at]);
    // Tested on the whole unit, not on its bytes, since the zero half of 41 00 belongs to the
    // letter "A".
    text += unit == 0 ? u' ' : unit;
  }
  // The loop takes whole pairs, so an odd last byte is half a unit and counts as one fault.
  if (bytes.size() % 2 != 0) text += kReplacement;
  return text;
}

std::u16string DecodeCodePage(std::span<const std::uint8_t> bytes, unsigned codePage) {
  std::string single(bytes.begin(), bytes.end());
  // NULs are replaced before the conversion, so the converter is given none.
  std::replace(single.begin(), single.end(), '\0', ' ');
  std::u16string text = AnsiToWide(single, codePage);
  // A code page this system lacks: its letters as those of windows-1252.
  if (text.empty() && !single.empty() && codePage != kWindows1252) text = AnsiToWide(single, kWindows1252);
  return text;
}

}  // namespace

// An empty label matches no row and gives none, which is how DetectPageCharset learns that a page
// declares nothing.
std::optional<PageCharset> CharsetOfLabel(std::string_view label) {
  while (!label.empty() && IsSpace(static_cast<std::uint8_t>(label.front()))) label.remove_prefix(1);
  while (!label.empty() && IsSpace(static_cast<std::uint8_t>(label.back()))) label.remove_suffix(1);
  const std::string lowered = Lowered(label);
  for (const Label& known : kLabels)
    if (known.label == lowered) return known.charset;
  return std::nullopt;
}

std::string DeclaredCharsetLabel(std::span<const std::uint8_t> bytes) {
  bytes = bytes.first(std::min(bytes.size(), kCharsetPrescanBytes));
  const std::size_t end = bytes.size();
  for (std::size_t at = 0; at < end;) {
    if (bytes[at] != '<') {
      ++at;
      continue;
    }
    if (StartsWith(bytes, at, "<!--")) {
      // "<!-->" ends where it begins, as the prescan reads it.
      std::size_t close = at + 2;
      while (close < end && !StartsWith(bytes, close, "-->")) ++close;
      // An unclosed comment covers the rest of the bytes, so no declaration can follow it.
      if (close >= end) return {};
      at = close + 3;
      continue;
    }
    // The byte after the name must end it; otherwise "<metadata" would pass for a meta tag. Such a
    // tag falls through to the branch for other tags.
    if (StartsWith(bytes, at, "<meta") && at + 5 < end && (IsSpace(bytes[at + 5]) || bytes[at + 5] == '/')) {
      at += 5;
      bool contentType = false;
      std::string charset, content;
      bool haveCharset = false, haveContent = false;
      // The first charset and the first content count, and repeats are ignored. The tag is judged
      // after the loop because http-equiv may come after content.
      while (const std::optional<Attribute> attribute = ReadAttribute(bytes, at)) {
        if (attribute->name == "http-equiv" && attribute->value == "content-type") contentType = true;
        if (attribute->name == "charset" && !haveCharset) {
          charset = attribute->value;
          haveCharset = true;
        }
        if (attribute->name == "content" && !haveContent) {
          content = attribute->value;
          haveContent = true;
        }
      }
      if (at >= end) return {};  // the tag ran past the bytes looked at
      // The label is returned whether or not the table knows it: an unknown one ends the search,
      // and the page's bytes then decide. An empty charset attribute declares nothing, yet still
      // keeps the tag's content from being used.
      if (haveCharset && !charset.empty()) return charset;
      if (!haveCharset && contentType) {
        const std::string declared = CharsetInContent(content);
        if (!declared.empty()) return declared;
      }
      continue;
    }
    if ((at + 1 < end && IsLetter(bytes[at + 1])) || (at + 2 < end && bytes[at + 1] == '/' && IsLetter(bytes[at + 2]))) {
      // Another tag: its name, then its attributes, whose quoted values may hold ">".
      ++at;
      while (at < end && !IsSpace(bytes[at]) && bytes[at] != '>') ++at;
      // The attributes are read only to get past them, so a "<meta" inside a quoted value, as in
      // <a title="<meta charset=x>">, is not taken for a tag.
      while (ReadAttribute(bytes, at)) {
      }
      if (at < end) ++at;
      continue;
    }
    // Doctypes, processing instructions and odd closing tags end at the first ">", even one inside
    // quotes.
    if (StartsWith(bytes, at, "<!") || StartsWith(bytes, at, "</") || StartsWith(bytes, at, "<?")) {
      while (at < end && bytes[at] != '>') ++at;
      if (at < end) ++at;
      continue;
    }
    ++at;
  }
  return {};
}

bool IsValidUtf8(std::span<const std::uint8_t> bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    // Runs of plain ASCII, most of a page, eight bytes at a time.
    while (at + 8 <= bytes.size()) {
      std::uint64_t eight = 0;
      for (std::size_t i = 0; i < 8; ++i) eight |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
      // A set top bit in one of the eight bytes means a byte past ASCII; the group is then left to
      // ReadUtf8, one sequence at a time.
      if ((eight & 0x8080808080808080ull) != 0) break;
      at += 8;
    }
    // The fast run may have used up the bytes, and ReadUtf8 must not be called at the end.
    if (at >= bytes.size()) break;
    const Utf8Step step = ReadUtf8(bytes, at);
    // The first fault decides. A cut sequence can only be the last one, so everything before it
    // was valid.
    if (step.fault) return step.cut;
    at += step.length;
  }
  return true;
}

bool IsMostlyUtf8(std::span<const std::uint8_t> bytes) {
  std::size_t letters = 0, faults = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes[at] < 0x80) {
      ++at;
      continue;
    }
    const Utf8Step step = ReadUtf8(bytes, at);
    // The cut sequence is counted on neither side.
    if (step.cut) break;
    ++(step.fault ? faults : letters);
    at += step.length;
  }
  // A tie goes against UTF-8. A page whose one byte past ASCII is E9 before a space has 0 letters
  // and 1 fault, so it is not UTF-8; pure ASCII has no fault and is.
  return faults == 0 || letters > faults;
}

PageCharset DetectPageCharset(std::span<const std::uint8_t> bytes) {
  // Marks are tested before the declaration, so they win over a label that says otherwise. The
  // last number is the mark's length, which DecodePage skips.
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    return {PageEncoding::kUtf8, 65001, 3};
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return {PageEncoding::kUtf16LittleEndian, 1200, 2};
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return {PageEncoding::kUtf16BigEndian, 1201, 2};
  const std::string label = DeclaredCharsetLabel(bytes);
  if (std::optional<PageCharset> declared = CharsetOfLabel(label)) {
    if (declared->encoding == PageEncoding::kUtf16LittleEndian || declared->encoding == PageEncoding::kUtf16BigEndian)
      return PageCharset{};
    return *declared;
  }
  return IsMostlyUtf8(bytes) ? PageCharset{} : CodePage(kWindows1252);
}

std::u16string DecodePage(std::span<const std::uint8_t> bytes, const PageCharset& charset) {
  // The charset may come from the caller rather than from these bytes, so the mark's length is
  // capped: subspan must not start past the end.
  bytes = bytes.subspan(std::min(charset.markBytes, bytes.size()));
  switch (charset.encoding) {
    case PageEncoding::kUtf8:
      return DecodeUtf8(bytes);
    case PageEncoding::kUtf16LittleEndian:
      return DecodeUtf16(bytes, false);
    case PageEncoding::kUtf16BigEndian:
      return DecodeUtf16(bytes, true);
    case PageEncoding::kGb18030:
      return DecodeGb18030(bytes, SystemGb18030Table());
    case PageEncoding::kEucJp:
      return DecodeEucJp(bytes, SystemJis0208Table());
    case PageEncoding::kIso2022Jp:
      return DecodeIso2022Jp(bytes, SystemJis0208Table());
    case PageEncoding::kCodePage:
      break;
  }
  return DecodeCodePage(bytes, charset.codePage);
}

}  // namespace preview
