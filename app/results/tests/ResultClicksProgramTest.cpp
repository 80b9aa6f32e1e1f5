// Clicks on the results page of the real PelmoRecovery.exe under Wine mean what the
// user meant, with real input (SendInput): a second click on the selected row
// renames it only on its name, and a click on the tree or the list is taken where
// its press landed, though the mouse moves on at once. The page is reached through
// a snapshot the engine makes of the FAT16 fixture drive E:.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "DriveSnapshot.h"
#include "ProgramDriver.h"

namespace {

using namespace programtest;

constexpr wchar_t kCaption[] = L"Pelmo Windows Data Recovery";
constexpr int kShownPageId = 59648;
constexpr int kResultTreeId = 162;
constexpr int kResultListId = 165;
constexpr int kSizeColumn = 2;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

POINT Middle(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// A mouse event at a screen point, as the hand makes it.
INPUT MouseAt(POINT screen, DWORD buttons) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = buttons | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  input.mi.dx = static_cast<LONG>(screen.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1));
  input.mi.dy = static_cast<LONG>(screen.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1));
  return input;
}

// A quick click: pressed and released at `press` (client point of `window`), and
// the mouse moved on to `then` (client point of `thenWindow`) at once, in one go
// of real input, before the program has taken the click; "" when it was made once
// the window could take it, else why not.
std::wstring ClickAndMoveOn(HWND window, POINT press, HWND thenWindow, POINT then, bool right = false) {
  if (const std::wstring reason = WaitReadyForClick(window, press); !reason.empty()) return reason;
  ::ClientToScreen(window, &press);
  ::ClientToScreen(thenWindow, &then);
  ::SetCursorPos(press.x, press.y);
  const INPUT inputs[] = {MouseAt(press, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
                          MouseAt(press, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP), MouseAt(then, 0)};
  ::SendInput(3, const_cast<INPUT*>(inputs), sizeof(INPUT));
  return L"";
}

class ResultClicks : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    snapshot_ = new std::wstring(TempPath(L"Pelmo Result Clicks.vbrx"));
    // A Wine server that outlived the drive's mapping does not list it by itself.
    ASSERT_TRUE(EnsureDrive(L'E', RESULTS_DRIVES_UNIX_DIR, "standard-fat16.img")) << "drive E: could not be defined";
    ASSERT_EQ(MakeQuickScanSnapshot(u"E:\\", *snapshot_), L"");
    program_ = new ProgramProcess;
    ASSERT_TRUE(program_->Start(L"\"" + *snapshot_ + L"\"")) << "PelmoRecovery.exe did not start";
    frame_ = WaitForWindow([] {
      return FindFrame(program_->Id(), kCaption);
    });
    list_ = WaitForWindow([] {
      HWND page = frame_ != nullptr ? ::GetDlgItem(frame_, kShownPageId) : nullptr;
      HWND list = page != nullptr ? FindDescendantById(page, kResultListId) : nullptr;
      return list != nullptr && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 ? list : nullptr;
    });
    tree_ = list_ != nullptr ? FindDescendantById(::GetParent(list_), kResultTreeId) : nullptr;
    if (tree_ == nullptr && list_ != nullptr) tree_ = FindDescendantById(::GetDlgItem(frame_, kShownPageId), kResultTreeId);
  }
  static void TearDownTestSuite() {
    delete program_;
    program_ = nullptr;
    ::DeleteFileW(snapshot_->c_str());
    delete snapshot_;
  }
  void SetUp() override {
    ASSERT_NE(list_, nullptr) << "the results page with the snapshot did not come";
    ASSERT_NE(tree_, nullptr);
    ::SetForegroundWindow(frame_);
  }

  static DWORD Id() { return program_->Id(); }
  static HWND PopupBar() { return FindPopupBar(Id()); }

  static HTREEITEM Item(const std::wstring& text) {
    for (const RemoteTreeItem& item : TreeItems(tree_, Id()))
      if (item.text == text) return item.item;
    return nullptr;
  }
  static int TreeState(HTREEITEM item) {
    return static_cast<int>(
               ::SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK) >> 12) -
           1;
  }
  static HTREEITEM TreeSelection() {
    return reinterpret_cast<HTREEITEM>(::SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0));
  }
  // The folder listed: its tree item chosen, then its rows awaited.
  static bool ShowFolder(const std::wstring& folder, const std::wstring& fileInIt) {
    ::SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Item(folder)));
    return WaitUntil([&] { return Row(fileInIt) >= 0; }, 10000);
  }
  // A tree item's label and box, where the tree's own hit test finds them.
  static POINT TreeLabel(HTREEITEM item) {
    RECT text{};
    return TreeItemRect(tree_, Id(), item, text) ? Middle(text) : POINT{-1, -1};
  }
  static POINT TreeBox(HTREEITEM item) {
    RECT text{};
    if (!TreeItemRect(tree_, Id(), item, text)) return {-1, -1};
    RemoteMemory memory(Id(), sizeof(TVHITTESTINFO));
    for (int x = text.left - 1; x >= 0; --x) {
      TVHITTESTINFO hit{};
      hit.pt = {x, (text.top + text.bottom) / 2};
      memory.Write(&hit, sizeof(hit));
      ::SendMessageW(tree_, TVM_HITTEST, 0, memory.Address());
      memory.Read(&hit, sizeof(hit));
      // A few pixels inside the box, away from its edge.
      if ((hit.flags & TVHT_ONITEM) == TVHT_ONITEMSTATEICON && hit.hItem == item) return {x - 4, hit.pt.y};
    }
    return {-1, -1};
  }

  static int Row(const std::wstring& name) {
    const int rows = static_cast<int>(::SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
      if (ListItemText(list_, Id(), row, 0) == name) return row;
    return -1;
  }
  static bool RowTicked(int row) {
    return (::SendMessageW(list_, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) >> 12) == 2;
  }
  static bool RowSelected(int row) { return ::SendMessageW(list_, LVM_GETITEMSTATE, row, LVIS_SELECTED) != 0; }
  // A cell of a row: in the first column its icon or its name's label, in the others the cell.
  static RECT Cell(int row, int column, int part = LVIR_LABEL) {
    RemoteMemory memory(Id(), sizeof(RECT));
    RECT rect{};
    rect.top = column;
    rect.left = column == 0 ? part : LVIR_BOUNDS;
    memory.Write(&rect, sizeof(rect));
    ::SendMessageW(list_, LVM_GETSUBITEMRECT, row, memory.Address());
    memory.Read(&rect, sizeof(rect));
    return rect;
  }
  // The middle of the part of a cell the list shows, scrolled sideways into view first.
  static POINT ShownCell(int row, int column, int part = LVIR_LABEL) {
    RECT client{};
    ::GetClientRect(list_, &client);
    RECT cell = Cell(row, column, part);
    const int shift = cell.left < 0 ? cell.left : cell.left > client.right - 24 ? cell.left - 24 : 0;
    if (shift != 0) {
      ::SendMessageW(list_, LVM_SCROLL, shift, 0);
      WaitUntil([&] { return Cell(row, column, part).left != cell.left; }, 2000);
      cell = Cell(row, column, part);
    }
    if (cell.right > client.right) cell.right = client.right;
    return Middle(cell);
  }
  // A row's box, where the list's own hit test finds it.
  static POINT RowBox(int row) {
    RECT bounds = Cell(row, 0, LVIR_BOUNDS);
    if (bounds.left < 0) {
      // Scrolled sideways back to the first column, as the user does.
      ::SendMessageW(list_, LVM_SCROLL, bounds.left, 0);
      WaitUntil([&] { return Cell(row, 0, LVIR_BOUNDS).left >= 0; }, 2000);
      bounds = Cell(row, 0, LVIR_BOUNDS);
    }
    RemoteMemory memory(Id(), sizeof(LVHITTESTINFO));
    for (int x = bounds.left; x < bounds.left + 60; ++x) {
      LVHITTESTINFO hit{};
      hit.pt = {x, (bounds.top + bounds.bottom) / 2};
      memory.Write(&hit, sizeof(hit));
      ::SendMessageW(list_, LVM_HITTEST, 0, memory.Address());
      memory.Read(&hit, sizeof(hit));
      if (hit.iItem == row && (hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON) return {x + 4, hit.pt.y};
    }
    return {-1, -1};
  }

  static HWND LabelEdit() {
    HWND edit = FindDescendantByClass(list_, L"Edit");
    return edit != nullptr && ::IsWindowVisible(edit) ? edit : nullptr;
  }
  // Whether the list began a label edit after the last click. The list begins its
  // own a double-click time after the button is released, on a timer: once that
  // time has passed, two messages answered by the program's window thread mean it
  // has run whatever timer was due between them. The list makes its edit before it
  // asks the program, and closes it within the same message when the program
  // refuses: only an edit still there once the list's thread answers is a rename.
  static bool LabelEditBegins() {
    const auto begun = [] { return LabelEdit() != nullptr && WaitForAnswer(list_) && LabelEdit() != nullptr; };
    if (WaitUntil(begun, 3 * ::GetDoubleClickTime())) return true;
    for (int round = 0; round < 2; ++round) WaitForAnswer(list_, 5000);
    return begun();
  }

  static ProgramProcess* program_;
  static std::wstring* snapshot_;
  static HWND frame_, list_, tree_;
};
ProgramProcess* ResultClicks::program_ = nullptr;
std::wstring* ResultClicks::snapshot_ = nullptr;
HWND ResultClicks::frame_ = nullptr;
HWND ResultClicks::list_ = nullptr;
HWND ResultClicks::tree_ = nullptr;

// The row is chosen by a click on its Size cell; a second click on any other
// place of it (its icon, its type, size, dates and ID) previews it and no more.
// Only a click on its name begins the rename there, as F2 and "Re&name" do.
TEST_F(ResultClicks, ASecondClickOnTheSelectedRowRenamesItOnlyOnItsName) {
  ASSERT_TRUE(ShowFolder(L"Root", L"README.TXT"));
  const int row = Row(L"README.TXT");
  ASSERT_EQ(ClickWhenReady(list_, ShownCell(row, kSizeColumn)), L"");
  ASSERT_TRUE(WaitUntil([&] { return RowSelected(row); }, 10000)) << "the click did not choose the row";
  struct Place {
    int column;
    int part;
    const char* name;
  };
  const Place places[] = {{0, LVIR_ICON, "icon"},      {1, LVIR_LABEL, "Type"},
                          {2, LVIR_LABEL, "Size"},     {3, LVIR_LABEL, "Creation Time"},
                          {4, LVIR_LABEL, "Modification Time"}, {5, LVIR_LABEL, "ID"}};
  for (const Place& place : places) {
    ASSERT_EQ(ClickWhenReady(list_, ShownCell(row, place.column, place.part)), L"") << place.name;
    const bool began = LabelEditBegins();
    if (began) {
      Screenshot(frame_, L"results-rename-on-" + std::wstring(place.name, place.name + strlen(place.name)));
      EXPECT_EQ(PressKeysWhenReady(LabelEdit(), {VK_ESCAPE}), L"");
      WaitUntil([] { return LabelEdit() == nullptr; }, 5000);
    }
    EXPECT_FALSE(began) << "a second click on the selected row's " << place.name << " began a rename";
    EXPECT_TRUE(RowSelected(row)) << place.name;
  }
  EXPECT_EQ(Row(L"README.TXT"), row) << "the row's name changed";

  // On the name itself, the list's own second click begins the rename.
  ASSERT_EQ(ClickWhenReady(list_, ShownCell(row, 0)), L"");
  ASSERT_TRUE(WaitUntil([] { return LabelEdit() != nullptr; }, 10000)) << "a second click on the name began no rename";
  Screenshot(frame_, L"results-rename-on-name");
  ASSERT_EQ(PressKeysWhenReady(LabelEdit(), {VK_ESCAPE}), L"");
  EXPECT_TRUE(WaitUntil([] { return LabelEdit() == nullptr; }, 5000));
  EXPECT_EQ(Row(L"README.TXT"), row) << "Escape kept the name";
}

// A quick click, the mouse moved on before the program takes it: the tree and the
// list act on the item where the press landed, never on the one the mouse went to.
TEST_F(ResultClicks, AClickIsTakenWhereItsPressLandedThoughTheMouseMovesOnAtOnce) {
  ASSERT_TRUE(ShowFolder(L"Root", L"README.TXT"));
  ::SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Item(L"Root")));
  // Two folders on neighbouring lines of the tree.
  std::vector<RemoteTreeItem> folders;
  for (const RemoteTreeItem& item : TreeItems(tree_, Id()))
    if (item.depth == 1) folders.push_back(item);
  ASSERT_GE(folders.size(), 2u);
  const HTREEITEM first = folders[0].item, second = folders[1].item;
  const std::string names = Narrow(folders[0].text) + " and " + Narrow(folders[1].text);
  ASSERT_EQ(TreeState(first), 0);
  ASSERT_EQ(TreeState(second), 0);
  const POINT firstBox = TreeBox(first), secondBox = TreeBox(second);
  ASSERT_GE(firstBox.x, 0);
  ASSERT_GE(secondBox.x, 0);

  // The first folder's box pressed, the mouse gone on to the second's label: the
  // first is ticked.
  ASSERT_EQ(L"", ClickAndMoveOn(tree_, firstBox, tree_, TreeLabel(second)));
  EXPECT_TRUE(WaitUntil([&] { return TreeState(first) == 1; }, 10000)) << "the pressed box of " << names;
  EXPECT_EQ(TreeState(second), 0) << names;
  Screenshot(frame_, L"results-tree-click-moved-on");
  // Its label pressed, the mouse gone on to the second's box: it is chosen, and
  // neither box changes.
  ASSERT_EQ(L"", ClickAndMoveOn(tree_, TreeLabel(first), tree_, secondBox));
  EXPECT_TRUE(WaitUntil([&] { return TreeSelection() == first; }, 10000)) << "the pressed label of " << names;
  EXPECT_EQ(TreeState(second), 0) << "the box the mouse went to was ticked, " << names;
  EXPECT_EQ(TreeState(first), 1) << names;
  // A right click on the second folder, the mouse gone on to the first: the second
  // is chosen and its menu opens.
  ASSERT_EQ(L"", ClickAndMoveOn(tree_, TreeLabel(second), tree_, TreeLabel(first), true));
  EXPECT_TRUE(WaitUntil([&] { return TreeSelection() == second; }, 10000)) << "the right-clicked item of " << names;
  ASSERT_NE(WaitForWindow([] { return PopupBar(); }, 10000), nullptr) << "no menu after the right click";
  ASSERT_EQ(PressKeysWhenReady(frame_, {VK_ESCAPE}), L"");
  EXPECT_TRUE(WaitUntil([] { return PopupBar() == nullptr; }, 10000));
  // The first folder's box once more, the mouse gone on to the list: unticked.
  ASSERT_EQ(L"", ClickAndMoveOn(tree_, firstBox, list_, ShownCell(0, kSizeColumn)));
  EXPECT_TRUE(WaitUntil([&] { return TreeState(first) == 0; }, 10000)) << "the pressed box of " << names;

  // The list: a row's box pressed, the mouse gone on to the next row's Size cell:
  // that row is ticked, the next one not; the next row's Type cell pressed, the
  // mouse gone on to the first row's box: no box changes.
  ASSERT_TRUE(ShowFolder(L"Root", L"README.TXT"));
  const int row = Row(L"README.TXT");
  ASSERT_GE(row, 0);
  const int next = row + 1 < static_cast<int>(::SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)) ? row + 1 : row - 1;
  ::SendMessageW(list_, LVM_ENSUREVISIBLE, next, FALSE);
  ::SendMessageW(list_, LVM_ENSUREVISIBLE, row, FALSE);
  ASSERT_FALSE(RowTicked(row));
  ASSERT_FALSE(RowTicked(next));
  const POINT rowBox = RowBox(row);
  ASSERT_GE(rowBox.x, 0);
  ASSERT_EQ(L"", ClickAndMoveOn(list_, rowBox, list_, ShownCell(next, kSizeColumn)));
  EXPECT_TRUE(WaitUntil([&] { return RowTicked(row); }, 10000)) << "the pressed box of the list";
  EXPECT_FALSE(RowTicked(next));
  ASSERT_EQ(L"", ClickAndMoveOn(list_, ShownCell(next, 1), list_, rowBox));
  EXPECT_TRUE(WaitUntil([&] { return RowSelected(next); }, 10000)) << "the pressed row of the list";
  EXPECT_TRUE(RowTicked(row)) << "the box the mouse went to changed";
  EXPECT_FALSE(RowTicked(next));
  ASSERT_EQ(ClickWhenReady(list_, RowBox(row)), L"");
  EXPECT_TRUE(WaitUntil([&] { return !RowTicked(row); }, 10000));
}

}  // namespace
