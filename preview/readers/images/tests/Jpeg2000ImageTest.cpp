// JPEG 2000 pictures written by ImageMagick (through OpenJPEG's encoder) at test
// time, in the file format and as bare codestreams, and damaged variants.
#include "Jpeg2000Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace preview {
namespace {

std::vector<uint8_t> MadeJpeg2000(const std::string& arguments, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pelmo-jpeg2000-tests";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / name;
  const std::string command = "convert " + arguments + " -quality 0 '" + file.string() + "'";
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

}  // namespace
}  // namespace preview
