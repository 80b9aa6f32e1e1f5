#pragma once
// LZNT1, the compression of NTFS files and folders marked compressed. A
// compressed file is stored in compression units (16 clusters as a rule); a unit
// whose data fits in fewer clusters holds a sequence of chunks, each of which
// decodes to at most 4,096 bytes:
//   header  u16: bits 0-11 the chunk's data bytes - 1 (the header not counted),
//           bits 12-14 the signature 0b011, bit 15 set when the data is
//           compressed; a header of 0 ends the unit
//   data    uncompressed: the bytes as they are;
//           compressed: groups of a flag byte and 8 tokens, bit i of the flag
//           telling token i: 0 a literal byte, 1 a u16 back-reference into the
//           bytes this chunk decoded so far. The reference's split between
//           offset and length bits moves with the position in the chunk: the
//           further in, the more offset bits (12 length bits at first, 4 at last).
// A chunk that decodes to less than 4,096 bytes is followed by zeros up to the
// next chunk, and the unit's bytes after its last chunk are zeros.

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine::ntfs {

inline constexpr std::size_t kLznt1ChunkBytes = 4096;

struct Lznt1Result {
  // The unit holds no chunk, or a chunk ran past the unit's bytes or referred
  // outside what it had decoded: the unit's bytes from that chunk on are zeros.
  bool Damaged = false;
  // A chunk's header lacks the signature every writer gives it (Windows and
  // ntfs-3g alike): the unit's clusters hold something else now, such as another
  // file's bytes written there after this one was deleted. Its bytes are decoded
  // all the same, but are no proof of the file's.
  bool Unsigned = false;
  // Chunks decoded whole.
  std::size_t Chunks = 0;
};

// Decodes the stored bytes of one compression unit stored compressed (its
// clusters followed by a hole) into `unit`, which holds the unit's whole decoded
// size: every byte of it is written, zeros past the data. Never reads outside
// `stored` nor writes outside `unit`.
Lznt1Result DecompressLznt1Unit(std::span<const uint8_t> stored, std::span<uint8_t> unit);

// The most bytes a writer's LZNT1 chunks take for `data`, headers included,
// counting only what every compressor finds: a run of one byte repeated, as that
// byte and references of offset 1, each of the shortest reach a reference has
// anywhere in a chunk (18 bytes); every other byte as it is, and a chunk that
// would not shrink stored as it is. A writer stores a unit uncompressed only when
// its chunks would not leave free a cluster of those its data takes, so a unit
// stored so whose bytes come well under that (two clusters: a writer's chunks
// and end mark take a little more than the bound) is not as its writer stored it.
std::size_t Lznt1RunsBound(std::span<const uint8_t> data);

}  // namespace engine::ntfs
