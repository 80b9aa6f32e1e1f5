/*
 * Turns the bytes of gb18030, euc-jp and iso-2022-jp pages into UTF-16. Each decoder walks the
 * bytes once, works out a pointer (a row and cell number) from a letter's bytes and looks it up in
 * a table passed in. The tables are filled by asking the system for each two-byte pair in turn,
 * and gb18030's four-byte list is then derived from its two-byte one. A decoder must move on by at
 * least one byte in every branch, or its loop would not end.
 */
#include "DoubleByteCharsets.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif

namespace preview {

namespace {

constexpr char16_t kBadSequenceMark = u'\xFFFD';

bool ByteWithin(std::uint8_t byte, std::uint8_t low, std::uint8_t high) { return byte >= low && byte <= high; }

}  // namespace

void AppendPageLetter(std::u16string& text, char32_t point) {
  if (point == 0) {
    text += u' ';
  } else if (point < 0x10000) {
    text += static_cast<char16_t>(point);
  } else {
    // Above U+FFFF a letter takes two units of ten bits each. U+1F600 less 0x10000 is 0xF600: its
    // high bits 0x3D give D83D, its low bits 0x200 give DE00.
    point -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (point >> 10));
    text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
  }
}

namespace {

// The letter at `pointer` of a table, or a replacement where it has none.
char16_t LetterAt(const DoubleByteTable& table, std::size_t pointer) {
  // A pointer past the table counts as a missing letter, so a short or empty table yields marks
  // and is never read out of range.
  const char16_t letter = pointer < table.size() ? table[pointer] : 0;
  return letter != 0 ? letter : kBadSequenceMark;
}

#ifdef _WIN32
// One two-byte letter of a code page; 0 where the code page has none.
char16_t SystemLetter(unsigned codePage, std::uint8_t lead, std::uint8_t trail) {
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t letter[2] = {};
  // Anything but exactly one unit counts as no letter, including a pair the code page reads as two
  // separate letters.
  if (::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, pair, 2, letter, 2) != 1) return 0;
  return letter[0] == 0xFFFD ? 0 : static_cast<char16_t>(letter[0]);
}
#else
char16_t SystemLetter(unsigned, std::uint8_t, std::uint8_t) { return 0; }
#endif

}  // namespace

Gb18030Table MakeGb18030Table(DoubleByteTable twoByte) {
  // Brings a shorter table to full size, so that the fixed index of the euro below, 33 * 190 + 162
  // = 6432, exists.
  twoByte.resize(kGbkPointers, 0);
  // GBK's euro sign is its single byte 0x80; gb18030 gives it the pair A2 E3.
  char16_t& euro = twoByte[(0xA2 - 0x81) * 190 + (0xE3 - 0x41)];
  if (euro == 0) euro = 0x20AC;
  // One flag for each 16-bit value. Empty entries mark value 0 as taken, which changes nothing
  // because the scan below begins at 0x80.
  std::vector<bool> taken(0x10000, false);
  for (char16_t letter : twoByte) taken[letter] = true;
  // Taken even when the euro's slot already held another letter, since the decoder reads the euro
  // from the single byte 0x80.
  taken[0x20AC] = true;
  Gb18030Table table;
  table.fourByte.reserve(kGb18030BmpPointers);
  // A letter's place in this list is its four-byte pointer, so the order and the skipped letters
  // decide every later one: one letter more in the two-byte table moves all that follow it down by
  // one.
  for (char32_t point = 0x80; point < 0x10000 && table.fourByte.size() < kGb18030BmpPointers; ++point)
    if (!taken[point] && (point < 0xD800 || point > 0xDFFF)) table.fourByte.push_back(static_cast<char16_t>(point));
  table.twoByte = std::move(twoByte);
  return table;
}

// The second byte decides the form: a digit begins a four-byte sequence, 0x40 and up (but for 0x7F
// and 0xFF) a two-byte letter. The digit test has to succeed or fail before the pair is looked up.
std::u16string DecodeGb18030(std::span<const std::uint8_t> bytes, const Gb18030Table& table) {
  std::u16string text;
  text.reserve(bytes.size());
  const std::size_t size = bytes.size();
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t first = bytes[at];
    if (first < 0x80) {
      AppendPageLetter(text, first);
      ++at;
      continue;
    }
    if (first == 0x80 || first == 0xFF) {
      text += first == 0x80 ? u'\x20AC' : kBadSequenceMark;
      ++at;
      continue;
    }
    if (at + 1 >= size) {  // cut after its lead
      text += kBadSequenceMark;
      break;
    }
    const std::uint8_t second = bytes[at + 1];
    if (ByteWithin(second, 0x30, 0x39)) {
      // Four bytes: lead, digit, lead, digit. A broken one is read again from its digit.
      const bool thirdFits = at + 2 < size && ByteWithin(bytes[at + 2], 0x81, 0xFE);
      const bool fourthFits = at + 3 < size && ByteWithin(bytes[at + 3], 0x30, 0x39);
      if (!thirdFits || !fourthFits) {
        text += kBadSequenceMark;
        // A sequence that is sound as far as it goes but meets the end of the input gives one mark
        // and ends the text, as 81 30 81 does. In 81 30 41 the third byte is wrong, so only the
        // lead is dropped and "0A" is read after the mark.
        const bool cut = at + 2 >= size || (thirdFits && at + 3 >= size);
        at = cut ? size : at + 1;
        continue;
      }
      // The digits count in tens and the leads in 126s. For 90 30 81 30 this is (15 * 10 + 0) *
      // 126 * 10 = 189000, the first pointer beyond the BMP, hence U+10000; the last, 1237575,
      // gives U+10FFFF.
      const std::size_t pointer =
          ((static_cast<std::size_t>(first - 0x81) * 10 + (second - 0x30)) * 126 + (bytes[at + 2] - 0x81)) * 10 +
          (bytes[at + 3] - 0x30);
      if (pointer >= 189000 && pointer <= 1237575) AppendPageLetter(text, 0x10000 + static_cast<char32_t>(pointer - 189000));
      else if (pointer == 7457) text += u'\xE7C7';
      else text += pointer < table.fourByte.size() ? table.fourByte[pointer] : kBadSequenceMark;
      at += 4;
      continue;
    }
    if (ByteWithin(second, 0x40, 0x7E) || ByteWithin(second, 0x80, 0xFE)) {
      // Trails skip 0x7F, so those above it subtract one more to keep the cells dense. B0 A1 is 47
      // * 190 + 96 = 9026.
      const std::size_t pointer = static_cast<std::size_t>(first - 0x81) * 190 + (second - (second < 0x7F ? 0x40 : 0x41));
      const char16_t letter = LetterAt(table.twoByte, pointer);
      text += letter;
      // An unknown pair whose second byte is ASCII gives that byte back.
      at += letter == kBadSequenceMark && second < 0x80 ? 1 : 2;
      continue;
    }
    text += kBadSequenceMark;
    // An ASCII second byte is kept and read again, so that a stray lead does not swallow a quote
    // or a bracket of the page's markup.
    at += second < 0x80 ? 1 : 2;
  }
  return text;
}

// Sequences are one, two or three bytes long, told by the lead: 8E for katakana, 8F for the
// three-byte set, A1 to FE for JIS X 0208.
std::u16string DecodeEucJp(std::span<const std::uint8_t> bytes, const DoubleByteTable& jis0208) {
  std::u16string text;
  text.reserve(bytes.size());
  const std::size_t size = bytes.size();
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t first = bytes[at];
    if (first < 0x80) {
      AppendPageLetter(text, first);
      ++at;
      continue;
    }
    const bool lead = first == 0x8E || first == 0x8F || ByteWithin(first, 0xA1, 0xFE);
    if (!lead) {
      text += kBadSequenceMark;
      ++at;
      continue;
    }
    if (at + 1 >= size) {
      text += kBadSequenceMark;
      break;
    }
    const std::uint8_t second = bytes[at + 1];
    if (first == 0x8E && ByteWithin(second, 0xA1, 0xDF)) {  // half-width katakana
      // The katakana lie in the same order in both sets, so an offset is enough: 8E B1 gives
      // U+FF71.
      text += static_cast<char16_t>(0xFF61 + (second - 0xA1));
      at += 2;
    } else if (first == 0x8F && ByteWithin(second, 0xA1, 0xFE)) {
      // JIS X 0212, which the system's tables lack: one mark for the letter.
      text += kBadSequenceMark;
      // Steps over the third byte only if it can belong to the letter; otherwise it is read as the
      // start of the next one.
      at += at + 2 < size && ByteWithin(bytes[at + 2], 0xA1, 0xFE) ? 3 : 2;
    } else if (ByteWithin(first, 0xA1, 0xFE) && ByteWithin(second, 0xA1, 0xFE)) {
      // Row times 94 plus cell: A4 A2 is 3 * 94 + 1 = 283.
      text += LetterAt(jis0208, static_cast<std::size_t>(first - 0xA1) * 94 + (second - 0xA1));
      at += 2;
    } else {
      text += kBadSequenceMark;
      at += second < 0x80 ? 1 : 2;
    }
  }
  return text;
}

// An escape sets the mode by which the following bytes are read, and it stays until the next known
// escape; a line's end does not reset it.
std::u16string DecodeIso2022Jp(std::span<const std::uint8_t> bytes, const DoubleByteTable& jis0208) {
  enum class Mode { kAscii, kRoman, kKatakana, kJis0208 };
  std::u16string text;
  text.reserve(bytes.size());
  Mode mode = Mode::kAscii;
  bool escapedLast = false;  // an escape straight after another switches nothing shown
  const std::size_t size = bytes.size();
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t byte = bytes[at];
    if (byte == 0x1B) {
      // Bytes past the end read as 0, which matches no escape, so one cut short is treated as
      // unknown.
      const std::uint8_t a = at + 1 < size ? bytes[at + 1] : 0, b = at + 2 < size ? bytes[at + 2] : 0;
      Mode next = mode;
      bool known = true;
      if (a == '(' && b == 'B') next = Mode::kAscii;
      else if (a == '(' && b == 'J') next = Mode::kRoman;
      else if (a == '(' && b == 'I') next = Mode::kKatakana;
      else if (a == '$' && (b == '@' || b == 'B')) next = Mode::kJis0208;
      else known = false;
      if (!known) {
        text += kBadSequenceMark;
        // Only the escape byte is passed; the bytes after it are read as letters in the mode that
        // still holds.
        ++at;
        escapedLast = false;
        continue;
      }
      // The mark stands for the earlier escape, which had no text; the new mode still takes
      // effect.
      if (escapedLast) text += kBadSequenceMark;
      mode = next;
      escapedLast = true;
      at += 3;
      continue;
    }
    escapedLast = false;
    switch (mode) {
      case Mode::kAscii:
      case Mode::kRoman:
        if (byte >= 0x80 || byte == 0x0E || byte == 0x0F) text += kBadSequenceMark;
        else if (mode == Mode::kRoman && byte == 0x5C) text += u'\x00A5';
        else if (mode == Mode::kRoman && byte == 0x7E) text += u'\x203E';
        else AppendPageLetter(text, byte);
        ++at;
        break;
      case Mode::kKatakana:
        text += ByteWithin(byte, 0x21, 0x5F) ? static_cast<char16_t>(0xFF61 + (byte - 0x21)) : kBadSequenceMark;
        ++at;
        break;
      case Mode::kJis0208: {
        if (!ByteWithin(byte, 0x21, 0x7E)) {
          // A newline is let through without leaving the mode, so the two-byte letters go on in
          // the next line.
          text += byte == 0x0A ? u'\n' : kBadSequenceMark;
          ++at;
          break;
        }
        if (at + 1 >= size) {
          text += kBadSequenceMark;
          at = size;
          break;
        }
        const std::uint8_t trail = bytes[at + 1];
        if (ByteWithin(trail, 0x21, 0x7E)) {
          // The same table as for euc-jp, with seven-bit bytes: 24 22 is again pointer 283.
          text += LetterAt(jis0208, static_cast<std::size_t>(byte - 0x21) * 94 + (trail - 0x21));
          at += 2;
        } else {
          text += kBadSequenceMark;
          at += trail == 0x1B ? 1 : 2;  // an escape is read as one
        }
        break;
      }
    }
  }
  return text;
}

const Gb18030Table& SystemGb18030Table() {
  // A function's static is built by the first caller while others on other threads wait, so
  // decoders may share it. That first call asks the system for 23,940 pairs.
  static const Gb18030Table table = [] {
    DoubleByteTable twoByte(kGbkPointers, 0);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
        if (trail != 0x7F)
          twoByte[(lead - 0x81) * 190 + (trail - (trail < 0x7F ? 0x40 : 0x41))] =
              SystemLetter(936, static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
    return MakeGb18030Table(std::move(twoByte));
  }();
  return table;
}

const DoubleByteTable& SystemJis0208Table() {
  static const DoubleByteTable table = [] {
    // The row and cell loops follow the pointer order DecodeEucJp computes, so an entry's index is
    // its pointer.
    DoubleByteTable jis(kJis0208Pointers, 0);
    for (unsigned row = 0; row < 94; ++row)
      for (unsigned cell = 0; cell < 94; ++cell)
        jis[row * 94 + cell] =
            SystemLetter(20932, static_cast<std::uint8_t>(0xA1 + row), static_cast<std::uint8_t>(0xA1 + cell));
    return jis;
  }();
  return table;
}

}  // namespace preview
