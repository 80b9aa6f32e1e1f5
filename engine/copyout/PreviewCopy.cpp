#include "copyout/PreviewCopy.h"

namespace engine {

bool PreviewCopyWritten(const SaveTally& tally) { return tally.WrittenToTheEnd() != 0; }

bool WriteFatPreviewCopy(EngineContext& ctx, FatFileSaveRequest request) {
  SaveSession session;
  session.AskAfterFailures = false;
  request.VisibleSave = false;
  SaveFatFile(ctx, session, request);
  return PreviewCopyWritten(session.Tally);
}

bool WriteNtfsPreviewCopy(EngineContext& ctx, NtfsSaveRequest request) {
  SaveSession session;
  session.AskAfterFailures = false;
  request.VisibleSave = false;
  SaveNtfsFile(ctx, session, request);
  return PreviewCopyWritten(session.Tally);
}

}  // namespace engine
