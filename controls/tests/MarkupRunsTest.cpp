// Line breaking, tabs, alignment, rules, images and links of plain runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FakeMarkupCanvas.h"
#include "MarkupDrawer.h"

namespace markup {
namespace {

using testing::FakeMarkupCanvas;

// The default sheet's body is 10pt: 13 pixels high, ascent 10, descent 3.
constexpr int kLine = 13;

// Outcome of one layout and paint. The texts are copied out of the canvas, so they outlive the
// drawer and canvas that Layout creates and destroys.
struct Laid {
  Size size;
  std::vector<testing::DrawnText> texts;
};

// Runs both passes on a fresh drawer. The maximum width has to be set before PrepareOutput, which
// breaks the lines. A drawWidth of 0 draws at the measured width, which includes the pixel
// PrepareOutput adds, so 60 pixels of text are drawn in 61.
Laid Layout(const std::u16string& markup, int maximumWidth = 0, int drawWidth = 0) {
  CMarkupDrawer drawer;
  drawer.SetMaximumWidth(maximumWidth);
  FakeMarkupCanvas canvas;
  Laid laid;
  laid.size = drawer.PrepareOutput(canvas, markup);
  drawer.DrawPreparedOutput(canvas, Rect{0, 0, drawWidth ? drawWidth : laid.size.cx, laid.size.cy});
  laid.texts = canvas.texts;
  return laid;
}

struct PlacementCase {
  const char16_t* markup;
  const char16_t* piece;
  int x, y;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// Looks a piece up by its whole text, so a case works only if its piece is drawn on its own, not
// joined to its neighbours. The fatal assertion keeps the end iterator from being dereferenced.
TEST_P(PlacementTest, PutsThePieceWhereExpected) {
  const PlacementCase& c = GetParam();
  Laid laid = Layout(c.markup);
  auto found = std::find_if(laid.texts.begin(), laid.texts.end(), [&](auto& t) { return t.text == c.piece; });
  ASSERT_NE(found, laid.texts.end());
  EXPECT_EQ(found->x, c.x);
  EXPECT_EQ(found->y, c.y);
}

// Letters are 10 pixels wide and tab stops 32 apart: "abc" ends at 30, so the next stop is 32. Of
// two breaks in a row the second adds an empty line, which puts b at 2 * 13 = 26.
INSTANTIATE_TEST_SUITE_P(
    TabsAndBreaks, PlacementTest,
    ::testing::Values(PlacementCase{u"a<t>b", u"b", 32, 0},          // a tab at 10 moves to 32
                      PlacementCase{u"a<t=2>b", u"b", 64, 0},        // twice: 32, then 64
                      PlacementCase{u"abc\tb", u"b", 32, 0},         // a tab character in newline mode
                      PlacementCase{u"<t>b", u"b", 32, 0},           // at 0 a tab moves a whole stop
                      PlacementCase{u"a<br=2>b", u"b", 0, 2 * kLine},
                      PlacementCase{u"a<br><br>b", u"b", 0, 2 * kLine},
                      PlacementCase{u"a</br>b", u"b", 0, kLine},     // the closing form breaks too
                      PlacementCase{u"a\r\nb", u"b", 0, kLine}));

// Four letters of 10 pixels and the extra pixel give 41, and one line gives 13 + 1 = 14. Were the
// b tag read as a break, the height would grow and the width shrink.
TEST(RunLayoutTest, BoldLetterStaysOnOneLineAndNestedBoldCaps) {
  CMarkupDrawer drawer;
  FakeMarkupCanvas canvas;
  Size size = drawer.PrepareOutput(canvas, u"a<b>b<b>c</b></b>d");
  EXPECT_EQ(size, (Size{4 * 10 + 1, kLine + 1}));
  std::vector<int> weights;
  for (const MarkupFont& font : canvas.fonts) weights.push_back(font.weight);
  EXPECT_NE(std::find(weights.begin(), weights.end(), 800), weights.end());
  EXPECT_NE(std::find(weights.begin(), weights.end(), 900), weights.end());
  // With both elements closed before the d, the canvas is left with the normal weight selected, so
  // bold does not leak out of the pass.
  EXPECT_EQ(canvas.font.weight, 400);
}

// A break opens a line that counts once something follows it. One letter and a final break stay 13
// + 1 high, while the empty line between two breaks is counted: 3 * 13 + 1 = 40.
TEST(RunLayoutTest, BreakAtTheEndAddsNoLine) {
  EXPECT_EQ(Layout(u"a<br>").size.cy, kLine + 1);
  EXPECT_EQ(Layout(u"a<br><br>b").size.cy, 3 * kLine + 1);
}

// The stray closing b matches no open element and must not close the i instead. The b therefore
// stays italic, and the c after the real closing tag does not.
TEST(RunLayoutTest, MismatchedClosingTagLeavesTheElementOpen) {
  Laid laid = Layout(u"<i>a</b>b</i>c");
  ASSERT_EQ(laid.texts.size(), 3u);
  EXPECT_TRUE(laid.texts[1].font.italic);
  EXPECT_FALSE(laid.texts[2].font.italic);
}

TEST(RunLayoutTest, WrapsAtBreakCharactersWithinTheMaximumWidth) {
  // Nine letters take 90 of the 95 pixels. The blank after them would reach 100, so the line ends
  // there and the blank is not drawn.
  Laid laid = Layout(u"aaaa bbbb cccc", 95);
  ASSERT_EQ(laid.texts.size(), 2u);
  EXPECT_EQ(laid.texts[0].text, u"aaaa bbbb");
  EXPECT_EQ(laid.texts[1].text, u"cccc");
  EXPECT_EQ(laid.texts[1].y, kLine);
  // A word longer than the width is cut where it stops fitting.
  Laid cut = Layout(u"abcdefghij", 45);
  // Four letters fill 40 of the 45 pixels and a fifth would need 50, which gives "abcd", "efgh"
  // and "ij".
  ASSERT_EQ(cut.texts.size(), 3u);
  EXPECT_EQ(cut.texts[0].text, u"abcd");
}

// A line ends at a blank, which is dropped, or after another break character,
// which stays on it: either way the line fits the width.
TEST(RunLayoutTest, EveryWrappedLineFitsItsWidth) {
  struct Case {
    const char16_t* text;
    int width;
  };
  // The first case is the tight one: "aaaa" fits in 45 pixels but "aaaa-" needs 50, so the hyphen
  // cannot simply be left hanging on the first line.
  for (const Case& c : {Case{u"aaaa-bbbb", 45}, Case{u"aaaa, bbbb", 45}, Case{u"C:\\Saved\\Dir3.Docs-Document_0001.txt", 95},
                        Case{u"joined (their numbers agree):", 75}, Case{u"a b c d e f g h", 30}}) {
    // The same width limits the wrapping and the drawing, so the right edges checked below are
    // measured against the width the lines were broken for.
    const Laid laid = Layout(c.text, c.width, c.width);
    std::u16string shown;
    for (const testing::DrawnText& piece : laid.texts) {
      EXPECT_LE(piece.x + static_cast<int>(piece.text.size()) * FakeMarkupCanvas::kCharWidth, c.width)
          << std::string(piece.text.begin(), piece.text.end()) << " of " << c.width;
      shown += piece.text;
    }
    std::u16string given = c.text;
    // Blanks are removed from both strings because those at a line end are not drawn. What remains
    // must match exactly, so a lost, doubled or misplaced letter fails.
    given.erase(std::remove(given.begin(), given.end(), u' '), given.end());
    shown.erase(std::remove(shown.begin(), shown.end(), u' '), shown.end());
    EXPECT_EQ(shown, given) << "every letter is drawn once, in order";
  }
}

TEST(RunLayoutTest, AlignmentAndCapitalize) {
  Laid centered = Layout(u"<center>ab</center><br>abcdef");
  // The longer line sets the width to 60 + 1. The 20 pixel run is centred in it at (61 - 20) / 2 =
  // 20, rounded down.
  EXPECT_EQ(centered.texts[0].x, 20);
  Laid right = Layout(u"<right>ab</right><br>abcdef");
  EXPECT_EQ(right.texts[0].x, 41 - 0);  // the run is 60 wide, drawn in 61
  CMarkupDrawer drawer;
  std::u16string sheet = u".cap {text-transform: capitalize}";
  drawer.SetStyleSheet(&sheet);
  FakeMarkupCanvas canvas;
  Size size = drawer.PrepareOutput(canvas, u"<span class=cap>two words<b>more</b></span>");
  drawer.DrawPreparedOutput(canvas, Rect{0, 0, size.cx, size.cy});
  EXPECT_EQ(canvas.texts[0].text, u"Two Words");
  EXPECT_EQ(canvas.texts[1].text, u"More");  // a chunk after a tag starts a word
}

TEST(RunLayoutTest, JustifiedWrappedLinesSpreadTheirBlanks) {
  CMarkupDrawer drawer;
  drawer.SetMaximumWidth(100);
  FakeMarkupCanvas canvas;
  Size size = drawer.PrepareOutput(canvas, u"<justify>aa bb cc dd ee ff gg</justify>");
  // Draws in the full 100 pixels and not in the measured width, since the spare space to share out
  // comes from the drawing rectangle.
  drawer.DrawPreparedOutput(canvas, Rect{0, 0, 100, size.cy});
  ASSERT_GE(canvas.texts.size(), 2u);
  // "aa bb cc" is 80 wide: the 20 extra pixels go into its two blanks.
  EXPECT_EQ(canvas.texts[0].text, u"aa bb cc");
  EXPECT_EQ(drawer.LineRecords()[0].wrapped, 1);
  EXPECT_EQ(drawer.LineRecords()[0].blanks, 2);
}

TEST(RunLayoutTest, PercentRulesCountAgainstTheWidestLine) {
  // A rule without a width makes the result one pixel wider than the widest line, beside the pixel
  // PrepareOutput adds. The 50% rule below fits within the 40 pixels and adds nothing.
  EXPECT_EQ(Layout(u"abcd<br><hr>").size.cx, 40 + 1 + 1);
  EXPECT_EQ(Layout(u"abcd<br><hr width=50%>").size.cx, 40 + 1);
  CMarkupDrawer drawer;
  FakeMarkupCanvas canvas;
  drawer.PrepareOutput(canvas, u"abcd<br><hr width=50% size=3 color=red>");
  drawer.DrawPreparedOutput(canvas, Rect{0, 0, 200, 100});
  ASSERT_EQ(canvas.lines.size(), 1u);
  // The percentage is taken again from the drawing rectangle: half of 200, not half of the
  // measured 40.
  EXPECT_EQ(canvas.lines[0].x2 - canvas.lines[0].x1, 100);
  EXPECT_EQ(canvas.lines[0].width, 3);
  EXPECT_EQ(canvas.lines[0].color, 0x0000FFu);
}

TEST(RunLayoutTest, ImagesTakeTheirSpaceAndStripsCountFrames) {
  Laid bitmap = Layout(u"<bmp handle=0x10 width=200%>x");
  EXPECT_EQ(bitmap.texts[0].x, 32);
  CMarkupDrawer drawer;
  FakeMarkupCanvas canvas;
  Size size = drawer.PrepareOutput(canvas, u"<ilst handle=0x160 index=9><ilst handle=0x160 index=10><icon handle=5 width=200%>");
  drawer.DrawPreparedOutput(canvas, Rect{0, 0, size.cx, size.cy});
  ASSERT_EQ(canvas.images.size(), 2u);  // index 10 of a 10-frame strip shows nothing
  EXPECT_EQ(canvas.images[0].width, 16);
  // The percentage scales the width alone; the height stays at 32.
  EXPECT_EQ(canvas.iconRequests.back(), (Size{64, 32}));  // twice the system icon width
}

// Records the drawer's callbacks in order, so a test can check which ones came and also that none
// came twice.
class RecordingSink : public MarkupLinkSink {
 public:
  void OnHotLinkChanged(int number) override { hover.push_back(number); }
  void OnLinkMessage(const std::u16string& target) override { messages.push_back(target); }
  void OpenUrl(const std::u16string& target) override { urls.push_back(target); }
  bool ShowLinkCursor() override { return true; }
  std::vector<int> hover;
  std::vector<std::u16string> messages, urls;
};

TEST(LinkTest, HotAreasAreRecordedOncePerPaintAndHitOnTheirEdges) {
  CMarkupDrawer drawer;
  RecordingSink sink;
  drawer.SetLinkSink(&sink);
  FakeMarkupCanvas canvas;
  Size size = drawer.PrepareOutput(canvas, u"<a href=\"http://x\">ab</a> <a msg=stop>cd</a>");
  // Hot areas are recorded while drawing, so each paint has to replace those of the paint before.
  for (int paint = 0; paint < 3; ++paint) drawer.DrawPreparedOutput(canvas, Rect{0, 0, size.cx, size.cy});
  ASSERT_EQ(drawer.HotAreas().size(), 2u);  // repeated paints do not pile up areas
  const MarkupHotArea& first = drawer.HotAreas()[0];
  EXPECT_EQ(first.kind, 1);
  EXPECT_EQ(first.linkNumber, 0);
  // The right and bottom edges belong to the area, unlike the usual half-open rectangle.
  EXPECT_EQ(drawer.HitTest(Point{first.right, first.bottom}), 0);
  EXPECT_EQ(drawer.HotAreas()[1].kind, 2);

  EXPECT_TRUE(drawer.OnMouseOver(Point{1, 1}));
  EXPECT_TRUE(drawer.OnMouseOver(Point{2, 2}));
  EXPECT_TRUE(drawer.OnMouseOver(Point{drawer.HotAreas()[1].left + 1, 1}));
  EXPECT_FALSE(drawer.OnMouseOver(Point{500, 500}));
  EXPECT_FALSE(drawer.OnMouseOver(Point{501, 500}));
  // The sink hears of changes, not of moves. Five moves give three calls: 0 on entering the first
  // link, 1 on the second and -2 on leaving. The second move inside a link and the second one
  // outside are silent.
  EXPECT_EQ(sink.hover, (std::vector<int>{0, 1, -2}));

  // The last move was outside both links, so a click must find its link from its own point and not
  // from the hover state. An href goes to OpenUrl, a msg to OnLinkMessage.
  drawer.OnClick(Point{1, 1});
  drawer.OnClick(Point{drawer.HotAreas()[1].left + 1, 1});
  EXPECT_EQ(sink.urls, (std::vector<std::u16string>{u"http://x"}));
  EXPECT_EQ(sink.messages, (std::vector<std::u16string>{u"stop"}));
}

TEST(ClampTest, HostileCountsAndSizesStayBounded) {
  // The count is clamped to kMaxRepeat breaks, which separate one line more than that.
  EXPECT_EQ(Layout(u"a<br=99999999>b").size.cy, (limits::kMaxRepeat + 1) * kLine + 1);
  Laid huge = Layout(u"<font size=99999999>x</font>");
  EXPECT_LE(huge.size.cy, limits::kMaxFontSize + 1);
  Laid deep = Layout(std::u16string(5000, u'<') + u"b>" + u"x");
  EXPECT_GT(deep.size.cx, 0);
  std::u16string bold;
  for (int i = 0; i < 2000; ++i) bold += u"<b>";
  // Two thousand elements left open at the end of the text still let the letter through, drawn
  // once.
  EXPECT_EQ(Layout(bold + u"x").texts.size(), 1u);
}

TEST(RunLayoutTest, AVeryLongWordIsCutLineByLineWithoutRemeasuringTheRest) {
  // 200,000 letters in 100-pixel lines: 20,000 lines of ten letters. Laying
  // it out measures each line's letters a bounded number of times.
  const std::u16string word(200000, u'w');
  CMarkupDrawer drawer;
  drawer.SetMaximumWidth(100);
  FakeMarkupCanvas canvas;
  const Size size = drawer.PrepareOutput(canvas, word);
  EXPECT_LE(size.cx, 101);
  EXPECT_EQ(size.cy, 20000 * kLine + 1);  // PrepareOutput adds a pixel
  // The bound is 200 * 200,000 = 40 million characters. Measuring the whole rest for each of
  // 20,000 lines would take about 2 billion. The check stands before the drawing pass, so it
  // counts the layout alone.
  EXPECT_LT(canvas.measuredCharacters, 200LL * static_cast<long long>(word.size()));
  drawer.DrawPreparedOutput(canvas, Rect{0, 0, 100, size.cy});
  ASSERT_EQ(canvas.texts.size(), 20000u);
  EXPECT_EQ(canvas.texts.back().text, u"wwwwwwwwww");
}

TEST(RunLayoutTest, ManyWordsWrapWithWorkInProportionToTheText) {
  std::u16string words;
  for (int i = 0; i < 20000; ++i) words += u"word ";
  CMarkupDrawer drawer;
  drawer.SetMaximumWidth(200);
  FakeMarkupCanvas canvas;
  drawer.PrepareOutput(canvas, words);
  // Four words fit in 200 pixels, so there are about 5,000 lines. Measuring the remaining text at
  // each would take some 250 million characters, well over the bound of 20 million.
  EXPECT_LT(canvas.measuredCharacters, 200LL * static_cast<long long>(words.size()));
}

}  // namespace
}  // namespace markup
