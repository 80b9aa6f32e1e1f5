// A volume's length read from its boot sector: NTFS counts one sector fewer than
// the volume holds (the backup boot sector), FAT gives one of two totals.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "drives/BootSectorLength.h"

namespace {

using Sector = std::array<uint8_t, 512>;

// Writes the low byte first, so 0xAA55 at 510 becomes 0x55 at 510 and 0xAA at 511. The caller
// keeps offset + width within the 512 bytes, and width at 8 or less, as a shift by 64 bits would
// be undefined.
void PutLe(Sector& sector, size_t offset, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) sector[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The count goes in as given, without the backup sector: 524287 stands for a volume of 524288
// sectors, which at 512 bytes is 256 MiB.
Sector NtfsBoot(uint16_t bytesPerSector, uint64_t counted) {
  Sector sector{};
  std::memcpy(sector.data() + 3, "NTFS    ", 8);
  PutLe(sector, 11, bytesPerSector, 2);
  PutLe(sector, 0x28, counted, 8);
  return sector;
}

// A FAT boot sector as Quick Scan reads it: 4 sectors a cluster, one reserved,
// two FATs of 32 sectors (the FAT16 field, and the FAT32 one for FAT32).
Sector FatBoot(size_t typeOffset, uint16_t small, uint32_t large) {
  Sector sector{};
  // The offset both places the type text and picks the layout: 82 gives FAT32, any other value
  // gets the FAT16 text.
  const bool fat32 = typeOffset == 82;
  std::memcpy(sector.data() + typeOffset, fat32 ? "FAT32   " : "FAT16   ", 8);
  PutLe(sector, 11, 512, 2);
  sector[13] = 4;
  PutLe(sector, 14, 1, 2);
  sector[16] = 2;
  PutLe(sector, 0x13, small, 2);
  // Zero here sends a reader to the 32-bit FAT size at 36, as FAT32 requires.
  PutLe(sector, 22, fat32 ? 0 : 32, 2);
  PutLe(sector, 0x20, large, 4);
  PutLe(sector, 36, 32, 4);
  PutLe(sector, 510, 0xAA55, 2);
  return sector;
}

// The sector size is stored as a power of two: a shift of 9 means 512 bytes, 12 means 4096.
Sector ExfatBoot(uint8_t sectorShift, uint64_t sectors) {
  Sector sector{};
  std::memcpy(sector.data() + 3, "EXFAT   ", 8);
  PutLe(sector, 72, sectors, 8);
  sector[108] = sectorShift;
  return sector;
}

TEST(BootSectorLengthTest, GivesTheBytesEachFileSystemRecords) {
  struct Case {
    const char* name;
    Sector sector;
    std::optional<uint64_t> bytes;
  };
  // The two largest NTFS counts fail at different steps: UINT64_MAX wraps to zero when the backup
  // sector is added, while UINT64_MAX - 1 survives that and overflows when multiplied by 4096.
  const Case cases[] = {
      {"NTFS of 256 MiB counts 524287 sectors", NtfsBoot(512, 524287), 256ull << 20},
      {"NTFS with 4 KiB sectors", NtfsBoot(4096, 65535), 65536ull * 4096},
      {"FAT16 uses its 16-bit total", FatBoot(54, 32768, 0), 16ull << 20},
      {"FAT32 uses its 32-bit total", FatBoot(82, 0, 8388608), 4ull << 30},
      {"FAT with 4 KiB sectors", [] { Sector s = FatBoot(82, 0, 1024); PutLe(s, 11, 4096, 2); return s; }(),
       4ull << 20},
      {"a FAT boot sector Quick Scan does not read is refused",
       [] { Sector s = FatBoot(54, 32768, 0); s[16] = 3; return s; }(), std::nullopt},
      {"exFAT of 64 MiB in 512-byte sectors", ExfatBoot(9, 131072), 64ull << 20},
      {"exFAT with 4 KiB sectors", ExfatBoot(12, 1024), 4ull << 20},
      {"exFAT with a sector shift of 8 is refused", ExfatBoot(8, 1024), std::nullopt},
      {"a sector size of 300 is refused", [] { Sector s = NtfsBoot(300, 100); return s; }(), std::nullopt},
      {"a count of zero is refused", FatBoot(54, 0, 0), std::nullopt},
      {"a count whose bytes overflow is refused", NtfsBoot(4096, UINT64_MAX - 1), std::nullopt},
      {"the all-ones count is refused", NtfsBoot(512, UINT64_MAX), std::nullopt},
      {"no known text", Sector{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::VolumeBytesFromBootSector(c.sector), c.bytes) << c.name;
}

TEST(BootSectorLengthTest, AShortSectorIsRefused) {
  const Sector sector = NtfsBoot(512, 524287);
  // The NTFS text is whole here, but only four of the count's eight bytes remain.
  EXPECT_EQ(engine::VolumeBytesFromBootSector(std::span(sector).first(0x28 + 4)), std::nullopt);
  // Ten bytes end one short of the text, which fills bytes 3 to 10.
  EXPECT_EQ(engine::VolumeBytesFromBootSector(std::span(sector).first(10)), std::nullopt);
}

}  // namespace
