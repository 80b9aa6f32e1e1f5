// A FAT32 volume formatted again with larger clusters (mkfs.fat -s over mkfs.fat
// -s, files put with mtools before and after): the old root stays where the new
// volume's clusters run. Every found volume lists only files whose bytes lie
// where its own geometry puts their first cluster; the old volume keeps its root.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ProcessTempFolder.h"
#include "RecordingHost.h"
#include "ReformattedImage.h"
#include "SectorReader.h"
#include "extensive/ExtensiveScan.h"
#include "extensive/FileSystemScan.h"
#include "posix/ImageFileSource.h"
#include "results/ResultStore.h"

namespace {

using testsupport::ToUtf8;

struct ResizeCase {
  uint32_t OldSectorsPerCluster;
  uint32_t NewSectorsPerCluster;
  uint32_t Megabytes;  // enough clusters for FAT32 at the larger size
};

std::ostream& operator<<(std::ostream& out, const ResizeCase& c) {
  return out << "-s " << c.OldSectorsPerCluster << " then -s " << c.NewSectorsPerCluster;
}

std::vector<uint8_t> PseudoRandomBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed;
  for (uint8_t& byte : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

void RunShell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

class ResizedFat32 : public testing::TestWithParam<ResizeCase> {
 protected:
  // The image: before the format a root of files and a folder tree, after it one file.
  void SetUp() override {
    const ResizeCase& c = GetParam();
    const std::filesystem::path folder =
        testsupport::FreshFolderInProcessTemp("resized-" + std::to_string(c.OldSectorsPerCluster) + "-" +
                                              std::to_string(c.NewSectorsPerCluster));
    image_ = (folder / "volume.img").string();
    const std::string tools = "MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null ";
    auto put = [&](const std::string& name, const std::string& target, size_t size, uint32_t seed) {
      originals_[name] = PseudoRandomBytes(size, seed);
      const std::string path = (folder / name).string();
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(originals_[name].data()), static_cast<std::streamsize>(size));
      RunShell(tools + "mcopy -i '" + image_ + "' '" + path + "' '::" + target + "'");
    };
    RunShell("truncate -s " + std::to_string(c.Megabytes) + "M '" + image_ + "'");
    RunShell("mkfs.fat -F 32 -s " + std::to_string(c.OldSectorsPerCluster) + " -i 1234ABCD '" + image_ + "' >/dev/null");
    for (uint32_t i = 1; i <= 5; ++i) put("OLD" + std::to_string(i) + ".BIN", "/", 300 + 700 * i, i);
    RunShell(tools + "mmd -i '" + image_ + "' ::/Keep ::/Keep/Inner");
    put("K1.BIN", "/Keep", 1500, 11);
    put("I1.BIN", "/Keep/Inner", 5000, 12);
    RunShell("mkfs.fat -F 32 -s " + std::to_string(c.NewSectorsPerCluster) + " -i 5678ABCD '" + image_ + "' >/dev/null");
    put("NEW1.BIN", "/", 2400, 21);
  }

  // Scans the image and builds the tree of found volume `index` (from 0); its
  // files by name, each read where the volume's geometry puts its first cluster.
  // False when the scan found no such volume.
  bool ListVolume(size_t index, engine::FoundVolume& volume, std::map<std::string, std::vector<uint8_t>>& files) {
    testsupport::RecordingHost host;
    platform::ImageDeviceOpener opener;
    engine::EngineContext ctx(host, opener);
    extensivetest::ServeReformattedImage(ctx, opener, image_, engine::kFileSystemFat32);
    engine::PrepareExtensiveScan(ctx);
    engine::ExtensiveScanThreadProc(ctx);
    if (index >= ctx.Results.FoundVolumes.size()) return false;
    volume = ctx.Results.FoundVolumes[index];
    ctx.ActiveVolume = volume;
    ctx.ActiveVolumeNumber = static_cast<uint16_t>(index + 1);
    engine::FileSystemScanThreadProc(ctx, engine::FileFilterTable{});
    for (const engine::FatFileEntry& file : ctx.Results.FatFiles) {
      std::vector<uint8_t> bytes((uint64_t{file.Size} + 511) / 512 * 512);
      const uint64_t first = volume.ClusterBase + uint64_t{volume.SectorsPerCluster} * file.FirstCluster;
      engine::ReadSectors(ctx, first, static_cast<uint32_t>(bytes.size() / 512), bytes);
      bytes.resize(file.Size);
      files[ToUtf8(file.Name)] = std::move(bytes);
    }
    return true;
  }

  std::string image_;
  std::map<std::string, std::vector<uint8_t>> originals_;
};

TEST_P(ResizedFat32, EveryVolumeListsOnlyFilesItsGeometryReads) {
  const ResizeCase& c = GetParam();
  std::map<uint32_t, std::map<std::string, std::vector<uint8_t>>> bySize;
  for (size_t index = 0;; ++index) {
    engine::FoundVolume volume;
    std::map<std::string, std::vector<uint8_t>> files;
    if (!ListVolume(index, volume, files)) break;
    for (const auto& [name, bytes] : files) {
      const auto original = originals_.find(name);
      ASSERT_NE(original, originals_.end()) << name << " in the volume of " << volume.SectorsPerCluster;
      EXPECT_TRUE(bytes == original->second)
          << name << " read with " << volume.SectorsPerCluster << " sectors per cluster at base " << volume.ClusterBase;
    }
    bySize[volume.SectorsPerCluster] = std::move(files);
  }
  ASSERT_EQ(bySize.count(c.NewSectorsPerCluster), 1u) << "the new volume";
  ASSERT_EQ(bySize.count(c.OldSectorsPerCluster), 1u) << "the old volume";
  EXPECT_EQ(bySize[c.NewSectorsPerCluster].count("NEW1.BIN"), 1u);
  for (const auto& [name, bytes] : originals_) {
    if (name != "NEW1.BIN") {
      EXPECT_EQ(bySize[c.OldSectorsPerCluster].count(name), 1u) << name << " in the old volume";
    }
  }
}

// The old root fills a cluster of its own where a cluster of the new volume
// begins (-s 8 then -s 16, -s 16 then -s 32); -s 2 then -s 8 leaves it inside one.
INSTANTIATE_TEST_SUITE_P(Sizes, ResizedFat32,
                         testing::Values(ResizeCase{8, 16, 544}, ResizeCase{16, 32, 1100}, ResizeCase{2, 8, 300}),
                         [](const testing::TestParamInfo<ResizeCase>& info) {
                           return "s" + std::to_string(info.param.OldSectorsPerCluster) + "to" +
                                  std::to_string(info.param.NewSectorsPerCluster);
                         });

}  // namespace
