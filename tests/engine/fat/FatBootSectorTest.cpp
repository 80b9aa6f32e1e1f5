// What a FAT boot sector may say: each bound of ParseFatBootSector with the
// value just inside it (read, and counted in 512-byte sectors) and the value just
// outside (refused); the FAT type it names, read alike by every reader.

#include "fat/FatBootSector.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "EngineRecords.h"
#include "drives/DriveEnumeration.h"
#include "extensive/FatVolumeAnalysis.h"
#include "extensive/RawFatScan.h"
#include "partitions/PartitionRecords.h"

namespace {

// The fields of a boot sector; the defaults are a FAT16 volume as mkfs.fat makes it.
struct BootFields {
  uint16_t BytesPerSector = 512;
  uint8_t SectorsPerCluster = 4;
  uint16_t ReservedSectors = 1;
  uint8_t FatCount = 2;
  uint16_t RootEntries = 512;
  uint32_t SectorsPerFat = 32;
  bool Fat32 = false;
  bool BootMark = true;
};

std::array<uint8_t, 512> BootSector(const BootFields& fields) {
  std::array<uint8_t, 512> sector{};
  const auto put16 = [&](std::size_t at, uint32_t value) {
    sector[at] = static_cast<uint8_t>(value);
    sector[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  sector[0] = 0xEB;
  put16(11, fields.BytesPerSector);
  sector[13] = fields.SectorsPerCluster;
  put16(14, fields.ReservedSectors);
  sector[16] = fields.FatCount;
  put16(17, fields.RootEntries);
  put16(32, 32768);  // total sectors (32-bit field)
  if (fields.Fat32) {
    put16(36, fields.SectorsPerFat & 0xFFFF);
    put16(38, fields.SectorsPerFat >> 16);
    put16(44, 2);  // root cluster
  } else {
    put16(22, fields.SectorsPerFat);
  }
  if (fields.BootMark) put16(510, 0xAA55);
  return sector;
}

struct Row {
  std::string Name;
  BootFields Fields;
  // Nothing: refused. Else what is read, in 512-byte sectors.
  std::optional<uint32_t> SectorsPerCluster;
  uint32_t RootSectors = 0;
};

TEST(FatBootSector, EachBoundRefusesTheValueJustBeyondIt) {
  const auto f = [](auto change) {
    BootFields fields;
    change(fields);
    return fields;
  };
  const Row rows[] = {
      {"as formatted", f([](BootFields&) {}), 4, 32},
      {"no boot mark", f([](BootFields& b) { b.BootMark = false; }), std::nullopt},
      // Sector sizes: 512 to 4,096 bytes, powers of two.
      {"256-byte sectors", f([](BootFields& b) { b.BytesPerSector = 256; }), std::nullopt},
      {"1,536-byte sectors", f([](BootFields& b) { b.BytesPerSector = 1536; }), std::nullopt},
      {"4,096-byte sectors", f([](BootFields& b) { b.BytesPerSector = 4096; }), 32, 32},
      {"8,192-byte sectors", f([](BootFields& b) { b.BytesPerSector = 8192; }), std::nullopt},
      // Cluster sizes: 1 to 128 of the volume's sectors, powers of two.
      {"no sectors per cluster", f([](BootFields& b) { b.SectorsPerCluster = 0; }), std::nullopt},
      {"1 sector per cluster", f([](BootFields& b) { b.SectorsPerCluster = 1; }), 1, 32},
      {"3 sectors per cluster", f([](BootFields& b) { b.SectorsPerCluster = 3; }), std::nullopt},
      {"128 sectors per cluster", f([](BootFields& b) { b.SectorsPerCluster = 128; }), 128, 32},
      {"129 sectors per cluster", f([](BootFields& b) { b.SectorsPerCluster = 129; }), std::nullopt},
      {"255 sectors per cluster", f([](BootFields& b) { b.SectorsPerCluster = 255; }), std::nullopt},
      // ... of sectors of up to 4,096 bytes: clusters of up to 512 KiB.
      {"128 KiB clusters", f([](BootFields& b) { b.BytesPerSector = 4096; b.SectorsPerCluster = 32; }), 256, 32},
      {"256 KiB clusters", f([](BootFields& b) { b.BytesPerSector = 2048; b.SectorsPerCluster = 128; }), 512, 32},
      {"512 KiB clusters", f([](BootFields& b) { b.BytesPerSector = 4096; b.SectorsPerCluster = 128; }), 1024, 32},
      // Number of FATs: one or two.
      {"no FAT", f([](BootFields& b) { b.FatCount = 0; }), std::nullopt},
      {"one FAT", f([](BootFields& b) { b.FatCount = 1; }), 4, 32},
      {"three FATs", f([](BootFields& b) { b.FatCount = 3; }), std::nullopt},
      // Reserved sectors: at least the boot sector.
      {"no reserved sector", f([](BootFields& b) { b.ReservedSectors = 0; }), std::nullopt},
      {"FAT of no sectors", f([](BootFields& b) { b.SectorsPerFat = 0; }), std::nullopt},
      {"FAT32 with a FAT of no sectors", f([](BootFields& b) { b.Fat32 = true; b.SectorsPerFat = 0; }), std::nullopt},
      // Root counts: the root region is the whole sectors of the volume the entries reach into.
      {"500 root entries", f([](BootFields& b) { b.RootEntries = 500; }), 4, 32},
      {"513 root entries", f([](BootFields& b) { b.RootEntries = 513; }), 4, 33},
      {"no root entries", f([](BootFields& b) { b.RootEntries = 0; }), 4, 0},
      {"16 root entries in a 4,096-byte sector", f([](BootFields& b) { b.BytesPerSector = 4096; b.RootEntries = 16; }),
       32, 8},
      {"FAT32, whose root is a cluster chain", f([](BootFields& b) { b.Fat32 = true; b.RootEntries = 512; }), 4, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::array<uint8_t, 512> sector = BootSector(row.Fields);
    const std::optional<engine::FatBootFields> read = engine::ParseFatBootSector(sector, row.Fields.Fat32);
    ASSERT_EQ(read.has_value(), row.SectorsPerCluster.has_value());
    if (!read) continue;
    EXPECT_EQ(read->SectorsPerCluster, *row.SectorsPerCluster);
    EXPECT_EQ(read->RootSectors, row.RootSectors);
    const uint32_t scale = row.Fields.BytesPerSector / 512;
    EXPECT_EQ(read->ReservedSectors, row.Fields.ReservedSectors * scale);
    EXPECT_EQ(read->SectorsPerFat, uint64_t{row.Fields.SectorsPerFat} * scale);
    EXPECT_EQ(read->TotalSectors, uint64_t{32768} * scale);
  }
}

// The type texts stand in FAT32's "FAT32   " at 82 and FAT16's "FAT16   " at 54;
// where a sector holds both, the 16-bit FAT size (which FAT32 keeps 0) tells. The
// drive list, the partition list and search, the raw scan and the found volumes
// all name the type of this one reading.
TEST(FatBootSector, EveryReaderNamesTheOneTypeTheSectorGives) {
  using engine::kFileSystemFat16;
  using engine::kFileSystemFat32;
  struct TypeRow {
    const char* Name;
    bool Text32;
    bool Text16;
    bool Fat32Fields;  // the FAT size at 36, none at 22
    uint16_t Type;
  };
  const TypeRow rows[] = {
      {"FAT32", true, false, true, kFileSystemFat32},
      {"FAT16", false, true, false, kFileSystemFat16},
      {"both texts, no 16-bit FAT size", true, true, true, kFileSystemFat32},
      {"both texts, a 16-bit FAT size", true, true, false, kFileSystemFat16},
      {"neither text", false, false, false, 0},
  };
  for (const TypeRow& row : rows) {
    SCOPED_TRACE(row.Name);
    BootFields fields;
    fields.Fat32 = row.Fat32Fields;
    std::array<uint8_t, 512> sector = BootSector(fields);
    if (row.Text32) std::copy_n("FAT32   ", 8, sector.begin() + 82);
    if (row.Text16) std::copy_n("FAT16   ", 8, sector.begin() + 54);
    EXPECT_EQ(engine::FatTypeOfBootSector(sector), row.Type);
    EXPECT_EQ(engine::ClassifyBootSector(sector), row.Type == 0 ? engine::kFileSystemUnknown : row.Type);
    EXPECT_EQ(engine::RecogniseBootSector(sector).FileSystemCode, row.Type);
    EXPECT_EQ(engine::ClassifyListedPartition(sector, 0, false), row.Type);
    EXPECT_EQ(engine::IsFatBootCandidate(sector), row.Type != 0);
    const std::optional<engine::FoundVolume> found = engine::FatVolumeFromBootSector(sector, 0, 0);
    ASSERT_EQ(found.has_value(), row.Type != 0);
    if (found) {
      EXPECT_EQ(found->FileSystemCode, row.Type);
    }
  }
}

}  // namespace
