// The drive page's identification of real volumes and the Quick Scan that
// follows it: a damaged boot sector is read from the backup Quick Scan uses, and
// a file system the program does not read (made by its own tools) is said to be
// unsupported instead of sending the user to another scan.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "DamagedImage.h"
#include "FatImageSession.h"
#include "Fixtures.h"
#include "TableDriveCatalogue.h"
#include "drives/DriveEnumeration.h"

namespace {

using testsupport::DamagedImage;
using testsupport::FatImageSession;

uint64_t SizeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return static_cast<uint64_t>(info.st_size);
}

// Lists the image as drive D: as the drive page does, and chooses it as the drive
// tree does (its code, its whole sector count as count and end).
void ListAndChooseDriveD(FatImageSession& session, const std::string& imagePath) {
  testsupport::TableDriveCatalogue catalogue;
  catalogue.Letters[u'D'] = {engine::DriveKind::Fixed, SizeOf(imagePath), u"TEST"};
  engine::EnumerateLogicalDrives(session.ctx, catalogue);
  ASSERT_EQ(session.ctx.LogicalDriveCount, 1);
  const engine::LogicalDriveEntry& drive = session.ctx.LogicalDriveTable[0];
  engine::SourceSelectionRecord& selection = session.ctx.SourceSelection;
  selection.FileSystemCode = drive.FileSystemCode;
  selection.SectorCount = static_cast<uint32_t>(drive.SectorCount);
  selection.EndSector = selection.SectorCount;
  selection.StartSector = 0;
  selection.EntryIndex = 0;
}

struct DamagedBootCase {
  const char* fixture;
  uint16_t code;
};

class DamagedBootSectorDrive : public testing::TestWithParam<DamagedBootCase> {};

TEST_P(DamagedBootSectorDrive, IsListedFromItsBackupAndQuickScannedWhole) {
  const DamagedBootCase& param = GetParam();
  const std::string pristinePath = fixtures::LoadFixture(param.fixture).ImagePath;
  FatImageSession pristine(pristinePath, param.code);
  ASSERT_EQ(pristine.QuickScan(), 1);
  ASSERT_GT(pristine.ctx.Results.FileCount, 20);

  DamagedImage image(pristinePath, std::string(param.fixture) + "-no-boot-sector");
  image.Write(0, std::vector<uint8_t>(512, 0));
  FatImageSession session(image.Path(), engine::kFileSystemUnknown);
  ListAndChooseDriveD(session, image.Path());
  EXPECT_EQ(session.ctx.LogicalDriveTable[0].FileSystemCode, param.code);
  EXPECT_EQ(session.ctx.LogicalDriveTable[0].SectorsPerCluster, pristine.ctx.ActiveVolume.SectorsPerCluster);

  ASSERT_EQ(session.QuickScan(), 1);
  EXPECT_EQ(session.ctx.Results.FileCount, pristine.ctx.Results.FileCount);
  EXPECT_EQ(session.ctx.Results.FolderCount, pristine.ctx.Results.FolderCount);
  EXPECT_TRUE(session.host.CallsStartingWith("Message ").empty())
      << testing::PrintToString(session.host.CallsStartingWith("Message "));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedBootSectorDrive,
                         testing::Values(DamagedBootCase{"standard-fat32", engine::kFileSystemFat32},
                                         DamagedBootCase{"standard-ntfs", engine::kFileSystemNtfs}));

struct UnsupportedCase {
  const char* image;
  const char16_t* name;
};

class UnsupportedFileSystemDrive : public testing::TestWithParam<UnsupportedCase> {};

TEST_P(UnsupportedFileSystemDrive, IsNamedAndQuickScanSaysItIsNotSupported) {
  const std::string path = std::string(PELMO_UNSUPPORTED_IMAGES_DIR) + "/" + GetParam().image;
  FatImageSession session(path, engine::kFileSystemUnknown);
  ListAndChooseDriveD(session, path);
  EXPECT_EQ(session.ctx.LogicalDriveTable[0].FileSystemCode, engine::kFileSystemUnknown);
  EXPECT_EQ(session.ctx.LogicalDriveTable[0].UnsupportedFileSystem, GetParam().name);

  EXPECT_EQ(session.QuickScan(), 0);
  EXPECT_EQ(session.ctx.MessageRequest.Text, engine::UnsupportedFileSystemText(GetParam().name));
  EXPECT_EQ(session.ctx.ScanControl.ParametersNotFound.load(), 0);
  EXPECT_EQ(session.ctx.Results.FileCount, 0);
  EXPECT_EQ(session.host.CallsStartingWith("Message ").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnsupportedFileSystemDrive,
                         testing::Values(UnsupportedCase{"fat12.img", u"FAT12"},
                                         UnsupportedCase{"exfat.img", u"exFAT"}));

}  // namespace
