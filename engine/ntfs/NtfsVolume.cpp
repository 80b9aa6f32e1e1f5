#include "ntfs/NtfsVolume.h"

#include <algorithm>
#include <unordered_set>

#include "SectorReader.h"
#include "ntfs/MftRecordReader.h"

namespace engine::ntfs {
namespace {

// NTFS 3.1 headers keep the record's own number at 44 and the update sequence
// from 48; older ones put the update sequence at 42, over where the number would be.
constexpr uint32_t kOwnNumberOffset = 44;
constexpr uint32_t kOwnNumberHeaderEnd = 48;
constexpr uint32_t kUpdateSequenceOffsetField = 4;
// A file's list of segments is never this long on a real volume.
constexpr std::size_t kMaxSegments = 65536;
// Non-resident attribute lists are small; anything larger is damage.
constexpr uint64_t kMaxAttributeListBytes = 16 * 1024 * 1024;

struct Extent {
  uint64_t LowestVcn = 0;
  std::vector<DataRun> Runs;
};

}  // namespace

NtfsGeometry GeometryOf(const VolumeParameters& volume) {
  return NtfsGeometry{volume.ClusterBase, volume.SectorsPerCluster};
}

RecordRead RecordReadOf(UpdateSequence fixup) {
  switch (fixup) {
    case UpdateSequence::Whole: return RecordRead::Ok;
    case UpdateSequence::Torn: return RecordRead::Torn;
    case UpdateSequence::Malformed: break;
  }
  return RecordRead::Damaged;
}

void RecordBuffer::Resize(uint32_t sectors) {
  const std::size_t size = std::min<std::size_t>(std::size_t{sectors} * kSectorSize, bytes_.size());
  if (size > size_) std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(size_), bytes_.end(), 0);
  size_ = size;
}

uint32_t RecordSectorsOf(std::span<const uint8_t> firstSector) {
  return static_cast<uint32_t>(RecordSizeOf(firstSector).value_or(kMftRecordSize) / kSectorSize);
}

RecordRead ReadRecordFoundAt(EngineContext& ctx, uint64_t sector, RecordBuffer& record) {
  // Most records are of 1,024 bytes: their two sectors in one read, then the
  // rest of a larger one.
  record.Resize(kSectorsPerMftRecord);
  record.fill(0);
  ReadSectors(ctx, sector, kSectorsPerMftRecord, record);
  const uint32_t sectors = RecordSectorsOf(record);
  if (sectors > kSectorsPerMftRecord) {
    record.Resize(sectors);
    ReadSectors(ctx, sector + kSectorsPerMftRecord, sectors - kSectorsPerMftRecord,
                std::span<uint8_t>(record).subspan(kMftRecordSize));
  }
  return CheckMftRecord(record);
}

RecordRead CheckMftRecord(std::span<uint8_t> record) {
  if (!HasSignature(record, "FILE")) return RecordRead::NotFileRecord;
  return RecordReadOf(ApplyUpdateSequenceFixup(record));
}

void ReadClusters(EngineContext& ctx, const NtfsGeometry& geometry, uint64_t firstCluster, uint32_t count,
                  std::span<uint8_t> buffer) {
  const uint64_t sectors = uint64_t{count} * geometry.SectorsPerCluster;
  std::fill(buffer.begin(), buffer.end(), 0);
  if (sectors == 0 || sectors > UINT32_MAX || buffer.size() < sectors * 512) return;
  ReadSectors(ctx, geometry.VolumeStart + firstCluster * geometry.SectorsPerCluster, static_cast<uint32_t>(sectors),
              buffer);
}

std::optional<std::vector<uint8_t>> ReadRunsToMemory(EngineContext& ctx, const NtfsGeometry& geometry,
                                                     const std::vector<DataRun>& runs, uint64_t size,
                                                     uint64_t maxBytes) {
  if (size > maxBytes || geometry.SectorsPerCluster == 0) return std::nullopt;
  // Whole clusters, each run read in one call, then cut to the size.
  const uint64_t clusterBytes = geometry.ClusterBytes();
  const uint64_t clusters = (size + clusterBytes - 1) / clusterBytes;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(clusters * clusterBytes), 0);
  uint64_t done = 0;  // clusters placed
  for (const DataRun& run : runs) {
    if (done == clusters) break;
    const uint64_t take = std::min(run.Length, clusters - done);
    if (!run.Sparse) {
      ReadClusters(ctx, geometry, run.FirstCluster, static_cast<uint32_t>(take),
                   std::span<uint8_t>(bytes).subspan(static_cast<std::size_t>(done * clusterBytes),
                                                     static_cast<std::size_t>(take * clusterBytes)));
    }
    done += take;
  }
  if (done < clusters) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(size));
  return bytes;
}

ListReach ListReachOf(std::span<const uint8_t> record) {
  const auto header = ReadRecordHeader(record);
  return header && (header->Flags & kRecordInUse) == 0 ? ListReach::ToItsClusters : ListReach::ToItsSize;
}

std::optional<std::vector<AttributeListEntry>> ReadAttributeList(EngineContext& ctx, const NtfsGeometry& geometry,
                                                                 std::span<const uint8_t> record) {
  return ReadAttributeList(ctx, geometry, ListAttributes(record), ListReachOf(record));
}

std::optional<std::vector<AttributeListEntry>> ReadAttributeList(EngineContext& ctx, const NtfsGeometry& geometry,
                                                                 std::span<const Attribute> attributes,
                                                                 ListReach reach) {
  for (const Attribute& attribute : attributes) {
    if (attribute.Type != kAttrAttributeList) continue;
    if (!attribute.NonResident) return ResidentAttributeList(attributes);
    const auto info = ReadNonResident(attribute);
    if (!info) return std::nullopt;
    const DecodedRunlist runs = DecodeRunlist(info->Runlist);
    if (runs.Error != RunlistError::None) return std::nullopt;
    // Past its size only as far as its runs reach: an allocated size beyond them is damage.
    const uint64_t clusterBytes = geometry.ClusterBytes();
    const uint64_t runBytes = clusterBytes == 0 || runs.ClusterCount() > UINT64_MAX / clusterBytes
                                  ? 0
                                  : runs.ClusterCount() * clusterBytes;
    const uint64_t clustersEnd = std::min({info->AllocatedSize, runBytes, kMaxAttributeListBytes});
    const uint64_t size = reach == ListReach::ToItsClusters ? std::max(info->RealSize, clustersEnd) : info->RealSize;
    const auto bytes = ReadRunsToMemory(ctx, geometry, runs.Runs, size, kMaxAttributeListBytes);
    if (!bytes) return std::nullopt;
    return ParseAttributeList(*bytes);
  }
  return std::nullopt;
}

std::vector<uint32_t> SegmentRecords(uint32_t ownRecord, const std::vector<AttributeListEntry>& list) {
  std::vector<uint32_t> segments{ownRecord};
  std::unordered_set<uint32_t> seen{ownRecord};
  for (const AttributeListEntry& entry : list) {
    if (segments.size() >= kMaxSegments) break;
    if (seen.insert(entry.SegmentRecord).second) segments.push_back(entry.SegmentRecord);
  }
  return segments;
}

std::optional<uint32_t> OwnRecordNumber(std::span<const uint8_t> record) {
  const auto header = ReadRecordHeader(record);
  if (!header) return std::nullopt;
  return OwnRecordNumber(record, *header);
}

std::optional<uint32_t> OwnRecordNumber(std::span<const uint8_t> record, const RecordHeader& header) {
  if (header.FirstAttribute < kOwnNumberHeaderEnd) return std::nullopt;
  LeBytes view(record);
  if (view.U16(kUpdateSequenceOffsetField) < kOwnNumberHeaderEnd) return std::nullopt;
  return view.U32(kOwnNumberOffset);
}

namespace {

// The stream's kind from the flags of its first piece: encrypted data cannot be
// read without the user's key; compressed data is read unit by unit.
void TakeStreamKind(const Attribute& attribute, const NonResidentInfo& info, const NtfsGeometry& geometry,
                    DataStream& stream) {
  if ((attribute.Flags & kAttrFlagEncrypted) != 0) {
    stream.Error = StreamError::Encrypted;
    return;
  }
  // Only the flag says compressed: ntfs-3g gives sparse streams a compression
  // unit too, and their runs are plain clusters and holes.
  if ((attribute.Flags & kAttrFlagCompressed) == 0) return;
  const uint64_t clusterBytes = geometry.ClusterBytes();
  if (clusterBytes == 0 || clusterBytes * kCompressionUnitClusters > kMaxCompressionUnitBytes) {
    stream.Error = StreamError::UnreadableCompression;
    return;
  }
  // Windows and ntfs-3g write no other unit: another size in the header is
  // damage to that field. Units of another size would cut the runs where no
  // unit ends (read as one unit of 32 clusters, two units decode to the first
  // one and zeros), so the stream is read in units of 16 and named as damaged.
  stream.CompressionUnitClusters = kCompressionUnitClusters;
  stream.CompressionUnitDamaged = info.CompressionUnit != kCompressionUnitShift;
}

// Takes the unnamed $DATA pieces of one record into `extents`; the piece at VCN 0
// also gives the sizes and the stream's kind.
void TakeDataPieces(std::span<const uint8_t> record, const NtfsGeometry& geometry, std::vector<Extent>& extents,
                    DataStream& stream, uint64_t& allocatedSize, bool& foundStart) {
  for (const Attribute& attribute : DataAttributeExtents(record)) {
    if (!attribute.NonResident) {
      if (foundStart) continue;
      const auto value = ResidentValue(attribute);
      if (!value) continue;
      foundStart = true;
      stream.Resident = true;
      stream.ResidentBytes.assign(value->begin(), value->end());
      stream.RealSize = stream.InitializedSize = value->size();
      continue;
    }
    const auto info = ReadNonResident(attribute);
    if (!info) continue;
    if (info->LowestVcn == 0) {
      if (foundStart) continue;
      foundStart = true;
      stream.RealSize = info->RealSize;
      stream.InitializedSize = std::min(info->InitializedSize, info->RealSize);
      allocatedSize = info->AllocatedSize;
      TakeStreamKind(attribute, *info, geometry, stream);
    }
    DecodedRunlist runs = DecodeRunlist(info->Runlist);
    // A stream emptied to no clusters keeps an empty runlist.
    if (runs.Error == RunlistError::Empty && info->AllocatedSize == 0) runs.Error = RunlistError::None;
    if (runs.Error != RunlistError::None) {
      if (stream.Error == StreamError::None) stream.Error = StreamError::BadRunlist;
      continue;
    }
    extents.push_back(Extent{info->LowestVcn, std::move(runs.Runs)});
  }
}

}  // namespace

DataStream CollectDataStream(EngineContext& ctx, const NtfsGeometry& geometry, std::span<const uint8_t> baseRecord,
                             uint32_t baseRecordNumber, MftRecordReader& records) {
  DataStream stream;
  std::vector<Extent> extents;
  uint64_t allocatedSize = 0;
  bool foundStart = false;
  TakeDataPieces(baseRecord, geometry, extents, stream, allocatedSize, foundStart);

  if (const auto list = ReadAttributeList(ctx, geometry, baseRecord)) {
    std::vector<AttributeListEntry> dataEntries;
    for (const AttributeListEntry& entry : *list) {
      if (entry.Type == kAttrData && !entry.Named) dataEntries.push_back(entry);
    }
    const std::vector<uint32_t> segments = SegmentRecords(baseRecordNumber, dataEntries);
    RecordBuffer segment{};
    for (std::size_t i = 1; i < segments.size(); ++i) {
      const RecordRead read = records.Read(ctx, segments[i], segment);
      if (!Usable(read)) continue;
      const auto header = ReadRecordHeader(segment);
      if (!header || header->BaseRecord != baseRecordNumber) continue;  // reused for another file
      if (read == RecordRead::Torn) stream.FromTornRecord = true;
      TakeDataPieces(segment, geometry, extents, stream, allocatedSize, foundStart);
    }
  }

  if (!foundStart) {
    if (stream.Error == StreamError::None) stream.Error = StreamError::NoData;
    return stream;
  }
  if (stream.Resident || stream.Error != StreamError::None) return stream;

  std::stable_sort(extents.begin(), extents.end(),
                   [](const Extent& a, const Extent& b) { return a.LowestVcn < b.LowestVcn; });
  uint64_t nextVcn = 0;
  for (Extent& extent : extents) {
    if (extent.LowestVcn < nextVcn) continue;  // the same piece listed twice
    if (extent.LowestVcn > nextVcn) break;     // a piece is missing: the rest cannot be placed
    for (const DataRun& run : extent.Runs) {
      stream.Runs.push_back(run);
      nextVcn += run.Length;
    }
  }
  const uint64_t clusterBytes = geometry.ClusterBytes();
  const uint64_t needed = clusterBytes == 0 ? 0 : (stream.InitializedSize + clusterBytes - 1) / clusterBytes;
  if (nextVcn < needed) stream.Error = StreamError::MissingExtent;
  stream.RunsMatchAllocation = clusterBytes != 0 && nextVcn <= allocatedSize / clusterBytes &&
                               nextVcn * clusterBytes == allocatedSize && stream.RealSize <= allocatedSize;
  return stream;
}

}  // namespace engine::ntfs
