#include "ntfs/MftRecordStream.h"

#include <algorithm>

#include "SectorReader.h"

namespace engine::ntfs {

MftRecordStream::MftRecordStream(EngineContext& ctx, const MftRunMap& map) : ctx_(ctx), map_(map) {}

RecordRead MftRecordStream::ReadAlone(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector) {
  const RecordRead read = ReadMappedRecord(ctx_, map_, record, alone_, sector);
  bytes = alone_;
  return read;
}

RecordRead MftRecordStream::Read(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector) {
  if (pieceCount_ == 0 || record < pieceFirst_ || record - pieceFirst_ >= pieceCount_) {
    pieceCount_ = 0;
    if (record < failedUntil_) return ReadAlone(record, bytes, sector);
    const uint64_t contiguous = RecordsLeftInFragment(map_, record);
    sector = MftRecordToSector(map_, record);
    if (contiguous == 0) {
      // A sparse stretch, or a record cut in two by the end of its fragment.
      if (sector == 0) return RecordRead::NotFileRecord;
      return ReadAlone(record, bytes, sector);
    }
    // No further than the records the MFT's data holds.
    const uint64_t records = map_.RecordSectors() / kSectorsPerMftRecord;
    const uint64_t count = std::min({contiguous, kRecordsPerPiece, records - std::min(records, record)});
    if (count == 0) return ReadAlone(record, bytes, sector);
    piece_.resize(static_cast<std::size_t>(count * kMftRecordSize));
    if (!TryReadSectorsOnce(ctx_, sector, static_cast<uint32_t>(count * kSectorsPerMftRecord), piece_)) {
      failedUntil_ = record + count;
      return ReadAlone(record, bytes, sector);
    }
    pieceFirst_ = record;
    pieceCount_ = count;
    pieceSector_ = sector;
  }
  const uint64_t index = record - pieceFirst_;
  sector = pieceSector_ + index * kSectorsPerMftRecord;
  const std::span<uint8_t> held =
      std::span<uint8_t>(piece_).subspan(static_cast<std::size_t>(index * kMftRecordSize), kMftRecordSize);
  bytes = held;
  return CheckMftRecord(held);
}

}  // namespace engine::ntfs
