#include "RtfPieces.h"

#include "RtfPicture.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace preview {

namespace {

// Formatting words kept per group (the most recent of each word).
constexpr size_t kFormattingPerGroup = 64;
// A table row is cut only once its piece has grown this many times past the bound
// of bytes (a row of megabytes is no table a reader wrote).
constexpr size_t kLongestRowPieces = 4;
// A header longer than this (a font table of megabytes) is not repeated in every
// piece: the later pieces then start with the plain RTF header. A table of the
// header longer than this is left out of the first piece too: the rich edit read
// a font table of 150,000 fonts for over a second of the window's thread, and the
// viewer shows every piece in its own font.
constexpr size_t kLongestRepeatedHeader = 64 * 1024;
constexpr std::string_view kPlainHeader = "{\\rtf1\\ansi ";
// Control words are at most 32 letters and their parameters 10 digits.
constexpr size_t kLongestWord = 32, kLongestParameter = 10;

// Groups that hold text not shown as running text, or shown only whole.
constexpr std::string_view kDestinations[] = {
    "fonttbl",   "colortbl",   "stylesheet", "info",     "pict",      "object",  "objdata", "header",
    "headerl",   "headerr",    "headerf",    "footer",   "footerl",   "footerr", "footerf", "footnote",
    "annotation", "field",     "fldinst",    "xe",       "tc",        "txe",     "rxe",     "listtable",
    "listoverridetable", "revtbl", "filetbl", "template", "nonshppict", "shppict", "shp",   "pntxta",
    "pntxtb",    "bkmkstart",  "bkmkend",    "datafield", "result",   "rsidtbl", "generator", "title",
    "subject",   "author",     "operator",   "keywords", "comment",   "doccomm", "company", "userprops",
};

// Destinations that show something (a picture, an object's picture, a field's
// result): never a table of the header, however long, even before the first text.
constexpr std::string_view kShownDestinations[] = {"pict", "shppict", "shp", "shpgrp", "object", "field"};

// Words that are content, not formatting: they are never given again.
constexpr std::string_view kContentWords[] = {
    "par",   "line",   "tab",     "page",    "sect",      "column",    "cell",      "row",   "nestcell",
    "nestrow", "emdash", "endash", "emspace", "enspace", "qmspace",   "bullet",    "lquote", "rquote",
    "ldblquote", "rdblquote", "zwj", "zwnj", "zwbo",     "zwnbo",     "ltrmark",   "rtlmark", "chftn",
    "chftnsep", "chatn", "chdate", "chtime",  "chpgn",     "sectnum",   "u",         "bin",   "softline",
    "softpage", "softcol",
};

// Visible characters among the content words.
constexpr std::string_view kCharacterWords[] = {
    "tab",     "emdash", "endash", "emspace",   "enspace",   "qmspace", "bullet",
    "lquote",  "rquote", "ldblquote", "rdblquote", "chdate", "chtime",  "chpgn",
};

template <size_t N>
bool IsOneOf(std::string_view word, const std::string_view (&words)[N]) {
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// Table rows are defined anew by every row: their words are not given again.
bool IsTableWord(std::string_view word) {
  return word == "trowd" || word == "cellx" || word == "intbl" || word == "itap" || word.substr(0, 2) == "cl" ||
         (word.substr(0, 2) == "tr" && word != "tr");
}

bool IsParagraphEnd(std::string_view word) { return word == "par" || word == "row" || word == "cell"; }

bool IsNaturalBreak(char c) { return c == ' ' || c == ',' || c == ';' || c == '>'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool IsRtfDocument(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
  return bytes.substr(at, 5) == "{\\rtf";
}

RtfPieces::RtfPieces(std::string_view rtf, RtfPieceLimits limits) : rtf_(rtf), limits_(limits) {
  limits_.longestParagraph = std::max<size_t>(limits_.longestParagraph, 2);
}

bool RtfPieces::InDestination() const {
  for (const Group& group : groups_)
    if (group.destination) return true;
  return false;
}

bool RtfPieces::AtPieceEnd(const std::string& out) const {
  if (!atParagraphEnd_ || depth_ == 0 || InDestination()) return false;
  // What the piece gives, not what was read for it: a picture left out gives
  // nothing, and its bitmap given in its place gives more than its digits.
  const size_t bytes = out.size() - pieceOutStart_;
  if (inTableRow_ && bytes < kLongestRowPieces * limits_.pieceBytes) return false;
  return pieceCharacters_ >= limits_.pieceCharacters || pieceParagraphs_ >= limits_.pieceParagraphs ||
         bytes >= limits_.pieceBytes || runs_ - pieceRunsStart_ >= limits_.pieceRuns;
}

void RtfPieces::Remember(Group& group, std::string_view word, std::string_view token) {
  // The most recent of each word, in the order last given: given again in that
  // order they leave the same formatting (a \plain after a \b, or a \b after it).
  auto& kept = group.formatting;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    std::string_view name = *it;
    name = name.substr(1, name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 1) - 1);
    if (name == word) {
      kept.erase(it);
      break;
    }
  }
  if (!token.empty() && kept.size() < kFormattingPerGroup) kept.emplace_back(token);
}

void RtfPieces::StartPiece(std::string& out) const {
  // The header as the first piece gave it: its words bounded, nothing of a picture
  // or an object's data, which only the first piece's reading rewrote or left out.
  if (header_.size() <= kLongestRepeatedHeader)
    out.append(header_);
  else
    out.append(kPlainHeader);
  // Every group open here, with the formatting given in it; the outermost (the
  // document's own group) is already open in the header.
  for (size_t i = 0; i < groups_.size(); ++i) {
    if (i > 0) out.push_back('{');
    for (const std::string& token : groups_[i].formatting) {
      out.append(token);
      out.push_back(' ');  // the word's delimiter, so that no text runs into it
    }
  }
}

void RtfPieces::EndPiece(std::string& out) const { out.append(groups_.size(), '}'); }

bool RtfPieces::Next(std::string& piece) {
  piece.clear();
  if (Done()) return false;
  if (!firstPiece_) StartPiece(piece);
  // The rich edit reads each piece's tables anew.
  std::fill(tables_.begin(), tables_.end(), TableLevel{});
  pieceStart_ = position_;
  pieceOutStart_ = piece.size();
  pieceRunsStart_ = runs_;
  pieceCharacters_ = pieceParagraphs_ = 0;
  atParagraphEnd_ = false;
  while (!Done()) {
    if (!ReadToken(piece) || AtPieceEnd(piece)) break;
  }
  // The header ends before the first piece can: a piece ends only after text.
  if (firstPiece_) header_.assign(piece, 0, std::min(headerGivenEnd_, piece.size()));
  // The groups open at the cut are closed here and opened again by the next piece.
  if (!Done()) EndPiece(piece);
  firstPiece_ = false;
  return true;
}

void RtfPieces::VisibleCharacter(bool breakAfter) {
  if (formattingChanged_) ++runs_;
  formattingChanged_ = false;
  ++pieceCharacters_;
  ++paragraphCharacters_;
  ++characters_;
  lastWasNaturalBreak_ = breakAfter;
  atParagraphEnd_ = false;
}

bool RtfPieces::BreakLongParagraph(std::string& out) {
  // Only between characters of running text: never inside a double-byte
  // character, nor between a Unicode character and its fallback.
  if (skipPending_ != 0 || midCharacter_ || depth_ == 0 || InDestination()) return false;
  const size_t bound = limits_.longestParagraph;
  const bool natural = lastWasNaturalBreak_ && paragraphCharacters_ >= bound - bound / 4;
  if (!natural && paragraphCharacters_ < bound) return false;
  out.append("\\par ");
  paragraphCharacters_ = 0;
  ++pieceParagraphs_;
  ++characters_;
  ++paragraphMarks_;
  lastWasNaturalBreak_ = false;
  atParagraphEnd_ = true;
  return true;
}

void RtfPieces::OpenGroup(std::string& out) {
  ++position_;
  formattingChanged_ = true;
  faceGiven_ = false;
  skipPending_ = 0;
  midCharacter_ = false;
  atParagraphEnd_ = false;
  if (groups_.size() >= kDeepestGivenGroup) {
    FlattenGroup();
    return;
  }
  out.push_back('{');
  ++depth_;
  groups_.emplace_back();
}

void RtfPieces::FlattenGroup() {
  if (OpensDestination(position_)) {
    position_ = GroupEnd(position_);
    return;
  }
  ++depth_;
}

bool RtfPieces::OpensDestination(size_t at) const {
  while (at < rtf_.size() && (rtf_[at] == '\r' || rtf_[at] == '\n')) ++at;
  if (at + 1 >= rtf_.size() || rtf_[at] != '\\') return false;
  if (rtf_[at + 1] == '*') return true;
  size_t end = at + 1;
  while (end < rtf_.size() && end - at - 1 < kLongestWord && IsLetter(rtf_[end])) ++end;
  return IsOneOf(rtf_.substr(at + 1, end - at - 1), kDestinations);
}

bool RtfPieces::OpensHeaderTable(size_t at) const {
  if (!OpensDestination(at)) return false;
  // The word the group is named by, past "\\*".
  while (at < rtf_.size() && (rtf_[at] == '\r' || rtf_[at] == '\n')) ++at;
  if (rtf_.substr(at, 2) == "\\*") {
    at += 2;
    while (at < rtf_.size() && (rtf_[at] == '\r' || rtf_[at] == '\n' || rtf_[at] == ' ')) ++at;
  }
  if (at >= rtf_.size() || rtf_[at] != '\\') return true;
  size_t end = at + 1;
  while (end < rtf_.size() && end - at - 1 < kLongestWord && IsLetter(rtf_[end])) ++end;
  return !IsOneOf(rtf_.substr(at + 1, end - at - 1), kShownDestinations);
}

size_t RtfPieces::GroupEnd(size_t at) const {
  size_t depth = 1;
  while (at < rtf_.size()) {
    const char c = rtf_[at++];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) return at;
    } else if (c == '\\' && at < rtf_.size()) {
      if (!IsLetter(rtf_[at])) {
        ++at;  // an escaped brace or backslash is no group's
        continue;
      }
      const size_t word = at;
      while (at < rtf_.size() && at - word < kLongestWord && IsLetter(rtf_[at])) ++at;
      const bool binary = rtf_.substr(word, at - word) == "bin";
      const size_t parameter = at;
      while (at < rtf_.size() && at - parameter <= kLongestParameter && (IsDigit(rtf_[at]) || rtf_[at] == '-')) ++at;
      if (at < rtf_.size() && rtf_[at] == ' ') ++at;
      if (binary && at > parameter) {
        const long long count = std::strtoll(std::string(rtf_.substr(parameter, at - parameter)).c_str(), nullptr, 10);
        if (count > 0) at += static_cast<size_t>(std::min<unsigned long long>(count, rtf_.size() - at));
      }
    }
  }
  return at;
}

void RtfPieces::CloseGroup(std::string& out) {
  ++position_;
  if (depth_ == 0) {  // a stray brace: passed on as it is
    out.push_back('}');
    return;
  }
  if (depth_ <= groups_.size()) {
    out.push_back('}');
    groups_.pop_back();
  }
  --depth_;
  formattingChanged_ = true;
  faceGiven_ = false;
  skipPending_ = 0;
  midCharacter_ = false;
  // A group that ends after a paragraph mark leaves the text at a paragraph's end.
}

RtfPieces::TableLevel& RtfPieces::Table(bool nested) {
  return tables_[nested ? std::clamp<size_t>(tableLevel_, 2, kTableLevels - 1) : 1];
}

RtfPieces::Given RtfPieces::TableWord(std::string_view word, std::string_view token, std::string& out) {
  bool nestedProperties = false;
  for (const Group& group : groups_) nestedProperties = nestedProperties || group.nestedTableProperties;
  if (InDestination() && !nestedProperties) return Given::AsItIs;
  if (word == "itap") {
    const long level = std::strtol(std::string(token.substr(5)).c_str(), nullptr, 10);
    tableLevel_ = static_cast<size_t>(std::clamp<long>(level, 1, static_cast<long>(kDeepestTable)));
  } else if (BeyondDeepestTable() && word == "nestcell") {
    simplified_ = true;
    return Given::AsParagraph;
  } else if (BeyondDeepestTable() && word == "nestrow") {
    return Given::Not;
  } else if (word == "pard") {
    tableLevel_ = 1;
    documentTableLevel_ = 1;
    inTableRow_ = false;
  } else if (word == "intbl") {
    inTableRow_ = true;
  } else if (word == "trowd") {
    TableLevel& table = Table(nestedProperties);
    table.boundaries = 0;
    table.lastBoundary.clear();
  } else if (word == "cellx") {
    TableLevel& table = Table(nestedProperties);
    if (table.boundaries >= kMostCellsPerRow) {
      simplified_ = true;
      return Given::Not;
    }
    ++table.boundaries;
    table.lastBoundary = token;
  } else if (word == "cell" || word == "nestcell") {
    inTableRow_ = true;
    TableLevel& table = Table(word == "nestcell");
    if (table.cells >= kMostCellsPerRow) {
      simplified_ = true;
      return Given::AsTab;
    }
    ++table.cells;
  } else if (word == "row" || word == "nestrow") {
    // A row of more cells than its boundaries plus one stops Wine's rich edit (an
    // assertion): the boundaries it lacks are given before its end.
    TableLevel& table = Table(word == "nestrow");
    for (; table.boundaries != 0 && table.cells > table.boundaries + 1; ++table.boundaries) {
      out.append(table.lastBoundary);
      out.push_back(' ');
    }
    table.cells = 0;
    if (word == "row") inTableRow_ = false;
  }
  return Given::AsItIs;
}

bool RtfPieces::InFontName(char c, std::string& out) {
  if (limits_.givenFace.empty() || c == ';' ||
      std::none_of(groups_.begin(), groups_.end(), [](const Group& group) { return group.fontTable; }))
    return false;
  if (!faceGiven_) out.append(limits_.givenFace);
  faceGiven_ = true;
  return true;
}

std::string_view RtfPieces::Bounded(std::string_view word, std::string_view token, std::string& storage) {
  if (limits_.givenFontHalfPoints > 0) {
    if (word == "b" || word == "i" || word == "strike" || word == "striked" || word.substr(0, 2) == "ul") return {};
    // "\\plain" sets a size of its own (Wine's rich edit 12 points).
    if (word == "fs" || word == "plain") {
      storage = word == "plain" ? "\\plain\\fs" : "\\fs";
      storage.append(std::to_string(limits_.givenFontHalfPoints));
      return storage;
    }
  }
  // Distances in twips within 22 inches (a page's widest), sizes within what a
  // page shows.
  constexpr long kFarthest = 31680;
  struct Bound {
    std::string_view word;
    long least, most;
  };
  static constexpr Bound kBounds[] = {
      {"fs", 1, kLargestFontHalfPoints},
      {"up", -kLargestFontHalfPoints, kLargestFontHalfPoints},
      {"dn", -kLargestFontHalfPoints, kLargestFontHalfPoints},
      {"itap", 0, static_cast<long>(kDeepestTable)},
      {"charscalex", 1, 600},
      {"expnd", -kFarthest / 5, kFarthest / 5},
      {"expndtw", -kFarthest, kFarthest},
      {"sl", -kFarthest, kFarthest},
      {"sa", -kFarthest, kFarthest},
      {"sb", -kFarthest, kFarthest},
      {"li", -kFarthest, kFarthest},
      {"ri", -kFarthest, kFarthest},
      {"fi", -kFarthest, kFarthest},
      {"lin", -kFarthest, kFarthest},
      {"rin", -kFarthest, kFarthest},
  };
  const auto bound = std::find_if(std::begin(kBounds), std::end(kBounds), [&](const Bound& b) { return b.word == word; });
  if (bound == std::end(kBounds) || token.size() <= word.size() + 1) return token;
  const long value = std::strtol(std::string(token.substr(word.size() + 1)).c_str(), nullptr, 10);
  const long most = word == "fs" ? std::min(bound->most, limits_.largestFontHalfPoints) : bound->most;
  if (value >= bound->least && value <= most) return token;
  // Deeper tables are shown at the deepest given: said, as cells past a row's most are.
  if (word == "itap") simplified_ = true;
  storage = "\\";
  storage.append(word);
  storage.append(std::to_string(std::clamp(value, bound->least, std::max(bound->least, most))));
  return storage;
}

void RtfPieces::ControlWord(std::string_view word, bool hasParameter, std::string_view token) {
  // The group the word is read in, when it is given; a word in a group too deep to
  // give takes effect in the innermost given one, which it is written into.
  Group* group = depth_ > 0 && depth_ == groups_.size() ? &groups_.back() : nullptr;
  if (group != nullptr) {
    if (group->startsWithToken && IsOneOf(word, kDestinations)) group->destination = true;
    if (group->startsWithToken && word == "nonshppict") group->alternative = true;
    if (group->startsWithToken && word == "fonttbl") group->fontTable = true;
    if (group->awaitingName) group->nestedTableProperties = word == "nesttableprops";
    group->startsWithToken = group->awaitingName = false;
  }
  if (group == nullptr && depth_ > groups_.size() && !groups_.empty()) group = &groups_.back();
  if (word == "uc" && hasParameter) {
    const long count = std::strtol(std::string(token.substr(3)).c_str(), nullptr, 10);
    unicodeSkip_ = count < 0 ? 0 : static_cast<size_t>(std::min<long>(count, 16));
  }
  if (word == "ansicpg" && hasParameter) {
    const std::string_view page = token.substr(8);
    doubleByteCodePage_ = page == "932" || page == "936" || page == "949" || page == "950" || page == "1361";
    shiftJis_ = page == "932";
  }
  midCharacter_ = false;
  const bool destination = InDestination();
  if (!IsOneOf(word, kContentWords)) {
    if (group != nullptr && !destination && word != "rtf" && !IsTableWord(word)) Remember(*group, word, token);
    if (!destination) formattingChanged_ = true;
    if (skipPending_ > 0) --skipPending_;
    return;
  }
  if (skipPending_ > 0) {
    --skipPending_;
    return;
  }
  if (destination || depth_ == 0) return;
  headerFound_ = true;
  if (IsParagraphEnd(word)) {
    paragraphCharacters_ = 0;
    ++pieceParagraphs_;
    ++characters_;
    ++paragraphMarks_;
    lastWasNaturalBreak_ = false;
    atParagraphEnd_ = true;
    return;
  }
  if (word == "u") {
    VisibleCharacter(false);
    skipPending_ = unicodeSkip_;
    return;
  }
  if (IsOneOf(word, kCharacterWords)) VisibleCharacter(word == "tab");
}

bool RtfPieces::OpensStarredGroup(std::string_view name) const {
  size_t at = position_ + 1;
  while (at < rtf_.size() && (rtf_[at] == '\r' || rtf_[at] == '\n')) ++at;
  if (rtf_.substr(at, 2) != "\\*") return false;
  at += 2;
  while (at < rtf_.size() && (rtf_[at] == '\r' || rtf_[at] == '\n' || rtf_[at] == ' ')) ++at;
  if (at >= rtf_.size() || rtf_[at] != '\\' || rtf_.substr(at + 1, name.size()) != name) return false;
  const size_t end = at + 1 + name.size();
  return end >= rtf_.size() || !IsLetter(rtf_[end]);
}

bool RtfPieces::HandlesPicture(std::string& out) {
  if (!pictureHandler_ || !IsRtfPictureGroup(rtf_, position_)) return false;
  const std::string_view group = RtfGroupAt(rtf_, position_);
  position_ += group.size();
  // A picture is content, whatever becomes of it: the header ends before it.
  headerFound_ = true;
  // The picture a rich edit shows is the one beside this: this one is not decoded.
  if (std::any_of(groups_.begin(), groups_.end(), [](const Group& open) { return open.alternative; })) return true;
  const std::optional<std::string> given = pictureHandler_(group);
  if (!given) {
    ++picturesLeftOut_;
    return true;
  }
  // A picture is one character of the text, in whatever formatting is in force; its
  // bitmap counts to the piece as the bytes given, not those read.
  out.append(*given);
  VisibleCharacter(false);
  return true;
}

bool RtfPieces::ReadToken(std::string& out) {
  const char c = rtf_[position_];
  // The header ends before the first token after which text may come, at the
  // level of the document's own group.
  if (!headerFound_ && depth_ == 1) headerGivenEnd_ = out.size();
  if (c == '{') {
    if (BeyondDeepestTable() && OpensStarredGroup("nesttableprops")) {
      // The row of a table deeper than the deepest given: its cells were given as
      // paragraphs, and it ends nothing.
      position_ = GroupEnd(position_ + 1);
      return true;
    }
    if (!headerFound_ && depth_ == 1 && OpensHeaderTable(position_ + 1)) {
      const size_t end = GroupEnd(position_ + 1);
      if (end - position_ > kLongestRepeatedHeader) {
        position_ = end;
        return true;
      }
    }
    if (pictureHandler_ && OpensStarredGroup("objdata")) {
      // An embedded object's data, from which a rich edit loads the object's own
      // handler into the program: the object is shown by its result's picture.
      position_ = GroupEnd(position_ + 1);
      return true;
    }
    // A picture is a character of its paragraph: a paragraph of thousands of them
    // and no word is broken as a long one of text is, and a piece may end there.
    if (pictureHandler_ && IsRtfPictureGroup(rtf_, position_) && BreakLongParagraph(out) && AtPieceEnd(out))
      return false;
    if (!HandlesPicture(out)) OpenGroup(out);
    return true;
  }
  if (c == '}') {
    CloseGroup(out);
    if (!headerFound_ && depth_ == 1) headerGivenEnd_ = out.size();
    return true;
  }
  if (c == '\r' || c == '\n') {  // not text in RTF
    out.push_back(c);
    ++position_;
    return true;
  }
  const bool shown = depth_ > 0 && !InDestination();
  if (c != '\\') {
    if (!shown && InFontName(c, out)) {
      ++position_;
      return true;
    }
    if (shown && skipPending_ > 0) {
      --skipPending_;
    } else if (shown) {
      // A cut after a paragraph mark put here leaves the character to the next piece.
      if (BreakLongParagraph(out) && AtPieceEnd(out)) return false;
      headerFound_ = true;
      VisibleCharacter(IsNaturalBreak(c));
    }
    midCharacter_ = false;
    out.push_back(c);
    ++position_;
    return true;
  }

  // A control word: letters, an optional signed number, an optional blank.
  const size_t start = position_;
  size_t at = position_ + 1;
  if (at < rtf_.size() && IsLetter(rtf_[at])) {
    while (at < rtf_.size() && at - start - 1 < kLongestWord && IsLetter(rtf_[at])) ++at;
    const std::string_view word = rtf_.substr(start + 1, at - start - 1);
    const size_t parameter = at;
    if (at < rtf_.size() && rtf_[at] == '-') ++at;
    bool hasParameter = false;
    while (at < rtf_.size() && at - parameter <= kLongestParameter && IsDigit(rtf_[at])) {
      ++at;
      hasParameter = true;
    }
    if (!hasParameter) at = parameter;
    const std::string_view token = rtf_.substr(start, at - start);
    if (at < rtf_.size() && rtf_[at] == ' ') ++at;  // the delimiter belongs to the word
    if (word == "u" && shown && skipPending_ == 0 && BreakLongParagraph(out) && AtPieceEnd(out)) return false;
    if (word == "itap" && !InDestination()) {
      const long level = std::strtol(std::string(token.substr(5)).c_str(), nullptr, 10);
      documentTableLevel_ = static_cast<size_t>(std::clamp<long>(level, 1, 1L << 30));
    }
    std::string storage;
    const std::string_view given = Bounded(word, token, storage);
    const Given table = TableWord(word, given, out);
    if (!shown && word == "u" && InFontName('u', out)) {
      position_ = at;
      return true;
    }
    if (table == Given::AsItIs && !given.empty()) {
      out.append(given);
      if (at > start + token.size()) out.push_back(' ');
    } else if (table == Given::AsTab) {
      out.append("\\tab ");
    } else if (table == Given::AsParagraph) {
      out.append("\\par ");
    }
    position_ = at;
    if (word == "bin" && hasParameter) {
      // Binary data: passed on as it is, whatever bytes it holds.
      const long long count = std::strtoll(std::string(token.substr(4)).c_str(), nullptr, 10);
      const size_t take =
          count <= 0 ? 0 : static_cast<size_t>(std::min<unsigned long long>(count, rtf_.size() - position_));
      out.append(rtf_.substr(position_, take));
      position_ += take;
    }
    if (table == Given::AsTab)
      ControlWord("tab", false, "\\tab");
    else if (table == Given::AsParagraph)
      ControlWord("par", false, "\\par");
    else
      ControlWord(word, hasParameter, given);
    return true;
  }

  // A control symbol: \'hh, an escaped character, or a mark.
  if (at >= rtf_.size()) {
    out.push_back('\\');
    position_ = at;
    return true;
  }
  const char symbol = rtf_[at++];
  if (depth_ > 0 && depth_ <= groups_.size()) {
    Group& group = groups_.back();
    if (symbol == '*' && group.startsWithToken) group.destination = group.awaitingName = true;
    group.startsWithToken = false;
  }
  if (symbol == '\r' || symbol == '\n') {
    // A backslash before a line break is a paragraph mark.
    out.append(rtf_.substr(start, at - start));
    position_ = at;
    ControlWord("par", false, "\\par");
    return true;
  }
  const bool hex = symbol == '\'';
  unsigned code = 0;
  if (hex) {
    for (int digits = 0; digits < 2 && at < rtf_.size() && IsHex(rtf_[at]); ++digits, ++at)
      code = code * 16 + static_cast<unsigned>(IsDigit(rtf_[at]) ? rtf_[at] - '0' : (rtf_[at] | 0x20) - 'a' + 10);
  }
  if (hex && !shown && InFontName('\'', out)) {
    position_ = at;
    return true;
  }
  const bool visible = hex || symbol == '\\' || symbol == '{' || symbol == '}' || symbol == '~' || symbol == '_' ||
                       symbol == '-';
  if (visible && shown && skipPending_ == 0 && BreakLongParagraph(out) && AtPieceEnd(out)) return false;
  out.append(rtf_.substr(start, at - start));
  position_ = at;
  if (!visible || !shown) {
    midCharacter_ = false;
    return true;
  }
  if (skipPending_ > 0) {
    --skipPending_;
    return true;
  }
  headerFound_ = true;
  // In a double-byte code page a lead byte's character goes on in the next code.
  // (Shift-JIS has single-byte characters from 0xA0 to 0xDF.)
  const bool lead = hex && doubleByteCodePage_ && !midCharacter_ && code >= 0x81 && code != 0xFF &&
                    !(shiftJis_ && code >= 0xA0 && code <= 0xDF);
  if (!midCharacter_) VisibleCharacter(false);
  midCharacter_ = lead;
  return true;
}

}  // namespace preview
