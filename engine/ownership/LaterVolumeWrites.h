#pragma once
// What other found FAT volumes wrote over a volume found after a format, the
// volume in work having no boot sector of its own left.
//  - A later volume is known by its boot sector, still on the disk: its
//    structures (extensive/FoundVolumeStructures.h: boot sector, FATs, root,
//    its folders' first clusters) and every cluster its FAT gives to a file were
//    written after every file of the volume in work, live or deleted, and hold
//    none of their bytes.
//  - A volume found without its boot sector may be older or newer: where its
//    structures lie, or its boot sector and FATs may have lain (before its data
//    area, as far as FATs for the clusters that fit on the disk reach), a file
//    of the volume in work may hold that volume's data: never whole.
// The volumes' cluster sizes may differ: a cluster of the volume in work is
// written over when any of its sectors is.

#include <cstdint>
#include <vector>

#include "EngineContext.h"
#include "fat/FatGeometry.h"

namespace engine {

class LaterVolumeWrites {
 public:
  LaterVolumeWrites() = default;
  // Nothing unless an Extensive Scan's volume in work has no boot sector of its own.
  static LaterVolumeWrites Of(EngineContext& ctx, const FatLayout& layout);

  bool Empty() const { return later_.empty() && unordered_.empty(); }
  // How many of the `count` clusters of the volume in work from `first` (at
  // least 1 unless `count` is 0) answer alike; `written` gets the answer: a later
  // volume wrote there.
  uint64_t Stretch(EngineContext& ctx, uint64_t first, uint64_t count, bool& written) const;
  // Whether one of the `count` clusters from `first` may hold data of a volume
  // whose order is not known.
  bool MayHoldOtherVolumeData(const EngineContext& ctx, uint64_t first, uint64_t count) const;

 private:
  struct Later {
    FatLayout Layout;
    uint16_t Number = 0;       // in ResultStore.FoundVolumes, from 1
    uint64_t DataStart = 0;    // its cluster 2
  };
  struct Unordered {
    uint16_t Number = 0;
    uint64_t SystemFirst = 0;  // where its boot sector and FATs may have begun
    uint64_t DataStart = 0;
  };
  // The last answer of a later volume's FAT: clusters [First, End) alike.
  struct Memo {
    uint64_t First = 0;
    uint64_t End = 0;
    bool InUse = false;
  };

  bool WrittenAt(EngineContext& ctx, uint64_t cluster, std::vector<Memo>& memos) const;
  bool ClustersInUse(EngineContext& ctx, const Later& later, uint64_t first, uint64_t last, Memo& memo) const;

  FatLayout layout_;
  std::vector<Later> later_;
  std::vector<Unordered> unordered_;
};

}  // namespace engine
