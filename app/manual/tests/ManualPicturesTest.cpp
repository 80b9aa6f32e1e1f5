// The manual's pictures, taken from the real PelmoRecovery.exe under Wine as a user
// meets its windows: drive K: is a 1 GB memory card "USB DISK" with photographs and
// documents, some deleted (map-manual-drive.sh), and the recovered files go to
// C:\Recovered. Every picture waits for its window to be painted whole and steady,
// and every text shown must fit its control; tools/refresh-manual-pictures.sh
// copies the screenshots into manual/images. One program start serves them all.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "ProgramDriver.h"
#include "ResourceIds.h"
#include "WindowLooks.h"

namespace {

using namespace programtest;

constexpr wchar_t kCaption[] = L"Pelmo Windows Data Recovery";
// Item compares whole texts, so the trailing space must stay: without it DrivePageWithCard would
// wait for a node that never matches.
constexpr wchar_t kDrive[] = L"Logical Drives K: ";
// Kept as an array, not a pointer, because sizeof(kTarget) gives the bytes copied into the
// program: 12 characters and the terminator, 26 bytes.
constexpr wchar_t kTarget[] = L"C:\\Recovered";
constexpr wchar_t kSaveFolderTitle[] = L"Please select the path to save the data";
// The frame's current page bears this id, whichever page it is. Shown() therefore looks it up
// afresh, and a page change is noticed by another window answering to the same id.
constexpr int kShownPageId = 59648;
constexpr int kDriveTreeId = 156;
constexpr int kResultTreeId = 162;
constexpr int kResultListId = 165;
constexpr int kSpaceChartId = 61467;
// A control with this id tells the file-system page from the scan page it follows.
constexpr int kFileSystemFormId = 0xE901;
constexpr int kFirstCaptionId = 32812;
constexpr int kSelectedSizeId = 61482;
// A COLORREF holds blue in its high byte and red in its low one: 0xFF8080 is blue 255, green 128,
// red 128, and 0xFFD3BD below is blue 255, green 211, red 189.
constexpr COLORREF kUsedSpaceColour = 0xFF8080;
constexpr COLORREF kFreeSpaceColour = 0xFFD3BD;
// The middle of the sky of the card's photographs (make-photos.py).
constexpr COLORREF kPhotoSky = RGB(130, 175, 227);

// Each fault becomes a failure of its own that does not stop the test, so one run reports all the
// bad texts of a page and still goes on to its picture. An empty list passes.
void ExpectNone(const std::vector<std::wstring>& faults, const char* what) {
  for (const std::wstring& fault : faults) ADD_FAILURE() << what << ": " << std::string(fault.begin(), fault.end());
}

void Answer(const MessageBoxSeen& seen, int button) {
  PressButton(seen.window, button);
  // The press takes effect in another process, so the box is waited out; otherwise the next step
  // could still meet the old box.
  WaitUntil([&] { return !::IsWindow(seen.window); });
}

void RemoveFolder(const std::wstring& folder) {
  // The shell reads pFrom as a list of names closed by an empty one, so it needs two nulls: the
  // one appended here and the terminator of c_str().
  std::wstring from = folder + L'\0';
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  // No question, error window or progress window may appear, as nobody is there to answer it. A
  // folder that does not exist is passed over, since the result is not looked at.
  operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  ::SHFileOperationW(&operation);
}

// Whether a file of this name lies in the folder or below it.
bool Holds(const std::wstring& folder, const std::wstring& name) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  // A missing folder ends here and counts as not holding the file.
  if (search == INVALID_HANDLE_VALUE) return false;
  bool held = false;
  do {
    const std::wstring entry = found.cFileName;
    // In a do-while loop, continue jumps to the condition, so the search still moves on to the
    // next entry. Without this line the function would descend into "." for ever.
    if (entry == L"." || entry == L"..") continue;
    // Folders are searched but not compared, so a folder that bears the name is no match. Files
    // must match to the letter, case included.
    held = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Holds(folder + L"\\" + entry, name) : entry == name;
  } while (!held && ::FindNextFileW(search, &found));
  ::FindClose(search);
  return held;
}

// One program and one frame serve the whole suite, so what a test leaves open is met by the next.
// The tests work through windows of another process: commands are posted, results are awaited, and
// structures that messages point to must lie in the program's memory. Tests that leave the mode
// page go back to it at their end, and DrivePageWithCard goes there first in case an earlier test
// stopped halfway.
class ManualPictures : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The frame's size and place, the settings and the last save folder start as a
    // new user's: the program keeps them in the registry.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Local AppWizard-Generated Applications");
    // Emptied before the start, so that the file Holds finds at the end can only come from this
    // run's save.
    RemoveFolder(kTarget);
    ::CreateDirectoryW(kTarget, nullptr);
    program_ = new ProgramProcess;
    // A failed assertion leaves this function at once with frame_ still null, and SetUp then fails
    // each test instead of letting it wait for windows that cannot come.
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
    // A program that died in an earlier test is reported here, before the body runs, rather than
    // as a row of timeouts.
    ASSERT_TRUE(program_->Running());
  }

  static DWORD Id() { return program_->Id(); }
  // Null while no child of the frame bears the id, so callers test the result before they use it.
  static HWND Shown() { return ::GetDlgItem(frame_, kShownPageId); }
  // Posted, not sent: a command may open a modal dialog or run a scan, and SendMessage would hold
  // the test until that was over.
  static void Press(HWND page, int id) { ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static HWND Command(UINT command, const wchar_t* caption) {
    ::PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return WaitForWindow([&] {
      // "#32770" is the system's class for dialogs. A dialog that exists but is still hidden does
      // not count yet.
      HWND dialog = FindTopLevel(Id(), caption, L"#32770");
      return dialog != nullptr && ::IsWindowVisible(dialog) ? dialog : nullptr;
    }, 10000);
  }
  static bool Close(HWND dialog, int button) {
    PressButton(dialog, button);
    return WaitUntil([&] { return !::IsWindow(dialog); }, 10000);
  }

  // Returns the first item with exactly this text, at whatever depth TreeItems lists it, or null
  // if there is none.
  static HTREEITEM Item(HWND tree, const std::wstring& text) {
    for (const RemoteTreeItem& item : TreeItems(tree, Id()))
      if (item.text == text) return item.item;
    return nullptr;
  }
  // A real click on the item's label, then the tree's choice of it awaited; "" when
  // it came, else why not.
  static std::wstring ClickLabel(HWND tree, HTREEITEM item) {
    ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT rect{};
    if (!TreeItemRect(tree, Id(), item, rect)) return L"the item has no place in the tree";
    // The middle of the label is clicked, away from the tick box and the expand button to its
    // left.
    const std::wstring clicked = ClickWhenReady(tree, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    if (!clicked.empty()) return clicked;
    // The program handles the click in its own time, so the caret is polled until it stands on the
    // item.
    return WaitUntil([&] { return ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) == reinterpret_cast<LRESULT>(item); },
                     10000)
               ? L""
               : L"the click did not choose the item";
  }

  // The mode page shown (from wherever Home leads there).
  static HWND ModePage() {
    return WaitForWindow([] {
      HWND page = Shown();
      return page != nullptr && FindDescendantById(page, ID_MODE_QUICK_SCAN) != nullptr ? page : nullptr;
    });
  }
  static bool BackToModePage() {
    // Home may pass through other pages, hence up to three presses. After each one the shown
    // window must change, or the next press would go to the page being left. On the mode page
    // already, nothing is pressed.
    for (int step = 0; step < 3; ++step) {
      HWND page = Shown();
      if (page != nullptr && FindDescendantById(page, ID_MODE_QUICK_SCAN) != nullptr) return true;
      Press(page, ID_PAGE_HOME);
      WaitUntil([&] { return Shown() != page; }, 10000);
    }
    return ModePage() != nullptr;
  }

  // The mode chosen, then drive K: on the drive page: the drive page, with K: chosen.
  static HWND DrivePageWithCard(int mode) {
    HWND modePage = BackToModePage() ? ModePage() : nullptr;
    if (modePage == nullptr) return nullptr;
    Press(modePage, mode);
    HWND tree = WaitForWindow([&] {
      HWND page = Shown();
      // The mode page can still be shown just after the press, so only a different window that
      // holds the drive tree is taken.
      return page != modePage && page != nullptr ? FindDescendantById(page, kDriveTreeId) : nullptr;
    });
    HTREEITEM card = nullptr;
    // The tree can exist before its drives are listed, so the node is looked up again in each
    // round and kept in card once found.
    if (tree == nullptr || !WaitUntil([&] { return (card = Item(tree, kDrive)) != nullptr; })) return nullptr;
    const std::wstring clicked = ClickLabel(tree, card);
    if (!clicked.empty()) {
      // The null returned next only tells the caller that the page was not reached, so the reason
      // is recorded here.
      ADD_FAILURE() << std::string(clicked.begin(), clicked.end());
      return nullptr;
    }
    HWND page = Shown();
    // The visible "FAT32" shows that the program has filled in the card's facts. Returning earlier
    // would let a picture catch the page without them.
    return WaitUntil([&] {
      return FindDescendant(page, [](HWND w) { return ::IsWindowVisible(w) && WindowText(w) == L"FAT32"; }) != nullptr;
    }) ? page : nullptr;
  }
  // Next on the drive page: the scan page.
  static HWND ScanPageOf(HWND drivePage) {
    // The same Next id serves every page: here it leads to the scan page, there it starts the
    // scan, and on the results page it starts the save.
    Press(drivePage, ID_PAGE_NEXT);
    return WaitForWindow([&] {
      HWND page = Shown();
      return page != drivePage && page != nullptr && FindDescendantById(page, kFirstCaptionId) != nullptr ? page
                                                                                                         : nullptr;
    });
  }
  // The pie of a page's space chart is painted in both colours.
  static bool PiePainted(HWND page) {
    // Both colours must pass their count, so a chart that is hidden, or has only one part of its
    // pie painted, is not ready.
    HWND chart = FindDescendantById(page, kSpaceChartId);
    return chart != nullptr && ::IsWindowVisible(chart) && ScreenPixelsNear(chart, kUsedSpaceColour, 6) > 1500 &&
           ScreenPixelsNear(chart, kFreeSpaceColour, 6) > 800;
  }

  static ProgramProcess* program_;
  static HWND frame_;
};

ProgramProcess* ManualPictures::program_ = nullptr;
HWND ManualPictures::frame_ = nullptr;

TEST_F(ManualPictures, ModePage) {
  HWND page = ModePage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(ScreenshotWhenSteady(frame_, L"mode-page", [&] {
    // Every button must show at least 100 nearly white pixels. With two captions painted and 40
    // such pixels on the third, the check fails and the picture keeps waiting.
    for (int mode : {ID_MODE_QUICK_SCAN, ID_MODE_EXTENSIVE_SCAN, ID_MODE_FILE_TRACE}) {
      HWND button = FindDescendantById(page, mode);
      if (button == nullptr || !::IsWindowVisible(button) || ScreenPixelsNear(button, RGB(255, 255, 255), 10) < 100)
        return false;  // the white words on the blue button
    }
    return true;
  }));
}

// One long walk, since each window needs the one before: the results need the scan, the properties
// need the clicked photo, and the save needs the ticked items.
TEST_F(ManualPictures, DrivePageAndTheResultsOfAQuickScan) {
  HWND drivePage = DrivePageWithCard(ID_MODE_QUICK_SCAN);
  ASSERT_NE(drivePage, nullptr) << "drive K: was not chosen";
  // Whether a text fits depends on its font, so missing fonts are reported before the first fit
  // check.
  EXPECT_EQ(DialogFontsMissing(), L"");
  ExpectNone(PageTextsThatDoNotFit(drivePage), "drive page");
  EXPECT_TRUE(FindDescendant(drivePage, [](HWND w) { return WindowText(w) == L"USB DISK"; }) != nullptr)
      << "the card's label";
  EXPECT_TRUE(ScreenshotWhenSteady(frame_, L"drive-page", [&] { return PiePainted(drivePage); }));

  // The Quick Scan runs on the scan page and ends with its message over the results page.
  HWND scanPage = ScanPageOf(drivePage);
  ASSERT_NE(scanPage, nullptr);
  Press(scanPage, ID_PAGE_NEXT);
  const MessageBoxSeen end = WaitForShownMessageBox(Id(), 60000);
  ASSERT_NE(end.window, nullptr) << "the Quick Scan did not end";
  Answer(end, IDOK);
  HWND results = Shown();
  HWND tree = FindDescendantById(results, kResultTreeId);
  HWND list = FindDescendantById(results, kResultListId);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(list, nullptr);
  ExpectNone(PageTextsThatDoNotFit(results), "results page");

  // The deleted Birthday folder and the two deleted holiday photos ticked; the
  // first of those photos clicked for its preview.
  HTREEITEM summer = nullptr, birthday = nullptr;
  // The folders appear while the tree is being filled, so both are looked up again until both are
  // there.
  ASSERT_TRUE(WaitUntil([&] {
    summer = Item(tree, L"Summer 2023");
    birthday = Item(tree, L"Birthday");
    return summer != nullptr && birthday != nullptr;
  })) << "the card's folders are not listed";
  // A real click on the box of the tree item or list row at the line of `from`,
  // then its tick awaited; "" when it came, else why not.
  auto clickBox = [&](HWND window, POINT from, bool isTree) -> std::wstring {
    // The state icon lies left of the label: the control's own hit test finds it.
    RemoteMemory memory(Id(), 64);
    // Goes left one pixel at a time until the hit test names the state icon. Started at 59 with an
    // icon from 40 to 55, it passes 59 to 56 and clicks at 55. The box must start unticked,
    // because any change of its state counts as the tick.
    for (int x = from.x; x >= 0; --x) {
      POINT at{};
      std::function<LRESULT()> state;
      if (isTree) {
        TVHITTESTINFO hit{{x, from.y}, 0, nullptr};
        // The control reads and fills the structure by its address, which must be valid in the
        // program's process: hence the write before the message and the read after it.
        memory.Write(&hit, sizeof(hit));
        ::SendMessageW(window, TVM_HITTEST, 0, memory.Address());
        memory.Read(&hit, sizeof(hit));
        if ((hit.flags & TVHT_ONITEMSTATEICON) == 0) continue;
        at = hit.pt;
        // Captured by value, because hit ends with this block while state is still called below.
        state = [=] {
          return ::SendMessageW(window, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hit.hItem), TVIS_STATEIMAGEMASK);
        };
      } else {
        LVHITTESTINFO hit{};
        hit.pt = {x, from.y};
        memory.Write(&hit, sizeof(hit));
        ::SendMessageW(window, LVM_HITTEST, 0, memory.Address());
        memory.Read(&hit, sizeof(hit));
        if ((hit.flags & LVHT_ONITEMSTATEICON) == 0) continue;
        at = hit.pt;
        state = [=] { return ::SendMessageW(window, LVM_GETITEMSTATE, hit.iItem, LVIS_STATEIMAGEMASK); };
      }
      // Read before the click, or there would be nothing to compare the later state with.
      const LRESULT before = state();
      const std::wstring clicked = ClickWhenReady(window, at);
      if (!clicked.empty()) return clicked;
      return WaitUntil([&] { return state() != before; }, 10000) ? L"" : L"the box did not change within 10 s";
    }
    return L"no box to tick";
  };
  // Birthday is scrolled into view before its rectangle is read, since scrolling moves the items.
  RECT birthdayRect{};
  ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(birthday));
  ASSERT_TRUE(TreeItemRect(tree, Id(), birthday, birthdayRect));
  ASSERT_EQ(clickBox(tree, {birthdayRect.left - 1, (birthdayRect.top + birthdayRect.bottom) / 2}, true), L"");
  // Choosing the folder is what brings its files into the list, so this comes before any row is
  // looked up.
  ASSERT_EQ(ClickLabel(tree, summer), L"");
  // Gives -1 while the name is not listed, which the wait below takes as "not yet".
  auto rowOf = [&](const std::wstring& name) {
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
      if (ListItemText(list, Id(), row, 0) == name) return row;
    return -1;
  };
  auto rowRect = [&](int row, int part) {
    RemoteMemory memory(Id(), sizeof(RECT));
    RECT rect{};
    // LVM_GETITEMRECT takes the wanted part from the left field and then overwrites it with the
    // result, so the structure must be written across before the message is sent.
    rect.left = part;
    memory.Write(&rect, sizeof(rect));
    ::SendMessageW(list, LVM_GETITEMRECT, row, memory.Address());
    memory.Read(&rect, sizeof(rect));
    return rect;
  };
  int photo = -1;
  ASSERT_TRUE(WaitUntil([&] { return (photo = rowOf(L"20230715_184011.jpg")) >= 0; })) << "the deleted photo";
  for (const wchar_t* name : {L"20230715_184011.jpg", L"20230715_184257.jpg"}) {
    const RECT label = rowRect(rowOf(name), LVIR_LABEL);
    ASSERT_EQ(clickBox(list, {label.left + 4, (label.top + label.bottom) / 2}, false), L"");
  }
  const RECT label = rowRect(photo, LVIR_LABEL);
  // 40 pixels into the label lies on the name, not on the box: this click chooses the row and
  // leaves its tick alone.
  ASSERT_EQ(ClickWhenReady(list, {label.left + 40, (label.top + label.bottom) / 2}), L"");
  // The picture shows what the save will write: the photos are of a camera's size,
  // so that the five ticked make whole megabytes.
  HWND selectedSize = FindDescendantById(results, kSelectedSizeId);
  std::wstring shownSize;
  EXPECT_TRUE(WaitUntil([&] {
    shownSize = WindowText(selectedSize);
    // rfind from position 0 tests for a prefix. "Selected Size : 7 MB" passes, while an empty text
    // and "Selected Size : 0 MB" keep the wait going.
    return shownSize.rfind(L"Selected Size : ", 0) == 0 && shownSize != L"Selected Size : 0 MB";
  }, 10000)) << "the selection's size: " << std::string(shownSize.begin(), shownSize.end());
  EXPECT_TRUE(ScreenshotWhenSteady(frame_, L"results-page", [&] {
    return ScreenPixelsNear(results, kPhotoSky, 14) > 300 && ListItemText(list, Id(), photo, 0) == L"20230715_184011.jpg";
  })) << "the preview of the photo did not come";

  // The photo's properties.
  HWND properties = Command(ID_ITEM_PROPERTIES, L"File/Folder Properties");
  ASSERT_NE(properties, nullptr);
  // A font handle of the program is of no use in this process, so the texts are measured with the
  // fonts of a copy of the dialog's template.
  TemplateCopy propertiesTemplate(IDD_PROPERTIES);
  ExpectNone(TextsThatDoNotFit(properties, [&](HWND c) { return propertiesTemplate.FontOf(::GetDlgCtrlID(c)); }),
             "properties");
  EXPECT_EQ(WindowText(::GetDlgItem(properties, IDC_PROPS_NAME)), L"20230715_184011.jpg");
  EXPECT_TRUE(ScreenshotWhenSteady(properties, L"properties"));
  EXPECT_TRUE(Close(properties, IDCANCEL));

  HWND settings = Command(ID_RECOVERY_SETTINGS, L"Recovery Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(ScreenshotWhenSteady(settings, L"recovery-settings"));
  EXPECT_TRUE(Close(settings, IDCANCEL));

  // Recover into C:\Recovered; the save ends with its report.
  ::SetForegroundWindow(frame_);
  Press(results, ID_PAGE_NEXT);
  // The browser is looked for without a caption; the prompt in one of its children is what tells
  // it from another dialog.
  HWND browser = WaitForWindow([&] {
    HWND dialog = FindTopLevel(Id(), nullptr, L"#32770");
    return dialog != nullptr && FindDescendant(dialog, [](HWND w) { return WindowText(w) == kSaveFolderTitle; }) != nullptr
               ? dialog
               : nullptr;
  });
  ASSERT_NE(browser, nullptr) << "no folder browser";
  // The browser reads the path by its address in its own process, so the text is placed there
  // first. TRUE in the message below marks it as a path, not an item list.
  RemoteMemory folder(Id(), sizeof(kTarget));
  folder.Write(kTarget, sizeof(kTarget));
  HWND browserTree = FindDescendantByClass(browser, L"SysTreeView32");
  // The selection is sent again in each round until the tree's caret stands on "Recovered", so a
  // browser that is not ready at first gets another chance.
  ASSERT_TRUE(WaitUntil([&] {
    ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, folder.Address());
    const auto chosen = reinterpret_cast<HTREEITEM>(::SendMessageW(browserTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    for (const RemoteTreeItem& item : TreeItems(browserTree, Id()))
      if (item.item == chosen) return item.text == L"Recovered";
    return false;
  }, 10000)) << "the browser did not take C:\\Recovered";
  PressButton(browser, IDOK);
  const MessageBoxSeen report = WaitForShownMessageBox(Id(), 60000);
  ASSERT_NE(report.window, nullptr) << "the save gave no report";
  EXPECT_TRUE(ScreenshotWhenSteady(report.window, L"save-report"));
  Answer(report, IDOK);
  // The report alone proves nothing about the disk, so the saved file itself is looked for, in
  // subfolders too.
  EXPECT_TRUE(Holds(kTarget, L"20230715_184011.jpg")) << "the deleted photo was not saved";
  EXPECT_TRUE(BackToModePage());
}

TEST_F(ManualPictures, ScanPageAndTheFileSystemsAnExtensiveScanFinds) {
  HWND drivePage = DrivePageWithCard(ID_MODE_EXTENSIVE_SCAN);
  ASSERT_NE(drivePage, nullptr);
  HWND scanPage = ScanPageOf(drivePage);
  ASSERT_NE(scanPage, nullptr);
  ExpectNone(PageTextsThatDoNotFit(scanPage), "scan page");
  EXPECT_TRUE(ScreenshotWhenSteady(frame_, L"scan-page-chart", [&] { return PiePainted(scanPage); }));

  Press(scanPage, ID_PAGE_NEXT);
  // This scan's end is known by the page that follows, not by a message, and it is given four
  // minutes where the Quick Scan has one.
  HWND page = WaitForWindow([&] {
    HWND shown = Shown();
    return shown != nullptr && shown != scanPage && FindDescendantById(shown, kFileSystemFormId) != nullptr ? shown
                                                                                                          : nullptr;
  }, 240000);
  ASSERT_NE(page, nullptr) << "the Extensive Scan did not end on the file-system page";
  HWND tree = FindDescendantById(page, kDriveTreeId);
  ASSERT_NE(tree, nullptr);
  std::vector<RemoteTreeItem> volumes;
  // The first item is the heading over the volumes, so two items mean that at least one volume is
  // listed, and volumes[1] is the first of them.
  ASSERT_TRUE(WaitUntil([&] { return (volumes = TreeItems(tree, Id())).size() >= 2; })) << "no volume was listed";
  ASSERT_EQ(ClickLabel(tree, volumes[1].item), L"");
  ExpectNone(PageTextsThatDoNotFit(page), "file-system page");
  EXPECT_TRUE(ScreenshotWhenSteady(frame_, L"file-system-page"));
  EXPECT_TRUE(BackToModePage());
}

TEST_F(ManualPictures, FileTypes) {
  HWND drivePage = DrivePageWithCard(ID_MODE_FILE_TRACE);
  ASSERT_NE(drivePage, nullptr);
  HWND scanPage = ScanPageOf(drivePage);
  ASSERT_NE(scanPage, nullptr);
  Press(scanPage, ID_PAGE_NEXT);
  HWND dialog = WaitForWindow([&] {
    HWND found = FindTopLevel(Id(), L"File Types", L"#32770");
    return found != nullptr && ::IsWindowVisible(found) ? found : nullptr;
  });
  ASSERT_NE(dialog, nullptr) << "no File Types dialog";
  // The prompt is in the dialog's own bold Arial; the rest in the template's font.
  TemplateCopy fileTypes(IDD_FILE_TYPES);
  // The check borrows this font through the lambda, so it is deleted only once the check has
  // returned.
  HFONT prompt = MakeArial(15, FW_BOLD);
  ExpectNone(TextsThatDoNotFit(dialog, [&](HWND c) {
               return ::GetDlgCtrlID(c) == IDC_TYPES_PROMPT ? prompt : fileTypes.FontOf(::GetDlgCtrlID(c));
             }),
             "file types");
  ::DeleteObject(prompt);
  EXPECT_TRUE(ScreenshotWhenSteady(dialog, L"file-types"));
  // The dialog is cancelled once its picture is taken.
  EXPECT_TRUE(Close(dialog, IDCANCEL));
  EXPECT_TRUE(BackToModePage());
}

// The check the pictures wait on: a window whose label was never painted is no
// picture, and one painted whole is.
LRESULT CALLBACK UnpaintedLabel(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
  // Swallows the painting but still validates the window through BeginPaint and EndPaint. Without
  // that pair Windows would keep supplying WM_PAINT, and the pump loop in the test below would
  // never run dry.
  if (message != WM_PAINT) return ::DefSubclassProc(window, message, w, l);
  PAINTSTRUCT paint;
  ::BeginPaint(window, &paint);
  ::EndPaint(window, &paint);
  return 0;
}

TEST(PictureCheck, AWindowWithALabelNotPaintedIsNoPicture) {
  // Topmost, so that no other window covers the pixels that are read from the screen.
  HWND window = ::CreateWindowExW(WS_EX_TOPMOST, L"Static", L"", WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40, 300, 120,
                                  nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HWND label = ::CreateWindowExW(0, L"Static", L"Creation Date :", WS_CHILD | WS_VISIBLE, 20, 20, 200, 20, window,
                                 reinterpret_cast<HMENU>(1019), nullptr, nullptr);
  ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  ::SetWindowSubclass(label, UnpaintedLabel, 1, 0);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // This window belongs to the test's own thread, so nothing is painted unless the test dispatches
  // messages. It returns true to serve as the ready check of ScreenshotWhenSteady too.
  const auto pump = [] {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    return true;
  };
  pump();
  EXPECT_EQ(TextsNotPainted(window).size(), 1u);
  // The unpainted label must hold the picture back until the two seconds have run out.
  EXPECT_FALSE(ScreenshotWhenSteady(window, L"half-painted", pump, 2000));
  ::RemoveWindowSubclass(label, UnpaintedLabel, 1);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pump();
  // With the subclass gone and everything redrawn, the same label must now count as painted, which
  // shows that the failure above came from the missing paint alone.
  EXPECT_TRUE(TextsNotPainted(window).empty());
  EXPECT_TRUE(ScreenshotWhenSteady(window, L"whole", pump, 5000));
  ::DestroyWindow(window);
  ::DeleteFileW(L"whole.bmp");
}

}  // namespace
