#pragma once
// Where the MFT of an NTFS volume the Extensive Scan found by its folders alone
// (no boot sector of its own left) begins, as its own records tell it.

#include <cstdint>

#include "EngineContext.h"

namespace engine {

// Fills the volume's MftStart, MftMirrorStart and SectorsPerMftRecord: from its
// record of $MFT that lies where its own data begins, counted in the volume's
// clusters from its start (the copy in $MFTMirr lies elsewhere), and from the
// record of $MFTMirr after it; else, that record written over by a format since,
// from where the records of the folders claimed for it as volume `volumeNumber`
// put its start (a record's sector less its number of records, the number its
// header keeps), by the folder of the lowest number, which lies in the MFT's
// first piece if any does. Leaves them as they are when nothing tells.
void FindOwnMft(EngineContext& ctx, FoundVolume& volume, uint16_t volumeNumber);

}  // namespace engine
