#include "OutputFileSystem.h"

#include "copyout/SavePaths.h"

namespace engine {
namespace {

// Attempts at a temporary name before giving up: each taken one was left by
// another process of the same number (a save killed long ago).
constexpr int kTemporaryNameAttempts = 100;

// A file written under a temporary name and given its own by a rename once
// closed: what any output file system can do (a Windows drive, a test's).
class TemporarilyNamedFile final : public OutputFile {
 public:
  TemporarilyNamedFile(OutputFileSystem& files, std::unique_ptr<OutputFile> file, std::u16string path)
      : files_(files), file_(std::move(file)), path_(std::move(path)) {}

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
      named_ = true;
      return NameResult::Named;
    }
    return how != Naming::Over && files_.FileExists(path) ? NameResult::Taken : NameResult::Failed;
  }

  void Discard() override {
    if (named_) return;
    CloseOnce();
    files_.RemoveFile(path_);
    named_ = true;  // gone: nothing stands at the temporary name any more
  }

  std::u16string TemporaryPath() const override { return named_ ? std::u16string() : path_; }

 private:
  bool CloseOnce() {
    if (!closed_) {
      closedWhole_ = file_->Close();
      closed_ = true;
    }
    return closedWhole_;
  }

  OutputFileSystem& files_;
  std::unique_ptr<OutputFile> file_;
  std::u16string path_;
  bool closed_ = false;
  bool closedWhole_ = false;
  bool closeFailureTold_ = false;
  bool named_ = false;
};

}  // namespace

std::u16string OutputFileSystem::NextTemporaryName() {
  return SaveTemporaryName(ProcessNumber(), temporaryNames_.fetch_add(1));
}

std::unique_ptr<OutputFile> OutputFileSystem::CreateUnnamedFile(const std::u16string& meant) {
  const size_t slash = meant.rfind(u'\\');
  const std::u16string folder = slash == std::u16string::npos ? std::u16string() : meant.substr(0, slash);
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::u16string path = slash == std::u16string::npos ? NextTemporaryName() : JoinPath(folder, NextTemporaryName());
    if (std::unique_ptr<OutputFile> file = CreateNewFile(path)) {
      return std::make_unique<TemporarilyNamedFile>(*this, std::move(file), std::move(path));
    }
    if (!FileExists(path)) return nullptr;  // not a name in the way: the folder takes no file
  }
  return nullptr;
}

}  // namespace engine
