#include "ntfs/NtfsStreamCopy.h"

#include <algorithm>
#include <vector>

#include "SectorReader.h"
#include "ntfs/CompressionUnits.h"
#include "ntfs/Lznt1.h"

namespace engine {

uint64_t NtfsVolumeLastSector(const EngineContext& ctx) {
  if (ctx.ActiveVolume.EndSector != 0) return ctx.ActiveVolume.EndSector;
  if (ctx.SourceSelection.EndSector != 0) return ctx.SourceSelection.EndSector;
  return UINT64_MAX;
}

uint64_t NtfsVolumeClusters(const EngineContext& ctx) {
  return NtfsVolumeClusters(ctx, ntfs::GeometryOf(ctx.ActiveVolume));
}

uint64_t NtfsVolumeClusters(const EngineContext& ctx, const ntfs::NtfsGeometry& geometry) {
  if (geometry.SectorsPerCluster == 0) return 0;
  const uint64_t lastSector = NtfsVolumeLastSector(ctx);
  const uint64_t volumeSectors =
      lastSector == UINT64_MAX ? UINT64_MAX : lastSector + 1 - std::min(lastSector + 1, geometry.VolumeStart);
  return volumeSectors / geometry.SectorsPerCluster;
}

namespace {

// The geometry the stream's runs count in: the volume's, or the cluster size of
// the MFT its record came from.
ntfs::NtfsGeometry StreamGeometry(const EngineContext& ctx, const ntfs::DataStream& stream) {
  ntfs::NtfsGeometry geometry = ntfs::GeometryOf(ctx.ActiveVolume);
  if (stream.ForeignSectorsPerCluster != 0) geometry.SectorsPerCluster = stream.ForeignSectorsPerCluster;
  return geometry;
}

// One stream's copy: the volume's bounds, the runs that may be followed, and the
// buffers of a compressed unit.
class NtfsStreamWriter {
 public:
  NtfsStreamWriter(EngineContext& ctx, const ntfs::DataStream& stream, FileDataCopier& copier,
                   FileOwnership* owners)
      : ctx_(ctx),
        stream_(stream),
        copier_(copier),
        geometry_(StreamGeometry(ctx, stream)),
        volumeClusters_(NtfsVolumeClusters(ctx, geometry_)),
        owners_(owners) {}

  StreamCopyResult Copy() {
    StreamCopyResult result;
    if (geometry_.ClusterBytes() != 0) {
      const std::span<const ntfs::DataRun> runs = UsableRuns();
      result.Result = stream_.CompressionUnitClusters != 0 ? CopyUnits(runs, result.UndecodableUnits) : CopyRuns(runs);
      result.ClustersTaken = owners_ != nullptr && owners_->Met() == ClusterVerdict::Taken;
      result.ClustersShared = owners_ != nullptr && owners_->Met() == ClusterVerdict::Shared;
      if (result.Result != CopyResult::Complete) return result;
    }
    result.Result = copier_.Finish();
    if (result.Result == CopyResult::Complete && copier_.Appended() != stream_.RealSize) {
      result.Result = CopyResult::CutAtVolumeEnd;
    }
    return result;
  }

 private:
  // The runs up to the first that is damaged: clusters past the volume, or a hole
  // longer than the volume in a stream whose runs do not match its allocated size.
  std::span<const ntfs::DataRun> UsableRuns() const {
    const std::vector<ntfs::DataRun>& runs = stream_.Runs;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const ntfs::DataRun& run = runs[i];
      const bool usable = run.Sparse
                              ? stream_.RunsMatchAllocation || run.Length <= volumeClusters_
                              : run.FirstCluster < volumeClusters_ && run.Length <= volumeClusters_ - run.FirstCluster;
      if (!usable) return std::span(runs).first(i);
    }
    return runs;
  }

  uint64_t BytesLeft() const { return stream_.RealSize - std::min(stream_.RealSize, copier_.Appended()); }

  // The first `bytes` bytes of a run's clusters: zeros for a hole, past the
  // initialised size, and for the clusters another file holds now.
  CopyResult AppendRun(const ntfs::DataRun& run, uint64_t bytes) {
    const uint64_t initialized = stream_.InitializedSize - std::min(stream_.InitializedSize, copier_.Appended());
    const uint64_t read = run.Sparse ? 0 : std::min(bytes, initialized);
    CopyResult step = CopyResult::Complete;
    for (uint64_t done = 0; done < read && step == CopyResult::Complete;) {
      const uint64_t cluster = run.FirstCluster + done / geometry_.ClusterBytes();
      bool taken = false;
      const uint64_t clusters = StretchFrom(cluster, run.FirstCluster + run.Length - cluster, taken);
      const uint64_t stretch = std::min(clusters * geometry_.ClusterBytes(), read - done);
      if (!taken) NoteRead(cluster, (stretch + geometry_.ClusterBytes() - 1) / geometry_.ClusterBytes());
      step = taken ? copier_.AppendZeros(stretch) : copier_.CopySectors(FirstSector(cluster), stretch);
      done += stretch;
    }
    if (step == CopyResult::Complete) step = copier_.AppendZeros(bytes - read);
    return step;
  }

  // How many of `count` clusters from `cluster` are alike: all to be read, or
  // all (`taken`) held by another file now. A live file's clusters are all its own.
  uint64_t StretchFrom(uint64_t cluster, uint64_t count, bool& taken) {
    taken = false;
    if (owners_ == nullptr) return count;
    ClusterVerdict verdict = ClusterVerdict::Own;
    const uint64_t clusters = owners_->Stretch(cluster, count, ClaimBasis::Recorded, verdict);
    taken = verdict == ClusterVerdict::Taken;
    return clusters;
  }

  // Clusters about to be read as the file's, whose allocation a deleted file's
  // save reads again once the copy is done (FileOwnership::ReadClustersTakenSince).
  void NoteRead(uint64_t cluster, uint64_t clusters) {
    if (owners_ != nullptr) owners_->NoteRead(cluster, clusters);
  }

  uint64_t FirstSector(uint64_t cluster) const { return geometry_.VolumeStart + cluster * geometry_.SectorsPerCluster; }

  // The bytes of `clusters` clusters, no more than what is left of the file.
  uint64_t BytesOf(uint64_t clusters) const {
    const uint64_t left = BytesLeft();
    return clusters > left / geometry_.ClusterBytes() ? left : clusters * geometry_.ClusterBytes();
  }

  CopyResult CopyRuns(std::span<const ntfs::DataRun> runs) {
    for (const ntfs::DataRun& run : runs) {
      if (BytesLeft() == 0) break;
      if (const CopyResult step = AppendRun(run, BytesOf(run.Length)); step != CopyResult::Complete) return step;
    }
    return CopyResult::Complete;
  }

  CopyResult CopyUnits(std::span<const ntfs::DataRun> runs, bool& undecodable) {
    ntfs::CompressionUnitWalk walk(runs, stream_.CompressionUnitClusters);
    ntfs::CompressionUnit unit;
    while (BytesLeft() != 0 && walk.Next(unit)) {
      CopyResult step = CopyResult::Complete;
      switch (unit.Storage) {
        case ntfs::UnitStorage::Sparse:
          step = copier_.AppendZeros(BytesOf(unit.Clusters));
          break;
        case ntfs::UnitStorage::Stored:
          step = AppendStoredUnit(unit);
          break;
        case ntfs::UnitStorage::Compressed:
          step = AppendCompressedUnit(unit, undecodable);
          break;
      }
      if (step != CopyResult::Complete) return step;
    }
    return CopyResult::Complete;
  }

  // A unit stored as it is. Its writer found that compressing it would not leave
  // a cluster of those its data takes free; a deleted file's unit whose bytes
  // would now is not as its writer left it. ntfs-3g writes a later file's unit of zeros uncompressed
  // and then frees it, a hole in that file's runs that tells not where: the
  // clusters it wrote over may hold its zeros, and no record claims them.
  CopyResult AppendStoredUnit(const ntfs::CompressionUnit& unit) {
    if (owners_ == nullptr || !owners_->AskerDeleted()) {
      CopyResult step = CopyResult::Complete;
      for (const ntfs::DataRun& extent : unit.Extents) {
        if (BytesLeft() == 0 || step != CopyResult::Complete) break;
        step = AppendRun(extent, BytesOf(extent.Length));
      }
      return step;
    }
    const uint64_t bytes = BytesOf(unit.Clusters);
    // Only the clusters the file's data is in: those after it are no part of the file.
    ntfs::CompressionUnit held = unit;
    held.Clusters = (bytes + geometry_.ClusterBytes() - 1) / geometry_.ClusterBytes();
    uint64_t left = held.Clusters;
    for (ntfs::DataRun& extent : held.Extents) {
      extent.Length = std::min(extent.Length, left);
      left -= extent.Length;
    }
    std::erase_if(held.Extents, [](const ntfs::DataRun& extent) { return extent.Length == 0; });
    const std::span<const uint8_t> stored = ReadUnitClusters(held);
    const uint64_t initialized = stream_.InitializedSize - std::min(stream_.InitializedSize, copier_.Appended());
    const auto kept = static_cast<std::size_t>(std::min(bytes, initialized));
    const std::span<const uint8_t> data = stored.first(kept);
    const uint64_t clusterBytes = geometry_.ClusterBytes();
    // A short last unit is measured by the clusters its data takes, as its writer
    // does; and only two clusters saved tell: libntfs-3g stored as it is a unit
    // the bound puts a byte under 15 of its 16 clusters (its end mark, its chunks).
    const uint64_t dataClusters = (kept + clusterBytes - 1) / clusterBytes;
    if ((ntfs::Lznt1RunsBound(data) + clusterBytes - 1) / clusterBytes + 1 < dataClusters) {
      owners_->Meet(ClusterVerdict::Shared);
    }
    CopyResult step = copier_.AppendBytes(data);
    if (step == CopyResult::Complete) step = copier_.AppendZeros(bytes - kept);
    return step;
  }

  // The unit's clusters read in order into `stored_`, those another file holds now as zeros.
  std::span<const uint8_t> ReadUnitClusters(const ntfs::CompressionUnit& unit) {
    const uint64_t clusterBytes = geometry_.ClusterBytes();
    // Bounded by kMaxCompressionUnitBytes: the stream's unit was checked when it was read.
    stored_.resize(static_cast<std::size_t>(unit.Clusters * clusterBytes));
    std::size_t filled = 0;
    for (const ntfs::DataRun& extent : unit.Extents) {
      const auto bytes = static_cast<std::size_t>(extent.Length * clusterBytes);
      const std::vector<ntfs::DataRun> taken = NoteExtentRead(extent);
      // The reader fills every sector it could not read with zeros and counts it.
      const std::span<uint8_t> extentBytes = std::span<uint8_t>(stored_).subspan(filled, bytes);
      ReadSectors(ctx_, FirstSector(extent.FirstCluster), static_cast<uint32_t>(bytes / kSectorSize), extentBytes);
      for (const ntfs::DataRun& stretch : taken) {
        const auto from = static_cast<std::ptrdiff_t>((stretch.FirstCluster - extent.FirstCluster) * clusterBytes);
        std::fill_n(extentBytes.begin() + from, static_cast<std::ptrdiff_t>(stretch.Length * clusterBytes), uint8_t{0});
      }
      filled += bytes;
    }
    return std::span<const uint8_t>(stored_).first(filled);
  }

  CopyResult AppendCompressedUnit(const ntfs::CompressionUnit& unit, bool& undecodable) {
    const uint64_t clusterBytes = geometry_.ClusterBytes();
    const std::span<const uint8_t> stored = ReadUnitClusters(unit);
    decoded_.resize(static_cast<std::size_t>(unit.Clusters * clusterBytes));
    const ntfs::Lznt1Result decoded = ntfs::DecompressLznt1Unit(stored, decoded_);
    if (decoded.Damaged || decoded.Unsigned) undecodable = true;
    const uint64_t bytes = BytesOf(unit.Clusters);
    const uint64_t initialized = stream_.InitializedSize - std::min(stream_.InitializedSize, copier_.Appended());
    const auto kept = static_cast<std::size_t>(std::min(bytes, initialized));
    CopyResult step = copier_.AppendBytes(std::span<const uint8_t>(decoded_).first(kept));
    if (step == CopyResult::Complete) step = copier_.AppendZeros(bytes - kept);
    return step;
  }

  // Another file's bytes in a compressed unit would be decoded as this file's:
  // the stretches of the extent that file holds now, made zeros once read, before
  // the unit is decoded. A chunk header of 0 there ends the unit (zeros to its
  // end); a chunk that runs into them decodes from zeros, never from that
  // file's bytes. The rest is noted as read for the file.
  std::vector<ntfs::DataRun> NoteExtentRead(const ntfs::DataRun& extent) {
    std::vector<ntfs::DataRun> taken;
    for (uint64_t done = 0; done < extent.Length;) {
      bool isTaken = false;
      const uint64_t clusters = StretchFrom(extent.FirstCluster + done, extent.Length - done, isTaken);
      if (isTaken) {
        taken.push_back({extent.FirstCluster + done, clusters, false});
      } else {
        NoteRead(extent.FirstCluster + done, clusters);
      }
      done += clusters;
    }
    return taken;
  }

  EngineContext& ctx_;
  const ntfs::DataStream& stream_;
  FileDataCopier& copier_;
  ntfs::NtfsGeometry geometry_;
  uint64_t volumeClusters_ = 0;
  FileOwnership* owners_ = nullptr;
  std::vector<uint8_t> stored_;
  std::vector<uint8_t> decoded_;
};

}  // namespace

StreamCopyResult CopyStreamData(EngineContext& ctx, const ntfs::DataStream& stream, FileDataCopier& copier,
                                FileOwnership* owners) {
  return NtfsStreamWriter(ctx, stream, copier, owners).Copy();
}

}  // namespace engine
