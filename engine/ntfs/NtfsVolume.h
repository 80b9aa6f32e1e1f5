#pragma once
// Reading an NTFS volume through the sector reader: single MFT records, clusters,
// the bytes of small non-resident attributes, and the layout of a file's unnamed
// data stream gathered from its base record and all its extension records.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "EngineContext.h"
#include "ntfs/DataRuns.h"
#include "ntfs/RecordFields.h"

namespace engine::ntfs {

struct NtfsGeometry {
  uint64_t VolumeStart = 0;  // sector of cluster 0 (the boot sector)
  uint32_t SectorsPerCluster = 0;
  uint64_t ClusterBytes() const { return uint64_t{SectorsPerCluster} * 512; }
};
NtfsGeometry GeometryOf(const VolumeParameters& volume);

// The bytes of one record as read: room for the largest record, of which the
// record's own size is in use (1,024 bytes until a read sizes it). It reads as
// a span of those bytes only.
class RecordBuffer {
 public:
  RecordBuffer() { bytes_.fill(0); }
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return size_; }
  uint8_t* begin() { return bytes_.data(); }
  uint8_t* end() { return bytes_.data() + size_; }
  const uint8_t* begin() const { return bytes_.data(); }
  const uint8_t* end() const { return bytes_.data() + size_; }
  uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  void fill(uint8_t value) { std::fill(begin(), end(), value); }
  // Makes it a record of `sectors` 512-byte sectors (at most the largest
  // record's): the bytes it held stay, those it gains are zeros.
  void Resize(uint32_t sectors);

 private:
  std::array<uint8_t, kLargestMftRecordSize> bytes_;
  std::size_t size_ = kMftRecordSize;
};

// Torn: the update sequence did not match (a write cut short); the record is
// fixed up and read, but what is saved from it is named as damaged.
enum class RecordRead { Ok, Torn, NotFileRecord, Damaged };
inline bool Usable(RecordRead read) { return read == RecordRead::Ok || read == RecordRead::Torn; }
RecordRead RecordReadOf(UpdateSequence fixup);

// Reads a record that no run map places, from `sector` and the sectors after it,
// as many as its header says it is long, and fixes it up: record 0 (or its copy
// in $MFTMirr) where the boot sector puts it, from which the map is made, and a
// record the Extensive Scan found by its signature. A record known by its number
// is read through the map instead (ReadMappedRecord, MftRecordReader): with
// 512-byte clusters its second sector need not follow its first. A header that
// gives no size a record has is read as 1,024 bytes. NotFileRecord when it does
// not begin with "FILE"; Damaged when its update-sequence array is malformed.
RecordRead ReadRecordFoundAt(EngineContext& ctx, uint64_t sector, RecordBuffer& record);
// The same checks and fix-up for a record's bytes read by other means.
RecordRead CheckMftRecord(std::span<uint8_t> record);
// The sectors a record whose first sector is `firstSector` says it fills: its
// header's size; 2 (1,024 bytes) when it gives none.
uint32_t RecordSectorsOf(std::span<const uint8_t> firstSector);

// Reads `count` clusters from `firstCluster`; unreadable sectors come back as zeros.
void ReadClusters(EngineContext& ctx, const NtfsGeometry& geometry, uint64_t firstCluster, uint32_t count,
                  std::span<uint8_t> buffer);

// The bytes of a non-resident value of at most `maxBytes` along its runs (sparse
// runs are zeros); nothing when the runs do not cover the size.
std::optional<std::vector<uint8_t>> ReadRunsToMemory(EngineContext& ctx, const NtfsGeometry& geometry,
                                                     const std::vector<DataRun>& runs, uint64_t size,
                                                     uint64_t maxBytes);

// How far a non-resident attribute list is read. Deleting a file, ntfs-3g takes
// its name out of the list by shrinking the list's size without writing the
// list's clusters again: the entries past the size still name the records that
// hold the rest of the file's runs. A deleted record's list is therefore read to
// the end of its clusters; the entries found there are checked like any other
// (a segment counts only when it names the base record as its own).
enum class ListReach { ToItsSize, ToItsClusters };
ListReach ListReachOf(std::span<const uint8_t> record);

// The entries of a record's $ATTRIBUTE_LIST, resident or not; nothing without one.
std::optional<std::vector<AttributeListEntry>> ReadAttributeList(EngineContext& ctx, const NtfsGeometry& geometry,
                                                                 std::span<const uint8_t> record);
// The same from the record's attributes already listed.
std::optional<std::vector<AttributeListEntry>> ReadAttributeList(EngineContext& ctx, const NtfsGeometry& geometry,
                                                                 std::span<const Attribute> attributes,
                                                                 ListReach reach = ListReach::ToItsSize);

// The record numbers that hold a record's attributes: its own number first, then
// the other segments of its attribute list in list order, each once.
std::vector<uint32_t> SegmentRecords(uint32_t ownRecord, const std::vector<AttributeListEntry>& list);

// The record number a FILE record carries for itself (NTFS 3.1 headers), when present.
std::optional<uint32_t> OwnRecordNumber(std::span<const uint8_t> record);
std::optional<uint32_t> OwnRecordNumber(std::span<const uint8_t> record, const RecordHeader& header);

// Why a data stream cannot be copied. UnreadableCompression: compressed in
// units larger than any NTFS writes (kMaxCompressionUnitBytes).
enum class StreamError { None, NoData, UnreadableCompression, Encrypted, BadRunlist, MissingExtent };

// Windows and ntfs-3g compress in units of 16 clusters (a header's unit field
// of 4, as a power of two) of at most 4 KiB; a unit larger than a mebibyte is
// damage, and its buffers are never allocated.
inline constexpr uint16_t kCompressionUnitShift = 4;
inline constexpr uint64_t kCompressionUnitClusters = uint64_t{1} << kCompressionUnitShift;
inline constexpr uint64_t kMaxCompressionUnitBytes = 1 << 20;

// The unnamed data stream of a file, assembled in VCN order from every record
// that holds a piece of its runlist.
struct DataStream {
  bool Resident = false;
  std::vector<uint8_t> ResidentBytes;
  std::vector<DataRun> Runs;
  uint64_t RealSize = 0;
  uint64_t InitializedSize = 0;
  // Clusters per compression unit of an LZNT1-compressed stream
  // (CompressionUnits.h); 0 for a stream stored plain.
  uint64_t CompressionUnitClusters = 0;
  // Its header gave another unit than the 16 clusters NTFS writes.
  bool CompressionUnitDamaged = false;
  // The runs add up to the allocated size the stream's header gives and the real
  // size lies within it: its holes are the file's own, not damage, however long.
  bool RunsMatchAllocation = false;
  StreamError Error = StreamError::None;
  bool FromTornRecord = false;  // a record that gave a piece of it was torn
  // A record of an MFT written with another cluster size than the volume's (a
  // format since): its runs count clusters of this many sectors, 0 for the
  // volume's own; the volume's map of owners does not weigh them.
  uint32_t ForeignSectorsPerCluster = 0;
  bool FromForeignMft = false;
};

class MftRecordReader;

// Gathers the data stream of the file whose base record is given. Extension
// records are read by their number through `records`, and accepted only when
// they name the base record as theirs.
DataStream CollectDataStream(EngineContext& ctx, const NtfsGeometry& geometry, std::span<const uint8_t> baseRecord,
                             uint32_t baseRecordNumber, MftRecordReader& records);

}  // namespace engine::ntfs
