#include "BoundedMetafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "EnhancedMetafileRecord.h"
#include "EnhancedMetafileTypes.h"
#include "LeBytes.h"

namespace preview {

namespace {

using namespace emr;

// Header fields.
constexpr uint64_t kHeaderSizeAt = 4, kFrameAt = 24, kBytesAt = 48, kRecordsAt = 52, kHandlesAt = 56,
                   kDescriptionCharsAt = 60, kDescriptionAt = 64, kPalEntriesAt = 68, kDeviceAt = 72,
                   kMillimetresAt = 80, kHeaderBytes = 88, kPixelFormatBytesAt = 88, kPixelFormatAt = 92,
                   kPixelFormatHeaderBytes = 100;
constexpr uint32_t kStockObject = 0x80000000u;
// The stock fonts' numbers, and the height the player gives them.
constexpr uint32_t kFirstStockFont = 10, kLastStockFont = 17, kStockPalette = 15;
constexpr double kStockFontHeight = 16;
constexpr uint32_t kLogFontBytes = 92;
constexpr uint32_t kFontRecordBytes = 12 + kLogFontBytes;

enum MapMode : int32_t { kText = 1, kLoMetric, kHiMetric, kLoEnglish, kHiEnglish, kTwips, kIsotropic, kAnisotropic };

bool IsTextRecord(uint32_t type) {
  return type == kExtTextOutA || type == kExtTextOutW || type == kPolyTextOutA || type == kPolyTextOutW ||
         type == kSmallTextOut;
}

uint64_t Padded(uint64_t bytes) { return (bytes + 3) / 4 * 4; }

// The device context as far as the size of its font goes: the mapping, the world
// transform and the font selected (a slot of the metafile's table, or a stock font).
struct DcState {
  int32_t mapMode = kText;
  double windowX = 1, windowY = 1, viewportX = 1, viewportY = 1;
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
  // The font selected, as it was made: its record in the input (0 for a stock
  // font) and its height and width.
  uint64_t fontAt = 0;
  double fontHeight = -16, fontWidth = 0;
  bool fontTooLarge = false;  // what is selected is larger than the frame, and was not remade
};

struct FontSlot {
  bool present = false;
  uint64_t at = 0;  // the creating record, in the input
  int32_t height = 0, width = 0;
};

class Bounder {
 public:
  Bounder(std::span<const uint8_t> input, WorkGate& gate, const MetafileLimits& limits)
      : in_(input), view_(input), gate_(gate), limits_(limits) {}

  BoundedMetafile Run();

 private:
  void Copy(uint64_t at, uint32_t size) {
    out_.bytes.insert(out_.bytes.end(), in_.begin() + static_cast<ptrdiff_t>(at),
                      in_.begin() + static_cast<ptrdiff_t>(at + size));
    ++out_.recordsKept;
  }
  void Put32(uint32_t value) {
    for (int i = 0; i < 4; ++i) out_.bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void Set32(uint64_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out_.bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  double Float(uint64_t at) {
    const uint32_t raw = view_.U32(at);
    float value;
    std::memcpy(&value, &raw, sizeof value);
    return std::isfinite(value) ? value : 0.0;
  }

  // Logical units to the reference device's pixels, along x and y.
  double MappingX() const;
  double MappingY() const;
  // A font of that height and width, drawn now, in the reference device's pixels.
  double DrawnHeight(double height) const;
  double DrawnWidth(double width) const;
  bool TooLarge(double height, double width) const {
    return DrawnHeight(std::fabs(height)) > largestFont_ || DrawnWidth(std::fabs(width)) > largestFont_;
  }
  // After the font or the transform changed: a font larger than the frame is
  // played from a copy of its own made the frame's size, or, with no slot left for
  // one, the text is left out while it is selected.
  void FitSelectedFont();
  void Poly(uint32_t type, uint64_t at, uint32_t size);
  void PolyPoly(uint32_t type, uint64_t at, uint32_t size);
  void Text(uint64_t at, uint32_t size);
  // The characters a record of texts draws, all of them or none.
  void Texts(uint64_t at, uint32_t size, uint64_t characters);
  // A copy of the header with the fields a player may read outside it cleared.
  void CopyHeader(uint32_t headerSize);
  void Record(uint32_t type, uint64_t at, uint32_t size);

  std::span<const uint8_t> in_;
  engine::LeBytes view_;
  WorkGate& gate_;
  const MetafileLimits& limits_;
  BoundedMetafile out_;

  uint32_t handles_ = 0;  // the metafile's own table
  uint32_t remade_ = 0, mostRemade_ = 0;
  // Fonts remade go into slots past the table (never slot 0, the metafile's own).
  uint32_t firstRemadeSlot_ = 1;
  double pixelsPerMmX_ = 96 / 25.4, pixelsPerMmY_ = 96 / 25.4;
  double largestFont_ = 1;
  DcState dc_;
  std::vector<DcState> saved_;
  uint64_t depth_ = 0;  // saved states the metafile asked for, kept or not
  std::vector<FontSlot> fonts_;
  uint64_t points_ = 0;
  uint64_t characters_ = 0;
};

double Bounder::MappingX() const {
  switch (dc_.mapMode) {
    case kLoMetric: return pixelsPerMmX_ / 10;
    case kHiMetric: return pixelsPerMmX_ / 100;
    case kLoEnglish: return pixelsPerMmX_ * 0.254;
    case kHiEnglish: return pixelsPerMmX_ * 0.0254;
    case kTwips: return pixelsPerMmX_ * 25.4 / 1440;
    case kIsotropic:
    case kAnisotropic: return dc_.windowX != 0 ? std::fabs(dc_.viewportX / dc_.windowX) : 1;
    default: return 1;
  }
}

double Bounder::MappingY() const {
  switch (dc_.mapMode) {
    case kLoMetric: return pixelsPerMmY_ / 10;
    case kHiMetric: return pixelsPerMmY_ / 100;
    case kLoEnglish: return pixelsPerMmY_ * 0.254;
    case kHiEnglish: return pixelsPerMmY_ * 0.0254;
    case kTwips: return pixelsPerMmY_ * 25.4 / 1440;
    case kIsotropic:
    case kAnisotropic: return dc_.windowY != 0 ? std::fabs(dc_.viewportY / dc_.windowY) : 1;
    default: return 1;
  }
}

double Bounder::DrawnHeight(double height) const {
  // The font's upright (0, height) through the world transform, then the mapping.
  return height * std::hypot(dc_.m21 * MappingX(), dc_.m22 * MappingY());
}

double Bounder::DrawnWidth(double width) const {
  return width * std::hypot(dc_.m11 * MappingX(), dc_.m12 * MappingY());
}

void Bounder::FitSelectedFont() {
  dc_.fontTooLarge = false;
  const double height = std::fabs(dc_.fontHeight), width = std::fabs(dc_.fontWidth);
  if (!TooLarge(height, width)) return;
  ++out_.fontsCapped;
  if (remade_ == mostRemade_) {
    dc_.fontTooLarge = true;
    return;
  }
  // The same font, no larger than the frame under the transform of the moment.
  const double unitHeight = DrawnHeight(1), unitWidth = DrawnWidth(1);
  // Kept in doubles until bounded by the font's own size: under a tiny transform the
  // fitting size is far beyond what an int32 holds.
  const auto fitting = [this](double unit, double own) {
    const double fit = std::max(1.0, std::floor(largestFont_ / std::max(unit, 1e-9)));
    return static_cast<int32_t>(std::min({fit, own, double(INT32_MAX)}));
  };
  const int32_t fitHeight = fitting(unitHeight, height), fitWidth = fitting(unitWidth, width);
  uint8_t logFont[kLogFontBytes] = {};
  if (dc_.fontAt != 0) std::memcpy(logFont, in_.data() + dc_.fontAt + 12, kLogFontBytes);
  const int32_t signedHeight = dc_.fontHeight > 0 ? fitHeight : -fitHeight;
  const int32_t signedWidth = dc_.fontWidth < 0 ? -fitWidth : fitWidth;
  std::memcpy(logFont, &signedHeight, 4);
  std::memcpy(logFont + 4, &signedWidth, 4);
  const uint32_t newSlot = firstRemadeSlot_ + remade_++;
  Put32(kExtCreateFont);
  Put32(kFontRecordBytes);
  Put32(newSlot);
  out_.bytes.insert(out_.bytes.end(), logFont, logFont + kLogFontBytes);
  Put32(kSelectObject);
  Put32(12);
  Put32(newSlot);
  out_.recordsKept += 2;
}

void Bounder::Poly(uint32_t type, uint64_t at, uint32_t size) {
  const bool small = type >= kPolyBezier16;
  const uint64_t pointBytes = small ? 4 : 8;
  const bool drawn = type == kPolyDraw || type == kPolyDraw16;
  const uint64_t count = view_.U32(at + 24);
  const bool curve = type == kPolyBezier || type == kPolyBezierTo || type == kPolyBezier16 ||
                     type == kPolyBezierTo16 || drawn;
  const uint64_t weight = curve ? kCurvePointWeight : 1;
  uint64_t kept = std::min(count, limits_.pointsPerRecord);
  kept = std::min(kept, (limits_.points - std::min(points_, limits_.points)) / weight);
  // A curve is its start and three points for each segment; one that goes on from
  // the current position, three for each.
  if (type == kPolyBezier || type == kPolyBezier16) kept = kept >= 4 ? kept - (kept - 1) % 3 : 0;
  if (type == kPolyBezierTo || type == kPolyBezierTo16) kept -= kept % 3;
  if (kept == count) {
    points_ += count * weight;
    Copy(at, size);
    return;
  }
  const uint64_t least = type == kPolylineTo || type == kPolylineTo16 || drawn ? 1 : 2;
  if (kept < least) {
    ++out_.polysLeftOut;
    return;
  }
  ++out_.polysCut;
  points_ += kept * weight;
  const uint64_t start = out_.bytes.size();
  out_.bytes.insert(out_.bytes.end(), in_.begin() + static_cast<ptrdiff_t>(at),
                    in_.begin() + static_cast<ptrdiff_t>(at + 28 + kept * pointBytes));
  if (drawn) {
    const uint64_t types = at + 28 + count * pointBytes;
    out_.bytes.insert(out_.bytes.end(), in_.begin() + static_cast<ptrdiff_t>(types),
                      in_.begin() + static_cast<ptrdiff_t>(types + kept));
  }
  while ((out_.bytes.size() - start) % 4 != 0) out_.bytes.push_back(0);
  Set32(start + 4, static_cast<uint32_t>(out_.bytes.size() - start));
  Set32(start + 24, static_cast<uint32_t>(kept));
  ++out_.recordsKept;
}

void Bounder::PolyPoly(uint32_t type, uint64_t at, uint32_t size) {
  const uint64_t pointBytes = type >= kPolyPolyline16 ? 4 : 8;
  const uint64_t polys = view_.U32(at + 24), count = view_.U32(at + 28);
  uint64_t allowed = std::min(limits_.pointsPerRecord, limits_.points - std::min(points_, limits_.points));
  // The figures whole while they fit, the one that does not fit cut where it stops;
  // the counts must add up to the points the record holds.
  struct Figure {
    uint64_t from;  // its first point in the input
    uint32_t kept;
  };
  std::vector<Figure> figures;
  uint64_t kept = 0, summed = 0;
  const uint64_t points = at + 32 + 4 * polys;
  for (uint64_t i = 0; i < polys; ++i) {
    const uint64_t figure = view_.U32(at + 32 + 4 * i);  // proven within the points held
    const uint64_t fits = std::min(figure, allowed - kept);
    if (fits >= 2) {
      figures.push_back({points + summed * pointBytes, static_cast<uint32_t>(fits)});
      kept += fits;
    }
    summed += figure;
    if (fits < figure) break;
  }
  if (figures.size() == polys && kept == count) {
    points_ += count;
    Copy(at, size);
    return;
  }
  if (figures.empty()) {
    ++out_.polysLeftOut;
    return;
  }
  ++out_.polysCut;
  points_ += kept;
  const uint64_t start = out_.bytes.size();
  out_.bytes.insert(out_.bytes.end(), in_.begin() + static_cast<ptrdiff_t>(at),
                    in_.begin() + static_cast<ptrdiff_t>(at + 24));
  Put32(0);  // the sizes are set below
  Put32(0);
  for (const Figure& figure : figures) Put32(figure.kept);
  for (const Figure& figure : figures)
    out_.bytes.insert(out_.bytes.end(), in_.begin() + static_cast<ptrdiff_t>(figure.from),
                      in_.begin() + static_cast<ptrdiff_t>(figure.from + figure.kept * pointBytes));
  Set32(start + 4, static_cast<uint32_t>(out_.bytes.size() - start));
  Set32(start + 24, static_cast<uint32_t>(figures.size()));
  Set32(start + 28, static_cast<uint32_t>(kept));
  ++out_.recordsKept;
}

void Bounder::Text(uint64_t at, uint32_t size) {
  const TextRecordLayout text = EnhancedTextLayout(in_.subspan(at, size));
  const uint64_t allowed =
      std::min(limits_.charactersPerRecord, limits_.characters - std::min(characters_, limits_.characters));
  if (text.characters <= allowed) {
    characters_ += text.characters;
    Copy(at, size);
    return;
  }
  if (allowed == 0) {
    ++out_.textsLeftOut;
    return;
  }
  // The record's own fields, then its first characters and their spacing.
  ++out_.textsCut;
  characters_ += allowed;
  const uint64_t start = out_.bytes.size();
  const uint64_t stringBytes = allowed * text.bytesPerCharacter;
  out_.bytes.insert(out_.bytes.end(), in_.begin() + static_cast<ptrdiff_t>(at),
                    in_.begin() + static_cast<ptrdiff_t>(at + kEnhancedTextFixedBytes));
  const uint64_t string = at + text.stringAt;
  out_.bytes.insert(out_.bytes.end(), in_.begin() + static_cast<ptrdiff_t>(string),
                    in_.begin() + static_cast<ptrdiff_t>(string + stringBytes));
  out_.bytes.resize(start + kEnhancedTextFixedBytes + Padded(stringBytes), 0);
  uint32_t spacingAt = 0;
  if (text.spacingAt != 0) {
    spacingAt = static_cast<uint32_t>(out_.bytes.size() - start);
    const uint64_t spacing = at + text.spacingAt;
    out_.bytes.insert(out_.bytes.end(), in_.begin() + static_cast<ptrdiff_t>(spacing),
                      in_.begin() + static_cast<ptrdiff_t>(spacing + allowed * text.spacingBytesPerCharacter));
  }
  Set32(start + 4, static_cast<uint32_t>(out_.bytes.size() - start));
  Set32(start + 44, static_cast<uint32_t>(allowed));
  Set32(start + 48, kEnhancedTextFixedBytes);
  Set32(start + 72, spacingAt);
  ++out_.recordsKept;
}

void Bounder::Texts(uint64_t at, uint32_t size, uint64_t characters) {
  if (characters > std::min(limits_.charactersPerRecord,
                            limits_.characters - std::min(characters_, limits_.characters))) {
    ++out_.textsLeftOut;
    return;
  }
  characters_ += characters;
  Copy(at, size);
}

void Bounder::Record(uint32_t type, uint64_t at, uint32_t size) {
  // Nothing reaches the player that would read or write outside the record.
  if (!out_.Keeps(ProveEnhancedRecord(in_.subspan(at, size), handles_, limits_.bitmapPixels).verdict)) return;
  if (IsTextRecord(type) && dc_.fontTooLarge) {
    ++out_.objectsLeftOut;
    return;
  }
  switch (type) {
    case kSaveDc:
      ++depth_;
      if (saved_.size() >= limits_.saveDepth) {
        ++out_.savesLeftOut;
        return;
      }
      saved_.push_back(dc_);
      Copy(at, size);
      return;
    case kRestoreDc: {
      // Only going back (a negative count) is a metafile's to ask; a level counted
      // from the start would reach the states of whoever plays it.
      const int64_t relative = size >= 12 ? view_.Signed(at + 8, 4) : 0;
      if (relative >= 0 || static_cast<uint64_t>(-relative) > depth_) {
        ++out_.savesLeftOut;
        return;
      }
      depth_ -= static_cast<uint64_t>(-relative);
      const size_t keep = static_cast<size_t>(std::min<uint64_t>(depth_, limits_.saveDepth));
      const size_t back = saved_.size() - keep;
      if (back == 0) {
        ++out_.savesLeftOut;  // back to a state that was not saved: the kept one stays
        return;
      }
      dc_ = saved_[keep];
      saved_.resize(keep);
      const uint64_t start = out_.bytes.size();
      Copy(at, 12);
      Set32(start + 4, 12);
      Set32(start + 8, static_cast<uint32_t>(-static_cast<int32_t>(back)));
      return;
    }
    case kPolyBezier:
    case kPolygon:
    case kPolyline:
    case kPolyBezierTo:
    case kPolylineTo:
    case kPolyDraw:
    case kPolyBezier16:
    case kPolygon16:
    case kPolyline16:
    case kPolyBezierTo16:
    case kPolylineTo16:
    case kPolyDraw16:
      Poly(type, at, size);
      return;
    case kPolyPolyline:
    case kPolyPolygon:
    case kPolyPolyline16:
    case kPolyPolygon16:
      PolyPoly(type, at, size);
      return;
    case kExtCreateFont: {
      const uint32_t slot = view_.U32(at + 8);
      fonts_[slot] = FontSlot{true, at, static_cast<int32_t>(view_.Signed(at + 12, 4)),
                              static_cast<int32_t>(view_.Signed(at + 16, 4))};
      Copy(at, size);
      return;
    }
    case kCreatePen:
    case kCreateBrush:
    case kCreatePalette:
    case kCreateMonoBrush:
    case kCreateDibPatternBrush:
    case kExtCreatePen:
      fonts_[view_.U32(at + 8)] = FontSlot{};
      Copy(at, size);
      return;
    case kExtTextOutA:
    case kExtTextOutW:
      Text(at, size);
      return;
    case kPolyTextOutA:
    case kPolyTextOutW: {
      uint64_t characters = 0;
      for (uint64_t i = 0, texts = view_.U32(at + 36); i < texts; ++i) characters += view_.U32(at + 40 + 40 * i + 8);
      Texts(at, size, characters);
      return;
    }
    case kSmallTextOut:
      Texts(at, size, view_.U32(at + 16));
      return;
    case kSelectObject:
    case kDeleteObject: {
      const uint32_t slot = view_.U32(at + 8);
      if ((slot & kStockObject) != 0) {
        Copy(at, size);
        const uint32_t stock = slot & ~kStockObject;
        if (stock >= kFirstStockFont && stock <= kLastStockFont && stock != kStockPalette) {
          dc_.fontAt = 0;
          dc_.fontHeight = -kStockFontHeight;
          dc_.fontWidth = 0;
          FitSelectedFont();
        }
        return;
      }
      Copy(at, size);
      if (type == kDeleteObject) {
        fonts_[slot].present = false;
      } else if (fonts_[slot].present) {
        dc_.fontAt = fonts_[slot].at;
        dc_.fontHeight = fonts_[slot].height;
        dc_.fontWidth = fonts_[slot].width;
        FitSelectedFont();
      }
      return;
    }
    case kSetMapMode:
    case kSetWindowExt:
    case kSetViewportExt:
    case kScaleWindowExt:
    case kScaleViewportExt:
    case kSetWorldTransform:
    case kModifyWorldTransform:
      // Proven to hold their fields.
      if (type == kSetMapMode) {
        dc_.mapMode = static_cast<int32_t>(view_.Signed(at + 8, 4));
      } else if (type == kSetWindowExt) {
        dc_.windowX = static_cast<double>(view_.Signed(at + 8, 4));
        dc_.windowY = static_cast<double>(view_.Signed(at + 12, 4));
      } else if (type == kSetViewportExt) {
        dc_.viewportX = static_cast<double>(view_.Signed(at + 8, 4));
        dc_.viewportY = static_cast<double>(view_.Signed(at + 12, 4));
      } else if (type == kScaleWindowExt || type == kScaleViewportExt) {
        const double xNum = static_cast<double>(view_.Signed(at + 8, 4));
        const double xDenom = static_cast<double>(view_.Signed(at + 12, 4));
        const double yNum = static_cast<double>(view_.Signed(at + 16, 4));
        const double yDenom = static_cast<double>(view_.Signed(at + 20, 4));
        if (xDenom != 0 && yDenom != 0) {
          double& x = type == kScaleWindowExt ? dc_.windowX : dc_.viewportX;
          double& y = type == kScaleWindowExt ? dc_.windowY : dc_.viewportY;
          x = x * xNum / xDenom;
          y = y * yNum / yDenom;
        }
      } else if (type == kSetWorldTransform || type == kModifyWorldTransform) {
        const double a11 = Float(at + 8), a12 = Float(at + 12), a21 = Float(at + 16), a22 = Float(at + 20);
        const uint32_t mode = type == kSetWorldTransform ? 4 : view_.U32(at + 32);
        if (mode == 1) {
          dc_.m11 = dc_.m22 = 1;
          dc_.m12 = dc_.m21 = 0;
        } else if (mode == 2) {  // the given transform first, then the current one
          const double n11 = a11 * dc_.m11 + a12 * dc_.m21, n12 = a11 * dc_.m12 + a12 * dc_.m22;
          const double n21 = a21 * dc_.m11 + a22 * dc_.m21, n22 = a21 * dc_.m12 + a22 * dc_.m22;
          dc_.m11 = n11, dc_.m12 = n12, dc_.m21 = n21, dc_.m22 = n22;
        } else if (mode == 3) {  // the current transform first
          const double n11 = dc_.m11 * a11 + dc_.m12 * a21, n12 = dc_.m11 * a12 + dc_.m12 * a22;
          const double n21 = dc_.m21 * a11 + dc_.m22 * a21, n22 = dc_.m21 * a12 + dc_.m22 * a22;
          dc_.m11 = n11, dc_.m12 = n12, dc_.m21 = n21, dc_.m22 = n22;
        } else if (mode == 4) {
          dc_.m11 = a11, dc_.m12 = a12, dc_.m21 = a21, dc_.m22 = a22;
        }
      }
      Copy(at, size);
      // The player makes the selected font anew for the new transform.
      FitSelectedFont();
      return;
    default:
      Copy(at, size);
      return;
  }
}

void Bounder::CopyHeader(uint32_t headerSize) {
  Copy(0, headerSize);
  // A description or pixel format said to lie outside the header is none.
  const auto inside = [headerSize](uint64_t at, uint64_t bytes) {
    return at >= kHeaderBytes && at <= headerSize && bytes <= headerSize - at;
  };
  if (!inside(view_.U32(kDescriptionAt), uint64_t{view_.U32(kDescriptionCharsAt)} * 2)) {
    Set32(kDescriptionCharsAt, 0);
    Set32(kDescriptionAt, 0);
  }
  if (headerSize >= kPixelFormatHeaderBytes &&
      !inside(view_.U32(kPixelFormatAt), view_.U32(kPixelFormatBytesAt))) {
    Set32(kPixelFormatBytesAt, 0);
    Set32(kPixelFormatAt, 0);
  }
}

BoundedMetafile Bounder::Run() {
  const uint32_t headerSize = view_.U32(kHeaderSizeAt);
  const uint64_t declared = view_.U32(kBytesAt);
  if (!view_.Has(0, std::max<uint64_t>(headerSize, kHeaderBytes)) || declared > in_.size() || headerSize > declared)
    return out_;
  handles_ = view_.U16(kHandlesAt);
  firstRemadeSlot_ = std::max<uint32_t>(handles_, 1);
  mostRemade_ = std::min<uint32_t>(limits_.remadeFonts, 0xFFFFu - std::min<uint32_t>(firstRemadeSlot_, 0xFFFFu));
  fonts_.assign(handles_, FontSlot{});
  const double deviceX = static_cast<double>(view_.Signed(kDeviceAt, 4));
  const double deviceY = static_cast<double>(view_.Signed(kDeviceAt + 4, 4));
  const double mmX = static_cast<double>(view_.Signed(kMillimetresAt, 4));
  const double mmY = static_cast<double>(view_.Signed(kMillimetresAt + 4, 4));
  if (deviceX > 0 && mmX > 0) pixelsPerMmX_ = deviceX / mmX;
  if (deviceY > 0 && mmY > 0) pixelsPerMmY_ = deviceY / mmY;
  // The frame, in hundredths of a millimetre, in the reference device's pixels: the
  // player maps it onto the rectangle it draws into, so text higher than its
  // smaller side is never seen whole.
  const double frameWidth = static_cast<double>(view_.Signed(kFrameAt + 8, 4) - view_.Signed(kFrameAt, 4));
  const double frameHeight = static_cast<double>(view_.Signed(kFrameAt + 12, 4) - view_.Signed(kFrameAt + 4, 4));
  largestFont_ = std::max(1.0, std::min(frameWidth * pixelsPerMmX_, frameHeight * pixelsPerMmY_) / 100);

  out_.bytes.reserve(static_cast<size_t>(declared) + 1024);
  CopyHeader(headerSize);
  bool ended = false;
  uint64_t offset = headerSize;
  while (offset + 8 <= declared) {
    if (!gate_.Continue()) {
      out_.ended = gate_.Ended();
      out_.bytes.clear();
      return out_;
    }
    const uint32_t type = view_.U32(offset), size = view_.U32(offset + 4);
    if (size < 8 || size % 4 != 0 || size > declared - offset) break;
    if (type == kEndOfFile) {
      // One whose palette lies outside it is written anew below.
      ended = ProveEnhancedRecord(in_.subspan(offset, size), handles_, 0).verdict == RecordVerdict::kFits;
      if (ended) Copy(offset, size);
      break;
    }
    if (type == kHeader) {  // a second header: nothing a player reads
      offset += size;
      continue;
    }
    // Room for the end-of-file record and a remade font after the last kept.
    if (out_.recordsKept >= limits_.records) {
      out_.recordsCut = true;
      break;
    }
    Record(type, offset, size);
    offset += size;
  }
  if (!ended) {
    const uint32_t end[] = {kEndOfFile, 20, 0, 16, 20};
    for (uint32_t value : end) Put32(value);
    ++out_.recordsKept;
    Set32(kPalEntriesAt, 0);
  }
  Set32(kBytesAt, static_cast<uint32_t>(out_.bytes.size()));
  Set32(kRecordsAt, static_cast<uint32_t>(out_.recordsKept));
  const uint32_t handles = remade_ != 0 ? firstRemadeSlot_ + remade_ : handles_;
  out_.bytes[kHandlesAt] = static_cast<uint8_t>(handles);
  out_.bytes[kHandlesAt + 1] = static_cast<uint8_t>(handles >> 8);
  return out_;
}

}  // namespace

bool BoundedMetafile::Keeps(RecordVerdict verdict) {
  switch (verdict) {
    case RecordVerdict::kFits:
      return true;
    case RecordVerdict::kNotPlayed:
      return false;  // nothing of the picture: not counted
    case RecordVerdict::kSlotOutside:
      ++objectsLeftOut;
      return false;
    case RecordVerdict::kMalformed:
      ++malformedLeftOut;
      return false;
  }
  return false;
}

BoundedMetafile BoundMetafile(std::span<const uint8_t> metafile, WorkGate& gate, const MetafileLimits& limits) {
  return Bounder(metafile, gate, limits).Run();
}

}  // namespace preview
