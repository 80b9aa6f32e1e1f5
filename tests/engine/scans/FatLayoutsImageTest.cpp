// Quick Scan over the FAT layouts mkfs.fat makes (make-fat-layouts.sh): every
// root-entry count, one FAT or two, clusters from 512 bytes to 512 KiB, sectors
// of 512 to 4,096 bytes; whole, with one folder damaged, with the number of FATs
// damaged, and with the root itself lost. The Sleuth Kit is the oracle.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FatImageSession.h"
#include "SleuthKitListing.h"
#include "TableDriveCatalogue.h"
#include "SnapshotImageSupport.h"
#include "copyout/SaveCheckedItems.h"
#include "drives/BootSectorLength.h"
#include "drives/DriveEnumeration.h"
#include "extensive/ExtensiveScan.h"
#include "extensive/FileSystemScan.h"
#include "posix/PosixOutputFileSystem.h"
#include "scans/QuickScan.h"
#include "snapshot/SnapshotEncoder.h"
#include "snapshot/SnapshotFormat.h"
#include "ProcessTempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FatImageSession;
using testsupport::OverwritingText;

constexpr char kRebuildStatus[] = "Scan.Status Please wait, Calculating partition parameters...";

struct Layout {
  std::string Name;
  int Fat = 16;
  int RootEntries = 0;
  int Fats = 2;
  int SectorsPerCluster = 1;
  int BytesPerSector = 512;
  std::string Path() const { return std::string(PELMO_FAT_LAYOUTS_DIR) + "/" + Name + ".img"; }
  uint16_t Code() const { return Fat == 32 ? engine::kFileSystemFat32 : engine::kFileSystemFat16; }
};

std::vector<Layout> Layouts() {
  std::ifstream index(std::string(PELMO_FAT_LAYOUTS_DIR) + "/layouts.txt");
  std::vector<Layout> layouts;
  for (Layout layout; index >> layout.Name >> layout.Fat >> layout.RootEntries >> layout.Fats >>
                      layout.SectorsPerCluster >> layout.BytesPerSector;) {
    layouts.push_back(layout);
  }
  if (layouts.empty()) ADD_FAILURE() << "no layouts in " << PELMO_FAT_LAYOUTS_DIR;
  return layouts;
}

// A copy of the image in which the test writes its damage; holes stay holes, so
// that the 130 MiB volumes of 32 KiB clusters cost only what they hold.
class ImageCopy {
 public:
  ImageCopy(const std::string& from, const std::string& name)
      : path_((testsupport::ProcessTempFolder() / (name + ".img")).string()) {
    const int in = open(from.c_str(), O_RDONLY);
    const int out = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const off_t size = lseek(in, 0, SEEK_END);
    std::vector<char> chunk(1 << 16);
    for (off_t data = lseek(in, 0, SEEK_DATA); data >= 0 && data < size; data = lseek(in, data, SEEK_DATA)) {
      const off_t hole = lseek(in, data, SEEK_HOLE);
      for (; data < hole;) {
        const std::size_t want = std::min<std::size_t>(chunk.size(), static_cast<std::size_t>(hole - data));
        const ssize_t got = pread(in, chunk.data(), want, data);
        if (got <= 0) break;
        EXPECT_EQ(pwrite(out, chunk.data(), static_cast<std::size_t>(got), data), got);
        data += got;
      }
    }
    EXPECT_EQ(ftruncate(out, size), 0);
    close(out);
    close(in);
  }
  ~ImageCopy() { fs::remove(path_); }
  const std::string& Path() const { return path_; }

  std::vector<uint8_t> Read(uint64_t offset, std::size_t count) const {
    std::ifstream file(path_, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    std::vector<uint8_t> bytes(count);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    return bytes;
  }
  void Write(uint64_t offset, const std::vector<uint8_t>& bytes) {
    std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::string path_;
};

// The regions of the volume in bytes, by the published layout (the root region
// rounded up to whole sectors), computed here apart from the engine.
struct Regions {
  uint64_t BytesPerSector = 0, Root = 0, Data = 0, ClusterBytes = 0;
};

Regions LayoutRegions(const ImageCopy& image, const Layout& layout) {
  const std::vector<uint8_t> boot = image.Read(0, 64);
  const auto u16 = [&](int at) { return uint64_t{boot[at]} | uint64_t{boot[at + 1]} << 8; };
  const auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
  Regions regions;
  regions.BytesPerSector = u16(11);
  const uint64_t perFat = layout.Fat == 32 ? u32(36) : u16(22);
  regions.Root = (u16(14) + boot[16] * perFat) * regions.BytesPerSector;
  const uint64_t rootSectors = (u16(17) * 32 + regions.BytesPerSector - 1) / regions.BytesPerSector;
  regions.Data = regions.Root + rootSectors * regions.BytesPerSector;
  regions.ClusterBytes = boot[13] * regions.BytesPerSector;
  return regions;
}

// The byte offset of the first sector of the root folder `name` (8.3, upper case).
uint64_t FolderStart(const ImageCopy& image, const Layout& layout, const std::string& name) {
  const Regions regions = LayoutRegions(image, layout);
  const uint64_t clusterOf2 = regions.Data;
  uint64_t rootAt = regions.Root;
  if (layout.Fat == 32) rootAt = clusterOf2;  // the root is cluster 2 as mkfs.fat makes it
  const std::vector<uint8_t> root = image.Read(rootAt, 4096);
  std::string padded = name;
  padded.resize(11, ' ');
  for (std::size_t at = 0; at + 32 <= root.size(); at += 32) {
    if (std::string(reinterpret_cast<const char*>(root.data() + at), 11) != padded) continue;
    const uint64_t cluster = (root[at + 26] | root[at + 27] << 8) | uint64_t(root[at + 20] | root[at + 21] << 8) << 16;
    return clusterOf2 + (cluster - 2) * regions.ClusterBytes;
  }
  throw std::runtime_error(name + " not in the root");
}

using Listing = std::map<std::string, FatImageSession::Listed>;

// What fls lists of the image. The layouts hold no deleted entries, so fls is
// spared the search for orphans, which reads the whole data area of the volumes
// of large clusters.
Listing Expected(const std::string& image) {
  Listing expected;
  for (const auto& [path, entry] : testsupport::SleuthKitListing(image, testsupport::OrphanSearch::Skip)) {
    expected[path] = {entry.IsFolder, entry.Deleted, entry.IsFolder ? 0 : entry.Size};
  }
  return expected;
}

// The listing less what lies inside `lostFolder`.
Listing Without(Listing listing, const std::string& lostFolder) {
  std::erase_if(listing, [&](const auto& item) { return item.first.starts_with(lostFolder + "/"); });
  return listing;
}

void ExpectListing(FatImageSession& session, const Listing& expected) {
  Listing listed = session.ListedPaths();
  for (auto& [path, entry] : listed) {
    if (entry.IsFolder) entry.Size = 0;
  }
  for (const auto& [path, entry] : expected) {
    const auto found = listed.find(path);
    if (found == listed.end()) {
      ADD_FAILURE() << "not listed: " << path;
      continue;
    }
    EXPECT_EQ(found->second.IsFolder, entry.IsFolder) << path;
    EXPECT_EQ(found->second.Size, entry.Size) << path;
  }
  for (const auto& [path, entry] : listed) EXPECT_TRUE(expected.contains(path)) << "listed, unknown to fls: " << path;
}

// The bytes make-fat-layouts.sh put in a file of `size` bytes and seed `seed`.
std::vector<uint8_t> Pattern(std::size_t size, int seed) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed) % 251);
  return bytes;
}

using fixtures::ReadHostFile;

const char* const kFolders[] = {"ALPHA", "BETA", "GAMMA"};

// The layout comes from the boot sector (no rebuild): one FAT or two as it says,
// whatever the root size and sector size. One folder whose first sector is zeroed
// or overwritten is a damaged folder: everything else is still listed.
TEST(FatLayouts, EveryLayoutListsAsSleuthKitWholeAndWithOneFolderDamaged) {
  int index = 0;
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.Name);
    const std::string damaged = kFolders[index++ % 3];
    const Listing whole = Expected(layout.Path());
    for (const char* mode : {"whole", "zeroed", "text"}) {
      SCOPED_TRACE(mode);
      ImageCopy image(layout.Path(), layout.Name + "-" + mode);
      const std::string mode_ = mode;
      const std::size_t sectorBytes = static_cast<std::size_t>(layout.BytesPerSector);
      if (mode_ == "zeroed") image.Write(FolderStart(image, layout, damaged), std::vector<uint8_t>(sectorBytes, 0));
      if (mode_ == "text") image.Write(FolderStart(image, layout, damaged), OverwritingText(sectorBytes));

      FatImageSession session(image.Path(), layout.Code());
      ASSERT_EQ(session.QuickScan(), 1) << testing::PrintToString(session.host.CallsStartingWith("Message"));
      EXPECT_TRUE(session.host.CallsStartingWith(kRebuildStatus).empty());
      EXPECT_EQ(session.ctx.ActiveVolume.Fat2Start != 0, layout.Fats == 2);
      ExpectListing(session, mode_ == "whole" ? whole : Without(whole, damaged));
    }
  }
}

// Saves the root's files and folders and compares them with the bytes
// make-fat-layouts.sh wrote.
void ExpectTreeSavedByteIdentical(FatImageSession& session, const std::string& name) {
  const fs::path target = testsupport::FreshFolderInProcessTemp("fat-layout-save-" + name);
  session.SaveRootInto(target);

  EXPECT_EQ(ReadHostFile(target / "ROOT.TXT"), Pattern(3000, 1));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadHostFile(target / kFolders[i] / "ONE.BIN"), Pattern(1500 + i, 10 + i)) << kFolders[i];
    EXPECT_EQ(ReadHostFile(target / kFolders[i] / "TWO.BIN"), Pattern(9000 + i, 20 + i)) << kFolders[i];
  }
  fs::remove_all(target);
}

// The save reads every file from where the layout puts the data area, after the
// scan and after a snapshot of the scan is loaded.
TEST(FatLayouts, EveryLayoutSavesItsFilesByteIdentical) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.Name);
    FatImageSession session(layout.Path(), layout.Code());
    ASSERT_EQ(session.QuickScan(), 1);
    ExpectTreeSavedByteIdentical(session, layout.Name);
    const auto scanned = snapshottest::FatLists(session.ctx.Results);
    ASSERT_TRUE(snapshottest::LoadScanBack(
        session.ctx, engine::snapshot::EncodeScanSnapshot(session.ctx, engine::snapshot::kMarkerQuickScan)));
    EXPECT_EQ(snapshottest::FatLists(session.ctx.Results), scanned);
    ExpectTreeSavedByteIdentical(session, layout.Name + "-snapshot");
  }
}

// Extensive Scan over the start of every layout (up to the last cluster the tree
// takes) finds the volume its boot sector gives, and lists what Quick Scan
// lists.
TEST(FatLayouts, ExtensiveScanFindsEveryLayout) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.Name);
    FatImageSession quick(layout.Path(), layout.Code());
    ASSERT_EQ(quick.QuickScan(), 1);
    const engine::VolumeParameters scanned = quick.ctx.ActiveVolume;
    auto files = quick.ListedPaths();

    FatImageSession session(layout.Path(), layout.Code());
    engine::EngineContext& ctx = session.ctx;
    ctx.RecoveryMode = engine::kModeExtensiveScan;
    ctx.SourceDevice.VolumeHandle = session.opener.OpenForReading(u"\\\\.\\D:", engine::DeviceShare::ReadWrite);
    // The range ends with the tree's last cluster.
    uint64_t lastCluster = 0;
    for (const engine::FatFolderEntry& folder : quick.ctx.Results.FatFolders) {
      lastCluster = std::max<uint64_t>(lastCluster, folder.FirstCluster);
    }
    for (const engine::FatFileEntry& file : quick.ctx.Results.FatFiles) {
      lastCluster = std::max<uint64_t>(lastCluster, file.FirstCluster + file.Size / (scanned.SectorsPerCluster * 512));
    }
    const uint64_t rangeEnd = scanned.ClusterBase + (lastCluster + 1) * scanned.SectorsPerCluster;
    ctx.SourceSelection.SectorCount = static_cast<uint32_t>(rangeEnd);
    ctx.SourceSelection.EndSector = ctx.SourceSelection.SectorCount - 1;
    engine::PrepareExtensiveScan(ctx);
    engine::ExtensiveScanThreadProc(ctx);
    const auto found = std::find_if(ctx.Results.FoundVolumes.begin(), ctx.Results.FoundVolumes.end(),
                                    [&](const engine::FoundVolume& volume) {
                                      return volume.ClusterBase == scanned.ClusterBase &&
                                             volume.SectorsPerCluster == scanned.SectorsPerCluster;
                                    });
    ASSERT_NE(found, ctx.Results.FoundVolumes.end());
    // One reading of the boot sector: the found volume lies where the Quick Scan's does, to its last sector.
    EXPECT_EQ(found->EndSector, scanned.EndSector);
    EXPECT_EQ(found->Fat1Start, scanned.Fat1Start);
    EXPECT_EQ(found->Fat2Start, scanned.Fat2Start);
    EXPECT_EQ(found->SectorsPerFat, scanned.SectorsPerFat);
    EXPECT_EQ(found->RootDirStart, scanned.RootDirStart);
    EXPECT_EQ(found->RootDirSectors, scanned.RootDirSectors);
    ctx.ActiveVolume = *found;
    ctx.ActiveVolumeNumber = static_cast<uint16_t>(found - ctx.Results.FoundVolumes.begin() + 1);
    engine::FileSystemScanThreadProc(ctx, session.filters);
    auto listed = session.ListedPaths();
    listed.erase("Lost Dir");
    EXPECT_EQ(listed.size(), files.size());
    for (const auto& [path, entry] : files) {
      const auto it = listed.find(path);
      if (it == listed.end()) { ADD_FAILURE() << "not listed: " << path; continue; }
      EXPECT_EQ(it->second.Size, entry.Size) << path;
    }
  }
}

// The drive page reads the boot sector as Quick Scan does: the same file system,
// the cluster in 512-byte sectors, and the volume's length.
TEST(FatLayouts, TheDrivePageReadsEveryLayoutAsQuickScanDoes) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.Name);
    FatImageSession session(layout.Path(), layout.Code());
    ASSERT_EQ(session.QuickScan(), 1);
    const uint64_t imageBytes = fs::file_size(layout.Path());
    testsupport::TableDriveCatalogue catalogue;
    catalogue.Letters[u'D'] = {engine::DriveKind::Fixed, imageBytes, u"LAYOUT"};
    engine::EnumerateLogicalDrives(session.ctx, catalogue);
    const engine::LogicalDriveEntry& drive = session.ctx.LogicalDriveTable[0];
    EXPECT_EQ(drive.FileSystemCode, layout.Code());
    EXPECT_EQ(drive.SectorsPerCluster, session.ctx.ActiveVolume.SectorsPerCluster);
    std::vector<uint8_t> boot(512);
    std::ifstream(layout.Path(), std::ios::binary).read(reinterpret_cast<char*>(boot.data()), 512);
    EXPECT_EQ(engine::VolumeBytesFromBootSector(boot), (uint64_t{session.ctx.ActiveVolume.EndSector} + 1) * 512);
  }
}

// A number of FATs other than 1 or 2 is damage: the layout is rebuilt from the
// directories, with a second FAT only where one is.
TEST(FatLayouts, ADamagedNumberOfFatsIsRebuiltWithTheFatsThatAreThere) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.Name);
    ImageCopy image(layout.Path(), layout.Name + "-fats");
    image.Write(16, {0});
    if (layout.Fat == 32) image.Write(6 * static_cast<uint64_t>(layout.BytesPerSector) + 16, {0});  // the backup
    FatImageSession session(image.Path(), layout.Code());
    ASSERT_EQ(session.QuickScan(), 1) << testing::PrintToString(session.host.CallsStartingWith("Message"));
    EXPECT_EQ(session.host.CallsStartingWith(kRebuildStatus).size(), 1u);
    EXPECT_EQ(session.ctx.ActiveVolume.Fat2Start != 0, layout.Fats == 2);
    ExpectListing(session, Expected(layout.Path()));
  }
}

// A FAT16 root whose first sector (holding every entry) is overwritten by text
// lists nothing true: the scan says it found no parameters rather than listing
// the text as files, or nothing, as a success.
TEST(FatLayouts, ARootThatCannotBeFoundIsSaidNotListed) {
  for (const Layout& layout : Layouts()) {
    if (layout.Fat != 16 || layout.SectorsPerCluster != 1 || layout.BytesPerSector != 512) continue;
    SCOPED_TRACE(layout.Name);
    ImageCopy image(layout.Path(), layout.Name + "-root");
    image.Write(LayoutRegions(image, layout).Root, OverwritingText(512));
    FatImageSession session(image.Path(), layout.Code());
    EXPECT_EQ(session.QuickScan(), 0);
    EXPECT_EQ(session.ctx.MessageRequest.Text, engine::kParametersNotFoundText);
    EXPECT_EQ(session.ctx.Results.FileCount, 0);
  }
}

}  // namespace
