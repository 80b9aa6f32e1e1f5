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
#include <optional>
#include <vector>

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

engine::FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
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

// The length of the regular file `name` as the folder `folder` lists it, read
// afresh: a file system may still answer a lookup of a name it has dropped.
std::optional<uint64_t> ListedLength(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<uint64_t> length;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat info {};
    if (name == entry->d_name && ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      length = static_cast<uint64_t>(info.st_size);
      break;
    }
  }
  ::closedir(dir);
  return length;
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// How a file of the save comes by a temporary name and leaves it: the process's
// own names, recorded (OutputFileSystem::NewTemporaryPath, StrikeTemporaryPath).
struct TemporaryNames {
  std::function<std::u16string(std::u16string_view folder)> New;
  std::function<void(std::u16string_view path, const engine::FileIdentity& identity)> Record;
  std::function<void(std::u16string_view path, bool kept)> Strike;
};

namespace {

class PosixOutputFile final : public engine::OutputFile {
 public:
  // A file opened by its name (`temporary` empty), with no name (O_TMPFILE,
  // `unnamed`), or under the temporary path `temporary` (the engine's form of
  // it), locked (flock) while this process holds it. `names` gives and strikes
  // the temporary names; `folder`, where held, is the folder a file with no
  // name was made in.
  PosixOutputFile(int fd, std::u16string temporary = {}, bool unnamed = false, TemporaryNames names = {},
                  std::shared_ptr<const HeldFolder> folder = {})
      : fd_(fd),
        current_(ToPosixPath(temporary)),
        temporary_(std::move(temporary)),
        unnamed_(unnamed),
        names_(std::move(names)),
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
    times_ = times;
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
      const size_t slash = path.rfind(u'\\');
      const std::u16string_view folder = std::u16string_view(path).substr(0, slash == std::u16string::npos ? 0 : slash);
      if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || !names_.New) return engine::NameResult::Failed;
      for (int attempt = 0; unnamed_ && attempt < 100; ++attempt) {
        std::u16string temporary = names_.New(folder);
        const int error = LinkUnnamed(ToPosixPath(temporary));
        if (error == 0) {
          struct stat info {};
          if (::fstat(fd_, &info) == 0) names_.Record(temporary, IdentityOf(info));
          unnamed_ = false;
          current_ = ToPosixPath(temporary);
          temporary_ = std::move(temporary);
          continue;
        }
        if (error != EEXIST) return NameResultOf(error);
      }
      if (unnamed_) return engine::NameResult::Failed;
    }
    const int error = how == engine::Naming::Over
                          ? (::rename(current_.c_str(), target.c_str()) == 0 ? 0 : errno)
                          : RenameWithoutReplacing(current_, target);
    if (error == 0) Leave();
    if (error != 0 && error != EEXIST && error != ENAMETOOLONG && !ListedLength(FolderOf(current_), NameOf(current_))) {
      RemakeDropped();
    }
    return NameResultOf(error);
  }

  void Discard() override {
    if (!named_ && !unnamed_ && !current_.empty()) ::unlink(current_.c_str());
    Leave();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::u16string KeepUnderTemporaryName() override {
    if (named_ || unnamed_ || temporary_.empty()) return {};
    Leave(true);
    // A file system may have dropped it when it refused a name (fusefat does).
    struct stat info {};
    return ::lstat(current_.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? temporary_ : std::u16string();
  }

  std::optional<engine::FileIdentity> Identity() const override {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
    return IdentityOf(info);
  }

 private:
  // The file no longer stands unfinished under a temporary name of the save's;
  // `kept`: it stays there, said kept once the stroke is on the disk.
  void Leave(bool kept = false) {
    if (!named_ && !unnamed_ && !temporary_.empty() && names_.Strike) names_.Strike(temporary_, kept);
    named_ = true;
  }

  // A file system that drops a file whose naming it refused (fusefat: its
  // clusters stay taken, its descriptor still reads them) would leave nothing
  // to keep: its bytes are written again, read through the descriptor, under a
  // new temporary name, which another name may then be given.
  void RemakeDropped() {
    if (temporary_.empty() || !names_.New) return;
    const size_t slash = temporary_.rfind(u'\\');
    const std::u16string_view folder = std::u16string_view(temporary_).substr(0, slash == std::u16string::npos ? 0 : slash);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::u16string temporary = names_.New(folder);
      const std::string path = ToPosixPath(temporary);
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (fd < 0) {
        const int error = errno;
        if (error == EEXIST) continue;
        return;
      }
      if (::flock(fd, LOCK_EX) != 0 || !CopyWrittenTo(fd)) {
        ::close(fd);
        ::unlink(path.c_str());
        return;
      }
      const timespec specs[2] = {ToTimespec(times_.LastAccess), ToTimespec(times_.LastWrite)};
      ::futimens(fd, specs);
      // The copy is recorded as the file this save made there; the dropped one is gone.
      struct stat info {};
      if (names_.Record && ::fstat(fd, &info) == 0) names_.Record(temporary, IdentityOf(info));
      ::close(fd_);
      if (names_.Strike) names_.Strike(temporary_, false);
      fd_ = fd;
      current_ = path;
      temporary_ = std::move(temporary);
      return;
    }
  }

  // Copies the bytes written so far from this file's descriptor to `fd`.
  bool CopyWrittenTo(int fd) {
    std::vector<uint8_t> buffer(std::min<uint64_t>(bytesWritten_, uint64_t{1} << 20));
    for (uint64_t at = 0; at < bytesWritten_;) {
      const ssize_t read = ::pread(fd_, buffer.data(), std::min<uint64_t>(buffer.size(), bytesWritten_ - at),
                                   static_cast<off_t>(at));
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) return false;
      for (ssize_t done = 0; done < read;) {
        const ssize_t written = ::write(fd, buffer.data() + done, static_cast<size_t>(read - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += written;
      }
      at += static_cast<uint64_t>(read);
    }
    return true;
  }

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
  std::u16string temporary_;
  bool unnamed_ = false;
  bool named_ = false;
  TemporaryNames names_;
  std::shared_ptr<const HeldFolder> folder_;
  uint64_t bytesWritten_ = 0;
  engine::OutputFileTimes times_;  // as last set, for a file written again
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

TemporaryNames PosixOutputFileSystem::Names() {
  return {[this](std::u16string_view folder) { return NewTemporaryPath(folder); },
          [this](std::u16string_view path, const engine::FileIdentity& identity) { RecordTemporaryFile(path, identity); },
          [this](std::u16string_view path, bool kept) { StrikeTemporaryPath(path, kept); }};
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
    if (fd >= 0) return std::make_unique<PosixOutputFile>(fd, std::u16string(), true, Names(), std::move(held));
    // FAT (vfat, FUSE) and others refuse it: their files go under a temporary name.
    refusedFolder_ = folder;
  }
#endif
  const size_t slash = path.rfind(u'\\');
  const std::u16string engineFolder = slash == std::u16string::npos ? FromUtf8(folder) : path.substr(0, slash);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::u16string temporary = NewTemporaryPath(engineFolder);
    // Readable too: a file system that drops it when refusing a name still reads it through this descriptor.
    const int fd = ::open(ToPosixPath(temporary).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    // Held while written, so that no other save takes it for a leftover; one
    // looking at it now lets go at once.
    struct stat info {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
      RecordTemporaryFile(temporary, IdentityOf(info));
      return std::make_unique<PosixOutputFile>(fd, std::move(temporary), false, Names());
    }
    ::close(fd);
  }
  return nullptr;
}

namespace {

// A file regular, not a link, at `name` in the folder `folderFd`, that no
// process holds locked: opened and locked (flock) here, the name still its
// own; -1 otherwise.
int LockUnheld(int folderFd, const char* name, int flags) {
  const int fd = ::openat(folderFd, name, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat held {}, there {};
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink > 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(folderFd, name, &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_ino == held.st_ino &&
      there.st_dev == held.st_dev) {
    return fd;
  }
  ::close(fd);
  return -1;
}

// A descriptor closed with its holder.
struct HeldDescriptor {
  explicit HeldDescriptor(int fd) : Fd(fd) {}
  ~HeldDescriptor() { ::close(Fd); }
  HeldDescriptor(const HeldDescriptor&) = delete;
  HeldDescriptor& operator=(const HeldDescriptor&) = delete;
  const int Fd;
};

// A record of a process's temporary names (SaveJournal.h): a file in the
// records' folder, locked while its holder has it. A record left, taken to be
// dealt with, also holds the records' own lock (`dealing`) until dropped.
class PosixJournalFile final : public engine::SaveJournalFile {
 public:
  PosixJournalFile(int folderFd, std::string name, int fd, std::shared_ptr<HeldDescriptor> dealing = {})
      : folderFd_(folderFd), name_(std::move(name)), fd_(fd), dealing_(std::move(dealing)) {}
  ~PosixJournalFile() override {
    ::close(fd_);
    ::close(folderFd_);
  }
  PosixJournalFile(const PosixJournalFile&) = delete;
  PosixJournalFile& operator=(const PosixJournalFile&) = delete;

  // Opened with O_APPEND: every write goes to the end.
  bool Append(std::span<const uint8_t> bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
  }

  std::optional<std::vector<uint8_t>> Read(size_t limit) override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || info.st_size < 0 || static_cast<uint64_t>(info.st_size) > limit) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t read = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) return std::nullopt;
      done += static_cast<size_t>(read);
    }
    return bytes;
  }

  bool Replace(std::span<const uint8_t> bytes) override { return ::ftruncate(fd_, 0) == 0 && Append(bytes); }

  void Remove() override {
    struct stat held {}, there {};
    if (::fstat(fd_, &held) == 0 && ::fstatat(folderFd_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        there.st_ino == held.st_ino && there.st_dev == held.st_dev) {
      ::unlinkat(folderFd_, name_.c_str(), 0);
    }
  }

  // The data alone: the record's size and bytes, not its times.
  bool Flush() override { return ::fdatasync(fd_) == 0; }

 private:
  const int folderFd_;
  const std::string name_;
  const int fd_;
  const std::shared_ptr<HeldDescriptor> dealing_;
};

constexpr std::string_view kJournalEnding = ".journal";
// Held (flock) by a save while it deals with records left, so that no two do
// at once: a record locked is then its running process's.
constexpr const char* kDealingLock = "dealing.lock";

// The folder at `path`, made where missing (with the folders above it), held
// open; -1 when it is not the user's own alone (another user's, one others may
// write, a link).
int OpenOwnFolder(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace

std::string SaveRecordsFolder() {
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
  };
  if (std::string chosen = variable("PELMO_SAVE_RECORDS"); !chosen.empty()) return chosen;
  if (std::string state = variable("XDG_STATE_HOME"); !state.empty()) return state + "/pelmo/saves";
  if (std::string home = variable("HOME"); !home.empty()) return home + "/.local/state/pelmo/saves";
  return {};
}

int PosixOutputFileSystem::OpenJournalFolder() const {
  // A record someone else could write is no proof of anything.
  const std::string folder = SaveRecordsFolder();
  return folder.empty() ? -1 : OpenOwnFolder(folder);
}

std::unique_ptr<engine::SaveJournalFile> PosixOutputFileSystem::CreateSaveJournalFile() {
  const int folderFd = OpenJournalFolder();
  if (folderFd < 0) return nullptr;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = std::to_string(::getpid()) + "-" + std::to_string(attempt) + std::string(kJournalEnding);
    const int fd = ::openat(folderFd, name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // A save looking for records left takes an unlocked one for such a record:
    // locked at once, and made again should it have been removed meanwhile.
    struct stat info {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
      return std::make_unique<PosixJournalFile>(folderFd, name, fd);
    }
    ::close(fd);
  }
  ::close(folderFd);
  return nullptr;
}

std::vector<std::unique_ptr<engine::SaveJournalFile>> PosixOutputFileSystem::SaveJournalsLeft() {
  std::vector<std::unique_ptr<engine::SaveJournalFile>> left;
  const int folderFd = OpenJournalFolder();
  if (folderFd < 0) return left;
  // Another save deals with records for a moment only: waited for.
  const int lockFd = ::openat(folderFd, kDealingLock, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  auto dealing = lockFd >= 0 ? std::make_shared<HeldDescriptor>(lockFd) : nullptr;
  int locked = -1;
  while (dealing && (locked = ::flock(lockFd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  const int listFd = locked == 0 ? ::dup(folderFd) : -1;
  DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (dir == nullptr) {
    if (listFd >= 0) ::close(listFd);
    ::close(folderFd);
    return left;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.ends_with(kJournalEnding)) continue;
    const int fd = LockUnheld(folderFd, entry->d_name, O_RDWR | O_APPEND);
    if (fd < 0) continue;
    struct stat info {};
    const int ownFolderFd = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() ? ::dup(folderFd) : -1;
    if (ownFolderFd < 0) {
      ::close(fd);
      continue;
    }
    left.push_back(std::make_unique<PosixJournalFile>(ownFolderFd, std::string(name), fd, dealing));
  }
  ::closedir(dir);
  ::close(folderFd);
  return left;
}

std::vector<std::u16string> PosixOutputFileSystem::UnheldTemporaryNames(const std::u16string& path) {
  std::vector<std::u16string> names;
  DIR* dir = ::opendir(ToPosixPath(path).c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::u16string name = FromUtf8(entry->d_name);
    if (!engine::SaveTemporaryNameProcess(name)) continue;
    const int fd = LockUnheld(::dirfd(dir), entry->d_name, O_RDONLY);
    if (fd < 0) continue;
    ::close(fd);
    names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

engine::LeftFile PosixOutputFileSystem::RemoveLeftFile(const std::u16string& path, const engine::FileIdentity& identity) {
  const std::string posix = ToPosixPath(path);
  const int folderFd = ::open(FolderOf(posix).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) return errno == ENOENT || errno == ENOTDIR ? engine::LeftFile::Gone : engine::LeftFile::Held;
  const std::string name = posix.substr(posix.rfind('/') + 1);
  engine::LeftFile found = engine::LeftFile::Held;
  struct stat there {};
  if (::fstatat(folderFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) found = engine::LeftFile::Gone;
  } else if (!S_ISREG(there.st_mode) || !(IdentityOf(there) == identity)) {
    found = engine::LeftFile::Gone;  // another file stands there now
  } else if (const int fd = LockUnheld(folderFd, name.c_str(), O_RDONLY); fd >= 0) {
    // Removed only while locked here, so that no save holds it, and only while
    // the name is still the file the record names.
    struct stat held {};
    if (::fstat(fd, &held) == 0 && IdentityOf(held) == identity && ::unlinkat(folderFd, name.c_str(), 0) == 0) {
      found = engine::LeftFile::Removed;
    }
    ::close(fd);
  }
  ::close(folderFd);
  return found;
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

std::optional<uint64_t> PosixOutputFileSystem::ListedFileLength(const std::u16string& path) {
  const std::string posix = ToPosixPath(path);
  return ListedLength(FolderOf(posix), NameOf(posix));
}

std::u16string PosixOutputFileSystem::TempFolder() {
  std::u16string folder = FromUtf8(tempFolder_);
  if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\')) folder += u'\\';
  return folder;
}

}  // namespace platform
