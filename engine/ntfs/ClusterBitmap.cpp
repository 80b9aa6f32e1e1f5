#include "ntfs/ClusterBitmap.h"

#include <algorithm>
#include <span>

#include "SectorReader.h"
#include "ntfs/NtfsStreamCopy.h"

namespace engine::ntfs {
namespace {

// Bitmap bytes read at a time: 64 KiB answer for half a million clusters, 2 GiB
// of a volume of 4 KiB clusters, so a save mostly reads one or two pieces.
constexpr uint64_t kPieceBytes = 64 * 1024;
// Pieces held at most (4 MiB) besides those held for good; a save over a
// larger volume reads some again.
constexpr std::size_t kMaxPiecesHeld = 64;
// Pieces held for good at most (32 MiB): the whole bitmap of a volume of up to
// 256 Mi clusters, 1 TiB of 4 KiB clusters.
constexpr uint64_t kMostPiecesHeldForGood = 512;
// Bitmap sectors read at a time when a file's clusters are looked up on the drive again.
constexpr uint64_t kMostSectorsAtOnce = 64;

// One plain read of the run, else sector by sector: a sector that fails is
// zeros, and nothing is counted.
void ReadQuietly(EngineContext& ctx, uint64_t firstSector, uint64_t count, std::span<uint8_t> bytes) {
  if (count <= kMaxVolumeSectorsPerRead && TryReadSectors(ctx, firstSector, static_cast<uint32_t>(count), bytes)) {
    return;
  }
  for (uint64_t i = 0; i < count; ++i) {
    const std::span<uint8_t> sector = bytes.subspan(static_cast<std::size_t>(i * kSectorSize), kSectorSize);
    if (!TryReadSectors(ctx, firstSector + i, 1, sector)) std::fill(sector.begin(), sector.end(), uint8_t{0});
  }
}

bool BitSet(const std::vector<uint8_t>& piece, uint64_t offsetInPiece, uint64_t cluster) {
  return (piece[static_cast<std::size_t>(offsetInPiece)] >> (cluster & 7) & 1) != 0;
}

// The runs hold the bitmap's bytes: no holes (NTFS never leaves $Bitmap sparse),
// nothing beyond the volume, and clusters enough for `bytes`.
bool RunsHoldBitmap(const std::vector<DataRun>& runs, uint64_t bytes, uint64_t volumeClusters,
                    uint64_t clusterBytes) {
  uint64_t clusters = 0;
  for (const DataRun& run : runs) {
    if (run.Sparse || run.FirstCluster >= volumeClusters || run.Length > volumeClusters - run.FirstCluster) {
      return false;
    }
    clusters = run.Length > UINT64_MAX - clusters ? UINT64_MAX : clusters + run.Length;
  }
  return clusters >= bytes / clusterBytes + (bytes % clusterBytes != 0 ? 1 : 0);
}

// NTFS sizes $Bitmap to the volume: a bit a cluster, rounded up to whole 8-byte
// words. One far shorter or longer belongs to a volume of other clusters (a
// format over this one with another cluster size) and says nothing of this one.
bool SizeFitsVolume(uint64_t bytes, uint64_t volumeClusters) {
  const uint64_t needed = volumeClusters / 8 + (volumeClusters % 8 != 0 ? 1 : 0);
  return bytes + 8 >= needed && bytes / 3 * 2 <= needed + 8;
}

}  // namespace

const std::vector<uint8_t>& ClusterBitmap::PieceHolding(EngineContext& ctx, uint64_t byte) {
  const uint64_t piece = byte / pieceBytes_;
  if (const auto held = pieces_.find(piece); held != pieces_.end()) return held->second;
  if (pieces_.size() >= piecesHeldForGood_ + kMaxPiecesHeld) {
    std::erase_if(pieces_, [this](const auto& held) { return held.first >= piecesHeldForGood_; });
  }
  return pieces_.emplace(piece, ReadPiece(ctx, piece)).first->second;
}

void ClusterBitmap::HoldWhole(EngineContext& ctx) {
  if (answerBytes_ == 0) return;
  const uint64_t pieces = std::min((answerBytes_ - 1) / pieceBytes_ + 1, kMostPiecesHeldForGood);
  for (uint64_t piece = piecesHeldForGood_; piece < pieces; ++piece) {
    if (!pieces_.contains(piece)) pieces_.emplace(piece, ReadPiece(ctx, piece));
  }
  piecesHeldForGood_ = std::max(piecesHeldForGood_, pieces);
}

std::vector<uint8_t> ClusterBitmap::ReadPiece(EngineContext& ctx, uint64_t piece) const {
  // Whole clusters of the bitmap: pieceBytes_ is a multiple of the cluster size.
  const uint64_t clusterBytes = geometry_.ClusterBytes();
  const uint64_t firstVcn = piece * (pieceBytes_ / clusterBytes);
  const uint64_t endVcn = firstVcn + pieceBytes_ / clusterBytes;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(pieceBytes_), 0);
  uint64_t vcn = 0;
  for (const DataRun& run : runs_) {
    if (vcn >= endVcn) break;
    const uint64_t from = std::max(vcn, firstVcn);
    const uint64_t to = std::min(vcn + run.Length, endVcn);
    if (from < to) {
      // Unreadable sectors come back as zeros, which answer "free": the file is
      // read along its runs, as where no bitmap is known.
      const std::span<uint8_t> into =
          std::span<uint8_t>(bytes).subspan(static_cast<std::size_t>((from - firstVcn) * clusterBytes),
                                            static_cast<std::size_t>((to - from) * clusterBytes));
      if (reads_ == BitmapReads::Counted) {
        ReadClusters(ctx, geometry_, run.FirstCluster + (from - vcn), static_cast<uint32_t>(to - from), into);
      } else {
        ReadQuietly(ctx, geometry_.VolumeStart + (run.FirstCluster + (from - vcn)) * geometry_.SectorsPerCluster,
                    (to - from) * geometry_.SectorsPerCluster, into);
      }
    }
    vcn += run.Length;
  }
  return bytes;
}

bool ClusterBitmap::InUse(EngineContext& ctx, uint64_t cluster) {
  bool inUse = false;
  Stretch(ctx, cluster, 1, inUse);
  return inUse;
}

uint64_t ClusterBitmap::Stretch(EngineContext& ctx, uint64_t first, uint64_t count, bool& inUse) {
  inUse = false;
  if (count == 0) return 0;
  // Where the bitmap does not reach, nothing is known to hold a cluster.
  const uint64_t answered = answerBytes_ * 8;
  if (first >= answered) return count;
  const uint64_t end = first + std::min(count, answered - first);
  const std::vector<uint8_t>* piece = &PieceHolding(ctx, first / 8);
  uint64_t pieceStart = first / 8 / pieceBytes_ * pieceBytes_;
  inUse = BitSet(*piece, first / 8 - pieceStart, first);
  const uint8_t sameByte = inUse ? 0xFF : 0x00;
  uint64_t cluster = first + 1;
  while (cluster < end) {
    const uint64_t byte = cluster / 8;
    if (byte - pieceStart >= pieceBytes_) {
      piece = &PieceHolding(ctx, byte);
      pieceStart = byte / pieceBytes_ * pieceBytes_;
    }
    // Whole bytes of the same answer at a time.
    if ((cluster & 7) == 0 && end - cluster >= 8 && (*piece)[static_cast<std::size_t>(byte - pieceStart)] == sameByte) {
      cluster += 8;
      continue;
    }
    if (BitSet(*piece, byte - pieceStart, cluster) != inUse) break;
    ++cluster;
  }
  // Past the bitmap's reach every cluster answers free: the stretch goes on there.
  if (cluster == end && !inUse) return count;
  return cluster - first;
}

std::pair<uint64_t, uint64_t> ClusterBitmap::DriveSectorsOf(uint64_t sector, uint64_t most) const {
  const uint64_t perCluster = geometry_.SectorsPerCluster;
  uint64_t runStart = 0;  // the bitmap's sector the run begins with
  for (const DataRun& run : runs_) {
    // Within the volume (RunsHoldBitmap): no product overflows.
    const uint64_t runSectors = run.Length * perCluster;
    if (sector - runStart < runSectors) {
      const uint64_t inRun = sector - runStart;
      return {geometry_.VolumeStart + run.FirstCluster * perCluster + inRun, std::min(most, runSectors - inRun)};
    }
    runStart += runSectors;
  }
  return {0, 0};
}

bool ClusterBitmap::AnyInUseOnDrive(EngineContext& ctx, std::span<const LayoutRun> clusters) const {
  if (runs_.empty() || geometry_.SectorsPerCluster == 0) return false;
  // The clusters the bitmap answers for, in order, so that each of its sectors is read once.
  const uint64_t lastAnswered = answerBytes_ > UINT64_MAX / 8 ? UINT64_MAX : answerBytes_ * 8 - 1;
  std::vector<std::pair<uint64_t, uint64_t>> asked;  // (first, last)
  for (const LayoutRun& run : clusters) {
    if (run.Clusters == 0 || run.First > lastAnswered) continue;
    const uint64_t last = run.Clusters - 1 > UINT64_MAX - run.First ? UINT64_MAX : run.First + run.Clusters - 1;
    asked.emplace_back(run.First, std::min(last, lastAnswered));
  }
  std::sort(asked.begin(), asked.end());
  std::vector<uint8_t> held;
  uint64_t heldFirst = 0, heldEnd = 0;  // the bitmap's sectors `held` holds, counted from its first
  for (const auto& [first, last] : asked) {
    for (uint64_t byte = first / 8; byte <= last / 8; ++byte) {
      const uint64_t sector = byte / kSectorSize;
      if (sector < heldFirst || sector >= heldEnd) {
        const uint64_t wanted = std::min(last / 8 / kSectorSize - sector + 1, kMostSectorsAtOnce);
        const auto [driveSector, count] = DriveSectorsOf(sector, wanted);
        if (count == 0) return false;  // the runs hold every byte that answers
        held.resize(static_cast<std::size_t>(count * kSectorSize));
        // An unreadable sector reads as zeros, free: it tells nothing.
        ReadQuietly(ctx, driveSector, count, held);
        heldFirst = sector;
        heldEnd = sector + count;
      }
      uint8_t mask = 0xFF;
      if (byte == first / 8) mask &= static_cast<uint8_t>(0xFF << (first & 7));
      if (byte == last / 8) mask &= static_cast<uint8_t>(0xFF >> (7 - (last & 7)));
      if ((held[static_cast<std::size_t>(byte - heldFirst * kSectorSize)] & mask) != 0) return true;
    }
  }
  return false;
}

ClusterBitmap ReadClusterBitmap(EngineContext& ctx, MftRecordReader& records, BitmapReads reads) {
  ClusterBitmap bitmap;
  bitmap.reads_ = reads;
  const NtfsGeometry geometry = GeometryOf(ctx.ActiveVolume);
  const uint64_t clusterBytes = geometry.ClusterBytes();
  if (clusterBytes == 0) return bitmap;
  // A torn record's runs may be wrong: a bitmap read along them would call
  // clusters taken that are not, and files would go unsaved.
  RecordBuffer record{};
  if (records.Read(ctx, kBitmapRecord, record) != RecordRead::Ok) return bitmap;
  const auto header = ReadRecordHeader(record);
  if (!header || (header->Flags & kRecordInUse) == 0 || header->BaseRecord != 0) return bitmap;
  DataStream stream = CollectDataStream(ctx, geometry, record, kBitmapRecord, records);
  if (stream.Error != StreamError::None || stream.FromTornRecord || stream.CompressionUnitClusters != 0) {
    return bitmap;
  }

  const uint64_t volumeClusters = NtfsVolumeClusters(ctx);
  const uint64_t bytes = std::min(stream.InitializedSize, stream.RealSize);
  const bool endKnown = NtfsVolumeLastSector(ctx) != UINT64_MAX;
  if (endKnown && !SizeFitsVolume(bytes, volumeClusters)) return bitmap;
  bitmap.geometry_ = geometry;
  bitmap.pieceBytes_ = std::max(kPieceBytes, clusterBytes);
  if (stream.Resident) {
    // At most a record's bytes: one piece, never let go.
    bitmap.pieces_.emplace(0, std::move(stream.ResidentBytes));
    bitmap.pieces_[0].resize(static_cast<std::size_t>(bitmap.pieceBytes_), 0);
    bitmap.piecesHeldForGood_ = 1;
  } else if (RunsHoldBitmap(stream.Runs, bytes, volumeClusters, clusterBytes)) {
    bitmap.runs_ = std::move(stream.Runs);
  } else {
    return ClusterBitmap();
  }
  bitmap.answerBytes_ = bytes;
  // Proven by its data: the boot sector's cluster, the MFT's first and the
  // bitmap's own first are always in use. Bytes that say otherwise are no bitmap.
  const VolumeParameters& volume = ctx.ActiveVolume;
  const bool bootHeld = bitmap.InUse(ctx, 0);
  const bool mftHeld = volume.MftStart < volume.ClusterBase ||
                       bitmap.InUse(ctx, (volume.MftStart - volume.ClusterBase) / geometry.SectorsPerCluster);
  const bool ownHeld = bitmap.runs_.empty() || bitmap.InUse(ctx, bitmap.runs_.front().FirstCluster);
  if (!bootHeld || !mftHeld || !ownHeld) return ClusterBitmap();
  return bitmap;
}

std::shared_ptr<ClusterBitmap> ReadWholeClusterBitmap(EngineContext& ctx) {
  MftRecordReader records;
  auto bitmap = std::make_shared<ClusterBitmap>(ReadClusterBitmap(ctx, records, BitmapReads::Quiet));
  bitmap->HoldWhole(ctx);
  return bitmap;
}

}  // namespace engine::ntfs
