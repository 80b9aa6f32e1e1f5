// The ownership map of NTFS volumes from records built byte by byte: whose
// clusters an extension record claims, a volume the Extensive Scan found, and a
// $Bitmap bit no record stands behind.

#include <gtest/gtest.h>

#include <vector>

#include "MemoryDisk.h"
#include "MemoryOutputFileSystem.h"
#include "RecordBuilder.h"
#include "copyout/SaveSession.h"
#include "ntfs/MftRecord.h"
#include "ntfs/NtfsCopyOut.h"
#include "ntfs/NtfsQuickScan.h"
#include "ntfs/NtfsVolume.h"
#include "ownership/NtfsClaimLog.h"
#include "ownership/VolumeOwnership.h"
#include "results/ResultStore.h"

namespace {

using engine::ClaimBasis;
using engine::ClusterOwners;
using engine::ClusterVerdict;
using ntfstest::Put16;
using ntfstest::Put32;
using ntfstest::Put64;

// A record's header fields beside the builder's.
struct Header {
  uint32_t Number = 0;
  uint16_t Sequence = 1;
  uint16_t BaseSequence = 0;
  uint64_t LogSequence = 0;
};

// The finished record as it lies on the disk, or (`fixedUp`) as a scan reads it.
std::vector<uint8_t> Finished(ntfstest::RecordBuilder& builder, const Header& header, bool fixedUp = true) {
  std::vector<uint8_t> record = builder.Finish();
  Put64(record, 8, header.LogSequence);
  Put16(record, 16, header.Sequence);
  Put16(record, 38, header.BaseSequence);
  Put32(record, 44, header.Number);
  if (fixedUp) {
    EXPECT_TRUE(engine::ntfs::Usable(engine::ntfs::CheckMftRecord(record)));
  }
  return record;
}

// Unnamed data in one run of `clusters` from `first`, of `clusterBytes` each
// (the run's offset in two bytes: one byte past 127 would be a step back).
void AddData(ntfstest::RecordBuilder& builder, uint8_t first, uint8_t clusters, uint32_t clusterBytes = 4096) {
  const std::size_t at =
      builder.NonResident(0x80, {0x21, clusters, first, 0x00, 0x00}, uint64_t{clusters} * clusterBytes);
  builder.PutHighestVcn(at, clusters - 1u);
}

// A record with unnamed data in one run of `clusters` from `first`.
std::vector<uint8_t> DataRecord(uint8_t flags, uint32_t base, uint8_t first, uint8_t clusters, const Header& header,
                                uint32_t clusterBytes = 4096) {
  ntfstest::RecordBuilder builder(flags, base);
  AddData(builder, first, clusters, clusterBytes);
  return Finished(builder, header);
}

void Note(engine::NtfsClaimLog& log, const std::vector<uint8_t>& record, uint64_t sector) {
  const auto header = engine::ntfs::ReadRecordHeader(record);
  ASSERT_TRUE(header.has_value());
  log.Note(record, *header, sector, header->BaseRecord == 0 ? record[44] | record[45] << 8 : 0,
           engine::LiveRecords::ByName);
}

// Extension records belong to the base record they name while they name it as
// it is now: freed with a deleted base record, they name the sequence number it
// had before; one that names an earlier file of the record number claims apart.
TEST(NtfsOwnership, AnExtensionRecordClaimsForTheBaseRecordItNamesAsItIsNow) {
  engine::NtfsClaimLog log;
  // A deleted file (record 40, its sequence number raised when freed) whose data
  // lies in extension record 41; 42 is a freed extension of an earlier file of
  // record 40.
  ntfstest::RecordBuilder base(0);
  base.Resident(0x20, std::vector<uint8_t>(32, 0));  // an attribute list
  Note(log, Finished(base, {40, 3, 0, 500}), 80);
  Note(log, DataRecord(0, 40, 100, 2, {41, 2, 2, 500}), 82);
  Note(log, DataRecord(0, 40, 200, 2, {42, 2, 1, 300}), 84);
  // A live file (record 70) and a freed extension naming its number from before.
  ntfstest::RecordBuilder live(1);
  live.Resident(0x20, std::vector<uint8_t>(32, 0));
  Note(log, Finished(live, {70, 4, 0, 700}), 140);
  Note(log, DataRecord(0, 70, 210, 1, {71, 2, 3, 250}), 142);
  // Deleted files written after those earlier files, on their clusters.
  Note(log, DataRecord(0, 0, 200, 1, {60, 2, 0, 400}), 120);
  Note(log, DataRecord(0, 0, 210, 1, {61, 2, 0, 400}), 122);

  const ClusterOwners owners = engine::OwnersByRecordNumber(log);
  const uint32_t deleted = owners.Find(40);
  ASSERT_NE(deleted, ClusterOwners::kNobody);
  EXPECT_EQ(owners.Facts(deleted).FirstCluster, 100u);  // its data starts in record 41
  EXPECT_EQ(owners.Facts(deleted).Size, 2u * 4096);
  EXPECT_EQ(owners.VerdictAt(deleted, 101, ClaimBasis::Recorded), ClusterVerdict::Own);
  // Written after the earlier file whose extension claims cluster 200 (and
  // before record 40's file, which would keep it): record 60 keeps it.
  EXPECT_EQ(owners.VerdictAt(owners.Find(60), 200, ClaimBasis::Recorded), ClusterVerdict::Own);
  // Record 70's live file does not claim cluster 210: record 61 keeps it.
  EXPECT_EQ(owners.VerdictAt(owners.Find(61), 210, ClaimBasis::Recorded), ClusterVerdict::Own);
}

// The walk notes the records of each piece of the MFT in a log of its own (on
// the threads that read the pieces ahead) and joins the logs in order: a record
// of a later piece claims its own runs, never those at its place in its piece's
// log, and a record no piece could read still counts.
TEST(NtfsOwnership, ClaimsOfPiecesJoinedInOrderAreEachRecordsOwn) {
  engine::NtfsClaimLog walk;
  engine::NtfsClaimLog piece;
  // The first piece: two deleted files, on clusters 20-21 and 60-61.
  Note(walk, DataRecord(0, 0, 20, 2, {40, 2, 0, 300}), 80);
  Note(walk, DataRecord(0, 0, 60, 2, {41, 2, 0, 300}), 82);
  // The next piece: a deleted file written after them on cluster 60, and a
  // record that could not be read.
  Note(piece, DataRecord(0, 0, 60, 1, {1030, 2, 0, 500}), 2060);
  piece.NoteUnread();
  walk.Append(piece);
  EXPECT_TRUE(piece.Empty());
  EXPECT_EQ(walk.Unread(), 1u);

  const ClusterOwners owners = engine::OwnersByRecordNumber(walk);
  EXPECT_EQ(owners.VerdictAt(owners.Find(41), 60, ClaimBasis::Recorded), ClusterVerdict::Taken);
  EXPECT_EQ(owners.VerdictAt(owners.Find(1030), 60, ClaimBasis::Recorded), ClusterVerdict::Own);
  EXPECT_EQ(owners.VerdictAt(owners.Find(40), 20, ClaimBasis::Recorded), ClusterVerdict::Own);
}

// A found volume knows its records by the sector they lie at: a record of the
// same number beyond it (another volume, a format before) claims nothing in it.
TEST(NtfsOwnership, AFoundVolumeClaimsOnlyWhatItsOwnRecordsClaim) {
  engine::NtfsClaimLog log;
  ntfstest::RecordBuilder base(0);
  base.Resident(0x20, std::vector<uint8_t>(32, 0));
  AddData(base, 50, 2);
  Note(log, Finished(base, {30, 2, 0, 10}), 1060);
  Note(log, DataRecord(0, 30, 60, 1, {31, 1, 1, 10}), 1062);
  Note(log, DataRecord(1, 0, 50, 2, {30, 1, 0, 99}), 9060);  // live, outside the volume

  const auto inVolume = [](uint64_t sector) { return sector >= 1000 && sector < 4000; };
  const ClusterOwners owners =
      engine::OwnersByRecordSector(log, 8, inVolume, [](uint32_t number) { return 1000 + 2 * uint64_t{number}; });
  const uint32_t file = owners.Find(1060);
  ASSERT_NE(file, ClusterOwners::kNobody);
  EXPECT_EQ(owners.Find(9060), ClusterOwners::kNobody);
  EXPECT_EQ(owners.VerdictAt(file, 50, ClaimBasis::Recorded), ClusterVerdict::Own);
  EXPECT_EQ(owners.VerdictAt(file, 60, ClaimBasis::Recorded), ClusterVerdict::Own);
  // Its extension record's clusters are its own: a deleted file at a sector of
  // the volume that claims cluster 60 too, earlier, loses it.
  engine::NtfsClaimLog withRival = log;
  Note(withRival, DataRecord(0, 0, 60, 1, {40, 1, 0, 5}), 1080);
  const ClusterOwners rivals =
      engine::OwnersByRecordSector(withRival, 8, inVolume, [](uint32_t number) { return 1000 + 2 * uint64_t{number}; });
  EXPECT_EQ(rivals.VerdictAt(rivals.Find(1080), 60, ClaimBasis::Recorded), ClusterVerdict::Taken);
}

// After a format with other clusters, the records of both volumes lie in one
// range: each claims the sectors its runs name in the clusters it was written
// with, and no order holds between two logs.
TEST(NtfsOwnership, ARecordOfOtherClustersClaimsItsOwnSectors) {
  engine::NtfsClaimLog log;
  // Of the volume in work (8 sectors a cluster): a deleted file at cluster 20,
  // logged later than anything of the other volume.
  Note(log, DataRecord(0, 0, 20, 1, {40, 2, 0, 900}), 1080);
  // Of 1,024-byte clusters: a live file at its clusters 82 to 85 (sectors 164 to
  // 171: clusters 20 and 21 here) and a deleted one at its cluster 100 (sector
  // 200: cluster 25), logged earlier.
  Note(log, DataRecord(1, 0, 82, 4, {41, 1, 0, 10}, 1024), 1082);
  Note(log, DataRecord(0, 0, 100, 1, {42, 2, 0, 10}, 1024), 1084);
  Note(log, DataRecord(0, 0, 25, 1, {43, 2, 0, 900}), 1086);

  const auto inVolume = [](uint64_t sector) { return sector >= 1000 && sector < 4000; };
  const ClusterOwners owners =
      engine::OwnersByRecordSector(log, 8, inVolume, [](uint32_t number) { return 1000 + 2 * uint64_t{number}; });
  const uint32_t live = owners.Find(1082);
  EXPECT_EQ(owners.Facts(live).FirstCluster, 20u);
  EXPECT_EQ(owners.VerdictAt(owners.Find(1080), 20, ClaimBasis::Recorded), ClusterVerdict::Taken);
  EXPECT_EQ(owners.VerdictAt(live, 21, ClaimBasis::Recorded), ClusterVerdict::Own);
  EXPECT_EQ(owners.VerdictAt(live, 22, ClaimBasis::Recorded), ClusterVerdict::Own);
  // Its log sequence numbers are another log's: they tell nothing here.
  EXPECT_EQ(owners.VerdictAt(owners.Find(1086), 25, ClaimBasis::Recorded), ClusterVerdict::Shared);
  EXPECT_EQ(owners.VerdictAt(owners.Find(1084), 25, ClaimBasis::Recorded), ClusterVerdict::Shared);
}

// One sector a cluster; the MFT's 16 records at cluster 16, $Bitmap at 48.
constexpr uint32_t kSectors = 64;
constexpr uint32_t kMft = 16;
constexpr uint32_t kBitmapCluster = 48;

void Place(testsupport::MemoryDisk& disk, uint32_t record, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) disk.Sector(kMft + 2 * record + static_cast<uint32_t>(i / 512))[i % 512] = bytes[i];
}

std::vector<uint8_t> Named(ntfstest::RecordBuilder& builder, const std::u16string& name, uint32_t number) {
  builder.Resident(0x30, ntfstest::FileNameValue(name, 1, 5, 1, 2, 3));
  return Finished(builder, {number, 1, 0, 0}, false);
}

// A deleted file of clusters 49 to 51, whose middle cluster $Bitmap still marks
// (its freeing cut short) and whose last a live file holds: ownership comes from
// the records, so cluster 50 is the deleted file's and is saved, cluster 51 is
// the live file's and is zeros.
TEST(NtfsOwnership, ABitmapBitNoRecordStandsBehindTakesNothing) {
  testsupport::MemoryDisk disk(kSectors, engine::kFileSystemNtfs);
  disk.Write(0, 3, "NTFS    ");
  disk.WriteU16(0, 11, 512);
  disk.Sector(0)[13] = 1;
  disk.WriteU32(0, 40, kSectors - 1);
  disk.WriteU32(0, 48, kMft);
  disk.WriteU32(0, 56, 8);
  disk.Sector(0)[64] = 0xF6;  // 1,024-byte records
  disk.Sector(0)[68] = 8;
  disk.MarkBoot(0);
  ntfstest::RecordBuilder mft(1);
  mft.NonResident(0x80, {0x11, 0x20, kMft, 0x00}, 16 * 1024);
  const std::vector<uint8_t> recordZero = Named(mft, u"$MFT", 0);
  Place(disk, 0, recordZero);
  for (size_t i = 0; i < recordZero.size(); ++i) disk.Sector(8 + static_cast<uint32_t>(i / 512))[i % 512] = recordZero[i];
  ntfstest::RecordBuilder root(3);
  Place(disk, 5, Named(root, u".", 5));
  ntfstest::RecordBuilder bitmap(1);
  bitmap.NonResident(0x80, {0x11, 0x01, kBitmapCluster, 0x00}, 8);
  Place(disk, 6, Named(bitmap, u"$Bitmap", 6));
  ntfstest::RecordBuilder gone(0);
  gone.NonResident(0x80, {0x11, 0x03, 49, 0x00}, 3 * 512);
  Place(disk, 10, Named(gone, u"gone.bin", 10));
  ntfstest::RecordBuilder kept(1);
  kept.NonResident(0x80, {0x11, 0x01, 51, 0x00}, 512);
  Place(disk, 11, Named(kept, u"kept.bin", 11));
  const std::span<uint8_t> bits = disk.Sector(kBitmapCluster);
  bits[0] = 0x01;                                // the boot sector
  bits[1] = 0x01;                                // the mirror, cluster 8
  bits[2] = bits[3] = bits[4] = bits[5] = 0xFF;  // the MFT
  bits[6] = 0x0D;                                // $Bitmap, 50 (stale), 51
  for (const uint32_t cluster : {49u, 50u, 51u}) {
    std::fill(disk.Sector(cluster).begin(), disk.Sector(cluster).end(), static_cast<uint8_t>('a' + cluster - 49));
  }
  disk.Attach();
  engine::EngineContext& ctx = disk.ctx;
  ctx.RecoveryMode = engine::kModeQuickScan;
  ctx.SourceSelection = {engine::kFileSystemNtfs, 0, kSectors, kSectors - 1, 0};
  ASSERT_TRUE(engine::DetectNtfsParameters(ctx, 0));
  ASSERT_TRUE(engine::WalkMftRecords(ctx));

  engine::VolumeOwnership& ownership = engine::OwnershipOfVolumeInWork(ctx);
  const uint32_t asker = ownership.Find(10);
  EXPECT_EQ(ownership.VerdictAt(ctx, asker, 50, ClaimBasis::Recorded), ClusterVerdict::Own);
  EXPECT_EQ(ownership.VerdictAt(ctx, asker, 51, ClaimBasis::Recorded), ClusterVerdict::Taken);

  testsupport::MemoryOutputFileSystem files;
  ctx.Files = &files;
  const engine::TreeFileNode* file = nullptr;
  for (const engine::TreeFileNode& listed : ctx.Results.TreeFiles) file = listed.Name == u"gone.bin" ? &listed : file;
  ASSERT_NE(file, nullptr);
  engine::SaveSession session;
  EXPECT_FALSE(engine::SaveNtfsFile(ctx, session, engine::NtfsSaveRequestFor(*file, u"C:\\out")));
  std::vector<uint8_t> expected(512, 'a');
  expected.insert(expected.end(), 512, 'b');
  expected.insert(expected.end(), 512, 0);
  EXPECT_EQ(files.Files.at(u"C:\\out\\gone.bin").Bytes, expected);
  EXPECT_EQ(session.Tally.DamageNotes, std::vector<std::u16string>{u"part of it now belongs to another file"});
}

}  // namespace
