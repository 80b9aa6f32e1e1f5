/*
 * Feeds texts to BreakLongLines and compares the result with the breaks expected in it. A table of
 * short texts pins where each added break falls, with a visible mark in place of a line ending. A
 * long generated text then checks, at four bounds, that taking the marks out gives the input back
 * and that no run between breaks exceeds the bound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DisplayLines.h"

namespace preview {
namespace {

struct BreakCase {
  const char* name;
  std::u16string text;
  size_t longest;
  std::u16string shown;  // the added breaks as "|"
};

TEST(BreakLongLines, BreaksOnlyLinesLongerThanTheBoundNearTheBoundAtANaturalBreak) {
  const BreakCase cases[] = {
      {"empty", u"", 8, u""},
      {"short lines and every break kept", u"ab\r\ncd\ref\n\r\n\ngh", 8, u"ab\r\ncd\ref\n\r\n\ngh"},
      {"a line of exactly the bound", u"abcdefgh\r\nabcdefgh", 8, u"abcdefgh\r\nabcdefgh"},
      {"after a space", u"abcdef gh ij", 8, u"abcdef |gh ij"},
      {"after a comma", u"abcdef,ghij", 8, u"abcdef,|ghij"},
      {"after a semicolon", u"abcdefg;hij", 8, u"abcdefg;|hij"},
      {"after a closing bracket", u"<ab><cd><e>", 8, u"<ab><cd>|<e>"},
      {"the last natural break within the bound", u"ab cdef gh", 8, u"ab cdef |gh"},
      {"no natural break: at the bound", u"abcdefghijklmnopqrst", 8, u"abcdefgh|ijklmnop|qrst"},
      {"a natural break far from the bound is not taken", u"a bcdefghij", 8, u"a bcdefg|hij"},
      {"each long line of several", u"abcdefghij\r\nklmnopqrst\r\n", 8, u"abcdefgh|ij\r\nklmnopqr|st\r\n"},
      {"a surrogate pair is not split", u"abcdefg\U0001F600hij", 8, u"abcdefg|\U0001F600hij"},
      {"a space right after the bound stays on the next line", u"abcdefgh ijk", 8, u"abcdefgh| ijk"},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BreakLongLines(c.text, c.longest, u"|"), c.shown);
  }
  // Without a third argument the added break is a carriage return and a line feed.
  EXPECT_EQ(BreakLongLines(u"abcdefghij", 8), u"abcdefgh\r\nij");
}

// A long text of lines of every length, some with no natural break at all: every
// character is shown in order, and no display line is longer than the bound.
TEST(BreakLongLines, KeepsEveryCharacterInOrderAndNoLineLongerThanTheBound) {
  std::u16string text;
  unsigned seed = 1;
  for (int line = 0; line < 300; ++line) {
    // Unsigned arithmetic wraps, so the fixed seed yields the same text on each run and a failure
    // can be repeated.
    seed = seed * 1103515245u + 12345u;
    const size_t length = (seed >> 8) % 3000;
    const bool blob = line % 3 == 0;
    for (size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      const unsigned pick = (seed >> 16) % 40;
      text += blob ? static_cast<char16_t>(u'A' + pick % 26)
                   : pick == 0 ? u' ' : pick == 1 ? u',' : pick == 2 ? u'>' : static_cast<char16_t>(u'a' + pick % 26);
    }
    text += line % 5 == 0 ? u"\n" : u"\r\n";
  }
  for (const size_t longest : {2u, 7u, 256u, 1000u}) {
    SCOPED_TRACE(longest);
    const std::u16string shown = BreakLongLines(text, longest, u"|");
    std::u16string without = shown;
    // The text holds no "|" of its own, so removing the marks must restore it exactly.
    without.erase(std::remove(without.begin(), without.end(), u'|'), without.end());
    EXPECT_EQ(without, text);
    size_t run = 0, longestShown = 0;
    for (const char16_t c : shown) {
      // The input's own line endings end a run just as an added mark does.
      run = c == u'|' || c == u'\r' || c == u'\n' ? 0 : run + 1;
      longestShown = std::max(longestShown, run);
    }
    EXPECT_LE(longestShown, longest);
  }
}

}  // namespace
}  // namespace preview
