#pragma once
// When two names may be one name on the target. Windows and NTFS compare names
// without case, each by a table of its own (the volume's upcase table, the
// system's); a save must never take two names for different where any of them
// takes them for one. Names are compared here after folding each letter to the
// least letter of its case class, the classes joining Unicode's simple case
// folding with the simple upper, lower and title case mappings: a superset of
// every such table, so names that fold apart differ on every target. Names that
// fold alike may still differ there: the target's file system then decides.
//
// Folding keeps the length in UTF-16 units: a letter beyond the Basic
// Multilingual Plane (a surrogate pair) folds to another such letter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
namespace name_folding {

struct SupplementaryFold {
  uint32_t From;
  uint32_t To;
};
// NameFoldingTable.cpp, made by make_name_folding_table.py.
extern const uint8_t kBlockOfHighByte[256];
extern const uint16_t kDeltaBlocks[][256];
extern const SupplementaryFold kSupplementaryFolds[];
extern const std::size_t kSupplementaryFoldCount;

char32_t FoldSupplementary(char32_t letter);

}  // namespace name_folding

// One unit of the Basic Multilingual Plane folded; ASCII, nearly every unit of a
// saved name, without the table.
inline char16_t FoldedNameUnit(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
  return static_cast<char16_t>(c + name_folding::kDeltaBlocks[name_folding::kBlockOfHighByte[c >> 8]][c & 0xFF]);
}

// Calls `take(unit)` for each folded unit of the `length` units `text[0]` ...;
// `text` is any view whose units are read with [].
template <class Text, class Take>
void ForEachFoldedUnit(const Text& text, std::size_t length, Take&& take) {
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
      const char16_t low = text[i + 1];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        const char32_t folded =
            name_folding::FoldSupplementary(0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{low} - 0xDC00));
        take(static_cast<char16_t>(0xD800 + ((folded - 0x10000) >> 10)));
        take(static_cast<char16_t>(0xDC00 + ((folded - 0x10000) & 0x3FF)));
        ++i;
        continue;
      }
    }
    take(FoldedNameUnit(c));
  }
}

// The name folded: two names may be one on the target only when these are equal.
std::u16string FoldedName(std::u16string_view name);

}  // namespace engine
