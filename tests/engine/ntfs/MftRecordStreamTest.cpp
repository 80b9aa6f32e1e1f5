// The MFT walk's reader over a real volume: records read and fixed up ahead on
// threads of their own, and the glances taken there, are those read one piece at
// a time as they are needed, also where a sector of the MFT cannot be read (that
// record alone is lost, and the sector is counted once). The clusters the records
// claim, noted piece by piece where the pieces are read and joined in order, are
// those noted record by record.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <vector>

#include "Fixtures.h"
#include "NtfsImageHarness.h"
#include "ntfs/MftRecordStream.h"
#include "ntfs/MftRunMap.h"
#include "ntfs/NtfsVolume.h"
#include "ownership/NtfsClaimLog.h"

namespace {

struct StreamedRecord {
  engine::ntfs::RecordRead Read;
  uint64_t Sector = 0;
  std::vector<uint8_t> Bytes;
  std::optional<uint64_t> Glance;
  bool operator==(const StreamedRecord&) const = default;
};

// A glance that sees every byte of the record and its number.
uint64_t Checksum(std::span<const uint8_t> record, uint64_t recordNumber) {
  uint64_t sum = recordNumber;
  for (uint8_t byte : record) sum = sum * 31 + byte;
  return sum;
}

uint64_t RecordsOf(const engine::ntfs::MftRunMap& map) {
  return map.RecordSectors() / engine::ntfs::kSectorsPerMftRecord;
}

std::vector<StreamedRecord> StreamAll(engine::EngineContext& ctx, const engine::ntfs::MftRunMap& map, bool readAhead,
                                      engine::NtfsClaimLog* claims = nullptr) {
  engine::ntfs::MftRecordStream stream(ctx, map, readAhead, Checksum, claims);
  std::vector<StreamedRecord> records;
  for (uint64_t j = 0; j < RecordsOf(map); ++j) {
    StreamedRecord record;
    std::span<const uint8_t> bytes;
    record.Read = stream.Read(j, bytes, record.Sector);
    if (engine::ntfs::Usable(record.Read)) record.Bytes.assign(bytes.begin(), bytes.end());
    record.Glance = stream.Glanced();
    // Every usable record is glanced at, where it is read: the glance saw its bytes as given.
    EXPECT_EQ(record.Glance.has_value(), engine::ntfs::Usable(record.Read)) << j;
    if (record.Glance) EXPECT_EQ(*record.Glance, Checksum(bytes, j)) << j;
    records.push_back(std::move(record));
  }
  return records;
}

// Reads every record both ways over the image, with reads of `badSectors` failing.
void ExpectReadAheadAsReadWhenNeeded(const std::string& image, const std::set<uint64_t>& badSectors) {
  ntfstest::ScannedImage scan(image, badSectors);
  ASSERT_TRUE(scan.Detected());
  engine::EngineContext& ctx = scan.Context();
  const engine::ntfs::MftRunMap map = engine::ntfs::BuildMftRunMap(ctx, ctx.ActiveVolume);
  // Several pieces of the MFT, so that some are read ahead.
  ASSERT_GT(map.RecordSectors() / engine::ntfs::kSectorsPerMftRecord,
            2 * engine::ntfs::MftRecordStream::kRecordsPerPiece);

  const uint64_t before = ctx.ReadStats.UnreadableSectors.load();
  const std::vector<StreamedRecord> whenNeeded = StreamAll(ctx, map, false);
  const uint64_t lostWhenNeeded = ctx.ReadStats.UnreadableSectors.load() - before;
  const std::vector<StreamedRecord> readAhead = StreamAll(ctx, map, true);
  const uint64_t lostReadAhead = ctx.ReadStats.UnreadableSectors.load() - before - lostWhenNeeded;
  EXPECT_EQ(lostWhenNeeded, badSectors.size());
  EXPECT_EQ(lostReadAhead, lostWhenNeeded);
  EXPECT_TRUE(readAhead == whenNeeded);
}

// The claims of every record read alone through the map, noted in one log as they come.
engine::NtfsClaimLog ClaimsNotedOneByOne(engine::EngineContext& ctx, const engine::ntfs::MftRunMap& map) {
  engine::NtfsClaimLog log;
  engine::ntfs::RecordBuffer record{};
  for (uint64_t j = 0; j < RecordsOf(map); ++j) {
    uint64_t sector = 0;
    const engine::ntfs::RecordRead read = engine::ntfs::ReadMappedRecord(ctx, map, j, record, sector);
    if (read == engine::ntfs::RecordRead::Damaged) log.NoteUnread();
    if (!engine::ntfs::Usable(read)) continue;
    const auto header = engine::ntfs::ReadRecordHeader(record);
    if (!header || engine::ntfs::OwnRecordNumber(record, *header).value_or(static_cast<uint32_t>(j)) != j) continue;
    log.Note(record, *header, sector, static_cast<uint32_t>(j), engine::LiveRecords::Together);
  }
  return log;
}

std::vector<uint64_t> Fields(const engine::NtfsClaimLog& log) {
  std::vector<uint64_t> fields{log.Unread(), log.Records().size(), log.Runs().size(), log.LiveRuns().size()};
  for (const engine::LoggedRecord& r : log.Records()) {
    fields.insert(fields.end(), {r.Sector, r.LogSequence, r.LatestTime, r.DataSize, r.DataFirstCluster, r.Number,
                                 r.BaseRecord, r.FirstRun, r.RunCount, r.Sequence, r.BaseSequence, r.InUse,
                                 r.HoldsDataStart, r.SectorsPerCluster, r.SectorsPerRecord});
  }
  for (const auto& run : log.Runs()) fields.insert(fields.end(), {run.First, run.Count});
  for (const auto& run : log.LiveRuns()) fields.insert(fields.end(), {run.First, run.Count});
  return fields;
}

TEST(MftRecordStream, ClaimsNotedWherePiecesAreReadAreThoseNotedRecordByRecord) {
  ntfstest::ScannedImage scan(fixtures::LoadFixture("ntfs-variant-512").ImagePath);
  ASSERT_TRUE(scan.Detected());
  engine::EngineContext& ctx = scan.Context();
  const engine::ntfs::MftRunMap map = engine::ntfs::BuildMftRunMap(ctx, ctx.ActiveVolume);
  ASSERT_GT(RecordsOf(map), 2 * engine::ntfs::MftRecordStream::kRecordsPerPiece);
  const std::vector<uint64_t> oneByOne = Fields(ClaimsNotedOneByOne(ctx, map));
  // Live runs that join across the seams of pieces, and deleted records' own.
  ASSERT_GT(oneByOne[3], 1u);
  ASSERT_GT(oneByOne[1], 1u);
  for (const bool readAhead : {false, true}) {
    SCOPED_TRACE(readAhead);
    engine::NtfsClaimLog streamed;
    StreamAll(ctx, map, readAhead, &streamed);
    EXPECT_EQ(Fields(streamed), oneByOne);
  }
}

TEST(MftRecordStream, RecordsReadAheadAreTheRecordsReadWhenNeeded) {
  const std::string image = fixtures::LoadFixture("ntfs-variant-512").ImagePath;
  ExpectReadAheadAsReadWhenNeeded(image, {});
  // A sector in the MFT's second piece: the piece read ahead fails, and its
  // records are read alone.
  ntfstest::ScannedImage pristine(image);
  const engine::ntfs::MftRunMap map = engine::ntfs::BuildMftRunMap(pristine.Context(), pristine.Context().ActiveVolume);
  ExpectReadAheadAsReadWhenNeeded(
      image, {engine::ntfs::MftRecordToSector(map, engine::ntfs::MftRecordStream::kRecordsPerPiece + 7) + 1});
}

}  // namespace
