// The raw scans: which sectors they take, how they read the range in batches,
// and that a Stop still lets the analysis run on what was collected.

#include <gtest/gtest.h>

#include "MemoryDisk.h"
#include "extensive/ExtensiveScan.h"
#include "extensive/RawFatScan.h"
#include "extensive/RawNtfsScan.h"
#include "extensive/RawScanBatches.h"

namespace {

using engine::kFileSystemFat16;
using engine::kFileSystemFat32;
using engine::kFileSystemNtfs;
using testsupport::MemoryDisk;

// Keeps the order of the list, so the comparisons below also check that candidates come in the
// order the scan met them.
std::vector<uint32_t> CandidateSectors(const engine::EngineContext& ctx) {
  std::vector<uint32_t> sectors;
  for (const auto& candidate : ctx.Results.DirClusterCandidates) sectors.push_back(candidate.Sector);
  return sectors;
}

std::vector<uint32_t> BootSectors(const engine::EngineContext& ctx) {
  std::vector<uint32_t> sectors;
  for (const auto& boot : ctx.Results.BootSectors) sectors.push_back(boot.Sector);
  return sectors;
}

TEST(RawScanBatches, SectorsPerReadIsClampedToTheBuffer) {
  const std::pair<int32_t, uint32_t> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {60, 60}, {100, 100}, {101, 100}, {5000, 100}};
  for (const auto& [setting, expected] : cases) EXPECT_EQ(engine::ClampedSectorsPerRead(setting), expected) << setting;
}

TEST(RawFatScan, DirectoryStartNeedsADataClusterBelowItsSector) {
  struct Case {
    uint32_t Sector, OwnCluster;
    bool IsCandidate;
  };
  // The own cluster must be at least 2, the first data cluster, and less than the sector number.
  // 0x10003 checks that the high word is read too: its low word alone is 3, which would pass.
  const Case cases[] = {{100, 1, false}, {100, 2, true}, {100, 3, true}, {100, 99, true}, {100, 100, false}, {100, 0x10003, false}};
  for (const Case& c : cases) {
    // One sector is enough, because the sector number is only an argument here; the bytes always
    // lie in sector 0.
    MemoryDisk disk(1, kFileSystemFat32);
    disk.WriteDirectoryStart(0, c.OwnCluster, 7);
    const auto candidate = engine::ReadDirectoryStart(disk.Sector(0), c.Sector);
    ASSERT_EQ(candidate.has_value(), c.IsCandidate) << c.OwnCluster;
    if (candidate) {
      EXPECT_EQ(candidate->OwnCluster, c.OwnCluster);
      EXPECT_EQ(candidate->ParentCluster, 7u);
    }
  }
}

TEST(RawFatScan, ListsABootSectorAndItsBackupSixSectorsLater) {
  MemoryDisk disk(64, kFileSystemFat32);
  // A FAT32 boot sector has its type text at offset 82, a FAT16 one at 54; both also need the mark
  // at 510.
  for (uint32_t sector : {10u, 16u}) {
    disk.Write(sector, 82, "FAT32   ");
    disk.MarkBoot(sector);
  }
  disk.Write(30, 54, "FAT16   ");  // no boot mark: not a boot sector
  disk.Attach();
  engine::ScanRawFat(disk.ctx);
  EXPECT_EQ(BootSectors(disk.ctx), (std::vector<uint32_t>{10, 16}));
  EXPECT_EQ(disk.ctx.Results.BootSectorCount, 2);
  // The flag is 1 although nobody stopped the scan: reaching the end sets it as well.
  EXPECT_EQ(disk.ctx.ScanControl.StopOrDone.load(), 1);
  EXPECT_EQ(disk.ctx.ScanControl.Running.load(), 0);
}

// Batches of 10 over a range of 25 sectors: the unreadable second batch is not
// scanned with the first batch's bytes, and the sector after the range is never looked at.
TEST(RawFatScan, SkipsUnreadableBatchesAndStopsAtTheRangeEnd) {
  MemoryDisk disk(40, kFileSystemFat16);
  disk.WriteDirectoryStart(5, 3, 0);
  disk.WriteDirectoryStart(22, 4, 0);
  disk.WriteDirectoryStart(25, 5, 0);
  // Has to come before Attach, which copies the set into the source. The batches are 0-9, 10-19
  // and 20-24; if the second were scanned with stale bytes, the start at 5 would turn up again as
  // 15.
  for (uint64_t bad = 10; bad < 20; ++bad) disk.BadSectors.insert(bad);
  disk.Attach();
  disk.ctx.RecoverySettings.SectorsPerRead = 10;
  // Narrower than the 40-sector disk, so that sector 25 is readable and holds a valid start, yet
  // lies just outside the range.
  disk.ctx.SourceSelection.SectorCount = 25;
  engine::ScanRawFat(disk.ctx);
  EXPECT_EQ(CandidateSectors(disk.ctx), (std::vector<uint32_t>{5, 22}));
  EXPECT_EQ(disk.ctx.Results.CandidateFolderCount, 2);
}

TEST(RawNtfsScan, TakesOnlyRecordsOfTheSizesNtfsWritesWithoutTheBootMark) {
  struct Case {
    const char* Name;
    uint16_t AllocatedSize;
    bool BootMark;
    bool IsRecord;
  };
  // 2,048 and 4,096 bytes: the records of volumes of larger sectors (mkntfs -s).
  const Case cases[] = {{"plain", 1024, false, true},         {"2048-byte record", 2048, false, true},
                        {"4096-byte record", 4096, false, true}, {"512-byte record", 512, false, false},
                        {"8192-byte record", 8192, false, false}, {"3072-byte record", 3072, false, false},
                        {"boot mark", 1024, true, false}};
  for (const Case& c : cases) {
    MemoryDisk disk(1, kFileSystemNtfs);
    disk.Write(0, 0, "FILE");
    disk.WriteU16(0, 28, c.AllocatedSize);
    if (c.BootMark) disk.MarkBoot(0);
    // The two checks are joined here as separate conditions: the size and signature come from one,
    // the absence of 0x55 0xAA from the other.
    const bool taken = engine::IsRawFileRecord(disk.Sector(0)) && !engine::HasBootMark(disk.Sector(0));
    EXPECT_EQ(taken, c.IsRecord) << c.Name;
  }
}

TEST(RawNtfsScan, ListsAndCountsEachBootSectorOnce) {
  MemoryDisk disk(200, kFileSystemNtfs);
  // The first sector, one in the middle and the last of the 200, so that a range cut short at
  // either end would show.
  for (uint32_t sector : {0u, 61u, 199u}) {
    disk.Write(sector, 3, "NTFS    ");
    disk.MarkBoot(sector);
  }
  disk.Attach();
  engine::ScanRawNtfs(disk.ctx);
  EXPECT_EQ(BootSectors(disk.ctx), (std::vector<uint32_t>{0, 61, 199}));
  EXPECT_EQ(disk.ctx.Results.BootSectorCount, 3);
}

// Confirms Stop the first time the scan shows how far it got.
class StoppingHost : public testsupport::RecordingHost {
 public:
  // Must be set before the scan starts, since SetCounterText uses it unchecked. It cannot be given
  // at construction, as the disk that owns the context needs the host first.
  engine::EngineContext* Ctx = nullptr;
  void SetCounterText(engine::ScanCounter counter, const std::u16string& text) override {
    RecordingHost::SetCounterText(counter, text);
    if (counter == engine::ScanCounter::CurrentSector) Ctx->ScanControl.StopOrDone.store(1);
  }
};

TEST(ExtensiveScan, StopDuringTheRawScanStillAnalysesWhatWasFound) {
  StoppingHost host;
  MemoryDisk disk(2000, kFileSystemFat16, &host);
  host.Ctx = &disk.ctx;
  // Two directory starts 8 sectors and 1 cluster apart in the first batch, two more later.
  disk.WriteDirectoryStart(40, 3, 0);
  // The first pair gives the geometry: (48 - 40) sectors over (4 - 3) clusters is 8 sectors per
  // cluster, and cluster 0 lies at 40 - 3 * 8 = 16.
  disk.WriteDirectoryStart(48, 4, 3);
  disk.WriteDirectoryStart(1000, 5, 0);
  disk.WriteDirectoryStart(1008, 6, 5);
  disk.Attach();
  engine::PrepareExtensiveScan(disk.ctx);
  // Called directly, so the whole scan and analysis are over when it returns and the results can
  // be checked without waiting.
  EXPECT_EQ(engine::ExtensiveScanThreadProc(disk.ctx), 1);
  // The starts at 1000 and 1008 are missing because the stop took effect before their batch was
  // read.
  EXPECT_EQ(CandidateSectors(disk.ctx), (std::vector<uint32_t>{40, 48}));
  ASSERT_EQ(disk.ctx.Results.FoundVolumeCount, 1);
  EXPECT_EQ(disk.ctx.Results.FoundVolumes[0].ClusterBase, 16u);
  EXPECT_EQ(disk.ctx.Results.FoundVolumes[0].SectorsPerCluster, 8u);
  // Both parts of the analysis ran even though StopOrDone was already set during the raw scan.
  EXPECT_EQ(disk.ctx.ScanControl.AnalysisPart1Done.load(), 1);
  EXPECT_EQ(disk.ctx.ScanControl.AnalysisPart2Done.load(), 1);
  EXPECT_EQ(disk.ctx.ScanControl.Running.load(), 0);
  EXPECT_EQ(host.CallsStartingWith("PartitionTree.AddItem FAT16 @16").size(), 1u);
}

}  // namespace
