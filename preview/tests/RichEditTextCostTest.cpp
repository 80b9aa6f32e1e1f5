#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "DisplayLines.h"
#include "MeasuredCost.h"
#include "PreparedText.h"
#include "RichEditTextCost.h"

namespace preview {
namespace {

RichEditTextCost Unwrapped() { return {}; }

// Every character 10 pixels wide, wrapped to `width`.
RichEditTextCost Wrapped(int width) {
  RichEditTextCost cost;
  cost.wrapWidth = width;
  cost.latinWidths.fill(10);
  cost.otherWidth = 20;
  return cost;
}

TEST(RichEditTextCost, AParagraphCostsItsOwnShareEachCharacterOnceForEachRowAndEachFurtherRun) {
  const std::u16string line(100, u'a');  // 1,000 pixels
  EXPECT_EQ(Unwrapped().Rows(line), 1u);
  EXPECT_EQ(Wrapped(2000).Rows(line), 1u);
  EXPECT_EQ(Wrapped(500).Rows(line), 3u);  // two rows filled, and the slack of words carried over
  EXPECT_EQ(Wrapped(100).Rows(line), 11u);
  EXPECT_EQ(Wrapped(500).Rows(std::u16string(50, u'\x4E00')), 3u);  // beyond Latin-1: the widest
  EXPECT_EQ(Wrapped(500).Rows(u""), 1u);
  const uint64_t paragraph = RichEditTextCost::kBytesPerParagraph + RichEditTextCost::kViewBytesPerParagraph;
  EXPECT_EQ(Unwrapped().ParagraphBytes(line), paragraph + 102 * 2 + 100 * 32);
  EXPECT_EQ(Wrapped(100).ParagraphBytes(line), paragraph + 102 * 2 + 100 * 32 * 11 + 10 * 1000);
  // Runs of script: spaces join the run before them.
  const struct {
    std::u16string text;
    uint64_t runs;
  } runs[] = {
      {u"", 1}, {u"   ", 1}, {u"words and words", 1}, {u"0123456789", 1}, {u"Line 0000001 of a text, one.", 6},
      {u"abc, def. ", 4}, {u"d\u00E9j\u00E0 vu", 1}, {u"caf\u00E9 \u4E00\u4E8C", 2}, {u"\u0416\u4E00", 2},
  };
  for (const auto& r : runs) EXPECT_EQ(RichEditTextCost::ScriptRuns(r.text), r.runs);
  EXPECT_EQ(Unwrapped().ParagraphBytes(u"Line 1."), paragraph + 9 * 2 + 7 * 32 + 2 * 1000);
  // Ten short lines cost more than one line of their characters.
  EXPECT_GT(10 * Unwrapped().ParagraphBytes(std::u16string(10, u'a')), Unwrapped().ParagraphBytes(line));
}

TEST(RichEditTextCost, APieceIsTheWholeLinesThatFitWithEveryKindOfBreak) {
  const RichEditTextCost cost = Unwrapped();
  const uint64_t one = cost.ParagraphBytes(u"ab");
  const std::u16string text = u"ab\r\ncd\nef\rgh";
  struct Case {
    uint64_t limit;
    size_t end, lines;
  } cases[] = {
      {0, 0, 0}, {one - 1, 0, 0}, {one, 4, 1}, {2 * one, 7, 2}, {3 * one + one / 2, 10, 3}, {4 * one, 12, 4},
      {100 * one, 12, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const TextPiece piece = NextTextPiece(text, 0, cost, SIZE_MAX, SIZE_MAX, c.limit);
    EXPECT_EQ(piece.end, c.end);
    EXPECT_EQ(piece.lines, c.lines);
    EXPECT_EQ(piece.modelled, c.lines * one);
  }
  // From within the text, and bounded by lines and by characters.
  EXPECT_EQ(NextTextPiece(text, 4, cost, SIZE_MAX, SIZE_MAX, 100 * one).lines, 3u);
  EXPECT_EQ(NextTextPiece(text, 0, cost, 2, SIZE_MAX, 100 * one).end, 7u);
  EXPECT_EQ(NextTextPiece(text, 0, cost, SIZE_MAX, 6, 100 * one).end, 4u);
  // A line longer than the bound of characters comes alone.
  EXPECT_EQ(NextTextPiece(u"abcdefgh\r\nab", 0, cost, SIZE_MAX, 4, UINT64_MAX).end, 10u);
  EXPECT_EQ(CountLines(text), 4u);
  // A break at the end starts no line; an empty text has none.
  EXPECT_EQ(CountLines(u"ab\r\n\r\n"), 2u);
  EXPECT_EQ(CountLines(u""), 0u);
}

TEST(RichEditTextCost, ALongLineThatDoesNotFitEndsThePieceEvenWhenShorterLinesFollow) {
  const RichEditTextCost cost = Wrapped(100);
  const std::u16string text = u"short\r\n" + std::u16string(1000, u'x') + u"\r\nshort\r\n";
  const TextPiece piece = NextTextPiece(text, 0, cost, SIZE_MAX, SIZE_MAX, 3 * cost.ParagraphBytes(u"short"));
  EXPECT_EQ(piece.lines, 1u);
  EXPECT_EQ(piece.end, 7u);
}

// A TAB is laid out to the next tab stop, as a run of its own: a line of TABs is as
// wide as its stops and costs a run for each.
TEST(RichEditTextCost, ATabReachesTheNextTabStopAsARunOfItsOwn) {
  const RichEditTextCost cost = Wrapped(480);
  EXPECT_EQ(cost.Width(u"\t"), 48u);
  EXPECT_EQ(cost.Width(u"ab\t"), 48u);
  EXPECT_EQ(cost.Width(u"ab\tc"), 58u);
  EXPECT_EQ(cost.Width(std::u16string(100, u'\t')), 4800u);
  EXPECT_EQ(RichEditTextCost::ScriptRuns(std::u16string(100, u'\t')), 100u);
  EXPECT_EQ(RichEditTextCost::ScriptRuns(u"a\tb"), 3u);
  EXPECT_GT(cost.ParagraphBytes(std::u16string(1024, u'\t')), 1024 * RichEditTextCost::kBytesPerRun);
}

// Measured: a model's estimate is taken at the rate the pieces before were measured
// at, never below a quarter of itself.
TEST(MeasuredCost, TheModelIsTakenAtTheRateMeasuredNeverBelowAQuarter) {
  MeasuredCost cost;
  EXPECT_EQ(cost.Expected(1000), 1000u);
  EXPECT_EQ(cost.MostModelled(1000), 1000u);
  cost.Record(1000, 500);
  EXPECT_EQ(cost.Expected(1000), 500u);
  EXPECT_EQ(cost.MostModelled(500), 1000u);
  cost.Record(1000, 2500);  // 3,000 measured of 2,000 modelled
  EXPECT_EQ(cost.Expected(1000), 1500u);
  MeasuredCost reused;
  reused.Record(1000, 0);
  EXPECT_EQ(reused.Expected(1000), 250u);
  EXPECT_EQ(reused.MostModelled(250), 1000u);
  // Never wraps round.
  EXPECT_EQ(cost.Expected(UINT64_MAX), UINT64_MAX);
  EXPECT_EQ(reused.MostModelled(UINT64_MAX), UINT64_MAX);
}

// Made ready off the window's thread: the text broken for display and the model of
// the whole, as it is and broken shorter; a gate that ends the work (the viewer
// left, the deadline passed) leaves it marked stopped.
TEST(PreparedText, TheTextIsBrokenAndModelledWholeAsItIsAndShorter) {
  const RichEditTextCost cost = Wrapped(500);
  const std::u16string text = u"A short line\r\n" + std::u16string(3000, u'x') + u"\r\nLast";
  WorkGate open;
  const PreparedText prepared = PrepareText(text, cost, 1024, 256, open);
  EXPECT_FALSE(prepared.stopped);
  EXPECT_EQ(prepared.shown, BreakLongLines(text, 1024));
  EXPECT_EQ(prepared.modelled, NextTextPiece(prepared.shown, 0, cost, SIZE_MAX, SIZE_MAX, UINT64_MAX).modelled);
  EXPECT_EQ(prepared.modelledShorter,
            NextTextPiece(BreakLongLines(text, 256), 0, cost, SIZE_MAX, SIZE_MAX, UINT64_MAX).modelled);
  EXPECT_NE(prepared.modelledShorter, prepared.modelled);
  WorkGate stopped;
  stopped.Stop();
  EXPECT_TRUE(PrepareText(text, cost, 1024, 256, stopped).stopped);
  WorkGate late(std::chrono::milliseconds(0));
  EXPECT_TRUE(PrepareText(text, cost, 1024, 256, late).stopped);
}

}  // namespace
}  // namespace preview
