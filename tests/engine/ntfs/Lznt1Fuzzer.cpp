// The LZNT1 decoder over hostile bytes: byte 0 chooses the unit's decoded size
// (1 to 32 blocks of 512 bytes, so units that end inside a chunk are tried too),
// the rest is the unit's stored bytes. The stored bytes are copied to a buffer of
// their exact size, so a read past them is caught by the sanitizer, and the unit
// is surrounded by guard bytes that must stay untouched.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "ntfs/Lznt1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t unitBytes = (std::size_t{data[0]} % 32 + 1) * 512;
  const std::vector<uint8_t> stored(data + 1, data + size);
  constexpr std::size_t kGuard = 64;
  constexpr uint8_t kGuardByte = 0xA5;
  std::vector<uint8_t> buffer(unitBytes + 2 * kGuard, kGuardByte);
  const std::span<uint8_t> unit(buffer.data() + kGuard, unitBytes);
  const engine::ntfs::Lznt1Result result = engine::ntfs::DecompressLznt1Unit(stored, unit);
  for (std::size_t i = 0; i < kGuard; ++i) {
    if (buffer[i] != kGuardByte || buffer[kGuard + unitBytes + i] != kGuardByte) std::abort();
  }
  // A unit holds whole chunks of 4,096 bytes at most, the last one cut by the unit's end.
  if (result.Chunks > (unitBytes + engine::ntfs::kLznt1ChunkBytes - 1) / engine::ntfs::kLznt1ChunkBytes) std::abort();
  return 0;
}
