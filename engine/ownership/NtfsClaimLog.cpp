#include "ownership/NtfsClaimLog.h"

#include <unordered_map>

namespace engine {
namespace {

// An extension record that belongs to no base record logged (its base is gone,
// or is another file's now: a stale extension of a record since reused) claims
// in a name of its own, kept apart from every base record's.
constexpr uint64_t kStrayExtensionKey = uint64_t{1} << 63;
// The records in use noted together claim as one.
constexpr uint64_t kLiveRecordsKey = uint64_t{1} << 62;

WriteOrder OrderOf(const ntfs::RecordClaims& claims) { return {claims.Header.LogSequence, claims.LatestTime}; }

void TakeDataStart(ClaimantFacts& facts, const ntfs::RecordClaims& claims) {
  if (!claims.HoldsDataStart || facts.FirstCluster != kNoCluster) return;
  facts.Size = claims.DataSize;
  facts.FirstCluster = claims.DataFirstCluster;
}

// Builds the owners from the logged records `wanted` picks: base records under
// `keyOf`, extension records joined to the base record `baseKeyOf` names when
// they still belong to it.
template <class Wanted, class KeyOf, class BaseKeyOf>
ClusterOwners BuildOwners(const NtfsClaimLog& log, Wanted wanted, KeyOf keyOf, BaseKeyOf baseKeyOf) {
  struct Base {
    uint32_t Claimant = 0;
    const LoggedRecord* Record = nullptr;
  };
  std::vector<ClaimantFacts> facts;
  std::vector<std::pair<uint32_t, const LoggedRecord*>> claims;
  std::unordered_map<uint64_t, Base> bases;
  for (const LoggedRecord& record : log.Records()) {
    if (!wanted(record) || record.Claims.Header.BaseRecord != 0) continue;
    ClaimantFacts base;
    base.Key = keyOf(record);
    base.Live = (record.Claims.Header.Flags & ntfs::kRecordInUse) != 0;
    base.Order = OrderOf(record.Claims);
    TakeDataStart(base, record.Claims);
    const auto claimant = static_cast<uint32_t>(facts.size());
    if (!bases.try_emplace(base.Key, Base{claimant, &record}).second) continue;  // met twice
    facts.push_back(base);
    claims.emplace_back(claimant, &record);
  }
  for (const LoggedRecord& record : log.Records()) {
    if (!wanted(record) || record.Claims.Header.BaseRecord == 0) continue;
    const auto base = bases.find(baseKeyOf(record));
    if (base != bases.end() &&
        ntfs::ExtensionBelongs(record.Claims.Header.BaseSequence, base->second.Record->Claims.Header)) {
      TakeDataStart(facts[base->second.Claimant], record.Claims);
      claims.emplace_back(base->second.Claimant, &record);
      continue;
    }
    ClaimantFacts stray;
    stray.Key = kStrayExtensionKey | keyOf(record);
    stray.Live = (record.Claims.Header.Flags & ntfs::kRecordInUse) != 0;
    stray.Order = {record.Claims.Header.LogSequence, 0};
    TakeDataStart(stray, record.Claims);
    claims.emplace_back(static_cast<uint32_t>(facts.size()), &record);
    facts.push_back(stray);
  }

  ClusterOwners owners;
  for (const ClaimantFacts& claimant : facts) owners.AddClaimant(claimant);
  for (const auto& [claimant, record] : claims) {
    for (uint32_t i = 0; i < record->RunCount; ++i) {
      const ntfs::ClusterStretch& run = log.Runs()[record->FirstRun + i];
      owners.AddClaim(claimant, run.First, run.Count, ClaimBasis::Recorded);
    }
  }
  if (!log.LiveRuns().empty()) {
    ClaimantFacts live;
    live.Key = kLiveRecordsKey;
    live.Live = true;
    const uint32_t claimant = owners.AddClaimant(live);
    for (const ntfs::ClusterStretch& run : log.LiveRuns()) {
      owners.AddClaim(claimant, run.First, run.Count, ClaimBasis::Recorded);
    }
  }
  owners.Seal();
  return owners;
}

}  // namespace

void NtfsClaimLog::Note(std::span<const uint8_t> record, const ntfs::RecordHeader& header, uint64_t sector,
                        uint32_t number, LiveRecords live) {
  if (live == LiveRecords::Together && (header.Flags & ntfs::kRecordInUse) != 0) {
    // Files written one after another lie side by side: their stretches join.
    const std::size_t before = liveRuns_.size();
    ntfs::ReadRecordClaims(record, header, liveRuns_);
    std::size_t kept = before;
    for (std::size_t i = before; i < liveRuns_.size(); ++i) {
      const ntfs::ClusterStretch run = liveRuns_[i];
      if (kept != 0 && liveRuns_[kept - 1].First + liveRuns_[kept - 1].Count == run.First) {
        liveRuns_[kept - 1].Count += run.Count;
      } else {
        liveRuns_[kept++] = run;
      }
    }
    liveRuns_.resize(kept);
    return;
  }
  const std::size_t runsBefore = runs_.size();
  LoggedRecord logged;
  logged.Claims = ntfs::ReadRecordClaims(record, header, runs_);
  const std::size_t runs = runs_.size() - runsBefore;
  const bool mayLeadToRuns = header.BaseRecord == 0 && logged.Claims.HasAttributeList;
  if (runs == 0 && !mayLeadToRuns) return;
  logged.Sector = sector;
  logged.Number = number;
  logged.FirstRun = static_cast<uint32_t>(runsBefore);
  logged.RunCount = static_cast<uint32_t>(runs);
  records_.push_back(logged);
}

void NtfsClaimLog::Append(NtfsClaimLog&& other) {
  const auto shift = static_cast<uint32_t>(runs_.size());
  runs_.insert(runs_.end(), other.runs_.begin(), other.runs_.end());
  liveRuns_.insert(liveRuns_.end(), other.liveRuns_.begin(), other.liveRuns_.end());
  for (LoggedRecord& record : other.records_) {
    record.FirstRun += shift;
    records_.push_back(record);
  }
  unread_ += other.unread_;
  other.Clear();
}

void NtfsClaimLog::Clear() {
  std::vector<LoggedRecord>().swap(records_);
  std::vector<ntfs::ClusterStretch>().swap(runs_);
  std::vector<ntfs::ClusterStretch>().swap(liveRuns_);
  unread_ = 0;
}

ClusterOwners OwnersByRecordNumber(const NtfsClaimLog& log) {
  return BuildOwners(
      log, [](const LoggedRecord&) { return true; }, [](const LoggedRecord& record) { return uint64_t{record.Number}; },
      [](const LoggedRecord& record) { return uint64_t{record.Claims.Header.BaseRecord}; });
}

ClusterOwners OwnersByRecordSector(const NtfsClaimLog& log, const std::function<bool(uint64_t)>& inVolume,
                                   const std::function<uint64_t(uint32_t)>& baseSector) {
  return BuildOwners(
      log, [&](const LoggedRecord& record) { return inVolume(record.Sector); },
      [](const LoggedRecord& record) { return record.Sector; },
      [&](const LoggedRecord& record) { return baseSector(record.Claims.Header.BaseRecord); });
}

}  // namespace engine
