#pragma once
// MFT records of the volume in work read by their number, for a walk that asks
// for many, one at a time (a save's files, the extension records of their data
// streams): every read goes through the MFT's run map (ReadMappedRecord), made
// on the first read, so that a record whose sectors lie in different
// fragments is read from each. Records of neighbouring numbers mostly lie side
// by side: those are read a window at a time (SectorWindow.h).

#include <cstdint>
#include <optional>

#include "EngineContext.h"
#include "SectorWindow.h"
#include "ntfs/MftRunMap.h"
#include "ntfs/NtfsVolume.h"

namespace engine::ntfs {

class MftRecordReader {
 public:
  // Maps the MFT of ctx.ActiveVolume on the first read.
  MftRecordReader() = default;
  // Reads through a map made already.
  explicit MftRecordReader(MftRunMap map) : map_(std::move(map)) {}

  // Record `number`, fixed up; NotFileRecord when it lies beyond the map or in a
  // sparse stretch of it, or when the MFT could not be mapped.
  RecordRead Read(EngineContext& ctx, uint64_t number, RecordBuffer& buffer);
  // A record the Extensive Scan found by its signature at `sector`, where no
  // map places it (ReadRecordFoundAt), through the same window.
  RecordRead ReadFoundAt(EngineContext& ctx, uint64_t sector, RecordBuffer& buffer);
  // The first sector of record `number` through the map; 0 where it places none.
  uint64_t SectorOf(EngineContext& ctx, uint64_t number);

 private:
  RecordRead ReadPlaced(EngineContext& ctx, const RecordPlace& place, RecordBuffer& buffer);

  std::optional<MftRunMap> map_;
  SectorWindow window_;
};

}  // namespace engine::ntfs
