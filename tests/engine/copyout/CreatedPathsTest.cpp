#include "copyout/CreatedPaths.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "listing/FileFilters.h"

namespace {

using engine::CreatedPaths;

// A path made once is found again however its letters are cased, by every rule a
// Windows target may compare names by; a path that differs in anything else is not.
TEST(CreatedPathsTest, NamesCollideWithoutCaseOnly) {
  struct Case {
    const char16_t* Made;
    const char16_t* Asked;
    bool Collides;
  };
  const Case cases[] = {
      {u"C:\\out\\a.bin", u"C:\\out\\a.bin", true},
      {u"C:\\out\\a.bin", u"c:\\OUT\\A.BIN", true},
      {u"C:\\out\\caf\u00e9", u"C:\\out\\CAF\u00c9", true},            // Latin-1
      {u"C:\\out\\\u00ff", u"C:\\out\\\u0178", true},                   // y diaeresis
      {u"C:\\out\\\u0142\u00f3d\u017a", u"C:\\out\\\u0141\u00d3D\u0179", true},  // Latin Extended-A
      {u"C:\\out\\\u0436\u0451", u"C:\\out\\\u0416\u0401", true},       // Cyrillic
      {u"C:\\out\\\u03c3", u"C:\\out\\\u03a3", true},                   // Greek sigma
      {u"C:\\out\\\u03c2", u"C:\\out\\\u03a3", true},                   // final sigma folds to sigma
      {u"C:\\out\\\uff21bc.txt", u"C:\\out\\\uff41bc.txt", true},          // fullwidth
      {u"C:\\out\\\u01c6z.txt", u"C:\\out\\\u01c4z.txt", true},            // dz digraph
      {u"C:\\out\\\u01c5z.txt", u"C:\\out\\\u01c4z.txt", true},            // its title case
      {u"C:\\out\\\u0561a.txt", u"C:\\out\\\u0531a.txt", true},            // Armenian
      {u"C:\\out\\\u03acg.txt", u"C:\\out\\\u0386g.txt", true},            // Greek with tonos
      {u"C:\\out\\\u1e01r.txt", u"C:\\out\\\u1e00r.txt", true},            // Latin Extended Additional
      {u"C:\\out\\\u0131.txt", u"C:\\out\\I.TXT", true},                    // dotless i: "I" to Windows
      {u"C:\\out\\K", u"C:\\out\\\u212a", true},                            // Kelvin sign
      {u"C:\\out\\\U00010428", u"C:\\out\\\U00010400", true},              // Deseret, beyond the BMP
      {u"C:\\out\\\U00010428", u"C:\\out\\\U00010429", false},
      {u"C:\\out\\\u00df", u"C:\\out\\ss", false},                          // folds to one letter only
      {u"C:\\out\\a.bin", u"C:\\out\\a.bi", false},
      {u"C:\\out\\a.bin", u"C:\\out\\a.bin ", false},
      {u"C:\\out\\a.bin", u"C:\\other\\a.bin", false},
      {u"C:\\out\\a.bin", u"C:\\out\\x\\a.bin", false},
      {u"C:\\out\\a.bin", u"C:\\out", false},                          // a folder on the way is not made
      {u"C:\\out\\a\\b", u"C:\\out\\a", false},
      {u"C:\\out\\a\\b", u"C:\\out\\A\\B", true},
      {u"\\\\server\\share\\a", u"\\\\SERVER\\share\\A", true},         // empty names at the start
      {u"\\\\server\\share\\a", u"\\server\\share\\a", false},
      {u"/mnt/saved\\Folder 000\\x", u"/MNT/SAVED\\folder 000\\X", true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    CreatedPaths paths;
    paths.AddFile(c.Made);
    const CreatedPaths::Made found = paths.Find(c.Asked);
    EXPECT_EQ(found.File, c.Collides) << "case " << i;
    EXPECT_EQ(found.Any(), c.Collides);
    EXPECT_FALSE(found.Folder);
    EXPECT_FALSE(found.KeptPartial);
  }
}

// Half a surrogate pair (a name no system made, but a damaged disk can hold)
// folds as itself, next to letters that fold and to whole pairs.
TEST(CreatedPathsTest, HalvesOfPairsFoldAsThemselves) {
  const std::u16string high(1, char16_t{0xD801});
  const std::u16string low(1, char16_t{0xDC28});
  CreatedPaths paths;
  paths.AddFile(u"C:\\out\\" + high + u"a");
  paths.AddFile(u"C:\\out\\b" + low);
  EXPECT_TRUE(paths.Find(u"C:\\out\\" + high + u"A").File);
  EXPECT_TRUE(paths.Find(u"C:\\out\\B" + low).File);
  EXPECT_FALSE(paths.Find(u"C:\\out\\" + low + u"a").File);
  EXPECT_FALSE(paths.Find(u"C:\\out\\" + high + low).File);
}

// Files, folders and kept partial files at one path are told apart; the first
// folder made at a path stays, with the path as it was made.
TEST(CreatedPathsTest, KindsAndTheFirstFolderStay) {
  CreatedPaths paths;
  paths.AddFolder(u"C:\\out\\Photos", 7, true);
  paths.AddFolder(u"C:\\OUT\\PHOTOS", 8, false);
  paths.AddKeptPartial(u"C:\\out\\photos\\a.partial");
  const CreatedPaths::Made folder = paths.Find(u"c:\\out\\photos");
  ASSERT_TRUE(folder.Folder);
  EXPECT_EQ(folder.Folder->Key, 7u);
  EXPECT_EQ(folder.Folder->Path, u"C:\\out\\Photos");
  EXPECT_TRUE(folder.Folder->MadeNow);
  EXPECT_FALSE(folder.File);
  const CreatedPaths::Made partial = paths.Find(u"C:\\out\\Photos\\A.PARTIAL");
  EXPECT_TRUE(partial.KeptPartial);
  EXPECT_FALSE(partial.File);
  EXPECT_FALSE(partial.Folder);
  paths.AddFile(u"C:\\out\\photos");
  EXPECT_TRUE(paths.Find(u"C:\\out\\photos").File);
  EXPECT_EQ(paths.Find(u"C:\\out\\photos").Folder->Key, 7u);
  paths.AddFolder(u"C:\\out\\\u0424\u043e\u0442\u043e", 9, false);  // kept two bytes a unit
  EXPECT_EQ(paths.Find(u"C:\\OUT\\\u0424\u041e\u0422\u041e").Folder->Path, u"C:\\out\\\u0424\u043e\u0442\u043e");
}

// The files of one folder are looked up one after another from that folder;
// other folders and other cases of its name are still told apart correctly.
TEST(CreatedPathsTest, FilesOfOneFolderInARow) {
  CreatedPaths paths;
  paths.AddFile(u"C:\\out\\a\\x");
  EXPECT_TRUE(paths.Find(u"C:\\out\\a\\X").File);
  EXPECT_FALSE(paths.Find(u"C:\\out\\a\\y").Any());
  EXPECT_FALSE(paths.Find(u"C:\\out\\b\\x").Any());
  EXPECT_FALSE(paths.Find(u"C:\\out\\a\\x\\x").Any());
  EXPECT_TRUE(paths.Find(u"C:\\OUT\\A\\x").File);
  paths.AddFile(u"C:\\out\\b\\x");
  EXPECT_TRUE(paths.Find(u"c:\\out\\b\\X").File);
  EXPECT_TRUE(paths.Find(u"C:\\out\\a\\x").File);
  EXPECT_FALSE(paths.Find(u"C:\\out\\a").Any());
  EXPECT_FALSE(paths.Find(u"x").Any());
  paths.AddFile(u"x");
  EXPECT_TRUE(paths.Find(u"X").File);
  EXPECT_TRUE(paths.Find(u"C:\\out\\b\\x").File);
}

// A save asks about a path, then takes it, then asks about the next one in the
// same folder or below the one it asked about: each answer is as the run made
// the paths by then, whatever was asked before.
TEST(CreatedPathsTest, AskedThenTaken) {
  CreatedPaths paths;
  EXPECT_FALSE(paths.Find(u"C:\\out\\a\\x").Any());  // its folder not made yet
  paths.AddFolder(u"C:\\out\\a", 1, true);
  EXPECT_FALSE(paths.Find(u"C:\\out\\a\\x").Any());
  EXPECT_FALSE(paths.Find(u"C:\\out\\a\\x").Any());
  paths.AddFile(u"C:\\out\\a\\x");
  EXPECT_TRUE(paths.Find(u"C:\\out\\a\\x").File);
  EXPECT_TRUE(paths.Find(u"C:\\OUT\\A\\X").File);
  // Below the folder asked about last.
  EXPECT_EQ(paths.Find(u"C:\\out\\a").Folder->Key, 1u);
  EXPECT_FALSE(paths.Find(u"C:\\out\\a\\y").Any());
  paths.AddKeptPartial(u"C:\\out\\a\\y");
  EXPECT_TRUE(paths.Find(u"C:\\out\\a\\y").KeptPartial);
  EXPECT_FALSE(paths.Find(u"C:\\out\\a\\y").File);
  // Below a file asked about last, and a folder made where a name was asked about.
  EXPECT_TRUE(paths.Find(u"C:\\out\\a\\x").File);
  EXPECT_FALSE(paths.Find(u"C:\\out\\a\\x\\z").Any());
  EXPECT_FALSE(paths.Find(u"C:\\out\\b").Any());
  paths.AddFolder(u"C:\\out\\b", 2, false);
  EXPECT_EQ(paths.Find(u"C:\\out\\B").Folder->Key, 2u);
  paths.AddFile(u"C:\\out\\b\\x");
  EXPECT_TRUE(paths.Find(u"C:\\out\\b\\x").File);
  EXPECT_TRUE(paths.Find(u"C:\\out\\a\\x").File);
  EXPECT_FALSE(paths.Find(u"C:\\out\\b\\y").Any());
  paths.AddFile(u"C:\\OUT\\B\\Y");  // taken under another case of the name asked about
  EXPECT_TRUE(paths.Find(u"C:\\out\\b\\y").File);
}

// Thousands of paths, long names and names of every case: each is found,
// nothing else is, and what was kept for a folder reads back unchanged.
TEST(CreatedPathsTest, ManyPathsStayFindable) {
  CreatedPaths paths;
  const std::u16string longName(5000, u'\u00e9');
  const std::u16string longWideName(5000, u'\u0436');
  const auto folderOf = [](int i) { return u"C:\\out\\Folder " + std::u16string(1, char16_t(u'a' + i % 26)); };
  const auto fileOf = [&](int i) {
    std::u16string name = folderOf(i) + u"\\File ";
    for (char c : std::to_string(i)) name += static_cast<char16_t>(c);
    return name + (i % 1000 == 0 ? longName : i % 1000 == 500 ? longWideName : u".bin");
  };
  for (int i = 0; i < 26; ++i) paths.AddFolder(folderOf(i), static_cast<uint64_t>(i), i % 2 == 0);
  for (int i = 0; i < 6000; ++i) paths.AddFile(fileOf(i));
  for (int i = 0; i < 6000; ++i) {
    ASSERT_TRUE(paths.Find(engine::UpperCaseText(fileOf(i))).File) << i;
    ASSERT_FALSE(paths.Find(fileOf(i) + u"x").Any()) << i;
  }
  EXPECT_FALSE(paths.Find(fileOf(6000)).Any());
  for (int i = 0; i < 26; ++i) {
    const auto folder = paths.Find(folderOf(i)).Folder;
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Path, folderOf(i));
    EXPECT_EQ(folder->Key, static_cast<uint64_t>(i));
    EXPECT_EQ(folder->MadeNow, i % 2 == 0);
  }
}

}  // namespace
