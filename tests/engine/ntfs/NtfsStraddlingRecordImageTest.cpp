// An MFT in pieces of odd sector counts (512-byte clusters, ntfs-3g): a record
// whose first half ends one piece and whose second half begins the next is read
// through the MFT's run map by the scan and by the save alike, so its file, whose
// $DATA lies in that second half, is listed and saved whole, not as a torn record
// read from the two sectors that follow each other on the disk.

#include <gtest/gtest.h>

#include <vector>

#include "Fixtures.h"
#include "NtfsImageHarness.h"
#include "copyout/SaveReport.h"
#include "ntfs/MftRunMap.h"
#include "ntfs/NtfsCopyOut.h"
#include "ntfs/RecordFields.h"

namespace {

const fixtures::FixtureImage& StraddlingImage() {
  static const fixtures::FixtureImage image = fixtures::LoadFixture("ntfs-straddling-mft");
  return image;
}

// The records of the map whose halves lie in two pieces: a piece that ends
// after an odd number of sectors from the MFT's start, with another after it.
std::vector<uint32_t> RecordsAcrossPieces(const engine::ntfs::MftRunMap& map) {
  std::vector<uint32_t> records;
  uint64_t passed = 0;
  for (std::size_t i = 0; i + 1 < map.Lengths.size(); ++i) {
    passed += map.Lengths[i];
    if (passed % 2 == 1 && passed / 2 < map.RecordSectors() / 2) records.push_back(static_cast<uint32_t>(passed / 2));
  }
  return records;
}

const engine::TreeFileNode* ListedRecord(const engine::EngineContext& ctx, uint32_t record) {
  for (const engine::TreeFileNode& file : ctx.Results.TreeFiles) {
    if (file.Id == record) return &file;
  }
  return nullptr;
}

TEST(NtfsStraddlingRecordImage, AFileWhoseRecordLiesInTwoPiecesIsListedAndSavedWhole) {
  const fixtures::FixtureImage& image = StraddlingImage();
  ntfstest::ScannedImage scan(image.ImagePath);
  ASSERT_TRUE(scan.Detected());
  engine::EngineContext& ctx = scan.Context();
  ASSERT_EQ(ctx.ActiveVolume.SectorsPerCluster, 1u);

  // What the image is made to hold: a deleted file in a record across two
  // pieces, its $DATA in the record's second half.
  const engine::ntfs::MftRunMap map = engine::ntfs::BuildMftRunMap(ctx, ctx.ActiveVolume);
  const std::vector<uint32_t> across = RecordsAcrossPieces(map);
  ASSERT_FALSE(across.empty()) << "the MFT of the image is no longer in pieces of odd sector counts";
  for (const uint32_t number : across) {
    engine::ntfs::RecordBuffer record{};
    uint64_t sector = 0;
    ASSERT_EQ(engine::ntfs::ReadMappedRecord(ctx, map, number, record, sector), engine::ntfs::RecordRead::Ok);
    const auto data = engine::ntfs::FindDataAttribute(record);
    ASSERT_TRUE(data) << number;
    EXPECT_GE(data->Bytes.data() - record.data(), 512) << "record " << number << ": $DATA in the first half";
    const engine::TreeFileNode* file = ListedRecord(ctx, number);
    ASSERT_NE(file, nullptr) << "record " << number << " is not listed";
    EXPECT_TRUE(file->Deleted);
  }

  // Every file, live and deleted, is whole; no record is torn.
  const std::string target = ntfstest::FreshTempFolder("ntfs-straddling-save");
  const engine::SaveTally tally = engine::SaveNtfsFolder(ctx, 5, platform::FromUtf8(target), u"Root", {});
  EXPECT_TRUE(tally.AllSaved()) << testsupport::ToUtf8(engine::SaveEndText(tally));
  EXPECT_TRUE(tally.DamageNotes.empty());
  uint64_t compared = 0;
  for (const fixtures::ManifestEntry& entry : image.Entries) {
    if (entry.IsFolder) continue;
    EXPECT_EQ(ntfstest::ReadHostFile(target + "/Root" + entry.Path), image.ReadOriginal(entry)) << entry.Path;
    ++compared;
  }
  EXPECT_EQ(compared, 470u);
  for (const uint32_t number : across) {
    const engine::TreeFileNode* file = ListedRecord(ctx, number);
    ASSERT_NE(file, nullptr);
    const std::string path = target + "/Root/Minutes/" + testsupport::ToUtf8(file->Name);
    EXPECT_EQ(ntfstest::ReadHostFile(path), ntfstest::IcatBytes(image.ImagePath, number));
  }
}

}  // namespace
