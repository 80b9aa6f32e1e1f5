/*
 * Tells, stretch by stretch, whether the clusters a save reads are the asking file's own. A query
 * goes to the map of claims, then to what a later volume wrote, then to the allocation table; a
 * later step can shorten the stretch or worsen the verdict. Guessed layouts are kept packed, and
 * the clusters read for a deleted file are gathered for a check after its copy. One map is held in
 * the results until the mode, file system or place of the volume changes.
 */
#include "ownership/VolumeOwnership.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "ownership/FatOwnership.h"
#include "ownership/NtfsOwnership.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

// What the kept ownership was made for: the mode, the file system and the volume's place.
std::array<uint64_t, 4> SubjectOf(const EngineContext& ctx) {
  const VolumeParameters& volume = ctx.ActiveVolume;
  return {static_cast<uint64_t>(ctx.RecoveryMode), volume.FileSystemCode, volume.ClusterBase, volume.EndSector};
}

}  // namespace

// A lone run that is not Taken keeps only its length, so it must begin at the record's first
// cluster, which Of is handed again: 5 clusters are stored as (5, kOneStretch). Other layouts go
// into the shared list.
void GuessedLayouts::Set(uint32_t claimant, std::span<const LayoutRun> runs) {
  if (runs.empty()) return;
  if (byClaimant_.size() <= claimant) byClaimant_.resize(std::size_t{claimant} + 1);
  if (runs.size() == 1 && !runs[0].Taken && runs[0].Clusters < kOneStretch) {
    byClaimant_[claimant] = {static_cast<uint32_t>(runs[0].Clusters), kOneStretch};
    return;
  }
  byClaimant_[claimant] = {static_cast<uint32_t>(runs_.size()), static_cast<uint32_t>(runs.size())};
  runs_.insert(runs_.end(), runs.begin(), runs.end());
}

std::vector<LayoutRun> GuessedLayouts::Of(uint32_t claimant, uint64_t firstCluster) const {
  if (claimant >= byClaimant_.size()) return {};
  const auto [first, count] = byClaimant_[claimant];
  if (count == kOneStretch) return {{firstCluster, first, false}};
  // A claimant never set, below the highest one set, has (0, 0) here and so gets an empty list.
  return {runs_.begin() + first, runs_.begin() + first + count};
}

void GuessedLayouts::ShrinkToFit() {
  runs_.shrink_to_fit();
  byClaimant_.shrink_to_fit();
}

void GuessedReaches::Add(uint64_t firstCluster, uint64_t lastCluster) {
  if (lastCluster > firstCluster) reaches_.push_back({firstCluster, lastCluster});
}

void GuessedReaches::Seal() {
  std::sort(reaches_.begin(), reaches_.end(), [](const Reach& a, const Reach& b) { return a.First < b.First; });
  // Each Last becomes the furthest so far: (10, 50), (20, 30), (60, 70) end in 50, 50, 70.
  for (std::size_t i = 1; i < reaches_.size(); ++i) reaches_[i].Last = std::max(reaches_[i].Last, reaches_[i - 1].Last);
  reaches_.shrink_to_fit();
}

bool GuessedReaches::MayHaveReached(uint64_t cluster) const {
  // Needs Seal first. The last reach beginning before the cluster speaks for all earlier ones: for
  // cluster 40 that is the one from 20, whose sealed Last of 50 covers it. A reach beginning at
  // the cluster itself does not count.
  const auto before = std::lower_bound(reaches_.begin(), reaches_.end(), cluster,
                                       [](const Reach& reach, uint64_t c) { return reach.First < c; });
  return before != reaches_.begin() && std::prev(before)->Last >= cluster;
}

VolumeOwnership::VolumeOwnership(ClusterOwners owners, Table table, ClusterVerdict tableWeight,
                                 GuessedLayouts guessedLayouts, GuessedReaches reaches, LaterVolumeWrites later)
    : owners_(std::move(owners)),
      table_(std::move(table)),
      tableWeight_(tableWeight),
      guessedLayouts_(std::move(guessedLayouts)),
      reaches_(std::move(reaches)),
      later_(std::move(later)) {
  guessedLayouts_.ShrinkToFit();
}

uint64_t VolumeOwnership::Stretch(EngineContext& ctx, uint32_t asker, uint64_t first, uint64_t count,
                                  ClaimBasis basis, ClusterVerdict& verdict) {
  uint64_t mapped = owners_.Stretch(asker, first, count, basis, verdict);
  if (!later_.Empty() && verdict != ClusterVerdict::Taken) {
    bool written = false;
    // The verdict must hold for the whole stretch returned, so it shrinks to what was answered
    // alike; at least 1 keeps a caller's loop moving.
    mapped = std::max<uint64_t>(1, later_.Stretch(ctx, first, mapped, written));
    if (written) {
      verdict = ClusterVerdict::Taken;
      return mapped;
    }
  }
  // kNobody has no facts to look up, so it is tested first and counts as not live.
  const bool askerLive = asker != ClusterOwners::kNobody && owners_.Facts(asker).Live;
  // What the table marks is a live record's own where its claim is recorded.
  if (!table_ || (askerLive && basis == ClaimBasis::Recorded) || verdict == ClusterVerdict::Taken) return mapped;
  bool marked = false;
  const uint64_t stretch = table_(ctx, first, mapped, marked);
  // The mark can only worsen the map's verdict, never better it.
  if (marked) verdict = std::max(verdict, tableWeight_);
  return std::max<uint64_t>(1, std::min(stretch, mapped));
}

ClusterVerdict VolumeOwnership::VerdictAt(EngineContext& ctx, uint32_t asker, uint64_t cluster, ClaimBasis basis) {
  ClusterVerdict verdict = ClusterVerdict::Own;
  Stretch(ctx, asker, cluster, 1, basis, verdict);
  return verdict;
}

uint64_t VolumeOwnership::MarkedBeforeRead(EngineContext& ctx, uint64_t first, uint64_t count, bool& marked) const {
  marked = false;
  if (!allocationBefore_ || count == 0) return count;
  // Between 1 and `count`, so that NoteRead's loop advances and its subtraction cannot wrap.
  return std::clamp<uint64_t>(allocationBefore_(ctx, first, count, marked), 1, count);
}

void FileOwnership::NoteRead(uint64_t first, uint64_t count) {
  // Only a deleted file's allocation is read again.
  if (!AskerDeleted()) return;
  // Of 10 clusters from 100 with 103 and 104 marked, {100, 3} and {105, 5} are kept; a stretch
  // that continues the last one noted lengthens it.
  while (count != 0) {
    bool marked = false;
    const uint64_t stretch = volume_.MarkedBeforeRead(ctx_, first, count, marked);
    if (!marked) {
      if (!read_.empty() && read_.back().First + read_.back().Clusters == first) {
        read_.back().Clusters += stretch;
      } else {
        read_.push_back({first, stretch, false});
      }
    }
    first += stretch;
    count -= stretch;
  }
}

VolumeOwnership& OwnershipOfVolumeInWork(EngineContext& ctx) {
  ResultStore& results = ctx.Results;
  const std::array<uint64_t, 4> subject = SubjectOf(ctx);
  if (!results.Ownership || results.OwnershipFor != subject) {
    const uint16_t code = ctx.ActiveVolume.FileSystemCode;
    const bool fat = code == kFileSystemFat16 || code == kFileSystemFat32;
    results.Ownership = fat ? BuildFatOwnership(ctx) : BuildNtfsOwnership(ctx);
    results.OwnershipFor = subject;
  }
  return *results.Ownership;
}

}  // namespace engine
