#pragma once
// FAT32 volumes found by their FATs, where no boot sector is left to give their
// geometry: a volume formatted again with larger clusters gets smaller FATs, so
// its old second FAT survives beyond the new ones, and the old root directory
// right after it. Two FAT starts F1 < F2 with the old root at F2 + (F2 - F1) give
// where the data area begins; the cluster size is the one every file the root
// lists agrees with (its size against the length of its chain in the surviving
// FAT) and every folder it lists confirms (its "." entry where that size puts
// it). Where the root's entries leave more than one size, no volume is made: a
// volume read with a guessed cluster size would give every file other bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "EngineContext.h"

namespace engine {

// The cluster size, in sectors, that the root's `entries` (one or more sectors of
// the root read at `dataStart`, which cluster 2 begins) agree with, reading chains
// in the FAT at `fatStart`; nothing when none or more than one does.
std::optional<uint32_t> ClusterSizeFromRoot(EngineContext& ctx, std::span<const uint8_t> entries, uint64_t fatStart,
                                            uint64_t dataStart, uint64_t fatSectors);

// The volumes the FAT starts the raw scan met (ascending) lay out, up to
// `lastSector`: FAT32, root cluster 2, their FATs where the starts are (the one
// nearer the data area alone when the other no longer matches it, a later
// format's FAT having been written over it), their end where the FAT's entries
// run out or at `lastSector`.
std::vector<FoundVolume> VolumesFromFatStarts(EngineContext& ctx, std::span<const uint32_t> fatStarts,
                                              uint64_t lastSector);

}  // namespace engine
