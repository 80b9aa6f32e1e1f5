// The enhanced-metafile structure check over arbitrary bytes, and the bounded copy
// of those it finds whole (itself whole again).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "BoundedMetafile.h"
#include "MetafileStructure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (!preview::EnhancedMetafileDefect(bytes).empty()) return 0;
  preview::WorkGate gate;
  const preview::BoundedMetafile bounded = preview::BoundMetafile(bytes, gate);
  if (!preview::EnhancedMetafileDefect(bounded.bytes).empty()) std::abort();
  return 0;
}
