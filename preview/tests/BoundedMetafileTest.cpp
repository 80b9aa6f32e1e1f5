// The bounded copy of a metafile, over small metafiles written here record by
// record: what is capped (saved states, points, fonts larger than the frame, slots
// outside the handle table, records past the cap), that what is kept is copied as
// it was, and that every copy is itself a whole metafile.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

#include "BoundedMetafile.h"
#include "EnhancedMetafileRecord.h"
#include "MetafileStructure.h"

namespace {

using preview::BoundedMetafile;
using preview::MetafileLimits;

constexpr uint32_t kSaveDc = 33, kRestoreDc = 34, kSelectObject = 37, kCreatePen = 38, kExtCreateFont = 82,
                   kExtTextOutW = 84, kRectangle = 43, kPolyBezier = 2, kPolyline = 4, kPolyPolygon = 8,
                   kSetMapMode = 17, kSetWindowExt = 9, kSetViewportExt = 11, kModifyWorldTransform = 36;

// A metafile of a one-inch frame on a reference device of 1024 x 768 pixels on
// 320 x 240 mm (3.2 pixels a millimetre: the frame is 81 pixels a side), with a
// handle table of `handles` slots; records are added one by one.
class Metafile {
 public:
  explicit Metafile(uint16_t handles = 4) {
    const uint32_t header[] = {1, 88, 0, 0, 81, 81, 0, 0, 2540, 2540, 0x464D4520, 0x10000, 0, 0,
                               handles, 0, 0, 0, 1024, 768, 320, 240};
    for (uint32_t value : header) Put(value);
  }
  Metafile& Add(uint32_t type, std::initializer_list<uint32_t> fields) {
    Put(type);
    Put(static_cast<uint32_t>(8 + 4 * fields.size()));
    for (uint32_t field : fields) Put(field);
    ++records_;
    return *this;
  }
  Metafile& Add(uint32_t type, const std::vector<uint32_t>& fields) {
    Put(type);
    Put(static_cast<uint32_t>(8 + 4 * fields.size()));
    for (uint32_t field : fields) Put(field);
    ++records_;
    return *this;
  }
  // EMR_EXTCREATEFONTINDIRECTW into `slot`: a LOGFONTW of that height and width, "Arial".
  Metafile& Font(uint32_t slot, int32_t height, int32_t width = 0) {
    std::vector<uint32_t> fields(1 + 23, 0);
    fields[0] = slot;
    fields[1] = static_cast<uint32_t>(height);
    fields[2] = static_cast<uint32_t>(width);
    fields[5] = 400;  // weight
    const char16_t face[] = u"Arial";
    std::memcpy(reinterpret_cast<uint8_t*>(&fields[8]), face, sizeof face);
    return Add(kExtCreateFont, fields);
  }
  Metafile& Text() { return Add(kExtTextOutW, std::vector<uint32_t>(17, 0)); }
  // A poly record of `count` points (x, 0), 32-bit.
  Metafile& Poly(uint32_t type, uint32_t count) {
    std::vector<uint32_t> fields = {0, 0, 81, 81, count};
    for (uint32_t i = 0; i < count; ++i) {
      fields.push_back(i % 81);
      fields.push_back(0);
    }
    return Add(type, fields);
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes = bytes_;
    const uint32_t end[] = {14, 20, 0, 16, 20};
    for (uint32_t value : end) PutInto(bytes, value);
    Set(bytes, 48, static_cast<uint32_t>(bytes.size()));
    Set(bytes, 52, records_ + 2);
    return bytes;
  }

 private:
  static void PutInto(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  static void Set(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  void Put(uint32_t value) { PutInto(bytes_, value); }
  std::vector<uint8_t> bytes_;
  uint32_t records_ = 0;
};

struct Record {
  uint32_t type;
  uint64_t at;
  uint32_t size;
};

// The records of a copy, header and end included.
uint32_t U32(const std::vector<uint8_t>& bytes, uint64_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + i];
  return value;
}

std::vector<Record> Records(const std::vector<uint8_t>& bytes) {
  std::vector<Record> records;
  for (uint64_t at = 0; at + 8 <= bytes.size();) {
    const uint32_t size = U32(bytes, at + 4);
    if (size < 8 || size > bytes.size() - at) break;
    records.push_back({U32(bytes, at), at, size});
    at += size;
  }
  return records;
}

size_t CountOf(const std::vector<Record>& records, uint32_t type) {
  size_t count = 0;
  for (const Record& record : records) count += record.type == type ? 1 : 0;
  return count;
}

int32_t Signed32(const std::vector<uint8_t>& bytes, uint64_t at) { return static_cast<int32_t>(U32(bytes, at)); }

BoundedMetafile Bound(const std::vector<uint8_t>& bytes, const MetafileLimits& limits = {}) {
  preview::WorkGate gate;
  BoundedMetafile bounded = preview::BoundMetafile(bytes, gate, limits);
  // Every copy is a whole metafile of its own.
  EXPECT_EQ(preview::EnhancedMetafileDefect(bounded.bytes), "");
  return bounded;
}

// The fields of an EMR_EXTTEXTOUTW counting `characters`, holding `held` of them
// ('A', 'B', ... in order) and `spacing` spacing values (i + 1 for the i-th).
std::vector<uint32_t> TextFields(uint32_t characters, uint32_t held, uint32_t spacing = 0) {
  const uint32_t stringWords = (held + 1) / 2;
  std::vector<uint32_t> fields = {0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 1, 0x3F800000, 0x3F800000, 0, 0, characters, 76, 0,
                                  0, 0, 0, 0, spacing != 0 ? 76 + 4 * stringWords : 0};
  for (uint32_t i = 0; i < stringWords; ++i) {
    const uint32_t first = 'A' + (2 * i) % 26, second = 2 * i + 1 < held ? 'A' + (2 * i + 1) % 26 : 0;
    fields.push_back(first | second << 16);
  }
  for (uint32_t i = 0; i < spacing; ++i) fields.push_back(i + 1);
  return fields;
}

// Every record the copy keeps, the header and the end aside, may be played as it is.
void ExpectEveryRecordProven(const BoundedMetafile& bounded) {
  const std::vector<Record> records = Records(bounded.bytes);
  const uint32_t handles = U32(bounded.bytes, 56) & 0xFFFF;
  for (size_t i = 1; i + 1 < records.size(); ++i) {
    const std::span<const uint8_t> record(bounded.bytes.data() + records[i].at, records[i].size);
    EXPECT_EQ(static_cast<int>(preview::ProveEnhancedRecord(record, handles, MetafileLimits{}.bitmapPixels).verdict),
              static_cast<int>(preview::RecordVerdict::kFits))
        << "record " << i << " of type " << records[i].type;
  }
}

TEST(BoundedMetafileTest, AnOrdinaryMetafileIsCopiedAsItIs) {
  const std::vector<uint8_t> bytes = Metafile()
                                         .Add(kSaveDc, {})
                                         .Font(1, -12)
                                         .Add(kSelectObject, {1})
                                         .Text()
                                         .Add(kCreatePen, {2, 0, 1, 0, 0})
                                         .Add(kSelectObject, {2})
                                         .Poly(kPolyline, 10)
                                         .Poly(kPolyBezier, 7)
                                         .Add(kRectangle, {0, 0, 40, 40})
                                         .Add(kRestoreDc, {static_cast<uint32_t>(-1)})
                                         .Bytes();
  const BoundedMetafile bounded = Bound(bytes);
  EXPECT_EQ(bounded.bytes, bytes);
  EXPECT_FALSE(bounded.Bounded());
}

TEST(BoundedMetafileTest, SavedStatesPastTheDepthAreNotSavedAndARestoreGoesBackOverTheKeptOnes) {
  Metafile metafile;
  for (int i = 0; i < 1000; ++i) metafile.Add(kSaveDc, {});
  metafile.Add(kRestoreDc, {static_cast<uint32_t>(-1)});  // within the states left out
  metafile.Add(kRestoreDc, {static_cast<uint32_t>(-999)});  // back to the start
  metafile.Add(kRestoreDc, {static_cast<uint32_t>(-1)});    // nothing saved to go back to
  metafile.Add(kSaveDc, {}).Add(kRestoreDc, {1});          // a level from the start: the player's own states
  MetafileLimits limits;
  limits.saveDepth = 100;
  const BoundedMetafile bounded = Bound(metafile.Bytes(), limits);
  const std::vector<Record> records = Records(bounded.bytes);
  EXPECT_EQ(CountOf(records, kSaveDc), 101u);
  ASSERT_EQ(CountOf(records, kRestoreDc), 1u);
  for (const Record& record : records) {
    if (record.type == kRestoreDc) {
      EXPECT_EQ(Signed32(bounded.bytes, record.at + 8), -100);
    }
  }
  EXPECT_EQ(bounded.savesLeftOut, 900u + 1 + 1 + 1);
}

TEST(BoundedMetafileTest, AFontHigherThanTheFrameIsPlayedFromACopyTheFramesHeight) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t remadeHeight;  // 0: nothing remade, the copy is the file
    int32_t remadeWidth = 0;
  };
  const Case cases[] = {
      {"sixty thousand pixels", Metafile().Font(1, -60000).Add(kSelectObject, {1}).Text().Bytes(), -81},
      {"a positive cell height keeps its sign", Metafile().Font(1, 60000).Add(kSelectObject, {1}).Text().Bytes(), 81},
      {"the frame's height", Metafile().Font(1, -81).Add(kSelectObject, {1}).Text().Bytes(), 0},
      {"made large and never selected", Metafile().Font(1, -60000).Text().Bytes(), 0},
      // Thirty units under a mapping of four pixels to the unit: 20 units fit.
      {"magnified by the mapping",
       Metafile()
           .Add(kSetMapMode, {8})
           .Add(kSetWindowExt, {1, 1})
           .Add(kSetViewportExt, {4, 4})
           .Font(1, -30)
           .Add(kSelectObject, {1})
           .Text()
           .Bytes(),
       -20},
      // Made and selected small, then magnified a hundred times by the world
      // transform: the player makes the selected font anew for the new transform.
      {"magnified once selected",
       Metafile()
           .Font(1, -20)
           .Add(kSelectObject, {1})
           .Add(kModifyWorldTransform, {0x42C80000, 0, 0, 0x42C80000, 0, 0, 4})
           .Text()
           .Bytes(),
       -1},
      // Squeezed to a billionth along x: the width that would fit is far past
      // what a LOGFONT holds, and the font's own width is kept.
      {"squeezed along its width",
       Metafile()
           .Add(kModifyWorldTransform, {0x3089705F, 0, 0, 0x3F800000, 0, 0, 4})
           .Font(1, -60000, 60000)
           .Add(kSelectObject, {1})
           .Text()
           .Bytes(),
       -81, 60000},
      // No font selected: the stock font, 16 pixels, magnified ten thousand times.
      {"the stock font magnified",
       Metafile().Add(kSetMapMode, {8}).Add(kSetWindowExt, {1, 1}).Add(kSetViewportExt, {10000, 10000}).Text().Bytes(),
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BoundedMetafile bounded = Bound(c.bytes);
    if (c.remadeHeight == 0) {
      EXPECT_EQ(bounded.bytes, c.bytes);
      continue;
    }
    const std::vector<Record> records = Records(bounded.bytes);
    // The font remade is the last made, in the first slot past the table's four,
    // and selected right after it, before the text.
    size_t remade = 0;
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].type == kExtCreateFont) remade = i;
    ASSERT_GT(remade, 0u);
    EXPECT_EQ(Signed32(bounded.bytes, records[remade].at + 8), 4);
    EXPECT_EQ(Signed32(bounded.bytes, records[remade].at + 12), c.remadeHeight);
    EXPECT_EQ(Signed32(bounded.bytes, records[remade].at + 16), c.remadeWidth);
    ASSERT_LT(remade + 2, records.size());
    EXPECT_EQ(records[remade + 1].type, kSelectObject);
    EXPECT_EQ(Signed32(bounded.bytes, records[remade + 1].at + 8), 4);
    EXPECT_EQ(records[remade + 2].type, kExtTextOutW);
    EXPECT_EQ(Signed32(bounded.bytes, 56) & 0xFFFF, 5);  // the table has one slot more
    EXPECT_EQ(bounded.fontsCapped, 1u);
    // Everything else is kept: one record more for the font, one for its selection.
    EXPECT_EQ(records.size(), Records(c.bytes).size() + 2);
  }
}

TEST(BoundedMetafileTest, AFontRemadeInAMetafileWithoutAHandleTableTakesNoSlotOfTheMetafilesOwn) {
  // The stock font magnified ten thousand times, in a metafile counting no handles.
  const std::vector<uint8_t> bytes =
      Metafile(0).Add(kSetMapMode, {8}).Add(kSetWindowExt, {1, 1}).Add(kSetViewportExt, {10000, 10000}).Text().Bytes();
  const BoundedMetafile bounded = Bound(bytes);
  const std::vector<Record> records = Records(bounded.bytes);
  ASSERT_EQ(CountOf(records, kExtCreateFont), 1u);
  for (const Record& record : records) {
    if (record.type == kExtCreateFont) {
      EXPECT_EQ(Signed32(bounded.bytes, record.at + 8), 1);
    }
  }
  EXPECT_EQ(Signed32(bounded.bytes, 56) & 0xFFFF, 2);
  ExpectEveryRecordProven(bounded);
}

TEST(BoundedMetafileTest, PastTheRemadeFontsTheTextOfATooLargeFontIsLeftOut) {
  Metafile metafile;
  metafile.Font(1, -60000);
  for (int i = 0; i < 5; ++i) metafile.Add(kSelectObject, {1}).Text();
  MetafileLimits limits;
  limits.remadeFonts = 2;
  const BoundedMetafile bounded = Bound(metafile.Bytes(), limits);
  const std::vector<Record> records = Records(bounded.bytes);
  EXPECT_EQ(CountOf(records, kExtCreateFont), 3u);
  EXPECT_EQ(CountOf(records, kExtTextOutW), 2u);
  EXPECT_EQ(bounded.fontsCapped, 5u);
}

TEST(BoundedMetafileTest, PointsAreCutPerRecordAndInAllCurvesCountingMore) {
  MetafileLimits limits;
  limits.pointsPerRecord = 100;
  limits.points = 1000;
  Metafile metafile;
  metafile.Poly(kPolyBezier, 301);  // 100 kept (33 segments), 400 counted
  metafile.Poly(kPolyline, 1000);   // 100 kept, 500 counted
  // Three figures of 60: the first whole, 40 of the second, the third left out.
  std::vector<uint32_t> polygon = {0, 0, 81, 81, 3, 180, 60, 60, 60};
  for (uint32_t i = 0; i < 180; ++i) {
    polygon.push_back(i);
    polygon.push_back(i);
  }
  metafile.Add(kPolyPolygon, polygon);
  metafile.Poly(kPolyline, 400);    // 100 kept: 700
  metafile.Poly(kPolyline, 400);    // 100 kept: 800
  metafile.Poly(kPolyline, 400);    // 100 kept: 900
  metafile.Poly(kPolyBezier, 400);  // 25 fit, 25 kept: 1000
  metafile.Poly(kPolyline, 10);     // none left
  const BoundedMetafile bounded = Bound(metafile.Bytes(), limits);
  const std::vector<Record> records = Records(bounded.bytes);
  ASSERT_EQ(records.size(), 1u + 7 + 1);
  const uint32_t kept[] = {100, 100, 0, 100, 100, 100, 25};
  for (size_t i = 0; i < 7; ++i) {
    if (i == 2) continue;
    EXPECT_EQ(Signed32(bounded.bytes, records[1 + i].at + 24), static_cast<int32_t>(kept[i])) << i;
    EXPECT_EQ(records[1 + i].size, 28u + 8 * kept[i]) << i;
  }
  const Record& figures = records[3];
  EXPECT_EQ(Signed32(bounded.bytes, figures.at + 24), 2);
  EXPECT_EQ(Signed32(bounded.bytes, figures.at + 28), 100);
  EXPECT_EQ(Signed32(bounded.bytes, figures.at + 32), 60);
  EXPECT_EQ(Signed32(bounded.bytes, figures.at + 36), 40);
  // The second figure's first point is the record's 61st: (60, 60).
  EXPECT_EQ(Signed32(bounded.bytes, figures.at + 40 + 8 * 60), 60);
  EXPECT_EQ(bounded.polysCut, 7u);
  EXPECT_EQ(bounded.polysLeftOut, 1u);
  // The kept points are the record's first.
  EXPECT_EQ(std::memcmp(bounded.bytes.data() + records[2].at + 28, metafile.Bytes().data() + 88 + 28 + 8 * 301 + 28, 800),
            0);
}

TEST(BoundedMetafileTest, ObjectsOutsideTheHandleTableAndRecordsPastTheCapAreLeftOut) {
  Metafile metafile(2);
  metafile.Add(kCreatePen, {5, 0, 1, 0, 0}).Add(kSelectObject, {5}).Add(kCreatePen, {0, 0, 1, 0, 0});
  for (int i = 0; i < 100; ++i) metafile.Add(kRectangle, {0, 0, 10, 10});
  MetafileLimits limits;
  limits.records = 10;
  const BoundedMetafile bounded = Bound(metafile.Bytes(), limits);
  const std::vector<Record> records = Records(bounded.bytes);
  EXPECT_EQ(bounded.objectsLeftOut, 3u);
  EXPECT_EQ(CountOf(records, kCreatePen), 0u);
  EXPECT_EQ(CountOf(records, kRectangle), 9u);
  EXPECT_TRUE(bounded.recordsCut);
  EXPECT_EQ(records.back().type, 14u);
}

TEST(BoundedMetafileTest, ARecordReachingOutsideItselfIsLeftOutAndTheRestDrawn) {
  // A text counting 600,000 characters and holding 20, between a rectangle and a line.
  const std::vector<uint8_t> bytes = Metafile()
                                         .Add(kRectangle, {0, 0, 40, 40})
                                         .Add(kExtTextOutW, TextFields(600'000, 20))
                                         .Add(kPolyline, {0, 0, 81, 81, 5, 0, 0, 1, 1})  // 5 points, 2 held
                                         .Poly(kPolyline, 3)
                                         .Bytes();
  const BoundedMetafile bounded = Bound(bytes);
  const std::vector<Record> records = Records(bounded.bytes);
  EXPECT_EQ(bounded.malformedLeftOut, 2u);
  EXPECT_TRUE(bounded.Bounded());
  EXPECT_EQ(CountOf(records, kExtTextOutW), 0u);
  EXPECT_EQ(CountOf(records, kRectangle), 1u);
  ASSERT_EQ(CountOf(records, kPolyline), 1u);
  EXPECT_EQ(Signed32(bounded.bytes, records[2].at + 24), 3);
  ExpectEveryRecordProven(bounded);
}

TEST(BoundedMetafileTest, TextsKeepTheirFirstCharactersWithTheirSpacingUpToTheCaps) {
  MetafileLimits limits;
  limits.charactersPerRecord = 10;
  limits.characters = 25;
  const std::vector<uint8_t> bytes = Metafile()
                                         .Add(kExtTextOutW, TextFields(8, 8))           // whole: 8
                                         .Add(kExtTextOutW, TextFields(30, 30, 30))     // 10 kept: 18
                                         .Add(kExtTextOutW, TextFields(12, 12))         // 7 kept: 25
                                         .Add(kExtTextOutW, TextFields(3, 3))           // none left
                                         .Bytes();
  const BoundedMetafile bounded = Bound(bytes, limits);
  const std::vector<Record> records = Records(bounded.bytes);
  ASSERT_EQ(CountOf(records, kExtTextOutW), 3u);
  EXPECT_EQ(bounded.textsCut, 2u);
  EXPECT_EQ(bounded.textsLeftOut, 1u);
  const Record& cut = records[2];
  EXPECT_EQ(Signed32(bounded.bytes, cut.at + 44), 10);
  EXPECT_EQ(Signed32(bounded.bytes, cut.at + 48), 76);
  // Its first ten characters, then their spacing.
  EXPECT_EQ(bounded.bytes[cut.at + 76], 'A');
  EXPECT_EQ(bounded.bytes[cut.at + 76 + 2 * 9], 'J');
  const int32_t spacing = Signed32(bounded.bytes, cut.at + 72);
  EXPECT_EQ(spacing, 76 + 20);
  EXPECT_EQ(Signed32(bounded.bytes, cut.at + spacing), 1);
  EXPECT_EQ(Signed32(bounded.bytes, cut.at + spacing + 4 * 9), 10);
  EXPECT_EQ(cut.size, 76u + 20 + 40);
  EXPECT_EQ(Signed32(bounded.bytes, records[3].at + 44), 7);
  EXPECT_EQ(Signed32(bounded.bytes, records[3].at + 72), 0);  // no spacing given, none made
  ExpectEveryRecordProven(bounded);
}

TEST(BoundedMetafileTest, AHeaderDescriptionOutsideTheHeaderIsCleared) {
  std::vector<uint8_t> bytes = Metafile().Add(kRectangle, {0, 0, 40, 40}).Bytes();
  const auto set = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  set(60, 500'000);  // characters of the description
  set(64, 88);
  const BoundedMetafile bounded = Bound(bytes);
  EXPECT_EQ(U32(bounded.bytes, 60), 0u);
  EXPECT_EQ(U32(bounded.bytes, 64), 0u);
  EXPECT_EQ(bounded.bytes.size(), bytes.size());
}

TEST(BoundedMetafileTest, AStoppedWalkGivesNoCopy) {
  const std::vector<uint8_t> bytes = Metafile().Add(kRectangle, {0, 0, 10, 10}).Bytes();
  preview::WorkGate gate;
  gate.Stop();
  const BoundedMetafile bounded = preview::BoundMetafile(bytes, gate);
  EXPECT_TRUE(bounded.bytes.empty());
  EXPECT_EQ(bounded.ended, preview::WorkEnd::kStopped);
}

}  // namespace
