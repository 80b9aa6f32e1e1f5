/*
 * Walks the range batch by batch and sorts each sector by its first match: boot mark, file record,
 * then index block. Boot sectors are listed here, while records and blocks go to the filing
 * functions with the bytes that follow them. Totals are kept in ResultStore, and comparing them
 * around a batch decides which counters are shown.
 */
#include "extensive/RawNtfsScan.h"

#include "LeBytes.h"
#include "SectorReader.h"
#include "extensive/NtfsRecordFiling.h"
#include "extensive/RawScanBatches.h"
#include "extensive/ScanText.h"
#include "ntfs/MftRecord.h"
#include "ntfs/NtfsBootSector.h"
#include "results/ResultStore.h"

namespace engine {

bool IsNtfsBootCandidate(std::span<const uint8_t> sector) {
  return HasBootMark(sector) && NamesNtfs(sector);
}

bool IsRawFileRecord(std::span<const uint8_t> sector) { return ntfs::RecordSizeOf(sector).has_value(); }

void ScanRawNtfs(EngineContext& ctx) {
  ResultStore& results = ctx.Results;
  // A 1 left by an earlier scan would end the per-sector loop before its first sector.
  ctx.ScanControl.StopOrDone.store(0);
  ForEachRawBatch(ctx, [&](const RawBatch& batch) {
    ShowScanCounter(ctx, ScanCounter::CurrentSector, batch.FirstSector);
    const int32_t bootBefore = results.BootSectorCount;
    const int32_t foldersBefore = results.CandidateFolderCount;
    const int32_t filesBefore = results.NtfsFileCount;
    const int32_t blocksBefore = results.IndxBlockCount;
    for (uint32_t i = 0; i < batch.SectorCount && !StopFlagSet(ctx); ++i) {
      // From this sector to the batch's end: a record or block that fits is not read again.
      const std::span<const uint8_t> rest = batch.Bytes.subspan(size_t{i} * kSectorSize);
      const std::span<const uint8_t> sector = rest.first(kSectorSize);
      const auto sectorNumber = static_cast<uint32_t>(batch.FirstSector + i);
      if (HasBootMark(sector)) {
        // Each boot sector is listed and counted once.
        if (IsNtfsBootCandidate(sector)) {
          AppendSectorNumber(ctx, results.BootSectors, sectorNumber);
          results.BootSectorCount += 1;
        }
      } else if (const std::optional<uint32_t> recordBytes = ntfs::RecordSizeOf(sector)) {
        if (rest.size() >= *recordBytes) {
          ProcessMftRecord(ctx, sectorNumber, rest.first(*recordBytes));
        } else {
          // The record runs past the batch: a 1,024-byte one starting in the last sector has only
          // 512 bytes in rest, so it is read again whole, 2 sectors from its own start.
          std::vector<uint8_t> record(*recordBytes);
          ReadSectors(ctx, sectorNumber, *recordBytes / kSectorSize, record);
          ProcessMftRecord(ctx, sectorNumber, record);
        }
      } else if (BytesAre(sector, 0, "INDX")) {
        // Unlike a record, a block is handed over with whatever the batch still holds, which may
        // be a single sector.
        AddIndxBlock(ctx, sectorNumber, rest);
      }
    }
    // A stop inside the batch still reaches these lines, so what was found before it is shown.
    if (results.BootSectorCount != bootBefore) ShowScanCounter(ctx, ScanCounter::BootSectors, results.BootSectorCount);
    if (results.CandidateFolderCount != foldersBefore) {
      ShowScanCounter(ctx, ScanCounter::FoldersFound, results.CandidateFolderCount);
    }
    if (results.NtfsFileCount != filesBefore) ShowScanCounter(ctx, ScanCounter::FilesFound, results.NtfsFileCount);
    if (results.IndxBlockCount != blocksBefore) ShowScanCounter(ctx, ScanCounter::IndexBlocks, results.IndxBlockCount);
    return true;
  });
  // A raw scan stopped before its end met only some of the records.
  results.FoundNtfsClaimsLogged = !StopFlagSet(ctx);
}

}  // namespace engine
