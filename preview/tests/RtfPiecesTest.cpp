#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "RtfPieces.h"
#include "RtfProof.h"

namespace preview {
namespace {

std::vector<std::string> Pieces(const std::string& rtf, RtfPieceLimits limits = {}) {
  RtfPieces pieces(rtf, limits);
  std::vector<std::string> all;
  std::string piece;
  while (pieces.Next(piece)) all.push_back(piece);
  return all;
}

// What a reader of RTF shows of a document, as far as these tests write them: the
// text outside the header's tables, with "|" for each paragraph mark, and the
// formatting words in force at each character left out.
std::string ShownText(const std::string& rtf) {
  std::string shown;
  int depth = 0, hiddenFrom = 0;
  size_t skip = 0;
  for (size_t at = 0; at < rtf.size();) {
    const char c = rtf[at];
    if (c == '{') {
      ++depth, ++at;
      const std::string next = rtf.substr(at, 9);
      if (hiddenFrom == 0 && (next.rfind("\\fonttbl", 0) == 0 || next.rfind("\\colortbl", 0) == 0 ||
                              next.rfind("\\*", 0) == 0 || next.rfind("\\pict", 0) == 0))
        hiddenFrom = depth;
      continue;
    }
    if (c == '}') {
      if (depth == hiddenFrom) hiddenFrom = 0;
      --depth, ++at;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++at;
      continue;
    }
    if (c == '\\') {
      size_t end = at + 1;
      while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
      const std::string word = rtf.substr(at + 1, end - at - 1);
      if (word.empty()) {  // a symbol
        const char symbol = rtf[at + 1];
        const size_t length = symbol == '\'' ? 4 : 2;
        if (hiddenFrom == 0 && symbol != '*') {
          if (skip > 0) --skip;
          else shown += rtf.substr(at, length);
        }
        at += length;
        continue;
      }
      while (end < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[end])) || rtf[end] == '-')) ++end;
      const std::string token = rtf.substr(at, end - at);
      if (end < rtf.size() && rtf[end] == ' ') ++end;
      at = end;
      if (hiddenFrom != 0) continue;
      if (word == "par") shown += '|';
      if (word == "u") {
        shown += token;
        skip = 1;
      }
      continue;
    }
    if (hiddenFrom == 0 && depth > 0) {
      if (skip > 0) --skip;
      else shown += c;
    }
    ++at;
  }
  return shown;
}

size_t LongestParagraph(const std::string& shown) {
  size_t longest = 0, run = 0;
  for (char c : shown) run = c == '|' ? 0 : run + 1, longest = std::max(longest, run);
  return longest;
}

bool BracesBalance(const std::string& rtf) {
  int depth = 0;
  for (size_t at = 0; at < rtf.size(); ++at) {
    if (rtf[at] == '\\') ++at;  // an escaped brace, or the first letter of a word
    else if (rtf[at] == '{') ++depth;
    else if (rtf[at] == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

size_t DeepestGroup(const std::string& rtf) {
  size_t depth = 0, deepest = 0;
  for (size_t at = 0; at < rtf.size(); ++at) {
    if (rtf[at] == '\\') ++at;
    else if (rtf[at] == '{') deepest = std::max(deepest, ++depth);
    else if (rtf[at] == '}' && depth > 0) --depth;
  }
  return deepest;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

constexpr const char* kHeader = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}{\\colortbl;\\red255\\green0\\blue0;}";

std::string Words(size_t count) {
  static const char* words[] = {"alpha", "beta", "gamma", "delta"};
  std::string text;
  for (size_t i = 0; i < count; ++i) text += std::string(words[i % 4]) + " ";
  return text;
}

TEST(RtfPieces, AnOrdinaryDocumentIsOnePieceAsItIs) {
  const std::string rtf =
      std::string(kHeader) + "\\f0\\fs20 Dear reader,\\par {\\b bold} and \\cf1 red\\cf0  text\\par The end.}";
  const auto pieces = Pieces(rtf);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], rtf);
  EXPECT_TRUE(IsRtfDocument(rtf));
  EXPECT_TRUE(IsRtfDocument("\r\n {\\rtf1 x}"));
  EXPECT_FALSE(IsRtfDocument("plain text named .rtf"));
}

// One line of megabytes: pieces of whole documents, each with the header, every
// character in order, and no paragraph longer than the bound.
TEST(RtfPieces, ALongLineIsBrokenIntoParagraphsAndCutIntoDocuments) {
  const std::string text = Words(20000);  // 110,000 characters in one paragraph
  const std::string rtf = std::string(kHeader) + "\\f1\\fs24 " + text + "}";
  const RtfPieceLimits limits{256, 16384, 256, 64 * 1024};
  RtfPieces cutter(rtf, limits);
  std::vector<std::string> pieces;
  std::string piece;
  while (cutter.Next(piece)) pieces.push_back(piece);
  ASSERT_GE(pieces.size(), 6u);
  std::string shown;
  for (const std::string& p : pieces) {
    SCOPED_TRACE(p.substr(0, 120));
    EXPECT_TRUE(BracesBalance(p));
    EXPECT_EQ(p.rfind(kHeader, 0), 0u) << "every piece carries the header";
    EXPECT_LE(p.size(), limits.pieceBytes + 1024);
    shown += ShownText(p);
  }
  // The later pieces give the font and size in force where they start.
  EXPECT_NE(pieces[1].find("\\f1 \\fs24 "), std::string::npos);
  EXPECT_LE(LongestParagraph(shown), 256u);
  std::string without = shown;
  without.erase(std::remove(without.begin(), without.end(), '|'), without.end());
  EXPECT_EQ(without, text);
  // Broken after a blank where one is near the bound.
  EXPECT_EQ(shown.find("| "), std::string::npos);
  EXPECT_EQ(cutter.Characters(), shown.size());
  EXPECT_LE(cutter.Runs(), 2u);
}

// A line of a word a run is cut where its runs reach the bound, as well as its
// characters: each piece holds about as many runs as the bound, and the text is whole.
TEST(RtfPieces, ALineOfRunsIsCutByItsRuns) {
  std::string body;
  for (int i = 0; i < 4000; ++i) body += i % 2 == 0 ? "{\\b bold} " : "{\\i slanted} ";
  const std::string rtf = std::string(kHeader) + body + "}";
  RtfPieceLimits limits{256, 16384, 256, 64 * 1024};
  limits.pieceRuns = 500;
  RtfPieces cutter(rtf, limits);
  std::vector<std::string> pieces;
  std::vector<uint64_t> runs;
  std::string piece;
  while (cutter.Next(piece)) {
    pieces.push_back(piece);
    runs.push_back(cutter.Runs());
  }
  // Some 8,000 runs (a group and the blank after it), cut every 500 or a paragraph more.
  ASSERT_GE(pieces.size(), 14u);
  std::string shown;
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_TRUE(BracesBalance(pieces[i]));
    EXPECT_LE(runs[i] - (i > 0 ? runs[i - 1] : 0), 500u + 256u) << "piece " << i;
    shown += ShownText(pieces[i]);
  }
  shown.erase(std::remove(shown.begin(), shown.end(), '|'), shown.end());
  std::string words;
  for (int i = 0; i < 4000; ++i) words += i % 2 == 0 ? "bold " : "slanted ";
  EXPECT_EQ(shown, words);
}

// A line of formatted words: a cut inside a group opens the group again, with its
// formatting, in the next piece; the runs are counted.
// A font table of megabytes reaches no piece, the first neither: the rich edit
// would read it on the window's thread for each. The text after it is given whole.
TEST(RtfPieces, AHeaderTableOfMegabytesIsLeftOutOfEveryPiece) {
  std::string fonts;
  for (int i = 0; fonts.size() < 2 * 1024 * 1024; ++i)
    fonts += "{\\f" + std::to_string(i) + " Font " + std::to_string(i) + ";}";
  const std::string text = Words(100000);
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl" + fonts + "}{\\colortbl;\\red255\\green0\\blue0;}\\f7 " + text + "}";
  const std::vector<std::string> pieces = Pieces(rtf);
  ASSERT_GT(pieces.size(), 1u);
  std::string shown;
  for (const std::string& piece : pieces) {
    EXPECT_EQ(piece.find("Font 1;"), std::string::npos) << "a piece carries the font table";
    EXPECT_LT(piece.size(), 512u * 1024) << "a piece carries the font table";
    shown += ShownText(piece);
  }
  EXPECT_NE(pieces.front().find("\\colortbl"), std::string::npos) << "a small table is kept";
  size_t gammas = 0;
  for (size_t at = shown.find("gamma"); at != std::string::npos; at = shown.find("gamma", at + 1)) ++gammas;
  EXPECT_EQ(gammas, 25000u) << "the text is given whole";
}

TEST(RtfPieces, GroupsOpenAtACutAreOpenedAgainWithTheirFormatting) {
  std::string body;
  for (int i = 0; i < 3000; ++i) body += i % 2 == 0 ? "{\\b bold} " : "plain ";
  const std::string rtf = std::string(kHeader) + "{\\i\\fs18 " + body + "}}";
  const auto pieces = Pieces(rtf, RtfPieceLimits{64, 1024, 64, 64 * 1024});
  ASSERT_GE(pieces.size(), 10u);
  std::string shown;
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_TRUE(BracesBalance(pieces[i])) << i;
    if (i > 0) {
      EXPECT_NE(pieces[i].find("{\\i \\fs18 ", std::string(kHeader).size()), std::string::npos) << i;
    }
    shown += ShownText(pieces[i]);
  }
  shown.erase(std::remove(shown.begin(), shown.end(), '|'), shown.end());
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += i % 2 == 0 ? "bold " : "plain ";
  EXPECT_EQ(shown, expected);
  RtfPieces counted(rtf);
  std::string piece;
  while (counted.Next(piece)) {
  }
  EXPECT_GE(counted.Runs(), 3000u);
}

// Never cut or broken where a reader would take the break for something else:
// inside the header's tables or a picture, between a Unicode character and its
// fallback, between the two codes of a double-byte character.
TEST(RtfPieces, BreaksFallOnlyBetweenWholeCharactersOutsideDestinations) {
  std::string unicode;
  for (int i = 0; i < 2000; ++i) unicode += "\\u8364?";
  std::string doubleByte;
  for (int i = 0; i < 2000; ++i) doubleByte += "\\'82\\'a0";  // a Shift-JIS character each
  std::string picture = "{\\pict\\pngblip ";
  for (int i = 0; i < 4000; ++i) picture += "89504e47";
  picture += "}";
  const RtfPieceLimits limits{100, 500, 8, 4096};

  for (const auto& [what, rtf] : std::vector<std::pair<std::string, std::string>>{
           {"unicode", std::string(kHeader) + "\\uc1 " + unicode + "}"},
           {"double-byte", "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0 MS Mincho;}}" + doubleByte + "}"},
           {"picture", std::string(kHeader) + "Before " + picture + " after}"}}) {
    SCOPED_TRACE(what);
    std::string all;
    for (const std::string& piece : Pieces(rtf, limits)) {
      EXPECT_TRUE(BracesBalance(piece));
      all += piece;
    }
    EXPECT_EQ(all.find("\\u8364\\par"), std::string::npos);
    EXPECT_EQ(all.find("\\'82\\par"), std::string::npos);
    // The picture's data is whole, in one piece.
    if (what == "picture") {
      EXPECT_NE(all.find(picture), std::string::npos);
    } else {
      EXPECT_NE(all.find("\\par"), std::string::npos);
    }
  }
}

// Text held forty groups deep: given with no more groups than a rich edit takes, its
// text whole and still cut into pieces; a picture among the deep groups is left out.
TEST(RtfPieces, GroupsTooDeepToGiveLoseTheirBracesAndDeepDestinationsAreLeftOut) {
  const std::string deep(40, '{'), shut(40, '}');
  const std::string text = Words(4000);
  const std::string rtf = std::string(kHeader) + deep + "\\b " + text + "{\\*\\shppict{\\pict 89504e47}}" +
                          "{\\pict\\bin4 {}}}} after" + shut + "}";
  const auto pieces = Pieces(rtf, RtfPieceLimits{256, 4096, 64, 16 * 1024});
  ASSERT_GE(pieces.size(), 4u);
  std::string shown;
  for (const std::string& piece : pieces) {
    SCOPED_TRACE(piece.substr(0, 120));
    EXPECT_TRUE(BracesBalance(piece));
    EXPECT_LE(DeepestGroup(piece), kDeepestGivenGroup + 1);  // the header's tables one deeper
    shown += ShownText(piece);
    EXPECT_EQ(piece.find("pict"), std::string::npos);
  }
  // The bold given deep down is given again where each piece starts.
  EXPECT_NE(pieces[2].find("\\b "), std::string::npos);
  shown.erase(std::remove(shown.begin(), shown.end(), '|'), shown.end());
  EXPECT_EQ(shown, text + " after");
}

// A table row is never cut; a row of more cells than its boundaries plus one, also
// in a table nested in a cell (whose boundaries follow its cells), is given the
// boundaries it lacks before it ends, the last one repeated.
TEST(RtfPieces, RowsAreNeverCutAndRowsOfMoreCellsThanBoundariesGetTheRest) {
  std::string rows;
  for (int i = 0; i < 200; ++i) rows += "\\trowd\\cellx1000\\cellx2000\\intbl a\\par b\\cell c\\cell \\row\n";
  const std::string tables = std::string(kHeader) + rows + "\\pard end\\par}";
  const auto pieces = Pieces(tables, RtfPieceLimits{256, 64, 4, 4096});
  ASSERT_GE(pieces.size(), 10u);
  size_t cells = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(BracesBalance(pieces[i]));
    if (i + 1 < pieces.size()) {
      const std::string end = pieces[i].substr(0, pieces[i].find_last_not_of("}\n ") + 1);
      EXPECT_EQ(end.substr(end.size() - 4), "\\row") << end;
    }
    cells += Count(pieces[i], "\\cell ");
    EXPECT_EQ(Count(pieces[i], "\\cellx"), 2 * Count(pieces[i], "\\trowd"));
  }
  EXPECT_EQ(cells, 400u);

  const std::string overfull = std::string(kHeader) +
                               "\\trowd\\cellx3000\\intbl a\\cell b\\cell c\\cell d\\cell \\row "
                               "\\intbl\\itap2 e\\nestcell f\\nestcell g\\nestcell {\\*\\nesttableprops\\trowd\\cellx1000"
                               "\\nestrow}{\\nonesttables\\par}\\cell \\row "
                               "\\trowd\\intbl h\\cell i\\cell j\\cell \\row}";
  const auto mended = Pieces(overfull);
  ASSERT_EQ(mended.size(), 1u);
  EXPECT_NE(mended[0].find("d\\cell \\cellx3000 \\cellx3000 \\row"), std::string::npos) << mended[0];
  EXPECT_NE(mended[0].find("\\cellx1000\\cellx1000 \\nestrow"), std::string::npos) << mended[0];
  // A row with no boundaries at all is read with boundaries of its own.
  EXPECT_NE(mended[0].find("j\\cell \\row"), std::string::npos) << mended[0];
}

// What makes a rich edit take seconds or gigabytes is bounded: a row of 10,000
// boundaries and cells keeps its first 63 (the text of the rest joins the last
// cell, TABs between), a table nested 40,000 deep is given 8 deep (the deeper cells
// as paragraphs), and characters
// of \fs32767 are given at 144 points; said as simplified, except the sizes.
TEST(RtfPieces, RowsOfThousandsOfCellsDeepTablesAndHugeCharactersAreBounded) {
  std::string boundaries, cells;
  for (int i = 1; i <= 10000; ++i) {
    boundaries += "\\cellx" + std::to_string(i * 10);
    cells += "c" + std::to_string(i) + "\\cell ";
  }
  const std::string wide = std::string(kHeader) + ("\\trowd" + boundaries + "\\intbl " + cells + "\\row\n") +
                           "\\pard after\\par}";
  RtfPieces widePieces(wide);
  std::string all, piece;
  while (widePieces.Next(piece)) all += piece;
  EXPECT_TRUE(widePieces.Simplified());
  EXPECT_EQ(Count(all, "\\cellx"), 63u);
  EXPECT_EQ(Count(all, "\\cell "), 63u);
  EXPECT_NE(all.find("c63\\cell c64\\tab c65\\tab "), std::string::npos);
  EXPECT_NE(all.find("c10000\\tab \\row"), std::string::npos);

  const std::string deep = std::string(kHeader) + "\\pard\\intbl\\itap40000 x\\nestcell{\\*\\nesttableprops\\trowd"
                           "\\cellx1000\\itap40000\\nestrow}\\pard\\intbl\\itap3 y\\nestcell}";
  RtfPieces deepPieces(deep);
  ASSERT_TRUE(deepPieces.Next(piece));
  EXPECT_TRUE(deepPieces.Simplified());
  EXPECT_EQ(piece.find("40000"), std::string::npos) << piece;
  // The cells of the deeper table are paragraphs of the deepest given cell, and its
  // row is left out.
  EXPECT_NE(piece.find("\\itap8 x\\par "), std::string::npos) << piece;
  EXPECT_EQ(piece.find("nestrow"), std::string::npos) << piece;
  EXPECT_NE(piece.find("\\itap3 y\\nestcell"), std::string::npos) << piece;

  const std::string huge = std::string(kHeader) + "{\\fs32767 AAAAA}{\\fs-5\\up99999 B}\\sa999999 {\\fs24 C}\\par}";
  RtfPieces hugePieces(huge);
  ASSERT_TRUE(hugePieces.Next(piece));
  EXPECT_FALSE(hugePieces.Simplified());
  EXPECT_NE(piece.find("{\\fs288 AAAAA}{\\fs1\\up288 B}\\sa31680 {\\fs24 C}"), std::string::npos) << piece;

  // A viewer that shows the pieces in a font of its own is given no larger characters
  // than that font's: the rich edit lays out nothing at a size it does not show.
  RtfPieceLimits ownFont;
  ownFont.largestFontHalfPoints = 24;
  RtfPieces ownFontPieces(huge, ownFont);
  ASSERT_TRUE(ownFontPieces.Next(piece));
  EXPECT_NE(piece.find("{\\fs24 AAAAA}{\\fs1\\up288 B}\\sa31680 {\\fs24 C}"), std::string::npos) << piece;
  ownFont.largestFontHalfPoints = 0;  // nonsense: the least size, as for \fs0
  RtfPieces leastPieces(huge, ownFont);
  ASSERT_TRUE(leastPieces.Next(piece));
  EXPECT_NE(piece.find("{\\fs1 AAAAA}"), std::string::npos) << piece;
}

// The proof made on a worker: the document's pieces, charged to the budget; a gate
// that ends the work (the viewer left, the deadline passed) or a budget spent ends
// it with what was made, said as cut short.
TEST(RtfProof, ThePiecesAreMadeWithinTheBudgetUntilTheGateOrTheBudgetEndsThem) {
  const std::string rtf = std::string(kHeader) + "\\f1\\fs24 " + Words(20000) + "}";
  const RtfPieceLimits limits{256, 4096, 64, 16384};
  auto budget = std::make_shared<PreviewBudget>();
  WorkGate open(std::chrono::hours(1));
  const RtfProof whole = ProveRtf(rtf, limits, budget, open);
  EXPECT_FALSE(whole.cutShort);
  std::vector<std::string> made;
  for (const RtfProvenPiece& piece : whole.pieces) made.push_back(piece.bytes);
  EXPECT_EQ(made, Pieces(rtf, limits));
  EXPECT_GT(budget->Used(), rtf.size());

  WorkGate late(std::chrono::milliseconds(0));
  const RtfProof past = ProveRtf(rtf, limits, std::make_shared<PreviewBudget>(), late);
  EXPECT_TRUE(past.cutShort);
  EXPECT_TRUE(past.pieces.empty());
  EXPECT_EQ(late.Ended(), WorkEnd::kDeadline);
  WorkGate stopped;
  stopped.Stop();
  EXPECT_TRUE(ProveRtf(rtf, limits, std::make_shared<PreviewBudget>(), stopped).cutShort);

  // On a clock of the test's own that each reading moves on by a second, the
  // deadline three seconds after the gate's start falls at the look before the
  // third piece: the two pieces made are kept.
  auto now = std::chrono::steady_clock::time_point{};
  WorkGate third(std::chrono::seconds(3), [&now] { return now += std::chrono::seconds(1); });
  const RtfProof cut = ProveRtf(rtf, limits, std::make_shared<PreviewBudget>(), third);
  EXPECT_TRUE(cut.cutShort);
  ASSERT_EQ(cut.pieces.size(), 2u);
  EXPECT_EQ(cut.pieces[0].bytes, made[0]);
  EXPECT_EQ(cut.pieces[1].bytes, made[1]);

  WorkGate forSmall, forNone;
  const RtfProof small = ProveRtf(rtf, limits, std::make_shared<PreviewBudget>(rtf.size() / 4), forSmall);
  EXPECT_TRUE(small.cutShort);
  EXPECT_FALSE(small.pieces.empty());
  EXPECT_LT(small.pieces.size(), whole.pieces.size());
  EXPECT_TRUE(ProveRtf(rtf, limits, nullptr, forNone).pieces.empty());
}

// Damaged documents: unbalanced groups, a group of thousands of levels, binary
// data claiming more than there is; every byte is taken once and nothing runs away.
TEST(RtfPieces, DamagedDocumentsAreTakenWholeOnce) {
  const std::vector<std::string> documents = {
      "{\\rtf1 }}}} text {{{",
      "{\\rtf1 " + std::string(5000, '{') + Words(3000) + std::string(5000, '}') + "}",
      "{\\rtf1 {\\*\\bin999999999 }" + Words(10) + "\\",
      "{\\rtf1 \\'4",
      "{\\rtf1 \\u-3999999999999999999 x}",
  };
  for (const std::string& rtf : documents) {
    SCOPED_TRACE(rtf.substr(0, 40));
    RtfPieces pieces(rtf, RtfPieceLimits{16, 64, 4, 256});
    std::string piece;
    size_t count = 0;
    while (pieces.Next(piece)) ASSERT_LT(++count, rtf.size() + 1);
    EXPECT_EQ(pieces.Position(), rtf.size());
  }
}

}  // namespace
}  // namespace preview

namespace preview {
namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
  return hex;
}

std::string BigEndian32(unsigned v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 8 & 0xFF),
          static_cast<char>(v & 0xFF)};
}

// A PNG's signature and header: 8-bit RGBA of the given size.
std::string PngHeader(unsigned width, unsigned height) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian32(13) + "IHDR" + BigEndian32(width) + BigEndian32(height) +
         std::string("\x08\x06\0\0\0", 5) + "crc!" + BigEndian32(0) + "IDAT";
}

// Each picture group goes to the handler before it goes into a piece: what the
// handler gives takes its place (one character of the text), and a picture it
// refuses is left out while the text around it goes on. The picture a rich edit
// shows in place of another (\\nonshppict) is not asked for.
TEST(RtfPieces, EachPictureIsGivenAsItsHandlerSaysOrLeftOut) {
  const std::string kept = "{\\pict\\pngblip\\picw4\\pich4 " + Hex(PngHeader(4, 4)) + "}";
  const std::string refused = "{\\*\\shppict{\\pict\\pngblip\n" + Hex(PngHeader(16000, 16000)) + "}}";
  const std::string older = "{\\nonshppict{\\pict\\wmetafile8 0100090000}}";
  const std::string binary = "{\\pict\\dibitmap0\\bin4 }}}}}";
  const std::string rtf = "{\\rtf1\\ansi First" + kept + " second" + refused + older + " third" + binary + " last\\par}";
  std::vector<std::string> asked;
  RtfPieces pieces(rtf);
  pieces.SetPictureHandler([&](std::string_view group) -> std::optional<std::string> {
    asked.emplace_back(group);
    if (group != kept) return std::nullopt;
    return std::string("{\\pict\\dibitmap0 00}");
  });
  std::string all, piece;
  while (pieces.Next(piece)) all += piece;
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], kept);
  EXPECT_EQ(asked[1], refused.substr(11, refused.size() - 12));
  EXPECT_EQ(asked[2], binary);  // its binary data holds braces
  EXPECT_EQ(pieces.PicturesLeftOut(), 2u);
  EXPECT_EQ(all, "{\\rtf1\\ansi First{\\pict\\dibitmap0 00} second{\\*\\shppict}{\\nonshppict} third last\\par}");
  EXPECT_EQ(ShownText(all), "First second third last|");
  // The picture given is one character of the text.
  EXPECT_EQ(pieces.Characters(), std::string("First second third last").size() + 1 + 1);
}

// A bitmap given in a picture's place counts to its piece as what is given: a
// document of small pictures that become large bitmaps is cut between them.
TEST(RtfPieces, APictureGivenLargerThanItIsReadCountsToItsPieceAsGiven) {
  std::string rtf = "{\\rtf1\\ansi ";
  for (int i = 0; i < 3; ++i) rtf += "{\\pict\\pngblip 00}\\par ";
  rtf += "}";
  RtfPieceLimits limits;
  limits.pieceBytes = 64 * 1024;
  RtfPieces pieces(rtf, limits);
  pieces.SetPictureHandler([](std::string_view) { return "{\\pict\\dibitmap0 " + std::string(100 * 1024, '0') + "}"; });
  std::vector<std::string> made;
  std::string piece;
  while (pieces.Next(piece)) made.push_back(piece);
  // Each bitmap in a piece of its own (the document's closing brace after them).
  ASSERT_GE(made.size(), 3u);
  for (size_t i = 0; i < made.size(); ++i) {
    size_t bitmaps = 0;
    for (size_t at = made[i].find("dibitmap"); at != std::string::npos; at = made[i].find("dibitmap", at + 1)) ++bitmaps;
    EXPECT_EQ(bitmaps, i < 3 ? 1u : 0u) << "piece " << i;
  }
}

// A paragraph of thousands of pictures and no word (35,000 of a pixel each, by
// digits or in binary) is broken and cut as a long line of text is: no paragraph
// holds more pictures than the longest paragraph's characters, and no piece much
// more than its bytes, so that the rich edit never takes them in one step.
TEST(RtfPieces, AParagraphOfPicturesAloneIsBrokenAndCutAsTextIs) {
  const std::string picture = "{\\pict\\pngblip\\picw1\\pich1 " + Hex(PngHeader(1, 1)) + "}";
  const std::string binary = "{\\pict\\pngblip\\bin" + std::to_string(PngHeader(1, 1).size()) + " " + PngHeader(1, 1) + "}";
  const std::string given = "{\\pict\\dibitmap0 " + std::string(280, '0') + "}";
  const RtfPieceLimits limits{256, 16384, 256, 64 * 1024};
  constexpr size_t kPictures = 5000;
  for (const std::string* form : {&picture, &binary}) {
    SCOPED_TRACE(form == &picture ? "digits" : "binary");
    std::string rtf = std::string(kHeader) + "\\f1 First words.\\par ";
    for (size_t i = 0; i < kPictures; ++i) rtf += *form;
    rtf += "\\par The end.\\par}";
    RtfPieces pieces(rtf, limits);
    pieces.SetPictureHandler([&](std::string_view) -> std::optional<std::string> { return given; });
    std::vector<std::string> made;
    std::string piece, all;
    while (pieces.Next(piece)) made.push_back(piece), all += ShownText(piece);
    size_t bitmaps = 0, mostInAParagraph = 0;
    for (const std::string& one : made) {
      EXPECT_TRUE(BracesBalance(one));
      EXPECT_LE(one.size(), limits.pieceBytes + limits.longestParagraph * given.size() + 1024);
      size_t inParagraph = 0;
      for (size_t at = 0; at < one.size(); ++at) {
        if (one.compare(at, 4, "\\par") == 0) inParagraph = 0;
        if (one.compare(at, 9, "\\dibitmap") == 0) mostInAParagraph = std::max(mostInAParagraph, ++inParagraph), ++bitmaps;
      }
    }
    EXPECT_EQ(bitmaps, kPictures);
    EXPECT_LE(mostInAParagraph, limits.longestParagraph);
    EXPECT_GE(made.size(), kPictures * given.size() / (limits.pieceBytes + limits.longestParagraph * given.size()));
    EXPECT_EQ(all.find("First words.|"), 0u);
    EXPECT_EQ(all.size() - all.rfind("|The end.|"), std::string("|The end.|").size());
    EXPECT_EQ(pieces.Characters(), std::string("First words.The end.").size() + kPictures + pieces.ParagraphMarks());
  }
}

// A picture left out gives nothing, wherever it stands: first (the header ends
// before it, however long it is), between paragraphs or last, with or without a
// paragraph mark after it, as digits, as a word processor writes it or in binary,
// large or small. The text around it is given whole, no piece holds a byte of it
// (nor does the header the later pieces repeat), and it is counted as left out.
TEST(RtfPieces, APictureLeftOutAnywhereLeavesTheTextWholeAndNoneOfItsBytes) {
  const std::string marker = "PICTURE-BYTES";
  const auto data = [&](size_t size) {
    std::string bytes = PngHeader(7000, 7000) + marker + "}{\\";  // braces, in binary
    bytes.resize(size, '\x80');
    return bytes;
  };
  struct Form {
    const char* name;
    std::string (*group)(const std::string& bytes);
  };
  const Form forms[] = {
      {"digits", [](const std::string& b) { return "{\\pict\\pngblip " + Hex(b) + "}"; }},
      {"jpeg digits", [](const std::string& b) { return "{\\pict\\jpegblip\\picw7000\\pich7000\r\n" + Hex(b) + "}"; }},
      {"as a word processor writes it",
       [](const std::string& b) {
         return "{\\*\\shppict{\\pict{\\*\\picprop\\shplid1025}\\pngblip\r\n" + Hex(b) +
                "}}{\\nonshppict{\\pict\\wmetafile8 0100090000}}";
       }},
      {"binary", [](const std::string& b) { return "{\\pict\\pngblip\\bin" + std::to_string(b.size()) + " " + b + "}"; }},
  };
  struct Place {
    const char* name;
    const char* before;
    const char* after;
  };
  const Place places[] = {
      {"first, then a paragraph mark", "", "\\par Word "},
      {"first", "", "Word "},
      {"between paragraphs", "First\\par ", "\\par Last "},
      {"between words", "First ", " Last "},
      {"last, then a paragraph mark", "First\\par ", "\\par "},
      {"last", "First ", ""},
      {"alone", "", ""},
  };
  std::string text;  // several pieces after the picture
  for (int i = 0; i < 1000; ++i) text += "alpha beta gamma delta\\par ";
  const RtfPieceLimits limits{256, 4096, 64, 64 * 1024};
  for (size_t size : {size_t{200}, size_t{150 * 1024}}) {
    for (const Form& form : forms) {
      for (const Place& place : places) {
        SCOPED_TRACE(std::string(form.name) + ", " + place.name + ", " + std::to_string(size) + " bytes");
        const bool more = *place.after != '\0';
        const std::string rtf = std::string(kHeader) + "\\f1 " + place.before + form.group(data(size)) + place.after +
                                (more ? text : "") + "\\par}";
        RtfPieces pieces(rtf, limits);
        size_t asked = 0;
        pieces.SetPictureHandler([&](std::string_view) -> std::optional<std::string> {
          ++asked;
          return std::nullopt;
        });
        std::string piece, shown;
        size_t made = 0;
        while (pieces.Next(piece)) {
          ++made;
          EXPECT_TRUE(BracesBalance(piece)) << "piece " << made;
          EXPECT_EQ(piece.find("blip"), std::string::npos) << "piece " << made << " holds the picture";
          EXPECT_EQ(piece.find(marker), std::string::npos) << "piece " << made << " holds the picture";
          EXPECT_EQ(piece.find(Hex(marker)), std::string::npos) << "piece " << made << " holds the picture";
          if (made > 1) EXPECT_EQ(piece.rfind(kHeader, 0), 0u) << "piece " << made << " lacks the header";
          shown += ShownText(piece);
        }
        EXPECT_EQ(asked, 1u);
        EXPECT_EQ(pieces.PicturesLeftOut(), 1u);
        if (more) EXPECT_GT(made, 1u);
        const std::string expected = ShownText(std::string(kHeader) + place.before + place.after +
                                               (more ? text : "") + "\\par}");
        EXPECT_EQ(shown.size(), expected.size());
        EXPECT_TRUE(shown == expected) << shown.substr(0, 80);
        EXPECT_EQ(pieces.ParagraphMarks(), static_cast<uint64_t>(std::count(shown.begin(), shown.end(), '|')));
      }
    }
  }
}

// Given a viewer's font, every piece carries it in place of the document's: each
// font of the table is named so (its character set kept), each size is the
// viewer's ("\plain" sets one of its own), nothing is bold, slanted, underlined or
// struck through; the text, colours and the later pieces' groups are as before.
TEST(RtfPieces, AViewersFontIsGivenInPlaceOfTheDocumentsInEveryPiece) {
  std::string body;
  for (int i = 0; i < 400; ++i)
    body += i % 4 == 0   ? "{\\b bold} "
            : i % 4 == 1 ? "{\\i\\fs48 large} "
            : i % 4 == 2 ? "{\\ul\\f1 under}{\\uldb\\strike  both} "
                         : "\\plain\\cf1 plain\\par ";
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
      "{\\f1\\fswiss\\fcharset204{\\*\\panose 020b0604020202020204}\\'c0\\'f0\\'e8\\'e0\\'eb;}"
      "{\\f2\\fnil\\fcharset128 \\u-28275?\\u-26179?;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\b " +
      body + "}";
  RtfPieceLimits limits{256, 1024, 32, 64 * 1024};
  limits.givenFace = "Arial";
  limits.givenFontHalfPoints = 20;
  RtfPieces pieces(rtf, limits);
  std::vector<std::string> made;
  std::string piece, shown;
  while (pieces.Next(piece)) made.push_back(piece);
  ASSERT_GT(made.size(), 3u);
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE("piece " + std::to_string(i));
    const std::string& p = made[i];
    EXPECT_TRUE(BracesBalance(p));
    EXPECT_NE(p.find("{\\fonttbl{\\f0\\froman\\fcharset0 Arial;}{\\f1\\fswiss\\fcharset204{\\*\\panose Arial}Arial;}"
                     "{\\f2\\fnil\\fcharset128 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"),
              std::string::npos);
    for (const char* word : {"\\b", "\\i", "\\ul", "\\strike"}) {
      for (size_t at = p.find(word); at != std::string::npos; at = p.find(word, at + 1)) {
        const char next = at + std::strlen(word) < p.size() ? p[at + std::strlen(word)] : ' ';
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(next))) << word << " is given: " << p.substr(at, 20);
      }
    }
    for (size_t at = p.find("\\fs"); at != std::string::npos; at = p.find("\\fs", at + 1))
      if (std::isdigit(static_cast<unsigned char>(p[at + 3]))) EXPECT_EQ(std::atoi(p.c_str() + at + 3), 20);
    EXPECT_EQ(Count(p, "\\plain"), Count(p, "\\plain\\fs20")) << "a plain text of another size";
    if (i > 0) EXPECT_NE(p.find("\\cf1 "), std::string::npos) << "the colour in force is lost";
    shown += ShownText(p);
  }
  shown.erase(std::remove(shown.begin(), shown.end(), '|'), shown.end());
  std::string expected;
  for (int i = 0; i < 400; ++i)
    expected += i % 4 == 0 ? "bold " : i % 4 == 1 ? "large " : i % 4 == 2 ? "under both " : "plain";
  EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace preview
