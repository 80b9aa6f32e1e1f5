/*
 * Decides from a record's type which of its slots, counts and offsets need proof, and compares
 * each with the record's own length. ProveEnhancedRecord makes sure of the type and size fields,
 * then a Prover tests the fixed length for that type and hands the record to the check its layout
 * needs. The checks share the record's bytes, the handle count and the pixel limit, change none of
 * them, and stop at the first failure. Bitmap headers and rows are left to BitmapDefect.
 * EnhancedTextLayout only reads a text record's fields; Prover::Text proves them.
 */
#include "EnhancedMetafileRecord.h"

#include <iterator>

#include "EnhancedMetafileTypes.h"
#include "LeBytes.h"
#include "MetafileBitmap.h"

namespace preview {

namespace {

using namespace emr;

// The fixed fields of each type, in bytes with the type and size; 0 for the types
// the player draws nothing of (the header, which only begins a metafile, and the
// reserved numbers).
constexpr uint16_t kFixedBytes[kLastType + 1] = {
    0,   0,   28,  28,  28,  28,  28,  32,  32,  16,   // 0-9
    16,  16,  16,  16,  20,  20,  12,  12,  12,  12,   // 10-19
    12,  12,  12,  32,  12,  12,  16,  16,  8,   24,   // 20-29
    24,  24,  24,  8,   12,  32,  36,  12,  28,  24,   // 30-39
    12,  28,  24,  24,  32,  40,  40,  40,  12,  16,   // 40-49
    20,  16,  8,   24,  16,  40,  28,  12,  12,  8,    // 50-59
    8,   8,   24,  24,  24,  8,   8,   12,  8,   0,    // 60-69
    12,  32,  40,  28,  28,  16,  100, 108, 128, 140,  // 70-79
    76,  80,  104, 76,  76,  28,  28,  28,  28,  28,   // 80-89
    32,  32,  28,  32,  32,  52,  40,  40,  12,  340,  // 90-99
    12,  12,  12,  28,  48,  16,  16,  0,   36,  16,   // 100-109
    20,  24,  20,  20,  108, 12,  108, 0,   36,  12,   // 110-119
    16,  24,  608,                                     // 120-122
};

// A slot with this bit set names a stock object, not an entry of the handle table.
constexpr uint32_t kStockObject = 0x80000000u;
constexpr uint32_t kMostPaletteEntries = 1024;
// Option bits of the text records. They decide whether a character takes 1 or 2 bytes, whether its
// spacing takes 4 or 8, and whether a small text has a rectangle before its string.
enum : uint32_t { kGlyphIndex = 0x10, kNoRectangle = 0x100, kSmallCharacters = 0x200, kPairsOfSpacing = 0x2000 };
// The two brush styles for which Pen demands a bitmap; under other styles it may be absent.
enum : uint32_t { kDibPattern = 5, kDibPatternPoint = 6 };

constexpr RecordProof kFit{};
constexpr RecordProof Malformed(const char* reason) { return {RecordVerdict::kMalformed, reason}; }

// These types hold one count at 24 and their points from 28. The poly-poly types below hold two
// counts and a list of figure lengths before the points, so Points treats them apart.
bool IsPoly(uint32_t type) { return (type >= 2 && type <= 6) || (type >= 85 && type <= 89); }
bool IsPolyPoly(uint32_t type) { return type == 7 || type == 8 || type == 90 || type == 91; }
// A small point is two 16-bit numbers, 4 bytes in place of 8. Type 92 is in neither group above,
// but its points are small too.
bool IsSmallPoints(uint32_t type) { return type >= 85 && type <= 92; }

// Proves a single record. It keeps a view of the caller's bytes, so it must not outlive them. The
// checks read fields at fixed places without testing the length themselves, so they may run only
// from Prove, after its comparison with kFixedBytes.
class Prover {
 public:
  Prover(std::span<const uint8_t> record, uint32_t handles, uint64_t mostPixels)
      : record_(record), view_(record), handles_(handles), mostPixels_(mostPixels) {}

  RecordProof Prove();

 private:
  uint64_t size() const { return record_.size(); }
  // [at, at + bytes) inside the record, past its first `from` bytes.
  bool Inside(uint64_t at, uint64_t bytes, uint64_t from = 8) const {
    // The order matters: once at <= size() holds, the subtraction cannot wrap, and the sum at +
    // bytes is never formed. In a record of 100 bytes, an offset of 90 leaves room for 10.
    return at >= from && at <= size() && bytes <= size() - at;
  }
  // `count` items of `each` bytes at `at`, inside the record.
  bool ItemsInside(uint64_t at, uint64_t count, uint64_t each, uint64_t from = 8) const {
    // Dividing the room avoids a product that could overflow. With 100 bytes, items of 8 from byte
    // 28 have 72 bytes, so 9 fit. A count of 0 still needs an offset between `from` and the
    // record's end.
    return at >= from && at <= size() && (each == 0 || count <= (size() - at) / each);
  }
  RecordProof Slot(uint64_t at, bool stockAllowed);
  RecordProof Points(uint32_t type);
  RecordProof Region(uint64_t countAt, uint64_t dataAt, bool emptyAllowed);
  // The bitmap whose fields are at these places; `optional` when a record without
  // one (both its offset and size 0) draws without it.
  RecordProof Bitmap(uint64_t usageAt, uint64_t infoAt, bool optional, int64_t rows = -1, uint32_t usage = ~0u);
  RecordProof Text();
  RecordProof PolyText(bool wide);
  RecordProof SmallText();
  RecordProof Blob(uint64_t countAt, uint64_t dataAt, uint64_t secondCountAt = 0);
  RecordProof Gradient();
  RecordProof Pen();

  std::span<const uint8_t> record_;
  engine::LeBytes view_;
  uint32_t handles_;
  uint64_t mostPixels_;
};

// Passes slots 1 to handles_ - 1: of 5 handles, 4 is accepted and 5 is not. Whether an object was
// ever put in the slot is not tested.
RecordProof Prover::Slot(uint64_t at, bool stockAllowed) {
  const uint32_t slot = view_.U32(at);
  if (stockAllowed && (slot & kStockObject) != 0) return kFit;
  // Slot 0 is the metafile itself.
  if (slot == 0 || slot >= handles_) return {RecordVerdict::kSlotOutside, "an object slot outside the handle table"};
  return kFit;
}

RecordProof Prover::Points(uint32_t type) {
  const uint64_t pointBytes = IsSmallPoints(type) ? 4 : 8;
  if (IsPolyPoly(type)) {
    // The figures' counts start at 32 and the points follow them directly: with 2 figures the
    // points begin at 40. The counts are proven first, because the points' place depends on them
    // and the loop reads them.
    const uint64_t figures = view_.U32(24), points = view_.U32(28);
    if (!ItemsInside(32, figures, 4)) return Malformed("its figures' counts lie outside the record");
    if (!ItemsInside(32 + 4 * figures, points, pointBytes)) return Malformed("its points lie outside the record");
    uint64_t summed = 0;
    for (uint64_t i = 0; i < figures; ++i) {
      summed += view_.U32(32 + 4 * i);
      // A sum below the number of points is accepted; only a sum above it would lead past them.
      if (summed > points) return Malformed("its figures count more points than it holds");
    }
    return kFit;
  }
  // The draw types add one byte for each point, so an item counts as 9 bytes, or 5 with small
  // points.
  const bool drawn = type == kPolyDraw || type == kPolyDraw16;
  if (!ItemsInside(28, view_.U32(24), pointBytes + (drawn ? 1 : 0)))
    return Malformed("its points lie outside the record");
  return kFit;
}

// A region is a 32-byte header followed by 16 bytes a rectangle. Given 64 bytes, it may count at
// most (64 - 32) / 16 = 2 rectangles.
RecordProof Prover::Region(uint64_t countAt, uint64_t dataAt, bool emptyAllowed) {
  constexpr uint64_t kRegionHeaderBytes = 32, kRectangles = 1;
  const uint64_t bytes = view_.U32(countAt);
  if (bytes == 0 && emptyAllowed) return kFit;
  // The lower bound also keeps bytes - kRegionHeaderBytes below from wrapping.
  if (bytes < kRegionHeaderBytes || !Inside(dataAt, bytes)) return Malformed("its region lies outside the record");
  if (view_.U32(dataAt) != kRegionHeaderBytes || view_.U32(dataAt + 4) != kRectangles)
    return Malformed("its region's header is of no kind the player reads");
  if (view_.U32(dataAt + 8) > (bytes - kRegionHeaderBytes) / 16)
    return Malformed("its region counts more rectangles than it holds");
  return kFit;
}

RecordProof Prover::Bitmap(uint64_t usageAt, uint64_t infoAt, bool optional, int64_t rows, uint32_t usage) {
  // Four fields in a row: the header's offset and size, then the offset and size of the bits. Both
  // ranges must be proven before the subspan calls, which are undefined for a range outside the
  // record.
  const uint64_t infoOffset = view_.U32(infoAt), infoBytes = view_.U32(infoAt + 4);
  const uint64_t bitsOffset = view_.U32(infoAt + 8), bitsBytes = view_.U32(infoAt + 12);
  if (optional && infoOffset == 0 && infoBytes == 0) return kFit;
  if (!Inside(infoOffset, infoBytes) || !Inside(bitsOffset, bitsBytes))
    return Malformed("its bitmap lies outside the record");
  // All bits set means that the caller gives no usage, so it is read from the record; Pen hands
  // over its own.
  const uint32_t given = usage != ~0u ? usage : view_.U32(usageAt);
  if (const char* defect = BitmapDefect(record_.subspan(infoOffset, infoBytes), record_.subspan(bitsOffset, bitsBytes),
                                        given, mostPixels_, rows))
    return Malformed(defect);
  return kFit;
}

RecordProof Prover::Text() {
  const TextRecordLayout text = EnhancedTextLayout(record_);
  if (text.characters == 0) return kFit;  // nothing is read
  // The string, and the spacing below, must begin after the fixed fields: an offset under 76 is
  // refused although it lies inside the record.
  if (!ItemsInside(text.stringAt, text.characters, text.bytesPerCharacter, kEnhancedTextFixedBytes))
    return Malformed("its string lies outside the record");
  if (text.spacingAt != 0 &&
      !ItemsInside(text.spacingAt, text.characters, text.spacingBytesPerCharacter, kEnhancedTextFixedBytes))
    return Malformed("its spacing lies outside the record");
  return kFit;
}

RecordProof Prover::PolyText(bool wide) {
  constexpr uint64_t kTextsAt = 40, kTextBytes = 40;
  const uint64_t texts = view_.U32(36);
  if (!ItemsInside(kTextsAt, texts, kTextBytes)) return Malformed("its texts lie outside the record");
  for (uint64_t i = 0; i < texts; ++i) {
    // Entries are 40 bytes each, so the second begins at 80. The string and spacing offsets in an
    // entry count from the start of the record, not of the entry.
    const uint64_t at = kTextsAt + i * kTextBytes;
    const uint64_t characters = view_.U32(at + 8), options = view_.U32(at + 16);
    const uint64_t characterBytes = wide || (options & kGlyphIndex) != 0 ? 2 : 1;
    if (!ItemsInside(view_.U32(at + 12), characters, characterBytes))
      return Malformed("a string lies outside the record");
    // The player takes every text's spacing array, even at offset 0.
    if (!ItemsInside(view_.U32(at + 36), characters, (options & kPairsOfSpacing) != 0 ? 8 : 4, 0))
      return Malformed("a spacing array lies outside the record");
  }
  return kFit;
}

RecordProof Prover::SmallText() {
  const uint64_t characters = view_.U32(16), options = view_.U32(20);
  // There is no offset field here: the string follows the fixed fields at 36, or at 52 when the 16
  // bytes of a rectangle come between.
  const uint64_t textAt = (options & kNoRectangle) != 0 ? 36 : 52;
  if (!ItemsInside(textAt, characters, (options & kSmallCharacters) != 0 ? 1 : 2))
    return Malformed("its string lies outside the record");
  return kFit;
}

RecordProof Prover::Blob(uint64_t countAt, uint64_t dataAt, uint64_t secondCountAt) {
  // Records with two counts hold both pieces end to end from dataAt. Adding in 64 bits keeps two
  // large counts from wrapping to a small sum. A secondCountAt of 0 means there is one count.
  const uint64_t bytes = uint64_t{view_.U32(countAt)} + (secondCountAt != 0 ? view_.U32(secondCountAt) : 0);
  return Inside(dataAt, bytes) ? kFit : Malformed("its data lies outside the record");
}

RecordProof Prover::Gradient() {
  constexpr uint64_t kVerticesAt = 36, kVertexBytes = 16;
  const uint64_t vertices = view_.U32(24), shapes = view_.U32(28), mode = view_.U32(32);
  if (mode > 2) return Malformed("its gradient is of no kind the player draws");
  const uint64_t corners = mode == 2 ? 3 : 2;  // triangles, or rectangles across or down
  if (!ItemsInside(kVerticesAt, vertices, kVertexBytes)) return Malformed("its vertices lie outside the record");
  // The shapes start right behind the vertices: 4 vertices put them at 36 + 64 = 100. That the
  // vertices fit was proven just before, so this sum stays inside the record.
  const uint64_t shapesAt = kVerticesAt + vertices * kVertexBytes;
  if (!ItemsInside(shapesAt, shapes, 4 * corners)) return Malformed("its shapes lie outside the record");
  // Vertex numbers start at 0, so among 4 vertices the number 4 is refused. The loop is bounded
  // because the shapes are known to fit.
  for (uint64_t i = 0; i < shapes * corners; ++i)
    if (view_.U32(shapesAt + 4 * i) >= vertices) return Malformed("a shape names a vertex it does not hold");
  return kFit;
}

RecordProof Prover::Pen() {
  constexpr uint64_t kBrushStyleAt = 36, kColourAt = 40, kStyleEntriesAt = 48;
  // The dash lengths, 4 bytes each, follow their count directly, from byte 52.
  if (!ItemsInside(kStyleEntriesAt + 4, view_.U32(kStyleEntriesAt), 4))
    return Malformed("its dash lengths lie outside the record");
  const uint32_t brush = view_.U32(kBrushStyleAt);
  const bool pattern = brush == kDibPattern || brush == kDibPatternPoint;
  // A pattern's colours are given as its brush's colour field says.
  return Bitmap(0, 12, !pattern, -1, pattern ? view_.U32(kColourAt) : kDibRgbColors);
}

RecordProof Prover::Prove() {
  const uint32_t type = view_.U32(0);
  // The range test comes first because it guards the index into the table.
  if (type > kLastType || kFixedBytes[type] == 0) return {RecordVerdict::kNotPlayed, "a type the player does not draw"};
  // After this the cases may read their fixed fields. A case that reads a further field needs a
  // table entry long enough to cover it.
  if (size() < kFixedBytes[type]) return Malformed("it is shorter than its fields");
  switch (type) {
    case kEndOfFile: {
      // In a record of 28 bytes with entries at 16, (28 - 4 - 16) / 4 = 2 of them fit. The 20
      // bytes the table asks for keep size() - 4 from wrapping.
      const uint64_t entries = view_.U32(8), at = view_.U32(12);
      // The entries lie before the record's last field, its own size again.
      if (entries != 0 && (at < 16 || at > size() - 4 || entries > (size() - 4 - at) / 4))
        return Malformed("its palette lies outside the record");
      return kFit;
    }
    case kSelectObject:
      return Slot(8, true);
    case kDeleteObject:
      // Stock objects are never deleted; the player would look one up in the table.
      if ((view_.U32(8) & kStockObject) != 0) return {RecordVerdict::kNotPlayed, "a stock object deleted"};
      return Slot(8, false);
    case kSelectPalette:
      return Slot(8, true);
    case kCreatePalette:
      // The slot's own verdict is passed on, so that a bad slot is reported as kSlotOutside and
      // not as malformed. The cases below do the same.
      if (RecordProof slot = Slot(8, false); slot.verdict != RecordVerdict::kFits) return slot;
      return ItemsInside(16, view_.U16(14), 4) ? kFit : Malformed("its palette lies outside the record");
    case kSetPaletteEntries:
      if (RecordProof slot = Slot(8, false); slot.verdict != RecordVerdict::kFits) return slot;
      return ItemsInside(20, view_.U32(16), 4) ? kFit : Malformed("its palette entries lie outside the record");
    case kResizePalette:
      if (RecordProof slot = Slot(8, false); slot.verdict != RecordVerdict::kFits) return slot;
      return view_.U32(12) <= kMostPaletteEntries ? kFit : Malformed("it asks for more palette entries than there are");
    case kColorCorrectPalette:
    case kSetColorSpace:
    case kDeleteColorSpace:
      return Slot(8, false);
    case kCreatePen:
    case kCreateBrush:
    case kExtCreateFont:
    case kCreateColorSpace:
      return Slot(8, false);
    case kCreateColorSpaceW:
      if (RecordProof slot = Slot(8, false); slot.verdict != RecordVerdict::kFits) return slot;
      return Blob(604, 608);
    case kGdiComment:
    case kGlsRecord:
      return Blob(8, 12);
    case kGlsBoundedRecord:
      return Blob(24, 28);
    case kDrawEscape:
    case kExtEscape:
      return Blob(12, 16);
    case kNamedEscape:
    case kSetIcmProfileA:
    case kSetIcmProfileW:
      // The two counts are at 12 and 16, and the data of both starts at 20.
      return Blob(12, 20, 16);
    case kColorMatchToProfile:
      return Blob(16, 24, 20);
    case kSetLinkedUfis:
      return ItemsInside(12, view_.U32(8), 8) ? kFit : Malformed("its fonts lie outside the record");
    case kFillRegion:
    case kFrameRegion:
      if (RecordProof slot = Slot(28, true); slot.verdict != RecordVerdict::kFits) return slot;
      // The frame record has 8 more bytes of fields before its region.
      return Region(24, type == kFillRegion ? 32 : 40, false);
    case kInvertRegion:
    case kPaintRegion:
      return Region(24, 28, false);
    case kSelectClipRegion:
      // Here alone a region of 0 bytes is accepted.
      return Region(8, 16, true);
    case kBitBlt:
    case kStretchBlt:
    case kAlphaBlend:
    case kTransparentBlt:
      return Bitmap(80, 84, true);
    case kMaskBlt:
      // Source and mask have separate fields, and either may be absent.
      if (RecordProof source = Bitmap(80, 84, true); source.verdict != RecordVerdict::kFits) return source;
      return Bitmap(108, 112, true);
    case kPlgBlt:
      if (RecordProof source = Bitmap(92, 96, true); source.verdict != RecordVerdict::kFits) return source;
      return Bitmap(120, 124, true);
    case kSetDiBitsToDevice:
      // This record may carry only some of the bitmap's rows, as counted at 72. The unsigned count
      // never becomes negative, so it is never mistaken for the request for every row.
      return Bitmap(64, 48, false, view_.U32(72));
    case kStretchDiBits:
      return Bitmap(64, 48, false);
    case kCreateMonoBrush:
    case kCreateDibPatternBrush:
      if (RecordProof slot = Slot(8, false); slot.verdict != RecordVerdict::kFits) return slot;
      return Bitmap(12, 16, false);
    case kExtCreatePen:
      if (RecordProof slot = Slot(8, false); slot.verdict != RecordVerdict::kFits) return slot;
      return Pen();
    case kExtTextOutA:
    case kExtTextOutW:
      return Text();
    case kPolyTextOutA:
    case kPolyTextOutW:
      return PolyText(type == kPolyTextOutW);
    case kSmallTextOut:
      return SmallText();
    case kGradientFill:
      return Gradient();
    default:
      if (IsPoly(type) || IsPolyPoly(type) || type == kPolyDraw || type == kPolyDraw16) return Points(type);
      // A type that gets here has passed on its length alone.
      return kFit;
  }
}

}  // namespace

RecordProof ProveEnhancedRecord(std::span<const uint8_t> record, uint32_t handles, uint64_t mostBitmapPixels) {
  // Prove reads the type before it compares any length, so these bytes must be there first.
  if (record.size() < 8) return Malformed("it is shorter than its type and size");
  return Prover(record, handles, mostBitmapPixels).Prove();
}

// The last field read, at 72, ends at byte 76, so the record must hold kEnhancedTextFixedBytes.
// Glyph indices take 2 bytes even in the A type.
TextRecordLayout EnhancedTextLayout(std::span<const uint8_t> record) {
  engine::LeBytes view(record);
  TextRecordLayout text;
  const bool wide = view.U32(0) == kExtTextOutW;
  const uint32_t options = view.U32(52);
  text.characters = view.U32(44);
  text.stringAt = view.U32(48);
  text.bytesPerCharacter = wide || (options & kGlyphIndex) != 0 ? 2 : 1;
  text.spacingAt = view.U32(72);
  text.spacingBytesPerCharacter = (options & kPairsOfSpacing) != 0 ? 8 : 4;
  return text;
}

}  // namespace preview
