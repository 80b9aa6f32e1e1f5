/*
 * Adds up the bytes of the ticked files, turns the total into the label's text and hands that to
 * the host. The recovery mode and the file system code decide which record list an ID is looked up
 * in, and an ID with no record there adds nothing.
 */
#include "SelectedSize.h"

#include "ResultRows.h"
#include "copyout/CarvedFileSaving.h"
#include "results/ResultStore.h"

namespace engine {

uint64_t SelectedFileBytes(EngineContext& ctx, std::span<const uint32_t> tickedFileIds) {
  const uint16_t code = ctx.ActiveVolume.FileSystemCode;
  uint64_t total = 0;
  for (uint32_t id : tickedFileIds) {
    // The mode is tested before the file system, so File Trace hits are counted on a volume of
    // whatever file system code.
    if (ctx.RecoveryMode == kModeFileTrace) {
      if (const CarvedFile* hit = ctx.Results.FindCarvedFile(id)) total += CarvedHitBytes(ctx, hit->StartSector);
    } else if (code == kFileSystemFat16 || code == kFileSystemFat32) {
      if (const FatFileEntry* file = ctx.Results.FindFatFile(id)) total += file->Size;
    } else if (code == kFileSystemNtfs && ctx.RecoveryMode == kModeQuickScan) {
      if (const TreeFileNode* file = ctx.Results.FindTreeFile(id)) total += file->Size;
    } else if (code == kFileSystemNtfs && ctx.RecoveryMode == kModeExtensiveScan) {
      if (const NtfsFileNode* file = ctx.Results.FindNtfsFile(id)) total += file->Size;
    }
  }
  return total;
}

std::u16string SelectedSizeText(uint64_t bytes) {
  // Both divisions round down: 1,572,864 bytes, one and a half megabytes, show as 1.
  const uint64_t megabytes = bytes / 1024 / 1024;
  return u"Selected Size : " + DecimalText(static_cast<uint32_t>(megabytes)) + u" MB";
}

void UpdateSelectedSize(EngineContext& ctx, std::span<const uint32_t> tickedFileIds) {
  ctx.Host->SetSelectedSizeText(SelectedSizeText(SelectedFileBytes(ctx, tickedFileIds)));
}

}  // namespace engine
