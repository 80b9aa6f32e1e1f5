#pragma once
// One MFT FILE record: its size, the update-sequence fix-up, and a walk over its
// attributes that never leaves the record's bytes in use. Every other reader of a
// record works on the attributes this walk hands out, so no offset or length read
// from the record is used before it has been checked here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "LeBytes.h"

namespace engine::ntfs {

// A record is 1,024 bytes on a volume of 512-byte sectors; mkntfs makes it the
// size of a sector on a volume of larger ones (and Windows 4,096 bytes on a drive
// of 4 KiB sectors). Each record's header gives its size (the allocated bytes at
// 28), as does the boot sector for the records of its volume.
inline constexpr std::size_t kMftRecordSize = 1024;
inline constexpr uint32_t kSectorsPerMftRecord = 2;
inline constexpr std::size_t kLargestMftRecordSize = 4096;
inline constexpr uint32_t kMostSectorsPerMftRecord = 8;

// 1,024, 2,048 or 4,096.
inline constexpr bool IsMftRecordSize(uint64_t bytes) {
  return bytes >= kMftRecordSize && bytes <= kLargestMftRecordSize && (bytes & (bytes - 1)) == 0;
}

// The size a FILE record's header gives itself, from its first sector; nothing
// when the bytes do not begin a record, or give no size a record has.
std::optional<uint32_t> RecordSizeOf(std::span<const uint8_t> firstBytes);

// Whether a record found on a volume is of another MFT than the volume's own (of
// the volume before a format with other parameters): its runs are in other
// clusters, or it is of another size than the volume's records. Each size in
// 512-byte sectors; 0 where it is not told.
inline bool OfAnotherMft(uint32_t recordSectorsPerCluster, uint32_t recordSectors, uint32_t volumeSectorsPerCluster,
                         uint32_t volumeSectorsPerRecord) {
  const auto differs = [](uint32_t own, uint32_t volume) { return own != 0 && volume != 0 && own != volume; };
  return differs(recordSectorsPerCluster, volumeSectorsPerCluster) || differs(recordSectors, volumeSectorsPerRecord);
}

// Attribute types the engine reads.
inline constexpr uint32_t kAttrAttributeList = 0x20;
inline constexpr uint32_t kAttrFileName = 0x30;
inline constexpr uint32_t kAttrData = 0x80;
inline constexpr uint32_t kAttrIndexRoot = 0x90;
inline constexpr uint32_t kAttrIndexAllocation = 0xA0;
inline constexpr uint32_t kAttrEnd = 0xFFFFFFFF;

// Record flags (low byte of the u16 at 22).
inline constexpr uint8_t kRecordInUse = 0x01;
inline constexpr uint8_t kRecordIsDirectory = 0x02;

// Attribute flags: data stored compressed or encrypted cannot be copied raw.
inline constexpr uint16_t kAttrFlagCompressed = 0x0001;
inline constexpr uint16_t kAttrFlagEncrypted = 0x4000;

// True when the bytes begin with the given four-character signature.
bool HasSignature(std::span<const uint8_t> bytes, const char (&signature)[5]);

// What the update sequence of a block says about it.
enum class UpdateSequence {
  Whole,      // every sector ends with the sequence number
  Torn,       // a sector does not (a write cut by power loss), or the array stops short of the block's
              // end: fixed up as far as it reaches, its data kept, but damaged
  Malformed,  // the array does not fit the block or its header: nothing restored
};

// Restores the last two bytes of every 512-byte stride of a FILE or INDX block
// from its update-sequence array, also where a stride's last two bytes do not
// hold the sequence number: a torn write loses at most those two bytes, not the
// record, and the result says it is torn. The stride is 512 bytes whatever the
// volume's sector size: mkntfs and libntfs-3g write a 4,096-byte record of a
// volume of 4,096-byte sectors with nine entries (the sequence number and eight
// strides), and The Sleuth Kit reads it so.
UpdateSequence ApplyUpdateSequenceFixup(std::span<uint8_t> block);
// Whole or torn: the block's fields can be read.
inline bool Readable(UpdateSequence result) { return result != UpdateSequence::Malformed; }

// Header fields of a FILE record.
struct RecordHeader {
  uint8_t Flags = 0;           // low byte of the flags
  uint32_t BytesInUse = 0;     // clamped to the record size
  uint32_t BaseRecord = 0;     // low 32 bits of the base reference; 0 for a base record
  uint16_t FirstAttribute = 0;
  uint64_t LogSequence = 0;    // the $LogFile sequence number of its last change (offset 8)
  uint16_t Sequence = 0;       // its sequence number (offset 16): raised each time the record is freed
  uint16_t BaseSequence = 0;   // the sequence number its base reference names (offset 38)
};

// The sequence number a record of `sequence` gets when it is freed: NTFS and
// libntfs-3g raise it by one, skipping 0, and leave a 0 as it is.
inline uint16_t SequenceAfterFree(uint16_t sequence) {
  if (sequence == 0) return 0;
  return sequence == 0xFFFF ? 1 : static_cast<uint16_t>(sequence + 1);
}

// Whether an extension record naming its base with `baseSequence` belongs to
// the base record as it is now (of `header`): a base in use is named with its
// own sequence number, a freed one with the number it had before it was freed
// (its extension records are freed with it and keep what they named).
inline bool ExtensionBelongs(uint16_t baseSequence, const RecordHeader& base) {
  if (baseSequence == base.Sequence) return true;
  return (base.Flags & kRecordInUse) == 0 && SequenceAfterFree(baseSequence) == base.Sequence;
}
std::optional<RecordHeader> ReadRecordHeader(std::span<const uint8_t> record);

// One attribute of a record, already checked to lie inside the bytes in use.
struct Attribute {
  uint32_t Type = 0;
  std::span<const uint8_t> Bytes;  // the whole attribute, header included
  bool NonResident = false;
  uint16_t Flags = 0;
  std::u16string Name;             // empty for an unnamed attribute
};

// An attribute as the walk meets it, its name not yet copied: what a pass over
// every record of a volume reads without building a list.
struct AttributeView {
  uint32_t Type = 0;
  std::span<const uint8_t> Bytes;      // the whole attribute, header included
  bool NonResident = false;
  uint16_t Flags = 0;
  std::span<const uint8_t> NameBytes;  // UTF-16LE; empty for an unnamed attribute
};

// The attributes of a record in order, one at a time. The walk ends quietly at
// the end marker, at an attribute whose length is too small or runs past the
// bytes in use, or at a name that lies outside its attribute.
class AttributeWalk {
 public:
  explicit AttributeWalk(std::span<const uint8_t> record);
  // The same over a record whose header was read already (ReadRecordHeader).
  AttributeWalk(std::span<const uint8_t> record, const RecordHeader& header);
  // The next attribute; false once the walk has ended.
  bool Next(AttributeView& attribute);

 private:
  std::span<const uint8_t> used_;
  uint64_t offset_ = 0;
  bool ended_ = false;
};

// Every attribute of the walk above, in order.
std::vector<Attribute> ListAttributes(std::span<const uint8_t> record);

// The value of a resident attribute; nothing when its offset or length runs
// outside the attribute.
std::optional<std::span<const uint8_t>> ResidentValue(const Attribute& attribute);
std::optional<std::span<const uint8_t>> ResidentValue(const AttributeView& attribute);

// The value of the attribute that was the record's last before it was taken
// out: libntfs-3g moves what follows it, the end marker, over its first eight
// bytes and leaves the rest as it was. Given when the first attribute is the
// end marker and the remains read as the header of a resident, unnamed,
// indexed attribute (what a $FILE_NAME is) whose value lies inside the record;
// nothing otherwise.
std::optional<std::span<const uint8_t>> LeftoverIndexedValue(std::span<const uint8_t> record);

// The header fields of a non-resident attribute and its runlist bytes (from the
// runlist offset to the attribute's end).
struct NonResidentInfo {
  uint64_t LowestVcn = 0;
  uint64_t HighestVcn = 0;
  uint16_t CompressionUnit = 0;
  uint64_t AllocatedSize = 0;
  uint64_t RealSize = 0;
  uint64_t InitializedSize = 0;
  std::span<const uint8_t> Runlist;
};
std::optional<NonResidentInfo> ReadNonResident(const Attribute& attribute);
std::optional<NonResidentInfo> ReadNonResident(const AttributeView& attribute);

}  // namespace engine::ntfs
