#pragma once
// The directory clusters of a found FAT volume that no chain led to (a quick
// format zeroed the FATs; the raw scan found them by their entries), taken into
// the folder tree in three rounds, evidence first:
//  1. a cluster one of whose entries names a found subfolder goes to the folder
//     that subfolder's ".." names; a cluster that completes the long name an
//     open folder's last cluster ends with (fat/DirectorySeam.h) goes on that
//     folder, when it is the only such cluster and that the only such folder.
//     Each cluster taken may end with a long name of its own, which the next
//     takes on;
//  2. the clusters left, in cluster order, where the seam tells nothing: a
//     cluster goes on the one open folder that was filled before it
//     (DirectoryClusterOwners::OwnerOf); where more than one was, the place
//     tells none;
//  3. the clusters still left begin pieces of their own, which the clusters
//     completing their long names go on; a piece holding a live 8.3 name that
//     one folder alone of those that may go on holds none of is that folder's
//     (extensive/LostPieceFolders.h); the others become folders of their own
//     below "Lost Dir".
// A directory cluster in another found volume's structures is that volume's.

#include <cstdint>
#include <functional>

#include "EngineContext.h"
#include "extensive/DirectoryClusterOwners.h"
#include "fat/FatGeometry.h"

namespace engine {

// Reads the directory cluster `cluster` as the next one of the folder `folderKey`
// (deleted or not), the sector before it lending long names.
using OrphanWalk = std::function<void(uint32_t cluster, uint32_t folderKey, bool deleted, uint64_t sectorBefore)>;

void AttachOrphanedDirectoryClusters(EngineContext& ctx, const FatLayout& layout, DirectoryClusterOwners& owners,
                                     const OrphanWalk& walk);

}  // namespace engine
