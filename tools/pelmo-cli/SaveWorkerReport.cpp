/*
 * Flattens a report into 8-byte numbers and length-prefixed texts, and rebuilds it from them.
 * Nothing in the bytes names a field, so reading works only because both directions go through the
 * fields in the same order; the tallies get that from one shared field list, the rest from the
 * matching statements of the encoder and the decoder. A failed read is remembered while decoding
 * runs on with zeros and empty values, and the verdict falls once, at the end.
 */
#include "SaveWorkerReport.h"

#include <cstring>
#include <type_traits>

namespace cli {
namespace {

// Marks the end of a report: one without it was cut short.
constexpr uint64_t kReportEnd = 0x50454c4d4f454e44ull;

class ReportWriter {
 public:
  // Numbers go out in the machine's own byte order, so writer and reader must run on the same kind
  // of machine.
  void Number(uint64_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  // The length counts char16_t units, not bytes, and no padding follows: a text of 3 units takes 8
  // + 6 = 14 bytes.
  void Text(const std::u16string& text) {
    Number(text.size());
    bytes_.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  }
  std::string Bytes() && { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// Every read is bounds-checked; the first one that falls outside fails the report.
class ReportReader {
 public:
  explicit ReportReader(std::string_view bytes) : bytes_(bytes) {}
  bool Failed() const { return failed_; }
  bool AtEnd() const { return at_ == bytes_.size(); }

  uint64_t Number() {
    uint64_t value = 0;
    if (!Take(&value, sizeof value)) return 0;
    return value;
  }
  // A count of items of at least `itemBytes` each, no more than the bytes left hold.
  uint64_t Count(size_t itemBytes) {
    const uint64_t count = Number();
    // Dividing instead of multiplying keeps a huge count from overflowing: with 40 bytes left and
    // 16 a item, 2 pass and 3 fail. Callers can thus size a container by the result before reading
    // its items.
    if (count > (bytes_.size() - at_) / itemBytes) failed_ = true;
    return failed_ ? 0 : count;
  }
  std::u16string Text() {
    const uint64_t units = Count(sizeof(char16_t));
    std::u16string text(units, u'\0');
    if (!Take(text.data(), units * sizeof(char16_t))) return {};
    return text;
  }

 private:
  bool Take(void* to, size_t count) {
    // at_ never passes the size, so the subtraction cannot wrap. Once failed_ is set even a read
    // of 0 bytes is refused.
    if (failed_ || count > bytes_.size() - at_) {
      failed_ = true;
      return false;
    }
    // Copied bytewise because a number after a text may lie at an unaligned offset.
    std::memcpy(to, bytes_.data() + at_, count);
    at_ += count;
    return true;
  }

  // Not a copy: the caller's bytes must outlive the reader.
  std::string_view bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

void Put(ReportWriter& out, const uint64_t& value) { out.Number(value); }
// Widened to 8 bytes, which keeps every list item at least as long as the vector reader assumes.
void Put(ReportWriter& out, const uint32_t& value) { out.Number(value); }
void Put(ReportWriter& out, const std::u16string& text) { out.Text(text); }
void Put(ReportWriter& out, const engine::NotedFile& noted) {
  out.Text(noted.Path);
  out.Text(noted.Why);
}
void Put(ReportWriter& out, const engine::SkippedCount& counted) {
  out.Text(counted.Why);
  out.Number(counted.Files);
}
template <class T>
void Put(ReportWriter& out, const std::vector<T>& items) {
  out.Number(items.size());
  for (const T& item : items) Put(out, item);
}

void Get(ReportReader& in, uint64_t& value) { value = in.Number(); }
void Get(ReportReader& in, uint32_t& value) { value = static_cast<uint32_t>(in.Number()); }
void Get(ReportReader& in, std::u16string& text) { text = in.Text(); }
void Get(ReportReader& in, engine::NotedFile& noted) {
  noted.Path = in.Text();
  noted.Why = in.Text();
}
void Get(ReportReader& in, engine::SkippedCount& counted) {
  counted.Why = in.Text();
  counted.Files = in.Number();
}
template <class T>
void Get(ReportReader& in, std::vector<T>& items) {
  // 8 bytes is the least an item can take: one number, or the length of an empty text.
  items.resize(in.Count(sizeof(uint64_t)));
  for (T& item : items) Get(in, item);
}

// Every field of a tally, one list for both ways.
template <class Io, class Tally>
void TallyFields(Io& io, Tally& tally) {
  static_assert(sizeof(engine::SaveTally) == 456, "a field added to SaveTally is to be carried here too");
  // The comma folds run left to right, so the argument order below is the byte order.
  const auto each = [&io](auto&... fields) {
    if constexpr (std::is_same_v<Io, ReportWriter>) {
      (Put(io, fields), ...);
    } else {
      (Get(io, fields), ...);
    }
  };
  each(tally.Saved, tally.LayoutGuessed, tally.ChosenSize, tally.Damaged, tally.Overwritten, tally.Partial,
       tally.Failed, tally.Skipped, tally.UnreadableSectors, tally.Ticked, tally.ChosenMegabytes, tally.CouldNotGoOn,
       tally.GuessedFiles, tally.ChosenSizeFiles, tally.DamagedFiles, tally.DamageNotes, tally.PartialFiles,
       tally.CutFiles, tally.UnkeptFiles, tally.OverwrittenFiles, tally.FailedFiles, tally.FailureNotes,
       tally.SkippedFiles, tally.SkippedByChoice, tally.RenamedFiles, tally.InferredFolders);
}

void PutRanges(ReportWriter& out, const std::vector<std::pair<uint64_t, uint64_t>>& ranges) {
  out.Number(ranges.size());
  for (const auto& [first, end] : ranges) {
    out.Number(first);
    out.Number(end);
  }
}

std::vector<std::pair<uint64_t, uint64_t>> GetRanges(ReportReader& in) {
  std::vector<std::pair<uint64_t, uint64_t>> ranges(in.Count(2 * sizeof(uint64_t)));
  for (auto& [first, end] : ranges) {
    first = in.Number();
    end = in.Number();
  }
  return ranges;
}

}  // namespace

std::string EncodeSaveWorkerReport(const SaveWorkerReport& report) {
  ReportWriter out;
  out.Number(report.Folders.size());
  for (const engine::SaveTally& tally : report.Folders) TallyFields(out, tally);
  out.Number(report.UnreadableAdded);
  out.Number(report.SkippedAdded);
  PutRanges(out, report.UnreadableRanges);
  PutRanges(out, report.SkippedRanges);
  out.Number(report.FilesProcessed);
  out.Number(report.Stopped ? 1 : 0);
  out.Number(kReportEnd);
  return std::move(out).Bytes();
}

std::optional<SaveWorkerReport> DecodeSaveWorkerReport(std::string_view bytes) {
  ReportReader in(bytes);
  SaveWorkerReport report;
  report.Folders.resize(in.Count(sizeof(uint64_t)));
  for (engine::SaveTally& tally : report.Folders) TallyFields(in, tally);
  report.UnreadableAdded = in.Number();
  report.SkippedAdded = in.Number();
  report.UnreadableRanges = GetRanges(in);
  report.SkippedRanges = GetRanges(in);
  report.FilesProcessed = in.Number();
  report.Stopped = in.Number() != 0;
  // The end mark has to be read before AtEnd can hold, so the order of these tests matters.
  if (in.Number() != kReportEnd || in.Failed() || !in.AtEnd()) return std::nullopt;
  return report;
}

}  // namespace cli
