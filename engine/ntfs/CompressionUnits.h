#pragma once
// The compression units of a compressed data stream, read off its runlist. Each
// unit covers the same number of clusters of the file (16 as a rule) and is
// stored one of three ways, told apart only by its runs:
//   all of it a hole                  - zeros (a sparse stretch of the file);
//   clusters all the way, no hole     - stored as it is (its data would not shrink);
//   clusters, then a hole to its end  - LZNT1 chunks in the clusters (Lznt1.h).
// The last unit of a file may be shorter than the others.
//
// A unit may also have been written somewhere its runs no longer name:
// libntfs-3g writes a unit that is not yet full as it is, into clusters it
// allocates for it, and compresses it once it fills or the file is closed,
// freeing the clusters the compressed data does not use. Those keep the unit's
// bytes as written (FreedUnitClusters).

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

// The clusters the units of a compressed stream may have been written to
// uncompressed and freed since, as libntfs-3g allocates a unit: from where its
// clusters begin, as many as the file's data in it takes. For a unit stored
// compressed, those after its last extent that its compressed data left free;
// for a unit now a hole (it held only zeros), as many from the cluster after the
// stream's clusters before it (a stream that begins with holes tells none). The
// stream's own clusters are left out; sorted and joined. `dataClusters`: the
// clusters the stream's data takes from the runs' first VCN (a short last unit
// was written in those only); UINT64_MAX where not known.
std::vector<DataRun> FreedUnitClusters(std::span<const DataRun> runs, uint64_t unitClusters, uint64_t dataClusters);

}  // namespace engine::ntfs
