#pragma once
// The ownership map of an NTFS volume: every record's runs, from the records
// the scan logged (NtfsClaimLog.h) or, where it did not log them all (a loaded
// snapshot, a walk stopped early), from the records read again. $Bitmap is a
// hint only: a cluster it marks and no record claims is not taken. Where some
// records of the volume could not be read, a cluster it marks may be theirs. On a
// volume the Extensive Scan found, a record in use none of whose clusters it
// marks was left by a volume formatted over: the newer volume's records replaced
// some of that one's, whose claims are gone (RecordsReplacedByAFormat). After
// a deleted file's copy, the $Bitmap bits of the clusters it read unmarked are
// read again from the drive (VolumeOwnership::SetAllocationNow).

#include <memory>

#include "EngineContext.h"
#include "ownership/VolumeOwnership.h"

namespace engine {

std::unique_ptr<VolumeOwnership> BuildNtfsOwnership(EngineContext& ctx);

}  // namespace engine
