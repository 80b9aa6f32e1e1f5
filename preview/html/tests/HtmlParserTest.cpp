/*
 * Runs short HTML and plain-text pages through ParseHtmlPage and checks the elements, links,
 * images and limits that come out. Parse hands the page to the parser with a fake text measurer
 * and a fake image registry, and returns the page together with that registry. Describe flattens
 * an element tree into one line, so whole layouts can be compared as strings. Where place, size or
 * colour matters, the tests read the fields of single elements instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HtmlParser.h"
#include "HtmlParserFakes.h"

namespace preview {
namespace {

// Code units from 0x80 up become "?", so the caf&eacute; snippet is expected as "caf?".
std::string Narrow(std::u16string_view text) {
  std::string narrow;
  for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

// One line per element list: text runs quoted with their style, "|" for a break, boxes
// with their content in brackets.
std::string Describe(const BrowserElementList& elements) {
  std::string out;
  for (const auto& element : elements) {
    if (!out.empty()) out += ' ';
    switch (element->kind) {
      case kElementText:
        out += '"' + Narrow(element->text) + '"';
        // Height 15 is left out as the usual one, so plain text stays short and <big> shows as
        // "y":h20.
        if (element->fontHeight != 15) out += ":h" + std::to_string(element->fontHeight);
        if (element->bold) out += "+b";
        if (element->italic) out += "+i";
        // Underline and strike-through are read from edge bits, not from flags of their own; a
        // link shows both +u and its number, as in "go"+u+L0.
        if (element->edges & kEdgeBottom) out += "+u";
        if (element->edges & kEdgeMiddle) out += "+s";
        if (element->link >= 0) out += "+L" + std::to_string(element->link);
        break;
      case kElementBreak:
        // Width is tested before clear, so a break that had both would be written as |hr.
        out += element->width != 0 ? "|hr" : element->clear ? "|clear" : "|";
        break;
      case kElementImage:
        out += "img" + std::to_string(element->image);
        if (element->width != 0 || element->height != 0)
          out += ":" + std::to_string(element->width) + "x" + std::to_string(element->height);
        break;
      case kElementBox:
        // The content is described by the same function, so nested lists and tables come out as
        // nested brackets. A floatSide of -1 means no float: align=left gives f0 and align=right
        // gives f1.
        out += "box(p" + std::to_string(element->padding) + ",f" + std::to_string(element->floatSide) + ")[" +
               Describe(element->children) + "]";
        break;
      default:
        out += "?";
    }
    // This follows the closing bracket of a box, so box(p4,f1)[img0]@1 tells the alignment of the
    // box; that of its content would stand inside the brackets.
    if (element->alignment != kAlignLeft) out += "@" + std::to_string(element->alignment);
  }
  return out;
}

// Keeps the registry beside the page, because an image element holds just a number and the address
// behind it is found in images.entries.
struct Parsed {
  ParsedHtmlPage page;
  FakeImageRegistry images;
};

// The extension of baseUrl decides how the text is read: the default ends in .html, and tests of
// plain text pass an address ending in .txt. The measurer and settings end with this call, so the
// returned page must not depend on them.
Parsed Parse(std::u16string_view html, std::u16string baseUrl = u"recovered:///C:/site/index.html") {
  Parsed parsed;
  FakeTextMeasurer measurer;
  HtmlPageSettings settings;
  settings.baseUrl = std::move(baseUrl);
  parsed.page = ParseHtmlPage(html, settings, measurer, parsed.images);
  return parsed;
}

TEST(HtmlParserTest, SnippetsBecomeElementLists) {
  struct SnippetCase {
    std::u16string html;
    std::string expected;
  };
  // Spaces are runs of their own, hence "a" " " "bold"+b. A list item becomes two boxes, one for
  // its marker and one for its content, and a nested <ol> changes from "1." to "a.". Lists, tables
  // and cells left open are closed at the end of the text. Links x.html and X.HTML share number 0,
  // since addresses are matched without regard to case. An image with a zero or unreadable size
  // yields no element.
  const std::vector<SnippetCase> cases = {
      {u"a <b>bold</b> c", R"("a" " " "bold"+b " " "c")"},
      {u"<B>x</B><big>y</big><I>z</i>", R"("x"+b "y":h20 "z"+i)"},
      {u"<u>u</u><strike>s</strike><sub>d</sub><sup>r</sup>", R"("u"+u "s"+s "d":h10 "r":h10)"},
      {u"x<p>y", R"("x" " " | " " | "y")"},
      {u"<p>y", R"(| "y")"},
      {u"<p>line</p><img src=a.gif>", R"(| "line" " " | " " | img0)"},
      {u"<p>a</p><p>b</p>", R"(| "a" " " | " " | | "b" " " | " " |)"},
      {u"<p><img src=a.gif></p>x", R"(| img0 | "x")"},
      {u"</p>x", R"("x")"},
      {u"<br><br clear=all>", R"(" " | " " |clear)"},
      {u"a<hr>", R"("a" " " |hr " " |)"},
      {u"<font size=3>a</font><font size=+1>b</font><font size=0>c</font>", R"("a":h20 "b":h16 "c")"},
      {u"<h1>T</h1>", R"(" ":h30+b | " ":h30+b | "T":h30+b " " |)"},
      {u"<center>c</center>", R"(|@2 "c"@2 " " |)"},
      {u"&lt;b&gt; caf&eacute; &#65;&amp;", R"("<b>" " " "caf?" " " "A&")"},
      {u"<span style=x>kept</span><script>x</script><!-- c -->!", R"("kept!")"},
      {u"<pre>a  b</pre> c", R"(| box(p0,f-1)["a" " " " " "b"] | "c")"},
      {u"<blockquote>q</blockquote>z", R"(| box(p15,f-1)["q"] | "z")"},
      {u"<img src=a.gif width=20 height=10 border=2>", "img0:20x10"},
      {u"<img src=a.gif width=0>", ""},
      {u"<img src=a.gif height=x>", ""},
      {u"<img src=a.gif align=left>", R"(| box(p4,f0)[img0] | |)"},
      {u"<img src=a.gif ALIGN=right>", R"(|@1 box(p4,f1)[img0]@1 | |)"},
      {u"<img src=\"a.gif", "img0"},
      {u"<a href=\"x.html\">go</a> <a href=\"X.HTML\">again</a> <a name=n>plain</a>",
       R"("go"+u+L0 " " "again"+u+L0 " " "plain")"},
      {u"<a href=\"never closed", ""},
      {u"a <", R"("a" " ")"},
      {u"<ul><li>one<li>two</ul>x",
       R"(| box(p2,f-1)[" " "l" " "] box(p2,f-1)["one"] | box(p2,f-1)[" " "l" " "] box(p2,f-1)["two"] | "x")"},
      {u"<ol><li>a<ol><li>b</ol></ol>",
       R"(| box(p2,f-1)[" " " " " " "1." " " " " " " " "] box(p2,f-1)["a" | box(p2,f-1)[" " " " " " "a." " " " " " " " "] box(p2,f-1)["b"] |] |)"},
      {u"<ul><li>never closed", R"(| box(p2,f-1)[" " "l" " "] box(p2,f-1)["never" " " "closed"] |)"},
      {u"<ol>no items</ol>", "|"},
      {u"<center><div align=right>r</div>c</center>", R"(|@2 |@1 "r"@1 |@2 "c"@2 " " |)"},
      {u"<center><div class=x>c</div></center>", R"(|@2 |@2 "c"@2 |@2 |)"},
      {u"<p align=center>one<p align=center>two", R"(|@2 |@2 "one"@2 | |@2 |@2 "two"@2 |)"},
      {u"<div align=left>same</div>", R"(| "same" " " |)"},
      {u"<table><tr><td>a</td><td colspan=2>b</td></tr><tr><th>h</table>z",
       R"(| box(p4,f-1)["a"] box(p4,f-1)["b"] | box(p4,f-1)["h":h19@2] | | "z")"},
      {u"<table align=right border=1><tr><td><table><td>in</table></table>",
       R"(|@1 box(p5,f1)[| box(p4,f-1)["in"] | |]@1 |@1 |)"},
      {u"<table><tr><td>never closed", R"(| box(p4,f-1)["never" " " "closed"] | |)"},
      {u"<table>loose text<tr></tr></table>", "| |"},
      {u"<ul><li><ul><li>x</ul></ul>",
       R"(| box(p2,f-1)[" " "l" " "] box(p2,f-1)[| box(p2,f-1)[" " "m" " "] box(p2,f-1)["x"] |] |)"},
  };
  // EXPECT lets the remaining snippets run after a mismatch, and the snippet is printed to tell
  // which one failed. A new Parse for each snippet makes link and image numbers start again at 0.
  for (const SnippetCase& c : cases) EXPECT_EQ(Describe(Parse(c.html).page.elements), c.expected) << Narrow(c.html);
}

TEST(HtmlParserTest, TableCellsCarryTheirPlaceSizeAndColours) {
  // Neither the cells nor the rows are closed here, so a new <td> or <tr> must end the one before
  // it.
  Parsed parsed = Parse(u"<table width=400 bgcolor=silver cellpadding=1 cellspacing=0 bordercolor=red>"
                        u"<tr bgcolor=yellow align=right><td width=50% colspan=0 valign=bottom>a<td width=30 rowspan=5000 nowrap>b c"
                        u"<tr><td bgcolor=#000080>d</td></table>");
  const BrowserElementList& e = parsed.page.elements;
  // Stops the test on a different layout, since the indexes below rely on it: 0 is the opening
  // break, 1 and 2 are the first row's cells, 3 is the row break and 4 is the cell of the second
  // row.
  ASSERT_EQ(Describe(e), R"(| box(p1,f-1)["a"@1] box(p1,f-1)["b"@1 " "@1 "c"@1] | box(p1,f-1)["d"@1] | |)");
  // The table's own colour is carried by the break that opens it.
  EXPECT_EQ(e[0]->backgroundColour, static_cast<std::int32_t>(HtmlRgb(0xC0, 0xC0, 0xC0)));
  // 50% of the table's 400 is 200.
  EXPECT_EQ(e[1]->cellWidth, 200);
  // colspan=0 is raised to 1, so a cell covers at least its own column.
  EXPECT_EQ(e[1]->columnSpan, 1);
  EXPECT_EQ(e[1]->verticalAlignment, 1);
  // A cell without a colour takes its row's yellow before the table's silver; the cell at index 4
  // shows that its own colour wins over the table's.
  EXPECT_EQ(e[1]->backgroundColour, static_cast<std::int32_t>(HtmlRgb(0xFF, 0xFF, 0)));
  EXPECT_EQ(e[1]->edgeColour, static_cast<std::int32_t>(HtmlRgb(0xFF, 0, 0)));
  EXPECT_EQ(e[1]->tableWidth, 400);
  EXPECT_EQ(e[2]->column, 1);
  // A rowspan of 5000 is cut to 1000, which bounds the work a damaged page can ask for.
  EXPECT_EQ(e[2]->rowSpan, 1000);
  EXPECT_EQ(e[2]->children[0]->preformatted, 0);  // a cell with a width wraps
  EXPECT_EQ(e[4]->row, 1);
  EXPECT_EQ(e[4]->column, 0);
  EXPECT_EQ(e[4]->backgroundColour, static_cast<std::int32_t>(HtmlRgb(0, 0, 0x80)));

  // A percentage width of the table is kept as a negative number, here -50, for layout to work
  // out. The cell's 50% then has no known width to be taken from and stays 0. The cell also stands
  // without a <tr>.
  Parsed percent = Parse(u"<table width=50%><td width=50%>x</table>");
  EXPECT_EQ(percent.page.elements[1]->tableWidth, -50);
  EXPECT_EQ(percent.page.elements[1]->cellWidth, 0);
}

TEST(HtmlParserTest, LinksAndImagesAreResolvedAgainstThePage) {
  Parsed parsed = Parse(u"<body background=bg.gif bgcolor=navy><a href=\"sub/x.html\">x</a>"
                        u"<img src=\"../pic.gif\"><img src=\"http://tracker.example/p.gif\">");
  EXPECT_EQ(parsed.page.links.GetRow(0).GetCount(), 1);
  EXPECT_EQ(std::u16string(parsed.page.links.GetRow(0).Get(0)), u"recovered:///C:/site/sub/x.html");
  EXPECT_EQ(parsed.page.backgroundColour, HtmlRgb(0, 0, 0x80));
  // The three entries are indexed below. The body background is registered first and so gets
  // number 0, ahead of the two <img> pictures.
  ASSERT_EQ(parsed.images.entries.size(), 3u);
  EXPECT_EQ(parsed.page.backgroundImage, 0);
  EXPECT_TRUE(parsed.images.entries[0].backgroundOnly);
  EXPECT_EQ(parsed.images.entries[1].url, u"recovered:///C:/pic.gif");
  EXPECT_TRUE(parsed.images.entries[1].mayFetch);
  EXPECT_EQ(parsed.images.entries[2].url, u"http://tracker.example/p.gif");
  EXPECT_FALSE(parsed.images.entries[2].mayFetch);  // a recovered page never reaches the network
  EXPECT_EQ(parsed.images.entries[2].leftOut, LeftOutReason::kWeb);
}

TEST(HtmlParserTest, PlainTextKeepsLinesAndTabsToFiveColumns) {
  Parsed parsed = Parse(u"a\tbcdefg\tc\r\nd", u"recovered:///C:/notes.txt");
  // Tabs here add four spaces at columns 1 and 11, reaching 5 and 15, the next multiples of five.
  // The \r\n pair makes a single break.
  EXPECT_EQ(Describe(parsed.page.elements), R"("a" "    " "bcdefg" "    " "c" " " | "d")");
  EXPECT_EQ(parsed.page.elements.front()->face, u"Courier New");
}

TEST(HtmlParserTest, TitleAndCountsAreReported) {
  Parsed parsed = Parse(u"<title> A &amp; B </title>x <b>y</b>");
  ASSERT_TRUE(parsed.page.title.has_value());
  // Entities are decoded and the spaces around the title are trimmed, while those inside it stay.
  EXPECT_EQ(*parsed.page.title, u"A & B");
  EXPECT_EQ(parsed.page.elementCount, 3);
  EXPECT_EQ(parsed.page.deepestNesting, 0);
}

TEST(HtmlParserTest, DamagedPagesStayBounded) {
  std::u16string deep;
  // 2000 tags are opened and none closed. Nesting must stay below the limit, yet the text inside
  // must survive; Describe and CountElements recurse too, so they rely on that bound.
  for (int i = 0; i < 1000; ++i) deep += u"<blockquote><pre>";
  deep += u"inside";
  Parsed nested = Parse(deep);
  EXPECT_LT(nested.page.deepestNesting, kMaxHtmlNesting);
  EXPECT_NE(Describe(nested.page.elements).find("inside"), std::string::npos);

  std::u16string headings;
  for (int i = 0; i < 100; ++i) headings += u"<h1>";
  // The size is the largest 32-bit int, so adding to it unchecked would overflow; the height is
  // held at 500.
  headings += u"<font size=2147483647>x";
  EXPECT_NE(Describe(Parse(headings).page.elements).find(R"("x":h500+b)"), std::string::npos);

  std::u16string tabs(20000, u'\t');
  // One element per tab shows that none of the 20000 was dropped or merged.
  EXPECT_EQ(Parse(tabs, u"recovered:///C:/t.txt").page.elements.size(), tabs.size());
}

// Every element of a page at any depth.
std::size_t CountElements(const BrowserElementList& elements) {
  // Counts this level, then adds what lies below: a box holding two runs gives 1 + 2 = 3.
  std::size_t count = elements.size();
  for (const auto& e : elements) count += CountElements(e->children);
  return count;
}

TEST(HtmlParserTest, AHugePageKeepsItsFirstPartWithinTheElementCap) {
  // A table of 300 x 300 cells would make 180,000 elements: the page keeps its first
  // rows, whole cells with their text, and says it was cut short.
  std::u16string table = u"<p>Before<table>";
  for (int row = 0; row < 300; ++row) {
    table += u"<tr>";
    // Cell texts run from "c0" to "c9", so the first letter is enough to recognise them below.
    for (int column = 0; column < 300; ++column) table += u"<td>c" + std::u16string(1, u'0' + column % 10);
  }
  table += u"</table>After";
  const Parsed huge = Parse(table);
  EXPECT_TRUE(huge.page.cutShort);
  // The parser may pass the cap by a few elements while it finishes what is open; up to eight are
  // accepted.
  EXPECT_LE(huge.page.elementCount, kMaxHtmlElements + 8);
  // elementCount covers nested elements as well, so it must match a walk through the whole tree.
  EXPECT_EQ(CountElements(huge.page.elements), static_cast<std::size_t>(huge.page.elementCount));
  std::size_t boxes = 0;
  bool before = false, after = false;
  for (const auto& e : huge.page.elements) {
    before = before || (e->kind == kElementText && e->text == u"Before");
    after = after || (e->kind == kElementText && e->text == u"After");
    if (e->kind != kElementBox) continue;
    ++boxes;
    ASSERT_EQ(e->children.size(), 1u);  // every cell kept has its text
    EXPECT_EQ(e->children[0]->text[0], u'c');
  }
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  // More than ten full rows of 300 cells must remain, so a page cut to almost nothing fails.
  EXPECT_GT(boxes, 300u * 10);

  EXPECT_FALSE(Parse(u"<table><tr><td>small</table>").page.cutShort);
}

}  // namespace
}  // namespace preview
