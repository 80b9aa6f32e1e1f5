/*
 * Checks MFT records held in memory and takes them apart: it restores the sector tails, validates
 * the header, steps through the attributes and reads their values or runlist headers. The fixup
 * changes the block in place and has to come first, as the other functions take the bytes as they
 * lie. The attribute walk and the search for a removed value both start from the validated header.
 * The spans handed back point into the caller's bytes, so those must outlive them.
 */
#include "ntfs/MftRecord.h"

#include <algorithm>
#include <string_view>

namespace engine::ntfs {
namespace {

// FILE and INDX header fields.
constexpr uint32_t kUsaOffset = 4;
constexpr uint32_t kUsaCount = 6;
constexpr uint32_t kFirstAttributeOffset = 20;
constexpr uint32_t kFlagsOffset = 22;
constexpr uint32_t kBytesInUseOffset = 24;
constexpr uint32_t kLogSequenceOffset = 8;
constexpr uint32_t kSequenceOffset = 16;
constexpr uint32_t kBaseReferenceOffset = 32;
constexpr uint32_t kBaseSequenceOffset = 38;
constexpr uint32_t kAllocatedBytesOffset = 28;
constexpr uint32_t kFileHeaderSize = 42;  // the smallest header of any NTFS version

// Attribute header fields.
constexpr uint32_t kAttrLength = 4;
constexpr uint32_t kAttrNonResident = 8;
constexpr uint32_t kAttrNameLength = 9;
constexpr uint32_t kAttrNameOffset = 10;
constexpr uint32_t kAttrFlags = 12;
constexpr uint32_t kResidentHeaderSize = 24;
constexpr uint32_t kResidentValueLength = 16;
constexpr uint32_t kResidentValueOffset = 20;
constexpr uint32_t kResidentIndexed = 22;
constexpr uint32_t kNonResidentHeaderSize = 64;

constexpr uint32_t kSector = 512;

}  // namespace

bool HasSignature(std::span<const uint8_t> bytes, const char (&signature)[5]) {
  // Four letters are compared; the fifth array element is the literal's terminating zero.
  return BytesAre(bytes, 0, std::string_view(signature, 4));
}

std::optional<uint32_t> RecordSizeOf(std::span<const uint8_t> firstBytes) {
  if (!HasSignature(firstBytes, "FILE")) return std::nullopt;
  LeBytes view(firstBytes);
  const uint32_t bytes = view.U32(kAllocatedBytesOffset);
  if (!view.ok() || !IsMftRecordSize(bytes)) return std::nullopt;
  return bytes;
}

// On disk the last two bytes of each 512-byte stride hold a sequence number, and the bytes that
// belong there are kept in an array near the header. A 1024-byte record has a count of 3: the
// number itself, then the entries for the tails at 510 and 1022. Run it once on each block read: a
// second pass would compare restored data with the sequence number and could report Torn for a
// whole block.
UpdateSequence ApplyUpdateSequenceFixup(std::span<uint8_t> block) {
  LeBytes view(block);
  const uint32_t arrayOffset = view.U16(kUsaOffset);
  const uint32_t count = view.U16(kUsaCount);
  if (!view.ok() || count < 2) return UpdateSequence::Malformed;
  // One entry for the sequence number, then one per sector of the block.
  const uint64_t sectors = count - 1;
  if (sectors * kSector > block.size()) return UpdateSequence::Malformed;
  // An offset below 8 would lay the array over the signature and the two fields just read. The
  // array must also end within the first stride.
  if (arrayOffset < 8 || !view.Has(arrayOffset, uint64_t{count} * 2) || arrayOffset + count * 2 > kSector) {
    return UpdateSequence::Malformed;
  }
  const uint8_t sequenceLow = block[arrayOffset];
  const uint8_t sequenceHigh = block[arrayOffset + 1];
  // An array that stops short of the block's end leaves the last strides' two
  // bytes unrestored (mkntfs and libntfs-3g give every stride an entry).
  UpdateSequence result = sectors * kSector < block.size() ? UpdateSequence::Torn : UpdateSequence::Whole;
  for (uint64_t i = 0; i < sectors; ++i) {
    uint8_t* tail = block.data() + (i + 1) * kSector - 2;
    // A mismatch is remembered but does not stop the loop: the remaining tails are restored as
    // well, so a torn block is still as complete as its array allows.
    if (tail[0] != sequenceLow || tail[1] != sequenceHigh) result = UpdateSequence::Torn;
    const uint8_t* entry = block.data() + arrayOffset + 2 + i * 2;
    tail[0] = entry[0];
    tail[1] = entry[1];
  }
  return result;
}

std::optional<RecordHeader> ReadRecordHeader(std::span<const uint8_t> record) {
  if (!HasSignature(record, "FILE")) return std::nullopt;
  LeBytes view(record);
  RecordHeader header;
  header.FirstAttribute = view.U16(kFirstAttributeOffset);
  header.Flags = view.U8(kFlagsOffset);
  header.BytesInUse = view.U32(kBytesInUseOffset);
  header.BaseRecord = view.U32(kBaseReferenceOffset);
  header.LogSequence = view.U64(kLogSequenceOffset);
  header.Sequence = view.U16(kSequenceOffset);
  header.BaseSequence = view.U16(kBaseSequenceOffset);
  if (!view.ok()) return std::nullopt;
  const auto recordBytes = static_cast<uint32_t>(std::min(record.size(), kLargestMftRecordSize));
  // Some writers leave the bytes in use at 0 in records they never finished.
  if (header.BytesInUse == 0 || header.BytesInUse > recordBytes) header.BytesInUse = recordBytes;
  // A first attribute below 42 would overlap the header fields read above, and one at the end of
  // the bytes in use leaves no room even for an end marker.
  if (header.FirstAttribute < kFileHeaderSize || header.FirstAttribute >= header.BytesInUse) return std::nullopt;
  return header;
}

AttributeWalk::AttributeWalk(std::span<const uint8_t> record) {
  const auto header = ReadRecordHeader(record);
  if (!header) {
    ended_ = true;
    return;
  }
  used_ = record.first(header->BytesInUse);
  offset_ = header->FirstAttribute;
}

// Spares a second parse when the caller already has the header. Only the bytes in use are clamped
// here; Next checks the attribute offset before it reads there.
AttributeWalk::AttributeWalk(std::span<const uint8_t> record, const RecordHeader& header)
    : used_(record.first(std::min<std::size_t>(header.BytesInUse, record.size()))), offset_(header.FirstAttribute) {}

bool AttributeWalk::Next(AttributeView& attribute) {
  if (ended_) return false;
  ended_ = true;  // until this attribute proves whole
  LeBytes used(used_);
  // Just the type is required at first, since an end marker need not have a full attribute header
  // after it.
  if (!used.Has(offset_, 4)) return false;
  LeBytes probe(used_.subspan(static_cast<std::size_t>(offset_)));
  const uint32_t type = probe.U32(0);
  if (type == kAttrEnd || type == 0) return false;
  const uint32_t length = probe.U32(kAttrLength);
  const uint8_t nonResident = probe.U8(kAttrNonResident);
  if (!probe.ok() || nonResident > 1) return false;
  const uint32_t minimum = nonResident ? kNonResidentHeaderSize : kResidentHeaderSize;
  // The minimum of 24 or 64 bytes keeps the fixed fields inside the attribute and makes each
  // successful step move forward, so a damaged length cannot make the walk loop.
  if (length < minimum || !used.Has(offset_, length)) return false;

  // The caller's view is filled from here on, yet a name outside the attribute can still fail the
  // call: after false its contents must not be used.
  attribute.Type = type;
  attribute.Bytes = used.Span(offset_, length);
  attribute.NonResident = nonResident == 1;
  LeBytes view(attribute.Bytes);
  attribute.Flags = view.U16(kAttrFlags);
  const uint8_t nameLength = view.U8(kAttrNameLength);
  const uint16_t nameOffset = view.U16(kAttrNameOffset);
  attribute.NameBytes = {};
  if (nameLength != 0) {
    // The name length counts UTF-16 units: a name of 4 takes 8 bytes.
    attribute.NameBytes = view.Span(nameOffset, uint64_t{nameLength} * 2);
    if (!view.ok()) return false;
  }
  offset_ += length;
  ended_ = false;
  return true;
}

// Damage is not reported: the list simply ends before the first malformed attribute.
std::vector<Attribute> ListAttributes(std::span<const uint8_t> record) {
  std::vector<Attribute> attributes;
  AttributeWalk walk(record);
  AttributeView view;
  // Taking the first step before the loop means a record without attributes costs no allocation.
  if (!walk.Next(view)) return attributes;
  // Most records hold a handful: one allocation, not one per doubling.
  attributes.reserve(8);
  do {
    Attribute attribute;
    attribute.Type = view.Type;
    attribute.Bytes = view.Bytes;
    attribute.NonResident = view.NonResident;
    attribute.Flags = view.Flags;
    LeBytes name(view.NameBytes);
    for (uint32_t i = 0; i < view.NameBytes.size() / 2; ++i) {
      attribute.Name.push_back(static_cast<char16_t>(name.U16(i * 2)));
    }
    attributes.push_back(std::move(attribute));
  } while (walk.Next(view));
  return attributes;
}

std::optional<std::span<const uint8_t>> ResidentValue(const Attribute& attribute) {
  // The name is left empty because reading the value never looks at it.
  return ResidentValue(AttributeView{attribute.Type, attribute.Bytes, attribute.NonResident, attribute.Flags, {}});
}

std::optional<std::span<const uint8_t>> ResidentValue(const AttributeView& attribute) {
  if (attribute.NonResident) return std::nullopt;
  LeBytes view(attribute.Bytes);
  const uint32_t length = view.U32(kResidentValueLength);
  // The offset counts from the start of the attribute, and the span is bounded by the attribute
  // rather than by the record.
  const uint16_t offset = view.U16(kResidentValueOffset);
  const auto value = view.Span(offset, length);
  if (!view.ok()) return std::nullopt;
  return value;
}

// Recovers the value of an indexed attribute that was removed from the first place in the record,
// where an end marker now stands. With the first attribute at 56, the value length is still at 72,
// the value offset at 76, the indexed flag at 78 and the value itself at 80.
std::optional<std::span<const uint8_t>> LeftoverIndexedValue(std::span<const uint8_t> record) {
  const auto header = ReadRecordHeader(record);
  if (!header) return std::nullopt;
  // Looks at the whole record instead of the bytes in use, because a removed attribute lies beyond
  // the new end marker.
  LeBytes view(record.first(std::min(record.size(), kLargestMftRecordSize)));
  const uint32_t first = header->FirstAttribute;
  if (view.U32(first) != kAttrEnd) return std::nullopt;
  // The end marker took the type and the length; the fields after them remain.
  const bool residentUnnamed = view.U8(first + kAttrNonResident) == 0 && view.U8(first + kAttrNameLength) == 0;
  const bool indexed = view.U8(first + kResidentIndexed) == 1;
  const uint32_t length = view.U32(first + kResidentValueLength);
  const uint16_t offset = view.U16(first + kResidentValueOffset);
  // Leftover bytes can be anything, so only one exact shape is accepted: resident, unnamed,
  // indexed, not empty, with its value directly after the 24-byte header.
  if (!view.ok() || !residentUnnamed || !indexed || offset != kResidentHeaderSize || length == 0) return std::nullopt;
  const auto value = view.Span(uint64_t{first} + offset, length);
  if (!view.ok()) return std::nullopt;
  return value;
}

namespace {

std::optional<NonResidentInfo> ReadNonResidentHeader(std::span<const uint8_t> bytes) {
  LeBytes view(bytes);
  NonResidentInfo info;
  info.LowestVcn = view.U64(16);
  info.HighestVcn = view.U64(24);
  const uint16_t runlistOffset = view.U16(32);
  info.CompressionUnit = view.U16(34);
  info.AllocatedSize = view.U64(40);
  info.RealSize = view.U64(48);
  info.InitializedSize = view.U64(56);
  // An offset below 64 would place the runlist inside the fields just read. One equal to the
  // attribute's size passes and gives an empty runlist, which DecodeRunlist reports as Empty.
  if (!view.ok() || runlistOffset < kNonResidentHeaderSize || runlistOffset > bytes.size()) return std::nullopt;
  // The span runs to the attribute's end and may include padding; the zero header byte in the list
  // marks where decoding stops.
  info.Runlist = view.Span(runlistOffset, bytes.size() - runlistOffset);
  return info;
}

}  // namespace

std::optional<NonResidentInfo> ReadNonResident(const Attribute& attribute) {
  // The same offsets hold other data in a resident attribute, so the form is tested before the
  // header is read.
  if (!attribute.NonResident) return std::nullopt;
  return ReadNonResidentHeader(attribute.Bytes);
}

std::optional<NonResidentInfo> ReadNonResident(const AttributeView& attribute) {
  if (!attribute.NonResident) return std::nullopt;
  return ReadNonResidentHeader(attribute.Bytes);
}

}  // namespace engine::ntfs
