#include "Win32OutputFileSystem.h"

#include <windows.h>
#include <winioctl.h>

#include <mutex>
#include <optional>
#include <vector>

#include "copyout/NameFolding.h"
#include "copyout/SavePaths.h"
#include "listing/ResultRows.h"

namespace platform {
namespace {

// CreateDirectoryW stops at MAX_PATH - 12: room left for an 8.3 name below the folder.
constexpr std::size_t kFolderPathLimit = MAX_PATH - 12;

// A path as the Win32 calls are given it; lives to the end of the call's expression.
class ApiPath {
 public:
  explicit ApiPath(const std::u16string& path, std::size_t limit = MAX_PATH) : path_(LongPathForm(path, limit)) {}
  const wchar_t* c_str() const { return reinterpret_cast<const wchar_t*>(path_.c_str()); }

 private:
  std::u16string path_;
};

FILETIME ToFileTime(uint64_t value) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(value);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return time;
}

// The file's index on its volume. The volume's serial number is left out: Wine
// gives a file opened through its Unix form (as a save makes it) another serial
// than the same file opened through its drive letter, and the record's path
// already names the volume.
engine::FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {0, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

class Win32OutputFile final : public engine::OutputFile {
 public:
  explicit Win32OutputFile(HANDLE handle) : handle_(handle) {}
  ~Win32OutputFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  bool Write(std::span<const uint8_t> bytes) override {
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    while (!bytes.empty()) {
      const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr) || written == 0) {
        NoteFailure();
        return false;
      }
      bytes = bytes.subspan(written);
      bytesWritten_ += written;
    }
    return true;
  }

  bool SetTimes(const engine::OutputFileTimes& times) override {
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    FILETIME creation{}, access{}, write{};
    if (times.Creation) creation = ToFileTime(*times.Creation);
    if (times.LastAccess) access = ToFileTime(*times.LastAccess);
    if (times.LastWrite) write = ToFileTime(*times.LastWrite);
    return SetFileTime(handle_, times.Creation ? &creation : nullptr, times.LastAccess ? &access : nullptr,
                       times.LastWrite ? &write : nullptr) != FALSE;
  }

  bool Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (CloseHandle(handle) != FALSE) return true;
    NoteFailure();
    return false;
  }

  uint64_t BytesWritten() const override { return bytesWritten_; }
  bool DiskFull() const override { return diskFull_; }
  bool TooLarge() const override { return tooLarge_; }
  std::optional<engine::FileIdentity> Identity() const override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle_ == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle_, &info)) return std::nullopt;
    return IdentityOf(info);
  }

 private:
  // Called right after the failed call, while GetLastError still says why.
  void NoteFailure() {
    const DWORD error = GetLastError();
    diskFull_ = diskFull_ || error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
    tooLarge_ = tooLarge_ || error == ERROR_FILE_TOO_LARGE;
  }

  HANDLE handle_;
  uint64_t bytesWritten_ = 0;
  bool diskFull_ = false;
  bool tooLarge_ = false;
};

}  // namespace

std::u16string LongPathForm(const std::u16string& path, std::size_t limit) {
  if (path.size() < limit || path.starts_with(u"\\\\?\\") || path.starts_with(u"\\\\.\\")) return path;
  std::u16string prefixed;
  const bool drivePath = path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
  const bool uncPath = path.starts_with(u"\\\\");
  if (drivePath) {
    prefixed = u"\\\\?\\" + path;
  } else if (uncPath) {
    prefixed = u"\\\\?\\UNC\\" + path.substr(2);
  } else {
    return path;  // relative: the prefix only takes absolute paths
  }
  // Windows no longer turns '/' into '\' once a path carries the prefix.
  for (char16_t& c : prefixed) {
    if (c == u'/') c = u'\\';
  }
  return prefixed;
}

bool Win32OutputFileSystem::FileExists(const std::u16string& path) {
  return GetFileAttributesW(ApiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<uint64_t> Win32OutputFileSystem::ListedFileLength(const std::u16string& path) {
  // A search reads the folder's own entry; it also matches a file's short name, so the name found is compared.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(ApiPath(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  const size_t slash = path.find_last_of(u"\\/");
  const std::u16string_view name = slash == std::u16string::npos ? std::u16string_view(path)
                                                                 : std::u16string_view(path).substr(slash + 1);
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      engine::FoldedName(reinterpret_cast<const char16_t*>(found.cFileName)) != engine::FoldedName(name)) {
    return std::nullopt;
  }
  return (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
}

bool Win32OutputFileSystem::FolderExists(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(ApiPath(path, kFolderPathLimit).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool Win32OutputFileSystem::LinkExists(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(ApiPath(path, kFolderPathLimit).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool Win32OutputFileSystem::CreateFolder(const std::u16string& path) {
  bool madeNow = false;
  return CreateFolderReportingNew(path, madeNow);
}

bool Win32OutputFileSystem::CreateFolderReportingNew(const std::u16string& path, bool& madeNow) {
  madeNow = CreateDirectoryW(ApiPath(path, kFolderPathLimit).c_str(), nullptr) != FALSE;
  return madeNow || FolderExists(path);
}

std::unique_ptr<engine::OutputFile> Win32OutputFileSystem::CreateFileForWriting(const std::u16string& path) {
  HANDLE handle =
      CreateFileW(ApiPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32OutputFile>(handle);
}

std::unique_ptr<engine::OutputFile> Win32OutputFileSystem::CreateFileWithFreeName(const std::u16string& path) {
  const size_t slash = path.rfind(u'\\');
  if (slash != std::u16string::npos) {
    const std::u16string folder = UnixFormOfFolder(path.substr(0, slash));
    if (!folder.empty()) {
      // CREATE_NEW: whatever stands at the name is left alone and the plain call decides.
      const std::u16string unixPath = folder + path.substr(slash);
      HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(unixPath.c_str()), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) return std::make_unique<Win32OutputFile>(handle);
    }
  }
  return CreateFileForWriting(path);
}

std::unique_ptr<engine::OutputFile> Win32OutputFileSystem::CreateNewFile(const std::u16string& path) {
  // Share mode 0: while it is written no other program opens it, nor removes it
  // (RemoveUnheldFile). A temporary name is the save's own, so no other case
  // of it matters: the folder's Unix form spares Wine its search for one.
  const size_t slash = path.rfind(u'\\');
  if (slash != std::u16string::npos) {
    const std::u16string folder = UnixFormOfFolder(path.substr(0, slash));
    if (!folder.empty()) {
      const std::u16string unixPath = folder + path.substr(slash);
      HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(unixPath.c_str()), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) return std::make_unique<Win32OutputFile>(handle);
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) return nullptr;
    }
  }
  HANDLE handle =
      CreateFileW(ApiPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32OutputFile>(handle);
}

uint64_t Win32OutputFileSystem::ProcessNumber() const { return GetCurrentProcessId(); }

namespace {

bool ProcessRunning(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours to ask
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

// A file, not a folder nor a reparse point, opened with no sharing at all: so
// no other handle to it is open, and none is while this one is.
HANDLE OpenUnshared(const std::u16string& path, DWORD access) {
  HANDLE file = CreateFileW(ApiPath(path).c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

bool RemoveOpenFile(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// A handle closed with its holder.
struct HeldHandle {
  explicit HeldHandle(HANDLE handle) : Handle(handle) {}
  ~HeldHandle() { CloseHandle(Handle); }
  HeldHandle(const HeldHandle&) = delete;
  HeldHandle& operator=(const HeldHandle&) = delete;
  const HANDLE Handle;
};

// A record of a process's temporary names (SaveJournal.h), held with no
// sharing while its holder has it. A record left, taken to be dealt with, also
// holds the records' own lock (`dealing`) until dropped.
class Win32JournalFile final : public engine::SaveJournalFile {
 public:
  explicit Win32JournalFile(HANDLE file, std::shared_ptr<HeldHandle> dealing = {})
      : file_(file), dealing_(std::move(dealing)) {}
  ~Win32JournalFile() override { CloseHandle(file_); }
  Win32JournalFile(const Win32JournalFile&) = delete;
  Win32JournalFile& operator=(const Win32JournalFile&) = delete;

  // Written from where the last write ended: the end.
  bool Append(std::span<const uint8_t> bytes) override {
    DWORD written = 0;
    return bytes.size() <= MAXDWORD &&
           WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE &&
           written == bytes.size();
  }

  std::optional<std::vector<uint8_t>> Read(size_t limit) override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_, &size) || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > limit) {
      return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!SetFilePointerEx(file_, LARGE_INTEGER{}, nullptr, FILE_BEGIN) ||
        !ReadFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
      return std::nullopt;
    }
    return bytes;
  }

  bool Replace(std::span<const uint8_t> bytes) override {
    return SetFilePointerEx(file_, LARGE_INTEGER{}, nullptr, FILE_BEGIN) && SetEndOfFile(file_) && Append(bytes);
  }

  void Remove() override { RemoveOpenFile(file_); }

  bool Flush() override { return FlushFileBuffers(file_) != FALSE; }

 private:
  HANDLE file_;
  std::shared_ptr<HeldHandle> dealing_;
};

constexpr DWORD kJournalAccess = GENERIC_READ | GENERIC_WRITE | DELETE;

// The environment variable's value; empty when it is not set.
std::u16string EnvironmentValue(const wchar_t* name) {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), length);
}

}  // namespace

std::u16string Win32OutputFileSystem::JournalFolder() {
  std::u16string folder = EnvironmentValue(L"PELMO_SAVE_RECORDS");
  if (folder.starts_with(u"/")) {
    // A Unix path, as a test under Wine gives it.
    for (char16_t& c : folder) {
      if (c == u'/') c = u'\\';
    }
    folder = u"\\\\?\\unix" + folder;
    for (size_t slash = folder.find(u'\\', 9); slash != std::u16string::npos; slash = folder.find(u'\\', slash + 1)) {
      CreateDirectoryW(ApiPath(folder.substr(0, slash)).c_str(), nullptr);
    }
  } else if (folder.empty()) {
    const std::u16string local = EnvironmentValue(L"LOCALAPPDATA");
    if (local.empty()) return {};
    CreateDirectoryW(ApiPath(local + u"\\Pelmo").c_str(), nullptr);
    folder = local + u"\\Pelmo\\saves";
  }
  CreateDirectoryW(ApiPath(folder).c_str(), nullptr);
  return FolderExists(folder) ? folder : std::u16string();
}

std::unique_ptr<engine::SaveJournalFile> Win32OutputFileSystem::CreateSaveJournalFile() {
  const std::u16string folder = JournalFolder();
  if (folder.empty()) return nullptr;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::u16string path = folder + u"\\" + engine::DecimalText(GetCurrentProcessId()) + u"-" +
                                engine::DecimalText(static_cast<uint64_t>(attempt)) + u".journal";
    HANDLE file = CreateFileW(ApiPath(path).c_str(), kJournalAccess, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) return std::make_unique<Win32JournalFile>(file);
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return nullptr;
}

std::vector<std::unique_ptr<engine::SaveJournalFile>> Win32OutputFileSystem::SaveJournalsLeft() {
  std::vector<std::unique_ptr<engine::SaveJournalFile>> left;
  const std::u16string folder = JournalFolder();
  if (folder.empty()) return left;
  WIN32_FIND_DATAW found;
  // Another save deals with records for a moment only: waited for.
  HANDLE lock = CreateFileW(ApiPath(folder + u"\\dealing.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (lock == INVALID_HANDLE_VALUE) return left;
  auto dealing = std::make_shared<HeldHandle>(lock);
  OVERLAPPED whole{};
  if (!LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) return left;
  HANDLE search = FindFirstFileW(ApiPath(folder + u"\\*.journal").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return left;
  do {
    const std::u16string path = folder + u"\\" + reinterpret_cast<const char16_t*>(found.cFileName);
    // Its process holds it with no sharing while it runs.
    HANDLE file = OpenUnshared(path, kJournalAccess);
    if (file != INVALID_HANDLE_VALUE) left.push_back(std::make_unique<Win32JournalFile>(file, dealing));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return left;
}

std::vector<std::u16string> Win32OutputFileSystem::UnheldTemporaryNames(const std::u16string& folder) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(ApiPath(folder + u"\\~pelmo-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    const std::optional<uint64_t> process = engine::SaveTemporaryNameProcess(name);
    // A save still running renames its file a moment after closing it: a file
    // bearing a running process is passed over, and not even opened, which
    // would make that rename fail.
    if (!process || (*process <= UINT32_MAX && (*process == GetCurrentProcessId() ||
                                                ProcessRunning(static_cast<DWORD>(*process))))) {
      continue;
    }
    HANDLE file = OpenUnshared(folder + u"\\" + name, DELETE);
    if (file == INVALID_HANDLE_VALUE) continue;
    CloseHandle(file);
    names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

engine::LeftFile Win32OutputFileSystem::RemoveLeftFile(const std::u16string& path, const engine::FileIdentity& identity) {
  // Looked at first sharing everything, asking for its attributes alone: that
  // keeps no save from renaming a file of its own that bears the same number.
  HANDLE look = CreateFileW(ApiPath(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (look == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? engine::LeftFile::Gone
                                                                          : engine::LeftFile::Held;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool read = GetFileInformationByHandle(look, &info) != FALSE;
  CloseHandle(look);
  if (!read) return engine::LeftFile::Held;
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      !(IdentityOf(info) == identity)) {
    return engine::LeftFile::Gone;  // another file stands there now
  }
  // Removed only while no other handle to it is open, and while it is still that file.
  HANDLE file = OpenUnshared(path, DELETE | FILE_READ_ATTRIBUTES);
  if (file == INVALID_HANDLE_VALUE) return engine::LeftFile::Held;
  const bool same = GetFileInformationByHandle(file, &info) && IdentityOf(info) == identity;
  const bool removed = same && RemoveOpenFile(file);
  CloseHandle(file);
  return removed ? engine::LeftFile::Removed : same ? engine::LeftFile::Held : engine::LeftFile::Gone;
}

std::u16string Win32OutputFileSystem::UnixFormOfFolder(const std::u16string& folder) {
  // A save and a preview copy may ask from two threads.
  const std::lock_guard lock(lastFolderLock_);
  if (folder == lastFolder_) return lastFolderUnixForm_;
  lastFolder_ = folder;
  lastFolderUnixForm_.clear();
  // Wine's own export; Windows has none.
  using UnixFileName = char*(CDECL*)(const wchar_t*);
  const auto unixFileName = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixFileName == nullptr) return lastFolderUnixForm_;
  char* unixPath = unixFileName(ApiPath(folder).c_str());
  if (unixPath == nullptr) return lastFolderUnixForm_;
  // Only a plain ASCII path: how Wine reads other bytes back depends on its locale.
  std::u16string form = u"\\\\?\\unix";
  bool plain = unixPath[0] == '/';
  for (const char* c = unixPath; *c != 0 && plain; ++c) {
    plain = static_cast<unsigned char>(*c) < 0x80 && *c != '\\';
    form += *c == '/' ? u'\\' : static_cast<char16_t>(*c);
  }
  HeapFree(GetProcessHeap(), 0, unixPath);
  if (plain) lastFolderUnixForm_ = form;
  return lastFolderUnixForm_;
}

bool Win32OutputFileSystem::RemoveFile(const std::u16string& path) {
  return DeleteFileW(ApiPath(path).c_str()) != FALSE;
}

namespace {

// Windows gives a file that takes a name another file left moments before that
// file's creation time (tunnelling, kept for programs that save by a rename over
// the old file): a recovered file keeps the creation time it was given.
bool MoveKeepingTimes(const wchar_t* from, const wchar_t* to, DWORD flags) {
  WIN32_FILE_ATTRIBUTE_DATA before{};
  if (!GetFileAttributesExW(from, GetFileExInfoStandard, &before) || !MoveFileExW(from, to, flags)) return false;
  WIN32_FILE_ATTRIBUTE_DATA after{};
  if (GetFileAttributesExW(to, GetFileExInfoStandard, &after) &&
      CompareFileTime(&before.ftCreationTime, &after.ftCreationTime) == 0) {
    return true;
  }
  HANDLE handle = CreateFileW(to, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    SetFileTime(handle, &before.ftCreationTime, nullptr, nullptr);
    CloseHandle(handle);
  }
  return true;  // named whole; only its creation time may be another's
}

}  // namespace

bool Win32OutputFileSystem::RenameFile(const std::u16string& from, const std::u16string& to) {
  return MoveKeepingTimes(ApiPath(from).c_str(), ApiPath(to).c_str(), 0);
}

bool Win32OutputFileSystem::RenameFileToFreeName(const std::u16string& from, const std::u16string& to) {
  const size_t fromSlash = from.rfind(u'\\');
  const size_t toSlash = to.rfind(u'\\');
  if (fromSlash != std::u16string::npos && toSlash != std::u16string::npos) {
    const std::u16string fromFolder = UnixFormOfFolder(from.substr(0, fromSlash));
    const std::u16string toFolder = fromFolder.empty() ? fromFolder : UnixFormOfFolder(to.substr(0, toSlash));
    if (!toFolder.empty()) {
      // No flag to replace: whatever stands at the name is left alone and the plain call decides.
      const std::u16string unixFrom = fromFolder + from.substr(fromSlash);
      const std::u16string unixTo = toFolder + to.substr(toSlash);
      if (MoveKeepingTimes(reinterpret_cast<const wchar_t*>(unixFrom.c_str()),
                           reinterpret_cast<const wchar_t*>(unixTo.c_str()), 0)) {
        return true;
      }
    }
  }
  return RenameFile(from, to);
}

bool Win32OutputFileSystem::RenameFileOver(const std::u16string& from, const std::u16string& to) {
  return MoveKeepingTimes(ApiPath(from).c_str(), ApiPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool Win32OutputFileSystem::RemoveFolder(const std::u16string& path) {
  return RemoveDirectoryW(ApiPath(path).c_str()) != FALSE;
}

std::vector<std::u16string> Win32OutputFileSystem::FilesInFolder(const std::u16string& path) {
  std::vector<std::u16string> names;
  const ApiPath pattern(path + u"\\*");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      names.emplace_back(reinterpret_cast<const char16_t*>(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::u16string Win32OutputFileSystem::TempFolder() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH + 1) return u".\\";
  std::u16string folder(reinterpret_cast<const char16_t*>(buffer), length);
  if (folder.back() != u'\\') folder += u'\\';
  return folder;
}

std::vector<engine::DiskExtent> Win32OutputFileSystem::DiskExtentsOf(const std::u16string& path) {
  std::vector<engine::DiskExtent> extents;
  wchar_t mountPoint[MAX_PATH + 1] = {};
  if (!GetVolumePathNameW(ApiPath(path).c_str(), mountPoint, MAX_PATH + 1)) return extents;
  // "\\?\Volume{...}\" names the volume also where it has no letter; without its
  // last backslash it opens the volume itself rather than its root folder.
  wchar_t volumeName[MAX_PATH + 1] = {};
  std::wstring device;
  if (GetVolumeNameForVolumeMountPointW(mountPoint, volumeName, MAX_PATH + 1)) {
    device = volumeName;
  } else if (mountPoint[0] != 0 && mountPoint[1] == L':') {
    device = std::wstring(L"\\\\.\\") + mountPoint[0] + L':';
  } else {
    return extents;
  }
  if (!device.empty() && device.back() == L'\\') device.pop_back();
  // No access right is needed to ask where a volume lies.
  HANDLE volume = CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (volume == INVALID_HANDLE_VALUE) return extents;
  constexpr DWORD kRoomForExtents = 32;
  std::vector<uint8_t> buffer(sizeof(VOLUME_DISK_EXTENTS) + kRoomForExtents * sizeof(DISK_EXTENT));
  DWORD returned = 0;
  const BOOL asked = DeviceIoControl(volume, IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, buffer.data(),
                                     static_cast<DWORD>(buffer.size()), &returned, nullptr);
  CloseHandle(volume);
  if (!asked || returned < sizeof(VOLUME_DISK_EXTENTS)) return extents;
  const auto* answer = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(buffer.data());
  const DWORD count = answer->NumberOfDiskExtents;
  const size_t fits = (returned - offsetof(VOLUME_DISK_EXTENTS, Extents)) / sizeof(DISK_EXTENT);
  for (DWORD i = 0; i < count && i < fits; ++i) {
    const DISK_EXTENT& extent = answer->Extents[i];
    extents.push_back({extent.DiskNumber, static_cast<uint64_t>(extent.StartingOffset.QuadPart),
                       static_cast<uint64_t>(extent.ExtentLength.QuadPart)});
  }
  return extents;
}

}  // namespace platform
