#pragma once
// What a rich edit holds for a plain text, so that the text view charges it to the
// preview's budget before the text goes in and, past the budget, shows the lines
// that fit. Measured under Wine's rich edit (working set, text in pieces of 1,024
// lines, lines of 72 characters): some 2.6 KB for each paragraph, whatever its
// length (a text of lines of 10 digits held 250 bytes a character); some 30 bytes
// for each character and each row its paragraph is wrapped into (a paragraph of
// 1,000 letters in 11 rows held 330 KB, in 6 rows 180 KB, unwrapped 33 KB); and
// some 900 bytes for each run the paragraph is split into, where letters, digits
// and punctuation meet and where a row ends (a line of words held 4.7 KB, one
// numbered and ending with a full stop 9.4 KB, one of "abc, def. " 27 KB).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace preview {

struct RichEditTextCost {
  static constexpr uint64_t kBytesPerParagraph = 2800;
  static constexpr uint64_t kBytesPerCharacterRow = 32;
  static constexpr uint64_t kBytesPerRun = 1000;
  // Besides the rich edit, the view holds the lines waiting to go in, and the
  // length, width and runs of each paragraph shown.
  static constexpr uint64_t kViewBytesPerCharacter = 2;
  static constexpr uint64_t kViewBytesPerParagraph = 12;

  // The width the rich edit wraps its paragraphs to, in pixels (0: not wrapped),
  // and the width of each character of the font it shows them in: Latin-1 from
  // the table, any other as wide as the widest.
  int wrapWidth = 0;
  std::array<uint16_t, 256> latinWidths{};
  uint16_t otherWidth = 0;

  // The width of a paragraph of these characters (without its break) on one row, in pixels.
  uint64_t Width(std::u16string_view paragraph) const;
  // The runs of script a paragraph is split into: letters, digits, punctuation, and
  // each block of 4,096 other characters, spaces belonging to the run before them.
  static uint64_t ScriptRuns(std::u16string_view paragraph);
  // The rows a paragraph of that width is wrapped into at `wrap` pixels (0: not wrapped).
  static uint64_t Rows(uint64_t width, int wrap);
  // What the rich edit and the view hold for a paragraph of `characters` in `rows` and `runs`.
  static uint64_t ParagraphBytes(uint64_t characters, uint64_t rows, uint64_t runs);

  uint64_t Rows(std::u16string_view paragraph) const { return Rows(Width(paragraph), wrapWidth); }
  uint64_t ParagraphBytes(std::u16string_view paragraph) const {
    return ParagraphBytes(paragraph.size(), Rows(paragraph), ScriptRuns(paragraph));
  }
};

struct TextPrefix {
  size_t characters = 0;   // of the text, through the last line break shown
  size_t lines = 0;        // shown
  size_t totalLines = 0;   // of the whole text
  uint64_t bytes = 0;      // what they cost
};

// The most whole lines from the beginning of `text` (lines end with LF, CR LF or
// CR; the last may have no break) whose cost stays within `limit` bytes.
TextPrefix TextPrefixWithin(std::u16string_view text, const RichEditTextCost& cost, uint64_t limit);

}  // namespace preview
