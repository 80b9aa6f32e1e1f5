// The MFT walk's reader over a real volume: records read and fixed up ahead on
// threads of their own, and the glances taken there, are those read one piece at
// a time as they are needed, also where a sector of the MFT cannot be read (that
// record alone is lost, and the sector is counted once).

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <vector>

#include "Fixtures.h"
#include "NtfsImageHarness.h"
#include "ntfs/MftRecordStream.h"
#include "ntfs/MftRunMap.h"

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

std::vector<StreamedRecord> StreamAll(engine::EngineContext& ctx, const engine::ntfs::MftRunMap& map, bool readAhead) {
  engine::ntfs::MftRecordStream stream(ctx, map, readAhead, Checksum);
  std::vector<StreamedRecord> records;
  for (uint64_t j = 0; j < map.RecordSectors() / engine::ntfs::kSectorsPerMftRecord; ++j) {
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
