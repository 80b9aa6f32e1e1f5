// The real PelmoRecovery.exe under Wine, driven from outside as a user would: an
// Extensive Scan of a FAT32 and of an NTFS drive formatted again over their old
// contents ends on the file-system page, which lists the old volume; choosing it
// shows its facts, Next builds its folder tree and shows the results page with
// the old folders; ticked and recovered, every file below the old folders comes
// back byte for byte. The results page's Back returns to the file-system page with
// the volumes kept. One program start serves both drives.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DriveSnapshot.h"
#include "ProgramDriver.h"
#include "ResourceIds.h"
#include "WindowLooks.h"

namespace {

using namespace programtest;

constexpr wchar_t kCaption[] = L"Pelmo Windows Data Recovery";
constexpr int kShownPageId = 59648;
constexpr int kDriveTreeId = 156;
constexpr int kPartitionTreeId = 156;
constexpr int kResultTreeId = 162;
constexpr int kResultListId = 165;
constexpr int kFileSystemComboId = 61463;
constexpr int kFormId = 0xE901;
constexpr int kFirstCaptionId = 32812;
constexpr int kValueIds[5] = {32818, 32819, 32820, 32817, 32821};
constexpr wchar_t kSaveFolderTitle[] = L"Please select the path to save the data";
constexpr wchar_t kChooseText[] =
    L"To proceed with recovery, \r\nplease select a file system from the left side and then click Next.";
constexpr wchar_t kPrompt[] =
    L" To proceed with recovery, Please select a file system from the left side and then click Next to continue with "
    L"\r\nrecovery. Check all the file systems one by one for the required data.";

std::wstring DrivesPath(const std::wstring& name) {
  std::wstring path = Widen(FILESYSTEM_DRIVES_DIR) + L"/" + name;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// Deletes the folder and all below it. Through "\\?\" paths: a card's names of
// 240 letters make paths longer than MAX_PATH, which the shell's delete leaves.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(folder.c_str());
}

void EmptyFolder(const std::wstring& folder) {
  RemoveTree(L"\\\\?\\" + folder);
  ::CreateDirectoryW(folder.c_str(), nullptr);
}

// Every file below `folder`, as paths relative to it with '/' separators ("/a/b.txt").
void CollectFiles(const std::wstring& folder, const std::wstring& relative, std::vector<std::wstring>& out) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((folder + relative + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CollectFiles(folder, relative + L"\\" + name, out);
    else
      out.push_back(relative + L"\\" + name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// The live files of the recipe that lie in a folder (the old root went with the format).
struct OldFile {
  std::wstring path;  // '\'-separated, from the old root: "\Alpha\first.bin"
  std::wstring host;  // the original bytes
};
std::vector<OldFile> FilesInOldFolders(const std::wstring& image) {
  std::istringstream lines(ReadAll(DrivesPath(image + L".manifest")));
  std::vector<OldFile> files;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() < 5 || fields[0] != "F" || fields[1] != "live") continue;
    std::wstring path = Widen(fields[3]);
    if (path.rfind(L'/') == 0) continue;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    files.push_back({path, DrivesPath(image + L".files" + Widen(fields[3]))});
  }
  return files;
}

struct DriveCase {
  wchar_t letter;
  const wchar_t* image;         // the recipe's image, with its manifest and originals
  const wchar_t* volumePrefix;  // how the found volume's item begins
  int comboChoice;              // the panel's file-system choice: 0 NTFS, 1 FAT 32, 2 FAT 16
  // NTFS keeps every folder's name in its own record; a FAT folder's name was in its
  // parent, so the folders of the old root come back as "Dir" and their cluster.
  bool topFoldersNamed;
};

class FileSystemSession : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(EnsureDrive(L'I', FILESYSTEM_DRIVES_UNIX_DIR, "formatted-fat32.img")) << "drive I: is not known to Wine";
    ASSERT_TRUE(EnsureDrive(L'J', FILESYSTEM_DRIVES_UNIX_DIR, "formatted-ntfs.img")) << "drive J: is not known to Wine";
    ASSERT_TRUE(EnsureDrive(L'N', FILESYSTEM_DRIVES_UNIX_DIR, "formatted-card.img")) << "drive N: is not known to Wine";
    program_ = new ProgramProcess;
    ASSERT_TRUE(program_->Start()) << "PelmoRecovery.exe did not start";
    frame_ = WaitForWindow([] {
      return FindFrame(program_->Id(), kCaption);
    });
  }
  static void TearDownTestSuite() {
    delete program_;
    program_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(frame_, nullptr) << "no main frame appeared";
    ASSERT_TRUE(program_->Running());
  }

  static DWORD Id() { return program_->Id(); }
  static HWND ShownPage() { return ::GetDlgItem(frame_, kShownPageId); }
  static void Press(HWND page, int id) { ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static bool Visible(HWND page, int id) {
    HWND control = FindDescendantById(page, id);
    return control != nullptr && ::IsWindowVisible(control) && ::IsWindowEnabled(control);
  }
  static HTREEITEM FindItem(HWND tree, const std::function<bool(const std::wstring&)>& match) {
    for (const RemoteTreeItem& item : TreeItems(tree, Id()))
      if (match(item.text)) return item.item;
    return nullptr;
  }
  static HTREEITEM FindItem(HWND tree, const std::wstring& text) {
    return FindItem(tree, [&](const std::wstring& t) { return t == text; });
  }
  // A click on the item's label, then the tree's choice of it awaited.
  static bool ClickItemLabel(HWND tree, HTREEITEM item) {
    RECT rect{};
    if (!TreeItemRect(tree, Id(), item, rect)) return false;
    ClickClientPoint(tree, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    return WaitUntil([&] { return ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) == reinterpret_cast<LRESULT>(item); },
                     10000);
  }

  // The page that follows the file-system page `page` once its list has rows;
  // null when it did not come.
  static HWND ResultsPageAfter(HWND page) {
    return WaitForWindow([&] {
      HWND shown = ShownPage();
      HWND list = shown != nullptr && shown != page ? FindDescendantById(shown, kResultListId) : nullptr;
      return list != nullptr && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 ? shown : nullptr;
    }, 120000);
  }

  // From the mode page or the drive page: drive `letter` chosen and Next; the scan page.
  static HWND ReachScanPage(wchar_t letter, int mode = ID_MODE_EXTENSIVE_SCAN) {
    HWND page = ShownPage();
    if (FindDescendantById(page, ID_MODE_EXTENSIVE_SCAN) != nullptr) {
      Press(page, mode);
      page = WaitForWindow([&] {
        HWND shown = ShownPage();
        return shown != page && shown != nullptr && FindDescendantById(shown, kDriveTreeId) != nullptr ? shown
                                                                                                       : nullptr;
      });
      if (page == nullptr) return nullptr;
    }
    HWND drivePage = page;
    HWND tree = FindDescendantById(drivePage, kDriveTreeId);
    const std::wstring label = std::wstring(L"Logical Drives ") + letter + L": ";
    HTREEITEM drive = nullptr;
    WaitUntil([&] { return (drive = FindItem(tree, label)) != nullptr; });
    if (drive == nullptr || !ClickItemLabel(tree, drive)) return nullptr;
    Press(drivePage, ID_PAGE_NEXT);
    return WaitForWindow([&] {
      HWND shown = ShownPage();
      return shown != drivePage && shown != nullptr && FindDescendantById(shown, kFileSystemComboId) != nullptr
                 ? shown
                 : nullptr;
    });
  }

  // The folder browser: the folder chosen through its own message, then OK once it shows it.
  static bool ChooseFolder(const std::wstring& folder) {
    return ChooseFolderInBrowser(Id(), kSaveFolderTitle, folder);
  }

  // Clicks the box of a tree item where the tree's own hit test finds it, then
  // awaits its tick; "" when it came, else why not.
  static std::wstring ClickTreeBox(HWND tree, HTREEITEM item) {
    ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT text{};
    if (!TreeItemRect(tree, Id(), item, text)) return L"the item has no place in the tree";
    auto state = [&] {
      return ::SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK) >> 12;
    };
    const LRESULT before = state();
    RemoteMemory memory(Id(), sizeof(TVHITTESTINFO));
    for (int x = text.left - 1; x >= 0; --x) {
      TVHITTESTINFO hit{};
      hit.pt = {x, (text.top + text.bottom) / 2};
      memory.Write(&hit, sizeof(hit));
      ::SendMessageW(tree, TVM_HITTEST, 0, memory.Address());
      memory.Read(&hit, sizeof(hit));
      if ((hit.flags & TVHT_ONITEMSTATEICON) != 0 && hit.hItem == item) {
        const std::wstring clicked = ClickWhenReady(tree, hit.pt);
        if (!clicked.empty()) return clicked;
        return WaitUntil([&] { return state() != before; }, 10000) ? L"" : L"the box did not change within 10 s";
      }
    }
    return L"the item has no box";
  }

  void RecoverOldVolume(const DriveCase& drive);

  static ProgramProcess* program_;
  static HWND frame_;
};

ProgramProcess* FileSystemSession::program_ = nullptr;
HWND FileSystemSession::frame_ = nullptr;

void FileSystemSession::RecoverOldVolume(const DriveCase& drive) {
  HWND scanPage = ReachScanPage(drive.letter);
  if (scanPage == nullptr) {
    Screenshot(frame_, std::wstring(L"no-scan-page-") + drive.letter);
    HWND tree = FindDescendantById(ShownPage(), kDriveTreeId);
    if (tree != nullptr)
      for (const RemoteTreeItem& item : TreeItems(tree, Id())) ADD_FAILURE() << std::string(item.text.begin(), item.text.end());
  }
  ASSERT_NE(scanPage, nullptr) << "the scan page did not come";
  EXPECT_EQ(::SendMessageW(FindDescendantById(scanPage, kFileSystemComboId), CB_GETCURSEL, 0, 0), drive.comboChoice)
      << "the drive's own file system is offered";
  Press(scanPage, ID_PAGE_NEXT);

  // ---- The file-system page lists the old volume ----
  HWND page = WaitForWindow([&] {
    HWND shown = ShownPage();
    return shown != nullptr && shown != scanPage && FindDescendantById(shown, kFormId) != nullptr ? shown : nullptr;
  }, 240000);
  ASSERT_NE(page, nullptr) << "the Extensive Scan did not end on the file-system page";
  // The drive is read to the image's end and no further: an intact image gives no
  // message of sectors that could not be read.
  for (MessageBoxSeen told = WaitForShownMessageBox(Id(), 5000); told.window != nullptr; told = WaitForShownMessageBox(Id(), 3000)) {
    ADD_FAILURE() << "an intact image gave a message: " << std::string(told.text.begin(), told.text.end());
    PressButton(told.window, IDOK);
    WaitUntil([&] { return !::IsWindow(told.window); });
  }
  EXPECT_TRUE(WaitUntil([&] { return Visible(page, ID_PAGE_NEXT) && Visible(page, ID_PAGE_BACK); }))
      << "the page offers Next and Back";
  EXPECT_FALSE(Visible(page, ID_PAGE_STOP));
  HWND tree = FindDescendantById(page, kPartitionTreeId);
  ASSERT_NE(tree, nullptr);
  const std::vector<RemoteTreeItem> items = TreeItems(tree, Id());
  ASSERT_GE(items.size(), 2u) << "no volume was listed";
  EXPECT_EQ(items[0].text, L"File System");
  HWND form = FindDescendantById(page, kFormId);
  EXPECT_NE(FindDescendant(form, [](HWND w) { return WindowText(w) == kPrompt; }), nullptr)
      << "the page's prompt, with its line break";
  HTREEITEM volume = FindItem(tree, [&](const std::wstring& t) { return t.rfind(drive.volumePrefix, 0) == 0; });
  ASSERT_NE(volume, nullptr) << "no volume item beginning with " << std::wstring(drive.volumePrefix).c_str();
  auto caption = [&](int row) { return WindowText(FindDescendantById(form, kFirstCaptionId + row)); };
  auto value = [&](int row) { return WindowText(FindDescendantById(form, kValueIds[row])); };
  const bool ntfs = drive.comboChoice == 0;
  EXPECT_EQ(caption(1), ntfs ? L"Sectors Per Cluster :" : L"File System Start    :");

  // Next before a volume is chosen: the page asks for one and nothing starts.
  ASSERT_TRUE(ClickItemLabel(tree, items[0].item)) << "the click did not choose the tree's first item";
  Press(page, ID_PAGE_NEXT);
  const MessageBoxSeen refusal = WaitForShownMessageBox(Id());
  ASSERT_NE(refusal.window, nullptr);
  EXPECT_EQ(refusal.text, kChooseText);
  PressButton(refusal.window, IDOK);
  WaitUntil([&] { return !::IsWindow(refusal.window); });
  EXPECT_EQ(ShownPage(), page);

  // ---- The volume chosen: its facts ----
  ASSERT_TRUE(ClickItemLabel(tree, volume)) << "the click did not choose the volume";
  const std::wstring volumeText = [&] {
    for (const RemoteTreeItem& item : TreeItems(tree, Id()))
      if (item.item == volume) return item.text;
    return std::wstring();
  }();
  const std::wstring start = volumeText.substr(volumeText.find_last_not_of(L"0123456789") + 1);
  if (ntfs) {
    EXPECT_EQ(value(0), start) << "the volume's start sector";
    EXPECT_EQ(value(1), L"8");
    EXPECT_NE(value(2), L"");
    EXPECT_NE(value(4).find(L" MB"), std::wstring::npos) << value(4).c_str();
  } else {
    EXPECT_EQ(caption(2), L"Sectors Per Cluster :");
    EXPECT_EQ(value(1), start) << "the volume's start sector";
    EXPECT_EQ(value(2), L"2");
    EXPECT_TRUE(value(3) == L"127 MB" || value(3) == L"Unknown" || value(3).find(L" MB") != std::wstring::npos)
        << value(3).c_str();
  }
  EXPECT_TRUE(Screenshot(frame_, std::wstring(L"file-system-page-") + drive.letter));

  // ---- Next: the tree built on the worker, then the results page ----
  Press(page, ID_PAGE_NEXT);
  HWND results = ResultsPageAfter(page);
  ASSERT_NE(results, nullptr) << "the results page did not come with rows";
  EXPECT_TRUE(WaitUntil([&] { return Visible(results, ID_PAGE_NEXT) && Visible(results, ID_PAGE_BACK); }))
      << "Recover and Back are offered";
  HWND resultTree = FindDescendantById(results, kResultTreeId);
  ASSERT_NE(resultTree, nullptr);
  std::vector<const wchar_t*> folders = {L"Root", L"Beta"};
  if (drive.topFoldersNamed) folders.insert(folders.end(), {L"Alpha", L"Gamma"});
  for (const wchar_t* folder : folders)
    EXPECT_NE(FindItem(resultTree, folder), nullptr) << "no folder " << std::string(folder, folder + wcslen(folder));
  ::SetForegroundWindow(frame_);
  // Shown at once: the tree's labels are painted before anything is clicked.
  EXPECT_TRUE(WaitUntil([&] { return TreeItemPainted(resultTree, Id(), FindItem(resultTree, L"Root")); }, 5000))
      << "the result tree is blank";
  EXPECT_TRUE(Screenshot(frame_, std::wstring(L"file-system-results-") + drive.letter));

  // ---- Root ticked and recovered: the files below the old folders, byte for byte ----
  HTREEITEM root = FindItem(resultTree, L"Root");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(ClickTreeBox(resultTree, root), L"");
  const std::wstring target = TempPath(std::wstring(L"pelmo-filesystem-") + drive.letter);
  EmptyFolder(target);
  Press(results, ID_PAGE_NEXT);
  ASSERT_TRUE(ChooseFolder(target)) << "the folder browser did not take the folder";
  const MessageBoxSeen end = WaitForShownMessageBox(Id(), 120000);
  ASSERT_NE(end.window, nullptr) << "no message at the end of the save";
  EXPECT_TRUE(Screenshot(end.window, std::wstring(L"save-report-formatted-") + drive.letter));
  if (!drive.topFoldersNamed) {
    // The FAT was formatted away: the files were placed by a guessed layout. They
    // are named under words that say so, not among the damaged files.
    EXPECT_NE(end.text.find(L"files saved along a guessed layout (the disk no longer records their clusters); "
                            L"please check them:"),
              std::wstring::npos)
        << std::string(end.text.begin(), end.text.end());
    EXPECT_EQ(end.text.find(L"saved with damage"), std::wstring::npos) << std::string(end.text.begin(), end.text.end());
  }
  PressButton(end.window, IDOK);
  WaitUntil([&] { return !::IsWindow(end.window); });

  std::vector<std::wstring> saved;
  CollectFiles(target, L"", saved);
  int compared = 0;
  for (const OldFile& file : FilesInOldFolders(drive.image)) {
    // The saved file's path ends with the old path from the first folder whose name
    // came back (the whole path on NTFS; on FAT from below the old root's folders).
    std::wstring known = file.path;
    if (!drive.topFoldersNamed) known = known.substr(known.find(L'\\', 1));
    const auto copy = std::find_if(saved.begin(), saved.end(), [&](const std::wstring& path) {
      return path.size() >= known.size() && path.compare(path.size() - known.size(), known.size(), known) == 0;
    });
    if (copy == saved.end()) {
      ADD_FAILURE() << "not saved: " << std::string(file.path.begin(), file.path.end());
      continue;
    }
    EXPECT_TRUE(ReadAll(target + *copy) == ReadAll(file.host))
        << "saved differently: " << std::string(copy->begin(), copy->end());
    ++compared;
  }
  EXPECT_EQ(compared, 4) << "every file of the old folders is compared";

  // ---- Back: the file-system page again with its volumes; Back again, to the drive page ----
  Press(results, ID_PAGE_BACK);
  ASSERT_EQ(WaitForWindow([&] { return ShownPage() == page ? page : nullptr; }), page);
  EXPECT_TRUE(WaitUntil([&] { return Visible(page, ID_PAGE_NEXT) && ::IsWindowEnabled(tree); }));
  EXPECT_NE(FindItem(tree, volumeText), nullptr) << "the found volumes are kept";
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(value(row), L"") << "the facts of the volume chosen before are still shown, row " << row;
  EXPECT_TRUE(Screenshot(frame_, std::wstring(L"file-system-page-after-back-") + drive.letter));
  Press(page, ID_PAGE_BACK);
  ASSERT_EQ(WaitForWindow([&] { return ShownPage() == scanPage ? scanPage : nullptr; }), scanPage);
  EXPECT_EQ(TreeItems(tree, Id()).size(), 0u) << "Back lets the found volumes go";
  EXPECT_TRUE(WaitUntil([&] { return Visible(scanPage, ID_PAGE_BACK); }));
  Press(scanPage, ID_PAGE_BACK);
  EXPECT_NE(WaitForWindow([&] {
    HWND shown = ShownPage();
    return shown != scanPage && FindDescendantById(shown, kDriveTreeId) != nullptr ? shown : nullptr;
  }), nullptr) << "the drive page did not come back";
}

TEST_F(FileSystemSession, Fat32FormattedAgainGivesBackTheOldFolders) {
  RecoverOldVolume({L'I', L"old-fat32", L"FAT32 @", 1, false});
}

TEST_F(FileSystemSession, NtfsFormattedAgainGivesBackTheOldFolders) {
  RecoverOldVolume({L'J', L"old-ntfs", L"File System NTFS-", 0, true});
}

// Back on the file-system page leads to the scan page; Next there scans again, and the
// results of the volume then chosen show their tree at once, before anything is clicked.
TEST_F(FileSystemSession, AfterBackOnTheFileSystemPageAndNextTheResultTreeIsShownAtOnce) {
  HWND scanPage = ReachScanPage(L'I');
  ASSERT_NE(scanPage, nullptr) << "the scan page did not come";
  auto scanToFileSystemPage = [&] {
    Press(scanPage, ID_PAGE_NEXT);
    return WaitForWindow([&] {
      HWND shown = ShownPage();
      return shown != nullptr && shown != scanPage && FindDescendantById(shown, kFormId) != nullptr &&
                     Visible(shown, ID_PAGE_NEXT)
                 ? shown
                 : nullptr;
    }, 240000);
  };
  HWND page = scanToFileSystemPage();
  ASSERT_NE(page, nullptr) << "the Extensive Scan did not end on the file-system page";
  Press(page, ID_PAGE_BACK);
  ASSERT_EQ(WaitForWindow([&] { return ShownPage() == scanPage && Visible(scanPage, ID_PAGE_NEXT) ? scanPage : nullptr; }),
            scanPage)
      << "Back on the file-system page did not lead to the scan page";
  page = scanToFileSystemPage();
  ASSERT_NE(page, nullptr) << "Next on the scan page did not scan again";
  HWND tree = FindDescendantById(page, kPartitionTreeId);
  HTREEITEM volume = nullptr;
  WaitUntil([&] {
    return (volume = FindItem(tree, [](const std::wstring& t) { return t.rfind(L"FAT32 @", 0) == 0; })) != nullptr;
  });
  ASSERT_NE(volume, nullptr) << "the old volume is not listed again";
  ASSERT_TRUE(ClickItemLabel(tree, volume)) << "the click did not choose the volume";
  Press(page, ID_PAGE_NEXT);
  HWND results = ResultsPageAfter(page);
  ASSERT_NE(results, nullptr) << "the results page did not come with rows";
  HWND resultTree = FindDescendantById(results, kResultTreeId);
  ::SetForegroundWindow(frame_);
  EXPECT_TRUE(WaitUntil([&] { return TreeItemPainted(resultTree, Id(), FindItem(resultTree, L"Root")); }, 5000))
      << "the result tree is blank";
  EXPECT_TRUE(Screenshot(frame_, L"file-system-results-after-back-and-next"));
  // Back to the drive page for whatever runs next.
  Press(results, ID_PAGE_BACK);
  ASSERT_EQ(WaitForWindow([&] { return ShownPage() == page ? page : nullptr; }), page);
  WaitUntil([&] { return Visible(page, ID_PAGE_BACK); });
  Press(page, ID_PAGE_BACK);
  ASSERT_EQ(WaitForWindow([&] { return ShownPage() == scanPage ? scanPage : nullptr; }), scanPage);
  WaitUntil([&] { return Visible(scanPage, ID_PAGE_BACK); });
  Press(scanPage, ID_PAGE_BACK);
  EXPECT_NE(WaitForWindow([&] {
    HWND shown = ShownPage();
    return shown != scanPage && FindDescendantById(shown, kDriveTreeId) != nullptr ? shown : nullptr;
  }), nullptr) << "the drive page did not come back";
}

// The end report of a save names the folder whose later cluster a long name
// joined, and shows every sentence whole: the box stands whole on the screen,
// a sentence longer than a line wraps, and no line of its text, measured on the
// screen, runs to the box's edge or into its buttons.
TEST_F(FileSystemSession, TheEndReportNamesTheFolderALongNameJoinedAndShowsEverySentenceWhole) {
  HWND scanPage = ReachScanPage(L'N');
  ASSERT_NE(scanPage, nullptr) << "the scan page did not come";
  ::SendMessageW(FindDescendantById(scanPage, kFileSystemComboId), CB_SETCURSEL, 1, 0);  // FAT 32
  Press(scanPage, ID_PAGE_NEXT);
  HWND page = WaitForWindow([&] {
    HWND shown = ShownPage();
    return shown != nullptr && shown != scanPage && FindDescendantById(shown, kFormId) != nullptr &&
                   Visible(shown, ID_PAGE_NEXT)
               ? shown
               : nullptr;
  }, 240000);
  ASSERT_NE(page, nullptr) << "the Extensive Scan did not end on the file-system page";
  HWND tree = FindDescendantById(page, kPartitionTreeId);
  HTREEITEM volume = nullptr;
  WaitUntil([&] {
    return (volume = FindItem(tree, [](const std::wstring& t) { return t.rfind(L"FAT32 @", 0) == 0; })) != nullptr;
  });
  ASSERT_NE(volume, nullptr) << "the card's old volume is not listed";
  ASSERT_TRUE(ClickItemLabel(tree, volume)) << "the click did not choose the volume";
  Press(page, ID_PAGE_NEXT);
  HWND results = ResultsPageAfter(page);
  ASSERT_NE(results, nullptr) << "the results page did not come with rows";
  HWND resultTree = FindDescendantById(results, kResultTreeId);
  HTREEITEM root = FindItem(resultTree, L"Root");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(ClickTreeBox(resultTree, root), L"");
  const std::wstring target = TempPath(L"pelmo-filesystem-card");
  EmptyFolder(target);
  Press(results, ID_PAGE_NEXT);
  ASSERT_TRUE(ChooseFolder(target)) << "the folder browser did not take the folder";
  const MessageBoxSeen end = WaitForShownMessageBox(Id(), 120000);
  ASSERT_NE(end.window, nullptr) << "no message at the end of the save";
  const std::string said(end.text.begin(), end.text.end());
  EXPECT_NE(end.text.find(L"The later clusters of 1 folder, which the FAT no longer chains, were joined to it by long "
                          L"names whose entries run on from one cluster into the next (their numbers and checksums "
                          L"agree):"),
            std::wstring::npos)
      << said;
  const std::wstring joined = L"    " + target + L"\\Dir3";  // its name went with the format
  const size_t at = end.text.find(joined);
  EXPECT_TRUE(at != std::wstring::npos &&
              (at + joined.size() == end.text.size() || end.text[at + joined.size()] == L'\r'))
      << "the joined folder is not named: " << said;
  // The box as the screen shows it, painted whole: it stands whole in the work area.
  ASSERT_TRUE(ScreenshotWhenSteady(end.window, L"save-report-joined-by-long-names")) << "the box was never painted whole";
  RECT box{}, client{}, ok{}, work{};
  ::GetWindowRect(end.window, &box);
  ::GetClientRect(end.window, &client);
  ::MapWindowPoints(end.window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  ::GetWindowRect(::GetDlgItem(end.window, IDOK), &ok);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_TRUE(box.top >= work.top && box.bottom <= work.bottom && box.left >= work.left && box.right <= work.right)
      << "the box does not stand whole on the screen";
  // Its text, line by line as drawn right of the icon and above the buttons' band:
  // every line ends inside the room the box gives its text, clear of its right
  // edge, and the last one above the band. A sentence too long for one line is
  // wrapped onto more lines, so there are more of them than the report has.
  const int iconColumn = 14 + ::GetSystemMetrics(SM_CXICON) + 10;  // the text margin, the icon and its cell's padding
  const RECT text{client.left + iconColumn, client.top, client.right, ok.top - 12};
  const std::vector<InkLine> lines = InkLines(text, RGB(255, 255, 255), 24);
  ASSERT_FALSE(lines.empty()) << "no text drawn";
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].right, client.right - 10)
        << "line " << i + 1 << " of " << lines.size() << " runs to the box's edge (its ink ends at "
        << lines[i].right - client.left << " of " << client.right - client.left << ")";
  }
  EXPECT_LE(lines.back().bottom, text.bottom - 4) << "the last line runs into the buttons' band";
  size_t reportLines = 0;  // those with words: a blank line shows no ink
  for (size_t from = 0; from < end.text.size();) {
    const size_t to = std::min(end.text.find(L'\n', from), end.text.size());
    if (end.text.find_first_not_of(L" \r", from) < to) ++reportLines;
    from = to + 1;
  }
  EXPECT_GT(lines.size(), reportLines) << "the long sentence is not wrapped onto lines of its own";
  PressButton(end.window, IDOK);
  WaitUntil([&] { return !::IsWindow(end.window); });

  // Back to the drive page for whatever runs next.
  Press(results, ID_PAGE_BACK);
  ASSERT_EQ(WaitForWindow([&] { return ShownPage() == page ? page : nullptr; }), page);
  WaitUntil([&] { return Visible(page, ID_PAGE_BACK); });
  Press(page, ID_PAGE_BACK);
  ASSERT_EQ(WaitForWindow([&] { return ShownPage() == scanPage ? scanPage : nullptr; }), scanPage);
  WaitUntil([&] { return Visible(scanPage, ID_PAGE_BACK); });
  Press(scanPage, ID_PAGE_BACK);
  EXPECT_NE(WaitForWindow([&] {
    HWND shown = ShownPage();
    return shown != scanPage && FindDescendantById(shown, kDriveTreeId) != nullptr ? shown : nullptr;
  }), nullptr) << "the drive page did not come back";
}

// ---- Snapshots: saved from the menu after a Quick Scan, loaded by later runs -----------------

struct Shown {
  std::vector<std::wstring> tree;  // depth and text of every item, in order
  std::vector<std::wstring> rows;  // name, type and size of every row, in order
};

class SnapshotRoad : public FileSystemSession {
 protected:
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {}
  void SetUp() override {}
  void TearDown() override {
    program_ = nullptr;
    frame_ = nullptr;
  }

  static bool Launch(ProgramProcess& program, const std::wstring& arguments) {
    if (!program.Start(arguments)) return false;
    program_ = &program;
    frame_ = WaitForWindow([&] {
      return FindFrame(program.Id(), kCaption);
    });
    return frame_ != nullptr;
  }
  // A mode chosen on the mode page offers Load Snapshot on the drive page; that page, or null.
  static HWND ChooseModeUntilTheDrivePage(int modeId) {
    HWND modePage = WaitForWindow([] { return ShownPage(); });
    Press(modePage, modeId);
    return WaitForWindow([&] {
      HWND shown = ShownPage();
      return shown != modePage && shown != nullptr && FindDescendantById(shown, kDriveTreeId) != nullptr ? shown : nullptr;
    });
  }
  static bool Quit(ProgramProcess& program) {
    ::PostMessageW(frame_, WM_CLOSE, 0, 0);
    const MessageBoxSeen question = WaitForShownMessageBox(program.Id());
    if (question.window != nullptr) PressButton(question.window, IDYES);
    return program.WaitForExit(30000);
  }
  // The results page once its list has rows.
  static HWND WaitForResults() {
    return WaitForWindow([] {
      HWND shown = ShownPage();
      HWND list = shown != nullptr ? FindDescendantById(shown, kResultListId) : nullptr;
      return list != nullptr && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 ? shown : nullptr;
    }, 60000);
  }
  static Shown WhatIsShown(HWND results) {
    Shown seen;
    for (const RemoteTreeItem& item : TreeItems(FindDescendantById(results, kResultTreeId), Id()))
      seen.tree.push_back(std::to_wstring(item.depth) + L" " + item.text);
    HWND list = FindDescendantById(results, kResultListId);
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
      seen.rows.push_back(ListItemText(list, Id(), row, 0) + L"|" + ListItemText(list, Id(), row, 1) + L"|" +
                          ListItemText(list, Id(), row, 2));
    return seen;
  }
  // The system's file dialog of the snapshot: the name typed, then OK.
  static bool AnswerFileDialog(const wchar_t* caption, const std::wstring& path) {
    HWND dialog = WaitForWindow([&] {
      HWND found = FindTopLevel(Id(), caption, L"#32770");
      return found != nullptr && ::IsWindowVisible(found) ? found : nullptr;
    });
    if (dialog == nullptr) return false;
    HWND name = FindDescendantById(dialog, 0x47C);  // the file-name box
    if (name == nullptr) name = FindDescendantById(dialog, 0x480);
    if (name == nullptr) return false;
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PressButton(dialog, IDOK);
    return WaitUntil([&] { return !::IsWindow(dialog); });
  }
};

TEST_F(SnapshotRoad, AQuickScanSavedFromTheMenuLoadsWithTheSameTreeAndListAndSavesTheSameFiles) {
  const std::wstring snapshot = TempPath(L"pelmo-filesystem-road.vbrx");
  ::DeleteFileW(snapshot.c_str());
  Shown scanned;
  {
    ProgramProcess first;
    ASSERT_TRUE(Launch(first, L""));
    HWND scanPage = ReachScanPage(L'F', ID_MODE_QUICK_SCAN);
    ASSERT_NE(scanPage, nullptr) << "the scan page did not come";
    Press(scanPage, ID_PAGE_NEXT);
    bool ended = false;
    for (int message = 0; message < 4 && !ended; ++message) {
      const MessageBoxSeen end = WaitForShownMessageBox(Id(), 120000);
      if (end.window == nullptr) break;
      ended = end.text.find(L"select Extensive Scan for recovery") != std::wstring::npos;
      PressButton(end.window, IDOK);
      WaitUntil([&] { return !::IsWindow(end.window); });
    }
    ASSERT_TRUE(ended) << "the Quick Scan did not end";
    HWND results = WaitForResults();
    ASSERT_NE(results, nullptr);
    scanned = WhatIsShown(results);
    ASSERT_GT(scanned.tree.size(), 5u);

    ::PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(ID_SAVE_SNAPSHOT, 0), 0);
    ASSERT_TRUE(AnswerFileDialog(L"Save As", snapshot)) << "no Save As dialog took the name";
    EXPECT_TRUE(WaitUntil([&] { return ::GetFileAttributesW(snapshot.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    EXPECT_EQ(::GetFileAttributesW((snapshot + L".new").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the file written first is renamed into place";
    EXPECT_TRUE(Quit(first));
  }

  // A second run loads it from the menu: the same tree and list; Root ticked saves every live file.
  {
    ProgramProcess second;
    ASSERT_TRUE(Launch(second, L""));
    // A mode chosen offers the load, on the drive page.
    ASSERT_NE(ChooseModeUntilTheDrivePage(ID_MODE_QUICK_SCAN), nullptr);
    ::PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(ID_LOAD_SNAPSHOT, 0), 0);
    ASSERT_TRUE(AnswerFileDialog(L"Open", snapshot)) << "no Open dialog took the name";
    HWND results = WaitForResults();
    ASSERT_NE(results, nullptr) << "the snapshot's results did not come";
    const Shown loaded = WhatIsShown(results);
    EXPECT_EQ(loaded.tree, scanned.tree);
    EXPECT_EQ(loaded.rows, scanned.rows);
    EXPECT_TRUE(Screenshot(frame_, L"snapshot-loaded-from-the-menu"));

    HWND tree = FindDescendantById(results, kResultTreeId);
    ASSERT_EQ(ClickTreeBox(tree, FindItem(tree, L"Root")), L"");
    const std::wstring target = TempPath(L"pelmo-filesystem-snapshot");
    EmptyFolder(target);
    Press(results, ID_PAGE_NEXT);
    ASSERT_TRUE(ChooseFolder(target)) << "the folder browser did not take the folder";
    const MessageBoxSeen end = WaitForShownMessageBox(Id(), 120000);
    ASSERT_NE(end.window, nullptr);
    // Whole but for the deleted files, whose layout is a guess (of one cluster: gap-B's
    // later clusters may have gone over it), and gap-B, whose first cluster
    // fragmented-D holds now: not its bytes, not saved.
    EXPECT_EQ(end.text, L"24 files saved whole.\r\n7 files saved along a guessed layout (the disk no longer records "
                        L"their clusters); please check them:\r\n    " + target + L"\\Documents\\old draft.txt\r\n    " +
                            target + L"\\Documents\\Reports\\2023 Q4\\scratch \xFCn\xEF.tmp\r\n    " + target +
                            L"\\Old Projects\\xlan.txt\r\n    " + target + L"\\Old Projects\\Sub Folder\\xata.bin\r\n    " +
                            target + L"\\Old Projects\\Sub Folder\\\x65E5\x672C.txt\r\n    " +
                            target + L"\\Deleted Root File.txt\r\n    " + target + L"\\xELROOT.BIN\r\n"
                            L"1 file overwritten on the disk, not saved:\r\n    " + target +
                            L"\\Fragments\\Gap\\gap-B.bin (its first cluster now belongs to another file)");
    PressButton(end.window, IDOK);
    WaitUntil([&] { return !::IsWindow(end.window); });

    std::istringstream lines(ReadAll(std::wstring(RESULTS_DRIVES_DIR L"\\standard-fat32.manifest")));
    int compared = 0;
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream split(line);
      for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
      if (fields.size() < 5 || fields[0] != "F" || fields[1] != "live") continue;
      std::wstring path = Widen(fields[3]);
      std::replace(path.begin(), path.end(), L'/', L'\\');
      std::wstring original = std::wstring(RESULTS_DRIVES_DIR L"\\standard-fat32.files") + path;
      EXPECT_TRUE(ReadAll(target + path) == ReadAll(original)) << "saved differently or missing: " << fields[3];
      ++compared;
    }
    EXPECT_GT(compared, 15);
    EXPECT_TRUE(Quit(second));
  }

  // A third run names it on the command line: the same tree and list again.
  {
    ProgramProcess third;
    ASSERT_TRUE(Launch(third, L"\"" + snapshot + L"\""));
    HWND results = WaitForResults();
    ASSERT_NE(results, nullptr) << "the snapshot named on the command line did not load";
    const Shown loaded = WhatIsShown(results);
    EXPECT_EQ(loaded.tree, scanned.tree);
    EXPECT_EQ(loaded.rows, scanned.rows);
    EXPECT_TRUE(Quit(third));
  }
  ::DeleteFileW(snapshot.c_str());
}

// The Open dialog of Load Snapshot lists the snapshots of the folder it opens, and
// the one picked there loads.
TEST_F(SnapshotRoad, TheOpenDialogListsASnapshotOfItsFolderAndThePickedOneLoads) {
  ProgramProcess program;
  ASSERT_TRUE(Launch(program, L""));
  ASSERT_NE(ChooseModeUntilTheDrivePage(ID_MODE_QUICK_SCAN), nullptr);
  auto openDialog = [&] {
    ::PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(ID_LOAD_SNAPSHOT, 0), 0);
    return WaitForWindow([&] {
      HWND found = FindTopLevel(Id(), L"Open", L"#32770");
      return found != nullptr && ::IsWindowVisible(found) ? found : nullptr;
    });
  };
  // The folder the dialog opens, asked of the dialog itself; the snapshot is made there
  // and the dialog opened again.
  HWND dialog = openDialog();
  ASSERT_NE(dialog, nullptr) << "no Open dialog";
  RemoteMemory folderText(Id(), MAX_PATH * sizeof(wchar_t));
  wchar_t folder[MAX_PATH] = {};
  ASSERT_GT(::SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, folderText.Address()), 0);
  folderText.Read(folder, sizeof(folder) - sizeof(wchar_t));
  PressButton(dialog, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  const std::wstring name = L"pelmo-open-dialog.vbrx";
  const std::wstring snapshot = std::wstring(folder) + (std::wstring(folder).back() == L'\\' ? L"" : L"\\") + name;
  ASSERT_EQ(MakeQuickScanSnapshot(u"F:\\", snapshot), L"");
  // A file of another kind beside it is left out by the dialog's filter.
  const std::wstring other = snapshot.substr(0, snapshot.size() - 5) + L".txt";
  {
    std::ofstream text(std::string(other.begin(), other.end()));
    text << "not a snapshot";
  }
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr) << "no Open dialog the second time";
  HWND files = FindDescendantByClass(dialog, L"SysListView32");
  ASSERT_NE(files, nullptr) << "the Open dialog has no file list";
  // The files of the folder, as the dialog lists them.
  auto listed = [&] {
    std::vector<std::wstring> names;
    const int rows = static_cast<int>(::SendMessageW(files, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) names.push_back(ListItemText(files, Id(), row, 0));
    return names;
  };
  int row = -1;
  WaitUntil([&] {
    const std::vector<std::wstring> names = listed();
    const auto at = std::find_if(names.begin(), names.end(),
                                 [&](const std::wstring& n) { return n == name || n + L".vbrx" == name; });
    row = at == names.end() ? -1 : static_cast<int>(at - names.begin());
    return row >= 0;
  }, 10000);
  EXPECT_TRUE(Screenshot(dialog, L"load-snapshot-open-dialog"));
  std::string seen;
  for (const std::wstring& n : listed()) seen += " [" + std::string(n.begin(), n.end()) + "]";
  ASSERT_GE(row, 0) << "the snapshot is not listed; the list holds:" << seen;
  EXPECT_EQ(seen.find("pelmo-open-dialog.txt"), std::string::npos) << "the filter lets other files in:" << seen;
  constexpr int kFileTypeComboId = 0x470;
  // The combo box answers with its chosen item's text (the system marshals WM_GETTEXT).
  wchar_t fileType[128] = {};
  ::SendMessageW(FindDescendantById(dialog, kFileTypeComboId), WM_GETTEXT, 128, reinterpret_cast<LPARAM>(fileType));
  EXPECT_EQ(std::wstring(fileType), L"Pelmo Files (*.vbrx)")
      << "the file type shows the filter's raw text";

  // Picked by a click on its row, then Open.
  RemoteMemory memory(Id(), sizeof(RECT));
  RECT label{};
  label.left = LVIR_LABEL;
  memory.Write(&label, sizeof(label));
  ::SendMessageW(files, LVM_GETITEMRECT, row, memory.Address());
  memory.Read(&label, sizeof(label));
  ASSERT_EQ(ClickWhenReady(files, {label.left + 5, (label.top + label.bottom) / 2}), L"");
  // The click chose the row and put its name in the name box before Open is pressed.
  HWND nameBox = FindDescendantById(dialog, 0x47C);
  if (nameBox == nullptr) nameBox = FindDescendantById(dialog, 0x480);
  ASSERT_TRUE(WaitUntil([&] {
    return ::SendMessageW(files, LVM_GETITEMSTATE, row, LVIS_SELECTED) != 0 &&
           ::SendMessageW(nameBox, WM_GETTEXTLENGTH, 0, 0) > 0;
  }, 10000)) << "the click did not choose the snapshot";
  PressButton(dialog, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  HWND results = WaitForResults();
  ASSERT_NE(results, nullptr) << "the snapshot picked in the Open dialog did not load";
  EXPECT_NE(FindItem(FindDescendantById(results, kResultTreeId), L"Documents"), nullptr);
  EXPECT_TRUE(Quit(program));
  ::DeleteFileW(snapshot.c_str());
  ::DeleteFileW(other.c_str());
}

// An Extensive Scan's snapshot loaded from the menu offers what a finished scan
// offers: Find File(s), File Filters, Drive Information and Recover answer.
TEST_F(SnapshotRoad, AnExtensiveScanSnapshotLoadedFromTheMenuLeavesTheResultCommandsEnabled) {
  const std::wstring snapshot = TempPath(L"pelmo-filesystem-extensive.vbrx");
  ASSERT_EQ(MakeExtensiveScanSnapshot(u"F:\\", snapshot), L"");
  ProgramProcess program;
  ASSERT_TRUE(Launch(program, L""));
  ASSERT_NE(ChooseModeUntilTheDrivePage(ID_MODE_EXTENSIVE_SCAN), nullptr);
  ::PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(ID_LOAD_SNAPSHOT, 0), 0);
  ASSERT_TRUE(AnswerFileDialog(L"Open", snapshot)) << "no Open dialog took the name";
  ASSERT_NE(WaitForResults(), nullptr) << "the snapshot's results did not come";

  // A disabled command is refused before it reaches its handler, so each dialog
  // shows only when its command is enabled.
  const struct {
    UINT command;
    const wchar_t* caption;
  } dialogs[] = {{ID_FIND_FILES, L"Find File(s)"}, {ID_FILE_FILTERS, L"File Filters"},
                 {ID_DRIVE_INFORMATION, L"Drive Information"}};
  for (const auto& dialog : dialogs) {
    ::PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(dialog.command, 0), 0);
    HWND shown = WaitForWindow([&] { return FindTopLevel(Id(), dialog.caption, L"#32770"); }, 10000);
    EXPECT_NE(shown, nullptr) << "disabled: " << std::string(dialog.caption, dialog.caption + wcslen(dialog.caption));
    if (shown == nullptr) continue;
    ::PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);  // Esc
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(shown); }, 10000));
  }
  // Recover with nothing ticked answers with its request to tick.
  ::PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(ID_RECOVER_SELECTED, 0), 0);
  const MessageBoxSeen request = WaitForShownMessageBox(Id(), 10000);
  ASSERT_NE(request.window, nullptr) << "Recover is disabled";
  EXPECT_NE(request.text.find(L"Please click on check box"), std::wstring::npos) << "Recover answered otherwise";
  PressButton(request.window, IDOK);
  WaitUntil([&] { return !::IsWindow(request.window); });
  EXPECT_TRUE(Quit(program));
  ::DeleteFileW(snapshot.c_str());
}

}  // namespace
