#pragma once
// The copy of a listed file that the preview shows, written along the save's
// own roads (no filters, policies, questions or report). One rule, for every
// file system, says whether there is a copy to show: one written to its end is
// shown, also when it is damaged or laid out by a guess, so that the user sees
// what a save would write and judges it; one cut short, overwritten, skipped or
// never created is not, and the preview says why in the save's own words.

#include <string>

#include "EngineContext.h"
#include "copyout/FatFileSaving.h"
#include "ntfs/NtfsCopyOut.h"

namespace engine {

// Whether the copy a preview session wrote is one to show.
bool PreviewCopyWritten(const SaveTally& tally);
// Why there is no copy to show, in the save's words ("its first cluster now belongs
// to another file"); empty where the save recorded no reason.
std::u16string PreviewCopyRefusal(const SaveTally& tally);

// Writes the preview copy of a FAT file (request.Name: the copy's name) or an
// NTFS file (request.FileName); true when there is a copy to show, else why not
// in `whyNot` (when given).
bool WriteFatPreviewCopy(EngineContext& ctx, FatFileSaveRequest request, std::u16string* whyNot = nullptr);
bool WriteNtfsPreviewCopy(EngineContext& ctx, NtfsSaveRequest request, std::u16string* whyNot = nullptr);
// The same in a session the caller keeps from copy to copy (the files a page names):
// what a save reads once for many files (a FAT folder's entries, the MFT's map) is
// read once for them too. Each copy is judged by itself.
bool WriteFatPreviewCopy(EngineContext& ctx, SaveSession& session, FatFileSaveRequest request,
                         std::u16string* whyNot = nullptr);
bool WriteNtfsPreviewCopy(EngineContext& ctx, SaveSession& session, NtfsSaveRequest request,
                          std::u16string* whyNot = nullptr);

}  // namespace engine
