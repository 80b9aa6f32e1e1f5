/*
 * Drives a separately started program through its windows and judges it by what they answer and
 * what the screen shows. A snapshot has to exist first; Start opens the program on it and finds
 * the list, tree and pane, whose handles the later steps use. Steps that can fail return an empty
 * string for success, or the reason in words. Structures that a window message points to are
 * placed in the other program's memory through RemoteMemory, since an address of this process
 * means nothing there. Colour checks read the screen itself, so a window lying over the viewer
 * changes their result.
 */
#include "PreviewPaneSteps.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "DriveSnapshot.h"

namespace programtest {
namespace {

constexpr wchar_t kCaption[] = L"Pelmo Windows Data Recovery";
constexpr int kShownPageId = 59648;

// The path is built at the first call and kept, so preparing, starting and removing all name the
// same file. There is one snapshot at a time.
std::wstring& SnapshotPath() {
  static std::wstring path = TempPath(L"Pelmo Preview Pane.vbrx");
  return path;
}

}  // namespace

// Each character is cut to its low byte, so only ASCII comes through as itself: U+20AC becomes the
// single byte 0xAC, not UTF-8.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring PaneProgram::PrepareSnapshot(const std::string& previewDriveUnixFolder) {
  return PrepareSnapshot(L'P', previewDriveUnixFolder, "preview-fat16.img");
}

std::wstring PaneProgram::PrepareSnapshot(wchar_t letter, const std::string& driveUnixFolder,
                                          const std::string& image) {
  const std::wstring drive{letter, L':'};
  if (!EnsureDrive(letter, driveUnixFolder, image)) return L"drive " + drive + L" could not be defined";
  // What a scan costs is not the preview's, and would be paid by each program.
  const std::u16string root{static_cast<char16_t>(letter), u':', u'\\'};
  return MakeQuickScanSnapshot(root, SnapshotPath());
}

void PaneProgram::RemoveSnapshot() { ::DeleteFileW(SnapshotPath().c_str()); }

PaneProgram::~PaneProgram() {
  // The busy loop was built on the process's handle, so it goes before the process does.
  busyLoop_.reset();
  process_.reset();
}

std::wstring PaneProgram::Start(bool decodersReady) {
  process_ = std::make_unique<ProgramProcess>();
  // The quotes keep the path one argument, as the snapshot's name has spaces in it.
  if (!process_->Start(L"\"" + SnapshotPath() + L"\"")) return L"the program did not start";
  frame_ = WaitForWindow([&] { return FindFrame(Id(), kCaption); }, 60000);
  if (frame_ == nullptr) return L"no main window";
  // The page counts as shown only once its list has a row, so a snapshot without results ends here
  // as a failure. The page is returned, not the list, because the tree and the pane are looked up
  // below it too.
  HWND page = WaitForWindow([&] {
    HWND shown = ::GetDlgItem(frame_, kShownPageId);
    HWND list = shown != nullptr ? FindDescendantById(shown, kResultListId) : nullptr;
    return list != nullptr && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 ? shown : nullptr;
  });
  if (page == nullptr) return L"the results of the snapshot were not shown";
  list_ = FindDescendantById(page, kResultListId);
  tree_ = FindDescendantById(page, kResultTreeId);
  pane_ = FindDescendantById(page, kPreviewPaneId);
  if (tree_ == nullptr || pane_ == nullptr) return L"the results page lacks its tree or pane";
  // The decoders the preview starts with it are ready before the user's first picture.
  if (decodersReady && !WaitUntil([&] { return DecoderCount(1) >= 2; }, 30000))
    return L"the preview's two decoders did not come ready";
  return L"";
}

std::wstring PaneProgram::OpenRootFolder(const wchar_t* folder, const wchar_t* fileInIt) {
  HTREEITEM item = nullptr;
  // Each attempt stores its finding in item, so item itself tells whether the wait succeeded.
  WaitUntil([&] { return (item = TreeFolderNearestRoot(tree_, Id(), folder)) != nullptr; });
  if (item == nullptr) return L"no folder " + std::wstring(folder) + L" in the result tree";
  ::SendMessageW(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  // The rectangle is asked for after the scroll, which can move the item or expand its parents.
  RECT rect{};
  if (!TreeItemRect(tree_, Id(), item, rect)) return L"the folder's place in the tree is not known";
  const std::wstring clicked = ClickWhenReady(tree_, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  if (!clicked.empty()) return clicked;
  // The program refills the list in its own time, and the named file is the sign that it has. It
  // should be a name the rows shown before do not have, or the wait ends at once.
  if (!WaitUntil([&] { return RowOf(fileInIt) >= 0; })) return L"the folder's files are not listed";
  return WaitForAnswer(frame_) ? L"" : L"the program does not answer";
}

bool PaneProgram::ShareProcessorWithBusyLoop() {
  busyLoop_ = std::make_unique<BusyLoopBeside>(process_->Handle());
  return busyLoop_->Sharing();
}

std::wstring PaneProgram::Exit() {
  // The busy loop ends first, so that it does not take processor time from an exit that has a time
  // limit.
  busyLoop_.reset();
  ::PostMessageW(frame_, WM_CLOSE, 0, 0);
  // WM_CLOSE was posted, not sent: a send would not return while the question is open, and this
  // thread is the one that has to answer it.
  const MessageBoxSeen question = WaitForMessageBox(Id());
  if (question.window == nullptr) return L"no exit question";
  PressButton(question.window, IDYES);
  return process_->WaitForExit(20000) ? L"" : L"the program did not end";
}

int PaneProgram::RowOf(const std::wstring& name) const { return ListRowNamed(list_, Id(), name); }

int PaneProgram::SelectedRow() const { return SelectedListRow(list_); }

std::wstring PaneProgram::ClickRow(int row, int offset) const { return ClickListRow(list_, Id(), row, offset); }

HWND PaneProgram::TopViewer() const { return TopViewerOf(pane_); }

bool PaneProgram::ShowsPicture(int index) const {
  HWND viewer = TopViewer();
  if (viewer == nullptr || !WindowText(viewer).empty()) return false;
  RECT client{};
  ::GetClientRect(viewer, &client);
  // The index is split into digits of base 8: red the lowest, green the next, blue the rest. Index
  // 75 is 3, 1, 1 and gives RGB(130, 70, 70). Steps of 30 are wider than twice the tolerance of
  // 12, so no screen colour fits two pictures. Indexes run from 0 to 511; at 512 blue would be 280
  // and no longer fit its byte.
  const COLORREF colour = RGB(40 + 30 * (index % 8), 40 + 30 * (index / 8 % 8), 40 + 30 * (index / 64));
  return ColourNear(ScreenPixelOf(viewer, client.right / 2, 110), colour, 12);
}

bool PaneProgram::ShowsColour(COLORREF colour) const {
  HWND viewer = TopViewer();
  if (viewer == nullptr || !WindowText(viewer).empty()) return false;
  RECT client{};
  ::GetClientRect(viewer, &client);
  return ColourNear(ScreenPixelOf(viewer, client.right / 2, 110), colour, 12);
}

std::wstring PaneProgram::PageStatus() const {
  HWND viewer = TopViewer();
  return viewer != nullptr ? StatusText(viewer) : L"";
}

LRESULT PaneProgram::DecoderCount(WPARAM what) const {
  // Windows gives the same number to every program that registers this name, so the number is
  // asked for, not written down.
  static const UINT message = ::RegisterWindowMessageW(L"PelmoPreviewDecodesStarted");
  // Stays 0 when the pane does not answer in time, so 0 can also mean no answer.
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(pane_, message, what, 0, SMTO_NORMAL, 5000, &answer);
  return static_cast<LRESULT>(answer);
}

HTREEITEM TreeFolderNearestRoot(HWND tree, DWORD programId, const wchar_t* folder) {
  HTREEITEM item = nullptr;
  // Starts above any real depth, so the first match is taken. Later ones replace it only when
  // strictly nearer the root: depth 1 replaces depth 3, but a second match at depth 1 does not.
  int depth = INT_MAX;
  for (const RemoteTreeItem& node : TreeItems(tree, programId))
    if (_wcsicmp(node.text.c_str(), folder) == 0 && node.depth < depth) {
      item = node.item;
      depth = node.depth;
    }
  return item;
}

int SelectedListRow(HWND list) {
  DWORD_PTR first = 0, second = 0;
  if (!::SendMessageTimeoutW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, SMTO_NORMAL, 5000,
                             &first) ||
      !::SendMessageTimeoutW(list, LVM_GETNEXTITEM, first, LVNI_SELECTED, SMTO_NORMAL, 5000, &second))
    return -2;
  // With rows 4 and 9 selected the second search finds 9 and the result is -1; with only row 4 it
  // finds nothing and the result is 4. With none selected, first is itself -1. The casts to a
  // signed type matter, as -1 arrives in an unsigned DWORD_PTR.
  return static_cast<int>(static_cast<LRESULT>(second)) >= 0 ? -1 : static_cast<int>(static_cast<LRESULT>(first));
}

std::wstring RichEditTextRange(DWORD programId, HWND edit, LONG from, LONG to) {
  // One more than the range for the closing null: 2 to 7 makes 6. A reversed range counts as
  // empty.
  const size_t chars = static_cast<size_t>(std::max<LONG>(0, to - from)) + 1;
  // One block holds the structure and, right behind it, the room for the text. The structure is
  // copied as this process lays it out, so both programs need the same pointer size.
  RemoteMemory memory(programId, sizeof(TEXTRANGEW) + chars * sizeof(wchar_t));
  TEXTRANGEW range{};
  range.chrg = {from, to};
  range.lpstrText = reinterpret_cast<LPWSTR>(memory.Address() + sizeof(TEXTRANGEW));
  memory.Write(&range, sizeof(range));
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(edit, EM_GETTEXTRANGE, 0, memory.Address(), SMTO_BLOCK, 5000, &copied);
  std::vector<wchar_t> text(chars, L'\0');
  // The last element is not read into and stays null, so the string made from the buffer ends
  // inside it.
  memory.Read(sizeof(TEXTRANGEW), text.data(), (chars - 1) * sizeof(wchar_t));
  return text.data();
}

int ListRowNamed(HWND list, DWORD programId, const std::wstring& name) {
  // A list of its owner's rows is not asked to find one: each row is read.
  if ((::GetWindowLongW(list, GWL_STYLE) & LVS_OWNERDATA) != 0) {
    // No answer leaves the count 0, which ends as a name not found.
    DWORD_PTR rows = 0;
    ::SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 5000, &rows);
    for (int row = 0; row < static_cast<int>(rows); ++row)
      if (ListItemText(list, programId, row, 0) == name) return row;
    return -1;
  }
  // The list finds the name (in any case) itself; the row whose name is this one
  // exactly is among those it finds.
  const SIZE_T nameBytes = (name.size() + 1) * sizeof(wchar_t);
  RemoteMemory memory(programId, sizeof(LVFINDINFOW) + nameBytes);
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = reinterpret_cast<LPCWSTR>(memory.At(sizeof(LVFINDINFOW)));
  if (!memory.Write(0, &find, sizeof(find)) || !memory.Write(sizeof(LVFINDINFOW), name.c_str(), nameBytes)) return -1;
  // Each search starts after row `from`, -1 being before the first. Looking for "photo.jpg" with
  // "PHOTO.JPG" in row 2 and "photo.jpg" in row 5, the first search gives 2, whose text differs,
  // and the next gives 5.
  for (int from = -1;;) {
    DWORD_PTR found = 0;
    if (!::SendMessageTimeoutW(list, LVM_FINDITEMW, static_cast<WPARAM>(from), memory.Address(), SMTO_NORMAL, 5000,
                               &found))
      return -1;
    const int row = static_cast<int>(static_cast<LRESULT>(found));
    // Covers both -1 and an answer that does not move forward, so the loop always ends.
    if (row <= from) return -1;
    if (ListItemText(list, programId, row, 0) == name) return row;
    from = row;
  }
}

std::wstring ClickListRow(HWND list, DWORD programId, int row, int offset) {
  ::SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
  RemoteMemory memory(programId, sizeof(RECT));
  RECT label{};
  // LVM_GETITEMRECT reads from `left` which part of the row is wanted, then overwrites the whole
  // rectangle with the answer.
  label.left = LVIR_LABEL;
  memory.Write(&label, sizeof(label));
  if (row < 0 || ::SendMessageW(list, LVM_GETITEMRECT, row, memory.Address()) == 0) return L"no such row";
  memory.Read(&label, sizeof(label));
  return ClickWhenReady(list, {label.left + offset, (label.top + label.bottom) / 2});
}

HWND TopViewerOf(HWND pane) {
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below, so the first visible match is
  // the one on top. In a hidden pane no child counts as visible.
  for (HWND child = ::GetWindow(pane, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::GetDlgCtrlID(child) == PaneProgram::kViewerId && ::IsWindowVisible(child)) return child;
  return nullptr;
}

COLORREF ScreenPixelOf(HWND window, int x, int y) {
  POINT point{x, y};
  ::ClientToScreen(window, &point);
  HDC screen = ::GetDC(nullptr);
  const COLORREF color = ::GetPixel(screen, point.x, point.y);
  ::ReleaseDC(nullptr, screen);
  return color;
}

std::vector<uint32_t> ClientPixels(HWND window, double fromRow, int& width) {
  RECT client{};
  ::GetClientRect(window, &client);
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  // With a client height of 400 and `fromRow` 0.25, the copy starts at row 100 and is 300 rows
  // high. At 1 nothing is left and the result is empty.
  const int top = static_cast<int>(client.bottom * fromRow);
  width = client.right;
  const int height = client.bottom - top;
  if (width <= 0 || height <= 0) return {};
  origin.y += top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  // The old bitmap is put back before GetDIBits, which needs the bitmap not to be selected into a
  // device context.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks for the top row first, so pixel 0 is the top left one. At 32 bits a
  // pixel the rows need no padding and fill the vector exactly.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  ::GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

namespace {

// A COLORREF keeps red in its lowest byte, the copied pixels keep blue there: 0x00FF8000 becomes
// 0x000080FF.
COLORREF AsColour(uint32_t pixel) { return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF); }

}  // namespace

int PixelsNear(HWND window, COLORREF colour, int tolerance, double fromRow) {
  int width = 0;
  const std::vector<uint32_t> pixels = ClientPixels(window, fromRow, width);
  return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) {
    return ColourNear(AsColour(p), colour, tolerance);
  }));
}

int LongestRunNear(HWND window, std::initializer_list<COLORREF> colours, int tolerance) {
  int width = 0;
  const std::vector<uint32_t> pixels = ClientPixels(window, 0, width);
  int longest = 0, run = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    // A run must not carry over from the end of one row to the start of the next. A width of 0
    // never divides here, as there are then no pixels.
    if (i % static_cast<size_t>(width) == 0) run = 0;
    const bool inked = std::any_of(colours.begin(), colours.end(),
                                  [&](COLORREF colour) { return ColourNear(AsColour(pixels[i]), colour, tolerance); });
    // A pixel near any of the colours carries the run on, so one run may mix them.
    run = inked ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

bool ColourNear(COLORREF color, COLORREF wanted, int tolerance) {
  // The bytes are widened to int before the subtraction, so the difference may be negative. With a
  // tolerance of 12, 130 matches 142 but not 143.
  return std::abs(GetRValue(color) - GetRValue(wanted)) <= tolerance &&
         std::abs(GetGValue(color) - GetGValue(wanted)) <= tolerance &&
         std::abs(GetBValue(color) - GetBValue(wanted)) <= tolerance;
}

std::wstring PaneProgram::ViewerText() const {
  HWND viewer = TopViewer();
  HWND edit = viewer != nullptr ? FindDescendantById(viewer, kRichEditId) : nullptr;
  if (edit == nullptr) return L"";
  DWORD_PTR length = 0;
  ::SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 5000, &length);
  std::wstring shown = RichEditTextRange(Id(), edit, 0, static_cast<LONG>(length));
  shown.erase(std::remove_if(shown.begin(), shown.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
              shown.end());
  return shown;
}

std::wstring PaneProgram::Notice() const {
  HWND viewer = TopViewer();
  HWND notice = viewer != nullptr ? FindDescendantById(viewer, kNoticeId) : nullptr;
  if (notice == nullptr || !::IsWindowVisible(notice)) return L"";
  std::wstring text = WindowText(notice);
  // A text of spaces alone has no first other character; npos then erases all of it.
  text.erase(0, text.find_first_not_of(L' '));
  return text;
}

}  // namespace programtest
