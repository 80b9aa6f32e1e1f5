/*
 * Sorts the other FAT volumes found on the disk once, in Of, into those whose boot sector is still
 * there and those without one, then answers questions about clusters of the volume in work from
 * the two lists. Stretch asks the first list, sector range by sector range, through WrittenAt and
 * ClustersInUse. MayHoldOtherVolumeData asks only the second and never reads a FAT. With both
 * lists empty, each question gets a plain no.
 */
#include "ownership/LaterVolumeWrites.h"

#include <algorithm>
#include <array>
#include <deque>

#include "SectorReader.h"
#include "extensive/FatVolumeAnalysis.h"
#include "extensive/FoundVolumeStructures.h"
#include "fat/FatTable.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

// A stretch answer covers at most this many clusters: callers ask again.
constexpr uint64_t kMostClustersPerAnswer = 4096;
// Bounds one question to a later volume's FAT; the answer is kept in a Memo, so neighbouring
// clusters seldom ask again.
constexpr uint64_t kMostFatEntriesPerRead = 65536;
// The reserved sectors before a FAT formatters leave (32 for FAT32), and a margin.
constexpr uint64_t kMostReservedSectors = 64;
constexpr uint64_t kFat32EntryBytes = 4;

// Whether the boot sector the volume's FAT and reserved sectors place is on the
// disk and lays out this very volume.
bool BootSectorOnDisk(EngineContext& ctx, const VolumeParameters& volume) {
  // Also keeps the unsigned subtraction below from wrapping.
  if (volume.ReservedSectors == 0 || volume.Fat1Start < volume.ReservedSectors) return false;
  const uint32_t at = volume.Fat1Start - volume.ReservedSectors;
  std::array<uint8_t, kSectorSize> sector{};
  if (!TryReadSectors(ctx, at, 1, sector)) return false;
  const std::optional<FoundVolume> read = FatVolumeFromBootSector(sector, at, 0);
  // A sector that parses is not enough: another volume's boot sector may lie at this place, so
  // type, cluster base and cluster size must all agree.
  return read && read->FileSystemCode == volume.FileSystemCode && read->ClusterBase == volume.ClusterBase &&
         read->SectorsPerCluster == volume.SectorsPerCluster;
}

bool SameVolume(const VolumeParameters& a, const VolumeParameters& b) {
  return a.FileSystemCode == b.FileSystemCode && a.ClusterBase == b.ClusterBase &&
         a.SectorsPerCluster == b.SectorsPerCluster;
}

// Leaves the FAT type out, unlike SameVolume: Of does not count a volume without a boot sector as
// unordered when its clusters coincide with those of the volume in work.
bool SameClusters(const VolumeParameters& a, const VolumeParameters& b) {
  return a.ClusterBase == b.ClusterBase && a.SectorsPerCluster == b.SectorsPerCluster;
}

// Where the boot sector and FATs of a volume found without them may have begun:
// before its first FAT where that was found, else as far before its data area as
// two FATs for every cluster that fits between it and the end of the range reach.
uint64_t SystemAreaFirst(const EngineContext& ctx, const FoundVolume& volume, uint64_t dataStart) {
  if (volume.Fat1Start != 0) return volume.Fat1Start;
  const uint64_t rangeFirst = ctx.SourceSelection.StartSector;
  const uint64_t rangeEnd = rangeFirst + ctx.SourceSelection.SectorCount;
  const uint64_t clusters = rangeEnd > dataStart ? (rangeEnd - dataStart) / volume.SectorsPerCluster : 0;
  // Counts 4 bytes an entry for FAT16 too, which reaches too far back rather than too short. With
  // 512-byte sectors, 1,000,000 clusters need 4,000,008 bytes, so 7813 sectors; the span is 64 + 2
  // * 7813 = 15690, and a data area at sector 20000 gives 4310.
  const uint64_t fatSectors = (clusters + 2) * kFat32EntryBytes / kSectorSize + 1;
  const uint64_t span = kMostReservedSectors + 2 * fatSectors;
  return std::max(rangeFirst, dataStart > span ? dataStart - span : 0);
}

}  // namespace

LaterVolumeWrites LaterVolumeWrites::Of(EngineContext& ctx, const FatLayout& layout) {
  LaterVolumeWrites writes;
  writes.layout_ = layout;
  if (ctx.RecoveryMode != kModeExtensiveScan) return writes;
  const std::deque<FoundVolume>& volumes = ctx.Results.FoundVolumes;
  const bool othersFound = std::any_of(volumes.begin(), volumes.end(), [&](const FoundVolume& volume) {
    return !SameVolume(volume, ctx.ActiveVolume);
  });
  // The list is looked at first, so a lone volume costs no disk read.
  if (!othersFound || BootSectorOnDisk(ctx, ctx.ActiveVolume)) return writes;
  for (size_t i = 0; i < volumes.size(); ++i) {
    const FoundVolume& volume = volumes[i];
    const auto number = static_cast<uint16_t>(i + 1);
    const bool fat = volume.FileSystemCode == kFileSystemFat16 || volume.FileSystemCode == kFileSystemFat32;
    if (!fat || SameVolume(volume, ctx.ActiveVolume)) continue;
    if (BootSectorOnDisk(ctx, volume)) {
      const std::optional<FatLayout> later = FatLayoutOf(ctx, volume);
      // A later volume's clusters are judged by its FAT, so one with no FAT start is not kept.
      if (later && later->Fat1Start != 0) writes.later_.push_back({*later, number, ClusterFirstSector(*later, 2)});
    } else if (!SameClusters(volume, ctx.ActiveVolume) && volume.SectorsPerCluster != 0) {
      // Clusters are numbered from 2, and ClusterBase is where cluster 0 would lie: base 1000 with
      // 8 sectors per cluster puts the data at 1016.
      const uint64_t dataStart = uint64_t{volume.ClusterBase} + 2ULL * volume.SectorsPerCluster;
      writes.unordered_.push_back({number, SystemAreaFirst(ctx, volume, dataStart), dataStart});
    }
  }
  return writes;
}

uint64_t LaterVolumeWrites::Stretch(EngineContext& ctx, uint64_t first, uint64_t count, bool& written) const {
  written = false;
  if (count == 0) return 0;
  if (later_.empty()) return count;
  // One memo for each entry of later_, at the same index. Clusters are asked in rising order, so
  // the last answer alone is enough.
  std::vector<Memo> memos(later_.size());
  written = WrittenAt(ctx, first, memos);
  const uint64_t most = std::min(count, kMostClustersPerAnswer);
  uint64_t alike = 1;
  while (alike < most && WrittenAt(ctx, first + alike, memos) == written) ++alike;
  return alike;
}

bool LaterVolumeWrites::MayHoldOtherVolumeData(const EngineContext& ctx, uint64_t first, uint64_t count) const {
  if (unordered_.empty() || count == 0) return false;
  const uint64_t start = layout_.ClusterBase + first * layout_.SectorsPerCluster;
  const uint64_t end = start + count * layout_.SectorsPerCluster;
  return std::any_of(unordered_.begin(), unordered_.end(), [&](const Unordered& other) {
    // Both ranges are half open: clusters that start exactly at DataStart do not meet the system
    // area.
    return (start < other.DataStart && end > other.SystemFirst) ||
           FoundVolumeStructureMeets(ctx, other.Number, start, end);
  });
}

bool LaterVolumeWrites::WrittenAt(EngineContext& ctx, uint64_t cluster, std::vector<Memo>& memos) const {
  const uint64_t start = layout_.ClusterBase + cluster * layout_.SectorsPerCluster;
  const uint64_t end = start + layout_.SectorsPerCluster;
  for (std::size_t i = 0; i < later_.size(); ++i) {
    const Later& later = later_[i];
    if (FoundVolumeStructureMeets(ctx, later.Number, start, end)) return true;
    // Sectors before the later volume's data area have no cluster number; starting at DataStart
    // also keeps the subtraction of its base from wrapping.
    const uint64_t from = std::max(start, later.DataStart);
    if (from >= end) continue;
    const uint64_t base = later.Layout.ClusterBase;
    const uint64_t firstCluster = (from - base) / later.Layout.SectorsPerCluster;
    // The last sector is end - 1. Sectors 5000 to 5031 over a base of 4984 with 8 sectors per
    // cluster are clusters 2 to 5. Past MaxCluster the range turns out empty and the FAT is not
    // asked.
    const uint64_t lastCluster = std::min<uint64_t>((end - 1 - base) / later.Layout.SectorsPerCluster,
                                                    later.Layout.MaxCluster);
    if (firstCluster <= lastCluster && ClustersInUse(ctx, later, firstCluster, lastCluster, memos[i])) return true;
  }
  return false;
}

bool LaterVolumeWrites::ClustersInUse(EngineContext& ctx, const Later& later, uint64_t first, uint64_t last,
                                      Memo& memo) const {
  for (uint64_t cluster = first; cluster <= last;) {
    if (cluster < memo.First || cluster >= memo.End) {
      bool inUse = false;
      // Asks on past `last`, up to the volume's end, so that the next calls find their answer in
      // the memo. A new memo is the empty range [0, 0), so the first cluster always asks.
      const uint64_t count = std::min<uint64_t>(later.Layout.MaxCluster - cluster + 1, kMostFatEntriesPerRead);
      const uint64_t alike = ClustersInUseStretch(ctx, later.Layout, static_cast<uint32_t>(cluster), count, inUse);
      // At least one cluster is taken as answered: with an empty stretch the loop would stay on
      // the same cluster forever.
      memo = {cluster, cluster + std::max<uint64_t>(alike, 1), inUse};
    }
    if (memo.InUse) return true;
    cluster = memo.End;
  }
  return false;
}

}  // namespace engine
