/*
 * Puts picture files together byte by byte in memory and compares what the header readers report
 * with sizes and memory charges worked out by hand. Numbers become bytes in the little-endian or
 * big-endian order a format uses, these join into strings that hold whole or deliberately cut
 * files, and Bytes turns each into the vector given to ReadPictureHeader or ReadTargaHeader. The
 * files carry filler where a checksum or pixel data would stand, so they exercise the reading of
 * headers and not a decoder. The tests share only constants and builders, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PictureHeader.h"

namespace preview {
namespace {

// The string's own length counts, zero bytes included. A literal with a zero inside must therefore
// be made into a string with its length given, or it ends at the first zero before it gets here.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Bits above the lowest 16 are dropped without notice. The shift binds before the mask, so 0x1234
// gives 34 then 12.
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Be16(unsigned v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }
// The high half goes first: 13 becomes 00 00 00 0D, as PNG lengths need. JPEG fields use Be16 in
// the same way.
std::string Be32(unsigned v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// A PNG's signature, header and first data chunk, with `before` (chunks) between them.
std::string Png(unsigned width, unsigned height, unsigned depth, unsigned colour, const std::string& before = "") {
  // These come to 4 + 4 + 1 + 1 + 3 = 13 bytes, the length announced for IHDR below. The three
  // zeros are the compression, filter and interlace methods.
  const std::string header = Be32(width) + Be32(height) + std::string{static_cast<char>(depth), static_cast<char>(colour)} +
                             std::string(3, '\0');
  // "crc!" only fills the four bytes of a checksum and does not match the data. The IDAT chunk is
  // empty, and whatever a caller appends to the result comes after it.
  return kPngSignature + Be32(13) + "IHDR" + header + "crc!" + before + Be32(0) + "IDAT" + "crc!";
}

// An icon directory of the given entries' images, laid one after the other.
std::string Icon(const std::vector<std::string>& images) {
  // The directory starts with a zero, the type 1 for an icon and the number of entries, six bytes
  // in all.
  std::string out = Le16(0) + Le16(1) + Le16(static_cast<unsigned>(images.size()));
  // Images start behind the six bytes and a 16-byte entry for each: with two images the first lies
  // at 6 + 32 = 38.
  unsigned offset = static_cast<unsigned>(6 + 16 * images.size());
  for (const std::string& image : images) {
    // The first eight bytes of an entry, its width, height and depth among them, stay zero. A
    // reader can learn the size only from the image itself.
    out += std::string(8, '\0') + Le32(static_cast<unsigned>(image.size())) + Le32(offset);
    offset += static_cast<unsigned>(image.size());
  }
  // The images must follow in the order their offsets were counted, with nothing between them.
  for (const std::string& image : images) out += image;
  return out;
}

// A 40-byte bitmap header: 20 bytes of fields and 20 of zeros. In an icon the height counts the
// colour rows and the mask rows together, so a 16 x 16 entry is given as 16 and 32. A negative
// height keeps its two's complement bits.
std::string BitmapInfo(unsigned width, int height, unsigned bits, unsigned compression = 0) {
  return Le32(40) + Le32(width) + Le32(static_cast<unsigned>(height)) + Le16(1) + Le16(bits) + Le32(compression) +
         std::string(20, '\0');
}

TEST(PictureHeaderTest, TheSizeAHeaderAnnouncesIsReadBeforeDecoding) {
  struct Case {
    const char* what;
    std::string bytes;
    bool known;
    std::uint32_t width, height;
  };
  // The file header takes 14 bytes, and 54 is 14 plus the 40 of the info header.
  const std::string bmp = "BM" + Le32(0) + Le32(0) + Le32(54);
  // The flag 0x80 announces a colour table of two entries, and the six zeros are that table.
  // Without them the reader would take the blocks that follow for colours.
  const std::string gif = std::string("GIF89a") + Le16(10) + Le16(10) + std::string("\x80\0\0", 3) + std::string(6, '\0');
  const std::string jpegStart = "\xFF\xD8";
  // The GIF's frame starts at 65000, 5 and measures 535 x 60000, so the picture has to reach 65535
  // x 60005 though its screen is 10 x 10. A JPEG frame gives its height before its width. A JPEG
  // segment's length counts its own two bytes, so 16 covers 14 bytes of content, and a length of 0
  // must be refused.
  const Case cases[] = {
      {"BMP, drawn top down", bmp + Le32(40) + Le32(16000) + Le32(static_cast<unsigned>(-12000)), true, 16000, 12000},
      {"BMP with the OS/2 core header", bmp + Le32(12) + Le16(300) + Le16(200), true, 300, 200},
      {"BMP cut in its header", bmp + Le32(40) + Le16(7), false, 0, 0},
      {"GIF whose first frame lies beyond its screen",
       gif + "\x21\xF9\x04" + std::string(4, '\0') + std::string(1, '\0') + "\x2C" + Le16(65000) + Le16(5) + Le16(535) +
           Le16(60000),
       true, 65535, 60005},
      {"GIF of its screen alone", std::string("GIF87a") + Le16(64) + Le16(48) + std::string(3, '\0'), true, 64, 48},
      {"PNG", std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(65535) + Be32(65535) + "\x08\x06" +
                  std::string(7, '\0'),
       true, 65535, 65535},
      {"JPEG after an application segment",
       jpegStart + "\xFF\xE0" + Be16(16) + std::string(14, 'j') + "\xFF\xC2" + Be16(17) + "\x08" + Be16(30000) +
           Be16(40000) + "\x03",
       true, 40000, 30000},
      {"JPEG whose segment length runs past its end", jpegStart + "\xFF\xE0" + Be16(60000), false, 0, 0},
      {"JPEG with a zero segment length", jpegStart + "\xFF\xE0" + Be16(0) + "\xFF\xC0", false, 0, 0},
      {"no picture", "MZ this is a program", false, 0, 0},
      {"nothing", "", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto header = ReadPictureHeader(Bytes(c.bytes));
    // A fatal check, because the lines below read through the optional. It ends the whole test, so
    // later cases do not run after a mismatch.
    ASSERT_EQ(header.has_value(), c.known);
    if (!c.known) continue;
    EXPECT_EQ(header->width, c.width);
    EXPECT_EQ(header->height, c.height);
    // The product starts in 64 bits: 65535 x 65535 x 4 is 17179344900, which 32 bits cannot hold.
    EXPECT_EQ(header->PixelBytes(), std::uint64_t{c.width} * c.height * 4);
  }
}

// What the decoder holds is its own format's bytes, not four a pixel.
TEST(PictureHeaderTest, TheDecodersOwnFormatIsCharged) {
  struct Case {
    const char* what;
    std::string bytes;
    PictureFormat format;
    // A metafile's size comes from its frame at 96 pixels an inch. 500000 hundredths of a
    // millimetre are 5000 mm, and 5000 / 25.4 x 96 = 18897.6 is cut to 18897. The placeable one
    // has 1440 units to the inch, so 1440 x 720 gives 96 x 48.
    std::uint32_t width, height;
    // The second figure comes on top of the first. It is 0 where the decoder already hands over
    // 32-bit pixels, and for metafiles both are 0.
    std::uint64_t decoderBytes, conversionBytes;
  };
  constexpr std::uint64_t kSide = 4800, kPixels = kSide * kSide;
  // The length 17 is 2 + 1 + 2 + 2 + 1 and three bytes for each of three components. The string
  // stops after the component count, so a frame cut there must still be measured; the case with a
  // scan adds the nine missing bytes.
  const std::string jpegFrame = std::string("\xFF\xD8\xFF\xC0", 4) + Be16(17) + "\x08" + Be16(3000) + Be16(4000) + "\x03";
  // Four 16-bit values do not fit an entry's four-byte value field, so the entry holds their
  // offset. The directory at 8 takes 2 + 4 x 12 + 4 = 54 bytes, which puts them at 62. Another
  // entry here would move them by 12.
  const std::string tiff16 = std::string("II*\0", 4) + Le32(8) + Le16(4) +  //
                             Le16(256) + Le16(4) + Le32(1) + Le32(4800) +    // width
                             Le16(257) + Le16(4) + Le32(1) + Le32(4800) +    // height
                             Le16(258) + Le16(3) + Le32(4) + Le32(62) +      // bits per sample, at 62
                             Le16(277) + Le16(3) + Le32(1) + Le32(4) +       // samples per pixel
                             Le32(0) + Le16(16) + Le16(16) + Le16(16) + Le16(16);
  // The frame has no colour table of its own. After the code size 2 comes one data block of a
  // single byte and the empty block that ends the data.
  const std::string gifFrame = std::string("\x2C", 1) + Le16(0) + Le16(0) + Le16(1000) + Le16(1000) + std::string(1, '\0') + "\x02" +
                               "\x01x" + std::string(1, '\0');
  // Three frames of 1000 x 1000 at a byte a pixel make the 3000000 expected of the decoder, while
  // the conversion is charged for one frame only.
  const std::string gif = std::string("GIF89a") + Le16(1000) + Le16(1000) + std::string(3, '\0') + gifFrame +
                          gifFrame + gifFrame + ";";
  // The footer is 26 bytes: two zero offsets and a signature whose 18 bytes include the final dot
  // and zero. It has to be the last thing in the file.
  const std::string targaFooter = Le32(0) + Le32(0) + std::string("TRUEVISION-XFILE.\0", 18);
  // A grey TIFF of 16 x 16 stored as one tile of 16384 x 16384.
  const std::string tiledTiff = std::string("II*\0", 4) + Le32(8) + Le16(5) +  //
                                Le16(256) + Le16(3) + Le32(1) + Le32(16) +       // width
                                Le16(257) + Le16(3) + Le32(1) + Le32(16) +       // height
                                Le16(258) + Le16(3) + Le32(1) + Le32(8) +        // bits per sample
                                Le16(322) + Le16(3) + Le32(1) + Le32(16384) +    // tile width
                                Le16(323) + Le16(3) + Le32(1) + Le32(16384) +    // tile length
                                Le32(0);
  // A chunk of filler with a true length, since the charge for compressed text follows from that
  // length. Deflate expands at most about 1032 times: 100 bytes give 103200, while 10000 would
  // give 10320000 and are held to 8000000.
  const auto chunk = [](const char* kind, size_t length) { return Be32(static_cast<unsigned>(length)) + kind +
                                                                  std::string(length, 'x') + "crc!"; };
  // Rows are rounded up: 4801 one-bit pixels take 601 bytes, and 5 pixels of 24 bits take 15,
  // padded to 16. A progressive JPEG adds two bytes for each coefficient: 36000000 samples give
  // 72000000 more. With chroma halved both ways there are 12000000 + 3000000 + 3000000
  // coefficients, so 36000000 more. A first scan with one of three components costs the same as a
  // progressive file, as the coefficients must wait for the other scans.
  const Case cases[] = {
      {"PNG of compressed texts: each inflates up to its library's limit",
       Png(1, 1, 8, 0, chunk("zTXt", 10000) + chunk("iTXt", 100)) + chunk("zTXt", 10000), PictureFormat::kPng, 1, 1,
       1 + 8000000 + 103200 + 8000000, 1},
      {"TIFF of 16 x 16 in one tile of 16384 x 16384: the tile", tiledTiff, PictureFormat::kTiff, 16, 16,
       16 * 16 + 16384ull * 16384, 16 * 16},
      {"16-bit RGBA PNG: eight bytes a pixel", Png(4800, 4800, 16, 6), PictureFormat::kPng, 4800, 4800, kPixels * 8,
       kPixels * 8},
      {"16-bit grey and alpha PNG, held as RGBA", Png(4800, 4800, 16, 4), PictureFormat::kPng, 4800, 4800, kPixels * 8,
       kPixels * 8},
      {"8-bit RGBA PNG, held as the 32-bit pixels", Png(4800, 4800, 8, 6), PictureFormat::kPng, 4800, 4800,
       kPixels * 4, 0},
      {"8-bit grey PNG", Png(4800, 4800, 8, 0), PictureFormat::kPng, 4800, 4800, kPixels, kPixels},
      {"1-bit grey PNG, rows of whole bytes", Png(4801, 2, 1, 0), PictureFormat::kPng, 4801, 2, 2 * 601, 2 * 601},
      {"RGB PNG with transparency given apart", Png(100, 100, 8, 2, Be32(6) + "tRNS" + std::string(10, '\0')),
       PictureFormat::kPng, 100, 100, 40000, 0},
      {"JPEG of three components", jpegFrame, PictureFormat::kJpeg, 4000, 3000, 36000000, 36000000},
      {"progressive JPEG: its coefficients besides",
       std::string("\xFF\xD8\xFF\xC2", 4) + Be16(17) + "\x08" + Be16(3000) + Be16(4000) + "\x03", PictureFormat::kJpeg,
       4000, 3000, 36000000 * 3, 36000000},
      {"progressive JPEG of chroma at half the width and height: a quarter of their coefficients",
       std::string("\xFF\xD8\xFF\xC2", 4) + Be16(17) + "\x08" + Be16(3000) + Be16(4000) + "\x03" +
           std::string("\x01\x22\0\x02\x11\x01\x03\x11\x01", 9),
       PictureFormat::kJpeg, 4000, 3000, 36000000 + 12000000 * 3, 36000000},
      {"JPEG whose first scan holds one of three components",
       jpegFrame + std::string(9, '\0') + "\xFF\xDA" + Be16(8) + "\x01", PictureFormat::kJpeg, 4000, 3000,
       36000000 * 3, 36000000},
      {"16-bit RGBA TIFF", tiff16, PictureFormat::kTiff, 4800, 4800, kPixels * 8, kPixels * 8},
      {"GIF of three frames, each held", gif, PictureFormat::kGif, 1000, 1000, 3000000, 1000000},
      {"run-length BMP, decoded into 32-bit pixels", "BM" + std::string(12, '\0') + BitmapInfo(30000, 30000, 8, 1),
       PictureFormat::kBmp, 30000, 30000, 3600000000ull, 0},
      {"24-bit BMP, rows of whole words", "BM" + std::string(12, '\0') + BitmapInfo(5, 2, 24), PictureFormat::kBmp, 5,
       2, 32, 32},
      {"icon whose largest entry is a PNG: its decoder and the 32-bit frame",
       Icon({BitmapInfo(16, 32, 32) + std::string(1024, '\0'), Png(16000, 16000, 8, 6)}), PictureFormat::kIcon, 16000,
       16000, 16000ull * 16000 * 8, 0},
      {"icon of a bitmap entry: its colours above its mask", Icon({BitmapInfo(48, 96, 8)}), PictureFormat::kIcon, 48, 48,
       48 * 96 * 2 + 48 * 48 * 4, 0},
      {"TGA with its footer", std::string("\0\0\2\0\0\0\0\0\0\0\0\0", 12) + Le16(2000) + Le16(1000) + "\x18\x20" +
                                  targaFooter,
       PictureFormat::kTarga, 2000, 1000, 6000000, 6000000},
      {"enhanced metafile of a 5 m frame, never decoded",
       Le32(1) + Le32(108) + std::string(16, '\0') + Le32(0) + Le32(0) + Le32(500000) + Le32(500000) + " EMF" +
           std::string(64, '\0'),
       PictureFormat::kEnhancedMetafile, 18897, 18897, 0, 0},
      {"placeable metafile", "\xD7\xCD\xC6\x9A" + Le16(0) + Le16(0) + Le16(0) + Le16(1440) + Le16(720) + Le16(1440),
       PictureFormat::kPlaceableMetafile, 96, 48, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto header = ReadPictureHeader(Bytes(c.bytes));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->format, c.format);
    EXPECT_EQ(header->width, c.width);
    EXPECT_EQ(header->height, c.height);
    EXPECT_EQ(header->decoderBytes, c.decoderBytes);
    EXPECT_EQ(header->conversionBytes, c.conversionBytes);
  }
  // The time decoding takes grows with the samples it makes, not the coefficients kept.
  const auto progressive = ReadPictureHeader(Bytes(std::string("\xFF\xD8\xFF\xC2", 4) + Be16(17) + "\x08" +
                                                   Be16(3000) + Be16(4000) + "\x03"));
  ASSERT_TRUE(progressive.has_value());
  // 4000 x 3000 x 3 samples, a third of the decoderBytes expected for the same file in the table
  // above.
  EXPECT_EQ(progressive->decodedBytes, 36000000u);
  const auto png = ReadPictureHeader(Bytes(Png(4800, 4800, 16, 6)));
  ASSERT_TRUE(png.has_value());
  // This PNG has nothing to keep besides its pixels, so the two figures agree.
  EXPECT_EQ(png->decodedBytes, png->decoderBytes);
}

// An icon's largest entry is the one drawn: where its image lies, found by what the
// image says of its size (a directory gives 256 as 0), not by its place.
TEST(PictureHeaderTest, AnIconsLargestEntryIsFoundWhereItsImageLies) {
  // 40 + 1024 = 1064 bytes, longer than the PNG of the larger picture. Choosing the entry by its
  // byte count would pick the wrong one.
  const std::string small = BitmapInfo(16, 32, 32) + std::string(1024, '\0');
  const std::string large = Png(256, 256, 8, 6);
  // Both orders are tried, so that taking simply the first or the last entry fails in one of them.
  for (const bool largeFirst : {false, true}) {
    SCOPED_TRACE(largeFirst ? "the large entry first" : "the large entry last");
    const std::string icon = largeFirst ? Icon({large, small}) : Icon({small, large});
    const auto header = ReadPictureHeader(Bytes(icon));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->width, 256u);
    EXPECT_EQ(header->height, 256u);
    // The images begin at 38, so the large one lies there when it is first and at 38 + 1064 = 1102
    // when it is last.
    EXPECT_EQ(header->entryAt, 6 + 2 * 16 + (largeFirst ? 0 : small.size()));
    EXPECT_EQ(header->entryBytes, large.size());
  }
  // An entry said to reach past the file's end is held to what the file has.
  std::string cut = Icon({large});
  // This takes off the last four filler bytes. The directory still announces the full length,
  // which now runs four bytes past the end.
  cut.resize(cut.size() - 4);
  const auto header = ReadPictureHeader(Bytes(cut));
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->entryAt + header->entryBytes, cut.size());
}

TEST(PictureHeaderTest, ThePictureLoaderIsChargedItsDecodingItsCopyAndTheBitmapsItKeeps) {
  const auto png = ReadPictureHeader(Bytes(Png(4800, 4800, 16, 6)));
  ASSERT_TRUE(png.has_value());
  constexpr std::uint64_t kPixels = 4800ull * 4800;
  // The decoder's, its conversion, the 32-bit copy, the bitmap and the bitmap of its
  // transparent pixels.
  EXPECT_EQ(png->PictureLoaderBytes(), kPixels * (8 + 8 + 4 + 4 + 4));
  const auto icon = ReadPictureHeader(Bytes(Icon({Png(256, 256, 8, 6)})));
  ASSERT_TRUE(icon.has_value());
  // Eight of the 16 bytes a pixel are the PNG decoder's and the icon's 32-bit frame, as in the
  // table of decoder charges. That leaves two layers of four bytes, where the plain PNG above has
  // three besides its decoder's pixels and their conversion.
  EXPECT_EQ(icon->PictureLoaderBytes(), 256ull * 256 * (4 + 4 + 4 + 4));
  // A frame of 2540 hundredths of a millimetre is one inch, so the file has a size and its charge
  // is still 0.
  const auto metafile = ReadPictureHeader(Bytes(Le32(1) + Le32(108) + std::string(16, '\0') + Le32(0) + Le32(0) +
                                                Le32(2540) + Le32(2540) + " EMF" + std::string(64, '\0')));
  ASSERT_TRUE(metafile.has_value());
  EXPECT_EQ(metafile->PictureLoaderBytes(), 0u);
}

// A file named as a TGA, which has no signature at its start: most have no footer
// either, and their header's fields are all there is to go by.
TEST(PictureHeaderTest, AFileNamedAsATgaIsReadByItsFieldsWithOrWithoutItsFooter) {
  const auto targa = [](unsigned char mapType, unsigned char type, unsigned mapEntries, unsigned char mapDepth,
                        unsigned width, unsigned height, unsigned char depth, std::size_t after) {
    // The fields make up the 18-byte TGA header. `after` zeros follow for the colour map and the
    // pixels together: 6 + 64 * 48 is two colours of three bytes and then a byte a pixel.
    return std::string(1, '\0') + std::string(1, static_cast<char>(mapType)) + std::string(1, static_cast<char>(type)) +
           Le16(0) + Le16(mapEntries) + std::string(1, static_cast<char>(mapDepth)) + Le16(0) + Le16(0) + Le16(width) +
           Le16(height) + std::string(1, static_cast<char>(depth)) + std::string(1, '\0') + std::string(after, '\0');
  };
  const std::string footer = Le32(0) + Le32(0) + std::string("TRUEVISION-XFILE.\0", 18);
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t width, height;  // 0: not read as a TGA
  };
  // Each refused case breaks one rule: 60000 colours of three bytes need 180000 bytes where 600
  // follow, and 17 bytes are one short of a header. In the PNG the letters P and N stand where the
  // map type and image type belong, and neither is a value a TGA uses.
  const Case cases[] = {
      {"colour-mapped, two colours of 24 bits, no footer", targa(1, 1, 2, 24, 64, 48, 8, 6 + 64 * 48), 64, 48},
      {"true colour of 24 bits, no footer", targa(0, 2, 0, 0, 30, 20, 24, 30 * 20 * 3), 30, 20},
      {"run-length grey, no footer", targa(0, 11, 0, 0, 30, 20, 8, 100), 30, 20},
      {"true colour with its footer", targa(0, 2, 0, 0, 30, 20, 24, 30 * 20 * 3) + footer, 30, 20},
      {"no such image type", targa(0, 4, 0, 0, 30, 20, 24, 1800), 0, 0},
      {"no such pixel depth", targa(0, 2, 0, 0, 30, 20, 7, 1800), 0, 0},
      {"colour-mapped without its map", targa(0, 1, 0, 0, 30, 20, 8, 600), 0, 0},
      {"a map of colours of no such depth", targa(1, 1, 2, 12, 30, 20, 8, 600), 0, 0},
      {"a colour map past the file's end", targa(1, 1, 60000, 24, 30, 20, 8, 600), 0, 0},
      {"no size", targa(0, 2, 0, 0, 0, 20, 24, 600), 0, 0},
      {"cut inside its header", targa(0, 2, 0, 0, 30, 20, 24, 0).substr(0, 17), 0, 0},
      {"a PNG named as a TGA", Png(16, 16, 8, 6), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto header = ReadTargaHeader(Bytes(c.bytes));
    // A width of 0 in the table means that the reader must return nothing.
    ASSERT_EQ(header.has_value(), c.width != 0);
    if (!header) continue;
    EXPECT_EQ(header->format, PictureFormat::kTarga);
    EXPECT_EQ(header->width, c.width);
    EXPECT_EQ(header->height, c.height);
  }
}

TEST(PictureHeaderTest, AHeaderThatSaysNothingOfItsSizeIsNotMeasured) {
  // These names match the files in `cases` by position. The loop's length comes from `cases`
  // alone, so a new file needs its name at the same place here.
  const char* what[] = {"PNG of an unknown colour type", "PNG of 3 bits", "icon whose entries lie past its end",
                        "icon of no entries", "TGA without its footer", "JPEG of no frame", "enhanced metafile of no frame",
                        "TIFF whose BitsPerSample comes twice", "TIFF whose SamplesPerPixel comes twice"};
  // A decoder may take the first of two values and this reading the last.
  const auto twice = [](unsigned tag) {
    // The tag is given as 16 and then as 1, so the memory needed would depend on which value is
    // believed. The reader must refuse the file and not choose.
    return std::string("II*\0", 4) + Le32(8) + Le16(4) +               //
           Le16(256) + Le16(4) + Le32(1) + Le32(6000) +                 // width
           Le16(257) + Le16(4) + Le32(1) + Le32(6000) +                 // height
           Le16(tag) + Le16(3) + Le32(1) + Le32(16) +                   // the tag
           Le16(tag) + Le16(3) + Le32(1) + Le32(1) +                    // and again
           Le32(0);
  };
  // The icon's only entry points to 4000 in a file of 22 bytes. The JPEG goes straight to a scan
  // with no frame before it, and the metafile's frame is all zeros. The TGA has sound fields but
  // no footer, and ReadPictureHeader does not accept it on those alone.
  const std::string cases[] = {
      Png(10, 10, 8, 5),
      Png(10, 10, 3, 0),
      Le16(0) + Le16(1) + Le16(1) + std::string(8, '\0') + Le32(40) + Le32(4000),
      Le16(0) + Le16(1) + Le16(0),
      std::string("\0\0\2\0\0\0\0\0\0\0\0\0", 12) + Le16(2000) + Le16(1000) + "\x18\x20",
      std::string("\xFF\xD8\xFF\xDA", 4) + Be16(8) + std::string(6, '\0'),
      Le32(1) + Le32(108) + std::string(32, '\0') + " EMF" + std::string(64, '\0'),
      twice(258),
      twice(277),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(what[i]);
    EXPECT_FALSE(ReadPictureHeader(Bytes(cases[i])).has_value());
  }
}

}  // namespace
}  // namespace preview
