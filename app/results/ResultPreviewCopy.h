// The preview copy of a file of the results: the engine's copy-out of whichever
// kind of record the scan made, written into a folder the preview writes into. The
// results list copies the file clicked on the window's thread, the preview of a
// page the files it names on threads of their own: each holds the engine context's
// ResultsInUse while it copies.
#pragma once

#include <string>

#include "Framework.h"

namespace engine {
struct EngineContext;
struct SaveSession;
struct FatFileEntry;
struct TreeFileNode;
struct NtfsFileNode;
struct CarvedFile;
}  // namespace engine

// The record of a file of the results, of whichever kind the scan made.
struct ResultFileRecord {
  const engine::FatFileEntry* fat = nullptr;
  const engine::TreeFileNode* quick = nullptr;
  const engine::NtfsFileNode* extensive = nullptr;
  const engine::CarvedFile* carved = nullptr;
};

// Writes the preview copy `copyName` of the file into `folder` (no filters, no
// policies, no save dialog); why not, when it could not. With `session`, in that
// session, kept from copy to copy (a page's files).
bool WriteResultPreviewCopy(engine::EngineContext& ctx, const ResultFileRecord& file, const CString& folder,
                            const CString& copyName, std::u16string* whyNot, engine::SaveSession* session = nullptr);
