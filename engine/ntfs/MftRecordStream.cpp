#include "ntfs/MftRecordStream.h"

#include <algorithm>
#include <system_error>

#include "SectorReader.h"

namespace engine::ntfs {

std::vector<MftRecordStream::Piece> MftRecordStream::PlanPieces(const MftRunMap& map) {
  std::vector<Piece> pieces;
  // No further than the records the MFT's data holds.
  const uint64_t records = map.RecordSectors() / kSectorsPerMftRecord;
  uint64_t passed = 0;  // sectors of the fragments before
  for (std::size_t i = 0; i < std::min(map.Starts.size(), map.Lengths.size()); ++i) {
    const uint64_t start = map.Starts[i];
    const uint64_t length = map.Lengths[i];
    // The records lying whole in this fragment; a sparse one holds none.
    uint64_t record = (passed + kSectorsPerMftRecord - 1) / kSectorsPerMftRecord;
    const uint64_t end = std::min(records, (passed + length) / kSectorsPerMftRecord);
    if (start != 0) {
      for (; record < end; record += kRecordsPerPiece) {
        const uint64_t count = std::min(kRecordsPerPiece, end - record);
        pieces.push_back(Piece{record, count, start + (record * kSectorsPerMftRecord - passed)});
      }
    }
    passed += length;
    if (passed / kSectorsPerMftRecord >= records) break;
  }
  return pieces;
}

MftRecordStream::MftRecordStream(EngineContext& ctx, const MftRunMap& map, bool readAhead)
    : ctx_(ctx), map_(map), pieces_(PlanPieces(map)) {
  if (!readAhead || pieces_.size() < 2) return;
  std::unique_ptr<SectorSource> another = OpenChosenSourceAgain(ctx);
  if (!another) return;
  std::vector<MftReadAhead::Piece> reads;
  reads.reserve(pieces_.size());
  for (const Piece& piece : pieces_) {
    reads.push_back({piece.FirstSector, static_cast<uint32_t>(piece.Records * kSectorsPerMftRecord)});
  }
  try {
    readAhead_ = std::make_unique<MftReadAhead>(std::move(another), std::move(reads));
  } catch (const std::system_error&) {
    // No thread to be had: the pieces are read as they are needed.
  }
}

bool MftRecordStream::Load(std::size_t index) {
  if (loaded_ == index) return loadedWhole_;
  const Piece& piece = pieces_[index];
  loaded_ = index;
  if (readAhead_) {
    loadedWhole_ = readAhead_->Take(index, piece_);
  } else {
    piece_.resize(static_cast<std::size_t>(piece.Records * kMftRecordSize));
    loadedWhole_ = TryReadSectorsOnce(ctx_, piece.FirstSector,
                                      static_cast<uint32_t>(piece.Records * kSectorsPerMftRecord), piece_);
  }
  return loadedWhole_;
}

RecordRead MftRecordStream::ReadAlone(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector) {
  const RecordRead read = ReadMappedRecord(ctx_, map_, record, alone_, sector);
  bytes = alone_;
  return read;
}

RecordRead MftRecordStream::Read(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector) {
  while (next_ < pieces_.size() && pieces_[next_].FirstRecord + pieces_[next_].Records <= record) ++next_;
  if (next_ == pieces_.size() || record < pieces_[next_].FirstRecord) {
    // A sparse stretch, a record cut in two by the end of its fragment, or one past the data.
    sector = MftRecordToSector(map_, record);
    if (sector == 0) return RecordRead::NotFileRecord;
    return ReadAlone(record, bytes, sector);
  }
  if (!Load(next_)) return ReadAlone(record, bytes, sector);
  const Piece& piece = pieces_[next_];
  const uint64_t index = record - piece.FirstRecord;
  sector = piece.FirstSector + index * kSectorsPerMftRecord;
  const std::span<uint8_t> held =
      std::span<uint8_t>(piece_).subspan(static_cast<std::size_t>(index * kMftRecordSize), kMftRecordSize);
  bytes = held;
  return CheckMftRecord(held);
}

}  // namespace engine::ntfs
