#include "ownership/LaterVolumeWrites.h"

#include <algorithm>
#include <array>
#include <deque>

#include "SectorReader.h"
#include "extensive/FatVolumeAnalysis.h"
#include "fat/FatTable.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

// A stretch answer covers at most this many clusters: callers ask again.
constexpr uint64_t kMostClustersPerAnswer = 4096;
constexpr uint64_t kMostFatEntriesPerRead = 65536;

// Whether the boot sector the volume's FAT and reserved sectors place is on the
// disk and lays out this very volume.
bool BootSectorOnDisk(EngineContext& ctx, const VolumeParameters& volume) {
  if (volume.ReservedSectors == 0 || volume.Fat1Start < volume.ReservedSectors) return false;
  const uint32_t at = volume.Fat1Start - volume.ReservedSectors;
  std::array<uint8_t, kSectorSize> sector{};
  if (!TryReadSectors(ctx, at, 1, sector)) return false;
  const std::optional<FoundVolume> read = FatVolumeFromBootSector(sector, at, 0);
  return read && read->FileSystemCode == volume.FileSystemCode && read->ClusterBase == volume.ClusterBase &&
         read->SectorsPerCluster == volume.SectorsPerCluster;
}

bool SameVolume(const VolumeParameters& a, const VolumeParameters& b) {
  return a.FileSystemCode == b.FileSystemCode && a.ClusterBase == b.ClusterBase &&
         a.SectorsPerCluster == b.SectorsPerCluster;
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
  if (!othersFound || BootSectorOnDisk(ctx, ctx.ActiveVolume)) return writes;
  for (const FoundVolume& volume : volumes) {
    if (SameVolume(volume, ctx.ActiveVolume) || !BootSectorOnDisk(ctx, volume)) continue;
    const std::optional<FatLayout> later = FatLayoutOf(ctx, volume);
    if (!later || later->Fat1Start == 0) continue;
    writes.later_.push_back({*later, uint64_t{volume.Fat1Start} - volume.ReservedSectors,
                             ClusterFirstSector(*later, 2)});
  }
  return writes;
}

uint64_t LaterVolumeWrites::Stretch(EngineContext& ctx, uint64_t first, uint64_t count, bool& written) const {
  written = false;
  if (count == 0) return 0;
  if (later_.empty()) return count;
  std::vector<Memo> memos(later_.size());
  written = WrittenAt(ctx, first, memos);
  const uint64_t most = std::min(count, kMostClustersPerAnswer);
  uint64_t alike = 1;
  while (alike < most && WrittenAt(ctx, first + alike, memos) == written) ++alike;
  return alike;
}

bool LaterVolumeWrites::WrittenAt(EngineContext& ctx, uint64_t cluster, std::vector<Memo>& memos) const {
  const uint64_t start = layout_.ClusterBase + cluster * layout_.SectorsPerCluster;
  const uint64_t end = start + layout_.SectorsPerCluster;
  for (std::size_t i = 0; i < later_.size(); ++i) {
    const Later& later = later_[i];
    if (start < later.DataStart && end > later.FirstSector) return true;
    const uint64_t from = std::max(start, later.DataStart);
    if (from >= end) continue;
    const uint64_t base = later.Layout.ClusterBase;
    const uint64_t firstCluster = (from - base) / later.Layout.SectorsPerCluster;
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
      const uint64_t count = std::min<uint64_t>(later.Layout.MaxCluster - cluster + 1, kMostFatEntriesPerRead);
      const uint64_t alike = ClustersInUseStretch(ctx, later.Layout, static_cast<uint32_t>(cluster), count, inUse);
      memo = {cluster, cluster + std::max<uint64_t>(alike, 1), inUse};
    }
    if (memo.InUse) return true;
    cluster = memo.End;
  }
  return false;
}

}  // namespace engine
