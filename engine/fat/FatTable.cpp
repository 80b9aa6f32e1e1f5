#include "FatTable.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "LeBytes.h"
#include "SectorReader.h"

namespace engine {

// Reads FAT entries with the last FAT sector kept, since chains mostly run forward.
// A sector of the FAT that cannot be read is read from the other copy; it counts
// as unreadable (and damages what is saved through it) only when neither reads.
class FatChainWalker::SectorCache {
 public:
  SectorCache(EngineContext& ctx, const FatLayout& layout, uint64_t fatStart, uint64_t otherCopyStart)
      : ctx_(ctx), layout_(layout), fatStart_(fatStart), otherCopyStart_(otherCopyStart) {}

  // The raw entry of `cluster`; nothing when its FAT sector cannot be read from either copy.
  std::optional<uint32_t> Entry(uint32_t cluster) {
    const uint32_t entriesPerSector = layout_.Is32 ? kSectorSize / 4 : kSectorSize / 2;
    const uint64_t sectorInFat = cluster / entriesPerSector;
    if (sectorInFat != cachedSector_) {
      cachedSector_ = UINT64_MAX;
      const bool read = TryReadSectors(ctx_, fatStart_ + sectorInFat, 1, buffer_) ||
                        (otherCopyStart_ != 0 && TryReadSectors(ctx_, otherCopyStart_ + sectorInFat, 1, buffer_)) ||
                        ReadSectors(ctx_, fatStart_ + sectorInFat, 1, buffer_);
      if (!read) return std::nullopt;
      cachedSector_ = sectorInFat;
    }
    LeBytes bytes(buffer_);
    const uint32_t index = cluster % entriesPerSector;
    return layout_.Is32 ? bytes.U32(index * 4) : bytes.U16(index * 2);
  }

 private:
  EngineContext& ctx_;
  const FatLayout& layout_;
  uint64_t fatStart_;
  uint64_t otherCopyStart_;
  uint64_t cachedSector_ = UINT64_MAX;
  std::array<uint8_t, kSectorSize> buffer_{};
};

namespace {

using FatSectorCache = FatChainWalker::SectorCache;

// A cluster whose entry is anything but free belongs to a file (or is bad, or reserved).
bool EntryMarksInUse(const FatLayout& layout, uint32_t rawEntry) {
  return ClassifyFatEntry(layout.Is32, rawEntry, layout.MaxCluster).Kind != FatLinkKind::Free;
}

// The other copy of the FAT at `fatStart`, read where a sector of it cannot be.
uint64_t OtherFatCopy(const FatLayout& layout, uint64_t fatStart) {
  return fatStart == layout.Fat1Start ? layout.Fat2Start : layout.Fat1Start;
}

template <class KeepGoing>
std::vector<uint32_t> WalkChain(FatSectorCache& fat, const FatLayout& layout, uint64_t fatStart, uint32_t startCluster,
                                uint32_t maxClusters, KeepGoing keepGoing, ChainEnd* ended = nullptr) {
  std::vector<uint32_t> chain;
  ChainEnd end = ChainEnd::Broken;
  if (fatStart == 0 || maxClusters == 0 || !IsDataCluster(layout, startCluster)) {
    if (ended != nullptr) *ended = end;
    return chain;
  }
  // A loop must step back to a cluster no higher than the highest so far: most
  // chains only run forward, so the set of clusters met is made at the first
  // step back (a set node per cluster costs more than the walk itself).
  std::unordered_set<uint32_t> seen;
  bool steppedBack = false;
  uint32_t highest = startCluster;
  uint32_t cluster = startCluster;
  while (true) {
    chain.push_back(cluster);
    if (steppedBack) seen.insert(cluster);
    highest = std::max(highest, cluster);
    if (chain.size() >= maxClusters) {
      end = ChainEnd::Length;
      break;
    }
    if (!keepGoing()) {
      end = ChainEnd::Stopped;
      break;
    }
    const std::optional<uint32_t> raw = fat.Entry(cluster);
    if (!raw) break;
    const FatLink link = ClassifyFatEntry(layout.Is32, *raw, layout.MaxCluster);
    if (link.Kind == FatLinkKind::EndOfChain) end = ChainEnd::EndMark;
    if (link.Kind != FatLinkKind::Next) break;
    if (link.Next <= highest) {
      if (!steppedBack) {
        seen.insert(chain.begin(), chain.end());
        steppedBack = true;
      }
      if (seen.count(link.Next) != 0) break;
    }
    cluster = link.Next;
  }
  if (ended != nullptr) *ended = end;
  return chain;
}

}  // namespace

FatLink ClassifyFatEntry(bool is32, uint32_t rawEntry, uint32_t maxCluster) {
  const uint32_t value = is32 ? rawEntry & 0x0FFFFFFF : rawEntry & 0xFFFF;
  const uint32_t badMark = is32 ? 0x0FFFFFF7 : 0xFFF7;
  if (value == 0) return {FatLinkKind::Free, 0};
  if (value > badMark) return {FatLinkKind::EndOfChain, 0};
  if (value == badMark) return {FatLinkKind::BadCluster, 0};
  if (value < 2 || value > maxCluster) return {FatLinkKind::OutOfRange, 0};
  return {FatLinkKind::Next, value};
}

std::vector<uint32_t> FollowClusterChain(EngineContext& ctx, const FatLayout& layout, uint32_t startCluster,
                                         uint32_t maxClusters, int fatCopy, ChainEnd* ended) {
  const uint64_t fatStart = fatCopy == kFatCopy2 ? layout.Fat2Start : layout.Fat1Start;
  FatSectorCache fat(ctx, layout, fatStart, OtherFatCopy(layout, fatStart));
  return WalkChain(
      fat, layout, fatStart, startCluster, maxClusters,
      [&ctx] { return ctx.SaveControl.StopRequested.load() != 1 && ctx.SaveControl.SkipRequested.load() != 1; },
      ended);
}

std::vector<uint32_t> BuildClusterChain(EngineContext& ctx, const FatLayout& layout, uint32_t startCluster,
                                        uint32_t maxClusters, ChainEnd* ended, int fatCopy) {
  const uint64_t fatStart = fatCopy == kFatCopy2 ? layout.Fat2Start : layout.Fat1Start;
  FatSectorCache fat(ctx, layout, fatStart, OtherFatCopy(layout, fatStart));
  return WalkChain(fat, layout, fatStart, startCluster, maxClusters, [] { return true; }, ended);
}

FatChainWalker::FatChainWalker(EngineContext& ctx, const FatLayout& layout)
    : layout_(layout), fat_(std::make_unique<SectorCache>(ctx, layout_, layout_.Fat1Start, layout_.Fat2Start)) {}

FatChainWalker::~FatChainWalker() = default;

std::vector<uint32_t> FatChainWalker::Chain(uint32_t startCluster, uint32_t maxClusters, ChainEnd* ended) {
  return WalkChain(*fat_, layout_, layout_.Fat1Start, startCluster, maxClusters, [] { return true; }, ended);
}

bool ClusterInUse(EngineContext& ctx, const FatLayout& layout, uint32_t cluster) {
  if (layout.Fat1Start == 0 || !IsDataCluster(layout, cluster)) return false;
  FatSectorCache fat(ctx, layout, layout.Fat1Start, layout.Fat2Start);
  const std::optional<uint32_t> raw = fat.Entry(cluster);
  return raw && EntryMarksInUse(layout, *raw);
}

uint64_t ClustersInUseStretch(EngineContext& ctx, const FatLayout& layout, uint32_t first, uint64_t count,
                              bool& inUse) {
  inUse = false;
  if (count == 0) return 0;
  if (layout.Fat1Start == 0 || !IsDataCluster(layout, first)) {
    // No FAT, or clusters before the data: free up to the first data cluster.
    if (layout.Fat1Start == 0 || first > layout.MaxCluster) return count;
    return std::min<uint64_t>(count, 2 - uint64_t{first});
  }
  FatSectorCache fat(ctx, layout, layout.Fat1Start, layout.Fat2Start);
  const auto answer = [&](uint64_t cluster) {
    const std::optional<uint32_t> raw = fat.Entry(static_cast<uint32_t>(cluster));
    return raw && EntryMarksInUse(layout, *raw);
  };
  inUse = answer(first);
  const uint64_t last = uint64_t{first} + std::min<uint64_t>(count - 1, layout.MaxCluster - first);
  uint64_t cluster = uint64_t{first} + 1;
  while (cluster <= last && answer(cluster) == inUse) ++cluster;
  // Past the volume's last cluster every cluster answers free.
  if (cluster > last && !inUse) return count;
  return cluster - first;
}

std::vector<uint32_t> FreeClustersAfter(EngineContext& ctx, const FatLayout& layout, uint32_t cluster,
                                        uint32_t maxClusters) {
  std::vector<uint32_t> free;
  if (layout.Fat1Start == 0) return free;
  FatSectorCache fat(ctx, layout, layout.Fat1Start, layout.Fat2Start);
  for (uint64_t next = uint64_t{cluster} + 1; free.size() < maxClusters && next <= layout.MaxCluster; ++next) {
    const std::optional<uint32_t> raw = fat.Entry(static_cast<uint32_t>(next));
    if (!raw) break;
    if (EntryMarksInUse(layout, *raw)) break;
    free.push_back(static_cast<uint32_t>(next));
  }
  return free;
}

}  // namespace engine
