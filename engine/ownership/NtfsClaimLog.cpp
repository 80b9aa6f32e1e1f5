#include "ownership/NtfsClaimLog.h"

#include <algorithm>
#include <unordered_map>

#include "EngineRecords.h"

namespace engine {
namespace {

// An extension record that belongs to no base record logged (its base is gone,
// or is another file's now: a stale extension of a record since reused) claims
// in a name of its own, kept apart from every base record's.
constexpr uint64_t kStrayExtensionKey = uint64_t{1} << 63;
// The records in use noted together claim as one.
constexpr uint64_t kLiveRecordsKey = uint64_t{1} << 62;

// Where a record's claims lie among the clusters of the volume the map is of.
class ClaimPlacement {
 public:
  // `volumeSectorsPerCluster`: 0 where every record is read in the volume's clusters.
  explicit ClaimPlacement(uint32_t volumeSectorsPerCluster, uint32_t volumeSectorsPerRecord = 0)
      : volume_(volumeSectorsPerCluster), volumeRecord_(volumeSectorsPerRecord) {}

  // Whether a record written with `own` sectors per cluster (0: not told) is of other clusters.
  bool Foreign(uint32_t own) const { return volume_ != 0 && own != 0 && own != volume_; }
  // Whether the record is of another MFT than the volume's (ntfs::OfAnotherMft).
  bool OfAnotherMft(const LoggedRecord& record) const {
    return volume_ != 0 &&
           ntfs::OfAnotherMft(record.SectorsPerCluster, record.SectorsPerRecord, volume_, volumeRecord_);
  }

  // The volume's clusters that hold the record's `count` clusters from `first`:
  // every one that holds a sector of them.
  ntfs::ClusterStretch Place(uint32_t own, uint64_t first, uint64_t count) const {
    if (!Foreign(own)) return {first, count};
    const uint64_t firstSector = SectorOf(first, own);
    const uint64_t endSector = SectorOf(count > UINT64_MAX - first ? UINT64_MAX : first + count, own);
    const uint64_t firstCluster = firstSector / volume_;
    const uint64_t endCluster = endSector / volume_ + (endSector % volume_ != 0 ? 1 : 0);
    return {firstCluster, endCluster - firstCluster};
  }
  uint64_t PlaceCluster(uint32_t own, uint64_t cluster) const {
    return cluster == kNoCluster ? kNoCluster : Place(own, cluster, 1).First;
  }

 private:
  // Damaged runs may name clusters past any volume: their sectors stop at the last.
  static uint64_t SectorOf(uint64_t cluster, uint32_t sectorsPerCluster) {
    return cluster > UINT64_MAX / sectorsPerCluster ? UINT64_MAX : cluster * sectorsPerCluster;
  }

  uint32_t volume_;
  uint32_t volumeRecord_;
};

// A record of another volume's log is in no order with the volume's own.
WriteOrder OrderOf(const LoggedRecord& record, const ClaimPlacement& placement) {
  if (placement.OfAnotherMft(record)) return {};
  return {record.LogSequence, record.LatestTime};
}

void TakeDataStart(ClaimantFacts& facts, const LoggedRecord& record, uint32_t sectorsPerCluster,
                   const ClaimPlacement& placement) {
  if (!record.HoldsDataStart || facts.FirstCluster != kNoCluster) return;
  facts.Size = record.DataSize;
  facts.FirstCluster = placement.PlaceCluster(sectorsPerCluster, record.DataFirstCluster);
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
ClusterOwners BuildOwners(const NtfsClaimLog& log, const ClaimPlacement& placement, Wanted wanted, KeyOf keyOf,
                          BaseKeyOf baseKeyOf) {
  struct Base {
    uint32_t Claimant = 0;
    const LoggedRecord* Record = nullptr;
  };
  // A claim: its claimant, its record, and the cluster size its runs are in (an
  // extension record's are its base record's).
  struct RecordClaim {
    uint32_t Claimant = 0;
    const LoggedRecord* Record = nullptr;
    uint32_t SectorsPerCluster = 0;
  };
  // Sized for every record at once: a volume's records are many, and a table
  // that grows step by step touches its memory over and over.
  const std::size_t records = log.Records().size();
  std::vector<ClaimantFacts> facts;
  facts.reserve(records);
  std::vector<RecordClaim> claims;
  claims.reserve(records);
  std::unordered_map<uint64_t, Base> bases;
  bases.reserve(records);
  for (const LoggedRecord& record : log.Records()) {
    if (!wanted(record) || record.BaseRecord != 0) continue;
    ClaimantFacts base;
    base.Key = keyOf(record);
    base.Live = record.InUse;
    base.Order = OrderOf(record, placement);
    TakeDataStart(base, record, record.SectorsPerCluster, placement);
    const auto claimant = static_cast<uint32_t>(facts.size());
    if (!bases.try_emplace(base.Key, Base{claimant, &record}).second) continue;  // met twice
    facts.push_back(base);
    claims.push_back({claimant, &record, record.SectorsPerCluster});
  }
  for (const LoggedRecord& record : log.Records()) {
    if (!wanted(record) || record.BaseRecord == 0) continue;
    const auto base = bases.find(baseKeyOf(record));
    if (base != bases.end() && BelongsTo(record, *base->second.Record)) {
      const uint32_t sectorsPerCluster = base->second.Record->SectorsPerCluster;
      TakeDataStart(facts[base->second.Claimant], record, sectorsPerCluster, placement);
      claims.push_back({base->second.Claimant, &record, sectorsPerCluster});
      continue;
    }
    ClaimantFacts stray;
    stray.Key = kStrayExtensionKey | keyOf(record);
    stray.Live = record.InUse;
    stray.Order = OrderOf(record, placement);
    stray.Order.Second = 0;  // its base record's times are not at hand
    TakeDataStart(stray, record, record.SectorsPerCluster, placement);
    claims.push_back({static_cast<uint32_t>(facts.size()), &record, record.SectorsPerCluster});
    facts.push_back(stray);
  }

  ClusterOwners owners;
  owners.Reserve(facts.size() + 1, log.Runs().size() + log.LiveRuns().size());
  for (const ClaimantFacts& claimant : facts) owners.AddClaimant(claimant);
  for (const RecordClaim& claim : claims) {
    const LoggedRecord& record = *claim.Record;
    for (uint32_t i = 0; i < record.RunCount + record.FreedRuns; ++i) {
      const ntfs::ClusterStretch& run = log.Runs()[record.FirstRun + i];
      const ntfs::ClusterStretch placed = placement.Place(claim.SectorsPerCluster, run.First, run.Count);
      // Where a unit was written before it was compressed the record no longer
      // tells: a guess, weighed by when it was written.
      owners.AddClaim(claim.Claimant, placed.First, placed.Count,
                      i < record.RunCount ? ClaimBasis::Recorded : ClaimBasis::Guessed);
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

void NtfsClaimLog::AddLiveRun(const ntfs::ClusterStretch& run) {
  // Files written one after another lie side by side: their stretches join.
  if (!liveRuns_.empty() && liveRuns_.back().First + liveRuns_.back().Count == run.First) {
    liveRuns_.back().Count += run.Count;
  } else {
    liveRuns_.push_back(run);
  }
}

void NtfsClaimLog::Log(const ntfs::RecordClaims& claims, const ntfs::RecordHeader& header, uint64_t sector,
                       uint32_t number, std::size_t recordBytes, std::span<const ntfs::ClusterStretch> named) {
  LoggedRecord logged;
  logged.Sector = sector;
  logged.LogSequence = header.LogSequence;
  logged.LatestTime = claims.LatestTime;
  logged.DataSize = claims.DataSize;
  logged.DataFirstCluster = claims.DataFirstCluster;
  logged.Number = number;
  logged.BaseRecord = header.BaseRecord;
  logged.FirstRun = static_cast<uint32_t>(runs_.size());
  logged.RunCount = static_cast<uint32_t>(named.size());
  logged.Sequence = header.Sequence;
  logged.BaseSequence = header.BaseSequence;
  logged.InUse = (header.Flags & ntfs::kRecordInUse) != 0;
  logged.HoldsDataStart = claims.HoldsDataStart;
  logged.SectorsPerCluster = static_cast<uint8_t>(claims.SectorsPerCluster);
  logged.SectorsPerRecord = static_cast<uint8_t>(recordBytes / kSectorSize);
  runs_.insert(runs_.end(), named.begin(), named.end());
  // More freed stretches than an entry counts end in one that spans the rest:
  // clusters between them are weighed too, none is missed.
  constexpr std::size_t kMost = UINT8_MAX;
  const std::size_t kept = std::min(freed_.size(), kMost);
  runs_.insert(runs_.end(), freed_.begin(), freed_.begin() + static_cast<std::ptrdiff_t>(kept));
  if (freed_.size() > kMost) {
    uint64_t first = UINT64_MAX;
    uint64_t end = 0;
    for (std::size_t i = kMost - 1; i < freed_.size(); ++i) {
      first = std::min(first, freed_[i].First);
      end = std::max(end, freed_[i].First + freed_[i].Count);
    }
    runs_.back() = {first, end - first};
  }
  logged.FreedRuns = static_cast<uint8_t>(kept);
  records_.push_back(logged);
}

void NtfsClaimLog::Note(std::span<const uint8_t> record, const ntfs::RecordHeader& header, uint64_t sector,
                        uint32_t number, LiveRecords live) {
  read_.clear();
  freed_.clear();
  const ntfs::RecordClaims claims = ntfs::ReadRecordClaims(record, header, read_, freed_);
  if (live == LiveRecords::Together && (header.Flags & ntfs::kRecordInUse) != 0) {
    for (const ntfs::ClusterStretch& run : read_) AddLiveRun(run);
    if (!freed_.empty()) Log(claims, header, sector, number, record.size(), {});
    return;
  }
  const bool mayLeadToRuns = header.BaseRecord == 0 && claims.HasAttributeList;
  if (read_.empty() && freed_.empty() && !mayLeadToRuns) return;
  Log(claims, header, sector, number, record.size(), read_);
}

void NtfsClaimLog::Append(NtfsClaimLog& later) {
  const auto runsBefore = static_cast<uint32_t>(runs_.size());
  for (LoggedRecord& record : later.records_) {
    record.FirstRun += runsBefore;
    records_.push_back(record);
  }
  runs_.insert(runs_.end(), later.runs_.begin(), later.runs_.end());
  for (const ntfs::ClusterStretch& run : later.liveRuns_) AddLiveRun(run);
  unread_ += later.unread_;
  later.records_.clear();
  later.runs_.clear();
  later.liveRuns_.clear();
  later.unread_ = 0;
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
      log, ClaimPlacement(0), [](const LoggedRecord&) { return true; },
      [](const LoggedRecord& record) { return uint64_t{record.Number}; },
      [](const LoggedRecord& record) { return uint64_t{record.BaseRecord}; });
}

ClusterOwners OwnersByRecordSector(const NtfsClaimLog& log, uint32_t sectorsPerCluster,
                                   const std::function<bool(uint64_t)>& inVolume,
                                   const std::function<uint64_t(uint32_t)>& baseSector, uint32_t sectorsPerRecord) {
  return BuildOwners(
      log, ClaimPlacement(sectorsPerCluster, sectorsPerRecord),
      [&](const LoggedRecord& record) { return inVolume(record.Sector); },
      [](const LoggedRecord& record) { return record.Sector; },
      [&](const LoggedRecord& record) { return baseSector(record.BaseRecord); });
}

}  // namespace engine
