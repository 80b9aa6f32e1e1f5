#include "ntfs/MftRecordReader.h"

#include <array>

#include "ntfs/NtfsStreamCopy.h"

namespace engine::ntfs {

RecordRead MftRecordReader::ReadPlaced(EngineContext& ctx, const RecordPlace& place, RecordBuffer& buffer) {
  buffer.Resize(place.Count);
  if (place.SideBySide() && window_.Read(ctx, place.First(), place.Count, NtfsVolumeLastSector(ctx), buffer)) {
    return CheckMftRecord(buffer);
  }
  return ReadRecordAt(ctx, place, buffer);
}

RecordRead MftRecordReader::Read(EngineContext& ctx, uint64_t number, RecordBuffer& buffer) {
  if (!map_) map_ = BuildMftRunMap(ctx, ctx.ActiveVolume);
  const std::optional<RecordPlace> place = PlaceOfRecord(*map_, number);
  if (!place) return RecordRead::NotFileRecord;
  return ReadPlaced(ctx, *place, buffer);
}

uint64_t MftRecordReader::SectorOf(EngineContext& ctx, uint64_t number) {
  if (!map_) map_ = BuildMftRunMap(ctx, ctx.ActiveVolume);
  return MftRecordToSector(*map_, number);
}

RecordRead MftRecordReader::ReadFoundAt(EngineContext& ctx, uint64_t sector, RecordBuffer& buffer) {
  // Its first sector tells how many it fills.
  std::array<uint8_t, kSectorSize> first{};
  if (!window_.Read(ctx, sector, 1, NtfsVolumeLastSector(ctx), first)) return ReadRecordFoundAt(ctx, sector, buffer);
  RecordPlace place;
  place.Count = RecordSectorsOf(first);
  for (uint32_t i = 0; i < place.Count; ++i) place.Sectors[i] = sector + i;
  return ReadPlaced(ctx, place, buffer);
}

}  // namespace engine::ntfs
