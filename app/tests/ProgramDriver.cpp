/*
 * Drives the program from outside as a user would: it starts the process, finds its windows by
 * polling, sends mouse and keyboard input and reads back what the controls show. Searches and
 * readiness checks poll through WaitUntil. Clicks and keys sent "when ready" first ask a check
 * what keeps the window from input, and return that reason as text, empty on success. Tree and
 * list messages that carry pointers go through RemoteMemory, because the control follows the
 * pointer in the program's own address space. The classes at the end measure how soon the window's
 * thread answers, or load its processor meanwhile.
 */
#include "ProgramDriver.h"

#include <commctrl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>

#include "WindowCapture.h"
#include "WineMountManager.h"

namespace programtest {
namespace {

// Pause between two tries of WaitUntil, so a condition may be noticed about this much after it
// came true.
constexpr DWORD kPollMilliseconds = 50;

// Room for one item's text with its terminator: a longer text is cut to 259 characters.
constexpr int kTextChars = 260;

}  // namespace

// A block of memory inside another process, for messages whose structures the receiving control
// reads and writes there itself. Allocation is tried only if the process could be opened; without
// an address, Write and Read return false.
RemoteMemory::RemoteMemory(DWORD processId, SIZE_T bytes)
    : process_(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId)),
      bytes_(bytes) {
  if (process_ != nullptr)
    address_ = ::VirtualAllocEx(process_, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteMemory::~RemoteMemory() {
  // The release needs the process handle, so it comes before the close; MEM_RELEASE frees the
  // whole block and demands a size of 0.
  if (address_ != nullptr) ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  if (process_ != nullptr) ::CloseHandle(process_);
}

bool RemoteMemory::Write(SIZE_T offset, const void* data, SIZE_T bytes) {
  // The bytes must end within the block: with 16 bytes, 8 at offset 8 pass and 8 at offset 12 are
  // refused.
  return address_ != nullptr && offset + bytes <= bytes_ &&
         ::WriteProcessMemory(process_, At(offset), data, bytes, nullptr);
}

bool RemoteMemory::Read(SIZE_T offset, void* data, SIZE_T bytes) const {
  return address_ != nullptr && offset + bytes <= bytes_ &&
         ::ReadProcessMemory(process_, At(offset), data, bytes, nullptr);
}

std::wstring ClickWithMouse(HWND window, POINT client, bool right) { return ClickWhenReady(window, client, right); }

std::wstring TempPath(const std::wstring& name) {
  wchar_t folder[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, folder);
  // The system returns the folder with a backslash at its end, so the name follows directly.
  return std::wstring(folder) + name;
}

std::string ReadAll(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // Also the answer for a file that exists but cannot be opened, for instance while another
  // process has it open for writing. An empty file gives "" instead.
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
  ::CloseHandle(file);
  return bytes;
}

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  // The first call counts the wide characters and the second fills them in. As the byte count is
  // given, no terminator is counted.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::wstring ProgramPath() {
  // This test runs from <build>/app/tests; the program is <build>/app/PelmoRecovery.exe.
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  // One cut drops the file name, the next the tests folder: C:\b\app\tests\t.exe becomes
  // C:\b\app\tests, then C:\b\app.
  folder.resize(folder.find_last_of(L'\\'));
  folder.resize(folder.find_last_of(L'\\'));
  return folder + L"\\PelmoRecovery.exe";
}

bool ProgramProcess::Start(const std::wstring& arguments) {
  // info_ holds the handles of one process, so an earlier one is ended and its handles closed
  // before they are overwritten.
  Terminate();
  // The quotes keep a path with spaces in one piece. The string is a local of its own because
  // CreateProcessW may write into the command line it is given.
  std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup{sizeof(startup)};
  return ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_) !=
         FALSE;
}

bool ProgramProcess::WaitForExit(DWORD milliseconds) {
  // With no process started there is nothing to wait for, which counts as exited.
  return info_.hProcess == nullptr || ::WaitForSingleObject(info_.hProcess, milliseconds) == WAIT_OBJECT_0;
}

bool ProgramProcess::Running() const {
  // A wait of 0 ms just asks for the state: a timeout means that the process has not ended.
  return info_.hProcess != nullptr && ::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

std::vector<DWORD> ProcessIdsNamed(const wchar_t* exeName, DWORD parentId) {
  std::vector<DWORD> ids;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry{};
  // The system refuses the first call unless the size is set.
  entry.dwSize = sizeof(entry);
  // File names are compared without regard to letter case; a parentId of 0 accepts whatever
  // parent.
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, exeName) == 0 && (parentId == 0 || entry.th32ParentProcessID == parentId))
      ids.push_back(entry.th32ProcessID);
  ::CloseHandle(snapshot);
  return ids;
}

void ProgramProcess::Terminate() {
  if (info_.hProcess == nullptr) return;
  // TerminateProcess returns before the process is gone, hence the wait, bounded to 10 seconds.
  // Clearing info_ at the end makes a second call return at once.
  if (Running()) {
    ::TerminateProcess(info_.hProcess, 1);
    ::WaitForSingleObject(info_.hProcess, 10000);
  }
  ::CloseHandle(info_.hThread);
  ::CloseHandle(info_.hProcess);
  info_ = {};
}

HWND WaitForWindow(const std::function<HWND()>& find, DWORD milliseconds) {
  HWND found = nullptr;
  // The condition stores what the search returned, so after a timeout `found` is the null of the
  // last try.
  WaitUntil([&] { return (found = find()) != nullptr; }, milliseconds);
  return found;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
  const ULONGLONG end = ::GetTickCount64() + milliseconds;
  // The condition is tested before the clock: it runs at least once even with 0 ms, and again
  // after the last sleep.
  for (;;) {
    if (condition()) return true;
    if (::GetTickCount64() >= end) return false;
    ::Sleep(kPollMilliseconds);
  }
}

// A null caption or class name matches whatever the window has.
HWND FindTopLevel(DWORD processId, const wchar_t* caption, const wchar_t* className) {
  return FindTopLevelWhere(processId, [&](HWND window) {
    return (caption == nullptr || WindowText(window) == caption) &&
           (className == nullptr || ClassOf(window) == className);
  });
}

HWND FindFrame(DWORD processId, const wchar_t* caption) {
  // #32770 is the system's dialog class; leaving it out keeps a message box with the same caption
  // from being taken for the frame.
  return FindTopLevelWhere(processId,
                           [&](HWND window) { return WindowText(window) == caption && ClassOf(window) != L"#32770"; });
}

HWND FindTopLevelWhere(DWORD processId, const std::function<bool(HWND)>& match) {
  // The callback is a plain function that can capture nothing, so what it needs and what it finds
  // travel in this structure, by the address passed as its parameter.
  struct Search {
    DWORD processId;
    const std::function<bool(HWND)>* match;
    HWND found;
  } search{processId, &match, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(parameter);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        // TRUE goes on to the next window; FALSE, once one matches, ends the enumeration. Hidden
        // windows are passed over.
        if (owner != s.processId || !::IsWindowVisible(window) || !(*s.match)(window)) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The enumeration goes down through the children's own children, so the finders below reach
// controls at whatever depth.
std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> windows;
  ::EnumChildWindows(
      parent,
      [](HWND window, LPARAM parameter) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

HWND FindDescendant(HWND parent, const std::function<bool(HWND)>& match) {
  for (HWND window : Descendants(parent))
    if (match(window)) return window;
  return nullptr;
}

// Unlike GetDlgItem, which looks at direct children, this also finds a control inside a nested
// page.
HWND FindDescendantById(HWND parent, int id) {
  return FindDescendant(parent, [id](HWND window) { return ::GetDlgCtrlID(window) == id; });
}

HWND FindDescendantByClass(HWND parent, const wchar_t* className) {
  return FindDescendant(parent, [className](HWND window) { return ClassOf(window) == className; });
}

// The whole text, however long: a save's report runs to thousands of letters.
// Read into a buffer that grows until the text fits (some windows of the
// program answer WM_GETTEXT but not WM_GETTEXTLENGTH).
std::wstring WindowText(HWND window) {
  std::vector<wchar_t> text(1024);
  while (true) {
    const int size = static_cast<int>(text.size());
    const int copied = std::max(::GetWindowTextW(window, text.data(), size), 0);
    // A copy that fills the buffer may have been cut, so it is read again with four times the
    // room: with 1024, a copy of 1022 is accepted and one of 1023 retried. At 4194304 characters
    // what fitted is returned.
    if (copied < size - 1 || size >= (1 << 22)) return std::wstring(text.data(), static_cast<size_t>(copied));
    text.resize(text.size() * 4);
  }
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

// Accepts the first visible dialog of the process, message box or not; the text stays empty when
// it has no control 0xFFFF. On a timeout `window` is null.
MessageBoxSeen WaitForMessageBox(DWORD processId, DWORD milliseconds) {
  MessageBoxSeen seen;
  seen.window = WaitForWindow([&] { return FindTopLevel(processId, nullptr, L"#32770"); }, milliseconds);
  if (seen.window == nullptr) return seen;
  seen.caption = WindowText(seen.window);
  HWND text = ::GetDlgItem(seen.window, 0xFFFF);
  if (text != nullptr) seen.text = WindowText(text);
  return seen;
}

MessageBoxSeen WaitForShownMessageBox(DWORD processId, DWORD milliseconds) {
  MessageBoxSeen seen;
  seen.window = WaitForWindow(
      [&] {
        // The control is part of the search here, so a dialog without it is passed over and the
        // wait goes on.
        return FindTopLevelWhere(processId, [](HWND w) {
          return ::IsWindowVisible(w) && ClassOf(w) == L"#32770" && ::GetDlgItem(w, 0xFFFF) != nullptr;
        });
      },
      milliseconds);
  if (seen.window != nullptr) {
    seen.caption = WindowText(seen.window);
    seen.text = WindowText(::GetDlgItem(seen.window, 0xFFFF));
  }
  return seen;
}

void PressButton(HWND dialog, int id) {
  HWND button = ::GetDlgItem(dialog, id);
  // Posted rather than sent: the click's handler may open another modal dialog, and a sent message
  // would not return until that closed.
  if (button != nullptr) ::PostMessageW(button, BM_CLICK, 0, 0);
}

HWND FindPopupBar(DWORD processId) {
  // Walks the top-level windows from the front backwards and takes the first tool window of popup
  // style that is no menu (#32768), dialog or tooltip.
  for (HWND w = ::GetTopWindow(nullptr); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(w, &owner);
    const LONG_PTR style = ::GetWindowLongPtrW(w, GWL_STYLE), exStyle = ::GetWindowLongPtrW(w, GWL_EXSTYLE);
    if (owner == processId && ::IsWindowVisible(w) && (style & WS_POPUP) != 0 && (exStyle & WS_EX_TOOLWINDOW) != 0 &&
        ClassOf(w) != L"#32768" && ClassOf(w) != L"#32770" && ClassOf(w) != TOOLTIPS_CLASSW)
      return w;
  }
  return nullptr;
}

std::vector<std::wstring> MenuTitles(UINT menuId) {
  std::vector<std::wstring> titles;
  // Loaded as data, the program runs none of its code here; its resources can still be read. The
  // list stays empty when the program or the menu cannot be loaded.
  HMODULE program = ::LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (program == nullptr) return titles;
  if (HMENU menu = ::LoadMenuW(program, MAKEINTRESOURCEW(menuId))) {
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      wchar_t text[128] = {};
      ::GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
      titles.push_back(text);
    }
    ::DestroyMenu(menu);
  }
  ::FreeLibrary(program);
  return titles;
}

std::vector<RemoteTreeItem> TreeItems(HWND tree, DWORD processId) {
  std::vector<RemoteTreeItem> items;
  // One block serves for the request and its answer: the structure at offset 0, the text right
  // behind it.
  RemoteMemory memory(processId, sizeof(TVITEMW) + kTextChars * sizeof(wchar_t));
  if (!memory.Valid()) return items;
  // Goes along the siblings in the loop and into the children by recursion, so a parent comes
  // before its children; root items have depth 0.
  std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
    for (; item != nullptr;
         item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
      TVITEMW request{};
      request.mask = TVIF_TEXT | TVIF_HANDLE;
      request.hItem = item;
      request.pszText = reinterpret_cast<LPWSTR>(memory.At(sizeof(TVITEMW)));
      request.cchTextMax = kTextChars;
      wchar_t text[kTextChars] = {};
      // The request is written anew for an item because the control writes its answer into the
      // same structure. The read leaves out the last character, so the text keeps its terminator.
      // An item whose text cannot be had is still listed, with empty text.
      if (memory.Write(0, &request, sizeof(request)) &&
          ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(memory.At(0))) != 0)
        memory.Read(sizeof(TVITEMW), text, sizeof(text) - sizeof(wchar_t));
      items.push_back({item, text, depth});
      walk(reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
           depth + 1);
    }
  };
  walk(reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0);
  return items;
}

bool TreeItemRect(HWND tree, DWORD processId, HTREEITEM item, RECT& rect) {
  RemoteMemory memory(processId, sizeof(RECT));
  if (!memory.Valid()) return false;
  // The message takes the item's handle in the first bytes of the very rectangle it then fills, so
  // one block is both question and answer.
  RECT request{};
  *reinterpret_cast<HTREEITEM*>(&request) = item;
  if (!memory.Write(0, &request, sizeof(request))) return false;
  // TRUE asks for the rectangle of the text alone, in client coordinates. The answer is 0 for an
  // item that is not visible, such as one below a collapsed parent.
  if (::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(memory.At(0))) == 0) return false;
  return memory.Read(0, &rect, sizeof(rect));
}

std::wstring ListItemText(HWND list, DWORD processId, int row, int column) {
  RemoteMemory memory(processId, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
  if (!memory.Valid()) return L"";
  LVITEMW request{};
  request.iSubItem = column;
  request.pszText = reinterpret_cast<LPWSTR>(memory.At(sizeof(LVITEMW)));
  request.cchTextMax = kTextChars;
  wchar_t text[kTextChars] = {};
  if (!memory.Write(0, &request, sizeof(request))) return L"";
  DWORD_PTR copied = 0;
  // The limit of 5 seconds turns a program that hangs into an empty text instead of a test that
  // hangs.
  if (!::SendMessageTimeoutW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(memory.At(0)), SMTO_NORMAL, 5000,
                             &copied))
    return L"";
  memory.Read(sizeof(LVITEMW), text, sizeof(text) - sizeof(wchar_t));
  return text;
}

namespace {

// The keys pressed in order and released in reverse order, in one batch.
void SendKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  // For {VK_CONTROL, 'A'} the batch is Ctrl down, A down, A up, Ctrl up. Sent in one call, it is
  // not mixed with other input.
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *key;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace

void PressKeys(std::initializer_list<WORD> keys) {
  // The window in front takes keys only between the messages it handles.
  HWND front = ::GetForegroundWindow();
  if (front != nullptr) WaitForAnswer(front);
  SendKeys(keys);
}

// Posts the messages straight to the window, whatever covers it or stands in front. ClickWhenReady
// instead sends real input, which the system delivers to what lies under the mouse.
void ClickClientPoint(HWND window, POINT point) {
  // The cursor is put there first: the program's handlers may ask where it is.
  POINT screen = point;
  ::ClientToScreen(window, &screen);
  ::SetCursorPos(screen.x, screen.y);
  // Mouse messages carry client coordinates, x in the low word and y in the high one.
  const LPARAM at = MAKELPARAM(point.x, point.y);
  ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
  ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(window, WM_LBUTTONUP, 0, at);
}

bool PaintPending(HWND window) {
  // Without a rectangle to fill, the call just tells whether something waits to be painted, and
  // FALSE keeps it from erasing the background. Hidden children are skipped, as they are not
  // painted.
  if (::GetUpdateRect(window, nullptr, FALSE)) return true;
  for (HWND child : Descendants(window))
    if (::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE)) return true;
  return false;
}

bool WaitUntilPainted(HWND window, DWORD milliseconds) {
  return WaitUntil([&] {
    // A window is validated as its painting begins: the thread's answer says that
    // the painting it was doing then is done, and nothing was made to wait since.
    return ::IsWindow(window) && !PaintPending(window) && WaitForAnswer(window, milliseconds) && !PaintPending(window);
  }, milliseconds);
}

bool Screenshot(HWND window, const std::wstring& name) {
  // The program paints once its message loop runs: wait until the middle of the
  // client area is no longer the black of an unpainted window, and nothing of the
  // window waits to be painted.
  RECT client{};
  ::GetClientRect(window, &client);
  POINT middle{client.right / 2, client.bottom / 2};
  ::ClientToScreen(window, &middle);
  // The result is not looked at: a window whose middle really is black is photographed after 10
  // seconds all the same.
  WaitUntil([&] {
    HDC screen = ::GetDC(nullptr);
    const COLORREF colour = ::GetPixel(screen, middle.x, middle.y);
    ::ReleaseDC(nullptr, screen);
    // CLR_INVALID is what GetPixel gives for a point it cannot read, such as one off the screen.
    return colour != RGB(0, 0, 0) && colour != CLR_INVALID;
  }, 10000);
  return ScreenshotOfPainted(window, name);
}

// Does not look at the middle pixel, so a window that is rightly black there costs no 10 seconds.
// The picture is taken even if painting has not finished in time.
bool ScreenshotOfPainted(HWND window, const std::wstring& name) {
  WaitUntilPainted(window, 10000);
  return CaptureWindowToBmp(window, name + L".bmp");
}

bool TreeItemPainted(HWND tree, DWORD processId, HTREEITEM item) {
  RECT rect{};
  if (item == nullptr || !TreeItemRect(tree, processId, item, rect)) return false;
  HDC screen = ::GetDC(nullptr);
  int dark = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      POINT at{x, y};
      ::ClientToScreen(tree, &at);
      const COLORREF colour = ::GetPixel(screen, at.x, at.y);
      // Dark means that the three channels sum to less than 200 of 765: a grey of 60 (180) counts,
      // one of 70 (210) does not. More than five such pixels are taken as text. They are read from
      // the screen, so a window lying over the tree would be counted too.
      if (GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 200) ++dark;
    }
  }
  ::ReleaseDC(nullptr, screen);
  return dark > 5;
}

std::wstring StatusText(HWND frame) {
  HWND status = FindDescendantByClass(frame, STATUSCLASSNAMEW);
  wchar_t text[256] = {};
  DWORD_PTR copied = 0;
  // The system itself carries the text of WM_GETTEXT between processes, so a local buffer does
  // here. Without a status bar or an answer the text is empty.
  if (status != nullptr)
    ::SendMessageTimeoutW(status, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 5000, &copied);
  return text;
}

bool EnsureDrive(wchar_t letter, const std::string& unixFolder, const std::string& image) {
  // Bit 0 stands for A:, so D: is bit 3, the value 8. A drive that is already there is accepted
  // without a look at what it holds.
  if (::GetLogicalDrives() & (1u << (letter - L'A'))) return true;
  const std::string mountPoint = unixFolder + "/mounted-" + static_cast<char>(letter - L'A' + 'a');
  // Defining the drive is not enough: the system must also list the letter afterwards.
  return DefineWineDrive(letter, DRIVE_FIXED, mountPoint, unixFolder + "/" + image) &&
         (::GetLogicalDrives() & (1u << (letter - L'A'))) != 0;
}

namespace {

std::wstring Named(HWND window) {
  wchar_t handle[32] = {};
  swprintf(handle, 32, L" (%p)", static_cast<void*>(window));
  return window == nullptr ? L"no window" : ClassOf(window) + L" '" + WindowText(window) + L"'" + handle;
}

// What keeps the window (and its top-level window) from input: "" when nothing does.
std::wstring NotShownOrEnabled(HWND window) {
  if (!::IsWindow(window)) return L"the window is gone";
  HWND root = ::GetAncestor(window, GA_ROOT);
  if (!::IsWindowVisible(window)) return Named(window) + L" is not shown";
  if (!::IsWindowEnabled(window)) return Named(window) + L" is disabled";
  if (!::IsWindowEnabled(root)) return L"its window " + Named(root) + L" is disabled";
  if (::GetForegroundWindow() != root)
    return L"its window " + Named(root) + L" is not in front of " + Named(::GetForegroundWindow());
  DWORD_PTR answer = 0;
  // WM_NULL asks nothing of the window, so a reply shows just that its thread handles messages.
  // SMTO_ABORTIFHUNG gives up early on a thread the system already holds to be hung.
  if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000, &answer) == 0)
    return L"the thread of " + Named(window) + L" does not answer";
  return L"";
}

// Waits until `notReady` says nothing, bringing the window's top-level window to the
// front while it is not; the last reason when the time is up.
std::wstring WaitUntilReady(HWND window, const std::function<std::wstring()>& notReady, DWORD milliseconds) {
  std::wstring reason;
  WaitUntil([&] {
    // Asked anew at each try, so the reason reported after a timeout is that of the last one.
    reason = notReady();
    // A window a modal one disables is not brought forward over it.
    HWND root = ::IsWindow(window) ? ::GetAncestor(window, GA_ROOT) : nullptr;
    if (!reason.empty() && root != nullptr && ::IsWindowVisible(root) && ::IsWindowEnabled(root) &&
        ::GetForegroundWindow() != root)
      ::SetForegroundWindow(root);
    return reason.empty();
  }, milliseconds);
  return reason.empty() ? L"" : reason + L" (waited " + std::to_wstring(milliseconds) + L" ms)";
}

// An absolute mouse event at a screen point; the coordinate is rounded up so that
// the system's scaling back to pixels lands on the point itself.
INPUT MouseEventAt(POINT screen, DWORD flags) {
  const LONG width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  // On a screen 1920 wide, x = 100 gives 3414, which scales back to 100; rounded down it would be
  // 3413 and land on 99. The product is computed in 64 bits because from x = 32768 on it no longer
  // fits in 32.
  input.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(screen.x) * 65536 + width - 1) / width);
  input.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(screen.y) * 65536 + height - 1) / height);
  return input;
}

}  // namespace

// Says what would keep a click at the client point from reaching the window, or "" when nothing
// does. The later questions presume the earlier ones: the point is looked up on the screen only
// once the window is known to be shown and in front.
std::wstring NotReadyForClick(HWND window, POINT client) {
  std::wstring reason = NotShownOrEnabled(window);
  if (!reason.empty()) return reason;
  RECT area{};
  ::GetClientRect(window, &area);
  // The right and bottom edges lie outside: a client area 100 wide takes x from 0 to 99.
  if (!::PtInRect(&area, client))
    return L"the point " + std::to_wstring(client.x) + L"," + std::to_wstring(client.y) + L" lies outside " +
           Named(window);
  POINT screen = client;
  ::ClientToScreen(window, &screen);
  HWND under = ::WindowFromPoint(screen);
  // A tip lets a click through to the window below it; a child window takes it as its own.
  if (under != window && !::IsChild(window, under) && ClassOf(under) != TOOLTIPS_CLASSW)
    return L"the point of " + Named(window) + L" is covered by " + Named(under);
  // A mouse loop of the thread (a menu, a drag, a move) would take the click for itself.
  GUITHREADINFO gui{};
  gui.cbSize = sizeof(gui);
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &gui))
    return L"the thread of " + Named(window) + L" tells nothing of its input";
  if ((gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_INMOVESIZE)) != 0)
    return L"the thread of " + Named(window) + L" runs a menu or a move";
  // Capture by the window itself is accepted, since the click then goes there anyway; capture by
  // one of its children is not.
  if (gui.hwndCapture != nullptr && gui.hwndCapture != window)
    return L"the mouse is captured by " + Named(gui.hwndCapture);
  return L"";
}

std::wstring WaitReadyForClick(HWND window, POINT client, DWORD milliseconds) {
  return WaitUntilReady(window, [&] { return NotReadyForClick(window, client); }, milliseconds);
}

namespace {

// The mouse moved to the client point, then, once the window can take a click
// there, its button pressed and (with `release`) released; "" when done.
std::wstring MouseButtonWhenReady(HWND window, POINT client, bool right, bool release, DWORD milliseconds) {
  // The mouse goes there first, as the user's does, so that what its last place
  // brought up (a tooltip) goes away.
  POINT screen = client;
  ::ClientToScreen(window, &screen);
  INPUT move = MouseEventAt(screen, 0);
  ::SendInput(1, &move, sizeof(INPUT));
  // A click where the last one was, within the double-click time, would make a
  // double click of the two: this one waits to be a click of its own.
  static struct {
    ULONGLONG at = 0;
    POINT screen{};
    bool right = false;
  } last;
  // With a double-click time of 500 ms and a last click at 10000, the next may come at 10550; at
  // 10200 this sleeps 350 ms. A click farther away, or with the other button, does not wait.
  const ULONGLONG apart = last.at + ::GetDoubleClickTime() + 50, now = ::GetTickCount64();
  if (last.right == right && std::abs(last.screen.x - screen.x) <= ::GetSystemMetrics(SM_CXDOUBLECLK) &&
      std::abs(last.screen.y - screen.y) <= ::GetSystemMetrics(SM_CYDOUBLECLK) && now < apart)
    ::Sleep(static_cast<DWORD>(apart - now));
  const std::wstring reason = WaitReadyForClick(window, client, milliseconds);
  if (!reason.empty()) return L"no click: " + reason;
  // The window may have moved during the wait, so its point is converted again.
  screen = client;
  ::ClientToScreen(window, &screen);
  ::SetCursorPos(screen.x, screen.y);
  // Noted just before the events go out, so the next call measures its distance from this click.
  last = {::GetTickCount64(), screen, right};
  // Each event carries the point: a pointer move the program reports late cannot
  // carry the press elsewhere.
  INPUT inputs[] = {MouseEventAt(screen, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
                    MouseEventAt(screen, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP)};
  ::SendInput(release ? 2 : 1, inputs, sizeof(INPUT));
  return L"";
}

}  // namespace

std::wstring ClickWhenReady(HWND window, POINT client, bool right, DWORD milliseconds) {
  return MouseButtonWhenReady(window, client, right, true, milliseconds);
}

// Leaves the left button down for the whole system: the caller must follow with ReleaseMouse.
std::wstring PressMouseWhenReady(HWND window, POINT client, DWORD milliseconds) {
  return MouseButtonWhenReady(window, client, false, false, milliseconds);
}

// The button goes up where the cursor is now, so a drag ends wherever the mouse was moved since
// the press.
void ReleaseMouse() {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  INPUT up = MouseEventAt(cursor, MOUSEEVENTF_LEFTUP);
  ::SendInput(1, &up, sizeof(INPUT));
}

std::wstring PressKeysWhenReady(HWND window, std::initializer_list<WORD> keys, DWORD milliseconds) {
  const std::wstring reason = WaitUntilReady(window, [&] {
    std::wstring why = NotShownOrEnabled(window);
    if (!why.empty()) return why;
    GUITHREADINFO gui{};
    gui.cbSize = sizeof(gui);
    // The keys go to whatever has the focus, so it must be on the window or on something inside
    // it, at whatever depth.
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &gui) ||
        (gui.hwndFocus != window && !::IsChild(window, gui.hwndFocus)))
      return L"the keyboard focus is on " + Named(gui.hwndFocus) + L", not in " + Named(window);
    return std::wstring();
  }, milliseconds);
  if (!reason.empty()) return L"no keys: " + reason;
  SendKeys(keys);
  return L"";
}

// A sent message is handled ahead of posted ones: an answer shows that the thread is responsive,
// not that the input waiting in its queue has been dealt with. AnswersThroughItsQueue tests the
// latter.
bool WaitForAnswer(HWND window, DWORD milliseconds) {
  DWORD_PTR answer = 0;
  return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, milliseconds, &answer) != 0;
}

bool ChooseFolderInBrowser(DWORD processId, const std::wstring& title, const std::wstring& folder,
                           DWORD milliseconds) {
  const ULONGLONG start = ::GetTickCount64();
  const auto left = [&] {
    const ULONGLONG spent = ::GetTickCount64() - start;
    // What is left of the caller's time. The comparison comes first because the unsigned
    // difference would wrap round once the time is spent.
    return spent < milliseconds ? static_cast<DWORD>(milliseconds - spent) : 0;
  };
  HWND browser = WaitForWindow([&] {
    HWND dialog = FindTopLevel(processId, nullptr, L"#32770");
    // The title is looked for among the texts inside the dialog, not in its caption.
    return dialog != nullptr && ::IsWindowVisible(dialog) &&
                   FindDescendant(dialog, [&](HWND w) { return WindowText(w) == title; }) != nullptr
               ? dialog
               : nullptr;
  }, milliseconds);
  HWND tree = browser != nullptr ? FindDescendantByClass(browser, L"SysTreeView32") : nullptr;
  if (tree == nullptr) {
    if (browser != nullptr) PressButton(browser, IDCANCEL);
    return false;
  }
  RemoteMemory memory(processId, (folder.size() + 1) * sizeof(wchar_t));
  // The dialog reads the path through a pointer, so the text, terminator included, must lie in the
  // program's memory.
  memory.Write(folder.c_str(), (folder.size() + 1) * sizeof(wchar_t));
  // D:\a\b gives "b", the text its tree item must show. The folder must not end in a backslash, or
  // this name is empty.
  const std::wstring leaf = folder.substr(folder.find_last_of(L'\\') + 1);
  const bool chosen = WaitUntil([&] {
    DWORD_PTR answer = 0;
    if (::SendMessageTimeoutW(browser, BFFM_SETSELECTIONW, TRUE, memory.Address(), SMTO_BLOCK, left(), &answer) == 0)
      return false;
    // An answer to the message does not show that the selection moved, so the selected item is
    // read back and its name compared; until they agree the selection is sent again.
    const auto selected = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    for (const RemoteTreeItem& item : TreeItems(tree, processId))
      if (item.item == selected) return item.text == leaf;
    return false;
  }, milliseconds);
  // A failed choice is cancelled, so that the modal dialog does not stay open and block the
  // program.
  PressButton(browser, chosen ? IDOK : IDCANCEL);
  return chosen;
}

// Changes the list's hover time by a posted message, which waits its turn in the queue, and asks
// for the value by sent ones. The new value shows that the queue has been worked through up to
// that message.
bool AnswersThroughItsQueue(HWND list, DWORD milliseconds) {
  const auto hoverTime = [&] {
    DWORD_PTR told = 0;
    return ::SendMessageTimeoutW(list, LVM_GETHOVERTIME, 0, 0, SMTO_BLOCK, milliseconds, &told) != 0
               ? static_cast<DWORD>(told)
               : 0;
  };
  const DWORD before = hoverTime();
  // Must differ from the present value, or the first question would already seem answered: 4000
  // becomes 4001, anything else 4000.
  const DWORD asked = before == 4000 ? 4001 : 4000;
  const bool answered = ::PostMessageW(list, LVM_SETHOVERTIME, 0, asked) &&
                        WaitUntil([&] { return hoverTime() == asked; }, milliseconds);
  ::PostMessageW(list, LVM_SETHOVERTIME, 0, before);
  // The old value is waited for as well, so that the posted restore is not still in the queue when
  // the caller goes on.
  return answered && WaitUntil([&] { return hoverTime() == before; }, milliseconds);
}

std::wstring ClickMiddleWhenReady(HWND window, DWORD milliseconds) {
  RECT rect{};
  ::GetClientRect(window, &rect);
  // The client area starts at 0,0, so its right and bottom are its width and height. An empty one
  // has no point inside and yields a reason instead of a click.
  return ClickWhenReady(window, {rect.right / 2, rect.bottom / 2}, false, milliseconds);
}

bool WaitInFront(HWND window, DWORD milliseconds) {
  HWND top = ::GetAncestor(window, GA_ROOT);
  return WaitUntil([&] {
    if (!::IsWindowVisible(top) || !::IsWindowEnabled(top)) return false;
    if (::GetForegroundWindow() == top) return true;
    ::SetForegroundWindow(top);
    // Windows may refuse or delay the change, so success is left to the next try, which finds the
    // window in front. A window disabled by a modal one is not brought forward.
    return false;
  }, milliseconds);
}

long AnswerMilliseconds(HWND window, DWORD milliseconds) {
  const ULONGLONG start = ::GetTickCount64();
  DWORD_PTR answer = 0;
  // -1 stands for no answer in time, so that it cannot be confused with 0, an answer within the
  // same clock tick.
  if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, milliseconds, &answer) == 0) return -1;
  return static_cast<long>(::GetTickCount64() - start);
}

BusyLoopBeside::BusyLoopBeside(HANDLE program) : program_(program) {
  DWORD_PTR system = 0;
  // The program's own mask is kept for the destructor to restore; 0 means that there is none to
  // restore.
  if (!::GetProcessAffinityMask(program, &programProcessors_, &system) || programProcessors_ == 0) return;
  // The last processor the program may run on: a machine's first is the one most
  // often kept busy by other work already.
  DWORD_PTR one = DWORD_PTR{1} << (8 * sizeof(DWORD_PTR) - 1);
  while ((programProcessors_ & one) == 0) one >>= 1;
  DWORD_PTR now = 0;
  // The mask is read back because a call that succeeds need not have taken effect. Without it the
  // loop is not started, as it would not disturb the program.
  if (!::SetProcessAffinityMask(program, one) || !::GetProcessAffinityMask(program, &now, &system) || now != one)
    return;
  // A local that the thread writes through a reference: the constructor waits until it is no
  // longer 0, and the thread does not touch it after that write, so it may go out of scope.
  std::atomic<int> pinned{0};
  loop_ = std::thread([this, one, &pinned] {
    pinned = ::SetThreadAffinityMask(::GetCurrentThread(), one) != 0 ? 1 : -1;
    volatile unsigned long long spins = 0;
    while (!stop_.load(std::memory_order_relaxed)) spins = spins + 1;
  });
  while (pinned == 0) ::Sleep(1);
  sharing_ = pinned == 1;
}

BusyLoopBeside::~BusyLoopBeside() {
  // The loop ends before the program gets its processors back. The handle given to the constructor
  // must stay open until then.
  stop_ = true;
  if (loop_.joinable()) loop_.join();
  if (programProcessors_ != 0) ::SetProcessAffinityMask(program_, programProcessors_);
}

// The thread begins to run during construction and uses window_ and windowThread_ at once, so the
// class must declare thread_ after them and after the results Run writes.
AnswerProbe::AnswerProbe(HWND window)
    : window_(window),
      windowThread_(::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, ::GetWindowThreadProcessId(window, nullptr))),
      thread_([this] { Run(); }) {}

AnswerProbe::~AnswerProbe() {
  // The thread reads processor times through the handle, so it must have ended before the handle
  // is closed.
  Stop();
  if (windowThread_ != nullptr) ::CloseHandle(windowThread_);
}

void AnswerProbe::Stop() {
  stop_ = true;
  // Once joined the thread is no longer joinable, so the destructor may call this again after the
  // test has.
  if (thread_.joinable()) thread_.join();
}

namespace {

// The processor time a thread has used, in seconds (0 without a handle).
double ThreadProcessorSeconds(HANDLE thread) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (thread == nullptr || !::GetThreadTimes(thread, &created, &exited, &kernel, &user)) return 0;
  // A FILETIME counts steps of 100 ns in two halves of 32 bits, ten million to the second: 3000000
  // in the kernel and 2000000 in user mode make 0.5 seconds.
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

}  // namespace

double AnswerProbe::WindowThreadSeconds() const { return ThreadProcessorSeconds(windowThread_); }

void AnswerProbe::Run() {
  bool waiting = false;  // an earlier question is still unanswered
  double stepStart = 0;
  while (!stop_) {
    const ULONGLONG asked = ::GetTickCount64();
    // While a question is unanswered the start stays put, so a long step is measured whole. A step
    // of 2.5 seconds gives two timeouts and then an answer, with the processor time counted from
    // the first question; the longest answer is about 1 second, as that is timed per question.
    if (!waiting) stepStart = WindowThreadSeconds();
    DWORD_PTR answer = 0;
    waiting = ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_BLOCK, 1000, &answer) == 0;
    if (waiting) ++unanswered;
    else longestStepProcessorSeconds = std::max(longestStepProcessorSeconds, WindowThreadSeconds() - stepStart);
    longestAnswerSeconds = std::max(longestAnswerSeconds, static_cast<double>(::GetTickCount64() - asked) / 1000.0);
    ::Sleep(20);
  }
  // A step still running when the probe is stopped counts with the time it has used so far.
  if (waiting) longestStepProcessorSeconds = std::max(longestStepProcessorSeconds, WindowThreadSeconds() - stepStart);
}

QueuedAnswerProbe::QueuedAnswerProbe(HWND list)
    : list_(list),
      windowThread_(::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, ::GetWindowThreadProcessId(list, nullptr))),
      thread_([this] { Run(); }) {}

QueuedAnswerProbe::~QueuedAnswerProbe() {
  Stop();
  if (windowThread_ != nullptr) ::CloseHandle(windowThread_);
}

void QueuedAnswerProbe::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// Posts a new hover time and asks for it until it shows, which measures how long a posted message
// waits in the queue. AnswerProbe's sent question would overtake the posted ones.
void QueuedAnswerProbe::Run() {
  DWORD_PTR before = 0;
  ::SendMessageTimeoutW(list_, LVM_GETHOVERTIME, 0, 0, SMTO_BLOCK, 5000, &before);
  // Two hover times in turn, so that each question's answer is told from the last one's.
  constexpr DWORD kFirst = 4000, kSecond = 4001;
  DWORD asked = static_cast<DWORD>(before) == kFirst ? kSecond : kFirst;
  // Posting fails once the list is gone, which ends the probe as well.
  while (!stop_ && ::PostMessageW(list_, LVM_SETHOVERTIME, 0, asked)) {
    const ULONGLONG askedAt = ::GetTickCount64();
    const double stepStart = ThreadProcessorSeconds(windowThread_);
    bool counted = false;
    for (;;) {
      DWORD_PTR told = 0;
      // A reply with the old value means that the posted message is still waiting, so it is no
      // answer yet.
      const bool answered =
          ::SendMessageTimeoutW(list_, LVM_GETHOVERTIME, 0, 0, SMTO_BLOCK, 1000, &told) != 0 && told == asked;
      const double waited = static_cast<double>(::GetTickCount64() - askedAt) / 1000.0;
      // Counted once per question, however long the wait goes on past the first second.
      if (!answered && waited > 1.0 && !counted) {
        ++unanswered;
        counted = true;
      }
      // Being stopped ends the wait too, and the time waited until then still goes into the
      // results.
      if (answered || stop_) {
        longestAnswerSeconds = std::max(longestAnswerSeconds, waited);
        longestStepProcessorSeconds =
            std::max(longestStepProcessorSeconds, ThreadProcessorSeconds(windowThread_) - stepStart);
        break;
      }
      ::Sleep(5);
    }
    asked = asked == kFirst ? kSecond : kFirst;
    ::Sleep(50);
  }
  ::PostMessageW(list_, LVM_SETHOVERTIME, 0, static_cast<LPARAM>(before));
}

}  // namespace programtest
