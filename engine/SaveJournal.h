#pragma once
// The record a process keeps of the files it made under a save's temporary
// name (OutputFileSystem::CreateUnnamedFile), so that a later save can tell a
// file a killed save left unfinished from one that only looks like it: a
// recovered file, the user's own, a whole file kept under such a name, or a
// file made at that path after the killed save's was gone. The record is a file
// of the process's own in a folder of the program's own that outlives a restart
// (the user's state folder), never in a save folder (so no recovered file is
// one), held by the process while it runs. Each file goes into it once made,
// with the file's identity (its volume and file number): a path proves nothing,
// since another file may stand there by the time a save reads the record. A
// name is struck once it holds no unfinished file of the process (given its own
// name, removed, or kept as it is: that stroke reaches the disk before the file
// is said kept). A record no process holds was left by a process that ended;
// the files it has not struck, where the same file still stands at the path,
// are files that process made and left unfinished, and nothing else.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Which file a path held when it was looked at: the same pair later is the same file.
struct FileIdentity {
  uint64_t Volume = 0;  // the device, or the volume's serial number
  uint64_t Number = 0;  // the file's number on it (inode, file index)
  bool operator==(const FileIdentity&) const = default;
};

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
  // Puts what was written on the disk, so that it outlives a power cut.
  virtual bool Flush() { return true; }
};

// The largest record read: a record is emptied whenever no name in it is open.
inline constexpr size_t kLargestSaveJournal = 1 << 20;

// A file a record lists as made and not struck.
struct UnfinishedFile {
  std::u16string Path;
  FileIdentity Identity;
  bool operator==(const UnfinishedFile&) const = default;
};

// What a record left by a process says: the process, and the files it made
// under temporary paths bearing that process (SaveTemporaryNameProcess) and
// never struck.
struct SaveJournalContents {
  uint64_t Process = 0;
  std::vector<UnfinishedFile> Unfinished;
};
// Nothing when the bytes are no record of a save of this form (a record of an
// older form proves nothing either).
std::optional<SaveJournalContents> ReadSaveJournal(std::span<const uint8_t> bytes);
// The bytes of a record that lists `contents` as made and not struck.
std::vector<uint8_t> SaveJournalBytes(const SaveJournalContents& contents);

// This process's record, written as its temporary files are made and struck.
class SaveJournal {
 public:
  SaveJournal(std::unique_ptr<SaveJournalFile> file, uint64_t process);
  // Removes the record when no name in it is still open; else leaves it, as a
  // process ended by force leaves it.
  ~SaveJournal();
  SaveJournal(const SaveJournal&) = delete;
  SaveJournal& operator=(const SaveJournal&) = delete;

  // The file `identity` was made at `path`. False when the record could not
  // take it (the file then goes unrecorded: no later save removes it).
  bool Made(std::u16string_view path, const FileIdentity& identity);
  // The path holds no unfinished file of this process any more. `durable`: on
  // the disk before this returns (a file kept under its temporary name, which
  // a record that lost the stroke in a power cut would have removed); false
  // when it could not be made so (the record is then removed).
  bool Struck(std::u16string_view path, bool durable = false);
  // False once the record failed: the files made since go unrecorded.
  bool Kept() const;

 private:
  bool Write(const std::vector<uint8_t>& bytes);
  void Drop();

  mutable std::mutex mutex_;
  std::unique_ptr<SaveJournalFile> file_;
  std::vector<uint8_t> start_;
  std::set<std::u16string, std::less<>> open_;  // made and not struck
  uint64_t size_ = 0;  // bytes in the file
};

}  // namespace engine
