/*
 * Finds names for deleted files whose base record has none. Note gathers pairs of base and
 * extension record numbers during a pass over the records; NameOf then searches them, reads the
 * extension records again and chooses among their names. The pairs are sorted on the first search
 * after an addition, so NameOf changes shared state too.
 */
#include "ntfs/LeftoverNames.h"

#include <algorithm>

namespace engine::ntfs {

std::vector<FileNameInfo> NamesLeftIn(std::span<const uint8_t> record) {
  std::vector<FileNameInfo> names = AllFileNames(record);
  if (names.empty()) {
    if (auto leftover = LeftoverFileName(record)) names.push_back(std::move(*leftover));
  }
  return names;
}

void LeftoverNames::Note(std::span<const uint8_t> record, const RecordHeader& header, uint32_t number) {
  if (header.BaseRecord == 0 || (header.Flags & kRecordInUse) != 0) return;
  if (NamesLeftIn(record).empty()) return;
  notes_.emplace_back(header.BaseRecord, number);
  sorted_ = false;
}

std::optional<FileNameInfo> LeftoverNames::NameOf(EngineContext& ctx, const MftRunMap& map, uint32_t base,
                                                  const RecordHeader& baseHeader) {
  if (!sorted_) {
    std::sort(notes_.begin(), notes_.end());
    sorted_ = true;
  }
  std::vector<FileNameInfo> names;
  RecordBuffer record{};
  // Zero is the lowest second number, so this lands on the base's first pair: with (5,9), (7,3),
  // (7,8), base 7 starts at (7,3).
  auto note = std::lower_bound(notes_.begin(), notes_.end(), std::pair<uint32_t, uint32_t>{base, 0});
  for (; note != notes_.end() && note->first == base; ++note) {
    uint64_t sector = 0;
    if (!Usable(ReadMappedRecord(ctx, map, note->second, record, sector))) continue;
    // The volume may have changed since the note was taken, so what Note required is tested again.
    const auto header = ReadRecordHeader(record);
    if (!header || header->BaseRecord != base || (header->Flags & kRecordInUse) != 0) continue;
    if (!ExtensionBelongs(header->BaseSequence, baseHeader)) continue;
    for (FileNameInfo& name : NamesLeftIn(record)) names.push_back(std::move(name));
  }
  const std::optional<std::size_t> shown = DisplayNameIndex(names);
  if (!shown) return std::nullopt;
  return std::move(names[*shown]);
}

}  // namespace engine::ntfs
