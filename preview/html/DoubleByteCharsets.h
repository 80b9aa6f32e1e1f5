#pragma once
// Character sets of Chinese and Japanese pages that Windows (and Wine) has no code
// page to read by: gb18030 (GBK's two-byte letters, and four-byte sequences for the
// rest of Unicode), euc-jp and iso-2022-jp (escapes switching between ASCII,
// JIS-Roman, half-width katakana and JIS X 0208). Each is read here as browsers
// read it, from a table of its two-byte letters that the system's own code pages
// (936 for GBK, 20932 for EUC-JP) give. Every bad sequence is one U+FFFD and the
// text reads on past it; NULs (zero-filled clusters) become spaces.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace preview {

// The letters of a two-byte table by pointer; 0 where the table has none.
using DoubleByteTable = std::vector<char16_t>;

// GBK: leads 0x81..0xFE, trails 0x40..0x7E and 0x80..0xFE, 126 x 190 pointers.
constexpr std::size_t kGbkPointers = 126 * 190;
// JIS X 0208: 94 x 94 pointers, rows and cells 0x21..0x7E (0xA1..0xFE in EUC-JP).
constexpr std::size_t kJis0208Pointers = 94 * 94;
// gb18030's four-byte pointers of the Basic Multilingual Plane: every letter from
// U+0080 up that is not a surrogate and not one of the two-byte table's, in order.
constexpr std::size_t kGb18030BmpPointers = 39420;

struct Gb18030Table {
  DoubleByteTable twoByte;   // kGbkPointers
  DoubleByteTable fourByte;  // kGb18030BmpPointers
};

// gb18030's four-byte letters of the BMP, from its two-byte table.
Gb18030Table MakeGb18030Table(DoubleByteTable twoByte);

std::u16string DecodeGb18030(std::span<const std::uint8_t> bytes, const Gb18030Table& table);
std::u16string DecodeEucJp(std::span<const std::uint8_t> bytes, const DoubleByteTable& jis0208);
std::u16string DecodeIso2022Jp(std::span<const std::uint8_t> bytes, const DoubleByteTable& jis0208);

// Appends a letter of a page as UTF-16; a NUL as a space.
void AppendPageLetter(std::u16string& text, char32_t point);

// The tables as the system's code pages give them, made once at first use. Where
// the system has no such code page (the native build) every letter is missing.
const Gb18030Table& SystemGb18030Table();
const DoubleByteTable& SystemJis0208Table();

}  // namespace preview
