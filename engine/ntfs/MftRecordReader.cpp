#include "ntfs/MftRecordReader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "SectorReader.h"
#include "ntfs/MftRecordStream.h"
#include "ntfs/NtfsStreamCopy.h"

namespace engine::ntfs {

RecordRead MftRecordReader::ReadPlaced(EngineContext& ctx, const RecordPlace& place, RecordBuffer& buffer) {
  buffer.Resize(place.Count);
  if (place.SideBySide() && window_.Read(ctx, place.First(), place.Count, NtfsVolumeLastSector(ctx), buffer)) {
    return CheckMftRecord(buffer);
  }
  return ReadRecordAt(ctx, place, buffer);
}

namespace {

// Records read ahead at a time: the first batch of a walk 256 KiB of 1,024-byte
// records, each next one twice as many, up to 4 MiB. A larger batch finds more
// records side by side on the disk (fewer reads), but its memory is touched
// for the first time: a small save does not pay for pages it would barely use.
constexpr std::size_t kFirstBatchRecords = 256;
constexpr std::size_t kMostBatchRecords = 4096;
// A run read in one call holds at most as many records as the listing's pieces.
constexpr uint64_t kMostRunRecords = MftRecordStream::kRecordsPerPiece;
// It reads over records no one asked for only where they are this few: a
// longer stretch costs more to read than a call of its own.
constexpr uint32_t kMostSkippedRecords = 16;

}  // namespace

void MftRecordReader::Expect(std::vector<uint32_t> numbers) {
  expected_ = std::move(numbers);
  positions_.clear();
  positions_.reserve(expected_.size());
  for (std::size_t i = 0; i < expected_.size(); ++i) positions_.emplace_back(expected_[i], static_cast<uint32_t>(i));
  std::sort(positions_.begin(), positions_.end());
  aheadEnd_ = 0;
  batch_.clear();
  batchLimit_ = kFirstBatchRecords;
}

void MftRecordReader::ReadAhead(EngineContext& ctx, std::size_t position) {
  const std::size_t end = std::min(expected_.size(), position + batchLimit_);
  batchLimit_ = std::min(kMostBatchRecords, batchLimit_ * 2);
  batch_.assign(expected_.begin() + static_cast<std::ptrdiff_t>(position),
                expected_.begin() + static_cast<std::ptrdiff_t>(end));
  aheadEnd_ = end;
  std::sort(batch_.begin(), batch_.end());
  batch_.erase(std::unique(batch_.begin(), batch_.end()), batch_.end());
  // Room for the largest batch from the first on: a batch that grows into it
  // touches only its own pages, and none is copied to a larger buffer.
  batchRecords_.reserve(kMostBatchRecords * kMftRecordSize);
  batchRecords_.resize(batch_.size() * kMftRecordSize);
  batchIntact_.assign(batch_.size(), 0);
  const uint64_t lastSector = NtfsVolumeLastSector(ctx);
  for (std::size_t first = 0; first < batch_.size();) {
    const std::optional<RecordPlace> start = PlaceOfRecord(*map_, batch_[first]);
    if (!start || !start->SideBySide() || start->Count != kMftRecordSize / kSectorSize) {
      ++first;  // read by itself when asked for
      continue;
    }
    // The run: the records after it within a piece that lie right after it on the disk.
    std::size_t last = first;
    while (last + 1 < batch_.size() && batch_[last + 1] - batch_[first] < kMostRunRecords &&
           batch_[last + 1] - batch_[last] <= kMostSkippedRecords + 1) {
      const std::optional<RecordPlace> next = PlaceOfRecord(*map_, batch_[last + 1]);
      if (!next || next->First() != start->First() + uint64_t{batch_[last + 1] - batch_[first]} * start->Count) break;
      ++last;
    }
    const uint64_t records = uint64_t{batch_[last] - batch_[first]} + 1;
    const auto sectors = static_cast<uint32_t>(records * start->Count);
    run_.resize(size_t{sectors} * kSectorSize);
    // A run that does not read whole is left to the reads of its records one by
    // one, which zero-fill and count only the sectors that fail.
    if (start->First() + sectors - 1 <= lastSector && TryReadSectorsOnce(ctx, start->First(), sectors, run_)) {
      for (std::size_t i = first; i <= last; ++i) {
        const std::span<uint8_t> record(batchRecords_.data() + i * kMftRecordSize, kMftRecordSize);
        std::memcpy(record.data(), run_.data() + uint64_t{batch_[i] - batch_[first]} * kMftRecordSize, kMftRecordSize);
        batchIntact_[i] = CheckMftRecord(record) == RecordRead::Ok ? 1 : 0;
      }
    }
    first = last + 1;
  }
}

const uint8_t* MftRecordReader::ReadAheadRecord(uint32_t number) const {
  const auto found = std::lower_bound(batch_.begin(), batch_.end(), number);
  if (found == batch_.end() || *found != number) return nullptr;
  const auto index = static_cast<std::size_t>(found - batch_.begin());
  return batchIntact_[index] != 0 ? batchRecords_.data() + index * kMftRecordSize : nullptr;
}

RecordRead MftRecordReader::Read(EngineContext& ctx, uint64_t number, RecordBuffer& buffer) {
  if (!map_) map_ = BuildMftRunMap(ctx, ctx.ActiveVolume);
  if (!positions_.empty() && number <= UINT32_MAX) {
    const auto key = static_cast<uint32_t>(number);
    const uint8_t* kept = ReadAheadRecord(key);
    if (kept == nullptr) {
      // Asked for past the batch read ahead: the next batch starts at it.
      const auto found = std::lower_bound(positions_.begin(), positions_.end(), std::pair<uint32_t, uint32_t>{key, 0});
      if (found != positions_.end() && found->first == key && found->second >= aheadEnd_) {
        ReadAhead(ctx, found->second);
        kept = ReadAheadRecord(key);
      }
    }
    if (kept != nullptr) {
      buffer.Resize(kMftRecordSize / kSectorSize);
      std::memcpy(buffer.data(), kept, kMftRecordSize);
      return RecordRead::Ok;
    }
  }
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
