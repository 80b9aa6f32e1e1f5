// Every place that reads a boot sector (the drive page's name, length and space,
// the partition list and search, the raw scans, the found volumes, Quick Scan)
// names the type and the size the one reader of each fact gives, on volumes
// mkfs.fat and mkntfs made with every parameter that changes them and on copies
// damaged where two readings could part: FAT32's type text in FAT16's boot code,
// FAT16's in FAT32's reserved bytes, a type text cut short, a cluster-size byte
// gone bad beside a sector of 4,096 bytes, a FAT32 volume of fewer clusters than
// FAT16 needs.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "DamagedImage.h"
#include "FatImageSession.h"
#include "ProcessTempFolder.h"
#include "drives/BootSectorLength.h"
#include "drives/DriveEnumeration.h"
#include "drives/VolumeSpace.h"
#include "extensive/FatVolumeAnalysis.h"
#include "extensive/RawFatScan.h"
#include "extensive/RawNtfsScan.h"
#include "fat/FatBootSector.h"
#include "ntfs/NtfsBootSector.h"
#include "partitions/PartitionRecords.h"
#include "posix/ImageFileSource.h"

namespace {

using engine::kFileSystemFat16;
using engine::kFileSystemFat32;
using engine::kFileSystemNtfs;
using Sector = std::array<uint8_t, 512>;

// An image made by `commands` (with $img its path and $dir a folder of files to
// put on it), once per process.
std::string MadeImage(const std::string& name, const std::string& commands) {
  static std::map<std::string, std::string> made;
  if (const auto found = made.find(name); found != made.end()) return found->second;
  const std::filesystem::path dir = testsupport::FreshFolderInProcessTemp("readers-" + name);
  const std::string image = (dir / (name + ".img")).string();
  const std::string script = "set -e; export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null; img='" + image + "'; dir='" +
                             dir.string() + "'; seq 1 3000 >\"$dir/numbers.txt\"; seq 5 9000 >\"$dir/more.txt\"; { " +
                             commands + "; } >/dev/null 2>&1";
  if (std::system(script.c_str()) != 0) throw std::runtime_error("cannot make " + name + ": " + commands);
  return made[name] = image;
}

Sector BootSectorOf(const std::string& image) {
  Sector sector{};
  std::ifstream(image, std::ios::binary).read(reinterpret_cast<char*>(sector.data()), sector.size());
  return sector;
}

std::optional<engine::VolumeSpace> SpaceOf(const std::string& image) {
  auto source = platform::ImageFileSource::Open(image);
  if (source == nullptr) throw std::runtime_error("cannot open " + image);
  return engine::CountVolumeSpace(*source);
}

// What the whole parser makes of an intact boot sector: the volume's sectors
// (512 bytes each) and its length with NTFS's backup boot sector.
struct IntactSize {
  uint64_t Sectors = 0;
  uint64_t Bytes = 0;
};
IntactSize SizeOfIntact(const Sector& sector, uint16_t type) {
  if (type == kFileSystemNtfs) {
    const std::optional<engine::NtfsBootFields> fields = engine::ParseNtfsBootSector(sector);
    if (!fields) throw std::runtime_error("not an intact NTFS boot sector");
    return {fields->TotalSectors, (fields->TotalSectors + fields->VolumeSectorScale()) * 512};
  }
  const std::optional<engine::FatBootFields> fields = engine::ParseFatBootSector(sector, type == kFileSystemFat32);
  if (!fields) throw std::runtime_error("not an intact FAT boot sector");
  return {fields->TotalSectors, fields->TotalSectors * 512};
}

// Every reader of `image`'s boot sector names `type` and the size of the intact
// volume, where it reads a size. Quick Scan lists the files put on it `withFiles`.
void ExpectEveryReaderAgrees(const std::string& image, uint16_t type, const IntactSize& intact,
                             bool withFiles = true) {
  const Sector sector = BootSectorOf(image);
  const bool fat = type == kFileSystemFat16 || type == kFileSystemFat32;
  EXPECT_EQ(engine::ClassifyBootSector(sector), type);
  EXPECT_EQ(engine::ClassifyListedPartition(sector, 0, false), type);
  const engine::FoundBootSector found = engine::RecogniseBootSector(sector);
  EXPECT_EQ(found.FileSystemCode, type);
  EXPECT_EQ(found.SectorCount, intact.Sectors);
  EXPECT_EQ(engine::IsFatBootCandidate(sector), fat);
  EXPECT_EQ(engine::IsNtfsBootCandidate(sector), type == kFileSystemNtfs);

  const std::optional<uint64_t> length = engine::VolumeBytesFromBootSector(sector);
  const std::optional<engine::VolumeSpace> space = SpaceOf(image);
  if (type == kFileSystemNtfs) {
    // The length holds whatever else is damaged: the backup boot sector lies at its end.
    EXPECT_EQ(length, intact.Bytes);
    const std::optional<engine::NtfsBootFields> fields = engine::ParseNtfsBootSector(sector);
    ASSERT_EQ(space.has_value(), fields.has_value());
    if (fields) {
      const uint64_t clusterBytes = uint64_t{fields->SectorsPerCluster} * 512;
      EXPECT_EQ(space->TotalBytes, fields->TotalSectors / fields->SectorsPerCluster * clusterBytes);
    }
    return;
  }
  const std::optional<engine::FatBootFields> fields = engine::ParseFatBootSector(sector, type == kFileSystemFat32);
  const std::optional<engine::FoundVolume> foundVolume = engine::FatVolumeFromBootSector(sector, 0, 0);
  ASSERT_EQ(length.has_value(), fields.has_value());
  ASSERT_EQ(space.has_value(), fields.has_value());
  ASSERT_EQ(foundVolume.has_value(), fields.has_value());
  if (!fields) return;
  EXPECT_EQ(*length, intact.Bytes);
  EXPECT_EQ(foundVolume->FileSystemCode, type);
  const std::optional<engine::FatVolumeRegions> regions = engine::LayOutFatVolume(*fields, 0, fields->RootSectors);
  ASSERT_TRUE(regions.has_value());
  EXPECT_EQ(foundVolume->ClusterBase, regions->ClusterBase);
  EXPECT_EQ(space->TotalBytes, (regions->HighestCluster - 1) * fields->SectorsPerCluster * 512);

  // Quick Scan reads it as the type the drive page names, and finds the files put on it.
  testsupport::FatImageSession session(image, type);
  ASSERT_EQ(session.QuickScan(), 1);
  if (!withFiles) return;
  const auto listed = session.ListedPaths();
  EXPECT_EQ(listed.count("numbers.txt"), 1u);
  EXPECT_EQ(listed.count("more.txt"), 1u);
}

struct MadeVolume {
  const char* Name;
  const char* Commands;
  uint16_t Type;
  bool WithFiles = true;  // FAT: two files put with mtools
};

// -r root entries, -f FATs, -R reserved sectors, -s sectors per cluster, -S
// bytes per sector, mkntfs -s and -c: each changes where a reader finds the size.
const MadeVolume kVolumes[] = {
    {"fat16-r512", "mkfs.fat -C -F 16 -s 1 -r 512 $img 4200", kFileSystemFat16},
    {"fat16-s64-f1-R4", "mkfs.fat -C -F 16 -s 64 -f 1 -R 4 $img 140000", kFileSystemFat16},
    {"fat16-S4096-r1024", "mkfs.fat -C -F 16 -S 4096 -s 1 -r 1024 $img 17000", kFileSystemFat16},
    {"fat16-S2048-s2", "mkfs.fat -C -F 16 -S 2048 -s 2 $img 34000", kFileSystemFat16},
    {"fat32-R40", "mkfs.fat -C -F 32 -s 1 -R 40 $img 34000", kFileSystemFat32},
    {"fat32-S4096-f1", "mkfs.fat -C -F 32 -S 4096 -s 1 -f 1 $img 270000", kFileSystemFat32},
    // mkfs.fat makes FAT32 of fewer clusters than FAT16 needs (it warns), and Linux
    // mounts it as FAT32 by the same field; mtools and The Sleuth Kit go by the
    // count and read no root in it, so it holds no files.
    {"fat32-few-clusters", "mkfs.fat -C -F 32 -s 8 $img 8192", kFileSystemFat32, false},
    {"ntfs-s512-c4096", "truncate -s 16M $img; mkntfs -F -q -f -s 512 -c 4096 $img", kFileSystemNtfs},
    {"ntfs-s512-c512", "truncate -s 16M $img; mkntfs -F -q -f -s 512 -c 512 $img", kFileSystemNtfs},
    {"ntfs-s4096-c4096", "truncate -s 16M $img; mkntfs -F -q -f -s 4096 -c 4096 $img", kFileSystemNtfs},
    {"ntfs-s2048-c16384", "truncate -s 32M $img; mkntfs -F -q -f -s 2048 -c 16384 $img", kFileSystemNtfs},
};

std::string VolumeImage(const MadeVolume& volume) {
  std::string commands = volume.Commands;
  if (volume.Type != kFileSystemNtfs && volume.WithFiles) commands += "; mcopy -i $img \"$dir/numbers.txt\" \"$dir/more.txt\" ::/";
  return MadeImage(volume.Name, commands);
}

const MadeVolume& Volume(const std::string& name) {
  for (const MadeVolume& volume : kVolumes) {
    if (name == volume.Name) return volume;
  }
  throw std::runtime_error("no volume " + name);
}

TEST(BootSectorReadersImageTest, EveryReaderNamesTheTypeAndSizeTheToolsWrote) {
  for (const MadeVolume& volume : kVolumes) {
    SCOPED_TRACE(volume.Name);
    const std::string image = VolumeImage(volume);
    const Sector sector = BootSectorOf(image);
    ExpectEveryReaderAgrees(image, volume.Type, SizeOfIntact(sector, volume.Type), volume.WithFiles);
    // The volume fills the image, less what mkfs.fat leaves over in its last cluster or track.
    const std::optional<uint64_t> length = engine::VolumeBytesFromBootSector(sector);
    ASSERT_TRUE(length.has_value());
    EXPECT_LE(*length, std::filesystem::file_size(image));
    EXPECT_GT(*length, std::filesystem::file_size(image) * 99 / 100);
  }
}

// Bytes written over a copy of a volume's boot sector.
struct Damage {
  const char* Name;
  const char* Volume;
  std::vector<std::pair<uint64_t, std::string>> Writes;
  uint16_t Type;  // the type every reader is to name
};

TEST(BootSectorReadersImageTest, EveryReaderOfADamagedBootSectorNamesTheSameTypeAndSize) {
  const std::string zeros(4, '\0');
  const Damage damages[] = {
      // FAT16's boot code at 82 holding FAT32's text: only FAT16's layout reads (below).
      {"FAT32's text in FAT16's boot code", "fat16-r512", {{82, "FAT32   "}}, kFileSystemFat16},
      {"FAT32's text at 82 and no extended parameters", "fat16-r512", {{82, "FAT32   "}, {36, zeros}},
       kFileSystemFat16},
      {"FAT16's text in FAT32's reserved bytes", "fat32-R40", {{54, "FAT16   "}}, kFileSystemFat32},
      {"FAT32's text without its FAT", "fat32-R40", {{82, "XYZ"}}, kFileSystemFat32},
      {"a FAT16 of 4,096-byte sectors with a bad cluster size", "fat16-S4096-r1024", {{13, "\x03"}},
       kFileSystemFat16},
      {"an NTFS of 4,096-byte sectors with a bad cluster size", "ntfs-s4096-c4096", {{13, "\x03"}},
       kFileSystemNtfs},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.Name);
    const std::string intact = VolumeImage(Volume(damage.Volume));
    testsupport::DamagedImage image(intact, std::string("readers-damaged-") + damage.Volume);
    for (const auto& [offset, bytes] : damage.Writes) {
      image.Write(offset, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    // The size is the intact volume's, in its own sectors' worth of 512 bytes.
    ExpectEveryReaderAgrees(image.Path(), damage.Type, SizeOfIntact(BootSectorOf(intact), damage.Type));
  }
}

// Where a boot sector holds both type texts, the layout the 16-bit FAT size
// names is the one that reads: FAT16's boot sector read as FAT32 gives no volume.
TEST(BootSectorReadersImageTest, AFat16BootSectorHoldingFat32sTextReadsOnlyAsFat16) {
  const std::string intact = VolumeImage(Volume("fat16-r512"));
  testsupport::DamagedImage image(intact, "readers-both-texts");
  image.Write(82, std::span(reinterpret_cast<const uint8_t*>("FAT32   "), 8));
  testsupport::FatImageSession asFat32(image.Path(), kFileSystemFat32);
  EXPECT_NE(asFat32.QuickScan(), 1);
  testsupport::FatImageSession asFat16(image.Path(), kFileSystemFat16);
  ASSERT_EQ(asFat16.QuickScan(), 1);
  testsupport::FatImageSession original(intact, kFileSystemFat16);
  ASSERT_EQ(original.QuickScan(), 1);
  EXPECT_EQ(asFat16.ListedPaths().size(), original.ListedPaths().size());
}

}  // namespace
