// gb18030, euc-jp and iso-2022-jp read as browsers read them, over small tables of
// their two-byte letters: every bad sequence one mark, the text read on past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DoubleByteCharsets.h"

namespace preview {
namespace double_byte_cases {

// The view's own length sets how many bytes are copied, so a NUL inside the text is kept.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// GBK with two letters: D6 D0 "中" and CE C4 "文".
Gb18030Table SmallGb18030() {
  // A zero entry means the pair has no letter; the cases of pairs the table lacks rely on it.
  DoubleByteTable gbk(kGbkPointers, 0);
  // Each lead byte from 0x81 has 190 second bytes, and those above 0x7F count from 0x41 because
  // 0x7F is skipped: D6 D0 gives 85 * 190 + 143 = 16293.
  gbk[(0xD6 - 0x81) * 190 + (0xD0 - 0x41)] = u'\x4E2D';
  gbk[(0xCE - 0x81) * 190 + (0xC4 - 0x41)] = u'\x6587';
  return MakeGb18030Table(std::move(gbk));
}

// JIS X 0208 with two letters: row 0x46 cell 0x7C "日", row 0x4B cell 0x5C "本".
DoubleByteTable SmallJis0208() {
  DoubleByteTable jis(kJis0208Pointers, 0);
  // Rows and cells both count from 0x21, 94 cells to a row: 37 * 94 + 91 = 3569. EUC-JP writes
  // this pair with the high bits set (C6 FC), ISO-2022-JP as the plain bytes "F|", so one table
  // serves both tests.
  jis[(0x46 - 0x21) * 94 + (0x7C - 0x21)] = u'\x65E5';
  jis[(0x4B - 0x21) * 94 + (0x5C - 0x21)] = u'\x672C';
  return jis;
}

// The bytes are only viewed, which is sound for string literals. A view made from a bare literal
// ends at its first NUL, so a case holding one must give its length.
struct Case {
  const char* what;
  std::string_view bytes;
  std::u16string text;
};

TEST(DoubleByteCharsetsTest, Gb18030ReadsItsOneTwoAndFourByteLettersAndMarksEachBadSequence) {
  const Gb18030Table table = SmallGb18030();
  // The two counts at the end expect zero and would pass on an empty table, so the size is settled
  // first.
  ASSERT_EQ(table.fourByte.size(), kGb18030BmpPointers);
  // Four-byte pointers weigh their bytes 12600, 1260, 10 and 1: 94 39 FC 36 gives 251976, which is
  // 62976 past the 189000 of 90 30 81 30, hence U+1F600.
  const Case cases[] = {
      {"two-byte letters among ASCII", "a\xD6\xD0\xCE\xC4z", u"a\u4E2D\u6587z"},
      {"the single-byte euro and the pair gb18030 gives it", "\x80\xA2\xE3", u"\u20AC\u20AC"},
      {"the first four-byte letter", "\x81\x30\x81\x30", u"\u0080"},
      {"a four-byte letter past the BMP", "\x94\x39\xFC\x36", u"\U0001F600"},
      {"the first four-byte letter past the BMP", "\x90\x30\x81\x30", u"\U00010000"},
      {"a four-byte sequence naming no letter", "\x84\x32\x81\x30.", u"\uFFFD."},
      {"a pair the table lacks, its ASCII second byte read again", "\x81\x41", u"\uFFFDA"},
      {"a lead before a byte that ends no pair", "\x81\x7F" "b", u"\uFFFD\x7F" "b"},
      {"a four-byte sequence broken at its third byte, read again from its digit", "\x81\x30\x41", u"\uFFFD0A"},
      {"a four-byte sequence broken at its fourth byte", "\x81\x30\x81\x41", u"\uFFFD0\uFFFDA"},
      {"0xFF", "x\xFFy", u"x\uFFFDy"},
      {"a lead cut by the end", "ok\xD6", u"ok\uFFFD"},
      {"four bytes cut by the end", "ok\x81\x30\x81", u"ok\uFFFD"},
      {"NULs become spaces", std::string_view("a\0b", 3), u"a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(DecodeGb18030(Bytes(c.bytes), table) == c.text);
  }
  // The BMP's four-byte letters skip the two-byte ones and the surrogates.
  EXPECT_EQ(std::count(table.fourByte.begin(), table.fourByte.end(), u'\x4E2D'), 0);
  // An entry is a single UTF-16 unit, so a surrogate here would come out as half a pair.
  EXPECT_EQ(std::count_if(table.fourByte.begin(), table.fourByte.end(), [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }), 0);
}

TEST(DoubleByteCharsetsTest, EucJpReadsJisLettersAndKatakanaAndMarksEachBadSequence) {
  const DoubleByteTable jis = SmallJis0208();
  // Katakana is U+FF61 plus the second byte's distance from 0xA1: B1 gives U+FF71. A bad second
  // byte is read again only when it is ASCII; E0 after 8E is swallowed into the one mark.
  const Case cases[] = {
      {"two JIS X 0208 letters", "\xC6\xFC\xCB\xDC", u"\u65E5\u672C"},
      {"half-width katakana", "\x8E\xB1\x8E\xDF", u"\uFF71\uFF9F"},
      {"a JIS X 0212 letter is one mark", "a\x8F\xB0\xA1z", u"a\uFFFDz"},
      {"a pair the table lacks", "\xA1\xA1", u"\uFFFD"},
      {"a lead before ASCII gives the ASCII back", "\xC6" "A", u"\uFFFDA"},
      {"a byte that leads nothing", "\x80\xA0x", u"\uFFFD\uFFFDx"},
      {"katakana's lead before a byte past its range", "\x8E\xE0", u"\uFFFD"},
      {"a lead cut by the end", "ok\xC6", u"ok\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(DecodeEucJp(Bytes(c.bytes), jis) == c.text);
  }
}

TEST(DoubleByteCharsetsTest, Iso2022JpFollowsItsEscapesAndMarksEachBadSequence) {
  const DoubleByteTable jis = SmallJis0208();
  // After a broken escape only the ESC byte is marked. An escape that interrupts a pair still
  // takes effect, so the q after it reads as ASCII.
  const Case cases[] = {
      {"JIS X 0208 between escapes", "a\x1B$BF|K\\\x1B(Bz", u"a\u65E5\u672Cz"},
      {"the older JIS X 0208 escape", "\x1B$@F|\x1B(B", u"\u65E5"},
      {"half-width katakana", "\x1B(I1_\x1B(B", u"\uFF71\uFF9F"},
      {"JIS-Roman's yen and overline", "\x1B(J\\~a\x1B(B\\", u"\u00A5\u203Ea\\"},
      {"an unknown escape is one mark, its bytes read as text", "\x1B(Zq", u"\uFFFD(Zq"},
      {"an escape straight after another", "\x1B$B\x1B(Bq", u"\uFFFDq"},
      {"a byte past ASCII", "a\xA4z", u"a\uFFFDz"},
      {"shift bytes", "\x0E\x0F", u"\uFFFD\uFFFD"},
      {"a pair the table lacks", "\x1B$B!!\x1B(B", u"\uFFFD"},
      {"an escape in a pair", "\x1B$BF\x1B(Bq", u"\uFFFDq"},
      {"a pair cut by the end", "\x1B$BF", u"\uFFFD"},
      {"an escape cut by the end", "ok\x1B$", u"ok\uFFFD$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every call must start in ASCII: the case before the last ends inside JIS X 0208, and the
    // last opens with a plain "ok".
    EXPECT_TRUE(DecodeIso2022Jp(Bytes(c.bytes), jis) == c.text);
  }
}

}  // namespace double_byte_cases
}  // namespace preview
