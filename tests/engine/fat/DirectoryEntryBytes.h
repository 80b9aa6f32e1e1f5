#pragma once
// Directory entries as a writer leaves them, for tests that lay out folders
// byte by byte: a short entry, and a long name's set in the order its entries
// stand (its last part first, padding after the name's NUL), then its short entry.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ShortNameChecksumOf.h"
#include "fat/FatDirectoryEntry.h"

namespace testsupport {

using EntryBytes = std::vector<uint8_t>;

inline EntryBytes ShortEntryOf(const char* name11, uint8_t attributes, uint32_t cluster, uint32_t size) {
  EntryBytes entry(32, 0);
  std::memcpy(entry.data(), name11, 11);
  entry[11] = attributes;
  entry[20] = static_cast<uint8_t>(cluster >> 16);
  entry[21] = static_cast<uint8_t>(cluster >> 24);
  entry[24] = 0x21;  // 1980-01-01: every writer leaves a date
  entry[26] = static_cast<uint8_t>(cluster);
  entry[27] = static_cast<uint8_t>(cluster >> 8);
  for (int i = 0; i < 4; ++i) entry[28 + i] = static_cast<uint8_t>(size >> (8 * i));
  return entry;
}

// The long-name entries of `name` and the short entry `shortEntry` ends them with.
inline EntryBytes LongNameSetOf(const std::u16string& name, const EntryBytes& shortEntry) {
  static constexpr size_t kCharOffsets[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  const size_t count = (name.size() + 12) / 13;
  char name11[12] = {};
  std::memcpy(name11, shortEntry.data(), 11);
  const uint8_t checksum = ChecksumOfShortName(name11);
  EntryBytes bytes(count * 32, 0);
  for (size_t n = count; n >= 1; --n) {
    uint8_t* entry = bytes.data() + (count - n) * 32;
    entry[0] = static_cast<uint8_t>(n | (n == count ? 0x40 : 0));
    entry[11] = engine::kAttrLongName;
    entry[13] = checksum;
    for (size_t i = 0; i < 13; ++i) {
      const size_t at = (n - 1) * 13 + i;
      const char16_t c = at < name.size() ? name[at] : at == name.size() ? 0 : 0xFFFF;
      entry[kCharOffsets[i]] = static_cast<uint8_t>(c);
      entry[kCharOffsets[i] + 1] = static_cast<uint8_t>(c >> 8);
    }
  }
  bytes.insert(bytes.end(), shortEntry.begin(), shortEntry.end());
  return bytes;
}

}  // namespace testsupport
