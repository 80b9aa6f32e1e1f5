// JPEG 2000 pictures written by ImageMagick (through OpenJPEG's encoder) at test
// time, in the file format and as bare codestreams, and damaged variants.
#include "Jpeg2000Image.h"

#include "Jpeg2000Header.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace preview {
namespace {

// Lossless unless a quality is given.
std::vector<uint8_t> MadeJpeg2000(const std::string& arguments, const std::string& name,
                                  const std::string& quality = "0") {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pelmo-jpeg2000-tests";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / name;
  const std::string command = "convert " + arguments + " -quality " + quality + " '" + file.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lossless coding keeps the colours exactly.
constexpr const char* kRedWithBlueRight = "-size 8x4 xc:'#FF0000' -fill '#0000FF' -draw 'rectangle 4,0 7,3'";

TEST(Jpeg2000Image, FileFormatAndCodestreamsAreDecoded) {
  for (const char* name : {"picture.jp2", "picture.j2k", "picture.j2c", "picture.jpc"}) {
    SCOPED_TRACE(name);
    const auto bytes = MadeJpeg2000(kRedWithBlueRight, name);
    ASSERT_FALSE(bytes.empty());
    RasterImage image;
    ASSERT_EQ(DecodeJpeg2000(bytes.data(), bytes.size(), image), RasterResult::kOk);
    ASSERT_EQ(image.width, 8u);
    ASSERT_EQ(image.height, 4u);
    EXPECT_EQ(image.pixels[0], 0xFF0000u);
    EXPECT_EQ(image.pixels[7], 0x0000FFu);
    EXPECT_EQ(image.pixels[3 * 8 + 3], 0xFF0000u);
  }
}

TEST(Jpeg2000Image, GreyPictureAndSixteenBitSamples) {
  const auto grey = MadeJpeg2000("-size 4x4 xc:'#808080' -colorspace Gray", "grey.j2k");
  RasterImage image;
  ASSERT_EQ(DecodeJpeg2000(grey.data(), grey.size(), image), RasterResult::kOk);
  EXPECT_EQ(image.pixels[5], 0x808080u);
  const auto deep = MadeJpeg2000("-size 4x4 xc:'#00FF00' -depth 16", "deep.jp2");
  ASSERT_EQ(DecodeJpeg2000(deep.data(), deep.size(), image), RasterResult::kOk);
  EXPECT_EQ(image.pixels[5], 0x00FF00u);
}

TEST(Jpeg2000Image, DamagedAndForeignBytesAreRefused) {
  const auto bytes = MadeJpeg2000("-size 64x64 plasma:fractal -seed 7", "noise.j2k");
  ASSERT_GT(bytes.size(), 200u);
  RasterImage image;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    RasterResult expected;
  };
  std::vector<uint8_t> noTiles(bytes.begin(), bytes.begin() + 60);
  std::vector<uint8_t> badSize = bytes;
  for (size_t i = 8; i < 16; ++i) badSize[i] = 0;  // SIZ: the picture's width and height
  const Case cases[] = {
      {"nothing", {}, RasterResult::kBadSignature},
      {"a PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, RasterResult::kBadSignature},
      {"only the markers", {0xFF, 0x4F, 0xFF, 0x51}, RasterResult::kTruncatedHeader},
      {"no size", badSize, RasterResult::kTruncatedHeader},
      {"cut inside the header", noTiles, RasterResult::kTruncatedHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeJpeg2000(c.bytes.data(), c.bytes.size(), image), c.expected);
    EXPECT_TRUE(image.pixels.empty());
  }
  // Picture data overwritten after the main header: refused, never a picture
  // made of whatever the library had.
  std::vector<uint8_t> scrambled = bytes;
  for (size_t i = scrambled.size() / 2; i < scrambled.size() - 2; ++i) scrambled[i] = 0xFF;
  EXPECT_NE(DecodeJpeg2000(scrambled.data(), scrambled.size(), image), RasterResult::kOk);
}

// A bare codestream written field by field: the main header (SIZ, COD, QCD), one
// tile-part with a few bytes of data, and the end marker. Only what the headers
// claim matters to the tests; the data does not decode.
struct CodestreamClaims {
  uint32_t width = 64, height = 64;
  uint32_t tileWidth = 64, tileHeight = 64;
  uint16_t components = 1;
  uint8_t levels = 0;                  // decomposition levels: levels + 1 resolutions
  uint8_t codeBlockExponent = 4;       // code-blocks 2^(e+2) samples on a side
  std::vector<uint8_t> precincts;      // one byte per resolution (PPy << 4 | PPx); none: the largest
  std::vector<uint8_t> tilePartCoding; // a COD in the tile-part header: its precincts (with 2 x 2 code-blocks)
  int emptyPackets = 16;               // one zero byte each: the tile's data
  std::vector<uint8_t> beforeCoding;   // bytes between SIZ and the main header's COD
};

std::vector<uint8_t> Codestream(const CodestreamClaims& c) {
  std::vector<uint8_t> b;
  auto put = [&b](uint64_t v, int width) {
    for (int i = width - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto codingStyle = [&](const std::vector<uint8_t>& precincts, uint8_t codeBlockExponent) {
    put(0xFF52, 2);                            // COD
    put(12 + precincts.size(), 2);             //   Lcod
    put(precincts.empty() ? 0 : 1, 1);         //   Scod: precinct sizes follow
    put(0, 1); put(1, 2); put(0, 1);           //   LRCP, one layer, no colour transform
    put(c.levels, 1);
    put(codeBlockExponent, 1); put(codeBlockExponent, 1);
    put(0, 1); put(1, 1);                      //   no code-block style, 5/3 wavelet
    for (uint8_t p : precincts) put(p, 1);
  };
  put(0xFF4F, 2);                              // SOC
  put(0xFF51, 2);                              // SIZ
  put(38 + 3 * c.components, 2);               //   Lsiz
  put(0, 2);                                   //   Rsiz: no profile
  put(c.width, 4); put(c.height, 4);           //   Xsiz, Ysiz
  put(0, 4); put(0, 4);                        //   XOsiz, YOsiz
  put(c.tileWidth, 4); put(c.tileHeight, 4);   //   XTsiz, YTsiz
  put(0, 4); put(0, 4);                        //   XTOsiz, YTOsiz
  put(c.components, 2);                        //   Csiz
  for (uint16_t i = 0; i < c.components; ++i) {
    put(7, 1); put(1, 1); put(1, 1);           //   8-bit unsigned, not subsampled
  }
  b.insert(b.end(), c.beforeCoding.begin(), c.beforeCoding.end());
  codingStyle(c.precincts, c.codeBlockExponent);
  const int subbands = 3 * c.levels + 1;
  put(0xFF5C, 2);                              // QCD
  put(3 + subbands, 2);
  put(0x40, 1);                                //   no quantisation, two guard bits
  for (int i = 0; i < subbands; ++i) put(9 << 3, 1);
  put(0xFF90, 2);                              // SOT
  put(10, 2); put(0, 2); put(0, 4);            //   tile 0, length: to the end
  put(0, 1); put(1, 1);                        //   part 0 of 1
  if (!c.tilePartCoding.empty()) codingStyle(c.tilePartCoding, 0);
  put(0xFF93, 2);                              // SOD
  for (int i = 0; i < c.emptyPackets; ++i) put(0, 1);  //   empty packets
  put(0xFFD9, 2);                              // EOC
  return b;
}

// The pixel cap in one tile with 2 x 2 precincts: a code-block for every sample.
CodestreamClaims CodeBlockPerSample() {
  CodestreamClaims c;
  c.width = c.height = c.tileWidth = c.tileHeight = 4096;
  c.levels = 5;
  c.codeBlockExponent = 0;
  c.precincts = {0x00, 0x11, 0x11, 0x11, 0x11, 0x11};
  return c;
}

TEST(Jpeg2000Image, TheLibrarysMemoryIsCountedAndTheHeaderForeseesIt) {
  // The peak a decode reports holds the library's blocks, not only the picture made
  // from them: the library's allocation functions are the reader's own. What the
  // main header foresees is never below what the decode took.
  struct Picture {
    const char* arguments;
    const char* name;
  };
  const Picture pictures[] = {
      {"-size 64x64 plasma:fractal -seed 7", "counted.j2k"},
      {"-size 300x200 plasma:fractal -seed 3", "counted.jp2"},
      {"-size 96x96 xc:'#808080' -colorspace Gray", "counted-grey.j2k"},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    const auto bytes = MadeJpeg2000(p.arguments, p.name);
    ASSERT_FALSE(bytes.empty());
    const auto header = ReadJpeg2000Header(bytes.data(), bytes.size(), kJpeg2000MaxComponents);
    ASSERT_TRUE(header.has_value());
    RasterImage image;
    Jpeg2000MemoryUse memory;
    ASSERT_EQ(DecodeJpeg2000(bytes.data(), bytes.size(), image, &memory), RasterResult::kOk);
    const uint64_t pixels = uint64_t{image.width} * image.height * sizeof(uint32_t);
    EXPECT_GT(memory.peak, pixels + Jpeg2000SampleBytes(*header) / 2);
    EXPECT_LE(memory.peak, Jpeg2000DecodeBytes(*header));
  }
}

TEST(Jpeg2000Image, HeadersThatClaimFarMoreThanTheyHoldAreRefusedBeforeTheLibraryReadsThem) {
  CodestreamClaims tiles;  // 255 x 257 one-pixel tiles: 65535, the most the format allows
  tiles.width = 255;
  tiles.height = 257;
  tiles.tileWidth = tiles.tileHeight = 1;
  tiles.components = 4;
  CodestreamClaims components;  // 16384 components: the most the format allows
  components.components = 16384;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    RasterResult expected;
  };
  const Case cases[] = {
      {"65535 tiles", Codestream(tiles), RasterResult::kBadSize},
      {"16384 components", Codestream(components), RasterResult::kUnsupportedLayout},
      {"a code-block per sample", Codestream(CodeBlockPerSample()), RasterResult::kBadSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RasterImage image;
    Jpeg2000MemoryUse memory;
    memory.peak = 1;
    EXPECT_EQ(DecodeJpeg2000(c.bytes.data(), c.bytes.size(), image, &memory), c.expected);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(memory.peak, 0u) << "the library took memory";
  }
  // The same headers within their caps are read on to their (empty) data.
  tiles.tileWidth = tiles.tileHeight = 16;
  components.components = 3;
  for (const CodestreamClaims& c : {tiles, components}) {
    const auto bytes = Codestream(c);
    RasterImage image;
    Jpeg2000MemoryUse memory;
    EXPECT_NE(DecodeJpeg2000(bytes.data(), bytes.size(), image, &memory), RasterResult::kBadSize);
    EXPECT_GT(memory.peak, 0u);
  }
}

// A plain main header, then a tile-part header that codes the tile with 2 x 2
// precincts: only the library sees it.
CodestreamClaims CodeBlockPerSampleHiddenInTheTilePart(uint32_t side) {
  CodestreamClaims hidden = CodeBlockPerSample();
  hidden.width = hidden.height = hidden.tileWidth = hidden.tileHeight = side;
  hidden.codeBlockExponent = 4;
  hidden.tilePartCoding = hidden.precincts;
  hidden.precincts.clear();
  return hidden;
}

TEST(Jpeg2000Image, WhatTheMainHeaderHidesIsRefusedWhenTheLibraryAsksForMore) {
  // Refused memory at the limit.
  const auto bytes = Codestream(CodeBlockPerSampleHiddenInTheTilePart(1024));
  RasterImage image;
  Jpeg2000MemoryUse memory;
  memory.limit = 32ull * 1024 * 1024;
  EXPECT_EQ(DecodeJpeg2000(bytes.data(), bytes.size(), image, &memory), RasterResult::kBadSize);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_GT(memory.peak, memory.limit / 2);
  EXPECT_LE(memory.peak, memory.limit);
}

// The library passes over a marker it does not read by its length word by word,
// to the next marker it does: a coding style behind one is the library's coding
// style, and foreseen as such.
TEST(Jpeg2000Image, ACodingStyleBehindAMarkerTheLibraryPassesOverIsForeseen) {
  struct Case {
    const char* what;
    std::vector<uint8_t> before;
  };
  const Case cases[] = {
      {"a marker of no known kind, its length past the file", {0xFF, 0x2E, 0xFF, 0xFF}},
      {"the end of the codestream", {0xFF, 0xD9}},
      {"a start of data, then words that are no marker", {0xFF, 0x93, 0x12, 0x34, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CodestreamClaims claims = CodeBlockPerSample();
    claims.width = claims.height = claims.tileWidth = claims.tileHeight = 512;
    claims.beforeCoding = c.before;
    const auto bytes = Codestream(claims);
    const auto header = ReadJpeg2000Header(bytes.data(), bytes.size(), kJpeg2000MaxComponents);
    ASSERT_TRUE(header.has_value());
    ASSERT_TRUE(header->components[0].coding.has_value());
    EXPECT_EQ(header->components[0].coding->codeBlockWidth, 2u);
    RasterImage image;
    Jpeg2000MemoryUse memory;
    EXPECT_EQ(DecodeJpeg2000(bytes.data(), bytes.size(), image, &memory), RasterResult::kTooMuchWork);
    EXPECT_EQ(memory.peak, 0u) << "the library took memory";
  }
}

// A tile-part header that codes its tile with a code-block per sample, behind a
// plain main header: nothing foresees it, and the blocks the library may take
// bound the decode's time where the memory limit would not.
TEST(Jpeg2000Image, ATilePartsHiddenCodingIsStoppedAtTheBlockLimit) {
  const auto bytes = Codestream(CodeBlockPerSampleHiddenInTheTilePart(4096));
  RasterImage image;
  Jpeg2000MemoryUse memory;
  EXPECT_EQ(DecodeJpeg2000(bytes.data(), bytes.size(), image, &memory), RasterResult::kTooMuchWork);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_EQ(memory.blocks, kJpeg2000MaxBlocks);
  EXPECT_LT(memory.peak, memory.limit / 2);
}

// A header of a hundred bytes that foresees seconds of decoding: 16 million
// samples in each of four components, with data for none of them. Decoded with
// its highest resolutions left out, so that the decode keeps to its bound; with no
// resolution to leave out, refused before the library reads it.
TEST(Jpeg2000Image, AHeaderThatForeseesSecondsIsDecodedSmallerOrRefused) {
  CodestreamClaims claims;
  claims.width = claims.height = claims.tileWidth = claims.tileHeight = 4096;
  claims.components = 4;
  claims.levels = 5;
  claims.emptyPackets = 4 * 6;  // a packet for each component at each resolution
  const auto bytes = Codestream(claims);
  ASSERT_LT(bytes.size(), 160u);
  const auto header = ReadJpeg2000Header(bytes.data(), bytes.size(), kJpeg2000MaxComponents);
  ASSERT_TRUE(header.has_value());
  EXPECT_GT(Jpeg2000DecodeWork(*header), 2 * kJpeg2000MaxDecodeWork);
  RasterImage image;
  Jpeg2000MemoryUse memory;
  ASSERT_EQ(DecodeJpeg2000(bytes.data(), bytes.size(), image, &memory), RasterResult::kOk);
  ASSERT_GE(memory.reduced, 1u);
  EXPECT_EQ(image.width, 4096u >> memory.reduced);
  EXPECT_EQ(image.height, 4096u >> memory.reduced);
  EXPECT_LE(Jpeg2000DecodeWork(*header, memory.reduced), kJpeg2000MaxDecodeWork);
  EXPECT_GT(Jpeg2000DecodeWork(*header, memory.reduced - 1), kJpeg2000MaxDecodeWork);
  EXPECT_LE(memory.peak, Jpeg2000DecodeBytes(*header, memory.reduced));

  claims.levels = 0;
  claims.emptyPackets = 4;
  const auto flat = Codestream(claims);
  memory = Jpeg2000MemoryUse{};
  EXPECT_EQ(DecodeJpeg2000(flat.data(), flat.size(), image, &memory), RasterResult::kTooMuchWork);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_EQ(memory.peak, 0u) << "the library took memory";
}

// Precincts and code-blocks of a sample or two over a quarter of a million samples:
// little memory for the cap, but the tile coder takes millions of small blocks one
// by one, seconds of work from a header of a hundred bytes. Refused before the
// library reads it (leaving resolutions out sets up as many of them).
TEST(Jpeg2000Image, AHeaderOfSampleSizedPrecinctsIsRefusedForItsWork) {
  CodestreamClaims claims = CodeBlockPerSample();
  claims.width = claims.height = claims.tileWidth = claims.tileHeight = 512;
  const auto bytes = Codestream(claims);
  const auto header = ReadJpeg2000Header(bytes.data(), bytes.size(), kJpeg2000MaxComponents);
  ASSERT_TRUE(header.has_value());
  ASSERT_LT(Jpeg2000DecodeBytes(*header), kJpeg2000MaxDecodeBytes) << "refused for its memory, not its work";
  RasterImage image;
  Jpeg2000MemoryUse memory;
  EXPECT_EQ(DecodeJpeg2000(bytes.data(), bytes.size(), image, &memory), RasterResult::kTooMuchWork);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_EQ(memory.peak, 0u) << "the library took memory";
}

// Real pictures: one of an ordinary size is decoded whole; one whose coded data
// foresees more than the bound (lossless, megabytes) is shown at half its size or
// less, with its colours.
TEST(Jpeg2000Image, RealPicturesAreDecodedWholeOrWithinTheBound) {
  const auto ordinary = MadeJpeg2000("-size 640x480 plasma:fractal -seed 5", "ordinary.jp2", "40");
  ASSERT_FALSE(ordinary.empty());
  RasterImage image;
  Jpeg2000MemoryUse memory;
  ASSERT_EQ(DecodeJpeg2000(ordinary.data(), ordinary.size(), image, &memory), RasterResult::kOk);
  EXPECT_EQ(memory.reduced, 0u);
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);

  // Noise with a red rectangle on the left and a blue one on the right, coded
  // without loss: some 4 MB.
  const auto large = MadeJpeg2000(
      "-size 1000x800 plasma:fractal -seed 5 -fill '#FF0000' -draw 'rectangle 0,0 499,799' "
      "-fill '#0000FF' -draw 'rectangle 500,0 999,399'",
      "large.j2k");
  ASSERT_FALSE(large.empty());
  const auto header = ReadJpeg2000Header(large.data(), large.size(), kJpeg2000MaxComponents);
  ASSERT_TRUE(header.has_value());
  ASSERT_GT(Jpeg2000DecodeWork(*header), kJpeg2000MaxDecodeWork) << large.size() << " bytes";
  memory = Jpeg2000MemoryUse{};
  ASSERT_EQ(DecodeJpeg2000(large.data(), large.size(), image, &memory), RasterResult::kOk);
  ASSERT_GE(memory.reduced, 1u);
  EXPECT_EQ(image.width, (1000u + (1u << memory.reduced) - 1) >> memory.reduced);
  EXPECT_LT(memory.blocks, kJpeg2000MaxBlocks / 10);
  EXPECT_EQ(image.pixels[static_cast<size_t>(image.height / 2) * image.width + image.width / 4], 0xFF0000u);
  EXPECT_EQ(image.pixels[static_cast<size_t>(image.height / 4) * image.width + image.width * 3 / 4], 0x0000FFu);
}

// The library's own threads (OPJ_NUM_THREADS asks for them) would take blocks that
// no budget sees: a decode takes what it takes on one thread, on every machine.
TEST(Jpeg2000Image, TheLibrarysThreadsAreNotUsedWhateverTheEnvironmentAsks) {
  const auto bytes = MadeJpeg2000("-size 512x512 plasma:fractal -seed 9", "threads.jp2");
  ASSERT_FALSE(bytes.empty());
  RasterImage image;
  Jpeg2000MemoryUse alone;
  ASSERT_EQ(DecodeJpeg2000(bytes.data(), bytes.size(), image, &alone), RasterResult::kOk);
  ::setenv("OPJ_NUM_THREADS", "8", 1);
  Jpeg2000MemoryUse asked;
  const RasterResult result = DecodeJpeg2000(bytes.data(), bytes.size(), image, &asked);
  ::unsetenv("OPJ_NUM_THREADS");
  ASSERT_EQ(result, RasterResult::kOk);
  // (The pool the library makes from the environment, and ends at once, is counted.)
  EXPECT_NEAR(static_cast<double>(asked.peak), static_cast<double>(alone.peak), 4096);
}

}  // namespace
}  // namespace preview
