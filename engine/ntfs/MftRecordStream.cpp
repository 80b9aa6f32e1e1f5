#include "ntfs/MftRecordStream.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "SectorReader.h"
#include "UsableProcessors.h"
#include "ownership/NtfsClaimLog.h"

namespace engine::ntfs {

std::vector<MftRecordStream::Piece> MftRecordStream::PlanPieces(const MftRunMap& map) {
  std::vector<Piece> pieces;
  // No further than the records the MFT's data holds.
  const uint64_t records = map.RecordCount();
  const uint64_t perRecord = map.SectorsOfEachRecord();
  uint64_t passed = 0;  // sectors of the fragments before
  for (std::size_t i = 0; i < std::min(map.Starts.size(), map.Lengths.size()); ++i) {
    const uint64_t start = map.Starts[i];
    const uint64_t length = map.Lengths[i];
    // The records lying whole in this fragment; a sparse one holds none.
    uint64_t record = (passed + perRecord - 1) / perRecord;
    const uint64_t end = std::min(records, (passed + length) / perRecord);
    if (start != 0) {
      for (; record < end; record += kRecordsPerPiece) {
        const uint64_t count = std::min(kRecordsPerPiece, end - record);
        pieces.push_back(Piece{record, count, start + (record * perRecord - passed)});
      }
    }
    passed += length;
    if (passed / perRecord >= records) break;
  }
  return pieces;
}

bool MftRecordStream::ReadAheadGains() { return UsableProcessors() > 1; }

void MftRecordStream::NoteClaims(NtfsClaimLog& log, std::span<const uint8_t> record, uint64_t sector,
                                 uint64_t number) {
  const auto header = ReadRecordHeader(record);
  if (!header || OwnRecordNumber(record, *header).value_or(static_cast<uint32_t>(number)) != number) return;
  // A walk by record number reads a volume through its own MFT: what is in use is live.
  log.Note(record, *header, sector, static_cast<uint32_t>(number), LiveRecords::Together);
}

void MftRecordStream::PrepareRecords(LoadedPiece& piece, const Piece& plan) const {
  const std::size_t recordBytes = RecordBytes();
  const std::size_t records = piece.Size / recordBytes;
  piece.Verdicts.resize(records);
  piece.Glances.assign(glance_ ? records : 0, 0);
  if (claims_ && !piece.Claims) piece.Claims = std::make_unique<NtfsClaimLog>();
  // A piece passed over before the walk took it comes back holding its claims.
  if (piece.Claims && !piece.Claims->Empty()) piece.Claims->Clear();
  for (std::size_t i = 0; i < records; ++i) {
    const std::span<uint8_t> record = piece.Bytes().subspan(i * recordBytes, recordBytes);
    piece.Verdicts[i] = CheckMftRecord(record);
    if (claims_ && piece.Verdicts[i] == RecordRead::Damaged) piece.Claims->NoteUnread();
    if (!Usable(piece.Verdicts[i])) continue;
    if (glance_) piece.Glances[i] = glance_(record, plan.FirstRecord + i);
    if (claims_) NoteClaims(*piece.Claims, record, plan.FirstSector + i * map_.SectorsOfEachRecord(), plan.FirstRecord + i);
  }
}

MftRecordStream::MftRecordStream(EngineContext& ctx, const MftRunMap& map, bool readAhead, Glance glance,
                                 NtfsClaimLog* claims)
    : ctx_(ctx), map_(map), glance_(glance), claims_(claims), pieces_(PlanPieces(map)) {
  if (!readAhead || pieces_.size() < 2) return;
  // The walk's own thread has work enough: a reader a processor beside it.
  const std::size_t processors = std::thread::hardware_concurrency();
  const std::size_t readers = std::min({kReaders, pieces_.size() - 1, processors > 2 ? processors - 1 : 1});
  std::vector<std::unique_ptr<SectorSource>> sources;
  while (sources.size() < readers) {
    std::unique_ptr<SectorSource> another = OpenChosenSourceAgain(ctx);
    if (!another) break;
    sources.push_back(std::move(another));
  }
  if (sources.empty()) return;
  std::vector<MftReadAhead::Piece> reads;
  reads.reserve(pieces_.size());
  for (const Piece& piece : pieces_) {
    reads.push_back({piece.FirstSector, static_cast<uint32_t>(piece.Records * map_.SectorsOfEachRecord())});
  }
  try {
    // The pieces are planned once: the readers read them without a lock.
    readAhead_ = std::make_unique<MftReadAhead>(std::move(sources), std::move(reads),
                                                [this](std::size_t index, LoadedPiece& piece) {
                                                  PrepareRecords(piece, pieces_[index]);
                                                });
  } catch (const std::system_error&) {
    // No threads to be had: the pieces are read as they are needed.
  }
}

bool MftRecordStream::Load(std::size_t index) {
  if (loaded_ == index) return piece_.Whole;
  const Piece& piece = pieces_[index];
  loaded_ = index;
  if (readAhead_) {
    if (!readAhead_->Take(index, piece_)) return false;
  } else {
    const std::span<uint8_t> bytes = piece_.Resize(static_cast<std::size_t>(piece.Records * RecordBytes()));
    piece_.Whole = TryReadSectorsOnce(ctx_, piece.FirstSector,
                                      static_cast<uint32_t>(piece.Records * map_.SectorsOfEachRecord()), bytes);
    if (!piece_.Whole) return false;
    PrepareRecords(piece_, piece);
  }
  if (claims_) claims_->Append(*piece_.Claims);
  return true;
}

RecordRead MftRecordStream::ReadAlone(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector) {
  const uint64_t unreadableBefore = ctx_.ReadStats.UnreadableSectors.load();
  const RecordRead read = ReadMappedRecord(ctx_, map_, record, alone_, sector);
  bytes = alone_;
  if (glance_ && Usable(read)) glanced_ = glance_(alone_, record);
  if (claims_) {
    // A record whose sectors could not be read (zeros now) may have claimed anything.
    if (read == RecordRead::Damaged || ctx_.ReadStats.UnreadableSectors.load() != unreadableBefore) {
      claims_->NoteUnread();
    } else if (Usable(read)) {
      NoteClaims(*claims_, alone_, sector, record);
    }
  }
  return read;
}

RecordRead MftRecordStream::Read(uint64_t record, std::span<const uint8_t>& bytes, uint64_t& sector) {
  glanced_.reset();
  while (next_ < pieces_.size() && pieces_[next_].FirstRecord + pieces_[next_].Records <= record) ++next_;
  if (next_ == pieces_.size() || record < pieces_[next_].FirstRecord) {
    // A sparse stretch, a record cut in two by the end of its fragment, or one past the data.
    sector = MftRecordToSector(map_, record);
    if (sector == 0) return RecordRead::NotFileRecord;
    return ReadAlone(record, bytes, sector);
  }
  if (!Load(next_)) return ReadAlone(record, bytes, sector);
  const Piece& piece = pieces_[next_];
  const auto index = static_cast<std::size_t>(record - piece.FirstRecord);
  sector = piece.FirstSector + index * map_.SectorsOfEachRecord();
  bytes = std::span<const uint8_t>(piece_.Bytes()).subspan(index * RecordBytes(), RecordBytes());
  const RecordRead read = piece_.Verdicts[index];
  if (glance_ && Usable(read)) glanced_ = piece_.Glances[index];
  return read;
}

}  // namespace engine::ntfs
