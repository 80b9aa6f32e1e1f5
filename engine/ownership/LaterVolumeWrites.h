#pragma once
// What a later FAT volume wrote over a volume found after a format. The later
// volume is known by its boot sector, still on the disk where the volume in work
// lost its own: its boot sector, FATs and FAT16 root region, and every cluster
// its FAT gives to a file, were written after every file of the volume in work,
// live or deleted, and hold none of their bytes. The volumes' cluster sizes may
// differ: a cluster of the volume in work is written over when any of its
// sectors is.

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

  bool Empty() const { return later_.empty(); }
  // How many of the `count` clusters of the volume in work from `first` (at
  // least 1 unless `count` is 0) answer alike; `written` gets the answer.
  uint64_t Stretch(EngineContext& ctx, uint64_t first, uint64_t count, bool& written) const;

 private:
  struct Later {
    FatLayout Layout;
    uint64_t FirstSector = 0;  // its boot sector
    uint64_t DataStart = 0;    // its cluster 2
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
};

}  // namespace engine
