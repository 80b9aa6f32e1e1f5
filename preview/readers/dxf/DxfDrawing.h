#pragma once
// Reads the entities of a text DXF drawing (group code and value lines) for the
// DXF view: lines, circles, arcs, points, light-weight polylines and texts of the
// ENTITIES section, and the blocks their INSERTs place, each expanded into the
// entities it lays out, with the extents of the drawing. Other sections and other
// entity types are stepped over. Lengths are capped, and coordinates that are not
// finite numbers make the drawing unreadable rather than poison its extents.
//
// A small file can lay out without end: blocks that insert the next ten times,
// a dozen deep, or a block that inserts itself. What is laid out is bounded (the
// nesting of INSERTs, the entities and vertices in all, and the bytes held, which
// the caller may charge to a budget); past a bound the drawing keeps what it has
// and says that the rest is left out.

#include <functional>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DxfViewProperties.h"

namespace preview {

// The first 511 bytes, up to a NUL, name both "SECTION" and "HEADER": a text DXF
// that begins with its header section. Binary DXF fails, its sentinel holding a NUL.
bool LooksLikeDxfWithHeader(const uint8_t* data, size_t size);

struct DxfPoint {
  double X = 0.0;
  double Y = 0.0;
};

// Insert places a block: only while reading, never among a drawing's entities.
enum class DxfEntityKind { Line, Circle, Arc, Point, Polyline, Text, Insert };

struct DxfEntity {
  DxfEntityKind Kind = DxfEntityKind::Point;
  std::string Layer;
  std::vector<DxfPoint> Points;  // line: 2; circle, arc, point, text: 1; polyline: its vertices
  double Radius = 0.0;           // circle and arc; text height
  double StartAngle = 0.0;       // arc, degrees
  double EndAngle = 360.0;
  bool Closed = false;           // polyline
  std::string Text;              // text; the block an INSERT places
  double ScaleX = 1.0;           // INSERT
  double ScaleY = 1.0;
  double Rotation = 0.0;         // INSERT, degrees
};

struct DxfExtents {
  bool Empty = true;
  DxfPoint Min;
  DxfPoint Max;
  void Add(double x, double y);
};

struct DxfDrawing {
  std::vector<DxfEntity> Entities;  // as laid out: the blocks' entities in place of each INSERT
  DxfExtents Extents;
  // Entities were left out: past a bound on what is laid out, or refused by the budget.
  bool LeftOut = false;
};

// Ended: the caller's question whether to go on said no (DxfLimits::GoOn).
enum class DxfReadStatus { Ok, NotText, BadGroupCode, BadNumber, TooLarge, Truncated, Ended };

struct DxfReadResult {
  DxfReadStatus Status = DxfReadStatus::Ok;
  size_t Line = 0;  // 1-based line of the fault
};

constexpr size_t kDxfMaxValueLength = 4096;

struct DxfLimits {
  // Entities laid out in all, the INSERTs and the blocks' entities counted as well.
  size_t MaxEntities = 100000;
  size_t MaxVertices = 4000000;  // over all polylines
  // INSERTs one within another's block; a block is never placed within itself.
  size_t MaxInsertDepth = 16;
  // Asked before each entity is kept with the bytes it holds; false leaves it out.
  std::function<bool(uint64_t bytes)> Charge;
  // Asked at each entity read and laid out (a reader on a worker asks its deadline
  // and stop flag); false ends the reading with nothing to show.
  std::function<bool()> GoOn;
};

// What an entity holds in memory, as charged.
uint64_t DxfEntityBytes(const DxfEntity& entity);

DxfReadResult ReadDxfDrawing(std::string_view text, DxfDrawing& drawing, const DxfLimits& limits = {});

// The drawing's entities as a text DXF that ReadDxfDrawing reads back the same
// (coordinates to 17 significant digits): what is kept of a drawing, for a reader
// that should lay out no more.
std::string WriteDxfDrawing(const DxfDrawing& drawing);

// The view that shows the whole of `extents` in a window of `width` x `height`
// pixels at zoom 1. A drawing of zero width or height (one point, one straight
// line along an axis) is fitted by its other side, and a single point is shown
// centred at one pixel per unit.
DxfViewProperties FitExtents(const DxfExtents& extents, int width, int height);

}  // namespace preview
