#include <gtest/gtest.h>

#include <vector>

#include "ntfs/CompressionUnits.h"

using namespace engine::ntfs;

namespace {

DataRun OnDisk(uint64_t first, uint64_t length) { return {first, length, false}; }
DataRun HoleOf(uint64_t length) { return {0, length, true}; }

struct ExpectedUnit {
  UnitStorage storage;
  uint64_t clusters;
  std::vector<DataRun> extents;
};

struct UnitCase {
  const char* label;
  std::vector<DataRun> runs;
  std::vector<ExpectedUnit> units;
};

class CompressionUnitTest : public testing::TestWithParam<UnitCase> {};

TEST_P(CompressionUnitTest, SplitsRunsIntoUnits) {
  CompressionUnitWalk walk(GetParam().runs, 16);
  CompressionUnit unit;
  std::size_t index = 0;
  while (walk.Next(unit)) {
    ASSERT_LT(index, GetParam().units.size()) << "more units than expected";
    const ExpectedUnit& expected = GetParam().units[index];
    EXPECT_EQ(unit.Storage, expected.storage) << index;
    EXPECT_EQ(unit.Clusters, expected.clusters) << index;
    ASSERT_EQ(unit.Extents.size(), expected.extents.size()) << index;
    for (std::size_t i = 0; i < unit.Extents.size(); ++i) {
      EXPECT_EQ(unit.Extents[i].FirstCluster, expected.extents[i].FirstCluster) << index << "/" << i;
      EXPECT_EQ(unit.Extents[i].Length, expected.extents[i].Length) << index << "/" << i;
    }
    ++index;
  }
  EXPECT_EQ(index, GetParam().units.size());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CompressionUnitTest,
    testing::Values(
        UnitCase{"AllClustersIsStored", {OnDisk(100, 16)}, {{UnitStorage::Stored, 16, {OnDisk(100, 16)}}}},
        UnitCase{"ClustersThenAHoleIsCompressed",
                 {OnDisk(100, 3), HoleOf(13)},
                 {{UnitStorage::Compressed, 16, {OnDisk(100, 3)}}}},
        UnitCase{
            "AHoleOverUnitsIsSparse", {HoleOf(32)}, {{UnitStorage::Sparse, 16, {}}, {UnitStorage::Sparse, 16, {}}}},
        // One run of 20 clusters fills the first unit and starts the second.
        UnitCase{"RunsCrossUnitBoundaries",
                 {OnDisk(100, 20), HoleOf(28), OnDisk(300, 2), HoleOf(14)},
                 {{UnitStorage::Stored, 16, {OnDisk(100, 16)}},
                  {UnitStorage::Compressed, 16, {OnDisk(116, 4)}},
                  {UnitStorage::Sparse, 16, {}},
                  {UnitStorage::Compressed, 16, {OnDisk(300, 2)}}}},
        UnitCase{"CompressedClustersInPieces",
                 {OnDisk(100, 2), OnDisk(200, 1), HoleOf(13)},
                 {{UnitStorage::Compressed, 16, {OnDisk(100, 2), OnDisk(200, 1)}}}},
        UnitCase{"NeighbouringRunsJoin",
                 {OnDisk(100, 2), OnDisk(102, 3), HoleOf(11)},
                 {{UnitStorage::Compressed, 16, {OnDisk(100, 5)}}}},
        // The runs of a file stored as written may end inside its last unit.
        UnitCase{"ShortLastUnit",
                 {OnDisk(100, 21)},
                 {{UnitStorage::Stored, 16, {OnDisk(100, 16)}}, {UnitStorage::Stored, 5, {OnDisk(116, 5)}}}},
        UnitCase{"ShortCompressedLastUnit",
                 {OnDisk(100, 16), OnDisk(50, 1), HoleOf(4)},
                 {{UnitStorage::Stored, 16, {OnDisk(100, 16)}}, {UnitStorage::Compressed, 5, {OnDisk(50, 1)}}}},
        UnitCase{"NoRuns", {}, {}}),
    [](const auto& info) { return info.param.label; });

}  // namespace
