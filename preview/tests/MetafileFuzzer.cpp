// The enhanced-metafile structure check over arbitrary bytes.
#include <cstdint>
#include <span>

#include "MetafileStructure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  preview::EnhancedMetafileDefect(std::span<const uint8_t>(data, size));
  return 0;
}
