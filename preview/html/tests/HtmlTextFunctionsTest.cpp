/*
 * Tests the small text functions that reading a page is built on: entity decoding, repair of
 * wrongly read UTF-8, text direction, colours, addresses and attributes. Most tests run a table of
 * inputs with their expected results. The inputs lean towards broken ones, such as unterminated,
 * cut off, overlong or out of range, since these functions must give a defined result for whatever
 * a page holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HtmlAttributes.h"
#include "HtmlColours.h"
#include "HtmlEntities.h"
#include "HtmlText.h"
#include "HtmlUrl.h"

namespace preview {
namespace {

struct TextCase {
  std::u16string input;
  std::u16string expected;
};

TEST(HtmlEntitiesTest, DecodesNamedNumericAndBareCharacters) {
  // Decoding makes one pass, so &amp;amp; becomes &amp; and is not decoded again. Hexadecimal
  // references stay as they are. 128512 does not fit one 16-bit unit and becomes a surrogate pair.
  // Some names give a plain substitute, such as E for &OElig; and a straight quote for &ldquo;.
  const std::vector<TextCase> cases = {
      {u"&copy; 2004", u"\u00A9 2004"},
      {u"&#65;BC", u"ABC"},
      {u"&#65 B", u"AB"},                       // a space ends a reference and is consumed
      {u"&#65x", u"Ax"},                        // so does anything else, which stays
      {u"&foo; &AMP; &amp", u"&foo; &AMP; &amp"},  // unknown, wrong case, unterminated
      {u"&lt;b&gt; &quot;x&quot; &amp;amp;", u"<b> \"x\" &amp;"},
      {u"&nbsp;|\u00A0|\u0097", u"\u00A0| |-"},
      {u"&OElig;&scaron;&ndash;&mdash;&ldquo;&rdquo;&euro;&trade;&hellip;", u"Es--\"\"\u20AC\u2122\u2026"},
      {u"&Yuml;&yuml;&szlig;&THORN;", u"\u00FF\u00FF\u00DF\u00DE"},
      {u"&#128512;", u"\U0001F600"},
      {u"&#;&#x41;&", u"&#;&#x41;&"},
      {u"&#0;&#55296;&#99999999999999999999;", u"\uFFFD\uFFFD\uFFFD"},  // no NUL, no lone surrogate, no overflow
      {std::u16string(u"a\0&lt;b", 7), std::u16string(u"a\0<b", 4)},    // a NUL does not end the text
      {u"&#", u"&#"},
  };
  for (const TextCase& c : cases) {
    // Decodes a copy, so the table's input stays as written.
    std::u16string text = c.input;
    EXPECT_EQ(DecodeHtmlEntities(text), c.expected);
  }
}

TEST(HtmlEntitiesTest, RepairsLatin1ReadAsUtf8Pairs) {
  // After C2 the second unit, A0 to BF, is the character itself; after C3, 80 to BF gets 0x40
  // added, so C3 A9 becomes E9. That makes 32 + 64 = 96 pairs. C2 80 falls below the range, C3 C0
  // is above it and a C3 at the end has no partner, so these stay.
  const std::vector<TextCase> cases = {
      {u"caf\u00C3\u00A9", u"caf\u00E9"},
      {u"\u00C2\u00A0\u00C2\u00BF\u00C3\u0080\u00C3\u00BF", u"\u00A0\u00BF\u00C0\u00FF"},
      {u"\u00C2\u0080\u00C3\u00C0\u00C3", u"\u00C2\u0080\u00C3\u00C0\u00C3"},  // not a pair of the 96
  };
  for (const TextCase& c : cases) {
    std::u16string text = c.input;
    EXPECT_EQ(DecodeUtf8Latin1(text), c.expected);
  }
}

TEST(HtmlTextTest, TextReadsRightToLeftByItsFirstLetter) {
  // The first letter decides, so "abc" before a Hebrew letter reads left to right. Text without
  // letters, or empty, also counts as left to right.
  const std::vector<std::pair<std::u16string, bool>> cases = {
      {u"\u05E9\u05DC\u05D5\u05DD", true},        // Hebrew
      {u"\u0645\u0631\u062D\u0628\u0627", true},  // Arabic
      {u"\uFEFB", true},                             // an Arabic presentation form
      {u"(12) \u201C\u05D0", true},                 // digits and punctuation pass
      {u"abc \u05D0", false},
      {u"\u00E9t\u00E9", false},
      {u"\u4E2D\u6587", false},
      {u"123 ...", false},
      {u"", false},
  };
  for (const auto& [text, rightToLeft] : cases) EXPECT_EQ(IsRightToLeftText(text), rightToLeft);
}

TEST(HtmlColoursTest, NamesAndHexValuesGiveTheSameColourRef) {
  // Red is kept in the lowest byte, so the digits FF 80 00 become 0x000080FF. The "#" may be
  // missing, as the next check shows.
  EXPECT_EQ(LookupHtmlColour(u"#FF8000"), 0x000080FFu);
  EXPECT_EQ(LookupHtmlColour(u"FF8000"), 0x000080FFu);
  EXPECT_EQ(LookupHtmlColour(u"#ff0000"), 0x000000FFu);
  EXPECT_EQ(LookupHtmlColour(u"Orange"), HtmlRgb(0xFF, 0xA5, 0x00));
  EXPECT_EQ(LookupHtmlColour(u"oRaNgE"), LookupHtmlColour(u"#FFA500"));
  EXPECT_EQ(LookupHtmlColour(u"lightgoldenrodyellow"), HtmlRgb(0xFA, 0xFA, 0xD2));
  EXPECT_EQ(LookupHtmlColour(u"YellowGreen"), HtmlRgb(0x9A, 0xCD, 0x32));
}

TEST(HtmlColoursTest, ShortOrBrokenValuesReadOnlyTheirOwnCharacters) {
  // Digits are read in pairs for red, green and blue, and a missing pair counts as 0. A single
  // digit is the low one: "#F" gives 0x0F.
  EXPECT_EQ(LookupHtmlColour(u"#FF"), HtmlRgb(0xFF, 0, 0));
  EXPECT_EQ(LookupHtmlColour(u"#F"), HtmlRgb(0x0F, 0, 0));
  EXPECT_EQ(LookupHtmlColour(u"#"), 0u);
  EXPECT_EQ(LookupHtmlColour(u""), 0u);
  // A pair with a character that is no hex digit counts as 0 and the others still hold: ZZ gives
  // 0, 12 gives 0x12 and G4 gives 0.
  EXPECT_EQ(LookupHtmlColour(u"#ZZ12G4"), HtmlRgb(0, 0x12, 0));
  EXPECT_EQ(LookupHtmlColour(u"#F0G0C0"), HtmlRgb(0xF0, 0, 0xC0));
  // A view that is cut off in a longer buffer is not read past its end.
  const std::u16string buffer = u"#11223344";
  // The view holds "#1122", so blue must be 0 and not the 33 that follows in the buffer.
  EXPECT_EQ(LookupHtmlColour(std::u16string_view(buffer).substr(0, 5)), HtmlRgb(0x11, 0x22, 0));
}

struct UrlCase {
  std::u16string relative;
  std::u16string base;
  std::u16string expected;
};

TEST(HtmlUrlTest, ResolvesAgainstTheBaseFolder) {
  const std::vector<UrlCase> cases = {
      {u"pic.gif", u"file://C:\\site\\index.html", u"file://C:\\site\\pic.gif"},
      {u"../pic.gif", u"file://C:\\site\\index.html", u"file://C:\\pic.gif"},
      {u"../../../pic.gif", u"file://C:\\site\\index.html", u"file://C:\\pic.gif"},
      {u"img/b.gif", u"file://C:\\pages\\a.html", u"file://C:\\pages\\img\\b.gif"},
      {u"/top.gif", u"file://C:\\site\\sub\\index.html", u"file://C:\\top.gif"},
      {u"http://other.example/x", u"file://C:\\site\\index.html", u"http://other.example/x"},
      {u"b.html", u"http://host.example/dir/a.html?q=1/2", u"http://host.example/dir/b.html"},
      {u"b.html", u"http://host.example", u"http://host.example/b.html"},
      {u"../b.html", u"http://h/d/e/a.html", u"http://h/d/b.html"},
      {u"../../../b.html", u"http://h/d/a.html", u"http://h/b.html"},
      {u"/b.html", u"http://host.example/d/e/a.html", u"http://host.example/b.html"},
      {u"a/x://y", u"http://h/", u"http://h/a/x://y"},  // "://" after the first "/" is not a scheme
  };
  for (const UrlCase& c : cases)
    EXPECT_EQ(ResolveUrl(c.relative, c.base), c.expected) << std::string(c.relative.begin(), c.relative.end());
}

TEST(HtmlUrlTest, ResultNeverExceedsItsLimit) {
  const std::u16string longName(5000, u'a');
  // An overlong result is cut to exactly kMaxUrlLength, whether it was joined to a base or was
  // already a full address, as on the next line.
  EXPECT_EQ(ResolveUrl(longName, u"http://h/").size(), kMaxUrlLength);
  EXPECT_EQ(ResolveUrl(u"http://" + longName, u"http://h/").size(), kMaxUrlLength);
}

TEST(HtmlUrlTest, RecoveredPagesFetchOnlyFilesOfTheDriveBeingRecovered) {
  const std::u16string base = u"recovered:///D:/site/recovered.html";
  const ResourceUrl local = ResolveResourceUrl(u"img/logo.gif", base, PageOrigin::RecoveredFile);
  EXPECT_TRUE(local.mayFetch);
  EXPECT_EQ(local.url, u"recovered:///D:/site/img/logo.gif");
  // A web address, a file on another drive and a network share are each refused. The address is
  // still returned as written, with a reason.
  for (std::u16string_view elsewhere : {u"http://tracker.example/pixel.gif", u"file:///C:/a.gif", u"\\\\server\\x"}) {
    const ResourceUrl left = ResolveResourceUrl(elsewhere, base, PageOrigin::RecoveredFile);
    EXPECT_FALSE(left.mayFetch) << std::string(elsewhere.begin(), elsewhere.end());
    EXPECT_EQ(left.url, elsewhere);
    EXPECT_NE(left.leftOut, LeftOutReason::kNone);
  }
  // The same kind of web address may be fetched when the page is being browsed, so the origin
  // decides and not the address alone.
  EXPECT_TRUE(ResolveResourceUrl(u"http://a.example/x.gif", base, PageOrigin::Browsing).mayFetch);
}

// Copies the table into plain vectors that can be compared whole. A row keeps its own length,
// which tells a name without a value (one entry) from one with an empty value (two).
std::vector<std::vector<std::u16string>> RowsOf(const CStringRowArray& table) {
  std::vector<std::vector<std::u16string>> rows;
  for (int r = 0; r < table.GetCount(); ++r) {
    rows.emplace_back();
    for (int i = 0; i < table.GetRow(r).GetCount(); ++i) rows.back().push_back(table.GetRow(r).Get(i));
  }
  return rows;
}

TEST(HtmlAttributesTest, SplitsNamesAndValues) {
  using Rows = std::vector<std::vector<std::u16string>>;
  struct AttributeCase {
    std::u16string tag;
    Rows expected;
  };
  // The first word is the tag's own name and gives no row. Reading ends at the first ">", even
  // inside quotes, and spaces around "=" are allowed. "checked" gives a row of one entry, while
  // "href=" gives two, the second empty.
  const std::vector<AttributeCase> cases = {
      {u"img src=\"a b.gif\" width=50% border = 0 alt='x'>",
       {{u"src", u"a b.gif"}, {u"width", u"50%"}, {u"border", u"0"}, {u"alt", u"x"}}},
      {u"input type=checkbox checked name=c>", {{u"type", u"checkbox"}, {u"checked"}, {u"name", u"c"}}},
      {u"a\r\n\thref=x.html>rest=ignored", {{u"href", u"x.html"}}},
      {u"a href=\"never closed", {{u"href", u"never closed"}}},   // unterminated: ends with the text
      {u"a href=\"cut>off\" b=c", {{u"href", u"cut"}}},             // read up to the first ">"
      {u"a href=", {{u"href", u""}}},
      {u"a = =x", {{u"x"}}},
      {u"br", {}},
  };
  for (const AttributeCase& c : cases) {
    // A new table for each case, so no rows are carried over from the one before.
    CStringRowArray table;
    ParseHtmlAttributes(c.tag, table);
    EXPECT_EQ(RowsOf(table), c.expected) << std::string(c.tag.begin(), c.tag.end());
  }
}

TEST(HtmlAttributesTest, LooksUpNamesIgnoringCaseAndReadsNumbers) {
  CStringRowArray table;
  ParseHtmlAttributes(u"td WIDTH=\"50%\" nowrap", table);
  // The pointer must not be null, because the next line builds a string from it.
  ASSERT_NE(FindHtmlAttribute(table, u"width"), nullptr);
  EXPECT_EQ(std::u16string(FindHtmlAttribute(table, u"width")), u"50%");
  // A name without a value gives an empty string, not null; null is kept for a name that is
  // absent, as "height" is below.
  EXPECT_EQ(std::u16string(FindHtmlAttribute(table, u"NoWrap")), u"");
  EXPECT_EQ(FindHtmlAttribute(table, u"height"), nullptr);

  // Reading stops at the first character that is no digit, so "50%" gives 50 and "-12px" gives
  // -12. Text without a number gives 0, which a caller cannot tell from a written 0.
  EXPECT_EQ(ReadHtmlInteger(u"50%"), 50);
  EXPECT_EQ(ReadHtmlInteger(u"+7"), 7);
  EXPECT_EQ(ReadHtmlInteger(u" -12px"), -12);
  EXPECT_EQ(ReadHtmlInteger(u"abc"), 0);
  // Values too large for an int stop at its limits instead of wrapping.
  EXPECT_EQ(ReadHtmlInteger(u"99999999999999999999"), 2147483647);
  // The smallest int is written as a subtraction because 2147483648 by itself does not fit an int.
  EXPECT_EQ(ReadHtmlInteger(u"-99999999999999999999"), -2147483647 - 1);
}

}  // namespace
}  // namespace preview
