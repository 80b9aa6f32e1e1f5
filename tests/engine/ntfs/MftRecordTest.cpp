/*
 * Checks how NTFS file records and index blocks are read, on bytes built in memory, so no disk
 * image is needed. A test usually fills a RecordBuilder, takes the finished bytes, may overwrite a
 * field at its fixed offset, and then hands them to the reader. The tests that read attributes
 * first run ApplyUpdateSequenceFixup, which changes the record in place and must report Whole; the
 * later expectations rest on that. The damaged inputs alter one length, count, size or signature
 * at a time, so that a rejection can be traced to that field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "RecordBuilder.h"
#include "ntfs/IndexBlock.h"
#include "ntfs/RecordFields.h"

using namespace engine::ntfs;
using ntfstest::FileNameValue;
using ntfstest::RecordBuilder;

namespace {

TEST(UpdateSequenceFixup, RestoresSectorTailsKeepsTornRecordsAndRejectsMalformedArrays) {
  RecordBuilder builder;
  builder.Resident(kAttrFileName, FileNameValue(u"a.txt", kNamespaceWin32, 5));
  std::vector<uint8_t> record = builder.Finish(0x1234);
  // Copied before the fixup, which works in place: the copy still has the sequence number at its
  // sector ends and can be damaged on its own.
  std::vector<uint8_t> torn = record;
  // The sequence number 0x1234 is stored little-endian, so its low byte 0x34 stands at 510 until
  // the fixup.
  EXPECT_EQ(record[510], 0x34);
  ASSERT_EQ(ApplyUpdateSequenceFixup(record), UpdateSequence::Whole);
  EXPECT_EQ(record[510], 0);  // the original bytes are back

  torn[1022] ^= 0xFF;  // the second sector was written by something else
  EXPECT_EQ(ApplyUpdateSequenceFixup(torn), UpdateSequence::Torn);
  EXPECT_EQ(torn, record) << "a torn record is fixed up all the same";

  std::vector<uint8_t> badArray = builder.Finish();
  ntfstest::Put16(badArray, 4, 1020);  // array outside the header
  EXPECT_EQ(ApplyUpdateSequenceFixup(badArray), UpdateSequence::Malformed);
  // Puts the array's offset back, so that the count alone is wrong below: 40 entries from 48 end
  // at 128, well inside the record, but stand for 39 sectors.
  ntfstest::Put16(badArray, 4, 48);
  ntfstest::Put16(badArray, 6, 40);  // more sectors than the record has
  EXPECT_EQ(ApplyUpdateSequenceFixup(badArray), UpdateSequence::Malformed);
}

// A record of 4,096 bytes as mkntfs -s 4096 and libntfs-3g write it: nine
// entries, the sequence number and one for each stride of 512 bytes.
std::vector<uint8_t> RecordOf4096Bytes(uint16_t entries) {
  std::vector<uint8_t> record(4096, 0);
  std::copy_n("FILE", 4, record.begin());
  ntfstest::Put16(record, 4, 48);
  ntfstest::Put16(record, 6, entries);
  ntfstest::Put32(record, 28, 4096);
  // The sequence number comes first in the array; the saved word of stride n follows at 48 + 2n.
  ntfstest::Put16(record, 48, 0x0007);
  for (uint16_t stride = 1; stride < 9; ++stride) {
    // A short array leaves the later strides without a saved word, though their ends still carry
    // the sequence number. With 3 entries, only strides 1 and 2 have one (0xA001 and 0xA002).
    if (stride < entries) ntfstest::Put16(record, 48 + 2u * stride, static_cast<uint16_t>(0xA000 + stride));
    ntfstest::Put16(record, stride * 512u - 2, 0x0007);
  }
  return record;
}

TEST(UpdateSequenceFixup, RestoresEveryStrideOf512BytesOfALargerRecord) {
  std::vector<uint8_t> record = RecordOf4096Bytes(9);
  std::vector<uint8_t> torn = record;
  ASSERT_EQ(ApplyUpdateSequenceFixup(record), UpdateSequence::Whole);
  for (uint16_t stride = 1; stride < 9; ++stride) {
    // The saved word tells its stride: for stride 6, 0xA006 comes back as 06 at 3070 and A0 at
    // 3071. A word restored to the wrong stride would show.
    EXPECT_EQ(record[stride * 512u - 2], stride) << "stride " << stride;
    EXPECT_EQ(record[stride * 512u - 1], 0xA0) << "stride " << stride;
  }
  torn[6 * 512 - 2] ^= 0xFF;  // the sixth stride was written by something else
  EXPECT_EQ(ApplyUpdateSequenceFixup(torn), UpdateSequence::Torn);
  EXPECT_EQ(torn, record) << "a torn record is fixed up all the same";

  // An array of a 1,024-byte record leaves six strides' bytes unrestored: damaged.
  std::vector<uint8_t> short_ = RecordOf4096Bytes(3);
  // Too few entries make a record Torn, and what the array covers is still restored; too many, as
  // in the two cases below, make it Malformed.
  EXPECT_EQ(ApplyUpdateSequenceFixup(short_), UpdateSequence::Torn);
  EXPECT_EQ(short_[510], 1);
  EXPECT_EQ(short_[3 * 512 - 2], 0x07) << "past the array nothing is restored";
  // The array of a 1,024-byte record that reaches past one.
  std::vector<uint8_t> cut = RecordOf4096Bytes(9);
  // Nine entries stand for eight strides, but 1,024 bytes hold two.
  EXPECT_EQ(ApplyUpdateSequenceFixup(std::span<uint8_t>(cut).first(1024)), UpdateSequence::Malformed);
  std::vector<uint8_t> tooMany = RecordOf4096Bytes(10);
  EXPECT_EQ(ApplyUpdateSequenceFixup(tooMany), UpdateSequence::Malformed);
}

// The accepted sizes are 1,024, 2,048 and 4,096 bytes. 3,072 is a multiple of 512 but no power of
// two, and 0x10000400 has 1,024 in its low 16 bits, so it would pass if the field were read too
// narrowly.
TEST(MftRecordSize, IsTheSizeItsHeaderGivesWhenARecordHasIt) {
  for (const auto& [allocated, expected] : std::vector<std::pair<uint32_t, std::optional<uint32_t>>>{
           {1024, 1024}, {2048, 2048}, {4096, 4096}, {512, std::nullopt}, {8192, std::nullopt},
           {3072, std::nullopt}, {0, std::nullopt}, {0x10000400, std::nullopt}}) {
    std::vector<uint8_t> record = RecordOf4096Bytes(9);
    ntfstest::Put32(record, 28, allocated);
    // The reader gets only the first 512 bytes, so a size of 4,096 has to come from the header and
    // not from the length of the span.
    EXPECT_EQ(RecordSizeOf(std::span<const uint8_t>(record).first(512)), expected) << allocated;
  }
  std::vector<uint8_t> notARecord = RecordOf4096Bytes(9);
  // The size field still says 4,096; the changed signature alone makes the answer nullopt.
  notARecord[0] = 'B';
  EXPECT_EQ(RecordSizeOf(notARecord), std::nullopt);
}

struct NameCase {
  const char* label;
  std::vector<std::pair<std::u16string, uint8_t>> names;  // in record order
  std::u16string expected;                               // empty: no name
};

class DisplayNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(DisplayNameTest, PicksWin32ThenWin32AndDosThenDos) {
  RecordBuilder builder;
  // All names share parent 7, so the parent check below holds whichever name is picked; the text
  // tells which one it was.
  for (const auto& [name, space] : GetParam().names) builder.Resident(kAttrFileName, FileNameValue(name, space, 7));
  std::vector<uint8_t> record = builder.Finish();
  ASSERT_EQ(ApplyUpdateSequenceFixup(record), UpdateSequence::Whole);
  const auto name = FindDisplayName(record);
  if (GetParam().expected.empty()) {
    EXPECT_FALSE(name);
  } else {
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Name, GetParam().expected);
    EXPECT_EQ(name->ParentRecord, 7u);
  }
}

// DosBeforeWin32 puts the lesser name first, so that taking the first name found would fail. A
// namespace value outside the known ones gives no name, even when it is the only one there.
INSTANTIATE_TEST_SUITE_P(
    Namespaces, DisplayNameTest,
    testing::Values(NameCase{"DosBeforeWin32", {{u"LONGFI~1.TXT", kNamespaceDos}, {u"Long file.txt", kNamespaceWin32}},
                             u"Long file.txt"},
                    NameCase{"OnlyDos", {{u"ONLY~1.TXT", kNamespaceDos}}, u"ONLY~1.TXT"},
                    NameCase{"Posix", {{u"posix:name", kNamespacePosix}}, u"posix:name"},
                    NameCase{"Win32AndDos", {{u"SHORT.TXT", kNamespaceWin32AndDos}}, u"SHORT.TXT"},
                    NameCase{"UnknownNamespace", {{u"odd", 9}}, u""},
                    NameCase{"NoName", {}, u""}),
    [](const auto& info) { return info.param.label; });

// Counting a file reads its names in one pass (ReadNameParents); it must find
// what the listed attributes give, also where the walk ends early.
struct ParentsCase {
  const char* label;
  std::vector<std::pair<std::u16string, uint8_t>> names;  // in record order; the i-th has parent 10 + i
  bool withAttributeList = false;
  std::u16string namedStream;    // an attribute named so goes first: a named $FILE_NAME is no name
  int brokenNameAt = -1;         // the name length of this name runs past its value
  int walkEndsAt = -1;           // this attribute's length runs past the bytes in use
};

class NameParentsTest : public testing::TestWithParam<ParentsCase> {};

// The expected values are no constants: they come from the attributes ListAttributes returns for
// the same bytes. A change to the rule for choosing a name has to be made in both ways of reading,
// or they part here.
TEST_P(NameParentsTest, OnePassFindsWhatTheListedAttributesGive) {
  const ParentsCase& c = GetParam();
  RecordBuilder builder;
  if (!c.namedStream.empty()) {
    builder.Resident(kAttrFileName, FileNameValue(u"named", kNamespaceWin32, 99), c.namedStream);
  }
  if (c.withAttributeList) builder.Resident(kAttrAttributeList, std::vector<uint8_t>(32, 0));
  // Holds offsets of the names in c.names only, not of the named attribute or the attribute list
  // before them, so walkEndsAt counts in the same way as brokenNameAt.
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    // Each name gets its own parent (10, 11, 12), which shows which name was chosen.
    std::vector<uint8_t> value = FileNameValue(c.names[i].first, c.names[i].second, static_cast<uint32_t>(10 + i));
    // Only the length inside the value changes. The attribute's own length stays right, so the
    // walk goes on to the names after it.
    if (static_cast<int>(i) == c.brokenNameAt) value[64] = 200;
    offsets.push_back(builder.Resident(kAttrFileName, value));
  }
  std::vector<uint8_t> record = builder.Finish();
  // The length field lies 4 bytes into the attribute. Resident returned the attribute's offset,
  // which still holds in the finished record.
  if (c.walkEndsAt >= 0) ntfstest::Put32(record, offsets[static_cast<std::size_t>(c.walkEndsAt)] + 4, 0x7FFFFFF0);
  ASSERT_EQ(ApplyUpdateSequenceFixup(record), UpdateSequence::Whole);

  const std::vector<Attribute> attributes = ListAttributes(record);
  // Taken from the walk and not from c.withAttributeList, since a list counts only where the walk
  // reaches it.
  const bool listed = std::any_of(attributes.begin(), attributes.end(),
                                  [](const Attribute& a) { return a.Type == kAttrAttributeList; });
  const NameParents parents = ReadNameParents(record);
  EXPECT_EQ(parents.HasAttributeList, listed);
  EXPECT_EQ(parents.Win32, NameParentIn(attributes, kNamespaceWin32));
  EXPECT_EQ(parents.Display, DisplayNameParent(attributes));
}

// In WalkEndsBeforeTheWin32Name the second name has the broken length, so it and the third are out
// of reach and only the DOS name with parent 10 is left. In BrokenWin32NameIsSkipped the walk
// continues, and the DOS name with parent 11 is left.
INSTANTIATE_TEST_SUITE_P(
    Records, NameParentsTest,
    testing::Values(
        ParentsCase{"DosThenWin32", {{u"LONGFI~1.TXT", kNamespaceDos}, {u"Long file.txt", kNamespaceWin32}}, false,
                    u"", -1, -1},
        ParentsCase{"DosThenWin32AndDos", {{u"A~1", kNamespaceDos}, {u"AB", kNamespaceWin32AndDos}}, false, u"", -1,
                    -1},
        ParentsCase{"PosixCountsAsWin32", {{u"AB", kNamespaceWin32AndDos}, {u"p:x", kNamespacePosix}}, false, u"", -1,
                    -1},
        ParentsCase{"OnlyDos", {{u"ONLY~1.TXT", kNamespaceDos}}, false, u"", -1, -1},
        ParentsCase{"UnknownNamespace", {{u"odd", 9}}, false, u"", -1, -1},
        ParentsCase{"NoName", {}, false, u"", -1, -1},
        ParentsCase{"WithAttributeList", {{u"A~1", kNamespaceDos}, {u"Abc", kNamespaceWin32}}, true, u"", -1, -1},
        ParentsCase{"NamedFileNameIsNoName", {{u"A~1", kNamespaceDos}}, false, u"x", -1, -1},
        ParentsCase{"BrokenWin32NameIsSkipped", {{u"Abc", kNamespaceWin32}, {u"A~1", kNamespaceDos}}, false, u"", 0,
                    -1},
        ParentsCase{"WalkEndsBeforeTheWin32Name",
                    {{u"A~1", kNamespaceDos}, {u"Abc", kNamespaceWin32}, {u"Abd", kNamespaceWin32}}, false, u"", -1,
                    1}),
    [](const auto& info) { return info.param.label; });

TEST(RecordFields, NameLengthPastTheAttributeIsNoName) {
  RecordBuilder builder;
  std::vector<uint8_t> value = FileNameValue(u"abc", kNamespaceWin32, 5);
  value[64] = 200;  // 66 + 400 bytes would run far past the value
  builder.Resident(kAttrFileName, value);
  std::vector<uint8_t> record = builder.Finish();
  ASSERT_EQ(ApplyUpdateSequenceFixup(record), UpdateSequence::Whole);
  EXPECT_FALSE(FindDisplayName(record));
}

TEST(RecordFields, AttributeLengthPastTheBytesInUseEndsTheWalk) {
  RecordBuilder builder;
  const std::size_t at = builder.Resident(kAttrFileName, FileNameValue(u"abc", kNamespaceWin32, 5));
  std::vector<uint8_t> record = builder.Finish();
  ntfstest::Put32(record, at + 4, 0x7FFFFFF0);
  ASSERT_EQ(ApplyUpdateSequenceFixup(record), UpdateSequence::Whole);
  // The attribute with the bad length is not listed either; the walk stops before it, not after
  // it.
  EXPECT_TRUE(ListAttributes(record).empty());
}

// The three $DATA attributes have different sizes (10, 999 and 37), and the right one comes last,
// so stopping at the first $DATA or ignoring the lowest VCN gives a wrong number.
TEST(RecordFields, DataSizeComesFromTheUnnamedStreamThatStartsAtVcnZero) {
  RecordBuilder builder;
  builder.Resident(kAttrData, std::vector<uint8_t>(10, 1), u"stream");  // an alternate stream
  // The run's header 0x11 announces one length byte and one offset byte: 4 clusters at cluster
  // 0x20.
  builder.NonResident(kAttrData, {0x11, 0x04, 0x20}, 999, /*lowestVcn=*/8);  // a later extent
  builder.Resident(kAttrData, std::vector<uint8_t>(37, 2));
  std::vector<uint8_t> record = builder.Finish();
  ASSERT_EQ(ApplyUpdateSequenceFixup(record), UpdateSequence::Whole);
  EXPECT_EQ(GetDataSize(record), 37u);

  RecordBuilder onlyNamed;
  onlyNamed.Resident(kAttrData, std::vector<uint8_t>(10, 1), u"stream");
  std::vector<uint8_t> named = onlyNamed.Finish();
  ASSERT_EQ(ApplyUpdateSequenceFixup(named), UpdateSequence::Whole);
  // Without an unnamed stream there is no size at all, rather than the 10 bytes of the named one.
  EXPECT_FALSE(GetDataSize(named));
}

TEST(RecordFields, ResidentValueOutsideItsAttributeIsRejected) {
  RecordBuilder builder;
  const std::size_t at = builder.Resident(kAttrData, std::vector<uint8_t>(16, 3));
  std::vector<uint8_t> record = builder.Finish();
  // The value's length lies 16 bytes into a resident attribute. 5,000 is more than the attribute
  // holds, while the attribute's own length stays right, so it is the value that gets refused.
  ntfstest::Put32(record, at + 16, 5000);
  ASSERT_EQ(ApplyUpdateSequenceFixup(record), UpdateSequence::Whole);
  EXPECT_FALSE(GetDataSize(record));
}

TEST(RecordFields, AttributeListEntriesAndExtensionRecords) {
  std::vector<uint8_t> list(64, 0);
  for (int i = 0; i < 2; ++i) {
    // An entry is 32 bytes here: type at 0, its own length at 4, starting VCN at 8 and the record
    // holding the extent at 16. The second entry thus gives VCN 100 in record 41.
    ntfstest::Put32(list, i * 32, kAttrData);
    ntfstest::Put16(list, i * 32 + 4, 32);
    ntfstest::Put64(list, i * 32 + 8, i * 100);
    ntfstest::Put64(list, i * 32 + 16, 40 + i);
  }
  RecordBuilder builder(1);
  builder.Resident(kAttrAttributeList, list);
  std::vector<uint8_t> record = builder.Finish();
  ASSERT_EQ(ApplyUpdateSequenceFixup(record), UpdateSequence::Whole);
  const auto entries = ResidentAttributeList(record);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].SegmentRecord, 41u);
  EXPECT_EQ((*entries)[1].StartingVcn, 100u);

  RecordBuilder extension(1, /*baseRecord=*/40);
  std::vector<uint8_t> ext = extension.Finish();
  ASSERT_EQ(ApplyUpdateSequenceFixup(ext), UpdateSequence::Whole);
  EXPECT_EQ(ReadRecordHeader(ext)->BaseRecord, 40u);
}

// An $INDEX_ROOT value whose first entry names `child` with parent `owner`.
std::vector<uint8_t> IndexRootValue(const std::u16string& child, uint32_t owner) {
  const std::vector<uint8_t> key = FileNameValue(child, kNamespaceWin32, owner);
  // Entries are padded to 8 bytes. For "child.txt" the key is 66 + 2 * 9 = 84 bytes, so 16 + 84 =
  // 100 becomes 104.
  const std::size_t entryLength = (16 + key.size() + 7) & ~std::size_t{7};
  // 16 bytes of root header and 16 of index header, the entry, then a closing entry of 16 bytes
  // without a key.
  std::vector<uint8_t> value(32 + entryLength + 16, 0);
  // The offset counts from the index header at 16, so the first entry begins at 32 and its key at
  // 48.
  ntfstest::Put32(value, 16, 16);  // first entry right after the index header
  ntfstest::Put16(value, 32 + 8, static_cast<uint16_t>(entryLength));
  ntfstest::Put16(value, 32 + 10, static_cast<uint16_t>(key.size()));
  std::copy(key.begin(), key.end(), value.begin() + 48);
  ntfstest::Put16(value, 32 + entryLength + 8, 16);
  ntfstest::Put16(value, 32 + entryLength + 12, 2);  // the last entry
  return value;
}

TEST(RecordFields, IndexRootOwnIdAndFirstIndexCluster) {
  RecordBuilder builder(3);
  builder.Resident(kAttrIndexRoot, IndexRootValue(u"child.txt", 77), u"$I30");
  // Header 0x21: one length byte (1 cluster), then two offset bytes, 34 12, read little-endian as
  // cluster 0x1234.
  builder.NonResident(kAttrIndexAllocation, {0x21, 0x01, 0x34, 0x12}, 4096, 0, u"$I30");
  std::vector<uint8_t> record = builder.Finish();
  ASSERT_EQ(ApplyUpdateSequenceFixup(record), UpdateSequence::Whole);
  // A folder's own number is learned from its child: the key of an entry names the folder as
  // parent, here 77.
  EXPECT_EQ(FindIndexRootOwnId(record), 77u);
  EXPECT_EQ(FirstIndexAllocationCluster(record), 0x1234u);

  RecordBuilder other(3);
  other.Resident(kAttrIndexRoot, IndexRootValue(u"child.txt", 77), u"$SDH");
  std::vector<uint8_t> notI30 = other.Finish();
  ASSERT_EQ(ApplyUpdateSequenceFixup(notI30), UpdateSequence::Whole);
  // The value is the same as above; only the attribute's name differs, and 0 stands for no number
  // found.
  EXPECT_EQ(FindIndexRootOwnId(notI30), 0u);
}

struct IndxSizeCase {
  uint32_t allocatedSize;
  bool accepted;
};

class IndxSizeTest : public testing::TestWithParam<IndxSizeCase> {};

TEST_P(IndxSizeTest, BlocksAboveSixtyFourKilobytesAreIgnored) {
  std::vector<uint8_t> sector(512, 0);
  sector[0] = 'I', sector[1] = 'N', sector[2] = 'D', sector[3] = 'X';
  // The allocated size counts from the index header at 24, so the block is 24 bytes larger: 4,072
  // gives 4,096, 65,512 gives exactly 65,536, and 69,608 gives 69,632, which is too much.
  // 0xFFFFFFFF plus 24 would wrap to 23 in 32 bits and must not pass as small.
  ntfstest::Put32(sector, 32, GetParam().allocatedSize);
  EXPECT_EQ(IndxBlockSize(sector).has_value(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IndxSizeTest,
                         testing::Values(IndxSizeCase{4072, true}, IndxSizeCase{65512, true},
                                         IndxSizeCase{69608, false}, IndxSizeCase{0xFFFFFFFF, false}));

TEST(IndexBlock, EntriesStopAtTheBlockEnd) {
  std::vector<uint8_t> block(1024, 0);
  block[0] = 'I', block[1] = 'N', block[2] = 'D', block[3] = 'X';
  const std::vector<uint8_t> key = FileNameValue(u"x", kNamespaceWin32, 5);
  ntfstest::Put32(block, 24, 40);    // first entry at 64
  ntfstest::Put32(block, 28, 1000);  // entries end at 1024
  ntfstest::Put64(block, 64, 99);
  // The key of a one-letter name is 68 bytes; with the 16 before it that makes 84, padded to 88.
  // The next entry therefore begins at 64 + 88 = 152.
  ntfstest::Put16(block, 64 + 8, 88);
  ntfstest::Put16(block, 64 + 10, static_cast<uint16_t>(key.size()));
  std::copy(key.begin(), key.end(), block.begin() + 80);
  ntfstest::Put16(block, 152 + 8, 0xFFF0);  // second entry claims to run past the block
  const auto parsed = ParseIndxBlock(block);
  ASSERT_TRUE(parsed);
  // A broken entry ends the list but does not discard the block: the entry read before it is kept.
  ASSERT_EQ(parsed->Entries.size(), 1u);
  EXPECT_EQ(parsed->Entries[0].FileRecord, 99u);
  EXPECT_EQ(parsed->Entries[0].Key.ParentRecord, 5u);
}

}  // namespace
