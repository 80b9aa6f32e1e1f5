/*
 * Walks up from cluster 2 in stretches that share one answer, asking the volume's FAT first and
 * the later volumes next, and stops at the first covered cluster that is not the root's.
 */
#include "extensive/ClustersWrittenOver.h"

#include <algorithm>

#include "fat/FatTable.h"
#include "ownership/LaterVolumeWrites.h"

namespace engine {

std::optional<uint32_t> FirstClusterWrittenOver(EngineContext& ctx, const FatLayout& layout, uint32_t below) {
  const uint64_t end = std::min<uint64_t>(below, uint64_t{layout.MaxCluster} + 1);
  // The 0 for FAT16 matches no cluster, as the walk starts at 2.
  const uint64_t root = layout.Is32 ? (ctx.ActiveVolume.RootDirStart != 0 ? ctx.ActiveVolume.RootDirStart : 2) : 0;
  const LaterVolumeWrites later = LaterVolumeWrites::Of(ctx, layout);
  for (uint64_t cluster = 2; cluster < end;) {
    // Runs of clusters the volume's FAT and the later volumes answer alike for.
    bool inUse = false;
    uint64_t run = ClustersInUseStretch(ctx, layout, static_cast<uint32_t>(cluster), end - cluster, inUse);
    bool written = false;
    if (!later.Empty()) run = later.Stretch(ctx, cluster, run, written);
    if (inUse || written) {
      if (cluster != root) return static_cast<uint32_t>(cluster);
      if (run > 1) return static_cast<uint32_t>(cluster + 1);
    } else if (later.MayHoldOtherVolumeData(ctx, cluster, run)) {
      // The first of the run that may: halves of it asked in turn.
      uint64_t first = cluster;
      // Asking the lower half first leads to the earliest cluster that may be covered.
      uint64_t count = run;
      while (count > 1) {
        const uint64_t half = count / 2;
        if (later.MayHoldOtherVolumeData(ctx, first, half)) {
          count = half;
        } else {
          first += half;
          count -= half;
        }
      }
      if (first != root) return static_cast<uint32_t>(first);
      // Only the root was hit, so the run ends just after it and the clusters behind are asked
      // about again: cluster 2 with first 5 gives run 4, and the walk resumes at 6.
      run = first + 1 - cluster;
    }
    cluster += run;
  }
  return std::nullopt;
}

}  // namespace engine
