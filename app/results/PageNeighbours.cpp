#include "PageNeighbours.h"

#include "CResultListCtrl.h"
#include "EngineContext.h"
#include "UiText.h"
#include "results/ResultStore.h"

namespace {

// File names match as the file systems match them: without regard to case.
bool SameName(const std::u16string& name, const std::wstring& wanted) {
  return name.size() == wanted.size() &&
         ::CompareStringOrdinal(reinterpret_cast<const wchar_t*>(name.c_str()), static_cast<int>(name.size()),
                                wanted.c_str(), static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
}

// The record of that name in the list, one not deleted before a deleted one.
template <typename Record>
const Record* Named(const std::vector<Record*>& records, const std::wstring& name) {
  const Record* found = nullptr;
  for (const Record* record : records) {
    if (!SameName(record->Name, name)) continue;
    if (!record->Deleted) return record;
    if (found == nullptr) found = record;
  }
  return found;
}

}  // namespace

UINT PageNeighbourMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"PelmoPageNeighbourCopy");
  return message;
}

LRESULT CResultListCtrl::OnCopyPageNeighbour(WPARAM, LPARAM lParam) {
  auto* request = reinterpret_cast<PageNeighbourRequest*>(lParam);
  if (request == nullptr || request->preview != previewNumber_ || request->relative.empty()) return 0;
  // Folder by folder from the page's own; a name that is no file of the last is missing.
  std::vector<std::wstring> parts;
  for (std::size_t start = 0; start <= request->relative.size();) {
    std::size_t end = request->relative.find(L'\\', start);
    if (end == std::wstring::npos) end = request->relative.size();
    parts.push_back(request->relative.substr(start, end - start));
    start = end + 1;
  }
  if (parts.size() > 64) return 0;
  const uint16_t code = ctx_.ActiveVolume.FileSystemCode;
  const bool fat = code == engine::kFileSystemFat16 || code == engine::kFileSystemFat32;
  const bool quick = !fat && ctx_.RecoveryMode == engine::kModeQuickScan;
  if (ctx_.RecoveryMode == engine::kModeFileTrace) return 0;
  uint32_t folder = pageFolderKey_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (fat) {
      const engine::FatFolderEntry* next = Named(ctx_.Results.FatFoldersIn(folder), parts[i]);
      if (next == nullptr) return 0;
      folder = next->FirstCluster;
    } else if (quick) {
      const engine::TreeFolderNode* next = Named(ctx_.Results.TreeFoldersIn(folder), parts[i]);
      if (next == nullptr) return 0;
      folder = next->Id;
    } else {
      const engine::NtfsFolderNode* next = Named(ctx_.Results.NtfsFoldersIn(folder), parts[i]);
      if (next == nullptr || next->OwnId == 0) return 0;
      folder = next->OwnId;
    }
  }
  FileRecordRef file;
  uint64_t size = 0;
  if (fat) {
    file.fat = Named(ctx_.Results.FatFilesIn(folder), parts.back());
    if (file.fat != nullptr) size = file.fat->Size;
  } else if (quick) {
    file.quick = Named(ctx_.Results.TreeFilesIn(folder), parts.back());
    if (file.quick != nullptr) size = file.quick->Size;
  } else {
    file.extensive = Named(ctx_.Results.NtfsFilesIn(folder), parts.back());
    if (file.extensive != nullptr) size = file.extensive->Size;
  }
  if ((file.fat == nullptr && file.quick == nullptr && file.extensive == nullptr) || size > kLargestPreviewBytes)
    return 0;
  // Written where the page's copy was, with the user's yes to that (none is asked
  // here, inside a loader's wait).
  const CString& copyFolder = pageCopyFolder_;
  if (copyFolder.IsEmpty()) return 0;
  const CString copyName = MakeTempCopyName(ToCString(std::u16string(parts.back().begin(), parts.back().end())));
  std::u16string whyNot;
  if (!WritePreviewCopy(file, copyFolder, copyName, &whyNot)) return 0;
  CString path = copyFolder;
  if (path.Right(1) != L"\\") path += L"\\";
  path += copyName;
  request->copy = static_cast<const wchar_t*>(path);
  return 1;
}
