// The cluster size a lone folder's entries tell by how their first clusters step.

#include "extensive/FolderClusterSpacing.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "fat/FatBootSector.h"

namespace {

engine::FatDirectoryItem File(uint32_t cluster, uint32_t size, bool folder = false) {
  engine::FatDirectoryItem item;
  item.FirstCluster = cluster;
  item.Size = size;
  item.IsFolder = folder;
  return item;
}

TEST(ClusterSizeFromSpacing, TheSizeWhoseClustersTheFilesFillStepByStep) {
  struct Case {
    const char* Name;
    uint32_t OwnCluster;
    std::vector<engine::FatDirectoryItem> Items;
    std::optional<uint32_t> Size;
  };
  const Case cases[] = {
      // 700, 3,200, 5,700, 8,200 bytes fill 1, 2, 3 and 5 clusters of 2 KiB, each
      // written after the one before.
      {"written in turn at 2 KiB", 2, {File(3, 700), File(4, 3200), File(6, 5700), File(9, 8200), File(14, 10700)}, 4},
      // The same in another order of entries, a subfolder last: the clusters'
      // order counts, not the entries'.
      {"entries in another order", 2,
       {File(9, 8200), File(3, 700), File(14, 0, true), File(6, 5700), File(4, 3200)}, 4},
      {"written in turn at 512 bytes", 100, {File(101, 900), File(103, 3000), File(109, 5100), File(119, 7200)}, 1},
      // One step that fits tells no size.
      {"one step", 2, {File(3, 3000), File(5, 100)}, std::nullopt},
      // Files of one sector fill one cluster of every size.
      {"small files", 2, {File(3, 200), File(4, 300), File(5, 500), File(6, 100)}, std::nullopt},
      // Files written among other folders' files: no step fits.
      {"written among others", 2, {File(10, 3000), File(40, 5000), File(77, 9000), File(120, 100)}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::ClusterSizeFromSpacing(c.Items, c.OwnCluster, engine::kFatClusterSizes), c.Size) << c.Name;
  }
}

// A size the caller leaves out (its cluster 0 would lie before the disk) is no
// rival: of the sizes left, the one the steps tell.
TEST(ClusterSizeFromSpacing, OnlyTheSizesGivenCompete) {
  const std::vector<engine::FatDirectoryItem> items{File(3, 700), File(4, 3200), File(6, 5700), File(9, 8200)};
  const std::vector<uint32_t> small{1, 2};
  EXPECT_EQ(engine::ClusterSizeFromSpacing(items, 2, small), std::nullopt);
  const std::vector<uint32_t> withIt{1, 2, 4};
  EXPECT_EQ(engine::ClusterSizeFromSpacing(items, 2, withIt), 4u);
}

}  // namespace
