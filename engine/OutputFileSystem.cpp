#include "OutputFileSystem.h"

#include "copyout/SavePaths.h"

#include <functional>

namespace engine {
namespace {

// Attempts at a temporary name before giving up: each taken one was left by
// another process of the same number (a save killed long ago).
constexpr int kTemporaryNameAttempts = 100;

// A file written under a temporary name and given its own by a rename once
// closed: what any output file system can do (a Windows drive, a test's).
class TemporarilyNamedFile final : public OutputFile {
 public:
  // `leave` strikes the temporary path from the process's record once the file no longer stands there unfinished.
  TemporarilyNamedFile(OutputFileSystem& files, std::unique_ptr<OutputFile> file, std::u16string path,
                       std::function<void(const std::u16string&, bool kept)> leave)
      : files_(files), file_(std::move(file)), path_(std::move(path)), leave_(std::move(leave)) {}

  bool Write(std::span<const uint8_t> bytes) override { return file_->Write(bytes); }
  bool SetTimes(const OutputFileTimes& times) override { return file_->SetTimes(times); }
  uint64_t BytesWritten() const override { return file_->BytesWritten(); }
  bool DiskFull() const override { return file_->DiskFull(); }
  bool TooLarge() const override { return file_->TooLarge(); }
  bool Close() override { return CloseOnce(); }

  NameResult GiveName(const std::u16string& path, Naming how) override {
    if (named_) return NameResult::Failed;
    // Renamed once closed, so that a failed close is known before the name is
    // given: told once; asked again, the file is named as it is.
    if (!CloseOnce() && !closeFailureTold_) {
      closeFailureTold_ = true;
      return NameResult::WriteFailed;
    }
    const bool renamed = how == Naming::Over            ? files_.RenameFileOver(path_, path)
                         : how == Naming::NewSurelyFree ? files_.RenameFileToFreeName(path_, path)
                                                        : files_.RenameFile(path_, path);
    if (renamed) {
      Leave();
      return NameResult::Named;
    }
    return how != Naming::Over && files_.FileExists(path) ? NameResult::Taken : NameResult::Failed;
  }

  void Discard() override {
    if (named_) return;
    CloseOnce();
    files_.RemoveFile(path_);
    Leave();  // gone: nothing stands at the temporary name any more
  }

  std::u16string KeepUnderTemporaryName() override {
    if (named_) return {};
    CloseOnce();
    named_ = true;
    // Said kept only once no record on the disk names it unfinished: struck
    // there, or the record removed.
    leave_(path_, true);
    return files_.FileExists(path_) ? path_ : std::u16string();
  }

  std::optional<FileIdentity> Identity() const override { return file_->Identity(); }

 private:
  bool CloseOnce() {
    if (!closed_) {
      closedWhole_ = file_->Close();
      closed_ = true;
    }
    return closedWhole_;
  }

  void Leave() {
    named_ = true;
    leave_(path_, false);
  }

  OutputFileSystem& files_;
  std::unique_ptr<OutputFile> file_;
  std::u16string path_;
  std::function<void(const std::u16string&, bool kept)> leave_;
  bool closed_ = false;
  bool closedWhole_ = false;
  bool closeFailureTold_ = false;
  bool named_ = false;
};

}  // namespace

SaveJournal* OutputFileSystem::Journal() {
  std::call_once(journalOpened_, [this] {
    if (std::unique_ptr<SaveJournalFile> file = CreateSaveJournalFile()) {
      journal_ = std::make_unique<SaveJournal>(std::move(file), ProcessNumber());
    }
  });
  return journal_.get();
}

std::u16string OutputFileSystem::NewTemporaryPath(std::u16string_view folder) {
  const std::u16string name = SaveTemporaryName(ProcessNumber(), temporaryNames_.fetch_add(1));
  return folder.empty() ? name : JoinPath(folder, name);
}

void OutputFileSystem::RecordTemporaryFile(std::u16string_view path, const std::optional<FileIdentity>& identity) {
  SaveJournal* journal = Journal();
  if (!journal || !identity || !journal->Made(path, *identity)) unrecorded_ = true;
}

void OutputFileSystem::StrikeTemporaryPath(std::u16string_view path, bool kept) {
  if (SaveJournal* journal = Journal()) journal->Struck(path, kept);
}

std::unique_ptr<OutputFile> OutputFileSystem::CreateUnnamedFile(const std::u16string& meant) {
  const size_t slash = meant.rfind(u'\\');
  const std::u16string folder = slash == std::u16string::npos ? std::u16string() : meant.substr(0, slash);
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::u16string path = NewTemporaryPath(folder);
    if (std::unique_ptr<OutputFile> file = CreateNewFile(path)) {
      RecordTemporaryFile(path, file->Identity());
      return std::make_unique<TemporarilyNamedFile>(
          *this, std::move(file), std::move(path),
          [this](const std::u16string& left, bool kept) { StrikeTemporaryPath(left, kept); });
    }
    if (!FileExists(path)) return nullptr;  // not a name in the way: the folder takes no file
  }
  return nullptr;
}

}  // namespace engine
