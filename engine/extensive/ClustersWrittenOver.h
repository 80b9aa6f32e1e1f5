#pragma once
// Where something written since covers clusters of a found FAT volume, so that
// what the volume held there is not known: its own FAT gives the cluster to a
// file or folder now (a later format's, or one that took a cluster freed
// since), or another found volume's structures or files lie there
// (ownership/LaterVolumeWrites.h). A folder's cluster may have lain there
// unread, with nothing left that names the folder: the order the clusters were
// taken in cannot rule it out of going on in a later cluster. The root's first
// cluster is the root's, whatever a format wrote there.

#include <cstdint>
#include <optional>

#include "EngineContext.h"
#include "fat/FatGeometry.h"

namespace engine {

// The first cluster of the volume in work before `below` that something written
// since covers; nothing when none does.
std::optional<uint32_t> FirstClusterWrittenOver(EngineContext& ctx, const FatLayout& layout, uint32_t below);

}  // namespace engine
