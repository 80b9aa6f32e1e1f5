// The character set of a page as a browser finds it, and the page read in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageCharset.h"

namespace preview {
namespace {

// The length comes from the view, so a NUL inside the text survives only if the caller passes a
// std::string or a view with an explicit length.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// UTF-16 bytes of the text, a mark (U+FEFF) included where it begins with one.
std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    // Splitting by arithmetic keeps the bytes independent of the machine's byte order: U+4E2D
    // gives high 4E and low 2D, stored as 2D 4E for little-endian and 4E 2D for big-endian.
    const auto high = static_cast<std::uint8_t>(unit >> 8), low = static_cast<std::uint8_t>(unit & 0xFF);
    if (bigEndian) bytes.insert(bytes.end(), {high, low});
    else bytes.insert(bytes.end(), {low, high});
  }
  return bytes;
}

// The defaults of PageCharset are under test too: rows expecting kUtf8 compare encoding, code page
// and mark length with a value-initialized struct.
const PageCharset kUtf8{};
constexpr PageCharset CodePage(unsigned page) { return {PageEncoding::kCodePage, page, 0}; }

struct Case {
  const char* what;
  std::vector<std::uint8_t> bytes;
  PageCharset charset;
  std::u16string text;  // the page as read; empty: not checked
};

// "été" in windows-1252 bytes, and in UTF-8.
constexpr std::string_view kEte1252 = "\xE9t\xE9";
// Each é is the pair C3 A9 here. Windows-1252 reads that pair as U+00C3 U+00A9, which the row
// declaring windows-1252 over these bytes expects.
constexpr std::string_view kEteUtf8 = "\xC3\xA9t\xC3\xA9";
// "عربي" and "中文" in UTF-8.
constexpr std::string_view kArabicUtf8 = "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A";
constexpr std::string_view kChineseUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
// "Мир" in UTF-8.
const std::string kCyrillicUtf8 = "\xD0\x9C\xD0\xB8\xD1\x80";

// Adds no declaration of its own, so the charset can come only from what a row puts in. An
// expected text has to repeat the whole wrapper, as the markup is decoded along with the body.
std::string PageOf(std::string_view head, std::string_view body) {
  return "<html><head>" + std::string(head) + "</head><body>" + std::string(body) + "</body></html>";
}

// The rows pin down the precedence: a mark wins over a declaration, a usable declaration over the
// bytes. Without either, a few faults do not rule out UTF-8: two bad sequences among nine Cyrillic
// letters still give UTF-8, while two bad bytes beside a single valid pair give windows-1252.
std::vector<Case> Cases() {
  // 1100 letters and 9 characters of comment syntax, after the 12 of "<html><head>", put the
  // declaration at offset 1121, beyond the 1024 bytes searched.
  const std::string padding = "<!-- " + std::string(1100, 'x') + " -->";
  return {
      {"a UTF-8 mark", Bytes("\xEF\xBB\xBF" + PageOf("", kArabicUtf8)), {PageEncoding::kUtf8, 65001, 3},
       u"<html><head></head><body>\u0639\u0631\u0628\u064A</body></html>"},
      {"a UTF-16 little-endian mark", Utf16Bytes(u"\xFEFF<p>\u4E2D\u6587 \u00E9t\u00E9</p>", false),
       {PageEncoding::kUtf16LittleEndian, 1200, 2}, u"<p>\u4E2D\u6587 \u00E9t\u00E9</p>"},
      {"a UTF-16 big-endian mark", Utf16Bytes(u"\xFEFF<p>\u05E9\u05DC</p>", true),
       {PageEncoding::kUtf16BigEndian, 1201, 2}, u"<p>\u05E9\u05DC</p>"},
      {"a UTF-16 mark over a declaration of windows-1252",
       Utf16Bytes(u"\xFEFF<meta charset=windows-1252>\u00E9", false),
       {PageEncoding::kUtf16LittleEndian, 1200, 2}, u"<meta charset=windows-1252>\u00E9"},
      {"<meta charset>", Bytes(PageOf("<meta charset=\"utf-8\">", kChineseUtf8)), kUtf8,
       u"<html><head><meta charset=\"utf-8\"></head><body>\u4E2D\u6587</body></html>"},
      {"<meta charset> unquoted, upper case", Bytes(PageOf("<META CHARSET=UTF-8>", kEteUtf8)), kUtf8, {}},
      {"the http-equiv form",
       Bytes(PageOf("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", kEteUtf8)), kUtf8, {}},
      {"the http-equiv form, content first, charset quoted",
       Bytes(PageOf("<meta content='text/html; charset=\"windows-1251\"' http-equiv='content-type'>", "\xCF")),
       CodePage(1251), {}},
      {"content without http-equiv declares nothing",
       Bytes(PageOf("<meta name=x content=\"text/html; charset=windows-1251\">", kEte1252)), CodePage(1252),
       u"<html><head><meta name=x content=\"text/html; charset=windows-1251\"></head><body>\u00E9t\u00E9</body></html>"},
      {"windows-1256 declared", Bytes(PageOf("<meta charset=windows-1256>", "\xC7")), CodePage(1256), {}},
      {"windows-1255 declared", Bytes(PageOf("<meta charset=windows-1255>", "\xF9")), CodePage(1255), {}},
      {"iso-8859-1 read as windows-1252", Bytes(PageOf("<meta charset=ISO-8859-1>", "\x93quoted\x94")), CodePage(1252),
       u"<html><head><meta charset=ISO-8859-1></head><body>\u201Cquoted\u201D</body></html>"},
      {"undeclared UTF-8", Bytes(PageOf("", kEteUtf8)), kUtf8,
       u"<html><head></head><body>\u00E9t\u00E9</body></html>"},
      {"undeclared windows-1252", Bytes(PageOf("", kEte1252)), CodePage(1252),
       u"<html><head></head><body>\u00E9t\u00E9</body></html>"},
      {"undeclared ASCII", Bytes(PageOf("", "plain")), kUtf8, {}},
      {"a declaration past the first 1024 bytes is not read",
       Bytes(PageOf(padding + "<meta charset=windows-1251>", kEteUtf8)), kUtf8, {}},
      {"a declaration inside a comment is not read", Bytes(PageOf("<!-- <meta charset=windows-1251> -->", kEteUtf8)),
       kUtf8, {}},
      {"a declaration inside another tag's value is not read",
       Bytes(PageOf("<link title='<meta charset=windows-1251>'>", kEteUtf8)), kUtf8, {}},
      {"<metadata> declares nothing", Bytes(PageOf("<metadata charset=windows-1251>", kEteUtf8)), kUtf8, {}},
      {"an unknown label is passed over", Bytes(PageOf("<meta charset=klingon>", kEte1252)), CodePage(1252), {}},
      // A declaration is taken over bytes that are not all of it: one mark for each
      // bad sequence, the other letters the page's own.
      {"UTF-8 declared over windows-1252 bytes", Bytes(PageOf("<meta charset=utf-8>", kEte1252)), kUtf8,
       u"<html><head><meta charset=utf-8></head><body>\uFFFDt\uFFFD</body></html>"},
      {"UTF-8 declared, one foreign byte among Cyrillic",
       Bytes(PageOf("<meta charset=utf-8>", kCyrillicUtf8 + std::string("\xFF") + kCyrillicUtf8)), kUtf8,
       u"<html><head><meta charset=utf-8></head><body>\u041C\u0438\u0440\uFFFD\u041C\u0438\u0440</body></html>"},
      {"UTF-8 declared, a cut sequence before ASCII is one mark",
       Bytes(PageOf("<meta charset=utf-8>", "\xE4\xB8" "a\xF0\x9F\x98" "b")), kUtf8,
       u"<html><head><meta charset=utf-8></head><body>\uFFFDa\uFFFDb</body></html>"},
      {"UTF-8 but for a few bytes, undeclared",
       Bytes(PageOf("", kCyrillicUtf8 + std::string("\xD0\xE9\x80") + kCyrillicUtf8 + kCyrillicUtf8)), kUtf8,
       u"<html><head></head><body>\u041C\u0438\u0440\uFFFD\uFFFD\u041C\u0438\u0440\u041C\u0438\u0440</body></html>"},
      {"windows-1252 with one pair that reads as UTF-8, undeclared",
       Bytes(PageOf("", std::string(kEte1252) + " \xC3\xA9")), CodePage(1252), {}},
      {"gb18030 declared", Bytes(PageOf("<meta charset=GB18030>", "x")), {PageEncoding::kGb18030, 54936, 0},
       u"<html><head><meta charset=GB18030></head><body>x</body></html>"},
      {"euc-jp declared", Bytes(PageOf("<meta charset=euc-jp>", "\x8E\xB1")), {PageEncoding::kEucJp, 51932, 0},
       u"<html><head><meta charset=euc-jp></head><body>\uFF71</body></html>"},
      {"iso-2022-jp declared in the http-equiv form",
       Bytes(PageOf("<meta http-equiv=content-type content='text/html; charset=ISO-2022-JP'>", "\x1B(I1\x1B(B")),
       {PageEncoding::kIso2022Jp, 50220, 0},
       u"<html><head><meta http-equiv=content-type content='text/html; charset=ISO-2022-JP'></head><body>\uFF71</body></html>"},
      // One that can: the page's own word is taken, as browsers take it.
      {"windows-1252 declared over UTF-8 bytes", Bytes(PageOf("<meta charset=windows-1252>", kEteUtf8)), CodePage(1252),
       u"<html><head><meta charset=windows-1252></head><body>\u00C3\u00A9t\u00C3\u00A9</body></html>"},
      // A UTF-16 declaration was read as single bytes: it is UTF-8 that says so.
      {"UTF-16 declared without a mark", Bytes(PageOf("<meta charset=utf-16>", kEteUtf8)), kUtf8, {}},
      // A recovered page cut inside a letter, and one ending in zero-filled clusters.
      {"UTF-8 cut inside its last letter", Bytes(PageOf("", kEteUtf8) + "\xE4\xB8"), kUtf8,
       u"<html><head></head><body>\u00E9t\u00E9</body></html>\uFFFD"},
      {"UTF-8 followed by zeros", Bytes(std::string(kChineseUtf8) + std::string(3, '\0')), kUtf8, u"\u4E2D\u6587   "},
  };
}

TEST(PageCharsetTest, APageIsReadInTheCharsetItsMarkItsDeclarationOrItsBytesGive) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const PageCharset found = DetectPageCharset(c.bytes);
    // Compared as int so that a mismatch prints as plain numbers; EXPECT rather than ASSERT lets
    // the remaining rows run.
    EXPECT_EQ(static_cast<int>(found.encoding), static_cast<int>(c.charset.encoding));
    EXPECT_EQ(found.codePage, c.charset.codePage);
    EXPECT_EQ(found.markBytes, c.charset.markBytes);
    // This call is given no charset and has to find it from the bytes. The expected texts of
    // marked pages begin after the mark, so a mark left in the text fails here.
    if (!c.text.empty()) EXPECT_TRUE(DecodePage(c.bytes) == c.text);
  }
}

// Impossible forms cost one replacement per byte: C0 never begins a letter, so C0 AF gives two; ED
// allows only 80 to 9F next, so ED A0 80 gives three; F4 allows only 80 to 8F, so F4 90 80 80
// gives four. A sequence merely cut short, as E4 B8 before a letter in the table above, gives one.
TEST(PageCharsetTest, FaultsInUtf8AreEachAReplacementAndTheTextReadsOnPastThem) {
  // A lone continuation byte, an overlong form, a surrogate and a letter past U+10FFFF.
  const std::vector<std::uint8_t> bytes = Bytes("a\x80" "b\xC0\xAF" "c\xED\xA0\x80" "d\xF4\x90\x80\x80" "e\xF0\x9F\x98\x80");
  EXPECT_FALSE(IsValidUtf8(bytes));
  EXPECT_TRUE(DecodePage(bytes, PageCharset{}) ==
              u"a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFDd\uFFFD\uFFFD\uFFFD\uFFFDe\U0001F600");
  // An odd last byte of UTF-16.
  const std::vector<std::uint8_t> odd = Bytes(std::string_view("\xFF\xFE" "A\0B", 5));
  // FF FE marks little-endian, 41 00 is A, and 42 has no second byte, so it becomes one U+FFFD.
  // The view needs its length of 5, since measuring the literal would stop at the NUL after A.
  EXPECT_TRUE(DecodePage(odd) == u"A\uFFFD");
}

TEST(PageCharsetTest, LabelsAreReadAsBrowsersReadThem) {
  EXPECT_EQ(CharsetOfLabel(" Windows-1251 ")->codePage, 1251u);
  EXPECT_EQ(CharsetOfLabel("latin1")->codePage, 1252u);
  EXPECT_EQ(CharsetOfLabel("us-ascii")->codePage, 1252u);
  EXPECT_EQ(static_cast<int>(CharsetOfLabel("UTF8")->encoding), static_cast<int>(PageEncoding::kUtf8));
  // The label alone gives UTF-16, although a page that declares utf-16 without a mark is expected
  // above to be read as UTF-8.
  EXPECT_EQ(static_cast<int>(CharsetOfLabel("utf-16be")->encoding), static_cast<int>(PageEncoding::kUtf16BigEndian));
  // An unknown label gives no result instead of a default, which keeps it distinct from a real
  // declaration: the klingon page above is decided by its bytes.
  EXPECT_FALSE(CharsetOfLabel(""));
  EXPECT_FALSE(CharsetOfLabel("x-klingon"));
}

}  // namespace
}  // namespace preview
