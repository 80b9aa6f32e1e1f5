// The pictures of RTF documents as the rich edit is given them, over picture groups
// written here: what the decoder is asked for (a picture file sized from its header,
// the bounded copy of a metafile), which pictures are left out, the bitmap group
// given in a picture's place, and a document proven with a decoder of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RtfPicture.h"
#include "RtfPictureRewrite.h"
#include "RtfProof.h"

namespace preview {
namespace {

using Bytes = std::vector<uint8_t>;
using Source = RtfPictureDecode::Source;

void Put(Bytes& bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutBig32(Bytes& bytes, uint32_t value) {
  for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes First(Bytes bytes, size_t count) {
  bytes.resize(count);
  return bytes;
}

std::string Hex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
  return hex;
}

// A PNG's signature and header: 8-bit RGBA of the given size.
Bytes PngHeader(uint32_t width, uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutBig32(png, 13);
  png.insert(png.end(), {'I', 'H', 'D', 'R'});
  PutBig32(png, width);
  PutBig32(png, height);
  png.insert(png.end(), {8, 6, 0, 0, 0, 'c', 'r', 'c', '!'});
  PutBig32(png, 0);
  png.insert(png.end(), {'I', 'D', 'A', 'T'});
  return png;
}

// A packed bitmap of 4 x 4 at 24 bits.
Bytes PackedBitmap() {
  Bytes bitmap;
  Put(bitmap, 40, 4), Put(bitmap, 4, 4), Put(bitmap, 4, 4), Put(bitmap, 1, 2), Put(bitmap, 24, 2);
  Put(bitmap, 0, 4), Put(bitmap, 48, 4);
  bitmap.resize(bitmap.size() + 16, 0);
  bitmap.resize(bitmap.size() + 48, 0x80);
  return bitmap;
}

// An enhanced metafile of a one-inch frame holding the records given.
Bytes EnhancedMetafile(const std::vector<Bytes>& records) {
  Bytes body;
  for (const Bytes& record : records) body.insert(body.end(), record.begin(), record.end());
  Put(body, 14, 4), Put(body, 20, 4), Put(body, 0, 4), Put(body, 16, 4), Put(body, 20, 4);  // EMR_EOF
  Bytes metafile;
  for (uint32_t value : {1u, 88u, 0u, 0u, 96u, 96u, 0u, 0u, 2540u, 2540u, 0x464D4520u, 0x10000u}) Put(metafile, value, 4);
  Put(metafile, 88 + body.size(), 4);
  Put(metafile, records.size() + 2, 4);
  Put(metafile, 1, 2), Put(metafile, 0, 2);
  for (uint32_t value : {0u, 0u, 0u, 1024u, 768u, 320u, 240u}) Put(metafile, value, 4);
  metafile.insert(metafile.end(), body.begin(), body.end());
  return metafile;
}

Bytes Rectangle() {
  Bytes record;
  for (uint32_t value : {43u, 24u, 0u, 0u, 50u, 50u}) Put(record, value, 4);
  return record;
}

// EMR_EXTTEXTOUTW counting 600,000 characters and holding 4.
Bytes TextPastItsRecord() {
  Bytes record;
  for (uint32_t value : {84u, 84u, 0u, 0u, 0u, 0u, 1u, 0x3F800000u, 0x3F800000u, 0u, 0u, 600000u, 76u, 0u, 0u, 0u,
                         0u, 0u, 0u})
    Put(record, value, 4);
  Put(record, 0x00420041, 4), Put(record, 0x00440043, 4);
  return record;
}

// A Windows metafile as documents hold it: a rectangle, or a text counting 60,000
// characters and holding 4.
Bytes WindowsMetafile(bool textPastItsRecord) {
  Bytes body;
  if (textPastItsRecord) {
    Put(body, 8, 4), Put(body, 0x0521, 2), Put(body, 60000, 2), Put(body, 0x4241, 2), Put(body, 0x4443, 2);
    Put(body, 10, 2), Put(body, 10, 2);
  }
  Put(body, 7, 4), Put(body, 0x041B, 2), Put(body, 0, 4), Put(body, 0x0032'0032, 4);
  Put(body, 3, 4), Put(body, 0, 2);
  Bytes metafile;
  Put(metafile, 1, 2), Put(metafile, 9, 2), Put(metafile, 0x0300, 2), Put(metafile, (18 + body.size()) / 2, 4);
  Put(metafile, 0, 2), Put(metafile, 8, 4), Put(metafile, 0, 2);
  metafile.insert(metafile.end(), body.begin(), body.end());
  return metafile;
}

std::string Picture(const std::string& words, const Bytes& data) { return "{\\pict" + words + " " + Hex(data) + "}"; }

RtfPicturePlan Plan(const std::string& group) {
  WorkGate gate;
  return PlanRtfPicture(ReadRtfPicture(group), gate);
}

TEST(RtfPictureRewrite, EachPictureIsPlannedFromItsHeaderOrItsMetafilesBoundedCopy) {
  struct Case {
    const char* what;
    std::string group;
    std::optional<Source> source;  // none: left out
    uint32_t width = 0, height = 0;
  };
  const Bytes emf = EnhancedMetafile({Rectangle()});
  const Case cases[] = {
      {"a PNG at its own size", Picture("\\pngblip", PngHeader(4, 4)), Source::kPictureFile, 4, 4},
      {"a PNG shown smaller", Picture("\\pngblip\\picwgoal1500\\pichgoal750", PngHeader(2000, 1000)),
       Source::kPictureFile, 100, 50},
      {"a PNG shown larger: never enlarged", Picture("\\pngblip\\picwgoal3000\\pichgoal3000", PngHeader(100, 100)),
       Source::kPictureFile, 100, 100},
      {"a PNG larger than the largest bitmap", Picture("\\pngblip", PngHeader(4000, 2000)), Source::kPictureFile,
       256, 128},
      {"a PNG scaled to half", Picture("\\pngblip\\picscalex50\\picscaley50", PngHeader(400, 200)),
       Source::kPictureFile, 200, 100},
      {"a JPEG that holds a PNG", Picture("\\jpegblip", PngHeader(4, 4)), std::nullopt},
      {"a PNG whose header is cut", Picture("\\pngblip", First(PngHeader(4, 4), 12)), std::nullopt},
      {"a bitmap, given as a BMP file", Picture("\\dibitmap0", PackedBitmap()), Source::kPictureFile, 4, 4},
      {"a metafile of an inch", Picture("\\emfblip\\picw2540\\pich2540", emf), Source::kEnhancedMetafile, 96, 96},
      {"a metafile whose text lies past its record", Picture("\\emfblip", EnhancedMetafile({TextPastItsRecord()})),
       std::nullopt},
      {"a damaged metafile", Picture("\\emfblip", First(emf, emf.size() - 4)), std::nullopt},
      {"a Windows metafile", Picture("\\wmetafile8\\picwgoal720\\pichgoal720", WindowsMetafile(false)),
       Source::kWindowsMetafile, 48, 48},
      {"a Windows metafile whose text lies past its record", Picture("\\wmetafile8", WindowsMetafile(true)),
       std::nullopt},
      {"a bitmap of a device's format", Picture("\\wbitmap0\\picw4\\pich4", Bytes(64, 0)), std::nullopt},
      {"a QuickDraw picture", Picture("\\macpict\\picw4\\pich4", Bytes(64, 0)), std::nullopt},
      {"no data", "{\\pict\\pngblip}", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RtfPicturePlan plan = Plan(c.group);
    ASSERT_EQ(plan.decode.has_value(), c.source.has_value()) << (plan.leftOut != nullptr ? plan.leftOut : "");
    if (!c.source) {
      EXPECT_NE(plan.leftOut, nullptr);
      continue;
    }
    EXPECT_EQ(static_cast<int>(plan.decode->source), static_cast<int>(*c.source));
    EXPECT_EQ(plan.decode->width, c.width);
    EXPECT_EQ(plan.decode->height, c.height);
  }
  // A picture file's decoding is charged from its header; a metafile's is not.
  EXPECT_GE(Plan(Picture("\\pngblip", PngHeader(4000, 2000))).decode->decodingBytes, 4000ull * 2000 * 4);
  EXPECT_EQ(Plan(Picture("\\emfblip", emf)).decode->decodingBytes, 0u);
  // The bitmap is handed over as a BMP file: its file header, then the packed bitmap.
  const RtfPictureDecode bitmap = *Plan(Picture("\\dibitmap0", PackedBitmap())).decode;
  const Bytes packed = PackedBitmap();
  ASSERT_EQ(bitmap.bytes.size(), 14 + packed.size());
  EXPECT_EQ(bitmap.bytes[0], 'B');
  EXPECT_EQ(bitmap.bytes[1], 'M');
  EXPECT_EQ(bitmap.bytes[10], 14 + 40);  // the bits after the header, which has no colours
  EXPECT_TRUE(std::equal(packed.begin(), packed.end(), bitmap.bytes.begin() + 14));
}

TEST(RtfPictureRewrite, TheSizeShownFollowsThePicturesWords) {
  struct Case {
    const char* what;
    std::string words;
    uint32_t ownWidth, ownHeight;
    RtfShownSize shown;
  };
  const Case cases[] = {
      {"its goal", "\\picwgoal1440\\pichgoal720", 10, 10, {1440, 720}},
      {"a bitmap's own pixels", "\\picw100\\pich50", 100, 50, {1500, 750}},
      {"a metafile's hundredths of a millimetre", "\\picw5080\\pich2540", 0, 0, {2880, 1440}},
      {"scaled", "\\picwgoal1440\\pichgoal1440\\picscalex200\\picscaley25", 0, 0, {2880, 360}},
      {"no size at all: an inch", "", 0, 0, {1440, 1440}},
      {"held within a page in its proportions", "\\picwgoal63360\\pichgoal2880", 0, 0, {31680, 1440}},
      {"a side given nonsense: an inch", "\\picwgoal1440\\pichgoal-5", 0, 0, {1440, 1440}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RtfShownSize shown = RtfPictureShownSize(ReadRtfPicture("{\\pict\\emfblip" + c.words + " 00}"), c.ownWidth,
                                                   c.ownHeight);
    EXPECT_EQ(shown.width, c.shown.width);
    EXPECT_EQ(shown.height, c.shown.height);
  }
}

TEST(RtfPictureRewrite, TheBitmapGroupHoldsThePixelsFromTheBottomRowUp) {
  RtfPicturePixels pixels;
  pixels.width = 3;
  pixels.height = 2;
  for (uint8_t i = 0; i < 24; ++i) pixels.pixels.push_back(i);
  const std::string group = RtfBitmapGroup(pixels, {450, 300});
  const RtfPictureContent read = ReadRtfPicture(group);
  EXPECT_EQ(read.kind, RtfPictureKind::kDeviceIndependentBitmap);
  EXPECT_EQ(read.width, 3);
  EXPECT_EQ(read.height, 2);
  EXPECT_EQ(read.goalWidth, 450);
  EXPECT_EQ(read.goalHeight, 300);
  ASSERT_EQ(read.data.size(), 40u + 24 + 4);
  EXPECT_EQ(read.data[0], 40);
  EXPECT_EQ(read.data[4], 3);
  EXPECT_EQ(read.data[8], 2);   // a positive height: bottom row first
  EXPECT_EQ(read.data[14], 32);
  EXPECT_EQ(read.data[40], 12);  // the bottom row, then the top
  EXPECT_EQ(read.data[52], 0);
  EXPECT_EQ(read.data[64], 0);   // four bytes that only Wine's rich edit reads
  // Whole and of the kind a rich edit shows: planned again, it is a bitmap of its size.
  const RtfPicturePlan again = Plan(group);
  ASSERT_TRUE(again.decode.has_value());
  EXPECT_EQ(again.decode->width, 3u);
}

// A decoder of the test's own: grey pixels of the size asked for, each request kept;
// or nothing, for the reason it is given.
struct FakeDecoder {
  std::vector<RtfPictureDecode> asked;
  std::optional<RtfPictureLeftOut> fails;
  RtfPictureDecoder Function() {
    return [this](const RtfPictureDecode& decode, WorkGate&) -> RtfDecodedPicture {
      asked.push_back(decode);
      if (fails) return {std::nullopt, *fails};
      RtfPicturePixels pixels;
      pixels.width = decode.width;
      pixels.height = decode.height;
      pixels.pixels.assign(uint64_t{decode.width} * decode.height * 4, 0x80);
      return {std::move(pixels)};
    };
  }
};

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::string Joined(const RtfProof& proof) {
  std::string all;
  for (const RtfProvenPiece& piece : proof.pieces) all += piece.bytes;
  return all;
}

TEST(RtfProof, EveryPictureReachesTheRichEditAsABitmapOfItsPixelsOrNotAtAll) {
  const std::string object = "{\\object\\objemb{\\*\\objclass Paint.Picture}{\\*\\objdata 01050000020000000b}"
                             "{\\result " + Picture("\\wmetafile8\\picwgoal720\\pichgoal720", WindowsMetafile(false)) +
                             "}}";
  const std::string rtf = "{\\rtf1\\ansi First " + Picture("\\pngblip", PngHeader(8, 8)) + " second " +
                          Picture("\\emfblip\\picw2540\\pich2540", EnhancedMetafile({Rectangle()})) + " third " +
                          Picture("\\emfblip", EnhancedMetafile({TextPastItsRecord()})) + " fourth " +
                          "{\\*\\shppict" + Picture("\\pngblip", PngHeader(4, 4)) + "}{\\nonshppict" +
                          Picture("\\wmetafile8", WindowsMetafile(false)) + "} fifth " + object + " last\\par}";
  WorkGate gate;
  auto budget = std::make_shared<PreviewBudget>();
  RtfProof proof = ProveRtf(rtf, RtfPieceLimits{}, budget, gate, true);
  const std::string all = Joined(proof);
  // The PNG, the whole metafile, the picture of the shape for newer readers and the
  // object's result, each given a placeholder; the metafile that reads past its
  // record left out, the older readers' picture not planned, the object's data not given.
  ASSERT_EQ(proof.pictures.size(), 4u);
  EXPECT_EQ(static_cast<int>(proof.pictures[0].decode.source), static_cast<int>(Source::kPictureFile));
  EXPECT_EQ(static_cast<int>(proof.pictures[1].decode.source), static_cast<int>(Source::kEnhancedMetafile));
  EXPECT_EQ(static_cast<int>(proof.pictures[3].decode.source), static_cast<int>(Source::kWindowsMetafile));
  EXPECT_EQ(proof.picturesLeftOut.Total(), 1u);
  EXPECT_EQ(Count(all, RtfPlaceholderGroup()), 4u);
  for (const char* kind : {"\\pngblip", "\\emfblip", "\\wmetafile", "\\objdata"})
    EXPECT_EQ(all.find(kind), std::string::npos) << kind;
  EXPECT_NE(all.find("First "), std::string::npos);
  EXPECT_NE(all.find(" last\\par}"), std::string::npos);
  // What the rich edit will hold of the bitmaps is charged with the document.
  EXPECT_GE(budget->Used(), kRtfBitmapBytesPerPixel * (8 * 8 + 96 * 96));

  // Each decoded: the bitmap group of its pixels at the size it is shown.
  FakeDecoder decoder;
  for (const RtfPendingPicture& picture : proof.pictures) {
    const RtfPlacedPicture placed = DecodeProvenPicture(picture, budget, gate, decoder.Function());
    ASSERT_TRUE(placed.group.has_value());
    EXPECT_EQ(placed.group->rfind("{\\pict\\dibitmap0\\picw" + std::to_string(picture.decode.width), 0), 0u);
  }
  EXPECT_EQ(decoder.asked.size(), 4u);

  // Without pictures: every picture left out, the text given.
  WorkGate third;
  const RtfProof none = ProveRtf(rtf, RtfPieceLimits{}, std::make_shared<PreviewBudget>(), third);
  EXPECT_EQ(none.picturesLeftOut.Total(), 5u);
  EXPECT_TRUE(none.pictures.empty());
  EXPECT_EQ(Count(Joined(none), "\\dibitmap0"), 0u);
  EXPECT_NE(Joined(none).find(" last\\par}"), std::string::npos);
}

// A document of a thousand small pictures between its words is proven without a
// picture decoded: its words come at once, each picture's place held by a
// placeholder; a picture of 8 bytes that no decoder can read is left out as damaged,
// not as more than the preview can hold.
TEST(RtfProof, TheWordsOfADocumentOfManyPicturesComeBeforeAnyPictureIsDecoded) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (int n = 0; n < 1000; ++n)
    rtf += "word" + std::to_string(n) + " " + Picture("\\pngblip", PngHeader(8, 8)) + " ";
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  rtf += Picture("\\pngblip", signature) + " last\\par}";
  WorkGate gate;
  const RtfProof proof = ProveRtf(rtf, RtfPieceLimits{}, std::make_shared<PreviewBudget>(), gate, true);
  const std::string all = Joined(proof);
  EXPECT_FALSE(proof.cutShort);
  EXPECT_EQ(proof.pictures.size(), 1000u);
  EXPECT_EQ(Count(all, RtfPlaceholderGroup()), 1000u);
  EXPECT_NE(all.find("word999 "), std::string::npos);
  EXPECT_NE(all.find(" last\\par}"), std::string::npos);
  EXPECT_EQ(proof.picturesLeftOut.Of(RtfPictureLeftOut::kDamaged), 1u);
  EXPECT_EQ(proof.picturesLeftOut.Total(), 1u);
  EXPECT_EQ(RtfPicturesLeftOutSentences(proof.picturesLeftOut),
            std::vector<std::string>{"Pictures of the document are left out: they are damaged and cannot be read."});
}

// A document of more pictures than the preview shows (35,000 of a pixel each) gives
// the first ones placeholders, in the document's order, and leaves the rest out as
// more than the preview can hold: its words all come, between them and after.
TEST(RtfProof, PicturesPastTheMostShownAreLeftOutAsMoreThanThePreviewCanHold) {
  const std::string one = Picture("\\pngblip", PngHeader(1, 1));
  std::string rtf = "{\\rtf1\\ansi First ";
  for (size_t n = 0; n < kMostRtfPictures + 10; ++n) rtf += (n == kMostRtfPictures ? " middle " : "") + one;
  rtf += " last\\par}";
  WorkGate gate;
  const RtfProof proof = ProveRtf(rtf, RtfPieceLimits{}, std::make_shared<PreviewBudget>(), gate, true);
  const std::string all = Joined(proof);
  EXPECT_FALSE(proof.cutShort);
  EXPECT_EQ(proof.pictures.size(), kMostRtfPictures);
  EXPECT_EQ(Count(all, RtfPlaceholderGroup()), kMostRtfPictures);
  EXPECT_LT(all.find(RtfPlaceholderGroup()), all.find(" middle "));
  EXPECT_EQ(all.find(RtfPlaceholderGroup(), all.find(" middle ")), std::string::npos);
  EXPECT_NE(all.find(" last\\par}"), std::string::npos);
  EXPECT_EQ(proof.picturesLeftOut.Of(RtfPictureLeftOut::kBeyondBudget), 10u);
  EXPECT_EQ(proof.picturesLeftOut.Total(), 10u);
}

// Each picture left out is said for its own reason, one sentence a reason.
TEST(RtfProof, PicturesLeftOutAreSaidForTheirOwnReasons) {
  const std::string png = Picture("\\pngblip", PngHeader(8, 8));
  const std::string rtf = "{\\rtf1\\ansi First " + png + " " + Picture("\\wbitmap0\\picw4\\pich4", Bytes(64, 0)) +
                          " " + Picture("\\pngblip", First(PngHeader(4, 4), 12)) + " last\\par}";
  WorkGate gate;
  auto budget = std::make_shared<PreviewBudget>();
  const RtfProof proof = ProveRtf(rtf, RtfPieceLimits{}, budget, gate, true);
  ASSERT_EQ(proof.pictures.size(), 1u);
  EXPECT_EQ(proof.picturesLeftOut.Of(RtfPictureLeftOut::kNotShown), 1u);
  EXPECT_EQ(proof.picturesLeftOut.Of(RtfPictureLeftOut::kDamaged), 1u);

  // What the decoder says of a picture is its reason; a bitmap of another size than
  // asked is no picture of the document.
  const struct {
    std::optional<RtfPictureLeftOut> fails;
    RtfPictureLeftOut reason;
  } decodings[] = {
      {RtfPictureLeftOut::kDamaged, RtfPictureLeftOut::kDamaged},
      {RtfPictureLeftOut::kTooLong, RtfPictureLeftOut::kTooLong},
      {RtfPictureLeftOut::kNoDecoder, RtfPictureLeftOut::kNoDecoder},
      {RtfPictureLeftOut::kBeyondBudget, RtfPictureLeftOut::kBeyondBudget},
  };
  for (const auto& decoding : decodings) {
    FakeDecoder decoder;
    decoder.fails = decoding.fails;
    const RtfPlacedPicture placed = DecodeProvenPicture(proof.pictures[0], budget, gate, decoder.Function());
    EXPECT_FALSE(placed.group.has_value());
    EXPECT_EQ(placed.reason, decoding.reason);
  }
  RtfPendingPicture wrongSize = proof.pictures[0];
  wrongSize.decode.width += 1;
  FakeDecoder other;
  const RtfDecodedPicture asked = other.Function()(proof.pictures[0].decode, gate);
  const RtfPlacedPicture mismatched =
      DecodeProvenPicture(wrongSize, budget, gate, [&](const RtfPictureDecode&, WorkGate&) { return asked; });
  EXPECT_FALSE(mismatched.group.has_value());
  EXPECT_EQ(mismatched.reason, RtfPictureLeftOut::kDamaged);

  RtfPicturesLeftOut all;
  for (size_t reason = 0; reason < kRtfPictureLeftOutReasons; ++reason) all.Add(static_cast<RtfPictureLeftOut>(reason));
  EXPECT_EQ(RtfPicturesLeftOutSentences(all),
            (std::vector<std::string>{
                "Pictures of the document are left out: they are more than the preview can hold.",
                "Pictures of the document are left out: they are damaged and cannot be read.",
                "Pictures of the document are left out: they would take too long to decode for a preview.",
                "Pictures of the document are left out: the preview does not show pictures of their kind.",
                "Pictures of the document are left out: the preview could not start a decoder for them.",
            }));
  EXPECT_TRUE(RtfPicturesLeftOutSentences(RtfPicturesLeftOut{}).empty());
}

TEST(RtfProof, APictureWhoseDecodingThePreviewCannotHoldIsNeverDecoded) {
  // 7000 x 7000 RGBA: 196 MB of pixels to decode, in a budget of a megabyte.
  const std::string rtf = "{\\rtf1\\ansi Before " + Picture("\\pngblip", PngHeader(7000, 7000)) + " after\\par}";
  WorkGate gate;
  const RtfProof proof = ProveRtf(rtf, RtfPieceLimits{}, std::make_shared<PreviewBudget>(1 << 20), gate, true);
  EXPECT_TRUE(proof.pictures.empty());
  EXPECT_EQ(proof.picturesLeftOut.Of(RtfPictureLeftOut::kBeyondBudget), 1u);
  EXPECT_FALSE(proof.cutShort);
  EXPECT_EQ(Joined(proof), "{\\rtf1\\ansi Before  after\\par}");
}

// A document whose gate ends before its first piece is proven gives nothing, and
// says why: its time ran out, not that it is damaged.
TEST(RtfProof, ADocumentCutShortBeforeItsFirstPieceSaysWhy) {
  WorkGate late(std::chrono::milliseconds(0));
  const RtfProof proof = ProveRtf("{\\rtf1\\ansi Words\\par}", RtfPieceLimits{}, std::make_shared<PreviewBudget>(), late);
  EXPECT_TRUE(proof.pieces.empty());
  EXPECT_TRUE(proof.cutShort);
  EXPECT_EQ(proof.ended, WorkEnd::kDeadline);
}

}  // namespace
}  // namespace preview
