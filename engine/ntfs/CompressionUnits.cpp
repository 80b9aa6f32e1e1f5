/*
 * Cuts a stream's data runs into compression units and works out which clusters its units may have
 * given up when they were compressed. The walk hands out one unit per call, in stream order, and
 * tells from its holes how it is stored. FreedUnitClusters uses it to place the missing clusters
 * right after the stored ones, then joins these stretches and takes out the clusters the stream
 * itself still holds.
 */
#include "ntfs/CompressionUnits.h"

#include <algorithm>
#include <optional>

namespace engine::ntfs {

// A unit length of 0 is raised to 1; with 0 the walk would end at once without giving a unit.
CompressionUnitWalk::CompressionUnitWalk(std::span<const DataRun> runs, uint64_t unitClusters)
    : runs_(runs), unitClusters_(std::max<uint64_t>(unitClusters, 1)) {}

// The position in the runs is kept between calls, so a run may span units and a unit several runs.
// With units of 16 and runs of 10 clusters at 100, a hole of 6 and 20 at 200, the calls give a
// compressed unit, a stored one at 200 and a last short one of 4 clusters at 216.
bool CompressionUnitWalk::Next(CompressionUnit& unit) {
  unit.Extents.clear();
  unit.Clusters = 0;
  bool hole = false;
  while (unit.Clusters < unitClusters_ && run_ < runs_.size()) {
    const DataRun& run = runs_[run_];
    if (run.Length <= usedOfRun_) {  // no clusters left (or none at all)
      ++run_;
      usedOfRun_ = 0;
      continue;
    }
    const uint64_t take = std::min(run.Length - usedOfRun_, unitClusters_ - unit.Clusters);
    if (run.Sparse) {
      hole = true;
    } else {
      const uint64_t first = run.FirstCluster + usedOfRun_;
      DataRun* last = unit.Extents.empty() ? nullptr : &unit.Extents.back();
      // Runs that follow each other on the volume become one extent, so the number of extents may
      // be lower than that of the runs.
      if (last != nullptr && last->FirstCluster + last->Length == first) {
        last->Length += take;
      } else {
        unit.Extents.push_back(DataRun{first, take, false});
      }
    }
    unit.Clusters += take;
    usedOfRun_ += take;
    if (usedOfRun_ == run.Length) {
      ++run_;
      usedOfRun_ = 0;
    }
  }
  if (unit.Clusters == 0) return false;
  if (unit.Extents.empty()) {
    unit.Storage = UnitStorage::Sparse;
  } else {
    unit.Storage = hole ? UnitStorage::Compressed : UnitStorage::Stored;
  }
  return true;
}

namespace {

// `stretches` sorted by first cluster and joined where they touch or overlap.
void SortAndJoin(std::vector<DataRun>& stretches) {
  std::sort(stretches.begin(), stretches.end(),
            [](const DataRun& a, const DataRun& b) { return a.FirstCluster < b.FirstCluster; });
  std::size_t kept = 0;
  for (const DataRun& stretch : stretches) {
    DataRun* last = kept == 0 ? nullptr : &stretches[kept - 1];
    // Touching stretches join too: 5 clusters at 10 and 3 at 15 become 8 at 10. The larger length
    // is kept because a stretch may lie wholly inside the one before.
    if (last != nullptr && stretch.FirstCluster <= last->FirstCluster + last->Length) {
      last->Length = std::max(last->Length, stretch.FirstCluster + stretch.Length - last->FirstCluster);
    } else {
      // Writing in place is possible because the kept count does not pass the stretch being read.
      stretches[kept++] = stretch;
    }
  }
  stretches.resize(kept);
}

// `stretches` without the clusters of `own` (both sorted and joined).
std::vector<DataRun> Without(const std::vector<DataRun>& stretches, const std::vector<DataRun>& own) {
  std::vector<DataRun> left;
  std::size_t o = 0;
  for (const DataRun& stretch : stretches) {
    uint64_t from = stretch.FirstCluster;
    const uint64_t end = stretch.FirstCluster + stretch.Length;
    while (o < own.size() && own[o].FirstCluster + own[o].Length <= from) ++o;
    // A second index is used because one own stretch can cut into several of the others. Taking
    // 105 to 109 out of 100 to 119 leaves 100 to 104 and 110 to 119.
    for (std::size_t i = o; i < own.size() && own[i].FirstCluster < end && from < end; ++i) {
      if (own[i].FirstCluster > from) left.push_back({from, own[i].FirstCluster - from, false});
      from = std::max(from, own[i].FirstCluster + own[i].Length);
    }
    if (from < end) left.push_back({from, end - from, false});
  }
  return left;
}

}  // namespace

std::vector<DataRun> FreedUnitClusters(std::span<const DataRun> runs, uint64_t unitClusters, uint64_t dataClusters) {
  std::vector<DataRun> freed;
  std::vector<DataRun> own;
  // The stretch of `clusters` from `first`, where it stays within 64 bits.
  const auto add = [&freed](uint64_t first, uint64_t clusters) {
    // Stretches that would wrap are dropped here, so the sums made when sorting and joining stay
    // in range.
    if (clusters != 0 && first <= UINT64_MAX - clusters) freed.push_back({first, clusters, false});
  };
  CompressionUnitWalk walk(runs, unitClusters);
  CompressionUnit unit;
  uint64_t vcn = 0;
  std::optional<uint64_t> after;  // the cluster after the stream's clusters so far
  while (walk.Next(unit)) {
    // The clusters of the file's data the unit held, as written uncompressed.
    const uint64_t held = std::min(unit.Clusters, dataClusters - std::min(dataClusters, vcn));
    // The count above needs the unit's start, so this moves on only after it. With 20 data
    // clusters and units of 16 the units held 16, then 4, then 0.
    vcn += unit.Clusters;
    uint64_t stored = 0;
    for (const DataRun& extent : unit.Extents) {
      stored += extent.Length;
      if (extent.FirstCluster <= UINT64_MAX - extent.Length) own.push_back(extent);
    }
    if (unit.Storage == UnitStorage::Sparse) {
      // A sparse unit has no cluster of its own to start from, so it is placed after the last one
      // stored; before the first stored unit there is no such place and nothing is added.
      if (after) add(*after, held);
      continue;
    }
    const DataRun& last = unit.Extents.back();
    after = last.FirstCluster <= UINT64_MAX - last.Length ? std::optional(last.FirstCluster + last.Length)
                                                          : std::nullopt;
    // A full unit of 16 stored in 4 clusters at 100 gives the 12 clusters from 104. The comparison
    // also keeps the subtraction from going below zero in a last unit only partly filled with
    // data.
    if (unit.Storage == UnitStorage::Compressed && held > stored && after) add(*after, held - stored);
  }
  SortAndJoin(freed);
  SortAndJoin(own);
  // A later unit may have been written into the space an earlier one gave up, and those clusters
  // are the stream's own data, not freed ones.
  return Without(freed, own);
}

}  // namespace engine::ntfs
