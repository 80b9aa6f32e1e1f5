/*
 * Reads RTF text by its braces, escapes and control words, to find where a group ends, whether it
 * is a picture, and what that picture holds. RtfGroupAt cuts out the group and ReadRtfPicture
 * takes it apart, counting depth from the brace the group begins with. Both walk through
 * ReadControlWord and BinaryLength, so they step over the same raw bytes and agree on which braces
 * count. Nothing is kept between calls.
 */
#include "RtfPicture.h"

#include <algorithm>
#include <string>

namespace preview {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Gives -1 for what is no hexadecimal digit, which lets ReadRtfPicture pass over line breaks and
// blanks among the digits.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A control word at `at` (its backslash): the word, its parameter and where it ends
// (past the blank that delimits it).
struct ControlWord {
  std::string_view word;
  long long parameter = 0;
  bool hasParameter = false;
  size_t end = 0;
};

// Takes at most 32 letters and 10 digits, so the parameter cannot overflow. "\picw120 " reads as
// the word "picw" with 120, ending after the blank. The word is a view into `rtf`, and `end` never
// passes the text's size.
ControlWord ReadControlWord(std::string_view rtf, size_t at) {
  ControlWord read;
  size_t end = at + 1;
  while (end < rtf.size() && end - at <= 32 && IsLetter(rtf[end])) ++end;
  read.word = rtf.substr(at + 1, end - at - 1);
  const bool negative = end < rtf.size() && rtf[end] == '-';
  size_t digits = negative ? end + 1 : end;
  const size_t first = digits;
  while (digits < rtf.size() && digits - first < 10 && IsDigit(rtf[digits])) {
    read.parameter = read.parameter * 10 + (rtf[digits] - '0');
    ++digits;
  }
  read.hasParameter = digits > first;
  // A minus sign with no digit after it is not part of the word: `end` stays on it.
  if (read.hasParameter) end = digits;
  if (negative && read.hasParameter) read.parameter = -read.parameter;
  if (end < rtf.size() && rtf[end] == ' ') ++end;
  read.end = end;
  return read;
}

// The bytes of \binN at `end` (past its word): what is left of the document at most.
size_t BinaryLength(std::string_view rtf, const ControlWord& bin) {
  // A missing, zero or negative count means no bytes. The subtraction below cannot wrap, as
  // `bin.end` lies within the text.
  if (bin.word != "bin" || !bin.hasParameter || bin.parameter <= 0) return 0;
  return static_cast<size_t>(std::min<unsigned long long>(static_cast<unsigned long long>(bin.parameter),
                                                          rtf.size() - bin.end));
}

}  // namespace

// Expects a '{' at `open`, so that the depth is at least 1 when a closing brace is met.
std::string_view RtfGroupAt(std::string_view rtf, size_t open) {
  size_t depth = 0;
  size_t at = open;
  while (at < rtf.size()) {
    const char c = rtf[at];
    if (c == '{') {
      ++depth;
      ++at;
    } else if (c == '}') {
      ++at;
      if (--depth == 0) break;
    } else if (c == '\\' && at + 1 < rtf.size() && IsLetter(rtf[at + 1])) {
      const ControlWord word = ReadControlWord(rtf, at);
      // Raw bytes may hold the values of braces; jumping them whole keeps them out of the depth.
      at = word.end + BinaryLength(rtf, word);
    } else {
      at += c == '\\' ? 2 : 1;  // an escaped brace or backslash is no brace
    }
  }
  // A backslash as the last character moves `at` one past the end, hence the minimum.
  return rtf.substr(open, std::min(at, rtf.size()) - open);
}

bool IsRtfPictureGroup(std::string_view rtf, size_t open) {
  size_t at = open + 1;
  while (at < rtf.size() && (rtf[at] == '\r' || rtf[at] == '\n')) ++at;
  if (rtf.substr(at, 5) != "\\pict") return false;
  // A further letter would make it another, longer word that only begins with "pict".
  return at + 5 >= rtf.size() || !IsLetter(rtf[at + 5]);
}

RtfPictureContent ReadRtfPicture(std::string_view group) {
  RtfPictureContent picture;
  // The first digit of a byte, waiting for its second; -1 when none waits. A digit left over at
  // the end is dropped.
  int pendingNibble = -1;
  size_t depth = 0;
  for (size_t at = 0; at < group.size();) {
    const char c = group[at];
    if (c == '{' || c == '}') {
      depth += c == '{' ? 1 : 0;
      // A closing brace too many leaves the depth at 0 instead of wrapping it.
      depth -= c == '}' && depth > 0 ? 1 : 0;
      ++at;
      continue;
    }
    if (c == '\\' && at + 1 < group.size() && IsLetter(group[at + 1])) {
      const ControlWord word = ReadControlWord(group, at);
      const size_t binary = BinaryLength(group, word);
      // The picture's own words and data, not those of a group in it ({\*\picprop ...}).
      if (depth == 1) {
        if (word.word == "pngblip") picture.kind = RtfPictureKind::kPng;
        if (word.word == "jpegblip") picture.kind = RtfPictureKind::kJpeg;
        if (word.word == "emfblip") picture.kind = RtfPictureKind::kEnhancedMetafile;
        if (word.word == "wmetafile") picture.kind = RtfPictureKind::kWindowsMetafile;
        if (word.word == "dibitmap") picture.kind = RtfPictureKind::kDeviceIndependentBitmap;
        if (word.word == "wbitmap") picture.kind = RtfPictureKind::kDeviceDependentBitmap;
        if (word.word == "picw") picture.width = word.parameter;
        if (word.word == "pich") picture.height = word.parameter;
        if (word.word == "picwgoal") picture.goalWidth = word.parameter;
        if (word.word == "pichgoal") picture.goalHeight = word.parameter;
        // Without a number the scale stays at 100 percent, where the sizes above become 0.
        if (word.word == "picscalex" && word.hasParameter) picture.scaleX = word.parameter;
        if (word.word == "picscaley" && word.hasParameter) picture.scaleY = word.parameter;
        if (binary > 0)
          picture.data.insert(picture.data.end(), group.begin() + static_cast<ptrdiff_t>(word.end),
                              group.begin() + static_cast<ptrdiff_t>(word.end + binary));
      }
      // Binary data of inner groups is skipped too, though not kept, so its bytes are not taken
      // for braces.
      at = word.end + binary;
      continue;
    }
    if (c == '\\') {
      at += 2;
      continue;
    }
    // Other characters give -1 and leave the waiting digit alone: "4", a line break and "d" still
    // make 0x4D.
    const int nibble = depth == 1 ? HexValue(c) : -1;
    if (nibble >= 0 && pendingNibble < 0) {
      pendingNibble = nibble;
    } else if (nibble >= 0) {
      picture.data.push_back(static_cast<uint8_t>(pendingNibble << 4 | nibble));
      pendingNibble = -1;
    }
    ++at;
  }
  // Without data the kind named by the group is dropped; PlanRtfPicture tells this case from an
  // unknown kind by the empty data.
  if (picture.data.empty()) picture.kind = RtfPictureKind::kNone;
  return picture;
}

}  // namespace preview
