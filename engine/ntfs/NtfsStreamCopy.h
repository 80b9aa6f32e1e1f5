#pragma once
// Copies a non-resident NTFS data stream into a saved file: along its runs, or,
// for a compressed stream, unit by unit, decoding the compressed units.

#include "EngineContext.h"
#include "copyout/FileDataCopier.h"
#include "copyout/SaveSession.h"
#include "ntfs/NtfsVolume.h"
#include "ownership/VolumeOwnership.h"

namespace engine {

// The last sector of the volume in work: data beyond it is no file's.
uint64_t NtfsVolumeLastSector(const EngineContext& ctx);
// The clusters of the volume in work, from cluster 0 to its last sector.
uint64_t NtfsVolumeClusters(const EngineContext& ctx);
// The same counted in the clusters of `geometry`.
uint64_t NtfsVolumeClusters(const EngineContext& ctx, const ntfs::NtfsGeometry& geometry);

struct StreamCopyResult {
  CopyResult Result = CopyResult::Complete;
  // A compressed unit did not decode: its bytes from the damaged chunk on are zeros.
  bool UndecodableUnits = false;
  // Clusters of the stream another file holds now were written as zeros.
  bool ClustersTaken = false;
  // Clusters another file may have written too, and which wrote them last cannot be told.
  bool ClustersShared = false;
};

// Appends the stream's bytes to `copier`, sparse runs, holes and bytes past the
// initialised size as zeros. CutAtVolumeEnd when the runs end before the size,
// or clusters lie past the volume: what follows is written no more. A hole may
// reach past the volume only when the stream's runs match its allocated size (a
// virtual disk larger than the stick that holds it); otherwise a hole longer
// than the volume is taken as a damaged runlist.
// A copy that asks who owns its clusters is given the file's view of them
// (`owners`; null for a live file of a scanned volume, whose clusters are its
// own): its clusters another file holds now are zeros, never that file's
// bytes, also inside a compressed unit before it is decoded.
StreamCopyResult CopyStreamData(EngineContext& ctx, const ntfs::DataStream& stream, FileDataCopier& copier,
                                FileOwnership* owners = nullptr);

}  // namespace engine
