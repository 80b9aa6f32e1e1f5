#include "SaveJournal.h"

#include <gtest/gtest.h>

namespace {

// A record file in memory, whose writes can be made to fail, and which knows
// how much of it is on the disk (flushed).
class RecordBytes final : public engine::SaveJournalFile {
 public:
  RecordBytes(std::vector<uint8_t>& bytes, bool& removed, bool& failing, size_t* flushed = nullptr)
      : bytes_(bytes), removed_(removed), failing_(failing), flushed_(flushed) {}
  bool Append(std::span<const uint8_t> bytes) override {
    if (failing_) {
      bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
      return false;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  std::optional<std::vector<uint8_t>> Read(size_t) override { return bytes_; }
  bool Replace(std::span<const uint8_t> bytes) override {
    bytes_.assign(bytes.begin(), bytes.end());
    return true;
  }
  void Remove() override { removed_ = true; }
  bool Flush() override {
    if (flushed_) *flushed_ = bytes_.size();
    return true;
  }

 private:
  std::vector<uint8_t>& bytes_;
  bool& removed_;
  bool& failing_;
  size_t* flushed_;
};

using File = engine::UnfinishedFile;

// A record proves a leftover only of what it says whole: files made and not
// struck, bearing its own process, each with its identity. A record cut as it
// was written, of another form (an older build's names paths alone), or not
// one at all, proves nothing; one whose write failed is removed, so that no
// name it may lack a stroke for is ever taken for unfinished; one with nothing
// open is removed at the end and emptied as it grows. A stroke asked to be
// durable is on the disk when Struck returns.
TEST(SaveJournalTest, ARecordProvesOnlyWhatItSaysWhole) {
  std::vector<uint8_t> bytes;
  bool removed = false, failing = false;
  size_t flushed = 0;
  {
    engine::SaveJournal journal(std::make_unique<RecordBytes>(bytes, removed, failing, &flushed), 42);
    journal.Made(u"D:\\out\\~pelmo-42-0.tmp", {7, 100});
    journal.Made(u"D:\\out\\~pelmo-42-1.tmp", {7, 18446744073709551615u});
    journal.Struck(u"D:\\out\\~pelmo-42-0.tmp");
    journal.Struck(u"D:\\out\\~pelmo-42-5.tmp");  // never made: nothing written
    journal.Made(u"D:\\out\\~pelmo-7-2.tmp", {7, 101});  // bears another process
    journal.Made(u"D:\\\u00e9t\u00e9 1\n\\~pelmo-42-3.tmp", {8, 0});
    journal.Made(u"D:\\out\\~pelmo-42-4.tmp", {7, 102});
    EXPECT_LT(flushed, bytes.size());
    EXPECT_TRUE(journal.Struck(u"D:\\out\\~pelmo-42-4.tmp", true));  // kept as it is
    EXPECT_EQ(flushed, bytes.size());
  }
  EXPECT_FALSE(removed);  // names still open: left as a killed process leaves it
  auto record = engine::ReadSaveJournal(bytes);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Process, 42u);
  const std::vector<File> open = {{u"D:\\out\\~pelmo-42-1.tmp", {7, 18446744073709551615u}},
                                  {u"D:\\\u00e9t\u00e9 1\n\\~pelmo-42-3.tmp", {8, 0}}};
  EXPECT_EQ(record->Unfinished, open);
  EXPECT_EQ(engine::ReadSaveJournal(engine::SaveJournalBytes(*record))->Unfinished, open);

  // A stroke cut short by the process's end leaves the name open; an entry cut
  // short proves nothing; a record of another form, or no record, proves nothing.
  std::vector<uint8_t> cut = bytes;
  for (const std::string_view part : {"-D:\\out\\~pelmo-42-1.tmp", "=7 103 D:\\out\\~pelmo-42-9.tmp"}) {
    std::vector<uint8_t> with = cut;
    with.insert(with.end(), part.begin(), part.end());
    EXPECT_EQ(engine::ReadSaveJournal(with)->Unfinished, open);
  }
  for (const std::string& part : {std::string("+D:\\out\\~pelmo-42-9.tmp"), std::string("=7 D:\\out\\~pelmo-42-9.tmp"),
                                 std::string("=7 1x D:\\out\\~pelmo-42-9.tmp")}) {
    std::vector<uint8_t> with = cut;
    with.insert(with.end(), part.begin(), part.end());
    with.push_back(0);
    EXPECT_FALSE(engine::ReadSaveJournal(with)) << part;
  }
  const std::string older = std::string("PELMO-SAVE-JOURNAL-1") + '\0' + "42" + '\0' + "+D:\\out\\~pelmo-42-9.tmp" + '\0';
  EXPECT_FALSE(engine::ReadSaveJournal(std::vector<uint8_t>(older.begin(), older.end())));
  std::vector<uint8_t> other = bytes;
  other[0] = 'Q';
  EXPECT_FALSE(engine::ReadSaveJournal(other));
  EXPECT_FALSE(engine::ReadSaveJournal(std::vector<uint8_t>{}));

  // Nothing open at the end: removed; grown large, emptied once nothing is open.
  bytes.clear();
  {
    engine::SaveJournal journal(std::make_unique<RecordBytes>(bytes, removed, failing), 42);
    for (int i = 0; i < 2000; ++i) {
      const std::u16string path = u"D:\\a folder of some length\\~pelmo-42-" + std::u16string(1, u'0' + i % 10) + u".tmp";
      journal.Made(path, {1, static_cast<uint64_t>(i)});
      journal.Struck(path);
    }
    EXPECT_LT(bytes.size(), 80000u);
    EXPECT_TRUE(engine::ReadSaveJournal(bytes)->Unfinished.empty());
  }
  EXPECT_TRUE(removed);

  // A write that fails: the record is removed and nothing more is written to it.
  removed = false;
  bytes.clear();
  engine::SaveJournal journal(std::make_unique<RecordBytes>(bytes, removed, failing), 42);
  EXPECT_TRUE(journal.Made(u"D:\\out\\~pelmo-42-8.tmp", {1, 1}));
  failing = true;
  journal.Struck(u"D:\\out\\~pelmo-42-8.tmp");
  EXPECT_TRUE(removed);
  EXPECT_FALSE(journal.Kept());
  failing = false;
  const size_t size = bytes.size();
  EXPECT_FALSE(journal.Made(u"D:\\out\\~pelmo-42-9.tmp", {1, 2}));
  EXPECT_EQ(bytes.size(), size);
}

}  // namespace
