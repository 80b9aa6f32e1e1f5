// The results page of the real PelmoRecovery.exe under Wine, reached through a
// snapshot that the engine makes of a fixture drive and names on the command line,
// or through the mode, drive and scan pages, then driven as a user would: folders and files ticked by clicks
// on their boxes, Recover, the folder browser, the save dialog. Every saved file
// is compared with the fixture's original bytes.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DriveSnapshot.h"
#include "ProgramDriver.h"
#include "ResourceIds.h"
#include "WindowCapture.h"

namespace {

using namespace programtest;

// A click made once its window can take it (true), or why it could not (false,
// the reason written beside the test's output).
bool Made(const std::wstring& refusal) {
  if (!refusal.empty()) std::fprintf(stderr, "%s\n", std::string(refusal.begin(), refusal.end()).c_str());
  return refusal.empty();
}
bool ClickMade(HWND window, POINT client, bool right = false) { return Made(ClickWhenReady(window, client, right)); }
bool ClickMiddleMade(HWND window) { return Made(ClickMiddleWhenReady(window)); }

constexpr wchar_t kCaption[] = L"Pelmo Windows Data Recovery";
constexpr int kShownPageId = 59648;
constexpr int kResultTreeId = 162;
constexpr int kResultListId = 165;
constexpr int kDriveTreeId = 156;
constexpr int kSelectedSizeId = 61482;
constexpr wchar_t kNothingTicked[] =
    L"Please click on check box next to the file(s) and folder(s)\r\n that you want to save.";
constexpr wchar_t kSaveFolderTitle[] = L"Please select the path to save the data";
constexpr wchar_t kSaved[] = L" Files successfully saved.";
constexpr wchar_t kSaveCaption[] = L"Saving the data please wait";

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// How long the program took to answer, written to the test's log and its results.
void NoteMilliseconds(const std::string& what, long milliseconds) {
  const std::string text = milliseconds < 0 ? "no answer" : std::to_string(milliseconds) + " ms";
  std::printf("[ ANSWER   ] %s: %s\n", what.c_str(), text.c_str());
  testing::Test::RecordProperty(what, text);
}

// The original bytes of a fixture file, by its path inside the volume ("/A/b.txt").
std::string Original(const std::wstring& image, const std::wstring& volumePath) {
  std::wstring path = Widen(RESULTS_DRIVES_DIR) + L"/" + image + L".files" + volumePath;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return ReadAll(path);
}

void EmptyFolder(const std::wstring& folder) {
  std::wstring from = folder + L'\0';
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  ::SHFileOperationW(&operation);
  ::CreateDirectoryW(folder.c_str(), nullptr);
}

// The program with a snapshot loaded: its results page, tree and list.
class ResultsSession {
 public:
  bool Start(const std::wstring& snapshot) {
    if (!program_.Start(L"\"" + snapshot + L"\"")) return false;
    frame_ = WaitForFrame();
    return frame_ != nullptr && FindResultsPage();
  }

  // The program started with a command line; its frame, whatever it shows.
  bool StartBare(const std::wstring& arguments) {
    if (!program_.Start(arguments)) return false;
    frame_ = WaitForFrame();
    return frame_ != nullptr;
  }

  // The program started without a snapshot, on its mode page.
  bool Launch() {
    if (!program_.Start()) return false;
    frame_ = WaitForFrame();
    return frame_ != nullptr && WaitForWindow([&] { return Shown(); }) != nullptr;
  }

  // From the start to the scan page: the mode on the mode page, the drive on the drive
  // page and Next there. The scan page, or null.
  HWND ReachScanPage(int modeCommand, wchar_t letter) {
    return Launch() ? ScanPageFromModePage(modeCommand, letter) : nullptr;
  }

  // The same road from the mode page already shown; with `fileSystem`, the drive
  // page's information panel must name it once the drive is chosen.
  HWND ScanPageFromModePage(int modeCommand, wchar_t letter, const wchar_t* fileSystem = nullptr) {
    HWND modePage = WaitForWindow([&] { return Shown(); });
    Press(modePage, modeCommand);
    HWND driveTree = WaitForWindow([&] {
      HWND page = Shown();
      return page != modePage && page != nullptr ? FindDescendantById(page, kDriveTreeId) : nullptr;
    });
    if (driveTree == nullptr) return nullptr;
    HWND drivePage = Shown();
    const std::wstring label = std::wstring(L"Logical Drives ") + letter + L": ";
    HTREEITEM drive = nullptr;
    WaitUntil([&] {
      for (const RemoteTreeItem& item : TreeItems(driveTree, program_.Id()))
        if (item.text == label) drive = item.item;
      return drive != nullptr;
    });
    RECT rect{};
    if (drive == nullptr || !TreeItemRect(driveTree, program_.Id(), drive, rect)) return nullptr;
    ClickClientPoint(driveTree, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    if (!WaitUntil([&] {
          return reinterpret_cast<HTREEITEM>(::SendMessageW(driveTree, TVM_GETNEXTITEM, TVGN_CARET, 0)) == drive;
        }, 10000)) {
      ADD_FAILURE() << "the click did not choose the drive";
      return nullptr;
    }
    if (fileSystem != nullptr) {
      EXPECT_TRUE(WaitUntil([&] {
        return FindDescendant(drivePage, [&](HWND w) { return WindowText(w) == fileSystem; }) != nullptr;
      }, 5000)) << "the drive's file system is not shown on the drive page";
    }
    Press(drivePage, ID_PAGE_NEXT);
    return WaitForWindow([&] { return Shown() != drivePage ? Shown() : nullptr; });
  }

  // From the results page back to the mode page: Home there leads to the scan page,
  // Home there to the mode page.
  bool ReturnToModePage() {
    HWND results = Shown();
    Press(results, ID_PAGE_HOME);
    HWND scanPage = WaitForWindow([&] { return Shown() != results ? Shown() : nullptr; });
    if (scanPage == nullptr) return false;
    Press(scanPage, ID_PAGE_HOME);
    return WaitForWindow([&] {
      HWND page = Shown();
      return page != scanPage && page != nullptr && FindDescendantById(page, ID_MODE_QUICK_SCAN) != nullptr ? page
                                                                                                           : nullptr;
    }) != nullptr;
  }
  HWND Shown() const { return ::GetDlgItem(frame_, kShownPageId); }
  static void Press(HWND page, int id) { ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  // The whole road of a Quick Scan from the start: the scan's end message answered,
  // the results page found.
  bool StartThroughScan(wchar_t letter) { return Launch() && QuickScanFromModePage(letter); }

  bool QuickScanFromModePage(wchar_t letter, const wchar_t* fileSystem = nullptr) {
    HWND scanPage = ScanPageFromModePage(ID_MODE_QUICK_SCAN, letter, fileSystem);
    if (scanPage == nullptr) return false;
    return QuickScanFromScanPage(scanPage);
  }

  // Next on the scan page of a Quick Scan: true once the scan's end brought the
  // results page. The texts of the messages answered on the way go to `seen`.
  bool QuickScanFromScanPage(HWND scanPage, std::wstring* seen = nullptr) {
    Press(scanPage, ID_PAGE_NEXT);
    // The scan ends with its message over the results page (the engine may tell of
    // unreadable sectors first); each is answered.
    bool ended = false;
    for (int message = 0; message < 4 && !ended; ++message) {
      const MessageBoxSeen end = WaitForShownMessageBox(program_.Id(), 120000);
      if (end.window == nullptr) break;
      if (seen != nullptr) *seen += end.text + L"\n";
      ended = end.text.find(L"select Extensive Scan for recovery") != std::wstring::npos;
      PressButton(end.window, IDOK);
      WaitUntil([&] { return !::IsWindow(end.window); });
      if (!ended && end.text.find(L"Please choose the partition") != std::wstring::npos) break;
    }
    const bool reached = ended && Shown() != scanPage && FindResultsPage();
    ::SetForegroundWindow(frame_);
    return reached;
  }

  // Back on the results page: the page shown after it, or null.
  HWND BackFromResults() {
    HWND results = Shown();
    Press(results, ID_PAGE_BACK);
    return WaitForWindow([&] { return Shown() != results ? Shown() : nullptr; });
  }

  HWND WaitForFrame() {
    return WaitForWindow([&] { return FindFrame(program_.Id(), kCaption); });
  }

  bool FindResultsPage() {
    list_ = WaitForWindow([&] {
      page_ = ::GetDlgItem(frame_, kShownPageId);
      HWND list = page_ != nullptr ? FindDescendantById(page_, kResultListId) : nullptr;
      return list != nullptr && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 ? list : nullptr;
    });
    tree_ = page_ != nullptr ? FindDescendantById(page_, kResultTreeId) : nullptr;
    ::SetForegroundWindow(frame_);
    return list_ != nullptr && tree_ != nullptr;
  }

  DWORD Id() const { return program_.Id(); }
  HWND Frame() const { return frame_; }
  HWND Page() const { return page_; }
  HWND Tree() const { return tree_; }
  HWND List() const { return list_; }

  HTREEITEM Item(const std::wstring& text) const {
    for (const RemoteTreeItem& item : TreeItems(tree_, program_.Id()))
      if (item.text == text) return item.item;
    return nullptr;
  }
  int State(HTREEITEM item) const {
    return static_cast<int>((::SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item),
                                            TVIS_STATEIMAGEMASK) >> 12)) - 1;
  }
  // The tree's selection lists the folder before the message returns.
  void Choose(HTREEITEM item) const {
    ::SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  }
  // The client point of a tree item's box, as the tree's own hit test finds it
  // (scrolled into view first); x is -1 when the item shows no box.
  POINT TreeBoxPoint(HTREEITEM item) const {
    ::SendMessageW(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT text{};
    if (!TreeItemRect(tree_, program_.Id(), item, text)) return {-1, -1};
    RemoteMemory memory(program_.Id(), sizeof(TVHITTESTINFO));
    for (int x = text.left - 1; x >= 0; --x) {
      TVHITTESTINFO hit{};
      hit.pt = {x, (text.top + text.bottom) / 2};
      memory.Write(&hit, sizeof(hit));
      ::SendMessageW(tree_, TVM_HITTEST, 0, memory.Address());
      memory.Read(&hit, sizeof(hit));
      if ((hit.flags & TVHT_ONITEMSTATEICON) != 0 && hit.hItem == item) return hit.pt;
    }
    return {-1, -1};
  }
  // Clicks the box of a tree item and waits until its tick changed: false when
  // there is no box or the click was not acted on.
  bool ClickTreeBox(HTREEITEM item) const {
    const POINT box = TreeBoxPoint(item);
    const int before = State(item);
    return box.x >= 0 && ClickMade(tree_, box) && WaitUntil([&] { return State(item) != before; }, 10000);
  }

  int Row(const std::wstring& name) const {
    const int rows = static_cast<int>(::SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
      if (ListItemText(list_, program_.Id(), row, 0) == name) return row;
    return -1;
  }
  bool RowChecked(int row) const {
    return (::SendMessageW(list_, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) >> 12) == 2;
  }
  // Clicks the box of a row and waits until its tick changed: false when there is
  // no box or the click was not acted on.
  bool ClickRowBox(int row) const {
    ::SendMessageW(list_, LVM_ENSUREVISIBLE, row, FALSE);
    RemoteMemory memory(program_.Id(), sizeof(LVHITTESTINFO) + sizeof(RECT));
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    memory.Write(&bounds, sizeof(bounds));
    ::SendMessageW(list_, LVM_GETITEMRECT, row, memory.Address());
    memory.Read(&bounds, sizeof(bounds));
    for (int x = bounds.left; x < bounds.left + 60; ++x) {
      LVHITTESTINFO hit{};
      hit.pt = {x, (bounds.top + bounds.bottom) / 2};
      memory.Write(&hit, sizeof(hit));
      ::SendMessageW(list_, LVM_HITTEST, 0, memory.Address());
      memory.Read(&hit, sizeof(hit));
      if (hit.iItem == row && (hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON) {
        const bool before = RowChecked(row);
        return ClickMade(list_, hit.pt) && WaitUntil([&] { return RowChecked(row) != before; }, 10000);
      }
    }
    return false;
  }

  RECT LabelRect(int row) const {
    RemoteMemory memory(program_.Id(), sizeof(RECT));
    RECT label{};
    label.left = LVIR_LABEL;
    memory.Write(&label, sizeof(label));
    ::SendMessageW(list_, LVM_GETITEMRECT, row, memory.Address());
    memory.Read(&label, sizeof(label));
    return label;
  }
  // A double click on a row as the list receives it; true once the tree shows `opened`.
  bool DoubleClickRow(int row, HTREEITEM opened) const {
    const RECT label = LabelRect(row);
    const LPARAM at = MAKELPARAM(label.left + 10, (label.top + label.bottom) / 2);
    ::PostMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(list_, WM_LBUTTONUP, 0, at);
    ::PostMessageW(list_, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::PostMessageW(list_, WM_LBUTTONUP, 0, at);
    return WaitUntil([&] { return Chosen() == opened; }, 10000);
  }
  bool RightClickRow(int row) const {
    const RECT label = LabelRect(row);
    return ClickMade(list_, {label.left + 10, (label.top + label.bottom) / 2}, true);
  }
  HTREEITEM Chosen() const {
    return reinterpret_cast<HTREEITEM>(::SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0));
  }

  void Recover() const { ::PostMessageW(page_, WM_COMMAND, MAKEWPARAM(ID_PAGE_NEXT, BN_CLICKED), 0); }

  // Recover into `target` (emptied first): the text the save ends with, answered.
  std::wstring SaveTickedInto(const std::wstring& target) const;

  // What is on screen when the end of a save is told: its text, and the save
  // dialog's path, file name, count and bar behind it.
  struct SaveEnd {
    std::wstring text, path, name, count;
    int bar = -1;
  };
  // As SaveTickedInto; the end message and the dialog behind it are written as
  // screenshots named after `screenshot`.
  SaveEnd SaveTickedIntoSeeingTheEnd(const std::wstring& target, const std::wstring& screenshot) const;

  // The folder browser: the folder chosen through its own message, then OK once it shows it.
  bool ChooseFolder(const std::wstring& folder) const {
    return ChooseFolderInBrowser(program_.Id(), kSaveFolderTitle, folder);
  }

 private:
  ProgramProcess program_;
  HWND frame_ = nullptr;
  HWND page_ = nullptr;
  HWND tree_ = nullptr;
  HWND list_ = nullptr;
};

std::wstring ResultsSession::SaveTickedInto(const std::wstring& target) const {
  EmptyFolder(target);
  Recover();
  if (!ChooseFolder(target)) return L"<the folder browser did not take the folder>";
  const MessageBoxSeen seen = WaitForShownMessageBox(program_.Id(), 120000);
  if (seen.window == nullptr) return L"<no message at the end of the save>";
  PressButton(seen.window, IDOK);
  WaitUntil([&] { return !::IsWindow(seen.window); });
  return seen.text;
}

ResultsSession::SaveEnd ResultsSession::SaveTickedIntoSeeingTheEnd(const std::wstring& target,
                                                                  const std::wstring& screenshot) const {
  SaveEnd end;
  EmptyFolder(target);
  Recover();
  if (!ChooseFolder(target)) return end;
  const MessageBoxSeen seen = WaitForShownMessageBox(program_.Id(), 120000);
  if (seen.window == nullptr) return end;
  end.text = seen.text;
  if (HWND dialog = FindTopLevel(program_.Id(), kSaveCaption)) {
    end.path = WindowText(::GetDlgItem(dialog, IDC_SAVE_PATH));
    end.name = WindowText(::GetDlgItem(dialog, IDC_SAVE_FILE));
    end.count = WindowText(::GetDlgItem(dialog, IDC_SAVE_COUNT));
    end.bar = static_cast<int>(::SendDlgItemMessageW(dialog, IDC_SAVE_PROGRESS, PBM_GETPOS, 0, 0));
    Screenshot(seen.window, screenshot);
    // The message moved below the dialog, so that the picture shows what the dialog shows.
    RECT below{};
    ::GetWindowRect(dialog, &below);
    ::SetWindowPos(seen.window, nullptr, below.left, below.bottom + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Screenshot(dialog, screenshot + L"-dialog");
  } else {
    Screenshot(seen.window, screenshot);
  }
  PressButton(seen.window, IDOK);
  WaitUntil([&] { return !::IsWindow(seen.window); });
  return end;
}

// The drives the tests read, known to Wine before any test: a Wine server that
// outlived the mapping of a drive letter (mapped again while it ran) does not list
// it by itself.
class MappedDrives : public testing::Environment {
 public:
  void SetUp() override {
    const struct {
      wchar_t letter;
      const char* folder;
      const char* image;
    } drives[] = {{L'E', RESULTS_DRIVES_UNIX_DIR, "standard-fat16.img"},
                  {L'F', RESULTS_DRIVES_UNIX_DIR, "standard-fat32.img"},
                  {L'G', RESULTS_DRIVES_UNIX_DIR, "standard-ntfs.img"},
                  {L'H', SCAN_DRIVE_UNIX_DIR, "large-fat32.img"},
                  {L'M', MANY_FILES_DRIVE_UNIX_DIR, "many-fat32.img"},
                  {L'W', MANY_ROWS_DRIVE_UNIX_DIR, "many-rows-fat32.img"}};
    for (const auto& drive : drives)
      ASSERT_TRUE(EnsureDrive(drive.letter, drive.folder, drive.image))
          << "drive " << static_cast<char>(drive.letter) << ": could not be defined";
  }
};
const testing::Environment* const kMappedDrives = testing::AddGlobalTestEnvironment(new MappedDrives);

// ---- FAT16: ticks, the refusal, a save of a deleted folder and two live files ---------------

class FatResults : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    snapshot_ = new std::wstring(TempPath(L"Pelmo Results Fat16.vbrx"));
    ASSERT_EQ(MakeQuickScanSnapshot(u"E:\\", *snapshot_), L"");
    session_ = new ResultsSession;
    ASSERT_TRUE(session_->Start(*snapshot_)) << "the results page with the snapshot did not come";
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
    ::DeleteFileW(snapshot_->c_str());
    delete snapshot_;
  }
  static ResultsSession* session_;
  static std::wstring* snapshot_;
};
ResultsSession* FatResults::session_ = nullptr;
std::wstring* FatResults::snapshot_ = nullptr;

TEST_F(FatResults, TheTreeShowsTheFoldersWithTheDeletedOnes) {
  for (const wchar_t* folder : {L"Root", L"Documents", L"Reports", L"2023 Q4", L"Photos", L"Old Projects",
                                L"Sub Folder"})
    EXPECT_NE(session_->Item(folder), nullptr) << folder;
  HWND header = reinterpret_cast<HWND>(::SendMessageW(session_->List(), LVM_GETHEADER, 0, 0));
  EXPECT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 6);
}

TEST_F(FatResults, RecoverWithNothingTickedRefuses) {
  session_->Recover();
  const MessageBoxSeen seen = WaitForShownMessageBox(session_->Id());
  ASSERT_NE(seen.window, nullptr);
  EXPECT_EQ(seen.text, kNothingTicked);
  PressButton(seen.window, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(seen.window); }));
}

TEST_F(FatResults, ADoubleClickOpensAFolderAndParentGoesUp) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Documents"));
  const int reports = s.Row(L"Reports");
  ASSERT_GE(reports, 0);
  EXPECT_EQ(ListItemText(s.List(), s.Id(), 0, 0), L"Parent...") << "the way up comes first below the root";
  ASSERT_TRUE(s.DoubleClickRow(reports, s.Item(L"Reports"))) << "the double click did not open Reports";
  EXPECT_GE(s.Row(L"Quarterly Summary.docx"), 0);
  ASSERT_TRUE(s.DoubleClickRow(s.Row(L"Parent..."), s.Item(L"Documents"))) << "Parent... did not go up";
  EXPECT_GE(s.Row(L"notes.txt"), 0);
  s.Choose(s.Item(L"Root"));
  EXPECT_LT(s.Row(L"Parent..."), 0) << "no way up at the root";
}

TEST_F(FatResults, TheListsContextMenuSwitchesItsView) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  auto view = [&] { return ::GetWindowLongW(s.List(), GWL_STYLE) & LVS_TYPEMASK; };
  ASSERT_EQ(view(), LVS_REPORT);
  // The program's own popup bar, never the system's menu window.
  ASSERT_TRUE(s.RightClickRow(s.Row(L"README.TXT")));
  ASSERT_NE(WaitForWindow([&] { return FindPopupBar(s.Id()); }, 5000), nullptr) << "no popup of the program";
  EXPECT_EQ(FindTopLevel(s.Id(), nullptr, L"#32768"), nullptr) << "a system menu opened";
  EXPECT_TRUE(Screenshot(s.Frame(), L"list-context-menu"));
  // "Ico&ns" shares its letter with "Re&name": the letter picks the first, Enter runs it.
  PressKeys({'N', VK_RETURN});
  EXPECT_TRUE(WaitUntil([&] { return view() == LVS_SMALLICON; }, 5000));
  ASSERT_TRUE(s.RightClickRow(s.Row(L"README.TXT")));
  ASSERT_NE(WaitForWindow([&] { return FindPopupBar(s.Id()); }, 5000), nullptr) << "no popup of the program";
  PressKeys({'D'});  // "&Details"
  EXPECT_TRUE(WaitUntil([&] { return view() == LVS_REPORT; }, 5000));
}

TEST_F(FatResults, RecoverWithNoFolderChosenSaysInvalidPathUnderTheProgramsName) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  const int readme = s.Row(L"README.TXT");
  ASSERT_GE(readme, 0);
  ASSERT_TRUE(s.ClickRowBox(readme));
  s.Recover();
  HWND browser = WaitForWindow([&] {
    HWND dialog = FindTopLevel(s.Id(), nullptr, L"#32770");
    return dialog != nullptr && FindDescendant(dialog, [](HWND w) { return WindowText(w) == kSaveFolderTitle; })
               ? dialog
               : nullptr;
  });
  ASSERT_NE(browser, nullptr) << "the folder browser did not come";
  PressButton(browser, IDCANCEL);
  const MessageBoxSeen seen = WaitForShownMessageBox(s.Id());
  ASSERT_NE(seen.window, nullptr);
  EXPECT_EQ(seen.text, L"Invalid Path");
  EXPECT_EQ(seen.caption, L"Pelmo Windows Data Recovery");
  PressButton(seen.window, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(seen.window); }));
  EXPECT_TRUE(s.ClickRowBox(s.Row(L"README.TXT")));
  EXPECT_FALSE(s.RowChecked(s.Row(L"README.TXT")));
}

// ---- The header: the toolkit's, with its sort arrow, its menu and the column icons ----------

// A real move of the mouse to a screen point.
INPUT ResultsMouseMove(POINT screen) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  input.mi.dx = static_cast<LONG>(screen.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1));
  input.mi.dy = static_cast<LONG>(screen.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1));
  return input;
}

// The screen pixels of a window's client rectangle, row by row.
struct ClientPixels {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

ClientPixels CaptureClient(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  ClientPixels shot;
  shot.width = client.right;
  shot.height = client.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = shot.width;
  info.bmiHeader.biHeight = -shot.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, shot.width, shot.height, screen, origin.x, origin.y, SRCCOPY);
    ::GdiFlush();
    const auto* quad = static_cast<const RGBQUAD*>(bits);
    for (int i = 0; i < shot.width * shot.height; ++i)
      shot.pixels.push_back(RGB(quad[i].rgbRed, quad[i].rgbGreen, quad[i].rgbBlue));
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
  }
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return shot;
}

HWND HeaderOf(const ResultsSession& s) {
  return reinterpret_cast<HWND>(::SendMessageW(s.List(), LVM_GETHEADER, 0, 0));
}

RECT HeaderItemRect(const ResultsSession& s, int item) {
  RemoteMemory memory(s.Id(), sizeof(RECT));
  RECT rect{};
  ::SendMessageW(HeaderOf(s), HDM_GETITEMRECT, item, memory.Address());
  memory.Read(&rect, sizeof(rect));
  return rect;
}

POINT Middle(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// The face of a header item: the colour most of its inside is painted in.
COLORREF FaceOf(const ClientPixels& shot, const RECT& item) {
  std::map<COLORREF, int> counts;
  for (int y = item.top + 2; y < item.bottom - 2; ++y)
    for (int x = item.left + 2; x < item.right - 3; ++x) ++counts[shot.At(x, y)];
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

enum class Arrow { None, Up, Down };

// The sort arrow in a header item: the rightmost mark inside the item, 10 pixels
// clear of the text before it, 4 to 10 pixels wide and 5 to 9 high. Its lines are
// partly drawn in the header's highlight, which may be the face itself; what is
// left tells the direction: a wide top side points down, a wide bottom side points
// up, and a lone slanted side rises to the right (up) or falls (down).
Arrow ArrowIn(const ClientPixels& shot, const RECT& item) {
  const COLORREF face = FaceOf(shot, item);
  const int top = item.top + 2, bottom = item.bottom - 3;  // clear of the frame lines
  auto marked = [&](int x) {
    for (int y = top; y < bottom; ++y)
      if (shot.At(x, y) != face) return true;
    return false;
  };
  int right = item.right - 4;
  while (right > item.left + 24 && !marked(right)) --right;
  int left = right;
  while (left - 1 > item.left + 24 && (marked(left - 1) || marked(left - 2))) --left;
  for (int x = left - 1; x >= std::max(static_cast<int>(item.left), left - 8); --x)
    if (marked(x)) return Arrow::None;  // part of the text, not an arrow beside it
  if (right - left + 1 < 4 || right - left + 1 > 10) return Arrow::None;
  int first = -1, last = -1;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (shot.At(x, y) == face) continue;
      if (first < 0) first = y;
      last = y;
    }
  }
  if (first < 0 || last - first + 1 < 5 || last - first + 1 > 9) return Arrow::None;
  auto width = [&](int y, int* leftmost) {
    int count = 0;
    *leftmost = right + 1;
    for (int x = left; x <= right; ++x) {
      if (shot.At(x, y) == face) continue;
      ++count;
      *leftmost = std::min(*leftmost, x);
    }
    return count;
  };
  int topLeft = 0, bottomLeft = 0;
  const int topWidth = width(first, &topLeft), bottomWidth = width(last, &bottomLeft);
  if (topWidth >= bottomWidth + 4) return Arrow::Down;
  if (bottomWidth >= topWidth + 4) return Arrow::Up;
  if (bottomLeft < topLeft) return Arrow::Up;
  if (topLeft < bottomLeft) return Arrow::Down;
  return Arrow::None;
}

Arrow HeaderArrow(const ResultsSession& s, int item) {
  return ArrowIn(CaptureClient(HeaderOf(s)), HeaderItemRect(s, item));
}

// The names of the rows in order, the way up and the folders first as the page keeps them.
bool NamesSorted(const ResultsSession& s, bool ascending) {
  const int rows = static_cast<int>(::SendMessageW(s.List(), LVM_GETITEMCOUNT, 0, 0));
  std::wstring previous;
  bool previousFolder = true;
  for (int row = 0; row < rows; ++row) {
    const std::wstring name = ListItemText(s.List(), s.Id(), row, 0);
    const std::wstring type = ListItemText(s.List(), s.Id(), row, 1);
    if (name == L"Parent...") continue;
    const bool folder = type == L"Folder" || type == L"Deleted Folder";
    if (folder && !previousFolder) return false;
    if (folder == previousFolder && !previous.empty()) {
      const int order = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, previous.c_str(), -1, name.c_str(), -1);
      if (ascending ? order == CSTR_GREATER_THAN : order == CSTR_LESS_THAN) return false;
    }
    previous = name;
    previousFolder = folder;
  }
  return rows > 2;
}

HWND ShownSystemMenu(DWORD processId) {
  HWND menu = FindTopLevel(processId, nullptr, L"#32768");
  return menu != nullptr && ::IsWindowVisible(menu) ? menu : nullptr;
}

// Away from the header, so that its hot item does not stand in the way (what is
// read from the header after it is waited for).
void MouseToTree(const ResultsSession& s) {
  RECT tree{};
  ::GetWindowRect(s.Tree(), &tree);
  INPUT move = ResultsMouseMove({tree.left + 5, tree.bottom - 5});
  ::SendInput(1, &move, sizeof(INPUT));
}

TEST_F(FatResults, TwoClicksOnFileNameSortUpThenDownAndTheArrowSaysWhich) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  ASSERT_EQ(HeaderArrow(s, 0), Arrow::None) << "an arrow on a column never sorted";
  ASSERT_TRUE(ClickMade(HeaderOf(s), Middle(HeaderItemRect(s, 0))));
  MouseToTree(s);
  EXPECT_TRUE(WaitUntil([&] { return NamesSorted(s, true); }, 5000)) << "not sorted up by name";
  EXPECT_TRUE(WaitUntil([&] { return HeaderArrow(s, 0) == Arrow::Up; }, 5000)) << "no arrow pointing up";
  EXPECT_EQ(HeaderArrow(s, 1), Arrow::None) << "the arrow stays on the sorted column alone";
  EXPECT_TRUE(Screenshot(s.Frame(), L"results-sort-arrow-up"));
  // The same header again, past the double-click time, reverses the order.
  ::Sleep(::GetDoubleClickTime() + 100);
  ASSERT_TRUE(ClickMade(HeaderOf(s), Middle(HeaderItemRect(s, 0))));
  MouseToTree(s);
  EXPECT_TRUE(WaitUntil([&] { return NamesSorted(s, false); }, 5000)) << "not sorted down by name";
  EXPECT_TRUE(WaitUntil([&] { return HeaderArrow(s, 0) == Arrow::Down; }, 5000)) << "no arrow pointing down";
  EXPECT_TRUE(Screenshot(s.Frame(), L"results-sort-arrow-down"));
}

// The texts of a menu's items in the program's resources ("-" for a separator,
// a popup's items after it, indented).
void CollectMenuTexts(HMENU menu, const std::wstring& indent, std::vector<std::wstring>& texts) {
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING | MIIM_FTYPE | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 127;
    ::GetMenuItemInfoW(menu, i, TRUE, &info);
    texts.push_back(indent + ((info.fType & MFT_SEPARATOR) != 0 ? L"-" : text));
    if (info.hSubMenu != nullptr) CollectMenuTexts(info.hSubMenu, indent + L"  ", texts);
  }
}

int ColumnAlignment(const ResultsSession& s, int column) {
  RemoteMemory memory(s.Id(), sizeof(LVCOLUMNW));
  LVCOLUMNW info{};
  info.mask = LVCF_FMT;
  memory.Write(&info, sizeof(info));
  ::SendMessageW(s.List(), LVM_GETCOLUMNW, column, memory.Address());
  memory.Read(&info, sizeof(info));
  return info.fmt & LVCFMT_JUSTIFYMASK;
}

// A right click on a header item opens the header's menu; the keys choose in it.
bool ChooseInHeaderMenu(const ResultsSession& s, int item, const std::vector<WORD>& keys,
                        const wchar_t* screenshot = nullptr) {
  if (!ClickMade(HeaderOf(s), Middle(HeaderItemRect(s, item)), true)) return false;
  // The toolkit's header menu is one of the program's popup bars, never the system's menu.
  if (WaitForWindow([&] { return FindPopupBar(s.Id()); }, 5000) == nullptr) return false;
  EXPECT_EQ(ShownSystemMenu(s.Id()), nullptr) << "a system menu opened";
  if (screenshot != nullptr) {
    EXPECT_TRUE(Screenshot(s.Frame(), screenshot));
  }
  for (WORD key : keys) PressKeys({key});
  return WaitUntil([&] { return FindPopupBar(s.Id()) == nullptr; }, 5000);
}

TEST_F(FatResults, TheHeadersMenuSortsAndAlignsTheColumnUnderTheClick) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  // What the menu holds: the toolkit's header menu of the program's resources.
  HMODULE program = ::LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  HMENU menus = ::LoadMenuW(program, MAKEINTRESOURCEW(9014));
  ASSERT_NE(menus, nullptr);
  std::vector<std::wstring> texts;
  CollectMenuTexts(::GetSubMenu(menus, 2), L"", texts);
  ::DestroyMenu(menus);
  ::FreeLibrary(program);
  const std::vector<std::wstring> expected = {L"Sort Ascending", L"Sort Descending", L"-", L"Alignment",
                                              L"  Align Left", L"  Align Center", L"  Align Right"};
  EXPECT_EQ(texts, expected);

  // "Sort Ascending", "Sort Descending" and "Sort Ascending" again on "File Name",
  // each time from the other order.
  for (const bool ascending : {true, false, true}) {
    const std::vector<WORD> keys =
        ascending ? std::vector<WORD>{VK_DOWN, VK_RETURN} : std::vector<WORD>{VK_DOWN, VK_DOWN, VK_RETURN};
    ASSERT_TRUE(ChooseInHeaderMenu(s, 0, keys, ascending ? nullptr : L"results-header-menu"))
        << "no menu on a right click on the header";
    MouseToTree(s);
    EXPECT_TRUE(WaitUntil([&] { return NamesSorted(s, ascending); }, 5000)) << "not sorted, ascending " << ascending;
    EXPECT_TRUE(WaitUntil([&] { return HeaderArrow(s, 0) == (ascending ? Arrow::Up : Arrow::Down); }, 5000))
        << "the arrow does not follow, ascending " << ascending;
  }

  // "Alignment" > "Align Center" on "Type", then "Align Left" again.
  ASSERT_EQ(ColumnAlignment(s, 1), LVCFMT_LEFT);
  ASSERT_TRUE(ChooseInHeaderMenu(s, 1, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}));
  EXPECT_TRUE(WaitUntil([&] { return ColumnAlignment(s, 1) == LVCFMT_CENTER; }, 5000)) << "not centred";
  ASSERT_TRUE(ChooseInHeaderMenu(s, 1, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}));
  EXPECT_TRUE(WaitUntil([&] { return ColumnAlignment(s, 1) == LVCFMT_LEFT; }, 5000)) << "not left again";
}

TEST_F(FatResults, FileNameAndTypeCarryTheirIconsInTheHeader) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  HWND header = HeaderOf(s);
  EXPECT_NE(::SendMessageW(header, HDM_GETIMAGELIST, 0, 0), 0) << "the header has no images";
  const ClientPixels shot = CaptureClient(header);
  for (int index : {0, 1}) {
    RemoteMemory memory(s.Id(), sizeof(HDITEMW));
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    memory.Write(&item, sizeof(item));
    ::SendMessageW(header, HDM_GETITEMW, index, memory.Address());
    memory.Read(&item, sizeof(item));
    EXPECT_NE(item.fmt & HDF_IMAGE, 0) << "column " << index;
    EXPECT_EQ(item.iImage, index);
    // The 16-pixel icon at the item's left, before the text: coloured, where the
    // text and the frame are grey.
    const RECT rect = HeaderItemRect(s, index);
    const int middle = (rect.top + rect.bottom) / 2;
    int coloured = 0;
    for (int y = std::max(0, middle - 8); y < std::min(shot.height, middle + 8); ++y) {
      for (int x = rect.left + 6; x < rect.left + 22; ++x) {
        const COLORREF c = shot.At(x, y);
        const int high = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
        const int low = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
        coloured += high - low > 40 ? 1 : 0;
      }
    }
    EXPECT_GE(coloured, 20) << "no icon drawn in column " << index;
  }
}

// The preview pane and the viewer it shows.
constexpr int kPreviewPaneId = 0xE901;
constexpr int kPreviewViewerId = 0xE900;

HCURSOR CursorShown() {
  CURSORINFO info{};
  info.cbSize = sizeof(info);
  return ::GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// The cursor once the mouse, moved over a client point, has made it another than `before`;
// null when it stayed.
HCURSOR CursorChangedOver(HWND window, POINT client, HCURSOR before) {
  ::ClientToScreen(window, &client);
  INPUT move = ResultsMouseMove(client);
  ::SendInput(1, &move, sizeof(INPUT));
  HCURSOR shown = nullptr;
  return WaitUntil([&] { return (shown = CursorShown()) != before; }, 5000) ? shown : nullptr;
}

bool RowSelected(HWND list, int row) { return ::SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) != 0; }

// The cursor over the way up is taken once a click there has selected its row (the
// mouse reached it) and the preview it asked for is made (the list has taken a
// message posted after its placeholder came: the page's busy cursor is over); from
// there to a file row it turns to the hover cursor, and over the header back to the
// one of the way up. A click on the file row leaves the hover cursor over it once
// its preview is made, as it was before the click.
TEST_F(FatResults, TheHoverCursorShowsOverFileRowsButNotOverTheWayUp) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Documents"));
  const int up = s.Row(L"Parent...");
  ASSERT_EQ(up, 0);
  const RECT upLabel = s.LabelRect(up);
  HWND pane = FindDescendantById(s.Page(), kPreviewPaneId);
  HWND before = FindDescendantById(pane, kPreviewViewerId);
  // A preview made, by the viewer that came for it and the list's queue after it.
  const auto previewMade = [&] {
    return WaitUntil([&] {
             HWND viewer = FindDescendantById(pane, kPreviewViewerId);
             return viewer != nullptr && viewer != before && ::IsWindowVisible(viewer);
           }, 10000) &&
           AnswersThroughItsQueue(s.List());
  };
  ASSERT_TRUE(ClickMade(s.List(), {upLabel.left - 8, Middle(upLabel).y}));
  ASSERT_TRUE(WaitUntil([&] { return RowSelected(s.List(), up); }, 5000)) << "the click on the way up was not taken";
  ASSERT_TRUE(previewMade()) << "the way up's placeholder did not come";
  const HCURSOR overUp = CursorShown();
  ASSERT_NE(overUp, nullptr);
  const int notes = s.Row(L"notes.txt");
  const RECT file = s.LabelRect(notes);
  const HCURSOR overFile = CursorChangedOver(s.List(), {file.left + 10, Middle(file).y}, overUp);
  ASSERT_NE(overFile, nullptr) << "no hover cursor over a file row, or the way up shows it too";
  before = FindDescendantById(pane, kPreviewViewerId);
  ASSERT_TRUE(ClickMade(s.List(), {file.left + 10, Middle(file).y}));
  ASSERT_TRUE(WaitUntil([&] { return RowSelected(s.List(), notes); }, 5000)) << "the click on the file was not taken";
  ASSERT_TRUE(previewMade()) << "the file's preview did not come";
  EXPECT_EQ(CursorShown(), overFile) << "another cursor than the hover cursor over the file row once its preview came";
  EXPECT_EQ(CursorChangedOver(HeaderOf(s), Middle(HeaderItemRect(s, 0)), overFile), overUp)
      << "the way up shows the hover cursor";
  MouseToTree(s);
}

TEST_F(FatResults, SortingBySizeKeepsFoldersFirstAndOrdersNumbers) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  HWND header = reinterpret_cast<HWND>(::SendMessageW(s.List(), LVM_GETHEADER, 0, 0));
  RemoteMemory memory(s.Id(), sizeof(RECT));
  RECT size{};
  ::SendMessageW(header, HDM_GETITEMRECT, 2, memory.Address());
  memory.Read(&size, sizeof(size));
  ASSERT_TRUE(ClickMade(header, Middle(size)));
  auto rowsOf = [&] {
    std::vector<std::pair<std::wstring, std::wstring>> rows;  // type, size
    const int count = static_cast<int>(::SendMessageW(s.List(), LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
      rows.emplace_back(ListItemText(s.List(), s.Id(), row, 1), ListItemText(s.List(), s.Id(), row, 2));
    return rows;
  };
  // Empty when the rows are in the order; else the first row out of it.
  auto outOfOrder = [&](bool ascending) -> std::string {
    bool inFiles = false, anyFile = false;
    unsigned long long previous = ascending ? 0 : ~0ull;
    for (const auto& [type, text] : rowsOf()) {
      const bool folder = type == L"Folder" || type == L"Deleted Folder";
      if (folder && inFiles) return "a folder after the files";
      if (folder) continue;
      inFiles = anyFile = true;
      const unsigned long long value = std::stoull(text);
      if (ascending ? value < previous : value > previous) return "size " + Narrow(text) + " out of order";
      previous = value;
    }
    return anyFile ? "" : "no file rows";
  };
  EXPECT_TRUE(WaitUntil([&] { return outOfOrder(true).empty(); }, 5000)) << outOfOrder(true);
  // The same header again, past the double-click time, reverses the order.
  ::Sleep(::GetDoubleClickTime() + 100);
  ASSERT_TRUE(ClickMade(header, Middle(size)));
  EXPECT_TRUE(WaitUntil([&] { return outOfOrder(false).empty(); }, 5000)) << outOfOrder(false);
}

TEST_F(FatResults, AFolderIsTickedByAllItsFilesAndSubfolders) {
  ResultsSession& s = *session_;
  HTREEITEM documents = s.Item(L"Documents");
  HTREEITEM reports = s.Item(L"Reports");
  HTREEITEM root = s.Item(L"Root");
  ASSERT_NE(documents, nullptr);
  s.Choose(documents);
  const int notes = s.Row(L"notes.txt");
  ASSERT_GE(notes, 0);
  // The first file alone does not tick the folder: its subfolders are not ticked.
  ASSERT_TRUE(s.ClickRowBox(notes));
  EXPECT_TRUE(s.RowChecked(notes));
  EXPECT_EQ(s.State(documents), 2);
  EXPECT_EQ(s.State(root), 2);
  // Every subfolder and file ticked: the folder is ticked; one file off: partly again.
  ASSERT_TRUE(s.ClickTreeBox(reports));
  EXPECT_EQ(s.State(reports), 1);
  const int deletedDraft = s.Row(L"old draft.txt");
  for (int row = 0; row < static_cast<int>(::SendMessageW(s.List(), LVM_GETITEMCOUNT, 0, 0)); ++row) {
    if (!s.RowChecked(row) && ListItemText(s.List(), s.Id(), row, 0) != L"Parent...") {
      EXPECT_TRUE(s.ClickRowBox(row));
    }
  }
  EXPECT_EQ(s.State(documents), 1) << "all files and folders of Documents ticked";
  if (deletedDraft >= 0) {
    EXPECT_TRUE(s.ClickRowBox(deletedDraft));
    EXPECT_EQ(s.State(documents), 2);
  }
  // Unticking the folder unticks everything in it and the folders above.
  ASSERT_TRUE(s.ClickTreeBox(documents));
  if (s.State(documents) != 0) ASSERT_TRUE(s.ClickTreeBox(documents));
  EXPECT_EQ(s.State(documents), 0);
  EXPECT_EQ(s.State(reports), 0);
  EXPECT_EQ(s.State(root), 0);
  EXPECT_FALSE(s.RowChecked(s.Row(L"notes.txt")));
}

TEST_F(FatResults, ADeletedFolderAndTwoLiveFilesAreSavedByteForByte) {
  ResultsSession& s = *session_;
  HTREEITEM old = s.Item(L"Old Projects");
  HTREEITEM root = s.Item(L"Root");
  ASSERT_NE(old, nullptr);
  ASSERT_TRUE(s.ClickTreeBox(old));
  EXPECT_EQ(s.State(old), 1);
  EXPECT_EQ(s.State(s.Item(L"Sub Folder")), 1);
  s.Choose(root);
  for (const wchar_t* name : {L"README.TXT", L"Long File Name With Spaces.txt", L"one-mebibyte.bin"}) {
    const int row = s.Row(name);
    ASSERT_GE(row, 0) << name;
    ASSERT_TRUE(s.ClickRowBox(row)) << name;
    EXPECT_TRUE(s.RowChecked(row)) << name;
  }
  EXPECT_EQ(s.State(root), 2);
  HWND sizeLabel = FindDescendantById(s.Page(), kSelectedSizeId);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(sizeLabel) == L"Selected Size : 1 MB"; }, 5000))
      << Narrow(WindowText(sizeLabel));
  Screenshot(s.Frame(), L"results-page-ticked");

  const std::wstring target = TempPath(L"pelmo-results-fat16");
  EmptyFolder(target);
  s.Recover();
  ASSERT_TRUE(s.ChooseFolder(target));
  // The dialog stays until the end of the save is answered.
  HWND saveDialog = WaitForWindow([&] { return FindTopLevel(s.Id(), kSaveCaption); }, 20000);
  ASSERT_NE(saveDialog, nullptr) << "the save dialog did not come";
  Screenshot(saveDialog, L"save-dialog");
  const MessageBoxSeen seen = WaitForShownMessageBox(s.Id(), 60000);
  ASSERT_NE(seen.window, nullptr);
  // The deleted folder's files of one cluster lie after data.bin's first cluster:
  // where its later clusters lay is lost, and they may have gone over them.
  EXPECT_EQ(seen.text, L"3 files saved whole.\r\n3 files saved along a guessed layout (the disk no longer records "
                      L"their clusters); please check them:\r\n    " + target + L"\\Old Projects\\xlan.txt\r\n    " +
                           target + L"\\Old Projects\\Sub Folder\\xata.bin\r\n    " + target +
                           L"\\Old Projects\\Sub Folder\\\x65E5\x672C.txt");
  // Once the end is answered the save dialog goes, and the program answers, within a second.
  PressButton(seen.window, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(seen.window); }, 5000)) << "OK did not close the end";
  const ULONGLONG closed = ::GetTickCount64();
  const long answered = AnswerMilliseconds(s.Frame(), 1000);
  NoteMilliseconds("the frame answered after the end of the save was closed", answered);
  EXPECT_GE(answered, 0) << "the program took no input for a second after the end of the save was closed";
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(saveDialog); }, 1000)) << "the save dialog stayed";
  NoteMilliseconds("the save dialog was gone after the end of the save was closed",
                   ::IsWindow(saveDialog) ? -1 : static_cast<long>(::GetTickCount64() - closed));

  struct Saved {
    const wchar_t* volumePath;
    const wchar_t* savedPath;
  };
  // Deleted short names lose their first character on FAT: the program shows and saves "x".
  for (const Saved& file : {Saved{L"/Old Projects/plan.txt", L"\\Old Projects\\xlan.txt"},
                            Saved{L"/Old Projects/Sub Folder/data.bin", L"\\Old Projects\\Sub Folder\\xata.bin"},
                            Saved{L"/Old Projects/Sub Folder/\u65E5\u672C.txt",
                                  L"\\Old Projects\\Sub Folder\\\u65E5\u672C.txt"},
                            Saved{L"/README.TXT", L"\\README.TXT"},
                            Saved{L"/Long File Name With Spaces.txt", L"\\Long File Name With Spaces.txt"},
                            Saved{L"/one-mebibyte.bin", L"\\one-mebibyte.bin"}}) {
    const std::string original = Original(L"standard-fat16", file.volumePath);
    ASSERT_NE(original, "<missing>") << file.volumePath;
    EXPECT_TRUE(ReadAll(target + file.savedPath) == original) << "saved differently: " << std::string(
        file.volumePath, file.volumePath + wcslen(file.volumePath));
  }
  EXPECT_EQ(ReadAll(target + L"\\notes.txt"), "<missing>") << "nothing unticked is saved";
  // A save unticks the tree, and the size of what is ticked is none.
  EXPECT_TRUE(WaitUntil([&] { return s.State(old) == 0 && s.State(root) == 0; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(sizeLabel) == L"Selected Size : 0 MB"; }, 5000))
      << Narrow(WindowText(sizeLabel));
}

size_t FilesBelow(const std::wstring& folder) {
  size_t count = 0;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    count += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FilesBelow(folder + L"\\" + name) : 1;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return count;
}

// ---- Selected size, rename and the keyboard roads of the results page ---------------------

// The thread of a window and the window that holds its keyboard focus.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// A page button drawn pushed: the one holding the keyboard.
bool ButtonPushed(HWND button) { return (::SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

TEST_F(FatResults, TickingAFileShowsTheSelectedSize) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  HWND label = FindDescendantById(s.Page(), kSelectedSizeId);
  ASSERT_NE(label, nullptr) << "the results page has no size label";
  const int mebibyte = s.Row(L"one-mebibyte.bin");
  ASSERT_GE(mebibyte, 0);
  if (s.RowChecked(mebibyte)) {
    ASSERT_TRUE(s.ClickRowBox(mebibyte));
  }
  ASSERT_TRUE(s.ClickRowBox(mebibyte));
  EXPECT_TRUE(s.RowChecked(mebibyte));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(label) == L"Selected Size : 1 MB"; }, 5000))
      << std::string(WindowText(label).begin(), WindowText(label).end());
  EXPECT_TRUE(::IsWindowVisible(label));
  RECT shown{};
  ::GetWindowRect(label, &shown);
  EXPECT_GT(shown.right - shown.left, 0) << "the label takes room on the page";
  ASSERT_TRUE(s.ClickRowBox(mebibyte));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(label) == L"Selected Size : 0 MB"; }, 5000))
      << std::string(WindowText(label).begin(), WindowText(label).end());
}

// ---- Recover from the toolbar and the menu while the preview pane is the active view -------


// A client point of the "Standard" toolbar's button whose prompt the status bar
// shows while the mouse rests on it; {-1, -1} when no button gives it.
POINT ToolbarButtonWithPrompt(HWND frame, const std::wstring& prompt) {
  HWND bar = FindDescendant(frame, [](HWND w) { return WindowText(w) == L"Standard"; });
  RECT client{};
  if (bar == nullptr || !::GetClientRect(bar, &client)) return {-1, -1};
  for (int x = 6; x < client.right; x += 6) {
    POINT screen{x, client.bottom / 2};
    ::ClientToScreen(bar, &screen);
    INPUT move = ResultsMouseMove(screen);
    ::SendInput(1, &move, sizeof(INPUT));
    if (WaitUntil([&] { return StatusText(frame).rfind(prompt, 0) == 0; }, 250))
      return {x + 6, client.bottom / 2};  // a little inside, away from the button's edge
  }
  return {-1, -1};
}

// The folder browser the save road opens, or null when a message (or nothing) came instead;
// a message seen is answered and its text kept.
HWND WaitForSaveFolderBrowser(DWORD processId, std::wstring& messageSeen) {
  HWND browser = nullptr;
  WaitUntil([&] {
    HWND dialog = FindTopLevel(processId, nullptr, L"#32770");
    if (dialog == nullptr) return false;
    if (FindDescendant(dialog, [](HWND w) { return WindowText(w) == kSaveFolderTitle; }) != nullptr) {
      browser = dialog;
      return true;
    }
    if (HWND text = ::GetDlgItem(dialog, 0xFFFF)) {
      messageSeen = WindowText(text);
      PressButton(dialog, IDOK);
      WaitUntil([&] { return !::IsWindow(dialog); }, 5000);
      return true;
    }
    return false;
  });
  return browser;
}

TEST_F(FatResults, RecoverOnTheToolbarOrTheMenuAfterAPreviewStartsTheSave) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  const int readme = s.Row(L"README.TXT");
  ASSERT_GE(readme, 0);
  if (!s.RowChecked(readme)) ASSERT_TRUE(s.ClickRowBox(readme));
  ASSERT_TRUE(s.RowChecked(readme));

  // A click on the row's name shows the file in the preview pane, which becomes the active view.
  HWND pane = FindDescendantById(s.Page(), kPreviewPaneId);
  ASSERT_NE(pane, nullptr);
  auto previewShown = [&] {
    HWND viewer = FindDescendantById(pane, kPreviewViewerId);
    return viewer != nullptr && ::IsWindowVisible(viewer);
  };
  const RECT label = s.LabelRect(readme);
  ASSERT_TRUE(ClickMade(s.List(), {label.left + 12, (label.top + label.bottom) / 2}));
  ASSERT_TRUE(WaitUntil(previewShown, 15000)) << "the preview did not show README.TXT";
  EXPECT_TRUE(Screenshot(s.Frame(), L"recover-after-preview"));

  // The toolbar's Recover, clicked with the mouse.
  const POINT recover = ToolbarButtonWithPrompt(s.Frame(), L"Recovery Selected");
  HWND bar = FindDescendant(s.Frame(), [](HWND w) { return WindowText(w) == L"Standard"; });
  ASSERT_GE(recover.x, 0) << "no toolbar button says Recovery Selected";
  ASSERT_TRUE(ClickMade(bar, recover));
  std::wstring message;
  HWND browser = WaitForSaveFolderBrowser(s.Id(), message);
  EXPECT_NE(browser, nullptr) << "the toolbar's Recover did not ask for a folder; it said: "
                              << std::string(message.begin(), message.end());
  if (browser != nullptr) {
    EXPECT_TRUE(Screenshot(browser, L"recover-toolbar-folder-browser"));
    PressButton(browser, IDCANCEL);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(browser); }));
  }
  EXPECT_EQ(WaitForShownMessageBox(s.Id(), 1000).window, nullptr) << "a cancelled folder choice says nothing here";

  // The menu's "&Recover Selected..." after the preview of another file.
  HWND firstViewer = FindDescendantById(pane, kPreviewViewerId);
  const int lower = s.Row(L"lower.txt");
  ASSERT_GE(lower, 0);
  const RECT other = s.LabelRect(lower);
  ASSERT_TRUE(ClickMade(s.List(), {other.left + 12, (other.top + other.bottom) / 2}));
  ASSERT_TRUE(WaitUntil([&] { return previewShown() && FindDescendantById(pane, kPreviewViewerId) != firstViewer; },
                        15000))
      << "the preview did not show lower.txt";
  ::PostMessageW(s.Frame(), WM_COMMAND, MAKEWPARAM(ID_RECOVER_SELECTED, 0), 0);
  message.clear();
  browser = WaitForSaveFolderBrowser(s.Id(), message);
  EXPECT_NE(browser, nullptr) << "the menu's Recover Selected did not ask for a folder; it said: "
                              << std::string(message.begin(), message.end());
  if (browser != nullptr) {
    PressButton(browser, IDCANCEL);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(browser); }));
  }
  EXPECT_TRUE(s.ClickRowBox(s.Row(L"README.TXT")));
  EXPECT_FALSE(s.RowChecked(s.Row(L"README.TXT")));
}

// A click on a row's icon, scrolled into view: it selects the row and gives the
// list the focus. A click on the label of the row already selected would begin
// renaming it, as list controls do, and the focus would go to the label's edit box.
bool ClickRowIcon(const ResultsSession& s, int row) {
  ::SendMessageW(s.List(), LVM_ENSUREVISIBLE, row, FALSE);  // as the user scrolls to it
  const RECT label = s.LabelRect(row);
  return ClickMade(s.List(), {label.left - 8, (label.top + label.bottom) / 2});
}

TEST_F(FatResults, TabMovesBetweenTreeAndListAndEnterOpensAFolderRow) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  RECT rect{};
  ASSERT_TRUE(TreeItemRect(s.Tree(), s.Id(), s.Item(L"Root"), rect));
  ASSERT_TRUE(ClickMade(s.Tree(), Middle(rect)));
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(s.Tree()) == s.Tree(); }, 5000));
  PressKeys({VK_TAB});
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(s.Tree()) == s.List(); }, 5000)) << "Tab leads from the tree to the list";
  PressKeys({VK_SHIFT, VK_TAB});
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(s.Tree()) == s.Tree(); }, 5000))
      << "Shift+Tab leads from the list back to the tree";

  // Enter on a folder row opens the folder.
  const int documents = s.Row(L"Documents");
  ASSERT_GE(documents, 0);
  ASSERT_TRUE(ClickRowIcon(s, documents));
  const bool listFocused = WaitUntil([&] { return FocusOf(s.Tree()) == s.List(); }, 5000);
  if (!listFocused) Screenshot(s.Frame(), L"row-click-left-the-focus");
  ASSERT_TRUE(listFocused)
      << "a click on a row leaves the focus on a window of class " << Narrow(ClassOf(FocusOf(s.Tree())));
  PressKeys({VK_RETURN});
  EXPECT_TRUE(WaitUntil([&] { return s.Chosen() == s.Item(L"Documents"); }, 5000)) << "Enter opens the folder row";
  EXPECT_TRUE(WaitUntil([&] { return s.Row(L"notes.txt") >= 0; }, 5000));
}

// ---- A click anywhere on a row: the box ticks it, every other cell previews it -------------

// The client rectangle of a cell of a row: the name's label in the first column
// (LVIR_ICON: its icon), the whole cell in the others.
RECT CellRect(HWND list, DWORD processId, int row, int column, int part = LVIR_LABEL) {
  RemoteMemory memory(processId, sizeof(RECT));
  RECT rect{};
  rect.top = column;
  rect.left = column == 0 ? part : LVIR_BOUNDS;
  memory.Write(&rect, sizeof(rect));
  ::SendMessageW(list, LVM_GETSUBITEMRECT, row, memory.Address());
  memory.Read(&rect, sizeof(rect));
  return rect;
}

int ColumnCount(HWND list) {
  return static_cast<int>(
      ::SendMessageW(reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
}

bool RowTicked(HWND list, int row) { return (::SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) >> 12) == 2; }

// The middle of a cell as the user sees it: the list scrolled sideways first
// when the cell lies outside, and only the part inside counted (a wide last
// column reaches past the list's right edge).
POINT ShownMiddle(HWND list, DWORD processId, int row, int column, int part = LVIR_LABEL) {
  RECT client{};
  ::GetClientRect(list, &client);
  RECT cell = CellRect(list, processId, row, column, part);
  const int shift = cell.left < 0 ? cell.left : cell.left > client.right - 24 ? cell.left - 24 : 0;
  if (shift != 0) {
    ::SendMessageW(list, LVM_SCROLL, shift, 0);
    cell = CellRect(list, processId, row, column, part);
  }
  cell.right = std::min(cell.right, client.right);
  return Middle(cell);
}

// The box of a row where it is drawn, left of the row's icon: the two sides of
// its grey-blue frame found on the screen (once the list has painted it), and the
// middle between them in list client coordinates.
// With `scroll` false a row shown in part is taken as it shows.
std::optional<POINT> DrawnBoxCentre(HWND list, DWORD processId, int row, bool scroll = true) {
  if (scroll) ::SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
  const RECT bounds = CellRect(list, processId, row, 0, LVIR_BOUNDS);
  if (bounds.left < 0) ::SendMessageW(list, LVM_SCROLL, bounds.left, 0);
  const RECT icon = CellRect(list, processId, row, 0, LVIR_ICON);
  auto find = [&]() -> std::optional<POINT> {
    const ClientPixels shot = CaptureClient(list);
    const int y = (icon.top + std::min<int>(icon.bottom, shot.height)) / 2;
    if (y < 0 || y >= shot.height) return std::nullopt;
    auto frame = [&](int x) {
      const COLORREF c = shot.At(x, y);
      return std::abs(GetRValue(c) - 154) < 24 && std::abs(GetGValue(c) - 163) < 24 &&
             std::abs(GetBValue(c) - 176) < 24;
    };
    int left = -1, right = -1;
    for (int x = 0; x < icon.left && x < shot.width; ++x) {
      if (!frame(x)) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left < 0 || right - left < 8) return std::nullopt;
    return POINT{(left + right) / 2, y};
  };
  std::optional<POINT> centre;
  WaitUntil([&] { return (centre = find()).has_value(); }, 5000);
  return centre;
}

// The temporary copies the preview road makes ("tmp<n>.<ext>").
std::set<std::wstring> PreviewCopies() {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(TempPath(L"tmp*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.insert(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

// Watches the preview pane across one click: it shows the clicked file when a new
// viewer came and a new copy holds the file's original bytes.
class PreviewWatch {
 public:
  PreviewWatch(HWND page) : pane_(FindDescendantById(page, kPreviewPaneId)) {
    copies_ = PreviewCopies();
    viewer_ = pane_ != nullptr ? FindDescendantById(pane_, kPreviewViewerId) : nullptr;
  }
  // Empty when the pane shows `original`; else what it shows instead.
  std::string Shows(const std::string& original) const {
    std::string seen = "no new viewer and no new copy";
    const bool shown = WaitUntil([&] {
      HWND viewer = FindDescendantById(pane_, kPreviewViewerId);
      if (viewer == nullptr || viewer == viewer_ || !::IsWindowVisible(viewer)) return false;
      for (const std::wstring& name : PreviewCopies()) {
        if (copies_.count(name) != 0) continue;
        const std::string bytes = ReadAll(TempPath(name));
        if (bytes == original) return true;
        seen = "a copy of other bytes: " + Narrow(name) + " " + std::to_string(bytes.size()) + " bytes, " +
               bytes.substr(0, 16) + " vs " + std::to_string(original.size()) + " " + original.substr(0, 16);
      }
      return false;
    }, 15000);
    return shown ? std::string() : seen;
  }

 private:
  HWND pane_;
  HWND viewer_ = nullptr;
  std::set<std::wstring> copies_;
};

TEST_F(FatResults, AClickOnAnyCellOfARowPreviewsItAndOnlyTheBoxTicksIt) {
  ResultsSession& s = *session_;
  // Two text files of Root, clicked in turn, so that every click asks for a new preview.
  const wchar_t* const names[] = {L"README.TXT", L"Mixed.Txt"};
  s.Choose(s.Item(L"Root"));
  const HTREEITEM root = s.Item(L"Root");
  for (const wchar_t* name : names) {
    const int row = s.Row(name);
    ASSERT_GE(row, 0);
    if (s.RowChecked(row)) ASSERT_TRUE(s.ClickRowBox(row));
  }
  ASSERT_EQ(s.State(root), 0);
  const int columns = ColumnCount(s.List());
  ASSERT_EQ(columns, 6);
  // A third file shown first (the pane may still show one of the two), so that the
  // first click asks for a new preview too.
  {
    const PreviewWatch watch(s.Page());
    ASSERT_TRUE(ClickMade(s.List(), ShownMiddle(s.List(), s.Id(), s.Row(L"lower.txt"), 1)));
    ASSERT_EQ(watch.Shows(Original(L"standard-fat16", L"/lower.txt")), "");
  }
  // Column 0 twice: its name, then its icon.
  for (int cell = 0; cell <= columns; ++cell) {
    const int column = cell == 0 ? 0 : cell - 1;
    for (const wchar_t* name : names) {
      const int row = s.Row(name);
      const POINT at = ShownMiddle(s.List(), s.Id(), row, column, cell == 0 ? LVIR_ICON : LVIR_LABEL);
      const std::string where = Narrow(name) + ", column " + std::to_string(column) + (cell == 0 ? " (icon)" : "");
      const PreviewWatch watch(s.Page());
      ASSERT_TRUE(ClickMade(s.List(), at)) << where;
      EXPECT_EQ(watch.Shows(Original(L"standard-fat16", std::wstring(L"/") + name)), "") << where;
      EXPECT_FALSE(s.RowChecked(s.Row(name))) << "a click on " << where << " ticked the row";
      EXPECT_EQ(s.State(root), 0) << "a click on " << where << " ticked Root";
    }
    Screenshot(s.Frame(), L"results-click-column-" + std::to_wstring(column) + (cell == 0 ? L"-icon" : L""));
  }

  // A right click on any cell but the box opens the list's menu.
  for (int column = 0; column < columns; ++column) {
    ASSERT_TRUE(ClickMade(s.List(), ShownMiddle(s.List(), s.Id(), s.Row(names[0]), column), true));
    HWND popup = WaitForWindow([&] { return FindPopupBar(s.Id()); }, 5000);
    EXPECT_NE(popup, nullptr) << "no menu after a right click on column " << column;
    if (column == 3) Screenshot(s.Frame(), L"results-right-click-column-3");
    PressKeys({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil([&] { return FindPopupBar(s.Id()) == nullptr; }, 5000));
  }

  // The box, where it is drawn, ticks the row, and Root is partly ticked.
  const int readme = s.Row(names[0]);
  const std::optional<POINT> box = DrawnBoxCentre(s.List(), s.Id(), readme);
  ASSERT_TRUE(box.has_value()) << "no box drawn on the row";
  ASSERT_TRUE(ClickMade(s.List(), *box));
  EXPECT_TRUE(WaitUntil([&] { return s.RowChecked(s.Row(names[0])); }, 5000)) << "the box did not tick the row";
  EXPECT_EQ(s.State(root), 2);
  Screenshot(s.Frame(), L"results-click-box");
  ASSERT_TRUE(ClickMade(s.List(), *box));
  EXPECT_TRUE(WaitUntil([&] { return !s.RowChecked(s.Row(names[0])); }, 5000));
  EXPECT_EQ(s.State(root), 0);
}

// The row the list shows only in part at its bottom: a click on it scrolls it into
// view under the mouse, and the click still acts on that row, not on the one that
// moved under the point.
TEST_F(FatResults, AClickOnAPartlyShownRowActsOnThatRow) {
  ResultsSession& s = *session_;
  const HTREEITEM root = s.Item(L"Root");
  s.Choose(root);
  ::SendMessageW(s.List(), LVM_ENSUREVISIBLE, 0, FALSE);
  RECT client{};
  ::GetClientRect(s.List(), &client);
  int partly = -1;
  const int rows = static_cast<int>(::SendMessageW(s.List(), LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows && partly < 0; ++row) {
    const RECT bounds = CellRect(s.List(), s.Id(), row, 0, LVIR_BOUNDS);
    if (bounds.top < client.bottom - 5 && bounds.bottom > client.bottom) partly = row;
  }
  ASSERT_GE(partly, 0) << "no row is shown in part";
  const std::wstring name = ListItemText(s.List(), s.Id(), partly, 0);
  ASSERT_NE(ListItemText(s.List(), s.Id(), partly, 1), L"Folder") << "the row shown in part is a folder";
  const RECT size = CellRect(s.List(), s.Id(), partly, 2);
  const PreviewWatch watch(s.Page());
  ASSERT_TRUE(ClickMade(s.List(), {(size.left + size.right) / 2, (size.top + client.bottom) / 2}));
  EXPECT_EQ(watch.Shows(Original(L"standard-fat16", L"/" + name)), "") << Narrow(name);

  // Its box, the same: shown in part once more, clicked where it shows.
  ::SendMessageW(s.List(), LVM_ENSUREVISIBLE, 0, FALSE);
  ASSERT_LT(CellRect(s.List(), s.Id(), partly, 0, LVIR_ICON).top, client.bottom - 3) << "the row is no longer shown in part";
  const std::optional<POINT> box = DrawnBoxCentre(s.List(), s.Id(), partly, false);
  ASSERT_TRUE(box.has_value()) << "no box drawn on the row shown in part";
  ASSERT_TRUE(ClickMade(s.List(), *box));
  EXPECT_TRUE(WaitUntil([&] { return s.RowChecked(partly); }, 5000)) << "the box of " << Narrow(name) << " did not tick it";
  EXPECT_FALSE(s.RowChecked(partly + 1)) << "the row below was ticked";
  Screenshot(s.Frame(), L"results-click-partly-shown-box");
  if (s.RowChecked(partly)) ASSERT_TRUE(s.ClickRowBox(partly));
  if (partly + 1 < rows && s.RowChecked(partly + 1)) ASSERT_TRUE(s.ClickRowBox(partly + 1));
  EXPECT_EQ(s.State(root), 0);
}

// A file in a folder below Root: a click on its Type, Size or Date cell previews it
// and leaves the row, its folder and Root unticked. (A click on the way up first,
// its placeholder shown, lets the file be previewed anew each time.)
TEST_F(FatResults, AClickOnAFileCellInAFolderTicksNeitherTheFolderNorRoot) {
  ResultsSession& s = *session_;
  const HTREEITEM documents = s.Item(L"Documents"), root = s.Item(L"Root");
  s.Choose(documents);
  ASSERT_GE(s.Row(L"notes.txt"), 0);
  ASSERT_EQ(s.State(documents), 0);
  HWND pane = FindDescendantById(s.Page(), kPreviewPaneId);
  for (int column = 1; column <= 4; ++column) {
    HWND before = FindDescendantById(pane, kPreviewViewerId);
    ASSERT_TRUE(ClickRowIcon(s, s.Row(L"Parent...")));
    ASSERT_TRUE(WaitUntil([&] {
      HWND viewer = FindDescendantById(pane, kPreviewViewerId);
      return viewer != nullptr && viewer != before && ::IsWindowVisible(viewer);
    }, 10000)) << "the way up's placeholder did not come; column " << column;
    const int row = s.Row(L"notes.txt");
    const PreviewWatch watch(s.Page());
    ASSERT_TRUE(ClickMade(s.List(), ShownMiddle(s.List(), s.Id(), row, column)));
    EXPECT_EQ(watch.Shows(Original(L"standard-fat16", L"/Documents/notes.txt")), "") << "column " << column;
    EXPECT_FALSE(s.RowChecked(row)) << "column " << column;
    EXPECT_EQ(s.State(documents), 0) << "column " << column;
    EXPECT_EQ(s.State(root), 0) << "column " << column;
  }
}

TEST_F(FatResults, FindFilesRowsTickOnlyByTheirBoxAndPreviewFromAnyCell) {
  ResultsSession& s = *session_;
  ::PostMessageW(s.Frame(), WM_COMMAND, MAKEWPARAM(ID_FIND_FILES, 0), 0);
  HWND dialog = WaitForWindow([&] { return FindTopLevel(s.Id(), L"Find File(s)"); });
  ASSERT_NE(dialog, nullptr);
  HWND list = ::GetDlgItem(dialog, IDC_FIND_RESULTS);
  ::SendDlgItemMessageW(dialog, IDC_FIND_PATTERN, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"*.txt"));
  PressButton(dialog, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return WindowText(::GetDlgItem(dialog, IDC_FIND_MESSAGE)).rfind(L"There were", 0) == 0; }));
  auto rowOf = [&](const wchar_t* name) {
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
      if (ListItemText(list, s.Id(), row, 0) == name) return row;
    return -1;
  };
  const struct {
    const wchar_t* row;
    const wchar_t* path;
  } files[] = {{L"README.TXT", L"/README.TXT"}, {L"NOTES.TXT", L"/Documents/notes.txt"}};
  for (const auto& file : files) ASSERT_GE(rowOf(file.row), 0) << Narrow(file.row);
  const int columns = ColumnCount(list);
  for (int column = 0; column < columns; ++column) {
    for (const auto& file : files) {
      const int row = rowOf(file.row);
      const PreviewWatch watch(s.Page());
      ASSERT_TRUE(ClickMade(list, ShownMiddle(list, s.Id(), row, column)));
      EXPECT_EQ(watch.Shows(Original(L"standard-fat16", file.path)), "") << Narrow(file.row) << ", column " << column;
      EXPECT_FALSE(RowTicked(list, row)) << "a click on column " << column << " ticked " << Narrow(file.row);
    }
  }
  Screenshot(dialog, L"find-files-click-columns");
  const int readme = rowOf(L"README.TXT");
  const std::optional<POINT> box = DrawnBoxCentre(list, s.Id(), readme);
  ASSERT_TRUE(box.has_value()) << "no box drawn on the row";
  ASSERT_TRUE(ClickMade(list, *box));
  EXPECT_TRUE(WaitUntil([&] { return RowTicked(list, readme); }, 5000)) << "the box did not tick the row";
  Screenshot(dialog, L"find-files-click-box");
  PressButton(dialog, IDCANCEL);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
}

// Tab goes round the tree, the list, Recover and Back; a button holding the
// keyboard is drawn pushed and Enter presses it. Shift+Tab goes the other way.
TEST_F(FatResults, TabReachesRecoverAndBackAndEnterPressesTheOneHighlighted) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  HWND recover = FindDescendantById(s.Page(), ID_PAGE_NEXT), back = FindDescendantById(s.Page(), ID_PAGE_BACK);
  ASSERT_TRUE(recover != nullptr && back != nullptr);
  enum Stop { Tree, List, Recover, Back };
  auto at = [&](Stop stop) {
    return WaitUntil([&] {
      HWND focus = FocusOf(s.Tree());
      switch (stop) {
        case Tree: return focus == s.Tree() && !ButtonPushed(recover) && !ButtonPushed(back);
        case List: return focus == s.List() && !ButtonPushed(recover) && !ButtonPushed(back);
        case Recover: return focus == s.Page() && ButtonPushed(recover) && !ButtonPushed(back);
        case Back: return focus == s.Page() && ButtonPushed(back) && !ButtonPushed(recover);
      }
      return false;
    }, 5000);
  };
  RECT rect{};
  ASSERT_TRUE(TreeItemRect(s.Tree(), s.Id(), s.Item(L"Root"), rect));
  ASSERT_TRUE(ClickMade(s.Tree(), Middle(rect)));
  ASSERT_TRUE(at(Tree));
  const Stop forward[] = {List, Recover, Back, Tree, List};
  for (Stop stop : forward) {
    PressKeys({VK_TAB});
    EXPECT_TRUE(at(stop)) << "Tab did not reach stop " << stop;
  }
  Screenshot(s.Frame(), L"results-keyboard-list");
  const Stop backward[] = {Tree, Back, Recover};
  for (Stop stop : backward) {
    PressKeys({VK_SHIFT, VK_TAB});
    EXPECT_TRUE(at(stop)) << "Shift+Tab did not reach stop " << stop;
  }
  Screenshot(s.Frame(), L"results-keyboard-recover");
  // Enter on Recover with nothing ticked: its request to tick.
  PressKeys({VK_RETURN});
  const MessageBoxSeen seen = WaitForShownMessageBox(s.Id());
  ASSERT_NE(seen.window, nullptr) << "Enter did not press Recover";
  EXPECT_EQ(seen.text, kNothingTicked);
  PressButton(seen.window, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(seen.window); }));
  EXPECT_FALSE(ButtonPushed(recover)) << "Recover stays drawn pushed after the keyboard left it";
}

// A preview the keys asked for that comes once Tab took the keyboard on to Recover
// borrows the focus and gives it back: Recover is still the button drawn pushed,
// and Tab goes on from it to Back.
TEST_F(FatResults, APreviewComingAfterTabOnToRecoverLeavesItHighlighted) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  HWND recover = FindDescendantById(s.Page(), ID_PAGE_NEXT), back = FindDescendantById(s.Page(), ID_PAGE_BACK);
  ASSERT_TRUE(recover != nullptr && back != nullptr);
  auto highlighted = [&](HWND button) {
    HWND other = button == back ? recover : back;
    return WaitUntil(
        [&] { return FocusOf(s.Tree()) == s.Page() && ButtonPushed(button) && !ButtonPushed(other); }, 5000);
  };
  const int readme = s.Row(L"README.TXT");
  ASSERT_GE(readme, 0);
  ASSERT_EQ(s.Row(L"lower.txt"), readme + 1) << "the row below README.TXT";
  {
    const PreviewWatch watch(s.Page());
    ASSERT_TRUE(ClickRowIcon(s, readme));
    ASSERT_EQ(watch.Shows(Original(L"standard-fat16", L"/README.TXT")), "");
  }
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(s.Tree()) == s.List(); }, 5000));
  const PreviewWatch watch(s.Page());
  PressKeys({VK_DOWN});
  PressKeys({VK_TAB});
  ASSERT_EQ(watch.Shows(Original(L"standard-fat16", L"/lower.txt")), "") << "the row the key moved to is not shown";
  EXPECT_TRUE(highlighted(recover)) << "Recover lost its highlight to the preview";
  PressKeys({VK_TAB});
  EXPECT_TRUE(highlighted(back)) << "Tab did not go on from Recover to Back";
  PressKeys({VK_TAB});
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(s.Tree()) == s.Tree(); }, 5000)) << "Tab did not go on to the tree";
}

// Space ticks and unticks the focused row as its box does; the context-menu key
// opens the tree's menu as it opens the list's.
TEST_F(FatResults, SpaceTicksTheFocusedRowAndTheMenuKeyOpensTheTreesMenu) {
  ResultsSession& s = *session_;
  const HTREEITEM root = s.Item(L"Root");
  s.Choose(root);
  const int readme = s.Row(L"README.TXT");
  ASSERT_GE(readme, 0);
  ASSERT_FALSE(s.RowChecked(readme));
  ASSERT_TRUE(ClickRowIcon(s, readme));
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(s.Tree()) == s.List(); }, 5000));
  HWND label = FindDescendantById(s.Page(), kSelectedSizeId);
  PressKeys({VK_SPACE});
  EXPECT_TRUE(WaitUntil([&] { return s.RowChecked(s.Row(L"README.TXT")); }, 5000)) << "Space did not tick the row";
  EXPECT_EQ(s.State(root), 2) << "Root is not partly ticked";
  EXPECT_EQ(WindowText(label), L"Selected Size : 0 MB");
  PressKeys({VK_SPACE});
  EXPECT_TRUE(WaitUntil([&] { return !s.RowChecked(s.Row(L"README.TXT")); }, 5000)) << "Space did not untick the row";
  EXPECT_EQ(s.State(root), 0);

  s.Choose(s.Item(L"Documents"));
  RECT rect{};
  ASSERT_TRUE(TreeItemRect(s.Tree(), s.Id(), s.Item(L"Documents"), rect));
  ASSERT_TRUE(ClickMade(s.Tree(), Middle(rect)));
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(s.Tree()) == s.Tree(); }, 5000));
  PressKeys({VK_APPS});
  EXPECT_NE(WaitForWindow([&] { return FindPopupBar(s.Id()); }, 5000), nullptr) << "no menu for the tree's key";
  Screenshot(s.Frame(), L"results-tree-menu-key");
  PressKeys({VK_ESCAPE});
  EXPECT_TRUE(WaitUntil([&] { return FindPopupBar(s.Id()) == nullptr; }, 5000));
}

// ---- Back on the results page, then Next: the same drive is scanned again ----------------

// The mouse away from the program's windows, so that it moves nothing there.
void ParkMouse() {
  INPUT park = ResultsMouseMove({::GetSystemMetrics(SM_CXSCREEN) - 2, ::GetSystemMetrics(SM_CYSCREEN) - 2});
  ::SendInput(1, &park, sizeof(INPUT));
}

// The toolbar of a results page just shown, the mouse kept away: it shows the
// step's commands (Recover, Save Snapshot, Find enabled) at once, as it shows
// them once the mouse has moved over the page.
void ExpectToolbarShownAtOnce(ResultsSession& s) {
  HWND bar = FindDescendant(s.Frame(), [](HWND w) { return WindowText(w) == L"Standard"; });
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(WaitUntilPainted(s.Frame())) << "the results page is not painted";
  const ClientPixels before = CaptureClient(bar);
  // The mouse over a file's row: its hover cursor says the program took the move.
  const int file = s.Row(L"README.TXT");
  ASSERT_GE(file, 0) << "the list shows no file to move the mouse over";
  const RECT label = s.LabelRect(file);
  ASSERT_NE(CursorChangedOver(s.List(), {label.left + 10, Middle(label).y}, CursorShown()), nullptr)
      << "the program did not take the mouse's move";
  ASSERT_TRUE(WaitUntilPainted(s.Frame())) << "the results page is not painted after the mouse's move";
  const ClientPixels after = CaptureClient(bar);
  ASSERT_EQ(before.pixels.size(), after.pixels.size());
  size_t changed = 0;
  for (size_t i = 0; i < before.pixels.size(); ++i) changed += before.pixels[i] != after.pixels[i];
  EXPECT_EQ(changed, 0u) << "the toolbar changed when the mouse moved";
  ParkMouse();
}

// The results page as reached: Root and a folder below it listed and painted at once.
void ExpectTreeShownAtOnce(ResultsSession& s, const wchar_t* screenshot) {
  for (const wchar_t* name : {L"Root", L"Documents"}) {
    EXPECT_NE(s.Item(name), nullptr) << "not in the tree: " << std::string(name, name + wcslen(name));
  }
  EXPECT_TRUE(WaitUntil([&] { return TreeItemPainted(s.Tree(), s.Id(), s.Item(L"Root")); }, 5000))
      << "the tree is blank";
  EXPECT_TRUE(TreeItemPainted(s.Tree(), s.Id(), s.Item(L"Documents"))) << "the tree is blank";
  Screenshot(s.Frame(), screenshot);
  ExpectToolbarShownAtOnce(s);
}

// Back leaves the scan page with the drive chosen and its facts shown; Next there scans
// it again and the results page comes once more.
void ExpectBackThenNextScansAgain(ResultsSession& s, const wchar_t* screenshot) {
  // A file shown before Back is shown again when clicked in the results built again.
  const auto clickShowsReadme = [&s] {
    const PreviewWatch watch(s.Page());
    if (!ClickMade(s.List(), ShownMiddle(s.List(), s.Id(), s.Row(L"README.TXT"), 1))) return std::string("no click");
    return watch.Shows(Original(L"standard-fat16", L"/README.TXT"));
  };
  s.Choose(s.Item(L"Root"));
  ASSERT_EQ(clickShowsReadme(), "") << "before Back";
  // A file of a mebibyte ticked before Back; the results built again hold no tick.
  const int mebibyte = s.Row(L"one-mebibyte.bin");
  ASSERT_GE(mebibyte, 0);
  ASSERT_TRUE(s.ClickRowBox(mebibyte));
  HWND sizeLabel = FindDescendantById(s.Page(), kSelectedSizeId);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(sizeLabel) == L"Selected Size : 1 MB"; }, 5000));
  ParkMouse();
  HWND scanPage = s.BackFromResults();
  ASSERT_NE(scanPage, nullptr) << "Back left no page";
  ASSERT_NE(FindDescendantById(scanPage, ID_PAGE_STOP), nullptr) << "Back did not lead to the scan page";
  EXPECT_TRUE(WaitUntil([&] {
    return FindDescendant(s.Frame(), [](HWND w) {
             return ::IsWindowVisible(w) && WindowText(w).find(L"( E:\\ )") != std::wstring::npos;
           }) != nullptr;
  }, 5000)) << "the scan page does not name the drive";
  Screenshot(s.Frame(), (std::wstring(screenshot) + L"-scan-page").c_str());
  std::wstring seen;
  ASSERT_TRUE(s.QuickScanFromScanPage(scanPage, &seen))
      << "Next did not scan again: " << std::string(seen.begin(), seen.end());
  ExpectTreeShownAtOnce(s, screenshot);
  EXPECT_FALSE(s.RowChecked(s.Row(L"one-mebibyte.bin")));
  EXPECT_EQ(WindowText(sizeLabel), L"Selected Size : 0 MB") << "the size of the ticks made before Back";
  s.Choose(s.Item(L"Root"));
  EXPECT_EQ(clickShowsReadme(), "") << "the file shown before Back, clicked in the new results";
}

TEST(BackFromResults, AfterAQuickScanNextScansTheDriveAgain) {
  ParkMouse();
  ResultsSession s;
  ASSERT_TRUE(s.StartThroughScan(L'E'));
  ExpectTreeShownAtOnce(s, L"back-quick-scan-first-results");
  ExpectBackThenNextScansAgain(s, L"back-quick-scan-results-again");
}

TEST(BackFromResults, AfterASnapshotOnTheCommandLineNextScansTheDriveAgain) {
  const std::wstring snapshot = TempPath(L"Pelmo Results Back.vbrx");
  ASSERT_EQ(MakeQuickScanSnapshot(u"E:\\", snapshot), L"");
  ParkMouse();
  ResultsSession s;
  ASSERT_TRUE(s.Start(snapshot)) << "the results page with the snapshot did not come";
  ExpectTreeShownAtOnce(s, L"back-snapshot-loaded");
  ExpectBackThenNextScansAgain(s, L"back-snapshot-results-again");
  ::DeleteFileW(snapshot.c_str());
}

// ---- A refused snapshot leaves no result command enabled -----------------------------------

// A snapshot cut short inside its header names the command line: "Invalid File.", and
// neither Save Snapshot nor Recover acts on results that are not there.
TEST(RefusedSnapshot, LeavesSaveSnapshotAndRecoverDisabled) {
  const std::wstring whole = TempPath(L"Pelmo Results Whole.vbrx");
  ASSERT_EQ(MakeQuickScanSnapshot(u"E:\\", whole), L"");
  const std::string bytes = ReadAll(whole);
  ::DeleteFileW(whole.c_str());
  ASSERT_GT(bytes.size(), 40u);
  const std::wstring cut = TempPath(L"Pelmo Results Cut.vbrx");
  HANDLE file = ::CreateFileW(cut.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), 40, &written, nullptr);
  ::CloseHandle(file);

  ResultsSession s;
  ASSERT_TRUE(s.StartBare(L"\"" + cut + L"\""));
  const MessageBoxSeen refusal = WaitForShownMessageBox(s.Id());
  ASSERT_NE(refusal.window, nullptr) << "no message for the cut snapshot";
  EXPECT_EQ(refusal.text, L"Invalid File.");
  PressButton(refusal.window, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(refusal.window); }));
  Screenshot(s.Frame(), L"refused-snapshot");

  // A disabled command is refused before its handler runs: no file dialog, no message.
  for (UINT command : {ID_SAVE_SNAPSHOT, ID_RECOVER_SELECTED, ID_FIND_FILES}) {
    ::PostMessageW(s.Frame(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    HWND shown = WaitForWindow([&] { return FindTopLevel(s.Id(), nullptr, L"#32770"); }, 3000);
    EXPECT_EQ(shown, nullptr) << "command " << command << " acted after the refused snapshot: "
                              << Narrow(WindowText(shown));
    if (shown != nullptr) {
      ::PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
      WaitUntil([&] { return !::IsWindow(shown); });
    }
  }
  ::DeleteFileW(cut.c_str());
}

// The label edit of a row, begun by F2 or by "Re&name" from the context-menu key's menu.
HWND WaitForLabelEdit(const ResultsSession& s) {
  return WaitForWindow([&] {
    HWND edit = FindDescendantByClass(s.List(), L"Edit");
    return edit != nullptr && ::IsWindowVisible(edit) ? edit : nullptr;
  }, 5000);
}

TEST_F(FatResults, RenameByF2OrTheMenuNamesTheSavedFile) {
  ResultsSession& s = *session_;
  s.Choose(s.Item(L"Root"));
  int readme = s.Row(L"README.TXT");
  ASSERT_GE(readme, 0);
  ASSERT_TRUE(ClickRowIcon(s, readme));
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(s.List()) == s.List(); }, 5000));
  PressKeys({VK_F2});
  HWND edit = WaitForLabelEdit(s);
  ASSERT_NE(edit, nullptr) << "F2 begins no label edit";
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"first name.txt"));
  ASSERT_EQ(PressKeysWhenReady(edit, {VK_RETURN}), L"");
  EXPECT_TRUE(WaitUntil([&] { return s.Row(L"first name.txt") >= 0; }, 5000));

  // The context-menu key opens the list's menu; "Re&name" is the second command of its letter.
  readme = s.Row(L"first name.txt");
  ASSERT_GE(readme, 0);
  const PreviewWatch watch(s.Page());
  ASSERT_TRUE(ClickRowIcon(s, readme));
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(s.List()) == s.List(); }, 5000));
  PressKeys({VK_APPS});
  ASSERT_NE(WaitForWindow([&] { return FindPopupBar(s.Id()); }, 5000), nullptr)
      << "the context-menu key opens no menu";
  PressKeys({'N', 'N', VK_RETURN});
  edit = WaitForLabelEdit(s);
  ASSERT_NE(edit, nullptr) << "\"Re&name\" begins no label edit";
  // The user takes a moment over the new name: the preview the click asked for is
  // shown meanwhile, and the edit stays.
  EXPECT_EQ(watch.Shows(Original(L"standard-fat16", L"/README.TXT")), "");
  ASSERT_TRUE(::IsWindow(edit)) << "the row's preview ended the rename";
  // Return once the menu has given the window back: while the menu's window is in
  // front, the key goes to it.
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"renamed readme.txt"));
  ASSERT_EQ(PressKeysWhenReady(edit, {VK_RETURN}), L"");
  ASSERT_TRUE(WaitUntil([&] { return s.Row(L"renamed readme.txt") >= 0; }, 5000));

  // Saved under the new name, with the file's own bytes.
  const int renamed = s.Row(L"renamed readme.txt");
  if (!s.RowChecked(renamed)) {
    ASSERT_TRUE(s.ClickRowBox(renamed));
  }
  const std::wstring target = TempPath(L"pelmo-results-renamed");
  const std::wstring end = s.SaveTickedInto(target);
  EXPECT_NE(end.find(L"saved"), std::wstring::npos) << std::string(end.begin(), end.end());
  EXPECT_TRUE(ReadAll(target + L"\\renamed readme.txt") == Original(L"standard-fat16", L"/README.TXT"));
  EXPECT_EQ(ReadAll(target + L"\\README.TXT"), "<missing>");
  ASSERT_TRUE(s.ClickRowBox(renamed));
}

// ---- Whole volumes: Root ticked saves every folder and the root's own files -------------------

struct ManifestFile {
  bool live = false;
  std::wstring path;  // inside the volume, '/'-separated
};

std::vector<ManifestFile> ManifestFiles(const std::wstring& image) {
  std::wstring manifest = Widen(RESULTS_DRIVES_DIR) + L"/" + image + L".manifest";
  std::replace(manifest.begin(), manifest.end(), L'/', L'\\');
  std::istringstream lines(ReadAll(manifest));
  std::vector<ManifestFile> files;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() >= 4 && fields[0] == "F") files.push_back({fields[1] == "live", Widen(fields[3])});
  }
  return files;
}

std::wstring SavedPath(const std::wstring& target, const std::wstring& volumePath) {
  std::wstring path = target + volumePath;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// A save's end text as a case writes it, with TARGET standing for the folder saved into.
std::wstring EndTextInto(std::wstring text, const std::wstring& target) {
  for (size_t at = text.find(L"TARGET"); at != std::wstring::npos; at = text.find(L"TARGET", at + target.size()))
    text.replace(at, 6, target);
  return text;
}

struct VolumeCase {
  const char* name;
  const char16_t* root;
  const wchar_t* image;
  const wchar_t* endText;  // what the end of a save of the whole volume into TARGET says
};

class WholeVolume : public testing::TestWithParam<VolumeCase> {};

// The whole volume saved: every live file whole, and an end that says what became
// of the files that were not saved, with the last file still shown behind it.
TEST_P(WholeVolume, RootTickedSavesEveryLiveFileWithTheRootsOwnFiles) {
  const VolumeCase& volume = GetParam();
  const std::wstring snapshot = TempPath(std::wstring(L"Pelmo Results ") + volume.image + L".vbrx");
  const std::u16string root16(volume.root);
  ASSERT_EQ(MakeQuickScanSnapshot(root16, snapshot), L"");
  ResultsSession s;
  ASSERT_TRUE(s.Start(snapshot));
  HTREEITEM root = s.Item(L"Root");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(s.Item(L"Old Projects"), nullptr) << "the deleted folder is listed";
  ASSERT_TRUE(s.ClickTreeBox(root));
  EXPECT_EQ(s.State(root), 1);
  EXPECT_EQ(s.State(s.Item(L"2023 Q4")), 1) << "ticking an item ticks its whole subtree";

  const std::wstring target = TempPath(std::wstring(L"pelmo-results-") + volume.image);
  const ResultsSession::SaveEnd end =
      s.SaveTickedIntoSeeingTheEnd(target, std::wstring(L"save-report-full-") + volume.image);
  EXPECT_EQ(end.text, EndTextInto(volume.endText, target));
  // A save this quick is over before the dialog's timer comes: its last file is shown all the same.
  EXPECT_EQ(end.path.substr(0, target.size()), target) << "the save dialog's path is blank at the end";
  EXPECT_NE(end.name, L"") << "the save dialog's file name is blank at the end";
  EXPECT_NE(end.count, L"") << "the save dialog's count is blank at the end";
  EXPECT_EQ(end.bar, 99) << "the last file's bar does not show it written";

  int compared = 0;
  for (const ManifestFile& file : ManifestFiles(volume.image)) {
    if (!file.live) continue;
    ++compared;
    const std::string original = Original(volume.image, file.path);
    EXPECT_TRUE(ReadAll(SavedPath(target, file.path)) == original)
        << "saved differently or missing: " << std::string(file.path.begin(), file.path.end());
  }
  EXPECT_GT(compared, 15);
  ::DeleteFileW(snapshot.c_str());
}

INSTANTIATE_TEST_SUITE_P(Drives, WholeVolume,
                         testing::Values(VolumeCase{"Fat32", u"F:\\", L"standard-fat32",
                                                    // gap-B's first cluster is fragmented-D's now: not its bytes.
                                                    // The disk keeps no record of where a deleted file's
                                                    // clusters after its first lay.
                                                    // Every deleted file of one cluster lies after gap-B's
                                                    // first cluster: its later ones may have gone over it.
                                                    L"24 files saved whole.\r\n"
                                                    L"7 files saved along a guessed layout (the disk no longer "
                                                    L"records their clusters); please check them:\r\n"
                                                    L"    TARGET\\Documents\\old draft.txt\r\n"
                                                    L"    TARGET\\Documents\\Reports\\2023 Q4\\scratch \xFCn\xEF.tmp\r\n"
                                                    L"    TARGET\\Old Projects\\xlan.txt\r\n"
                                                    L"    TARGET\\Old Projects\\Sub Folder\\xata.bin\r\n"
                                                    L"    TARGET\\Old Projects\\Sub Folder\\\x65E5\x672C.txt\r\n"
                                                    L"    TARGET\\Deleted Root File.txt\r\n"
                                                    L"    TARGET\\xELROOT.BIN\r\n"
                                                    L"1 file overwritten on the disk, not saved:\r\n"
                                                    L"    TARGET\\Fragments\\Gap\\gap-B.bin (its first cluster now "
                                                    L"belongs to another file)"},
                                         VolumeCase{"Ntfs", u"G:\\", L"standard-ntfs",
                                                    // gap-B's first cluster is fragmented-D's now, as the
                                                    // volume's $Bitmap says; NTFS system files without data
                                                    // are named, not hidden.
                                                    L"40 files saved whole.\r\n"
                                                    L"1 file overwritten on the disk, not saved:\r\n"
                                                    L"    TARGET\\Fragments\\Gap\\gap-B.bin (its first cluster now "
                                                    L"belongs to another file)\r\n"
                                                    L"4 files skipped (no data to save):\r\n"
                                                    L"    TARGET\\$Extend\\$Quota\r\n"
                                                    L"    TARGET\\$Extend\\$ObjId\r\n"
                                                    L"    TARGET\\$Extend\\$Reparse\r\n"
                                                    L"    TARGET\\$Secure"}),
                         [](const testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.name); });

// ---- The whole road: mode, drive, scan, results, save ------------------------------------------

// The saved copy of a fixture file: at its path below the target; a deleted FAT entry
// without a long name has lost its first character, which the program shows as "x".
std::wstring SavedCopy(const std::wstring& target, const std::wstring& volumePath, bool fat) {
  const std::wstring exact = SavedPath(target, volumePath);
  if (!fat || ::GetFileAttributesW(exact.c_str()) != INVALID_FILE_ATTRIBUTES) return exact;
  std::wstring renamed = exact;
  renamed[renamed.find_last_of(L'\\') + 1] = L'x';
  return renamed;
}

// One program start for the three file systems: each drive's Quick Scan through the
// scan page, its deleted folder and two live root files ticked and saved onto C:.
TEST(FullRoad, QuickScanOfEachDriveThenADeletedFolderAndTwoFilesSavedByteForByte) {
  ResultsSession s;
  ASSERT_TRUE(s.Launch());
  struct Road {
    VolumeCase volume;
    const wchar_t* fileSystem;
  };
  // A deleted FAT file of more than one cluster is saved along a guessed layout,
  // and so is one of one cluster after the first cluster of a deleted file of
  // more (gap-B's, data.bin's): that one's later clusters may have gone over it.
  constexpr wchar_t kDeletedFolderGuessed[] =
      L"3 files saved along a guessed layout (the disk no longer records their clusters); please check them:\r\n"
      L"    TARGET\\Old Projects\\xlan.txt\r\n"
      L"    TARGET\\Old Projects\\Sub Folder\\xata.bin\r\n"
      L"    TARGET\\Old Projects\\Sub Folder\\\x65E5\x672C.txt";
  const std::wstring fatEnd = std::wstring(L"2 files saved whole.\r\n") + kDeletedFolderGuessed;
  for (const Road& road : {Road{{"Fat16", u"E:\\", L"standard-fat16", fatEnd.c_str()}, L"FAT16"},
                           Road{{"Fat32", u"F:\\", L"standard-fat32", fatEnd.c_str()}, L"FAT32"},
                           Road{{"Ntfs", u"G:\\", L"standard-ntfs", kSaved}, L"NTFS"}}) {
    const VolumeCase& volume = road.volume;
    SCOPED_TRACE(volume.name);
    const wchar_t letter = static_cast<wchar_t>(volume.root[0]);
    const bool fat = volume.name[0] == 'F';
    ASSERT_TRUE(s.QuickScanFromModePage(letter, road.fileSystem)) << "the road to the results page did not end there";
    for (const wchar_t* folder : {L"Root", L"Documents", L"Reports", L"Old Projects", L"Sub Folder"})
      EXPECT_NE(s.Item(folder), nullptr) << "not in the tree: " << std::string(folder, folder + wcslen(folder));
    HTREEITEM old = s.Item(L"Old Projects");
    HTREEITEM root = s.Item(L"Root");
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(s.ClickTreeBox(old));
    EXPECT_EQ(s.State(old), 1);
    s.Choose(root);
    for (const wchar_t* name : {L"README.TXT", L"Long File Name With Spaces.txt"}) {
      const int row = s.Row(name);
      ASSERT_GE(row, 0);
      ASSERT_TRUE(s.ClickRowBox(row));
      EXPECT_TRUE(s.RowChecked(row));
      // Scrolled into view, both rows may sit at one point: two clicks, not a double click.
      ::Sleep(::GetDoubleClickTime() + 100);
    }
    EXPECT_EQ(s.State(root), 2) << "some of the root ticked";
    if (letter == L'G') Screenshot(s.Frame(), L"road-results-page-ntfs");

    const std::wstring target = TempPath(std::wstring(L"pelmo-road-") + volume.image);
    EXPECT_EQ(s.SaveTickedInto(target), EndTextInto(volume.endText, target));
    size_t expected = 2;
    for (const std::wstring path : {std::wstring(L"/README.TXT"), std::wstring(L"/Long File Name With Spaces.txt")})
      EXPECT_TRUE(ReadAll(SavedPath(target, path)) == Original(volume.image, path))
          << "saved differently or missing: " << std::string(path.begin(), path.end());
    for (const ManifestFile& file : ManifestFiles(volume.image)) {
      if (file.path.rfind(L"/Old Projects/", 0) != 0) continue;
      ++expected;
      EXPECT_TRUE(ReadAll(SavedCopy(target, file.path, fat)) == Original(volume.image, file.path))
          << "saved differently or missing: " << std::string(file.path.begin(), file.path.end());
    }
    EXPECT_EQ(FilesBelow(target), expected) << "only what was ticked is saved";
    ASSERT_TRUE(s.ReturnToModePage()) << "Home did not lead back to the mode page";
  }
}

// ---- File Trace through the scan page: hits saved begin with the original bytes ------------------

std::string HostFile(const char* name) {
  std::wstring path = Widen(RESULTS_DRIVES_DIR) + L"/../../../scan/tests/drives/" + Widen(name);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return ReadAll(path);
}

// Whether a file of the folder begins with `start`.
bool SomeFileBeginsWith(const std::wstring& folder, const std::string& start) {
  bool found = false;
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do found = found || ReadAll(folder + L"\\" + entry.cFileName).compare(0, start.size(), start) == 0;
  while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return found;
}

TEST(FileTraceRoad, HitsFoundBeforeStopAreSavedWithTheOriginalBytesAtTheirStart) {
  ResultsSession s;
  HWND scanPage = s.ReachScanPage(ID_MODE_FILE_TRACE, L'H');
  ASSERT_NE(scanPage, nullptr);
  ResultsSession::Press(scanPage, ID_PAGE_NEXT);
  HWND types = WaitForWindow([&] { return FindTopLevel(s.Id(), L"File Types", L"#32770"); });
  ASSERT_NE(types, nullptr) << "the File Types dialog did not come";
  PressButton(types, IDOK);  // every type, as the dialog starts
  constexpr int kFilesFoundValueId = 32817 + 1;
  ASSERT_TRUE(WaitUntil([&] { return WindowText(FindDescendantById(scanPage, kFilesFoundValueId)) == L"2"; }, 60000))
      << "the two hits were not found";
  ResultsSession::Press(scanPage, ID_PAGE_STOP);
  const MessageBoxSeen question = WaitForShownMessageBox(s.Id());
  ASSERT_NE(question.window, nullptr);
  PressButton(question.window, IDYES);
  // The end of the scan may tell something (unreadable sectors); each message is
  // answered until the results page lists the hits with no message over it.
  ASSERT_TRUE(WaitUntil([&] {
    const MessageBoxSeen end = WaitForShownMessageBox(s.Id(), 0);
    if (end.window != nullptr) {
      PressButton(end.window, IDOK);
      WaitUntil([&] { return !::IsWindow(end.window); });
      return false;
    }
    HWND list = s.Shown() != nullptr ? FindDescendantById(s.Shown(), kResultListId) : nullptr;
    return list != nullptr && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 && ::IsWindowEnabled(s.Frame());
  }, 60000)) << "the results page did not come after Stop";
  ASSERT_TRUE(s.FindResultsPage());
  HTREEITEM root = s.Item(L"Root");
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(s.ClickTreeBox(root));
  EXPECT_EQ(s.State(root), 1);
  Screenshot(s.Frame(), L"file-trace-results-ticked");

  const std::wstring target = TempPath(L"pelmo-results-file-trace");
  // A hit has no size of its own: never "whole", always the chosen size.
  const std::wstring end = s.SaveTickedInto(target);
  EXPECT_EQ(end.rfind(L"0 files saved whole.\r\n2 files saved at the chosen size of 1 MB (longer files are cut, "
                      L"shorter ones padded); please check them:\r\n",
                      0),
            0u)
      << Narrow(end);

  const std::string picture = HostFile("picture.png");
  const std::string paper = HostFile("paper.pdf");
  ASSERT_NE(picture, "<missing>");
  EXPECT_TRUE(SomeFileBeginsWith(target, picture)) << "no saved hit begins with the picture's bytes";
  EXPECT_TRUE(SomeFileBeginsWith(target, paper)) << "no saved hit begins with the paper's bytes";
}

// ---- File Trace through a snapshot: the engine's "R" snapshot of the carving drive -------------

TEST(FileTraceSnapshot, LoadsItsHitsAndASavedHitBeginsWithTheOriginalBytes) {
  std::wstring folder = ProgramPath();
  folder.resize(folder.find_last_of(L'\\') + 1);
  const std::wstring snapshot = TempPath(L"Pelmo Results Trace.vbrx");
  // The picture and the paper lie in the first 16,400 sectors of drive H:.
  ASSERT_EQ(MakeFileTraceSnapshot(u"H:\\", {u".png", u".pdf"}, 32767, std::u16string(folder.begin(), folder.end()),
                                  snapshot),
            L"");
  ResultsSession s;
  ASSERT_TRUE(s.Start(snapshot)) << "the results page with the snapshot's hits did not come";
  HWND header = reinterpret_cast<HWND>(::SendMessageW(s.List(), LVM_GETHEADER, 0, 0));
  EXPECT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3) << "the File Trace columns";
  HTREEITEM root = s.Item(L"Root");
  ASSERT_NE(root, nullptr);
  // The hits sit in their type folders below Root (a type's folder and its extension's
  // folder list the same hits): two files, the picture and the paper.
  std::set<std::wstring> folders, hits;
  const std::vector<RemoteTreeItem> items = TreeItems(s.Tree(), s.Id());
  for (const RemoteTreeItem& item : items) folders.insert(item.text);
  for (const RemoteTreeItem& item : items) {
    if (item.item == root) continue;
    s.Choose(item.item);
    const int rows = static_cast<int>(::SendMessageW(s.List(), LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      const std::wstring name = ListItemText(s.List(), s.Id(), row, 0);
      if (name != L"Parent..." && folders.count(name) == 0) hits.insert(name);
    }
  }
  EXPECT_EQ(hits.size(), 2u) << "the picture and the paper";
  EXPECT_EQ(hits.count(L"1.png") + hits.count(L"2.pdf"), 2u);
  ASSERT_TRUE(s.ClickTreeBox(root));
  EXPECT_EQ(s.State(root), 1);
  // Each hit is saved as a run of 1 MB (the hit size the File Types dialog starts with).
  HWND sizeLabel = FindDescendantById(s.Page(), kSelectedSizeId);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(sizeLabel) == L"Selected Size : 2 MB"; }, 5000))
      << Narrow(WindowText(sizeLabel));

  const std::wstring target = TempPath(L"pelmo-results-trace-snapshot");
  EXPECT_EQ(s.SaveTickedInto(target),
            L"0 files saved whole.\r\n2 files saved at the chosen size of 1 MB (longer files are cut, shorter ones "
            L"padded); please check them:\r\n    " + target + L"\\1.png\r\n    " + target + L"\\2.pdf");
  EXPECT_TRUE(WaitUntil([&] { return WindowText(sizeLabel) == L"Selected Size : 0 MB"; }, 5000))
      << "after the save unticked every hit: " << Narrow(WindowText(sizeLabel));
  const std::string picture = HostFile("picture.png");
  const std::string paper = HostFile("paper.pdf");
  ASSERT_NE(picture, "<missing>");
  EXPECT_TRUE(SomeFileBeginsWith(target, picture)) << "no saved hit begins with the picture's bytes";
  EXPECT_TRUE(SomeFileBeginsWith(target, paper)) << "no saved hit begins with the paper's bytes";
  ::DeleteFileW(snapshot.c_str());
}

// ---- A click right after a message box: taken at once and acted on ------------------------

// Xvfb runs no window manager. Wine, unless told that none handles the program's
// windows, waits for one whenever it hides a top-level window, and gives up only
// two seconds later; meanwhile the program takes no input and paints nothing. The
// prefixes are set up to tell Wine that none does (cmake/wine-run.sh), so a click
// made as a message box closes is taken at once.
TEST(ClickAfterMessage, IsTakenAtOnceAndActedOn) {
  const std::wstring snapshot = TempPath(L"Pelmo Results Click.vbrx");
  ASSERT_EQ(MakeQuickScanSnapshot(u"E:\\", snapshot), L"");
  ResultsSession s;
  ASSERT_TRUE(s.Start(snapshot));
  const HTREEITEM root = s.Item(L"Root");
  s.Choose(root);
  const POINT box = s.TreeBoxPoint(root);
  ASSERT_GE(box.x, 0) << "no box on Root";
  s.Recover();  // nothing ticked: a message
  const MessageBoxSeen message = WaitForShownMessageBox(s.Id());
  ASSERT_NE(message.window, nullptr);
  ASSERT_TRUE(ClickMiddleMade(::GetDlgItem(message.window, IDOK))) << "the message's OK cannot be clicked";
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(message.window); }, 5000)) << "OK did not close the message";
  const long answered = AnswerMilliseconds(s.Frame(), 1000);
  NoteMilliseconds("the frame answered after the message closed", answered);
  EXPECT_GE(answered, 0) << "the program took no input for a second after the message closed";
  ASSERT_TRUE(ClickMade(s.Tree(), box)) << "the tree does not take a click after the message";
  EXPECT_TRUE(WaitUntil([&] { return s.State(root) == 1; }, 5000)) << "the click made as the message closed was lost";
  ::DeleteFileW(snapshot.c_str());
}

// ---- Long work answers at once: a save and a search over 20,000 files on M: ----------------

class ManyFiles : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    snapshot_ = new std::wstring(TempPath(L"Pelmo Many Files.vbrx"));
    ASSERT_EQ(MakeQuickScanSnapshot(u"M:\\", *snapshot_), L"");
    session_ = new ResultsSession;
    ASSERT_TRUE(session_->Start(*snapshot_)) << "the results page with the snapshot did not come";
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
    ::DeleteFileW(snapshot_->c_str());
    delete snapshot_;
  }
  static ResultsSession* session_;
  static std::wstring* snapshot_;
};
ResultsSession* ManyFiles::session_ = nullptr;
std::wstring* ManyFiles::snapshot_ = nullptr;

constexpr wchar_t kSaveStopQuestion[] = L"Do you want to stop the saving process?";


bool Painted(HWND control) {
  // A window Wine has not painted shows black; a drawn button is mostly its face.
  // Points of the face clear of the caption's glyphs: inside the border, at the
  // left and right of the middle row.
  RECT rect{};
  ::GetClientRect(control, &rect);
  const POINT faces[] = {{4, rect.bottom / 2}, {rect.right - 5, rect.bottom / 2}};
  HDC screen = ::GetDC(nullptr);
  int drawn = 0;
  for (POINT point : faces) {
    ::ClientToScreen(control, &point);
    const COLORREF colour = ::GetPixel(screen, point.x, point.y);
    drawn += colour != RGB(0, 0, 0) && colour != CLR_INVALID ? 1 : 0;
  }
  ::ReleaseDC(nullptr, screen);
  return drawn == 2;
}

// The files a save wrote whole below the folder (not those kept as ".partial").
size_t WholeFilesBelow(const std::wstring& folder) {
  size_t count = 0;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      count += WholeFilesBelow(folder + L"\\" + name);
    else if (name.size() < 8 || name.compare(name.size() - 8, 8, L".partial") != 0)
      ++count;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return count;
}

// Saving onto the source drive asks first and holds the save; the answer Yes is
// followed at once by a click on the save dialog's Stop, which the dialog takes
// while the worker has barely begun: of 20,000 files it cannot have saved all.
constexpr wchar_t kOnSourceQuestionPart[] = L"on the drive the data is recovered from";

HWND StartSaveOntoSource(ResultsSession& s, const std::wstring& target) {
  HTREEITEM root = s.Item(L"Root");
  if (root == nullptr || !s.ClickTreeBox(root) || s.State(root) != 1) return nullptr;
  EmptyFolder(target);
  s.Recover();
  if (!s.ChooseFolder(target)) return nullptr;
  const MessageBoxSeen question = WaitForShownMessageBox(s.Id());
  if (question.window == nullptr || question.text.find(kOnSourceQuestionPart) == std::wstring::npos) return nullptr;
  HWND dialog = FindTopLevel(s.Id(), kSaveCaption);
  // Both clicks are queued together: the dialog takes the second right after the answer.
  PressButton(question.window, IDYES);
  if (dialog != nullptr) PressButton(dialog, IDOK);  // "&Stop Saving"
  WaitUntil([&] { return !::IsWindow(question.window); });
  return dialog;
}

// The file the save dialog shows, in full.
std::wstring ShownSaveFile(HWND dialog) {
  return WindowText(::GetDlgItem(dialog, IDC_SAVE_PATH)) + L"\\" + WindowText(::GetDlgItem(dialog, IDC_SAVE_FILE));
}

// Yes to the Stop question, then the message that tells the end of the save;
// none when it does not come within a minute.
MessageBoxSeen EndAfterYes(const ResultsSession& s, HWND question) {
  PressButton(question, IDYES);
  MessageBoxSeen end;
  WaitUntil(
      [&] {
        end = WaitForShownMessageBox(s.Id(), 100);
        return end.window != nullptr && end.window != question;
      },
      60000);
  return end.window != question ? end : MessageBoxSeen{};
}

// Stop holds the save before it asks: inside the file the dialog shows, made
// under the save's temporary name in its folder and none of it written yet (the
// program may keep it open: its size is asked for), never under its own name
// before it is whole.
::testing::AssertionResult HeldInsideTheShownFile(HWND dialog, const std::wstring& target) {
  const std::wstring held = ShownSaveFile(dialog);
  if (held.rfind(target + L"\\", 0) != 0) return ::testing::AssertionFailure() << "the dialog shows " << Narrow(held);
  if (::GetFileAttributesW(held.c_str()) != INVALID_FILE_ATTRIBUTES)
    return ::testing::AssertionFailure() << Narrow(held) << " stands under its own name";
  WIN32_FIND_DATAW data{};
  HANDLE found = ::FindFirstFileW((held.substr(0, held.rfind(L'\\')) + L"\\~pelmo-*.tmp").c_str(), &data);
  if (found == INVALID_HANDLE_VALUE)
    return ::testing::AssertionFailure() << "no file under the save's temporary name beside " << Narrow(held);
  ::FindClose(found);
  if (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0)
    return ::testing::AssertionFailure() << Narrow(held) << " holds " << data.nFileSizeLow << " bytes";
  return ::testing::AssertionSuccess();
}

TEST_F(ManyFiles, StopHoldsTheSaveWhileItAsksAndYesEndsItWithoutSuccess) {
  ResultsSession& s = *session_;
  const std::wstring target = L"M:\\stopped";
  HWND dialog = StartSaveOntoSource(s, target);
  ASSERT_NE(dialog, nullptr) << "the save onto the source did not start";
  const MessageBoxSeen stop = WaitForShownMessageBox(s.Id());
  ASSERT_NE(stop.window, nullptr);
  ASSERT_EQ(stop.text, kSaveStopQuestion);
  Screenshot(dialog, L"save-dialog-stop-question");
  EXPECT_TRUE(HeldInsideTheShownFile(dialog, target));
  const size_t whileAsking = FilesBelow(target);
  ::Sleep(500);  // a while with the question open, in which nothing may change
  EXPECT_EQ(FilesBelow(target), whileAsking) << "the worker waits while the question is open";
  PressButton(stop.window, IDYES);
  // The dialog closes when the worker has ended; its end is never a success.
  const bool closed = WaitUntil(
      [&] {
        const MessageBoxSeen after = WaitForShownMessageBox(s.Id(), 100);
        if (after.window != nullptr && after.window != stop.window) {
          EXPECT_EQ(after.text.rfind(L"The save was stopped.\r\n", 0), 0u) << Narrow(after.text);
          PressButton(after.window, IDOK);
          WaitUntil([&] { return !::IsWindow(after.window); });
        }
        return !::IsWindow(dialog);
      },
      30000);
  EXPECT_TRUE(closed) << "the dialog closes after Stop";
  EXPECT_LT(FilesBelow(target), 20000u) << "Stop left files unsaved";
}

// While Stop asks, Skip (pressed through its message: the question keeps the dialog
// from the mouse) cuts the file the save holds in; No then lets the save go on.
TEST_F(ManyFiles, StopAnsweredNoGoesOnAndSkipCutsTheCurrentFileShort) {
  ResultsSession& s = *session_;
  const std::wstring target = L"M:\\skipped";
  HWND dialog = StartSaveOntoSource(s, target);
  ASSERT_NE(dialog, nullptr) << "the save onto the source did not start";
  const MessageBoxSeen stop = WaitForShownMessageBox(s.Id());
  ASSERT_NE(stop.window, nullptr);
  ASSERT_EQ(stop.text, kSaveStopQuestion);
  EXPECT_TRUE(HeldInsideTheShownFile(dialog, target));
  const std::wstring held = ShownSaveFile(dialog);
  const size_t whileAsking = FilesBelow(target);
  // Both go to the dialog's thread in this order: Skip is taken before No.
  PressButton(dialog, IDC_SAVE_SKIP);
  PressButton(stop.window, IDNO);
  EXPECT_TRUE(WaitUntil([&] { return FilesBelow(target) > whileAsking + 20; }, 30000)) << "the save did not go on after No";
  EXPECT_EQ(ReadAll(held + L".partial"), "") << "the file held while asked was not kept cut short";
  EXPECT_EQ(ReadAll(held), "<missing>") << "the file held while asked was saved whole";
  // Then Stop and Yes: the end names the file Skip cut.
  ASSERT_TRUE(ClickMiddleMade(::GetDlgItem(dialog, IDOK))) << "Stop cannot be clicked";
  const MessageBoxSeen again = WaitForShownMessageBox(s.Id(), 5000);
  ASSERT_NE(again.window, nullptr) << "Stop did not ask";
  const MessageBoxSeen end = EndAfterYes(s, again.window);
  ASSERT_NE(end.window, nullptr) << "the stopped save tells nothing";
  EXPECT_NE(end.text.find(held + L".partial"), std::wstring::npos) << Narrow(end.text);
  PressButton(end.window, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, 30000));
}

// Root ticked and saved into a folder of C:; the save dialog once it is up.
HWND StartLongSave(ResultsSession& s, const std::wstring& target) {
  HTREEITEM root = s.Item(L"Root");
  if (root == nullptr) return nullptr;
  if (s.State(root) != 1 && (!s.ClickTreeBox(root) || s.State(root) != 1)) return nullptr;
  EmptyFolder(target);
  s.Recover();
  if (!s.ChooseFolder(target)) return nullptr;
  return WaitForWindow([&] { return FindTopLevel(s.Id(), kSaveCaption); }, 20000);
}

// Stop (after Skip, when asked) clicked with the mouse while the worker saves: the
// question comes while the save still runs, and Yes ends it with what was saved.
void StopALongSave(ResultsSession& s, const std::wstring& target, bool skipFirst, const wchar_t* screenshot) {
  HWND dialog = StartLongSave(s, target);
  ASSERT_NE(dialog, nullptr) << "the save did not start";
  // Captions and buttons are drawn while the worker writes.
  EXPECT_TRUE(WaitUntil([&] { return Painted(::GetDlgItem(dialog, IDOK)) && Painted(::GetDlgItem(dialog, IDC_SAVE_SKIP)); },
                        5000))
      << "the save dialog is not drawn during the save";
  if (screenshot != nullptr) Screenshot(dialog, screenshot);
  if (skipFirst) ASSERT_TRUE(ClickMiddleMade(::GetDlgItem(dialog, IDC_SAVE_SKIP))) << "Skip cannot be clicked";
  // Stop asks within a second, while the save runs.
  ASSERT_TRUE(ClickMiddleMade(::GetDlgItem(dialog, IDOK))) << "Stop cannot be clicked";  // "&Stop Saving"
  const ULONGLONG clicked = ::GetTickCount64();
  MessageBoxSeen stop = WaitForShownMessageBox(s.Id(), 1000);
  NoteMilliseconds("Stop asked after its click", stop.window != nullptr ? static_cast<long>(::GetTickCount64() - clicked) : -1);
  EXPECT_NE(stop.window, nullptr) << "Stop did not ask within a second";
  // Asked late, it is still answered, so that the save ends and the next test starts clean.
  if (stop.window == nullptr) stop = WaitForShownMessageBox(s.Id(), 20000);
  ASSERT_NE(stop.window, nullptr) << "Stop was not answered";
  EXPECT_EQ(stop.text, kSaveStopQuestion);
  EXPECT_TRUE(::IsWindow(dialog)) << "the save ran on while asked";
  const MessageBoxSeen end = EndAfterYes(s, stop.window);
  ASSERT_NE(end.window, nullptr) << "the stopped save tells nothing";
  // The tally: the files written whole, as many as lie in the folder, and fewer than ticked.
  const size_t whole = WholeFilesBelow(target);
  EXPECT_EQ(end.text.rfind(L"The save was stopped.\r\n", 0), 0u) << std::string(end.text.begin(), end.text.end());
  // Then how many of the 20,000 ticked files it never came to: all but those it
  // wrote or cut short (one of them, stopped before it was made, may have left nothing).
  const size_t counted = end.text.find(L" of the 20000 ticked files were not reached.\r\n");
  ASSERT_NE(counted, std::wstring::npos) << std::string(end.text.begin(), end.text.end());
  const size_t notReached = std::stoul(end.text.substr(std::wcslen(L"The save was stopped.\r\n")));
  const size_t handledOnDisk = FilesBelow(target);
  EXPECT_LE(notReached, 20000 - handledOnDisk);
  EXPECT_GE(notReached + 1, 20000 - handledOnDisk);
  EXPECT_NE(end.text.find(std::to_wstring(whole) + (whole == 1 ? L" file saved whole." : L" files saved whole.")),
            std::wstring::npos)
      << whole << " files below the target; " << std::string(end.text.begin(), end.text.end());
  EXPECT_LT(whole, 20000u) << "Stop ended the save early";
  // A file cut short is named as it was kept.
  const size_t cut = end.text.find(L"cut short by Stop or Skip");
  if (cut != std::wstring::npos) {
    EXPECT_NE(end.text.find(L".partial", cut), std::wstring::npos) << std::string(end.text.begin(), end.text.end());
  }
  if (screenshot != nullptr) {
    EXPECT_TRUE(Screenshot(end.window, std::wstring(screenshot) + L"-report"));
  }
  PressButton(end.window, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, 30000));
}

TEST_F(ManyFiles, StopClickedDuringALongSaveAsksAtOnceAndYesTellsWhatWasSaved) {
  StopALongSave(*session_, TempPath(L"pelmo-many-stopped"), false, L"save-dialog-mid-save");
}

TEST_F(ManyFiles, SkipAndStopClickedDuringALongSaveAreTakenWhileItRuns) {
  StopALongSave(*session_, TempPath(L"pelmo-many-skipped"), true, L"save-dialog-skip-stop");
}

// The number the save dialog shows for the files it came to, and the file it shows.
int ShownSaveCount(HWND dialog) { return std::stoi(L"0" + WindowText(::GetDlgItem(dialog, IDC_SAVE_COUNT))); }
std::wstring ShownSaveFileAndCount(HWND dialog) {
  return ShownSaveFile(dialog) + L" #" + std::to_wstring(ShownSaveCount(dialog));
}

// Stop holds the save from the moment it is pressed, not only once the click ends:
// while the button is held down the dialog comes to rest on one file, made and
// empty, and nothing more is saved; the click then asks in that file, and Yes ends
// the save there, every file before it whole.
TEST_F(ManyFiles, StopHoldsTheSaveFromItsPressInTheFileTheDialogShows) {
  ResultsSession& s = *session_;
  const std::wstring target = TempPath(L"pelmo-many-pressed");
  HWND dialog = StartLongSave(s, target);
  ASSERT_NE(dialog, nullptr) << "the save did not start";
  ASSERT_TRUE(WaitUntil([&] { return ShownSaveCount(dialog) > 0; }, 10000)) << "the save shows no file";
  HWND stop = ::GetDlgItem(dialog, IDOK);
  RECT button{};
  ::GetClientRect(stop, &button);
  ASSERT_EQ(PressMouseWhenReady(stop, {button.right / 2, button.bottom / 2}), L"");
  struct Released {
    bool done = false;
    void Now() {
      if (!done) ReleaseMouse();
      done = true;
    }
    ~Released() { Now(); }
  } release;
  ASSERT_TRUE(WaitUntil([&] { return (::SendMessageW(stop, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }, 10000))
      << "the press on Stop was not taken";
  const int countAtPress = ShownSaveCount(dialog);
  // Two looks half a second apart alike: the dialog and the disk at rest.
  std::wstring shown;
  const bool atRest = WaitUntil(
      [&] {
        const std::wstring before = ShownSaveFileAndCount(dialog);
        const size_t filesBefore = FilesBelow(target);
        ::Sleep(500);
        shown = ShownSaveFileAndCount(dialog);
        return shown == before && FilesBelow(target) == filesBefore;
      },
      15000);
  EXPECT_TRUE(atRest) << "the save went on while Stop was held down: " << Narrow(ShownSaveFileAndCount(dialog));
  EXPECT_TRUE(HeldInsideTheShownFile(dialog, target));
  const int heldCount = ShownSaveCount(dialog);
  // The save runs ahead of what the dialog shows: the files it had come to when the
  // press was taken, past the one shown then.
  std::printf("[ FILES    ] the save held %d files past the one shown as Stop went down\n", heldCount - countAtPress);
  testing::Test::RecordProperty("files held past the one shown at the press", heldCount - countAtPress);

  release.Now();
  const MessageBoxSeen question = WaitForShownMessageBox(s.Id(), 10000);
  ASSERT_NE(question.window, nullptr) << "the click on Stop did not ask";
  EXPECT_EQ(question.text, kSaveStopQuestion);
  EXPECT_EQ(ShownSaveFileAndCount(dialog), shown) << "the save moved on before it asked";
  const MessageBoxSeen end = EndAfterYes(s, question.window);
  ASSERT_NE(end.window, nullptr) << "the stopped save tells nothing";
  EXPECT_EQ(end.text.rfind(L"The save was stopped.\r\n", 0), 0u) << Narrow(end.text);
  EXPECT_EQ(WholeFilesBelow(target), static_cast<size_t>(heldCount - 1))
      << "the files before the one shown are not all saved whole, or more are";
  PressButton(end.window, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, 30000));
}

// The program's save worker, found by its name among the threads of the process.
HANDLE OpenSaveWorker(DWORD processId) {
  using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const auto getDescription = reinterpret_cast<GetDescription>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (getDescription == nullptr) return nullptr;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE found = nullptr;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Thread32First(snapshot, &entry); more && found == nullptr; more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    HANDLE thread = ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION | THREAD_SUSPEND_RESUME | SYNCHRONIZE, FALSE,
                                 entry.th32ThreadID);
    if (thread == nullptr) continue;
    PWSTR name = nullptr;
    if (SUCCEEDED(getDescription(thread, &name)) && name != nullptr && std::wstring(name) == L"save") found = thread;
    if (name != nullptr) ::LocalFree(name);
    if (found != thread) ::CloseHandle(thread);
  }
  ::CloseHandle(snapshot);
  return found;
}

// A save whose worker is caught in a read that does not come back (a drive
// retrying a bad sector): Stop asks while it runs, and the save ends before the
// answer. The worker is held from outside: it is the only file-less save's worker,
// stopped while it waits for the answer to its first question, so that it passes
// no hold point on its way to the end. The end waits for the answer and says the
// save ended as it did; Yes after the end stops nothing, so a preview copies its
// file again.
TEST_F(ManyFiles, StopAnsweredAfterTheSaveEndedStopsNothing) {
  ResultsSession& s = *session_;
  HTREEITEM root = s.Item(L"Root"), empty = s.Item(L"Empty Folder");
  ASSERT_NE(empty, nullptr) << "M: has no empty folder";
  for (int i = 0; i < 2 && s.State(root) != 0; ++i) ASSERT_TRUE(s.ClickTreeBox(root));
  ASSERT_EQ(s.State(root), 0) << "the ticks of the tests before stay";
  ASSERT_TRUE(s.ClickTreeBox(empty));
  const std::wstring target = L"M:\\stop-after-end";
  EmptyFolder(target);
  s.Recover();
  ASSERT_TRUE(s.ChooseFolder(target));
  const MessageBoxSeen onSource = WaitForShownMessageBox(s.Id());
  ASSERT_NE(onSource.window, nullptr);
  ASSERT_NE(onSource.text.find(kOnSourceQuestionPart), std::wstring::npos) << Narrow(onSource.text);
  HWND dialog = FindTopLevel(s.Id(), kSaveCaption);
  ASSERT_NE(dialog, nullptr);
  HANDLE worker = OpenSaveWorker(s.Id());
  ASSERT_NE(worker, nullptr) << "the save's worker is not found by its name";
  ASSERT_NE(::SuspendThread(worker), static_cast<DWORD>(-1));
  struct Resumed {
    HANDLE thread;
    bool done = false;
    void Now() {
      if (!done) ::ResumeThread(thread);
      done = true;
    }
    ~Resumed() {
      Now();
      ::CloseHandle(thread);
    }
  } resume{worker};
  PressButton(onSource.window, IDYES);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(onSource.window); }));

  ASSERT_TRUE(ClickMiddleMade(::GetDlgItem(dialog, IDOK))) << "Stop cannot be clicked";
  const MessageBoxSeen stop = WaitForShownMessageBox(s.Id(), 10000);
  ASSERT_NE(stop.window, nullptr) << "Stop did not ask";
  EXPECT_EQ(stop.text, kSaveStopQuestion);
  resume.Now();
  ASSERT_EQ(::WaitForSingleObject(worker, 20000), WAIT_OBJECT_0) << "the save did not end";
  // A while with the question open: the end waits for the answer.
  auto anotherMessageBox = [&](HWND besides) {
    return FindTopLevelWhere(s.Id(), [&](HWND w) {
      return w != stop.window && w != besides && ClassOf(w) == L"#32770" && ::GetDlgItem(w, 0xFFFF) != nullptr;
    });
  };
  HWND early = WaitForWindow([&] { return anotherMessageBox(nullptr); }, 2000);
  EXPECT_EQ(early, nullptr) << "the end was told while Stop asked: " << Narrow(WindowText(::GetDlgItem(early, 0xFFFF)));
  if (early != nullptr) PressButton(early, IDOK);
  PressButton(stop.window, IDYES);
  HWND end = WaitForWindow([&] { return anotherMessageBox(early); }, early != nullptr ? 5000 : 30000);
  EXPECT_NE(end, nullptr) << "the save's end was not told after the answer";
  if (end != nullptr) {
    const std::wstring text = WindowText(::GetDlgItem(end, 0xFFFF));
    EXPECT_EQ(text.find(L"The save was stopped."), std::wstring::npos) << "an answer after the end stopped it: "
                                                                       << Narrow(text);
    PressButton(end, IDOK);
  }
  EXPECT_TRUE(::GetFileAttributesW((target + L"\\Empty Folder").c_str()) & FILE_ATTRIBUTE_DIRECTORY)
      << "the ticked folder was not made";
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, 30000));
  EXPECT_TRUE(s.ClickTreeBox(empty));

  // A preview copies its file: no stop is left over from the save.
  s.Choose(s.Item(L"Folder 00"));
  const int row = s.Row(L"file-00-000.txt");
  ASSERT_GE(row, 0);
  ::SendMessageW(s.List(), LVM_ENSUREVISIBLE, row, FALSE);
  PreviewWatch watch(s.Page());
  const RECT label = s.LabelRect(row);
  ASSERT_TRUE(ClickMade(s.List(), {label.left + 10, (label.top + label.bottom) / 2}));
  EXPECT_EQ(watch.Shows("file 000 of folder 00\r\n"), "") << "the preview after the save";
}

// ---- Find Files: Stop, and as many rows as a whole volume holds ---------------------------

constexpr wchar_t kFindCaption[] = L"Find File(s)";
constexpr wchar_t kFindStopQuestion[] = L"Do you want to stop file searching ?";

// Find Files opened from the menu, with the pattern typed in.
HWND OpenFindFiles(ResultsSession& s, const wchar_t* pattern) {
  ::PostMessageW(s.Frame(), WM_COMMAND, MAKEWPARAM(ID_FIND_FILES, 0), 0);
  HWND dialog = WaitForWindow([&] { return FindTopLevel(s.Id(), kFindCaption, L"#32770"); }, 10000);
  if (dialog != nullptr) ::SendDlgItemMessageW(dialog, IDC_FIND_PATTERN, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pattern));
  return dialog;
}

// Start and Stop pressed one right after the other: the two clicks wait in the
// dialog's queue together, so that the dialog takes Stop before any timer of its
// own runs, whatever the speed of the search. (Two clicks of real input come to
// the program one at a time, and a search of 20,000 rows can end between them.)
void PressStartAndStop(HWND dialog) {
  WaitInFront(dialog);
  PressButton(dialog, IDOK);
  PressButton(dialog, IDC_FIND_STOP);
}

// A real click on a button of a message box; true once the box has gone.
bool ClickBoxButton(HWND box, int id) {
  return ClickMiddleMade(::GetDlgItem(box, id)) && WaitUntil([&] { return !::IsWindowVisible(box); }, 10000);
}

struct FindState {
  std::wstring message, count;
  int rows = 0;
  bool startEnabled = false, stopEnabled = false;
  bool operator==(const FindState&) const = default;
};

FindState ReadFind(HWND dialog) {
  FindState state;
  state.message = WindowText(::GetDlgItem(dialog, IDC_FIND_MESSAGE));
  state.count = WindowText(::GetDlgItem(dialog, IDC_FIND_COUNT));
  state.rows = static_cast<int>(::SendMessageW(::GetDlgItem(dialog, IDC_FIND_RESULTS), LVM_GETITEMCOUNT, 0, 0));
  state.startEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE;
  state.stopEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_FIND_STOP)) != FALSE;
  return state;
}

std::string DescribeFind(const FindState& state);

// Start clicked with the mouse: true once the dialog shows that it was acted on
// (a search running, or other rows than before).
bool ClickStart(HWND dialog) {
  const FindState before = ReadFind(dialog);
  if (!ClickMiddleMade(::GetDlgItem(dialog, IDOK))) {
    ADD_FAILURE() << "Start cannot be clicked";
    return false;
  }
  if (WaitUntil([&] { return ReadFind(dialog) != before; }, 10000)) return true;
  ADD_FAILURE() << "the click on Start was not acted on: " << DescribeFind(ReadFind(dialog));
  return false;
}

std::string DescribeFind(const FindState& state) {
  std::ostringstream text;
  text << "message \"" << std::string(state.message.begin(), state.message.end()) << "\", count "
       << std::string(state.count.begin(), state.count.end()) << ", rows " << state.rows << ", Start "
       << state.startEnabled << ", Stop " << state.stopEnabled;
  return text.str();
}

// The search ended by itself: Start back, Stop off, the count of every row and the message.
bool SearchEndedWith(HWND dialog, int rows, DWORD milliseconds) {
  const std::wstring message = L"There were " + std::to_wstring(rows) + L" files found.";
  return WaitUntil(
      [&] {
        const FindState state = ReadFind(dialog);
        return state.startEnabled && !state.stopEnabled && state.rows == rows &&
               state.count == std::to_wstring(rows) && state.message == message;
      },
      milliseconds);
}

// Start and Stop clicked at once: the question comes while the search runs; while
// it is open the search holds and no row comes; the answer decides the rest.
MessageBoxSeen StartAndStopAtOnce(ResultsSession& s, HWND dialog, FindState& whileAsking) {
  PressStartAndStop(dialog);
  const MessageBoxSeen question = WaitForShownMessageBox(s.Id(), 10000);
  if (question.window == nullptr) return question;
  whileAsking = ReadFind(dialog);
  ::Sleep(1000);  // a while with the question open, in which nothing may change
  EXPECT_EQ(ReadFind(dialog), whileAsking) << "while Stop asks, the search went on: " << DescribeFind(ReadFind(dialog));
  return question;
}

// Yes stops the search where the list stood: Start comes back, the rows stay and
// the count says how many, and the result message is not the one of a search
// that ended by itself; No lets it end with its message.
void StopAnsweredYesThenNo(ResultsSession& s, int allRows, const wchar_t* screenshot) {
  HWND dialog = OpenFindFiles(s, L"*");
  ASSERT_NE(dialog, nullptr);
  const std::wstring messageBefore = WindowText(::GetDlgItem(dialog, IDC_FIND_MESSAGE));
  FindState asked;
  const MessageBoxSeen stop = StartAndStopAtOnce(s, dialog, asked);
  ASSERT_NE(stop.window, nullptr) << "Stop was not answered while the search ran: " << DescribeFind(ReadFind(dialog));
  EXPECT_EQ(stop.text, kFindStopQuestion);
  ASSERT_TRUE(ClickBoxButton(stop.window, IDYES)) << "Yes was not taken";
  EXPECT_TRUE(WaitUntil(
      [&] {
        const FindState state = ReadFind(dialog);
        return state.startEnabled && !state.stopEnabled && state.count == std::to_wstring(state.rows);
      },
      10000))
      << "the stopped search did not end: " << DescribeFind(ReadFind(dialog));
  const FindState stopped = ReadFind(dialog);
  EXPECT_EQ(stopped.rows, asked.rows) << "rows came after Yes";
  EXPECT_LT(stopped.rows, allRows) << "Stop ended the search early";
  EXPECT_EQ(stopped.message, messageBefore) << "a stopped search reads as one that ended";
  if (screenshot != nullptr) {
    EXPECT_TRUE(Screenshot(dialog, screenshot));
  }

  const MessageBoxSeen again = StartAndStopAtOnce(s, dialog, asked);
  ASSERT_NE(again.window, nullptr) << "Stop was not answered while the second search ran: "
                                   << DescribeFind(ReadFind(dialog));
  ASSERT_TRUE(ClickBoxButton(again.window, IDNO)) << "No was not taken";
  EXPECT_TRUE(SearchEndedWith(dialog, allRows, 120000))
      << "No did not let the search end: " << DescribeFind(ReadFind(dialog));
}

TEST_F(ManyFiles, FindFilesStopHoldsTheSearchWhileItAsksAndARowClickPreviews) {
  ResultsSession& s = *session_;
  StopAnsweredYesThenNo(s, 20000, nullptr);
  HWND dialog = FindTopLevel(s.Id(), kFindCaption, L"#32770");
  ASSERT_NE(dialog, nullptr);
  HWND list = ::GetDlgItem(dialog, IDC_FIND_RESULTS);

  // A click on a row copies the file for the results page's preview pane.
  std::set<std::wstring> before;
  auto copies = [] {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(TempPath(L"tmp*.txt").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.insert(found.cFileName);
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
  };
  before = copies();
  RemoteMemory memory(s.Id(), sizeof(RECT));
  RECT label{};
  label.left = LVIR_LABEL;
  memory.Write(&label, sizeof(label));
  ::SendMessageW(list, LVM_GETITEMRECT, 0, memory.Address());
  memory.Read(&label, sizeof(label));
  ASSERT_TRUE(ClickMade(list, {label.left + 10, (label.top + label.bottom) / 2}));
  EXPECT_TRUE(WaitUntil([&] { return copies().size() > before.size(); }, 10000))
      << "a click on a found row previews nothing";
  // Cancel closes the dialog, the search having ended.
  PressButton(dialog, IDCANCEL);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, 10000)) << "the dialog did not close";
}

// ---- A hundred thousand rows: W:, 100 folders of 1,000 empty files ------------------------

class ManyRows : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    snapshot_ = new std::wstring(TempPath(L"Pelmo Many Rows.vbrx"));
    ASSERT_EQ(MakeQuickScanSnapshot(u"W:\\", *snapshot_), L"");
    session_ = new ResultsSession;
    ASSERT_TRUE(session_->Start(*snapshot_)) << "the results page with the snapshot did not come";
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
    ::DeleteFileW(snapshot_->c_str());
    delete snapshot_;
  }
  static ResultsSession* session_;
  static std::wstring* snapshot_;
};
ResultsSession* ManyRows::session_ = nullptr;
std::wstring* ManyRows::snapshot_ = nullptr;

constexpr int kManyRows = 100000;

// The memory the program holds (its working set), in bytes.
uint64_t ProgramMemory(DWORD processId) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  const bool read = process != nullptr && ::K32GetProcessMemoryInfo(process, &counters, sizeof(counters));
  if (process != nullptr) ::CloseHandle(process);
  return read ? counters.WorkingSetSize : 0;
}

TEST_F(ManyRows, StopHoldsTheSearchWhileItAsksAndYesStopsItWhereTheListStood) {
  StopAnsweredYesThenNo(*session_, kManyRows, L"find-after-stop");
  HWND dialog = FindTopLevel(session_->Id(), kFindCaption, L"#32770");
  if (dialog != nullptr && WaitInFront(dialog)) PressKeys({VK_ESCAPE});
  EXPECT_TRUE(WaitUntil([&] { return dialog == nullptr || !::IsWindow(dialog); }, 30000));
}

// Every row is listed at a few bytes each; a new Start and closing the dialog let
// them all go at once, and the program answers right after.
TEST_F(ManyRows, AHundredThousandRowsCostLittleAndGoAtOnceOnStartAndClose) {
  ResultsSession& s = *session_;
  HWND dialog = OpenFindFiles(s, L"*");
  ASSERT_NE(dialog, nullptr);
  const uint64_t memoryBefore = ProgramMemory(s.Id());
  ASSERT_NE(memoryBefore, 0u) << "the program's memory cannot be read";
  ASSERT_TRUE(ClickStart(dialog));
  ASSERT_TRUE(SearchEndedWith(dialog, kManyRows, 120000)) << DescribeFind(ReadFind(dialog));
  const uint64_t memoryAfter = ProgramMemory(s.Id());
  const uint64_t grown = memoryAfter > memoryBefore ? memoryAfter - memoryBefore : 0;
  EXPECT_LT(grown, uint64_t{16} << 20) << "the rows took " << (grown >> 20) << " MiB";
  EXPECT_TRUE(Screenshot(dialog, L"find-100000-rows"));
  // The last row is there and shows its texts: a file of the last folder.
  const std::wstring lastName = ListItemText(::GetDlgItem(dialog, IDC_FIND_RESULTS), s.Id(), kManyRows - 1, 0);
  EXPECT_EQ(lastName.substr(0, 3), L"F99") << std::string(lastName.begin(), lastName.end());
  EXPECT_EQ(ListItemText(::GetDlgItem(dialog, IDC_FIND_RESULTS), s.Id(), kManyRows - 1, 1), L"\\D99");

  // Start again with another pattern: the hundred thousand rows give way to the new ones.
  ::SendDlgItemMessageW(dialog, IDC_FIND_PATTERN, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"*1.TXT"));
  ASSERT_TRUE(ClickStart(dialog));
  EXPECT_TRUE(SearchEndedWith(dialog, kManyRows / 10, 30000)) << DescribeFind(ReadFind(dialog));

  // And once more every row, then Esc: the dialog goes and the program answers.
  ::SendDlgItemMessageW(dialog, IDC_FIND_PATTERN, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"*"));
  ASSERT_TRUE(ClickStart(dialog));
  ASSERT_TRUE(SearchEndedWith(dialog, kManyRows, 120000)) << DescribeFind(ReadFind(dialog));
  HWND edit = ::GetDlgItem(dialog, IDC_FIND_PATTERN);
  ASSERT_TRUE(ClickMade(edit, {4, 4}));
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(dialog) == edit; }, 5000)) << "the click did not reach the pattern";
  PressKeys({VK_ESCAPE});
  // The dialog hides at once; the program answers within a second of it, its rows gone.
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(dialog); }, 10000)) << "Esc did not close the dialog";
  const ULONGLONG hidden = ::GetTickCount64();
  const long answered = AnswerMilliseconds(s.Frame(), 1000);
  NoteMilliseconds("the frame answered after Find Files with 100,000 rows closed", answered);
  EXPECT_GE(answered, 0) << "the program took no input for a second after the dialog closed";
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, 1000)) << "the dialog stayed";
  NoteMilliseconds("the dialog was gone after it hid",
                   ::IsWindow(dialog) ? -1 : static_cast<long>(::GetTickCount64() - hidden));
}

}  // namespace
