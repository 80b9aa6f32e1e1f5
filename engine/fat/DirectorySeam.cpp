#include "fat/DirectorySeam.h"

#include <algorithm>
#include <array>

#include "EngineRecords.h"
#include "fat/FatDirectoryEntry.h"

namespace engine {
namespace {

constexpr size_t kEntriesPerSector = kSectorSize / kDirEntrySize;

bool IsLiveLongNameEntry(const uint8_t* entry) {
  return entry[11] == kAttrLongName && entry[0] != kDeletedMark && entry[0] != 0;
}

uint8_t ChecksumOfShortEntry(const uint8_t* entry) {
  std::array<uint8_t, 11> name{};
  std::copy_n(entry, name.size(), name.begin());
  return ShortNameChecksum(name);
}

}  // namespace

SeamEnd EndOfDirectoryCluster(std::span<const uint8_t> lastSector) {
  SeamEnd end;
  if (lastSector.size() < kSectorSize) return end;
  for (size_t i = 0; i < kEntriesPerSector; ++i) {
    if (lastSector[i * kDirEntrySize] == 0) return end;
  }
  const uint8_t* last = lastSector.data() + (kEntriesPerSector - 1) * kDirEntrySize;
  end.What = SeamEnd::Kind::Open;
  const uint8_t ordinal = last[0] & kOrdinalBits;
  if (IsLiveLongNameEntry(last) && ordinal != 0) {
    end.What = SeamEnd::Kind::AwaitsEntries;
    end.NextOrdinal = static_cast<uint8_t>(ordinal - 1);
    end.Checksum = last[13];
  }
  return end;
}

SeamStart StartOfDirectoryCluster(std::span<const uint8_t> firstSector) {
  SeamStart start;
  if (firstSector.size() < kDirEntrySize) return start;
  const uint8_t* first = firstSector.data();
  if (IsLiveLongNameEntry(first)) {
    if ((first[0] & kLastLongEntryFlag) == 0) {
      start.What = SeamStart::Kind::InsideSet;
      start.Ordinal = first[0] & kOrdinalBits;
      start.Checksum = first[13];
    }
  } else if (first[0] != 0 && first[0] != kDeletedMark && first[0] != '.') {
    start.What = SeamStart::Kind::ShortEntry;
    start.Checksum = ChecksumOfShortEntry(first);
  }
  return start;
}

SeamFit FitOfSeam(const SeamEnd& end, const SeamStart& start) {
  switch (end.What) {
    case SeamEnd::Kind::Closed:
      return SeamFit::Breaks;
    case SeamEnd::Kind::Open:
      return start.What == SeamStart::Kind::InsideSet ? SeamFit::Breaks : SeamFit::Fits;
    case SeamEnd::Kind::AwaitsEntries:
      break;
  }
  // The set goes on only in the entry of the next ordinal down and its checksum.
  return SetKeyOf(start) == SetKeyOf(end) ? SeamFit::Completes : SeamFit::Breaks;
}

// The one place a set's entries are told to go on: the ordinal (0 for the short
// entry) and the checksum of the short name.
std::optional<uint32_t> SetKeyOf(const SeamEnd& end) {
  if (end.What != SeamEnd::Kind::AwaitsEntries) return std::nullopt;
  return uint32_t{end.NextOrdinal} << 8 | end.Checksum;
}

std::optional<uint32_t> SetKeyOf(const SeamStart& start) {
  switch (start.What) {
    // A long-name entry's ordinal is never 0: one that reads 0 goes on no set.
    case SeamStart::Kind::InsideSet:
      if (start.Ordinal == 0) break;
      return uint32_t{start.Ordinal} << 8 | start.Checksum;
    case SeamStart::Kind::ShortEntry: return uint32_t{start.Checksum};
    case SeamStart::Kind::Fresh: break;
  }
  return std::nullopt;
}

}  // namespace engine
