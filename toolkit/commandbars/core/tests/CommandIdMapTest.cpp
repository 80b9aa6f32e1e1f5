// The document-template id sets of a control: their walk order (which is
// their stored order), their stored form over a byte stream shaped like the
// framework's archive (a 16-bit count, 0xFFFF then a 32-bit count beyond),
// the sets written before they were kept, and the visibility rule.
#include "core/CommandIdMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kc = kit::commandbars;

namespace
{

using Bytes = std::vector<std::uint8_t>;

struct ArchiveBytesWriter
{
    Bytes bytes;
    void Put(std::uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void WriteCount(std::uint64_t count)
    {
        // A count of exactly 0xFFFF must take the long form too, since the reader takes that value
        // as the mark for it.
        if (count < 0xFFFF)
        {
            Put(count, 2);
            return;
        }
        Put(0xFFFF, 2);
        Put(count, 4);
    }
    void WriteUint32(std::uint32_t value) { Put(value, 4); }
};

struct ArchiveBytesReader
{
    // Held by reference: the byte vector must outlive the reader.
    const Bytes& bytes;
    std::size_t at = 0;
    // A short read fails before anything changes, leaving both the value and the position as they
    // were.
    bool Get(std::uint64_t& value, int size)
    {
        // The position never passes the end, so this unsigned subtraction cannot wrap.
        if (bytes.size() - at < static_cast<std::size_t>(size))
            return false;
        value = 0;
        for (int i = 0; i < size; ++i)
            value |= static_cast<std::uint64_t>(bytes[at++]) << (8 * i);
        return true;
    }
    bool ReadCount(std::uint64_t& count)
    {
        if (!Get(count, 2))
            return false;
        // In the long form the second read overwrites the mark with the real count.
        return count != 0xFFFF || Get(count, 4);
    }
    bool ReadUint32(std::uint32_t& value)
    {
        std::uint64_t wide = 0;
        if (!Get(wide, 4))
            return false;
        value = static_cast<std::uint32_t>(wide);
        return true;
    }
    // Compares with what remains instead of adding to the position, so a huge size cannot overflow
    // the sum.
    bool HasBytes(std::uint64_t size) const { return size <= bytes.size() - at; }
};

Bytes Stored(const kc::CommandIdMap& map)
{
    ArchiveBytesWriter writer;
    kc::WriteCommandIdMap(map, writer);
    return writer.bytes;
}

}  // namespace

// Pins the walk order: buckets ascending, and inside a bucket the newest id first. 2102 / 16 is
// 131 and 2374 / 16 is 148, both 12 modulo 17, so 2374, set later, comes out ahead of 2102.
TEST(CommandIdMap, WalksBucketByBucketWithTheLatestIdFirstInABucket)
{
    kc::CommandIdMap map;
    // 2102 and 2374 share bucket 12 ((id / 16) mod 17); 16 lies in bucket 1.
    map.Set(2102, 1);
    map.Set(16, 2);
    map.Set(2374, 3);
    ASSERT_EQ(kc::CommandIdMap::BucketOf(2102), 12u);
    ASSERT_EQ(kc::CommandIdMap::BucketOf(2374), 12u);
    EXPECT_EQ(map.Pairs(), (std::vector<kc::CommandIdMap::Pair>{{16, 2}, {2374, 3}, {2102, 1}}));

    // Replacing a value must not move the id to the front of its bucket, which the last walk in
    // this test confirms.
    map.Set(2102, 9);  // replaced in its place
    EXPECT_EQ(map.Count(), 3u);
    std::uint32_t flag = 0;
    EXPECT_TRUE(map.Lookup(2102, flag));
    EXPECT_EQ(flag, 9u);
    EXPECT_FALSE(map.Lookup(2103, flag));
    EXPECT_TRUE(map.Remove(16));
    // A second removal of the same id reports that nothing was there.
    EXPECT_FALSE(map.Remove(16));
    EXPECT_EQ(map.Pairs(), (std::vector<kc::CommandIdMap::Pair>{{2374, 3}, {2102, 9}}));
}

// The source walks 2374 and then 2102; inserting in that order puts 2102 in front in the copy.
// Equality of sets therefore has to be tested with HasSamePairs, which ignores order, and not by
// comparing Pairs.
TEST(CommandIdMap, ACopyEmptiesTheTargetAndInsertsThePairsInWalkOrder)
{
    kc::CommandIdMap source;
    source.Set(2102, 1);
    source.Set(2374, 3);
    kc::CommandIdMap target;
    target.Set(5, 5);
    target = source;
    EXPECT_FALSE(target.Contains(5));
    EXPECT_TRUE(target.HasSamePairs(source));
    // Inserted one by one, the ids of a shared bucket come out the other way round.
    EXPECT_EQ(target.Pairs(), (std::vector<kc::CommandIdMap::Pair>{{2102, 1}, {2374, 3}}));
}

TEST(CommandIdMap, StoredFormIsTheCountThenEachIdWithItsFlag)
{
    kc::CommandIdMap map;
    map.Set(0x12345678, 1);
    map.Set(2102, 0);
    const Bytes bytes = Stored(map);
    // Bucket 4 (0x12345678) comes before bucket 12 (2102).
    ASSERT_EQ(kc::CommandIdMap::BucketOf(0x12345678), 4u);
    // Two bytes of count, then eight per pair: the id and its flag, four bytes each. 2102 is
    // 0x0836 and so appears as 0x36, 0x08.
    EXPECT_EQ(bytes, (Bytes{2, 0, 0x78, 0x56, 0x34, 0x12, 1, 0, 0, 0, 0x36, 0x08, 0, 0, 0, 0, 0, 0}));

    kc::CommandIdMap read;
    // A pair already in the map shows that reading replaces the contents instead of adding to
    // them.
    read.Set(7, 7);
    ArchiveBytesReader reader{bytes};
    ASSERT_TRUE(kc::ReadCommandIdMap(reader, read));
    EXPECT_EQ(reader.at, bytes.size());
    EXPECT_TRUE(read.HasSamePairs(map));
}

// Two zero counts of two bytes each are read through one reader, so the second read must start
// right where the first one stopped.
TEST(CommandIdMap, TheEmptySetsOfOlderLayoutsReadBackEmpty)
{
    // Layouts written before the sets were kept hold a zero count for each.
    const Bytes older = {0, 0, 0, 0};
    ArchiveBytesReader reader{older};
    kc::CommandIdMap excluded;
    kc::CommandIdMap assigned;
    excluded.Set(1, 1);
    ASSERT_TRUE(kc::ReadCommandIdMap(reader, excluded));
    ASSERT_TRUE(kc::ReadCommandIdMap(reader, assigned));
    EXPECT_TRUE(excluded.IsEmpty());
    EXPECT_TRUE(assigned.IsEmpty());
    EXPECT_EQ(reader.at, older.size());
    EXPECT_EQ(Stored(kc::CommandIdMap()), (Bytes{0, 0})) << "an empty set is stored as it always was";
}

// A failed read must not leave a half-filled map. The stream cut by one byte matters most here,
// because its first pair is still complete and could have been stored before the failure shows.
TEST(CommandIdMap, DamagedStoredSetsAreRefusedAndLeaveTheMapAsItWas)
{
    // A count in the escaped 32-bit form reads like any other.
    const Bytes wide = {0xFF, 0xFF, 1, 0, 0, 0, 0x36, 0x08, 0, 0, 1, 0, 0, 0};
    ArchiveBytesReader wideReader{wide};
    kc::CommandIdMap wideRead;
    ASSERT_TRUE(kc::ReadCommandIdMap(wideReader, wideRead));
    EXPECT_EQ(wideRead.Pairs(), (std::vector<kc::CommandIdMap::Pair>{{2102, 1}}));

    kc::CommandIdMap two;
    two.Set(2102, 1);
    two.Set(2103, 1);
    const Bytes whole = Stored(two);
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"half a count", {2}},
        {"cut inside a pair", Bytes(whole.begin(), whole.end() - 1)},
        {"a count no stream holds", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1, 0, 0, 0}},
    };
    // The last case claims 0xFFFFFFFF pairs while eight bytes, a single pair, follow the count.
    for (const auto& c : cases)
    {
        kc::CommandIdMap map;
        map.Set(42, 1);
        ArchiveBytesReader reader{c.bytes};
        EXPECT_FALSE(kc::ReadCommandIdMap(reader, map)) << c.what;
        EXPECT_EQ(map.Pairs(), (std::vector<kc::CommandIdMap::Pair>{{42, 1}})) << c.what;
    }
}

// Bit 0x40 of the hide flags is the one this rule owns: it is set when the active id is excluded,
// or when the assigned set is not empty and lacks that id, and cleared otherwise. The remaining
// bits must survive, so 0x12 becomes 0x52 and 0x41 becomes 0x01.
TEST(CommandIdMap, ActiveTemplateShowsOrHidesTheControl)
{
    constexpr std::uint32_t kText = 2102;
    constexpr std::uint32_t kPicture = 2103;
    constexpr std::uint32_t kFrame = 2101;
    kc::CommandIdMap none;
    kc::CommandIdMap text;
    text.Set(kText, 1);
    kc::CommandIdMap textAndPicture;
    textAndPicture.Set(kText, 1);
    textAndPicture.Set(kPicture, 1);
    const struct
    {
        const char* what;
        std::uint32_t hideFlags;
        std::uint32_t active;
        // References to the sets above, which must stay alive while the table is walked.
        const kc::CommandIdMap& excluded;
        const kc::CommandIdMap& assigned;
        std::uint32_t expected;
    } cases[] = {
        {"no sets: shown", 0, kText, none, none, 0},
        {"no sets: a stale bit goes", 0x40, kText, none, none, 0},
        {"excluded for the active one", 0, kText, text, none, 0x40},
        {"excluded for another one", 0x40, kPicture, text, none, 0},
        {"assigned to the active one", 0x40, kText, none, text, 0},
        {"assigned to another one", 0, kPicture, none, text, 0x40},
        {"assigned to several, one active", 0x40, kPicture, none, textAndPicture, 0},
        {"assigned, the frame's own menu active", 0, kFrame, none, textAndPicture, 0x40},
        {"assigned, no multi-document frame (id 0)", 0, 0, none, text, 0x40},
        {"excluded wins over assigned", 0, kText, text, text, 0x40},
        {"other bits stay when shown", 0x41, kText, none, text, 0x01},
        {"other bits stay when hidden", 0x12, kText, text, none, 0x52},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kc::HideFlagsForTemplate(c.hideFlags, c.active, c.excluded, c.assigned), c.expected) << c.what;
}
