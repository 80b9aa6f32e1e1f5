#pragma once
// An output file system in memory for copy-out tests: files with their bytes and
// times, folders, planted links, where volumes lie on the disks, and the faults
// of a real target: paths that cannot be created or written, a disk that fills
// up, a write that throws. Paths compare as Windows compares them: without
// case, by NTFS's upcase table, so that a test sees two names clash where a
// Windows target would (a file created again under another case of its name
// is the same file, and keeps the name it had).

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ListedFileLengths.h"
#include "NtfsUpcaseTable.h"
#include "OutputFileSystem.h"
#include "Utf8Text.h"
#include "copyout/SavePaths.h"
#include "listing/FileFilters.h"

namespace testsupport {

struct WindowsNameLess {
  static char16_t Upcase(char16_t c) {
    if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
    return NtfsUpcase(c);
  }
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return Upcase(x) < Upcase(y); });
  }
};

class MemoryOutputFileSystem final : public engine::OutputFileSystem, public engine::ListedFileLengths {
 public:
  struct StoredFile {
    std::vector<uint8_t> Bytes;
    engine::OutputFileTimes Times;
    bool Closed = false;
    int Writes = 0;
    uint64_t Number = 0;  // its identity, new with each file made under a temporary name
  };
  using Names = std::set<std::u16string, WindowsNameLess>;
  std::map<std::u16string, StoredFile, WindowsNameLess> Files;
  Names Folders;
  Names Uncreatable;  // CreateFileForWriting fails
  Names Unwritable;   // every Write fails
  Names Links;        // links planted in the target: neither file nor folder to us
  std::map<std::u16string, std::vector<engine::DiskExtent>> Extents;  // by path prefix
  bool RenamesFail = false;
  bool ClosesFail = false;  // Close fails (the data may be lost)
  bool ReportsNewFolders = false;  // CreateFolderReportingNew tells which folders it made
  int Creations = 0;
  // Bytes the target still takes: a write that does not fit writes what does and fails (a full disk).
  uint64_t SpaceLeft = UINT64_MAX;
  // A write to this path throws (a file system failing in a way it cannot report); `ThrowOutOfMemory`
  // throws std::bad_alloc instead of a runtime error.
  std::u16string ThrowingPath;
  bool ThrowOutOfMemory = false;

  bool FileExists(const std::u16string& path) override {
    return Files.count(path) != 0 || Folders.count(path) != 0 || Links.count(path) != 0;
  }
  std::optional<uint64_t> ListedFileLength(const std::u16string& path) override {
    const auto found = Files.find(path);
    if (found == Files.end()) return std::nullopt;
    return found->second.Bytes.size();
  }
  bool FolderExists(const std::u16string& path) override { return Folders.count(path) != 0; }
  bool LinkExists(const std::u16string& path) override { return Links.count(path) != 0; }
  bool CreateFolder(const std::u16string& path) override {
    if (Files.count(path) != 0 || Links.count(path) != 0) return false;
    Folders.insert(path);
    return true;
  }
  bool CreateFolderReportingNew(const std::u16string& path, bool& madeNow) override {
    madeNow = ReportsNewFolders && !FileExists(path);
    return CreateFolder(path);
  }
  // Names a file took while it was still open: a reader could find it there unfinished.
  std::vector<std::u16string> NamedWhileOpen;
  bool RenameFile(const std::u16string& from, const std::u16string& to) override {
    if (FileExists(to)) return false;
    return Move(from, to);
  }
  // Named through RenameFileToFreeName: vouched for as CreateFileWithFreeName's names are.
  Names RenamedToFreeName;
  bool RenameFileToFreeName(const std::u16string& from, const std::u16string& to) override {
    RenamedToFreeName.insert(to);
    if (FileExists(to)) VouchedButTaken.push_back(to);
    return RenameFile(from, to);
  }
  bool RenameFileOver(const std::u16string& from, const std::u16string& to) override {
    if (Folders.count(to) != 0) return false;
    return Move(from, to);
  }
  std::vector<engine::DiskExtent> DiskExtentsOf(const std::u16string& path) override {
    const std::vector<engine::DiskExtent>* found = nullptr;
    size_t longest = 0;
    for (const auto& [prefix, extents] : Extents) {
      const bool under = path.size() >= prefix.size() && engine::UpperCaseText(path.substr(0, prefix.size())) ==
                                                             engine::UpperCaseText(prefix);
      if (under && prefix.size() >= longest) {
        found = &extents;
        longest = prefix.size();
      }
    }
    return found != nullptr ? *found : std::vector<engine::DiskExtent>{};
  }
  std::unique_ptr<engine::OutputFile> CreateFileForWriting(const std::u16string& path) override {
    if (Uncreatable.count(path) != 0 || Folders.count(path) != 0 || Links.count(path) != 0) return nullptr;
    ++Creations;
    CreatedNames.push_back(path);
    StoredFile& stored = Files[path];  // another case of the name opens the file there
    stored = StoredFile{};
    return std::make_unique<File>(*this, stored, Unwritable.count(path) != 0, !ThrowingPath.empty() && path == ThrowingPath);
  }
  // Made through CreateFileWithFreeName: the caller vouched that no other case of the name is there.
  Names MadeWithFreeName;
  // Vouched for, yet taken: where Wine's shortcut would have put a second file beside the first.
  std::vector<std::u16string> VouchedButTaken;
  std::unique_ptr<engine::OutputFile> CreateFileWithFreeName(const std::u16string& path) override {
    MadeWithFreeName.insert(path);
    if (FileExists(path)) VouchedButTaken.push_back(path);
    return CreateFileForWriting(path);
  }
  bool RemoveFile(const std::u16string& path) override { return Files.erase(path) != 0; }
  // A save's file is written under a temporary name in its folder (as on a
  // Windows drive) and renamed once closed. The faults above name the path it
  // is meant for: Uncreatable, Unwritable, ThrowingPath.
  std::unique_ptr<engine::OutputFile> CreateUnnamedFile(const std::u16string& meant) override {
    if (Uncreatable.count(meant) != 0) return nullptr;
    const size_t slash = meant.rfind(u'\\');
    const std::u16string temporary = NewTemporaryPath(meant.substr(0, slash == std::u16string::npos ? 0 : slash));
    if (FileExists(temporary)) return nullptr;
    ++Creations;
    StoredFile& stored = Files[temporary];
    stored = StoredFile{};
    stored.Number = ++lastNumber_;
    RecordTemporaryFile(temporary, IdentityOf(temporary));
    auto file = std::make_unique<File>(*this, stored, Unwritable.count(meant) != 0,
                                       !ThrowingPath.empty() && meant == ThrowingPath);
    return std::make_unique<Unnamed>(*this, std::move(file), temporary);
  }
  // The process number the temporary names bear.
  uint64_t TemporaryProcess = 1;
  // The records of temporary names (SaveJournal.h): this process's own (empty
  // until its first temporary name; removed at the end when nothing in it is
  // open), and those processes that ended left, by number.
  std::shared_ptr<std::vector<uint8_t>> OwnJournal;
  std::map<int, std::vector<uint8_t>> JournalsLeft;
  // A file system dropped by a rename it refuses (as fusefat does): the file that was to be renamed is gone.
  bool RefusedRenamesDrop = false;
  // Names with letters beyond ASCII are refused (as fusefat refuses them).
  bool RefusesLettersBeyondAscii = false;
  // Names longer than this in bytes of UTF-8 are refused as too long (ext4 takes 255).
  size_t LongestNameBytes = SIZE_MAX;
  // Called with the path a file is about to be given (another program taking it meanwhile).
  std::function<void(const std::u16string&)> BeforeNaming;
  // Every name a file of CreateUnnamedFile was given, in order.
  std::vector<std::u16string> NamesGiven;
  std::vector<std::unique_ptr<engine::SaveJournalFile>> SaveJournalsLeft() override {
    std::vector<std::unique_ptr<engine::SaveJournalFile>> left;
    for (auto& [number, bytes] : JournalsLeft) {
      left.push_back(std::make_unique<LeftJournal>(*this, number));
    }
    return left;
  }
  // Temporary names no save holds: those bearing a process other than TemporaryProcess, as one no longer running.
  std::vector<std::u16string> UnheldTemporaryNames(const std::u16string& folder) override {
    std::vector<std::u16string> names;
    for (const auto& [path, stored] : Files) {
      const size_t slash = path.rfind(u'\\');
      if (slash == std::u16string::npos || engine::UpperCaseText(path.substr(0, slash)) != engine::UpperCaseText(folder)) {
        continue;
      }
      const std::u16string name = path.substr(slash + 1);
      const auto process = engine::SaveTemporaryNameProcess(name);
      if (process && *process != TemporaryProcess) names.push_back(name);
    }
    return names;
  }
  // A file's identity: volume 1 and its number.
  std::optional<engine::FileIdentity> IdentityOf(const std::u16string& path) {
    const auto found = Files.find(path);
    if (found == Files.end()) return std::nullopt;
    if (found->second.Number == 0) found->second.Number = ++lastNumber_;
    return engine::FileIdentity{1, found->second.Number};
  }
  // Files the running process holds open: a record left names none of them.
  engine::LeftFile RemoveLeftFile(const std::u16string& path, const engine::FileIdentity& identity) override {
    const auto found = Files.find(path);
    if (found == Files.end() || !(IdentityOf(path) == identity)) return engine::LeftFile::Gone;
    if (HeldFiles.count(path) != 0) return engine::LeftFile::Held;
    Files.erase(found);
    return engine::LeftFile::Removed;
  }
  // Files another process holds open: RemoveLeftFile leaves them, telling nothing.
  Names HeldFiles;
  // No record can be kept: CreateSaveJournalFile makes none.
  bool NoJournal = false;
  // How much of this process's record is on the disk (flushed).
  std::shared_ptr<size_t> OwnJournalFlushed = std::make_shared<size_t>(0);
  // Files named as they were created: every creation's path, in order.
  std::vector<std::u16string> CreatedNames;
  bool RemoveFolder(const std::u16string& path) override { return Folders.erase(path) != 0; }
  std::vector<std::u16string> FilesInFolder(const std::u16string&) override { return {}; }
  std::u16string TempFolder() override { return u"T:\\"; }

 protected:
  uint64_t ProcessNumber() const override { return TemporaryProcess; }
  std::unique_ptr<engine::SaveJournalFile> CreateSaveJournalFile() override {
    if (NoJournal) return nullptr;
    OwnJournal = std::make_shared<std::vector<uint8_t>>();
    *OwnJournalFlushed = 0;
    return std::make_unique<OwnJournalFile>(OwnJournal, OwnJournalFlushed);
  }

 private:
  class OwnJournalFile final : public engine::SaveJournalFile {
   public:
    OwnJournalFile(std::shared_ptr<std::vector<uint8_t>> bytes, std::shared_ptr<size_t> flushed)
        : bytes_(std::move(bytes)), flushed_(std::move(flushed)) {}
    bool Flush() override {
      *flushed_ = bytes_->size();
      return true;
    }
    bool Append(std::span<const uint8_t> bytes) override {
      bytes_->insert(bytes_->end(), bytes.begin(), bytes.end());
      return true;
    }
    std::optional<std::vector<uint8_t>> Read(size_t) override { return *bytes_; }
    bool Replace(std::span<const uint8_t> bytes) override {
      bytes_->assign(bytes.begin(), bytes.end());
      return true;
    }
    void Remove() override { bytes_->clear(); }

   private:
    std::shared_ptr<std::vector<uint8_t>> bytes_;
    std::shared_ptr<size_t> flushed_;
  };

  class LeftJournal final : public engine::SaveJournalFile {
   public:
    LeftJournal(MemoryOutputFileSystem& system, int number) : system_(system), number_(number) {}
    bool Append(std::span<const uint8_t> bytes) override {
      std::vector<uint8_t>& kept = system_.JournalsLeft.at(number_);
      kept.insert(kept.end(), bytes.begin(), bytes.end());
      return true;
    }
    std::optional<std::vector<uint8_t>> Read(size_t) override { return system_.JournalsLeft.at(number_); }
    bool Replace(std::span<const uint8_t> bytes) override {
      system_.JournalsLeft.at(number_).assign(bytes.begin(), bytes.end());
      return true;
    }
    void Remove() override { system_.JournalsLeft.erase(number_); }

   private:
    MemoryOutputFileSystem& system_;
    int number_;
  };

  uint64_t lastNumber_ = 0;

  engine::NameResult GiveName(const std::u16string& from, const std::u16string& to, engine::Naming how) {
    if (BeforeNaming) BeforeNaming(to);
    const size_t slash = to.rfind(u'\\');
    if (engine::Utf16ToUtf8(to.substr(slash == std::u16string::npos ? 0 : slash + 1)).size() > LongestNameBytes) {
      return engine::NameResult::TooLong;
    }
    if (how != engine::Naming::Over && FileExists(to)) return engine::NameResult::Taken;
    if (RefusesLettersBeyondAscii && std::any_of(to.begin(), to.end(), [](char16_t c) { return c >= 0x80; })) {
      if (RefusedRenamesDrop) Files.erase(from);
      return engine::NameResult::Failed;
    }
    if (how == engine::Naming::NewSurelyFree) RenamedToFreeName.insert(to);
    if (how == engine::Naming::Over && (Folders.count(to) != 0 || Links.count(to) != 0)) return engine::NameResult::Failed;
    if (!Move(from, to)) {
      if (RefusedRenamesDrop) Files.erase(from);
      return engine::NameResult::Failed;
    }
    NamesGiven.push_back(to);
    return engine::NameResult::Named;
  }

  bool Move(const std::u16string& from, const std::u16string& to) {
    const auto found = Files.find(from);
    if (RenamesFail || found == Files.end()) return false;
    if (!found->second.Closed) NamedWhileOpen.push_back(to);
    StoredFile moved = std::move(found->second);
    Files.erase(found);
    Files.erase(to);  // the file that had the name, in a rename over it
    Files[to] = std::move(moved);
    return true;
  }

  class File final : public engine::OutputFile {
   public:
    File(MemoryOutputFileSystem& system, StoredFile& stored, bool failing, bool throwing)
        : system_(system), stored_(stored), failing_(failing), throwing_(throwing) {}
    bool Write(std::span<const uint8_t> bytes) override {
      ++stored_.Writes;
      if (throwing_ && system_.ThrowOutOfMemory) throw std::bad_alloc();
      if (throwing_) throw std::runtime_error("the target went away");
      if (failing_) return false;
      const size_t fits = static_cast<size_t>(std::min<uint64_t>(bytes.size(), system_.SpaceLeft));
      stored_.Bytes.insert(stored_.Bytes.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(fits));
      if (system_.SpaceLeft != UINT64_MAX) system_.SpaceLeft -= fits;
      if (fits != bytes.size()) full_ = true;
      return fits == bytes.size();
    }
    uint64_t BytesWritten() const override { return stored_.Bytes.size(); }
    bool DiskFull() const override { return full_; }
    bool SetTimes(const engine::OutputFileTimes& times) override {
      stored_.Times = times;
      return true;
    }
    bool Close() override {
      if (system_.ClosesFail) return false;
      stored_.Closed = true;
      return true;
    }

   private:
    MemoryOutputFileSystem& system_;
    StoredFile& stored_;
    bool failing_;
    bool throwing_;
    bool full_ = false;
  };

  // Closed, then renamed, as on Windows.
  class Unnamed final : public engine::OutputFile {
   public:
    Unnamed(MemoryOutputFileSystem& system, std::unique_ptr<File> file, std::u16string path)
        : system_(system), file_(std::move(file)), path_(std::move(path)) {}
    bool Write(std::span<const uint8_t> bytes) override { return file_->Write(bytes); }
    uint64_t BytesWritten() const override { return written_ ? *written_ : file_->BytesWritten(); }
    bool DiskFull() const override { return file_->DiskFull(); }
    bool SetTimes(const engine::OutputFileTimes& times) override { return file_->SetTimes(times); }
    bool Close() override { return CloseOnce(); }
    engine::NameResult GiveName(const std::u16string& path, engine::Naming how) override {
      if (named_) return engine::NameResult::Failed;
      if (!CloseOnce() && !failureTold_) {
        failureTold_ = true;
        return engine::NameResult::WriteFailed;
      }
      const engine::NameResult result = system_.GiveName(path_, path, how);
      if (result == engine::NameResult::Named) Leave();
      return result;
    }
    void Discard() override {
      CloseOnce();
      if (!named_) system_.Files.erase(path_);
      Leave();
    }
    std::u16string KeepUnderTemporaryName() override {
      if (named_) return {};
      CloseOnce();
      Leave(true);
      return system_.Files.count(path_) != 0 ? path_ : std::u16string();
    }

   private:
    void Leave(bool kept = false) {
      if (!named_) system_.StrikeTemporaryPath(path_, kept);
      named_ = true;
    }
    bool CloseOnce() {
      if (!closed_) {
        written_ = file_->BytesWritten();  // the stored file moves when renamed
        closedWhole_ = file_->Close();
        closed_ = true;
      }
      return closedWhole_;
    }
    MemoryOutputFileSystem& system_;
    std::unique_ptr<File> file_;
    std::u16string path_;
    std::optional<uint64_t> written_;
    bool closed_ = false;
    bool closedWhole_ = false;
    bool failureTold_ = false;
    bool named_ = false;
  };
};

}  // namespace testsupport
