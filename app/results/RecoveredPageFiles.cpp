#include "RecoveredPageFiles.h"

#include <algorithm>
#include <unordered_set>

#include "EngineContext.h"
#include "HtmlFetch.h"
#include "PageAddress.h"
#include "PreviewDispatch.h"
#include "ResultFolders.h"
#include "UiText.h"
#include "copyout/SaveSession.h"
#include "results/ResultStore.h"

namespace {

// What an index's entry holds besides its name: the node, its bucket and the child.
constexpr uint64_t kIndexEntryBytes = 128;

// Names match as the file systems match them: by the system's upper case.
std::wstring NameKey(std::u16string_view name) {
  std::wstring upper(name.size(), L'\0');
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, reinterpret_cast<const wchar_t*>(name.data()),
                                     static_cast<int>(name.size()), upper.data(), static_cast<int>(upper.size()),
                                     nullptr, nullptr, 0);
  upper.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return upper;
}

// The extension a copy of the file is given: the name's own, of letters and digits.
CString CopyExtension(const std::u16string& name) {
  const std::size_t dot = name.rfind(u'.');
  CString extension;
  if (dot != std::u16string::npos && name.size() - dot - 1 <= 16) {
    for (std::size_t i = dot + 1; i < name.size(); ++i) {
      const wchar_t c = static_cast<wchar_t>(name[i]);
      if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))) return L"bin";
      extension += static_cast<wchar_t>(c >= L'A' && c <= L'Z' ? c + 32 : c);
    }
  }
  return extension.IsEmpty() ? CString(L"bin") : extension;
}

CString InFolder(const CString& folder, const CString& name) {
  if (folder.IsEmpty() || folder.Right(1) == L"\\") return folder + name;
  return folder + L"\\" + name;
}

}  // namespace

void VisitResultFolder(engine::EngineContext& ctx, uint32_t key, const std::function<void(const ResultFolderChild&)>& visit) {
  if (ctx.RecoveryMode == engine::kModeFileTrace) return;
  const uint16_t code = ctx.ActiveVolume.FileSystemCode;
  ResultFolderChild child;
  if (code == engine::kFileSystemFat16 || code == engine::kFileSystemFat32) {
    for (const engine::FatFolderEntry* folder : ctx.Results.FatFoldersIn(key)) {
      child = {&folder->Name, true, folder->FirstCluster, {}, 0, folder->Deleted != 0, {}};
      visit(child);
    }
    for (const engine::FatFileEntry* file : ctx.Results.FatFilesIn(key)) {
      child = {&file->Name, false, 0, {file, nullptr, nullptr, nullptr}, file->Size, file->Deleted != 0, {}};
      visit(child);
    }
  } else if (ctx.RecoveryMode == engine::kModeQuickScan) {
    for (const engine::TreeFolderNode* folder : ctx.Results.TreeFoldersIn(key)) {
      child = {&folder->Name, true, folder->Id, {}, 0, folder->Deleted != 0, {folder->Id, 0}};
      visit(child);
    }
    for (const engine::TreeFileNode* file : ctx.Results.TreeFilesIn(key)) {
      child = {&file->Name, false, 0, {nullptr, file, nullptr, nullptr}, file->Size, file->Deleted != 0, {file->Id, 0}};
      visit(child);
    }
  } else {
    for (const engine::NtfsFolderNode* folder : ctx.Results.NtfsFoldersIn(key)) {
      if (folder->OwnId == 0) continue;  // its files are not known to be its own
      child = {&folder->Name, true, folder->OwnId, {}, 0, folder->Deleted != 0, {0, folder->RecordSector}};
      visit(child);
    }
    for (const engine::NtfsFileNode* file : ctx.Results.NtfsFilesIn(key)) {
      child = {&file->Name, false, 0, {nullptr, nullptr, file, nullptr}, file->Size, file->Deleted != 0,
               {0, file->RecordSector}};
      visit(child);
    }
  }
}

bool IsRecoveredPageName(const std::wstring& name) {
  const std::size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  const std::wstring extension = NameKey(std::u16string_view(reinterpret_cast<const char16_t*>(name.c_str()) + dot,
                                                             name.size() - dot));
  return extension == L".HTM" || extension == L".HTML";
}

RecoveredPageFiles::Place RecoveredPageFiles::PlaceOf(engine::EngineContext& ctx, uint32_t folderKey,
                                                      const std::u16string& pageName) {
  Place place;
  place.pageName = pageName;
  if (ctx.SourceDevice.SourceKind == engine::kSourceLogicalDrive &&
      ctx.SourceSelection.EntryIndex < ctx.LogicalDriveTable.size()) {
    const std::u16string& root = ctx.LogicalDriveTable[ctx.SourceSelection.EntryIndex].RootPath;
    if (root.size() >= 2 && root[1] == u':') place.driveLetter = root[0];
  }
  const results::ResultKind kind = results::KindOf(ctx);
  if (kind != results::ResultKind::Fat && kind != results::ResultKind::Ntfs) return place;
  const uint32_t root = kind == results::ResultKind::Fat ? results::kFatRootKey : results::kNtfsRootKey;
  std::unordered_set<uint32_t> seen;
  for (uint32_t key = folderKey; key != root && place.folders.size() < preview::kMostAddressNames;) {
    if (!seen.insert(key).second) break;
    if (kind == results::ResultKind::Fat) {
      const engine::FatFolderEntry* folder = ctx.Results.FindFatFolder(key);
      if (folder == nullptr) break;
      place.folders.emplace_back(folder->Name, key);
      key = folder->ParentCluster;
    } else {
      const engine::TreeFolderNode* folder = ctx.Results.FindTreeFolder(key);
      if (folder == nullptr) break;
      place.folders.emplace_back(folder->Name, key);
      key = folder->ParentId;
    }
  }
  std::reverse(place.folders.begin(), place.folders.end());
  return place;
}

RecoveredPageFiles::RecoveredPageFiles(engine::EngineContext& ctx, Place place, CString copyFolder,
                                       std::function<bool()> engineBusy)
    : ctx_(ctx), place_(std::move(place)),
      rootKey_(results::KindOf(ctx) == results::ResultKind::Fat ? results::kFatRootKey : results::kNtfsRootKey),
      copyFolder_(std::move(copyFolder)), engineBusy_(std::move(engineBusy)),
      until_(std::chrono::steady_clock::now() + kCopyingTime) {}

RecoveredPageFiles::~RecoveredPageFiles() = default;

std::u16string RecoveredPageFiles::PageUrl() const {
  std::vector<std::u16string> names;
  for (const auto& [name, key] : place_.folders) names.push_back(name);
  names.push_back(place_.pageName);
  return preview::RecoveredUrlOf(names, place_.driveLetter);
}

void RecoveredPageFiles::Withdraw() { withdrawn_ = true; }

RecoveredPageFiles::FolderIndex* RecoveredPageFiles::IndexOf(uint32_t key) {
  if (const auto found = indexes_.find(key); found != indexes_.end()) return &found->second;
  std::size_t children = 0;
  uint64_t bytes = 0;
  VisitResultFolder(ctx_, key, [&](const ResultFolderChild& child) {
    ++children;
    bytes += kIndexEntryBytes + child.name->size() * sizeof(wchar_t);
  });
  // A folder of more names than a page's lookups may hold is not searched.
  if (indexedNames_ + children > kMostIndexedNames || !indexCharge_.Grow(bytes)) return nullptr;
  indexedNames_ += children;
  FolderIndex& index = indexes_[key];
  VisitResultFolder(ctx_, key, [&](const ResultFolderChild& child) {
    auto& byName = child.folder ? index.folders : index.files;
    const auto [slot, added] = byName.emplace(NameKey(*child.name), child);
    // Of two of a name, one not deleted.
    if (!added && slot->second.deleted && !child.deleted) slot->second = child;
  });
  return &index;
}

void RecoveredPageFiles::ReadFatNames(uint32_t key, FolderIndex& index) {
  index.fatNamesRead = true;
  // The folder's short entries, each the entry of the results of its name and first cluster.
  for (const engine::FatShortName& entry : engine::ReadFatShortNames(ctx_, key)) {
    const auto& byName = entry.Folder ? index.folders : index.files;
    const auto match = byName.find(NameKey(entry.Name));
    const ResultFolderChild* child = nullptr;
    if (match != byName.end() && *match->second.name == entry.Name) {
      const ResultFolderChild& named = match->second;
      const uint32_t firstCluster =
          named.folder ? named.key : (named.file.fat != nullptr ? named.file.fat->FirstCluster : 0);
      if (firstCluster == entry.FirstCluster) child = &named;
    }
    if (entry.FirstLetterLost) {
      // Every such entry counts, also one the results keep under another of the
      // name (an empty child): two of them and neither is the one named.
      (entry.Folder ? index.lostLetterFolders : index.lostLetterFiles)[NameKey(entry.Name).substr(1)].push_back(
          child != nullptr ? *child : ResultFolderChild{});
    } else if (child != nullptr) {
      (entry.Folder ? index.shortFolders : index.shortFiles).emplace(NameKey(entry.ShortName), *child);
    }
  }
}

void RecoveredPageFiles::ReadDosNames(uint32_t key, FolderIndex& index, const std::wstring& begins) {
  if (!index.dosNamesReadFor.insert(begins).second) return;
  if (!copySession_) copySession_ = std::make_unique<engine::SaveSession>();
  for (const auto* byName : {&index.folders, &index.files})
    for (const auto& [nameKey, child] : *byName) {
      if (Withdrawn()) {
        index.dosNamesReadFor.erase(begins);
        return;
      }
      std::wstring letters;
      for (wchar_t c : nameKey)
        if (c != L' ' && c != L'.') letters += c;
      if (!letters.starts_with(begins)) continue;
      const std::u16string dos = engine::ReadNtfsDosName(ctx_, copySession_->MftRecords, child.record, key, *child.name);
      if (!dos.empty()) (child.folder ? index.shortFolders : index.shortFiles).emplace(NameKey(dos), child);
    }
}

const ResultFolderChild* RecoveredPageFiles::ByOtherName(uint32_t key, FolderIndex& index, const std::wstring& wanted,
                                                         bool folder) {
  const results::ResultKind kind = results::KindOf(ctx_);
  if (kind != results::ResultKind::Fat && kind != results::ResultKind::Ntfs) return nullptr;
  // Windows makes an 8.3 name of its own only for a name that is none, and gives
  // it a "~" and a number: no other name is looked for among them.
  const std::size_t tilde = wanted.find(L'~');
  if (tilde != std::wstring::npos && wanted.size() <= 12) {
    if (kind == results::ResultKind::Fat && !index.fatNamesRead) ReadFatNames(key, index);
    if (kind == results::ResultKind::Ntfs) {
      // An 8.3 name begins with the first letters of the long name it was made of
      // (two at least, where the rest is a number made of the name), spaces and
      // dots left out. A "_" stands for a letter DOS names lack.
      std::wstring begins = wanted.substr(0, std::min<std::size_t>(tilde, 2));
      if (begins.find(L'_') != std::wstring::npos) begins.clear();
      ReadDosNames(key, index, begins);
    }
    const auto& byShort = folder ? index.shortFolders : index.shortFiles;
    if (const auto match = byShort.find(wanted); match != byShort.end()) return &match->second;
  }
  // A deleted FAT entry known by its 8.3 name alone ("photo.jpg" is one) lost its
  // first letter: it is the file the page names when the rest is the name's and
  // no other entry of the folder could be.
  if (kind == results::ResultKind::Fat && wanted.size() >= 2 && wanted.size() <= 12 && wanted[0] != L'.') {
    if (!index.fatNamesRead) ReadFatNames(key, index);
    const auto& byRest = folder ? index.lostLetterFolders : index.lostLetterFiles;
    if (const auto match = byRest.find(wanted.substr(1));
        match != byRest.end() && match->second.size() == 1 && match->second.front().name != nullptr)
      return &match->second.front();
  }
  return nullptr;
}

preview::LeftOutReason RecoveredPageFiles::Find(const std::vector<std::u16string>& names, ResultFolderChild& found) {
  // From the deepest of the page's own folders the names run through: the page's
  // folder is where the results put it, also where they tie it to no root.
  uint32_t key = rootKey_;
  std::size_t next = 0;
  for (const auto& [name, folderKey] : place_.folders) {
    if (next + 1 >= names.size() || NameKey(names[next]) != NameKey(name)) break;
    key = folderKey;
    ++next;
  }
  for (; next < names.size(); ++next) {
    FolderIndex* index = IndexOf(key);
    if (index == nullptr) return preview::LeftOutReason::kPastPageShare;
    const std::wstring wanted = NameKey(names[next]);
    const bool last = next + 1 == names.size();
    const auto& byName = last ? index->files : index->folders;
    const auto match = byName.find(wanted);
    const ResultFolderChild* child = nullptr;
    // A record renamed since the folder was indexed is known by its new name only.
    if (match != byName.end() && NameKey(*match->second.name) == wanted) child = &match->second;
    if (child == nullptr) {
      // Windows finds a file or folder by its 8.3 name too, which only the drive
      // holds: the engine's worker reads the drive with no lock of its own.
      if (engineBusy_ && engineBusy_()) return preview::LeftOutReason::kNotCopied;
      child = ByOtherName(key, *index, wanted, !last);
    }
    if (child == nullptr) return preview::LeftOutReason::kNotFound;
    if (last) {
      found = *child;
      return preview::LeftOutReason::kNone;
    }
    key = child->key;
  }
  return preview::LeftOutReason::kNotFound;
}

preview::RecoveredFileBytes RecoveredPageFiles::Read(const std::vector<std::u16string>& names,
                                                     const std::shared_ptr<preview::PreviewBudget>& budget,
                                                     const std::atomic<bool>& abandon) {
  preview::RecoveredFileBytes result;
  const auto leaveOut = [&](preview::LeftOutReason reason) {
    result.leftOut = reason;
    return std::move(result);
  };
  if (names.empty()) return leaveOut(preview::LeftOutReason::kNotFound);
  CString copyPath;
  {
    std::lock_guard<std::mutex> lock(ctx_.ResultsInUse);
    if (Withdrawn() || abandon) return leaveOut(preview::LeftOutReason::kNotCopied);
    if (!indexCharge_) indexCharge_ = preview::BudgetCharge(budget, 0);
    ResultFolderChild found;
    if (const preview::LeftOutReason why = Find(names, found); why != preview::LeftOutReason::kNone)
      return leaveOut(why);
    if (found.size > preview::kLargeFilePreviewBytes || copies_ >= kMostCopies ||
        copiedBytes_ + found.size > kMostCopiedBytes || std::chrono::steady_clock::now() > until_)
      return leaveOut(preview::LeftOutReason::kPastPageShare);
    // The engine's worker reads the drive and the results with no lock of its own.
    if (engineBusy_ && engineBusy_()) return leaveOut(preview::LeftOutReason::kNotCopied);
    ++copies_;
    copiedBytes_ += found.size;
    const CString extension = CopyExtension(*found.name);
    CString name;
    do {
      name.Format(L"tmppage%u.%s", ++copyNumber_, extension.GetString());
      copyPath = InFolder(copyFolder_, name);
    } while (::GetFileAttributesW(copyPath) != INVALID_FILE_ATTRIBUTES);
    std::u16string whyNot;
    if (!copySession_) copySession_ = std::make_unique<engine::SaveSession>();
    if (!WriteResultPreviewCopy(ctx_, found.file, copyFolder_, name, &whyNot, copySession_.get())) {
      ::DeleteFileW(copyPath);
      return leaveOut(preview::LeftOutReason::kNotCopied);
    }
  }
  // Read and gone at once: a page of many pictures never fills the temporary folder.
  std::optional<preview::LocalFileBytes> read = preview::ReadPreviewCopy(std::wstring(copyPath.GetString()), budget);
  ::DeleteFileW(copyPath);
  if (!read) return leaveOut(preview::LeftOutReason::kPastPageShare);
  result.bytes = std::move(read->bytes);
  result.charge = std::move(read->charge);
  result.leftOut = preview::LeftOutReason::kNone;
  return result;
}
