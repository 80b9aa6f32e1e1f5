#pragma once
// Which clusters of the volume in work are given to a file now: the volume's
// $Bitmap (record 6), one bit a cluster, set while a file, a folder or NTFS
// itself holds the cluster. A deleted file's runs still name the clusters it
// had; one of them in use now holds another file's bytes, not the deleted
// file's. $Bitmap is found like any record by its number (MftRecordReader,
// through the MFT's run map and its fix-up check) and its data along its runs
// like any file's (CollectDataStream); its bytes are read a piece at a time as
// clusters are asked about. The Quick Scan holds the whole of it as the walk
// begins (HoldWhole): after a deleted file's copy, the bits of the clusters it
// read are read again from the drive (AnyInUseOnDrive), and one set since the
// scan tells that a drive in use gave the cluster away meanwhile.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "EngineContext.h"
#include "ntfs/DataRuns.h"
#include "ntfs/MftRecordReader.h"
#include "ntfs/NtfsVolume.h"
#include "ownership/VolumeOwnership.h"

namespace engine::ntfs {

// How the pieces are read: counted like any read (a sector that fails is an
// unreadable sector of the scan or the file being saved), or quietly, where
// the bitmap is only kept to be compared with later (a sector that fails
// answers free and counts nowhere).
enum class BitmapReads { Counted, Quiet };

class ClusterBitmap {
 public:
  // The bitmap of a volume where nothing is known: every cluster answers free.
  ClusterBitmap() = default;

  // Whether the volume gives `cluster` to a file now: the one answer to "is this
  // cluster another file's now" for the clusters of a deleted NTFS file. False
  // where the bitmap does not reach or could not be read as one.
  bool InUse(EngineContext& ctx, uint64_t cluster);
  // How many of the `count` clusters from `first` give the answer `first` gives
  // (at least 1 unless `count` is 0); `inUse` gets that answer.
  uint64_t Stretch(EngineContext& ctx, uint64_t first, uint64_t count, bool& inUse);
  // Whether a bitmap of the volume was read: one that was not answers free throughout.
  bool Known() const { return answerBytes_ != 0; }
  // Whether the bitmap as the drive holds it now gives one of `clusters` to a
  // file: only the sectors of the bitmap that cover them are read, each once
  // and never from the pieces held, and nothing is counted (a sector that
  // cannot be read tells nothing). A cluster past the bitmap's reach is free;
  // a bitmap kept in its record is not read again.
  bool AnyInUseOnDrive(EngineContext& ctx, std::span<const LayoutRun> clusters) const;
  // Reads every piece now (up to a bound) and keeps them for good, so that what
  // the bitmap answers later is what the drive held now, not when a piece was
  // first asked about.
  void HoldWhole(EngineContext& ctx);

 private:
  friend ClusterBitmap ReadClusterBitmap(EngineContext& ctx, MftRecordReader& records, BitmapReads reads);

  // The piece holding byte `byte` of the bitmap (byte < answerBytes_), read when not held.
  const std::vector<uint8_t>& PieceHolding(EngineContext& ctx, uint64_t byte);
  std::vector<uint8_t> ReadPiece(EngineContext& ctx, uint64_t piece) const;
  // The drive's sectors holding the bitmap's sectors from `sector` on (counted
  // from its first), at most `most` of them, in one run: (first, count); count
  // 0 past the runs.
  std::pair<uint64_t, uint64_t> DriveSectorsOf(uint64_t sector, uint64_t most) const;

  NtfsGeometry geometry_;
  std::vector<DataRun> runs_;
  // Bytes of the bitmap that answer (its initialised size); 0 when none do.
  uint64_t answerBytes_ = 0;
  uint64_t pieceBytes_ = 0;
  std::unordered_map<uint64_t, std::vector<uint8_t>> pieces_;
  // Pieces below this one are held for good (a resident bitmap, HoldWhole).
  uint64_t piecesHeldForGood_ = 0;
  BitmapReads reads_ = BitmapReads::Counted;
};

// The bitmap of the volume in work, read through `records`. One that does not
// read as the volume's (a torn or damaged record 6, a size that does not fit the
// volume's clusters, runs beyond the volume, a bitmap that leaves the boot
// sector's, the MFT's or its own first cluster free) knows nothing: a deleted
// file is then read along its runs, as where no bitmap is known.
ClusterBitmap ReadClusterBitmap(EngineContext& ctx, MftRecordReader& records,
                                BitmapReads reads = BitmapReads::Counted);
// The bitmap as the drive holds it now, read quietly and held whole
// (HoldWhole): what later copies are compared with.
std::shared_ptr<ClusterBitmap> ReadWholeClusterBitmap(EngineContext& ctx);

}  // namespace engine::ntfs
