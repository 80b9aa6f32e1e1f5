#include "fat/LongNameSets.h"

#include <algorithm>
#include <array>
#include <vector>

#include "fat/FatDirectoryEntry.h"

namespace engine {
namespace {

constexpr uint8_t kMostLongNameEntries = 20;  // 255 characters
constexpr size_t kCharsPerEntry = 13;
constexpr std::array<size_t, kCharsPerEntry> kCharOffsets = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
constexpr char16_t kPadding = 0xFFFF;
// The first byte of a short name that stands for 0xE5 (which marks an entry deleted).
constexpr uint8_t kStandsForE5 = 0x05;

// A live long-name entry with the fields every writer leaves zero zero and an
// ordinal a set can carry.
bool IsLiveLongEntry(const uint8_t* entry) {
  if (entry[11] != kAttrLongName || entry[0] == 0 || entry[0] == kDeletedMark || (entry[0] & 0x80) != 0) return false;
  const uint8_t ordinal = entry[0] & kOrdinalBits;
  return ordinal >= 1 && ordinal <= kMostLongNameEntries && entry[12] == 0 && entry[26] == 0 && entry[27] == 0;
}

uint8_t OrdinalOf(const uint8_t* entry) { return entry[0] & kOrdinalBits; }
bool IsSetsFirst(const uint8_t* entry) { return (entry[0] & kLastLongEntryFlag) != 0; }

char16_t CharAt(const uint8_t* entry, size_t i) {
  return static_cast<char16_t>(entry[kCharOffsets[i]] | entry[kCharOffsets[i] + 1] << 8);
}

bool IsNameChar(char16_t c) {
  if (c < 0x20 || c == kPadding) return false;
  switch (c) {
    case u'"': case u'*': case u'/': case u':': case u'<': case u'>': case u'?': case u'\\': case u'|':
      return false;
    default:
      return true;
  }
}

// Appends the entry's characters to `name`; false when they are not a name's:
// only the set's first entry may end the name (a NUL, then one padding
// throughout: 0xFFFF, or zeros as some writers leave), and it holds one
// character at least.
bool AppendChars(const uint8_t* entry, std::u16string& name) {
  const bool first = IsSetsFirst(entry);
  size_t i = 0;
  for (; i < kCharsPerEntry; ++i) {
    const char16_t c = CharAt(entry, i);
    if (c == 0 && first && i > 0) break;
    if (!IsNameChar(c)) return false;
    name += c;
  }
  if (i + 1 >= kCharsPerEntry) return true;
  const char16_t padding = CharAt(entry, i + 1);
  if (padding != kPadding && padding != 0) return false;
  for (i += 2; i < kCharsPerEntry; ++i) {
    if (CharAt(entry, i) != padding) return false;
  }
  return true;
}

bool IsLiveShortEntry(const uint8_t* entry) {
  return entry[0] != 0 && entry[0] != kDeletedMark && entry[0] != '.' && entry[11] != kAttrLongName &&
         (entry[11] & (kAttrVolumeLabel | 0xC0)) == 0;
}

uint8_t ChecksumOf(const uint8_t* entry) {
  std::array<uint8_t, 11> name{};
  std::copy_n(entry, name.size(), name.begin());
  return ShortNameChecksum(name);
}

// Whether the short name's byte `b` can stand for the long name's character `c`.
bool ByteFitsChar(uint8_t b, char16_t c) {
  if (c >= 0x80) return b == '_' || b >= 0x80;
  if (c >= u'a' && c <= u'z') return b == c - u'a' + 'A';
  if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return b == c;
  return b == c || b == '_';
}

bool FitsPrefix(std::span<const uint8_t> bytes, std::u16string_view chars) {
  if (bytes.size() > chars.size()) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!ByteFitsChar(bytes[i], chars[i])) return false;
  }
  return true;
}

bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }
bool IsHexDigit(uint8_t b) { return IsDigit(b) || (b >= 'A' && b <= 'F'); }

size_t TrimmedLength(std::span<const uint8_t> bytes) {
  size_t length = bytes.size();
  while (length > 0 && bytes[length - 1] == ' ') --length;
  return length;
}

}  // namespace

bool ShortNameFitsLongName(std::u16string_view longName, std::span<const uint8_t, 11> shortName) {
  // The long name as the short one is made from it: no spaces, no leading dots,
  // the extension after its last dot, the other dots left out of the base.
  std::u16string name;
  for (const char16_t c : longName) {
    if (c != u' ' && !(name.empty() && c == u'.')) name += c;
  }
  const size_t dot = name.rfind(u'.');
  std::u16string base;
  std::u16string_view extension;
  for (size_t i = 0; i < std::min(dot, name.size()); ++i) {
    if (name[i] != u'.') base += name[i];
  }
  if (dot != std::u16string::npos) extension = std::u16string_view(name).substr(dot + 1);

  std::array<uint8_t, 11> bytes{};
  std::copy(shortName.begin(), shortName.end(), bytes.begin());
  if (bytes[0] == kStandsForE5) bytes[0] = kDeletedMark;
  const std::span<const uint8_t> shortBase(bytes.data(), TrimmedLength(std::span<const uint8_t>(bytes.data(), 8)));
  const std::span<const uint8_t> shortExtension(bytes.data() + 8,
                                                TrimmedLength(std::span<const uint8_t>(bytes.data() + 8, 3)));
  // Some writers (fusefat) make every alias "~" and a number alone: it holds
  // nothing of any name.
  if (shortExtension.empty() && shortBase.size() >= 2 && shortBase[0] == '~' &&
      std::all_of(shortBase.begin() + 1, shortBase.end(), IsDigit)) {
    return true;
  }
  if (shortExtension.size() != std::min<size_t>(3, extension.size()) || !FitsPrefix(shortExtension, extension)) {
    return false;
  }
  if (shortBase.empty()) return false;
  // The long name's base as it is, where it fits.
  if (shortBase.size() == base.size() && FitsPrefix(shortBase, base)) return true;
  // Its first characters, a "~" and a number.
  size_t tilde = shortBase.size();
  while (tilde > 0 && IsDigit(shortBase[tilde - 1])) --tilde;
  if (tilde == shortBase.size() || tilde < 2 || shortBase[tilde - 1] != '~') return false;
  const std::span<const uint8_t> basis = shortBase.first(tilde - 1);
  if (FitsPrefix(basis, base)) return true;
  // Or its first two and four hex digits (after a few names of one basis).
  if (basis.size() < 4) return false;
  const size_t kept = basis.size() - 4;
  return kept <= 2 && FitsPrefix(basis.first(kept), base) &&
         std::all_of(basis.begin() + static_cast<std::ptrdiff_t>(kept), basis.end(), IsHexDigit);
}

std::optional<std::u16string> LongNameAcrossSeam(std::span<const uint8_t> before, std::span<const uint8_t> after) {
  const size_t entriesBefore = before.size() / kDirEntrySize;
  const size_t entriesAfter = after.size() / kDirEntrySize;
  if (entriesBefore == 0 || entriesAfter == 0) return std::nullopt;
  // The set's entries by ordinal, 1 to its count.
  std::array<const uint8_t*, kMostLongNameEntries + 1> byOrdinal{};
  const uint8_t* last = before.data() + (entriesBefore - 1) * kDirEntrySize;
  if (!IsLiveLongEntry(last)) return std::nullopt;
  const uint8_t checksum = last[13];
  const uint8_t atSeam = OrdinalOf(last);
  // Back from the seam to the set's first entry.
  uint8_t count = 0;
  for (size_t i = entriesBefore; i-- > 0;) {
    const uint8_t* entry = before.data() + i * kDirEntrySize;
    const uint8_t expected = static_cast<uint8_t>(atSeam + (entriesBefore - 1 - i));
    if (!IsLiveLongEntry(entry) || entry[13] != checksum || OrdinalOf(entry) != expected) return std::nullopt;
    byOrdinal[expected] = entry;
    if (IsSetsFirst(entry)) {
      count = expected;
      break;
    }
    if (expected == kMostLongNameEntries) return std::nullopt;
  }
  if (count == 0) return std::nullopt;
  // On from the seam to the short entry.
  size_t at = 0;
  for (uint8_t ordinal = atSeam - 1; ordinal >= 1; --ordinal, ++at) {
    if (at >= entriesAfter) return std::nullopt;
    const uint8_t* entry = after.data() + at * kDirEntrySize;
    if (!IsLiveLongEntry(entry) || IsSetsFirst(entry) || entry[13] != checksum || OrdinalOf(entry) != ordinal) {
      return std::nullopt;
    }
    byOrdinal[ordinal] = entry;
  }
  if (at >= entriesAfter) return std::nullopt;
  const uint8_t* shortEntry = after.data() + at * kDirEntrySize;
  if (!IsLiveShortEntry(shortEntry) || ChecksumOf(shortEntry) != checksum) return std::nullopt;
  std::u16string name;
  for (uint8_t ordinal = 1; ordinal <= count; ++ordinal) {
    if (!AppendChars(byOrdinal[ordinal], name)) return std::nullopt;
  }
  if (!ShortNameFitsLongName(name, std::span<const uint8_t, 11>(shortEntry, 11))) return std::nullopt;
  return name;
}

bool IsOneLongNameRun(std::span<const uint8_t> entries) {
  const size_t count = entries.size() / kDirEntrySize;
  if (count == 0) return false;
  const uint8_t* first = entries.data();
  std::u16string chars;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = first + i * kDirEntrySize;
    if (!IsLiveLongEntry(entry) || entry[13] != first[13] || OrdinalOf(entry) + i != OrdinalOf(first) ||
        (i > 0 && IsSetsFirst(entry)) || !AppendChars(entry, chars)) {
      return false;
    }
  }
  return true;
}

}  // namespace engine
