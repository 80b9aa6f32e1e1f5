#pragma once
// What a rich edit holds for a plain text, as a model: the text view takes a piece's
// estimate at the rate the control was measured to hold for the pieces before it
// (MeasuredCost), so the model need only weigh one text against another. Fitted to
// Wine's rich edit (working set, text in pieces of 1,024 lines, lines of 72
// characters): some 2.6 KB for each paragraph, whatever its length (a text of
// lines of 10 digits held 250 bytes a character); some 30 bytes for each character
// and each row its paragraph is wrapped into (a paragraph of 1,000 letters in 11
// rows held 330 KB, in 6 rows 180 KB, unwrapped 33 KB); and some 900 bytes for each
// run the paragraph is split into, where letters, digits and punctuation meet,
// where a row ends and at every TAB, which is laid out to the next tab stop as a
// run of its own (a line of words held 4.7 KB, one numbered and ending with a full
// stop 9.4 KB, one of "abc, def. " 27 KB, 1,024 TABs 860 KB).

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
  // the table, any other as wide as the widest; a TAB reaches the next stop of
  // every `tabStop` pixels (a rich edit's default is half an inch).
  int wrapWidth = 0;
  std::array<uint16_t, 256> latinWidths{};
  uint16_t otherWidth = 0;
  uint16_t tabStop = 48;

  // The width of a paragraph of these characters (without its break) on one row, in pixels.
  uint64_t Width(std::u16string_view paragraph) const;
  // The runs of script a paragraph is split into: letters, digits, punctuation, and
  // each block of 4,096 other characters, spaces belonging to the run before them;
  // each TAB a run of its own.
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

// The next piece of a text for the rich edit: from `from`, the most whole lines
// (lines end with LF, CR LF or CR; the last may have no break) within `maxLines`
// and `maxCharacters` whose modelled cost stays within `limit` bytes; a line longer
// than `maxCharacters` comes alone.
struct TextPiece {
  size_t end = 0;         // after the piece's last line break
  size_t lines = 0;
  uint64_t modelled = 0;  // what the model puts its lines at
};
TextPiece NextTextPiece(std::u16string_view text, size_t from, const RichEditTextCost& cost, size_t maxLines,
                        size_t maxCharacters, uint64_t limit);

// The lines of a text (a break at its end starts none).
size_t CountLines(std::u16string_view text);

}  // namespace preview
