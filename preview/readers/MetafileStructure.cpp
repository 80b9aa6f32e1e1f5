/*
 * Checks how enhanced and Windows metafiles are framed, without looking into what their records
 * draw. Each check proves the header first, then walks the records by the sizes they give, and
 * returns the first defect as text or an empty string. A least size makes the walk move on at
 * every step, and the declared end keeps it inside the bytes. Enhanced sizes count bytes, Windows
 * sizes 16-bit words.
 */
#include "MetafileStructure.h"

#include "LeBytes.h"

namespace preview {

namespace {

// The header as the first Windows NT metafiles wrote it; later ones are longer.
constexpr uint32_t kHeaderBytes = 88;
constexpr uint32_t kRecordHeader = 1;     // EMR_HEADER
constexpr uint32_t kRecordEndOfFile = 14; // EMR_EOF
constexpr uint32_t kSignature = 0x464D4520;  // " EMF"

// Header fields.
constexpr uint64_t kTypeAt = 0, kSizeAt = 4, kFrameAt = 24, kSignatureAt = 40, kBytesAt = 48, kRecordsAt = 52;

}  // namespace

std::string EnhancedMetafileDefect(std::span<const uint8_t> bytes) {
  engine::LeBytes view(bytes);
  if (!view.Has(0, kHeaderBytes)) return "it is too short for a metafile header";
  if (view.U32(kTypeAt) != kRecordHeader || view.U32(kSignatureAt) != kSignature)
    return "it has no enhanced metafile header";
  const uint32_t declared = view.U32(kBytesAt);
  const uint32_t headerSize = view.U32(kSizeAt);
  if (headerSize < kHeaderBytes || headerSize % 4 != 0 || headerSize > declared)
    return "its header gives itself an impossible size";
  // Only a shortage is a defect: bytes past the declared end are allowed and not looked at.
  if (declared > bytes.size())
    return "it is cut short: the header gives " + std::to_string(declared) + " bytes, the file holds " +
           std::to_string(bytes.size());
  const int64_t left = view.Signed(kFrameAt, 4), top = view.Signed(kFrameAt + 4, 4);
  const int64_t right = view.Signed(kFrameAt + 8, 4), bottom = view.Signed(kFrameAt + 12, 4);
  if (right <= left || bottom <= top) return "its picture frame has no size";

  // The records, each at least its type and size, end to end up to the declared end.
  uint64_t offset = 0;
  // The walk starts at byte 0, so the header is counted as a record too, and the total is compared
  // with the header's own count.
  uint64_t records = 0;
  uint32_t lastType = 0;
  while (offset < declared) {
    if (!view.Has(offset, 8) || declared - offset < 8)
      return "a record at byte " + std::to_string(offset) + " is cut short";
    const uint32_t type = view.U32(offset);
    const uint32_t size = view.U32(offset + 4);
    if (size < 8 || size % 4 != 0 || size > declared - offset)
      return "the record at byte " + std::to_string(offset) + " gives itself an impossible size";
    lastType = type;
    offset += size;
    ++records;
  }
  // An end-of-file record further up does not stop the walk; only the type of the last record
  // decides.
  if (lastType != kRecordEndOfFile) return "it does not end with its end-of-file record";
  if (records != view.U32(kRecordsAt))
    return "its header counts " + std::to_string(view.U32(kRecordsAt)) + " records, the file holds " +
           std::to_string(records);
  return {};
}

// Looks at the key alone. Whether all 22 bytes are present is left to the caller.
uint64_t PlaceableHeaderBytes(std::span<const uint8_t> bytes) {
  constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
  engine::LeBytes view(bytes);
  return view.Has(0, 4) && view.U32(0) == kPlaceableKey ? 22 : 0;
}

std::string WindowsMetafileDefect(std::span<const uint8_t> bytes) {
  constexpr uint64_t kHeaderWords = 9, kRecordWords = 3;
  const uint64_t base = PlaceableHeaderBytes(bytes);
  engine::LeBytes view(bytes);
  // This also catches a placeable header that is cut short, and keeps bytes.size() - base below
  // from wrapping.
  if (!view.Has(base, 2 * kHeaderWords)) return "it is too short for a metafile header";
  const uint16_t type = view.U16(base), headerWords = view.U16(base + 2), version = view.U16(base + 4);
  if ((type != 1 && type != 2) || headerWords != kHeaderWords || (version != 0x0100 && version != 0x0300))
    return "it has no Windows metafile header";
  // The size leaves out the placeable header, so it is compared with what follows base. It is
  // widened before doubling so that it cannot wrap.
  const uint64_t declared = uint64_t{view.U32(base + 6)} * 2;
  if (declared < 2 * kHeaderWords) return "its header gives itself an impossible size";
  if (declared > bytes.size() - base)
    return "it is cut short: the header gives " + std::to_string(declared) + " bytes, the file holds " +
           std::to_string(bytes.size() - base);
  // The records, each at least its size and function, end to end up to the end record.
  for (uint64_t offset = 2 * kHeaderWords; offset < declared;) {
    // The least record is 6 bytes: 4 for its size and 2 for its function. Offsets here count from
    // base.
    if (declared - offset < 2 * kRecordWords) return "a record at byte " + std::to_string(offset) + " is cut short";
    const uint64_t size = uint64_t{view.U32(base + offset)} * 2;
    if (size < 2 * kRecordWords || size > declared - offset)
      return "the record at byte " + std::to_string(offset) + " gives itself an impossible size";
    // The walk ends at the first record of function 0, even if the declared size goes on.
    if (view.U16(base + offset + 4) == 0) return {};  // the end record
    offset += size;
  }
  // Reached when the records fill the declared size with no end record, or when there is nothing
  // after the header.
  return "it does not end with its end record";
}

}  // namespace preview
