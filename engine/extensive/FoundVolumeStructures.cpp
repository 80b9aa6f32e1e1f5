#include "extensive/FoundVolumeStructures.h"

#include <algorithm>
#include <deque>

#include "fat/FatBootSector.h"
#include "fat/FatRootRegion.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

bool IsFatVolume(const FoundVolume& volume) {
  return volume.FileSystemCode == kFileSystemFat32 || volume.FileSystemCode == kFileSystemFat16;
}

bool Meets(uint64_t first, uint64_t end, uint64_t regionFirst, uint64_t regionEnd) {
  return first < regionEnd && regionFirst < end;
}

// Its boot sector (the reserved sectors before its first FAT) to its data area.
bool MeetsSystemArea(const FoundVolume& volume, uint64_t first, uint64_t end) {
  if (volume.Fat1Start == 0) return false;
  const uint64_t start = volume.Fat1Start >= volume.ReservedSectors ? volume.Fat1Start - volume.ReservedSectors : 0;
  return Meets(first, end, start, uint64_t{volume.ClusterBase} + 2ULL * volume.SectorsPerCluster);
}

bool MeetsRoot(const FoundVolume& volume, uint64_t first, uint64_t end) {
  const std::optional<RootSectors> root = FoundVolumeRoot(volume);
  return root && root->First != 0 && Meets(first, end, root->First, root->First + root->Count);
}

// The first cluster of a folder the analysis gave the volume numbered `number`.
bool MeetsFolderStart(const EngineContext& ctx, uint16_t number, uint64_t first, uint64_t end) {
  const std::deque<DirClusterCandidate>& candidates = ctx.Results.DirClusterCandidates;
  const uint32_t perCluster = ctx.Results.FoundVolumes[number - 1].SectorsPerCluster;
  // The raw scan appends the candidates in sector order; a folder's first cluster
  // that meets [first, end) begins less than one of its clusters before `first`.
  const uint64_t from = first >= perCluster ? first - perCluster + 1 : 0;
  auto at = std::lower_bound(candidates.begin(), candidates.end(), from,
                             [](const DirClusterCandidate& c, uint64_t value) { return c.Sector < value; });
  for (; at != candidates.end() && at->Sector < end; ++at) {
    if (at->VolumeNumber == number) return true;
  }
  return false;
}

// Whether `test` holds for a found volume other than the one in work, of other
// geometry (of the same, it reads the same clusters).
template <typename Test>
bool AnyVolumeOfOtherGeometry(const EngineContext& ctx, const Test& test) {
  const std::deque<FoundVolume>& volumes = ctx.Results.FoundVolumes;
  const VolumeParameters& active = ctx.ActiveVolume;
  for (size_t i = 0; i < volumes.size(); ++i) {
    const auto number = static_cast<uint16_t>(i + 1);
    if (number == ctx.ActiveVolumeNumber) continue;
    if (volumes[i].ClusterBase == active.ClusterBase && volumes[i].SectorsPerCluster == active.SectorsPerCluster) {
      continue;
    }
    if (test(number, volumes[i])) return true;
  }
  return false;
}

}  // namespace

bool FoundVolumeStructureMeets(const EngineContext& ctx, uint16_t number, uint64_t first, uint64_t end) {
  const std::deque<FoundVolume>& volumes = ctx.Results.FoundVolumes;
  if (number == 0 || number > volumes.size() || !IsFatVolume(volumes[number - 1])) return false;
  const FoundVolume& volume = volumes[number - 1];
  return MeetsSystemArea(volume, first, end) || MeetsRoot(volume, first, end) ||
         MeetsFolderStart(ctx, number, first, end);
}

bool OtherFoundVolumeStructureAt(const EngineContext& ctx, uint64_t sector) {
  return AnyVolumeOfOtherGeometry(ctx, [&](uint16_t number, const FoundVolume&) {
    return FoundVolumeStructureMeets(ctx, number, sector, sector + 1);
  });
}

bool OtherGeometryDataAt(const EngineContext& ctx, uint64_t sector) {
  return AnyVolumeOfOtherGeometry(ctx, [&](uint16_t, const FoundVolume& volume) {
    const uint64_t dataStart = uint64_t{volume.ClusterBase} + 2ULL * volume.SectorsPerCluster;
    return IsFatVolume(volume) && sector >= dataStart && (volume.EndSector == 0 || sector <= volume.EndSector);
  });
}

}  // namespace engine
