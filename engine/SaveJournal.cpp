#include "SaveJournal.h"

#include <algorithm>

#include "Utf8Text.h"
#include "copyout/SavePaths.h"
#include "listing/ResultRows.h"

namespace engine {
namespace {

// "PELMO-SAVE-JOURNAL-1", the process in decimal, then one entry for each name
// made ('+' and its path) or struck ('-' and its path): every part ends with a
// NUL, which no path holds.
constexpr std::string_view kJournalMark = "PELMO-SAVE-JOURNAL-1";
constexpr char kMade = '+';
constexpr char kStruck = '-';
// A record that grew this large is emptied once no name in it is open.
constexpr uint64_t kEmptiedFrom = 64 * 1024;

void AppendPart(std::vector<uint8_t>& bytes, std::string_view part) {
  bytes.insert(bytes.end(), part.begin(), part.end());
  bytes.push_back(0);
}

std::vector<uint8_t> JournalStart(uint64_t process) {
  std::vector<uint8_t> bytes;
  AppendPart(bytes, kJournalMark);
  AppendPart(bytes, Utf16ToUtf8(DecimalText(process)));
  return bytes;
}

std::vector<uint8_t> JournalEntry(char kind, std::u16string_view path) {
  std::vector<uint8_t> bytes;
  AppendPart(bytes, std::string(1, kind) + Utf16ToUtf8(path));
  return bytes;
}

// The temporary path bears `process` in its name.
bool MadeByProcess(std::u16string_view path, uint64_t process) {
  const size_t slash = path.rfind(u'\\');
  const std::optional<uint64_t> bearer =
      SaveTemporaryNameProcess(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
  return bearer && *bearer == process;
}

}  // namespace

std::optional<SaveJournalContents> ReadSaveJournal(std::span<const uint8_t> bytes) {
  std::vector<std::string_view> parts;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t start = 0;
  for (size_t end = text.find('\0'); end != std::string_view::npos; end = text.find('\0', start)) {
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // A part not ended by its NUL was cut as it was written: its name was never made.
  if (parts.size() < 2 || parts[0] != kJournalMark || parts[1].empty() || parts[1].size() > 19 ||
      !std::all_of(parts[1].begin(), parts[1].end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  SaveJournalContents contents;
  for (char digit : parts[1]) contents.Process = contents.Process * 10 + static_cast<uint64_t>(digit - '0');
  for (size_t i = 2; i < parts.size(); ++i) {
    if (parts[i].empty() || (parts[i][0] != kMade && parts[i][0] != kStruck)) return std::nullopt;
    const std::u16string path = Utf8ToUtf16(parts[i].substr(1));
    std::vector<std::u16string>& open = contents.Unfinished;
    if (parts[i][0] == kMade) {
      open.push_back(path);
    } else if (const auto made = std::find(open.rbegin(), open.rend(), path); made != open.rend()) {
      open.erase(std::next(made).base());
    }
  }
  std::erase_if(contents.Unfinished,
                [&](const std::u16string& path) { return !MadeByProcess(path, contents.Process); });
  return contents;
}

std::vector<uint8_t> SaveJournalBytes(const SaveJournalContents& contents) {
  std::vector<uint8_t> bytes = JournalStart(contents.Process);
  for (const std::u16string& path : contents.Unfinished) {
    const std::vector<uint8_t> entry = JournalEntry(kMade, path);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  return bytes;
}

SaveJournal::SaveJournal(std::unique_ptr<SaveJournalFile> file, uint64_t process)
    : file_(std::move(file)), start_(JournalStart(process)) {
  Write(start_);
}

SaveJournal::~SaveJournal() {
  if (file_ && open_ == 0) file_->Remove();
}

void SaveJournal::Made(std::u16string_view path) {
  const std::lock_guard lock(mutex_);
  ++open_;
  Write(JournalEntry(kMade, path));
}

void SaveJournal::Struck(std::u16string_view path) {
  const std::lock_guard lock(mutex_);
  if (open_ > 0) --open_;
  if (!file_) return;
  if (open_ == 0 && size_ >= kEmptiedFrom) {
    if (file_->Replace(start_)) {
      size_ = start_.size();
      return;
    }
  }
  Write(JournalEntry(kStruck, path));
}

void SaveJournal::Write(const std::vector<uint8_t>& bytes) {
  if (!file_) return;
  if (file_->Append(bytes)) {
    size_ += bytes.size();
    return;
  }
  // A record missing a stroke would have a later save remove a file kept under
  // that name: one that may be incomplete is not left for a later save to trust.
  file_->Remove();
  file_.reset();
}

}  // namespace engine
