#include "ownership/VolumeOwnership.h"

#include <array>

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
  return {runs_.begin() + first, runs_.begin() + first + count};
}

void GuessedLayouts::ShrinkToFit() {
  runs_.shrink_to_fit();
  byClaimant_.shrink_to_fit();
}

void GuessedReaches::Add(uint64_t firstCluster, const WriteOrder& order) { starts_.push_back({firstCluster, order}); }

void GuessedReaches::Seal() {
  std::sort(starts_.begin(), starts_.end(),
            [](const Start& a, const Start& b) { return a.FirstCluster < b.FirstCluster; });
  latest_.resize(starts_.size());
  Latest running;
  for (std::size_t i = 0; i < starts_.size(); ++i) {
    const WriteOrder& order = starts_[i].Order;
    running.First = std::max(running.First, order.First);
    running.Second = std::max(running.Second, order.Second);
    running.FirstUnknown = running.FirstUnknown || order.First == 0;
    latest_[i] = running;
  }
  starts_.shrink_to_fit();
}

bool GuessedReaches::MayHaveReached(uint64_t cluster, const WriteOrder& order) const {
  const auto before = std::lower_bound(starts_.begin(), starts_.end(), cluster,
                                       [](const Start& start, uint64_t c) { return start.FirstCluster < c; });
  if (before == starts_.begin()) return false;
  const Latest& latest = latest_[static_cast<std::size_t>(before - starts_.begin()) - 1];
  // Safe only when written after every one of them: its first key later than
  // all theirs, and its second too where both are known (CompareWriteOrder).
  if (order.First == 0 || latest.FirstUnknown || order.First <= latest.First) return true;
  return order.Second != 0 && latest.Second != 0 && order.Second < latest.Second;
}

VolumeOwnership::VolumeOwnership(ClusterOwners owners, Table table, ClusterVerdict tableWeight,
                                 GuessedLayouts guessedLayouts, GuessedReaches reaches)
    : owners_(std::move(owners)),
      table_(std::move(table)),
      tableWeight_(tableWeight),
      guessedLayouts_(std::move(guessedLayouts)),
      reaches_(std::move(reaches)) {
  guessedLayouts_.ShrinkToFit();
}

uint64_t VolumeOwnership::Stretch(EngineContext& ctx, uint32_t asker, uint64_t first, uint64_t count,
                                  ClaimBasis basis, ClusterVerdict& verdict) {
  uint64_t mapped = owners_.Stretch(asker, first, count, basis, verdict);
  const bool askerLive = asker != ClusterOwners::kNobody && owners_.Facts(asker).Live;
  if (!askerLive && basis == ClaimBasis::Recorded && verdict == ClusterVerdict::Own) {
    static const WriteOrder kNotKnown{};
    const WriteOrder& order = asker == ClusterOwners::kNobody ? kNotKnown : owners_.Facts(asker).Order;
    if (reaches_.MayHaveReached(first, order)) {
      verdict = ClusterVerdict::Shared;
      mapped = 1;
    }
  }
  // What the table marks is a live record's own where its claim is recorded.
  if (!table_ || (askerLive && basis == ClaimBasis::Recorded) || verdict == ClusterVerdict::Taken) return mapped;
  bool marked = false;
  const uint64_t stretch = table_(ctx, first, mapped, marked);
  if (marked) verdict = std::max(verdict, tableWeight_);
  return std::max<uint64_t>(1, std::min(stretch, mapped));
}

ClusterVerdict VolumeOwnership::VerdictAt(EngineContext& ctx, uint32_t asker, uint64_t cluster, ClaimBasis basis) {
  ClusterVerdict verdict = ClusterVerdict::Own;
  Stretch(ctx, asker, cluster, 1, basis, verdict);
  return verdict;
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
