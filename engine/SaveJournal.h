#pragma once
// The record a process keeps of the temporary names its saves make
// (OutputFileSystem::CreateUnnamedFile), so that a later save can tell a file a
// killed save left unfinished from one that only looks like it: a recovered
// file, the user's own, or a whole file kept under such a name. The record is a
// file of the process's own in a folder of the program's own, never in a save
// folder (so no recovered file is one), held by the process while it runs. A
// name goes into it before its file is made and is struck once the name holds
// no unfinished file of the process (given its own name, removed, never made,
// or kept as it is). A record no process holds was left by a process that
// ended; the names it has not struck are files that process made and left
// unfinished, and nothing else.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A record file as the platform keeps it: held by whoever opened it.
class SaveJournalFile {
 public:
  virtual ~SaveJournalFile() = default;
  // Adds the bytes at its end; false unless every byte was written.
  virtual bool Append(std::span<const uint8_t> bytes) = 0;
  // What it holds; nothing when it cannot be read or holds more than `limit` bytes.
  virtual std::optional<std::vector<uint8_t>> Read(size_t limit) = 0;
  // Makes it hold `bytes` alone.
  virtual bool Replace(std::span<const uint8_t> bytes) = 0;
  // Removes it (its holder still holds it until destroyed).
  virtual void Remove() = 0;
};

// The largest record read: a record is emptied whenever no name in it is open.
inline constexpr size_t kLargestSaveJournal = 1 << 20;

// What a record left by a process says: the process, and the temporary paths it
// made and never struck, each bearing that process (SaveTemporaryNameProcess).
struct SaveJournalContents {
  uint64_t Process = 0;
  std::vector<std::u16string> Unfinished;
};
// Nothing when the bytes are no record of a save.
std::optional<SaveJournalContents> ReadSaveJournal(std::span<const uint8_t> bytes);
// The bytes of a record that lists `contents` as made and not struck.
std::vector<uint8_t> SaveJournalBytes(const SaveJournalContents& contents);

// This process's record, written as its temporary names are made and struck.
class SaveJournal {
 public:
  SaveJournal(std::unique_ptr<SaveJournalFile> file, uint64_t process);
  // Removes the record when no name in it is still open; else leaves it, as a
  // process ended by force leaves it.
  ~SaveJournal();
  SaveJournal(const SaveJournal&) = delete;
  SaveJournal& operator=(const SaveJournal&) = delete;

  // Before the file at `path` is made.
  void Made(std::u16string_view path);
  // The path holds no unfinished file of this process any more.
  void Struck(std::u16string_view path);

 private:
  void Write(const std::vector<uint8_t>& bytes);

  std::mutex mutex_;
  std::unique_ptr<SaveJournalFile> file_;
  std::vector<uint8_t> start_;
  uint64_t open_ = 0;  // names made and not struck
  uint64_t size_ = 0;  // bytes in the file
};

}  // namespace engine
