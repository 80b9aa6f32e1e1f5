#pragma once
// The FAT32 FSInfo sector's hint of the cluster last given out (offset 492,
// between its signatures at 0, 484 and 508). A driver takes clusters onward from
// it, and a format sets it to the root's: every cluster from 3 up to it was
// given to a file or folder since the format, however free today's FAT shows it.
// A hint a driver left behind tells less, never more.

#include <cstdint>
#include <optional>

#include "EngineContext.h"
#include "fat/FatGeometry.h"

namespace engine {

// The hint of the FAT32 volume ctx.ActiveVolume, found by its boot sector; nothing
// when the volume is no such one, its FSInfo sector cannot be read or lacks its
// signatures, or the hint names no data cluster of `layout` (0xFFFFFFFF: unknown).
std::optional<uint32_t> LastClusterGivenOut(EngineContext& ctx, const FatLayout& layout);

}  // namespace engine
