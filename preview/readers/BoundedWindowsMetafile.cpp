/*
 * Walks a Windows metafile once, from its header to its end record, and builds a copy whose
 * records stay within the limits. Run copies the headers, hands each record to Record, then closes
 * the copy and corrects the header. Record proves a record before it reads its fields, then keeps
 * it, shortens it or leaves it out. The running totals of points, characters and saved states
 * carry over from record to record, so what is kept depends on what came before.
 */
#include <algorithm>

#include "BoundedMetafile.h"
#include "LeBytes.h"
#include "MetafileStructure.h"
#include "WindowsMetafileRecord.h"

namespace preview {

namespace {

// Offsets from the end of the placeable header, if there is one. The format counts sizes in 16-bit
// words, hence the doubling and halving below.
constexpr uint64_t kHeaderBytes = 18, kSizeAt = 6, kObjectsAt = 10, kLargestRecordAt = 12;

class WindowsBounder {
 public:
  WindowsBounder(std::span<const uint8_t> input, WorkGate& gate, const MetafileLimits& limits)
      : in_(input), view_(input), gate_(gate), limits_(limits) {}

  BoundedMetafile Run();

 private:
  void Copy(uint64_t at, uint64_t size) {
    out_.bytes.insert(out_.bytes.end(), in_.begin() + static_cast<ptrdiff_t>(at),
                      in_.begin() + static_cast<ptrdiff_t>(at + size));
    largest_ = std::max(largest_, size / 2);
    ++out_.recordsKept;
  }
  void Set(uint64_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  // What one record may still use. With 60,000 a record, 120,000 in all and 90,000 used, that is
  // 30,000; the inner min keeps the subtraction from wrapping.
  uint64_t Allowed(uint64_t perRecord, uint64_t most, uint64_t used) const {
    return std::min(perRecord, most - std::min(used, most));
  }
  void Record(uint16_t function, uint64_t at, uint64_t size);
  void Points(uint16_t function, uint64_t at, uint64_t size);

  std::span<const uint8_t> in_;
  engine::LeBytes view_;
  WorkGate& gate_;
  const MetafileLimits& limits_;
  BoundedMetafile out_;
  uint32_t objects_ = 0;
  uint64_t largest_ = 0;   // in words
  uint64_t depth_ = 0;     // saved states asked for, kept or not
  uint64_t kept_ = 0;      // saved states kept
  uint64_t points_ = 0, characters_ = 0;
};

void WindowsBounder::Points(uint16_t function, uint64_t at, uint64_t size) {
  const uint64_t points = WindowsRecordPoints(in_.subspan(at, size));
  const uint64_t allowed = Allowed(limits_.pointsPerRecord, limits_.points, points_);
  if (points <= allowed) {
    points_ += points;
    Copy(at, size);
    return;
  }
  // A polygon or line keeps its first points; a set of polygons all or none.
  if (function == kWmfPolyPolygon || allowed < 2) {
    ++out_.polysLeftOut;
    return;
  }
  ++out_.polysCut;
  points_ += allowed;
  const uint64_t start = out_.bytes.size();
  // Eight bytes hold the size, function and point count, and each point takes four. With 100
  // allowed, 408 bytes are copied and the size becomes 204 words.
  Copy(at, 8 + 4 * allowed);
  Set(start, (8 + 4 * allowed) / 2, 4);
  Set(start + 6, allowed, 2);
}

void WindowsBounder::Record(uint16_t function, uint64_t at, uint64_t size) {
  if (!out_.Keeps(ProveWindowsRecord(in_.subspan(at, size), objects_, limits_.bitmapPixels).verdict)) return;
  switch (function) {
    case kWmfSaveDc:
      ++depth_;
      if (kept_ >= limits_.saveDepth) {
        ++out_.savesLeftOut;
        return;
      }
      ++kept_;
      Copy(at, size);
      return;
    case kWmfRestoreDc: {
      // Only going back is a metafile's to ask (see the enhanced copy).
      const int64_t relative = static_cast<int16_t>(view_.U16(at + 6));
      if (relative >= 0 || static_cast<uint64_t>(-relative) > depth_) {
        ++out_.savesLeftOut;
        return;
      }
      // With 256 states kept of 300 asked for, going back 10 leaves depth 290 and restores
      // nothing; going back 50 more leaves 240, so the copy goes back 16.
      depth_ -= static_cast<uint64_t>(-relative);
      const uint64_t keep = std::min(depth_, kept_);
      const uint64_t back = kept_ - keep;
      if (back == 0) {
        ++out_.savesLeftOut;
        return;
      }
      kept_ = keep;
      const uint64_t start = out_.bytes.size();
      Copy(at, 8);
      Set(start, 4, 4);
      Set(start + 6, static_cast<uint16_t>(-static_cast<int16_t>(back)), 2);
      return;
    }
    case kWmfPolygon:
    case kWmfPolyline:
    case kWmfPolyPolygon:
      Points(function, at, size);
      return;
    case kWmfTextOut:
    case kWmfExtTextOut: {
      const uint64_t characters = WindowsTextCharacters(in_.subspan(at, size));
      // Unlike the enhanced copy, a text is never cut. One left out uses up no characters, so a
      // shorter one later may still fit.
      if (characters > Allowed(limits_.charactersPerRecord, limits_.characters, characters_)) {
        ++out_.textsLeftOut;
        return;
      }
      characters_ += characters;
      Copy(at, size);
      return;
    }
    default:
      Copy(at, size);
      return;
  }
}

BoundedMetafile WindowsBounder::Run() {
  const uint64_t base = PlaceableHeaderBytes(in_);
  if (!view_.Has(base, kHeaderBytes)) return out_;
  const uint64_t declared = uint64_t{view_.U32(base + kSizeAt)} * 2;
  if (declared < kHeaderBytes || declared > in_.size() - base) return out_;
  objects_ = view_.U16(base + kObjectsAt);
  out_.bytes.reserve(static_cast<size_t>(base + declared));
  out_.bytes.insert(out_.bytes.end(), in_.begin(), in_.begin() + static_cast<ptrdiff_t>(base + kHeaderBytes));
  const uint64_t end = base + declared;
  for (uint64_t offset = base + kHeaderBytes; offset + 6 <= end;) {
    if (!gate_.Continue()) {
      out_.ended = gate_.Ended();
      out_.bytes.clear();
      return out_;
    }
    const uint64_t size = uint64_t{view_.U32(offset)} * 2;
    const uint16_t function = view_.U16(offset + 4);
    // A size of zero would never advance the walk. Stopping here still closes the copy below with
    // what was kept.
    if (size < 6 || size > end - offset || function == kWmfEndOfFile) break;
    if (out_.recordsKept >= limits_.records) {
      out_.recordsCut = true;
      break;
    }
    Record(function, offset, size);
    offset += size;
  }
  // The end record, and the header's sizes of the copy.
  const uint8_t endRecord[] = {3, 0, 0, 0, 0, 0};
  out_.bytes.insert(out_.bytes.end(), std::begin(endRecord), std::end(endRecord));
  // The end record did not go through Copy, so its three words are counted here.
  largest_ = std::max<uint64_t>(largest_, 3);
  // The size leaves out the placeable header, as the declared size read above does.
  Set(base + kSizeAt, (out_.bytes.size() - base) / 2, 4);
  Set(base + kLargestRecordAt, largest_, 4);
  return out_;
}

}  // namespace

BoundedMetafile BoundWindowsMetafile(std::span<const uint8_t> metafile, WorkGate& gate, const MetafileLimits& limits) {
  return WindowsBounder(metafile, gate, limits).Run();
}

}  // namespace preview
