// The structure checks of enhanced and Windows metafiles over arbitrary bytes, and
// the bounded copies of those they find whole: each copy whole again, and every
// record it keeps one the player may read as it is.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "BoundedMetafile.h"
#include "EnhancedMetafileRecord.h"
#include "MetafileStructure.h"
#include "WindowsMetafileRecord.h"

namespace {

// Little-endian fields of a copy the structure check found whole (0 past its end).
uint32_t Field(std::span<const uint8_t> bytes, uint64_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
  return value;
}

void CheckEnhanced(std::span<const uint8_t> bytes) {
  if (!preview::EnhancedMetafileDefect(bytes).empty()) return;
  preview::WorkGate gate;
  const preview::BoundedMetafile bounded = preview::BoundMetafile(bytes, gate);
  if (!preview::EnhancedMetafileDefect(bounded.bytes).empty()) std::abort();
  const std::span<const uint8_t> copy(bounded.bytes);
  const uint32_t handles = Field(copy, 56, 2);
  // The records between the header and the end.
  for (uint64_t at = Field(copy, 4, 4); at + 8 <= copy.size();) {
    const uint32_t type = Field(copy, at, 4), size = Field(copy, at + 4, 4);
    if (type == 14) break;
    const preview::RecordProof proof = preview::ProveEnhancedRecord(copy.subspan(at, size), handles,
                                                                     preview::MetafileLimits{}.bitmapPixels);
    if (proof.verdict != preview::RecordVerdict::kFits) std::abort();
    at += size;
  }
}

void CheckWindows(std::span<const uint8_t> bytes) {
  if (!preview::WindowsMetafileDefect(bytes).empty()) return;
  preview::WorkGate gate;
  const preview::BoundedMetafile bounded = preview::BoundWindowsMetafile(bytes, gate);
  if (!preview::WindowsMetafileDefect(bounded.bytes).empty()) std::abort();
  const std::span<const uint8_t> copy(bounded.bytes);
  const uint64_t base = preview::PlaceableHeaderBytes(copy);
  const uint32_t objects = Field(copy, base + 10, 2);
  for (uint64_t at = base + 18; at + 6 <= copy.size();) {
    const uint64_t size = uint64_t{Field(copy, at, 4)} * 2;
    if (Field(copy, at + 4, 2) == preview::kWmfEndOfFile) break;
    const preview::RecordProof proof = preview::ProveWindowsRecord(copy.subspan(at, size), objects,
                                                                    preview::MetafileLimits{}.bitmapPixels);
    if (proof.verdict != preview::RecordVerdict::kFits) std::abort();
    at += size;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  CheckEnhanced(bytes);
  CheckWindows(bytes);
  return 0;
}
