// The label and file-system name read from boot sectors that mkfs.fat, mlabel and
// mkntfs wrote, against what those tools were told.
#include "drives/BootSectorLabel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

std::array<uint8_t, 512> BootSectorMadeBy(const std::string& commands) {
  // One image per test and process: ctest runs the cases side by side.
  const std::string image = (std::filesystem::temp_directory_path() /
                             ("pelmo-boot-label-" + std::to_string(::getpid()) + "-" +
                              testing::UnitTest::GetInstance()->current_test_info()->name() + ".img"))
                                .string();
  std::filesystem::remove(image);
  const std::string script = "set -e; img='" + image + "'; { " + commands + "; } >/dev/null 2>&1";
  EXPECT_EQ(std::system(script.c_str()), 0) << commands;
  std::array<uint8_t, 512> sector{};
  std::ifstream(image, std::ios::binary).read(reinterpret_cast<char*>(sector.data()), sector.size());
  std::filesystem::remove(image);
  return sector;
}

TEST(BootSectorLabelTest, GivesTheLabelAndNameTheToolsWrote) {
  struct Case {
    const char* commands;
    std::u16string name;
    std::u16string label;
  };
  const Case cases[] = {
      {"mkfs.fat -C -F 16 -n 'HOLIDAY' $img 16384", u"FAT", u"HOLIDAY"},
      {"mkfs.fat -C -F 32 -n 'USB DISK' $img 66000", u"FAT32", u"USB DISK"},
      {"mkfs.fat -C -F 32 $img 66000", u"FAT32", u""},  // "NO NAME"
      {"mkfs.fat -C -F 32 -n OLD $img 66000; MTOOLS_SKIP_CHECK=1 mlabel -i $img ::NEW", u"FAT32", u"NEW"},
      {"truncate -s 8M $img; mkntfs -F -q -f -L Archive $img", u"NTFS", u""},  // NTFS keeps it in $Volume
      {"truncate -s 1M $img", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    const std::array<uint8_t, 512> sector = BootSectorMadeBy(c.commands);
    EXPECT_TRUE(engine::FileSystemNameOfBootSector(sector) == c.name);
    EXPECT_TRUE(engine::FatLabelOfBootSector(sector) == c.label);
  }
}

TEST(BootSectorLabelTest, ALabelWithControlCodesOrWithoutItsSignatureIsNone) {
  std::array<uint8_t, 512> sector = BootSectorMadeBy("mkfs.fat -C -F 16 -n 'HOLIDAY' $img 16384");
  sector[45] = 0x07;
  EXPECT_TRUE(engine::FatLabelOfBootSector(sector).empty());
  sector[45] = 'L';
  sector[38] = 0x28;  // the older parameters, which hold no label
  EXPECT_TRUE(engine::FatLabelOfBootSector(sector).empty());
}

}  // namespace
