#include "ntfs/CompressionUnits.h"

#include <algorithm>

namespace engine::ntfs {

CompressionUnitWalk::CompressionUnitWalk(std::span<const DataRun> runs, uint64_t unitClusters)
    : runs_(runs), unitClusters_(std::max<uint64_t>(unitClusters, 1)) {}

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

}  // namespace engine::ntfs
