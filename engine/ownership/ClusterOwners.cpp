#include "ownership/ClusterOwners.h"

#include <algorithm>

namespace engine {
namespace {

WrittenOrder OrderOfKey(uint64_t a, uint64_t b) {
  if (a == 0 || b == 0 || a == b) return WrittenOrder::Unknown;
  return a > b ? WrittenOrder::Later : WrittenOrder::Earlier;
}

bool OrderKnown(const WriteOrder& order) { return order.First != 0 || order.Second != 0; }

ClusterVerdict Worse(ClusterVerdict a, ClusterVerdict b) { return std::max(a, b); }

// More deleted records than this claiming one cluster are a crowd (Judge).
constexpr uint32_t kCrowd = 64;

// The end of a claim's clusters, kept within 64 bits.
uint64_t EndOf(uint64_t first, uint64_t clusters) { return clusters > UINT64_MAX - first ? UINT64_MAX : first + clusters; }

}  // namespace

WrittenOrder CompareWriteOrder(const WriteOrder& a, const WriteOrder& b) {
  const WrittenOrder first = OrderOfKey(a.First, b.First);
  const WrittenOrder second = OrderOfKey(a.Second, b.Second);
  if (first == WrittenOrder::Unknown) return second;
  if (second != WrittenOrder::Unknown && second != first) return WrittenOrder::Unknown;
  return first;
}

uint32_t ClusterOwners::AddClaimant(const ClaimantFacts& facts) {
  claimants_->push_back(facts);
  return static_cast<uint32_t>(claimants_->size() - 1);
}

void ClusterOwners::Reserve(std::size_t claimants, std::size_t claims) {
  claimants_->reserve(claimants);
  claims_.reserve(claims);
}

ClusterOwners ClusterOwners::WithSameClaimants() const {
  ClusterOwners map;
  map.claimants_ = claimants_;
  return map;
}

void ClusterOwners::AddClaim(uint32_t claimant, uint64_t firstCluster, uint64_t clusters, ClaimBasis basis) {
  if (clusters == 0 || claimant >= claimants_->size() || claimant > kMostClaimants || sealed_) return;
  // A claim longer than a volume's clusters can number is kept in pieces.
  for (uint64_t first = firstCluster, left = clusters; left > 0;) {
    const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(left, UINT32_MAX));
    claims_.push_back({first, piece, claimant, static_cast<uint32_t>(basis)});
    left -= piece;
    if (first > UINT64_MAX - piece) break;
    first += piece;
  }
}

void ClusterOwners::Seal() {
  if (sealed_) return;
  sealed_ = true;
  const std::vector<ClaimantFacts>& claimants = *claimants_;
  byKey_.resize(claimants.size());
  for (uint32_t i = 0; i < byKey_.size(); ++i) byKey_[i] = i;
  std::stable_sort(byKey_.begin(), byKey_.end(),
                   [&](uint32_t a, uint32_t b) { return claimants[a].Key < claimants[b].Key; });

  std::sort(claims_.begin(), claims_.end(), [](const Claim& a, const Claim& b) { return a.First < b.First; });
  std::vector<uint64_t> bounds;
  bounds.reserve(claims_.size() * 2);
  for (const Claim& claim : claims_) {
    bounds.push_back(claim.First);
    bounds.push_back(EndOf(claim.First, claim.Clusters));
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

  // A sweep along the bounds: the claims that cover each stretch between two.
  std::vector<const Claim*> active;
  std::size_t next = 0;
  spans_.reserve(bounds.size());
  for (const uint64_t bound : bounds) {
    std::erase_if(active, [&](const Claim* claim) { return EndOf(claim->First, claim->Clusters) <= bound; });
    for (; next < claims_.size() && claims_[next].First == bound; ++next) active.push_back(&claims_[next]);
    const auto begin = static_cast<uint32_t>(covers_.size());
    for (const Claim* claim : active) covers_.push_back({claim->Claimant, claim->BasisBits});
    const auto live = std::stable_partition(covers_.begin() + begin, covers_.end(),
                                            [&](const Cover& cover) { return claimants[cover.Claimant].Live; });
    const auto recorded = std::stable_partition(
        live, covers_.end(), [](const Cover& cover) { return cover.Basis() == ClaimBasis::Recorded; });
    spans_.push_back({bound, begin, static_cast<uint32_t>(live - (covers_.begin() + begin)),
                      static_cast<uint32_t>(recorded - (covers_.begin() + begin))});
  }
  std::vector<Claim>().swap(claims_);
  covers_.shrink_to_fit();
  claimants_->shrink_to_fit();
}

uint32_t ClusterOwners::Find(uint64_t key) const {
  const auto found = std::lower_bound(byKey_.begin(), byKey_.end(), key,
                                      [&](uint32_t index, uint64_t wanted) { return Facts(index).Key < wanted; });
  return found != byKey_.end() && Facts(*found).Key == key ? *found : kNobody;
}

std::size_t ClusterOwners::SpanOf(uint64_t cluster) const {
  const auto after = std::upper_bound(spans_.begin(), spans_.end(), cluster,
                                      [](uint64_t wanted, const Span& span) { return wanted < span.First; });
  if (after == spans_.begin()) return SIZE_MAX;
  return static_cast<std::size_t>(after - spans_.begin()) - 1;
}

bool ClusterOwners::SameData(const ClaimantFacts& a, const ClaimantFacts& b) const {
  if (a.FirstCluster == kNoCluster || a.FirstCluster != b.FirstCluster || a.Size != b.Size) return false;
  if (a.Identity != 0 || b.Identity != 0) return a.Identity == b.Identity;
  return OrderKnown(a.Order) && a.Order == b.Order;
}

ClusterVerdict ClusterOwners::JudgeAgainst(const ClaimantFacts& asker, ClaimBasis basis, const Cover& other) const {
  const ClaimantFacts& facts = Facts(other.Claimant);
  // One file met twice: a record and its copy ($MFTMirr's), an entry and the one a
  // move left behind. Its bytes are the same whichever is read.
  if (SameData(asker, facts)) return ClusterVerdict::Own;
  // A live record keeps what its chain or runs hold against a deleted one. Its
  // guessed clusters (a volume found after a format, the FAT gone) are weighed
  // by when each was written, as two deleted records' are.
  if (asker.Live != facts.Live && (asker.Live ? basis : other.Basis()) == ClaimBasis::Recorded) {
    return asker.Live ? ClusterVerdict::Own : ClusterVerdict::Taken;
  }
  // Two guesses that meet tell nothing of either: neither record names the cluster.
  if (basis != ClaimBasis::Recorded && other.Basis() != ClaimBasis::Recorded) return ClusterVerdict::Own;
  // The other's guess got here only by taking the files it passed over for ones
  // written before it: on that alone the cluster the asker's record names is no
  // more the other's than any cluster within its reach.
  if (basis == ClaimBasis::Recorded && other.Basis() == ClaimBasis::GuessedPastOthers) return ClusterVerdict::Own;
  switch (CompareWriteOrder(asker.Order, facts.Order)) {
    case WrittenOrder::Later:
      return basis == ClaimBasis::Recorded ? ClusterVerdict::Own : ClusterVerdict::Shared;
    case WrittenOrder::Earlier:
      return other.Basis() == ClaimBasis::Recorded ? ClusterVerdict::Taken : ClusterVerdict::Shared;
    case WrittenOrder::Unknown:
      break;
  }
  return ClusterVerdict::Shared;
}

uint32_t ClusterOwners::CoverEnd(std::size_t span) const {
  return span + 1 < spans_.size() ? spans_[span + 1].CoverBegin : static_cast<uint32_t>(covers_.size());
}

ClusterVerdict ClusterOwners::Judge(uint32_t asker, std::size_t span, ClaimBasis basis) const {
  static const ClaimantFacts kUnknownDeleted{};
  const ClaimantFacts& facts = asker == kNobody ? kUnknownDeleted : Facts(asker);
  const uint32_t begin = spans_[span].CoverBegin;
  const uint32_t liveEnd = begin + spans_[span].LiveCovers;
  const uint32_t end = CoverEnd(span);
  ClusterVerdict verdict = ClusterVerdict::Own;
  const auto judge = [&](uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to && verdict != ClusterVerdict::Taken; ++i) {
      if (covers_[i].Claimant != asker) verdict = Worse(verdict, JudgeAgainst(facts, basis, covers_[i]));
    }
  };
  judge(begin, liveEnd);
  // A deleted record takes nothing a live one holds.
  if ((facts.Live && basis == ClaimBasis::Recorded) || verdict == ClusterVerdict::Taken) return verdict;
  // A guess meets only what deleted records name; a recorded claim every claim.
  const uint32_t weighedEnd = basis != ClaimBasis::Recorded ? begin + spans_[span].RecordedCovers : end;
  // Where a crowd of deleted records claims one cluster (a damaged folder's
  // entries, all naming it), any of them may hold it: weighed one by one, they
  // would cost a save the square of their number.
  if (weighedEnd - liveEnd > kCrowd) return Worse(verdict, ClusterVerdict::Shared);
  judge(liveEnd, weighedEnd);
  return verdict;
}

ClusterOwners::Hold ClusterOwners::HoldIn(uint32_t asker, std::size_t span, bool liveOnly) const {
  static const ClaimantFacts kUnknownDeleted{};
  const ClaimantFacts& facts = asker == kNobody ? kUnknownDeleted : Facts(asker);
  const uint32_t begin = spans_[span].CoverBegin;
  // Guesses are in nobody's way: only what records name is.
  const uint32_t end = begin + (liveOnly ? spans_[span].LiveCovers : spans_[span].RecordedCovers);
  Hold hold = Hold::None;
  for (uint32_t i = begin; i < end; ++i) {
    if (covers_[i].Claimant == asker) continue;
    const bool later = CompareWriteOrder(Facts(covers_[i].Claimant).Order, facts.Order) == WrittenOrder::Later;
    // Live records: one written after the asker took the cluster from it. Every
    // record: one that may have been there before it was in its way.
    if (liveOnly && later) return Hold::WrittenAfter;
    if (!liveOnly && !later) return Hold::WrittenBefore;
    hold = liveOnly ? Hold::WrittenBefore : Hold::WrittenAfter;
  }
  return hold;
}

template <class Answer, class Value>
uint64_t ClusterOwners::SameAnswerStretch(uint64_t first, uint64_t count, Value none, Value& value,
                                          Answer answer) const {
  value = none;
  if (count == 0) return 0;
  const uint64_t limit = EndOf(first, count);
  std::size_t span = SpanOf(first);
  uint64_t end = 0;
  if (span == SIZE_MAX) {
    end = spans_.empty() ? limit : spans_.front().First;
    span = 0;
  } else {
    value = answer(span);
    ++span;
    end = span < spans_.size() ? spans_[span].First : limit;
  }
  // The stretches after, as long as they answer the same.
  while (end < limit && span < spans_.size() && answer(span) == value) {
    ++span;
    end = span < spans_.size() ? spans_[span].First : limit;
  }
  return std::min(end, limit) - first;
}

uint64_t ClusterOwners::Stretch(uint32_t asker, uint64_t first, uint64_t count, ClaimBasis basis,
                                ClusterVerdict& verdict) const {
  return SameAnswerStretch(first, count, ClusterVerdict::Own, verdict,
                           [&](std::size_t span) { return Judge(asker, span, basis); });
}

uint64_t ClusterOwners::HoldStretch(uint32_t asker, uint64_t first, uint64_t count, bool liveOnly, Hold& hold) const {
  return SameAnswerStretch(first, count, Hold::None, hold,
                           [&](std::size_t span) { return HoldIn(asker, span, liveOnly); });
}

ClusterVerdict ClusterOwners::VerdictAt(uint32_t asker, uint64_t cluster, ClaimBasis basis) const {
  ClusterVerdict verdict = ClusterVerdict::Own;
  Stretch(asker, cluster, 1, basis, verdict);
  return verdict;
}

uint32_t ClusterOwners::MovedTo(uint32_t asker) const {
  if (asker == kNobody) return kNobody;
  const ClaimantFacts& facts = Facts(asker);
  if (facts.Live || facts.FirstCluster == kNoCluster) return kNobody;
  const std::size_t span = SpanOf(facts.FirstCluster);
  if (span == SIZE_MAX) return kNobody;
  const uint32_t begin = spans_[span].CoverBegin;
  for (uint32_t i = begin; i < begin + spans_[span].LiveCovers; ++i) {
    if (SameData(facts, Facts(covers_[i].Claimant))) return covers_[i].Claimant;
  }
  return kNobody;
}

}  // namespace engine
