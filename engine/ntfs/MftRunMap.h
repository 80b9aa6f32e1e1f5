#pragma once
// Where the MFT lies: its own runlist, taken from record 0 and, when the MFT is
// fragmented beyond one record, from the extension records its attribute list
// names, turned into sector fragments. A record number maps to a sector by a walk
// over the fragments.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "EngineContext.h"
#include "ntfs/NtfsVolume.h"

namespace engine::ntfs {

struct MftRunMap {
  std::vector<uint64_t> Starts;   // first sector of each fragment; 0 for a sparse run
  std::vector<uint64_t> Lengths;  // sectors
  uint64_t DataSize = 0;          // bytes of $MFT's data, as record 0 gives it
  // The sectors of each record: the size record 0 gives itself (4,096 bytes on a
  // volume of 4 KiB sectors).
  uint32_t SectorsPerRecord = kSectorsPerMftRecord;
  std::size_t RunCount() const { return Starts.size(); }
  uint64_t TotalSectors() const;
  // The sectors that hold records: the fragments, no further than the data size.
  uint64_t RecordSectors() const;
  // The records those sectors hold.
  uint64_t RecordCount() const;
  // SectorsPerRecord, kept within what a record can fill.
  uint32_t SectorsOfEachRecord() const;
};

// The first sector of a record through the map's fragments; 0 when it lies
// beyond them or in a sparse fragment.
uint64_t MftRecordToSector(const MftRunMap& map, uint64_t record);

// Where a record's sectors lie. With clusters smaller than a record a fragment
// of the MFT may end inside it: the rest lies at the start of the next fragment
// (0 for a sector of a sparse one or past the last).
struct RecordPlace {
  std::array<uint64_t, kMostSectorsPerMftRecord> Sectors{};
  uint32_t Count = 0;
  uint64_t First() const { return Sectors[0]; }
  // Every sector right after the one before.
  bool SideBySide() const;
};
// The place of record `record` through the map; nothing beyond it or in a sparse fragment.
std::optional<RecordPlace> PlaceOfRecord(const MftRunMap& map, uint64_t record);
// Reads the record's sectors where they lie and fixes it up.
RecordRead ReadRecordAt(EngineContext& ctx, const RecordPlace& place, RecordBuffer& buffer);

// Reads record `record` through the map and fixes it up: the one road from a
// record's number to its bytes (MftRecordReader.h holds it for a save).
// `firstSector` gets the record's first sector (0 when it lies beyond the map).
RecordRead ReadMappedRecord(EngineContext& ctx, const MftRunMap& map, uint64_t record,
                            RecordBuffer& buffer, uint64_t& firstSector);
// Builds the map of the volume's MFT from record 0, read from the MFT or, when it
// is damaged there or its runs do not lead back to record 0 (a run sent beyond the
// volume), from its copy in $MFTMirr; a torn copy serves when no whole one does.
// Fragments end at the chosen range's end: a damaged run cannot send the walk
// beyond the volume. The map is empty when no copy of record 0 gives the MFT's runs.
MftRunMap BuildMftRunMap(EngineContext& ctx, const VolumeParameters& volume);

}  // namespace engine::ntfs
