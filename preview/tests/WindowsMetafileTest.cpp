// Windows metafiles, as documents hold them, over small metafiles written here
// word by word: the structure check, the proof of single records (each count and
// object number inside the record and the table, each bitmap inside the record
// and within the pixels a preview draws), and the bounded copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BoundedMetafile.h"
#include "MetafileStructure.h"
#include "WindowsMetafileRecord.h"

namespace {

using preview::BoundedMetafile;
using preview::MetafileLimits;
using preview::RecordVerdict;

using Words = std::vector<uint16_t>;

// Low byte first, as metafiles store their words: 0x0521 becomes 21 05.
void PutWord(std::vector<uint8_t>& bytes, uint16_t word) {
  bytes.push_back(static_cast<uint8_t>(word));
  bytes.push_back(static_cast<uint8_t>(word >> 8));
}

// One record: its size in words, its function, its parameters.
std::vector<uint8_t> RecordBytes(uint16_t function, const Words& parameters) {
  std::vector<uint8_t> bytes;
  // The size counts the record's own head: two words of size and one of function. A rectangle with
  // 4 parameters is 7 words, or 14 bytes. It always matches the parameters given, so a record made
  // here can only be wrong in what its parameters claim.
  const uint32_t words = 3 + static_cast<uint32_t>(parameters.size());
  PutWord(bytes, static_cast<uint16_t>(words));
  PutWord(bytes, static_cast<uint16_t>(words >> 16));
  PutWord(bytes, function);
  for (uint16_t word : parameters) PutWord(bytes, word);
  return bytes;
}

// A metafile of `objects` object slots; records added one by one.
class Metafile {
 public:
  explicit Metafile(uint16_t objects = 4) : objects_(objects) {}
  // Nothing is checked here, so a test can add a record whose counts are false. The metafile
  // itself is returned to let calls be chained.
  Metafile& Add(uint16_t function, const Words& parameters) {
    const std::vector<uint8_t> record = RecordBytes(function, parameters);
    body_.insert(body_.end(), record.begin(), record.end());
    return *this;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes;
    const std::vector<uint8_t> end = RecordBytes(0, {});
    // The header's 18 bytes, the records and the end record, in words. With one rectangle that is
    // (18 + 14 + 6) / 2 = 19.
    const uint32_t words = static_cast<uint32_t>(18 + body_.size() + end.size()) / 2;
    // Nine header words, the total size split low word first. The seventh and eighth, for the
    // largest record, stay 0, which is why the copy tests clear bytes 12 and 13 before they
    // compare.
    for (uint16_t word : Words{1, 9, 0x0300, static_cast<uint16_t>(words), static_cast<uint16_t>(words >> 16),
                               objects_, 0, 0, 0})
      PutWord(bytes, word);
    bytes.insert(bytes.end(), body_.begin(), body_.end());
    bytes.insert(bytes.end(), end.begin(), end.end());
    return bytes;
  }

 private:
  uint16_t objects_;
  // The records alone; Bytes() puts the header and the end record around them on each call, so
  // more can be added afterwards.
  std::vector<uint8_t> body_;
};

// A packed bitmap of `bitCount` bits (with all its colours at 8 bits and fewer),
// its bits `missing` bytes short of whole.
Words PackedBitmap(uint16_t bitCount = 24, uint32_t width = 4, uint32_t height = 4, uint32_t missing = 0,
                   uint32_t compression = 0, uint32_t imageBytes = 0) {
  // A colour takes 4 bytes, so 8 bits give 256 colours and 512 words between the 20 header words
  // and the pixels. At 24 bits there are none.
  const uint32_t colours = bitCount <= 8 ? 1u << bitCount : 0;
  Words words = {40, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(width >> 16),
                 static_cast<uint16_t>(height), static_cast<uint16_t>(height >> 16), 1, bitCount,
                 static_cast<uint16_t>(compression), 0, static_cast<uint16_t>(imageBytes), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  words.resize(words.size() + 2 * colours, 0);
  // Rows are padded to whole 4-byte units. At 24 bits a width of 4 needs 96 bits, so 12 bytes, and
  // four rows take 48; a width of 5 needs 120 bits and is padded to 16 bytes.
  const uint32_t rowBytes = (width * bitCount + 31) / 32 * 4;
  // Compressed bits cannot be sized from width and height, so the caller states their length. That
  // lets a case claim 7000 x 7000 pixels and hold only 2 bytes.
  const uint32_t bits = compression != 0 ? imageBytes : rowBytes * height;
  // `missing` must not exceed the bits, as the subtraction is unsigned, and should be even, as
  // whole words are dropped: 2 missing of 48 bytes leaves 23 words.
  words.resize(words.size() + (bits - missing) / 2, 0);
  return words;
}

// Cuts a record's data short. The 8-bit bitmap cut to 40 words keeps its 20 header words and 10 of
// its 256 colours.
Words FirstWords(Words words, size_t count) {
  words.resize(count);
  return words;
}

Words Concat(Words first, const Words& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The table has 4 slots unless a case says otherwise, the same as a default Metafile, so slots 0
// to 3 are inside it and 4 is the first outside.
RecordVerdict Verdict(uint16_t function, const Words& parameters, uint32_t objects = 4) {
  return preview::ProveWindowsRecord(RecordBytes(function, parameters), objects, 1 << 20).verdict;
}

TEST(WindowsMetafileTest, AWholeMetafileHasNoDefectAndEachDamageIsNamed) {
  const std::vector<uint8_t> whole = Metafile().Add(0x041B, {0, 0, 10, 10}).Bytes();
  EXPECT_EQ(preview::WindowsMetafileDefect(whole), "");
  // A file's placeable header before it.
  std::vector<uint8_t> placeable = {0xD7, 0xCD, 0xC6, 0x9A};
  // Only the first four bytes are set; the other 18 stay zero, and the header must still be
  // recognised and skipped.
  placeable.resize(22, 0);
  placeable.insert(placeable.end(), whole.begin(), whole.end());
  EXPECT_EQ(preview::PlaceableHeaderBytes(placeable), 22u);
  EXPECT_EQ(preview::WindowsMetafileDefect(placeable), "");
  struct Case {
    const char* what;
    size_t at;  // the byte set to `value`, or the size cut to when `cut`
    uint8_t value;
    bool cut;
    const char* named;
  };
  // The offsets rest on the 38 bytes of `whole`: the header is bytes 0 to 17, the rectangle 18 to
  // 31 and the end record 32 to 37. Byte 2 is the header's own size, byte 18 the rectangle's size,
  // where 0xF0 claims 240 words, and size - 2 is the end record's function, which is no longer 0
  // once changed. Another record in `whole` would move these places.
  const Case cases[] = {
      {"too short", 10, 0, true, "too short"},
      {"no header", 2, 7, false, "no Windows metafile header"},
      {"cut short", whole.size() - 2, 0, true, "cut short"},
      {"a record of no size", 18, 0, false, "impossible size"},
      {"a record past the end", 18, 0xF0, false, "impossible size"},
      {"no end record", whole.size() - 2, 0x1B, false, "does not end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy, so no damage carries over to the next.
    std::vector<uint8_t> bytes = whole;
    if (c.cut)
      bytes.resize(c.at);
    else
      bytes[c.at] = c.value;
    const std::string defect = preview::WindowsMetafileDefect(bytes);
    EXPECT_NE(defect.find(c.named), std::string::npos) << defect;
  }
}

TEST(WindowsMetafileTest, EveryCountAndObjectNumberIsProvenInsideTheRecord) {
  struct Case {
    const char* what;
    uint16_t function;
    Words parameters;
    RecordVerdict verdict;
  };
  // Many cases come in pairs a few words apart, one that just fits and one that does not. A text
  // of 5 characters takes 3 words, the last half used, and needs 2 more for its position. An
  // extended text with option 4 has 4 words of rectangle before its string, so one word is left
  // for 4 characters in the malformed case. Two polygons of 2 points need 8 words of coordinates,
  // and 6 are not enough.
  const Case cases[] = {
      {"a text holding its string", 0x0521, {5, 0x4241, 0x4443, 0x45, 10, 10}, RecordVerdict::kFits},
      {"a text counting 60,000 characters", 0x0521, {60000, 0x4241, 0x4443, 0x45, 10, 10}, RecordVerdict::kMalformed},
      {"a text without where it is drawn", 0x0521, {5, 0x4241, 0x4443, 0x45}, RecordVerdict::kMalformed},
      {"an extended text holding its string", 0x0A32, {10, 10, 4, 0, 0x4241, 0x4443}, RecordVerdict::kFits},
      {"an extended text past its record", 0x0A32, {10, 10, 40, 0, 0x4241, 0x4443}, RecordVerdict::kMalformed},
      {"a clipped text: its rectangle first", 0x0A32, {10, 10, 4, 4, 0, 0, 9, 9, 0x4241}, RecordVerdict::kMalformed},
      {"a clipped text holding its string", 0x0A32, {10, 10, 4, 4, 0, 0, 9, 9, 0x4241, 0x4443}, RecordVerdict::kFits},
      {"a polygon of its points", 0x0324, {2, 0, 0, 5, 5}, RecordVerdict::kFits},
      {"a polygon of more points than it holds", 0x0324, {3, 0, 0, 5, 5}, RecordVerdict::kMalformed},
      {"polygons counting more points than held", 0x0538, {2, 2, 2, 0, 0, 1, 1, 2, 2}, RecordVerdict::kMalformed},
      {"polygons holding their points", 0x0538, {2, 2, 2, 0, 0, 1, 1, 2, 2, 3, 3}, RecordVerdict::kFits},
      // The 92-byte file's record: 65,535 polygons claimed, 19 of their counts held.
      {"65,535 polygons of 65,535 points in 19 counts", 0x0538, Concat({65535}, Words(19, 65535)),
       RecordVerdict::kMalformed},
      {"counts held, 65,535 points each not", 0x0538, {2, 65535, 65535, 0, 0}, RecordVerdict::kMalformed},
      {"a palette of more entries than it holds", 0x00F7, {0x0300, 3, 0, 0, 0, 0}, RecordVerdict::kMalformed},
      {"palette entries held", 0x0037, {0, 2, 0, 0, 0, 0}, RecordVerdict::kFits},
      {"a palette grown past any", 0x0139, {5000}, RecordVerdict::kMalformed},
      {"an escape's data past the record", 0x0626, {15, 100, 0}, RecordVerdict::kMalformed},
      {"a region whose scans run past it", 0x06FF, {0, 6, 0, 0, 0, 2, 2, 0, 0, 9, 9, 2, 0, 9, 0, 9, 2},
       RecordVerdict::kMalformed},
      {"a region of one scan", 0x06FF, {0, 6, 0, 0, 0, 1, 2, 0, 0, 9, 9, 2, 0, 9, 0, 9, 2}, RecordVerdict::kFits},
      {"a font whose face name runs past the record", 0x02FB, {12, 0, 0, 0, 400, 0, 0, 0, 0x6941}, RecordVerdict::kMalformed},
      {"a font whose face name ends", 0x02FB, {12, 0, 0, 0, 400, 0, 0, 0, 0, 0x0041}, RecordVerdict::kFits},
      {"an object selected from slot 4 of 4", 0x012D, {4}, RecordVerdict::kSlotOutside},
      {"an object selected from its table", 0x012D, {3}, RecordVerdict::kFits},
      {"a region filled with a brush outside the table", 0x0228, {1, 9}, RecordVerdict::kSlotOutside},
      {"the default clipping", 0x012C, {0}, RecordVerdict::kFits},
      {"a rectangle shorter than its fields", 0x041B, {0, 0}, RecordVerdict::kMalformed},
      {"a bitmap stretched whole", 0x0F43, Concat({0x0020, 0x00CC, 0, 4, 4, 0, 0, 4, 4, 0, 0}, PackedBitmap()),
       RecordVerdict::kFits},
      {"a bitmap's rows past the record", 0x0F43,
       Concat({0x0020, 0x00CC, 0, 4, 4, 0, 0, 4, 4, 0, 0}, PackedBitmap(24, 4, 4, 2)), RecordVerdict::kMalformed},
      {"a bitmap whose colours are not held", 0x0F43,
       Concat({0x0020, 0x00CC, 0, 4, 4, 0, 0, 4, 4, 0, 0}, FirstWords(PackedBitmap(8), 40)),
       RecordVerdict::kMalformed},
      {"7000 x 7000 in two bytes of run-length bits", 0x0F43,
       Concat({0x0020, 0x00CC, 0, 4, 4, 0, 0, 4, 4, 0, 0}, PackedBitmap(8, 7000, 7000, 0, 1, 2)),
       RecordVerdict::kMalformed},
      {"a bit block transfer without a bitmap", 0x0940, {0x0020, 0x00CC, 0, 0, 4, 4, 0, 0, 0}, RecordVerdict::kFits},
      {"a bit block transfer of a bitmap", 0x0940, Concat({0x0020, 0x00CC, 0, 0, 4, 4, 0, 0}, PackedBitmap()),
       RecordVerdict::kFits},
      {"a bit block transfer of a few bytes said to be a bitmap", 0x0940,
       {0x0020, 0x00CC, 0, 0, 4, 4, 0, 0, 40, 0}, RecordVerdict::kMalformed},
      {"more scans than the bitmap's rows", 0x0D33, Concat({0, 5, 0, 0, 0, 4, 4, 0, 0}, PackedBitmap()),
       RecordVerdict::kMalformed},
      {"a pattern brush of a bitmap of 24 bits", 0x0142, Concat({3, 0}, PackedBitmap()), RecordVerdict::kMalformed},
      {"a printer's record", 0x004F, {}, RecordVerdict::kNotPlayed},
      {"an old device-dependent bit block transfer", 0x0922, {0, 0, 0, 0, 4, 4, 0, 0}, RecordVerdict::kNotPlayed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compared as ints so that a mismatch prints two plain numbers.
    EXPECT_EQ(static_cast<int>(Verdict(c.function, c.parameters)), static_cast<int>(c.verdict));
  }
}

TEST(WindowsMetafileTest, TheBoundedCopyLeavesOutWhatReachesOutsideAndBoundsTheRest) {
  MetafileLimits limits;
  // The limits are set low enough for a few short records to cross each one.
  limits.saveDepth = 2;
  limits.pointsPerRecord = 3;
  // A text over this limit is dropped whole, while a line over its point limit is cut: 5
  // characters vanish, 5 points become 3.
  limits.charactersPerRecord = 4;
  Metafile metafile;
  metafile.Add(0x001E, {}).Add(0x001E, {}).Add(0x001E, {});  // the third saved state left out
  metafile.Add(0x0521, {60000, 0x4241, 0x4443, 0x45, 10, 10});  // past its record
  metafile.Add(0x0521, {5, 0x4241, 0x4443, 0x45, 10, 10});      // more than a text keeps
  metafile.Add(0x0521, {4, 0x4241, 0x4443, 10, 10});            // kept
  metafile.Add(0x0325, {5, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4});      // three points kept
  metafile.Add(0x012D, {7});                                    // outside the table
  metafile.Add(0x0127, {static_cast<uint16_t>(-3)});            // back over the two kept
  const std::vector<uint8_t> bytes = metafile.Bytes();
  // Each record's size is true, so the structure check passes even with false counts inside; those
  // are for the bounded copy to find.
  ASSERT_EQ(preview::WindowsMetafileDefect(bytes), "");
  preview::WorkGate gate;
  const BoundedMetafile bounded = preview::BoundWindowsMetafile(bytes, gate, limits);
  // Leaving records out must still give a whole metafile, with its end record in place.
  ASSERT_EQ(preview::WindowsMetafileDefect(bounded.bytes), "");
  // Built by the same writer, so the header's total must shrink with the records: 69 words go in
  // and 40 come out. The restore changes from -3 to -2, because only two saved states are left to
  // go back over.
  const std::vector<uint8_t> expected = Metafile()
                                            .Add(0x001E, {})
                                            .Add(0x001E, {})
                                            .Add(0x0521, {4, 0x4241, 0x4443, 10, 10})
                                            .Add(0x0325, {3, 0, 0, 1, 1, 2, 2})
                                            .Add(0x0127, {static_cast<uint16_t>(-2)})
                                            .Bytes();
  std::vector<uint8_t> copy = bounded.bytes;
  copy[12] = copy[13] = 0;  // the largest record, which the writer here does not give
  EXPECT_EQ(copy, expected);
  EXPECT_EQ(bounded.bytes[12], 10);  // the line cut to three points, of 10 words
  // Each kind of change has its own count. The text claiming 60,000 characters counts as
  // malformed, the one of 5 as a text left out, although both are the same kind of record.
  EXPECT_EQ(bounded.savesLeftOut, 1u);
  EXPECT_EQ(bounded.malformedLeftOut, 1u);
  EXPECT_EQ(bounded.textsLeftOut, 1u);
  EXPECT_EQ(bounded.polysCut, 1u);
  EXPECT_EQ(bounded.objectsLeftOut, 1u);
  EXPECT_TRUE(bounded.Bounded());
}

TEST(WindowsMetafileTest, AnOrdinaryMetafileIsCopiedAsItIs) {
  // No limits are passed, so this runs with the default ones, and nothing here may reach them.
  const std::vector<uint8_t> bytes =
      Metafile()
          .Add(0x0103, {8})
          .Add(0x020C, {100, 100})
          .Add(0x02FC, {0, 0, 0, 0})
          .Add(0x012D, {0})
          .Add(0x041B, {0, 0, 50, 50})
          .Add(0x0F43, Concat({0x0020, 0x00CC, 0, 4, 4, 0, 0, 40, 40, 0, 0}, PackedBitmap()))
          .Add(0x01F0, {0})
          .Bytes();
  preview::WorkGate gate;
  const BoundedMetafile bounded = preview::BoundWindowsMetafile(bytes, gate);
  std::vector<uint8_t> copy = bounded.bytes;
  // The largest record here is the bitmap's, 3 + 11 + 20 + 24 = 58 words. With that field cleared,
  // the rest must match the input byte for byte.
  copy[12] = copy[13] = 0;
  EXPECT_EQ(copy, bytes);
  EXPECT_FALSE(bounded.Bounded());
}

}  // namespace
