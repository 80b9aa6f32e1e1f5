#include "ntfs/MftRecordReader.h"

#include "ntfs/NtfsStreamCopy.h"

namespace engine::ntfs {

RecordRead MftRecordReader::ReadPlaced(EngineContext& ctx, const RecordPlace& place, RecordBuffer& buffer) {
  if (place.SideBySide() &&
      window_.Read(ctx, place.First, kSectorsPerMftRecord, NtfsVolumeLastSector(ctx), buffer)) {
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
  return ReadPlaced(ctx, RecordPlace{sector, sector + 1}, buffer);
}

}  // namespace engine::ntfs
