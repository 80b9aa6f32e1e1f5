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

// Where a unit was written before it was compressed: from where its clusters
// begin (a hole's from the cluster after those before it), as many as its data
// took; the stream's own clusters left out.
struct FreedCase {
  const char* label;
  std::vector<DataRun> runs;
  uint64_t dataClusters;
  std::vector<DataRun> freed;
};

class FreedUnitClustersTest : public testing::TestWithParam<FreedCase> {};

TEST_P(FreedUnitClustersTest, NamesTheClustersUnitsWereWrittenToBeforeTheyWereCompressed) {
  const std::vector<DataRun> freed = FreedUnitClusters(GetParam().runs, 16, GetParam().dataClusters);
  ASSERT_EQ(freed.size(), GetParam().freed.size());
  for (std::size_t i = 0; i < freed.size(); ++i) {
    EXPECT_EQ(freed[i].FirstCluster, GetParam().freed[i].FirstCluster) << i;
    EXPECT_EQ(freed[i].Length, GetParam().freed[i].Length) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Units, FreedUnitClustersTest,
    testing::Values(
        // A short last unit of 10 clusters stored in 2: the 8 after them.
        FreedCase{"ShortUnitCompressed", {OnDisk(100, 2), HoleOf(14)}, 10, {OnDisk(102, 8)}},
        // The data size tells nothing: the whole unit.
        FreedCase{"SizeNotKnown", {OnDisk(100, 2), HoleOf(14)}, UINT64_MAX, {OnDisk(102, 14)}},
        // Units that do not shrink, and one that fills exactly what it held, free nothing.
        FreedCase{"StoredAndFull", {OnDisk(100, 16), OnDisk(116, 5), HoleOf(11)}, 21, {}},
        // Each unit written where the one before ended: what the next units
        // took again is theirs, the last unit's freed clusters and the reach of
        // an earlier one's past them are not.
        FreedCase{"UnitsOneAfterAnother",
                  {OnDisk(100, 3), HoleOf(13), OnDisk(103, 3), HoleOf(13), OnDisk(106, 1), HoleOf(15)},
                  36,
                  {OnDisk(107, 12)}},
        // Compressed in pieces: after its last extent.
        FreedCase{"CompressedInPieces", {OnDisk(100, 2), OnDisk(200, 1), HoleOf(13)}, 16, {OnDisk(201, 13)}},
        // A unit of zeros is a hole: written after the clusters before it. A
        // stream that begins with one tells nothing of where it went.
        FreedCase{"HoleAfterClusters", {OnDisk(100, 16), HoleOf(16)}, 20, {OnDisk(116, 4)}},
        FreedCase{"HoleFirst", {HoleOf(16), OnDisk(300, 2), HoleOf(14)}, 32, {OnDisk(302, 14)}},
        FreedCase{"OnlyHoles", {HoleOf(32)}, 32, {}},
        // Another file's clusters between them are not the stream's own.
        FreedCase{"ClustersBeyondOwn",
                  {OnDisk(100, 1), HoleOf(15), OnDisk(50, 16)},
                  32,
                  {OnDisk(101, 15)}}),
    [](const auto& info) { return info.param.label; });

}  // namespace
