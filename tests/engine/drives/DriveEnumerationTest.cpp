/*
 * Fills a table of drives and a set of fake device images, runs the engine's disk and drive
 * enumeration over them, and checks the tables left in the context. Sizes, kinds and labels come
 * from the catalogue while boot sectors are read through the opener, so a test can make the two
 * disagree. Tests that call EnumerateLogicalDrives without InitDiskAccess apply the default
 * recovery settings first. The last two tests hand boot sector bytes straight to the classifiers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "EngineContext.h"
#include "FaultySectorSource.h"
#include "RecordingHost.h"
#include "SectorReader.h"
#include "TableDriveCatalogue.h"
#include "drives/DriveEnumeration.h"

namespace {

using namespace engine;
using testsupport::TableDriveCatalogue;

// A one-sector volume whose boot sector carries `text` at `offset` and 8 sectors
// per cluster of 512 bytes, one reserved sector and two FATs of one sector.
std::vector<uint8_t> BootSectorWith(size_t offset, const char* text) {
  // The text is copied without its terminator. One of eight characters at offset 3 ends at byte
  // 10, just short of the sector size at 11, so the fields written afterwards do not overwrite it.
  std::vector<uint8_t> sector(kSectorSize, 0);
  std::memcpy(sector.data() + offset, text, std::strlen(text));
  sector[12] = 0x02;  // 512 bytes a sector
  sector[13] = 8;
  sector[14] = 1;
  sector[16] = 2;
  sector[22] = 1;  // sectors per FAT, FAT16
  sector[36] = 1;  // and FAT32
  sector[510] = 0x55;
  sector[511] = 0xAA;
  return sector;
}

class DriveEnumerationTest : public ::testing::Test {
 protected:
  testsupport::RecordingHost host;
  testsupport::FakeDeviceOpener opener;
  EngineContext ctx{host, opener};
  TableDriveCatalogue catalogue;

  // Registers the letter with both sources the enumeration asks: the catalogue and the opener.
  // Their sizes are independent, so a one-sector device can stand behind a drive reported as 40
  // GiB.
  void AddVolume(char16_t letter, std::vector<uint8_t> bootSector, TableDriveCatalogue::Letter drive) {
    catalogue.Letters[letter] = drive;
    opener.Devices[VolumeDevicePath(letter)].Bytes = std::move(bootSector);
  }
};

// Disks 0, 2 and 3 fill table slots 0, 1 and 2, so slot and device number differ from the second
// disk on. The first has 1000 x 255 x 63 = 16,065,000 sectors. A USB disk is listed as "USB
// Device" in place of its product id, and one without geometry gets the missing-medium text
// although it is USB too.
TEST_F(DriveEnumerationTest, DisksAreListedWithModelGeometryAndTheirOwnDeviceNumbers) {
  catalogue.Disks[0] = {.BusType = 11, .ProductId = "VBOX HARDDISK", .Cylinders = 1000, .TracksPerCylinder = 255,
                        .SectorsPerTrack = 63};
  // PhysicalDrive1 is missing: the later disks keep their device numbers.
  catalogue.Disks[2] = {.BusType = kBusTypeUsb, .ProductId = "Flash Disk", .Cylinders = 30,
                        .TracksPerCylinder = 64, .SectorsPerTrack = 32};
  catalogue.Disks[3] = {.BusType = kBusTypeUsb, .ProductId = "Card Reader"};  // no medium

  InitDiskAccess(ctx, catalogue);

  ASSERT_EQ(ctx.PhysicalDriveCount, 3);
  const PhysicalDriveEntry& hdd = ctx.PhysicalDriveTable[0];
  EXPECT_EQ(hdd.Model, "VBOX HARDDISK");
  EXPECT_EQ(hdd.TotalSectors, 1000u * 255 * 63);
  EXPECT_EQ(hdd.DeviceNumber, 0);
  EXPECT_EQ(ctx.PhysicalDriveTable[1].Model, "USB Device");
  EXPECT_EQ(ctx.PhysicalDriveTable[1].DeviceNumber, 2);
  EXPECT_EQ(ctx.PhysicalDriveTable[1].Heads, 64u);
  EXPECT_EQ(ctx.PhysicalDriveTable[2].Model, "Media missing or not inserted");
  EXPECT_EQ(ctx.PhysicalDriveTable[2].TotalSectors, 0u);
  // The lookup goes by device number, not by slot: 2 finds slot 1, and the absent number 1 finds
  // nothing although slot 1 is filled.
  EXPECT_EQ(FindPhysicalDrive(ctx, 2), &ctx.PhysicalDriveTable[1]);
  EXPECT_EQ(FindPhysicalDrive(ctx, 1), nullptr);

  EXPECT_EQ(ctx.RecoverySettings.SectorsPerRead, 60);
  EXPECT_EQ(ctx.RecoverySettings.BadSectorRetries, 3);
  EXPECT_EQ(host.Calls(), std::vector<std::string>{"DriveTree.ExpandRoot"});
}

// Six letters go in and four come out: A: and F:, the drive of kind Other, are left out. Sector
// counts are the reported bytes over 512, so the 64 MiB of D: give 131,072.
TEST_F(DriveEnumerationTest, LogicalDrivesAreListedInLetterOrderWithTheirTreePaths) {
  using Kind = DriveKind;
  AddVolume(u'A', BootSectorWith(54, "FAT12   "), {Kind::Removable, 1474560, u"FLOPPY"});
  AddVolume(u'C', BootSectorWith(3, "NTFS    "), {Kind::Fixed, 40ULL << 30, u"System"});
  AddVolume(u'D', BootSectorWith(54, "FAT16   "), {Kind::Removable, 64ULL << 20, u"PELMOTEST"});
  AddVolume(u'E', BootSectorWith(82, "FAT32   "), {Kind::Remote, 8ULL << 30, u"share"});
  AddVolume(u'F', BootSectorWith(82, "FAT32   "), {Kind::Other, 1ULL << 30, u"cdrom"});
  // The boot sector is marked and says FAT32, but the catalogue has no size for the drive. It is
  // still listed, as unknown, with no sectors and without its label.
  AddVolume(u'G', BootSectorWith(82, "FAT32   "), {Kind::Fixed, std::nullopt, u"gone"});
  ApplyDefaultRecoverySettings(ctx.RecoverySettings);

  EnumerateLogicalDrives(ctx, catalogue);

  ASSERT_EQ(ctx.LogicalDriveCount, 4);
  struct Expected {
    const char16_t* root;
    uint16_t code;
    uint64_t sectors;
    uint16_t perCluster;
    const char16_t* label;
  };
  const Expected expected[] = {{u"C:\\", kFileSystemNtfs, (40ULL << 30) / 512, 8, u"System"},
                               {u"D:\\", kFileSystemFat16, (64ULL << 20) / 512, 8, u"PELMOTEST"},
                               {u"E:\\", kFileSystemFat32, (8ULL << 30) / 512, 8, u"share"},
                               {u"G:\\", kFileSystemUnknown, 0, 0, u""}};
  // Slot i of the partition table mirrors slot i of the drive table. The cast to 32 bits loses
  // nothing here, as the largest drive has 83,886,080 sectors.
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const LogicalDriveEntry& entry = ctx.LogicalDriveTable[i];
    EXPECT_EQ(entry.RootPath, expected[i].root);
    EXPECT_EQ(entry.FileSystemCode, expected[i].code);
    EXPECT_EQ(entry.SectorCount, expected[i].sectors);
    EXPECT_EQ(entry.SectorsPerCluster, expected[i].perCluster);
    EXPECT_EQ(entry.Label, expected[i].label);
    EXPECT_EQ(ctx.PartitionTable[i].FileSystemCode, expected[i].code);
    EXPECT_EQ(ctx.PartitionTable[i].SectorCount, static_cast<uint32_t>(expected[i].sectors));
  }
  // The whole call list is compared, so an extra call or another order fails. The tree text has a
  // space between colon and backslash, which RootPath lacks.
  EXPECT_EQ(host.Calls(), (std::vector<std::string>{
                              "DriveTree.AddPath My Computer\\Logical Devices\\Logical Drives C: \\",
                              "DriveTree.AddPath My Computer\\Logical Devices\\Logical Drives D: \\",
                              "DriveTree.AddPath My Computer\\Logical Devices\\Logical Drives E: \\",
                              "DriveTree.AddPath My Computer\\Logical Devices\\Logical Drives G: \\",
                              "DriveTree.ExpandRoot"}));
  EXPECT_EQ(ctx.SourceDevice.VolumeHandle, nullptr);  // each probe closes its volume
}

// Three ways to an unknown file system: a FAT12 text, a path with no device, and a sector 0 that
// fails to read. No device here holds more than one sector, so there is no backup boot sector to
// fall back on.
TEST_F(DriveEnumerationTest, AnUnreadableOrUnknownBootSectorLeavesTheDriveUnknown) {
  ApplyDefaultRecoverySettings(ctx.RecoverySettings);
  AddVolume(u'C', BootSectorWith(54, "FAT12   "), {DriveKind::Fixed, 1ULL << 20, u"small"});
  catalogue.Letters[u'D'] = {DriveKind::Fixed, 1ULL << 30, u"locked"};  // no device to open
  AddVolume(u'E', BootSectorWith(3, "NTFS    "), {DriveKind::Fixed, 1ULL << 30, u"bad"});
  opener.Devices[VolumeDevicePath(u'E')].BadSectors = {0};

  EnumerateLogicalDrives(ctx, catalogue);

  ASSERT_EQ(ctx.LogicalDriveCount, 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ctx.LogicalDriveTable[i].FileSystemCode, kFileSystemUnknown);
    EXPECT_EQ(ctx.LogicalDriveTable[i].SectorsPerCluster, 0);
  }
  EXPECT_EQ(ctx.LogicalDriveTable[1].SectorCount, (1ULL << 30) / 512);  // the size is still known
  EXPECT_EQ(ctx.LogicalDriveTable[0].UnsupportedFileSystem, u"FAT12");
  EXPECT_EQ(ctx.LogicalDriveTable[2].UnsupportedFileSystem, u"");
}

// A damaged boot sector leaves the backup Quick Scan reads: FAT32's at sector 6,
// NTFS's on the volume's last sector.
TEST_F(DriveEnumerationTest, ADamagedBootSectorIsTakenFromItsBackup) {
  ApplyDefaultRecoverySettings(ctx.RecoverySettings);
  constexpr uint64_t kSectors = 64;
  // Leaves sector 0 all zeros and puts the one boot sector at backupSector: byte 3,072 for sector
  // 6, byte 32,256 for sector 63. Cluster sizes of 4 and 2 differ from the 8 that BootSectorWith
  // writes, so the values found below can be traced to each volume's own copy.
  const auto volumeWithBackup = [](uint64_t backupSector, size_t offset, const char* text, uint8_t perCluster) {
    std::vector<uint8_t> bytes(kSectors * kSectorSize, 0);
    std::vector<uint8_t> boot = BootSectorWith(offset, text);
    boot[13] = perCluster;
    std::copy(boot.begin(), boot.end(), bytes.begin() + static_cast<std::ptrdiff_t>(backupSector * kSectorSize));
    return bytes;
  };
  AddVolume(u'C', volumeWithBackup(6, 82, "FAT32   ", 4), {DriveKind::Fixed, kSectors * kSectorSize, u"fat32"});
  AddVolume(u'D', volumeWithBackup(kSectors - 1, 3, "NTFS    ", 2), {DriveKind::Fixed, kSectors * kSectorSize, u"ntfs"});
  // A backup copy without the boot mark is no boot sector.
  std::vector<uint8_t> unmarked = volumeWithBackup(6, 82, "FAT32   ", 4);
  // Byte 3,583 is the second half of the 0x55 0xAA mark. The FAT32 text stays in place, so the
  // mark alone decides.
  unmarked[6 * kSectorSize + 511] = 0;
  AddVolume(u'E', unmarked, {DriveKind::Fixed, kSectors * kSectorSize, u"gone"});
  // A sector 0 that cannot be read is passed over the same way.
  AddVolume(u'F', volumeWithBackup(6, 82, "FAT32   ", 8), {DriveKind::Fixed, kSectors * kSectorSize, u"bad"});
  opener.Devices[VolumeDevicePath(u'F')].BadSectors = {0};

  EnumerateLogicalDrives(ctx, catalogue);

  ASSERT_EQ(ctx.LogicalDriveCount, 4);
  EXPECT_EQ(ctx.LogicalDriveTable[0].FileSystemCode, kFileSystemFat32);
  EXPECT_EQ(ctx.LogicalDriveTable[0].SectorsPerCluster, 4);
  EXPECT_EQ(ctx.LogicalDriveTable[1].FileSystemCode, kFileSystemNtfs);
  EXPECT_EQ(ctx.LogicalDriveTable[1].SectorsPerCluster, 2);
  EXPECT_EQ(ctx.LogicalDriveTable[2].FileSystemCode, kFileSystemUnknown);
  EXPECT_EQ(ctx.LogicalDriveTable[3].FileSystemCode, kFileSystemFat32);
  EXPECT_EQ(ctx.PartitionTable[0].FileSystemCode, kFileSystemFat32);
  EXPECT_EQ(ctx.SourceDevice.VolumeHandle, nullptr);
}

// A device that ends before the volume its boot sector lays out (an image cut
// short) is named with the sectors it holds; one that holds them all is not. NTFS
// counts its backup boot sector outside the file system: a device may end before it.
TEST_F(DriveEnumerationTest, ADeviceThatEndsBeforeItsVolumeIsToldHowMuchItHolds) {
  ApplyDefaultRecoverySettings(ctx.RecoverySettings);
  struct Case {
    char16_t letter;
    size_t textOffset;
    const char* text;
    uint64_t volumeSectors;  // in the boot sector
    uint64_t deviceSectors;
    uint64_t expected;       // SectorsOnDevice
  };
  // C: holds 24 of 2048 sectors and reports 24; D: holds them all and reports 0. E: lacks a single
  // sector and reports 4095. F: ends right after its 1023 NTFS sectors, without the backup, and
  // still counts as whole.
  const Case cases[] = {{u'C', 54, "FAT16   ", 2048, 24, 24},  {u'D', 54, "FAT16   ", 2048, 2048, 0},
                        {u'E', 82, "FAT32   ", 4096, 4095, 4095}, {u'F', 3, "NTFS    ", 1023, 1023, 0},
                        {u'G', 3, "NTFS    ", 1023, 1000, 1000}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.deviceSectors * kSectorSize, 0);
    std::vector<uint8_t> boot = BootSectorWith(c.textOffset, c.text);
    boot[11] = 0x00;  // 512 bytes a sector
    boot[12] = 0x02;
    if (c.textOffset == 3) {
      // These are the two low bytes of a wider little-endian field: 1023 is 0x03FF, stored as FF
      // 03. Volume sizes in the table must therefore stay below 65,536.
      boot[0x28] = static_cast<uint8_t>(c.volumeSectors & 0xFF);  // NTFS: the sectors before the backup
      boot[0x29] = static_cast<uint8_t>(c.volumeSectors >> 8);
    } else {
      boot[0x20] = static_cast<uint8_t>(c.volumeSectors & 0xFF);  // FAT: the 32-bit total
      boot[0x21] = static_cast<uint8_t>(c.volumeSectors >> 8);
      boot[14] = 1;                            // a reserved sector,
      boot[16] = 2;                            // two FATs
      // FAT32 keeps this count at byte 36, FAT16 at 22. The FAT16 volumes then need 1 + 2 x 8 = 17
      // sectors ahead of their data, which the 24-sector device of C: still holds.
      boot[c.textOffset == 82 ? 36 : 22] = 8;  // of 8 sectors
    }
    std::copy(boot.begin(), boot.end(), bytes.begin());
    // The catalogue reports the full volume size even for a short device, so the shortfall shows
    // in the device's bytes alone.
    AddVolume(c.letter, std::move(bytes), {DriveKind::Fixed, c.volumeSectors * kSectorSize, u""});
  }
  // A sector that fails to read is not the end.
  opener.Devices[VolumeDevicePath(u'C')].BadSectors = {10};

  EnumerateLogicalDrives(ctx, catalogue);

  ASSERT_EQ(ctx.LogicalDriveCount, static_cast<uint16_t>(std::size(cases)));
  // Slot i answers case i because the cases stand in ascending letter order, the order in which
  // drives are listed.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(static_cast<char>(cases[i].letter));
    EXPECT_EQ(ctx.LogicalDriveTable[i].SectorsOnDevice, cases[i].expected);
  }
}

TEST(BootSectorClassification, ByTextsOnly) {
  struct Case {
    size_t offset;
    const char* text;
    uint16_t code;
  };
  const Case cases[] = {{3, "NTFS    ", kFileSystemNtfs},   {54, "FAT16   ", kFileSystemFat16},
                        {82, "FAT32   ", kFileSystemFat32},  {54, "FAT12   ", kFileSystemUnknown},
                        {3, "EXFAT   ", kFileSystemUnknown}, {0, "", kFileSystemUnknown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ClassifyBootSector(BootSectorWith(c.offset, c.text)), c.code);
  }
  EXPECT_EQ(ClassifyBootSector({}), kFileSystemUnknown);
}

// An empty name means either a file system the engine reads or a sector with no known text, so the
// code from ClassifyBootSector is needed to tell these two apart.
TEST(BootSectorClassification, FileSystemsNotReadHereAreNamed) {
  struct Case {
    size_t offset;
    const char* text;
    const char16_t* name;
  };
  const Case cases[] = {{3, "EXFAT   ", u"exFAT"}, {3, "ReFS", u"ReFS"},  {54, "FAT12   ", u"FAT12"},
                        {3, "NTFS    ", u""},      {54, "FAT16   ", u""}, {82, "FAT32   ", u""},
                        {0, "", u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UnsupportedFileSystemName(BootSectorWith(c.offset, c.text)), c.name);
  }
}

}  // namespace
