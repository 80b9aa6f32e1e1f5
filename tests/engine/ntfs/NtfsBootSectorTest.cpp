#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "ntfs/NtfsBootSector.h"

namespace {

using engine::NtfsBootFields;
using engine::ParseNtfsBootSector;

struct BootCase {
  const char* label;
  uint16_t bytesPerSector;
  uint8_t perCluster;
  uint64_t total;
  uint8_t recordField;  // the signed byte at 64
  uint8_t indexField;   // the signed byte at 68
  bool parsed;
  uint32_t sectorsPerCluster;  // in 512-byte sectors
  uint64_t totalSectors;
  uint32_t sectorsPerRecord;
  uint32_t sectorsPerIndexRecord;
};

// The fields as mkntfs writes them (-s / -c), and damage beside correct values.
std::vector<uint8_t> BootSector(const BootCase& c) {
  std::vector<uint8_t> sector(512, 0);
  std::memcpy(sector.data() + 3, "NTFS    ", 8);
  sector[11] = static_cast<uint8_t>(c.bytesPerSector);
  sector[12] = static_cast<uint8_t>(c.bytesPerSector >> 8);
  sector[13] = c.perCluster;
  for (int i = 0; i < 8; ++i) sector[40 + i] = static_cast<uint8_t>(c.total >> (8 * i));
  sector[48] = 4;      // the MFT at cluster 4
  sector[56] = 0x40;   // $MFTMirr at cluster 64
  sector[64] = c.recordField;
  sector[68] = c.indexField;
  sector[510] = 0x55;
  sector[511] = 0xAA;
  return sector;
}

class NtfsBootSectorTest : public testing::TestWithParam<BootCase> {};

TEST_P(NtfsBootSectorTest, CountsInSectorsOf512Bytes) {
  const BootCase& c = GetParam();
  const std::optional<NtfsBootFields> fields = ParseNtfsBootSector(BootSector(c));
  ASSERT_EQ(fields.has_value(), c.parsed);
  if (!fields) return;
  EXPECT_EQ(fields->BytesPerSector, c.bytesPerSector);
  EXPECT_EQ(fields->SectorsPerCluster, c.sectorsPerCluster);
  EXPECT_EQ(fields->TotalSectors, c.totalSectors);
  EXPECT_EQ(fields->MftCluster, 4u);
  EXPECT_EQ(fields->MirrorCluster, 64u);
  EXPECT_EQ(fields->SectorsPerMftRecord, c.sectorsPerRecord);
  EXPECT_EQ(fields->SectorsPerIndexRecord, c.sectorsPerIndexRecord);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NtfsBootSectorTest,
    testing::Values(
        // mkntfs -s 512 -c 4096: records of 2^10 bytes, index blocks of 2^12.
        BootCase{"Sectors512Clusters4096", 512, 8, 98303, 0xF6, 0xF4, true, 8, 98303, 2, 8},
        // -s 512 -c 512: sizes in clusters.
        BootCase{"Sectors512Clusters512", 512, 1, 1000, 2, 8, true, 1, 1000, 2, 8},
        // -s 4096 -c 4096: records of one cluster, 4,096 bytes, every count eight times larger.
        BootCase{"Sectors4096Clusters4096", 4096, 1, 12287, 1, 1, true, 8, 98296, 8, 8},
        // -s 4096 -c 65536: records of 2^12 bytes.
        BootCase{"Sectors4096Clusters65536", 4096, 16, 12287, 0xF4, 0xF4, true, 128, 98296, 8, 8},
        // -s 2048 -c 2048: records of 2,048 bytes.
        BootCase{"Sectors2048", 2048, 1, 100, 1, 2, true, 4, 400, 4, 8},
        BootCase{"SectorOf256Bytes", 256, 8, 1000, 0xF6, 0xF4, false, 0, 0, 0, 0},
        BootCase{"SectorOf8192Bytes", 8192, 1, 1000, 1, 1, false, 0, 0, 0, 0},
        BootCase{"SectorNotAPowerOfTwo", 3072, 1, 1000, 1, 1, false, 0, 0, 0, 0},
        BootCase{"ClusterOfThreeSectors", 512, 3, 1000, 0xF6, 0xF4, false, 0, 0, 0, 0},
        BootCase{"ClusterOfNoSector", 512, 0, 1000, 0xF6, 0xF4, false, 0, 0, 0, 0},
        // A record size no record has is not told; each record's header still tells its own.
        BootCase{"RecordOf512Bytes", 512, 8, 1000, 0xF7, 0xF4, true, 8, 1000, 0, 8},
        BootCase{"RecordSmallerThanItsSector", 4096, 1, 1000, 0xF6, 0xF4, true, 8, 8000, 0, 8},
        BootCase{"RecordOfTwoClustersOf4096", 4096, 1, 1000, 2, 1, true, 8, 8000, 0, 8},
        // An index size of no bytes: the usual 4,096.
        BootCase{"IndexSizeZero", 512, 8, 1000, 0xF6, 0, true, 8, 1000, 2, 8}),
    [](const auto& info) { return info.param.label; });

TEST(NtfsBootSector, WithoutItsNameOrMarkIsNone) {
  BootCase c{"", 512, 8, 1000, 0xF6, 0xF4, true, 0, 0, 0, 0};
  std::vector<uint8_t> unnamed = BootSector(c);
  unnamed[3] = 'X';
  EXPECT_FALSE(ParseNtfsBootSector(unnamed));
  std::vector<uint8_t> unmarked = BootSector(c);
  unmarked[511] = 0;
  EXPECT_FALSE(ParseNtfsBootSector(unmarked));
  EXPECT_FALSE(ParseNtfsBootSector(std::span<const uint8_t>(BootSector(c)).first(300)));
}

// The backup fills the volume's last sector of the volume's own size: a copy of
// 4,096-byte sectors begins 7 sectors of 512 bytes before the end, and one of
// 512-byte sectors found there is not taken (it is not where its size puts it).
TEST(NtfsBootSector, BackupIsFoundWhereItsOwnSectorSizePutsIt) {
  constexpr uint64_t kLast = 1000;
  std::vector<std::vector<uint8_t>> disk(kLast + 1, std::vector<uint8_t>(512, 0));
  const auto read = [&](uint64_t sector, std::span<uint8_t> bytes) {
    if (sector > kLast) return false;
    std::copy(disk[sector].begin(), disk[sector].end(), bytes.begin());
    return true;
  };
  EXPECT_FALSE(engine::FindNtfsBackupBoot(kLast, read));
  disk[kLast - 7] = BootSector({"", 4096, 1, 124, 1, 1, true, 0, 0, 0, 0});
  const auto found = engine::FindNtfsBackupBoot(kLast, read);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Sector, kLast - 7);
  EXPECT_EQ(found->Fields.BytesPerSector, 4096u);
  disk[kLast - 7] = BootSector({"", 512, 8, 999, 0xF6, 0xF4, true, 0, 0, 0, 0});
  EXPECT_FALSE(engine::FindNtfsBackupBoot(kLast, read));
  disk[kLast] = disk[kLast - 7];
  ASSERT_TRUE(engine::FindNtfsBackupBoot(kLast, read));
  EXPECT_EQ(engine::FindNtfsBackupBoot(kLast, read)->Sector, kLast);
}

}  // namespace
