// The DXF view's portable side: which files count as DXF with a header, the
// entities and extents read from drawings written here, damaged drawings, fitting
// drawings of zero extent, and zooming and panning the library's view record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DxfDrawing.h"
#include "DxfViewProperties.h"

using namespace preview;

namespace {

// Values are passed as strings and written as they stand, so a test can also give a number that
// does not parse. Each pair becomes two lines ending in CR LF.
std::string Groups(std::initializer_list<std::pair<int, const char*>> groups) {
  std::string text;
  for (const auto& [code, value] : groups) text += std::to_string(code) + "\r\n" + value + "\r\n";
  return text;
}

const std::string kHeader = Groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}});

// `entities` is group text already, so a test can append damaged raw lines as easily as the output
// of Groups.
std::string Drawing(const std::string& entities) {
  return kHeader + Groups({{0, "SECTION"}, {2, "ENTITIES"}}) + entities + Groups({{0, "ENDSEC"}, {0, "EOF"}});
}

bool Candidate(const std::string& text) {
  return LooksLikeDxfWithHeader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

TEST(DxfCandidate, OnlyTextDxfStartingWithItsHeaderSection) {
  EXPECT_TRUE(Candidate(Drawing("")));
  EXPECT_FALSE(Candidate(Groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}})));
  EXPECT_FALSE(Candidate(Groups({{0, "SECTION"}, {2, "TABLES"}})));
  // The explicit length of 22 keeps the NUL in the string; without it the literal would end before
  // the NUL. Both words come after the NUL, where the check no longer looks.
  EXPECT_FALSE(Candidate(std::string("AutoCAD Binary DXF\r\n\x1A\0", 22) + "SECTION HEADER"));
  EXPECT_FALSE(Candidate(std::string(520, ' ') + "SECTION HEADER"));  // beyond the first 511 bytes
  EXPECT_FALSE(Candidate(""));
  // A null pointer must be refused even when the size claims there are bytes behind it.
  EXPECT_FALSE(LooksLikeDxfWithHeader(nullptr, 10));
}

TEST(DxfDrawingReader, ReadsEntitiesWithTheirExtents) {
  const std::string text = Drawing(
      Groups({{0, "LINE"}, {8, "WALLS"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "50"}}) +
      Groups({{0, "CIRCLE"}, {10, "200"}, {20, "10"}, {40, "5"}}) +
      Groups({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, "0"}, {51, "90"}}) +
      Groups({{0, "LWPOLYLINE"}, {90, "3"}, {70, "1"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {10, "5"},
              {20, "-6"}}) +
      Groups({{0, "TEXT"}, {10, "7"}, {20, "8"}, {40, "2.5"}, {1, "Room 1"}}) +
      Groups({{0, "SPLINE"}, {10, "9999"}, {20, "9999"}}) + Groups({{0, "POINT"}, {10, "-3"}, {20, "1"}}));
  DxfDrawing drawing;
  const DxfReadResult result = ReadDxfDrawing(text, drawing);
  ASSERT_EQ(result.Status, DxfReadStatus::Ok);
  ASSERT_EQ(drawing.Entities.size(), 6u);  // the spline is stepped over
  EXPECT_EQ(drawing.Entities[0].Kind, DxfEntityKind::Line);
  EXPECT_EQ(drawing.Entities[0].Layer, "WALLS");
  EXPECT_DOUBLE_EQ(drawing.Entities[0].Points[1].X, 100.0);
  EXPECT_DOUBLE_EQ(drawing.Entities[0].Points[1].Y, 50.0);
  EXPECT_DOUBLE_EQ(drawing.Entities[1].Radius, 5.0);
  EXPECT_DOUBLE_EQ(drawing.Entities[2].EndAngle, 90.0);
  ASSERT_EQ(drawing.Entities[3].Points.size(), 3u);
  // Group 70 with the value 1 is what marks this polyline as closed.
  EXPECT_TRUE(drawing.Entities[3].Closed);
  EXPECT_DOUBLE_EQ(drawing.Entities[3].Points[2].Y, -6.0);
  EXPECT_EQ(drawing.Entities[4].Text, "Room 1");
  EXPECT_EQ(drawing.Entities[5].Kind, DxfEntityKind::Point);
  // Each side comes from a different entity: the left from the point at -3, the bottom from the
  // polyline's last vertex, the right from the circle (200 + 5) and the top from the line's end.
  // Had the spline been counted, its 9999 would show up in both maxima.
  EXPECT_DOUBLE_EQ(drawing.Extents.Min.X, -3.0);
  EXPECT_DOUBLE_EQ(drawing.Extents.Min.Y, -6.0);
  EXPECT_DOUBLE_EQ(drawing.Extents.Max.X, 205.0);
  EXPECT_DOUBLE_EQ(drawing.Extents.Max.Y, 50.0);
}

// The LINE stands directly in the BLOCKS section. It must add neither an entity nor extents, and
// the reading still succeeds.
TEST(DxfDrawingReader, EntitiesOutsideTheEntitiesSectionAreNotDrawn) {
  const std::string text = kHeader + Groups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "LINE"}, {10, "1"}, {20, "1"},
                                             {0, "ENDSEC"}, {0, "EOF"}});
  DxfDrawing drawing;
  EXPECT_EQ(ReadDxfDrawing(text, drawing).Status, DxfReadStatus::Ok);
  EXPECT_TRUE(drawing.Entities.empty());
  EXPECT_TRUE(drawing.Extents.Empty);
}

// Each case breaks one rule. 1e999 is beyond the range of a double, 1e50 is a finite number but
// too large for polyline flags, and 5000 characters exceed kDxfMaxValueLength (4096). The length
// of 11 given with the last text keeps its NUL.
TEST(DxfDrawingReader, DamagedDrawingsAreRefusedWithTheirLine) {
  const struct {
    const char* Name;
    std::string Text;
    DxfReadStatus Status;
  } cases[] = {
      {"group code not a number", Drawing("X0\nLINE\n"), DxfReadStatus::BadGroupCode},
      {"group code with trailing text", Drawing("10abc\n1\n"), DxfReadStatus::BadGroupCode},
      {"coordinate not a number", Drawing(Groups({{0, "LINE"}, {10, "ten"}})), DxfReadStatus::BadNumber},
      {"coordinate infinite", Drawing(Groups({{0, "POINT"}, {10, "1e999"}})), DxfReadStatus::BadNumber},
      {"coordinate NaN", Drawing(Groups({{0, "CIRCLE"}, {40, "nan"}})), DxfReadStatus::BadNumber},
      {"polyline flags beyond their word", Drawing(Groups({{0, "LWPOLYLINE"}, {70, "1e50"}})),
       DxfReadStatus::BadNumber},
      {"value without its line", kHeader + "0\r\nSECTION\r\n2", DxfReadStatus::Truncated},
      {"value too long", Drawing(Groups({{0, "TEXT"}}) + "1\n" + std::string(5000, 'a') + "\n"),
       DxfReadStatus::TooLarge},
      {"NUL inside", std::string("0\nSECTION\n\0", 11), DxfReadStatus::NotText},
  };
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.Name);
    DxfDrawing drawing;
    const DxfReadResult result = ReadDxfDrawing(damaged.Text, drawing);
    EXPECT_EQ(result.Status, damaged.Status);
    // A text refused for its NUL is not required to name a line; the other faults must, counting
    // from 1.
    if (damaged.Status != DxfReadStatus::NotText) {
      EXPECT_GT(result.Line, 0u);
    }
  }
}

// In the window of 400 x 200 the vertical line fits by height, 200 / 100 = 2 pixels per unit, and
// the horizontal one by width, 400 / 400 = 1. A single point and an empty drawing fall back to 1.
TEST(DxfFit, DrawingsOfZeroExtentAreFittedWithoutDividingByZero) {
  const struct {
    const char* Name;
    std::string Entities;
    double PixelsPerUnit;
  } cases[] = {
      {"one point", Groups({{0, "POINT"}, {10, "5"}, {20, "5"}}), 1.0},
      {"vertical line", Groups({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "100"}}), 2.0},
      {"horizontal line", Groups({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "400"}, {21, "0"}}), 1.0},
      {"nothing", "", 1.0},
  };
  for (const auto& drawn : cases) {
    SCOPED_TRACE(drawn.Name);
    DxfDrawing drawing;
    ASSERT_EQ(ReadDxfDrawing(Drawing(drawn.Entities), drawing).Status, DxfReadStatus::Ok);
    DxfViewProperties view = FitExtents(drawing.Extents, 400, 200);
    EXPECT_DOUBLE_EQ(view.PixelsPerUnit, drawn.PixelsPerUnit);
    EXPECT_TRUE(std::isfinite(view.OriginX) && std::isfinite(view.OriginY));
    // Zooming straight after the fit proves that FitExtents also sets a zoom level that can be
    // divided by.
    EXPECT_TRUE(ZoomAboutCentre(view, 2.0));
    EXPECT_TRUE(std::isfinite(view.OriginX) && std::isfinite(view.OriginY));
  }
  DxfExtents huge;
  // Both corners are finite, but the width between them, 2e308, is more than a double can hold.
  // Together with a window of no size this tests the fit at both ends, and the scale must still be
  // finite and positive.
  huge.Add(-1e308, -1e308);
  huge.Add(1e308, 1e308);
  const DxfViewProperties view = FitExtents(huge, 0, 0);
  EXPECT_TRUE(std::isfinite(view.PixelsPerUnit) && view.PixelsPerUnit > 0.0);
  EXPECT_TRUE(std::isfinite(view.OriginX));
}

namespace {
// The window is 600 x 400, so its centre is at 300 and 200 pixels from the lower left. Reserved40
// gets a recognisable value so that a test can see whether the bytes the view does not use
// survive.
DxfViewProperties View(double zoom, double pixelsPerUnit) {
  DxfViewProperties view{};
  view.WindowRight = 600;
  view.WindowBottom = 400;
  view.OriginX = 10.0;
  view.OriginY = -20.0;
  view.PixelsPerUnit = pixelsPerUnit;
  view.ZoomLevel = zoom;
  view.Reserved40 = 123.5;
  return view;
}
}  // namespace

TEST(DxfZoom, WheelStepsZoomAboutTheWindowCentre) {
  DxfViewProperties view = View(1.0, 2.0);
  // The drawing point under the centre is worked out by hand: 300 / 2 + 10 = 160 across and 200 /
  // 2 - 20 = 80 up. The same sum after zooming must give the same point.
  const double centreX = 300 / 2.0 + view.OriginX;
  const double centreY = 200 / 2.0 + view.OriginY;
  // Three steps of 1.5 make 1.5 * 1.5 * 1.5 = 3.375. The tolerance below allows for rounding that
  // builds up over the steps.
  for (int step = 0; step < 3; ++step) ASSERT_TRUE(ZoomAboutCentre(view, WheelZoom(view.ZoomLevel, 120)));
  EXPECT_NEAR(view.ZoomLevel, 3.375, 1e-12);
  EXPECT_NEAR(300 / (view.ZoomLevel * 2.0) + view.OriginX, centreX, 1e-9);
  EXPECT_NEAR(200 / (view.ZoomLevel * 2.0) + view.OriginY, centreY, 1e-9);
  EXPECT_DOUBLE_EQ(view.Reserved40, 123.5);  // the library's own bytes pass back unchanged

  // One step in and one step out cancel, 1.5 * 2 / 3 = 1, so zoom and origin return to where they
  // began.
  DxfViewProperties back = View(1.0, 2.0);
  ASSERT_TRUE(ZoomAboutCentre(back, WheelZoom(back.ZoomLevel, 120)));
  ASSERT_TRUE(ZoomAboutCentre(back, WheelZoom(back.ZoomLevel, -120)));
  EXPECT_NEAR(back.ZoomLevel, 1.0, 1e-12);
  EXPECT_NEAR(back.OriginX, 10.0, 1e-9);
  // A delta of 0 counts as a step out, since only a delta above 0 zooms in.
  EXPECT_DOUBLE_EQ(WheelZoom(1.0, 0), 2.0 / 3.0);
}

TEST(DxfZoom, ZeroOrBrokenScaleIsRefusedAndLeavesTheRecord) {
  // The scale is in turn zero by zoom, zero by pixels per unit, negative, and not a number.
  for (const DxfViewProperties& start : {View(0.0, 2.0), View(1.0, 0.0), View(1.0, -1.0), View(NAN, 2.0)}) {
    DxfViewProperties view = start;
    EXPECT_FALSE(ZoomAboutCentre(view, 1.5));
    EXPECT_FALSE(PanByPixels(view, 10, 10));
    // The bytes are compared because a NaN never equals itself, so comparing the zoom fields would
    // fail for the last record even when it is unchanged. The record has no padding that could
    // differ.
    EXPECT_EQ(std::memcmp(&view, &start, sizeof(view)), 0);
  }
  // Here the record is good and the requested zoom is not, the other way for ZoomAboutCentre to
  // refuse.
  DxfViewProperties view = View(1.0, 2.0);
  EXPECT_FALSE(ZoomAboutCentre(view, 0.0));
  EXPECT_FALSE(ZoomAboutCentre(view, INFINITY));
  EXPECT_DOUBLE_EQ(view.ZoomLevel, 1.0);
}

TEST(DxfPan, DraggingTenPixelsRightAtTwoPixelsPerUnitMovesFiveUnits) {
  DxfViewProperties view = View(1.0, 2.0);
  // At half a unit per pixel, 10 pixels right take 5 from the origin's x (10 to 5), and 4 pixels
  // down add 2 to its y (-20 to -18).
  ASSERT_TRUE(PanByPixels(view, 10, 4));
  EXPECT_DOUBLE_EQ(view.OriginX, 5.0);
  EXPECT_DOUBLE_EQ(view.OriginY, -18.0);
}

namespace {

// The text stops after the BLOCKS section, without an EOF; the result of Entities is meant to
// follow it.
std::string Blocks(const std::string& blocks) {
  return kHeader + Groups({{0, "SECTION"}, {2, "BLOCKS"}}) + blocks + Groups({{0, "ENDSEC"}});
}

// Only the x of the base point can be chosen; its y is always 0.
std::string Block(const char* name, const std::string& entities, const char* baseX = "0") {
  return Groups({{0, "BLOCK"}, {2, name}, {10, baseX}, {20, "0"}}) + entities + Groups({{0, "ENDBLK"}});
}

// One scale serves both axes, so a placed circle stays a circle. `turn` is in degrees.
std::string Insert(const char* name, const char* x, const char* y, const char* scale = "1", const char* turn = "0") {
  return Groups({{0, "INSERT"}, {2, name}, {10, x}, {20, y}, {41, scale}, {42, scale}, {50, turn}});
}

// Unlike Drawing, this adds no header, because Blocks or the test has already written one.
std::string Entities(const std::string& entities) {
  return Groups({{0, "SECTION"}, {2, "ENTITIES"}}) + entities + Groups({{0, "ENDSEC"}, {0, "EOF"}});
}

// Blocks B0 to B<levels - 1>, each a line and `fanout` INSERTs of the next; the
// last inserts itself.
std::string NestedBlocks(int levels, int fanout) {
  std::string blocks;
  for (int level = 0; level < levels; ++level) {
    std::string inner = Groups({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
    // With 3 levels, B0 inserts B1, B1 inserts B2, and B2 inserts B2. Every text made here with a
    // fanout of at least 1 therefore contains a block within itself.
    const std::string next = "B" + std::to_string(level + 1 < levels ? level + 1 : level);
    for (int i = 0; i < fanout; ++i) inner += Insert(next.c_str(), "1", "0", "0.5");
    blocks += Block(("B" + std::to_string(level)).c_str(), inner);
  }
  return Blocks(blocks) + Entities(Insert("B0", "0", "0"));
}

}  // namespace

TEST(DxfDrawingReader, InsertsLayOutTheirBlocksMovedScaledAndTurned) {
  const std::string text =
      Blocks(Block("SQUARE", Groups({{0, "LINE"}, {10, "10"}, {20, "0"}, {11, "11"}, {21, "0"}}) +
                                 Groups({{0, "CIRCLE"}, {10, "10"}, {20, "0"}, {40, "1"}}) + Insert("DOT", "0", "0"),
                   "10") +
             Block("DOT", Groups({{0, "POINT"}, {10, "1"}, {20, "1"}}))) +
      Entities(Insert("SQUARE", "100", "0", "2", "90") + Groups({{0, "POINT"}, {10, "0"}, {20, "0"}}) +
               Insert("MISSING", "5", "5"));
  DxfDrawing drawing;
  // SQUARE inserts DOT before DOT is defined, so blocks have to be found by name whatever their
  // order in the section.
  ASSERT_EQ(ReadDxfDrawing(text, drawing).Status, DxfReadStatus::Ok);
  EXPECT_FALSE(drawing.LeftOut);
  // Line, circle and DOT's point come from SQUARE, then the loose point follows. The INSERT of a
  // block that does not exist adds nothing, and it does not count as something left out.
  ASSERT_EQ(drawing.Entities.size(), 4u);
  // The block's base (10, 0) at (100, 0), twice the size, a quarter turn.
  const DxfEntity& line = drawing.Entities[0];
  EXPECT_EQ(line.Kind, DxfEntityKind::Line);
  // The end (11, 0) less the base (10, 0) is (1, 0); doubled it is (2, 0), turned (0, 2), and
  // moved (100, 2). The start lies on the base and so lands on the insertion point itself.
  EXPECT_NEAR(line.Points[0].X, 100.0, 1e-9);
  EXPECT_NEAR(line.Points[0].Y, 0.0, 1e-9);
  EXPECT_NEAR(line.Points[1].X, 100.0, 1e-9);
  EXPECT_NEAR(line.Points[1].Y, 2.0, 1e-9);
  EXPECT_NEAR(drawing.Entities[1].Radius, 2.0, 1e-9);
  // The DOT block within, at the SQUARE's (0, 0): its point (1, 1) lands at 100 + (-2, -20 + 2).
  EXPECT_EQ(drawing.Entities[2].Kind, DxfEntityKind::Point);
  // Step by step: (1, 1) less the base (10, 0) is (-9, 1), doubled (-18, 2), turned a quarter (-2,
  // -18), and moved by 100 across (98, -18).
  EXPECT_NEAR(drawing.Entities[2].Points[0].X, 98.0, 1e-9);
  EXPECT_NEAR(drawing.Entities[2].Points[0].Y, -18.0, 1e-9);
  EXPECT_EQ(drawing.Entities[3].Kind, DxfEntityKind::Point);
  // The nested point is the lowest thing drawn, which shows that extents are taken after placing
  // and not from the block's own coordinates.
  EXPECT_NEAR(drawing.Extents.Min.Y, -18.0, 1e-9);
}

TEST(DxfDrawingReader, NestedAndRecursiveInsertsStopAtTheirBoundsAndSayThatTheRestIsLeftOut) {
  const struct {
    const char* Name;
    int Levels, Fanout;
    DxfLimits Limits;
    size_t Entities;
    bool LeftOut;
  } cases[] = {
      // 1 + 2 + 4 lines, then the last block inserting itself is left out.
      {"a block within itself", 3, 2, DxfLimits{}, 7, true},
      {"within the depth", 3, 1, DxfLimits{1000, 1000, 3, {}}, 3, true},
      {"deeper than the depth", 4, 1, DxfLimits{1000, 1000, 2, {}}, 2, true},
      // 10 ** 12 lines once expanded: the first ones, up to the count (the blocks' own 12 lines and 120 INSERTs counted).
      {"a thousand billion lines", 12, 10, DxfLimits{5000, 1000000, 16, {}}, 5000 - 132, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    DxfDrawing drawing;
    // Reaching a bound is not an error: the status stays Ok and only LeftOut tells of it.
    ASSERT_EQ(ReadDxfDrawing(NestedBlocks(c.Levels, c.Fanout), drawing, c.Limits).Status, DxfReadStatus::Ok);
    EXPECT_EQ(drawing.Entities.size(), c.Entities);
    // LeftOut is true even in the case that stays within the depth, because its last block still
    // inserts itself and that INSERT is dropped. With a depth of 2, only the lines of B0 and B1
    // remain of the four levels.
    EXPECT_EQ(drawing.LeftOut, c.LeftOut);
  }
}

// A reader on a worker is asked at each entity read and at each one laid out, so
// that a drawing of a thousand billion lines ends soon after it is told to,
// whether in its blocks or in their layout, with nothing to show.
TEST(DxfDrawingReader, AReaderToldToEndEndsThereWithNothing) {
  const std::string text = NestedBlocks(12, 10);
  // The blocks hold 12 lines and 120 INSERTs, 132 entities to read. A stop after 5 answers
  // therefore falls while blocks are being read, and stops after 200 and 3000 fall during layout.
  for (const size_t answers : {size_t{5}, size_t{200}, size_t{3000}}) {
    SCOPED_TRACE(answers);
    size_t asked = 0;
    DxfLimits limits{5000, 1000000, 16, {}};
    // Says yes `answers` times and then no.
    limits.GoOn = [&] { return ++asked <= answers; };
    DxfDrawing drawing;
    EXPECT_EQ(ReadDxfDrawing(text, drawing, limits).Status, DxfReadStatus::Ended);
    // Exactly one more question than there were yes answers: after the first no, the reader must
    // not ask again.
    EXPECT_EQ(asked, answers + 1);
    // By the later stops entities had already been laid out, and these must not be handed over
    // either.
    EXPECT_TRUE(drawing.Entities.empty());
  }
  // Told to go on, it lays out what it did without the question.
  DxfLimits limits{5000, 1000000, 16, {}};
  limits.GoOn = [] { return true; };
  DxfDrawing drawing;
  ASSERT_EQ(ReadDxfDrawing(text, drawing, limits).Status, DxfReadStatus::Ok);
  EXPECT_EQ(drawing.Entities.size(), 5000u - 132);
}

TEST(DxfDrawingReader, TheBudgetIsChargedForEachEntityKeptAndARefusalEndsTheDrawingThere) {
  std::string entities;
  // The texts are identical so that each costs the same, which lets the budget below be counted in
  // whole entities.
  for (int i = 0; i < 100; ++i) entities += Groups({{0, "TEXT"}, {10, "1"}, {20, "2"}, {40, "1"}, {1, "a text of some length"}});
  const std::string text = kHeader + Entities(entities);
  DxfDrawing all;
  ASSERT_EQ(ReadDxfDrawing(text, all).Status, DxfReadStatus::Ok);
  ASSERT_EQ(all.Entities.size(), 100u);
  const uint64_t each = DxfEntityBytes(all.Entities[0]);
  // A lower bound only: the record itself, its one point and the 21 characters of the text. The
  // exact figure depends on how the containers allocate.
  EXPECT_GE(each, sizeof(DxfEntity) + sizeof(DxfPoint) + 21);

  uint64_t charged = 0;
  DxfLimits limits;
  // The budget holds exactly 30 entities. A refused charge is not added, so `charged` stays at the
  // sum of what was accepted.
  limits.Charge = [&](uint64_t bytes) {
    if (charged + bytes > 30 * each) return false;
    charged += bytes;
    return true;
  };
  DxfDrawing part;
  ASSERT_EQ(ReadDxfDrawing(text, part, limits).Status, DxfReadStatus::Ok);
  EXPECT_EQ(part.Entities.size(), 30u);
  // Equality shows two things: each kept entity was charged what DxfEntityBytes reports, and
  // nothing was charged for entities that were not kept.
  EXPECT_EQ(charged, 30 * each);
  EXPECT_TRUE(part.LeftOut);
}

// The drawing mixes values that are awkward to write: 0.1 and -3e-7 have no exact binary form, and
// one LWPOLYLINE has no vertices at all.
TEST(DxfDrawingWriter, WhatIsKeptOfADrawingIsReadBackTheSame) {
  const std::string text = Drawing(
      Groups({{0, "LINE"}, {8, "WALLS"}, {10, "0.1"}, {20, "-3e-7"}, {11, "100"}, {21, "50"}}) +
      Groups({{0, "CIRCLE"}, {10, "200"}, {20, "10"}, {40, "5"}}) +
      Groups({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, "10"}, {51, "90"}}) +
      Groups({{0, "LWPOLYLINE"}, {70, "1"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}}) +
      Groups({{0, "LWPOLYLINE"}}) + Groups({{0, "TEXT"}, {10, "7"}, {20, "8"}, {40, "2.5"}, {1, "Room 1"}}) +
      Groups({{0, "POINT"}, {10, "-3"}, {20, "1"}}));
  DxfDrawing drawing, again;
  ASSERT_EQ(ReadDxfDrawing(text, drawing).Status, DxfReadStatus::Ok);
  const std::string written = WriteDxfDrawing(drawing);
  // What is written must also pass the check that decides whether a file is taken for a DXF, so it
  // has to begin with a header section.
  EXPECT_TRUE(LooksLikeDxfWithHeader(reinterpret_cast<const uint8_t*>(written.data()), written.size()));
  ASSERT_EQ(ReadDxfDrawing(written, again).Status, DxfReadStatus::Ok);
  // Asserted rather than expected, since the loop indexes both lists by the same number.
  ASSERT_EQ(again.Entities.size(), drawing.Entities.size());
  for (size_t i = 0; i < drawing.Entities.size(); ++i) {
    SCOPED_TRACE(i);
    const DxfEntity &a = drawing.Entities[i], &b = again.Entities[i];
    EXPECT_EQ(a.Kind, b.Kind);
    EXPECT_EQ(a.Layer, b.Layer);
    EXPECT_EQ(a.Text, b.Text);
    EXPECT_EQ(a.Closed, b.Closed);
    // Compared exactly and without a tolerance: 17 significant digits are enough to bring any
    // finite double back to the same value.
    EXPECT_EQ(a.Radius, b.Radius);
    EXPECT_EQ(a.StartAngle, b.StartAngle);
    EXPECT_EQ(a.EndAngle, b.EndAngle);
    ASSERT_EQ(a.Points.size(), b.Points.size());
    for (size_t p = 0; p < a.Points.size(); ++p) {
      EXPECT_EQ(a.Points[p].X, b.Points[p].X);
      EXPECT_EQ(a.Points[p].Y, b.Points[p].Y);
    }
  }
}
