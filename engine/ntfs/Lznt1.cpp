#include "ntfs/Lznt1.h"

#include <algorithm>
#include <cstring>

namespace engine::ntfs {
namespace {

constexpr uint16_t kChunkSizeMask = 0x0FFF;
constexpr uint16_t kChunkCompressed = 0x8000;
constexpr uint16_t kChunkSignatureMask = 0x7000;
constexpr uint16_t kChunkSignature = 0x3000;

// Decodes one compressed chunk's data into `out` (at most one chunk's bytes);
// the bytes written, or nothing when the data is damaged.
bool DecodeCompressedChunk(std::span<const uint8_t> data, std::span<uint8_t> out, std::size_t& written) {
  std::size_t in = 0;
  std::size_t at = 0;
  while (in < data.size()) {
    const uint8_t flags = data[in++];
    for (int token = 0; token < 8 && in < data.size(); ++token) {
      if ((flags & (1u << token)) == 0) {
        if (at >= out.size()) return false;
        out[at++] = data[in++];
        continue;
      }
      if (data.size() - in < 2) return false;
      const uint16_t reference = static_cast<uint16_t>(data[in] | (data[in + 1] << 8));
      in += 2;
      // A reference needs something before it to refer to.
      if (at == 0) return false;
      // The offset takes as many bits as positions so far need, at least 4.
      unsigned offsetBits = 4;
      for (std::size_t reach = at - 1; reach >= 0x10; reach >>= 1) ++offsetBits;
      const unsigned lengthBits = 16 - offsetBits;
      const std::size_t length = (reference & ((1u << lengthBits) - 1)) + 3;
      const std::size_t offset = (static_cast<std::size_t>(reference) >> lengthBits) + 1;
      if (offset > at || length > out.size() - at) return false;
      // Byte by byte: a reference may overlap the bytes it produces.
      for (std::size_t i = 0; i < length; ++i, ++at) out[at] = out[at - offset];
    }
  }
  written = at;
  return true;
}

// The bytes of one chunk's data (no header) as Lznt1RunsBound counts them.
std::size_t ChunkRunsBound(std::span<const uint8_t> chunk) {
  // Shorter runs are left as they are: the bound needs no more to tell a unit.
  constexpr std::size_t kShortestRun = 32;
  constexpr std::size_t kShortestReach = 18;
  std::size_t literals = 0;
  std::size_t references = 0;
  for (std::size_t at = 0; at < chunk.size();) {
    std::size_t run = 1;
    while (at + run < chunk.size() && chunk[at + run] == chunk[at]) ++run;
    if (run >= kShortestRun) {
      // The byte, then references of 3 to 18 bytes each.
      literals += 1;
      references += (run - 1 + kShortestReach - 1) / kShortestReach;
    } else {
      literals += run;
    }
    at += run;
  }
  // A flag byte for every 8 tokens.
  const std::size_t compressed = literals + 2 * references + (literals + references + 7) / 8;
  return std::min(compressed, chunk.size());
}

}  // namespace

std::size_t Lznt1RunsBound(std::span<const uint8_t> data) {
  std::size_t bytes = 0;
  for (std::size_t at = 0; at < data.size(); at += kLznt1ChunkBytes) {
    bytes += 2 + ChunkRunsBound(data.subspan(at, std::min(kLznt1ChunkBytes, data.size() - at)));
  }
  return bytes;
}

Lznt1Result DecompressLznt1Unit(std::span<const uint8_t> stored, std::span<uint8_t> unit) {
  Lznt1Result result;
  std::size_t in = 0;
  std::size_t out = 0;
  while (out < unit.size() && stored.size() - in >= 2) {
    const uint16_t header = static_cast<uint16_t>(stored[in] | (stored[in + 1] << 8));
    if (header == 0) break;
    if ((header & kChunkSignatureMask) != kChunkSignature) result.Unsigned = true;
    const std::size_t dataBytes = static_cast<std::size_t>(header & kChunkSizeMask) + 1;
    if (dataBytes > stored.size() - in - 2) {
      result.Damaged = true;
      break;
    }
    const std::span<const uint8_t> data = stored.subspan(in + 2, dataBytes);
    const std::span<uint8_t> chunk = unit.subspan(out, std::min(kLznt1ChunkBytes, unit.size() - out));
    std::size_t written = 0;
    if ((header & kChunkCompressed) == 0) {
      written = std::min(data.size(), chunk.size());
      std::memcpy(chunk.data(), data.data(), written);
      if (written < data.size()) {
        result.Damaged = true;
        break;
      }
    } else if (!DecodeCompressedChunk(data, chunk, written)) {
      result.Damaged = true;
      break;
    }
    std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(written), chunk.end(), uint8_t{0});
    out += chunk.size();
    in += 2 + dataBytes;
    ++result.Chunks;
  }
  std::fill(unit.begin() + static_cast<std::ptrdiff_t>(out), unit.end(), uint8_t{0});
  // A unit stored compressed holds a chunk at least: NTFS stores a unit of
  // zeros as a hole, not as clusters whose first chunk header is 0.
  if (result.Chunks == 0) result.Damaged = true;
  return result;
}

}  // namespace engine::ntfs
