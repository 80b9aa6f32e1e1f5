// Drives the real PelmoRecovery.exe from outside, as a user would: its windows are
// found by class, id and text, and reached only through window messages and input.
// Controls of another process are read through memory lent to that process.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace programtest {

// The program's file (beside this test's build folder) in Windows form.
std::wstring ProgramPath();

class ProgramProcess {
 public:
  ProgramProcess() = default;
  ~ProgramProcess() { Terminate(); }
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Starts the program with the given argument text (may be empty).
  bool Start(const std::wstring& arguments = L"");
  // Waits for the end of the process; true when it ended in time.
  bool WaitForExit(DWORD milliseconds);
  bool Running() const;
  void Terminate();
  DWORD Id() const { return info_.dwProcessId; }
  HANDLE Handle() const { return info_.hProcess; }

 private:
  PROCESS_INFORMATION info_{};
};

// The processes alive whose program file is named so (as Windows compares names),
// those a process of that id started only, when one is given.
std::vector<DWORD> ProcessIdsNamed(const wchar_t* exeName, DWORD parentId = 0);

// Polls `find` until it gives a window or the time is up.
HWND WaitForWindow(const std::function<HWND()>& find, DWORD milliseconds = 20000);
// Polls `condition` until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 20000);

// A visible top-level window of the process with this caption (any caption for null).
HWND FindTopLevel(DWORD processId, const wchar_t* caption, const wchar_t* className = nullptr);
HWND FindTopLevelWhere(DWORD processId, const std::function<bool(HWND)>& match);
// The program's frame of that caption: not a message box of the same caption,
// which may come first and lie over it.
HWND FindFrame(DWORD processId, const wchar_t* caption);
// A descendant of `parent` that satisfies `match`.
HWND FindDescendant(HWND parent, const std::function<bool(HWND)>& match);
HWND FindDescendantById(HWND parent, int id);
HWND FindDescendantByClass(HWND parent, const wchar_t* className);
std::vector<HWND> Descendants(HWND parent);

std::wstring WindowText(HWND window);
std::wstring ClassOf(HWND window);

// A message box of the program: its caption, its text (the hidden static 0xFFFF)
// and whether it has the button.
struct MessageBoxSeen {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
};
MessageBoxSeen WaitForMessageBox(DWORD processId, DWORD milliseconds = 20000);
// A shown message box of the program, told from its other dialogs by the message
// box's text static, so a dialog that is open behind it is not taken for it.
MessageBoxSeen WaitForShownMessageBox(DWORD processId, DWORD milliseconds = 20000);
// Presses a button of a dialog by its id (IDOK, IDYES, IDNO ...).
void PressButton(HWND dialog, int id);

// The program's own popup bar (a menu of its command bars) while one is open: a
// shown tool window of the program's that is neither the system's menu window, a
// dialog nor a tip; null when none is.
HWND FindPopupBar(DWORD processId);

// The popup titles of a menu resource of the program file (menus of another
// process cannot be read through their handles under Wine).
std::vector<std::wstring> MenuTitles(UINT menuId);

// Tree and list controls of another process.
struct RemoteTreeItem {
  HTREEITEM item = nullptr;
  std::wstring text;
  int depth = 0;
};
std::vector<RemoteTreeItem> TreeItems(HWND tree, DWORD processId);
bool TreeItemRect(HWND tree, DWORD processId, HTREEITEM item, RECT& rect);
// Whether a tree item's label is on the screen: dark text pixels in its rectangle,
// as painted, without anything clicked first.
bool TreeItemPainted(HWND tree, DWORD processId, HTREEITEM item);
// The first pane of the frame's status bar, read through the window's own answer.
std::wstring StatusText(HWND frame);
std::wstring ListItemText(HWND list, DWORD processId, int row, int column);

// The program's folder browser (the system's, whose text is `title`) given
// `folder` through its own message, then OK once its tree shows the folder chosen;
// Cancel, and false, when the browser does not come or does not show the folder
// within `milliseconds`: never OK on its default folder. The browser fills its
// tree a level at a time as it is asked (each drive's, each folder's on the way):
// on a busy machine the folder is there after a few tries and many seconds, so the
// bound is wide and each try is made once the last has been answered.
bool ChooseFolderInBrowser(DWORD processId, const std::wstring& title, const std::wstring& folder,
                           DWORD milliseconds = 120000);

// Presses the keys in order and releases them in reverse order, as real input,
// once the window in front answers. It returns at once: the caller waits for
// what the keys do (PressKeysWhenReady also waits for the focus first).
void PressKeys(std::initializer_list<WORD> keys);

// A left click at a client point of a window, posted as the mouse messages with
// the cursor moved there first (the program's handlers may ask where it is).
// Posted, it is not held as real input is for two seconds after Wine, awaiting a
// window manager that Xvfb does not run, hides a window (the splash at start).
void ClickClientPoint(HWND window, POINT point);

// Memory lent to the program's process for the controls' messages that carry
// pointers; every copy stays inside the block; freed with the object.
class RemoteMemory {
 public:
  RemoteMemory(DWORD processId, SIZE_T bytes);
  ~RemoteMemory();
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  bool Valid() const { return address_ != nullptr; }
  BYTE* At(SIZE_T offset) const { return static_cast<BYTE*>(address_) + offset; }
  LPARAM Address() const { return reinterpret_cast<LPARAM>(address_); }
  bool Write(SIZE_T offset, const void* data, SIZE_T bytes);
  bool Read(SIZE_T offset, void* data, SIZE_T bytes) const;
  bool Write(const void* data, SIZE_T bytes) { return Write(0, data, bytes); }
  bool Read(void* data, SIZE_T bytes) const { return Read(0, data, bytes); }

 private:
  HANDLE process_;
  void* address_ = nullptr;
  SIZE_T bytes_;
};

// A real click of the left (or right) button at a client point of a window,
// through SendInput so that hooks and tracking loops see it: ClickWhenReady
// under its older name. It returns at once; the caller waits for what it does.
std::wstring ClickWithMouse(HWND window, POINT client, bool right = false);

// A file in the temporary folder, its whole content ("<missing>" when it cannot be
// opened), and UTF-8 text widened.
std::wstring TempPath(const std::wstring& name);
std::string ReadAll(const std::wstring& path);
std::wstring Widen(const std::string& utf8);

// Whether the window or a shown window below it waits to be painted.
bool PaintPending(HWND window);
// Waits (bounded) until the window is painted: nothing of it waits to be painted,
// also once its thread has answered, which it does only between the messages it
// handles, so a painting under way when asked is done. True when it is.
bool WaitUntilPainted(HWND window, DWORD milliseconds = 10000);

// Writes the window's screen area as a .bmp beside the test results, once it is
// painted (WaitUntilPainted).
bool Screenshot(HWND window, const std::wstring& name);
// The same of a window already seen drawn: taken once nothing of it waits to be painted.
bool ScreenshotOfPainted(HWND window, const std::wstring& name);

// Makes drive `letter` known to Wine when its mount manager has not listed it: a
// wine server that outlived the mapping of the prefix's drive letters does not
// list them, so the drive is defined through the manager's own request for a
// drive backed by a host device, as Wine's configuration tool does. The drive's
// mounted folder is "mounted-x" (its letter) in `unixFolder`, its device the
// image there. True when the drive is known.
bool EnsureDrive(wchar_t letter, const std::string& unixFolder, const std::string& image);

// ---- Input only once the program can take it -------------------------------------------
// Under load the program lags behind the test: a click or key sent to a window not
// yet shown, enabled or in front goes elsewhere or nowhere. These wait (bounded)
// for the state the input needs and answer "" when it was reached, else what was
// not (the test's failure message). The input's effect is then awaited by the test.

// Why `window` cannot take a click at the client point now ("" when it can): it or
// its top-level window is gone, hidden or disabled, the top-level window is not in
// front, another window lies over the point, or the window's thread does not answer.
std::wstring NotReadyForClick(HWND window, POINT client);
// Brings the window's top-level window to the front until the window can take a
// click at the point; "" when it can, else what was last not reached.
std::wstring WaitReadyForClick(HWND window, POINT client, DWORD milliseconds = 10000);
// A real click (SendInput, pinned to the point) once the window can take it: the
// mouse moved there first, as the user's is, no mouse loop of its thread (a menu,
// a drag) running, and a click where the last one was made after the double-click
// time, so that the two stay two clicks; "" when made. It returns at once: the
// caller waits for what the click does.
std::wstring ClickWhenReady(HWND window, POINT client, bool right = false, DWORD milliseconds = 10000);
// The same in the middle of the window.
std::wstring ClickMiddleWhenReady(HWND window, DWORD milliseconds = 10000);
// The left button pressed as ClickWhenReady presses it, and held down until
// ReleaseMouse releases it where the mouse is; "" when pressed.
std::wstring PressMouseWhenReady(HWND window, POINT client, DWORD milliseconds = 10000);
void ReleaseMouse();
// Keys pressed as PressKeys presses them once the keyboard focus is in `window` (or
// below it) and its top-level window is in front; "" when they were pressed.
std::wstring PressKeysWhenReady(HWND window, std::initializer_list<WORD> keys, DWORD milliseconds = 10000);
// Waits until the window's thread answers a message, which it takes only between
// the messages it handles: what it was handling when asked is done by then.
bool WaitForAnswer(HWND window, DWORD milliseconds = 10000);
// The top-level window of `window` brought to the front: true once it is the
// foreground window, shown and enabled (a modal dialog over it disables it).
bool WaitInFront(HWND window, DWORD milliseconds = 10000);
// Whether the thread of a list view of the program took a message posted to it now
// (one that sets the list's hover time, which the program does not use), within
// `milliseconds`: the step it was in when asked has ended. A sent message is taken
// in the middle of a step too, wherever the step sends one to another thread.
bool AnswersThroughItsQueue(HWND list, DWORD milliseconds = 10000);
// The milliseconds the window's thread took to answer a sent message; -1 when it
// did not answer within `milliseconds`.
long AnswerMilliseconds(HWND window, DWORD milliseconds);

// A loop that keeps one processor busy beside the program, both held to that
// processor, as on a machine shared with other work: the program gets about half of
// it, and every step of its window's thread takes twice as long by the wall clock.
// The program gets back the processors it had when the loop ends.
class BusyLoopBeside {
 public:
  explicit BusyLoopBeside(HANDLE program);
  ~BusyLoopBeside();
  BusyLoopBeside(const BusyLoopBeside&) = delete;
  BusyLoopBeside& operator=(const BusyLoopBeside&) = delete;
  // Whether the program and the loop are held to the one processor.
  bool Sharing() const { return sharing_; }

 private:
  HANDLE program_;
  DWORD_PTR programProcessors_ = 0;
  std::atomic<bool> stop_{false};
  std::thread loop_;
  bool sharing_ = false;
};

// What a probe of the window read, once stopped: the questions not answered within
// the second, the longest any took, and the most processor time the window's
// thread spent from a question until an answer came (over the questions before it
// left unanswered).
struct ProbeReadings {
  int unanswered = 0;
  double longestAnswerSeconds = 0;
  double longestStepProcessorSeconds = 0;
};

// Asks the window again and again, each time with a wait of one second, on a thread
// of its own from its making to Stop, so that neither a click's own pause nor a look
// at the program hides a window that does not answer. It also reads the processor
// time the window's thread spends from a question until its answer: a wait the
// machine's load stretched shows little of it, a long step of the window's all.
class AnswerProbe : public ProbeReadings {
 public:
  explicit AnswerProbe(HWND window);
  ~AnswerProbe();
  AnswerProbe(const AnswerProbe&) = delete;
  AnswerProbe& operator=(const AnswerProbe&) = delete;
  void Stop();

 private:
  void Run();
  // The processor time the window's thread has used, in seconds.
  double WindowThreadSeconds() const;
  HWND window_;
  HANDLE windowThread_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Asks the window's thread through its message queue, the way input reaches it: a
// message posted to a list view of the program that sets the list's hover time
// (which the program does not use), then waits until the list tells that time. A
// thread that takes the messages other threads send it in the middle of a long step
// (as a page's layout does, to answer whoever asks whether it still runs) takes no
// posted message until the step ends: this probe sees such a step, AnswerProbe does
// not.
class QueuedAnswerProbe : public ProbeReadings {
 public:
  explicit QueuedAnswerProbe(HWND list);
  ~QueuedAnswerProbe();
  QueuedAnswerProbe(const QueuedAnswerProbe&) = delete;
  QueuedAnswerProbe& operator=(const QueuedAnswerProbe&) = delete;
  void Stop();

 private:
  void Run();
  HWND list_;
  HANDLE windowThread_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace programtest
