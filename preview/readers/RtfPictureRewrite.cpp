/*
 * Turns a picture read from an RTF group into an order for a decoder or a reason to leave it out,
 * and turns decoded pixels back into a picture group. PlanRtfPicture sends raster kinds to Raster
 * and metafiles to Metafile; each checks the data first, then finds the shown size with
 * RtfPictureShownSize and from it the bitmap's size with SizeBitmap. The plan's shown size has to
 * be kept until the pixels are there, since RtfBitmapGroup needs both. The placeholder is built by
 * that same function.
 */
#include "RtfPictureRewrite.h"

#include <algorithm>
#include <cmath>

#include "BoundedMetafile.h"
#include "MetafileBitmap.h"
#include "MetafileStructure.h"
#include "PictureHeader.h"

namespace preview {

namespace {

constexpr int64_t kTwipsPerPixel = 15;  // at 96 pixels an inch
constexpr int64_t kTwipsPerInch = 1440, kHimetricPerInch = 2540;
// A picture is shown at least a pixel and at most a page's 22 inches a side.
constexpr int64_t kLeastShownTwips = kTwipsPerPixel, kMostShownTwips = 22 * kTwipsPerInch;
// The sizes of a BITMAPINFOHEADER and of the BITMAPFILEHEADER that precedes it in a BMP file.
constexpr uint32_t kBitmapInfoBytes = 40, kBitmapFileHeaderBytes = 14;

// Lowest byte first: 3780 in four bytes is C4 0E 00 00. Bits above `count` bytes are dropped, and
// `count` may be 8 at most, the width of the value.
void PutLittleEndian(std::vector<uint8_t>& bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A packed bitmap as a BMP file, which every picture decoder reads.
std::vector<uint8_t> BitmapFile(const std::vector<uint8_t>& packed, uint64_t infoBytes) {
  std::vector<uint8_t> file;
  file.reserve(kBitmapFileHeaderBytes + packed.size());
  file.push_back('B');
  file.push_back('M');
  PutLittleEndian(file, kBitmapFileHeaderBytes + packed.size(), 4);
  PutLittleEndian(file, 0, 4);
  // Where the pixels start, counted from the start of the file: past both headers and whatever
  // else `infoBytes` covers, such as a colour table. With 40 bytes of info that is 54.
  PutLittleEndian(file, kBitmapFileHeaderBytes + infoBytes, 4);
  file.insert(file.end(), packed.begin(), packed.end());
  return file;
}

// The bitmap a picture shown at `shown` is decoded into: its pixels at 96 an inch,
// no more than the picture's own (a raster picture is not enlarged, the rich edit
// stretches it) and no side longer than the largest.
void SizeBitmap(RtfPictureDecode& decode, RtfShownSize shown, uint32_t ownWidth, uint32_t ownHeight) {
  // Twips become whole pixels, at least one, so the divisions below never meet a zero.
  const double width = std::max<double>(1, static_cast<double>(shown.width / kTwipsPerPixel));
  const double height = std::max<double>(1, static_cast<double>(shown.height / kTwipsPerPixel));
  // Shown at 15360 x 7680 twips, a picture is 1024 x 512 pixels; the scale is 256 / 1024 = 0.25
  // and the bitmap 256 x 128.
  double scale = std::min(1.0, kLargestRtfBitmapSide / std::max(width, height));
  // One scale for both sides keeps the proportions. A metafile passes zeros, having no pixels of
  // its own, and skips this limit.
  if (ownWidth != 0 && ownHeight != 0) scale = std::min({scale, ownWidth / width, ownHeight / height});
  // Rounding down could leave nothing of a very narrow side, so each keeps at least one pixel.
  decode.width = static_cast<uint32_t>(std::max(1.0, std::floor(width * scale)));
  decode.height = static_cast<uint32_t>(std::max(1.0, std::floor(height * scale)));
}

// Plans a PNG, a JPEG or a packed bitmap from its header alone; the pixels are not decoded here.
RtfPicturePlan Raster(const RtfPictureContent& picture) {
  RtfPicturePlan plan;
  const bool packed = picture.kind == RtfPictureKind::kDeviceIndependentBitmap;
  const std::optional<PictureHeader> header =
      packed ? ReadBitmapInfoHeader(picture.data) : ReadPictureHeader(picture.data);
  const PictureFormat expected = picture.kind == RtfPictureKind::kPng    ? PictureFormat::kPng
                                 : picture.kind == RtfPictureKind::kJpeg ? PictureFormat::kJpeg
                                                                         : PictureFormat::kBmp;
  const uint64_t infoBytes = packed ? PackedBitmapInfoBytes(picture.data, kDibRgbColors) : 0;
  // The data must be of the format the group names: a JPEG under \pngblip is left out as damaged.
  // For a packed bitmap the extent of its header must be known as well, or BitmapFile could not
  // say where the pixels begin.
  if (!header || header->format != expected || header->width == 0 || header->height == 0 || (packed && infoBytes == 0)) {
    plan.leftOut = "its header tells no size";
    plan.reason = RtfPictureLeftOut::kDamaged;
    return plan;
  }
  RtfPictureDecode decode;
  decode.source = RtfPictureDecode::Source::kPictureFile;
  // A packed bitmap lacks the file header, so it gets one; PNG and JPEG data are files already and
  // are copied as they are.
  decode.bytes = packed ? BitmapFile(picture.data, infoBytes) : picture.data;
  // The decoder's own, then the picture as 32-bit pixels before it is scaled.
  decode.decodingBytes = header->DecodingBytes() + header->PixelBytes();
  plan.shown = RtfPictureShownSize(picture, header->width, header->height);
  SizeBitmap(decode, plan.shown, header->width, header->height);
  plan.decode = std::move(decode);
  return plan;
}

// Plans a metafile in three steps whose order matters: the data is checked for defects, then
// copied within bounds, and only a copy that is finished and complete goes to the decoder.
RtfPicturePlan Metafile(const RtfPictureContent& picture, WorkGate& gate) {
  RtfPicturePlan plan;
  const bool enhanced = picture.kind == RtfPictureKind::kEnhancedMetafile;
  const std::string defect = enhanced ? EnhancedMetafileDefect(picture.data) : WindowsMetafileDefect(picture.data);
  if (!defect.empty()) {
    plan.leftOut = "the metafile is damaged";
    plan.reason = RtfPictureLeftOut::kDamaged;
    return plan;
  }
  BoundedMetafile bounded = enhanced ? BoundMetafile(picture.data, gate) : BoundWindowsMetafile(picture.data, gate);
  // Asked before Bounded(), so that reading stopped by the gate is reported as taking too long and
  // not as beyond the budget.
  if (bounded.ended != WorkEnd::kNone) {
    plan.leftOut = "the metafile took too long to read";
    plan.reason = RtfPictureLeftOut::kTooLong;
    return plan;
  }
  // Part of a picture is no picture of the document: it is left out whole.
  if (bounded.Bounded()) {
    plan.leftOut = "the metafile asks for more than a preview draws";
    plan.reason = RtfPictureLeftOut::kBeyondBudget;
    return plan;
  }
  RtfPictureDecode decode;
  decode.source = enhanced ? RtfPictureDecode::Source::kEnhancedMetafile : RtfPictureDecode::Source::kWindowsMetafile;
  decode.bytes = std::move(bounded.bytes);
  // The zeros say that there is no size in pixels, which makes RtfPictureShownSize read \picw and
  // \pich as hundredths of a millimetre.
  plan.shown = RtfPictureShownSize(picture, 0, 0);
  SizeBitmap(decode, plan.shown, 0, 0);
  plan.decode = std::move(decode);
  return plan;
}

}  // namespace

RtfPicturePlan PlanRtfPicture(const RtfPictureContent& picture, WorkGate& gate) {
  switch (picture.kind) {
    case RtfPictureKind::kPng:
    case RtfPictureKind::kJpeg:
    case RtfPictureKind::kDeviceIndependentBitmap:
      return Raster(picture);
    case RtfPictureKind::kEnhancedMetafile:
    case RtfPictureKind::kWindowsMetafile:
      return Metafile(picture, gate);
    case RtfPictureKind::kDeviceDependentBitmap:
      return {std::nullopt, {}, "a bitmap of a device's own format", RtfPictureLeftOut::kNotShown};
    case RtfPictureKind::kNone:
      break;
  }
  // A group that names a kind a rich edit shows but holds no data is damaged.
  if (picture.data.empty()) return {std::nullopt, {}, "no data", RtfPictureLeftOut::kDamaged};
  // Reached by data whose group named none of the kinds ReadRtfPicture knows.
  return {std::nullopt, {}, "no picture of a kind a rich edit shows", RtfPictureLeftOut::kNotShown};
}

uint64_t RtfPicturesLeftOut::Total() const {
  uint64_t total = 0;
  for (uint64_t count : counts) total += count;
  return total;
}

std::vector<std::string> RtfPicturesLeftOutSentences(const RtfPicturesLeftOut& leftOut) {
  // Indexed by the value of RtfPictureLeftOut, so the order must follow that enum. A new reason
  // needs its sentence here and a higher kRtfPictureLeftOutReasons.
  static const char* const kSentences[kRtfPictureLeftOutReasons] = {
      "Pictures of the document are left out: they are more than the preview can hold.",
      "Pictures of the document are left out: they are damaged and cannot be read.",
      "Pictures of the document are left out: they would take too long to decode for a preview.",
      "Pictures of the document are left out: the preview does not show pictures of their kind.",
      "Pictures of the document are left out: the preview could not start a decoder for them.",
  };
  std::vector<std::string> said;
  // A reason is said once, however many pictures it counts.
  for (size_t reason = 0; reason < kRtfPictureLeftOutReasons; ++reason)
    if (leftOut.counts[reason] > 0) said.push_back(kSentences[reason]);
  return said;
}

RtfShownSize RtfPictureShownSize(const RtfPictureContent& picture, uint32_t ownWidth, uint32_t ownHeight) {
  const auto side = [](int64_t goal, uint32_t own, int64_t himetric, int64_t scale) {
    // The first size given wins: the goal in twips, the picture's own pixels, the metafile's
    // measure, then one inch. 200 pixels make 3000 twips, and 2540 hundredths of a millimetre make
    // 1440.
    double twips = goal > 0                          ? static_cast<double>(goal)
                   : own > 0                         ? static_cast<double>(own) * kTwipsPerPixel
                   : himetric > 0 ? static_cast<double>(himetric) * kTwipsPerInch / kHimetricPerInch
                                  : static_cast<double>(kTwipsPerInch);
    // A scale of zero or below is ignored, so the side stays positive and can be divided by below.
    // At 50 percent, 3000 twips become 1500.
    return scale > 0 ? twips * static_cast<double>(scale) / 100 : twips;
  };
  // A raster picture's \picw is its pixels, a metafile's hundredths of a millimetre.
  const bool metafile = ownWidth == 0;
  double width = side(picture.goalWidth, ownWidth, metafile ? picture.width : 0, picture.scaleX);
  double height = side(picture.goalHeight, ownHeight, metafile ? picture.height : 0, picture.scaleY);
  // Within a page, in the picture's own proportions.
  const double fits = std::min(1.0, kMostShownTwips / std::max(width, height));
  // 63360 x 31680 twips are twice a page wide, so both sides are halved to 31680 x 15840.
  width *= fits;
  height *= fits;
  // The lower bound comes after the fitting, so a very thin picture gives up its proportions to
  // stay visible: a side of 10 twips becomes 15.
  return {static_cast<int64_t>(std::clamp<double>(width, kLeastShownTwips, kMostShownTwips)),
          static_cast<int64_t>(std::clamp<double>(height, kLeastShownTwips, kMostShownTwips))};
}

// `bitmap.pixels` must hold width x height x 4 bytes, as the rows are copied by offset without a
// check. Rows of 32-bit pixels are multiples of four bytes and need no padding.
std::string RtfBitmapGroup(const RtfPicturePixels& bitmap, RtfShownSize shown) {
  const uint64_t rowBytes = uint64_t{bitmap.width} * 4;
  std::vector<uint8_t> packed;
  packed.reserve(kBitmapInfoBytes + rowBytes * bitmap.height + 4);
  PutLittleEndian(packed, kBitmapInfoBytes, 4);
  PutLittleEndian(packed, bitmap.width, 4);
  PutLittleEndian(packed, bitmap.height, 4);  // from the bottom row up, as every reader takes
  PutLittleEndian(packed, 1, 2);
  PutLittleEndian(packed, 32, 2);
  PutLittleEndian(packed, 0, 4);  // uncompressed
  // Counts the pixels only, not the four extra bytes added at the end.
  PutLittleEndian(packed, rowBytes * bitmap.height, 4);
  PutLittleEndian(packed, 3780, 4);  // 96 pixels an inch
  PutLittleEndian(packed, 3780, 4);
  PutLittleEndian(packed, 0, 8);
  // The pixels come from the top row down and are written from the last row up, to match the
  // positive height. The test before the decrement ends the unsigned count after row 0, and a
  // height of 0 copies nothing.
  for (uint32_t row = bitmap.height; row-- > 0;)
    packed.insert(packed.end(), bitmap.pixels.begin() + static_cast<ptrdiff_t>(row * rowBytes),
                  bitmap.pixels.begin() + static_cast<ptrdiff_t>((row + 1) * rowBytes));
  // Wine's rich edit reads a bitmap's bits a colour further on than the header
  // ends: four bytes more, which any other reader passes over.
  PutLittleEndian(packed, 0, 4);

  // \picw and \pich are in pixels, the goals in twips. The line break at the end also closes the
  // last number: the data begins with the digits 28 (the header's size, 40), which would otherwise
  // run on into \pichgoal.
  std::string group = "{\\pict\\dibitmap0\\picw" + std::to_string(bitmap.width) + "\\pich" +
                      std::to_string(bitmap.height) + "\\picwgoal" + std::to_string(shown.width) + "\\pichgoal" +
                      std::to_string(shown.height) + "\r\n";
  constexpr char kDigits[] = "0123456789abcdef";
  constexpr size_t kBytesPerLine = 64;
  // Two digits for each byte, two characters for each line break, and some room for the brace.
  group.reserve(group.size() + packed.size() * 2 + packed.size() / kBytesPerLine * 2 + 4);
  for (size_t at = 0; at < packed.size(); ++at) {
    // The high half goes first, the order in which ReadRtfPicture pairs digits.
    group.push_back(kDigits[packed[at] >> 4]);
    group.push_back(kDigits[packed[at] & 15]);
    if (at % kBytesPerLine == kBytesPerLine - 1) group.append("\r\n");
  }
  group.push_back('}');
  return group;
}

// Sixteen pixels of one grey, 4 x 4, stretched to the placeholder's side. The loop's count must
// stay equal to width times height, since RtfBitmapGroup reads that many.
std::string RtfPlaceholderGroup() {
  RtfPicturePixels grey;
  grey.width = grey.height = 4;
  for (int pixel = 0; pixel < 16; ++pixel) grey.pixels.insert(grey.pixels.end(), {0xD8, 0xD8, 0xD8, 0});
  return RtfBitmapGroup(grey, {kRtfPlaceholderTwips, kRtfPlaceholderTwips});
}

}  // namespace preview
