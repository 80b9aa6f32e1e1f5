// Files of a folder marked compressed, written LZNT1-compressed by libntfs-3g, and
// a sparse file longer than its volume: saved with the bytes that were written,
// live and deleted, as The Sleuth Kit reads them too; a damaged compressed unit
// is zeros in the saved file, which the save names as damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "DamagedImage.h"
#include "Fixtures.h"
#include "NtfsDamage.h"
#include "NtfsImageHarness.h"
#include "PosixOutputFileSystem.h"
#include "copyout/SaveSession.h"
#include "ntfs/CompressionUnits.h"
#include "ntfs/MftRecordReader.h"
#include "ntfs/NtfsCopyOut.h"
#include "ntfs/NtfsVolume.h"

namespace {

const fixtures::FixtureImage& CompressedImage() {
  static const fixtures::FixtureImage image = fixtures::LoadFixture("ntfs-compressed");
  return image;
}

const engine::TreeFileNode& ListedFile(engine::EngineContext& ctx, const std::u16string& name) {
  for (const engine::TreeFileNode& file : ctx.Results.TreeFiles) {
    if (file.Name == name) return file;
  }
  throw std::runtime_error("not listed: " + testsupport::ToUtf8(name));
}

// The file's data stream as the save reads it.
engine::ntfs::DataStream StreamOf(engine::EngineContext& ctx, const engine::TreeFileNode& file) {
  engine::ntfs::RecordBuffer record{};
  engine::ntfs::MftRecordReader records;
  EXPECT_TRUE(engine::ntfs::Usable(records.Read(ctx, file.Id, record)));
  return engine::ntfs::CollectDataStream(ctx, engine::ntfs::GeometryOf(ctx.ActiveVolume), record, file.Id, records);
}

// Saves the listed file `name` of the image at `path` into `target`; true when it
// was written whole, how it ended in `session`.
bool SaveListedFile(const std::string& path, const std::u16string& name, const std::string& target,
                    engine::SaveSession& session) {
  ntfstest::ScannedImage scan(path);
  EXPECT_TRUE(scan.Detected()) << path;
  if (!scan.Detected()) return false;
  engine::EngineContext& ctx = scan.Context();
  return engine::SaveNtfsFile(ctx, session,
                              engine::NtfsSaveRequestFor(ListedFile(ctx, name), platform::FromUtf8(target)));
}

// How the units of the file are stored: what the fixture is meant to hold.
std::map<engine::ntfs::UnitStorage, int> UnitKindsOf(engine::EngineContext& ctx, const std::u16string& name) {
  const engine::ntfs::DataStream stream = StreamOf(ctx, ListedFile(ctx, name));
  EXPECT_EQ(stream.CompressionUnitClusters, 16u) << testsupport::ToUtf8(name);
  std::map<engine::ntfs::UnitStorage, int> kinds;
  engine::ntfs::CompressionUnitWalk walk(stream.Runs, stream.CompressionUnitClusters);
  engine::ntfs::CompressionUnit unit;
  while (walk.Next(unit)) ++kinds[unit.Storage];
  return kinds;
}

TEST(NtfsCompressedImage, CompressedFilesAreSavedAsWrittenLiveAndDeleted) {
  const fixtures::FixtureImage& image = CompressedImage();
  ntfstest::ScannedImage scan(image.ImagePath);
  ASSERT_TRUE(scan.Detected());
  engine::EngineContext& ctx = scan.Context();

  using engine::ntfs::UnitStorage;
  const std::map<UnitStorage, int> words = UnitKindsOf(ctx, u"report words.txt");
  EXPECT_EQ(words.at(UnitStorage::Compressed), 4) << "the last unit is short and compressed too";
  // Its short last unit fits in 5 of its 16 clusters only as chunks stored in a compressed unit.
  EXPECT_EQ(UnitKindsOf(ctx, u"random.bin"),
            (std::map<UnitStorage, int>{{UnitStorage::Stored, 2}, {UnitStorage::Compressed, 1}}));
  const std::map<UnitStorage, int> holes = UnitKindsOf(ctx, u"holes.bin");
  EXPECT_GE(holes.at(UnitStorage::Sparse), 4);
  EXPECT_EQ(holes.at(UnitStorage::Compressed), 2);
  EXPECT_TRUE(ListedFile(ctx, u"deleted words.txt").Deleted);

  const std::string target = ntfstest::FreshTempFolder("ntfs-compressed-save");
  const engine::SaveTally tally = engine::SaveNtfsFolder(ctx, 5, platform::FromUtf8(target), u"Root", {});
  EXPECT_TRUE(tally.AllSaved()) << testsupport::ToUtf8(engine::SaveEndText(tally));
  EXPECT_TRUE(scan.Host().CallsStartingWith("Message").empty());
  for (const auto& [record, entry] : scan.Listing()) {
    if (entry.IsFolder || !entry.Path.starts_with("/Compressed/")) continue;
    const fixtures::ManifestEntry* original = image.Find(entry.Path);
    ASSERT_NE(original, nullptr) << entry.Path;
    const std::vector<uint8_t> bytes = image.ReadOriginal(*original);
    EXPECT_EQ(ntfstest::ReadHostFile(target + "/Root" + entry.Path), bytes) << entry.Path;
    // The oracle reads the same bytes: the image holds what the recipe wrote.
    EXPECT_EQ(ntfstest::IcatBytes(image.ImagePath, record), bytes) << entry.Path;
  }
}

// The virtual disk's hole takes no clusters: the volume's size does not bound it.
TEST(NtfsCompressedImage, SparseFileLongerThanTheVolumeIsSavedWhole) {
  const fixtures::FixtureImage& image = CompressedImage();
  ntfstest::ScannedImage scan(image.ImagePath);
  ASSERT_TRUE(scan.Detected());
  engine::EngineContext& ctx = scan.Context();
  const engine::TreeFileNode& disk = ListedFile(ctx, u"Virtual Disk.vhd");
  ASSERT_GT(disk.Size, uint64_t{ctx.ActiveVolume.EndSector} * 512);

  const std::string target = ntfstest::FreshTempFolder("ntfs-sparse-vhd-save");
  engine::SaveSession session;
  EXPECT_TRUE(engine::SaveNtfsFile(ctx, session, engine::NtfsSaveRequestFor(disk, platform::FromUtf8(target))));
  EXPECT_EQ(session.Tally.Saved, 1u) << testsupport::ToUtf8(engine::SaveEndText(session.Tally));
  EXPECT_EQ(ntfstest::ReadHostFile(target + "/Virtual Disk.vhd"), image.ReadOriginal(*image.Find("/Virtual Disk.vhd")));
}

// Runs that do not add up to the stream's allocated size are no proof: there a
// hole longer than the volume is taken for a damaged runlist, and the file ends
// before it, named as damaged, rather than growing to whatever size it claims.
TEST(NtfsCompressedImage, HoleLongerThanTheVolumeInRunsThatDisagreeIsDamage) {
  const fixtures::FixtureImage& image = CompressedImage();
  testsupport::DamagedImage damaged(image.ImagePath, "ntfs-sparse-vhd-disagreeing");
  {
    ntfstest::ScannedImage pristine(image.ImagePath);
    ASSERT_TRUE(pristine.Detected());
    const uint32_t id = ListedFile(pristine.Context(), u"Virtual Disk.vhd").Id;
    const std::vector<uint64_t> data = ntfstest::AttributesOf(damaged, ntfstest::RecordOffset(damaged, id), 0x80);
    ASSERT_EQ(data.size(), 1u);
    constexpr uint64_t kAllocatedSize = 40;
    damaged.PutU64(data.front() + kAllocatedSize, uint64_t{1} << 40);
  }
  ntfstest::ScannedImage scan(damaged.Path());
  ASSERT_TRUE(scan.Detected());
  engine::EngineContext& ctx = scan.Context();
  const std::string target = ntfstest::FreshTempFolder("ntfs-sparse-vhd-disagreeing-save");
  engine::SaveSession session;
  EXPECT_FALSE(engine::SaveNtfsFile(
      ctx, session, engine::NtfsSaveRequestFor(ListedFile(ctx, u"Virtual Disk.vhd"), platform::FromUtf8(target))));
  EXPECT_EQ(session.Tally.Damaged, 1u);
  const std::vector<uint8_t> original = image.ReadOriginal(*image.Find("/Virtual Disk.vhd"));
  EXPECT_EQ(ntfstest::ReadHostFile(target + "/Virtual Disk.vhd"),
            std::vector<uint8_t>(original.begin(), original.begin() + 4096));
}

// The first chunk of the first unit made to refer before its start: that unit
// is zeros in the saved file, the rest is whole, and the save names the file.
TEST(NtfsCompressedImage, DamagedCompressedUnitIsZerosAndTheFileNamedDamaged) {
  const fixtures::FixtureImage& image = CompressedImage();
  testsupport::DamagedImage damaged(image.ImagePath, "ntfs-compressed-damaged-unit");
  {
    ntfstest::ScannedImage pristine(image.ImagePath);
    ASSERT_TRUE(pristine.Detected());
    const engine::ntfs::DataStream stream =
        StreamOf(pristine.Context(), ListedFile(pristine.Context(), u"report words.txt"));
    ASSERT_FALSE(stream.Runs.empty());
    // A chunk of 3 data bytes: a flag byte whose first token is a reference, at position 0.
    const std::vector<uint8_t> broken = {0x02, 0xB0, 0x01, 0x00, 0x00};
    damaged.Write(stream.Runs.front().FirstCluster * 4096, broken);
  }
  const std::string target = ntfstest::FreshTempFolder("ntfs-compressed-damaged-save");
  engine::SaveSession session;
  EXPECT_FALSE(SaveListedFile(damaged.Path(), u"report words.txt", target, session));
  ASSERT_EQ(session.Tally.DamagedFiles.size(), 1u);
  EXPECT_EQ(session.Tally.DamageNotes, std::vector<std::u16string>{u"compressed data damaged"});

  std::vector<uint8_t> expected = image.ReadOriginal(*image.Find("/Compressed/report words.txt"));
  std::fill(expected.begin(), expected.begin() + 65536, uint8_t{0});
  EXPECT_EQ(ntfstest::ReadHostFile(target + "/report words.txt"), expected);
}

// A deleted compressed file whose clusters a live file holds now (the sparse
// disk's first run moved there by the test, as a later write would): a unit is
// decoded only from its own bytes, so a unit whose first cluster is taken is
// zeros, the unit before it whole, and the file named; with its first cluster
// taken, the file is overwritten and not written.
TEST(NtfsCompressedImage, ADeletedFilesClustersInUseNowAreNeverDecodedAsItsOwn) {
  const fixtures::FixtureImage& image = CompressedImage();
  const fixtures::ManifestEntry& entry = *image.Find("/Compressed/deleted words.txt");
  std::vector<engine::ntfs::CompressionUnit> units;
  {
    ntfstest::ScannedImage pristine(image.ImagePath);
    ASSERT_TRUE(pristine.Detected());
    const engine::ntfs::DataStream stream =
        StreamOf(pristine.Context(), ListedFile(pristine.Context(), u"deleted words.txt"));
    engine::ntfs::CompressionUnitWalk walk(stream.Runs, stream.CompressionUnitClusters);
    for (engine::ntfs::CompressionUnit unit; walk.Next(unit);) units.push_back(unit);
  }
  ASSERT_EQ(units.size(), 2u);
  ASSERT_EQ(units[1].Storage, engine::ntfs::UnitStorage::Compressed);
  uint32_t disk = 0;
  {
    ntfstest::ScannedImage pristine(image.ImagePath);
    disk = ListedFile(pristine.Context(), u"Virtual Disk.vhd").Id;
  }
  constexpr uint64_t kClusterBytes = 4096;

  const std::vector<uint8_t> original = image.ReadOriginal(entry);
  struct Taken {
    const char* Name;
    uint64_t Cluster;
  };
  for (const Taken& taken : {Taken{"second-unit", units[1].Extents.front().FirstCluster},
                             Taken{"first-cluster", units[0].Extents.front().FirstCluster}}) {
    testsupport::DamagedImage damaged(image.ImagePath, std::string("ntfs-compressed-taken-") + taken.Name);
    ntfstest::MoveFirstRunTo(damaged, disk, taken.Cluster);
    ntfstest::ScannedImage scan(damaged.Path());
    ASSERT_TRUE(scan.Detected());
    engine::EngineContext& ctx = scan.Context();
    const std::string target = ntfstest::FreshTempFolder(std::string("ntfs-compressed-taken-save-") + taken.Name);
    engine::SaveSession session;
    EXPECT_FALSE(engine::SaveNtfsFile(
        ctx, session, engine::NtfsSaveRequestFor(ListedFile(ctx, u"deleted words.txt"), platform::FromUtf8(target))));
    const std::string saved = target + "/deleted words.txt";
    if (std::string(taken.Name) == "first-cluster") {
      EXPECT_EQ(session.Tally.Overwritten, 1u) << testsupport::ToUtf8(engine::SaveEndText(session.Tally));
      EXPECT_FALSE(std::filesystem::exists(saved));
      continue;
    }
    EXPECT_EQ(session.Tally.DamageNotes, std::vector<std::u16string>{u"part of it now belongs to another file"});
    std::vector<uint8_t> expected(original.begin(), original.begin() + 16 * kClusterBytes);
    expected.resize(original.size(), 0);
    EXPECT_EQ(ntfstest::ReadHostFile(saved), expected);
  }
}

// A deleted compressed file whose compressed unit holds, since it was deleted, an
// attribute list that ntfs-3g wrote to its freed clusters for a record it has
// given to another file since, so that no record claims them now: the chunk
// headers lack the signature every writer gives them, and the file is named
// damaged, never counted whole with the list's bytes.
TEST(NtfsCompressedImage, ADeletedFilesUnitWrittenOverByOtherBytesIsNamedDamaged) {
  const fixtures::FixtureImage& image = CompressedImage();
  testsupport::DamagedImage damaged(image.ImagePath, "ntfs-compressed-unsigned-unit");
  {
    ntfstest::ScannedImage pristine(image.ImagePath);
    ASSERT_TRUE(pristine.Detected());
    const engine::ntfs::DataStream stream =
        StreamOf(pristine.Context(), ListedFile(pristine.Context(), u"deleted words.txt"));
    engine::ntfs::CompressionUnitWalk walk(stream.Runs, stream.CompressionUnitClusters);
    engine::ntfs::CompressionUnit unit;
    while (walk.Next(unit) && unit.Storage != engine::ntfs::UnitStorage::Compressed) {
    }
    ASSERT_EQ(unit.Storage, engine::ntfs::UnitStorage::Compressed);
    // Entries of an attribute list (standard information, a name, data), as the
    // sweep found them over such a file's clusters.
    std::vector<uint8_t> list;
    for (const uint8_t type : {0x10, 0x30, 0x80}) {
      const std::vector<uint8_t> entry = {type, 0, 0, 0, 0x20, 0, 0, 0x1A, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0xAC, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      list.insert(list.end(), entry.begin(), entry.end());
    }
    list.resize(4096, 0);
    damaged.Write(unit.Extents.front().FirstCluster * 4096, list);
  }
  const std::string target = ntfstest::FreshTempFolder("ntfs-compressed-unsigned-save");
  engine::SaveSession session;
  EXPECT_FALSE(SaveListedFile(damaged.Path(), u"deleted words.txt", target, session));
  EXPECT_EQ(session.Tally.Saved, 0u);
  EXPECT_EQ(session.Tally.DamageNotes, std::vector<std::u16string>{u"compressed data damaged"});
}

// A deleted compressed file's unit stored as it is (its bytes do not shrink),
// over part of which ntfs-3g has since written a later file's unit of zeros as
// it is (a write of 4 KiB, the unit not yet full) and freed it once the unit
// turned out all zeros: a hole in that file's runs, which tells not where, so
// no record claims those clusters. A writer stores a unit as it is only when
// compressing it would not leave a cluster free; one that would now is not as
// it was written, and the file may hold another's bytes, not counted whole.
struct StoredUnitCase {
  const char* Name;
  uint64_t FirstCluster;  // of the second unit, written over with zeros from there
  uint64_t Clusters;      // 0: not written over
};

class NtfsCompressedStoredUnit : public testing::TestWithParam<StoredUnitCase> {};

TEST_P(NtfsCompressedStoredUnit, ADeletedFilesStoredUnitThatWouldShrinkNowMayHoldAnothersBytes) {
  const StoredUnitCase& c = GetParam();
  constexpr uint64_t kClusterBytes = 512;
  const fixtures::FixtureImage image = fixtures::LoadFixture("ntfs-compressed-stored");
  std::vector<uint8_t> expected = image.ReadOriginal(*image.Find("/Packed/RANDOM.BIN"));
  testsupport::DamagedImage damaged(image.ImagePath, std::string("ntfs-compressed-stored-") + c.Name);
  uint32_t record = 0;
  {
    ntfstest::ScannedImage pristine(image.ImagePath);
    ASSERT_TRUE(pristine.Detected());
    engine::EngineContext& ctx = pristine.Context();
    ASSERT_EQ(uint64_t{ctx.ActiveVolume.SectorsPerCluster} * 512, kClusterBytes);
    const engine::TreeFileNode& file = ListedFile(ctx, u"RANDOM.BIN");
    ASSERT_TRUE(file.Deleted);
    record = file.Id;
    const engine::ntfs::DataStream stream = StreamOf(ctx, file);
    engine::ntfs::CompressionUnitWalk walk(stream.Runs, stream.CompressionUnitClusters);
    engine::ntfs::CompressionUnit unit;
    ASSERT_TRUE(walk.Next(unit) && walk.Next(unit));
    ASSERT_EQ(unit.Storage, engine::ntfs::UnitStorage::Stored);
    ASSERT_EQ(unit.Extents.size(), 1u);
    damaged.Write((unit.Extents.front().FirstCluster + c.FirstCluster) * kClusterBytes,
                  std::vector<uint8_t>(c.Clusters * kClusterBytes, 0));
    std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>((16 + c.FirstCluster) * kClusterBytes),
                c.Clusters * kClusterBytes, uint8_t{0});
  }
  const std::string target = ntfstest::FreshTempFolder(std::string("ntfs-compressed-stored-save-") + c.Name);
  engine::SaveSession session;
  const bool whole = SaveListedFile(damaged.Path(), u"RANDOM.BIN", target, session);
  // Written as the disk reads it either way, as The Sleuth Kit reads it too.
  EXPECT_EQ(ntfstest::ReadHostFile(target + "/RANDOM.BIN"), expected);
  EXPECT_EQ(ntfstest::IcatBytes(damaged.Path(), record), expected);
  const std::string report = testsupport::ToUtf8(engine::SaveEndText(session.Tally));
  if (c.Clusters == 0) {
    EXPECT_TRUE(whole) << report;
    EXPECT_EQ(session.Tally.Saved, 1u) << report;
  } else {
    EXPECT_FALSE(whole) << report;
    EXPECT_EQ(session.Tally.DamageNotes, std::vector<std::u16string>{u"may hold another file's bytes"}) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(Units, NtfsCompressedStoredUnit,
                         testing::Values(StoredUnitCase{"untouched", 0, 0}, StoredUnitCase{"last_8_zeros", 8, 8},
                                         StoredUnitCase{"first_13_zeros", 0, 13}),
                         [](const testing::TestParamInfo<StoredUnitCase>& info) { return info.param.Name; });

// The compressed recipe at every cluster size libntfs-3g compresses at. The
// units it writes (compressed, stored as they are, holes, a short last one) are
// saved whole; a unit whose clusters begin with a chunk header of 0, and a
// header giving a unit other than 16 clusters, are named "compressed data
// damaged".
class NtfsCompressedClusterSizes : public testing::TestWithParam<const char*> {
 protected:
  static std::u16string Folder() { return u"Compressed"; }

  // Saves the compressed folder of the image at `path` into a fresh folder.
  static engine::SaveTally SaveFolder(const std::string& path, const std::string& target) {
    ntfstest::ScannedImage scan(path);
    EXPECT_TRUE(scan.Detected());
    const engine::TreeFolderNode* folder = nullptr;
    for (const engine::TreeFolderNode& node : scan.Context().Results.TreeFolders) {
      if (node.Name == Folder()) folder = &node;
    }
    EXPECT_NE(folder, nullptr);
    if (folder == nullptr) return {};
    return engine::SaveNtfsFolder(scan.Context(), folder->Id, platform::FromUtf8(target), Folder(), {});
  }
};

TEST_P(NtfsCompressedClusterSizes, WrittenUnitsAreWholeAndDamagedOnesAreNamed) {
  const fixtures::FixtureImage image = fixtures::LoadFixture(GetParam());
  const fixtures::ManifestEntry& words = *image.Find("/Compressed/report words.txt");
  const fixtures::ManifestEntry& repeated = *image.Find("/Compressed/repeated.txt");
  uint64_t clusterBytes = 0;
  uint64_t firstCluster = 0;
  uint32_t repeatedRecord = 0;
  {
    ntfstest::ScannedImage scan(image.ImagePath);
    ASSERT_TRUE(scan.Detected());
    engine::EngineContext& ctx = scan.Context();
    clusterBytes = uint64_t{ctx.ActiveVolume.SectorsPerCluster} * 512;
    using engine::ntfs::UnitStorage;
    EXPECT_GT(UnitKindsOf(ctx, u"random.bin")[UnitStorage::Stored], 0);
    EXPECT_GT(UnitKindsOf(ctx, u"holes.bin")[UnitStorage::Sparse], 0);
    // The words' units are compressed, the last one short.
    const engine::ntfs::DataStream stream = StreamOf(ctx, ListedFile(ctx, u"report words.txt"));
    engine::ntfs::CompressionUnitWalk walk(stream.Runs, stream.CompressionUnitClusters);
    engine::ntfs::CompressionUnit unit;
    std::vector<engine::ntfs::CompressionUnit> units;
    while (walk.Next(unit)) units.push_back(unit);
    ASSERT_GE(units.size(), 2u);
    EXPECT_EQ(units.front().Storage, UnitStorage::Compressed);
    EXPECT_EQ(units.back().Storage, UnitStorage::Compressed);
    EXPECT_NE(stream.RealSize % (16 * clusterBytes), 0u) << "the last unit is not short";
    firstCluster = units.front().Extents.front().FirstCluster;
    repeatedRecord = ListedFile(ctx, u"repeated.txt").Id;
  }

  const std::string whole = ntfstest::FreshTempFolder(std::string("ntfs-compressed-whole-") + GetParam());
  const engine::SaveTally wholeTally = SaveFolder(image.ImagePath, whole);
  EXPECT_TRUE(wholeTally.AllSaved()) << testsupport::ToUtf8(engine::SaveEndText(wholeTally));
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    if (entry.IsFolder || !entry.Path.starts_with("/Compressed/")) continue;
    EXPECT_EQ(ntfstest::ReadHostFile(whole + entry.Path), image.ReadOriginal(entry)) << entry.Path;
  }

  // The words' first unit: its first chunk header made 0. It is zeros in the saved file.
  testsupport::DamagedImage noChunk(image.ImagePath, std::string("ntfs-compressed-no-chunk-") + GetParam());
  noChunk.Write(firstCluster * clusterBytes, std::vector<uint8_t>{0, 0});
  // The unit field of the repeated text's $DATA: 32 clusters, then 8.
  testsupport::DamagedImage unitField(image.ImagePath, std::string("ntfs-compressed-unit-field-") + GetParam());
  const std::vector<uint64_t> data =
      ntfstest::AttributesOf(unitField, ntfstest::RecordOffset(unitField, repeatedRecord), 0x80);
  ASSERT_EQ(data.size(), 1u);
  constexpr uint64_t kCompressionUnitField = 34;
  for (const uint8_t field : {5, 3}) {
    unitField.WriteByte(data.front() + kCompressionUnitField, field);
    const std::string target = ntfstest::FreshTempFolder("ntfs-compressed-unit-" + std::to_string(field) + "-" + GetParam());
    const engine::SaveTally tally = SaveFolder(unitField.Path(), target);
    EXPECT_EQ(tally.DamagedFiles.size(), 1u) << int(field);
    EXPECT_EQ(tally.DamageNotes, std::vector<std::u16string>{u"compressed data damaged"}) << int(field);
    // Read in the units NTFS writes, its bytes are still the ones written.
    EXPECT_EQ(ntfstest::ReadHostFile(target + repeated.Path), image.ReadOriginal(repeated)) << int(field);
  }

  const std::string target = ntfstest::FreshTempFolder(std::string("ntfs-compressed-no-chunk-save-") + GetParam());
  const engine::SaveTally tally = SaveFolder(noChunk.Path(), target);
  EXPECT_EQ(tally.DamagedFiles.size(), 1u);
  EXPECT_EQ(tally.DamageNotes, std::vector<std::u16string>{u"compressed data damaged"});
  std::vector<uint8_t> expected = image.ReadOriginal(words);
  std::fill_n(expected.begin(), std::min<std::size_t>(expected.size(), 16 * clusterBytes), uint8_t{0});
  EXPECT_EQ(ntfstest::ReadHostFile(target + words.Path), expected);
}

INSTANTIATE_TEST_SUITE_P(Images, NtfsCompressedClusterSizes,
                         testing::Values("ntfs-compressed-512", "ntfs-compressed-1024", "ntfs-compressed-2048",
                                         "ntfs-compressed"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
