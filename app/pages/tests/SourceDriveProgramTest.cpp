// The real PelmoRecovery.exe under Wine, driven from outside as a user would,
// around the drive being recovered (map-source-drives.sh): the drive page charts
// a chosen drive's space; an exFAT drive behind
// U: is said to be unsupported on the drive page instead of being scanned; a
// snapshot saved onto V: while V: is recovered, and a preview copy written into a
// temporary folder on V:, each ask first, the preview with No as its default.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <winioctl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ProgramDriver.h"
#include "ResourceIds.h"

namespace {

using namespace programtest;

constexpr wchar_t kCaption[] = L"Pelmo Windows Data Recovery";
constexpr int kShownPageId = 59648;
constexpr int kDriveTreeId = 156;
constexpr int kFirstCaptionId = 32812;
constexpr int kResultListId = 165;
constexpr int kDriveChartId = 61467;
constexpr COLORREF kUsedColour = 0xFF8080, kFreeColour = 0xFFD3BD;
constexpr wchar_t kQuickScanEndText[] =
    L"If  file(s) and folder(s) are not found here,  \r\nplease return to the first step and select Extensive Scan "
    L"for recovery.";
constexpr wchar_t kUnsupportedText[] =
    L"The file system of this drive (exFAT) is not supported.\r\n"
    L"Pelmo Windows Data Recovery reads FAT16, FAT32 and NTFS drives.\r\n"
    L"To search this drive for files by their contents, return to the first step and choose File Trace.";
constexpr wchar_t kSnapshotQuestion[] =
    L"The selected file is on the drive the data is recovered from.\r\n"
    L"Saving the snapshot there can overwrite the files that are being recovered.\r\n"
    L"Do you want to save it there anyway ?";
constexpr wchar_t kPreviewQuestion[] =
    L"Your temporary folder (V:\\temp) is on the drive the data is recovered from.\r\n"
    L"To preview a file, a copy of it is written there, which can overwrite the files that are being recovered.\r\n"
    L"Do you want to write preview copies there anyway ?";

// The names of the files in a folder.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

COLORREF ScreenPixel(HWND window, int x, int y) {
  POINT point{x, y};
  ::ClientToScreen(window, &point);
  HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, point.x, point.y);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

bool IsDark(COLORREF colour) { return GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 3 * 96; }

class SourceDrive : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(EnsureDrive(L'U', SOURCE_DRIVES_UNIX_DIR, "exfat.img")) << "drive U: is not known to Wine";
    ASSERT_TRUE(EnsureDrive(L'V', SOURCE_DRIVES_UNIX_DIR, "source-fat16.img")) << "drive V: is not known to Wine";
  }
  void TearDown() override {
    if (program_.Running()) Quit();
    program_.Terminate();
  }

  // The program started; with `temporaryFolder` as its TMP and TEMP.
  bool Launch(const std::wstring& temporaryFolder = L"") {
    std::wstring tmp(MAX_PATH, L'\0'), temp(MAX_PATH, L'\0');
    tmp.resize(::GetEnvironmentVariableW(L"TMP", tmp.data(), MAX_PATH));
    temp.resize(::GetEnvironmentVariableW(L"TEMP", temp.data(), MAX_PATH));
    if (!temporaryFolder.empty()) {
      ::SetEnvironmentVariableW(L"TMP", temporaryFolder.c_str());
      ::SetEnvironmentVariableW(L"TEMP", temporaryFolder.c_str());
    }
    const bool started = program_.Start();
    ::SetEnvironmentVariableW(L"TMP", tmp.c_str());
    ::SetEnvironmentVariableW(L"TEMP", temp.c_str());
    if (!started) return false;
    frame_ = WaitForWindow([&] {
      return FindFrame(program_.Id(), kCaption);
    });
    return frame_ != nullptr;
  }
  void Quit() {
    ::PostMessageW(frame_, WM_CLOSE, 0, 0);
    const MessageBoxSeen question = WaitForShownMessageBox(Id());
    if (question.window != nullptr) PressButton(question.window, IDYES);
    program_.WaitForExit(30000);
  }

  DWORD Id() const { return program_.Id(); }
  HWND ShownPage() const { return ::GetDlgItem(frame_, kShownPageId); }
  static void Press(HWND page, int id) { ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static void Answer(const MessageBoxSeen& box, int button) {
    PressButton(box.window, button);
    WaitUntil([&] { return !::IsWindow(box.window); });
  }

  // The drive page in `mode` with drive `letter` clicked in its tree; null when it did not come.
  HWND ChooseDrive(int mode, wchar_t letter) {
    HWND modePage = WaitForWindow([&] { return ShownPage(); });
    Press(modePage, mode);
    HWND tree = WaitForWindow([&] {
      HWND page = ShownPage();
      return page != modePage && page != nullptr ? FindDescendantById(page, kDriveTreeId) : nullptr;
    });
    if (tree == nullptr) return nullptr;
    const std::wstring label = std::wstring(L"Logical Drives ") + letter + L": ";
    HTREEITEM drive = nullptr;
    WaitUntil([&] {
      for (const RemoteTreeItem& item : TreeItems(tree, Id()))
        if (item.text == label) drive = item.item;
      return drive != nullptr;
    });
    RECT rect{};
    if (drive == nullptr || !TreeItemRect(tree, Id(), drive, rect)) return nullptr;
    if (const std::wstring clicked = ClickWhenReady(tree, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        !clicked.empty()) {
      ADD_FAILURE() << std::string(clicked.begin(), clicked.end());
      return nullptr;
    }
    if (!WaitUntil([&] { return ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) == reinterpret_cast<LRESULT>(drive); },
                   10000))
      return nullptr;
    return ShownPage();
  }

  // A Quick Scan of drive `letter`; the results page once its list has rows.
  HWND QuickScanToResults(wchar_t letter) {
    HWND drivePage = ChooseDrive(ID_MODE_QUICK_SCAN, letter);
    if (drivePage == nullptr) return nullptr;
    Press(drivePage, ID_PAGE_NEXT);
    HWND scanPage = WaitForWindow([&] {
      HWND page = ShownPage();
      return page != drivePage && page != nullptr && FindDescendantById(page, kFirstCaptionId) != nullptr ? page
                                                                                                         : nullptr;
    });
    if (scanPage == nullptr) return nullptr;
    Press(scanPage, ID_PAGE_NEXT);
    const MessageBoxSeen end = WaitForShownMessageBox(Id(), 60000);
    if (end.window == nullptr || end.text != kQuickScanEndText) return nullptr;
    Answer(end, IDOK);
    return WaitForWindow([&] {
      HWND page = ShownPage();
      HWND list = page != nullptr ? FindDescendantById(page, kResultListId) : nullptr;
      return list != nullptr && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 ? page : nullptr;
    });
  }

  // The system's file dialog: the name typed, then OK.
  bool AnswerFileDialog(const wchar_t* caption, const std::wstring& path) {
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

  int RowOf(HWND list, const std::wstring& name) const {
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
      if (ListItemText(list, Id(), row, 0) == name) return row;
    return -1;
  }
  // A real click on the row's name, away from its box, once the list can take it.
  bool ClickRow(HWND list, int row) {
    RemoteMemory memory(Id(), sizeof(RECT));
    RECT label{};
    label.left = LVIR_LABEL;
    memory.Write(&label, sizeof(label));
    if (row < 0 || ::SendMessageW(list, LVM_GETITEMRECT, row, memory.Address()) == 0) return false;
    memory.Read(&label, sizeof(label));
    const std::wstring clicked = ClickWhenReady(list, {label.left + 12, (label.top + label.bottom) / 2});
    if (!clicked.empty()) ADD_FAILURE() << std::string(clicked.begin(), clicked.end());
    return clicked.empty();
  }

  ProgramProcess program_;
  HWND frame_ = nullptr;
};

// The chart of a 200 x 190 control draws its pie 300 pixels wide, from the
// control's left edge to 100 pixels past its right one, on the panel beside it,
// and the captions with their colour squares right of the pie.
TEST_F(SourceDrive, TheDrivePageChartsTheDrivesSpaceOnThePanelPastTheChartsRightEdge) {
  ASSERT_TRUE(Launch());
  HWND drivePage = ChooseDrive(ID_MODE_QUICK_SCAN, L'V');
  ASSERT_NE(drivePage, nullptr) << "drive V: could not be chosen";
  HWND chart = WaitForWindow([&] {
    HWND found = FindDescendantById(frame_, kDriveChartId);
    return found != nullptr && ::IsWindowVisible(found) ? found : nullptr;
  });
  ASSERT_NE(chart, nullptr) << "no drive-space chart is shown";
  RECT own{};
  ::GetClientRect(chart, &own);
  ASSERT_EQ(own.right, 200);
  ASSERT_EQ(own.bottom, 190);
  HWND panel = ::GetParent(chart);
  POINT origin{0, 0};
  ::MapWindowPoints(chart, panel, &origin, 1);
  // Pixels of the panel, at places given in the chart's client coordinates.
  auto at = [&](int x, int y) { return ScreenPixel(panel, origin.x + x, origin.y + y); };
  auto isPie = [](COLORREF c) { return c == kUsedColour || c == kFreeColour; };
  // The upper face's middle line is y = 100; its ends lie at x 0 and 300.
  const bool drawn = WaitUntil([&] { return isPie(at(12, 100)) && isPie(at(288, 100)); }, 10000);
  EXPECT_TRUE(Screenshot(frame_, L"source-drive-space-chart"));
  ASSERT_TRUE(drawn) << "the pie does not reach from the chart's left edge to 100 pixels past its right one";
  EXPECT_TRUE(isPie(at(250, 110))) << "the lower face, 50 pixels past the chart";
  EXPECT_FALSE(isPie(at(310, 100))) << "the pie is wider than 300 pixels";
  EXPECT_FALSE(isPie(at(150, 50))) << "the pie rises above its rectangle";
  // The colour squares from x 346 to 359, the used one on the line 112, the free one on 144.
  EXPECT_EQ(at(352, 118), kUsedColour);
  EXPECT_EQ(at(352, 150), kFreeColour);
  // The captions' text from x 360 on, at the squares' heights.
  int usedInk = 0, freeInk = 0;
  for (int x = 360; x < 440; ++x) {
    for (int y = 0; y < 15; ++y) {
      usedInk += IsDark(at(x, 112 + y)) ? 1 : 0;
      freeInk += IsDark(at(x, 144 + y)) ? 1 : 0;
    }
  }
  EXPECT_GT(usedInk, 20) << "no used-space caption right of its square";
  EXPECT_GT(freeInk, 20) << "no free-space caption right of its square";
}

TEST_F(SourceDrive, AnExfatDriveIsSaidToBeUnsupportedOnTheDrivePageAndIsNotScanned) {
  ASSERT_TRUE(Launch());
  HWND drivePage = ChooseDrive(ID_MODE_QUICK_SCAN, L'U');
  ASSERT_NE(drivePage, nullptr) << "drive U: could not be chosen";
  HWND fileSystem = WaitForWindow([&] {
    return FindDescendant(frame_, [](HWND w) { return ::IsWindowVisible(w) && WindowText(w) == L"exFAT (not supported)"; });
  });
  EXPECT_NE(fileSystem, nullptr) << "the drive's facts do not name its file system as not supported";
  EXPECT_TRUE(Screenshot(frame_, L"source-drive-unsupported-facts"));

  Press(drivePage, ID_PAGE_NEXT);
  const MessageBoxSeen told = WaitForShownMessageBox(Id());
  ASSERT_NE(told.window, nullptr) << "Next went on without a word";
  EXPECT_EQ(told.text, kUnsupportedText);
  EXPECT_TRUE(Screenshot(told.window, L"source-drive-unsupported-message"));
  Answer(told, IDOK);
  EXPECT_EQ(ShownPage(), drivePage) << "the drive page stays";
}

TEST_F(SourceDrive, ASnapshotSavedOntoTheDriveBeingRecoveredIsAskedFirst) {
  const std::wstring snapshot = L"V:\\on-the-source.vbrx";
  ::DeleteFileW(snapshot.c_str());
  ASSERT_TRUE(Launch());
  ASSERT_NE(QuickScanToResults(L'V'), nullptr) << "the Quick Scan of V: did not reach the results page";

  // No: nothing is written.
  ::PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(ID_SAVE_SNAPSHOT, 0), 0);
  ASSERT_TRUE(AnswerFileDialog(L"Save As", snapshot)) << "no Save As dialog took the name";
  MessageBoxSeen question = WaitForShownMessageBox(Id());
  ASSERT_NE(question.window, nullptr) << "the snapshot was saved onto the drive being recovered without a question";
  EXPECT_EQ(question.text, kSnapshotQuestion);
  EXPECT_TRUE(Screenshot(question.window, L"source-drive-snapshot-question"));
  Answer(question, IDNO);
  EXPECT_TRUE(WaitForAnswer(frame_));
  EXPECT_EQ(WaitForShownMessageBox(Id(), 2000).window, nullptr) << "No is the end of it";
  EXPECT_EQ(::GetFileAttributesW(snapshot.c_str()), INVALID_FILE_ATTRIBUTES);

  // Yes: the user's choice stands.
  ::PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(ID_SAVE_SNAPSHOT, 0), 0);
  ASSERT_TRUE(AnswerFileDialog(L"Save As", snapshot));
  question = WaitForShownMessageBox(Id());
  ASSERT_NE(question.window, nullptr);
  Answer(question, IDYES);
  EXPECT_TRUE(WaitUntil([&] { return ::GetFileAttributesW(snapshot.c_str()) != INVALID_FILE_ATTRIBUTES; }));
  ::DeleteFileW(snapshot.c_str());
}

TEST_F(SourceDrive, APreviewCopyIntoATemporaryFolderOnTheDriveIsAskedWithNoAsTheDefault) {
  const std::wstring temporary = L"V:\\temp";
  ::CreateDirectoryW(temporary.c_str(), nullptr);
  for (const std::wstring& name : FilesIn(temporary)) ::DeleteFileW((temporary + L"\\" + name).c_str());
  ASSERT_TRUE(Launch(temporary));
  HWND results = QuickScanToResults(L'V');
  ASSERT_NE(results, nullptr) << "the Quick Scan of V: did not reach the results page";
  HWND list = FindDescendantById(results, kResultListId);

  ASSERT_TRUE(ClickRow(list, RowOf(list, L"notes.txt")));
  const MessageBoxSeen question = WaitForShownMessageBox(Id());
  ASSERT_NE(question.window, nullptr) << "the copy was written onto the drive being recovered without a question";
  EXPECT_EQ(question.text, kPreviewQuestion);
  const LRESULT defaultButton = ::SendMessageW(question.window, DM_GETDEFID, 0, 0);
  EXPECT_EQ(HIWORD(defaultButton), DC_HASDEFID);
  EXPECT_EQ(LOWORD(defaultButton), IDNO) << "Enter must not write onto the drive";
  EXPECT_TRUE(Screenshot(question.window, L"source-drive-preview-question"));
  // Enter, as a user in a hurry would press it.
  ASSERT_EQ(PressKeysWhenReady(question.window, {VK_RETURN}), L"");
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question.window); })) << "Enter did not answer the question";
  EXPECT_TRUE(FilesIn(temporary).empty()) << "a preview copy was written onto the drive being recovered";

  // The answer holds for the results on show: no question again, nothing written.
  const int second = RowOf(list, L"second.txt");
  ASSERT_TRUE(ClickRow(list, second));
  // The click taken (its row chosen) and handled (the list answers) before no question is looked for.
  EXPECT_TRUE(WaitUntil([&] { return ::SendMessageW(list, LVM_GETITEMSTATE, second, LVIS_SELECTED) != 0; }, 10000))
      << "the click did not choose second.txt";
  EXPECT_TRUE(WaitForAnswer(list));
  EXPECT_EQ(WaitForShownMessageBox(Id(), 3000).window, nullptr) << "the question came again";
  EXPECT_TRUE(FilesIn(temporary).empty());
}

}  // namespace
