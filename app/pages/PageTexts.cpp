/*
 * Builds the wizard's texts, pie slices, tree path parts and column sets as plain values, without
 * touching a window. The functions share no mutable state and can be called in any order. A mode
 * or source kind without a name gives an empty summary, while an unlisted file system code gives
 * "UNKNOWN".
 */
#include "PageTexts.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>

namespace pages {
namespace {

// The cast keeps a byte above 0x7F from being sign-extended where char is signed; each byte
// becomes one UTF-16 unit.
std::u16string Widen(const char* text) {
  std::u16string out;
  for (; *text; ++text) out.push_back(static_cast<unsigned char>(*text));
  return out;
}

const char* ModeName(int32_t recoveryMode) {
  switch (recoveryMode) {
    case engine::kModeQuickScan: return "Quick Scan";
    case engine::kModeExtensiveScan: return "Extensive Scan";
    case engine::kModeFileTrace: return "File Trace";
    default: return nullptr;
  }
}

}  // namespace

std::u16string ModeSummaryText(int32_t recoveryMode) {
  const char* name = ModeName(recoveryMode);
  return name ? u"Selected Mode : " + Widen(name) : std::u16string();
}

std::u16string SourceSummaryText(int32_t recoveryMode, uint16_t sourceKind, SummaryWriter writer) {
  const char* name = ModeName(recoveryMode);
  const char16_t* drive = sourceKind == engine::kSourceLogicalDrive ? u"Logical Drive"
                          : sourceKind == engine::kSourceWholeDisk  ? u"Virtual Hard Disk"
                                                                    : nullptr;
  if (!name || !drive) return {};
  // The tree's Quick Scan summary has always carried one blank more on each line.
  const bool wide = writer == SummaryWriter::DriveTree && recoveryMode == engine::kModeQuickScan;
  std::u16string text = wide ? u"Selected Mode  : " : u"Selected Mode : ";
  text += Widen(name);
  text += wide ? u" \r\nDrive Type         : " : u" \r\nDrive Type        : ";
  return text + drive;
}

// Two 512-byte sectors make a KB, so 2048 make one MB. The division rounds down: 4095 sectors show
// as 1 MB.
std::u16string CapacityText(uint64_t sectors) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%" PRIu64 " MB (Approx)", sectors / 2 / 1024);
  return Widen(buffer);
}

std::u16string DriveCutShortText(uint64_t sectorsOnDevice) {
  if (sectorsOnDevice == 0) return {};
  const uint64_t megabytes = sectorsOnDevice / 2 / 1024;
  char buffer[96];
  // From 1 to 2047 sectors the whole megabytes are 0, and the text reads "Less than 1 MB"; 2048
  // sectors give "Only 1 MB".
  std::snprintf(buffer, sizeof buffer, "%s%" PRIu64 " MB of this drive can be read: it ends before its volume does.",
                megabytes == 0 ? "Less than " : "Only ", std::max<uint64_t>(megabytes, 1));
  return Widen(buffer);
}

std::u16string FileSystemName(uint16_t fileSystemCode) {
  switch (fileSystemCode) {
    case engine::kFileSystemFat16: return u"FAT16";
    case engine::kFileSystemFat32: return u"FAT32";
    case engine::kFileSystemNtfs: return u"NTFS";
    default: return u"UNKNOWN";
  }
}

std::u16string DriveFileSystemText(uint16_t fileSystemCode, std::u16string_view unsupportedName) {
  if (unsupportedName.empty()) return FileSystemName(fileSystemCode);
  return std::u16string(unsupportedName) + u" (not supported)";
}

std::vector<PieSliceSpec> PartitionPieSlices(std::span<const engine::PartitionEntry> partitions,
                                             uint64_t diskSectors) {
  std::vector<PieSliceSpec> slices;
  if (diskSectors == 0) {
    slices.push_back({100, kFreeSliceColour, u"FREE"});
    return slices;
  }
  uint64_t sum = 0;
  for (const engine::PartitionEntry& partition : partitions) {
    // The count is widened to 64 bits before it is multiplied by 100. Each share rounds down, so
    // three partitions of a third each give 33 and leave a "FREE" slice of 1.
    const uint64_t percent = uint64_t{partition.SectorCount} * 100 / diskSectors;
    uint32_t colour = 0xFFFFFF;
    std::u16string label = u"UNKNOWN";
    switch (partition.FileSystemCode) {
      case engine::kFileSystemFat16: colour = 0x8FA7F8; label = u"FAT16"; break;
      case engine::kFileSystemFat32: colour = 0xFF7777; label = u"FAT32"; break;
      case engine::kFileSystemNtfs: colour = 0xFF8080; label = u"NTFS"; break;
      default: break;
    }
    // Only the drawn slice is capped. The sum takes the raw share, so a partition larger than its
    // disk still pushes the sum over 100.
    slices.push_back({static_cast<int>(std::min<uint64_t>(percent, 100)), colour, std::move(label)});
    sum += percent;
  }
  // An exact 100 adds no "FREE" slice at all. Shares of 60 and 50 sum to 110 and add one of 100,
  // which also keeps the subtraction from going below zero.
  if (sum == 100) return slices;
  slices.push_back({sum > 100 ? 100 : static_cast<int>(100 - sum), kFreeSliceColour, u"FREE"});
  return slices;
}

// Two backslashes in a row give an empty component, and a path without a backslash gives an empty
// list: "A\B" yields only A.
std::vector<std::string> SplitTreePath(std::string_view path) {
  std::vector<std::string> components;
  size_t start = 0;
  for (size_t slash = path.find('\\'); slash != std::string_view::npos; slash = path.find('\\', start)) {
    components.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return components;
}

std::u16string RootPathOfDriveNode(std::u16string_view nodeText) {
  // The size test keeps the unsigned subtraction from wrapping on a text shorter than three
  // characters, which is then taken whole. "Logical Drives C: " leaves "C: ", trimmed to "C:"; an
  // empty text ends up as a lone backslash.
  std::u16string_view tail = nodeText.substr(nodeText.size() < 3 ? 0 : nodeText.size() - 3);
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!tail.empty() && blank(tail.front())) tail.remove_prefix(1);
  while (!tail.empty() && blank(tail.back())) tail.remove_suffix(1);
  return std::u16string(tail) + u'\\';
}

std::span<const ListColumnSpec> ResultColumnsForMode(int32_t recoveryMode) {
  // The arrays are static because the returned span only points at them and must outlive the call.
  // Any mode other than File Trace gets the six columns.
  static constexpr std::array<ListColumnSpec, 6> kScanColumns{{
      {u"File Name", 200}, {u"Type", 100}, {u"Size", 100},
      {u"Creation Time", 150}, {u"Modification Time", 150}, {u"ID", 150}}};
  static constexpr std::array<ListColumnSpec, 3> kFileTraceColumns{{
      {u"File Name", 200}, {u"Type", 100}, {u"ID", 150}}};
  if (recoveryMode == engine::kModeFileTrace) return kFileTraceColumns;
  return kScanColumns;
}

}  // namespace pages
