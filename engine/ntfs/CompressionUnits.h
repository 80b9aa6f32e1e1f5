#pragma once
// The compression units of a compressed data stream, read off its runlist. Each
// unit covers the same number of clusters of the file (16 as a rule) and is
// stored one of three ways, told apart only by its runs:
//   all of it a hole                  - zeros (a sparse stretch of the file);
//   clusters all the way, no hole     - stored as it is (its data would not shrink);
//   clusters, then a hole to its end  - LZNT1 chunks in the clusters (Lznt1.h).
// The last unit of a file may be shorter than the others.

#include <cstdint>
#include <span>
#include <vector>

#include "ntfs/DataRuns.h"

namespace engine::ntfs {

enum class UnitStorage { Sparse, Stored, Compressed };

struct CompressionUnit {
  UnitStorage Storage = UnitStorage::Sparse;
  uint64_t Clusters = 0;         // clusters of the file it covers
  std::vector<DataRun> Extents;  // its clusters on the disk in order, holes left out
};

// Walks the units of a stream's runs from VCN 0, `unitClusters` clusters each.
class CompressionUnitWalk {
 public:
  CompressionUnitWalk(std::span<const DataRun> runs, uint64_t unitClusters);
  // The next unit; false once the runs are used up.
  bool Next(CompressionUnit& unit);

 private:
  std::span<const DataRun> runs_;
  uint64_t unitClusters_;
  std::size_t run_ = 0;     // the run in hand
  uint64_t usedOfRun_ = 0;  // its clusters already given to earlier units
};

}  // namespace engine::ntfs
