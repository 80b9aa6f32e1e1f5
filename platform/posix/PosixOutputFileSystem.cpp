#include "PosixOutputFileSystem.h"

#include "Utf8Text.h"
#include "copyout/SavePaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

// Windows file times count 100 ns from 1601; POSIX seconds count from 1970.
constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

timespec ToTimespec(const std::optional<uint64_t>& fileTime) {
  timespec spec{};
  if (!fileTime) {
    spec.tv_nsec = UTIME_OMIT;
  } else if (*fileTime <= kFileTimeUnixEpoch) {
    spec.tv_sec = 0;
  } else {
    const uint64_t units = *fileTime - kFileTimeUnixEpoch;
    spec.tv_sec = static_cast<time_t>(units / 10000000ULL);
    spec.tv_nsec = static_cast<long>((units % 10000000ULL) * 100);
  }
  return spec;
}

// How a name is given: in one step that fails where the name is taken, else 0 or errno.
int RenameWithoutReplacing(const std::string& source, const std::string& target) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // Without an exclusive rename: a hard link fails on an existing name too.
  if (::link(source.c_str(), target.c_str()) == 0) return ::unlink(source.c_str()) == 0 ? 0 : errno;
  if (errno == EEXIST || errno == ENAMETOOLONG) return errno;
  // Nor hard links (FAT, exFAT, most FUSE file systems): the name is looked at
  // just before, which leaves it to a writer beside the save for that moment.
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

engine::NameResult NameResultOf(int error) {
  if (error == 0) return engine::NameResult::Named;
  if (error == EEXIST || error == ENOTEMPTY) return engine::NameResult::Taken;
  if (error == ENAMETOOLONG) return engine::NameResult::TooLong;
  return engine::NameResult::Failed;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

class PosixOutputFile final : public engine::OutputFile {
 public:
  // A file opened by its name (`current` empty), with no name (O_TMPFILE, `unnamed`), or
  // under a temporary name (`current`), locked (flock) while this process holds it.
  // `nextName` gives the temporary names of the process (OutputFileSystem::NextTemporaryName);
  // `folder`, where held, is the folder a file with no name was made in.
  PosixOutputFile(int fd, std::string current = {}, bool unnamed = false,
                  std::function<std::u16string()> nextName = {}, std::shared_ptr<const HeldFolder> folder = {})
      : fd_(fd),
        current_(std::move(current)),
        unnamed_(unnamed),
        nextName_(std::move(nextName)),
        folder_(std::move(folder)) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool Write(std::span<const uint8_t> bytes) override {
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        NoteFailure();
        return false;
      }
      bytes = bytes.subspan(static_cast<size_t>(written));
      bytesWritten_ += static_cast<uint64_t>(written);
    }
    return true;
  }

  bool SetTimes(const engine::OutputFileTimes& times) override {
    if (fd_ < 0) return false;
    // POSIX keeps no creation time; access and modification are what it has.
    const timespec specs[2] = {ToTimespec(times.LastAccess), ToTimespec(times.LastWrite)};
    return ::futimens(fd_, specs) == 0;
  }

  bool Close() override {
    if (fd_ < 0) return false;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) == 0) return true;
    NoteFailure();
    return false;
  }

  uint64_t BytesWritten() const override { return bytesWritten_; }
  bool DiskFull() const override { return diskFull_; }
  bool TooLarge() const override { return tooLarge_; }

  // Named while still open: a file with no name vanishes when closed, and the
  // lock on a temporary name keeps another save's clean-up away until then.
  engine::NameResult GiveName(const std::u16string& path, engine::Naming how) override {
    if (fd_ < 0 || named_) return engine::NameResult::Failed;
    const std::string target = ToPosixPath(path);
    if (unnamed_ && how != engine::Naming::Over) {
      const int error = LinkUnnamed(target);
      if (error == 0) named_ = true;
      return NameResultOf(error);
    }
    if (unnamed_) {
      // No link replaces a name: the file takes a temporary one first, then the place of the file there.
      const std::string folder = FolderOf(target);
      if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return engine::NameResult::Failed;
      for (int attempt = 0; unnamed_ && nextName_ && attempt < 100; ++attempt) {
        const std::string temporary = folder + "/" + engine::Utf16ToUtf8(nextName_());
        const int error = LinkUnnamed(temporary);
        if (error == 0) {
          unnamed_ = false;
          current_ = temporary;
        } else if (error != EEXIST) {
          return NameResultOf(error);
        }
      }
      if (unnamed_) return engine::NameResult::Failed;
    }
    const int error = how == engine::Naming::Over
                          ? (::rename(current_.c_str(), target.c_str()) == 0 ? 0 : errno)
                          : RenameWithoutReplacing(current_, target);
    if (error == 0) named_ = true;
    return NameResultOf(error);
  }

  void Discard() override {
    if (!named_ && !unnamed_ && !current_.empty()) ::unlink(current_.c_str());
    named_ = true;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::u16string TemporaryPath() const override {
    return named_ || unnamed_ || current_.empty() ? std::u16string() : FromUtf8(current_);
  }

 private:
  // Called right after the failed call, while errno still says why.
  void NoteFailure() {
    diskFull_ = diskFull_ || errno == ENOSPC || errno == EDQUOT;
    tooLarge_ = tooLarge_ || errno == EFBIG;
  }

  // Links the file that has no name yet as `target`: 0 or errno. In the folder
  // held, by the name alone and, where the system lets this process, by the
  // descriptor itself; else through the descriptor's link in /proc.
  int LinkUnnamed(const std::string& target) {
    int folderFd = AT_FDCWD;
    const char* name = target.c_str();
    const size_t slash = target.rfind('/');
    if (folder_ && slash != std::string::npos && slash > 0 && target.compare(0, slash, folder_->Path) == 0 &&
        folder_->Path.size() == slash) {
      folderFd = folder_->Fd;
      name += slash + 1;
      if (::linkat(fd_, "", folderFd, name, AT_EMPTY_PATH) == 0) return 0;
      // Refused to a process without the right to it (ENOENT before Linux 6.10).
      if (errno != ENOENT && errno != EPERM && errno != EINVAL) return errno;
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    return ::linkat(AT_FDCWD, self, folderFd, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  }

  int fd_;
  std::string current_;
  bool unnamed_ = false;
  bool named_ = false;
  std::function<std::u16string()> nextName_;
  std::shared_ptr<const HeldFolder> folder_;
  uint64_t bytesWritten_ = 0;
  bool diskFull_ = false;
  bool tooLarge_ = false;
};

}  // namespace

HeldFolder::~HeldFolder() { ::close(Fd); }

std::string ToPosixPath(const std::u16string& path) {
  std::string posix = engine::Utf16ToUtf8(path);
  // No byte of a longer UTF-8 sequence is a backslash.
  std::replace(posix.begin(), posix.end(), '\\', '/');
  return posix;
}

std::u16string FromUtf8(const std::string& text) { return engine::Utf8ToUtf16(text); }

PosixOutputFileSystem::PosixOutputFileSystem(std::string tempFolder) : tempFolder_(std::move(tempFolder)) {
  if (tempFolder_.empty()) {
    const char* fromEnvironment = std::getenv("TMPDIR");
    tempFolder_ = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp";
  }
#ifdef O_TMPFILE
  // A file with no name is given one through its descriptor's link in /proc.
  unnamedFiles_ = ::access("/proc/self/fd", X_OK) == 0;
#endif
}

uint64_t PosixOutputFileSystem::ProcessNumber() const { return static_cast<uint64_t>(::getpid()); }

std::shared_ptr<const HeldFolder> PosixOutputFileSystem::HoldFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(heldMutex_);
  if (heldFolder_ && heldFolder_->Path == folder) return heldFolder_;
  heldFolder_.reset();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) heldFolder_ = std::make_shared<const HeldFolder>(folder, fd);
  return heldFolder_;
}

void PosixOutputFileSystem::ForgetHeldFolder() {
  std::lock_guard<std::mutex> lock(heldMutex_);
  heldFolder_.reset();
}

std::unique_ptr<engine::OutputFile> PosixOutputFileSystem::CreateUnnamedFile(const std::u16string& path) {
  const std::string folder = FolderOf(ToPosixPath(path));
#ifdef O_TMPFILE
  if (unnamedFiles_ && folder != refusedFolder_) {
    std::shared_ptr<const HeldFolder> held = HoldFolder(folder);
    int fd = held ? ::openat(held->Fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    if (fd < 0 && held && errno == ENOENT) {
      // The folder held was removed: whatever stands at its path now is asked.
      ForgetHeldFolder();
      held.reset();
    }
    if (fd < 0 && !held) fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      return std::make_unique<PosixOutputFile>(fd, std::string(), true, [this] { return NextTemporaryName(); },
                                               std::move(held));
    }
    // FAT (vfat, FUSE) and others refuse it: their files go under a temporary name.
    refusedFolder_ = folder;
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = folder + "/" + engine::Utf16ToUtf8(NextTemporaryName());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    // Held while written: another save's clean-up removes only what no process holds.
    struct stat info {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
      return std::make_unique<PosixOutputFile>(fd, std::move(temporary));
    }
    ::close(fd);  // a clean-up took it between its creation and the lock
  }
  return nullptr;
}

std::vector<std::u16string> PosixOutputFileSystem::RemoveSaveLeftovers(const std::u16string& path) {
  std::vector<std::u16string> removed;
  const std::string folder = ToPosixPath(path);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return removed;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::u16string name = FromUtf8(entry->d_name);
    if (!engine::SaveTemporaryNameProcess(name)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat held {}, there {};
    // Removed only while locked here, so that no save holds it, and only while
    // the name is still the file that was locked.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_ino == held.st_ino &&
        there.st_dev == held.st_dev && ::unlinkat(dirFd, entry->d_name, 0) == 0) {
      removed.push_back(path + u"\\" + name);
    }
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

// Links count as what they are, not as what they point to: a link planted in the
// target must never lead a recovered file or folder out of it.
bool PosixOutputFileSystem::FileExists(const std::u16string& path) {
  struct stat info {};
  return ::lstat(ToPosixPath(path).c_str(), &info) == 0;
}

bool PosixOutputFileSystem::FolderExists(const std::u16string& path) {
  struct stat info {};
  return ::lstat(ToPosixPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PosixOutputFileSystem::LinkExists(const std::u16string& path) {
  struct stat info {};
  return ::lstat(ToPosixPath(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool PosixOutputFileSystem::CreateFolder(const std::u16string& path) {
  bool madeNow = false;
  return CreateFolderReportingNew(path, madeNow);
}

bool PosixOutputFileSystem::CreateFolderReportingNew(const std::u16string& path, bool& madeNow) {
  madeNow = ::mkdir(ToPosixPath(path).c_str(), 0777) == 0;
  if (madeNow) {
    ForgetHeldFolder();  // a folder made new where the one held stood
    return true;
  }
  return errno == EEXIST && FolderExists(path);
}

std::unique_ptr<engine::OutputFile> PosixOutputFileSystem::CreateFileForWriting(const std::u16string& path) {
  const int fd = ::open(ToPosixPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixOutputFile>(fd);
}

bool PosixOutputFileSystem::RenameFile(const std::u16string& from, const std::u16string& to) {
  ForgetHeldFolder();  // it may be the folder renamed, or one it lies in
  return RenameWithoutReplacing(ToPosixPath(from), ToPosixPath(to)) == 0;
}

bool PosixOutputFileSystem::RenameFileOver(const std::u16string& from, const std::u16string& to) {
  ForgetHeldFolder();
  return ::rename(ToPosixPath(from).c_str(), ToPosixPath(to).c_str()) == 0;
}

bool PosixOutputFileSystem::RemoveFile(const std::u16string& path) {
  return ::unlink(ToPosixPath(path).c_str()) == 0;
}

bool PosixOutputFileSystem::RemoveFolder(const std::u16string& path) {
  ForgetHeldFolder();
  return ::rmdir(ToPosixPath(path).c_str()) == 0;
}

std::vector<std::u16string> PosixOutputFileSystem::FilesInFolder(const std::u16string& path) {
  std::vector<std::u16string> names;
  const std::string folder = ToPosixPath(path);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat info {};
    const std::string full = folder + "/" + entry->d_name;
    if (::lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(FromUtf8(entry->d_name));
  }
  ::closedir(dir);
  return names;
}

std::u16string PosixOutputFileSystem::TempFolder() {
  std::u16string folder = FromUtf8(tempFolder_);
  if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\')) folder += u'\\';
  return folder;
}

}  // namespace platform
