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
//     cluster goes on the open folder that the order the volume's clusters were
//     taken in shows it was taken for, where every other open folder is ruled
//     out (extensive/FolderGrowthOrder.h), and only while every live folder
//     named or listed was read (one that was not may be the one that went on);
//     such folders are listed in ResultStore::FatFoldersGrownByOrder;
//  3. the clusters still left begin pieces of their own, which the clusters
//     completing their long names, or that the order places, go on; each chain
//     of pieces becomes a folder of its own below "Lost Dir". The names a piece
//     holds never place it: that one folder found holds none of them leaves
//     every folder whose clusters were not found.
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
