#pragma once
// The output file system over POSIX calls. Engine paths use '\' between their
// parts; here it becomes '/', and the UTF-16 text becomes UTF-8. Symbolic links
// are never followed: one in the way is neither a folder nor a file to write.

#include <memory>
#include <mutex>
#include <string>

#include "ListedFileLengths.h"
#include "OutputFileSystem.h"

namespace platform {

struct TemporaryNames;

// A folder held open, its files made and named relative to it.
struct HeldFolder {
  HeldFolder(std::string path, int fd) : Path(std::move(path)), Fd(fd) {}
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  const std::string Path;
  const int Fd;
};

class PosixOutputFileSystem final : public engine::OutputFileSystem, public engine::ListedFileLengths {
 public:
  // tempFolder: where preview copies go; empty means $TMPDIR, else /tmp.
  explicit PosixOutputFileSystem(std::string tempFolder = {});

  bool FileExists(const std::u16string& path) override;
  std::optional<uint64_t> ListedFileLength(const std::u16string& path) override;
  bool FolderExists(const std::u16string& path) override;
  bool LinkExists(const std::u16string& path) override;
  bool CreateFolder(const std::u16string& path) override;
  bool CreateFolderReportingNew(const std::u16string& path, bool& madeNow) override;
  std::unique_ptr<engine::OutputFile> CreateFileForWriting(const std::u16string& path) override;
  bool RemoveFile(const std::u16string& path) override;
  // With no name (O_TMPFILE) where the folder's file system allows it and /proc
  // lets it be linked; else under a temporary name, locked (flock) while written.
  std::unique_ptr<engine::OutputFile> CreateUnnamedFile(const std::u16string& path) override;
  // Records in the records' folder (SaveRecordsFolder) that no process holds
  // locked, taken under the records' own lock, which they hold until dropped.
  std::vector<std::unique_ptr<engine::SaveJournalFile>> SaveJournalsLeft() override;
  // Those no process holds locked (flock), as a save holds its file while it writes it.
  std::vector<std::u16string> UnheldTemporaryNames(const std::u16string& folder) override;
  // The identity is the device and inode.
  engine::LeftFile RemoveLeftFile(const std::u16string& path, const engine::FileIdentity& identity) override;
  bool RenameFile(const std::u16string& from, const std::u16string& to) override;
  bool RenameFileOver(const std::u16string& from, const std::u16string& to) override;
  bool RemoveFolder(const std::u16string& path) override;
  std::vector<std::u16string> FilesInFolder(const std::u16string& path) override;
  std::u16string TempFolder() override;

 protected:
  uint64_t ProcessNumber() const override;
  // In the records' folder (SaveRecordsFolder), locked (flock) while this process runs.
  std::unique_ptr<engine::SaveJournalFile> CreateSaveJournalFile() override;

 private:
  // How this process's files come by temporary names and strike them.
  TemporaryNames Names();
  // The folder of the records, held open; -1 when it is not the user's own alone.
  int OpenJournalFolder() const;

  // The folder files with no name were last made in, held open: a save writes a
  // folder's files one after another, and looking its path up again for each
  // file, and /proc's link to it, cost about what writing a small file costs.
  // Null when it cannot be held (a link in the way: the path is walked as before).
  std::shared_ptr<const HeldFolder> HoldFolder(const std::string& folder);
  // The folder held may no longer be what its path names.
  void ForgetHeldFolder();

  std::string tempFolder_;
  std::mutex heldMutex_;
  std::shared_ptr<const HeldFolder> heldFolder_;
  bool unnamedFiles_ = false;
  // The last folder whose file system refused a file with no name: its files go
  // under temporary names without asking again.
  std::string refusedFolder_;
};

// Where the records of saves' temporary names are kept (SaveJournal.h): a folder
// that outlives a restart, as a temporary folder may not. $PELMO_SAVE_RECORDS
// (a test's own), else the user's state folder: $XDG_STATE_HOME/pelmo/saves,
// else ~/.local/state/pelmo/saves. Empty when none is known.
std::string SaveRecordsFolder();

// UTF-16 to UTF-8 with '\' turned into '/'; unpaired surrogates become U+FFFD.
std::string ToPosixPath(const std::u16string& path);
std::u16string FromUtf8(const std::string& text);

}  // namespace platform
