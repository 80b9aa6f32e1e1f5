// What a long name's entries prove by themselves: a set across a seam that
// agrees with itself and its short entry, a stretch of one set's entries, and a
// short name made from its long one.

#include "fat/LongNameSets.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DirectoryEntryBytes.h"
#include "fat/FatDirectoryEntry.h"

namespace {

using Entries = std::vector<uint8_t>;

// The long-name entries of `name` and the short entry `name11` after them.
Entries SetOf(const std::u16string& name, const char* name11) {
  return testsupport::LongNameSetOf(name, testsupport::ShortEntryOf(name11, 0x20, 7, 100));
}

std::span<const uint8_t, 11> ShortBytes(const char* name11) {
  return std::span<const uint8_t, 11>(reinterpret_cast<const uint8_t*>(name11), 11);
}

constexpr char16_t kPhoto[] = u"IMG_20230601_120000123.jpg";  // two entries
constexpr char kPhotoAlias[] = "IMG_20~1JPG";

TEST(LongNameSets, ASetAcrossASeamJoinsOnlyWhereItAgreesWithItselfAndItsShortEntry) {
  struct Case {
    const char* Name;
    size_t EntriesBefore;                  // of the set, before the seam
    std::function<void(Entries&)> Spoil;   // what is done to the set
    const char* Alias;
    bool Joins;
  };
  const Case cases[] = {
      {"the set's first entry before the seam", 1, {}, kPhotoAlias, true},
      {"all its long-name entries before, the short one after", 2, {}, kPhotoAlias, true},
      {"the short entry of another checksum", 1, [](Entries& e) { e[64] = 'X'; }, kPhotoAlias, false},
      // A name made from the long one all the same: only the checksum tells.
      {"the short entry of the alias's next number", 1, [](Entries& e) { e[64 + 7] = '2'; }, kPhotoAlias, false},
      {"another checksum before the seam", 2, [](Entries& e) { e[13] ^= 1; }, kPhotoAlias, false},
      {"an ordinal out of turn", 1, [](Entries& e) { e[32] = 3; }, kPhotoAlias, false},
      {"the set's first entry not before the seam", 1, [](Entries& e) { e[0] = 2; }, kPhotoAlias, false},
      {"a deleted entry in the set", 1, [](Entries& e) { e[32] = engine::kDeletedMark; }, kPhotoAlias, false},
      {"another checksum in the set", 1, [](Entries& e) { e[32 + 13] ^= 1; }, kPhotoAlias, false},
      {"a NUL inside the name", 1, [](Entries& e) { e[32 + 3] = 0; }, kPhotoAlias, false},
      {"a deleted short entry", 1, [](Entries& e) { e[64] = engine::kDeletedMark; }, kPhotoAlias, false},
      {"a short name not made from the long one", 1, {}, "DSC_00~1JPG", false},
      {"a short name of another extension", 1, {}, "IMG_20~1PNG", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Entries set = SetOf(kPhoto, c.Alias);
    if (c.Spoil) c.Spoil(set);
    // Entries of other files before and after, as in the clusters.
    Entries before = SetOf(u"Earlier file name.txt", "EARLIE~1TXT");
    before.insert(before.end(), set.begin(), set.begin() + static_cast<std::ptrdiff_t>(c.EntriesBefore * 32));
    Entries after(set.begin() + static_cast<std::ptrdiff_t>(c.EntriesBefore * 32), set.end());
    const Entries later = SetOf(u"Later file name.txt", "LATERF~1TXT");
    after.insert(after.end(), later.begin(), later.end());
    const std::optional<std::u16string> name = engine::LongNameAcrossSeam(before, after);
    EXPECT_EQ(name.has_value(), c.Joins);
    if (c.Joins && name) {
      EXPECT_EQ(*name, kPhoto);
    }
  }
  // Neither part may run out before the set does.
  const Entries set = SetOf(kPhoto, kPhotoAlias);
  EXPECT_FALSE(engine::LongNameAcrossSeam(std::span<const uint8_t>(set).first(32),
                                          std::span<const uint8_t>(set).subspan(32, 32)));
  EXPECT_FALSE(engine::LongNameAcrossSeam(std::span<const uint8_t>(set).subspan(32, 32),
                                          std::span<const uint8_t>(set).subspan(64)));
}

TEST(LongNameSets, ARunOfOneSetsEntriesInTurn) {
  const std::u16string longest(240, u'd');
  const Entries set = SetOf(longest, "DDDDDD~1TXT");  // 19 entries and the short one
  const std::span<const uint8_t> entries(set);
  EXPECT_TRUE(engine::IsOneLongNameRun(entries.first(512)));         // its first 16
  EXPECT_TRUE(engine::IsOneLongNameRun(entries.subspan(96, 512)));   // 16 from inside it
  EXPECT_FALSE(engine::IsOneLongNameRun(entries.subspan(128, 512)));  // its short entry among them
  Entries gap(set.begin(), set.begin() + 512);
  gap[5 * 32] = gap[6 * 32];  // an ordinal twice
  EXPECT_FALSE(engine::IsOneLongNameRun(gap));
  Entries twoSums(set.begin(), set.begin() + 512);
  twoSums[9 * 32 + 13] ^= 0x10;
  EXPECT_FALSE(engine::IsOneLongNameRun(twoSums));
  Entries markInside(set.begin(), set.begin() + 512);
  markInside[4 * 32] |= 0x40;
  EXPECT_FALSE(engine::IsOneLongNameRun(markInside));
  Entries padded(set.begin(), set.begin() + 512);
  padded[8 * 32 + 1] = 0xFF;  // padding before the set's first entry
  padded[8 * 32 + 2] = 0xFF;
  EXPECT_FALSE(engine::IsOneLongNameRun(padded));
  Entries deleted(set.begin(), set.begin() + 512);
  for (size_t i = 0; i < 16; ++i) deleted[i * 32] = engine::kDeletedMark;
  EXPECT_FALSE(engine::IsOneLongNameRun(deleted));
}

TEST(LongNameSets, AShortNameMadeFromItsLongName) {
  struct Case {
    const char16_t* Long;
    const char* Short;
    bool Fits;
  };
  const Case cases[] = {
      {kPhoto, "IMG_20~1JPG", true},
      {kPhoto, "IMG_2~12JPG", true},
      {kPhoto, "IM3A7B~1JPG", true},  // the first two and four hex digits
      {kPhoto, "IMG_20~1JPE", false},
      {kPhoto, "IMH_20~1JPG", false},
      {kPhoto, "IM3A7G~1JPG", false},
      {kPhoto, "IMG_2023JPG", false},  // cut without a tail
      {u"Document_0001_xxxx.txt", "DOCUM~10TXT", true},
      {u"Readme.txt", "README  TXT", true},
      {u"a+b c.txt", "A_BC    TXT", true},
      {u"archive.tar.gz", "ARCHIV~1GZ ", true},
      {u"no extension here", "NOEXTE~1   ", true},
      {u"no extension here", "NOEXTE~1TXT", false},
      {u".hidden", "HIDDEN     ", true},
      {u"Über straße.txt", "_BERST~1TXT", true},
      {u"Über straße.txt", "\x9A" "BERST~1TXT", true},
      {kPhoto, "~12        ", true},  // fusefat's aliases
      {kPhoto, "~12     JPG", false},
      {kPhoto, "~1X        ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Short);
    EXPECT_EQ(engine::ShortNameFitsLongName(c.Long, ShortBytes(c.Short)), c.Fits);
  }
}

}  // namespace
