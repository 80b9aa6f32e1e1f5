// A FAT16 root region read for what it still holds (long-names-root.recipe: 40
// files, no folder): a root-entry count that does not fill whole sectors, and a
// first root sector zeroed, filled with random bytes or overwritten by text. The
// Sleuth Kit lists the damaged image; Quick Scan lists the same and saves each
// file as it was written, and Extensive Scan finds the volume and lists the same.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "DamagedImage.h"
#include "FatImageSession.h"
#include "Fixtures.h"
#include "ProcessTempFolder.h"
#include "SleuthKitListing.h"
#include "copyout/SaveCheckedItems.h"
#include "extensive/ExtensiveScan.h"
#include "extensive/FileSystemScan.h"
#include "posix/PosixOutputFileSystem.h"

void ExpectListingEqualsSleuthKit(testsupport::FatImageSession& session, const std::string& oracleImagePath);

namespace {

namespace fs = std::filesystem;
using testsupport::DamagedImage;
using testsupport::FatImageSession;
using testsupport::OverwritingText;

struct RootDamage {
  const char* Name;
  std::function<void(DamagedImage&, uint64_t rootByte)> Apply;
  std::size_t FilesLeft;  // what fls lists of the damaged image
};

std::vector<uint8_t> RandomBytes(std::size_t count) {
  std::mt19937 random(71);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

const RootDamage kDamages[] = {
    {"whole", [](DamagedImage&, uint64_t) {}, 40},
    // 500 entries reach into the 32nd sector: the same 32 sectors as the 512 formatted.
    {"count-500", [](DamagedImage& image, uint64_t) { image.Write(17, std::vector<uint8_t>{0xF4, 0x01}); }, 40},
    {"zeroed", [](DamagedImage& image, uint64_t root) { image.Write(root, std::vector<uint8_t>(512, 0)); }, 36},
    {"random", [](DamagedImage& image, uint64_t root) { image.Write(root, RandomBytes(512)); }, 36},
    {"text", [](DamagedImage& image, uint64_t root) { image.Write(root, OverwritingText(512)); }, 36},
};

// The first byte of the root region, from the boot sector.
uint64_t RootByte(const DamagedImage& image) {
  const std::vector<uint8_t> boot = image.Read(0, 512);
  const uint64_t reserved = boot[14] | boot[15] << 8;
  const uint64_t perFat = boot[22] | boot[23] << 8;
  return (reserved + boot[16] * perFat) * 512;
}

using fixtures::ReadHostFile;

// Saves every file of the root and compares it with the bytes the recipe wrote.
void ExpectRootFilesSavedWhole(FatImageSession& session, const fixtures::FixtureImage& fixture, const char* name) {
  const fs::path target = testsupport::FreshFolderInProcessTemp(std::string("long-names-root-save-") + name);
  EXPECT_TRUE(session.SaveRootInto(target).AllSaved());
  for (const engine::FatFileEntry* file : session.ctx.Results.FatFilesIn(0)) {
    const std::string fileName = testsupport::ToUtf8(file->Name);
    const fixtures::ManifestEntry* original = fixture.Find("/" + fileName);
    ASSERT_NE(original, nullptr) << fileName;
    EXPECT_EQ(ReadHostFile(target / fileName), fixture.ReadOriginal(*original)) << fileName;
  }
  fs::remove_all(target);
}

// Extensive Scan over the image: the volume its boot sector gives is found, and
// its root lists what fls lists.
void ExpectFoundByExtensiveScan(const std::string& imagePath, const std::map<std::string, testsupport::OracleEntry>& oracle,
                                uint16_t fileSystemCode = engine::kFileSystemFat16) {
  FatImageSession session(imagePath, fileSystemCode);
  engine::EngineContext& ctx = session.ctx;
  ctx.RecoveryMode = engine::kModeExtensiveScan;
  ctx.SourceDevice.VolumeHandle = session.opener.OpenForReading(u"\\\\.\\D:", engine::DeviceShare::ReadWrite);
  engine::PrepareExtensiveScan(ctx);
  engine::ExtensiveScanThreadProc(ctx);
  ASSERT_EQ(ctx.Results.FoundVolumes.size(), 1u);
  ctx.ActiveVolume = ctx.Results.FoundVolumes[0];
  ctx.ActiveVolumeNumber = 1;
  engine::FileSystemScanThreadProc(ctx, session.filters);
  std::map<std::string, FatImageSession::Listed> files = session.ListedPaths();
  std::erase_if(files, [](const auto& item) { return item.second.IsFolder; });  // "Lost Dir", empty
  EXPECT_EQ(files.size(), oracle.size());
  for (const auto& [path, entry] : oracle) {
    const auto found = files.find(path);
    if (found == files.end()) {
      ADD_FAILURE() << "not listed: " << path;
    } else {
      EXPECT_EQ(found->second.Size, entry.Size) << path;
    }
  }
}

TEST(FatRootImage, WhatTheRootStillHoldsIsListedSavedAndFound) {
  const fixtures::FixtureImage fixture = fixtures::LoadFixture("long-names-root-fat16");
  for (const RootDamage& damage : kDamages) {
    SCOPED_TRACE(damage.Name);
    DamagedImage image(fixture.ImagePath, std::string("long-names-root-") + damage.Name);
    damage.Apply(image, RootByte(image));
    const auto oracle = testsupport::SleuthKitListing(image.Path());
    ASSERT_EQ(oracle.size(), damage.FilesLeft);

    FatImageSession session(image.Path(), engine::kFileSystemFat16);
    ASSERT_EQ(session.QuickScan(), 1) << testing::PrintToString(session.host.CallsStartingWith("Message"));
    ExpectListingEqualsSleuthKit(session, image.Path());
    ExpectRootFilesSavedWhole(session, fixture, damage.Name);
    ExpectFoundByExtensiveScan(image.Path(), oracle);
  }
}

// A FAT32 root is a cluster chain: a volume without folders is found by what
// its root cluster lists.
TEST(FatRootImage, AFat32VolumeWithoutFoldersIsFoundByItsRoot) {
  const fixtures::FixtureImage fixture = fixtures::LoadFixture("flat-root-fat32");
  const auto oracle = testsupport::SleuthKitListing(fixture.ImagePath);
  ASSERT_EQ(oracle.size(), 3u);
  ExpectFoundByExtensiveScan(fixture.ImagePath, oracle, engine::kFileSystemFat32);
}

}  // namespace
