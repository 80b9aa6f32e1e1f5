#pragma once
// Where a found FAT volume keeps structures of its own: its boot sector, reserved
// sectors and FATs up to its data area (where its boot sector or its FATs were
// found), its root (FoundVolumeRoot), and the first cluster of every folder the
// analysis gave it. The one answer to "another found volume's structures lie
// here", for the tree walk (a directory cluster there is that volume's, not an
// orphan of the volume in work) and for the ownership of a volume formatted over
// (what a later volume wrote there holds none of its files).

#include <cstdint>

#include "EngineContext.h"

namespace engine {

// Whether the sectors [first, end) meet a structure of the found volume numbered
// `number` (1 for the first of ResultStore.FoundVolumes).
bool FoundVolumeStructureMeets(const EngineContext& ctx, uint16_t number, uint64_t first, uint64_t end);

// Whether `sector` lies in a structure of a found FAT volume other than the one in
// work, of other geometry (of the same, it is the same clusters).
bool OtherFoundVolumeStructureAt(const EngineContext& ctx, uint64_t sector);

// Whether `sector` lies in the data area of a found FAT volume of other geometry
// than the one in work (to its end, or on where its end is not known). A folder
// cluster there that only the raw scan found may be that volume's: its entries
// then name clusters in that volume's geometry, not in the one in work.
bool OtherGeometryDataAt(const EngineContext& ctx, uint64_t sector);

}  // namespace engine
