#include "SaveJournal.h"

#include <gtest/gtest.h>

namespace {

// A record file in memory, whose writes can be made to fail.
class RecordBytes final : public engine::SaveJournalFile {
 public:
  RecordBytes(std::vector<uint8_t>& bytes, bool& removed, bool& failing)
      : bytes_(bytes), removed_(removed), failing_(failing) {}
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

 private:
  std::vector<uint8_t>& bytes_;
  bool& removed_;
  bool& failing_;
};

// A record proves a leftover only of what it says whole: names made and not
// struck, bearing its own process. A record cut as it was written, or not one
// at all, proves nothing; one whose write failed is removed, so that no name
// it may lack a stroke for is ever taken for unfinished; one with nothing open
// is removed at the end and emptied as it grows.
TEST(SaveJournalTest, ARecordProvesOnlyWhatItSaysWhole) {
  std::vector<uint8_t> bytes;
  bool removed = false, failing = false;
  {
    engine::SaveJournal journal(std::make_unique<RecordBytes>(bytes, removed, failing), 42);
    journal.Made(u"D:\\out\\~pelmo-42-0.tmp");
    journal.Made(u"D:\\out\\~pelmo-42-1.tmp");
    journal.Struck(u"D:\\out\\~pelmo-42-0.tmp");
    journal.Made(u"D:\\out\\~pelmo-7-2.tmp");  // bears another process
    journal.Made(u"D:\\\u00e9t\u00e9\n\\~pelmo-42-3.tmp");
  }
  EXPECT_FALSE(removed);  // names still open: left as a killed process leaves it
  auto record = engine::ReadSaveJournal(bytes);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Process, 42u);
  EXPECT_EQ(record->Unfinished,
            (std::vector<std::u16string>{u"D:\\out\\~pelmo-42-1.tmp", u"D:\\\u00e9t\u00e9\n\\~pelmo-42-3.tmp"}));
  EXPECT_EQ(engine::ReadSaveJournal(engine::SaveJournalBytes(*record))->Unfinished, record->Unfinished);

  // A stroke cut short by the process's end leaves the name open; a name cut
  // short was never made; a record that is not one proves nothing.
  std::vector<uint8_t> cut = bytes;
  const std::string stroke = std::string("-D:\\out\\~pelmo-42-1.tmp");
  cut.insert(cut.end(), stroke.begin(), stroke.end());
  EXPECT_EQ(engine::ReadSaveJournal(cut)->Unfinished.size(), 2u);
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
      journal.Made(path);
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
  journal.Made(u"D:\\out\\~pelmo-42-8.tmp");
  failing = true;
  journal.Struck(u"D:\\out\\~pelmo-42-8.tmp");
  EXPECT_TRUE(removed);
  failing = false;
  const size_t size = bytes.size();
  journal.Made(u"D:\\out\\~pelmo-42-9.tmp");
  EXPECT_EQ(bytes.size(), size);
}

}  // namespace
