#include "ownership/NtfsOwnership.h"

#include <algorithm>
#include <deque>

#include "ntfs/ClusterBitmap.h"
#include "ntfs/MftRecordReader.h"
#include "ntfs/MftRecordStream.h"
#include "ntfs/MftRunMap.h"
#include "ownership/NtfsClaimLog.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

// $MFTMirr holds copies of the MFT's first four records.
constexpr uint32_t kMirroredRecords = 4;

// Every record of the volume's MFT, read again: a scan that did not log them
// (a snapshot loaded, a walk stopped before its end).
NtfsClaimLog LogEveryMftRecord(EngineContext& ctx) {
  NtfsClaimLog log;
  const ntfs::MftRunMap map = ntfs::BuildMftRunMap(ctx, ctx.ActiveVolume);
  if (map.RunCount() == 0) return log;
  const uint64_t records = std::min<uint64_t>(map.RecordCount(), UINT32_MAX);
  ntfs::MftRecordStream stream(ctx, map, ntfs::MftRecordStream::ReadAheadGains(), nullptr, &log);
  std::span<const uint8_t> record;
  uint64_t sector = 0;
  for (uint64_t j = 0; j < records; ++j) stream.Read(j, record, sector);
  return log;
}

// The records a found volume's lists hold, read again where the scan found them.
NtfsClaimLog LogListedRecords(EngineContext& ctx, uint64_t firstSector, uint64_t lastSector) {
  NtfsClaimLog log;
  ntfs::RecordBuffer buffer{};
  const auto note = [&](uint64_t sector) {
    if (sector < firstSector || sector > lastSector) return;
    if (!ntfs::Usable(ntfs::ReadRecordFoundAt(ctx, sector, buffer))) return;
    const auto header = ntfs::ReadRecordHeader(buffer);
    if (header) {
      log.Note(buffer, *header, sector, ntfs::OwnRecordNumber(buffer, *header).value_or(0), LiveRecords::ByName);
    }
  };
  for (const NtfsFileNode& file : ctx.Results.NtfsFiles) note(file.RecordSector);
  for (const NtfsFolderNode& folder : ctx.Results.NtfsFolders) note(folder.RecordSector);
  return log;
}

// Whether the found volume holds records that a format over them left reading as
// live: a record in use none of whose clusters the volume's $Bitmap gives to a
// file. The newer volume's records (its own, and files written to it since) then
// lie where some of the older one's did. `inVolume`: the sectors of the volume's
// own records (not another volume's, nor $MFTMirr's copies).
template <class InVolume>
bool HoldsRecordsOfAnEarlierFormat(EngineContext& ctx, const NtfsClaimLog& log, InVolume inVolume) {
  ntfs::MftRecordReader records;
  ntfs::ClusterBitmap bitmap = ntfs::ReadClusterBitmap(ctx, records);
  if (!bitmap.Known()) return false;
  const VolumeParameters& volume = ctx.ActiveVolume;
  const std::deque<ntfs::ClusterStretch>& runs = log.Runs();
  for (const LoggedRecord& record : log.Records()) {
    if (!record.InUse || record.RunCount == 0 || !inVolume(record.Sector)) continue;
    // A record of other clusters or size is of an MFT of its own, weighed apart.
    if (ntfs::OfAnotherMft(record.SectorsPerCluster, record.SectorsPerRecord, volume.SectorsPerCluster,
                           volume.SectorsPerMftRecord)) {
      continue;
    }
    bool given = false;
    for (uint64_t r = record.FirstRun; r < uint64_t{record.FirstRun} + record.RunCount && r < runs.size() && !given;
         ++r) {
      for (uint64_t done = 0; done < runs[r].Count && !given;) {
        done += bitmap.Stretch(ctx, runs[r].First + done, runs[r].Count - done, given);
      }
    }
    if (!given) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<VolumeOwnership> BuildNtfsOwnership(EngineContext& ctx) {
  ResultStore& results = ctx.Results;
  ClusterOwners owners;
  uint64_t unread = 0;
  bool replaced = false;
  if (ctx.RecoveryMode == kModeExtensiveScan) {
    const uint64_t first = uint64_t{ctx.ActiveVolume.ClusterBase} + 1;
    const uint64_t last = ctx.ActiveVolume.EndSector != 0 ? ctx.ActiveVolume.EndSector : UINT64_MAX;
    NtfsClaimLog reread;
    const NtfsClaimLog& log =
        results.FoundNtfsClaimsLogged ? results.FoundNtfsClaims : (reread = LogListedRecords(ctx, first, last));
    const ntfs::MftRunMap map = ntfs::BuildMftRunMap(ctx, ctx.ActiveVolume);
    // $MFTMirr's copies of the first records are those records met again.
    const uint64_t mirror = ctx.ActiveVolume.MftMirrorStart;
    const uint64_t mirrorSectors = uint64_t{kMirroredRecords} * map.SectorsOfEachRecord();
    const auto inVolume = [&](uint64_t sector) {
      const bool copy = mirror != 0 && sector >= mirror && sector < mirror + mirrorSectors;
      return sector >= first && sector <= last && !copy;
    };
    owners = OwnersByRecordSector(
        log, ctx.ActiveVolume.SectorsPerCluster, inVolume,
        [&](uint32_t number) { return map.RunCount() == 0 ? 0 : ntfs::MftRecordToSector(map, number); },
        ctx.ActiveVolume.SectorsPerMftRecord);
    replaced = HoldsRecordsOfAnEarlierFormat(ctx, log, inVolume);
  } else {
    NtfsClaimLog reread;
    const NtfsClaimLog& log = results.NtfsClaimsLogged ? results.NtfsClaims : (reread = LogEveryMftRecord(ctx));
    owners = OwnersByRecordNumber(log);
    unread = log.Unread();
    // The map holds all the walk's log told (a map made again reads the MFT again).
    results.NtfsClaims.Clear();
    results.NtfsClaimsLogged = false;
  }
  // Where some records could not be read, what $Bitmap marks may be theirs: it
  // weighs in for every copy, and its reads count.
  std::shared_ptr<ntfs::ClusterBitmap> marking;
  if (unread != 0) {
    ntfs::MftRecordReader records;
    marking = std::make_shared<ntfs::ClusterBitmap>(ntfs::ReadClusterBitmap(ctx, records, ntfs::BitmapReads::Counted));
  }
  // What a deleted file's clusters were before any of them was read: as the
  // Quick Scan began, else as now, read quietly and held.
  std::shared_ptr<ntfs::ClusterBitmap> before;
  if (ctx.RecoveryMode != kModeExtensiveScan && results.NtfsBitmapAtScan && results.NtfsBitmapAtScan->Known()) {
    before = results.NtfsBitmapAtScan;
  } else if (marking) {
    before = marking;
  } else {
    before = ntfs::ReadWholeClusterBitmap(ctx);
  }
  const auto marksOf = [](std::shared_ptr<ntfs::ClusterBitmap> bitmap) {
    return [bitmap](EngineContext& context, uint64_t first, uint64_t count, bool& marked) {
      return bitmap->Stretch(context, first, count, marked);
    };
  };
  std::unique_ptr<VolumeOwnership> ownership;
  if (unread == 0) {
    ownership = std::make_unique<VolumeOwnership>(std::move(owners), nullptr, ClusterVerdict::Own);
    if (replaced) ownership->NoteRecordsReplacedByAFormat();
  } else {
    ownership = std::make_unique<VolumeOwnership>(std::move(owners), marksOf(marking), ClusterVerdict::Shared);
  }
  // A file written since is in no record the scan read: $Bitmap, read again,
  // tells which clusters it took. A bit already set before (no record stands
  // behind it: a hint) tells nothing new.
  ownership->SetAllocationNow(
      [before](EngineContext& context, std::span<const LayoutRun> clusters) {
        return before->AnyInUseOnDrive(context, clusters);
      },
      marksOf(before));
  return ownership;
}


}  // namespace engine
