#pragma once
// The checksum a long name's entries carry of the 8.3 name they go with, for a
// name written as its 11 bytes ("FILE20~1BIN").

#include <array>
#include <cstdint>
#include <cstring>

#include "fat/FatDirectoryEntry.h"

namespace testsupport {

inline uint8_t ChecksumOfShortName(const char* name11) {
  std::array<uint8_t, 11> bytes{};
  std::memcpy(bytes.data(), name11, 11);
  return engine::ShortNameChecksum(bytes);
}

}  // namespace testsupport
