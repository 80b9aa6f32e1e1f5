/*
 * Checks the engine's count of a volume's free and total bytes against what mtools and ntfsinfo
 * report for image files. The helpers run a tool through the shell, pick the number out of its
 * text with a regular expression and throw when it is not there, so a tool that fails to run shows
 * as an error and not as a wrong count. The tests cover intact volumes, damaged ones that still
 * count or give nothing, and the check that a reported size fits the volume.
 */
#include "drives/VolumeSpace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "Fixtures.h"
#include "ImageFileSource.h"
#include "ProcessTempFolder.h"

namespace {

// Returns what the command wrote to standard output. The exit status goes unread, as pclose runs
// as the pointer's deleter, so callers notice a failed command by the text they miss.
std::string CommandOutput(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string text;
  char buffer[4096];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe.get())) text.append(buffer, got);
  return text;
}

// mtools ends a listing with "  15 108 096 bytes free".
uint64_t MtoolsFreeBytes(const std::string& imagePath) {
  std::smatch match;
  std::string text = CommandOutput("MTOOLS_SKIP_CHECK=1 mdir -i '" + imagePath + "' :: 2>/dev/null");
  static const std::regex bytesFree(R"(([\d ]+) bytes free)");
  if (!std::regex_search(text, match, bytesFree)) throw std::runtime_error("no free bytes in: " + text);
  // The number comes in groups of digits. std::stoull would stop at the first gap and read "15 108
  // 096" as 15, so the spaces are taken out first.
  std::string digits;
  for (char c : match[1].str()) if (c != ' ') digits += c;
  return std::stoull(digits);
}

// ntfsinfo prints "Free Clusters: 7136 (87.1%)".
uint64_t OracleFreeBytes(const fixtures::FixtureImage& image, fixtures::ImageKind kind) {
  std::smatch match;
  if (kind == fixtures::ImageKind::Ntfs) {
    const std::string text = CommandOutput("ntfsinfo -m -f '" + image.ImagePath + "' 2>/dev/null");
    static const std::regex freeClusters(R"(Free Clusters:\s*(\d+))"), clusterSize(R"(Cluster Size:\s*(\d+))");
    if (!std::regex_search(text, match, freeClusters)) throw std::runtime_error("no free clusters in: " + text);
    // The count is taken out before the next search reuses match. With 4096-byte clusters, 7136
    // free ones make 29,229,056 bytes.
    const uint64_t clusters = std::stoull(match[1]);
    if (!std::regex_search(text, match, clusterSize)) throw std::runtime_error("no cluster size in: " + text);
    return clusters * std::stoull(match[1]);
  }
  return MtoolsFreeBytes(image.ImagePath);
}

// Throws when the image cannot be opened, so an empty result means that the count itself gave
// nothing.
std::optional<engine::VolumeSpace> CountImage(const std::string& path) {
  auto source = platform::ImageFileSource::Open(path);
  if (source == nullptr) throw std::runtime_error("cannot open " + path);
  return engine::CountVolumeSpace(*source);
}

TEST(VolumeSpaceTest, CountsTheFreeSpaceTheFileSystemsOwnToolsReport) {
  for (auto kind : {fixtures::ImageKind::Fat16, fixtures::ImageKind::Fat32, fixtures::ImageKind::Ntfs}) {
    const fixtures::FixtureImage& image = fixtures::StandardImage(kind);
    SCOPED_TRACE(image.ImagePath);
    auto source = platform::ImageFileSource::Open(image.ImagePath);
    ASSERT_NE(source, nullptr);
    const std::optional<engine::VolumeSpace> space = engine::CountVolumeSpace(*source);
    ASSERT_TRUE(space.has_value());
    // The free bytes must match exactly. The total is held to a looser check against the image
    // size, since a volume's total may leave out the file system's own records.
    EXPECT_EQ(space->FreeBytes, OracleFreeBytes(image, kind));
    std::ifstream file(image.ImagePath, std::ios::binary | std::ios::ate);
    const uint64_t imageBytes = static_cast<uint64_t>(file.tellg());
    EXPECT_TRUE(engine::SpaceQueryFitsVolume(space->TotalBytes, imageBytes));
    EXPECT_LT(space->FreeBytes, space->TotalBytes);
  }
}

TEST(VolumeSpaceTest, AVolumeItCannotCountGivesNothing) {
  const std::string dir = testsupport::ProcessTempFolder().string() + "/";
  // A FAT12 floppy: a file system the engine does not read.
  const std::string floppy = dir + "volume-space-fat12.img";
  // mkfs.fat -C refuses to write over an existing file, so one left by an earlier run has to go.
  std::remove(floppy.c_str());
  ASSERT_EQ(std::system(("mkfs.fat -C -F 12 '" + floppy + "' 1440 >/dev/null").c_str()), 0);
  // An NTFS volume whose $Bitmap record is overwritten.
  const fixtures::FixtureImage& ntfs = fixtures::StandardImage(fixtures::ImageKind::Ntfs);
  const std::string damaged = dir + "volume-space-damaged-bitmap.img";
  ASSERT_EQ(std::system(("cp '" + ntfs.ImagePath + "' '" + damaged + "'").c_str()), 0);
  {
    auto source = platform::ImageFileSource::Open(damaged);
    ASSERT_NE(source, nullptr);
    uint8_t boot[512];
    uint64_t position = 0;
    uint32_t got = 0;
    ASSERT_TRUE(source->Seek(0, engine::SeekMethod::Begin, position) && source->Read(boot, 512, got));
    uint64_t mftCluster = 0;
    // The first cluster of the MFT is an 8-byte little-endian number at 0x30, so it is put
    // together from the highest byte down.
    for (int i = 7; i >= 0; --i) mftCluster = mftCluster << 8 | boot[0x30 + i];
    const uint64_t clusterBytes = uint64_t{boot[13]} * 512;
    std::fstream file(damaged, std::ios::binary | std::ios::in | std::ios::out);
    // $Bitmap is record 6 of the MFT, counted here in records of 1024 bytes. An MFT at cluster 4
    // with 4096-byte clusters would put it at 16,384 + 6,144 = 22,528. The write replaces the
    // record's FILE signature.
    file.seekp(static_cast<std::streamoff>(mftCluster * clusterBytes + 6 * 1024));
    file.write("XXXX", 4);
  }
  for (const std::string& path : {floppy, damaged}) {
    SCOPED_TRACE(path);
    auto source = platform::ImageFileSource::Open(path);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(engine::CountVolumeSpace(*source).has_value());
  }
}

// Every FAT layout mkfs.fat makes (make-fat-layouts.sh), clusters of 512 KiB too.
TEST(VolumeSpaceTest, CountsEveryFatLayoutAsMtoolsDoes) {
  std::ifstream index(std::string(PELMO_FAT_LAYOUTS_DIR) + "/layouts.txt");
  int counted = 0;
  for (std::string line; std::getline(index, line); ++counted) {
    const std::string path = std::string(PELMO_FAT_LAYOUTS_DIR) + "/" + line.substr(0, line.find(' ')) + ".img";
    SCOPED_TRACE(path);
    const std::optional<engine::VolumeSpace> space = CountImage(path);
    ASSERT_TRUE(space.has_value());
    EXPECT_EQ(space->FreeBytes, MtoolsFreeBytes(path));
    EXPECT_TRUE(engine::SpaceQueryFitsVolume(space->TotalBytes, std::filesystem::file_size(path)));
  }
  // With a missing or nearly empty index the loop would pass without checking much; the count
  // catches that.
  EXPECT_GT(counted, 10);
}

// A damaged boot sector is read as Quick Scan reads it: a FAT16 root-entry count
// the root's folders mend, a FAT32 volume whose FAT16 sectors-per-FAT field is not
// zero (the texts name the file system), a FAT32 primary boot sector with no
// reserved sector (its backup is read). The count is the intact volume's.
TEST(VolumeSpaceTest, ADamagedFatBootSectorIsReadAsQuickScanReadsIt) {
  const std::string dir = testsupport::ProcessTempFolder().string() + "/";
  const struct {
    fixtures::ImageKind Kind;
    const char* Name;
    uint64_t Offset;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {fixtures::ImageKind::Fat16, "root-count-0", 17, {0, 0}},
      {fixtures::ImageKind::Fat32, "fat16-field", 22, {0x40, 0}},
      {fixtures::ImageKind::Fat32, "no-reserved", 14, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fixtures::FixtureImage& intact = fixtures::StandardImage(c.Kind);
    const std::string damaged = dir + "volume-space-" + c.Name + ".img";
    // A failed assertion below leaves the copy behind, so the next run must be able to replace it.
    std::filesystem::copy_file(intact.ImagePath, damaged, std::filesystem::copy_options::overwrite_existing);
    {
      std::fstream file(damaged, std::ios::binary | std::ios::in | std::ios::out);
      file.seekp(static_cast<std::streamoff>(c.Offset));
      file.write(reinterpret_cast<const char*>(c.Bytes.data()), static_cast<std::streamsize>(c.Bytes.size()));
    }
    const std::optional<engine::VolumeSpace> space = CountImage(damaged);
    ASSERT_TRUE(space.has_value());
    // The tools are asked about the intact image, so the expected number does not depend on how
    // they take the damage.
    EXPECT_EQ(space->FreeBytes, OracleFreeBytes(intact, c.Kind));
    EXPECT_EQ(space->TotalBytes, CountImage(intact.ImagePath)->TotalBytes);
    std::filesystem::remove(damaged);
  }
}

// The reported size has to lie near the volume's: 255 of 256 MiB fits, but one byte more than the
// volume does not, nor does one byte less than half of it.
TEST(VolumeSpaceTest, AQueryAnsweringForAnotherDiskDoesNotFitTheVolume) {
  constexpr uint64_t kVolume = 256ull << 20;
  const struct {
    uint64_t reported;
    bool fits;
  } cases[] = {
      {kVolume - (1 << 20), true},   // the volume less its own records
      {kVolume, true},
      {kVolume + 1, false},          // more than the volume holds
      {252ull << 30, false},         // the host disk that holds the image
      {kVolume / 2 - 1, false},      // far too small
      {0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::SpaceQueryFitsVolume(c.reported, kVolume), c.fits) << c.reported;
  }
}

}  // namespace
