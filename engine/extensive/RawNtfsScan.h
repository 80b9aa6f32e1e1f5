#pragma once
// The raw NTFS scan of an Extensive Scan: FILE records (of 1,024 to 4,096 bytes),
// INDX blocks and NTFS boot sectors anywhere in the range. A sector with the boot
// mark 0x55 0xAA is never taken for a record or a block.

#include <cstdint>
#include <span>

#include "EngineContext.h"

namespace engine {

bool IsNtfsBootCandidate(std::span<const uint8_t> sector);
// "FILE" at 0 with a record's size (1,024, 2,048 or 4,096) as its allocated size (at 28).
bool IsRawFileRecord(std::span<const uint8_t> sector);

// Fills BootSectors, NtfsFolders, NtfsFiles and IndxBlocks. Sets no flag: the
// analysis that follows does.
void ScanRawNtfs(EngineContext& ctx);

}  // namespace engine
