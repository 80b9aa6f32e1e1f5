// The 8.3 names of entries read from real images: FAT volumes made by mkfs.fat and
// mtools (the short entries as mtools's own mshortname reads them), and the NTFS
// volume libntfs-3g filled with DOS names as Windows makes them (its records' names
// as The Sleuth Kit's istat lists them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "FatImageSession.h"
#include "Fixtures.h"
#include "NtfsImageHarness.h"
#include "Utf8Text.h"
#include "listing/ShortNames.h"
#include "results/ResultStore.h"

namespace {

std::string Output(const std::string& command) {
  std::string text;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) text += buffer;
  return text;
}

// The 8.3 name mtools reads for the path: the last part of what mshortname prints.
std::u16string MtoolsShortName(const std::string& image, const std::string& path) {
  std::string shown = Output("MTOOLS_SKIP_CHECK=1 mshortname -i '" + image + "' '::" + path + "'");
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
  return engine::Utf8ToUtf16(shown.substr(shown.rfind('/') + 1));
}

const engine::FatShortName* Named(const std::vector<engine::FatShortName>& names, std::u16string_view name) {
  for (const engine::FatShortName& entry : names)
    if (entry.Name == name) return &entry;
  return nullptr;
}

class FatShortNamesImageTest : public testing::TestWithParam<const char*> {};

TEST_P(FatShortNamesImageTest, LiveEntriesHaveTheirShortEntrysNameAndDeletedOnesOfNoLongNameLostTheirFirstLetter) {
  const fixtures::FixtureImage image = fixtures::LoadFixture(GetParam());
  const uint16_t code = std::string(GetParam()).ends_with("fat32") ? engine::kFileSystemFat32 : engine::kFileSystemFat16;
  testsupport::FatImageSession session(image.ImagePath, code);
  ASSERT_EQ(session.QuickScan(), 1);

  const std::vector<engine::FatShortName> root = engine::ReadFatShortNames(session.ctx, 0);
  struct Case {
    const char* path;
    std::u16string name;
    bool folder;
  };
  const Case live[] = {{"/Long File Name With Spaces.txt", u"Long File Name With Spaces.txt", false},
                       {"/Long File Name Without Numbers.txt", u"Long File Name Without Numbers.txt", false},
                       {"/Documents", u"Documents", true},
                       {"/Empty Folder", u"Empty Folder", true}};
  for (const Case& c : live) {
    SCOPED_TRACE(c.path);
    const engine::FatShortName* entry = Named(root, c.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(engine::Utf16ToUtf8(entry->ShortName), engine::Utf16ToUtf8(MtoolsShortName(image.ImagePath, c.path)));
    EXPECT_NE(entry->ShortName.find(u'~'), std::u16string::npos);
    EXPECT_EQ(entry->Folder, c.folder);
    EXPECT_FALSE(entry->FirstLetterLost);
  }
  // Names that are their own 8.3 names ("lower.txt" is LOWER.TXT with the flags of its case).
  EXPECT_EQ(Named(root, u"README.TXT"), nullptr);
  EXPECT_EQ(Named(root, u"lower.txt"), nullptr);
  // A deleted 8.3 name without a long one: shown with an "x" for its lost first letter.
  const engine::FatShortName* deleted = Named(root, u"xELROOT.BIN");
  ASSERT_NE(deleted, nullptr);
  EXPECT_TRUE(deleted->FirstLetterLost);
  EXPECT_TRUE(deleted->ShortName.empty());
  // A deleted long name keeps its name whole: no lost letter, and no 8.3 name.
  EXPECT_EQ(Named(root, u"Deleted Root File.txt"), nullptr);

  // A folder's own entries, by its first cluster.
  const engine::FatFolderEntry* documents = nullptr;
  for (const engine::FatFolderEntry& folder : session.ctx.Results.FatFolders)
    if (folder.ParentCluster == 0 && folder.Name == u"Documents") documents = &folder;
  ASSERT_NE(documents, nullptr);
  const std::vector<engine::FatShortName> inDocuments = engine::ReadFatShortNames(session.ctx, documents->FirstCluster);
  const engine::FatShortName* reports = Named(inDocuments, u"Reports");
  // "Reports" is no 8.3 name as written (its case is mixed): mtools gave it one.
  ASSERT_NE(reports, nullptr);
  EXPECT_EQ(engine::Utf16ToUtf8(reports->ShortName),
            engine::Utf16ToUtf8(MtoolsShortName(image.ImagePath, "/Documents/Reports")));
  for (const engine::FatFolderEntry* folder : session.ctx.Results.FatFoldersIn(documents->FirstCluster))
    if (folder->Name == u"Reports") EXPECT_EQ(reports->FirstCluster, folder->FirstCluster);
}

INSTANTIATE_TEST_SUITE_P(Standard, FatShortNamesImageTest, testing::Values("standard-fat16", "standard-fat32"));

// The names istat lists for the record.
std::vector<std::string> IstatNames(const std::string& image, uint32_t record) {
  std::vector<std::string> names;
  std::istringstream lines(Output("istat '" + image + "' " + std::to_string(record)));
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("Name: ")) names.push_back(line.substr(6));
  return names;
}

TEST(NtfsDosNamesImageTest, ARecordsDosNameIsReadAsIstatListsItAndOnlyWhileItIsTheEntryAsked) {
  const fixtures::FixtureImage image = fixtures::LoadFixture("standard-ntfs");
  ntfstest::ScannedImage scan(image.ImagePath);
  ASSERT_TRUE(scan.Detected());
  engine::EngineContext& ctx = scan.Context();
  engine::ntfs::MftRecordReader records;
  int read = 0;
  for (const std::u16string& name : {std::u16string(u"Long File Name With Spaces.txt"), std::u16string(u"Documents"),
                                     std::u16string(u"Old Projects")}) {
    SCOPED_TRACE(engine::Utf16ToUtf8(name));
    uint32_t record = 0;
    bool deleted = false;
    for (const engine::TreeFolderNode* folder : ctx.Results.TreeFoldersIn(5))
      if (folder->Name == name) record = folder->Id, deleted = folder->Deleted != 0;
    for (const engine::TreeFileNode* file : ctx.Results.TreeFilesIn(5))
      if (file->Name == name) record = file->Id, deleted = file->Deleted != 0;
    ASSERT_NE(record, 0u);
    EXPECT_EQ(deleted, name == u"Old Projects");
    const std::u16string dos = engine::ReadNtfsDosName(ctx, records, {record, 0}, 5, name);
    const std::vector<std::string> istat = IstatNames(image.ImagePath, record);
    // The record's names as istat lists them: its long name, and a DOS name where it has one.
    if (istat.size() < 2) {
      EXPECT_EQ(engine::Utf16ToUtf8(dos), "");
      ++read;
      continue;
    }
    ASSERT_FALSE(dos.empty());
    EXPECT_NE(dos.find(u'~'), std::u16string::npos);
    EXPECT_NE(std::find(istat.begin(), istat.end(), engine::Utf16ToUtf8(dos)), istat.end());
    // Asked as another entry (another name, another folder), the record gives none.
    EXPECT_EQ(engine::ReadNtfsDosName(ctx, records, {record, 0}, 5, u"Other name.txt"), u"");
    EXPECT_EQ(engine::ReadNtfsDosName(ctx, records, {record, 0}, 6, name), u"");
    ++read;
  }
  EXPECT_EQ(read, 3);
  // A name that is its own 8.3 name has no DOS name of its own.
  for (const engine::TreeFileNode* file : ctx.Results.TreeFilesIn(5))
    if (file->Name == u"README.TXT") EXPECT_EQ(engine::ReadNtfsDosName(ctx, records, {file->Id, 0}, 5, file->Name), u"");
}

}  // namespace
