/*
 * Checks DecodeSnapshot against bytes made by the encoder. The round trips fill an engine context,
 * encode it and compare the decoded records with what went in. The failure tests take one small
 * FAT snapshot, cut it short or change a few bytes, and expect a defect with no contents. Their
 * offsets depend on the exact names and record sizes of that snapshot.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RecordBuilder.h"
#include "SnapshotTestContext.h"
#include "snapshot/SnapshotDecoder.h"
#include "snapshot/SnapshotEncoder.h"

namespace {

using namespace engine::snapshot;
using Bytes = std::vector<uint8_t>;

class SnapshotDecoderTest : public testing::Test {
 protected:
  SnapshotDecoderTest() {
    // The selection covers sectors 0 to 4999, so its count is 5000 and its end is included. The
    // file system code that picks the record layout is the one of ActiveVolume, set next, and not
    // the 200 here.
    ctx.SourceSelection = {200, 0, 5000, 4999, 2};
    ctx.ActiveVolume.FileSystemCode = engine::kFileSystemFat32;
    ctx.ActiveVolume.SectorsPerCluster = 8;
    // The highest drive number these tests decode successfully; the damage case below uses 10.
    ctx.SourceDevice.DriveNumber = 9;
    ctx.SourceDevice.SourceKind = engine::kSourceLogicalDrive;
  }
  // One folder and one file.
  Bytes FatSnapshot() {
    t.AddFatFolder(u"Photo", 7, 0);
    t.AddFatFile(u"a.txt", 9, 7, 1234);
    return EncodeScanSnapshot(ctx, kMarkerQuickScan);
  }
  snapshottest::SnapshotTestContext t;
  // Bound to a member of t, so t has to stay declared before it.
  engine::EngineContext& ctx = t.ctx;
};

// The one folder is marked deleted and the two files differ in parent and size, so a value read
// from a neighbouring field or record shows up.
TEST_F(SnapshotDecoderTest, FatRoundTripGivesTheRecordsBack) {
  t.AddFatFolder(u"Photo", 7, 0, 1);
  t.AddFatFile(u"a.txt", 9, 7, 1234);
  t.AddFatFile(u"b.txt", 10, 0, 1);
  const DecodedSnapshot decoded = DecodeSnapshot(EncodeScanSnapshot(ctx, kMarkerQuickScan));
  ASSERT_EQ(decoded.Defect, SnapshotDefect::None) << DefectName(decoded.Defect);
  const SnapshotContents& c = *decoded.Contents;
  EXPECT_EQ(c.Header.Marker, kMarkerQuickScan);
  EXPECT_EQ(c.Header.Selection.SectorCount, 5000u);
  EXPECT_EQ(c.Header.Volume.SectorsPerCluster, 8u);
  EXPECT_EQ(c.Trailer.DriveNumber, 9);
  ASSERT_EQ(c.FatFolders.size(), 1u);
  EXPECT_EQ(c.FatFolders[0].Name, u"Photo");
  EXPECT_EQ(c.FatFolders[0].Deleted, 1u);
  ASSERT_EQ(c.FatFiles.size(), 2u);
  EXPECT_EQ(c.FatFiles[1].Name, u"b.txt");
  EXPECT_EQ(c.FatFiles[0].ParentCluster, 7u);
  EXPECT_EQ(c.FatFiles[0].Size, 1234u);
  // The date is set by AddFatFile, not by this test.
  EXPECT_EQ(c.FatFiles[0].WriteDate, 0x5031);
}

// A folder whose later clusters long names joined says so in its record's last
// two bytes, which earlier versions wrote 0: their files load with none joined.
TEST_F(SnapshotDecoderTest, FoldersJoinedByLongNamesAreKeptInTheFoldersLastTwoBytes) {
  t.AddFatFolder(u"Camera", 7, 0);
  t.AddFatFolder(u"Other", 8, 0);
  // The set holds first clusters: 7 is "Camera". "Other" stays out of it, which shows that the
  // flag belongs to a single folder.
  ctx.Results.FatFoldersJoinedBySeam = {7};
  Bytes bytes = EncodeScanSnapshot(ctx, kMarkerExtensiveScan);
  // The first record's last two bytes (after 2 + 14 bytes of "Camera" and 13 fixed ones).
  const std::size_t flags = kHeaderSize + 4 + 2 + 14 + 13;
  // The 13 fixed bytes are two clusters of 4, two dates of 2 and the deleted byte, which puts the
  // flag at offset 113.
  EXPECT_EQ(bytes[flags], kFatFolderJoinedBySeam);
  EXPECT_EQ(bytes[flags + 1], 0);
  DecodedSnapshot decoded = DecodeSnapshot(bytes);
  ASSERT_EQ(decoded.Defect, SnapshotDefect::None) << DefectName(decoded.Defect);
  EXPECT_EQ(decoded.Contents->FatFoldersJoinedBySeam, (std::vector<uint32_t>{7}));
  // Clearing the flag must lose just the joined mark; both folders still load.
  bytes[flags] = 0;  // as an earlier version wrote it
  decoded = DecodeSnapshot(bytes);
  ASSERT_EQ(decoded.Defect, SnapshotDefect::None) << DefectName(decoded.Defect);
  EXPECT_TRUE(decoded.Contents->FatFoldersJoinedBySeam.empty());
  EXPECT_EQ(decoded.Contents->FatFolders.size(), 2u);
}

TEST_F(SnapshotDecoderTest, NamesOfAnyStoredLengthReadBack) {
  ctx.ActiveVolume.FileSystemCode = engine::kFileSystemNtfs;
  // 255 and 256 lie on both sides of what one byte can hold, 0 leaves nothing but the terminator,
  // and the last is the longest name the format stores.
  for (std::size_t length : {std::size_t{0}, std::size_t{255}, std::size_t{256}, kMaxStoredNameUnits}) {
    // Starting from empty lists makes at(0) the record of the current length.
    engine::ReleaseFatAndTreeLists(ctx);
    const std::u16string name(length, u'\u00e9');
    engine::AddTreeFolder(ctx, engine::TreeFolderNode{name, 40, 5, 0, 0, 0, 0});
    engine::AddTreeFile(ctx, engine::TreeFileNode{name, 41, 40, 0, 0, 1, 0, 77});
    const DecodedSnapshot decoded = DecodeSnapshot(EncodeScanSnapshot(ctx, kMarkerQuickScan));
    ASSERT_EQ(decoded.Defect, SnapshotDefect::None) << length;
    EXPECT_EQ(decoded.Contents->NtfsFolders.at(0).Name, name);
    EXPECT_EQ(decoded.Contents->NtfsFiles.at(0).Name, name);
    // The sector is stored ahead of the name, so it is checked along with the fields behind it.
    EXPECT_EQ(decoded.Contents->NtfsFiles.at(0).DataRecordSector, 77u);
  }
}

// The two hits share extension and type name but differ in name, sector and number, so the checks
// on the second one also show that records are read in order and from the right place.
TEST_F(SnapshotDecoderTest, FileTraceRoundTrip) {
  engine::AppendSelectedSignature(ctx, engine::SelectedSignature{u".jpg", u"JPEG Image", 3, "FFD8FF", 0});
  engine::AppendCarvedFile(ctx, engine::CarvedFile{u"1.jpg", u".jpg", u"JPEG Image", 4096, 1});
  engine::AppendCarvedFile(ctx, engine::CarvedFile{u"2.jpg", u".jpg", u"JPEG Image", 8192, 2});
  const DecodedSnapshot decoded = DecodeSnapshot(EncodeFileTraceSnapshot(ctx));
  ASSERT_EQ(decoded.Defect, SnapshotDefect::None);
  const SnapshotContents& c = *decoded.Contents;
  ASSERT_EQ(c.Signatures.size(), 1u);
  EXPECT_EQ(c.Signatures[0].SignatureText, "FFD8FF");
  EXPECT_EQ(c.Signatures[0].TypeName, u"JPEG Image");
  ASSERT_EQ(c.Hits.size(), 2u);
  EXPECT_EQ(c.Hits[1].DisplayName, u"2.jpg");
  EXPECT_EQ(c.Hits[1].StartSector, 8192u);
  EXPECT_EQ(c.Hits[1].RunningNumber, 2u);
}

// Tries each length from 0 to one byte short of the whole, including cuts that fall exactly
// between two records. Which defect is reported depends on the place of the cut, so the test asks
// only for some defect and no contents.
TEST_F(SnapshotDecoderTest, EveryShorterFileFails) {
  const Bytes whole = FatSnapshot();
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    const DecodedSnapshot decoded = DecodeSnapshot(cut);
    EXPECT_FALSE(decoded.Contents.has_value()) << length;
    EXPECT_NE(decoded.Defect, SnapshotDefect::None) << length;
  }
}

// Damage changes the bytes in place and may also lengthen them; Expected is the first defect the
// decoder should report.
struct DamageCase {
  const char* Name;
  std::function<void(Bytes&)> Damage;
  SnapshotDefect Expected;
};

// Offsets in the FAT snapshot: folder record at 84 ("Photo": 29 bytes), file count
// at 113, file record at 117 (37 bytes), trailer at 154.
constexpr std::size_t kFolderCountAt = kHeaderSize;
constexpr std::size_t kFolderAt = kHeaderSize + 4;
// The folder record is a 2-byte value, 12 bytes of name with terminator and 15 fixed bytes. The
// value counts what follows it, here 27.
constexpr std::size_t kFileCountAt = kFolderAt + 29;
constexpr std::size_t kFileAt = kFileCountAt + 4;
// The file record's value is 35, again 2 less than the record's 37 bytes.
constexpr std::size_t kTrailerAt = kFileAt + 37;

using ntfstest::Put16;
using ntfstest::Put32;

// Takes FatSnapshot from the decoder fixture and adds the table of cases to it.
class SnapshotDamageTest : public SnapshotDecoderTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(SnapshotDamageTest, FailsWithItsDefect) {
  Bytes bytes = FatSnapshot();
  // Guards the offsets: if a record changed its size, the cases would damage other fields than
  // their names say.
  ASSERT_EQ(bytes.size(), kTrailerAt + kTrailerSize);
  GetParam().Damage(bytes);
  const DecodedSnapshot decoded = DecodeSnapshot(bytes);
  EXPECT_FALSE(decoded.Contents.has_value());
  EXPECT_EQ(decoded.Defect, GetParam().Expected) << DefectName(decoded.Defect);
}

// A folder value must be at least 17 and exceed it by an even number: 16 is too small, 28 leaves
// 11 bytes of name, and 0xFFFF passes both tests but runs past the end. With a folder count of 0,
// the bytes 27, 0, 'P', 0 are read as a count of 5,242,907 files. A file value of 37 instead of 35
// swallows two of the four trailer bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotDamageTest,
    testing::Values(
        DamageCase{"UnknownMarker", [](Bytes& b) { b[0] = 'X'; }, SnapshotDefect::UnknownMarker},
        DamageCase{"TagByte", [](Bytes& b) { b[8] = '5'; }, SnapshotDefect::BadTag},
        DamageCase{"VersionByte", [](Bytes& b) { b[11] = ','; }, SnapshotDefect::BadVersion},
        DamageCase{"FolderCountBeyondFile", [](Bytes& b) { Put32(b, kFolderCountAt, 0xFFFFFFFF); },
                   SnapshotDefect::CountBeyondFile},
        DamageCase{"FileCountBeyondFile", [](Bytes& b) { Put32(b, kFileCountAt, 3); },
                   SnapshotDefect::CountBeyondFile},
        // The folder record is then read as the file count.
        DamageCase{"FolderCountTooSmall", [](Bytes& b) { Put32(b, kFolderCountAt, 0); },
                   SnapshotDefect::CountBeyondFile},
        DamageCase{"FolderValueBelowFixedFields", [](Bytes& b) { Put16(b, kFolderAt, 16); },
                   SnapshotDefect::BadNameLength},
        DamageCase{"FolderValueOdd", [](Bytes& b) { Put16(b, kFolderAt, 28); }, SnapshotDefect::BadNameLength},
        DamageCase{"FolderValuePastFile", [](Bytes& b) { Put16(b, kFolderAt, 0xFFFF); },
                   SnapshotDefect::RecordCutShort},
        DamageCase{"FileValueBelowFixedFields", [](Bytes& b) { Put16(b, kFileAt, 24); },
                   SnapshotDefect::BadNameLength},
        DamageCase{"FileValueLonger", [](Bytes& b) { Put16(b, kFileAt, 37); }, SnapshotDefect::ShortTrailer},
        DamageCase{"ByteAfterTrailer", [](Bytes& b) { b.push_back(0); }, SnapshotDefect::TrailingBytes},
        DamageCase{"DriveNumberBeyondTable", [](Bytes& b) { Put16(b, kTrailerAt, 10); },
                   SnapshotDefect::DriveNumberOutOfRange},
        DamageCase{"SourceKindUnknown", [](Bytes& b) { Put16(b, kTrailerAt + 2, 7); },
                   SnapshotDefect::UnknownSourceKind},
        DamageCase{"LogicalDriveIndexBeyondTable", [](Bytes& b) { Put16(b, 26, 26); },
                   SnapshotDefect::EntryIndexOutOfRange},
        DamageCase{"PartitionIndexBeyondTable",
                   [](Bytes& b) {
                     // The entry index at offset 26 is judged by the source kind in the trailer,
                     // so this case has to change both.
                     Put16(b, kTrailerAt + 2, engine::kSourceWholeDisk);
                     Put16(b, 26, 25);
                   },
                   SnapshotDefect::EntryIndexOutOfRange}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.Name; });

}  // namespace
