#pragma once
// An RTF document cut into pieces that a rich edit takes one after another, so that
// a large document is shown from its first part at once while the window answers.
// A rich edit lays out a paragraph whole at every change to it, in a time that
// grows faster than the paragraph's length, and given a document of megabytes in
// one stream it answers nothing until it has laid out all of it; a single line of
// 5 MB took gigabytes and minutes.
//
// The first piece is the document's beginning. Each later piece is a document of
// its own, to be inserted at the end of what came before: it carries the document's
// header as the first piece gave it (the font, colour and style tables before the
// first text or picture; a table of more than 64 KB is left out of every piece,
// the first too) and, for every
// group open where it starts, the formatting in force there. Pieces end only after
// a paragraph mark outside destinations (pictures, fields) and outside table rows
// (a row is never cut), and a paragraph longer than the bound is broken with a
// paragraph mark where the text allows it (never inside a character's code, nor
// between a Unicode character and its fallback).
//
// What a rich edit cannot take is mended on the way, so that no document stops it:
// groups nested deeper than kDeepestGivenGroup lose their braces (their text stays,
// a destination among them is left out), and a table row of more cells than its
// boundaries plus one is given the boundaries it lacks, the last one repeated.
//
// And what makes a rich edit take seconds or gigabytes is bounded on the way (Wine's
// took 19 s for three rows of 10,000 cells, 23 s for cells nested 40,000 deep, and
// drew a character of \fs32767 from a glyph of hundreds of megabytes): a row holds
// at most kMostCellsPerRow cells (the text of those past them joins the last one),
// tables nest at most kDeepestTable deep (the cells of deeper ones are shown as
// paragraphs of the deepest given cell),
// and sizes of characters and distances are held within what a page can show.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace preview {

// Groups a piece opens at most, one within another: Wine's rich edit reads past its
// own stack at the 33rd, and a piece opens every group in force at its start again.
constexpr size_t kDeepestGivenGroup = 24;
// Cells of one table row: the most a word processor makes (Word's 63).
constexpr size_t kMostCellsPerRow = 63;
// Tables one in a cell of another.
constexpr size_t kDeepestTable = 8;
// The largest character given, in half points (\fs): 144 points.
constexpr long kLargestFontHalfPoints = 288;

struct RtfPieceLimits {
  // Visible characters of one paragraph, as the text view breaks long lines.
  size_t longestParagraph = 1024;
  // A piece ends at the first paragraph mark past any of these.
  size_t pieceCharacters = 65536;
  size_t pieceParagraphs = 1024;
  size_t pieceBytes = 256 * 1024;
  // The largest characters given, in half points (\fs): a viewer that shows every
  // piece in a font of its own gives no larger ones, so that the rich edit never
  // lays a piece out at a size it does not show.
  long largestFontHalfPoints = kLargestFontHalfPoints;
  // A piece ends at the first paragraph mark past this many runs of formatting too:
  // a rich edit lays out a run of a word several times slower than the word alone.
  size_t pieceRuns = SIZE_MAX;
  // The font of a viewer that shows every piece in a font of its own, given in the
  // pieces in place of the document's, so that the rich edit lays each piece out
  // once, as it is shown: every font of the font table named `givenFace` (its
  // character set kept, which tells how its text's codes read), every size
  // `givenFontHalfPoints`, and nothing bold, slanted, underlined or struck through.
  // None (0): the document's fonts, their sizes held within the largest.
  std::string_view givenFace;
  long givenFontHalfPoints = 0;
};

// Whether the bytes are an RTF document at all ("{\rtf", blanks before it allowed);
// a rich edit reads anything else as plain text.
bool IsRtfDocument(std::string_view bytes);

class RtfPieces {
 public:
  // The document must outlive the pieces.
  explicit RtfPieces(std::string_view rtf, RtfPieceLimits limits = {});

  // Asked for each picture group before it goes into a piece: the group given in
  // its place (RtfPictureRewrite.h), or nothing to leave the picture out. With a
  // handler an embedded object's data ({\\*\\objdata}) is left out too: the object
  // is shown by its result's picture. Without one every picture goes in as it is.
  using PictureHandler = std::function<std::optional<std::string>(std::string_view group)>;
  void SetPictureHandler(PictureHandler handler) { pictureHandler_ = std::move(handler); }
  // The next piece, a whole RTF document; false once the document is used up.
  bool Next(std::string& piece);
  bool Done() const { return position_ >= rtf_.size(); }
  // The document's bytes taken into pieces so far.
  size_t Position() const { return position_; }
  // Visible characters in the pieces so far (every paragraph mark counted as one),
  // and the runs of them that a change of formatting may start: a rich edit holds
  // a record for each run besides its characters.
  uint64_t Characters() const { return characters_; }
  uint64_t Runs() const { return runs_; }
  // The paragraph marks among the characters.
  uint64_t ParagraphMarks() const { return paragraphMarks_; }
  // Pictures left out of the pieces so far.
  uint64_t PicturesLeftOut() const { return picturesLeftOut_; }
  // Whether cells or table levels were given otherwise than the document has them.
  bool Simplified() const { return simplified_; }

 private:
  // A group given to the rich edit and open at the current position: whether it is
  // a destination (text that is not shown, or shown whole: pictures, fields), and
  // the formatting words given in it so far, the most recent last, one per word.
  struct Group {
    bool destination = false;
    bool startsWithToken = true;  // nothing read in it yet
    bool awaitingName = false;    // after "\*": the next word names the destination
    bool nestedTableProperties = false;
    bool alternative = false;  // \nonshppict: what readers of older RTF show instead
    bool fontTable = false;
    std::vector<std::string> formatting;
  };
  // A table level of the piece being made (the outer table first): the cells of
  // the row read so far and the boundaries its definition gave.
  struct TableLevel {
    size_t cells = 0;
    size_t boundaries = 0;
    std::string lastBoundary;
  };
  static constexpr size_t kTableLevels = 16;

  // The token at `position_`, its bytes copied into `out`; false when the piece
  // ends before it.
  bool ReadToken(std::string& out);
  void OpenGroup(std::string& out);
  void CloseGroup(std::string& out);
  // A group too deep to give: its braces are left out, and the whole group when it
  // is a destination.
  void FlattenGroup();
  bool OpensDestination(size_t at) const;
  // Whether the group opening here is a destination that shows nothing (a font
  // table, the document's information): what a header may leave out.
  bool OpensHeaderTable(size_t at) const;
  size_t GroupEnd(size_t at) const;
  void ControlWord(std::string_view word, bool hasParameter, std::string_view token);
  // How a table word is given: as it is, not at all, or as a TAB (the end of a cell
  // past the most a row holds, whose text joins the cell before).
  enum class Given { AsItIs, Not, AsTab, AsParagraph };
  // Follows the rows and boundaries of tables; before a row's end, gives the row
  // the boundaries it lacks.
  Given TableWord(std::string_view word, std::string_view token, std::string& out);
  // The word as given: its parameter held within the bounds of its kind, or the
  // given font's in place of the document's; empty when it is not given.
  std::string_view Bounded(std::string_view word, std::string_view token, std::string& storage);
  // Whether a character of the font table's text is a font's name, given as the
  // given font's face (in place of the name's first character, the others not).
  bool InFontName(char c, std::string& out);
  TableLevel& Table(bool nested);
  void VisibleCharacter(bool breakAfter);
  // Puts a paragraph mark into the piece before the next character when the
  // paragraph is too long; true when it did.
  bool BreakLongParagraph(std::string& out);
  bool InDestination() const;
  // Whether the handler took the picture group opening here (it is then passed
  // over, and what the handler gave, if anything, is given in its place).
  bool HandlesPicture(std::string& out);
  // Whether the piece ends here, `out` being the piece so far.
  bool AtPieceEnd(const std::string& out) const;
  void StartPiece(std::string& out) const;
  void EndPiece(std::string& out) const;
  void Remember(Group& group, std::string_view word, std::string_view token);

  std::string_view rtf_;
  RtfPieceLimits limits_;
  size_t position_ = 0;
  // The header every later piece starts with: what the first piece gave before
  // the first content (text, a paragraph mark, a picture).
  std::string header_;
  size_t headerGivenEnd_ = 0;  // of the first piece
  bool headerFound_ = false;
  bool doubleByteCodePage_ = false;
  bool shiftJis_ = false;

  std::vector<Group> groups_;  // the groups given, outermost first
  size_t depth_ = 0;           // all open groups, also those too deep to give
  size_t unicodeSkip_ = 1;     // \ucN: fallback characters after \uN
  size_t skipPending_ = 0;     // fallback characters still to come
  bool midCharacter_ = false;  // after the first byte of a double-byte character
  bool lastWasNaturalBreak_ = false;
  // Tables as the rich edit reads the piece being made: each piece starts anew.
  std::vector<TableLevel> tables_ = std::vector<TableLevel>(kTableLevels);
  size_t tableLevel_ = 1;  // \itap: 1 the outer table, 2 a table in its cell, ...
  // The level the document gives, also past the deepest given: there a cell's end
  // is given as a paragraph's, and its row's definition and end are left out.
  size_t documentTableLevel_ = 1;
  bool BeyondDeepestTable() const { return documentTableLevel_ > kDeepestTable; }
  // Whether the group opening here is the destination "{\\*\\name".
  bool OpensStarredGroup(std::string_view name) const;
  bool inTableRow_ = false;

  // Of the piece being made.
  size_t pieceCharacters_ = 0, pieceParagraphs_ = 0, pieceStart_ = 0;
  uint64_t pieceRunsStart_ = 0;  // runs_ where the piece began
  size_t pieceOutStart_ = 0;  // where its own bytes begin, after the header given again
  size_t paragraphCharacters_ = 0;
  bool atParagraphEnd_ = false;
  bool firstPiece_ = true;
  uint64_t characters_ = 0;
  uint64_t paragraphMarks_ = 0;
  uint64_t runs_ = 0;
  bool formattingChanged_ = true;  // since the last visible character
  bool faceGiven_ = false;         // for the font whose name is being read
  PictureHandler pictureHandler_;
  uint64_t picturesLeftOut_ = 0;
  bool simplified_ = false;
};

}  // namespace preview
