// The proof of single enhanced-metafile records, over small records written here
// field by field: each offset and count a record names inside the record, each
// slot inside the handle table, each bitmap inside the record and within the
// pixels a preview draws; whole records beside damaged ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "EnhancedMetafileRecord.h"

namespace {

using preview::RecordVerdict;

// A record: its type, then (once built) its size, then the fields and bytes added.
class Record {
 public:
  // The size is written as 0 here and filled in by Bytes(), once the length is known. Offsets
  // given to Set count these 8 bytes, so the first field added lies at 8.
  explicit Record(uint32_t type) { Put(type), Put(0); }
  Record& Put(uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  Record& Put(std::initializer_list<uint32_t> values) {
    for (uint32_t value : values) Put(value);
    return *this;
  }
  Record& Zeros(size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
  }
  Record& Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // The field at byte `at` (with the type and size counted) changed.
  Record& Set(size_t at, uint32_t value) {
    // Overwrites in place and does not grow the record, so the four bytes must have been added
    // before.
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return *this;
  }
  size_t Size() const { return bytes_.size(); }
  // Works on a copy, so the record can still be extended or changed afterwards. The copy is padded
  // with zeros to a multiple of 4, and the padded length becomes its size. The padding counts as
  // held: 167 bytes become 168.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes = bytes_;
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return bytes;
  }

 private:
  std::vector<uint8_t> bytes_;
};

constexpr uint32_t kPolyline = 4, kPolyPolygon = 8, kEndOfFile = 14, kRectangle = 43, kSelectObject = 37,
                   kDeleteObject = 40, kSelectPalette = 48, kCreatePalette = 49, kSetPaletteEntries = 50,
                   kResizePalette = 51, kPolyDraw = 56, kGdiComment = 70, kFillRegion = 71, kSelectClipRegion = 75,
                   kBitBlt = 76, kSetDiBitsToDevice = 80, kStretchDiBits = 81, kExtTextOutA = 83,
                   kExtTextOutW = 84, kCreateDibPatternBrush = 94, kExtCreatePen = 95, kPolyTextOutW = 97,
                   kSmallTextOut = 108, kGradientFill = 118;
// This bit marks a stock object in place of a slot in the handle table; the low bits choose which
// one, as in kStock | 13.
constexpr uint32_t kStock = 0x80000000u;
constexpr uint32_t kGlyphIndex = 0x10, kPairsOfSpacing = 0x2000, kNoRectangle = 0x100, kSmallCharacters = 0x200;

// EMR_EXTTEXTOUTW (or A) counting `characters`, holding `held` of them at `stringAt`
// (after the fixed fields when 0), and `spacing` spacing values after them.
Record Text(uint32_t characters, uint32_t held, uint32_t options = 0, uint32_t spacing = 0, uint32_t stringAt = 0,
            uint32_t type = kExtTextOutW) {
  // Wide text and glyph indices take two bytes a character, other ANSI text one.
  const uint32_t characterBytes = type == kExtTextOutW || (options & kGlyphIndex) != 0 ? 2 : 1;
  // The fixed fields end at 76: 8 bytes of type and size, 16 of bounds, 12 of mode and scales, 40
  // of text fields. A given stringAt changes only the offset the record names; the characters are
  // still written at 76.
  const uint32_t string = stringAt != 0 ? stringAt : 76;
  // Rounded up so that the spacing begins on a multiple of 4: 5 wide characters take 10 bytes,
  // padded to 12, which puts the spacing at 88.
  const uint32_t stringBytes = (held * characterBytes + 3) / 4 * 4;
  Record record(type);
  record.Zeros(16).Put({1, 0x3F800000, 0x3F800000});                            // bounds, mode, scales
  record.Put({0, 0, characters, string, options, 0, 0, 0, 0, spacing != 0 ? 76 + stringBytes : 0});
  record.Zeros(stringBytes);
  for (uint32_t i = 0; i < spacing; ++i) record.Put(7);
  return record;
}

// A bitmap's header and colours: `width` x `height` of `bitCount` bits, compressed
// as given, with `colours` entries when not 0 (else the header alone).
std::vector<uint8_t> BitmapInfo(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression = 0,
                                uint32_t imageBytes = 0, uint32_t colours = 0, uint32_t headerBytes = 40) {
  // A header shorter than the fields written here is cut to its size after them.
  std::vector<uint8_t> info(std::max<uint32_t>(headerBytes, 40) + 4 * colours, 0);
  // Writes the low `bytes` bytes of the value, since the planes and the bit count are two bytes
  // wide and the other fields four.
  const auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) info[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put(0, headerBytes, 4);
  put(4, static_cast<uint32_t>(width), 4);
  put(8, static_cast<uint32_t>(height), 4);
  put(12, 1, 2);
  put(14, bitCount, 2);
  put(16, compression, 4);
  put(20, imageBytes, 4);
  // A count of 0 stands for the full palette of a low bit depth, so an 8-bit bitmap that counts
  // none still needs 256 colours.
  put(32, colours, 4);
  // The vector began with room for 40 bytes so that the fields above could be written; only now
  // does it shrink to the size it declares.
  if (headerBytes < 40) info.resize(headerBytes);
  return info;
}

// EMR_STRETCHDIBITS of the bitmap and `bitsBytes` bytes of bits.
Record StretchBits(const std::vector<uint8_t>& info, uint32_t bitsBytes, uint32_t usage = 0) {
  Record record(kStretchDiBits);
  record.Zeros(16).Put({0, 0, 0, 0, 4, 4});
  // The bitmap's header starts at 80, right after the fixed fields (8 + 16 + 24 + 32), and the
  // bits follow it. A 40-byte header and 48 bytes of bits give the offsets 80 and 120 and a record
  // of 168 bytes. With 47 bytes of bits the padding restores the 168, so it is the byte count in
  // this field that makes the rows too short.
  record.Put({80, static_cast<uint32_t>(info.size()), 80 + static_cast<uint32_t>(info.size()), bitsBytes, usage,
              0x00CC0020, 4, 4});
  record.Raw(info).Zeros(bitsBytes);
  return record;
}

// EMR_FILLRGN with `rectangles` rectangles counted and `held` held.
Record FillRegion(uint32_t rectangles, uint32_t held, uint32_t brush = 1) {
  Record record(kFillRegion);
  // The region is a 32-byte header and 16 bytes a rectangle. The byte counts follow `held` and
  // only the rectangle count follows `rectangles`: FillRegion(3, 2) declares 64 bytes of region
  // but counts 3 rectangles, which need 80.
  record.Zeros(16).Put({32 + 16 * held, brush});
  record.Put({32, 1, rectangles, 16 * held, 0, 0, 10, 10});
  for (uint32_t i = 0; i < held; ++i) record.Put({0, 0, 10, 10});
  return record;
}

// The table of cases relies on these defaults. Of 4 handles, slot 0 is the metafile's own, which
// leaves 1 to 3. The pixel bound is 1,048,576, far below the 49,000,000 of the 7000 x 7000 bitmap.
RecordVerdict Verdict(const Record& record, uint32_t handles = 4, uint64_t mostPixels = 1 << 20) {
  return preview::ProveEnhancedRecord(record.Bytes(), handles, mostPixels).verdict;
}

// Records that need more than one expression are built above the table, several with a copy that
// differs in a single field, so that the two verdicts turn on that field alone.
TEST(EnhancedMetafileRecordTest, EveryOffsetAndCountIsProvenInsideTheRecord) {
  struct Case {
    const char* what;
    Record record;
    RecordVerdict verdict;
  };
  const std::vector<uint8_t> bitmap = BitmapInfo(4, 4, 24);
  Record polyText(kPolyTextOutW);
  // The last 1 is the number of texts. The fields so far take 40 bytes, so the one text entry lies
  // at 40 to 80 and its character count at 48, the field changed further down.
  polyText.Zeros(16).Put({1, 0x3F800000, 0x3F800000, 1});
  // One text of 3 characters at 80, its spacing at 0: the record's first 12 bytes.
  polyText.Put({0, 0, 3, 80, 0, 0, 0, 0, 0, 0}).Zeros(120);
  Record polyTextFar = polyText;
  // 55 characters: their string fits, their spacing, read from the record's start, runs past its 200 bytes.
  polyTextFar.Set(48, 55);
  Record polyPolygon(kPolyPolygon);
  // Each figure alone fits the 4 points; their sum, 6, does not.
  polyPolygon.Zeros(16).Put({2, 4, 3, 3}).Zeros(32);  // figures of 3 and 3 in 4 points
  Record polyDraw(kPolyDraw);
  // The types would follow the points at one byte each: the record ends at 8 + 16 + 4 + 32 = 60
  // bytes and would need 64.
  polyDraw.Zeros(16).Put(4).Zeros(32);  // 4 points and no types
  Record bitBlt(kBitBlt);
  bitBlt.Zeros(92);  // a pattern fill: no source bitmap
  Record bitBltHalfSource = bitBlt;
  bitBltHalfSource.Set(88, 40);  // a bitmap's size with no offset
  Record pen(kExtCreatePen);
  // The dash count lies at 48 and the dashes start at 52, so the third would take bytes 60 to 64
  // of a 60-byte record.
  pen.Put({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 10, 10});  // three dashes, two held
  Record gradient(kGradientFill);
  // Vertices are numbered from 0, so two of them allow 0 and 1. They take 16 bytes each from 36
  // on, which puts the rectangle's two vertex numbers at 68 and 72.
  gradient.Zeros(16).Put({2, 1, 0}).Zeros(32).Put({0, 2});  // a rectangle naming vertex 2 of two
  Record ownGradient = gradient;
  ownGradient.Set(36 + 32 + 4, 1);
  Record comment(kGdiComment);
  comment.Put(64).Zeros(16);
  Record palette(kCreatePalette);
  // The second field packs two 16-bit values: the version 0x300 in the low half and the count
  // 0x100 in the high half.
  palette.Put({1, 0x01000300}).Zeros(4 * 255);  // 256 entries, 255 held
  Record entries(kSetPaletteEntries);
  // Three entries of 4 bytes need 12 bytes; 8 are held.
  entries.Put({1, 0, 3}).Zeros(8);
  Record endOfFile(kEndOfFile);
  // The entries start at 16 and the last field lies at 28, so three fit exactly and a fourth would
  // cover that field.
  endOfFile.Put({4, 16}).Zeros(12).Put(0);  // four entries, three held before its last field
  Record endOfFileWhole(kEndOfFile);
  endOfFileWhole.Put({3, 16}).Zeros(12).Put(0);
  Record clip(kSelectClipRegion);
  clip.Put({0, 5});  // the default clipping: no region
  Record scans(kSetDiBitsToDevice);
  // The last field, at 72, is the number of scans: 5 against the bitmap's 4 rows. The bitmap's
  // header starts at 76 and its bits, four rows of 12 bytes, at 116.
  scans.Zeros(16).Put({0, 0, 0, 0, 4, 4, 76, 40, 116, 48, 0, 0, 5}).Raw(bitmap).Zeros(48);
  Record scansWhole = scans;
  scansWhole.Set(72, 4);
  Record brushOutside(kCreateDibPatternBrush);
  brushOutside.Put({9, 0, 32, 40, 72, 48}).Raw(bitmap).Zeros(48);
  Record brush = brushOutside;
  // Slot 3 is the highest in a table of 4; the rest of the record stays as it was.
  brush.Set(8, 3);

  const Case cases[] = {
      {"a text holding its characters", Text(5, 5), RecordVerdict::kFits},
      {"a text counting 600,000 characters and holding 20", Text(600'000, 20), RecordVerdict::kMalformed},
      {"a text whose string begins past the record", Text(5, 5, 0, 0, 4096), RecordVerdict::kMalformed},
      {"a text whose string begins among its fields", Text(5, 5, 0, 0, 20), RecordVerdict::kMalformed},
      {"a text holding its spacing", Text(5, 5, 0, 5), RecordVerdict::kFits},
      {"a text holding less spacing than characters", Text(5, 5, 0, 3), RecordVerdict::kMalformed},
      {"pairs of spacing: two values a character", Text(5, 5, kPairsOfSpacing, 5), RecordVerdict::kMalformed},
      {"pairs of spacing held", Text(5, 5, kPairsOfSpacing, 10), RecordVerdict::kFits},
      {"an ANSI text: a byte a character", Text(8, 8, 0, 0, 0, kExtTextOutA), RecordVerdict::kFits},
      {"an ANSI text of glyph indices: two bytes", Text(8, 4, kGlyphIndex, 0, 0, kExtTextOutA),
       RecordVerdict::kMalformed},
      {"no characters: nothing is read", Text(0, 0, 0, 0, 0xFFFFFF00), RecordVerdict::kFits},
      {"texts whose spacing at offset 0 lies inside", polyText, RecordVerdict::kFits},
      {"texts whose spacing at offset 0 runs past the record", polyTextFar, RecordVerdict::kMalformed},
      {"a small text of bytes", Record(kSmallTextOut).Put({0, 0, 8, kNoRectangle | kSmallCharacters, 1, 0, 0}).Zeros(8),
       RecordVerdict::kFits},
      {"a small text of wide characters it does not hold",
       Record(kSmallTextOut).Put({0, 0, 8, kNoRectangle, 1, 0, 0}).Zeros(8), RecordVerdict::kMalformed},
      {"a line of more points than it holds", Record(kPolyline).Zeros(16).Put(5).Zeros(32),
       RecordVerdict::kMalformed},
      {"a line holding its points", Record(kPolyline).Zeros(16).Put(4).Zeros(32), RecordVerdict::kFits},
      {"figures of more points than the polygon holds", polyPolygon, RecordVerdict::kMalformed},
      {"points drawn without their types", polyDraw, RecordVerdict::kMalformed},
      {"a bitmap held whole", StretchBits(bitmap, 48), RecordVerdict::kFits},
      {"rows past the record", StretchBits(bitmap, 47), RecordVerdict::kMalformed},
      {"a header shorter than any the player reads", StretchBits(BitmapInfo(4, 4, 24, 0, 0, 0, 20), 48),
       RecordVerdict::kMalformed},
      // The 256 colours of an 8-bit bitmap that counts none are not held.
      {"colours past the bitmap's header", StretchBits(BitmapInfo(4, 4, 8), 16), RecordVerdict::kMalformed},
      {"colours held", StretchBits(BitmapInfo(4, 4, 8, 0, 0, 256), 16), RecordVerdict::kFits},
      {"palette indices: two bytes a colour", StretchBits(BitmapInfo(4, 4, 8, 0, 0, 128), 16, 1),
       RecordVerdict::kFits},
      {"7000 x 7000 in two bytes of run-length bits", StretchBits(BitmapInfo(7000, 7000, 8, 1, 2, 256), 4),
       RecordVerdict::kMalformed},
      {"run-length bits past the record", StretchBits(BitmapInfo(4, 4, 8, 1, 64, 256), 8),
       RecordVerdict::kMalformed},
      {"run-length bits held", StretchBits(BitmapInfo(4, 4, 8, 1, 8, 256), 8), RecordVerdict::kFits},
      {"a bitmap of JPEG bits", StretchBits(BitmapInfo(4, 4, 24, 4, 16), 16), RecordVerdict::kMalformed},
      {"a bitmap of no width", StretchBits(BitmapInfo(0, 4, 24), 48), RecordVerdict::kMalformed},
      {"a pattern fill without a source", bitBlt, RecordVerdict::kFits},
      {"a source of a size and no offset", bitBltHalfSource, RecordVerdict::kMalformed},
      {"more scans than the bitmap's rows", scans, RecordVerdict::kMalformed},
      {"its rows as scans", scansWhole, RecordVerdict::kFits},
      {"a pattern brush made in slot 9 of 4", brushOutside, RecordVerdict::kSlotOutside},
      {"a pattern brush made in its table", brush, RecordVerdict::kFits},
      {"dashes past the pen", pen, RecordVerdict::kMalformed},
      {"a region of more rectangles than it holds", FillRegion(3, 2), RecordVerdict::kMalformed},
      {"a region holding its rectangles", FillRegion(2, 2), RecordVerdict::kFits},
      {"a region filled with a brush outside the table", FillRegion(2, 2, 7), RecordVerdict::kSlotOutside},
      {"the default clipping", clip, RecordVerdict::kFits},
      {"a gradient naming a vertex it does not hold", gradient, RecordVerdict::kMalformed},
      {"a gradient of its own vertices", ownGradient, RecordVerdict::kFits},
      {"a comment longer than the record", comment, RecordVerdict::kMalformed},
      {"a palette of more entries than it holds", palette, RecordVerdict::kMalformed},
      {"palette entries past the record", entries, RecordVerdict::kMalformed},
      {"a palette grown past any the system makes", Record(kResizePalette).Put({1, 5000}), RecordVerdict::kMalformed},
      {"an end whose palette runs into its last field", endOfFile, RecordVerdict::kMalformed},
      {"an end holding its palette", endOfFileWhole, RecordVerdict::kFits},
      {"an object selected from slot 9 of 4", Record(kSelectObject).Put(9), RecordVerdict::kSlotOutside},
      {"slot 0, the metafile's own", Record(kSelectObject).Put(0), RecordVerdict::kSlotOutside},
      {"a stock object selected", Record(kSelectObject).Put(kStock | 13), RecordVerdict::kFits},
      {"a stock object deleted", Record(kDeleteObject).Put(kStock | 13), RecordVerdict::kNotPlayed},
      {"a palette selected from outside the table", Record(kSelectPalette).Put(4), RecordVerdict::kSlotOutside},
      {"a rectangle shorter than its fields", Record(kRectangle).Put({0, 0}), RecordVerdict::kMalformed},
      {"a rectangle", Record(kRectangle).Put({0, 0, 10, 10}), RecordVerdict::kFits},
      {"a type the format does not have", Record(200).Put(0), RecordVerdict::kNotPlayed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(static_cast<int>(Verdict(c.record)), static_cast<int>(c.verdict));
  }
}

TEST(EnhancedMetafileRecordTest, ARejectedRecordSaysWhy) {
  // The counted string would take 1,200,000 bytes from 76 on, in a record of 116.
  const preview::RecordProof proof = preview::ProveEnhancedRecord(Text(600'000, 20).Bytes(), 4, 1 << 20);
  // Stops the test on a null reason, since a std::string must not be built from a null pointer.
  ASSERT_NE(proof.reason, nullptr);
  EXPECT_EQ(std::string(proof.reason), "its string lies outside the record");
}

}  // namespace
