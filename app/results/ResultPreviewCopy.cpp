/*
 * Turns one recovered record into a file on disk by choosing the engine's save routine from
 * whichever record pointer is set. The pointers are tried in the order fat, quick or extensive,
 * carved, and the first one set decides.
 */
#include "ResultPreviewCopy.h"

#include "EngineContext.h"
#include "UiText.h"
#include "copyout/CarvedFileSaving.h"
#include "copyout/FatFileSaving.h"
#include "copyout/PreviewCopy.h"
#include "ntfs/NtfsCopyOut.h"
#include "results/ResultStore.h"

bool WriteResultPreviewCopy(engine::EngineContext& ctx, const ResultFileRecord& file, const CString& folder,
                            const CString& copyName, std::u16string* whyNot, engine::SaveSession* session) {
  // The save routines take the folder without its closing "\"; the carved range
  // appends the name to the text as it is.
  CString bare = folder;
  // A drive root keeps its backslash, because "C:" alone means the current folder of that drive:
  // "C:\" has length 3 and stays, "C:\Temp\" becomes "C:\Temp".
  if (bare.GetLength() > 3 && bare.Right(1) == L"\\") bare = bare.Left(bare.GetLength() - 1);
  const std::u16string target = ToU16(bare);
  const std::u16string name = ToU16(copyName);
  if (file.fat != nullptr) {
    engine::FatFileSaveRequest request = engine::FatSaveRequestFor(*file.fat, target);
    // Set after the request is built from the record, so that copyName is the name that counts.
    request.Name = name;
    return session != nullptr ? engine::WriteFatPreviewCopy(ctx, *session, request, whyNot)
                              : engine::WriteFatPreviewCopy(ctx, request, whyNot);
  }
  if (file.quick != nullptr || file.extensive != nullptr) {
    engine::NtfsSaveRequest request = file.quick != nullptr ? engine::NtfsSaveRequestFor(*file.quick, target)
                                                            : engine::NtfsSaveRequestFor(*file.extensive, target);
    request.FileName = name;
    return session != nullptr ? engine::WriteNtfsPreviewCopy(ctx, *session, request, whyNot)
                              : engine::WriteNtfsPreviewCopy(ctx, request, whyNot);
  }
  if (file.carved != nullptr) {
    CString withSlash = folder;
    // Without the backslash, "C:\Temp" and "a.jpg" would join as "C:\Tempa.jpg"; an empty folder
    // stays empty, since a lone "\" would mean the root.
    if (!withSlash.IsEmpty() && withSlash.Right(1) != L"\\") withSlash += L"\\";
    return engine::SaveCarvedRange(ctx, ToU16(withSlash), name, file.carved->StartSector) != 0;
  }
  return false;
}
