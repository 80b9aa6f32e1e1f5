#include "extensive/FolderClusterSpacing.h"

#include <algorithm>
#include <vector>

#include "EngineRecords.h"

namespace engine {
namespace {

constexpr size_t kLeastTellingSteps = 2;

// A first cluster and the bytes that begin there (0: a folder, whose length no
// entry gives, or two entries on one cluster that disagree).
struct Start {
  uint32_t Cluster = 0;
  uint64_t Bytes = 0;
};

std::vector<Start> StartsInClusterOrder(std::span<const FatDirectoryItem> items, uint32_t ownCluster) {
  std::vector<Start> starts{{ownCluster, 0}};
  for (const FatDirectoryItem& item : items) {
    if (item.FirstCluster < 2) continue;
    starts.push_back({item.FirstCluster, item.IsFolder ? 0 : uint64_t{item.Size}});
  }
  std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.Cluster < b.Cluster; });
  // One cluster named twice (a file and the entry a move left) is one start.
  std::vector<Start> unique;
  for (const Start& start : starts) {
    if (!unique.empty() && unique.back().Cluster == start.Cluster) {
      if (unique.back().Bytes != start.Bytes) unique.back().Bytes = 0;
      continue;
    }
    unique.push_back(start);
  }
  return unique;
}

}  // namespace

std::optional<uint32_t> ClusterSizeFromSpacing(std::span<const FatDirectoryItem> items, uint32_t ownCluster,
                                               std::span<const uint32_t> sizes) {
  const std::vector<Start> starts = StartsInClusterOrder(items, ownCluster);
  // fits[k][i]: with sizes[k], the start i's bytes end exactly where start i + 1 begins.
  std::vector<std::vector<bool>> fits(sizes.size(), std::vector<bool>(starts.size(), false));
  std::vector<size_t> fitCount(sizes.size(), 0);
  for (size_t k = 0; k < sizes.size(); ++k) {
    const uint64_t clusterBytes = uint64_t{sizes[k]} * kSectorSize;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
      if (starts[i].Bytes == 0) continue;
      const uint64_t clusters = (starts[i].Bytes + clusterBytes - 1) / clusterBytes;
      if (clusters == uint64_t{starts[i + 1].Cluster} - starts[i].Cluster) {
        fits[k][i] = true;
        ++fitCount[k];
      }
    }
  }
  const size_t best = static_cast<size_t>(std::max_element(fitCount.begin(), fitCount.end()) - fitCount.begin());
  if (sizes.empty() || fitCount[best] < kLeastTellingSteps) return std::nullopt;
  for (size_t k = 0; k < sizes.size(); ++k) {
    if (k == best) continue;
    size_t onlyBest = 0;
    size_t onlyOther = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
      onlyBest += fits[best][i] && !fits[k][i] ? 1 : 0;
      onlyOther += fits[k][i] && !fits[best][i] ? 1 : 0;
    }
    if (onlyBest < kLeastTellingSteps || onlyBest <= 2 * onlyOther) return std::nullopt;
  }
  return sizes[best];
}

}  // namespace engine
