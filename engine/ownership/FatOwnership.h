#pragma once
// The ownership map of a FAT volume, made from the entries the scan listed. A
// live file or folder claims its chain through the FAT (a live file of a volume
// found after a format, whose chain the FAT no longer holds, its first cluster
// and a guessed layout, as a deleted one). A deleted file claims its first
// cluster, which its entry records, and, as a guess, the clusters its saved
// layout reads after it, which the disk no longer records: the clusters that
// follow it, passing over those a live chain holds (a live chain is never a
// deleted file's) and the first cluster of the folder that holds its entry
// (that folder's while the file was written). A deleted file whose size the volume cannot hold claims only
// its first cluster: its entry is damaged. A deleted folder claims its first
// cluster. No entry is taken for written after another: FAT dates tell when
// the data was made, not when the entry was written.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "EngineContext.h"
#include "fat/FatEntryTimes.h"
#include "fat/FatGeometry.h"
#include "ownership/VolumeOwnership.h"

namespace engine {

// The map's key of a listed FAT file (by its file index) and folder (by its first cluster).
uint64_t FatFileOwnerKey(uint32_t fileIndex);
uint64_t FatFolderOwnerKey(uint32_t firstCluster);

std::unique_ptr<VolumeOwnership> BuildFatOwnership(EngineContext& ctx);

// The clusters a guessed layout of `clusters` clusters from `firstCluster` reads
// for `asker` (a deleted file, or a live one whose chain the FAT no longer
// holds): those that follow its first, passing over clusters a live record of
// `owners` holds or that the FAT gives to a file no listed entry names, and, of
// a deleted file a Quick Scan listed, the first cluster of the folder that holds
// its entry.
std::vector<LayoutRun> GuessFatLayout(EngineContext& ctx, const FatLayout& layout, const ClusterOwners& owners,
                                      uint32_t asker, uint64_t firstCluster, uint64_t clusters);

// A chain's clusters as runs of clusters that follow each other on the volume.
std::vector<LayoutRun> RunsOfChain(std::span<const uint32_t> chain);

// The clusters a live file whose chain breaks before its size does (a loop, a
// free or bad entry) reads for `asker`: `chain`, its clusters up to the break,
// which are its own, then, as many as its size still needs, the clusters after
// the chain's last that neither the chain nor another live record of `owners`
// holds. The FAT's marks are not asked: what a chain lost at its break is
// mostly still marked in use, though no entry names it.
std::vector<LayoutRun> GuessBrokenChainLayout(const ClusterOwners& owners, uint32_t asker,
                                              std::span<const uint32_t> chain, uint64_t clusters,
                                              uint64_t maxCluster);

}  // namespace engine
