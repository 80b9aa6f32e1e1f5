#pragma once
// Cluster chains through the file allocation table. A chain ends at an end mark
// (FAT32 from 0x0FFFFFF8, FAT16 from 0xFFF8), at the bad-cluster mark, at a free
// entry, at a cluster beyond the volume, on a cluster already in the chain, or
// where the FAT cannot be read. FAT32 entries are 28 bits: the top nibble is
// reserved and masked off.

#include <cstdint>
#include <memory>
#include <vector>

#include "EngineContext.h"
#include "FatGeometry.h"

namespace engine {

enum class FatLinkKind { Next, Free, EndOfChain, BadCluster, OutOfRange };

struct FatLink {
  FatLinkKind Kind = FatLinkKind::Free;
  uint32_t Next = 0;  // the next cluster when Kind is Next
};

// What a raw FAT entry value means on a volume whose highest cluster is maxCluster.
FatLink ClassifyFatEntry(bool is32, uint32_t rawEntry, uint32_t maxCluster);

// Why a walk along a chain ended.
enum class ChainEnd {
  Length,   // it reached the clusters asked for
  Stopped,  // Stop or Skip
  EndMark,  // at an end mark: the chain is whole
  Broken,   // at a free, bad or out-of-range entry, a loop back into itself, or an unreadable FAT sector
};

// The FAT copies.
inline constexpr int kFatCopy1 = 1;
inline constexpr int kFatCopy2 = 2;

// The chain from `startCluster` through FAT copy `fatCopy`, at most `maxClusters`
// long (a longer chain is cut: callers want its first clusters). Leaves early when
// the save worker's Stop or Skip is set. Empty when the start is no data cluster
// or the copy's position is unknown.
std::vector<uint32_t> FollowClusterChain(EngineContext& ctx, const FatLayout& layout, uint32_t startCluster,
                                         uint32_t maxClusters, int fatCopy, ChainEnd* ended = nullptr);

// The chain of a directory through FAT copy 1 (or 2), at most `maxClusters` long.
// Polls no flag: directories are short.
std::vector<uint32_t> BuildClusterChain(EngineContext& ctx, const FatLayout& layout, uint32_t startCluster,
                                        uint32_t maxClusters, ChainEnd* ended = nullptr, int fatCopy = kFatCopy1);

// BuildClusterChain through copy 1 for one chain after another, the FAT sector
// last read kept between them: the chains of the files of a folder mostly lie
// in one sector, which a walk per file would read again for each.
class FatChainWalker {
 public:
  FatChainWalker(EngineContext& ctx, const FatLayout& layout);
  ~FatChainWalker();
  FatChainWalker(const FatChainWalker&) = delete;
  FatChainWalker& operator=(const FatChainWalker&) = delete;

  std::vector<uint32_t> Chain(uint32_t startCluster, uint32_t maxClusters, ChainEnd* ended = nullptr);

  // The FAT sector kept (every walk along a chain reads through one).
  class SectorCache;

 private:
  FatLayout layout_;
  std::unique_ptr<SectorCache> fat_;
};

// Whether FAT copy 1 (copy 2 where a sector of copy 1 cannot be read) gives the
// cluster to a file now: any entry but a free one. False when neither copy can
// be read there. The one answer to "is this cluster another file's now" for the
// clusters of a deleted file or folder (FreeClustersAfter asks it too).
bool ClusterInUse(EngineContext& ctx, const FatLayout& layout, uint32_t cluster);

// How many of the `count` clusters from `first` (at least 1 unless `count` is 0)
// ClusterInUse answers alike for; `inUse` gets the answer. Clusters beyond the
// volume answer free.
uint64_t ClustersInUseStretch(EngineContext& ctx, const FatLayout& layout, uint32_t first, uint64_t count,
                              bool& inUse);

// The clusters after `cluster`, in order, that FAT copy 1 marks free, at most
// `maxClusters`, up to the first in use (another file's now) or the end of the
// volume: where a deleted folder's later clusters lay. (A deleted file's are
// the ownership map's to guess: ownership/FatOwnership.h.)
std::vector<uint32_t> FreeClustersAfter(EngineContext& ctx, const FatLayout& layout, uint32_t cluster,
                                        uint32_t maxClusters);

}  // namespace engine
