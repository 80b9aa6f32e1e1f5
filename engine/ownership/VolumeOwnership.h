#pragma once
// The owners of the clusters of the volume in work (ClusterOwners), with what the
// volume's own allocation table adds where the records leave off, made from the
// result lists when a save first asks and kept with them: the one answer to "is
// this cluster another file's" for every save, preview copy and road to it.
//
// FAT (FatOwnership.h): the map holds every live file's and folder's chain, and
// every deleted file's first cluster and the clusters its saved layout reads (a
// guess, kept here so that the save reads the clusters the map weighed); the
// FAT answers for clusters it gives to files the scan never listed.
// NTFS (NtfsOwnership.h): every record's runs; $Bitmap is a hint only.
// Both read the allocation of a deleted file's clusters again after its copy
// (FileOwnership::ReadClustersTakenSince).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "EngineContext.h"
#include "ownership/ClusterOwners.h"
#include "ownership/LaterVolumeWrites.h"

namespace engine {

// A stretch of the clusters a save reads for a file whose layout is guessed:
// `Taken` when a live file written after it holds them now (written as zeros).
struct LayoutRun {
  uint64_t First = 0;
  uint64_t Clusters = 0;
  bool Taken = false;
  bool operator==(const LayoutRun&) const = default;
};

// The guessed layouts of the records that have one, in one list. Most are one
// stretch from the record's first cluster on: those keep only their length.
class GuessedLayouts {
 public:
  void Set(uint32_t claimant, std::span<const LayoutRun> runs);
  // Empty where the record has none. `firstCluster`: the record's.
  std::vector<LayoutRun> Of(uint32_t claimant, uint64_t firstCluster) const;
  void ShrinkToFit();

 private:
  static constexpr uint32_t kOneStretch = UINT32_MAX;
  std::vector<LayoutRun> runs_;
  // (first run, runs), or (clusters, kOneStretch); (0, 0) where none.
  std::vector<std::pair<uint32_t, uint32_t>> byClaimant_;
};

// The deleted files of more than one cluster whose layout is a guess, each from
// its first cluster to the furthest it may have reached: the disk records where
// each began and how long it was, never where its later clusters lay. A record
// whose first cluster lies within another's reach, though no save reads it
// there, may have lost it to that file: no evidence of damage, but no file to
// call whole either (saved along a guessed layout, to be checked).
class GuessedReaches {
 public:
  void Add(uint64_t firstCluster, uint64_t lastCluster);
  void Seal();
  // Whether one of them beginning before `cluster` may have reached it.
  bool MayHaveReached(uint64_t cluster) const;

 private:
  struct Reach {
    uint64_t First = 0;
    uint64_t Last = 0;  // once sealed: the furthest of those up to it
  };
  std::vector<Reach> reaches_;  // sorted by first cluster once sealed
};

class VolumeOwnership {
 public:
  // What the volume's allocation table marks, where the map leaves off:
  // (`first`, `count`, the answer) gives how many clusters answer alike.
  using Table = std::function<uint64_t(EngineContext&, uint64_t, uint64_t, bool&)>;

  // `tableWeight`: what a cluster the table marks is to a record without a
  // recorded claim on it (Taken for the FAT, Shared for a bitmap that is a hint).
  // `reaches`: where the files of a guessed layout may have gone (FAT).
  // `later`: what a later volume wrote over a volume found after a format (FAT):
  // taken from every record.
  VolumeOwnership(ClusterOwners owners, Table table, ClusterVerdict tableWeight, GuessedLayouts guessedLayouts = {},
                  GuessedReaches reaches = {}, LaterVolumeWrites later = {});

  const ClusterOwners& Owners() const { return owners_; }
  // The map's claimant of `key`, or ClusterOwners::kNobody.
  uint32_t Find(uint64_t key) const { return owners_.Find(key); }
  // The clusters a save reads for `claimant` when its layout is a guess (its
  // first cluster first); empty when the map holds no guess for it.
  std::vector<LayoutRun> GuessedLayout(uint32_t claimant) const {
    return guessedLayouts_.Of(claimant, owners_.Facts(claimant).FirstCluster);
  }

  // How many of the `count` clusters from `first` get one verdict for `asker`
  // (ClusterOwners::Stretch), the table's mark weighed in for a deleted asker
  // and for clusters whose claim is only a guess.
  uint64_t Stretch(EngineContext& ctx, uint32_t asker, uint64_t first, uint64_t count, ClaimBasis basis,
                   ClusterVerdict& verdict);
  ClusterVerdict VerdictAt(EngineContext& ctx, uint32_t asker, uint64_t cluster, ClaimBasis basis);
  // Whether a file of a guessed layout beginning before `cluster` may have reached it.
  bool MayHaveBeenReached(uint64_t cluster) const { return reaches_.MayHaveReached(cluster); }
  // Whether one of the `count` clusters from `first` may hold data of another
  // found volume whose order the disk does not tell (LaterVolumeWrites).
  bool MayHoldOtherVolumeData(const EngineContext& ctx, uint64_t first, uint64_t count) const {
    return later_.MayHoldOtherVolumeData(ctx, first, count);
  }

  // Whether the drive, read again now, gives one of `clusters` to a file: the
  // volume's allocation as it stands (FAT entries, $Bitmap bits), read from the
  // drive for just those clusters, never from what was read before. Set by the
  // map's maker; without it nothing is known.
  // `before`: what the allocation marked as a copy read its clusters, where a
  // copy reads clusters it marks (NTFS: a $Bitmap bit no record stands behind
  // is a hint, and the cluster is read). Such a cluster's mark now tells
  // nothing new. FAT reads no cluster its table marks.
  using AllocationNow = std::function<bool(EngineContext&, std::span<const LayoutRun>)>;
  void SetAllocationNow(AllocationNow allocation, Table before = nullptr) {
    allocationNow_ = std::move(allocation);
    allocationBefore_ = std::move(before);
  }
  bool AnyInUseNow(EngineContext& ctx, std::span<const LayoutRun> clusters) const {
    return allocationNow_ && !clusters.empty() && allocationNow_(ctx, clusters);
  }
  // How many of the `count` clusters from `first` the allocation marks alike
  // (`marked`) as they are read: all unmarked where nothing is kept before.
  uint64_t MarkedBeforeRead(EngineContext& ctx, uint64_t first, uint64_t count, bool& marked) const;

  // A volume found after a format with its own parameters (NTFS): the newer
  // volume's records lie where some of the older one's did, and what those
  // claimed went with them. A deleted record's clusters that no record claims
  // now may have been one of theirs: no evidence of damage, no file to call whole.
  void NoteRecordsReplacedByAFormat() { recordsReplaced_ = true; }
  bool RecordsReplacedByAFormat() const { return recordsReplaced_; }

 private:
  ClusterOwners owners_;
  Table table_;
  ClusterVerdict tableWeight_;
  GuessedLayouts guessedLayouts_;
  GuessedReaches reaches_;
  LaterVolumeWrites later_;
  AllocationNow allocationNow_;
  Table allocationBefore_;
  bool recordsReplaced_ = false;
};

// What the clusters one file's save reads hold for that file, and what the save
// met among them: the view a copy asks, stretch by stretch.
class FileOwnership {
 public:
  FileOwnership(EngineContext& ctx, VolumeOwnership& volume, uint32_t asker)
      : ctx_(ctx), volume_(volume), asker_(asker) {}

  uint64_t Stretch(uint64_t first, uint64_t count, ClaimBasis basis, ClusterVerdict& verdict) {
    const uint64_t clusters = volume_.Stretch(ctx_, asker_, first, count, basis, verdict);
    Meet(verdict);
    return clusters;
  }
  ClusterVerdict VerdictAt(uint64_t cluster, ClaimBasis basis) const {
    return volume_.VerdictAt(ctx_, asker_, cluster, basis);
  }
  // Notes a verdict met otherwise (a stretch of a guessed layout taken since).
  void Meet(ClusterVerdict verdict) { met_ = std::max(met_, verdict); }
  // Notes `count` clusters from `first` whose bytes the copy takes for the
  // file's, before it reads them: of a deleted file, those the allocation gives
  // to no file then (VolumeOwnership::MarkedBeforeRead).
  void NoteRead(uint64_t first, uint64_t count);
  // Whether the drive now gives a file one of the clusters a deleted file's copy
  // read: a drive in use (the system drive) may give them to a new file while
  // the save reads them, which the scan's map cannot know. Their allocation is
  // read again from the drive, once, after the copy: the file then "may hold
  // another file's bytes". A live file's clusters are its own.
  bool ReadClustersTakenSince() const { return AskerDeleted() && volume_.AnyInUseNow(ctx_, read_); }
  // The worst verdict the copy met: Taken when it wrote zeros for another
  // file's clusters, Shared when some it read may hold another's bytes.
  ClusterVerdict Met() const { return met_; }
  // The live record whose old place the file is, or ClusterOwners::kNobody.
  uint32_t MovedTo() const { return volume_.Owners().MovedTo(asker_); }
  bool MayHaveBeenReached(uint64_t cluster) const { return volume_.MayHaveBeenReached(cluster); }
  bool MayHoldOtherVolumeData(uint64_t first, uint64_t count) const {
    return volume_.MayHoldOtherVolumeData(ctx_, first, count);
  }
  // A deleted record (or one the map does not know) of a volume some of whose
  // records a format replaced (VolumeOwnership::RecordsReplacedByAFormat).
  bool DeletedAmongReplacedRecords() const { return volume_.RecordsReplacedByAFormat() && AskerDeleted(); }
  // A deleted record, or one the map does not know.
  bool AskerDeleted() const { return asker_ == ClusterOwners::kNobody || !volume_.Owners().Facts(asker_).Live; }
  std::vector<LayoutRun> GuessedLayout() const {
    return asker_ == ClusterOwners::kNobody ? std::vector<LayoutRun>{} : volume_.GuessedLayout(asker_);
  }
  const ClusterOwners& Owners() const { return volume_.Owners(); }
  uint32_t Asker() const { return asker_; }

 private:
  EngineContext& ctx_;
  VolumeOwnership& volume_;
  uint32_t asker_;
  ClusterVerdict met_ = ClusterVerdict::Own;
  std::vector<LayoutRun> read_;  // the clusters read as the file's (NoteRead)
};

// The ownership of the volume in work: made on the first call, kept until the
// lists it was made from are released or another volume is in work.
VolumeOwnership& OwnershipOfVolumeInWork(EngineContext& ctx);

}  // namespace engine
