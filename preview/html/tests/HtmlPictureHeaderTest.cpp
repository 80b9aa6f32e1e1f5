/*
 * Builds the first bytes of BMP, GIF, PNG and JPEG pictures by hand and checks the size that
 * AnnouncedPictureSize reads from them. The Le and Be helpers write numbers in the byte order a
 * format uses, and Bytes turns the text into the vector the function takes. Cut, damaged or
 * foreign data must give no size at all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HtmlPictureHeader.h"

namespace preview {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Low byte first: Le16(300) gives 2C 01, where Be16(300) gives 01 2C.
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Be16(unsigned v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string Be32(unsigned v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

TEST(HtmlPictureHeaderTest, TheSizeAHeaderAnnouncesIsReadBeforeDecoding) {
  struct Case {
    const char* what;
    std::string bytes;
    bool known;
    std::uint32_t width, height;
  };
  const std::string bmp = "BM" + Le32(0) + Le32(0) + Le32(54);
  // The explicit lengths keep the zero bytes, at which a plain literal would end. The 0x80 flag
  // announces a colour table of two entries, which the six zero bytes fill.
  const std::string gif = std::string("GIF89a") + Le16(10) + Le16(10) + std::string("\x80\0\0", 3) + std::string(6, '\0');
  const std::string jpegStart = "\xFF\xD8";
  // The GIF frame reaches past its screen, so the size is offset plus extent: 65000 + 535 = 65535
  // and 5 + 60000 = 60005. A JPEG stores height before width.
  const Case cases[] = {
      {"BMP, drawn top down", bmp + Le32(40) + Le32(16000) + Le32(static_cast<unsigned>(-12000)), true, 16000, 12000},
      {"BMP with the OS/2 core header", bmp + Le32(12) + Le16(300) + Le16(200), true, 300, 200},
      {"BMP cut in its header", bmp + Le32(40) + Le16(7), false, 0, 0},
      {"GIF whose first frame lies beyond its screen",
       gif + "\x21\xF9\x04" + std::string(4, '\0') + std::string(1, '\0') + "\x2C" + Le16(65000) + Le16(5) + Le16(535) +
           Le16(60000),
       true, 65535, 60005},
      {"GIF of its screen alone", std::string("GIF87a") + Le16(64) + Le16(48) + std::string(3, '\0'), true, 64, 48},
      {"PNG", std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(65535) + Be32(65535), true, 65535, 65535},
      {"JPEG after an application segment",
       jpegStart + "\xFF\xE0" + Be16(16) + std::string(14, 'j') + "\xFF\xC2" + Be16(17) + "\x08" + Be16(30000) +
           Be16(40000),
       true, 40000, 30000},
      {"JPEG whose segment length runs past its end", jpegStart + "\xFF\xE0" + Be16(60000), false, 0, 0},
      {"JPEG with a zero segment length", jpegStart + "\xFF\xE0" + Be16(0) + "\xFF\xC0", false, 0, 0},
      {"no picture", "MZ this is a program", false, 0, 0},
      {"nothing", "", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto size = AnnouncedPictureSize(Bytes(c.bytes));
    ASSERT_EQ(size.has_value(), c.known);
    // Without a size there is nothing to dereference below.
    if (!c.known) continue;
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
    // Computed in 64 bits: 65535 x 65535 x 4 is 17179344900, which 32 bits cannot hold.
    EXPECT_EQ(size->DecodedBytes(), std::uint64_t{c.width} * c.height * 4);
  }
}

}  // namespace
}  // namespace preview
