#include "ntfs/MftRecordReader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "SectorReader.h"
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

// Records read ahead at a time: KeptMftRecords' most, 64 MiB of 1,024-byte records.
constexpr std::size_t kBatchRecords = KeptMftRecords::kMostRecords;
// A run read in one call holds at most this many records (1 MiB), as the
// listing's pieces do; it reads over the records no one asked for between the
// first and the last that were.
constexpr uint64_t kMostRunRecords = 1024;

}  // namespace

void MftRecordReader::Expect(std::vector<uint32_t> numbers) {
  expected_ = std::move(numbers);
  positions_.clear();
  positions_.reserve(expected_.size());
  for (std::size_t i = 0; i < expected_.size(); ++i) positions_.emplace_back(expected_[i], static_cast<uint32_t>(i));
  std::sort(positions_.begin(), positions_.end());
  aheadEnd_ = 0;
  ahead_.Clear();
}

void MftRecordReader::ReadAhead(EngineContext& ctx, std::size_t position) {
  ahead_.Clear();
  const std::size_t end = std::min(expected_.size(), position + kBatchRecords);
  std::vector<uint32_t> batch(expected_.begin() + static_cast<std::ptrdiff_t>(position),
                              expected_.begin() + static_cast<std::ptrdiff_t>(end));
  aheadEnd_ = end;
  std::sort(batch.begin(), batch.end());
  batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
  const uint64_t lastSector = NtfsVolumeLastSector(ctx);
  RecordBuffer record;
  for (std::size_t first = 0; first < batch.size();) {
    const std::optional<RecordPlace> start = PlaceOfRecord(*map_, batch[first]);
    if (!start || !start->SideBySide() || start->Count != kMftRecordSize / kSectorSize) {
      ++first;  // read by itself when asked for
      continue;
    }
    // The run: the records after it within a piece that lie right after it on the disk.
    std::size_t last = first;
    while (last + 1 < batch.size() && batch[last + 1] - batch[first] < kMostRunRecords) {
      const std::optional<RecordPlace> next = PlaceOfRecord(*map_, batch[last + 1]);
      if (!next || next->First() != start->First() + uint64_t{batch[last + 1] - batch[first]} * start->Count) break;
      ++last;
    }
    const uint64_t records = uint64_t{batch[last] - batch[first]} + 1;
    const auto sectors = static_cast<uint32_t>(records * start->Count);
    run_.resize(size_t{sectors} * kSectorSize);
    // A run that does not read whole is left to the reads of its records one by
    // one, which zero-fill and count only the sectors that fail.
    if (start->First() + sectors - 1 <= lastSector && TryReadSectorsOnce(ctx, start->First(), sectors, run_)) {
      for (std::size_t i = first; i <= last; ++i) {
        record.Resize(start->Count);
        std::memcpy(record.data(), run_.data() + uint64_t{batch[i] - batch[first]} * kMftRecordSize, kMftRecordSize);
        if (CheckMftRecord(record) == RecordRead::Ok) ahead_.Keep(batch[i], record);
      }
    }
    first = last + 1;
  }
}

RecordRead MftRecordReader::Read(EngineContext& ctx, uint64_t number, RecordBuffer& buffer) {
  if (!map_) map_ = BuildMftRunMap(ctx, ctx.ActiveVolume);
  if (!positions_.empty() && number <= UINT32_MAX) {
    const auto key = static_cast<uint32_t>(number);
    std::span<const uint8_t> kept = ahead_.Find(key);
    if (kept.empty()) {
      // Asked for past the batch read ahead: the next batch starts at it.
      const auto found = std::lower_bound(positions_.begin(), positions_.end(), std::pair<uint32_t, uint32_t>{key, 0});
      if (found != positions_.end() && found->first == key && found->second >= aheadEnd_) {
        ReadAhead(ctx, found->second);
        kept = ahead_.Find(key);
      }
    }
    if (!kept.empty()) {
      buffer.Resize(static_cast<uint32_t>(kept.size() / kSectorSize));
      std::memcpy(buffer.data(), kept.data(), kept.size());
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
