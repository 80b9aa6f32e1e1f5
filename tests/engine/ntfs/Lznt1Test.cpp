#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ntfs/Lznt1.h"

using namespace engine::ntfs;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// A chunk header: the data's byte count - 1, and bit 15 for compressed data.
Bytes ChunkHeader(std::size_t dataBytes, bool compressed) {
  const uint16_t header = static_cast<uint16_t>((dataBytes - 1) | 0x3000 | (compressed ? 0x8000 : 0));
  return {static_cast<uint8_t>(header), static_cast<uint8_t>(header >> 8)};
}
Bytes MakeChunk(const Bytes& data, bool compressed = true) {
  return Concat({ChunkHeader(data.size(), compressed), data});
}

// "abc" as literals, then a reference 3 back of 8 bytes: "abcabcabcab". At
// position 3 a reference has 4 offset bits and 12 length bits: (3 - 1) << 12 | (8 - 3).
const Bytes kRepeatingData = {0x08, 'a', 'b', 'c', 0x05, 0x20};
// Three literals only.
Bytes LiteralGroup(const std::string& text) { return Concat({{0x00}, Ascii(text)}); }

Bytes PatternBytes(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

struct PlacedBytes {
  std::size_t offset;
  Bytes bytes;
};

struct Lznt1Case {
  const char* label;
  Bytes stored;
  std::size_t unitBytes;
  std::vector<PlacedBytes> expected;  // every other byte of the unit is zero
  bool damaged;
};

class Lznt1DecodeTest : public testing::TestWithParam<Lznt1Case> {};

TEST_P(Lznt1DecodeTest, DecodesIntoTheWholeUnit) {
  const Lznt1Case& c = GetParam();
  Bytes expected(c.unitBytes, 0);
  for (const PlacedBytes& placed : c.expected)
    std::copy(placed.bytes.begin(), placed.bytes.end(), expected.begin() + placed.offset);
  // Filled with a marker first: every byte of the unit must be written.
  Bytes unit(c.unitBytes, 0xEE);
  const Lznt1Result result = DecompressLznt1Unit(c.stored, unit);
  EXPECT_EQ(result.Damaged, c.damaged);
  EXPECT_FALSE(result.Unsigned);
  ASSERT_EQ(unit.size(), expected.size());
  for (std::size_t i = 0; i < unit.size(); ++i) {
    if (unit[i] != expected[i]) {
      ADD_FAILURE() << "first difference at byte " << i << ": " << int(unit[i]) << " instead of " << int(expected[i]);
      break;
    }
  }
}

// 20 literals, then at position 20 a reference to the start: there the offset
// takes 5 bits and the length 11, so 0x9802 is offset 20, length 5. Read with the
// split of the chunk's start (12 length bits) it would be offset 10, length 2,053.
Bytes FurtherInData() {
  return Concat({{0x00}, Ascii("ABCDEFGH"), {0x00}, Ascii("IJKLMNOP"), {0x10}, Ascii("QRST"), {0x02, 0x98}});
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, Lznt1DecodeTest,
    testing::Values(
        Lznt1Case{"StoredChunk", MakeChunk(PatternBytes(4096), false), 8192, {{0, PatternBytes(4096)}}, false},
        Lznt1Case{
            "LiteralsAndAnOverlappingReference", MakeChunk(kRepeatingData), 4096, {{0, Ascii("abcabcabcab")}}, false},
        Lznt1Case{"ReferenceSplitMovesWithThePosition",
                  MakeChunk(FurtherInData()),
                  4096,
                  {{0, Ascii("ABCDEFGHIJKLMNOPQRSTABCDE")}},
                  false},
        // A chunk that decodes short leaves zeros to the next chunk's start.
        Lznt1Case{"ShortChunkIsFollowedByZeros",
                  Concat({MakeChunk(LiteralGroup("abc")), MakeChunk(LiteralGroup("xyz"))}),
                  8192,
                  {{0, Ascii("abc")}, {4096, Ascii("xyz")}},
                  false},
        Lznt1Case{"EndMarkEndsTheUnit",
                  Concat({MakeChunk(LiteralGroup("abc")), {0, 0}, MakeChunk(LiteralGroup("xyz"))}),
                  8192,
                  {{0, Ascii("abc")}},
                  false},
        // Cluster slack after the last chunk of a full unit is not read.
        Lznt1Case{"FullUnitIgnoresWhatFollows",
                  Concat({MakeChunk(LiteralGroup("abc")), MakeChunk(LiteralGroup("xyz"))}),
                  4096,
                  {{0, Ascii("abc")}},
                  false},
        // A unit stored compressed holds a chunk at least: NTFS makes a unit of
        // zeros a hole. Clusters whose first header is 0 are damage.
        Lznt1Case{"NoChunkBeforeTheEndMark",
                  Concat({{0, 0}, MakeChunk(LiteralGroup("abc"))}),
                  8192,
                  {},
                  true},
        Lznt1Case{"NoBytes", {}, 4096, {}, true}, Lznt1Case{"OneByte", {0x05}, 4096, {}, true},
        // Damage: the chunks before the damaged one stay, the rest is zeros.
        Lznt1Case{"ReferenceAtTheChunkStart",
                  Concat({MakeChunk(LiteralGroup("abc")), MakeChunk({0x01, 0x00, 0x00})}),
                  8192,
                  {{0, Ascii("abc")}},
                  true},
        Lznt1Case{"ReferenceBeforeTheChunkStart",
                  Concat({MakeChunk(LiteralGroup("abc")), MakeChunk({0x08, 'a', 'b', 'c', 0x00, 0x30})}),
                  8192,
                  {{0, Ascii("abc")}},
                  true},
        // Offset 3, length 4,098: past the chunk's 4,096 bytes.
        Lznt1Case{"ReferencePastTheChunkEnd", MakeChunk({0x08, 'a', 'b', 'c', 0xFF, 0x2F}), 4096, {}, true},
        Lznt1Case{"TruncatedReference", MakeChunk({0x08, 'a', 'b', 'c', 0x05}), 4096, {}, true},
        Lznt1Case{"ChunkLongerThanTheStoredBytes",
                  Concat({MakeChunk(LiteralGroup("abc")), ChunkHeader(200, true), Ascii("ab")}),
                  8192,
                  {{0, Ascii("abc")}},
                  true},
        // "abc", a reference of 4,093 bytes to the chunk's end, then one literal more.
        Lznt1Case{"LiteralPastTheChunkEnd", MakeChunk({0x08, 'a', 'b', 'c', 0xFA, 0x2F, 'x'}), 8192, {}, true},
        Lznt1Case{"StoredChunkLongerThanTheUnit", MakeChunk(PatternBytes(4096), false), 1024, {}, true}),
    [](const auto& info) { return info.param.label; });

// A chunk header without the signature 0b011 in bits 12-14 is written by no
// writer: its bytes are decoded as they come, and the unit is no proof of them.
TEST(Lznt1Decode, AHeaderWithoutTheSignatureIsDecodedButMarked) {
  for (const uint16_t signatureBits : {0x0000, 0x1000, 0x7000}) {
    const uint16_t header = static_cast<uint16_t>(signatureBits | 0x8000 | (kRepeatingData.size() - 1));
    const Bytes stored = Concat({{static_cast<uint8_t>(header), static_cast<uint8_t>(header >> 8)}, kRepeatingData});
    Bytes unit(4096, 0xEE);
    const Lznt1Result result = DecompressLznt1Unit(stored, unit);
    EXPECT_TRUE(result.Unsigned) << signatureBits;
    EXPECT_FALSE(result.Damaged) << signatureBits;
    EXPECT_EQ(Bytes(unit.begin(), unit.begin() + 11), Ascii("abcabcabcab")) << signatureBits;
  }
}

// The chunks Lznt1RunsBound counts, written out: a run of 32 or more of one byte
// as that byte and references of offset 1 (18 bytes each, the last 3 to 18),
// every other byte a literal; a chunk that would not shrink stored as it is.
Bytes RunsEncoding(const Bytes& data) {
  Bytes stored;
  for (std::size_t chunk = 0; chunk < data.size(); chunk += 4096) {
    const Bytes bytes(data.begin() + static_cast<std::ptrdiff_t>(chunk),
                      data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), chunk + 4096)));
    std::vector<Bytes> tokens;
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t run = 1;
      while (at + run < bytes.size() && bytes[at + run] == bytes[at]) ++run;
      if (run < 32) {
        for (std::size_t i = 0; i < run; ++i) tokens.push_back({bytes[at + i]});
      } else {
        tokens.push_back({bytes[at]});
        for (std::size_t left = run - 1; left > 0;) {
          const std::size_t length = left > 18 && left < 21 ? left - 3 : std::min<std::size_t>(left, 18);
          tokens.push_back({static_cast<uint8_t>(length - 3), 0});  // offset 1: its bits are 0
          left -= length;
        }
      }
      at += run;
    }
    Bytes packed;
    for (std::size_t t = 0; t < tokens.size(); t += 8) {
      uint8_t flags = 0;
      Bytes group;
      for (std::size_t i = t; i < std::min(tokens.size(), t + 8); ++i) {
        if (tokens[i].size() == 2) flags = static_cast<uint8_t>(flags | (1u << (i - t)));
        group.insert(group.end(), tokens[i].begin(), tokens[i].end());
      }
      packed = Concat({packed, {flags}, group});
    }
    stored = Concat({stored, packed.size() < bytes.size() ? MakeChunk(packed) : MakeChunk(bytes, false)});
  }
  return stored;
}

// The bound is what such chunks take, and they decode to the bytes: a unit any
// compressor that finds runs of one byte writes in no more. A unit of bytes that
// do not shrink with a cluster of zeros (512 bytes) among them still takes more
// than 15 of its 16 clusters of 512 bytes, as its writer stored it; with 1,024
// bytes of zeros or more, fewer.
TEST(Lznt1RunsBound, CountsWhatChunksOfRunsTakeThatDecodeToTheBytes) {
  const auto withZeros = [](std::size_t size, std::size_t from, std::size_t zeros) {
    Bytes bytes = PatternBytes(size);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), zeros, uint8_t{0});
    return bytes;
  };
  struct Case {
    const char* Label;
    Bytes Data;
    bool UnderFifteenClusters;
  };
  for (const Case& c : {Case{"no runs", PatternBytes(8192), false}, Case{"one zero cluster", withZeros(8192, 4500, 512), false},
                        Case{"two zero clusters", withZeros(8192, 4500, 1024), true},
                        Case{"last 8 clusters zeros", withZeros(8192, 4096, 4096), true},
                        Case{"first 13 clusters zeros", withZeros(8192, 0, 6656), true},
                        Case{"zeros across chunks", withZeros(8192, 3000, 2000), true},
                        Case{"run of 31", withZeros(8192, 100, 31), false}, Case{"short", withZeros(40, 0, 40), true}}) {
    const Bytes stored = RunsEncoding(c.Data);
    EXPECT_EQ(Lznt1RunsBound(c.Data), stored.size()) << c.Label;
    EXPECT_EQ(Lznt1RunsBound(c.Data) <= 15 * 512, c.UnderFifteenClusters) << c.Label;
    Bytes unit(c.Data.size(), 0xEE);
    const Lznt1Result result = DecompressLznt1Unit(stored, unit);
    EXPECT_FALSE(result.Damaged || result.Unsigned) << c.Label;
    EXPECT_EQ(unit, c.Data) << c.Label;
  }
  EXPECT_EQ(Lznt1RunsBound({}), 0u);
}

}  // namespace
