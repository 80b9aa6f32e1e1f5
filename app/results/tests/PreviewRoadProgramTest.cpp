// The preview road of the real PelmoRecovery.exe under Wine: a Quick Scan of a
// FAT16 drive whose files were made by real tools, then a click on each file row
// of the results list. The engine copies the file into the temporary folder and
// the preview pane below the list shows it in the viewer of its kind; leaving the
// program deletes the copies. One program start for every check.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <winioctl.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DriveSnapshot.h"
#include "PreviewDispatch.h"
#include "PreviewPaneSteps.h"
#include "ProgramDriver.h"
#include "ResourceIds.h"

namespace {

using namespace programtest;

constexpr wchar_t kCaption[] = L"Pelmo Windows Data Recovery";
constexpr int kShownPageId = 59648;
constexpr int kDriveTreeId = 156;
constexpr int kResultListId = 165;
constexpr int kFirstCaptionId = 32812;
constexpr int kPreviewPaneId = 0xE901;
constexpr int kViewerId = 0xE900;
constexpr int kRichEditId = 183;
constexpr int kDbfListId = 186;
constexpr int kArchiveListId = 165;
constexpr int kLeftOutNoticeId = 0xE9F0;
constexpr int kResultTreeId = 162;
constexpr wchar_t kQuickScanEndText[] =
    L"If  file(s) and folder(s) are not found here,  \r\nplease return to the first step and select Extensive Scan "
    L"for recovery.";

std::wstring TempFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, folder);
  return folder;
}

// The names of the "tmp*.*" files in the temporary folder.
std::set<std::wstring> TempCopies() {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((TempFolder() + L"tmp*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.insert(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

bool Near(COLORREF color, int red, int green, int blue) {
  return std::abs(GetRValue(color) - red) < 48 && std::abs(GetGValue(color) - green) < 48 &&
         std::abs(GetBValue(color) - blue) < 48;
}

COLORREF ScreenPixel(HWND window, int x, int y) { return programtest::ScreenPixelOf(window, x, y); }

class PreviewRoad : public testing::Test {
 protected:
  // The most processor time one step of the window's thread may take while a file
  // arrives: beside a busy loop, with half of its processor, the window still
  // answers within a second. The wall clock is not asked: on a machine busier
  // than that it stretches the waits of steps a hundredth as long.
  static constexpr double kLongestStepSeconds = 0.5;

  static void SetUpTestSuite() {
    before_ = TempCopies();
    ASSERT_TRUE(EnsureDrive(L'P', PREVIEW_DRIVE_UNIX_DIR, "preview-fat16.img")) << "drive P: could not be defined";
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
  }

  static DWORD Id() { return program_->Id(); }
  static HWND ShownPage() { return ::GetDlgItem(frame_, kShownPageId); }
  static void Press(HWND page, int id) { ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  // Closes the main window and answers Yes to the exit question.
  static void ExitProgram() {
    ::PostMessageW(frame_, WM_CLOSE, 0, 0);
    MessageBoxSeen question = WaitForMessageBox(Id());
    ASSERT_NE(question.window, nullptr) << "no exit question";
    EXPECT_EQ(question.text, L"Do you really want to exit ?");
    PressButton(question.window, IDYES);
    EXPECT_TRUE(program_->WaitForExit(20000)) << "the program did not end";
  }

  static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

  // Opens a folder of the root as the user does, with a real click on it in the
  // result tree, until the list shows `fileInIt`. Empty when it did; else what went
  // wrong, with a screenshot.
  static std::string OpenRootFolder(HWND tree, HWND list, const wchar_t* folder, const wchar_t* fileInIt) {
    HTREEITEM item = nullptr;
    if (!WaitUntil([&] { return (item = programtest::TreeFolderNearestRoot(tree, Id(), folder)) != nullptr; }))
      return "no folder \"" + Narrow(folder) + "\" in the result tree";
    ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT clicked{};
    if (!TreeItemRect(tree, Id(), item, clicked)) return "the folder's place in the tree is not known";
    ::SetForegroundWindow(frame_);
    ClickClientPoint(tree, {(clicked.left + clicked.right) / 2, (clicked.top + clicked.bottom) / 2});
    if (WaitUntil([&] { return RowOf(list, fileInIt) >= 0; })) return "";
    Screenshot(frame_, L"folder-not-listed");
    const auto selected = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    std::wstring chosen = L"none";
    for (const RemoteTreeItem& node : TreeItems(tree, Id()))
      if (node.item == selected) chosen = node.text;
    RECT now{};
    TreeItemRect(tree, Id(), item, now);
    return "the folder's files are not listed; the tree's selection is " + Narrow(chosen) + ", the folder was at " +
           std::to_string(clicked.top) + ".." + std::to_string(clicked.bottom) + " when clicked and is at " +
           std::to_string(now.top) + ".." + std::to_string(now.bottom) + " now; the list holds " +
           std::to_string(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) + " rows";
  }

  // Quick Scan of P: to its results: their list, tree and preview pane. Empty when
  // all three are there, else what went wrong.
  static std::string ScanToResults(HWND& list, HWND& tree, HWND& pane) {
    HWND results = QuickScanOfDriveP();
    if (results == nullptr) return "the Quick Scan of P: did not reach the results page: " + Narrow(failedStep_);
    list = FindDescendantById(results, kResultListId);
    tree = FindDescendantById(results, kResultTreeId);
    pane = FindDescendantById(results, kPreviewPaneId);
    return list != nullptr && tree != nullptr && pane != nullptr ? "" : "the results page lacks its list, tree or pane";
  }

  // Quick Scan of P: from the mode page; the results page once the scan has ended.
  static HWND QuickScanOfDriveP() {
    HWND modePage = ShownPage();
    Press(modePage, ID_MODE_QUICK_SCAN);
    HWND tree = WaitForWindow([&] {
      HWND page = ShownPage();
      return page != modePage && page != nullptr ? FindDescendantById(page, kDriveTreeId) : nullptr;
    });
    if (tree == nullptr) return Failed(L"no drive page");
    HWND drivePage = ShownPage();
    HTREEITEM drive = nullptr;
    WaitUntil([&] {
      for (const RemoteTreeItem& item : TreeItems(tree, Id()))
        if (item.text == L"Logical Drives P: ") drive = item.item;
      return drive != nullptr;
    });
    RECT rect{};
    if (drive == nullptr || !TreeItemRect(tree, Id(), drive, rect)) {
      std::wstring listed = L"drive P: is not listed among";
      for (const RemoteTreeItem& item : TreeItems(tree, Id())) listed += L" [" + item.text + L"]";
      return Failed(listed.c_str());
    }
    ClickClientPoint(tree, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    if (!WaitUntil([&] { return ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) == reinterpret_cast<LRESULT>(drive); },
                   10000))
      return Failed(L"the click did not choose drive P:");
    Press(drivePage, ID_PAGE_NEXT);
    HWND scanPage = WaitForWindow([&] {
      HWND page = ShownPage();
      return page != drivePage && page != nullptr && FindDescendantById(page, kFirstCaptionId) != nullptr ? page
                                                                                                         : nullptr;
    });
    if (scanPage == nullptr) return Failed(L"no scan page");
    Press(scanPage, ID_PAGE_NEXT);
    MessageBoxSeen end = WaitForMessageBox(Id(), 60000);
    for (int other = 0; other < 3 && end.window != nullptr && end.text != kQuickScanEndText; ++other) {
      PressButton(end.window, IDOK);
      WaitUntil([&] { return !::IsWindow(end.window); });
      end = WaitForMessageBox(Id(), 60000);
    }
    if (end.window == nullptr) return Failed(L"the scan did not end");
    PressButton(end.window, IDOK);
    WaitUntil([&] { return !::IsWindow(end.window); });
    return WaitForWindow([] {
      HWND page = ShownPage();
      return page != nullptr && FindDescendantById(page, kResultListId) != nullptr ? page : nullptr;
    });
  }

  static HWND Failed(const wchar_t* step) {
    failedStep_ = step;
    Screenshot(frame_, L"preview-road-failed");
    return nullptr;
  }

  // The rich edit's text, read in the program's own memory (WM_GETTEXT of a rich
  // edit is not carried across processes).
  static std::wstring RichText(HWND edit) {
    constexpr size_t kChars = 2048;
    RemoteMemory memory(Id(), sizeof(GETTEXTEX) + kChars * sizeof(wchar_t));
    std::vector<char> block(sizeof(GETTEXTEX) + kChars * sizeof(wchar_t), 0);
    GETTEXTEX request{};
    request.cb = static_cast<DWORD>((kChars - 1) * sizeof(wchar_t));
    request.flags = GT_DEFAULT;
    request.codepage = 1200;
    std::memcpy(block.data(), &request, sizeof(request));
    memory.Write(block.data(), block.size());
    ::SendMessageW(edit, EM_GETTEXTEX, memory.Address(), memory.Address() + sizeof(GETTEXTEX));
    memory.Read(block.data(), block.size());
    return reinterpret_cast<const wchar_t*>(block.data() + sizeof(GETTEXTEX));
  }

  static int RowOf(HWND list, const std::wstring& name) { return programtest::ListRowNamed(list, Id(), name); }

  // The viewer the results page's pane shows now, if any.
  static HWND ShownViewer() { return programtest::TopViewerOf(FindDescendantById(ShownPage(), kPreviewPaneId)); }

  // A real click on the row's name, away from its box, `offset` pixels into the
  // label; "" when it was made, else why not. The viewer shown before it is kept:
  // the click's preview is another.
  static std::wstring ClickRow(HWND list, int row, int offset = 12) {
    viewerBeforeClick_ = ShownViewer();
    return programtest::ClickListRow(list, Id(), row, offset);
  }

  // The viewer the pane shows after the last click, once `ready` holds for it: not
  // the one shown before the click, which the click's preview replaces.
  static HWND WaitForViewer(HWND pane, const std::function<bool(HWND)>& ready) {
    HWND viewer = WaitForWindow(
        [&] {
          HWND viewer = FindDescendantById(pane, kViewerId);
          return viewer != nullptr && viewer != viewerBeforeClick_ && ::IsWindowVisible(viewer) && ready(viewer)
                     ? viewer
                     : nullptr;
        },
        15000);
    if (viewer == nullptr) {
      Screenshot(frame_, L"preview-road-failed");
      for (HWND child : Descendants(pane)) {
        const std::wstring line = ClassOf(child) + L" id " + std::to_wstring(::GetDlgCtrlID(child)) + L" visible " +
                                  std::to_wstring(::IsWindowVisible(child)) + L" text " + WindowText(child);
        std::printf("%ls\n", line.c_str());
      }
    }
    return viewer;
  }

  static ProgramProcess* program_;
  static HWND frame_;
  static std::set<std::wstring> before_;
  static std::wstring failedStep_;
  static HWND viewerBeforeClick_;
};
std::wstring PreviewRoad::failedStep_;
HWND PreviewRoad::viewerBeforeClick_ = nullptr;

ProgramProcess* PreviewRoad::program_ = nullptr;
HWND PreviewRoad::frame_ = nullptr;
std::set<std::wstring> PreviewRoad::before_;

TEST_F(PreviewRoad, EachFileRowIsCopiedAndShownAndTheCopiesGoAtExit) {
  HWND results = QuickScanOfDriveP();
  ASSERT_NE(results, nullptr) << "the Quick Scan of P: did not reach the results page: "
                              << std::string(failedStep_.begin(), failedStep_.end());
  HWND list = FindDescendantById(results, kResultListId);
  HWND pane = FindDescendantById(results, kPreviewPaneId);
  ASSERT_NE(pane, nullptr) << "the results page has no preview pane";
  ASSERT_TRUE(::IsWindowVisible(pane));
  RECT listRect{}, paneRect{};
  ::GetWindowRect(list, &listRect);
  ::GetWindowRect(pane, &paneRect);
  EXPECT_LE(listRect.bottom, paneRect.top) << "the pane lies below the list";
  EXPECT_EQ(listRect.left, paneRect.left);
  ASSERT_TRUE(WaitUntil([&] { return RowOf(list, L"picture.psd") >= 0; })) << "the root's files are not listed";

  // The text: the document view's read-only editor holds its lines.
  ASSERT_EQ(L"", ClickRow(list, RowOf(list, L"notes.txt")));
  HWND viewer = WaitForViewer(pane, [](HWND v) {
    HWND edit = FindDescendantById(v, kRichEditId);
    return edit != nullptr && RichText(edit).find(L"Preview road") != std::wstring::npos;
  });
  ASSERT_NE(viewer, nullptr) << "the text file was not shown";
  EXPECT_EQ(RichText(FindDescendantById(viewer, kRichEditId)), L"Preview road\rsecond line\r");
  // The band above names the file by its path from the root: one backslash before a root file's name.
  wchar_t band[256] = {};
  ::SendMessageTimeoutW(pane, WM_GETTEXT, std::size(band), reinterpret_cast<LPARAM>(band), SMTO_NORMAL, 5000, nullptr);
  EXPECT_STREQ(band, L"Preview: \\notes.txt");
  std::set<std::wstring> copies = TempCopies();
  const bool textCopy = std::any_of(copies.begin(), copies.end(), [](const std::wstring& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, L".txt") == 0 && before_.count(name) == 0;
  });
  EXPECT_TRUE(textCopy) << "no tmp<n>.txt copy in the temporary folder";
  EXPECT_TRUE(Screenshot(pane, L"preview-road-text"));

  // The JPEG: the image view draws the green picture.
  ASSERT_EQ(L"", ClickRow(list, RowOf(list, L"photo.jpg")));
  viewer = WaitForViewer(pane, [](HWND v) { return FindDescendantById(v, kRichEditId) == nullptr; });
  ASSERT_NE(viewer, nullptr) << "the picture was not shown";
  bool green = false;
  WaitUntil(
      [&] {
        RECT client{};
        ::GetClientRect(viewer, &client);
        for (int y = 0; y < client.bottom && !green; y += 8)
          for (int x = 0; x < client.right && !green; x += 8) green = Near(ScreenPixel(viewer, x, y), 0, 0xC0, 0);
        return green;
      },
      5000);
  EXPECT_TRUE(green) << "no green pixel of the JPEG in the image view";

  // The ZIP: the archive list names its members.
  ASSERT_EQ(L"", ClickRow(list, RowOf(list, L"bundle.zip")));
  viewer = WaitForViewer(pane, [](HWND v) {
    HWND members = FindDescendantById(v, kArchiveListId);
    return members != nullptr && ::SendMessageW(members, LVM_GETITEMCOUNT, 0, 0) == 2;
  });
  ASSERT_NE(viewer, nullptr) << "the ZIP listing was not shown";
  HWND members = FindDescendantById(viewer, kArchiveListId);
  EXPECT_EQ(ListItemText(members, Id(), 0, 0), L"readme.txt");
  EXPECT_EQ(ListItemText(members, Id(), 1, 0), L"docs/guide.txt");
  EXPECT_EQ(ListItemText(members, Id(), 1, 1), L"No") << "a file in a folder is no folder";
  EXPECT_TRUE(Screenshot(pane, L"preview-road-zip"));

  // The dBase table: one column per field, one row per record.
  ASSERT_EQ(L"", ClickRow(list, RowOf(list, L"people.dbf")));
  viewer = WaitForViewer(pane, [](HWND v) {
    HWND table = FindDescendantById(v, kDbfListId);
    return table != nullptr && ::SendMessageW(table, LVM_GETITEMCOUNT, 0, 0) == 3;
  });
  ASSERT_NE(viewer, nullptr) << "the dBase table was not shown";
  HWND table = FindDescendantById(viewer, kDbfListId);
  EXPECT_EQ(ListItemText(table, Id(), 0, 1), L"Alice     ");
  EXPECT_EQ(ListItemText(table, Id(), 0, 3), L"1980/01/02");
  EXPECT_TRUE(Screenshot(pane, L"preview-road-dbase"));

  // The Photoshop document: red on the left, blue on the right.
  ASSERT_EQ(L"", ClickRow(list, RowOf(list, L"picture.psd")));
  viewer = WaitForViewer(pane, [](HWND v) {
    return FindDescendantById(v, kDbfListId) == nullptr && FindDescendantById(v, kArchiveListId) == nullptr;
  });
  ASSERT_NE(viewer, nullptr) << "the Photoshop image was not shown";
  RECT client{};
  ::GetClientRect(viewer, &client);
  EXPECT_TRUE(WaitUntil([&] { return Near(ScreenPixel(viewer, client.right / 4, client.bottom / 2), 255, 0, 0); }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return Near(ScreenPixel(viewer, client.right * 3 / 4, client.bottom / 2), 0, 0, 255); }, 5000));
  EXPECT_TRUE(Screenshot(pane, L"preview-road-photoshop"));
  EXPECT_TRUE(Screenshot(frame_, L"preview-road-results-page"));

  // Two pages in a row: each is drawn, the yellow page on the pane, the second
  // like the first (hosted controls are set up once, not only for the first file).
  for (const wchar_t* page : {L"page.htm", L"second.htm"}) {
    SCOPED_TRACE(testing::Message() << std::string(page, page + wcslen(page)));
    ASSERT_EQ(L"", ClickRow(list, RowOf(list, page)));
    viewer = WaitForViewer(pane, [](HWND v) { return FindDescendantById(v, kRichEditId) == nullptr; });
    ASSERT_NE(viewer, nullptr) << "the page was not shown";
    bool yellow = false;
    WaitUntil(
        [&] {
          RECT area{};
          ::GetClientRect(viewer, &area);
          for (int y = area.bottom / 4; y < area.bottom && !yellow; y += 8)
            for (int x = 8; x < area.right && !yellow; x += 8) yellow = Near(ScreenPixel(viewer, x, y), 255, 255, 0);
          return yellow;
        },
        10000);
    EXPECT_TRUE(yellow) << "the page's yellow is not drawn";
    EXPECT_TRUE(Screenshot(pane, std::wstring(L"preview-road-") + (page[0] == L'p' ? L"first" : L"second") + L"-html"));
  }

  // Seven files, seven copies while the program runs.
  std::set<std::wstring> made;
  for (const std::wstring& name : TempCopies())
    if (before_.count(name) == 0) made.insert(name);
  EXPECT_EQ(made.size(), 7u);

  // Leaving the program deletes every copy.
  ::PostMessageW(frame_, WM_CLOSE, 0, 0);
  MessageBoxSeen question = WaitForMessageBox(Id());
  ASSERT_NE(question.window, nullptr) << "no exit question";
  EXPECT_EQ(question.text, L"Do you really want to exit ?");
  PressButton(question.window, IDYES);
  ASSERT_TRUE(program_->WaitForExit(20000)) << "the program did not end";
  for (const std::wstring& name : made)
    EXPECT_EQ(::GetFileAttributesW((TempFolder() + name).c_str()), INVALID_FILE_ATTRIBUTES) << name << " is left";
}

// A file previewed from the Find File(s) list is copied like one of the results
// list, and its copy goes at exit as theirs do, also when the dialog was closed
// while the pane still shows it. A program start of its own.
class FindPreviewCopies : public PreviewRoad {};

TEST_F(FindPreviewCopies, ACopyPreviewedFromFindFilesGoesAtExit) {
  HWND results = QuickScanOfDriveP();
  ASSERT_NE(results, nullptr) << "the Quick Scan of P: did not reach the results page: " << Narrow(failedStep_);
  HWND list = FindDescendantById(results, kResultListId);
  HWND pane = FindDescendantById(results, kPreviewPaneId);
  ASSERT_TRUE(list != nullptr && pane != nullptr);
  ASSERT_TRUE(WaitUntil([&] { return RowOf(list, L"photo.jpg") >= 0; })) << "the root's files are not listed";

  // A copy of the results list first, so that both lists hold copies at exit.
  ASSERT_EQ(L"", ClickRow(list, RowOf(list, L"photo.jpg")));
  ASSERT_NE(WaitForViewer(pane, [](HWND v) { return FindDescendantById(v, kRichEditId) == nullptr; }), nullptr)
      << "the picture was not shown";

  ::PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(ID_FIND_FILES, 0), 0);
  HWND dialog = WaitForWindow([] { return FindTopLevel(Id(), L"Find File(s)", L"#32770"); });
  ASSERT_NE(dialog, nullptr) << "no Find File(s) dialog";
  ::SendDlgItemMessageW(dialog, IDC_FIND_PATTERN, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"notes.txt"));
  PressButton(dialog, IDOK);
  HWND found = ::GetDlgItem(dialog, IDC_FIND_RESULTS);
  ASSERT_TRUE(WaitUntil([&] { return RowOf(found, L"NOTES.TXT") >= 0; }, 20000)) << "notes.txt was not found";
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(found) != FALSE; })) << "the search did not end";
  ASSERT_EQ(L"", ClickRow(found, RowOf(found, L"NOTES.TXT")));
  auto showsNotes = [](HWND v) {
    HWND edit = FindDescendantById(v, kRichEditId);
    return edit != nullptr && RichText(edit).find(L"Preview road") != std::wstring::npos;
  };
  ASSERT_NE(WaitForViewer(pane, showsNotes), nullptr) << "the text found was not shown";
  std::set<std::wstring> made;
  for (const std::wstring& name : TempCopies())
    if (before_.count(name) == 0) made.insert(name);
  ASSERT_EQ(made.size(), 2u) << "one copy of each list";
  EXPECT_EQ(std::count_if(made.begin(), made.end(), [](const std::wstring& name) {
              return name.size() > 4 && name.compare(name.size() - 4, 4, L".txt") == 0;
            }), 1) << "no tmp<n>.txt copy of the file found";
  // One numbering for the run: each number names one copy, whichever list made it.
  auto number = [](const std::wstring& name) { return name.substr(0, name.find(L'.')); };
  EXPECT_NE(number(*made.begin()), number(*made.rbegin())) << "both lists numbered their copy alike";

  // Closed, the dialog leaves its copy to the pane, which still shows it.
  PressButton(dialog, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); })) << "the dialog did not close";
  EXPECT_NE(WaitForViewer(pane, showsNotes), nullptr) << "the pane lost the text found";
  for (const std::wstring& name : made)
    EXPECT_NE(::GetFileAttributesW((TempFolder() + name).c_str()), INVALID_FILE_ATTRIBUTES) << name << " went early";
  EXPECT_TRUE(Screenshot(frame_, L"preview-road-find-copy-after-close"));

  ExitProgram();
  for (const std::wstring& name : made)
    EXPECT_EQ(::GetFileAttributesW((TempFolder() + name).c_str()), INVALID_FILE_ATTRIBUTES) << name << " is left";
}

// Every extension the preview routes, two valid files of each in a row, in the
// folder "kinds" of P: (written by write_every_kind.py): one scan, then one click
// a file. No valid file may be called corrupted, the second file of a kind shows
// the view the first showed, and a kind whose control this machine lacks says so.
class EveryKindPreview : public PreviewRoad {
 protected:
  // The viewer on top in the pane: the no-preview view over a viewer that failed.
  static HWND TopViewer(HWND pane) { return programtest::TopViewerOf(pane); }

  // What the user sees of a viewer: its window text (the no-preview view's title
  // and reason) and the kinds of its visible child windows.
  static std::wstring ViewSignature(HWND viewer) {
    std::wstring signature = ClassOf(viewer) + L" [" + WindowText(viewer) + L"]";
    for (HWND child : Descendants(viewer))
      if (::IsWindowVisible(child))
        signature += L" " + ClassOf(child) + L"#" + std::to_wstring(::GetDlgCtrlID(child));
    return signature;
  }


  // A real click on the row's name. Successive clicks alternate between two points
  // of the name far enough apart that a row scrolled to where the last one was is
  // not double-clicked.
  static std::wstring ClickRowName(HWND list, int row, bool nearStart) {
    return ClickRow(list, row, nearStart ? 8 : 30);
  }
};

TEST_F(EveryKindPreview, EveryRoutedExtensionShowsItsViewAndNoValidFileIsCorrupted) {
  HWND list = nullptr, tree = nullptr, pane = nullptr;
  ASSERT_EQ(ScanToResults(list, tree, pane), "");

  // Into the folder, as the user opens it in the result tree.
  ASSERT_EQ(OpenRootFolder(tree, list, L"kinds", L"second.xml"), "");

  // Two files of every routed extension; the large-file kind by size.
  std::vector<std::wstring> names;
  for (std::u16string_view extension : preview::PreviewableExtensions()) {
    const std::wstring dotted(extension.begin(), extension.end());
    const std::wstring suffix = dotted == L".largefile" ? L"-large.txt" : dotted;
    for (const wchar_t* stem : {L"first", L"second"}) {
      names.push_back(stem + suffix);
      EXPECT_GE(RowOf(list, names.back()), 0) << Narrow(names.back()) << " is not in the folder";
    }
  }

  HWND previous = TopViewer(pane);
  bool nearStart = false;
  std::wstring firstSignature;
  std::vector<std::wstring> firstMessages;
  for (const std::wstring& name : names) {
    SCOPED_TRACE(Narrow(name));
    const int row = RowOf(list, name);
    if (row < 0) continue;
    ::SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    nearStart = !nearStart;
    ASSERT_EQ(ClickRowName(list, row, nearStart), L"");
    // The pane decides what to show on the click's own message, and a viewer may
    // first say why it cannot open the file in a message box, which is answered.
    // The preview is settled once the viewer changed, no message is open and the
    // program answers again.
    std::vector<std::wstring> messages;
    HWND viewer = nullptr;
    WaitUntil(
        [&] {
          if (HWND box = FindTopLevel(Id(), nullptr, L"#32770")) {
            HWND label = ::GetDlgItem(box, 0xFFFF);
            messages.push_back(label != nullptr ? WindowText(label) : WindowText(box));
            PressButton(box, IDOK);
            WaitUntil([&] { return !::IsWindow(box); }, 5000);
            return false;
          }
          HWND top = TopViewer(pane);
          if (top == previous || top == nullptr) return false;
          // Its text is read without asking its thread: once the thread has made the
          // viewer, and again once it has done what followed the end of the loading.
          DWORD_PTR answer = 0;
          if (::SendMessageTimeoutW(pane, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &answer) == 0) return false;
          // A viewer that reads its file on a worker says so until it is shown.
          if (WindowText(top).rfind(L"Loading", 0) == 0) return false;
          if (::SendMessageTimeoutW(pane, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &answer) == 0) return false;
          if (FindTopLevel(Id(), nullptr, L"#32770") != nullptr) return false;
          viewer = TopViewer(pane);
          // A picture is settled once its decoder has answered.
          if (viewer != nullptr && WindowText(viewer) == L"Loading the picture...") viewer = nullptr;
          return viewer != nullptr;
        },
        20000);
    if (viewer == nullptr) {
      Screenshot(frame_, L"every-kind-failed");
      const int selected = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
      FAIL() << "the preview did not change; top viewer " << TopViewer(pane) << " was " << previous
             << ", selected row " << selected << " " << Narrow(ListItemText(list, Id(), selected, 0)) << ", wanted row "
             << row;
    }
    previous = viewer;
    const std::wstring text = WindowText(viewer);
    const std::wstring signature = ViewSignature(viewer);
    std::wstring said;
    for (const std::wstring& message : messages) said += L" {" + message + L"}";
    std::printf("%-20ls %ls%ls\n", name.c_str(), signature.c_str(), said.c_str());
    EXPECT_NE(text.rfind(L"File Corrupted", 0), 0u) << "a valid file is called corrupted: " << Narrow(text);
    EXPECT_NE(text.rfind(L"Preview Files", 0), 0u) << "the pane fell back to its empty view";
    // Every picture format the image view takes has its decoder here.
    const std::wstring extension = name.substr(name.find(L'.'));
    const preview::PreviewGroup* group = preview::FindPreviewGroup(std::u16string(extension.begin(), extension.end()));
    if (group != nullptr && group->slot == preview::PreviewSlot::kImage)
      EXPECT_EQ(Narrow(text), "") << "a picture is not shown";
    if (name.rfind(L"first", 0) == 0) {
      firstSignature = signature;
      firstMessages = messages;
    } else {
      EXPECT_EQ(Narrow(signature), Narrow(firstSignature)) << "the second file of the kind shows another view";
      EXPECT_EQ(messages, firstMessages) << "the second file of the kind says something else";
    }
    if (name == L"second.html" || name == L"second.pnm") {
      Screenshot(pane, L"every-kind-" + name.substr(0, name.find(L'.')) + L"-" + name.substr(name.find(L'.') + 1));
    }
  }

  ExitProgram();
}

// A recovered page of 5 MB holding a table of 1000 x 1000 cells, in the folder "big"
// of P:. Parsing and laying it out run on the window's thread: while it loads the
// main window must keep answering, and the pane then shows the page's first part.
class HugePagePreview : public EveryKindPreview {
 protected:
  // The HTML viewer's status bar and canvas, once the viewer is there.
  static HWND ViewerPart(HWND pane, const wchar_t* className) {
    HWND viewer = TopViewer(pane);
    return viewer != nullptr ? FindDescendantByClass(viewer, className) : nullptr;
  }
};

TEST_F(HugePagePreview, TheWindowAnswersWhileAHugePageLoadsAndThePaneShowsItsFirstPart) {
  HWND list = nullptr, tree = nullptr, pane = nullptr;
  ASSERT_EQ(ScanToResults(list, tree, pane), "");
  ASSERT_EQ(OpenRootFolder(tree, list, L"big", L"table.html"), "");

  PROCESS_MEMORY_COUNTERS before{};
  ::K32GetProcessMemoryInfo(program_->Handle(), &before, sizeof(before));
  const ULONGLONG clicked = ::GetTickCount64();
  ASSERT_EQ(L"", ClickRow(list, RowOf(list, L"table.html")));
  // Every question to the main window is answered within its bounded wait, from the
  // click until the page says it is ready.
  int asked = 0, unanswered = 0;
  std::wstring status;
  WaitUntil(
      [&] {
        DWORD_PTR answer = 0;
        ++asked;
        if (::SendMessageTimeoutW(frame_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer) == 0) ++unanswered;
        HWND viewer = TopViewer(pane);
        status = viewer != nullptr ? StatusText(viewer) : L"";
        return status.rfind(L"Ready, items:", 0) == 0;
      },
      60000);
  PROCESS_MEMORY_COUNTERS after{};
  ::K32GetProcessMemoryInfo(program_->Handle(), &after, sizeof(after));
  std::printf("the page was ready %llu ms after the click; %d of %d questions unanswered; peak working set %llu MB "
              "before the click, %llu MB after\n",
              static_cast<unsigned long long>(::GetTickCount64() - clicked), unanswered, asked,
              static_cast<unsigned long long>(before.PeakWorkingSetSize >> 20),
              static_cast<unsigned long long>(after.PeakWorkingSetSize >> 20));
  EXPECT_EQ(unanswered, 0) << "the main window did not answer " << unanswered << " of " << asked << " times";
  if (status.rfind(L"Ready, items:", 0) != 0) {
    Screenshot(frame_, L"huge-page-failed");
    for (HWND child : Descendants(pane))
      std::printf("%ls id %d visible %d text %ls\n", ClassOf(child).c_str(), ::GetDlgCtrlID(child),
                  ::IsWindowVisible(child), WindowText(child).c_str());
  }
  ASSERT_EQ(status.rfind(L"Ready, items:", 0), 0u) << "the page did not load: " << Narrow(status);
  EXPECT_EQ(WindowText(TopViewer(pane)), L"Huge table");
  const int items = _wtoi(status.c_str() + wcslen(L"Ready, items:"));
  EXPECT_GT(items, 10000) << Narrow(status);
  EXPECT_LE(items, 50010) << Narrow(status);

  // The first rows of cells are drawn: the digits' dark pixels in the canvas's
  // top-left corner.
  HWND canvas = ViewerPart(pane, L"#32770");
  ASSERT_NE(canvas, nullptr);
  bool text = false;
  WaitUntil(
      [&] {
        RECT area{};
        ::GetClientRect(canvas, &area);
        for (int y = 2; y < std::min<LONG>(area.bottom, 120) && !text; y += 2)
          for (int x = 2; x < std::min<LONG>(area.right, 200) && !text; x += 1) text = Near(ScreenPixel(canvas, x, y), 0, 0, 0);
        return text;
      },
      5000);
  EXPECT_TRUE(text) << "no cell text drawn";
  EXPECT_TRUE(Screenshot(pane, L"huge-page-preview"));

  ExitProgram();
}

// Large texts: a file of the preview's size limit, 5,242,880 bytes, of ordinary
// lines, one of a single line of 1 MiB and one of 32,768 lines, nearly all empty.
// The program answers while the preview loads them, and they are shown whole, or
// as far as the preview's budget holds them, as the notice under them says.
class LargeTextPreview : public PreviewRoad {
 protected:
  // The results page of the Quick Scan of P:, reached once for the suite.
  static HWND Results() {
    if (results_ == nullptr) results_ = QuickScanOfDriveP();
    return results_;
  }

  // The program answers a message within the bound.
  static bool Answers(DWORD milliseconds) {
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(frame_, WM_NULL, 0, 0, SMTO_BLOCK, milliseconds, &answer) != 0;
  }

  // A message to a window of the program, answered within 10 s; one that is not
  // is noted in unanswered_ (a window gone meanwhile is no window that does not answer).
  static LRESULT AskWithin10s(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_BLOCK, 10000, &result) == 0 && ::IsWindow(window))
      unanswered_ = true;
    return static_cast<LRESULT>(result);
  }

  // Characters [from, to) of the rich edit, read in the program's own memory.
  static std::wstring RichRange(HWND edit, LONG from, LONG to) {
    const size_t chars = static_cast<size_t>(to - from) + 1;
    RemoteMemory memory(Id(), sizeof(TEXTRANGEW) + chars * sizeof(wchar_t));
    TEXTRANGEW range{};
    range.chrg = {from, to};
    range.lpstrText = reinterpret_cast<LPWSTR>(memory.Address() + sizeof(TEXTRANGEW));
    memory.Write(&range, sizeof(range));
    AskWithin10s(edit, EM_GETTEXTRANGE, 0, memory.Address());
    std::vector<wchar_t> text(chars, L'\0');
    memory.Read(sizeof(TEXTRANGEW), text.data(), chars * sizeof(wchar_t));
    return text.data();
  }

  // The text of a line of the rich edit, without its break.
  static std::wstring Line(HWND edit, int line) {
    const LONG start = static_cast<LONG>(::SendMessageW(edit, EM_LINEINDEX, line, 0));
    const LONG length = static_cast<LONG>(::SendMessageW(edit, EM_LINELENGTH, start, 0));
    return start < 0 ? std::wstring() : RichRange(edit, start, start + length);
  }

  // Where the character is drawn, in the rich edit's client area.
  static POINTL CharPosition(HWND edit, LONG index) {
    RemoteMemory memory(Id(), sizeof(POINTL));
    ::SendMessageW(edit, EM_POSFROMCHAR, memory.Address(), index);
    POINTL at{};
    memory.Read(&at, sizeof(at));
    return at;
  }

  // The top of the caret the rich edit shows, or -1 when it shows none.
  static LONG CaretTop(HWND edit) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(edit, nullptr), &info) || info.hwndCaret != edit) return -1;
    return info.rcCaret.top;
  }

  // Whether the line lies within the rich edit's client area.
  static bool LineShown(HWND edit, int line) {
    const LONG start = static_cast<LONG>(::SendMessageW(edit, EM_LINEINDEX, line, 0));
    if (start < 0) return false;
    const POINTL at = CharPosition(edit, start);
    RECT client{};
    ::GetClientRect(edit, &client);
    return at.y >= 0 && at.y + 8 <= client.bottom;
  }

  // The number of characters in the rich edit, a paragraph's end counted as one.
  static LONG TextLength(HWND edit) {
    RemoteMemory memory(Id(), sizeof(GETTEXTLENGTHEX));
    const GETTEXTLENGTHEX how{GTL_NUMCHARS, 1200};
    memory.Write(&how, sizeof(how));
    return static_cast<LONG>(AskWithin10s(edit, EM_GETTEXTLENGTHEX, memory.Address(), 0));
  }

  static std::wstring WithoutLineBreaks(std::wstring text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
               text.end());
    return text;
  }

  static bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }

  // The lines the text view's notice counts as shown when the rest of the text is
  // left out; 0 while it says nothing of the kind.
  static unsigned long LinesShownByNotice(HWND edit) {
    HWND notice = FindDescendantById(::GetParent(edit), kLeftOutNoticeId);
    unsigned long shown = 0, total = 0;
    if (notice == nullptr || !::IsWindowVisible(notice) ||
        std::swscanf(WindowText(notice).c_str(), L" Lines 1 to %lu of %lu are shown: the rest of the text is left out",
                     &shown, &total) != 2)
      return 0;
    return shown;
  }

  // The paragraph breaks the rich edit holds: what its length counts more when each is counted as CR LF.
  static LONG ParagraphBreaks(HWND edit) {
    RemoteMemory memory(Id(), sizeof(GETTEXTLENGTHEX));
    const auto length = [&](DWORD flags) {
      const GETTEXTLENGTHEX how{flags, 1200};
      memory.Write(&how, sizeof(how));
      return static_cast<LONG>(AskWithin10s(edit, EM_GETTEXTLENGTHEX, memory.Address(), 0));
    };
    return length(GTL_USECRLF | GTL_NUMCHARS) - length(GTL_NUMCHARS);
  }

  // The last line of the text: the row before the empty one that follows a text's last break.
  static std::wstring LastLine(HWND edit) {
    const int count = static_cast<int>(::SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    const std::wstring last = Line(edit, count - 1);
    return last.empty() && count > 1 ? Line(edit, count - 2) : last;
  }

  // The file's first `count` lines (all of them when 0), without their breaks.
  static std::wstring FirstLines(const std::wstring& file, unsigned long count) {
    size_t end = file.size();
    if (count > 0) {
      end = 0;
      for (unsigned long line = 0; line < count && end != std::wstring::npos; ++line) {
        end = file.find(L'\n', end);
        if (end != std::wstring::npos) ++end;
      }
      if (end == std::wstring::npos) end = file.size();
    }
    return WithoutLineBreaks(file.substr(0, end));
  }

  // A file of drive P:, from the folder its image was made of.
  static std::wstring DriveFileText(const char* name) {
    std::ifstream in(std::string("Z:" PREVIEW_DRIVE_UNIX_DIR "/files/") + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::wstring(bytes.begin(), bytes.end());
  }

  // Clicks the row of the text file `name` and asks the program again and again,
  // each time with a bounded wait, while the text arrives, until it begins with
  // `first` and ends with `last` (line breaks aside). The rich edit; null, with
  // failure_ saying why, when the program did not answer or the text did not come.
  static HWND ShowWhileAnswering(const wchar_t* name, const std::wstring& first, const std::wstring& last) {
    HWND results = Results();
    if (results == nullptr) {
      failure_ = "the Quick Scan of P: did not reach the results page: " + Narrow(failedStep_);
      return nullptr;
    }
    HWND list = FindDescendantById(results, kResultListId);
    HWND pane = FindDescendantById(results, kPreviewPaneId);
    if (!WaitUntil([&] { return RowOf(list, name) >= 0; })) {
      failure_ = Narrow(name) + " is not listed";
      return nullptr;
    }
    if (const std::wstring clicked = ClickRow(list, RowOf(list, name)); !clicked.empty()) {
      failure_ = Narrow(clicked);
      return nullptr;
    }
    // From the click on, every question waits a bounded time: the text may be
    // held up before its first lines show as well as after.
    HWND edit = nullptr;
    // Whole, or, past the budget, with every line the notice counts as shown.
    const auto whole = [&] {
      const unsigned long shown = LinesShownByNotice(edit);
      if (shown > 0) return ParagraphBreaks(edit) >= static_cast<LONG>(shown);
      const LONG length = TextLength(edit);
      return EndsWith(WithoutLineBreaks(RichRange(edit, std::max<LONG>(0, length - 200), length)), last);
    };
    bool answered = true;
    unanswered_ = false;
    WaitUntil(
        [&] {
          if (!Answers(10000) || unanswered_) {
            answered = false;
            return true;
          }
          if (edit == nullptr) {
            // Not the viewer of the file before, which goes as this one comes.
            HWND viewer = FindDescendantById(pane, kViewerId);
            if (viewer == viewerBeforeClick_) return false;
            HWND shown = viewer != nullptr ? FindDescendantById(viewer, kRichEditId) : nullptr;
            if (shown == nullptr || RichRange(shown, 0, static_cast<LONG>(first.size())) != first) return false;
            edit = shown;
          }
          return whole();
        },
        120000);
    if (!answered) failure_ = "the program did not answer within 10 s while " + Narrow(name) + " loaded";
    else if (edit == nullptr) failure_ = Narrow(name) + " was not shown";
    else if (!whole()) failure_ = Narrow(name) + " did not arrive whole";
    else return edit;
    Screenshot(frame_, L"preview-large-text-failed");
    return nullptr;
  }

  // Ctrl+End in the text, as the user presses it, until the line is in view.
  static bool PressCtrlEndUntilLineShown(HWND edit, int line) {
    RECT client{};
    ::GetClientRect(edit, &client);
    const std::wstring clicked = ClickWhenReady(edit, {client.right / 2, client.bottom / 2});
    // The click gives the text the keyboard focus the keys need.
    const std::wstring pressed = clicked.empty() ? PressKeysWhenReady(edit, {VK_CONTROL, VK_END}) : clicked;
    if (!pressed.empty()) {
      ADD_FAILURE() << Narrow(pressed);
      return false;
    }
    return WaitUntil([&] { return Answers(10000) && LineShown(edit, line); }, 20000);
  }

  static HWND results_;
  static std::string failure_;
  static bool unanswered_;
};
HWND LargeTextPreview::results_ = nullptr;
std::string LargeTextPreview::failure_;
bool LargeTextPreview::unanswered_ = false;

// Beside a busy loop on the program's processor, as on a machine shared with other
// work: the window's steps take twice as long by the wall clock, yet none is long in
// the processor time of the window's thread, and the text shown is what a quiet
// machine shows, bounded by the memory the preview may take, not by the wall-clock
// time its pieces took.
TEST_F(LargeTextPreview, TheProgramAnswersWhileItLoadsAndShowsTheFirstAndLastLines) {
  HWND results = Results();
  ASSERT_NE(results, nullptr) << "the Quick Scan of P: did not reach the results page: "
                              << std::string(failedStep_.begin(), failedStep_.end());
  HWND list = FindDescendantById(results, kResultListId);
  HWND pane = FindDescendantById(results, kPreviewPaneId);
  ASSERT_TRUE(WaitUntil([&] { return RowOf(list, L"big.txt") >= 0; })) << "the large text is not listed";
  BusyLoopBeside busy(program_->Handle());
  ASSERT_TRUE(busy.Sharing()) << "the program and the busy loop could not be held to one processor";
  AnswerProbe probe(frame_);
  ASSERT_EQ(L"", ClickRow(list, RowOf(list, L"big.txt")));

  // The file's lines; past the preview's budget the text holds its first ones, as
  // many as the notice under it counts.
  const std::wstring file = DriveFileText("big.txt");
  ASSERT_EQ(file.size(), 5242880u) << "the large text's file is not beside the drive's image";
  std::vector<std::wstring> fileLines;
  for (size_t at = 0; at <= file.size();) {
    const size_t end = std::min(file.find(L"\r\n", at), file.size());
    fileLines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  HWND edit = nullptr;
  const auto lastShown = [&] {
    const unsigned long shown = LinesShownByNotice(edit);
    return shown > 0 && shown <= fileLines.size() ? fileLines[shown - 1] : fileLines.back();
  };
  // The first lines come at once, and the rest takes seconds under Wine.
  const auto whole = [&] { return LastLine(edit) == lastShown(); };
  ASSERT_TRUE(WaitUntil(
      [&] {
        HWND viewer = FindDescendantById(pane, kViewerId);
        edit = viewer != nullptr && viewer != viewerBeforeClick_ ? FindDescendantById(viewer, kRichEditId) : nullptr;
        return edit != nullptr && ::SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0) > 0;
      },
      60000))
      << "the text was not shown";
  ASSERT_FALSE(whole()) << "the text arrived whole before a click could be tried while it arrives";

  // The reader presses the button in the third line while the text arrives: the
  // press is answered (the caret goes there) while the rest is still to come, since
  // input goes before the adding of pieces, and nothing is added while the button
  // is held (the reader may be selecting). A press held until the whole text was in
  // would find it whole.
  const LONG thirdLine = static_cast<LONG>(::SendMessageW(edit, EM_LINEINDEX, 2, 0));
  const POINTL at = CharPosition(edit, thirdLine + 5);
  ASSERT_EQ(PressMouseWhenReady(edit, {at.x + 2, at.y + 6}), L"");
  LONG clicked = -1;
  bool wholeWhenPressed = true;
  const bool pressAnswered = WaitUntil(
      [&] {
        const LRESULT selection = ::SendMessageW(edit, EM_GETSEL, 0, 0);
        if (LOWORD(selection) <= thirdLine) return false;
        clicked = LOWORD(selection);
        wholeWhenPressed = whole();
        return true;
      },
      60000);
  const LONG lengthWhilePressed = TextLength(edit);
  ASSERT_TRUE(WaitForAnswer(frame_));
  const LONG lengthStillPressed = TextLength(edit);
  ReleaseMouse();
  ASSERT_TRUE(pressAnswered) << "the press into the text was never answered";
  EXPECT_FALSE(wholeWhenPressed) << "the press was held until the whole text was in";
  EXPECT_EQ(lengthStillPressed, lengthWhilePressed) << "text was added while the button was held in it";
  EXPECT_TRUE(Screenshot(frame_, L"preview-large-text-arriving"));

  // Asked again and again while the file arrives, the program answers each time
  // within the bound (a rich edit given the whole text at once took minutes);
  // the first line is in view from the start and stays there.
  bool answered = true, firstLineKept = true;
  WaitUntil(
      [&] {
        if (!Answers(10000)) {
          answered = false;
          return true;
        }
        firstLineKept = firstLineKept && ::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0) == 0;
        return whole();
      },
      120000);
  ASSERT_TRUE(answered) << "the program did not answer within 10 s while the text loaded";
  probe.Stop();
  EXPECT_LE(probe.longestStepProcessorSeconds, kLongestStepSeconds)
      << "a step of the window's thread took " << probe.longestStepProcessorSeconds
      << " s of processor time while the text loaded; " << probe.unanswered
      << " questions were not answered within a second";
  // The caret stayed where the click put it while the rest came.
  EXPECT_EQ(::SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(clicked, clicked));
  EXPECT_EQ(CaretTop(edit), CharPosition(edit, clicked).y) << "the caret left the clicked line";
  const int lines = static_cast<int>(::SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
  ASSERT_EQ(LastLine(edit), lastShown()) << "the text did not arrive whole";
  // Five megabytes of lines are more than the rich edit may hold: the first of them
  // are shown, exactly as the file has them.
  const unsigned long shown = LinesShownByNotice(edit);
  const std::wstring shownText = WithoutLineBreaks(RichRange(edit, 0, TextLength(edit)));
  std::printf("%lu of %zu lines shown, %zu characters; longest answer %.2f s, longest step %.2f s of processor "
              "time\n",
              shown, fileLines.size(), shownText.size(), probe.longestAnswerSeconds,
              probe.longestStepProcessorSeconds);
  EXPECT_GT(shown, 10000u) << "the notice does not count the lines shown";
  EXPECT_LT(shown, fileLines.size());
  EXPECT_GE(shownText.size(), 1500000u) << "a busy machine shows less of the text than the preview can hold";
  EXPECT_EQ(ParagraphBreaks(edit), static_cast<LONG>(shown));
  EXPECT_TRUE(shownText == FirstLines(file, shown)) << "the text shown is not the file's first lines";
  EXPECT_EQ(Line(edit, 0), L"First line of the large text");
  EXPECT_TRUE(firstLineKept) << "the text scrolled away from its first line while it arrived";
  EXPECT_EQ(::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_TRUE(LineShown(edit, 0));
  EXPECT_TRUE(Screenshot(frame_, L"preview-large-text-start"));

  // Ctrl+End in the text, as the user presses it, brings the last line into view.
  EXPECT_TRUE(PressCtrlEndUntilLineShown(edit, lines - 1)) << "the last line did not come into view";
  EXPECT_EQ(LastLine(edit), lastShown());
  EXPECT_TRUE(Answers(10000));
  EXPECT_TRUE(Screenshot(frame_, L"preview-large-text-end"));
}

// One line of 1 MiB with no space in it, as a minified XML file holding an
// embedded picture has: a rich edit given such a line lays it out whole again at
// every piece added, and answered nothing for half a minute at a time. The program
// answers throughout, and shows every character in order (only broken into
// display lines) as far as the budget holds them, the first at the top and the
// last after Ctrl+End.
TEST_F(LargeTextPreview, ALineOfAMebibyteIsShownInOrderWhileTheProgramAnswers) {
  const std::wstring file = DriveFileText("longline.xml");
  ASSERT_EQ(file.size(), 1048576u) << "the long line's file is not beside the drive's image";
  HWND edit = ShowWhileAnswering(L"longline.xml", L"<data from=", L"<end at=\"the last character of the file\"/></data>");
  ASSERT_NE(edit, nullptr) << failure_;

  // Every character of the file, in order: the text shown, less its display lines'
  // breaks; past the budget, the file's beginning, up to the display lines the
  // notice counts.
  const std::wstring shown = WithoutLineBreaks(RichRange(edit, 0, TextLength(edit)));
  const bool cut = LinesShownByNotice(edit) > 0;
  EXPECT_TRUE(cut ? shown.size() > file.size() / 4 && file.compare(0, shown.size(), shown) == 0 : shown == file)
      << "the text shown differs from the file's: " << shown.size() << " characters of "
                             << file.size() << ", the first difference at "
                             << (std::mismatch(shown.begin(), shown.end(), file.begin(), file.end()).first -
                                 shown.begin());
  EXPECT_EQ(::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_TRUE(LineShown(edit, 0));
  const std::wstring first = Line(edit, 0);
  EXPECT_TRUE(!first.empty() && file.rfind(first, 0) == 0)
      << "the first line shown is not the file's beginning: " << Narrow(first);
  EXPECT_TRUE(Screenshot(frame_, L"preview-long-line-start"));

  // Ctrl+End in the text brings the file's last characters into view.
  const int lines = static_cast<int>(::SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
  ASSERT_TRUE(PressCtrlEndUntilLineShown(edit, lines - 1)) << "the last line did not come into view";
  const std::wstring last = LastLine(edit);
  EXPECT_TRUE(!last.empty() && EndsWith(shown, last) && (cut || EndsWith(last, L"</data>")))
      << "the last line shown is not the end of the text shown: " << Narrow(last);
  EXPECT_TRUE(Screenshot(frame_, L"preview-long-line-end"));
}

// 32,768 lines, all but the first and the last empty, in 64 KB: a rich edit
// given them in one piece answered nothing for half a minute. The program answers
// throughout and shows every line.
TEST_F(LargeTextPreview, TensOfThousandsOfEmptyLinesAreShownWhileTheProgramAnswers) {
  const std::wstring file = DriveFileText("blanklines.txt");
  ASSERT_FALSE(file.empty()) << "the empty lines' file is not beside the drive's image";
  HWND edit = ShowWhileAnswering(L"blanklines.txt", L"First", L"Last");
  ASSERT_NE(edit, nullptr) << failure_;
  EXPECT_EQ(::SendMessageW(edit, EM_GETLINECOUNT, 0, 0), std::count(file.begin(), file.end(), L'\n') + 1);
  EXPECT_EQ(WithoutLineBreaks(RichRange(edit, 0, TextLength(edit))), L"FirstLast");
}

// One paragraph of a mebibyte at the largest characters RTF is given (\fs288, 144
// points): the rich edit lays out what it is given on the window's thread, where it
// cannot be stopped, and a piece of such a paragraph held the window 2.5 s. Beside a
// busy loop on the program's processor no step of the window's thread is long while
// the document arrives, whole or as far as the preview holds it.
TEST_F(LargeTextPreview, AParagraphOfTheLargestCharactersArrivesInShortStepsOfTheWindow) {
  HWND results = Results();
  ASSERT_NE(results, nullptr) << "the Quick Scan of P: did not reach the results page: " << Narrow(failedStep_);
  HWND list = FindDescendantById(results, kResultListId);
  HWND pane = FindDescendantById(results, kPreviewPaneId);
  ASSERT_TRUE(WaitUntil([&] { return RowOf(list, L"fs288.rtf") >= 0; })) << "the document is not listed";
  BusyLoopBeside busy(program_->Handle());
  ASSERT_TRUE(busy.Sharing()) << "the program and the busy loop could not be held to one processor";
  AnswerProbe probe(frame_);
  ASSERT_EQ(L"", ClickRow(list, RowOf(list, L"fs288.rtf")));
  // The document's own characters: the paragraph between the size and the group's end.
  const std::wstring file = DriveFileText("fs288.rtf");
  const size_t size = file.find(L"\\fs288 ");
  ASSERT_NE(size, std::wstring::npos) << "the document's file is not beside the drive's image";
  const LONG characters = static_cast<LONG>(file.size() - 1 - (size + 7));
  const std::wstring first = L"First words of the paragraph", last = L"last words of the paragraph";
  // Asked by messages alone while it arrives: a read of the program's memory stops
  // the program while it lasts, which would be counted against it.
  HWND edit = nullptr;
  std::wstring notice;
  const bool arrived = WaitUntil(
      [&] {
        ::Sleep(200);
        HWND viewer = FindDescendantById(pane, kViewerId);
        if (viewer == nullptr || viewer == viewerBeforeClick_) return false;
        edit = FindDescendantById(viewer, kRichEditId);
        HWND said = FindDescendantById(viewer, kLeftOutNoticeId);
        notice = said != nullptr && ::IsWindowVisible(said) ? WindowText(said) : L"";
        DWORD_PTR length = 0;
        return edit != nullptr && (!notice.empty() || (::SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK,
                                                                              10000, &length) != 0 &&
                                                       static_cast<LONG>(length) >= characters));
      },
      120000);
  probe.Stop();
  const LONG length = edit != nullptr ? TextLength(edit) : 0;
  std::printf("%ld characters shown of %ld; longest answer %.2f s, longest step %.2f s of processor time; "
              "notice \"%ls\"\n",
              static_cast<long>(length), static_cast<long>(characters), probe.longestAnswerSeconds,
              probe.longestStepProcessorSeconds, notice.c_str());
  EXPECT_TRUE(Screenshot(frame_, L"preview-fs288"));
  ASSERT_TRUE(arrived) << "the document did not arrive";
  EXPECT_LE(probe.longestStepProcessorSeconds, kLongestStepSeconds)
      << "a step of the window's thread took " << probe.longestStepProcessorSeconds << " s of processor time; "
      << probe.unanswered << " questions were not answered within a second";
  EXPECT_EQ(RichRange(edit, 0, static_cast<LONG>(first.size())), first);
  if (notice.empty()) {
    EXPECT_TRUE(EndsWith(WithoutLineBreaks(RichRange(edit, std::max<LONG>(0, length - 200), length)), last))
        << "the document's end is not shown, and no notice says it is left out";
  } else {
    EXPECT_EQ(notice, L" The rest of the document is left out: it is more than the preview can hold.");
  }
  EXPECT_GT(length, 100000) << "the document's first pieces alone were shown";
}

// A screen reader reads the text from its own process (WM_GETTEXTLENGTH, then
// WM_GETTEXT of that length, and EM_GETLINE of its lines) while a tool reads and
// writes the program's memory, as accessibility tools and this test do. Wine hands
// each answer through its server's pipe; an answer larger than the pipe that such a
// memory access interrupts ended the program ("wine client error: partial write").
// The program lives, answers each time, gives the text's beginning and each line
// asked for, and no line's answer carries more than the line.
TEST_F(LargeTextPreview, AScreenReaderReadingTheTextFromOutsideLeavesTheProgramRunning) {
  HWND edit = ShowWhileAnswering(L"big.txt", L"First line of the large text", L"");
  ASSERT_NE(edit, nullptr) << failure_;
  const std::wstring lines[] = {Line(edit, 0), Line(edit, 1), Line(edit, 2)};
  ASSERT_EQ(lines[0], L"First line of the large text");
  std::atomic<bool> stop{false};
  std::atomic<int> accesses{0};
  std::thread memoryTool([&] {
    while (!stop) {
      RemoteMemory memory(Id(), 4096);
      char bytes[64] = {};
      memory.Write(bytes, sizeof(bytes));
      memory.Read(bytes, sizeof(bytes));
      ++accesses;
    }
  });
  int rounds = 0, answered = 0, writtenPastTheLine = 0, otherLines = 0;
  std::wstring text;
  for (; rounds < 60 && program_->Running(); ++rounds) {
    DWORD_PTR length = 0, copied = 0, line = 0;
    if (::SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 10000, &length) == 0) break;
    std::vector<wchar_t> buffer(length + 1, L'\0');
    if (::SendMessageTimeoutW(edit, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_BLOCK,
                              10000, &copied) == 0)
      break;
    std::vector<wchar_t> lineBuffer(65536, L'\0');
    lineBuffer[0] = 65535;
    if (::SendMessageTimeoutW(edit, EM_GETLINE, rounds % 3, reinterpret_cast<LPARAM>(lineBuffer.data()), SMTO_BLOCK,
                              10000, &line) == 0)
      break;
    // Nothing comes back past the line answered and its terminator.
    writtenPastTheLine += static_cast<int>(
        std::count_if(lineBuffer.begin() + std::min<size_t>(line + 1, lineBuffer.size()), lineBuffer.end(),
                      [](wchar_t c) { return c != L'\0'; }));
    // The line as the text view holds it (a rich edit may give a line with its break).
    if (WithoutLineBreaks(std::wstring(lineBuffer.data(), std::min<size_t>(line, lineBuffer.size()))) !=
        lines[rounds % 3])
      ++otherLines;
    text.assign(buffer.data(), copied);
    ++answered;
  }
  stop = true;
  memoryTool.join();
  EXPECT_GT(accesses.load(), rounds) << "the program's memory was not read while the text was";
  ASSERT_TRUE(program_->Running()) << "the program ended while its text was read from outside, after " << rounds
                                   << " rounds";
  EXPECT_EQ(answered, 60) << "the program did not answer every reading";
  EXPECT_EQ(writtenPastTheLine, 0) << "an answer for a line carried more than the line";
  EXPECT_EQ(otherLines, 0) << "a line asked for was not answered with the line";
  EXPECT_EQ(text.rfind(L"First line of the large text", 0), 0u);
  EXPECT_TRUE(Answers(10000));
}

// Access databases through the DAO engine's automation names, served by the
// stand-in engine of the tests registered in the prefix under each name in turn.
class AccessPreview : public PreviewRoad {
 protected:
  static constexpr wchar_t kStandInClsid[] = L"{6A1E4C52-8D3B-4F0E-9C27-5B1D2E7A4F10}";
  static constexpr int kAccessTreeId = 189;
  static constexpr int kRecordListId = 186;

  static std::wstring ClassesKey(const std::wstring& name) { return L"Software\\Classes\\" + name; }

  static bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY opened = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
      return false;
    const LONG set = ::RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(opened);
    return set == ERROR_SUCCESS;
  }

  // The stand-in as the engine of the automation name, as an installer registers DAO.
  static bool Register(const wchar_t* progId) {
    std::wstring library = DAO_STANDIN_DLL;
    std::replace(library.begin(), library.end(), L'/', L'\\');
    const std::wstring server = ClassesKey(std::wstring(L"CLSID\\") + kStandInClsid) + L"\\InprocServer32";
    return SetValue(ClassesKey(progId) + L"\\CLSID", nullptr, kStandInClsid) && SetValue(server, nullptr, library) &&
           SetValue(server, L"ThreadingModel", L"Apartment");
  }

  // Only what Register made: no engine of the machine's is touched.
  static void Unregister() {
    for (const wchar_t* progId : {L"DAO.DBEngine.120", L"DAO.DBEngine.36"}) {
      wchar_t clsid[64] = {};
      DWORD bytes = sizeof(clsid);
      if (::RegGetValueW(HKEY_LOCAL_MACHINE, (ClassesKey(progId) + L"\\CLSID").c_str(), nullptr, RRF_RT_REG_SZ,
                         nullptr, clsid, &bytes) == ERROR_SUCCESS &&
          _wcsicmp(clsid, kStandInClsid) == 0)
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, ClassesKey(progId).c_str());
    }
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, ClassesKey(std::wstring(L"CLSID\\") + kStandInClsid).c_str());
  }

  static void SetUpTestSuite() {
    Unregister();
    PreviewRoad::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    PreviewRoad::TearDownTestSuite();
    Unregister();
  }

  // The viewer on top in the pane once the click on the row was carried out.
  static HWND PreviewOf(HWND list, HWND pane, const wchar_t* name, const std::function<bool(HWND)>& ready) {
    if (const std::wstring clicked = ClickRow(list, RowOf(list, name)); !clicked.empty()) {
      ADD_FAILURE() << Narrow(clicked);
      return nullptr;
    }
    return WaitForWindow(
        [&]() -> HWND {
          for (HWND child = ::GetWindow(pane, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetDlgCtrlID(child) == kViewerId && ::IsWindowVisible(child))
              return child != viewerBeforeClick_ && ready(child) ? child : nullptr;
          return nullptr;
        },
        15000);
  }

  static bool IsNoPreview(HWND viewer, const wchar_t* title, const wchar_t* reason) {
    const std::wstring text = WindowText(viewer);
    return text.rfind(title, 0) == 0 && text.find(reason) != std::wstring::npos;
  }

  // The database's tables as the Access view's tree lists them, once it has them.
  static std::vector<std::wstring> TablesOf(HWND viewer) {
    HWND tree = FindDescendantById(viewer, kAccessTreeId);
    std::vector<std::wstring> tables;
    if (tree == nullptr) return tables;
    HTREEITEM tablesItem = nullptr;
    for (const RemoteTreeItem& item : TreeItems(tree, Id())) {
      if (item.text == L"Tables")
        tablesItem = item.item;
      else if (tablesItem != nullptr && item.text != L"Relations" && item.text != L"QueryDefs")
        tables.push_back(item.text);
      if (item.text == L"Relations") break;
    }
    return tables;
  }
};

TEST_F(AccessPreview, TheEngineIsCreatedByItsNameAndNotInstalledIsSaidOnlyWithoutIt) {
  HWND results = QuickScanOfDriveP();
  ASSERT_NE(results, nullptr) << "the Quick Scan of P: did not reach the results page: "
                              << std::string(failedStep_.begin(), failedStep_.end());
  HWND list = FindDescendantById(results, kResultListId);
  HWND pane = FindDescendantById(results, kPreviewPaneId);
  ASSERT_TRUE(WaitUntil([&] { return RowOf(list, L"orders.mdb") >= 0; })) << "the database is not listed";
  auto isText = [](HWND v) { return FindDescendantById(v, kRichEditId) != nullptr; };

  // No engine registered: the view says so.
  HWND viewer = PreviewOf(list, pane, L"orders.mdb", [](HWND v) {
    return IsNoPreview(v, L"Preview Not Supported", L"DAO database engine, which is not installed");
  });
  EXPECT_NE(viewer, nullptr) << "no \"not installed\" view without an engine";
  // The reason is seen in the short pane, not drawn below its bottom: its grey
  // (64, 64, 64), which the placeholder picture does not hold, is on the screen.
  int reasonInk = 0;
  EXPECT_TRUE(viewer != nullptr && WaitUntil([&] {
    RECT area{};
    ::GetClientRect(viewer, &area);
    reasonInk = 0;
    for (int y = 0; y < area.bottom; y += 1)
      for (int x = 0; x < area.right; x += 2) reasonInk += ScreenPixel(viewer, x, y) == RGB(64, 64, 64) ? 1 : 0;
    return reasonInk > 100;
  }, 5000)) << "the reason is not seen in the pane (" << reasonInk << " pixels of its grey)";
  Screenshot(pane, L"preview-access-no-engine");

  // Each automation name in turn: the database's tables, system tables left out.
  for (const wchar_t* progId : {L"DAO.DBEngine.36", L"DAO.DBEngine.120"}) {
    SCOPED_TRACE(testing::Message() << std::string(progId, progId + wcslen(progId)));
    Unregister();
    ASSERT_TRUE(Register(progId));
    ASSERT_NE(PreviewOf(list, pane, L"notes.txt", isText), nullptr);
    viewer = PreviewOf(list, pane, L"orders.mdb", [](HWND v) { return !TablesOf(v).empty(); });
    ASSERT_NE(viewer, nullptr) << "the database was not shown through the engine";
    EXPECT_EQ(TablesOf(viewer), (std::vector<std::wstring>{L"Customers", L"Orders"}));
  }

  // "Tables" opened by the keyboard, then a click on a table fills the record
  // list from the engine's records.
  HWND tree = FindDescendantById(viewer, kAccessTreeId);
  // A real click on the item's label once it is listed, then the tree's choice of it awaited.
  auto clickItem = [&](const wchar_t* text) {
    HTREEITEM found = nullptr;
    for (const RemoteTreeItem& item : TreeItems(tree, Id()))
      if (item.text == text) found = item.item;
    RECT rect{};
    if (found == nullptr || !TreeItemRect(tree, Id(), found, rect)) return false;
    const std::wstring clicked = ClickWhenReady(tree, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    if (!clicked.empty()) {
      ADD_FAILURE() << Narrow(clicked);
      return false;
    }
    return WaitUntil([&] { return ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) == reinterpret_cast<LRESULT>(found); },
                     10000);
  };
  // The tree is drawn once it is filled, down to its last item, before anyone touches it.
  auto itemDrawn = [&](const wchar_t* text) {
    HTREEITEM found = nullptr;
    for (const RemoteTreeItem& item : TreeItems(tree, Id()))
      if (item.text == text) found = item.item;
    RECT rect{};
    if (found == nullptr || !TreeItemRect(tree, Id(), found, rect)) return false;
    int dark = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) {
        const COLORREF colour = ScreenPixel(tree, x, y);
        if (std::max({GetRValue(colour), GetGValue(colour), GetBValue(colour)}) < 96) ++dark;
      }
    return dark > 5;
  };
  EXPECT_TRUE(WaitUntil([&] { return itemDrawn(L"QueryDefs"); }, 5000)) << "the database's tree is not drawn";
  ASSERT_TRUE(clickItem(L"Tables"));
  ASSERT_EQ(PressKeysWhenReady(tree, {VK_RIGHT}), L"");
  ASSERT_TRUE(WaitUntil([&] { return clickItem(L"Customers"); })) << "the tables could not be opened";
  HWND records = FindDescendantById(viewer, kRecordListId);
  ASSERT_NE(records, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ::SendMessageW(records, LVM_GETITEMCOUNT, 0, 0) == 3; }))
      << "the table's records were not listed";
  EXPECT_EQ(ListItemText(records, Id(), 0, 1), L"Ada");
  EXPECT_EQ(ListItemText(records, Id(), 0, 2), L"100");
  EXPECT_EQ(ListItemText(records, Id(), 0, 3), L"TRUE");
  EXPECT_EQ(ListItemText(records, Id(), 1, 3), L"FALSE");
  EXPECT_EQ(ListItemText(records, Id(), 2, 2), L"NULL");
  EXPECT_TRUE(Screenshot(pane, L"preview-access-through-engine"));

  // With an engine, a file it cannot read is a damaged file, not a missing engine:
  // the engine's error is told first, then the pane says the file could not be opened.
  ASSERT_EQ(ClickRow(list, RowOf(list, L"damaged.mdb")), L"");
  const MessageBoxSeen error = WaitForShownMessageBox(Id(), 15000);
  ASSERT_NE(error.window, nullptr) << "the engine's error on a damaged database is not told";
  EXPECT_NE(error.text.find(L"Unrecognized database format"), std::wstring::npos) << Narrow(error.text);
  PressButton(error.window, IDOK);
  viewer = WaitForWindow(
      [&]() -> HWND {
        for (HWND child = ::GetWindow(pane, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
          if (::GetDlgCtrlID(child) == kViewerId && ::IsWindowVisible(child) &&
              IsNoPreview(child, L"File Corrupted", L"could not be opened"))
            return child;
        return nullptr;
      },
      15000);
  EXPECT_NE(viewer, nullptr) << "a database the engine cannot open is not called corrupted";
  Screenshot(pane, L"preview-access-damaged");

  ExitProgram();
}

// Delete in the Access tree, through the program's own opener and the stand-in
// engine: the table or query goes from the preview's copy of the database and
// from the tree; the drive the copy came from keeps every byte, so a new copy
// lists them again.
class AccessDelete : public AccessPreview {
 protected:
  // The whole file, whoever else has it open.
  static std::string FileBytes(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    std::vector<char> buffer(1 << 20);
    DWORD read = 0;
    while (::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0)
      bytes.append(buffer.data(), read);
    ::CloseHandle(file);
    return bytes;
  }

  static HTREEITEM ItemOf(HWND tree, const wchar_t* text) {
    for (const RemoteTreeItem& item : TreeItems(tree, Id()))
      if (item.text == text) return item.item;
    return nullptr;
  }

  // The item chosen with a real click on its label, then Delete pressed and the
  // question answered Yes. The texts of the message boxes on the way, in order.
  static std::vector<std::wstring> DeleteItem(HWND tree, const wchar_t* text) {
    std::vector<std::wstring> asked;
    HTREEITEM item = ItemOf(tree, text);
    // Its section opened, as the user opens it first.
    if (item != nullptr) ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT rect{};
    if (item == nullptr || !TreeItemRect(tree, Id(), item, rect)) return {L"<no item " + std::wstring(text) + L">"};
    if (const std::wstring clicked = ClickWhenReady(tree, {rect.left + 8, (rect.top + rect.bottom) / 2}); !clicked.empty())
      return {L"<" + clicked + L">"};
    if (!WaitUntil([&] { return ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) == reinterpret_cast<LRESULT>(item); },
                   10000))
      return {L"<the click did not choose " + std::wstring(text) + L">"};
    if (const std::wstring pressed = PressKeysWhenReady(tree, {VK_DELETE}); !pressed.empty()) return {L"<" + pressed + L">"};
    MessageBoxSeen question = WaitForShownMessageBox(Id(), 10000);
    if (question.window == nullptr) return {L"<Delete asked nothing>"};
    asked.push_back(question.caption + L": " + question.text);
    PressButton(question.window, IDYES);
    WaitUntil([&] { return !::IsWindow(question.window); }, 5000);
    // Either the item goes, or the engine's refusal is shown (and answered).
    WaitUntil([&] {
      return ItemOf(tree, text) == nullptr ||
             FindTopLevelWhere(Id(), [](HWND w) {
               return ::IsWindowVisible(w) && ClassOf(w) == L"#32770" && ::GetDlgItem(w, 0xFFFF) != nullptr;
             }) != nullptr;
    }, 10000);
    if (ItemOf(tree, text) != nullptr) {
      MessageBoxSeen refusal = WaitForShownMessageBox(Id(), 1000);
      if (refusal.window != nullptr) {
        asked.push_back(refusal.caption + L": " + refusal.text);
        PressButton(refusal.window, IDOK);
        WaitUntil([&] { return !::IsWindow(refusal.window); }, 5000);
      }
    }
    return asked;
  }

  static std::vector<std::wstring> QueriesOf(HWND viewer) {
    HWND tree = FindDescendantById(viewer, kAccessTreeId);
    std::vector<std::wstring> queries;
    bool inQueries = false;
    for (const RemoteTreeItem& item : TreeItems(tree, Id())) {
      if (inQueries) queries.push_back(item.text);
      if (item.text == L"QueryDefs") inQueries = true;
    }
    return queries;
  }
};

TEST_F(AccessDelete, DeleteTakesATableAndAQueryFromThePreviewsCopyAndNeverFromTheDrive) {
  ASSERT_TRUE(Register(L"DAO.DBEngine.36"));
  HWND results = QuickScanOfDriveP();
  ASSERT_NE(results, nullptr) << "the Quick Scan of P: did not reach the results page: "
                              << std::string(failedStep_.begin(), failedStep_.end());
  HWND list = FindDescendantById(results, kResultListId);
  HWND pane = FindDescendantById(results, kPreviewPaneId);
  ASSERT_TRUE(WaitUntil([&] { return RowOf(list, L"orders.mdb") >= 0; })) << "the database is not listed";
  const std::wstring image = L"Z:" + Widen(PREVIEW_DRIVE_UNIX_DIR) + L"/preview-fat16.img";
  const std::string imageBefore = FileBytes(image);
  ASSERT_GT(imageBefore.size(), 1000000u) << "the drive's image was not read";

  const std::set<std::wstring> copiesBefore = TempCopies();
  HWND viewer = PreviewOf(list, pane, L"orders.mdb", [](HWND v) { return !TablesOf(v).empty(); });
  ASSERT_NE(viewer, nullptr) << "the database was not shown through the engine";
  std::wstring copy;
  for (const std::wstring& name : TempCopies())
    if (copiesBefore.count(name) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, L".mdb") == 0)
      copy = TempFolder() + name;
  ASSERT_FALSE(copy.empty()) << "no tmp<n>.mdb copy in the temporary folder";
  ASSERT_NE(FileBytes(copy).find("table\tOrders"), std::string::npos) << FileBytes(copy);
  HWND tree = FindDescendantById(viewer, kAccessTreeId);
  ASSERT_NE(tree, nullptr);
  // Its tables and queries opened, as the user opens them.
  for (const wchar_t* last : {L"Orders", L"Big spenders"})
    ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(ItemOf(tree, last)));
  ASSERT_TRUE(WaitUntil([&] { return TreeItemPainted(tree, Id(), ItemOf(tree, L"Big spenders")); }, 5000))
      << "the database's tree is not drawn";
  EXPECT_EQ(TablesOf(viewer), (std::vector<std::wstring>{L"Customers", L"Orders"}));
  EXPECT_EQ(QueriesOf(viewer), (std::vector<std::wstring>{L"Big spenders"}));
  EXPECT_TRUE(Screenshot(pane, L"preview-access-before-delete"));

  const std::wstring question = L"DaoView - Warning: Are you sure you want to delete this item ?";
  EXPECT_EQ(DeleteItem(tree, L"Orders"), (std::vector<std::wstring>{question}));
  EXPECT_EQ(TablesOf(viewer), (std::vector<std::wstring>{L"Customers"}));
  EXPECT_EQ(DeleteItem(tree, L"Big spenders"), (std::vector<std::wstring>{question}));
  EXPECT_TRUE(QueriesOf(viewer).empty());
  EXPECT_TRUE(WaitUntil([&] { return TreeItemPainted(tree, Id(), ItemOf(tree, L"Relations")); }, 5000));
  EXPECT_TRUE(Screenshot(pane, L"preview-access-after-delete"));

  // The engine wrote the copy without them; the drive was not touched.
  const std::string copied = FileBytes(copy);
  EXPECT_EQ(copied.find("table\tOrders"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("query\tBig spenders"), std::string::npos) << copied;
  EXPECT_NE(copied.find("table\tCustomers"), std::string::npos) << copied;
  EXPECT_TRUE(FileBytes(image) == imageBefore) << "the drive's image changed";

  // A new copy from the drive holds both again.
  ASSERT_NE(PreviewOf(list, pane, L"notes.txt", [](HWND v) { return FindDescendantById(v, kRichEditId) != nullptr; }),
            nullptr);
  viewer = PreviewOf(list, pane, L"orders.mdb", [](HWND v) { return TablesOf(v).size() == 2; });
  EXPECT_NE(viewer, nullptr) << "the drive's database lost a table";
  if (viewer != nullptr) {
    EXPECT_EQ(QueriesOf(viewer), (std::vector<std::wstring>{L"Big spenders"}));
  }

  ExitProgram();
}

}  // namespace

// Crafted files a damaged or hostile disk can hold (write_crafted_files.py, in the
// folder "crafted" of P:), each at most the preview's size limit and each made to
// take memory or time out of all proportion to its size. Each is previewed in turn,
// then the small text after it, by a program of its own that shares its core with
// a busy loop: through every preview the main window answers within a second, the
// working sets of the program and its picture decoders together stay within the
// preview's budget above what they held before, the viewer shows what it can
// (saying when the rest is left out), and the next preview gives the memory back.
class CraftedFilePreview : public HugePagePreview {
 protected:
  // The drawing library, as an installation that shows drawings has it: the stand-in
  // on the search path of the program, which the suite starts.
  static void SetUpTestSuite() {
    std::wstring path(32768, L'\0');
    path.resize(::GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
    std::wstring library = DXF_STANDIN_DIR;
    std::replace(library.begin(), library.end(), L'/', L'\\');
    ::SetEnvironmentVariableW(L"PATH", (library + L";" + path).c_str());
    // A copy left by an earlier run would take the number the crafted page names.
    ::DeleteFileW((TempFolder() + L"tmp0.html").c_str());
    ASSERT_TRUE(EnsureDrive(L'P', PREVIEW_DRIVE_UNIX_DIR, "preview-fat16.img")) << "drive P: could not be defined";
    // Each program starts on the results of one Quick Scan of P:, loaded from its
    // snapshot: what a scan costs is not the preview's, and would be paid each time.
    snapshot_ = new std::wstring(TempPath(L"Pelmo Crafted Files.vbrx"));
    ASSERT_EQ(MakeQuickScanSnapshot(u"P:\\", *snapshot_), L"");
  }
  static void TearDownTestSuite() {
    delete busyLoop_;
    busyLoop_ = nullptr;
    PreviewRoad::TearDownTestSuite();
    ::DeleteFileW(snapshot_->c_str());
    delete snapshot_;
    snapshot_ = nullptr;
  }
  void SetUp() override {}

  // A program of its own for the next file, its copies numbered afresh, showing the
  // results of the scan, its preview's decoders ready (unless not asked); then held to one processor
  // with a busy loop (and the processes it starts after). Their page, or null.
  static HWND StartProgram(bool decodersReady = true) {
    delete busyLoop_;
    busyLoop_ = nullptr;
    delete program_;
    ::DeleteFileW((TempFolder() + L"tmp0.html").c_str());
    program_ = new ProgramProcess;
    if (!program_->Start(L"\"" + *snapshot_ + L"\"")) return nullptr;
    frame_ = WaitForWindow([] { return FindFrame(program_->Id(), kCaption); });
    HWND results = frame_ == nullptr ? nullptr : WaitForWindow([] {
      HWND page = ShownPage();
      HWND list = page != nullptr ? FindDescendantById(page, kResultListId) : nullptr;
      return list != nullptr && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 ? page : nullptr;
    });
    // The decoders the preview starts with it count in what the program holds idle.
    HWND pane = results != nullptr ? FindDescendantById(results, kPreviewPaneId) : nullptr;
    if (decodersReady)
      EXPECT_TRUE(pane != nullptr && WaitUntil([&] { return DecodersReady(pane) >= 2; }, 30000))
          << "the preview's two decoders did not come ready";
    busyLoop_ = new BusyLoopBeside(program_->Handle());
    EXPECT_TRUE(busyLoop_->Sharing()) << "the program and the busy loop could not be held to one processor";
    return results;
  }

  static BusyLoopBeside* busyLoop_;
  static std::wstring* snapshot_;

  // How many pictures the preview handed to its decoder so far, as the pane tells.
  static LRESULT DecodesStarted(HWND pane, WPARAM what = 0) {
    static const UINT message = ::RegisterWindowMessageW(L"PelmoPreviewDecodesStarted");
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(pane, message, what, 0, SMTO_NORMAL, 5000, &answer);
    return static_cast<LRESULT>(answer);
  }
  // The decoders the preview keeps, come ready.
  static LRESULT DecodersReady(HWND pane) { return DecodesStarted(pane, 1); }
  // The decoders that ended in the middle of a job without the preview ending them.
  static LRESULT DecodersFallen(HWND pane) { return DecodesStarted(pane, 2); }

  // The page shown, its status bar saying that at least `count` of its pictures have
  // come (or all).
  static std::function<std::string(HWND)> PicturesCome(std::wstring title, int count) {
    return [=](HWND viewer) -> std::string {
      if (WindowText(viewer) != title) return "the pane shows " + Narrow(WindowText(viewer));
      const std::wstring status = StatusText(viewer);
      int loaded = 0, total = 0;
      if (status.rfind(L"Ready, items:", 0) == 0) return "";
      if (std::swscanf(status.c_str(), L"Loaded Image %d of %d", &loaded, &total) == 2 && loaded >= count) return "";
      return "the page's status says " + Narrow(status);
    };
  }

  // A crafted file and what its viewer shows once its preview has done what it will
  // do: empty when it does, else what it shows instead.
  struct CraftedFile {
    const wchar_t* name;
    std::function<std::string(HWND viewer)> shows;
  };

  static constexpr int kNoticeId = 0xE9F0;
  static constexpr int kPhotoshopFrameId = 61468;
  static constexpr int kDxfCanvasId = 61464;

  // The own renderer's page, ready once its status says so.
  static std::string PageReady(HWND viewer) {
    const std::wstring status = StatusText(viewer);
    return status.rfind(L"Ready, items:", 0) == 0 ? "" : "the page's status says " + Narrow(status);
  }

  // The viewer's list (by id) with `rows` rows, its cell (row, column) reading
  // `cell`, and the notice that the rest is left out saying `notice` (none when empty).
  static std::function<std::string(HWND)> List(int id, int rows, int row, int column, std::wstring cell,
                                               std::wstring notice = L"") {
    return [=](HWND viewer) -> std::string {
      HWND list = FindDescendantById(viewer, id);
      if (list == nullptr) return "no list";
      const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
      if (count != rows) return std::to_string(count) + " rows, not " + std::to_string(rows);
      const std::wstring text = ListItemText(list, Id(), row, column);
      if (text != cell) return "the cell reads " + Narrow(text);
      const std::wstring said = Notice(viewer);
      if (said != notice) return "the notice says \"" + Narrow(said) + "\"";
      return "";
    };
  }

  // The document view's text, beginning with `first` and ending with `last`, or,
  // past the budget, with the notice that the rest is left out.
  static std::function<std::string(HWND)> Document(std::wstring first, std::wstring last) {
    return [=](HWND viewer) -> std::string {
      HWND edit = FindDescendantById(viewer, kRichEditId);
      if (edit == nullptr) return "no text";
      if (TextRange(edit, 0, static_cast<LONG>(first.size())) != first) return "the text does not begin with the file's";
      const std::wstring said = Notice(viewer);
      if (said == L"The rest of the document is left out: it is more than the preview can hold.") return "";
      if (!said.empty()) return "the notice says \"" + Narrow(said) + "\"";
      const LONG length = TextLength(edit);
      std::wstring end = TextRange(edit, std::max<LONG>(0, length - 200), length);
      end.erase(std::remove_if(end.begin(), end.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }), end.end());
      return end.size() >= last.size() && end.compare(end.size() - last.size(), last.size(), last) == 0
                 ? ""
                 : "the text has not arrived whole and no notice says so";
    };
  }

  // A document shown with its tables simplified: beginning with `first`, the notice
  // saying so and the text ending with `last`, or the notice saying that the rest
  // is left out.
  static std::function<std::string(HWND)> SimplifiedDocument(std::wstring first, std::wstring last) {
    return [=](HWND viewer) -> std::string {
      HWND edit = FindDescendantById(viewer, kRichEditId);
      if (edit == nullptr) return "no text";
      // Wine's rich edit puts a table's text where its rows lay it out: what the text
      // begins with is not asked, only that it is there.
      if (TextLength(edit) < static_cast<LONG>(first.size())) return "the text has not come";
      const std::wstring said = Notice(viewer);
      if (said == L"The rest of the document is left out: it is more than the preview can hold.") return "";
      if (said != L"Tables of the document are shown simplified: they are more than the preview can hold.")
        return "the notice says \"" + Narrow(said) + "\"";
      const LONG length = TextLength(edit);
      std::wstring end = TextRange(edit, std::max<LONG>(0, length - 200), length);
      end.erase(std::remove_if(end.begin(), end.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }), end.end());
      return end.find(last) != std::wstring::npos || TextRange(edit, 0, 400).find(first) != std::wstring::npos
                 ? ""
                 : "neither the document's first nor its last words are shown";
    };
  }

  // A small document shown whole, paragraph by paragraph, with its pictures as the
  // rich edit's objects between them, and no notice. An object reads as U+FFFC, or
  // as a blank in Wine's rich edit; a picture left out reads as nothing.
  static std::function<std::string(HWND)> DocumentWithPictures(std::wstring first, std::wstring middle,
                                                               std::wstring last, size_t pictures) {
    return [=](HWND viewer) -> std::string {
      HWND edit = FindDescendantById(viewer, kRichEditId);
      if (edit == nullptr) return "no text";
      if (const std::wstring said = Notice(viewer); !said.empty()) return "the notice says \"" + Narrow(said) + "\"";
      std::wstring text = TextRange(edit, 0, TextLength(edit));
      text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
                 text.end());
      std::replace(text.begin(), text.end(), wchar_t{0xFFFC}, L' ');
      std::wstring expected = first;
      for (size_t i = 0; i < pictures; ++i) expected += L" " + (i + 1 < pictures ? middle : last);
      return text == expected ? "" : "the text is not the document's: \"" + Narrow(text) + "\"";
    };
  }

  static std::string CraftedBytes(const char* name) {
    std::ifstream in(std::string("Z:" PREVIEW_DRIVE_UNIX_DIR "/files/crafted/") + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  static std::wstring WithoutBreaks(std::wstring text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
               text.end());
    return text;
  }

  // The text view's characters, line breaks aside.
  static std::wstring ShownText(HWND edit) {
    return WithoutBreaks(TextRange(edit, 0, TextLength(edit)));
  }

  // The lines the text view's notice counts as shown and in all, when it says the
  // rest of the text is left out.
  static bool LinesShown(HWND viewer, unsigned long& shown, unsigned long& total) {
    return std::swscanf(Notice(viewer).c_str(), L"Lines 1 to %lu of %lu are shown: the rest of the text is left out",
                        &shown, &total) == 2;
  }

  // A text of the crafted folder past the budget: the notice says that its first N
  // lines of M are shown, and the text view holds exactly those lines of the file.
  static std::function<std::string(HWND)> TextPrefix(const char* name) {
    return [=](HWND viewer) -> std::string {
      HWND edit = FindDescendantById(viewer, kRichEditId);
      if (edit == nullptr) return "no text";
      unsigned long shown = 0, total = 0;
      if (!LinesShown(viewer, shown, total)) return "the notice says \"" + Narrow(Notice(viewer)) + "\"";
      const std::string file = CraftedBytes(name);
      const size_t lines = static_cast<size_t>(std::count(file.begin(), file.end(), '\n')) +
                           (!file.empty() && file.back() != '\n' ? 1 : 0);
      if (total != lines) return "the notice counts " + std::to_string(total) + " lines of " + std::to_string(lines);
      if (shown == 0 || shown >= total) return "the notice says " + std::to_string(shown) + " lines are shown";
      size_t end = 0;
      for (unsigned long line = 0; line < shown; ++line) end = file.find('\n', end) + 1;
      const std::wstring expected = WithoutBreaks(std::wstring(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end)));
      const std::wstring text = ShownText(edit);
      if (text.size() < expected.size()) return "the text has not arrived: " + std::to_string(text.size()) + " characters";
      return text == expected ? "" : "the text shown is not the file's first " + std::to_string(shown) + " lines";
    };
  }

  // A text of one line past the budget, shown broken into lines: the notice says how
  // many of them are shown, and the text view holds the file's beginning.
  static std::function<std::string(HWND)> TextBeginning(const char* name) {
    return [=](HWND viewer) -> std::string {
      HWND edit = FindDescendantById(viewer, kRichEditId);
      if (edit == nullptr) return "no text";
      unsigned long shown = 0, total = 0;
      if (!LinesShown(viewer, shown, total) || shown == 0 || shown >= total)
        return "the notice says \"" + Narrow(Notice(viewer)) + "\"";
      const std::wstring lines = TextRange(edit, 0, TextLength(edit));
      if (static_cast<unsigned long>(std::count(lines.begin(), lines.end(), L'\r')) < shown)
        return "the lines shown have not arrived";
      const std::string file = CraftedBytes(name);
      const std::wstring text = WithoutBreaks(lines);
      const std::wstring whole = WithoutBreaks(std::wstring(file.begin(), file.end()));
      return !text.empty() && whole.compare(0, text.size(), text) == 0 ? ""
                                                                         : "the text shown is not the file's beginning";
    };
  }

  // A text the view holds within the budget: all of it, with no notice.
  static std::function<std::string(HWND)> WholeText(const char* name) {
    return [=](HWND viewer) -> std::string {
      HWND edit = FindDescendantById(viewer, kRichEditId);
      if (edit == nullptr) return "no text";
      const std::wstring said = Notice(viewer);
      if (!said.empty()) return "the notice says \"" + Narrow(said) + "\"";
      const std::string file = CraftedBytes(name);
      const std::wstring text = ShownText(edit);
      if (text.size() < file.size() / 2) return "the text has not arrived: " + std::to_string(text.size()) + " characters";
      return text == WithoutBreaks(std::wstring(file.begin(), file.end())) ? "" : "the text shown is not the file's";
    };
  }

  // A page of more text fields than a process could hold windows for, ready: the
  // page holds no window, its text fields are drawn.
  static std::string PageWithDrawnFields(HWND viewer) {
    if (std::string ready = PageReady(viewer); !ready.empty()) return ready;
    HWND canvas = FindDescendantByClass(viewer, L"#32770");
    if (canvas == nullptr) return "no page";
    int windows = 0;
    for (HWND child = ::GetWindow(canvas, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
      ++windows;
    return windows == 0 ? "" : "the page holds " + std::to_string(windows) + " windows";
  }

  // A page of form fields shown: its title, ready, and the fields' text drawn.
  static std::function<std::string(HWND)> FieldsDrawn(std::wstring title) {
    return [=](HWND viewer) -> std::string {
      if (WindowText(viewer) != title) return "the pane shows " + Narrow(WindowText(viewer));
      if (std::string ready = PageReady(viewer); !ready.empty()) return ready;
      return AnyDarkPixel(viewer) ? "" : "the fields' text is not drawn";
    };
  }

  // A drawing drawn in part, the notice saying that the rest is left out.
  static std::string DrawingInPart(HWND viewer) {
    HWND canvas = FindDescendantById(viewer, kDxfCanvasId);
    if (canvas == nullptr || !::IsWindowVisible(canvas)) return "no drawing: " + Narrow(WindowText(viewer));
    const std::wstring said = Notice(viewer);
    if (said != L"Part of the drawing is left out: it is more than the preview can hold.")
      return "the notice says \"" + Narrow(said) + "\"";
    return AnyDarkPixel(canvas) ? "" : "nothing drawn";
  }

  // Whether the window shows a pixel near black, in one copy of its place on the screen.
  static bool AnyDarkPixel(HWND window) {
    return AnyPixel(window, [](uint32_t p) {
      return (p & 0xFF) < 64 && ((p >> 8) & 0xFF) < 64 && ((p >> 16) & 0xFF) < 64;
    });
  }

  // Whether the window shows a pixel of pure red's neighbourhood.
  static bool AnyRedPixel(HWND window) {
    return AnyPixel(window, [](uint32_t p) {
      return (p & 0xFF) < 64 && ((p >> 8) & 0xFF) < 64 && ((p >> 16) & 0xFF) > 192;
    });
  }

  // Whether a pixel of the window, as the screen shows it, is one the test looks for.
  static bool AnyPixel(HWND window, const std::function<bool(uint32_t)>& sought) {
    const std::vector<uint32_t> pixels = ScreenPixels(window);
    return std::any_of(pixels.begin(), pixels.end(), sought);
  }

  // The window's client area as the screen shows it, in one copy: 0x00RRGGBB a pixel.
  static std::vector<uint32_t> ScreenPixels(HWND window) {
    int width = 0;
    return ClientPixels(window, 0, width);
  }

  // A picture drawn: by the image view (a square of grey in the middle of its top),
  // or by the Photoshop view.
  static std::function<std::string(HWND)> Picture(bool imageView) {
    return [=](HWND viewer) -> std::string {
      const std::wstring text = WindowText(viewer);
      if (text.rfind(L"File Corrupted", 0) == 0 || text.rfind(L"Preview Not Supported", 0) == 0)
        return "no preview: " + Narrow(text);
      // The Photoshop view says that it is loading until its decode has ended.
      if (!imageView)
        return FindDescendantById(viewer, kPhotoshopFrameId) == nullptr ? "no Photoshop view"
               : text.rfind(L"Loading", 0) == 0                        ? "still loading"
                                                                        : "";
      RECT client{};
      ::GetClientRect(viewer, &client);
      return Near(ScreenPixel(viewer, client.right / 2, 110), 128, 128, 128) ? "" : "the picture's middle is not grey";
    };
  }

  // The picture view's picture drawn: black in the middle of the rectangle it is
  // stretched onto (200 pixels in from the sides, 10 from the top and bottom; the
  // Photoshop view's whole area).
  static std::string DarkPictureDrawn(HWND viewer) {
    const std::wstring text = WindowText(viewer);
    if (text.rfind(L"File Corrupted", 0) == 0 || text.rfind(L"Preview Not Supported", 0) == 0)
      return "no preview: " + Narrow(text);
    RECT client{};
    ::GetClientRect(viewer, &client);
    return Near(ScreenPixel(viewer, client.right / 2, client.bottom / 2), 0, 0, 0) ? "" : "no picture drawn";
  }

  // The picture view's picture drawn in part: the notice under it says so.
  static std::string PictureInPart(HWND viewer) {
    const std::wstring text = WindowText(viewer);
    if (!text.empty()) return "the pane shows " + Narrow(text);
    const std::wstring said = Notice(viewer);
    return said == L"Part of the picture is left out: it is more than the preview can hold."
               ? ""
               : "the notice says \"" + Narrow(said) + "\"";
  }

  // The document whole, and the notice that its pictures are left out.
  // The document's words, and the notice that says why its pictures are left out.
  static std::function<std::string(HWND)> DocumentWithoutPictures(
      std::wstring first, std::wstring last,
      std::wstring why = L"Pictures of the document are left out: they are more than the preview can hold.") {
    return [=](HWND viewer) -> std::string {
      const std::wstring said = Notice(viewer);
      if (said != why) return "the notice says \"" + Narrow(said) + "\"";
      HWND edit = FindDescendantById(viewer, kRichEditId);
      if (edit == nullptr) return "no text";
      const LONG length = static_cast<LONG>(::SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
      std::wstring text = TextRange(edit, 0, length);
      text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
                 text.end());
      return text.rfind(first, 0) == 0 && text.size() >= last.size() &&
                     text.compare(text.size() - last.size(), last.size(), last) == 0
                 ? ""
                 : "the text is not the document's: " + Narrow(text.substr(0, 80));
    };
  }

  // What `document` checks, and pictures of red drawn among its text: bitmaps the
  // decoder made of them.
  static std::function<std::string(HWND)> RedPicturesDrawn(std::function<std::string(HWND)> document) {
    return [=](HWND viewer) -> std::string {
      if (std::string shown = document(viewer); !shown.empty()) return shown;
      HWND edit = FindDescendantById(viewer, kRichEditId);
      return edit != nullptr && AnyRedPixel(edit) ? "" : "the document's pictures are not drawn";
    };
  }

  // The no-preview view with the reason.
  static std::function<std::string(HWND)> Refused(std::wstring reason) {
    return [=](HWND viewer) -> std::string {
      const std::wstring text = WindowText(viewer);
      return text == L"Preview Not Supported\r\n" + reason ? "" : "the pane shows " + Narrow(text);
    };
  }

  // The corrupted-file view with the reason.
  static std::function<std::string(HWND)> Corrupted(std::wstring reason) {
    return [=](HWND viewer) -> std::string {
      const std::wstring text = WindowText(viewer);
      return text == L"File Corrupted\r\n" + reason ? "" : "the pane shows " + Narrow(text);
    };
  }

  // The corrupted-file view with the reason, or, when the decoder's deadline fell
  // before it found the file damaged (its core shared with the busy loop), the
  // reason it is not drawn.
  static std::function<std::string(HWND)> CorruptedOrTooLong(std::wstring reason) {
    return [=](HWND viewer) -> std::string {
      if (WindowText(viewer) == L"Preview Not Supported\r\nThe picture would take too long to decode for a preview.")
        return "";
      return Corrupted(reason)(viewer);
    };
  }

  // A picture the image view draws, or, when its decoder's deadline fell first, the
  // reason it is not drawn.
  static std::string PictureOrTooLong(HWND viewer) {
    if (WindowText(viewer) == L"Preview Not Supported\r\nThe picture would take too long to decode for a preview.")
      return "";
    return Picture(true)(viewer);
  }

  // The own renderer's page shown, by its title, ready.
  static std::function<std::string(HWND)> PageTitledAndReady(std::wstring title) {
    return [=](HWND viewer) -> std::string {
      if (WindowText(viewer) != title) return "the pane shows " + Narrow(WindowText(viewer));
      return PageReady(viewer);
    };
  }

  // The own renderer's page shown, by its title, whether or not its pictures are in.
  static std::function<std::string(HWND)> PageTitled(std::wstring title) {
    return [=](HWND viewer) -> std::string {
      const std::wstring text = WindowText(viewer);
      return text == title ? "" : "the pane shows " + Narrow(text);
    };
  }

  // What a page's status says of its pictures: how many it has ("images:N"), how
  // many it leaves out over all reasons ("Pictures left out: 3 not on the drive
  // being recovered, 1 not found by the scan.") and how many of those are past its
  // share; -1 each where it says none.
  struct PicturesCounted {
    int all = -1;
    int leftOut = -1;
    int pastShare = 0;
  };
  static PicturesCounted CountPictures(const std::wstring& status) {
    PicturesCounted counted;
    if (const size_t images = status.find(L"images:"); images != std::wstring::npos)
      counted.all = _wtoi(status.c_str() + images + 7);
    if (size_t at = status.find(L"Pictures left out: "); at != std::wstring::npos) {
      counted.leftOut = 0;
      for (at += 19; at < status.size() && status[at] >= L'0' && status[at] <= L'9';) {
        const int count = _wtoi(status.c_str() + at);
        counted.leftOut += count;
        const size_t comma = status.find(L", ", at);
        const size_t end = comma == std::wstring::npos ? status.size() : comma;
        if (status.substr(at, end - at).find(L" past what the preview copies for one page") != std::wstring::npos)
          counted.pastShare += count;
        at = comma == std::wstring::npos ? status.size() : comma + 2;
      }
    }
    return counted;
  }

  // A page of pictures, ready, whose status gives a reason for every picture but the
  // `shown` ones it names (-1: as many as the page's share of the preview takes).
  // The page's copies end a minute after it opens: on a machine that slow, those
  // of the `shown` left past the page's share are given their reason too, and never
  // sooner (the share's other bounds, 2,000 files and 192 MB, are beyond these pages).
  static std::function<std::string(HWND)> PageLeavingOut(std::wstring title, int shown) {
    // Once pictures are past the page's share within its first minute, the page is
    // wrong however long it is watched.
    auto tooSoon = std::make_shared<std::string>();
    return [=](HWND viewer) -> std::string {
      if (!tooSoon->empty()) return *tooSoon;
      if (WindowText(viewer) != title) return "the pane shows " + Narrow(WindowText(viewer));
      const std::wstring status = StatusText(viewer);
      const PicturesCounted counted = CountPictures(status);
      const bool copyingMayHaveEnded = ::GetTickCount64() - clickTick_ >= 60'000;
      if (shown >= 0 && counted.pastShare > 0 && !copyingMayHaveEnded)
        return *tooSoon = "pictures past the page's share within its first minute: " + Narrow(status);
      if (std::string ready = PageReady(viewer); !ready.empty()) return ready;
      if (counted.all < 0 || counted.leftOut < 0) return "the page's status gives no reasons: " + Narrow(status);
      const int drawn = counted.all - counted.leftOut;
      if (shown < 0) return drawn > 0 ? "" : "no picture is shown: " + Narrow(status);
      if (drawn + counted.pastShare != shown || (shown > 0 && drawn == 0))
        return std::to_string(drawn) + " pictures have no reason and are not all shown: " + Narrow(status);
      return "";
    };
  }

  // The notice that the rest is left out, as far as it is seen: on top where it lies.
  static std::wstring Notice(HWND viewer) {
    HWND notice = FindDescendantById(viewer, kNoticeId);
    if (notice == nullptr || !::IsWindowVisible(notice)) return L"";
    RECT place{};
    ::GetWindowRect(notice, &place);
    if (::WindowFromPoint({(place.left + place.right) / 2, (place.top + place.bottom) / 2}) != notice)
      return L"(a notice covered by another window)";
    std::wstring text = WindowText(notice);
    text.erase(0, text.find_first_not_of(L' '));
    return text;
  }

  // The characters of a rich edit as its ranges count them (a paragraph's break one),
  // asked in the program's own memory.
  static LONG TextLength(HWND edit) {
    RemoteMemory memory(Id(), sizeof(GETTEXTLENGTHEX));
    const GETTEXTLENGTHEX how{GTL_NUMCHARS | GTL_PRECISE, 1200};
    memory.Write(&how, sizeof(how));
    DWORD_PTR length = 0;
    ::SendMessageTimeoutW(edit, EM_GETTEXTLENGTHEX, memory.Address(), 0, SMTO_BLOCK, 5000, &length);
    return static_cast<LONG>(length);
  }

  // Characters [from, to) of a rich edit, read in the program's own memory.
  static std::wstring TextRange(HWND edit, LONG from, LONG to) { return RichEditTextRange(Id(), edit, from, to); }

  static std::vector<CraftedFile> CraftedFiles() {
    constexpr wchar_t kFirstWords[] = L"First words of the line", kLastWords[] = L"last words of the line";
    return {
        // Its own preview copy, tmp0.html, in 128 letter cases: first, so that its copy is tmp0.html.
        {L"selfcopy.html", PageReady},
        // Wine's mshtml.dll (26.7 MB) in 150 spellings ("./", "..", letter case).
        {L"spellings.html", PageReady},
        // 50,000 pictures of distinct names.
        {L"pictures.html", PageReady},
        // 64 tables one in another over 1.5 MB of tags.
        {L"nested.html", PageReady},
        // 200 fields of length 0: 100,000 records of one byte, 20 million cells.
        {L"fields0.dbf", List(kDbfListId, 49751, 0, 0, L"1",
                              L"Records 1 to 49751 of 100000 are shown: the rest of the table is left out.")},
        // 100,000 records of 52 fields, 5.2 million cells.
        {L"cells5m.dbf", List(kDbfListId, 100000, 99999, 50, L"y")},
        // 100,000 records of one field.
        {L"rows100k.dbf", List(kDbfListId, 100000, 99999, 1, L"9.000000")},
        // One line of 5 MB, of words and of formatted runs.
        {L"oneline.rtf", Document(kFirstWords, kLastWords)},
        {L"runs.rtf", Document(kFirstWords, kLastWords)},
        // Headers of 129 and 214 bytes claiming 4096 x 4096 in four components: seconds of decoding.
        {L"huge.j2k", Picture(true)},
        {L"huge.jp2", Picture(true)},
        // 4096 x 4096 grey with no smaller resolution to decode.
        {L"flat.j2k", Refused(L"The picture would take too long to decode for a preview.")},
        // 44 bytes claiming 6000 x 6000 Lab pixels.
        {L"huge.psd", Picture(false)},
        // 56 channels of 1500 x 1500 black in 2 MB of run-length rows: 126 MB of
        // samples to write, seconds of decoding.
        {L"channels.psd", DarkPictureDrawn},
        // 40,000 members.
        {L"entries40k.zip", List(kArchiveListId, 40000, 39999, 0, L"d99/f39999.txt")},
        // Blocks inserting the next ten times, twelve deep, the deepest itself, and 170,000 texts.
        {L"blocks.dxf", DrawingInPart},
        // 5 MB of lines of some 70 characters, and of lines of 10.
        {L"ordinary.txt", TextPrefix("ordinary.txt")},
        {L"tenchars.txt", TextPrefix("tenchars.txt")},
        // An icon whose one entry is an RGBA PNG of 16000 x 16000 (995 KB): gigabytes
        // once decoded, refused from its header.
        {L"pngicon.ico", Refused(L"The picture is larger than the preview can hold.")},
        // 4800 x 4800 grey pixels of 16-bit RGBA, of 16-bit grey and alpha (held as
        // RGBA) and a TIFF of 16-bit RGBA: 184 MB of samples for the decoder to make.
        {L"rgba16.png", Refused(L"The picture would take too long to decode for a preview.")},
        {L"greyalpha16.png", Refused(L"The picture would take too long to decode for a preview.")},
        {L"rgba16.tif", Refused(L"The picture would take too long to decode for a preview.")},
        // A metafile of a 5 m frame, filled black: drawn through a bitmap of the view's size.
        {L"frame5m.emf", DarkPictureDrawn},
        // A run-length bitmap of 12000 x 12000 in a few bytes of RTF: left out.
        {L"picture.rtf", DocumentWithoutPictures(kFirstWords, kLastWords)},
        // An ordinary document: text around two Windows metafiles that each draw a
        // small red bitmap, through META_STRETCHDIB and META_DIBSTRETCHBLT, drawn.
        {L"wmfdib.rtf", RedPicturesDrawn(DocumentWithPictures(L"First words of the document",
                                                              L"Between the pictures", L"Last words of the document",
                                                              2))},
        // 5 MB of lines of words, and of numbered lines: more than the rich edit here
        // holds within the budget, as measured.
        {L"words.txt", TextPrefix("words.txt")},
        {L"numbered.txt", TextPrefix("numbered.txt")},
        // 10,600 lines of words between commas and full stops, which the rich edit here
        // holds within the budget.
        {L"commas.txt", WholeText("commas.txt")},
        // 5 MiB of TABs in one line, each laid out to the next tab stop.
        {L"tabs.txt", TextBeginning("tabs.txt")},
        // 150,000 fonts, 40,000 colours and 100,000 switches of font forty groups deep.
        {L"fonts.rtf", Document(L"w0 w1 w2", L"w99999")},
        // A table of 450,000 cells.
        {L"cells.rtf", Document(L"Before the table", L"After the table.")},
        // Rows of more cells than their boundaries, also in a table in a cell.
        {L"overfull.rtf", Document(L"First row", L"Last row")},
        // 150,000 text fields, one list of 300,000 options and 250,000 lists one in the
        // other, one after another.
        {L"inputs.html", PageWithDrawnFields},
        {L"select.html", PageReady},
        {L"lists.html", PageReady},
        // Three rows of 10,000 cells, tables nested 40,000 deep: shown with a row's
        // first 63 cells and 8 levels, which the notice says (or, past the budget,
        // that the rest is left out); characters of \fs32767 shown in the view's font.
        {L"cellx10k.rtf", SimplifiedDocument(L"Before the rows.", L"After the rows.")},
        {L"itap40k.rtf", SimplifiedDocument(L"Before the tables.", L"After the tables.")},
        {L"fs32767.rtf", Document(L"Small first words AAAAA", L"small last words")},
        // Metafiles whose play asks for memory or time, each drawn black over its frame:
        // 655,000 saved states of the device context, a word in a font 12,000 pixels
        // high, a curve of 1.3 million points.
        {L"saves.emf", DarkPictureDrawn},
        {L"hugefont.emf", DarkPictureDrawn},
        {L"curve.emf", DarkPictureDrawn},
        // A ZIP directory and a cabinet of 65,535 members each (the cabinet's listed last first).
        {L"members65k.zip", List(kArchiveListId, 65535, 65534, 0, L"m0065534.txt")},
        {L"members65k.cab", List(kArchiveListId, 65535, 0, 0, L"f65534.txt")},
        // A progressive JPEG of 2,000 scans (shown, or said to take too long, as the
        // decoder's deadline falls), a page naming it (left at once for the next
        // file), a GIF whose comment is a million sub-blocks and one of 60,000 frames
        // (pages of one picture of the own renderer: shown, or missing past the deadline).
        {L"scans.jpg", PictureOrTooLong},
        {L"scanspage.html", PageTitled(L"A picture of many scans")},
        {L"comment.gif", PageReady},
        {L"frames.gif", PageReady},
        // A TIFF of 16 x 16 in one tile of 16384 x 16384, a PNG of 80 texts that
        // inflate to 7.9 MB each: hundreds of megabytes to inflate, refused from their
        // headers; a TIFF whose sizes come twice.
        {L"tile.tif", Refused(L"The picture would take too long to decode for a preview.")},
        {L"texts.png", Refused(L"The picture would take too long to decode for a preview.")},
        {L"twice.tif", CorruptedOrTooLong(L"The image could not be decoded.")},
        // 130,000 pictures of distinct names.
        {L"pictures130k.html", PageReady},
        // A text record counting 600,000 characters it does not hold, over the frame
        // filled black: drawn without it.
        {L"textout.emf", DarkPictureDrawn},
        // A metafile stretching a run-length bitmap of 7000 x 7000 (196 MB of pixels)
        // over its frame, between words: the picture left out, said so, the words shown.
        {L"picture196.rtf", DocumentWithoutPictures(L"First words of the document", L"Last words of the document")},
        // One paragraph of 5 MB at 144 points.
        {L"fs288.rtf", Document(L"First words of the paragraph", L"last words of the paragraph")},
        // A page of 50 slow progressive JPEGs: the page shows while they are decoded
        // one after another, each to its deadline.
        {L"slowpictures.html", PicturesCome(L"Fifty slow pictures", 0)},
        // A photo of 7000 x 7000 between words: the photo left out, said so, the words shown.
        {L"photo7000.rtf", DocumentWithoutPictures(L"First words of the document", L"Last words of the document")},
        // A photo that takes its decoder past its deadline, between words: the words
        // shown, then the photo left out, said to take too long.
        {L"slowphoto.rtf", DocumentWithoutPictures(L"First words of the document", L"Last words of the document",
                                                   L"Pictures of the document are left out: they would take too long "
                                                   L"to decode for a preview.")},
        // A Windows metafile of 92 bytes whose set of polygons claims 65,535 polygons of
        // 65,535 points: the record left out, which the picture says.
        {L"polypolygon.emf", PictureInPart},
        // Pages naming what a recovered page may not show or more than it may hold: the
        // machine's files in every spelling beside its own two pictures, 10,000 absent
        // pictures, 10,000 of which 1,000 are beside it, 200 of 1 MB (as many shown as
        // the page's share takes), each one not shown with its reason; a form field of
        // 2.4 million characters, cut, which the page says.
        {L"traversal.html", PageLeavingOut(L"Every spelling", 2)},
        {L"absent10k.html", PageLeavingOut(L"Absent pictures", 0)},
        {L"img10k.html", PageLeavingOut(L"Present and absent pictures", 1000)},
        {L"heavy200.html", PageLeavingOut(L"Heavy pictures", -1)},
        {L"field2m.html", [](HWND viewer) -> std::string {
           if (WindowText(viewer) != L"A long field") return "the pane shows " + Narrow(WindowText(viewer));
           if (std::string ready = PageReady(viewer); !ready.empty()) return ready;
           return StatusText(viewer).find(L"Part of this page is left out") != std::wstring::npos
                      ? ""
                      : "the page does not say that part of it is left out";
         }},
        // Form fields whose text a control takes long to lay out: 100 fields and 100
        // text areas of 5,000 letters in words and without a space, and a field and a
        // text area of 2.4 million letters without one; and 130,000 pictures shown a
        // pixel each, tens of thousands on the canvas at once: of absent names, and
        // naming in turn 100 pictures that decode, each drawn from another picture
        // than the one before it.
        {L"fields200.html", FieldsDrawn(L"Fields of words")},
        {L"letters200.html", FieldsDrawn(L"Fields of letters")},
        {L"letters2m.html", FieldsDrawn(L"A long word")},
        {L"pictures1px.html", PageTitledAndReady(L"Pictures of a pixel")},
        {L"pixels1px.html", PageTitledAndReady(L"Shown pixels")},
        // Pictures of 7000 x 7000 between words, as a word processor saves them (a PNG
        // and a JPEG), as a baseline JPEG, in binary, and of 196 MB of pixels in a
        // Windows metafile: each left out, said so, the words shown.
        {L"photo7000word.rtf", DocumentWithoutPictures(L"First words of the document", L"Last words of the document")},
        {L"jpeg7000word.rtf", DocumentWithoutPictures(L"First words of the document", L"Last words of the document")},
        {L"jpeg7000.rtf", DocumentWithoutPictures(L"First words of the document", L"Last words of the document")},
        {L"photo7000bin.rtf", DocumentWithoutPictures(L"First words of the document", L"Last words of the document")},
        {L"picturewmf.rtf", DocumentWithoutPictures(L"First words of the document", L"Last words of the document")},
        // A page of a gigabyte compressed with gzip: not unpacked, and said why.
        {L"page1g.html.gz", Refused(L"A compressed file is not unpacked for a preview: what it holds can be far more "
                                    L"than the preview can hold.")},
    };
  }

  static SIZE_T WorkingSet(SIZE_T* peak = nullptr) {
    PROCESS_MEMORY_COUNTERS counters{};
    ::K32GetProcessMemoryInfo(program_->Handle(), &counters, sizeof(counters));
    if (peak != nullptr) *peak = counters.PeakWorkingSetSize;
    return counters.WorkingSetSize;
  }

  // The working sets of the program and of every picture decoder alive, together:
  // what the program decodes in other processes counts with what it holds itself.
  static SIZE_T ProgramAndDecoders() {
    SIZE_T total = WorkingSet();
    for (DWORD id : ProcessIdsNamed(L"PelmoPictureDecoder.exe")) {
      HANDLE decoder = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, id);
      if (decoder == nullptr) continue;  // ended meanwhile
      PROCESS_MEMORY_COUNTERS counters{};
      if (::K32GetProcessMemoryInfo(decoder, &counters, sizeof(counters))) total += counters.WorkingSetSize;
      ::CloseHandle(decoder);
    }
    return total;
  }

  // The most the program and its decoders held together, polled on a thread of its
  // own every 20 ms from before a click to the end of its preview.
  class MemoryProbe {
   public:
    MemoryProbe() : thread_([this] {
      while (!stop_) {
        highest_ = std::max(highest_.load(), ProgramAndDecoders());
        ::Sleep(20);
      }
    }) {}
    ~MemoryProbe() { Stop(); }
    SIZE_T Stop() {
      stop_ = true;
      if (thread_.joinable()) thread_.join();
      return highest_;
    }
    SIZE_T Highest() const { return highest_; }

   private:
    std::atomic<bool> stop_{false};
    std::atomic<SIZE_T> highest_{0};
    std::thread thread_;
  };

  // What one preview did from its click on: the longest the main window took to
  // answer (a question left unanswered after a second counts as a second and more),
  // the most the program and its decoders held together, and whether the viewer
  // came to show what it must.
  struct Watched {
    double longestAnswerSeconds = 0;
    int unanswered = 0;
    double longestStepProcessorSeconds = 0;  // of the window's thread (AnswerProbe)
    // The same through the window's message queue (QueuedAnswerProbe), which a step
    // that takes the messages sent to it meanwhile still holds.
    double longestQueuedAnswerSeconds = 0;
    int queuedUnanswered = 0;
    double longestQueuedStepProcessorSeconds = 0;
    SIZE_T highestWorkingSet = 0;
    double shownSeconds = 0;  // from the click until the viewer showed what it must
    double shownWindowSeconds = 0;  // the same, by the window thread's processor time
    std::string shown = "the pane did not change";
    bool ranAway = false;  // memory grew past any budget: the program is stopped
  };

  // The processor time a thread of the program has used, in seconds (0 without a handle).
  static double ThreadSeconds(HANDLE thread) {
    FILETIME created{}, ended{}, kernel{}, user{};
    if (thread == nullptr || !::GetThreadTimes(thread, &created, &ended, &kernel, &user)) return 0;
    const auto seconds = [](const FILETIME& time) {
      return static_cast<double>(static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
  }

  // The processor time the thread of the window has used, in seconds.
  static double ThreadSeconds(HWND window) {
    HANDLE thread = ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, ::GetWindowThreadProcessId(window, nullptr));
    const double seconds = ThreadSeconds(thread);
    if (thread != nullptr) ::CloseHandle(thread);
    return seconds;
  }

  // A click of the left button at the screen point, as the hand makes it: the mouse
  // moved there, pressed and released, without a look at the program first.
  static void ClickAt(POINT screen) {
    const LONG width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    const DWORD flags[3] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 3; ++i) {
      inputs[i].type = INPUT_MOUSE;
      inputs[i].mi.dwFlags = flags[i] | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
      inputs[i].mi.dx = static_cast<LONG>((static_cast<LONGLONG>(screen.x) * 65536 + width - 1) / width);
      inputs[i].mi.dy = static_cast<LONG>((static_cast<LONGLONG>(screen.y) * 65536 + height - 1) / height);
    }
    ::SendInput(3, inputs, sizeof(INPUT));
  }

  // The processor time the program has used, all its threads together, in seconds.
  static double ProgramProcessorSeconds() {
    FILETIME created{}, ended{}, kernel{}, user{};
    if (!::GetProcessTimes(program_->Handle(), &created, &ended, &kernel, &user)) return 0;
    const auto seconds = [](const FILETIME& time) {
      return static_cast<double>(static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
  }

  // How long a preview is watched: by the processor time the program spends, not by
  // the clock, as beside a busy loop on a machine whose every core is busy the
  // program gets a small share of the clock (a document of 5 MB of runs took over
  // 90 s by it, and over 60 s of the program's time: a preview may take long, so
  // long as the window answers). The clock bounds only a program that gets no
  // processor time at all.
  static constexpr double kMostPreviewProcessorSeconds = 240;
  static constexpr DWORD kLongestWatchMilliseconds = 900000;

  // Clicks the row of `name` and watches its preview until the viewer shows what it must.
  static Watched ClickAndWatch(HWND list, HWND pane, const wchar_t* name,
                               const std::function<std::string(HWND)>& shows, SIZE_T baseline) {
    constexpr SIZE_T kRunawayBytes = SIZE_T{1} << 30;
    Watched seen;
    const int row = RowOf(list, name);
    if (row < 0) {
      seen.shown = Narrow(name) + " is not in the folder";
      return seen;
    }
    ::SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    HWND previous = TopViewer(pane);
    SIZE_T peakBefore = 0;
    WorkingSet(&peakBefore);
    AnswerProbe probe(frame_);
    QueuedAnswerProbe queued(list);
    MemoryProbe memory;
    const ULONGLONG clickTime = ::GetTickCount64();
    const double processorAtClick = ProgramProcessorSeconds();
    HANDLE windowThread =
        ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, ::GetWindowThreadProcessId(frame_, nullptr));
    const double windowAtClick = ThreadSeconds(windowThread);
    clickTick_ = clickTime;
    if (const std::wstring clicked = ClickRowName(list, row, (++clicks_ % 2) == 0); !clicked.empty()) {
      seen.shown = "the row of " + Narrow(name) + " could not be clicked: " + Narrow(clicked);
      return seen;
    }
    WaitUntil(
        [&] {
          if (memory.Highest() > baseline + kRunawayBytes) return seen.ranAway = true;
          if (!program_->Running()) {
            seen.shown = "the program ended";
            return true;
          }
          HWND viewer = TopViewer(pane);
          if (viewer != nullptr && viewer != previous && (seen.shown = shows(viewer)).empty()) return true;
          return ProgramProcessorSeconds() - processorAtClick > kMostPreviewProcessorSeconds;
        },
        kLongestWatchMilliseconds);
    seen.shownSeconds = static_cast<double>(::GetTickCount64() - clickTime) / 1000.0;
    seen.shownWindowSeconds = ThreadSeconds(windowThread) - windowAtClick;
    if (windowThread != nullptr) ::CloseHandle(windowThread);
    probe.Stop();
    queued.Stop();
    seen.longestQueuedAnswerSeconds = queued.longestAnswerSeconds;
    seen.queuedUnanswered = queued.unanswered;
    seen.longestQueuedStepProcessorSeconds = queued.longestStepProcessorSeconds;
    seen.highestWorkingSet = memory.Stop();
    seen.unanswered = probe.unanswered;
    seen.longestAnswerSeconds = probe.longestAnswerSeconds;
    seen.longestStepProcessorSeconds = probe.longestStepProcessorSeconds;
    // A peak of the program's between two looks still shows in its own peak.
    SIZE_T peakAfter = 0;
    WorkingSet(&peakAfter);
    if (peakAfter > peakBefore) seen.highestWorkingSet = std::max(seen.highestWorkingSet, peakAfter);
    return seen;
  }

  // The photo of folder "pages" (write_picture_pages.py's line.jpg, of LINE_COLOUR)
  // clicked: the milliseconds from its click until the image view showed it (the
  // middle of the picture it draws 200 pixels wide at the top), -1 when it did not
  // within 30 s; `said` is what the pane shows then.
  static long long ClickAndTimeLinePhoto(HWND list, HWND pane, std::wstring& said) {
    const int row = RowOf(list, L"line.jpg");
    if (row < 0) {
      said = L"line.jpg is not listed";
      return -1;
    }
    ::SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    HWND before = TopViewer(pane);
    const ULONGLONG clicked = ::GetTickCount64();
    if (const std::wstring failed = ClickRowName(list, row, (++clicks_ % 2) == 0); !failed.empty()) {
      said = failed;
      return -1;
    }
    const auto shown = [&] {
      HWND viewer = TopViewer(pane);
      if (viewer == nullptr || viewer == before) return false;
      said = WindowText(viewer);
      RECT client{};
      ::GetClientRect(viewer, &client);
      return said.empty() && Near(ScreenPixel(viewer, client.right / 2, 110), 0x30, 0x60, 0xC0);
    };
    return WaitUntil(shown, 30000) ? static_cast<long long>(::GetTickCount64() - clicked) : -1;
  }

  // Holds every picture decoder of the program as a stop signal holds a process
  // (under Wine a decoder is a process of the machine's, whose command line names
  // the program's id): alive, doing nothing. Their ids on the machine; none when
  // none could be held.
  static std::vector<std::string> HoldDecoders(DWORD programId) {
    return SignalDecoders(programId, L"STOP", {});
  }
  // Ends the decoders held: the program has ended them on its side already, and
  // the machine keeps a process stopped until it is told otherwise.
  static void EndHeld(const std::vector<std::string>& held) { SignalDecoders(0, L"KILL", held); }
  static std::vector<std::string> SignalDecoders(DWORD programId, const std::wstring& signal,
                                                 const std::vector<std::string>& ids) {
    std::string text = "ids=''\n";
    if (ids.empty()) {
      // A decoder's command line: its program, "--serve" and the program's id.
      text += "for d in /proc/[0-9]*; do\n"
              "  line=$(tr '\\0' ' ' < \"$d/cmdline\" 2>/dev/null)\n"
              "  case \"$line\" in *PelmoPictureDecoder.exe\\ --serve\\ " + std::to_string(programId) +
              "\\ *) ids=\"$ids ${d#/proc/}\" ;; esac\n"
              "done\n";
    } else {
      for (const std::string& id : ids) text += "ids=\"$ids " + id + "\"\n";
    }
    text += "for id in $ids; do kill -" + std::string(signal.begin(), signal.end()) + " $id; done\n";
    return RunDecoderScript(text, 20000);
  }
  // Holds every picture decoder of the program as soon as it runs its own code (a
  // second thread: the one that watches the program), for `milliseconds`, in one
  // script of the machine's that looks every tenth of a second with one pgrep, so
  // that the program's starts meet a machine as busy as a user's, not one making a
  // process for every process it has at each look. One held earlier, in Wine's
  // making of the process, would hold up the call that made it, which Windows does
  // not. Their ids on the machine.
  static std::vector<std::string> HoldDecodersFor(DWORD programId, DWORD milliseconds) {
    const std::string text =
        "ids=''\n"
        "now() { echo $(( $(date +%s%N) / 1000000 )); }\n"
        "end=$(( $(now) + " + std::to_string(milliseconds) + " ))\n"
        "while [ $(now) -lt $end ]; do\n"
        "  for id in $(pgrep -f 'PelmoPictureDecoder[.]exe --serve " + std::to_string(programId) + "( |$)'); do\n"
        "    case \" $ids \" in *\" $id \"*) continue ;; esac\n"
        "    [ \"$(ls /proc/$id/task 2>/dev/null | wc -l)\" -ge 2 ] && kill -STOP $id && ids=\"$ids $id\"\n"
        "  done\n"
        "  sleep 0.1\n"
        "done\n";
    return RunDecoderScript(text, milliseconds + 20000);
  }
  // Runs `text`, a script of the machine's shell that leaves the ids it dealt with in
  // $ids (Wine runs a program of the machine's itself, and hands back no process);
  // those ids once it has ended, none when it could not be run within `milliseconds`.
  static std::vector<std::string> RunDecoderScript(std::string text, DWORD milliseconds) {
    const std::string stem = "pelmo-decoders-" + std::to_string(::GetCurrentProcessId());
    const std::string script = "/tmp/" + stem + ".sh", done = "/tmp/" + stem + ".done";
    const std::wstring doneWindows = L"Z:\\tmp\\" + std::wstring(stem.begin(), stem.end()) + L".done";
    ::DeleteFileW(doneWindows.c_str());
    text += "echo $ids > " + done + ".part && mv " + done + ".part " + done + "\n";
    {
      std::ofstream out("Z:\\tmp\\" + stem + ".sh", std::ios::binary);
      out << text;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring line = L"/bin/sh " + std::wstring(script.begin(), script.end());
    if (!::CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      return {};
    if (info.hProcess != nullptr) ::CloseHandle(info.hProcess);
    if (info.hThread != nullptr) ::CloseHandle(info.hThread);
    if (!WaitUntil([&] { return ::GetFileAttributesW(doneWindows.c_str()) != INVALID_FILE_ATTRIBUTES; }, milliseconds))
      return {};
    std::ifstream in("Z:\\tmp\\" + stem + ".done");
    std::vector<std::string> held;
    for (std::string id; in >> id;) held.push_back(id);
    in.close();
    ::DeleteFileW(doneWindows.c_str());
    ::DeleteFileW((L"Z:\\tmp\\" + std::wstring(stem.begin(), stem.end()) + L".sh").c_str());
    return held;
  }

  static int clicks_;
  // When ClickAndWatch clicked its row.
  static ULONGLONG clickTick_;
};
int CraftedFilePreview::clicks_ = 0;
ULONGLONG CraftedFilePreview::clickTick_ = 0;
BusyLoopBeside* CraftedFilePreview::busyLoop_ = nullptr;
std::wstring* CraftedFilePreview::snapshot_ = nullptr;

TEST_F(CraftedFilePreview, CraftedFilesStayWithinTheBudgetTheWindowAnswersAndTheNextPreviewGivesTheMemoryBack) {
  // The preview's budget is 192 MB; what a viewer, its fonts and the system's caches
  // take besides stays well under the rest of 300 MB. Given back once the next
  // preview starts: within 64 MB of what the program held before the file (what a
  // heap keeps in blocks smaller than a page cannot be given back).
  constexpr SIZE_T kMB = SIZE_T{1} << 20;
  constexpr SIZE_T kMostAbove = 300 * kMB, kKeptAfter = 64 * kMB;
  const auto smallText = [](HWND viewer) -> std::string {
    HWND edit = FindDescendantById(viewer, kRichEditId);
    return edit != nullptr && RichText(edit).find(L"A small text") == 0 ? "" : "not the small text";
  };
  // One program a file: what one file leaves behind (a decoder still running, a
  // heap it swelled, a window it froze) is blamed on that file, not on the next.
  // PELMO_CRAFTED_FILES (names between commas) previews those files alone, for a
  // look at a few; unset, every file.
  const char* only = std::getenv("PELMO_CRAFTED_FILES");
  const ULONGLONG started = ::GetTickCount64();
  for (const CraftedFile& crafted : CraftedFiles()) {
    const std::string name = Narrow(crafted.name);
    if (only != nullptr && *only != '\0' && ("," + std::string(only) + ",").find("," + name + ",") == std::string::npos)
      continue;
    SCOPED_TRACE(name);
    HWND results = StartProgram();
    if (results == nullptr) {
      ADD_FAILURE() << "the program did not start and show the results of the snapshot of P:";
      if (program_ != nullptr) program_->Terminate();
      continue;
    }
    HWND list = FindDescendantById(results, kResultListId);
    HWND tree = FindDescendantById(results, kResultTreeId);
    HWND pane = FindDescendantById(results, kPreviewPaneId);
    ASSERT_TRUE(list != nullptr && tree != nullptr && pane != nullptr);
    ASSERT_EQ(OpenRootFolder(tree, list, L"crafted", L"small.txt"), "");
    // What the program and its decoders hold, idle, once it has done with the
    // folder's listing.
    ASSERT_TRUE(WaitForAnswer(frame_)) << "the program does not answer";
    SIZE_T peakBefore = 0;
    const SIZE_T programIdle = WorkingSet(&peakBefore);
    const SIZE_T baseline = ProgramAndDecoders();
    const ULONGLONG clicked = ::GetTickCount64();
    const Watched seen = ClickAndWatch(list, pane, crafted.name, crafted.shows, baseline);
    if (seen.ranAway) {
      std::printf("%-18s longest answer %.2f s, %d unanswered; idle %llu MB, more than 1024 MB above it\n",
                  name.c_str(), seen.longestAnswerSeconds, seen.unanswered,
                  static_cast<unsigned long long>(baseline / kMB));
      ADD_FAILURE() << "the working set grew past " << (baseline + (SIZE_T{1} << 30)) / kMB
                    << " MB: the program was stopped";
      program_->Terminate();
      continue;
    }
    if (!program_->Running()) {
      ADD_FAILURE() << "the program ended " << (::GetTickCount64() - clicked) / 1000.0 << " s after the click";
      continue;
    }
    EXPECT_EQ(seen.shown, "") << "the preview did not show what it must";
    // No step of the window's thread is long, by its processor time: on a machine
    // whose every core is busy the wall clock stretches short steps past a second.
    EXPECT_LE(seen.longestStepProcessorSeconds, kLongestStepSeconds)
        << "a step of the window's thread took " << seen.longestStepProcessorSeconds << " s of processor time; "
        << seen.unanswered << " questions were not answered within a second";
    EXPECT_LE(seen.highestWorkingSet, baseline + kMostAbove)
        << "the preview took more than the budget, the program and its decoders together";
    // A page's layout takes the questions sent to the window meanwhile: through the
    // window's queue, as input comes, no step of a page's may be long either.
    std::printf("%-18s through the queue: longest answer %.2f s, %d unanswered, step %.2f s of processor time\n",
                name.c_str(), seen.longestQueuedAnswerSeconds, seen.queuedUnanswered,
                seen.longestQueuedStepProcessorSeconds);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0)
      EXPECT_LE(seen.longestQueuedStepProcessorSeconds, kLongestStepSeconds)
          << "a step of the window's thread held its queue for " << seen.longestQueuedStepProcessorSeconds
          << " s of processor time; " << seen.queuedUnanswered << " posted questions waited more than a second";
    const std::wstring shot = L"crafted-" + std::wstring(crafted.name).substr(0, std::wstring(crafted.name).find(L'.'));
    // The pane was seen drawn: many a picture is black in its middle.
    if (seen.shown.empty() && seen.longestStepProcessorSeconds <= kLongestStepSeconds)
      ScreenshotOfPainted(pane, shot);
    else
      Screenshot(frame_, shot);

    // The next preview comes at once, however the last one ended, and the memory
    // goes back.
    const Watched next = ClickAndWatch(list, pane, L"small.txt", smallText, baseline);
    EXPECT_EQ(next.shown, "") << "the small text was not shown after " << name;
    EXPECT_LE(next.longestStepProcessorSeconds, kLongestStepSeconds)
        << "the next click: a step of the window's thread took " << next.longestStepProcessorSeconds
        << " s of processor time; " << next.unanswered << " questions were not answered within a second";
    EXPECT_LE(next.highestWorkingSet, baseline + kMostAbove) << "the next preview took more than the budget";
    SIZE_T after = ProgramAndDecoders();
    WaitUntil([&] { return (after = ProgramAndDecoders()) <= baseline + kKeptAfter; }, 10000);
    EXPECT_LE(after, baseline + kKeptAfter) << "the memory of " << name << " was kept: " << after / kMB << " MB, "
                                            << baseline / kMB << " MB before";
    SIZE_T peak = 0;
    WorkingSet(&peak);
    std::printf("%-18s shown after %.1f s; longest answer %.2f s (step %.2f s of processor time; next click %.2f s), "
                "%d unanswered; idle %llu MB, at most %lld MB above it (program's own peak %lld), %lld MB above it "
                "after\n",
                name.c_str(), seen.shownSeconds, seen.longestAnswerSeconds, seen.longestStepProcessorSeconds,
                next.longestAnswerSeconds, seen.unanswered + next.unanswered,
                static_cast<unsigned long long>(baseline / kMB),
                static_cast<long long>(std::max(seen.highestWorkingSet, next.highestWorkingSet) / kMB) -
                    static_cast<long long>(baseline / kMB),
                static_cast<long long>(peak / kMB) - static_cast<long long>(programIdle / kMB),
                static_cast<long long>(after / kMB) - static_cast<long long>(baseline / kMB));
    // The highest the program itself ever held, between the polls too.
    EXPECT_LE(peak, std::max(peakBefore, programIdle + kMostAbove)) << "the program's peak passed the bound";
    EXPECT_TRUE(program_->Running()) << "the program ended";
    EXPECT_EQ(DecodersFallen(pane), 0) << "a picture decoder fell over " << name;
    ExitProgram();
    // Its picture decoders end with it.
    if (!WaitUntil([] { return ProcessIdsNamed(L"PelmoPictureDecoder.exe").empty(); }, 5000)) {
      ADD_FAILURE() << "a picture decoder outlived the program";
      for (DWORD id : ProcessIdsNamed(L"PelmoPictureDecoder.exe")) {
        if (HANDLE decoder = ::OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
          ::TerminateProcess(decoder, 1);
          ::CloseHandle(decoder);
        }
      }
    }
  }
  std::printf("the crafted files took %.0f s\n", static_cast<double>(::GetTickCount64() - started) / 1000.0);
}

// A click on the next file, made as soon as a page of many form fields, or one of
// tens of thousands of pictures on the canvas at once, is shown, is taken: the
// small text is shown before the window's thread has spent two seconds of processor
// time, and no step of that thread is long. The page's controls and its painting go
// on a short step at a time after the input waiting, not before it.
class NextClickPreview : public CraftedFilePreview {};

TEST_F(NextClickPreview, AClickOnTheNextFileWhileAPageOfFieldsOrPicturesIsShownIsTaken) {
  // What the window's thread may spend from the click until the small text shows:
  // the small text's own preview takes a tenth of it.
  constexpr double kMostWindowSecondsUntilShown = 2.0;
  const auto smallText = [](HWND viewer) -> std::string {
    HWND edit = FindDescendantById(viewer, kRichEditId);
    return edit != nullptr && RichText(edit).find(L"A small text") == 0 ? "" : "not the small text";
  };
  struct ShownPage {
    const wchar_t* name;
    const wchar_t* title;
  };
  for (const ShownPage& page : {ShownPage{L"fields200.html", L"Fields of words"},
                                ShownPage{L"letters200.html", L"Fields of letters"},
                                ShownPage{L"pictures1px.html", L"Pictures of a pixel"}}) {
    const std::string name = Narrow(page.name);
    SCOPED_TRACE(name);
    HWND results = StartProgram();
    ASSERT_NE(results, nullptr) << "the program did not start and show the results of the snapshot of P:";
    HWND list = FindDescendantById(results, kResultListId);
    HWND tree = FindDescendantById(results, kResultTreeId);
    HWND pane = FindDescendantById(results, kPreviewPaneId);
    ASSERT_TRUE(list != nullptr && tree != nullptr && pane != nullptr);
    ASSERT_EQ(OpenRootFolder(tree, list, L"crafted", L"small.txt"), "");
    ASSERT_TRUE(WaitForAnswer(frame_)) << "the program does not answer";
    const SIZE_T baseline = ProgramAndDecoders();

    HWND before = TopViewer(pane);
    ASSERT_EQ(ClickRowName(list, RowOf(list, page.name), (++clicks_ % 2) == 0), L"");
    EXPECT_TRUE(WaitUntil(
        [&] {
          HWND viewer = TopViewer(pane);
          return viewer != nullptr && viewer != before && WindowText(viewer) == page.title;
        },
        120000))
        << "the page was not shown";
    const Watched next = ClickAndWatch(list, pane, L"small.txt", smallText, baseline);
    std::printf("small.txt clicked once %s is shown: shown after %.1f s and %.2f s of the window thread's processor "
                "time; longest step %.2f s of processor time, through the queue %.2f s\n",
                name.c_str(), next.shownSeconds, next.shownWindowSeconds, next.longestStepProcessorSeconds,
                next.longestQueuedStepProcessorSeconds);
    EXPECT_EQ(next.shown, "") << "the click on the next file was not taken";
    EXPECT_LE(next.shownWindowSeconds, kMostWindowSecondsUntilShown)
        << "the click waited for the page: the window's thread spent " << next.shownWindowSeconds
        << " s of processor time before the small text was shown";
    EXPECT_LE(next.longestStepProcessorSeconds, kLongestStepSeconds)
        << "a step of the window's thread took " << next.longestStepProcessorSeconds << " s of processor time";
    EXPECT_TRUE(program_->Running()) << "the program ended";
    ExitProgram();
  }
}

// Pictures as a user meets them, the program beside a busy loop on the one processor
// it shares with it: a photo shown soon after its click; a deleted photo whose first cluster another file took, clicked after
// another photo, clears the pane and says why; a burst of clicks over a folder of
// photos ends on its last file, with every probe answered and no decode started
// after; and no decoder is left once the program has ended, ended by force or by
// the user.
class PicturePreview : public CraftedFilePreview {
 protected:
  // One program for the suite, started at its first page, as for a user who scans
  // P: (the crafted files' programs start on a snapshot of the scan, one a file).
  static void SetUpTestSuite() {
    CraftedFilePreview::SetUpTestSuite();
    PreviewRoad::SetUpTestSuite();
  }
  void SetUp() override { PreviewRoad::SetUp(); }

  // The program's decoders held to the processor the busy loop holds the program
  // to (those it starts later inherit it). Only once the program has come to its
  // results: Wine's own processes it starts on its way (its services) would be held
  // there too, which on a machine they are not.
  static void HoldDecodersBeside(DWORD programId) {
    DWORD_PTR processors = 0, system = 0;
    if (!::GetProcessAffinityMask(program_->Handle(), &processors, &system)) return;
    for (DWORD decoder : DecodersOf(programId))
      if (HANDLE process = ::OpenProcess(PROCESS_SET_INFORMATION, FALSE, decoder)) {
        ::SetProcessAffinityMask(process, processors);
        ::CloseHandle(process);
      }
  }

  // The folder of photos opened on the results of a Quick Scan of P:, its list and
  // the preview pane; empty when it was, else what went wrong.
  static std::string OpenPhotos(HWND& list, HWND& pane) {
    HWND tree = nullptr;
    if (std::string failed = ScanToResults(list, tree, pane); !failed.empty()) return failed;
    return OpenRootFolder(tree, list, L"photos", L"photo12.jpg");
  }

  // The decoders the program started that are alive now.
  static std::vector<DWORD> DecodersOf(DWORD programId) {
    return ProcessIdsNamed(L"PelmoPictureDecoder.exe", programId);
  }

  // Whether no decoder of the ended program is left: none within 2 s of its end, and
  // none started late (a start under way when it ended) in the second after.
  static bool NoDecoderLeftOf(DWORD programId) {
    if (!WaitUntil([&] { return DecodersOf(programId).empty(); }, 2000)) return false;
    return !WaitUntil([&] { return !DecodersOf(programId).empty(); }, 1000);
  }


  // The colour of the square in the middle of photoNN.jpg (map-preview-drive.sh).
  static constexpr COLORREF kPhotoColours[12] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                                                 RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255),
                                                 RGB(255, 128, 0), RGB(128, 0, 255), RGB(0, 128, 128),
                                                 RGB(128, 128, 0), RGB(128, 0, 0),   RGB(0, 0, 128)};
  static std::wstring PhotoName(int index) {
    wchar_t name[32];
    std::swprintf(name, 32, L"photo%02d.jpg", index + 1);
    return name;
  }
  // Whether the image view on top shows the photo: the middle of the picture it
  // draws 200 pixels wide at the top (600 x 400: from 27 to 193) is its colour.
  static bool ShowsPhoto(HWND pane, int index) {
    HWND viewer = TopViewer(pane);
    if (viewer == nullptr || !WindowText(viewer).empty()) return false;
    RECT client{};
    ::GetClientRect(viewer, &client);
    const COLORREF colour = kPhotoColours[index];
    return Near(ScreenPixel(viewer, client.right / 2, 110), GetRValue(colour), GetGValue(colour), GetBValue(colour));
  }
  // Clicks the photo's row; the time of the click, 0 when it could not be made.
  static ULONGLONG ClickPhoto(HWND list, const std::wstring& name) {
    const std::wstring clicked = ClickRowName(list, RowOf(list, name), (++clicks_ % 2) == 0);
    return clicked.empty() ? ::GetTickCount64() : 0;
  }
  // A program of its own, at its first page.
  static bool StartAtFirstPage() {
    delete program_;
    program_ = new ProgramProcess;
    if (!program_->Start()) return false;
    frame_ = WaitForWindow([] { return FindFrame(program_->Id(), kCaption); });
    return frame_ != nullptr;
  }
  // Waits for the photo, at most 20 s; the milliseconds from `since`, or -1.
  static long long WaitForPhoto(HWND pane, int index, ULONGLONG since) {
    return WaitUntil([&] { return ShowsPhoto(pane, index); }, 20000)
               ? static_cast<long long>(::GetTickCount64() - since)
               : -1;
  }

};

TEST_F(PicturePreview, APhotoShowsSoonABurstEndsOnItsLastFileNothingOverwrittenIsShownAndNoDecoderOutlivesTheProgram) {
  HWND list = nullptr, pane = nullptr;
  ASSERT_EQ(OpenPhotos(list, pane), "");
  ASSERT_GE(RowOf(list, L"lost photo.jpg"), 0) << "the deleted photo is not listed";
  std::optional<BusyLoopBeside> busy(std::in_place, program_->Handle());
  ASSERT_TRUE(busy->Sharing()) << "the program and the busy loop could not be held to one processor";
  // The program's decoders run on any of the machine's processors (held to the
  // busy one, Wine makes a photo of 600 x 400 take from half a second to ten).
  // The user clicks once the program runs beside the loop, not in the moment it moved there.
  ASSERT_TRUE(WaitForAnswer(frame_)) << "the program does not answer";

  // A photo, shown within 2 s of its click.
  ULONGLONG clicked = ClickPhoto(list, PhotoName(0));
  ASSERT_NE(clicked, 0u);
  const long long first = WaitForPhoto(pane, 0, clicked);
  std::printf("a photo was shown %lld ms after its click\n", first);
  EXPECT_GE(first, 0) << "the photo was not shown";
  EXPECT_LE(first, 2000) << "the photo took more than 2 s to show";
  Screenshot(pane, L"picture-photo");

  // The deleted photo whose first cluster another file took, after that photo: the
  // photo's view goes, and the pane says why nothing is shown.
  HWND photoView = TopViewer(pane);
  ASSERT_EQ(L"", ClickRowName(list, RowOf(list, L"lost photo.jpg"), (++clicks_ % 2) == 0));
  std::wstring said;
  WaitUntil(
      [&] {
        HWND top = TopViewer(pane);
        said = top != nullptr && top != photoView ? WindowText(top) : L"";
        return !said.empty();
      },
      10000);
  std::printf("the overwritten photo: %ls\n", said.c_str());
  EXPECT_NE(said.find(L"first cluster now belongs to another file"), std::wstring::npos)
      << "the pane does not say why the photo is not shown: " << Narrow(said);
  EXPECT_FALSE(::IsWindow(photoView) && ::IsWindowVisible(photoView)) << "the other photo is still shown";
  EXPECT_FALSE(ShowsPhoto(pane, 0)) << "the other photo is still shown";
  Screenshot(pane, L"picture-overwritten");

  // 100 clicks 200 ms apart over the twelve photos; the window answers throughout,
  // the last photo clicked is shown within 2 s, and no decode starts after it.
  constexpr int kClicks = 100;
  constexpr ULONGLONG kApart = 200;
  int last = 0;
  LRESULT beforeLast = 0;
  {
    AnswerProbe probe(frame_);
    const ULONGLONG start = ::GetTickCount64();
    for (int i = 0; i < kClicks; ++i) {
      const ULONGLONG due = start + i * kApart;
      if (const ULONGLONG now = ::GetTickCount64(); now < due) ::Sleep(static_cast<DWORD>(due - now));
      last = (i * 5) % 12;
      if (i == kClicks - 1) beforeLast = DecodesStarted(pane);
      clicked = ClickPhoto(list, PhotoName(last));
      ASSERT_NE(clicked, 0u) << "click " << i << " could not be made";
    }
    const long long shown = WaitForPhoto(pane, last, clicked);
    const LRESULT started = DecodesStarted(pane);
    // A decode still to come would start within this second or two.
    WaitUntil([&] { return DecodesStarted(pane) != started; }, 2000);
    const LRESULT later = DecodesStarted(pane);
    probe.Stop();
    std::printf("burst of %d clicks in %llu ms: the last photo shown %lld ms after its click; %ld decodes started "
                "(%ld before the last click, %ld two seconds later); %d probes unanswered, the longest answer %.2f s, "
                "the longest step of the window's thread %.2f s of processor time\n",
                kClicks, static_cast<unsigned long long>(clicked - start), shown, static_cast<long>(started),
                static_cast<long>(beforeLast), static_cast<long>(later), probe.unanswered,
                probe.longestAnswerSeconds, probe.longestStepProcessorSeconds);
    // Every probe answered within its second takes no long step of the window's
    // thread, judged by its processor time: the machine's load stretches the wall clock.
    EXPECT_LE(probe.longestStepProcessorSeconds, kLongestStepSeconds)
        << "a step of the window's thread took " << probe.longestStepProcessorSeconds << " s of processor time; "
        << probe.unanswered << " questions were not answered within a second";
    EXPECT_GE(shown, 0) << "the last photo clicked was not shown";
    EXPECT_LE(shown, 2000) << "the last photo clicked took more than 2 s to show";
    EXPECT_GT(started, 0) << "the pane does not tell how many pictures it decoded";
    EXPECT_LE(started - beforeLast, 2) << "decodes of photos left started after the last click";
    EXPECT_EQ(later, started) << "a decode started after the last photo was shown";
    Screenshot(pane, L"picture-burst-last");
  }

  // Ended by force while it decodes: no decoder is left.
  const DWORD forced = Id();
  for (int i = 0; i < 4; ++i) ClickPhoto(list, PhotoName(i));
  EXPECT_FALSE(DecodersOf(forced).empty()) << "no decoder was running when the program was ended";
  program_->Terminate();
  busy.reset();
  EXPECT_TRUE(NoDecoderLeftOf(forced)) << DecodersOf(forced).size() << " decoders outlived the program that was ended";

  // Ended by the user: no decoder is left either.
  ASSERT_TRUE(StartAtFirstPage()) << "the program did not start again";
  ASSERT_EQ(OpenPhotos(list, pane), "");
  busy.emplace(program_->Handle());
  HoldDecodersBeside(Id());
  for (int i = 0; i < 4; ++i) ClickPhoto(list, PhotoName(i));
  const DWORD exited = Id();
  EXPECT_FALSE(DecodersOf(exited).empty()) << "no decoder was running when the program was left";
  ExitProgram();
  busy.reset();
  EXPECT_TRUE(NoDecoderLeftOf(exited)) << DecodersOf(exited).size() << " decoders outlived the program";
}

// A user clicking through a folder faster than the previews come, as one looks
// for a file: 300 clicks 100 ms apart over the folder "mixed" of P: (sixteen files
// of fifteen kinds), then 100 to and fro between its two pages, the program beside
// a busy loop on its processor. The hand does not wait for the program, so the
// clicks are made without asking it anything; the last click wins: its row stays
// selected and its file is shown within 2 s, and no step of the window's thread is
// long while the clicks come.
class ClickBurstPreview : public CraftedFilePreview {
 protected:
  static constexpr const wchar_t* kMixedFiles[] = {
      L"m01.jpg", L"m02.txt", L"m03.rtf", L"m04.png", L"m05.htm", L"m06.zip", L"m07.bmp", L"m08.gif",
      L"m09.xml", L"m10.dbf", L"m11.psd", L"m12.emf", L"m13.tif", L"m14.cab", L"m15.html", L"m16.jpg"};
  // The colour of the square in the middle of m01.jpg (map-preview-drive.sh).
  static constexpr COLORREF kLastPhotoColour = RGB(255, 96, 0);

  // The screen point of each file's name in the list, every row on show (the list
  // scrolled to its last row: the way up may go out of view); empty when one is not.
  static std::vector<POINT> NamePoints(HWND list) {
    ::SendMessageW(list, LVM_ENSUREVISIBLE, ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) - 1, FALSE);
    std::vector<POINT> points;
    RECT client{};
    ::GetClientRect(list, &client);
    RemoteMemory memory(Id(), sizeof(RECT));
    for (const wchar_t* name : kMixedFiles) {
      const int row = RowOf(list, name);
      RECT label{};
      label.left = LVIR_LABEL;
      memory.Write(&label, sizeof(label));
      if (row < 0 || ::SendMessageW(list, LVM_GETITEMRECT, row, memory.Address()) == 0) return {};
      memory.Read(&label, sizeof(label));
      POINT point{label.left + 12, (label.top + label.bottom) / 2};
      if (!::PtInRect(&client, point)) {
        std::printf("%ls at %ld,%ld outside %ldx%ld\n", name, point.x, point.y, client.right, client.bottom);
        Screenshot(frame_, L"click-burst-rows");
        return {};
      }
      ::ClientToScreen(list, &point);
      points.push_back(point);
    }
    return points;
  }

  // Whether the pane shows m01.jpg: the image view on top, its picture drawn (no
  // text of loading), the middle of it the square's colour.
  static bool ShowsLastPhoto(HWND pane) {
    HWND viewer = TopViewer(pane);
    if (viewer == nullptr || !WindowText(viewer).empty()) return false;
    RECT client{};
    ::GetClientRect(viewer, &client);
    return Near(ScreenPixel(viewer, client.right / 2, 110), GetRValue(kLastPhotoColour), GetGValue(kLastPhotoColour),
                GetBValue(kLastPhotoColour));
  }

  // The files of `order` clicked 100 ms apart, the window's answers probed meanwhile;
  // then the wait (at most 20 s) until the last file's row alone is selected and
  // `shown` holds. The milliseconds from the last click (-1: never), with the probe.
  struct Burst {
    long long shownMs = -1;
    double threadSeconds = 0;
    int unanswered = 0;
    double longestAnswerSeconds = 0;
    double longestStepProcessorSeconds = 0;
  };
  static Burst ClickInTurn(HWND list, const std::vector<POINT>& points, const std::vector<size_t>& order,
                           const std::function<bool()>& shown) {
    constexpr ULONGLONG kApart = 100;
    const int lastRow = RowOf(list, kMixedFiles[order.back()]);
    Burst burst;
    AnswerProbe probe(frame_);
    const double threadBefore = ThreadSeconds(frame_);
    const ULONGLONG start = ::GetTickCount64();
    ULONGLONG lastClick = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      const ULONGLONG due = start + i * kApart;
      if (const ULONGLONG now = ::GetTickCount64(); now < due) ::Sleep(static_cast<DWORD>(due - now));
      lastClick = ::GetTickCount64();
      ClickAt(points[order[i]]);
    }
    if (WaitUntil([&] { return SelectedListRow(list) == lastRow && shown(); }, 20000))
      burst.shownMs = static_cast<long long>(::GetTickCount64() - lastClick);
    burst.threadSeconds = ThreadSeconds(frame_) - threadBefore;
    probe.Stop();
    burst.unanswered = probe.unanswered;
    burst.longestAnswerSeconds = probe.longestAnswerSeconds;
    burst.longestStepProcessorSeconds = probe.longestStepProcessorSeconds;
    std::printf("%zu clicks in %llu ms: the last file shown %lld ms after its click; the window's thread spent %.2f s "
                "of processor time; %d probes unanswered, the longest answer %.2f s, the longest step %.2f s\n",
                order.size(), static_cast<unsigned long long>(lastClick - start), burst.shownMs, burst.threadSeconds,
                burst.unanswered, burst.longestAnswerSeconds, burst.longestStepProcessorSeconds);
    return burst;
  }

  // Whether the last file stays: its row alone selected and `shown` holding for 3 s.
  static std::string Stays(HWND list, int row, const std::function<bool()>& shown) {
    WaitUntil([&] { return SelectedListRow(list) != row || !shown(); }, 3000);
    if (!shown()) return "the pane left the last file clicked";
    if (SelectedListRow(list) == row) return "";
    std::string rows;
    for (int other = -1; (other = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, other, LVNI_SELECTED))) >= 0;)
      rows += " " + Narrow(ListItemText(list, Id(), other, 0));
    return "the selection moved after the last file was shown: selected" + rows;
  }
};

TEST_F(ClickBurstPreview, ClicksFasterThanPreviewsEndOnTheLastClickedFileShownAndSelected) {
  HWND results = StartProgram();
  ASSERT_NE(results, nullptr) << "the program did not come to its results";
  HWND list = FindDescendantById(results, kResultListId);
  HWND tree = FindDescendantById(results, kResultTreeId);
  HWND pane = FindDescendantById(results, kPreviewPaneId);
  ASSERT_TRUE(list != nullptr && tree != nullptr && pane != nullptr) << "the results page lacks its list, tree or pane";
  ASSERT_EQ(OpenRootFolder(tree, list, L"mixed", L"m16.jpg"), "");
  ASSERT_TRUE(WaitForAnswer(frame_)) << "the program does not answer";
  const std::vector<POINT> points = NamePoints(list);
  ASSERT_EQ(points.size(), std::size(kMixedFiles)) << "not every file of the folder is on show in the list";
  const int lastRow = RowOf(list, kMixedFiles[0]);
  // The first click as the user's first: once the program can take it.
  ASSERT_EQ(ClickRow(list, RowOf(list, kMixedFiles[1])), L"");

  // The files in an order no two alike in a row, the other photo among the last,
  // and m01.jpg last, not clicked in the 30 clicks before: its own preview, not
  // one left from before, is what the pane must show.
  constexpr int kClicks = 300;
  constexpr size_t kTail[] = {15, 4, 0};
  std::vector<size_t> order;
  unsigned seed = 92;
  size_t previous = 1;
  for (int i = 0; i < kClicks - 3; ++i) {
    seed = seed * 1103515245u + 12345u;
    size_t next = (seed >> 16) % std::size(kMixedFiles);
    while (next == previous || (next == kTail[2] && i >= kClicks - 33) || (i == kClicks - 4 && next == kTail[0]))
      next = (next + 1) % std::size(kMixedFiles);
    order.push_back(previous = next);
  }
  order.insert(order.end(), std::begin(kTail), std::end(kTail));

  const auto showsPhoto = [&] { return ShowsLastPhoto(pane); };
  const Burst mixed = ClickInTurn(list, points, order, showsPhoto);
  if (mixed.shownMs < 0) Screenshot(frame_, L"click-burst-failed");
  EXPECT_GE(mixed.shownMs, 0) << "the last file clicked was not shown, its row alone selected";
  EXPECT_LE(mixed.shownMs, 2000) << "the last file clicked took more than 2 s to show";
  EXPECT_LE(mixed.longestStepProcessorSeconds, kLongestStepSeconds)
      << "a step of the window's thread took " << mixed.longestStepProcessorSeconds << " s of processor time";
  // Nothing of the clicks before comes after: the row and its photo stay.
  EXPECT_EQ(Stays(list, lastRow, showsPhoto), "");
  Screenshot(frame_, L"click-burst-last");

  // 100 clicks to and fro between the two pages end on the second: its page is
  // shown, and the first is not selected again.
  std::vector<size_t> pages;
  for (int i = 0; i < 100; ++i) pages.push_back(i % 2 == 0 ? 4 : 14);
  const auto showsSecondPage = [&] {
    HWND viewer = TopViewer(pane);
    return viewer != nullptr && WindowText(viewer) == L"Page fifteen";
  };
  const Burst twoPages = ClickInTurn(list, points, pages, showsSecondPage);
  if (twoPages.shownMs < 0) Screenshot(frame_, L"click-burst-pages-failed");
  EXPECT_GE(twoPages.shownMs, 0) << "the last page clicked was not shown, its row alone selected";
  EXPECT_LE(twoPages.shownMs, 2000) << "the last page clicked took more than 2 s to show";
  EXPECT_LE(twoPages.longestStepProcessorSeconds, kLongestStepSeconds)
      << "a step of the window's thread took " << twoPages.longestStepProcessorSeconds << " s of processor time";
  EXPECT_EQ(Stays(list, RowOf(list, kMixedFiles[14]), showsSecondPage), "");
  Screenshot(frame_, L"click-burst-pages");
  ExitProgram();
}

// Pages of many pictures (write_picture_pages.py, in the folder "pages" of P:, and
// the crafted page of 130,000 pictures), one program run beside a busy loop on the
// program's processor: no step of the window's thread is long while the pictures
// come (judged by that thread's processor time, as the large text's test judges
// it), the fifty photos of an ordinary page are all on the pane within 3 seconds of
// the click, fifty pictures that take seconds each to decode hold nothing up, and
// the preview after each page is the file clicked.
class PicturePagePreview : public CraftedFilePreview {
 protected:
  // One program for the suite, started at its first page, as for a user who scans
  // P: (the crafted files' programs start on a snapshot of the scan, one a file).
  static void SetUpTestSuite() {
    CraftedFilePreview::SetUpTestSuite();
    PreviewRoad::SetUpTestSuite();
  }
  void SetUp() override { PreviewRoad::SetUp(); }

  // The results of the scan of P:, the folder "pages" open and the program
  // answering; empty when so, else what went wrong.
  static std::string OpenPages(HWND& list, HWND& tree, HWND& pane) {
    if (std::string failed = ScanToResults(list, tree, pane); !failed.empty()) return failed;
    if (std::string failed = OpenRootFolder(tree, list, L"pages", L"small.txt"); !failed.empty()) return failed;
    return WaitForAnswer(frame_) ? "" : "the program does not answer";
  }

  // The colours of photos.html's photos, as write_picture_pages.py gives them.
  static std::vector<COLORREF> PhotoColours() {
    constexpr int kLevels[] = {0x20, 0x60, 0xA0, 0xE0};
    std::vector<COLORREF> colours;
    for (int r : kLevels)
      for (int g : kLevels)
        for (int b : kLevels)
          if (colours.size() < 50) colours.push_back(RGB(r, g, b));
    return colours;
  }

  // How many of the photos the viewer shows: a colour counts once a patch of it
  // (half a photo drawn at 48 x 32) is on the screen.
  static int PhotosShown(HWND viewer) {
    const std::vector<uint32_t> pixels = ScreenPixels(viewer);
    int shown = 0;
    for (COLORREF colour : PhotoColours()) {
      const int count = static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) {
        return std::abs(static_cast<int>((p >> 16) & 0xFF) - GetRValue(colour)) < 20 &&
               std::abs(static_cast<int>((p >> 8) & 0xFF) - GetGValue(colour)) < 20 &&
               std::abs(static_cast<int>(p & 0xFF) - GetBValue(colour)) < 20;
      }));
      if (count >= 48 * 32 / 2) ++shown;
    }
    return shown;
  }

};

TEST_F(PicturePagePreview, PagesOfManyPicturesNeverHoldTheWindowAndTheNextPreviewComes) {
  HWND list = nullptr, tree = nullptr, pane = nullptr;
  ASSERT_EQ(OpenPages(list, tree, pane), "");
  const SIZE_T baseline = WorkingSet();
  BusyLoopBeside busy(program_->Handle());
  ASSERT_TRUE(busy.Sharing()) << "the program and the busy loop could not be held to one processor";
  // The page's preview and the small text's after it: each shown, no step long.
  const auto judge = [](const std::string& what, const Watched& seen) {
    std::printf("%s: longest answer %.2f s, %d unanswered, longest step %.2f s of processor time; through the "
                "queue %.2f s, %d unanswered, step %.2f s\n", what.c_str(), seen.longestAnswerSeconds,
                seen.unanswered, seen.longestStepProcessorSeconds, seen.longestQueuedAnswerSeconds,
                seen.queuedUnanswered, seen.longestQueuedStepProcessorSeconds);
    EXPECT_EQ(seen.shown, "") << what;
    EXPECT_LE(seen.longestStepProcessorSeconds, kLongestStepSeconds)
        << what << ": a step of the window's thread took " << seen.longestStepProcessorSeconds
        << " s of processor time; " << seen.unanswered << " questions were not answered within a second";
    // A step that answers sent questions meanwhile (as a layout does) still holds input.
    EXPECT_LE(seen.longestQueuedStepProcessorSeconds, kLongestStepSeconds)
        << what << ": a step of the window's thread held its queue for " << seen.longestQueuedStepProcessorSeconds
        << " s of processor time; " << seen.queuedUnanswered << " posted questions waited more than a second";
  };
  const auto smallTextAfter = [&](const std::string& page) {
    judge("small.txt after " + page, ClickAndWatch(list, pane, L"small.txt", [](HWND viewer) -> std::string {
      HWND edit = FindDescendantById(viewer, kRichEditId);
      return edit != nullptr && RichText(edit).find(L"A small text") == 0 ? "" : "not the small text";
    }, baseline));
  };

  // Fifty ordinary photos: every one on the pane within 3 seconds of the click.
  const ULONGLONG clicked = ::GetTickCount64();
  ULONGLONG allShown = 0;
  int mostShown = 0;
  judge("photos.html", ClickAndWatch(list, pane, L"photos.html", [&](HWND viewer) -> std::string {
    if (WindowText(viewer) != L"Fifty photos") return "the pane shows " + Narrow(WindowText(viewer));
    mostShown = std::max(mostShown, PhotosShown(viewer));
    if (mostShown < 50) return std::to_string(mostShown) + " of the 50 photos are shown";
    allShown = ::GetTickCount64();
    return "";
  }, baseline));
  std::printf("photos.html: all 50 photos shown %lld ms after the click\n",
              allShown != 0 ? static_cast<long long>(allShown - clicked) : -1ll);
  Screenshot(pane, L"picture-pages-photos");
  EXPECT_TRUE(allShown != 0 && allShown - clicked <= 3000)
      << "the photos were not all shown within 3 s: " << mostShown << " of them at most";
  smallTextAfter("photos.html");

  // The page again, its decoders held (alive, doing nothing, as a stop signal holds
  // a process) as soon as its photos come; the user looks at it a moment, as the
  // preview makes its decoders anew, and clicks the next photo: shown within 2 s.
  {
    HWND before = TopViewer(pane);
    ASSERT_EQ(ClickRowName(list, RowOf(list, L"photos.html"), (++clicks_ % 2) == 0), L"");
    EXPECT_TRUE(WaitUntil(
        [&] {
          HWND viewer = TopViewer(pane);
          return viewer != nullptr && viewer != before && WindowText(viewer) == L"Fifty photos" &&
                 PhotosShown(viewer) >= 1;
        },
        30000))
        << "the page's photos did not come";
    const LRESULT readyBefore = DecodersReady(pane);
    const std::vector<std::string> held = HoldDecoders(Id());
    ASSERT_FALSE(held.empty()) << "no decoder of the program could be held";
    const bool madeAnew = WaitUntil([&] { return DecodersReady(pane) >= readyBefore + 2; }, 20000);
    std::wstring said;
    const long long shown = ClickAndTimeLinePhoto(list, pane, said);
    EndHeld(held);
    std::printf("%zu decoders held during photos.html; %s made anew; the next photo shown %lld ms after its click\n",
                held.size(), madeAnew ? "two" : "not two", shown);
    Screenshot(pane, L"picture-pages-held-decoders");
    EXPECT_GE(shown, 0) << "the next photo was not shown: the pane says \"" << Narrow(said) << "\"";
    EXPECT_LE(shown, 2000) << "the next photo took more than 2 s to show";
  }

  // Fifty pictures of seconds each: the page shows while they wait for the decoder
  // (which takes them one after another, each to its deadline); the file clicked
  // next is shown at once, their jobs dropped.
  judge("slow.html", ClickAndWatch(list, pane, L"slow.html", PicturesCome(L"Fifty slow pictures", 0), baseline));
  Screenshot(pane, L"picture-pages-slow");
  smallTextAfter("slow.html");

  // 130,000 pictures of names that exist nowhere.
  ASSERT_EQ(OpenRootFolder(tree, list, L"crafted", L"pictures130k.html"), "");
  judge("pictures130k.html", ClickAndWatch(list, pane, L"pictures130k.html", PageReady, baseline));
  Screenshot(pane, L"picture-pages-130k");
  smallTextAfter("pictures130k.html");

  // The same page left while it loads, for the small text: the page is fetched and
  // parsed off the window's thread, the viewer saying meanwhile that it loads, as
  // the viewers of the road say it, so the click after it is the window's next
  // step, not the end of the page's parse.
  HANDLE windowThread =
      ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, ::GetWindowThreadProcessId(frame_, nullptr));
  ASSERT_NE(windowThread, nullptr);
  const auto windowThreadSeconds = [&] {
    FILETIME created{}, exited{}, kernel{}, user{};
    ::GetThreadTimes(windowThread, &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
      return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
  };
  HWND before = TopViewer(pane);
  ASSERT_EQ(ClickRowName(list, RowOf(list, L"pictures130k.html"), false), L"");
  EXPECT_TRUE(WaitUntil(
      [&] {
        HWND viewer = TopViewer(pane);
        return viewer != nullptr && viewer != before && WindowText(viewer) == L"Loading the page...";
      },
      30000))
      << "the page's viewer did not say that the page loads";
  const double beforeNextClick = windowThreadSeconds();
  ASSERT_EQ(ClickRowName(list, RowOf(list, L"small.txt"), true), L"");
  const bool smallTextShown = WaitUntil(
      [&] {
        HWND viewer = TopViewer(pane);
        HWND edit = viewer != nullptr ? FindDescendantById(viewer, kRichEditId) : nullptr;
        return edit != nullptr && RichText(edit).find(L"A small text") == 0;
      },
      90000);
  const double spent = windowThreadSeconds() - beforeNextClick;
  ::CloseHandle(windowThread);
  std::printf("small.txt clicked while pictures130k.html loads: shown after %.2f s of the window thread's "
              "processor time\n", spent);
  EXPECT_TRUE(smallTextShown) << "the small text was not shown after a page left while it loads";
  EXPECT_LE(spent, kLongestStepSeconds) << "the click after a page that loads waited for the page: the window's "
                                           "thread spent "
                                        << spent << " s of processor time until the small text was shown";
  EXPECT_TRUE(program_->Running()) << "the program ended";
  ExitProgram();
}

// Pages as users lay them out (write_picture_pages.py, in the folder "pages" of P:),
// each in a program of its own beside a busy loop on the program's processor: a
// line before a picture stays above it, where it is on a page without the picture;
// an album of sixty photos of 1600 x 1200 shown at 200 x 150 is shown whole, every
// photo drawn, within 10 s; and a page of three hundred ordinary photos is shown
// whole too: a photo is held at the size the page shows it, not at its own; a
// page saved with its "_files" folder shows that folder's pictures; a form is shown
// as written and Tab goes from field to field; and after a scroll by the wheel the
// screen shows what a full repaint of that place shows.
class AlbumPagePreview : public CraftedFilePreview {
 protected:
  // The program of the test, at the results of the scan of P:, the folder "pages"
  // open; empty when it is, else what went wrong.
  static std::string OpenPages(HWND& list, HWND& pane) {
    HWND results = StartProgram();
    if (results == nullptr) return "the program did not start and show the results of the snapshot of P:";
    list = FindDescendantById(results, kResultListId);
    HWND tree = FindDescendantById(results, kResultTreeId);
    pane = FindDescendantById(results, kPreviewPaneId);
    if (list == nullptr || tree == nullptr || pane == nullptr) return "the results page has no list, tree or pane";
    if (std::string failed = OpenRootFolder(tree, list, L"pages", L"small.txt"); !failed.empty()) return failed;
    return WaitForAnswer(frame_) ? "" : "the program does not answer";
  }

  // The page's canvas: the window the renderer draws the page in.
  static HWND Canvas(HWND viewer) { return ::FindWindowExW(viewer, nullptr, L"#32770", nullptr); }

  // The page shown, every picture's loading ended ("Ready"): empty when it is.
  static std::function<std::string(HWND)> PageDone(std::wstring title) {
    return [=](HWND viewer) -> std::string {
      if (WindowText(viewer) != title) return "the pane shows " + Narrow(WindowText(viewer));
      return PageReady(viewer);
    };
  }

  // The colours of write_picture_pages.py's photos.
  static std::vector<COLORREF> Colours(std::initializer_list<int> levels, std::size_t count) {
    std::vector<COLORREF> colours;
    for (int r : levels)
      for (int g : levels)
        for (int b : levels)
          if (colours.size() < count) colours.push_back(RGB(r, g, b));
    return colours;
  }

  // The photos whose colour covers at least `least` pixels of the canvas at one
  // look, the page scrolled a screen at a time from its top to its end; the
  // screenshots of the first and the last look are kept.
  static std::set<int> PhotosDrawn(HWND viewer, const std::vector<COLORREF>& colours, int least,
                                   const std::wstring& screenshot) {
    std::set<int> drawn;
    HWND canvas = Canvas(viewer);
    if (canvas == nullptr) return drawn;
    std::vector<uint32_t> last;
    for (int look = 0; look < 200; ++look) {
      const std::vector<uint32_t> pixels = ScreenPixels(canvas);
      if (pixels == last) break;  // the screen did not move: the page's end
      std::vector<int> counts(colours.size(), 0);
      for (uint32_t p : pixels) {
        const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        for (std::size_t i = 0; i < colours.size(); ++i)
          if (std::abs(red - GetRValue(colours[i])) < 16 && std::abs(green - GetGValue(colours[i])) < 16 &&
              std::abs(blue - GetBValue(colours[i])) < 16) {
            ++counts[i];
            break;
          }
      }
      for (std::size_t i = 0; i < colours.size(); ++i)
        if (counts[i] >= least) drawn.insert(static_cast<int>(i));
      if (look == 0) Screenshot(viewer, screenshot + L"-top");
      last = pixels;
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutW(canvas, WM_VSCROLL, SB_PAGEDOWN, 0, SMTO_NORMAL, 5000, &answer);
      // Drawn once the window has painted what the scroll uncovered; at the end nothing moves.
      WaitUntil([&] { return ScreenPixels(canvas) != last; }, 3000);
      ::Sleep(300);  // the rest of the paint
    }
    Screenshot(viewer, screenshot + L"-end");
    return drawn;
  }

  // The topmost row of the canvas with a pixel of the text (dark), and the topmost
  // with at least 100 pixels of the colour; -1 where there is none.
  static int TopRow(const std::vector<uint32_t>& pixels, int width, const std::function<bool(uint32_t)>& sought,
                    int least) {
    if (width <= 0) return -1;
    for (std::size_t row = 0; row * width < pixels.size(); ++row) {
      const auto begin = pixels.begin() + static_cast<std::ptrdiff_t>(row * width);
      if (std::count_if(begin, begin + width, sought) >= least) return static_cast<int>(row);
    }
    return -1;
  }
  static bool Dark(uint32_t p) { return ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96; }
  static bool LinePhoto(uint32_t p) {
    return std::abs(static_cast<int>((p >> 16) & 0xFF) - 0x30) < 24 &&
           std::abs(static_cast<int>((p >> 8) & 0xFF) - 0x60) < 24 && std::abs(static_cast<int>(p & 0xFF) - 0xC0) < 24;
  }

  // write_picture_pages.FORM_CELLS: the cells of the page's first fields, in its order.
  static constexpr COLORREF kCells[] = {RGB(0xFF, 0xD0, 0xD0), RGB(0xD0, 0xFF, 0xD0), RGB(0xD0, 0xD0, 0xFF),
                                        RGB(0xFF, 0xFF, 0xC0), RGB(0xC0, 0xFF, 0xFF), RGB(0xFF, 0xC0, 0xFF),
                                        RGB(0xFF, 0xE0, 0xA0)};
  enum Cell { kTicked, kUnticked, kChosen, kUnchosen, kList, kField, kArea };
  // The canvas's scroll procedure's messages: the vertical position set and asked.
  static constexpr UINT kSetVerticalPosition = 0x403, kGetVerticalPosition = 0x405, kGetVerticalRange = 0x407;

  static bool Near(uint32_t p, COLORREF c, int tolerance = 6) {
    return std::abs(static_cast<int>((p >> 16) & 0xFF) - GetRValue(c)) <= tolerance &&
           std::abs(static_cast<int>((p >> 8) & 0xFF) - GetGValue(c)) <= tolerance &&
           std::abs(static_cast<int>(p & 0xFF) - GetBValue(c)) <= tolerance;
  }

  // The smallest rectangle of the canvas holding every pixel of the colour (empty: none).
  static RECT RegionOf(const std::vector<uint32_t>& pixels, int width, COLORREF colour) {
    RECT r{width, 1 << 30, -1, -1};
    for (std::size_t i = 0; i < pixels.size(); ++i)
      if (Near(pixels[i], colour)) {
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                 std::max<LONG>(r.bottom, y + 1)};
      }
    return r.right < 0 ? RECT{} : r;
  }

  // The dark pixels in the rectangle, and the columns that hold one.
  static std::pair<int, int> DarkIn(const std::vector<uint32_t>& pixels, int width, const RECT& r) {
    int dark = 0, columns = 0;
    for (int x = r.left; x < r.right; ++x) {
      int column = 0;
      for (int y = r.top; y < r.bottom; ++y) column += Dark(pixels[static_cast<std::size_t>(y) * width + x]) ? 1 : 0;
      dark += column;
      columns += column > 0 ? 1 : 0;
    }
    return {dark, columns};
  }

  static POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  // The middle of the white inside of the field in the cell (where a click goes into it).
  static POINT FieldIn(const std::vector<uint32_t>& pixels, int width, const RECT& cell) {
    RECT white{cell.right, cell.bottom, cell.left, cell.top};
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x)
        if ((pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF) == 0xFFFFFF) {
          white = RECT{std::min<LONG>(white.left, x), std::min<LONG>(white.top, y), std::max<LONG>(white.right, x + 1),
                       std::max<LONG>(white.bottom, y + 1)};
        }
    return white.right > white.left ? Middle(white) : Middle(cell);
  }

  // The window with the keyboard focus in the program's thread of `window`.
  static HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
  }

  // Where the window lies on the canvas (client coordinates).
  static RECT PlaceOn(HWND canvas, HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, canvas, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  // Keys through SendInput, as the keyboard gives them.
  static void Keys(std::initializer_list<std::pair<WORD, bool>> keys) {
    std::vector<INPUT> inputs;
    for (const auto& [key, up] : keys) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = key;
      input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
      inputs.push_back(input);
    }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }

  // Characters typed through SendInput.
  static void Type(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (wchar_t c : text)
      for (DWORD up : {0ul, static_cast<unsigned long>(KEYEVENTF_KEYUP)}) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = c;
        input.ki.dwFlags = KEYEVENTF_UNICODE | up;
        inputs.push_back(input);
      }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }

  // Notches of the wheel (negative: towards the user, down the page) with the
  // pointer over the middle of the canvas.
  static void Wheel(HWND canvas, int notches) {
    RECT r{};
    ::GetClientRect(canvas, &r);
    POINT at = Middle(r);
    ::ClientToScreen(canvas, &at);
    const LONG width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    std::vector<INPUT> inputs(1 + std::abs(notches));
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[0].mi.dx = static_cast<LONG>((static_cast<LONGLONG>(at.x) * 65536 + width - 1) / width);
    inputs[0].mi.dy = static_cast<LONG>((static_cast<LONGLONG>(at.y) * 65536 + height - 1) / height);
    for (std::size_t i = 1; i < inputs.size(); ++i) {
      inputs[i].type = INPUT_MOUSE;
      inputs[i].mi.dwFlags = MOUSEEVENTF_WHEEL;
      inputs[i].mi.mouseData = static_cast<DWORD>(notches < 0 ? -WHEEL_DELTA : WHEEL_DELTA);
    }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }

  // Notches of the wheel as Wheel turns them, and a wait (bounded) until the page
  // has scrolled by them, 30 pixels a notch within its range: "" when it has.
  static std::string WheelAndWait(HWND canvas, int notches) {
    DWORD_PTR from = 0, range = 0;
    ::SendMessageTimeoutW(canvas, kGetVerticalPosition, 0, 0, SMTO_NORMAL, 10000, &from);
    ::SendMessageTimeoutW(canvas, kGetVerticalRange, 0, 0, SMTO_NORMAL, 10000, &range);
    const long long expected =
        std::clamp<long long>(static_cast<long long>(from) - 30LL * notches, 0, static_cast<long long>(range));
    Wheel(canvas, notches);
    DWORD_PTR now = 0;
    const bool reached = WaitUntil([&] {
      return ::SendMessageTimeoutW(canvas, kGetVerticalPosition, 0, 0, SMTO_NORMAL, 5000, &now) != 0 &&
             static_cast<long long>(now) == expected;
    }, 30000);
    return reached ? "" : "the page is at " + std::to_string(now) + ", not " + std::to_string(expected);
  }

  // The canvas as the screen shows it once its painting has ended: five looks a
  // quarter of a second apart the same (20 s at most).
  static std::vector<uint32_t> Settled(HWND canvas) {
    std::vector<uint32_t> last = ScreenPixels(canvas);
    int same = 0;
    // Unchanged for a second: the steps of a paint follow each other on a timer, which
    // a busy loop on the program's processor holds back.
    for (int look = 0; look < 80 && same < 4; ++look) {
      ::Sleep(250);
      WaitForAnswer(canvas);
      std::vector<uint32_t> now = ScreenPixels(canvas);
      same = now == last ? same + 1 : 0;
      last = std::move(now);
    }
    return last;
  }

  // What the screen shows of the canvas once its painting has ended, against what
  // it shows after a full repaint: "" when the same, else where they differ. The
  // screenshots of both are kept under `shot`.
  static std::string SameAsFullRepaint(HWND canvas, const std::wstring& shot) {
    const std::vector<uint32_t> shown = Settled(canvas);
    Screenshot(canvas, shot + L"-shown");
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(canvas, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer);
    ::RedrawWindow(canvas, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const std::vector<uint32_t> repainted = Settled(canvas);
    Screenshot(canvas, shot + L"-repainted");
    if (shown.size() != repainted.size()) return "the canvas changed its size";
    RECT client{};
    ::GetClientRect(canvas, &client);
    // A field's caret blinks: its place is not compared.
    RECT caret{};
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (::GetGUIThreadInfo(::GetWindowThreadProcessId(canvas, nullptr), &info) && info.hwndCaret != nullptr) {
      caret = info.rcCaret;
      ::MapWindowPoints(info.hwndCaret, canvas, reinterpret_cast<POINT*>(&caret), 2);
      ::InflateRect(&caret, 2, 2);
    }
    int differ = 0, firstRow = -1;
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (shown[i] != repainted[i] &&
          !::PtInRect(&caret, POINT{static_cast<LONG>(i % std::max<LONG>(client.right, 1)),
                                    static_cast<LONG>(i / std::max<LONG>(client.right, 1))})) {
        ++differ;
        if (firstRow < 0) firstRow = static_cast<int>(i / std::max<LONG>(client.right, 1));
      }
    return differ == 0 ? "" : std::to_string(differ) + " pixels differ from a full repaint, from row " +
                                  std::to_string(firstRow);
  }

  // Judges a page's preview: shown, no step of the window's thread long.
  static void Judge(const std::string& what, const Watched& seen) {
    std::printf("%s: shown after %.1f s; longest answer %.2f s, %d unanswered, longest step %.2f s of processor "
                "time\n",
                what.c_str(), seen.shownSeconds, seen.longestAnswerSeconds, seen.unanswered,
                seen.longestStepProcessorSeconds);
    EXPECT_EQ(seen.shown, "") << what;
    EXPECT_LE(seen.longestStepProcessorSeconds, kLongestStepSeconds)
        << what << ": a step of the window's thread took " << seen.longestStepProcessorSeconds << " s of processor time";
  }
};

TEST_F(AlbumPagePreview, TheLineBeforeAPictureStaysAboveItWhereItIsWithoutThePicture) {
  HWND list = nullptr, pane = nullptr;
  ASSERT_EQ(OpenPages(list, pane), "");
  const SIZE_T baseline = ProgramAndDecoders();
  // Where the line is on the page without the picture.
  Judge("line-alone.html", ClickAndWatch(list, pane, L"line-alone.html", PageDone(L"A line alone"), baseline));
  HWND viewer = TopViewer(pane);
  ASSERT_NE(viewer, nullptr);
  RECT client{};
  ::GetClientRect(Canvas(viewer), &client);
  const int alone = TopRow(ScreenPixels(Canvas(viewer)), client.right, Dark, 1);
  Screenshot(pane, L"album-line-alone");
  ASSERT_GE(alone, 0) << "the line is not shown on the page without the picture";

  // The page with the picture: the line at the same place, the picture below it.
  Judge("line.html", ClickAndWatch(list, pane, L"line.html", [](HWND shown) -> std::string {
    if (std::string done = PageDone(L"A line and a picture")(shown); !done.empty()) return done;
    RECT area{};
    ::GetClientRect(Canvas(shown), &area);
    return TopRow(ScreenPixels(Canvas(shown)), area.right, LinePhoto, 100) >= 0 ? "" : "the picture is not drawn";
  }, baseline));
  viewer = TopViewer(pane);
  ASSERT_NE(viewer, nullptr);
  ::GetClientRect(Canvas(viewer), &client);
  const std::vector<uint32_t> pixels = ScreenPixels(Canvas(viewer));
  const int line = TopRow(pixels, client.right, Dark, 1), picture = TopRow(pixels, client.right, LinePhoto, 100);
  Screenshot(pane, L"album-line-and-picture");
  std::printf("the line's top: %d without the picture, %d with it; the picture's top %d (a canvas %ld x %ld)\n", alone,
              line, picture, client.right, client.bottom);
  EXPECT_EQ(line, alone) << "the line is not where it is without the picture";
  EXPECT_GT(picture, line + 10) << "the picture is not below the line";
  EXPECT_TRUE(program_->Running()) << "the program ended";
  program_->Terminate();
}

TEST_F(AlbumPagePreview, AnAlbumOfSixtyLargePhotosIsShownWholeWithinTenSeconds) {
  HWND list = nullptr, pane = nullptr;
  ASSERT_EQ(OpenPages(list, pane), "");
  const SIZE_T baseline = ProgramAndDecoders();
  const Watched seen = ClickAndWatch(list, pane, L"album.html", PageDone(L"Sixty photos"), baseline);
  Judge("album.html", seen);
  HWND viewer = TopViewer(pane);
  ASSERT_NE(viewer, nullptr);
  const std::wstring status = StatusText(viewer);
  std::printf("album.html: %ls; held at most %llu MB above idle\n", status.c_str(),
              static_cast<unsigned long long>((seen.highestWorkingSet - std::min(seen.highestWorkingSet, baseline)) >> 20));
  EXPECT_EQ(status.find(L"left out"), std::wstring::npos) << "part of the album was left out: " << Narrow(status);
  EXPECT_LE(seen.shownSeconds, 10.0) << "the album's photos took more than 10 s";
  // The square in each photo's middle, 100 x 75 on the page: half of it at least at one look.
  const std::set<int> drawn =
      PhotosDrawn(viewer, Colours({0x20, 0x60, 0xA0, 0xE0}, 60), 100 * 75 * 4 / 10, L"album-sixty");
  EXPECT_EQ(drawn.size(), 60u) << "of the 60 photos " << drawn.size() << " were drawn";
  // Sixty notches of the wheel back up the album: the screen shows what a full repaint shows.
  HWND canvas = Canvas(viewer);
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(ClickWhenReady(canvas, POINT{2, 2}), L"");  // the page takes the wheel
  ASSERT_EQ(WheelAndWait(canvas, 60), "");
  EXPECT_EQ(SameAsFullRepaint(canvas, L"album-wheel"), "") << "the album after 60 notches of the wheel";
  EXPECT_TRUE(program_->Running()) << "the program ended";
  program_->Terminate();
}

TEST_F(AlbumPagePreview, APageOfThreeHundredOrdinaryPhotosIsShownWhole) {
  HWND list = nullptr, pane = nullptr;
  ASSERT_EQ(OpenPages(list, pane), "");
  const SIZE_T baseline = ProgramAndDecoders();
  const Watched seen = ClickAndWatch(list, pane, L"many.html", PageDone(L"Three hundred photos"), baseline);
  Judge("many.html", seen);
  HWND viewer = TopViewer(pane);
  ASSERT_NE(viewer, nullptr);
  const std::wstring status = StatusText(viewer);
  std::printf("many.html: %ls\n", status.c_str());
  EXPECT_EQ(status.find(L"left out"), std::wstring::npos) << "part of the page was left out: " << Narrow(status);
  const std::set<int> drawn = PhotosDrawn(viewer, Colours({0x10, 0x38, 0x60, 0x88, 0xB0, 0xD8, 0xFF}, 300),
                                          48 * 32 * 4 / 10, L"album-three-hundred");
  EXPECT_EQ(drawn.size(), 300u) << "of the 300 photos " << drawn.size() << " were drawn";
  EXPECT_TRUE(program_->Running()) << "the program ended";
  program_->Terminate();
}

// A form as written (write_picture_pages.form), beside a busy loop on the program's
// processor: its checked tick box and radio button show their marks where the
// unchecked ones show none, its list the option selected, its field and area their
// text; Tab goes from field to field in the page's order and Shift+Tab back; 5,000
// letters typed into its area are drawn as a full repaint draws them; and after
// bursts of the wheel, and at the page's end, the screen shows what a full repaint
// of that place shows.
TEST_F(AlbumPagePreview, AFormIsShownAsWrittenTabGoesFromFieldToFieldAndScrollsLeaveNoSmear) {
  HWND list = nullptr, pane = nullptr;
  ASSERT_EQ(OpenPages(list, pane), "");
  const SIZE_T baseline = ProgramAndDecoders();
  Judge("form.html", ClickAndWatch(list, pane, L"form.html", PageDone(L"Form as written"), baseline));
  HWND viewer = TopViewer(pane);
  ASSERT_NE(viewer, nullptr);
  HWND canvas = Canvas(viewer);
  ASSERT_NE(canvas, nullptr);
  RECT client{};
  ::GetClientRect(canvas, &client);
  const std::vector<uint32_t> pixels = Settled(canvas);
  Screenshot(pane, L"form-as-written");

  // Each field in its cell, its marks and text as written.
  RECT cells[std::size(kCells)];
  for (std::size_t i = 0; i < std::size(kCells); ++i) {
    cells[i] = RegionOf(pixels, client.right, kCells[i]);
    ASSERT_GT(cells[i].right, cells[i].left) << "the cell of field " << i << " is not shown";
  }
  const auto ticked = DarkIn(pixels, client.right, cells[kTicked]);
  const auto unticked = DarkIn(pixels, client.right, cells[kUnticked]);
  const auto chosen = DarkIn(pixels, client.right, cells[kChosen]);
  const auto unchosen = DarkIn(pixels, client.right, cells[kUnchosen]);
  std::printf("dark pixels: tick box %d and %d, radio button %d and %d\n", ticked.first, unticked.first, chosen.first,
              unchosen.first);
  EXPECT_GE(ticked.first, unticked.first + 5) << "the checked tick box shows no tick";
  EXPECT_GE(chosen.first, unchosen.first + 5) << "the checked radio button shows no dot";
  // The selected option is eight wide letters, the first one narrow letter.
  const auto listed = DarkIn(pixels, client.right, cells[kList]);
  EXPECT_GE(listed.second, 40) << "the list does not show its selected option (" << listed.second << " columns)";
  EXPECT_GT(DarkIn(pixels, client.right, cells[kField]).first, 20) << "the field's value is not drawn";
  EXPECT_GT(DarkIn(pixels, client.right, cells[kArea]).first, 20) << "the area's text is not drawn";

  // Into the field, then Tab: the area, the tick boxes, the radio buttons, the list
  // come before it in the page's order only on Shift+Tab; after it the area, then the
  // 40 fields of the lines below, each lower on the page than the last.
  ASSERT_EQ(ClickWhenReady(canvas, FieldIn(pixels, client.right, cells[kField])), L"");
  auto focusIn = [&](const RECT& cell) {
    return WaitUntil([&] {
      HWND focus = FocusOf(canvas);
      if (focus == nullptr || ::GetParent(focus) != canvas) return false;
      // Its top-left corner: a list's window reaches down over the list it opens.
      const RECT placed = PlaceOn(canvas, focus);
      return ::PtInRect(&cell, POINT{placed.left + 3, placed.top + 3}) != FALSE;
    }, 10000);
  };
  EXPECT_TRUE(focusIn(cells[kField])) << "the click did not put the focus into the field";
  Keys({{VK_TAB, false}, {VK_TAB, true}});
  EXPECT_TRUE(focusIn(cells[kArea])) << "Tab did not go from the field to the area";
  // Shift+Tab back through the field, the list and the radio buttons to the first tick box.
  for (Cell cell : {kField, kList, kUnchosen, kChosen, kUnticked, kTicked}) {
    Keys({{VK_SHIFT, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_SHIFT, true}});
    EXPECT_TRUE(focusIn(cells[cell])) << "Shift+Tab did not reach field " << cell;
  }
  // Tab forward to the area and on through the lines' fields, each below the last.
  for (Cell cell : {kUnticked, kChosen, kUnchosen, kList, kField, kArea}) {
    Keys({{VK_TAB, false}, {VK_TAB, true}});
    EXPECT_TRUE(focusIn(cells[cell])) << "Tab did not reach field " << cell;
  }
  HWND before = FocusOf(canvas);
  int lastTop = -1;
  for (int line = 0; line < 30; ++line) {
    Keys({{VK_TAB, false}, {VK_TAB, true}});
    HWND now = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
      now = FocusOf(canvas);
      return now != nullptr && now != before && ::GetParent(now) == canvas;
    }, 10000)) << "Tab " << line << " after the area did not move the focus";
    // Scrolled to it: its place on the page is its place on the canvas plus the scroll.
    const int top = PlaceOn(canvas, now).top + static_cast<int>(::SendMessageW(canvas, kGetVerticalPosition, 0, 0));
    EXPECT_GT(top, lastTop) << "Tab " << line << " went up the page";
    lastTop = top;
    before = now;
  }
  Screenshot(pane, L"form-tabbed");

  // The area typed into: 5,000 letters in words, drawn as a full repaint draws them.
  ::SendMessageW(canvas, kSetVerticalPosition, 0, 0);
  ASSERT_EQ(ClickWhenReady(canvas, FieldIn(pixels, client.right, cells[kArea])), L"");
  ASSERT_TRUE(focusIn(cells[kArea]));
  HWND area = FocusOf(canvas);
  const std::size_t written = static_cast<std::size_t>(::GetWindowTextLengthW(area));
  std::wstring typed;
  while (typed.size() < 5000) typed += L"abcdefghi ";
  typed.resize(5000);
  for (std::size_t at = 0; at < typed.size(); at += 250) {
    Type(typed.substr(at, 250));
    EXPECT_TRUE(WaitUntil([&] {
      DWORD_PTR length = 0;
      ::SendMessageTimeoutW(area, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &length);
      return length >= written + std::min(typed.size(), at + 250);
    }, 30000)) << "the letters typed did not reach the area";
  }
  EXPECT_EQ(SameAsFullRepaint(canvas, L"form-typed"), "") << "the area typed into";

  // Bursts of ten notches down and up, the field still focused: the screen shows
  // what a full repaint shows.
  for (int burst = 0; burst < 5; ++burst) {
    ASSERT_EQ(WheelAndWait(canvas, burst % 2 == 0 ? -10 : 10), "") << "burst " << burst;
    EXPECT_EQ(SameAsFullRepaint(canvas, L"form-wheel-" + std::to_wstring(burst)), "") << "burst " << burst;
  }
  // The page's end, after 200 notches.
  ASSERT_EQ(WheelAndWait(canvas, -200), "");
  EXPECT_EQ(SameAsFullRepaint(canvas, L"form-end"), "") << "the page's end";
  EXPECT_TRUE(program_->Running()) << "the program ended";
  program_->Terminate();
}

// A page saved with its pictures in its folder "Holiday album_files", which it names
// relative to itself (escaped, "Holiday%20album_files/", and plain): shown from its
// temporary copy, its pictures are the recovered files of that folder, every one drawn.
TEST_F(AlbumPagePreview, ASavedPageShowsThePicturesOfItsFilesFolder) {
  HWND list = nullptr, pane = nullptr;
  ASSERT_EQ(OpenPages(list, pane), "");
  const SIZE_T baseline = ProgramAndDecoders();
  const Watched seen = ClickAndWatch(list, pane, L"Holiday album.html", PageDone(L"Holiday album"), baseline);
  Judge("Holiday album.html", seen);
  HWND viewer = TopViewer(pane);
  ASSERT_NE(viewer, nullptr);
  const std::wstring status = StatusText(viewer);
  std::printf("Holiday album.html: %ls\n", status.c_str());
  const std::vector<COLORREF> colours = {RGB(0xE0, 0x20, 0x20), RGB(0x20, 0xE0, 0x20), RGB(0x20, 0x20, 0xE0),
                                         RGB(0xE0, 0xE0, 0x20), RGB(0x20, 0xE0, 0xE0), RGB(0xE0, 0x20, 0xE0)};
  const std::set<int> drawn = PhotosDrawn(viewer, colours, 200 * 150 * 4 / 10, L"album-saved-page");
  EXPECT_EQ(drawn.size(), colours.size()) << "of the 6 photos of the page's folder " << drawn.size() << " were drawn";
  EXPECT_TRUE(program_->Running()) << "the program ended";
  program_->Terminate();
}

// Input given while a page keeps the window's thread busy, beside a busy loop on the
// program's processor: 300 notches of the wheel spun over an album of 300 photos (as
// fast as a hand spins it) keep no click waiting behind them; and the clicks and keys
// given to a large form as soon as it shows go, in order, where they go once its
// fields have all been taken.
class PageInputPreview : public AlbumPagePreview {
 protected:
  // Notches of the wheel down the page, one at a time as a hand spins it, the pointer
  // over the middle of the canvas (moved there first, and not again).
  static void SpinWheelDown(HWND canvas, int notches) {
    Wheel(canvas, -1);
    INPUT notch{};
    notch.type = INPUT_MOUSE;
    notch.mi.dwFlags = MOUSEEVENTF_WHEEL;
    notch.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
    for (int i = 1; i < notches; ++i) {
      ::Sleep(20);
      ::SendInput(1, &notch, sizeof(INPUT));
    }
  }

  // The screen point of the name of the list's row (empty: not found).
  static std::optional<POINT> NamePoint(HWND list, int row) {
    ::SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    RemoteMemory memory(Id(), sizeof(RECT));
    RECT label{};
    label.left = LVIR_LABEL;
    memory.Write(&label, sizeof(label));
    if (row < 0 || ::SendMessageW(list, LVM_GETITEMRECT, row, memory.Address()) == 0) return std::nullopt;
    memory.Read(&label, sizeof(label));
    POINT point{label.left + 12, (label.top + label.bottom) / 2};
    ::ClientToScreen(list, &point);
    return point;
  }

  // The program of the test at the folder "pages", its page `name` clicked in the
  // list and shown under its title (its pictures may still load): empty when it is,
  // else what went wrong.
  static std::string ShowPage(const wchar_t* name, const std::wstring& title, HWND& list, HWND& pane, HWND& viewer,
                              HWND& canvas) {
    if (std::string failed = OpenPages(list, pane); !failed.empty()) return failed;
    HWND before = TopViewer(pane);
    if (!ClickRowName(list, RowOf(list, name), (++clicks_ % 2) == 0).empty()) return "the page's row was not clicked";
    viewer = nullptr;
    WaitUntil([&] {
      HWND shown = TopViewer(pane);
      return shown != nullptr && shown != before && WindowText(shown) == title && (viewer = shown) != nullptr;
    }, 120000);
    canvas = viewer != nullptr ? Canvas(viewer) : nullptr;
    return canvas != nullptr ? "" : Narrow(name) + " was not shown";
  }

  // write_picture_pages.HELD_CELLS and HELD_VALUES: the large form's four fields.
  static constexpr COLORREF kHeldCells[] = {RGB(0xFF, 0xD0, 0xD0), RGB(0xD0, 0xFF, 0xD0), RGB(0xD0, 0xD0, 0xFF),
                                            RGB(0xFF, 0xFF, 0xC0)};
  static constexpr const wchar_t* kHeldValues[] = {L"Alpha", L"Bravo", L"Charlie", L"Delta"};

  // The text of the page's focused field once it lies in the cell and holds `sought`
  // (bounded); what it holds, or what went wrong.
  static std::wstring FocusedFieldText(HWND canvas, const RECT& cell, const std::wstring& sought) {
    std::wstring text = L"<no field of the cell focused>";
    WaitUntil([&] {
      HWND focus = FocusOf(canvas);
      if (focus == nullptr || ::GetParent(focus) != canvas) return false;
      const RECT placed = PlaceOn(canvas, focus);
      if (!::PtInRect(&cell, POINT{placed.left + 3, placed.top + 3})) return false;
      // Asked of the control itself: the text typed into it is its own.
      wchar_t typed[256] = {};
      DWORD_PTR copied = 0;
      ::SendMessageTimeoutW(focus, WM_GETTEXT, std::size(typed), reinterpret_cast<LPARAM>(typed), SMTO_NORMAL, 5000,
                            &copied);
      text.assign(typed, std::min<std::size_t>(copied, std::size(typed) - 1));
      return text.find(sought) != std::wstring::npos;
    }, 60000);
    return text;
  }
};

TEST_F(PageInputPreview, AClickAfterThreeHundredNotchesOfTheWheelOverAnAlbumIsTakenAtOnce) {
  // What the window's thread may spend from the click until the list's selection
  // moves, and until the photo clicked shows.
  constexpr double kMostSecondsUntilSelected = 1.0, kMostSecondsUntilShown = 2.0;
  HWND list = nullptr, pane = nullptr, viewer = nullptr, canvas = nullptr;
  ASSERT_EQ(ShowPage(L"album300.html", L"Album of 300", list, pane, viewer, canvas), "");
  ASSERT_EQ(ClickWhenReady(canvas, POINT{2, 2}), L"");  // the page takes the wheel
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(canvas) == canvas; }, 30000)) << "the page did not take the focus";
  const int row = RowOf(list, L"line.jpg");
  const std::optional<POINT> next = NamePoint(list, row);
  ASSERT_TRUE(next.has_value()) << "line.jpg is not listed";

  SpinWheelDown(canvas, 300);
  const double atClick = ThreadSeconds(frame_);
  ClickAt(*next);
  const bool selected = WaitUntil([&] { return SelectedListRow(list) == row; }, 120000);
  const double untilSelected = ThreadSeconds(frame_) - atClick;
  const bool shown = WaitUntil([&] {
    HWND now = TopViewer(pane);
    if (now == nullptr || now == viewer || !WindowText(now).empty()) return false;
    RECT client{};
    ::GetClientRect(now, &client);
    return ::Near(ScreenPixel(now, client.right / 2, 110), 0x30, 0x60, 0xC0);
  }, 120000);
  const double untilShown = ThreadSeconds(frame_) - atClick;
  Screenshot(pane, L"wheel-then-click");
  std::printf("line.jpg clicked after 300 notches of the wheel over album300.html: selected after %.2f s and shown "
              "after %.2f s of the window thread's processor time\n",
              untilSelected, untilShown);
  ASSERT_TRUE(selected) << "the click on line.jpg was not taken";
  EXPECT_LE(untilSelected, kMostSecondsUntilSelected)
      << "the click waited behind the wheel: " << untilSelected << " s of the window thread's processor time";
  EXPECT_TRUE(shown) << "line.jpg was not shown";
  EXPECT_LE(untilShown, kMostSecondsUntilShown)
      << "the photo waited behind the wheel: " << untilShown << " s of the window thread's processor time";
  EXPECT_TRUE(program_->Running()) << "the program ended";
  program_->Terminate();
}

TEST_F(PageInputPreview, ClicksAndKeysGivenWhileALargeFormIsTakenGoWhereTheyGoOnceItIsWhole) {
  HWND list = nullptr, pane = nullptr, viewer = nullptr, canvas = nullptr;
  ASSERT_EQ(ShowPage(L"held.html", L"A large form", list, pane, viewer, canvas), "");
  RECT client{};
  ::GetClientRect(canvas, &client);
  // As soon as its four fields are drawn.
  std::vector<uint32_t> pixels;
  RECT cells[std::size(kHeldCells)]{};
  ASSERT_TRUE(WaitUntil([&] {
    pixels = ScreenPixels(canvas);
    for (std::size_t i = 0; i < std::size(kHeldCells); ++i) {
      cells[i] = RegionOf(pixels, client.right, kHeldCells[i]);
      if (cells[i].right <= cells[i].left) return false;
    }
    return true;
  }, 60000)) << (Screenshot(pane, L"held-form-not-drawn"), "the form's fields were not drawn");
  POINT first = FieldIn(pixels, client.right, cells[0]), last = FieldIn(pixels, client.right, cells[3]);
  ::ClientToScreen(canvas, &first);
  ::ClientToScreen(canvas, &last);
  // Into the first field, Tab, Tab and letters; into the last, and letters.
  ClickAt(first);
  Keys({{VK_TAB, false}, {VK_TAB, true}, {VK_TAB, false}, {VK_TAB, true}});
  Type(L"xyz");
  ClickAt(last);
  Type(L"uvw");

  const std::wstring fourth = FocusedFieldText(canvas, cells[3], L"uvw");
  Screenshot(pane, L"held-form-typed");
  std::printf("held.html: the fourth field holds \"%ls\"\n", fourth.c_str());
  EXPECT_NE(fourth.find(L"uvw"), std::wstring::npos) << "the letters after the click did not reach the fourth field: "
                                                      << Narrow(fourth);
  // Once the form is whole, each field as the keys left it: the third the letters
  // after two Tabs, the first none.
  for (int field : {2, 0, 1}) {
    ASSERT_EQ(ClickWhenReady(canvas, FieldIn(pixels, client.right, cells[field])), L"");
    const std::wstring text = FocusedFieldText(canvas, cells[field], kHeldValues[field]);
    std::printf("held.html: field %d holds \"%ls\"\n", field, text.c_str());
    if (field == 2)
      EXPECT_NE(text.find(L"xyz"), std::wstring::npos) << "the letters after two Tabs did not reach the third field";
    else
      EXPECT_EQ(text, kHeldValues[field]) << "field " << field << " took letters meant for another";
  }
  EXPECT_TRUE(program_->Running()) << "the program ended";
  program_->Terminate();
}

// A decoder ended from outside in the middle of a photo says nothing of the photo,
// however often: the photo goes to another decoder and is shown. (Only a picture
// that makes a decoder started for it alone fall by itself is called damaged: the
// decoder service's tests.) The program beside a busy loop on its core.
class DecoderEndedPreview : public CraftedFilePreview {
 protected:
  // Clicks the picture's row and ends every decoder of the program each time a
  // decode starts, `times` times, each while the picture still loads; empty when
  // it did, else what went wrong.
  static std::string ClickAndEndDecoders(HWND list, HWND pane, const wchar_t* name, int times) {
    LRESULT started = DecodesStarted(pane);
    const int row = RowOf(list, name);
    if (row < 0) return Narrow(name) + " is not listed";
    if (const std::wstring clicked = ClickRowName(list, row, (++clicks_ % 2) == 0); !clicked.empty())
      return Narrow(clicked);
    for (int end = 0; end < times; ++end) {
      LRESULT now = started;
      if (!WaitUntil([&] { return (now = DecodesStarted(pane)) > started; }, 30000))
        return "decode " + std::to_string(end + 1) + " did not start";
      started = now;
      const LRESULT fallen = DecodersFallen(pane);
      const std::vector<DWORD> decoders = ProcessIdsNamed(L"PelmoPictureDecoder.exe", Id());
      for (DWORD id : decoders)
        if (HANDLE decoder = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
          ::TerminateProcess(decoder, 1);
          ::WaitForSingleObject(decoder, 5000);
          ::CloseHandle(decoder);
        }
      if (decoders.empty()) return "no decoder ran";
      // Ended in the middle of the job: the preview counts a decoder fallen under it.
      if (!WaitUntil([&] { return DecodersFallen(pane) > fallen; }, 30000)) {
        HWND viewer = TopViewer(pane);
        return "the decode had ended before its decoder was ended: the pane shows \"" +
               Narrow(viewer != nullptr ? WindowText(viewer) : L"") + "\"";
      }
    }
    return "";
  }
};

TEST_F(DecoderEndedPreview, APhotoWhoseDecodersAreEndedUnderItIsShownByAnotherHoweverOften) {
  HWND results = StartProgram();
  ASSERT_NE(results, nullptr) << "the program did not start and show the results of the snapshot of P:";
  HWND list = FindDescendantById(results, kResultListId);
  HWND tree = FindDescendantById(results, kResultTreeId);
  HWND pane = FindDescendantById(results, kPreviewPaneId);
  ASSERT_EQ(OpenRootFolder(tree, list, L"crafted", L"small.txt"), "");
  ASSERT_TRUE(WaitForAnswer(frame_)) << "the program does not answer";

  // A valid photo (a progressive JPEG that takes a decoder about a second), its
  // decoder ended once while it works: the photo is shown all the same.
  ASSERT_EQ(ClickAndEndDecoders(list, pane, L"slow00.jpg", 1), "");
  const auto picture = Picture(true);
  std::string shown;
  WaitUntil([&] { return (shown = picture(TopViewer(pane))).empty(); }, 60000);
  EXPECT_EQ(shown, "") << "the photo whose decoder was ended is not shown";
  Screenshot(pane, L"decoder-ended-once");

  // Another, its decoders ended twice, then three times: shown all the same.
  for (const auto& [name, times] : {std::pair{L"slow01.jpg", 2}, std::pair{L"slow03.jpg", 3}}) {
    SCOPED_TRACE(Narrow(name));
    ASSERT_EQ(ClickAndEndDecoders(list, pane, name, times), "");
    const auto again = Picture(true);
    WaitUntil([&] { return (shown = again(TopViewer(pane))).empty(); }, 60000);
    EXPECT_EQ(shown, "") << "the photo whose decoders were ended " << times << " times is not shown";
  }
  Screenshot(pane, L"decoder-ended-twice");

  // The next photo goes to the decoders made anew.
  const auto grey = Picture(true);
  const Watched next = ClickAndWatch(list, pane, L"slow02.jpg", grey, ProgramAndDecoders());
  EXPECT_EQ(next.shown, "") << "the next photo was not shown";
  EXPECT_TRUE(program_->Running()) << "the program ended";
  ExitProgram();
}

// An ordinary text of 5 MB clicked as soon as the program shows its results, beside
// a busy loop on its core: what the preview keeps ready for pictures (its decoders)
// never holds up the file the user clicked. Its first lines within 2 s of the click,
// 1.5 million characters within 15 s.
class TextBesideDecodersPreview : public CraftedFilePreview {};

TEST_F(TextBesideDecodersPreview, AnOrdinaryTextClickedAtOnceShowsItsFirstLinesSoonAndMostOfItWithin15s) {
  HWND results = StartProgram(false);
  ASSERT_NE(results, nullptr) << "the program did not start and show the results of the snapshot of P:";
  HWND list = FindDescendantById(results, kResultListId);
  HWND pane = FindDescendantById(results, kPreviewPaneId);
  HWND previous = TopViewer(pane);
  const int row = RowOf(list, L"big.txt");
  ASSERT_GE(row, 0);
  const LRESULT readyAtClick = DecodersReady(pane);
  ASSERT_EQ(ClickRowName(list, row, true), L"");
  const ULONGLONG clicked = ::GetTickCount64();
  HWND edit = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        HWND viewer = TopViewer(pane);
        edit = viewer != nullptr && viewer != previous ? FindDescendantById(viewer, kRichEditId) : nullptr;
        return edit != nullptr && TextRange(edit, 0, 28) == L"First line of the large text";
      },
      60000))
      << "the text was not shown";
  const ULONGLONG firstLines = ::GetTickCount64() - clicked;
  const ULONGLONG due = clicked + 15000;
  if (const ULONGLONG now = ::GetTickCount64(); now < due) ::Sleep(static_cast<DWORD>(due - now));
  const LONG characters = TextLength(edit);
  std::printf("the first lines shown %llu ms after the click; %ld characters 15 s after it; decoders ready at the "
              "click %d, alive 15 s after it %d\n",
              static_cast<unsigned long long>(firstLines), static_cast<long>(characters), static_cast<int>(readyAtClick),
              static_cast<int>(ProcessIdsNamed(L"PelmoPictureDecoder.exe", Id()).size()));
  EXPECT_LE(firstLines, 2000u) << "the first lines took more than 2 s to show";
  EXPECT_GE(characters, 1500000) << "less than 1.5 million characters were shown 15 s after the click";
  Screenshot(pane, L"text-beside-decoders");
  EXPECT_TRUE(program_->Running()) << "the program ended";
  ExitProgram();
}

// The tests of recovered pages, which share the fixtures above.
#include "PagePreviewProgramTest.cpp"
// Decoders held by a stop signal while an album loads, which share the fixtures above.
#include "HeldDecodersProgramTest.cpp"
