/*
 * Turns DXF text into a flat list of entities with their extents, writes such a list back as DXF,
 * and computes a view that fits it in a window. Reading takes code and value pairs one at a time;
 * a group with code 0 closes whatever is open and may open something new. Block entities are
 * stored as read, while those of the ENTITIES section are laid out at once, an INSERT becoming
 * transformed copies of its block's entities, so blocks must be read before the INSERTs that use
 * them. Size limits shorten the drawing and set LeftOut; a refusal from GoOn empties it.
 */
#include "DxfDrawing.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>

namespace preview {

namespace {

constexpr size_t kCandidateBytes = 511;

// One group: a code line and a value line, with the value's surrounding blanks removed.
class DxfGroupReader {
 public:
  explicit DxfGroupReader(std::string_view text) : text_(text) {}

  // False at the end of the text; `result` says why when it is a fault.
  bool Next(int& code, std::string_view& value, DxfReadResult& result) {
    std::string_view codeLine;
    if (!NextLine(codeLine)) return false;
    if (!NextLine(value)) {
      result = {DxfReadStatus::Truncated, line_};
      return false;
    }
    codeLine = Trim(codeLine);
    // The whole trimmed line must be the number, so "10x" is refused; from_chars also refuses a
    // leading plus sign.
    const auto parsed = std::from_chars(codeLine.data(), codeLine.data() + codeLine.size(), code);
    if (codeLine.empty() || parsed.ec != std::errc() || parsed.ptr != codeLine.data() + codeLine.size()) {
      // The value line has been counted already, so the code stood one line earlier.
      result = {DxfReadStatus::BadGroupCode, line_ - 1};
      return false;
    }
    if (value.size() > kDxfMaxValueLength) {
      result = {DxfReadStatus::TooLarge, line_};
      return false;
    }
    value = Trim(value);
    return true;
  }

  size_t Line() const { return line_; }

 private:
  static std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
  }

  // A last line without a newline is still returned, and a newline at the very end does not add an
  // empty line.
  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const size_t end = text_.find('\n', pos_);
    const size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = text_.substr(pos_, stop - pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++line_;
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  size_t line_ = 0;
};

// strtod needs an ended string and a view has none, hence the copy, which also limits a number to
// 64 characters. Trailing characters, range errors, infinities and NaN all count as failure.
bool ParseNumber(std::string_view value, double& number) {
  if (value.empty() || value.size() > 64) return false;
  char buffer[65];
  std::memcpy(buffer, value.data(), value.size());
  buffer[value.size()] = '\0';
  char* end = nullptr;
  errno = 0;
  number = std::strtod(buffer, &end);
  return end == buffer + value.size() && errno == 0 && std::isfinite(number);
}

bool KindOf(std::string_view name, DxfEntityKind& kind) {
  static const struct {
    const char* Name;
    DxfEntityKind Kind;
  } kKinds[] = {{"LINE", DxfEntityKind::Line},   {"CIRCLE", DxfEntityKind::Circle},
                {"ARC", DxfEntityKind::Arc},     {"POINT", DxfEntityKind::Point},
                {"LWPOLYLINE", DxfEntityKind::Polyline}, {"TEXT", DxfEntityKind::Text},
                {"INSERT", DxfEntityKind::Insert}};
  for (const auto& entry : kKinds) {
    if (name == entry.Name) {
      kind = entry.Kind;
      return true;
    }
  }
  return false;
}

// An arc is measured as its whole circle: centre (10, 5) with radius 2 adds (8, 3) and (12, 7),
// whatever its angles.
void AddToExtents(const DxfEntity& entity, DxfExtents& extents) {
  const bool round = entity.Kind == DxfEntityKind::Circle || entity.Kind == DxfEntityKind::Arc;
  for (const DxfPoint& point : entity.Points) {
    if (round) {
      extents.Add(point.X - entity.Radius, point.Y - entity.Radius);
      extents.Add(point.X + entity.Radius, point.Y + entity.Radius);
    } else {
      extents.Add(point.X, point.Y);
    }
  }
}

// Applies one group to the entity being read; false for a number that is not one.
bool ApplyGroup(int code, std::string_view value, DxfEntity& entity, size_t& vertices) {
  double number = 0.0;
  // These codes are parsed for each kind, even where the kind ignores them, so a malformed one
  // fails the read.
  const bool numeric = (code >= 10 && code <= 59) || code == 70;
  if (numeric && !ParseNumber(value, number)) return false;
  if (code == 8) entity.Layer.assign(value);
  if (code == 1 && entity.Kind == DxfEntityKind::Text) entity.Text.assign(value);
  if (entity.Kind == DxfEntityKind::Insert) {
    if (entity.Points.empty()) entity.Points.resize(1);
    if (code == 2) entity.Text.assign(value);
    if (code == 10) entity.Points[0].X = number;
    if (code == 20) entity.Points[0].Y = number;
    if (code == 41) entity.ScaleX = number;
    if (code == 42) entity.ScaleY = number;
    if (code == 50) entity.Rotation = number;
    return true;
  }
  if (entity.Kind == DxfEntityKind::Polyline) {
    // Each 10 starts a vertex; its 20 completes it.
    if (code == 10) {
      ++vertices;
      entity.Points.push_back({number, 0.0});
    }
    if (code == 20 && !entity.Points.empty()) entity.Points.back().Y = number;
    if (code == 70) {
      // A 16-bit flag word; bit 0 closes the polyline.
      if (number < -32768.0 || number > 65535.0) return false;
      // The range test above keeps this cast defined, since a double outside the range of int32_t
      // has no defined conversion. A value of 129 has bit 0 set and closes the polyline.
      entity.Closed = (static_cast<int32_t>(number) & 1) != 0;
    }
    return true;
  }
  const size_t wanted = entity.Kind == DxfEntityKind::Line ? 2 : 1;
  if (entity.Points.size() < wanted) entity.Points.resize(wanted);
  if (code == 10) entity.Points[0].X = number;
  if (code == 20) entity.Points[0].Y = number;
  if (code == 11 && wanted == 2) entity.Points[1].X = number;
  if (code == 21 && wanted == 2) entity.Points[1].Y = number;
  if (code == 40) entity.Radius = std::fabs(number);
  if (code == 50) entity.StartAngle = number;
  if (code == 51) entity.EndAngle = number;
  return true;
}

}  // namespace

// Searches at most 511 bytes and stops at the first NUL, so both words must appear in plain text
// near the start.
bool LooksLikeDxfWithHeader(const uint8_t* data, size_t size) {
  if (data == nullptr) return false;
  const size_t limit = std::min(size, kCandidateBytes);
  const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, limit));
  const std::string_view text(reinterpret_cast<const char*>(data), nul ? static_cast<size_t>(nul - data) : limit);
  return text.find("SECTION") != std::string_view::npos && text.find("HEADER") != std::string_view::npos;
}

void DxfExtents::Add(double x, double y) {
  // The first point sets both corners; starting from zeros would pull the origin into the box.
  if (Empty) {
    Min = Max = {x, y};
    Empty = false;
    return;
  }
  Min.X = std::min(Min.X, x);
  Min.Y = std::min(Min.Y, y);
  Max.X = std::max(Max.X, x);
  Max.Y = std::max(Max.Y, y);
}

namespace {

// x' = A x + B y + E, y' = C x + D y + F: where an INSERT puts its block's points.
struct Placement {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;

  DxfPoint At(const DxfPoint& p) const { return {A * p.X + B * p.Y + E, C * p.X + D * p.Y + F}; }
  // This placement applied after `inner`.
  Placement After(const Placement& inner) const {
    // The product of the two matrices, with the inner offset carried through this one. If this
    // doubles and adds 10 and inner adds 3, E is 2 * 3 + 10 = 16, and x = 1 goes to 18 either way.
    return {A * inner.A + B * inner.C, A * inner.B + B * inner.D, C * inner.A + D * inner.C,
            C * inner.B + D * inner.D, A * inner.E + B * inner.F + E, C * inner.E + D * inner.F + F};
  }
  double Determinant() const { return A * D - B * C; }
};

// The block's point `base` to the INSERT's point, scaled and turned.
Placement PlacementOf(const DxfEntity& insert, const DxfPoint& base) {
  const double turn = insert.Rotation * 3.14159265358979323846 / 180.0;
  const double cosine = std::cos(turn), sine = std::sin(turn);
  Placement placed{cosine * insert.ScaleX, -sine * insert.ScaleY, sine * insert.ScaleX, cosine * insert.ScaleY};
  const DxfPoint at = insert.Points.empty() ? DxfPoint{} : insert.Points[0];
  // The offset is solved so that the base lands on the insertion point. With base (1, 0), point
  // (10, 0), scale X 2 and 90 degrees, A is about 0 and C is 2, so E is 10 and F is -2, and (1, 0)
  // maps to (10, 0).
  placed.E = at.X - (placed.A * base.X + placed.B * base.Y);
  placed.F = at.Y - (placed.C * base.X + placed.D * base.Y);
  return placed;
}

DxfEntity Placed(const DxfEntity& entity, const Placement& placement) {
  DxfEntity placed = entity;
  for (DxfPoint& point : placed.Points) point = placement.At(point);
  const double determinant = placement.Determinant();
  // A circle stays a circle, its area scaled as the determinant says: scales 2 and 8 give 16, so
  // the radius grows by 4.
  placed.Radius = entity.Radius * std::sqrt(std::fabs(determinant));
  const double turn = std::atan2(placement.C, placement.A) * 180.0 / 3.14159265358979323846;
  if (determinant >= 0) {
    placed.StartAngle = entity.StartAngle + turn;
    placed.EndAngle = entity.EndAngle + turn;
  } else {  // mirrored: the arc runs the other way
    // With scale Y -1 and no rotation the turn is 0, so an arc from 0 to 90 becomes -90 to 0, its
    // start still before its end.
    placed.StartAngle = turn - entity.EndAngle;
    placed.EndAngle = turn - entity.StartAngle;
  }
  return placed;
}

bool Finite(const DxfEntity& entity) {
  for (const DxfPoint& point : entity.Points)
    if (!std::isfinite(point.X) || !std::isfinite(point.Y)) return false;
  return std::isfinite(entity.Radius) && std::isfinite(entity.StartAngle) && std::isfinite(entity.EndAngle);
}

struct DxfBlock {
  DxfPoint Base;
  std::vector<DxfEntity> Entities;  // INSERTs among them
};

// Lays out entities into the drawing within the limits.
class DxfLayout {
 public:
  DxfLayout(DxfDrawing& drawing, const DxfLimits& limits) : drawing_(drawing), limits_(limits) {}

  // Counts and charges an entity kept, in a block or in the drawing; false (the
  // drawing left out in part) past a limit.
  bool Keep(const DxfEntity& entity) {
    // Charge is asked last, so nothing is charged for an entity the counts refuse. Block
    // definitions and their placed copies both count: a block of 3 lines inserted 4 times from the
    // ENTITIES section takes 3 + 12 = 15.
    if (kept_ >= limits_.MaxEntities || vertices_ + entity.Points.size() > limits_.MaxVertices ||
        (limits_.Charge && !limits_.Charge(DxfEntityBytes(entity)))) {
      drawing_.LeftOut = true;
      return false;
    }
    ++kept_;
    vertices_ += entity.Points.size();
    return true;
  }

  // The entity in the drawing, an INSERT as its block's entities; false once a
  // limit ends the layout.
  bool LayOut(const DxfEntity& entity, const Placement& placement, size_t depth) {
    // Asked for each entity visited, since nested INSERTs can multiply the work without adding
    // anything to the drawing.
    if (limits_.GoOn && !limits_.GoOn()) {
      ended_ = true;
      return false;
    }
    if (entity.Kind != DxfEntityKind::Insert) {
      DxfEntity placed = depth == 0 ? entity : Placed(entity, placement);
      // Scales of blocks within blocks can multiply past any number.
      if (!Finite(placed)) {
        drawing_.LeftOut = true;
        return true;
      }
      if (!Keep(placed)) return false;
      AddToExtents(placed, drawing_.Extents);
      drawing_.Entities.push_back(std::move(placed));
      return true;
    }
    const auto found = blocks_.find(entity.Text);
    // A name with no block read so far draws nothing, and the layout goes on.
    if (found == blocks_.end()) return true;
    const DxfBlock& block = found->second;
    // A block placed within itself, or deeper than the bound, is left out.
    if (depth >= limits_.MaxInsertDepth ||
        std::find(path_.begin(), path_.end(), &block) != path_.end()) {
      drawing_.LeftOut = true;
      return true;
    }
    const Placement inner = placement.After(PlacementOf(entity, block.Base));
    // The path holds the blocks being laid out at this moment; once popped, the same block may be
    // placed again, so neighbouring INSERTs can share it.
    path_.push_back(&block);
    bool going = true;
    for (size_t i = 0; going && i < block.Entities.size(); ++i) going = LayOut(block.Entities[i], inner, depth + 1);
    path_.pop_back();
    return going;
  }

  std::map<std::string, DxfBlock, std::less<>>& Blocks() { return blocks_; }
  // The caller's question said no.
  bool Ended() const { return ended_; }

 private:
  DxfDrawing& drawing_;
  const DxfLimits& limits_;
  std::map<std::string, DxfBlock, std::less<>> blocks_;
  std::vector<const DxfBlock*> path_;
  size_t kept_ = 0;
  size_t vertices_ = 0;
  bool ended_ = false;
};

enum class DxfSection { Other, Blocks, Entities };

}  // namespace

// An estimate: a string of 20 characters adds 20 + 1 + 32 = 53 bytes, while one of 15 adds none.
uint64_t DxfEntityBytes(const DxfEntity& entity) {
  // The strings' own buffers beyond the short ones held inside, and the allocator's share of each buffer.
  constexpr uint64_t kShortString = 15, kPerAllocation = 32;
  const auto stringBytes = [&](const std::string& text) {
    return text.size() > kShortString ? text.size() + 1 + kPerAllocation : 0;
  };
  return sizeof(DxfEntity) + (entity.Points.empty() ? 0 : entity.Points.size() * sizeof(DxfPoint) + kPerAllocation) +
         stringBytes(entity.Layer) + stringBytes(entity.Text);
}

// A fault in the text returns its status and line, and the drawing then holds what was laid out
// before it. Reaching a size limit is not reported as a fault: reading stops and only LeftOut
// tells.
DxfReadResult ReadDxfDrawing(std::string_view text, DxfDrawing& drawing, const DxfLimits& limits) {
  drawing = {};
  if (text.find('\0') != std::string_view::npos) return {DxfReadStatus::NotText, 0};
  DxfGroupReader reader(text);
  DxfReadResult result;
  DxfLayout layout(drawing, limits);
  DxfSection section = DxfSection::Other;
  bool expectSectionName = false;
  bool reading = false;       // an entity of a kind we draw is open
  bool readingBlock = false;  // a BLOCK's own groups (its name and base point) are open
  DxfBlock* block = nullptr;  // the block whose entities are read
  std::string blockName;
  DxfPoint blockBase;
  size_t vertices = 0;
  DxfEntity entity;
  int code = 0;
  std::string_view value;
  bool going = true;
  auto finishBlockHeader = [&] {
    if (!readingBlock) return;
    readingBlock = false;
    // A name given twice keeps its first block.
    DxfBlock& made = layout.Blocks()[blockName];
    // If the first block of this name already has entities, block stays null and the entities of
    // the repeat are skipped. The pointer taken here stays valid as blocks are added, because map
    // nodes do not move.
    if (made.Entities.empty()) {
      made.Base = blockBase;
      block = &made;
    }
  };
  auto finishEntity = [&] {
    if (!reading) return;
    reading = false;
    if (section == DxfSection::Entities) {
      going = layout.LayOut(entity, Placement{}, 0);
    } else if (block != nullptr) {
      going = layout.Keep(entity);
      if (going) block->Entities.push_back(std::move(entity));
    }
    entity = {};
  };
  while (going && reader.Next(code, value, result)) {
    if (code == 0) {
      // Finishing comes before the new group is acted on, because where the entity goes depends on
      // the section and block still in force.
      finishEntity();
      finishBlockHeader();
      if (!going) break;
      if (limits.GoOn && !limits.GoOn()) {
        drawing = {};
        return {DxfReadStatus::Ended, reader.Line()};
      }
      if (value == "SECTION") {
        expectSectionName = true;
      } else if (value == "ENDSEC") {
        section = DxfSection::Other;
        block = nullptr;
      } else if (value == "EOF") {
        break;
      } else if (section == DxfSection::Blocks && value == "BLOCK") {
        readingBlock = true;
        blockName.clear();
        blockBase = {};
        block = nullptr;
      } else if (section == DxfSection::Blocks && value == "ENDBLK") {
        block = nullptr;
      } else if (section == DxfSection::Entities || block != nullptr) {
        DxfEntityKind kind;
        // An entity of another kind leaves reading false, so its groups pass by until the next
        // code 0.
        if (KindOf(value, kind)) {
          entity = {};
          entity.Kind = kind;
          reading = true;
        }
      }
      continue;
    }
    if (code == 2 && expectSectionName) {
      section = value == "ENTITIES" ? DxfSection::Entities : value == "BLOCKS" ? DxfSection::Blocks : DxfSection::Other;
      expectSectionName = false;
      continue;
    }
    if (readingBlock) {
      double number = 0.0;
      if ((code == 10 || code == 20) && !ParseNumber(value, number)) return {DxfReadStatus::BadNumber, reader.Line()};
      if (code == 2) blockName.assign(value);
      if (code == 10) blockBase.X = number;
      if (code == 20) blockBase.Y = number;
      continue;
    }
    if (reading) {
      if (!ApplyGroup(code, value, entity, vertices)) return {DxfReadStatus::BadNumber, reader.Line()};
      // The file's own vertices, laid out or not.
      if (vertices > limits.MaxVertices) {
        drawing.LeftOut = true;
        reading = false;
        going = false;
      }
    }
  }
  if (result.Status != DxfReadStatus::Ok) return result;
  if (going) {
    // Needed when the text stops without a closing code 0 group; after EOF nothing is open.
    finishEntity();
  }
  // GoOn may have refused during the layout just done; a partial drawing is not handed back.
  if (layout.Ended()) {
    drawing = {};
    return {DxfReadStatus::Ended, reader.Line()};
  }
  return result;
}

namespace {

void WriteGroup(std::string& out, int code, std::string_view value) {
  out += std::to_string(code);
  out += '\n';
  out += value;
  out += '\n';
}

// Seventeen significant digits let a double be read back exactly.
void WriteNumber(std::string& out, int code, double number) {
  char text[40];
  std::snprintf(text, sizeof(text), "%.17g", number);
  WriteGroup(out, code, text);
}

const char* NameOf(DxfEntityKind kind) {
  switch (kind) {
    case DxfEntityKind::Line: return "LINE";
    case DxfEntityKind::Circle: return "CIRCLE";
    case DxfEntityKind::Arc: return "ARC";
    case DxfEntityKind::Point: return "POINT";
    case DxfEntityKind::Polyline: return "LWPOLYLINE";
    case DxfEntityKind::Text: return "TEXT";
    case DxfEntityKind::Insert: return "INSERT";
  }
  return "POINT";
}

}  // namespace

// The HEADER section at the start also lets the result pass LooksLikeDxfWithHeader.
std::string WriteDxfDrawing(const DxfDrawing& drawing) {
  std::string out;
  WriteGroup(out, 0, "SECTION");
  WriteGroup(out, 2, "HEADER");
  WriteGroup(out, 9, "$ACADVER");
  WriteGroup(out, 1, "AC1009");
  WriteGroup(out, 0, "ENDSEC");
  WriteGroup(out, 0, "SECTION");
  WriteGroup(out, 2, "ENTITIES");
  for (const DxfEntity& entity : drawing.Entities) {
    // LayOut has already replaced INSERTs by their contents, and no BLOCKS section is written for
    // one to refer to.
    if (entity.Kind == DxfEntityKind::Insert) continue;
    WriteGroup(out, 0, NameOf(entity.Kind));
    // The reader gives an entity points as soon as it has any group.
    if (entity.Points.empty() && entity.Kind != DxfEntityKind::Polyline) continue;
    WriteGroup(out, 8, entity.Layer);
    if (entity.Kind == DxfEntityKind::Polyline) {
      WriteNumber(out, 70, entity.Closed ? 1 : 0);
      for (const DxfPoint& point : entity.Points) {
        // Each 10 must come before its 20, since the reader opens a vertex at 10 and fills in its
        // Y at 20.
        WriteNumber(out, 10, point.X);
        WriteNumber(out, 20, point.Y);
      }
      continue;
    }
    WriteNumber(out, 10, entity.Points[0].X);
    WriteNumber(out, 20, entity.Points[0].Y);
    if (entity.Kind == DxfEntityKind::Line && entity.Points.size() > 1) {
      WriteNumber(out, 11, entity.Points[1].X);
      WriteNumber(out, 21, entity.Points[1].Y);
    }
    if (entity.Kind == DxfEntityKind::Circle || entity.Kind == DxfEntityKind::Arc ||
        entity.Kind == DxfEntityKind::Text)
      WriteNumber(out, 40, entity.Radius);
    if (entity.Kind == DxfEntityKind::Arc) {
      WriteNumber(out, 50, entity.StartAngle);
      WriteNumber(out, 51, entity.EndAngle);
    }
    if (entity.Kind == DxfEntityKind::Text) WriteGroup(out, 1, entity.Text);
  }
  WriteGroup(out, 0, "ENDSEC");
  WriteGroup(out, 0, "EOF");
  return out;
}

// For extents 0 to 200 by 0 to 50 in a 100 by 100 window, the scales are 0.5 and 2, and the
// smaller is used. The centre (100, 25) then gives the origin (0, -75).
DxfViewProperties FitExtents(const DxfExtents& extents, int width, int height) {
  DxfViewProperties view{};
  view.WindowRight = std::max(width, 1);
  view.WindowBottom = std::max(height, 1);
  view.ZoomLevel = 1.0;
  view.PixelsPerUnit = 1.0;
  if (extents.Empty) return view;
  const double spanX = extents.Max.X - extents.Min.X;
  const double spanY = extents.Max.Y - extents.Min.Y;
  const double byWidth = spanX > 0.0 ? view.WindowRight / spanX : 0.0;
  const double byHeight = spanY > 0.0 ? view.WindowBottom / spanY : 0.0;
  // A span of zero gives no scale, so a level or upright line is fitted by its other side; a
  // single point has neither and falls back to 1.
  double scale = byWidth > 0.0 && byHeight > 0.0 ? std::min(byWidth, byHeight) : std::max(byWidth, byHeight);
  if (!std::isfinite(scale) || scale <= 0.0) scale = 1.0;
  view.PixelsPerUnit = scale;
  // The origin is the drawing point at the window's top-left pixel, the drawing
  // centred in the window.
  const double centreX = extents.Min.X / 2.0 + extents.Max.X / 2.0;
  // Halving before adding avoids overflow when both bounds are very large.
  const double centreY = extents.Min.Y / 2.0 + extents.Max.Y / 2.0;
  view.OriginX = centreX - (view.WindowRight / 2.0) / scale;
  view.OriginY = centreY - (view.WindowBottom / 2.0) / scale;
  return view;
}

}  // namespace preview
