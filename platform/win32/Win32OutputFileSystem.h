#pragma once
// The output file system over the Win32 file calls.

#include <cstddef>
#include <mutex>
#include <string>

#include "ListedFileLengths.h"
#include "OutputFileSystem.h"

namespace platform {

// Win32 refuses paths of MAX_PATH (260) characters and more unless they come in the
// \\?\ form: from `limit` characters on, "C:\..." becomes "\\?\C:\..." and
// "\\server\share\..." becomes "\\?\UNC\server\share\...". Shorter and relative
// paths, and those already in a \\?\ or \\.\ form, are left alone.
std::u16string LongPathForm(const std::u16string& path, std::size_t limit = 260);

class Win32OutputFileSystem final : public engine::OutputFileSystem, public engine::ListedFileLengths {
 public:
  bool FileExists(const std::u16string& path) override;
  std::optional<uint64_t> ListedFileLength(const std::u16string& path) override;
  // A folder that is a reparse point (a junction or a link) is no folder to save into.
  bool FolderExists(const std::u16string& path) override;
  bool LinkExists(const std::u16string& path) override;
  bool CreateFolder(const std::u16string& path) override;
  // Tells a folder CreateDirectoryW made from one that was there: a save asks the
  // system whether a name is free only in folders it did not make itself.
  bool CreateFolderReportingNew(const std::u16string& path, bool& madeNow) override;
  std::unique_ptr<engine::OutputFile> CreateFileForWriting(const std::u16string& path) override;
  // Under Wine a name that is not there yet makes Wine read the whole folder,
  // looking for it in another case: creating n files in a folder reads it n times.
  // A name known to be free goes by the folder's Unix path, which Wine takes as
  // it is. Elsewhere, or when that fails, it is CreateFileForWriting.
  std::unique_ptr<engine::OutputFile> CreateFileWithFreeName(const std::u16string& path) override;
  // CREATE_NEW, held with no sharing while written.
  std::unique_ptr<engine::OutputFile> CreateNewFile(const std::u16string& path) override;
  bool RemoveFile(const std::u16string& path) override;
  // Records in the records' folder that no process holds open, taken under the
  // records' own lock (LockFileEx on "dealing.lock"), which they hold until dropped.
  std::vector<std::unique_ptr<engine::SaveJournalFile>> SaveJournalsLeft() override;
  // Those bearing a process no longer running that no program holds open.
  std::vector<std::u16string> UnheldTemporaryNames(const std::u16string& folder) override;
  // The identity is the volume's serial number and the file's index.
  engine::LeftFile RemoveLeftFile(const std::u16string& path, const engine::FileIdentity& identity) override;
  bool RenameFile(const std::u16string& from, const std::u16string& to) override;
  // A rename to a name known to be free goes by the Unix paths as
  // CreateFileWithFreeName does; elsewhere, or when that fails, it is RenameFile.
  bool RenameFileToFreeName(const std::u16string& from, const std::u16string& to) override;
  bool RenameFileOver(const std::u16string& from, const std::u16string& to) override;
  bool RemoveFolder(const std::u16string& path) override;
  std::vector<std::u16string> FilesInFolder(const std::u16string& path) override;
  std::u16string TempFolder() override;
  // The volume holding the path (also one mounted in a folder) asked for its
  // disk extents (IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS).
  std::vector<engine::DiskExtent> DiskExtentsOf(const std::u16string& path) override;

 protected:
  uint64_t ProcessNumber() const override;
  // In the records' folder (JournalFolder), held with no sharing while this process runs.
  std::unique_ptr<engine::SaveJournalFile> CreateSaveJournalFile() override;

 private:
  // The folder of the records, which outlives a restart: %PELMO_SAVE_RECORDS%
  // (a test's own; a Unix path is taken as Wine's), else "Pelmo\saves" in the
  // user's local application data folder. Empty when it cannot be made.
  std::u16string JournalFolder();

  // The "\\?\unix\..." form of a folder; empty when there is none (not Wine).
  std::u16string UnixFormOfFolder(const std::u16string& folder);

  std::mutex lastFolderLock_;
  std::u16string lastFolder_;
  std::u16string lastFolderUnixForm_;
};

}  // namespace platform
