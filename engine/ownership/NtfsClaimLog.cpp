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

WriteOrder OrderOf(const LoggedRecord& record) { return {record.LogSequence, record.LatestTime}; }

void TakeDataStart(ClaimantFacts& facts, const LoggedRecord& record) {
  if (!record.HoldsDataStart || facts.FirstCluster != kNoCluster) return;
  facts.Size = record.DataSize;
  facts.FirstCluster = record.DataFirstCluster;
}

// Whether an extension record belongs to `base` as it is now.
bool BelongsTo(const LoggedRecord& extension, const LoggedRecord& base) {
  ntfs::RecordHeader header;
  header.Flags = base.InUse ? ntfs::kRecordInUse : 0;
  header.Sequence = base.Sequence;
  return ntfs::ExtensionBelongs(extension.BaseSequence, header);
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
    if (!wanted(record) || record.BaseRecord != 0) continue;
    ClaimantFacts base;
    base.Key = keyOf(record);
    base.Live = record.InUse;
    base.Order = OrderOf(record);
    TakeDataStart(base, record);
    const auto claimant = static_cast<uint32_t>(facts.size());
    if (!bases.try_emplace(base.Key, Base{claimant, &record}).second) continue;  // met twice
    facts.push_back(base);
    claims.emplace_back(claimant, &record);
  }
  for (const LoggedRecord& record : log.Records()) {
    if (!wanted(record) || record.BaseRecord == 0) continue;
    const auto base = bases.find(baseKeyOf(record));
    if (base != bases.end() && BelongsTo(record, *base->second.Record)) {
      TakeDataStart(facts[base->second.Claimant], record);
      claims.emplace_back(base->second.Claimant, &record);
      continue;
    }
    ClaimantFacts stray;
    stray.Key = kStrayExtensionKey | keyOf(record);
    stray.Live = record.InUse;
    stray.Order = {record.LogSequence, 0};
    TakeDataStart(stray, record);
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
  read_.clear();
  const ntfs::RecordClaims claims = ntfs::ReadRecordClaims(record, header, read_);
  if (live == LiveRecords::Together && (header.Flags & ntfs::kRecordInUse) != 0) {
    // Files written one after another lie side by side: their stretches join.
    for (const ntfs::ClusterStretch& run : read_) {
      if (!liveRuns_.empty() && liveRuns_.back().First + liveRuns_.back().Count == run.First) {
        liveRuns_.back().Count += run.Count;
      } else {
        liveRuns_.push_back(run);
      }
    }
    return;
  }
  const bool mayLeadToRuns = header.BaseRecord == 0 && claims.HasAttributeList;
  if (read_.empty() && !mayLeadToRuns) return;
  LoggedRecord logged;
  logged.Sector = sector;
  logged.LogSequence = header.LogSequence;
  logged.LatestTime = claims.LatestTime;
  logged.DataSize = claims.DataSize;
  logged.DataFirstCluster = claims.DataFirstCluster;
  logged.Number = number;
  logged.BaseRecord = header.BaseRecord;
  logged.FirstRun = static_cast<uint32_t>(runs_.size());
  logged.RunCount = static_cast<uint32_t>(read_.size());
  logged.Sequence = header.Sequence;
  logged.BaseSequence = header.BaseSequence;
  logged.InUse = (header.Flags & ntfs::kRecordInUse) != 0;
  logged.HoldsDataStart = claims.HoldsDataStart;
  runs_.insert(runs_.end(), read_.begin(), read_.end());
  records_.push_back(logged);
}

void NtfsClaimLog::Clear() {
  std::deque<LoggedRecord>().swap(records_);
  std::deque<ntfs::ClusterStretch>().swap(runs_);
  std::deque<ntfs::ClusterStretch>().swap(liveRuns_);
  std::vector<ntfs::ClusterStretch>().swap(read_);
  unread_ = 0;
}

ClusterOwners OwnersByRecordNumber(const NtfsClaimLog& log) {
  return BuildOwners(
      log, [](const LoggedRecord&) { return true; }, [](const LoggedRecord& record) { return uint64_t{record.Number}; },
      [](const LoggedRecord& record) { return uint64_t{record.BaseRecord}; });
}

ClusterOwners OwnersByRecordSector(const NtfsClaimLog& log, const std::function<bool(uint64_t)>& inVolume,
                                   const std::function<uint64_t(uint32_t)>& baseSector) {
  return BuildOwners(
      log, [&](const LoggedRecord& record) { return inVolume(record.Sector); },
      [](const LoggedRecord& record) { return record.Sector; },
      [&](const LoggedRecord& record) { return baseSector(record.BaseRecord); });
}

}  // namespace engine
