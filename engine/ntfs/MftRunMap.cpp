#include "ntfs/MftRunMap.h"

#include <algorithm>

#include "SectorReader.h"
#include "ntfs/NtfsVolume.h"

namespace engine::ntfs {
namespace {

// Appends the runs as sector fragments, cut at `rangeEnd`; false when a run was cut
// (nothing after it can be placed).
bool AppendRuns(MftRunMap& map, const std::vector<DataRun>& runs, const NtfsGeometry& geometry, uint64_t rangeEnd) {
  const uint64_t perCluster = geometry.SectorsPerCluster;
  for (const DataRun& run : runs) {
    uint64_t start = 0;
    if (!run.Sparse) {
      if (run.FirstCluster >= (rangeEnd - geometry.VolumeStart) / perCluster) return false;
      start = geometry.VolumeStart + run.FirstCluster * perCluster;
    }
    const uint64_t room = rangeEnd - std::max(start, geometry.VolumeStart);
    const bool cut = run.Length > room / perCluster;
    map.Starts.push_back(start);
    map.Lengths.push_back(cut ? room : run.Length * perCluster);
    if (cut) return false;
  }
  return true;
}

// The unnamed $DATA piece of a record that starts at `vcn`, decoded.
struct DataPiece {
  std::vector<DataRun> Runs;
  uint64_t RealSize = 0;  // of the whole stream; given by the piece at VCN 0
};

std::optional<DataPiece> DataPieceAt(std::span<const uint8_t> record, uint64_t vcn) {
  for (const Attribute& attribute : DataAttributeExtents(record)) {
    const auto info = ReadNonResident(attribute);
    if (!info || info->LowestVcn != vcn) continue;
    DecodedRunlist runs = DecodeRunlist(info->Runlist);
    if (runs.Error != RunlistError::None) return std::nullopt;
    return DataPiece{std::move(runs.Runs), info->RealSize};
  }
  return std::nullopt;
}

// One past the last sector the volume can use: the end of the chosen range.
uint64_t RangeEnd(const EngineContext& ctx) {
  const SourceSelectionRecord& range = ctx.SourceSelection;
  if (range.SectorCount == 0) return UINT64_MAX;
  const uint64_t start = ctx.SourceDevice.SourceKind == kSourceLogicalDrive ? 0 : range.StartSector;
  return start + range.SectorCount;
}

// The copies of record 0 to map the MFT from, best first: whole ones before torn
// ones, the MFT's before $MFTMirr's; each with the first piece of its data.
struct RecordZero {
  RecordBuffer Record{};
  DataPiece Piece;
};
std::vector<RecordZero> ReadRecordZeroCopies(EngineContext& ctx, const VolumeParameters& volume) {
  std::vector<RecordZero> whole;
  std::vector<RecordZero> torn;
  for (const uint32_t sector : {volume.MftStart, volume.MftMirrorStart}) {
    if (sector == 0) continue;
    RecordZero copy;
    const RecordRead read = ReadRecordFoundAt(ctx, sector, copy.Record);
    if (!Usable(read)) continue;
    if (OwnRecordNumber(copy.Record).value_or(0) != 0) continue;  // another record: a damaged start
    auto piece = DataPieceAt(copy.Record, 0);
    if (!piece) continue;
    copy.Piece = std::move(*piece);
    (read == RecordRead::Ok ? whole : torn).push_back(std::move(copy));
  }
  for (RecordZero& copy : torn) whole.push_back(std::move(copy));
  return whole;
}

// True when the map leads to record 0 itself: a run sent beyond the volume or
// onto other data maps nothing that is the MFT.
bool MapFindsRecordZero(EngineContext& ctx, const MftRunMap& map) {
  RecordBuffer record{};
  uint64_t sector = 0;
  if (!Usable(ReadMappedRecord(ctx, map, 0, record, sector))) return false;
  return OwnRecordNumber(record).value_or(0) == 0 && DataPieceAt(record, 0).has_value();
}

// The fragments that record 0's own runs and its extension records give.
MftRunMap MapFromRecordZero(EngineContext& ctx, const VolumeParameters& volume, const RecordZero& zero,
                            uint64_t rangeEnd) {
  MftRunMap map;
  const uint32_t sectorsPerCluster = volume.SectorsPerCluster;
  const NtfsGeometry geometry{volume.ClusterBase, sectorsPerCluster};
  map.DataSize = zero.Piece.RealSize;
  map.SectorsPerRecord = static_cast<uint32_t>(zero.Record.size() / kSectorSize);
  if (!AppendRuns(map, zero.Piece.Runs, geometry, rangeEnd)) return map;

  // A fragmented MFT continues in extension records named by record 0's attribute list.
  const auto list = ReadAttributeList(ctx, geometry, zero.Record);
  if (!list) return map;
  std::vector<AttributeListEntry> pieces;
  for (const AttributeListEntry& entry : *list) {
    if (entry.Type == kAttrData && !entry.Named && entry.StartingVcn != 0 && entry.SegmentRecord != 0) {
      pieces.push_back(entry);
    }
  }
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const auto& a, const auto& b) { return a.StartingVcn < b.StartingVcn; });
  uint64_t nextVcn = map.TotalSectors() / sectorsPerCluster;
  for (const AttributeListEntry& piece : pieces) {
    if (piece.StartingVcn != nextVcn) break;  // a gap: later fragments cannot be placed
    // Through the fragments known so far: the segment may itself lie across two.
    RecordBuffer segment{};
    uint64_t sector = 0;
    if (!Usable(ReadMappedRecord(ctx, map, piece.SegmentRecord, segment, sector))) break;
    const auto runs = DataPieceAt(segment, piece.StartingVcn);
    if (!runs || !AppendRuns(map, runs->Runs, geometry, rangeEnd)) break;
    nextVcn = map.TotalSectors() / sectorsPerCluster;
  }
  return map;
}

}  // namespace

uint64_t MftRunMap::TotalSectors() const {
  uint64_t total = 0;
  for (uint64_t length : Lengths) total += length;
  return total;
}

uint64_t MftRunMap::RecordSectors() const {
  const uint64_t total = TotalSectors();
  if (DataSize == 0) return total;
  return std::min(total, DataSize / kSectorSize);
}

namespace {
// The sector at `offset` sectors into the MFT; 0 beyond the map or in a sparse run.
uint64_t SectorAtOffset(uint64_t offset, const std::vector<uint64_t>& lengths, const std::vector<uint64_t>& starts) {
  uint64_t passed = 0;
  const std::size_t runs = std::min(lengths.size(), starts.size());
  for (std::size_t i = 0; i < runs; ++i) {
    if (offset - passed < lengths[i]) return starts[i] == 0 ? 0 : starts[i] + (offset - passed);
    passed += lengths[i];
  }
  return 0;
}
}  // namespace

uint32_t MftRunMap::SectorsOfEachRecord() const {
  return std::clamp<uint32_t>(SectorsPerRecord, 1, kMostSectorsPerMftRecord);
}

uint64_t MftRunMap::RecordCount() const { return RecordSectors() / SectorsOfEachRecord(); }

uint64_t MftRecordToSector(const MftRunMap& map, uint64_t record) {
  const uint32_t sectors = map.SectorsOfEachRecord();
  if (record > UINT64_MAX / sectors) return 0;
  return SectorAtOffset(record * sectors, map.Lengths, map.Starts);
}

bool RecordPlace::SideBySide() const {
  for (uint32_t i = 1; i < Count && i < Sectors.size(); ++i) {
    if (Sectors[i] != Sectors[0] + i) return false;
  }
  return true;
}

std::optional<RecordPlace> PlaceOfRecord(const MftRunMap& map, uint64_t record) {
  const uint64_t first = MftRecordToSector(map, record);
  if (first == 0) return std::nullopt;
  RecordPlace place;
  place.Count = map.SectorsOfEachRecord();
  place.Sectors[0] = first;
  for (uint32_t i = 1; i < place.Count; ++i) {
    place.Sectors[i] = SectorAtOffset(record * place.Count + i, map.Lengths, map.Starts);
  }
  return place;
}

RecordRead ReadRecordAt(EngineContext& ctx, const RecordPlace& place, RecordBuffer& buffer) {
  buffer.Resize(place.Count);
  buffer.fill(0);
  if (place.SideBySide()) {
    ReadSectors(ctx, place.First(), place.Count, buffer);
  } else {
    const std::span<uint8_t> bytes(buffer);
    for (uint32_t i = 0; i < place.Count; ++i) {
      if (place.Sectors[i] == 0) continue;
      ReadSectors(ctx, place.Sectors[i], 1, bytes.subspan(size_t{i} * kSectorSize, kSectorSize));
    }
  }
  return CheckMftRecord(buffer);
}

RecordRead ReadMappedRecord(EngineContext& ctx, const MftRunMap& map, uint64_t record, RecordBuffer& buffer,
                            uint64_t& firstSector) {
  const std::optional<RecordPlace> place = PlaceOfRecord(map, record);
  firstSector = place ? place->First() : 0;
  if (!place) return RecordRead::NotFileRecord;
  return ReadRecordAt(ctx, *place, buffer);
}

MftRunMap BuildMftRunMap(EngineContext& ctx, const VolumeParameters& volume) {
  const uint64_t rangeEnd = RangeEnd(ctx);
  if (volume.SectorsPerCluster == 0 || volume.ClusterBase >= rangeEnd) return {};
  for (const RecordZero& zero : ReadRecordZeroCopies(ctx, volume)) {
    MftRunMap map = MapFromRecordZero(ctx, volume, zero, rangeEnd);
    if (map.RunCount() != 0 && MapFindsRecordZero(ctx, map)) return map;
  }
  return {};
}

}  // namespace engine::ntfs
