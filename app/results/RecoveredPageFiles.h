// The files of the drive being recovered for the recovered page in preview. A page
// names its pictures and links by addresses that PageAddress.h reads as names from
// the drive's root; the file of those names is looked up among the files the scan
// found, folder by folder, and copied out of the drive by the engine into the
// temporary folder (the user's yes to writing there is the page's own copy's), read
// and deleted at once, on the thread that asks: a picture's loader, the page's
// fetch, never the window's or the list's. What one page may have copied is bounded
// (files, bytes, time), and a page left, or a later preview, withdraws it at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Framework.h"
#include "RecoveredDriveFiles.h"
#include "ResultPreviewCopy.h"
#include "listing/ShortNames.h"

namespace engine {
struct EngineContext;
struct SaveSession;
}

// A folder or file of a folder of the results, of whichever kind the scan made.
struct ResultFolderChild {
  const std::u16string* name = nullptr;
  bool folder = false;
  uint32_t key = 0;  // a folder's: the key of its children
  ResultFileRecord file;
  uint64_t size = 0;
  bool deleted = false;
  engine::NtfsRecordPlace record;  // NTFS: where its record is
};

// The folders and files the results hold in the folder of this key.
void VisitResultFolder(engine::EngineContext& ctx, uint32_t key, const std::function<void(const ResultFolderChild&)>& visit);

// Whether a file of this name is a page whose addresses may name other recovered
// files: an HTML page (".htm", ".html").
bool IsRecoveredPageName(const std::wstring& name);

class RecoveredPageFiles final : public preview::RecoveredDriveFiles {
 public:
  // What one page may have copied: as many files as its pictures held decoded, as
  // many bytes as the preview's budget, each no larger than any preview copy, and
  // within this time of its click.
  static constexpr int kMostCopies = 2000;
  static constexpr uint64_t kMostCopiedBytes = uint64_t{192} << 20;
  static constexpr std::chrono::seconds kCopyingTime{60};
  // Names of the folders looked up, held for the page's lookups.
  static constexpr std::size_t kMostIndexedNames = 200000;

  // Where the page lies: its folders from the top (name and key of each; the top
  // one lies in the root unless the results tie it to none), its own name, and the
  // drive's letter (0 when it has none).
  struct Place {
    std::vector<std::pair<std::u16string, uint32_t>> folders;
    std::u16string pageName;
    char16_t driveLetter = 0;
  };
  // The page's place, from the key of its folder (walked up to the root as the
  // results tie the folders to one another). The window's thread: a few lookups.
  static Place PlaceOf(engine::EngineContext& ctx, uint32_t folderKey, const std::u16string& pageName);

  // `copyFolder`: where the copies go, the user's yes given where it is on the
  // drive being recovered. `engineBusy`: whether the engine's worker runs (a scan,
  // search or save), during which nothing is copied; any thread.
  RecoveredPageFiles(engine::EngineContext& ctx, Place place, CString copyFolder, std::function<bool()> engineBusy);
  ~RecoveredPageFiles() override;

  std::u16string PageUrl() const override;
  preview::RecoveredFileBytes Read(const std::vector<std::u16string>& names,
                                   const std::shared_ptr<preview::PreviewBudget>& budget,
                                   const std::atomic<bool>& abandon) override;
  void Withdraw() override;

 private:
  // One folder's children by the key of their names: the folder and the file of
  // each name, one not deleted first. Then, as far as they were read (ShortNames.h):
  // by their 8.3 names, on FAT the folder's at once, on NTFS those of the children
  // whose names begin as an 8.3 name asked for does (the first two of its letters);
  // and on FAT the deleted children whose name lost its first letter, by the rest.
  struct FolderIndex {
    std::unordered_map<std::wstring, ResultFolderChild> folders, files;
    std::unordered_map<std::wstring, ResultFolderChild> shortFolders, shortFiles;
    std::unordered_map<std::wstring, std::vector<ResultFolderChild>> lostLetterFolders, lostLetterFiles;
    bool fatNamesRead = false;
    std::unordered_set<std::wstring> dosNamesReadFor;
  };
  // The file of the names, or why it is not one. Under ResultsInUse.
  preview::LeftOutReason Find(const std::vector<std::u16string>& names, ResultFolderChild& found);
  FolderIndex* IndexOf(uint32_t key);
  // The child of the folder of `key` that Windows would find by `wanted` (its key)
  // though the results show it by another name: its 8.3 name, or a deleted FAT
  // entry's name whose first letter is lost and no other entry could be; null when none.
  const ResultFolderChild* ByOtherName(uint32_t key, FolderIndex& index, const std::wstring& wanted, bool folder);
  void ReadFatNames(uint32_t key, FolderIndex& index);
  void ReadDosNames(uint32_t key, FolderIndex& index, const std::wstring& begins);
  bool Withdrawn() const { return withdrawn_.load(); }

  engine::EngineContext& ctx_;
  const Place place_;
  const uint32_t rootKey_;
  const CString copyFolder_;
  const std::function<bool()> engineBusy_;
  const std::chrono::steady_clock::time_point until_;
  std::atomic<bool> withdrawn_{false};

  // Under ResultsInUse.
  std::unordered_map<uint32_t, FolderIndex> indexes_;
  std::size_t indexedNames_ = 0;
  preview::BudgetCharge indexCharge_;
  int copies_ = 0;
  uint64_t copiedBytes_ = 0;
  unsigned copyNumber_ = 0;
  // The copies' session: a folder's entries read once for all its files.
  std::unique_ptr<engine::SaveSession> copySession_;
};
