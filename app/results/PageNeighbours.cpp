#include "PageNeighbours.h"

#include <functional>

#include "CResultListCtrl.h"
#include "EngineContext.h"
#include "PreviewDispatch.h"
#include "UiText.h"
#include "results/ResultStore.h"

namespace {

// Folders below the page's own whose files a page may name, and the most names kept:
// a page names its pictures beside it or in a folder or two below (a saved page's
// "_files"); a larger folder is asked of name by name.
constexpr int kNeighbourDepth = 3;
constexpr std::size_t kMostNeighbourNames = 20000;

}  // namespace

std::wstring PageNeighbourKey(const std::wstring& relative) {
  // Names match as the file systems match them: by the system's upper case.
  std::wstring upper(relative.size(), L'\0');
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, relative.c_str(),
                                     static_cast<int>(relative.size()), upper.data(), static_cast<int>(upper.size()),
                                     nullptr, nullptr, 0);
  upper.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return upper;
}

bool IsPageWithNeighbours(const std::wstring& name) {
  const std::size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  const std::wstring extension = PageNeighbourKey(name.substr(dot));
  return extension == L".HTM" || extension == L".HTML";
}

UINT PageNeighbourMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"PelmoPageNeighbourCopy");
  return message;
}

void CResultListCtrl::VisitFolder(uint32_t key, const std::function<void(const FolderChild&)>& visit) {
  const uint16_t code = ctx_.ActiveVolume.FileSystemCode;
  if (ctx_.RecoveryMode == engine::kModeFileTrace) return;
  FolderChild child;
  if (code == engine::kFileSystemFat16 || code == engine::kFileSystemFat32) {
    for (const engine::FatFolderEntry* folder : ctx_.Results.FatFoldersIn(key)) {
      child = {&folder->Name, true, folder->FirstCluster, {}, 0, folder->Deleted != 0};
      visit(child);
    }
    for (const engine::FatFileEntry* file : ctx_.Results.FatFilesIn(key)) {
      child = {&file->Name, false, 0, {file, nullptr, nullptr, nullptr}, file->Size, file->Deleted != 0};
      visit(child);
    }
  } else if (ctx_.RecoveryMode == engine::kModeQuickScan) {
    for (const engine::TreeFolderNode* folder : ctx_.Results.TreeFoldersIn(key)) {
      child = {&folder->Name, true, folder->Id, {}, 0, folder->Deleted != 0};
      visit(child);
    }
    for (const engine::TreeFileNode* file : ctx_.Results.TreeFilesIn(key)) {
      child = {&file->Name, false, 0, {nullptr, file, nullptr, nullptr}, file->Size, file->Deleted != 0};
      visit(child);
    }
  } else {
    for (const engine::NtfsFolderNode* folder : ctx_.Results.NtfsFoldersIn(key)) {
      if (folder->OwnId == 0) continue;  // its files are not known to be its own
      child = {&folder->Name, true, folder->OwnId, {}, 0, folder->Deleted != 0};
      visit(child);
    }
    for (const engine::NtfsFileNode* file : ctx_.Results.NtfsFilesIn(key)) {
      child = {&file->Name, false, 0, {nullptr, nullptr, file, nullptr}, file->Size, file->Deleted != 0};
      visit(child);
    }
  }
}

std::shared_ptr<const PageNeighbourNames> CResultListCtrl::NeighbourNames(uint32_t pageFolderKey) {
  auto names = std::make_shared<PageNeighbourNames>();
  std::function<void(uint32_t, const std::wstring&, int)> walk = [&](uint32_t key, const std::wstring& prefix,
                                                                      int depth) {
    VisitFolder(key, [&](const FolderChild& child) {
      if (!names->complete) return;
      const std::wstring path = prefix + std::wstring(child.name->begin(), child.name->end());
      if (names->keys.size() >= kMostNeighbourNames) {
        names->complete = false;
        return;
      }
      if (!child.folder) names->keys.insert(PageNeighbourKey(path));
      else if (depth < kNeighbourDepth) walk(child.key, path + L"\\", depth + 1);
    });
  };
  walk(pageFolderKey, L"", 0);
  return names;
}

LRESULT CResultListCtrl::OnCopyPageNeighbour(WPARAM, LPARAM lParam) {
  auto* request = reinterpret_cast<PageNeighbourRequest*>(lParam);
  if (request == nullptr || request->preview != previewNumber_ || request->relative.empty()) return 0;
  // Folder by folder from the page's own, a name that is no file of the last missing;
  // of two of a name, one not deleted first.
  const std::wstring& relative = request->relative;
  uint32_t folder = pageFolderKey_;
  FolderChild found;
  for (std::size_t start = 0, parts = 0; start <= relative.size() && parts <= 64; ++parts) {
    std::size_t end = relative.find(L'\\', start);
    const bool last = end == std::wstring::npos;
    if (last) end = relative.size();
    const std::wstring name = PageNeighbourKey(relative.substr(start, end - start));
    found = {};
    VisitFolder(folder, [&](const FolderChild& child) {
      if (child.folder != !last || (found.name != nullptr && !found.deleted)) return;
      if (PageNeighbourKey(std::wstring(child.name->begin(), child.name->end())) == name) found = child;
    });
    if (found.name == nullptr) return 0;
    if (last) break;
    folder = found.key;
    start = end + 1;
  }
  // No larger than any file copied for its preview.
  if (found.name == nullptr || found.folder || found.size > preview::kLargeFilePreviewBytes ||
      pageCopyFolder_.IsEmpty())
    return 0;
  // Written where the page's copy was, with the user's yes to that (none is asked
  // here, inside a loader's wait).
  const CString copyName = MakeTempCopyName(ToCString(*found.name));
  std::u16string whyNot;
  if (!WritePreviewCopy(found.file, pageCopyFolder_, copyName, &whyNot)) return 0;
  CString path = pageCopyFolder_;
  if (path.Right(1) != L"\\") path += L"\\";
  path += copyName;
  request->copy = static_cast<const wchar_t*>(path);
  return 1;
}
