#pragma once
// Where the engine writes: recovered files, preview copies and their folders.
// Paths are UTF-16 and use '\' between their parts (the POSIX side turns it into
// '/'). Every result is checked by the callers: a file counts as saved only when
// all its writes and its Close succeeded.
//
// Method names keep clear of the CreateFile/DeleteFile macros of <windows.h>.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SaveJournal.h"

namespace engine {

// Windows file times (100 ns units since 1601); a missing time is left as it is.
struct OutputFileTimes {
  std::optional<uint64_t> Creation;
  std::optional<uint64_t> LastAccess;
  std::optional<uint64_t> LastWrite;
};

// One piece of a volume on a disk, as the system's volume manager reports it.
struct DiskExtent {
  uint32_t DiskNumber = 0;  // N of "\\.\PhysicalDriveN"
  uint64_t StartingOffset = 0;  // bytes from the start of the disk
  uint64_t Length = 0;          // bytes
};

// How a file a save wrote is given its name (OutputFile::GiveName).
enum class Naming {
  New,            // only where nothing has that name
  NewSurelyFree,  // the same, for a name the caller vouches for as CreateFileWithFreeName's
  Over,           // in place of the file that has it, in one step
};

enum class NameResult {
  Named,
  Taken,        // something has that name: nothing changed
  TooLong,      // the name is longer than the file system takes
  WriteFailed,  // the file could not be completed (closing it failed): not named
  Failed,       // refused for another reason
};

// One file opened for writing. Destroying it without Close closes it quietly.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes all the bytes at the end of the file; false unless every byte was written.
  virtual bool Write(std::span<const uint8_t> bytes) = 0;
  virtual bool SetTimes(const OutputFileTimes& times) = 0;
  // False when the file could not be completed (the data may be lost).
  virtual bool Close() = 0;
  // The bytes the writes so far put into the file.
  virtual uint64_t BytesWritten() const = 0;
  // Whether a Write or Close failed because the disk the file is on is full: no
  // file after it fits either.
  virtual bool DiskFull() const { return false; }
  // Whether a Write failed because the file would grow past the largest file
  // the output takes (its file system's, or a limit set on the process).
  virtual bool TooLarge() const { return false; }

  // For a file of CreateUnnamedFile, written and its times set: gives it the
  // name `path` in the folder it was made in, and may be asked again with
  // another name until it is named. Close follows; a file named whose Close
  // fails may not hold what was written (the caller takes the name back).
  virtual NameResult GiveName(const std::u16string& /*path*/, Naming /*how*/) { return NameResult::Failed; }
  // For a file of CreateUnnamedFile never to be named: nothing of it stays.
  virtual void Discard() {}
  // For a file of CreateUnnamedFile not to be named: it stays where it stands,
  // under its temporary name, as a file the save keeps, which no later save's
  // clean-up takes (SaveJournal.h). Its path, looked up: empty when nothing of
  // it stands there (it has no name at all, as with Linux's O_TMPFILE, or the
  // file system dropped it when a name was refused).
  virtual std::u16string KeepUnderTemporaryName() { return {}; }
  // Which file this is (SaveJournal.h); nothing when the system does not say.
  virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }
};

// What RemoveLeftFile found at a path a record lists.
enum class LeftFile {
  Removed,  // the file the record names, removed
  Gone,     // nothing there, or another file: the record's file is gone
  Held,     // there, but held or unreadable: nothing changed, nothing known
};

class OutputFileSystem {
 public:
  virtual ~OutputFileSystem() = default;
  // True when a file or folder exists at the path.
  virtual bool FileExists(const std::u16string& path) = 0;
  // True when a folder (not a link to one) exists at the path.
  virtual bool FolderExists(const std::u16string& /*path*/) { return false; }
  // True when a link (symbolic link, junction) stands at the path, wherever it leads.
  virtual bool LinkExists(const std::u16string& /*path*/) { return false; }
  // True when the folder was created or already exists as a folder. A link in
  // the way is no folder: following it could lead out of the target.
  virtual bool CreateFolder(const std::u16string& path) = 0;
  // CreateFolder that also tells whether this call made the folder: false when it
  // was there already, or when the system does not say.
  virtual bool CreateFolderReportingNew(const std::u16string& path, bool& madeNow) {
    madeNow = false;
    return CreateFolder(path);
  }
  // Creates the file, or empties it when it exists; null on failure. A link at
  // the path is never followed.
  virtual std::unique_ptr<OutputFile> CreateFileForWriting(const std::u16string& path) = 0;
  // CreateFileForWriting for a file in a folder the caller made, whose name it
  // knows differs, also without case, from everything in that folder: a system
  // that matches names without case may skip looking for another case of it.
  virtual std::unique_ptr<OutputFile> CreateFileWithFreeName(const std::u16string& path) {
    return CreateFileForWriting(path);
  }
  // Creates a file only where nothing has its name yet (also no link); null
  // when something has it or it cannot be made.
  virtual std::unique_ptr<OutputFile> CreateNewFile(const std::u16string& path) {
    return FileExists(path) ? nullptr : CreateFileForWriting(path);
  }
  virtual bool RemoveFile(const std::u16string& path) = 0;
  // A file for a save to write, to be named `path` once written, that no one can
  // take for a saved file before it is given its name (OutputFile::GiveName): in
  // the folder of `path`, with no name at all where the system allows it, so that
  // nothing of it stays when the process is killed; else under a short temporary
  // name of the save's own (SaveTemporaryName), created new, recorded in this
  // process's record (SaveJournal.h) with its identity, and held by this
  // process while it is written. Null when neither can be made.
  virtual std::unique_ptr<OutputFile> CreateUnnamedFile(const std::u16string& path);
  // The records of temporary names that processes left when they ended, each
  // held by the caller until dropped (SaveJournal.h); those another process
  // holds are not among them. No other save deals with records until every one
  // returned is dropped: a save holds them only while it deals with them, so
  // that a record a save is dealing with is never taken for a running one's.
  virtual std::vector<std::unique_ptr<SaveJournalFile>> SaveJournalsLeft() { return {}; }
  // The names in `folder` that have the form of a save's temporary name
  // (SaveTemporaryNameProcess) and whose file no process holds open.
  virtual std::vector<std::u16string> UnheldTemporaryNames(const std::u16string& /*folder*/) { return {}; }
  // Removes the file at `path`, a file and no folder or link, when it is the
  // file `identity` and no process holds it open; whatever process bears the
  // number in its name now (a record no process holds proves its maker ended).
  virtual LeftFile RemoveLeftFile(const std::u16string& /*path*/, const FileIdentity& /*identity*/) {
    return LeftFile::Held;
  }
  // True once this process made a file under a temporary name that no record
  // keeps (none could be kept, or it failed): should the process be ended by
  // force, no later save removes what it leaves.
  bool TemporaryFilesUnrecorded() const { return unrecorded_.load(); }
  // Gives a file a new name in the same file system; false, changing nothing,
  // when a file or folder already has that name.
  // A rename keeps the file's times.
  virtual bool RenameFile(const std::u16string& /*from*/, const std::u16string& /*to*/) { return false; }
  // RenameFile to a name the caller vouches for as CreateFileWithFreeName's:
  // a system that matches names without case may skip looking for another case of it.
  virtual bool RenameFileToFreeName(const std::u16string& from, const std::u16string& to) {
    return RenameFile(from, to);
  }
  // Puts a file in place of another in one step, so that a reader finds either
  // the old file or the new one whole; the old one is gone afterwards. It keeps
  // the file's times too.
  virtual bool RenameFileOver(const std::u16string& /*from*/, const std::u16string& /*to*/) { return false; }
  // Removes a folder only when it is empty.
  virtual bool RemoveFolder(const std::u16string& path) = 0;
  // Names (not paths) of the files directly in a folder; empty when it cannot be read.
  virtual std::vector<std::u16string> FilesInFolder(const std::u16string& path) = 0;
  // The user's temporary folder, ending with '\'.
  virtual std::u16string TempFolder() = 0;
  // Where on the disks the volume holding the path lies; empty when the system
  // cannot tell.
  virtual std::vector<DiskExtent> DiskExtentsOf(const std::u16string& /*path*/) { return {}; }

 protected:
  // The number CreateUnnamedFile's temporary names carry, so that no two
  // programs saving at once make the same one: the process's own id.
  virtual uint64_t ProcessNumber() const { return 0; }
  // A new file for this process's record of its temporary names, held by it
  // while it runs, where no save folder is; null when none can be made (the
  // temporary names then go unrecorded: no later save removes what they leave).
  virtual std::unique_ptr<SaveJournalFile> CreateSaveJournalFile() { return nullptr; }
  // The path of the next temporary name of this process (SaveTemporaryName) in
  // `folder` (none: the name alone).
  std::u16string NewTemporaryPath(std::u16string_view folder);
  // The file `identity` (none: the system does not say) was just made at the
  // temporary path: recorded, so that a later save removes it should this
  // process be ended by force before it strikes it.
  void RecordTemporaryFile(std::u16string_view path, const std::optional<FileIdentity>& identity);
  // The temporary path holds no unfinished file of this process any more: it
  // was given another name, removed, or never made. `kept`: kept as it is, the
  // stroke on the disk (or the record removed) before this returns.
  void StrikeTemporaryPath(std::u16string_view path, bool kept = false);

 private:
  SaveJournal* Journal();

  std::atomic<uint64_t> temporaryNames_{0};
  std::once_flag journalOpened_;
  std::unique_ptr<SaveJournal> journal_;
  std::atomic<bool> unrecorded_{false};
};

}  // namespace engine
