// The dialogs of the real PelmoRecovery.exe under Wine, over a Quick Scan snapshot
// of the FAT32 fixture drive named on the command line: one program start serves
// every check. Dialogs are opened through the frame's commands and driven through
// their controls; saved files are compared with the fixture's original bytes.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <iterator>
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
constexpr int kResultTreeId = 162;
constexpr int kResultListId = 165;
constexpr wchar_t kSaveFolderTitle[] = L"Please select the path to save the data";

// The directory macro is widened one char at a time, which works for ASCII paths. Callers write
// the volume path with forward slashes; all slashes are then turned, so "/Documents/notes.txt"
// ends as "standard-fat32.files\Documents\notes.txt" under the drives directory.
std::string Original(const std::wstring& volumePath) {
  std::string drives = RESULTS_DRIVES_DIR;
  std::wstring path = std::wstring(drives.begin(), drives.end()) + L"/standard-fat32.files" + volumePath;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return ReadAll(path);
}

// Plain files directly in the folder, in the order the file system gives them. Subfolders, "." and
// ".." are left out by the attribute test, and nothing below them is looked at. A missing folder
// gives the same empty list as an empty one.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data{};
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(data.cFileName);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return names;
}

// Leaves an existing, empty folder in either case: an old one is deleted with its contents and
// made again, and for a missing one the delete fails quietly before the create.
void EmptyFolder(const std::wstring& folder) {
  // SHFileOperation reads a list of paths that ends with two nulls. The one appended here and the
  // one c_str() adds make the pair; without it the call would read on past the path.
  std::wstring from = folder + L'\0';
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  // No question and no error box may come up, as nobody would answer it and the test would hang.
  operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  ::SHFileOperationW(&operation);
  ::CreateDirectoryW(folder.c_str(), nullptr);
}

// The count comes back as the message's result, so no memory has to be shared with the other
// process.
int RowCount(HWND list) { return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// A list view with check boxes keeps the state image index in bits 12 to 15: 1 is an empty box, 2
// a ticked one. A ticked row answers 0x2000, and 0x2000 >> 12 is 2.
bool ListRowChecked(HWND list, int row) {
  return (::SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// A real click on the row's box; "" when it was made, else why not.
std::wstring ClickListRowBox(HWND list, DWORD processId, int row) {
  ::SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
  // The list reads and writes these structures through a pointer in its own process, so they have
  // to live there. Both requests use the start of the same block in turn, and the block is large
  // enough for either.
  RemoteMemory memory(processId, sizeof(LVHITTESTINFO) + sizeof(RECT));
  RECT bounds{};
  // For LVM_GETITEMRECT the left field is also input: it says which rectangle is wanted, here that
  // of the whole row.
  bounds.left = LVIR_BOUNDS;
  memory.Write(&bounds, sizeof(bounds));
  ::SendMessageW(list, LVM_GETITEMRECT, row, memory.Address());
  memory.Read(&bounds, sizeof(bounds));
  // The box is searched by hit tests along the row's middle, in the first 60 pixels, so the test
  // needs no knowledge of the box's size or indent.
  for (int x = bounds.left; x < bounds.left + 60; ++x) {
    LVHITTESTINFO hit{};
    hit.pt = {x, (bounds.top + bounds.bottom) / 2};
    memory.Write(&hit, sizeof(hit));
    ::SendMessageW(list, LVM_HITTEST, 0, memory.Address());
    memory.Read(&hit, sizeof(hit));
    // LVHT_ONITEM combines the icon, label and state icon bits. Masking with it and comparing for
    // equality accepts a point on the box alone; a hit on the label or icon goes on to the next
    // pixel.
    if (hit.iItem == row && (hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON) return ClickWhenReady(list, hit.pt);
  }
  return L"the row has no box";
}

// The program with the FAT32 snapshot loaded on its results page.
class DialogsSession {
 public:
  // False means that the program, its frame, or a filled results page did not come. The path is
  // quoted because the snapshot's name has spaces, which would otherwise split it into several
  // arguments.
  bool Start(const std::wstring& snapshot) {
    if (!program_.Start(L"\"" + snapshot + L"\"")) return false;
    frame_ = WaitForWindow([&] {
      return FindFrame(program_.Id(), kCaption);
    });
    if (frame_ == nullptr) return false;
    // The page is looked up afresh in each round, because the frame may put another page under the
    // same id while the snapshot loads. A list without rows counts as not ready, so tests never
    // start on a page still being filled.
    list_ = WaitForWindow([&] {
      page_ = ::GetDlgItem(frame_, kShownPageId);
      HWND list = page_ != nullptr ? FindDescendantById(page_, kResultListId) : nullptr;
      return list != nullptr && RowCount(list) > 0 ? list : nullptr;
    });
    // Taken only after the wait, from the page the last round saw, so that tree and list belong to
    // the same page.
    tree_ = page_ != nullptr ? FindDescendantById(page_, kResultTreeId) : nullptr;
    ::SetForegroundWindow(frame_);
    return list_ != nullptr && tree_ != nullptr;
  }

  DWORD Id() const { return program_.Id(); }
  HWND Frame() const { return frame_; }
  HWND List() const { return list_; }

  // Runs a command of the frame and waits for the dialog it opens.
  HWND OpenDialog(UINT command, const wchar_t* caption) const {
    ::PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    // The command was posted, not sent: a sent one would return only after a modal dialog had
    // closed, and this thread could never work it. "#32770" is the window class of standard
    // dialogs, which keeps other windows with the same caption out.
    return WaitForWindow([&] { return FindTopLevel(program_.Id(), caption, L"#32770"); }, 10000);
  }
  // Waits until the window is gone, not just for the press, so that a following OpenDialog with
  // the same caption cannot pick up the closing dialog.
  bool Close(HWND dialog, int button) const {
    PressButton(dialog, button);
    return WaitUntil([&] { return !::IsWindow(dialog); }, 10000);
  }

  // Labels are compared exactly and the first match wins, so a name used in several folders gives
  // the one TreeItems lists first. Without a match the result is null, which Choose turns into
  // false.
  HTREEITEM Item(const std::wstring& text) const {
    for (const RemoteTreeItem& item : TreeItems(tree_, program_.Id()))
      if (item.text == text) return item.item;
    return nullptr;
  }
  // The folder chosen in the tree, which lists it while it takes the choice.
  bool Choose(HTREEITEM item) const {
    ::SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // The null test has to come first: selecting null clears the selection, the tree then reports
    // 0 as its caret, and the comparison would take that for success.
    return item != nullptr &&
           WaitUntil([&] { return ::SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0) == reinterpret_cast<LRESULT>(item); },
                     10000);
  }
  // Names come from column 0 and include folders and the "Parent..." row, so callers that want
  // files alone have to sort those out.
  std::vector<std::wstring> RowNames(HWND list) const {
    std::vector<std::wstring> names;
    for (int row = 0; row < RowCount(list); ++row) names.push_back(ListItemText(list, program_.Id(), row, 0));
    return names;
  }
  // A real click on the item's box, then its tick awaited; "" when it came, else why not.
  std::wstring ClickTreeBox(HTREEITEM item) const {
    ::SendMessageW(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT text{};
    if (!TreeItemRect(tree_, program_.Id(), item, text)) return L"the item has no place in the tree";
    // The state image index of the item, which is the picture its box shows. It is read again on
    // each call, so the same lambda serves before and after the click.
    auto state = [&] {
      return ::SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK) >> 12;
    };
    // Only a change is awaited, not a certain value, so the click may tick or untick the box,
    // whatever state an earlier test left.
    const LRESULT before = state();
    RemoteMemory memory(program_.Id(), sizeof(TVHITTESTINFO));
    // The box stands left of the label, so the search starts one pixel before the text and goes
    // left to the edge of the tree. With the text at 40 it tries 39 down to 0.
    for (int x = text.left - 1; x >= 0; --x) {
      TVHITTESTINFO hit{};
      hit.pt = {x, (text.top + text.bottom) / 2};
      memory.Write(&hit, sizeof(hit));
      ::SendMessageW(tree_, TVM_HITTEST, 0, memory.Address());
      memory.Read(&hit, sizeof(hit));
      // Both the flag and the item have to match, so the click lands on this item's box and on no
      // other part of the row.
      if ((hit.flags & TVHT_ONITEMSTATEICON) != 0 && hit.hItem == item) {
        const std::wstring clicked = ClickWhenReady(tree_, hit.pt);
        if (!clicked.empty()) return clicked;
        return WaitUntil([&] { return state() != before; }, 10000) ? L"" : L"the box did not change within 10 s";
      }
    }
    return L"the item has no box";
  }
  // Posted, because the folder browser that follows has to be worked by this same thread; a sent
  // command could hold it until the browser had closed.
  void Recover() const { ::PostMessageW(page_, WM_COMMAND, MAKEWPARAM(ID_PAGE_NEXT, BN_CLICKED), 0); }

  // The folder browser: the folder chosen through its own message, then OK once it shows it.
  bool ChooseFolder(const std::wstring& folder) const {
    return ChooseFolderInBrowser(program_.Id(), kSaveFolderTitle, folder);
  }
  // Waits for the end of a save and closes its message; `whileTold` sees the save
  // dialog, which stays open under the message.
  std::wstring FinishSave(const std::function<void(HWND)>& whileTold = nullptr) const {
    const MessageBoxSeen seen = WaitForShownMessageBox(program_.Id(), 60000);
    // A text of its own, so that a message that never came differs from one without text.
    // `whileTold` is not called in this case.
    if (seen.window == nullptr) return L"<no message>";
    if (whileTold) {
      // The message is moved off the save dialog so that all of it is seen.
      ::SetWindowPos(seen.window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      // May be null when the dialog is not found. The callback is still called with it and has to
      // check.
      HWND saving = FindTopLevel(program_.Id(), L"Saving the data please wait", L"#32770");
      // Marks the dialog and its controls for repainting and has them painted at once, since the
      // message may have covered parts of it.
      if (saving != nullptr) ::RedrawWindow(saving, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      whileTold(saving);
    }
    PressButton(seen.window, IDOK);
    WaitUntil([&] { return !::IsWindow(seen.window); });
    return seen.text;
  }

 private:
  // The session owns the program process; the window handles below belong to that process and are
  // null until Start has found them.
  ProgramProcess program_;
  HWND frame_ = nullptr;
  HWND page_ = nullptr;
  HWND tree_ = nullptr;
  HWND list_ = nullptr;
};

bool EndsWithNoCase(std::wstring text, std::wstring ending) {
  // Also keeps the subtraction below from wrapping round, as sizes are unsigned. For
  // "IMG_0001.JPG" and ".jpg" it is 12 - 4, so the comparison starts at position 8.
  if (text.size() < ending.size()) return false;
  std::transform(text.begin(), text.end(), text.begin(), ::towupper);
  std::transform(ending.begin(), ending.end(), ending.begin(), ::towupper);
  return text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The tests share one running program, so whatever a test changes there is still in force for the
// next. Those that set a filter or a recovery policy therefore take it back before they end.
class Dialogs : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Allocated before the first assertion, which leaves this function when it fails: the teardown
    // uses the pointer without a check. The session may still be null there, which delete accepts.
    snapshot_ = new std::wstring(TempPath(L"Pelmo Dialogs Fat32.vbrx"));
    ASSERT_EQ(MakeQuickScanSnapshot(u"F:\\", *snapshot_), L"");
    session_ = new DialogsSession;
    ASSERT_TRUE(session_->Start(*snapshot_)) << "the results page with the snapshot did not come";
  }
  static void TearDownTestSuite() {
    // The session owns the program that was started on the snapshot, so it goes before the file is
    // deleted.
    delete session_;
    session_ = nullptr;
    ::DeleteFileW(snapshot_->c_str());
    delete snapshot_;
  }
  // Static, because googletest makes a new fixture object for each test while the program and its
  // snapshot serve the whole suite.
  static DialogsSession* session_;
  static std::wstring* snapshot_;
};
DialogsSession* Dialogs::session_ = nullptr;
std::wstring* Dialogs::snapshot_ = nullptr;

TEST_F(Dialogs, DriveInformationShowsTheVolume) {
  DialogsSession& s = *session_;
  HWND dialog = s.OpenDialog(ID_DRIVE_INFORMATION, L"Drive Information");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_INFO_FILE_SYSTEM)), L"FAT32");
  // An MFT exists on NTFS only, so a FAT32 volume has no start to show.
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_INFO_MFT_START)), L"N/A");
  const std::wstring spc = WindowText(::GetDlgItem(dialog, IDC_INFO_SPC));
  // The dialog counts sectors: 1024-byte clusters over 512-byte sectors give 2.
  EXPECT_EQ(spc, L"2") << "1024-byte clusters";
  // The first FAT of a FAT32 volume comes after the reserved sectors, which include the boot
  // sector, so it can't start at 0.
  EXPECT_NE(WindowText(::GetDlgItem(dialog, IDC_INFO_FIRST_FAT)), L"0");
  EXPECT_GT(std::stoi(WindowText(::GetDlgItem(dialog, IDC_INFO_FILES))), 20);
  Screenshot(dialog, L"drive-information");
  EXPECT_TRUE(s.Close(dialog, IDOK));
}

TEST_F(Dialogs, PropertiesOfAFolderCountItsSubtree) {
  DialogsSession& s = *session_;
  // The Properties command carries no item of its own; the dialog tells about the folder chosen in
  // the tree, so the choice has to be confirmed before the command goes out.
  ASSERT_TRUE(s.Choose(s.Item(L"Documents"))) << "the folder could not be chosen";
  ::SetForegroundWindow(s.Frame());
  HWND dialog = s.OpenDialog(ID_ITEM_PROPERTIES, L"File/Folder Properties");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_PROPS_NAME)), L"Documents");
  // notes.txt and its two deleted files; Reports with Quarterly Summary.docx; 2023 Q4
  // with two live files and a deleted one: 7 files in 2 folders, 90,067 bytes.
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_PROPS_CONTAINS)), L"7 File(s) and 2 Folder(s)");
  // The 90,067 bytes are well below 1,048,576, so words stand in place of a number. Deleted files
  // are part of the total, and Documents itself is not among the 2 folders.
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_PROPS_SIZE)), L"Less than 1 MB");
  Screenshot(dialog, L"folder-properties");
  EXPECT_TRUE(s.Close(dialog, IDOK));
}

// Every caption of the Properties dialog is shown whole, also where its face is
// missing and another stands in for it: Tahoma, the dialog face of Windows and
// Wine, or DejaVu Sans, which Wine takes where it finds neither.
TEST(PropertiesTemplate, EveryCaptionIsWholeInEveryFaceThatStandsInForItsOwn) {
  // The null pointer stands for the template's own face. It is cast so that all three entries have
  // one type; a bare nullptr would leave the list's type undeduced. No program is started here, as
  // the template is enough.
  for (const wchar_t* face : {static_cast<const wchar_t*>(nullptr), L"Tahoma", L"DejaVu Sans"}) {
    const std::string shown = face != nullptr ? std::string(face, face + wcslen(face)) : "its own face";
    TemplateCopy copy(IDD_PROPERTIES, face);
    ASSERT_NE(copy.Dialog(), nullptr) << shown;
    int captions = 0;
    for (HWND control : Descendants(copy.Dialog())) {
      // Each control is measured in the font it reports itself, which is the one the copy was made
      // with.
      const std::wstring misfit =
          TextMisfit(control, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
      if (!misfit.empty()) ADD_FAILURE() << shown << ": " << std::string(misfit.begin(), misfit.end());
      captions += WindowText(control).find(L':') != std::wstring::npos ? 1 : 0;
    }
    // Guards the loop against passing for lack of anything to measure: five controls have a colon
    // in their text.
    EXPECT_EQ(captions, 5) << shown;
  }
}

TEST_F(Dialogs, AJpgFilterListsOnlyJpegFiles) {
  DialogsSession& s = *session_;
  HWND dialog = s.OpenDialog(ID_FILE_FILTERS, L"File Filters");
  ASSERT_NE(dialog, nullptr);
  HWND edit = ::GetDlgItem(dialog, IDC_FILTERS_EDIT);
  HWND list = ::GetDlgItem(dialog, IDC_FILTERS_LIST);
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"*.jpg"));
  // OK adds the filter and leaves the dialog open, which is why the same handles serve for the
  // next two tries.
  PressButton(dialog, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return ::SendMessageW(list, LB_GETCOUNT, 0, 0) == 1; }, 5000));
  // The same filter again is refused with a message.
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"*.jpg"));
  PressButton(dialog, IDOK);
  const MessageBoxSeen refused = WaitForShownMessageBox(s.Id(), 5000);
  ASSERT_NE(refused.window, nullptr);
  EXPECT_EQ(refused.text, L"      Filter is already present in the list.        ");
  PressButton(refused.window, IDOK);
  WaitUntil([&] { return !::IsWindow(refused.window); });
  EXPECT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
  // Twenty characters are one too many: refused, the first nineteen selected.
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"12345678901234567890"));
  PressButton(dialog, IDOK);
  const MessageBoxSeen tooLong = WaitForShownMessageBox(s.Id(), 5000);
  ASSERT_NE(tooLong.window, nullptr);
  EXPECT_EQ(tooLong.text, L"      Filter too long     ");
  PressButton(tooLong.window, IDOK);
  WaitUntil([&] { return !::IsWindow(tooLong.window); });
  DWORD selStart = 0;
  DWORD selEnd = 0;
  // The selection is read until its end is 19, since it may be set only after the message has
  // closed. EM_GETSEL is a system message whose two pointers Windows carries across processes, so
  // plain locals do here.
  WaitUntil([&] {
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    return selEnd == 19;
  }, 5000);
  EXPECT_EQ(selStart, 0u);
  EXPECT_EQ(selEnd, 19u);
  EXPECT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"*.jpg"));
  Screenshot(dialog, L"file-filters");
  // Cancel only closes the dialog; the filter already in the list stays in force, as the folder
  // listings below show.
  EXPECT_TRUE(s.Close(dialog, IDCANCEL));

  ASSERT_TRUE(s.Choose(s.Item(L"Vacation"))) << "the folder could not be chosen";
  std::vector<std::wstring> files;
  for (int row = 0; row < RowCount(s.List()); ++row) {
    const std::wstring type = ListItemText(s.List(), s.Id(), row, 1);
    const std::wstring name = ListItemText(s.List(), s.Id(), row, 0);
    // Folders and the "Parent..." row stay listed under a filter, so only the remaining rows have
    // to be JPEG files.
    if (name != L"Parent..." && type.find(L"Folder") == std::wstring::npos) files.push_back(name);
  }
  // Without this a listing that had lost its files would pass, as the loop below would have
  // nothing to check.
  EXPECT_NE(std::find(files.begin(), files.end(), L"IMG_0001.JPG"), files.end());
  for (const std::wstring& name : files)
    EXPECT_TRUE(EndsWithNoCase(name, L".jpg") || EndsWithNoCase(name, L".jpeg")) << std::string(name.begin(), name.end());
  ASSERT_TRUE(s.Choose(s.Item(L"Documents"))) << "the folder could not be chosen";
  for (const std::wstring& name : s.RowNames(s.List())) EXPECT_NE(name, L"notes.txt") << "filtered out";

  // Removing the filter lists every file again.
  dialog = s.OpenDialog(ID_FILE_FILTERS, L"File Filters");
  ASSERT_NE(dialog, nullptr);
  list = ::GetDlgItem(dialog, IDC_FILTERS_LIST);
  ::SendMessageW(list, LB_SETCURSEL, 0, 0);
  // Remove works on the entry selected just above; the filter list has only the one, at index 0.
  PressButton(dialog, IDC_FILTERS_REMOVE);
  ASSERT_TRUE(WaitUntil([&] { return ::SendMessageW(list, LB_GETCOUNT, 0, 0) == 0; }, 5000));
  EXPECT_TRUE(s.Close(dialog, IDCANCEL));
  ASSERT_TRUE(s.Choose(s.Item(L"Documents"))) << "the folder could not be chosen";
  const std::vector<std::wstring> all = s.RowNames(s.List());
  // The counterpart of the earlier check: the same file was missing from the same folder while the
  // filter held.
  EXPECT_NE(std::find(all.begin(), all.end(), L"notes.txt"), all.end());
}

TEST_F(Dialogs, ExcludingDeletedFilesLeavesThemUnsaved) {
  DialogsSession& s = *session_;
  HWND dialog = s.OpenDialog(ID_RECOVERY_SETTINGS, L"Recovery Settings");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(::SendDlgItemMessageW(dialog, IDC_SETTINGS_RENAME, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::SendDlgItemMessageW(dialog, IDC_SETTINGS_INCLUDE_DELETED, BM_GETCHECK, 0, 0), BST_CHECKED);
  ::SendDlgItemMessageW(dialog, IDC_SETTINGS_EXCLUDE_DELETED, BM_CLICK, 0, 0);
  // BM_CLICK was sent, so the button has handled it by now and its state can be read without
  // waiting.
  ASSERT_EQ(::SendDlgItemMessageW(dialog, IDC_SETTINGS_EXCLUDE_DELETED, BM_GETCHECK, 0, 0), BST_CHECKED);
  Screenshot(dialog, L"recovery-settings");
  EXPECT_TRUE(s.Close(dialog, IDOK));

  HTREEITEM documents = s.Item(L"Documents");
  ASSERT_TRUE(s.Choose(documents));
  ASSERT_EQ(s.ClickTreeBox(documents), L"");
  const std::wstring target = TempPath(L"pelmo-dialogs-live-only");
  // A file left by an earlier run would fail the exact comparison of the folder's contents below.
  EmptyFolder(target);
  s.Recover();
  ASSERT_TRUE(s.ChooseFolder(target));
  // An assertion that fails in here leaves only the lambda, so FinishSave still presses OK and the
  // program is not left waiting under its message.
  s.FinishSave([](HWND saving) {
    ASSERT_NE(saving, nullptr) << "the save dialog stays under its end message";
    Screenshot(saving, L"save-dialog-bar");
    // Font handles are valid only in the process that made them, so the program's own can't be
    // used for measuring. A copy of the template in this process supplies the matching font by
    // control id.
    TemplateCopy saveTemplate(IDD_SAVE_PROGRESS);
    for (const std::wstring& misfit :
         TextsThatDoNotFit(saving, [&](HWND control) { return saveTemplate.FontOf(::GetDlgCtrlID(control)); }))
      ADD_FAILURE() << std::string(misfit.begin(), misfit.end());
    // The bar draws its percent in its middle: along its centre line the colour
    // changes at every stroke of the digits, not only where the bar ends.
    HWND bar = ::GetDlgItem(saving, IDC_SAVE_PROGRESS);
    RECT client{};
    ::GetClientRect(bar, &client);
    int changes = 0;
    // Looked at once the bar is painted again where the message lay.
    WaitUntil([&] {
      // Each round counts from zero; otherwise repeated looks at a bar without text would add up
      // to the wanted number.
      changes = 0;
      COLORREF last = ScreenPixel(bar, {0, client.bottom / 2});
      for (int x = 1; x < client.right; ++x) {
        const COLORREF colour = ScreenPixel(bar, {x, client.bottom / 2});
        if (colour != last) ++changes;
        last = colour;
      }
      // A plain bar changes colour once, where its filled part ends. Each stroke crossed adds two
      // changes, into it and out again, so two strokes already give four.
      return changes >= 4;
    }, 5000);
    EXPECT_GE(changes, 4) << "no percent text in the bar";
  });
  // Subfolders are not listed by FilesIn, so notes.txt is the only entry although Reports was
  // saved beside it. A deleted file of Documents would show up as a second name.
  EXPECT_EQ(FilesIn(target + L"\\Documents"), std::vector<std::wstring>{L"notes.txt"}) << "no deleted file saved";
  // Compared inside EXPECT_TRUE, so a difference is reported as false without printing the files'
  // bytes.
  EXPECT_TRUE(ReadAll(target + L"\\Documents\\notes.txt") == Original(L"/Documents/notes.txt"));
  EXPECT_TRUE(ReadAll(target + L"\\Documents\\Reports\\Quarterly Summary.docx") ==
              Original(L"/Documents/Reports/Quarterly Summary.docx"));

  // Cancel keeps the policies as they were.
  dialog = s.OpenDialog(ID_RECOVERY_SETTINGS, L"Recovery Settings");
  ASSERT_NE(dialog, nullptr);
  ::SendDlgItemMessageW(dialog, IDC_SETTINGS_DELETED_ONLY, BM_CLICK, 0, 0);
  ::SendDlgItemMessageW(dialog, IDC_SETTINGS_OVERWRITE, BM_CLICK, 0, 0);
  EXPECT_TRUE(s.Close(dialog, IDCANCEL));

  // Back to every file, and the dialog shows it.
  dialog = s.OpenDialog(ID_RECOVERY_SETTINGS, L"Recovery Settings");
  ASSERT_NE(dialog, nullptr);
  // Still the policy set at the start of this test: the choice made before Cancel was dropped.
  EXPECT_EQ(::SendDlgItemMessageW(dialog, IDC_SETTINGS_EXCLUDE_DELETED, BM_GETCHECK, 0, 0), BST_CHECKED);
  ::SendDlgItemMessageW(dialog, IDC_SETTINGS_INCLUDE_DELETED, BM_CLICK, 0, 0);
  // OK makes the restored policy count, so later tests find the setting this one started with.
  EXPECT_TRUE(s.Close(dialog, IDOK));
}

TEST_F(Dialogs, FindFilesFindsTextFilesAndSavesAHit) {
  DialogsSession& s = *session_;
  HWND dialog = s.OpenDialog(ID_FIND_FILES, L"Find File(s)");
  ASSERT_NE(dialog, nullptr);
  HWND list = ::GetDlgItem(dialog, IDC_FIND_RESULTS);
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_FIND_STOP)));
  ::SendDlgItemMessageW(dialog, IDC_FIND_PATTERN, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"*.txt"));
  PressButton(dialog, IDOK);
  // rfind with position 0 looks at the start of the text alone, so this means "begins with". The
  // closing message is the sign that the search is over and the row count below no longer moves.
  ASSERT_TRUE(WaitUntil([&] { return WindowText(::GetDlgItem(dialog, IDC_FIND_MESSAGE)).rfind(L"There were", 0) == 0; }, 20000))
      << std::string(WindowText(::GetDlgItem(dialog, IDC_FIND_MESSAGE)).begin(),
                     WindowText(::GetDlgItem(dialog, IDC_FIND_MESSAGE)).end());
  const int rows = RowCount(list);
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_FIND_MESSAGE)), L"There were " + std::to_wstring(rows) + L" files found.");
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_FIND_COUNT)), std::to_wstring(rows));
  int notes = -1;
  for (int row = 0; row < rows; ++row) {
    const std::wstring name = ListItemText(list, s.Id(), row, 0);
    EXPECT_NE(name.find(L".TXT"), std::wstring::npos) << "names upper-cased and matching";
    if (name == L"NOTES.TXT") notes = row;
  }
  // Stops the test before -1 could be used as a row number below.
  ASSERT_GE(notes, 0);
  EXPECT_EQ(ListItemText(list, s.Id(), notes, 1), L"\\Documents");
  EXPECT_GE(rows, 10);
  ASSERT_EQ(ClickListRowBox(list, s.Id(), notes), L"");
  EXPECT_TRUE(WaitUntil([&] { return ListRowChecked(list, notes); }, 10000)) << "the click did not tick the row";
  Screenshot(dialog, L"find-files");

  const std::wstring target = TempPath(L"pelmo-dialogs-found");
  EmptyFolder(target);
  PressButton(dialog, IDC_FIND_SAVE);
  ASSERT_TRUE(s.ChooseFolder(target));
  s.FinishSave();
  // The hit is saved under its original name, although the results list shows it in capitals, and
  // its folder \Documents is not made again in the target.
  EXPECT_EQ(FilesIn(target), std::vector<std::wstring>{L"notes.txt"}) << "only the ticked hit, straight into the folder";
  EXPECT_TRUE(ReadAll(target + L"\\notes.txt") == Original(L"/Documents/notes.txt"));
  EXPECT_TRUE(WaitUntil([&] { return !ListRowChecked(list, notes); }, 5000)) << "rows unticked after saving";

  // Select All ticks every row and becomes Deselect All, which unticks them again.
  // Its box is drawn: the grey-blue frame of an empty box, then the green tick.
  HWND selectAll = ::GetDlgItem(dialog, IDC_FIND_SELECT_ALL);
  constexpr COLORREF kBoxFrame = RGB(154, 163, 176), kTick = RGB(26, 151, 63);
  EXPECT_TRUE(WaitUntil([&] { return ScreenPixelsNear(selectAll, kBoxFrame, 8) >= 30; }, 5000)) << "the empty box";
  // Fewer than 3 tick-coloured pixels count as no tick and at least 6 as one; the gap keeps a few
  // stray pixels from deciding.
  EXPECT_LT(ScreenPixelsNear(selectAll, kTick, 40), 3) << "no tick before a click";
  ::SendMessageW(selectAll, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(selectAll) == L"Deselect All"; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return ScreenPixelsNear(selectAll, kTick, 40) >= 6; }, 5000)) << "the ticked box";
  Screenshot(dialog, L"find-files-select-all-ticked");
  // The caption has changed by now, so the rows are read once without waiting.
  for (int row = 0; row < rows; ++row) EXPECT_TRUE(ListRowChecked(list, row)) << row;
  ::SendMessageW(selectAll, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(selectAll) == L"Select All"; }, 5000));
  for (int row = 0; row < rows; ++row) EXPECT_FALSE(ListRowChecked(list, row)) << row;
  EXPECT_TRUE(s.Close(dialog, IDCANCEL));
}

// Every skinned dialog opens centred on the frame, its skin reaches its right and
// bottom edges (no black band), and every text fits its control under the font the
// program gives it.
struct SkinnedDialogCase {
  UINT command;
  const wchar_t* caption;
  // The template is built again in this process to get the fonts for measuring, looked up by
  // control id.
  UINT templateId;
  const wchar_t* screenshot;
};

TEST_F(Dialogs, SkinnedDialogsOpenCentredOnTheirWholeSkinWithTextsThatFit) {
  DialogsSession& s = *session_;
  ASSERT_TRUE(s.Choose(s.Item(L"Documents"))) << "the folder could not be chosen";
  static const SkinnedDialogCase kCases[] = {
      {ID_RECOVERY_SETTINGS, L"Recovery Settings", IDD_RECOVERY_SETTINGS, L"skinned-recovery-settings"},
      {ID_FILE_FILTERS, L"File Filters", IDD_FILE_FILTERS, L"skinned-file-filters"},
      {ID_ITEM_PROPERTIES, L"File/Folder Properties", IDD_PROPERTIES, L"skinned-properties"},
      {ID_FIND_FILES, L"Find File(s)", IDD_FIND_FILES, L"skinned-find-files"},
      {ID_DRIVE_INFORMATION, L"Drive Information", IDD_DRIVE_INFO, L"skinned-drive-information"},
      {ID_ABOUT_PROGRAM, L"Pelmo Windows Data Recovery Software", IDD_ABOUT, L"skinned-about"},
  };
  // The texts are measured in the fonts the prefix has; a prefix without Wine's
  // own would stand DejaVu Sans in for them, as it would for a user's run.
  EXPECT_EQ(DialogFontsMissing(), L"");
  // These two fonts are set by the program on certain controls, so the template copy can't supply
  // them; the choice is made per control further down.
  HFONT boldArial = MakeArial(16, FW_BOLD);
  HFONT tahoma = ::CreateFontW(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  for (const SkinnedDialogCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::wstring(c.screenshot));
    ::SetForegroundWindow(s.Frame());
    HWND dialog = s.OpenDialog(c.command, c.caption);
    ASSERT_NE(dialog, nullptr);
    Screenshot(dialog, c.screenshot);
    // Two pixels of play, as halving odd widths and heights rounds.
    EXPECT_LE(OffCentre(dialog, s.Frame()), 2) << "centred on the frame";
    RECT client{};
    ::GetClientRect(dialog, &client);
    // Three points 3 pixels inside the edges: the middle of the right side, the lower right corner
    // and the middle of the bottom. A skin too narrow or too short misses at least one.
    const POINT edges[] = {{client.right - 3, client.bottom / 2}, {client.right - 3, client.bottom - 3},
                           {client.right / 2, client.bottom - 3}};
    // The skin is light: each colour channel has to reach 0xC0, which is 192. Black fails with 0,
    // and so does a colour with just one darker channel.
    auto skin = [&](POINT at) {
      const COLORREF colour = ScreenPixel(dialog, at);
      return GetRValue(colour) >= 0xC0 && GetGValue(colour) >= 0xC0 && GetBValue(colour) >= 0xC0;
    };
    // Looked at once the dialog is painted to its edges.
    WaitUntil([&] { return std::all_of(std::begin(edges), std::end(edges), skin); }, 5000);
    for (POINT at : edges)
      EXPECT_TRUE(skin(at)) << "skin at " << at.x << "," << at.y << " is " << std::hex << ScreenPixel(dialog, at);
    TemplateCopy copy(c.templateId);
    const std::vector<std::wstring> misfits = TextsThatDoNotFit(dialog, [&](HWND control) -> HFONT {
      const int id = ::GetDlgCtrlID(control);
      // This tests a range of ids, so the group captions have to stay numbered in one run from the
      // first constant to the last, with no control in between that uses another font.
      if (c.templateId == IDD_RECOVERY_SETTINGS && id >= IDC_SETTINGS_SECTORS_GROUP && id <= IDC_SETTINGS_BAD_SECTORS_GROUP)
        return boldArial;
      if (c.templateId == IDD_ABOUT && id == IDC_ABOUT_PRODUCT) return boldArial;
      if (c.templateId == IDD_ABOUT && id == IDC_ABOUT_NOTICE) return tahoma;
      return copy.FontOf(id);
    });
    for (const std::wstring& misfit : misfits) ADD_FAILURE() << std::string(misfit.begin(), misfit.end());
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // The cancel command went to the dialog itself, so it does not depend on a Cancel button. The
    // next case opens only once this window is gone.
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, 10000));
  }
  ::DeleteObject(boldArial);
  ::DeleteObject(tahoma);
}

}  // namespace
