/*
 * Sends one file through the ordinary save routines in a session marked for preview copies, then
 * reads that session's tally to decide whether there is a copy to show. The overloads without a
 * session make one for the single call and hand on to those that take the caller's.
 */
#include "copyout/PreviewCopy.h"

namespace engine {

namespace {

bool Shown(const SaveTally& tally, std::u16string* whyNot) {
  const bool written = PreviewCopyWritten(tally);
  // The caller's string is written only on refusal; a copy that can be shown leaves it as it was.
  if (!written && whyNot != nullptr) *whyNot = PreviewCopyRefusal(tally);
  return written;
}

// A preview copy is no save: no questions, and what the session tallied before is not its.
void StartPreviewCopy(SaveSession& session) {
  session.PreviewCopies = true;
  // Without the reset, a file written earlier in a kept session would make this copy count as
  // written.
  session.Tally = SaveTally{};
  session.TargetRenamedWhy.clear();
}

}  // namespace

bool PreviewCopyWritten(const SaveTally& tally) { return tally.WrittenToTheEnd() != 0; }

std::u16string PreviewCopyRefusal(const SaveTally& tally) {
  // The order matters: when several lists are filled, the first one tested here gives the reason.
  if (!tally.OverwrittenFiles.empty()) return tally.OverwrittenFiles.front().Why;
  if (!tally.CouldNotGoOn.empty()) return tally.CouldNotGoOn;
  if (!tally.CutFiles.empty()) return tally.CutFiles.front().Why;
  if (!tally.UnkeptFiles.empty()) return tally.UnkeptFiles.front().Why;
  for (const std::u16string& note : tally.FailureNotes)
    if (!note.empty()) return note;
  if (!tally.SkippedFiles.empty()) return tally.SkippedFiles.front().Why;
  if (!tally.SkippedByChoice.empty()) return tally.SkippedByChoice.front().Why;
  return {};
}

bool WriteFatPreviewCopy(EngineContext& ctx, SaveSession& session, FatFileSaveRequest request, std::u16string* whyNot) {
  StartPreviewCopy(session);
  request.VisibleSave = false;
  SaveFatFile(ctx, session, request);
  return Shown(session.Tally, whyNot);
}

bool WriteNtfsPreviewCopy(EngineContext& ctx, SaveSession& session, NtfsSaveRequest request, std::u16string* whyNot) {
  StartPreviewCopy(session);
  request.VisibleSave = false;
  SaveNtfsFile(ctx, session, request);
  return Shown(session.Tally, whyNot);
}

bool WriteFatPreviewCopy(EngineContext& ctx, FatFileSaveRequest request, std::u16string* whyNot) {
  SaveSession session;
  return WriteFatPreviewCopy(ctx, session, std::move(request), whyNot);
}

bool WriteNtfsPreviewCopy(EngineContext& ctx, NtfsSaveRequest request, std::u16string* whyNot) {
  SaveSession session;
  return WriteNtfsPreviewCopy(ctx, session, std::move(request), whyNot);
}

}  // namespace engine
