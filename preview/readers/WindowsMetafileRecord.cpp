#include "WindowsMetafileRecord.h"

#include <algorithm>

#include "LeBytes.h"
#include "MetafileBitmap.h"

namespace preview {

namespace {

constexpr uint64_t kRecordHeaderBytes = 6;  // size in words, function
constexpr uint32_t kMostPaletteEntries = 1024;
enum : uint16_t { kOpaque = 0x0002, kClipped = 0x0004 };
constexpr uint16_t kPatternStyle = 3;  // BS_PATTERN: a monochrome bitmap, its bits after two colours

// The parameter words of the records played whose parameters are fixed, or the
// fixed part of those with more: function, least parameter words.
struct Fixed {
  uint16_t function;
  uint16_t words;
};
constexpr Fixed kFixed[] = {
    {kWmfSaveDc, 0},  {0x0035, 0},  // REALIZEPALETTE
    {0x0037, 2},                    // SETPALENTRIES: start, count, entries
    {0x00F7, 2},                    // CREATEPALETTE: version, count, entries
    {0x0102, 1},      {0x0103, 1},  {0x0104, 1}, {0x0105, 1}, {0x0106, 1}, {0x0107, 1}, {0x0108, 1},
    {kWmfRestoreDc, 1},
    {0x012A, 1},  // INVERTREGION
    {0x012B, 1},  // PAINTREGION
    {0x012C, 1},  // SELECTCLIPREGION
    {0x012D, 1},  // SELECTOBJECT
    {0x012E, 1},  // SETTEXTALIGN
    {0x0139, 1},  // RESIZEPALETTE
    {0x0142, 2},  // DIBCREATEPATTERNBRUSH: style, usage, bitmap
    {0x0149, 2},  // SETLAYOUT
    {0x01F0, 1},  // DELETEOBJECT
    {0x0201, 2},  {0x0209, 2}, {0x020A, 2}, {0x020B, 2}, {0x020C, 2}, {0x020D, 2}, {0x020E, 2}, {0x020F, 2},
    {0x0211, 2},  {0x0213, 2}, {0x0214, 2}, {0x0220, 2},
    {0x0228, 2},  // FILLREGION: region, brush
    {0x0231, 2},
    {0x0234, 1},  // SELECTPALETTE
    {0x02FA, 5},  // CREATEPENINDIRECT
    {0x02FB, 9},  // CREATEFONTINDIRECT: the font's fields, its face name after them
    {0x02FC, 4},  // CREATEBRUSHINDIRECT
    {kWmfPolygon, 1},
    {kWmfPolyline, 1},
    {0x0410, 4},  {0x0412, 4}, {0x0415, 4}, {0x0416, 4}, {0x0418, 4}, {0x0419, 4}, {0x041B, 4}, {0x041F, 4},
    {0x0429, 4},  // FRAMEREGION: region, brush, height, width
    {0x0436, 2},  // ANIMATEPALETTE: start, count, entries
    {kWmfTextOut, 1},
    {kWmfPolyPolygon, 1},
    {0x0548, 5},  {0x061C, 6}, {0x061D, 6},
    {0x0626, 2},  // ESCAPE: function, count, data
    {0x06FF, 11},  // CREATEREGION: its header, then its scans
    {0x0817, 8},  {0x081A, 8}, {0x0830, 8},
    {0x0940, 8},  // DIBBITBLT
    {kWmfExtTextOut, 4},
    {0x0B41, 10},  // DIBSTRETCHBLT
    {0x0D33, 9},   // SETDIBTODEV
    {0x0F43, 11},  // STRETCHDIB
};

constexpr RecordProof kFit{};
constexpr RecordProof Malformed(const char* reason) { return {RecordVerdict::kMalformed, reason}; }

class Prover {
 public:
  Prover(std::span<const uint8_t> record, uint32_t objects, uint64_t mostPixels)
      : record_(record), view_(record), objects_(objects), mostPixels_(mostPixels),
        words_((record.size() - kRecordHeaderBytes) / 2) {}

  RecordProof Prove(uint16_t least);

 private:
  uint16_t Word(uint64_t index) { return view_.U16(kRecordHeaderBytes + 2 * index); }
  // `count` items of `each` words from word `at` on, inside the record.
  bool WordsInside(uint64_t at, uint64_t count, uint64_t each = 1) const {
    return at <= words_ && (each == 0 || count <= (words_ - at) / each);
  }
  RecordProof Slot(uint64_t index, bool noneAllowed = false);
  // The packed bitmap from word `at` to the record's end.
  RecordProof Bitmap(uint64_t at, uint32_t usage, int64_t rows = -1);
  RecordProof Region();
  RecordProof Font();

  std::span<const uint8_t> record_;
  engine::LeBytes view_;
  uint32_t objects_;
  uint64_t mostPixels_;
  uint64_t words_;
};

RecordProof Prover::Slot(uint64_t index, bool noneAllowed) {
  const uint16_t slot = Word(index);
  if (slot == 0 && noneAllowed) return kFit;
  if (slot >= objects_) return {RecordVerdict::kSlotOutside, "an object slot outside the object table"};
  return kFit;
}

RecordProof Prover::Bitmap(uint64_t at, uint32_t usage, int64_t rows) {
  if (at > words_) return Malformed("its bitmap lies outside the record");
  const std::span<const uint8_t> packed = record_.subspan(kRecordHeaderBytes + 2 * at);
  const uint64_t infoBytes = PackedBitmapInfoBytes(packed, usage);
  if (infoBytes == 0) return Malformed("its bitmap's header is of no kind the player reads");
  if (const char* defect = BitmapDefect(packed.first(infoBytes), packed.subspan(infoBytes), usage, mostPixels_, rows))
    return Malformed(defect);
  return kFit;
}

RecordProof Prover::Region() {
  constexpr uint64_t kScansAt = 11;
  uint64_t at = kScansAt;
  for (uint64_t scan = 0, scans = Word(5); scan < scans; ++scan) {
    // Its count of sides, top and bottom, the sides, the count again.
    if (!WordsInside(at, 3)) return Malformed("its scans lie outside the record");
    const uint64_t sides = Word(at);
    if (sides % 2 != 0) return Malformed("a scan's sides are not in pairs");
    if (!WordsInside(at + 3, sides + 1)) return Malformed("its scans lie outside the record");
    at += 3 + sides + 1;
  }
  return kFit;
}

RecordProof Prover::Font() {
  // The face name (at most 32 bytes) is read up to its first zero.
  constexpr uint64_t kFaceAt = kRecordHeaderBytes + 18, kFaceBytes = 32;
  const uint64_t end = std::min<uint64_t>(record_.size(), kFaceAt + kFaceBytes);
  if (end == kFaceAt + kFaceBytes) return kFit;
  for (uint64_t at = kFaceAt; at < end; ++at)
    if (record_[at] == 0) return kFit;
  return Malformed("its face name runs past the record");
}

RecordProof Prover::Prove(uint16_t least) {
  const uint16_t function = view_.U16(4);
  if (words_ < least) return Malformed("it is shorter than its fields");
  switch (function) {
    case 0x0037:  // SETPALENTRIES
    case 0x0436:  // ANIMATEPALETTE
      return WordsInside(2, Word(1), 2) ? kFit : Malformed("its palette entries lie outside the record");
    case 0x00F7:  // CREATEPALETTE
      return WordsInside(2, Word(1), 2) ? kFit : Malformed("its palette lies outside the record");
    case 0x0139:  // RESIZEPALETTE
      return Word(0) <= kMostPaletteEntries ? kFit : Malformed("it asks for more palette entries than there are");
    case 0x012A:
    case 0x012B:
    case 0x012D:
    case 0x01F0:
    case 0x0234:
      return Slot(0);
    case 0x012C:  // SELECTCLIPREGION: none is the default clipping
      return Slot(0, true);
    case 0x0228:
    case 0x0429:
      if (RecordProof region = Slot(0); region.verdict != RecordVerdict::kFits) return region;
      return Slot(1);
    case 0x02FB:
      return Font();
    case kWmfPolygon:
    case kWmfPolyline:
      return WordsInside(1, Word(0), 2) ? kFit : Malformed("its points lie outside the record");
    case kWmfPolyPolygon: {
      const uint64_t figures = Word(0);
      if (!WordsInside(1, figures)) return Malformed("its figures' counts lie outside the record");
      uint64_t points = 0;
      for (uint64_t i = 0; i < figures; ++i) points += Word(1 + i);
      return WordsInside(1 + figures, points, 2) ? kFit : Malformed("its points lie outside the record");
    }
    case kWmfTextOut:
      // Its string, then where it is drawn.
      return WordsInside(1, (Word(0) + 1) / 2 + 2) ? kFit : Malformed("its string lies outside the record");
    case kWmfExtTextOut: {
      const uint64_t stringAt = 4 + ((Word(3) & (kOpaque | kClipped)) != 0 ? 4 : 0);
      return WordsInside(stringAt, (Word(2) + 1) / 2) ? kFit : Malformed("its string lies outside the record");
    }
    case 0x0626:  // ESCAPE
      return WordsInside(2, (Word(1) + 1) / 2) ? kFit : Malformed("its data lies outside the record");
    case 0x06FF:
      return Region();
    case 0x0142: {  // DIBCREATEPATTERNBRUSH
      // A pattern is made of a monochrome bitmap's bits where a DIB's of one bit lie.
      if (Word(0) == kPatternStyle && (view_.U32(kRecordHeaderBytes + 4) != 40 || Word(2 + 7) != 1))
        return Malformed("its pattern is no monochrome bitmap");
      return Bitmap(2, Word(0) == kPatternStyle ? uint32_t{kDibRgbColors} : uint32_t{Word(1)});
    }
    case 0x0940:  // DIBBITBLT: without a source bitmap, a pattern fill of 9 words
      return words_ <= 9 ? kFit : Bitmap(8, kDibRgbColors);
    case 0x0B41:  // DIBSTRETCHBLT: without one, 11 words
      return words_ <= 11 ? kFit : Bitmap(10, kDibRgbColors);
    case 0x0D33:  // SETDIBTODEV: the rows of its scans
      return Bitmap(9, Word(0), Word(1));
    case 0x0F43:  // STRETCHDIB
      return Bitmap(11, Word(2));
    default:
      return kFit;
  }
}

}  // namespace

RecordProof ProveWindowsRecord(std::span<const uint8_t> record, uint32_t objects, uint64_t mostBitmapPixels) {
  if (record.size() < kRecordHeaderBytes) return Malformed("it is shorter than its size and function");
  const uint16_t function = static_cast<uint16_t>(record[4] | record[5] << 8);
  const Fixed* fixed = std::find_if(std::begin(kFixed), std::end(kFixed),
                                    [function](const Fixed& f) { return f.function == function; });
  // The old device-dependent bitmaps (BITBLT, STRETCHBLT, CREATEPATTERNBRUSH) and the
  // printer's records are not played for a preview.
  if (fixed == std::end(kFixed)) return {RecordVerdict::kNotPlayed, "a function the preview does not play"};
  return Prover(record, objects, mostBitmapPixels).Prove(fixed->words);
}

uint32_t WindowsTextCharacters(std::span<const uint8_t> record) {
  engine::LeBytes view(record);
  return view.U16(4) == kWmfTextOut ? view.U16(kRecordHeaderBytes) : view.U16(kRecordHeaderBytes + 4);
}

uint64_t WindowsRecordPoints(std::span<const uint8_t> record) {
  engine::LeBytes view(record);
  if (view.U16(4) != kWmfPolyPolygon) return view.U16(kRecordHeaderBytes);
  uint64_t points = 0;
  for (uint64_t i = 0, figures = view.U16(kRecordHeaderBytes); i < figures; ++i)
    points += view.U16(kRecordHeaderBytes + 2 + 2 * i);
  return points;
}

}  // namespace preview
