#include "SaveJournal.h"

#include <algorithm>

#include "Utf8Text.h"
#include "copyout/SavePaths.h"
#include "listing/ResultRows.h"

namespace engine {
namespace {

// "PELMO-SAVE-JOURNAL-2", the process in decimal, then one entry for each file
// made ('=', its volume and number in decimal, each followed by a space, and
// its path) or name struck ('-' and its path): every part ends with a NUL,
// which no path holds.
constexpr std::string_view kJournalMark = "PELMO-SAVE-JOURNAL-2";
constexpr char kMade = '=';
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

std::vector<uint8_t> MadeEntry(const UnfinishedFile& file) {
  std::vector<uint8_t> bytes;
  AppendPart(bytes, std::string(1, kMade) + Utf16ToUtf8(DecimalText(file.Identity.Volume)) + ' ' +
                        Utf16ToUtf8(DecimalText(file.Identity.Number)) + ' ' + Utf16ToUtf8(file.Path));
  return bytes;
}

std::vector<uint8_t> StruckEntry(std::u16string_view path) {
  std::vector<uint8_t> bytes;
  AppendPart(bytes, std::string(1, kStruck) + Utf16ToUtf8(path));
  return bytes;
}

// A decimal number that fits 64 bits, taken off the text's start; nothing when the text does not start with one.
std::optional<uint64_t> TakeNumber(std::string_view& text) {
  size_t digits = 0;
  uint64_t value = 0;
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    const uint64_t digit = static_cast<uint64_t>(text[digits] - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

// "<volume> <number> <path>" of a made entry.
std::optional<UnfinishedFile> ReadMade(std::string_view text) {
  const std::optional<uint64_t> volume = TakeNumber(text);
  if (!volume || text.empty() || text[0] != ' ') return std::nullopt;
  text.remove_prefix(1);
  const std::optional<uint64_t> number = TakeNumber(text);
  if (!number || text.size() < 2 || text[0] != ' ') return std::nullopt;
  return UnfinishedFile{Utf8ToUtf16(text.substr(1)), {*volume, *number}};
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
  // A part not ended by its NUL was cut as it was written: its file goes unproven.
  if (parts.size() < 2 || parts[0] != kJournalMark) return std::nullopt;
  std::string_view processText = parts[1];
  const std::optional<uint64_t> process = TakeNumber(processText);
  if (!process || !processText.empty()) return std::nullopt;
  SaveJournalContents contents;
  contents.Process = *process;
  std::vector<UnfinishedFile>& open = contents.Unfinished;
  for (size_t i = 2; i < parts.size(); ++i) {
    if (parts[i].empty()) return std::nullopt;
    if (parts[i][0] == kMade) {
      std::optional<UnfinishedFile> made = ReadMade(parts[i].substr(1));
      if (!made) return std::nullopt;
      open.push_back(std::move(*made));
    } else if (parts[i][0] == kStruck) {
      const std::u16string path = Utf8ToUtf16(parts[i].substr(1));
      const auto last = std::find_if(open.rbegin(), open.rend(), [&](const UnfinishedFile& file) { return file.Path == path; });
      if (last != open.rend()) open.erase(std::next(last).base());
    } else {
      return std::nullopt;
    }
  }
  std::erase_if(open, [&](const UnfinishedFile& file) { return !MadeByProcess(file.Path, contents.Process); });
  return contents;
}

std::vector<uint8_t> SaveJournalBytes(const SaveJournalContents& contents) {
  std::vector<uint8_t> bytes = JournalStart(contents.Process);
  for (const UnfinishedFile& file : contents.Unfinished) {
    const std::vector<uint8_t> entry = MadeEntry(file);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  return bytes;
}

SaveJournal::SaveJournal(std::unique_ptr<SaveJournalFile> file, uint64_t process)
    : file_(std::move(file)), start_(JournalStart(process)) {
  Write(start_);
}

SaveJournal::~SaveJournal() {
  if (file_ && open_.empty()) file_->Remove();
}

bool SaveJournal::Made(std::u16string_view path, const FileIdentity& identity) {
  const std::lock_guard lock(mutex_);
  if (!file_ || !Write(MadeEntry({std::u16string(path), identity}))) return false;
  open_.emplace(path);
  return true;
}

bool SaveJournal::Struck(std::u16string_view path, bool durable) {
  const std::lock_guard lock(mutex_);
  const auto open = open_.find(path);
  if (open == open_.end()) return true;  // never recorded: nothing to strike
  open_.erase(open);
  if (!file_) return true;  // the record is gone: it names the file no more
  if (open_.empty() && size_ >= kEmptiedFrom && file_->Replace(start_)) {
    size_ = start_.size();
  } else if (!Write(StruckEntry(path))) {
    return false;
  }
  if (durable && !file_->Flush()) {
    // What the disk holds of the record may still list the file kept: no save may trust it.
    Drop();
    return false;
  }
  return true;
}

bool SaveJournal::Kept() const {
  const std::lock_guard lock(mutex_);
  return file_ != nullptr;
}

bool SaveJournal::Write(const std::vector<uint8_t>& bytes) {
  if (!file_) return false;
  if (file_->Append(bytes)) {
    size_ += bytes.size();
    return true;
  }
  // A record missing a stroke would have a later save remove a file kept under
  // that name: one that may be incomplete is not left for a later save to trust.
  Drop();
  return false;
}

void SaveJournal::Drop() {
  file_->Remove();
  file_.reset();
}

}  // namespace engine
