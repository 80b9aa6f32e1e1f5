#pragma once
// The directory clusters of a found FAT volume that no chain led to (a quick
// format zeroed the FATs; the raw scan found them by their entries), taken into
// the folder tree by what their entries state, and by nothing else:
//  - a long name whose entries run on from a folder's last cluster (or a
//    piece's) into another cluster joins the two, where the whole set agrees
//    with itself and with the short entry that ends it (fat/LongNameSets.h),
//    and only where exactly one cluster begins with the rest of that set and
//    exactly one folder or piece ends with its beginning. The records may rule
//    one out (a folder whose end mark was read is not open; one that holds a
//    live 8.3 name the cluster holds, as no folder holds two), never rule one
//    in: a set that begins or ends twice joins nothing, however the others lie.
//    An 8-bit checksum and an ordinal match by chance among many clusters, and
//    folders of one naming (a phone's) give their names one alias in turn; so
//    every cluster found counts, joined or not, and a chance match can join
//    only where both the cluster a name truly runs on into and the one it truly
//    runs on from are gone, and its set still agrees throughout;
//  - a cluster whose live subfolder entries name found folders whose ".." all
//    name one open folder is that folder's (a deleted entry may name a folder
//    moved since, whose ".." names its new parent), each entry only while the
//    cluster it names is still its subfolder: one today's FAT holds, one
//    today's file system gave out since the format (fat/FatAllocationHint.h),
//    one a folder entry of today's file system names, deleted or not, or whose "."
//    does not agree with the entry (fat/LiveDirectoryEntries.h), is a folder
//    made since, as the first folders made after a format take the lowest
//    clusters, where the old tree's first folders were;
//  - every other cluster begins a piece of its own, a folder below "Lost Dir"
//    with the clusters its long names join.
// Where a file's data lies, the order clusters were taken in, an empty entry,
// dates and sizes place nothing (a "." made after the entry naming its cluster
// only takes that entry's evidence away): an edit, a deletion or an empty file
// moves them. The folders a long name joined later clusters to are listed in
// ResultStore::FatFoldersJoinedBySeam.
// A directory cluster in another found volume's structures is that volume's;
// one today's FAT holds that no walk read is a live file's, and no folder's.

#include <cstdint>
#include <functional>
#include <span>

#include "EngineContext.h"
#include "extensive/DirectoryClusterOwners.h"
#include "fat/FatGeometry.h"

namespace engine {

// Reads the directory cluster `cluster` as the next one of the folder `folderKey`
// (deleted or not), the sectors before it (the directory's last ones, in order)
// lending long names.
using OrphanWalk =
    std::function<void(uint32_t cluster, uint32_t folderKey, bool deleted, std::span<const uint64_t> sectorsBefore)>;

void AttachOrphanedDirectoryClusters(EngineContext& ctx, const FatLayout& layout, DirectoryClusterOwners& owners,
                                     const OrphanWalk& walk);

}  // namespace engine
