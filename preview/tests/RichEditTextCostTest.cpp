#include <gtest/gtest.h>

#include <string>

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

TEST(RichEditTextCost, ThePrefixIsTheWholeLinesThatFitWithEveryKindOfBreak) {
  const RichEditTextCost cost = Unwrapped();
  const uint64_t one = cost.ParagraphBytes(u"ab");
  const std::u16string text = u"ab\r\ncd\nef\rgh";
  struct Case {
    uint64_t limit;
    size_t characters, lines;
  } cases[] = {
      {0, 0, 0}, {one - 1, 0, 0}, {one, 4, 1}, {2 * one, 7, 2}, {3 * one + one / 2, 10, 3}, {4 * one, 12, 4},
      {100 * one, 12, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const TextPrefix prefix = TextPrefixWithin(text, cost, c.limit);
    EXPECT_EQ(prefix.characters, c.characters);
    EXPECT_EQ(prefix.lines, c.lines);
    EXPECT_EQ(prefix.totalLines, 4u);
    EXPECT_EQ(prefix.bytes, c.lines * one);
  }
  // A break at the end starts no line; an empty text has none.
  EXPECT_EQ(TextPrefixWithin(u"ab\r\n\r\n", cost, 100 * one).totalLines, 2u);
  EXPECT_EQ(TextPrefixWithin(u"", cost, 0).totalLines, 0u);
}

TEST(RichEditTextCost, ALongLineThatDoesNotFitEndsThePrefixEvenWhenShorterLinesFollow) {
  const RichEditTextCost cost = Wrapped(100);
  const std::u16string text = u"short\r\n" + std::u16string(1000, u'x') + u"\r\nshort\r\n";
  const TextPrefix prefix = TextPrefixWithin(text, cost, 3 * cost.ParagraphBytes(u"short"));
  EXPECT_EQ(prefix.lines, 1u);
  EXPECT_EQ(prefix.characters, 7u);
  EXPECT_EQ(prefix.totalLines, 3u);
}

}  // namespace
}  // namespace preview
