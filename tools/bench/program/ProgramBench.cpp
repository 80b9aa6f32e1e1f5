// Times the real PelmoRecovery.exe where a user waits, driving it from outside as
// the program tests do. Each measure prints one JSON line on standard output:
//
//   program_bench start RUNS
//       start to the main window shown, and to its page painted (each run a fresh start)
//   program_bench list LETTER RUNS FOLDER...
//       a Quick Scan snapshot of LETTER: loaded; each folder ("Root", "Folder 268")
//       chosen in the tree RUNS times, timed until its rows are in the list and painted
//   program_bench save LETTER TARGET
//       Root ticked and saved into TARGET: Recover's folder chosen to the end message
//   program_bench find LETTER
//       Find File(s) with "*": the time to list every row, the memory the rows
//       take; with every row listed, how long Start takes to answer and to list
//       anew, how long Stop takes to end a search once answered Yes, and how long
//       the dialog takes to close
//   program_bench preview LETTER FILE ENDTEXT
//       the text FILE of LETTER:'s root clicked in the results list: the time until
//       its first lines are shown, until it ends with ENDTEXT (or, past the
//       preview's budget, holds the lines its notice counts), the longest
//       wait for the program's answer meanwhile, and the program's private memory
//       then and at its peak beside what it held before the click
//   program_bench crafted LETTER FILE NEXT
//       the crafted file FILE of LETTER:'s root clicked: the time until its viewer
//       has settled (a page: its status says it is ready; any other viewer: its
//       working set has stayed within a megabyte for two seconds, as a document
//       adds its pieces on timer ticks), the longest wait for the program's answer
//       meanwhile, its working set and private memory at their peak beside what it
//       held before, then NEXT previewed and the memory after
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <richedit.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "DriveSnapshot.h"
#include "ProgramDriver.h"
#include "ResourceIds.h"

namespace {

using namespace programtest;

constexpr wchar_t kCaption[] = L"Pelmo Windows Data Recovery";
constexpr wchar_t kSaveCaption[] = L"Saving the data please wait";
constexpr wchar_t kSaveFolderTitle[] = L"Please select the path to save the data";
constexpr int kShownPageId = 59648;
constexpr int kResultTreeId = 162;
constexpr int kResultListId = 165;

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now;
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 128 && c != L'"' && c != L'\\' ? static_cast<char>(c) : '_';
  return out;
}

// Polls often: a benchmark must see the moment a state arrives.
bool PollUntil(const std::function<bool()>& condition, DWORD milliseconds) {
  const DWORD start = ::GetTickCount();
  while (!condition()) {
    if (::GetTickCount() - start > milliseconds) return false;
    ::Sleep(5);
  }
  return true;
}

HWND Frame(const ProgramProcess& program) {
  HWND window = FindTopLevel(program.Id(), kCaption);
  return window != nullptr && ClassOf(window) != L"#32770" ? window : nullptr;
}

// Distinct colours on a grid over the window as the screen shows it: a window Wine
// has not painted yet is one flat colour.
size_t ColoursOnGrid(HWND window) {
  RECT rect{};
  ::GetClientRect(window, &rect);
  std::set<COLORREF> colours;
  HDC screen = ::GetDC(nullptr);
  for (int gy = 1; gy < 24; ++gy) {
    for (int gx = 1; gx < 24; ++gx) {
      POINT at{rect.right * gx / 24, rect.bottom * gy / 24};
      ::ClientToScreen(window, &at);
      colours.insert(::GetPixel(screen, at.x, at.y));
    }
  }
  ::ReleaseDC(nullptr, screen);
  return colours.size();
}

// The shown page is painted: its artwork and buttons put many colours on the grid.
bool PagePainted(HWND frame) {
  HWND page = ::GetDlgItem(frame, kShownPageId);
  return page != nullptr && ::IsWindowVisible(page) && ColoursOnGrid(page) >= 8;
}

void Report(const char* measure, const std::string& fields) { std::printf("{\"measure\": \"%s\", %s}\n", measure, fields.c_str()); std::fflush(stdout); }

int MeasureStart(int runs) {
  // A snapshot remembered from an earlier run would be loaded at the start.
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Local AppWizard-Generated Applications");
  std::vector<double> shown, painted;
  for (int run = 0; run < runs; ++run) {
    ProgramProcess program;
    const LARGE_INTEGER start = Now();
    if (!program.Start()) return 1;
    HWND frame = nullptr;
    if (!PollUntil([&] { return (frame = Frame(program)) != nullptr && ::IsWindowVisible(frame); }, 60000)) return 2;
    shown.push_back(Seconds(start, Now()));
    if (!PollUntil([&] { return PagePainted(frame); }, 60000)) return 3;
    painted.push_back(Seconds(start, Now()));
    if (run == 0) Screenshot(frame, L"bench-start");
    program.Terminate();
    program.WaitForExit(10000);
    ::Sleep(500);
  }
  std::sort(shown.begin(), shown.end());
  std::sort(painted.begin(), painted.end());
  char fields[256];
  std::snprintf(fields, sizeof(fields), "\"runs\": %d, \"shown_s\": %.3f, \"painted_s\": %.3f, \"painted_max_s\": %.3f",
                runs, shown[shown.size() / 2], painted[painted.size() / 2], painted.back());
  Report("start", fields);
  return 0;
}

// The program with a Quick Scan snapshot of the drive, on its results page.
struct ResultsSession {
  ProgramProcess program;
  HWND frame = nullptr, page = nullptr, tree = nullptr, list = nullptr;
  double loadSeconds = 0;

  bool Start(wchar_t letter) {
    const std::wstring snapshot = TempPath(std::wstring(L"Pelmo Bench ") + letter + L".vbrx");
    const std::u16string root = {static_cast<char16_t>(letter), u':', u'\\'};
    const std::wstring made = MakeQuickScanSnapshot(root, snapshot);
    if (!made.empty()) {
      std::fprintf(stderr, "snapshot: %s\n", Narrow(made).c_str());
      return false;
    }
    const LARGE_INTEGER start = Now();
    if (!program.Start(L"\"" + snapshot + L"\"")) return false;
    if (!PollUntil([&] { return (frame = Frame(program)) != nullptr; }, 120000)) return false;
    const bool reached = PollUntil(
        [&] {
          page = ::GetDlgItem(frame, kShownPageId);
          list = page != nullptr ? FindDescendantById(page, kResultListId) : nullptr;
          return list != nullptr && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0;
        },
        300000);
    loadSeconds = Seconds(start, Now());
    tree = page != nullptr ? FindDescendantById(page, kResultTreeId) : nullptr;
    ::SetForegroundWindow(frame);
    return reached && tree != nullptr;
  }

  HTREEITEM Item(const std::wstring& text) const {
    for (const RemoteTreeItem& item : TreeItems(tree, program.Id()))
      if (item.text == text) return item.item;
    return nullptr;
  }
  int Rows() const { return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
};

// The first row's label has text pixels on the screen: black, or the red of a
// deleted row and of the way up (on its orange ground).
bool FirstRowPainted(const ResultsSession& s) {
  RemoteMemory memory(s.program.Id(), sizeof(RECT));
  RECT label{};
  label.left = LVIR_LABEL;
  memory.Write(&label, sizeof(label));
  if (!::SendMessageW(s.list, LVM_GETITEMRECT, 0, memory.Address())) return false;
  memory.Read(&label, sizeof(label));
  HDC screen = ::GetDC(nullptr);
  int dark = 0;
  for (int y = label.top; y < label.bottom; ++y) {
    for (int x = label.left; x < label.right; ++x) {
      POINT at{x, y};
      ::ClientToScreen(s.list, &at);
      const COLORREF colour = ::GetPixel(screen, at.x, at.y);
      if (std::min({GetRValue(colour), GetGValue(colour), GetBValue(colour)}) < 60) ++dark;
    }
  }
  ::ReleaseDC(nullptr, screen);
  return dark > 5;
}

// The item's rows as the list shows them once filled: the count stops moving.
int MeasureList(wchar_t letter, const std::vector<std::wstring>& folders, int runs) {
  ResultsSession s;
  if (!s.Start(letter)) return 2;
  char fields[256];
  std::snprintf(fields, sizeof(fields), "\"drive\": \"%c\", \"load_s\": %.3f", static_cast<char>(letter), s.loadSeconds);
  Report("snapshot_load", fields);
  HTREEITEM root = s.Item(L"Root");
  for (const std::wstring& name : folders) {
    HTREEITEM item = s.Item(name);
    if (item == nullptr) {
      std::fprintf(stderr, "no tree item %s\n", Narrow(name).c_str());
      return 3;
    }
    for (int run = 0; run < runs; ++run) {
      // Another folder first, so that choosing this one lists it anew.
      HTREEITEM other = item != root ? root : s.Item(L"Folder 000");
      ::SendMessageW(s.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(other));
      int before = -1;
      PollUntil(
          [&] {
            const int now = s.Rows();
            const bool steady = now > 0 && now == before;
            before = now;
            if (!steady) ::Sleep(200);
            return steady;
          },
          120000);
      ::SendMessageW(s.list, LVM_DELETEALLITEMS, 0, 0);
      ::Sleep(500);
      const LARGE_INTEGER start = Now();
      ::SendMessageW(s.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      int rows = -1;
      if (!PollUntil(
              [&] {
                const int now = s.Rows();
                const bool steady = now > 0 && now == rows;
                rows = now;
                return steady && FirstRowPainted(s);
              },
              120000))
        return 4;
      const double seconds = Seconds(start, Now());
      if (run == 0 && name == folders.front()) Screenshot(s.frame, L"bench-list");
      std::snprintf(fields, sizeof(fields), "\"drive\": \"%c\", \"folder\": \"%s\", \"rows\": %d, \"seconds\": %.3f",
                    static_cast<char>(letter), Narrow(name).c_str(), rows, seconds);
      Report("list_fill", fields);
    }
  }
  return 0;
}

MessageBoxSeen WaitForProgramMessage(DWORD processId, DWORD milliseconds) {
  MessageBoxSeen seen;
  PollUntil(
      [&] {
        for (HWND w = ::GetTopWindow(nullptr); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
          DWORD owner = 0;
          ::GetWindowThreadProcessId(w, &owner);
          if (owner == processId && ::IsWindowVisible(w) && ClassOf(w) == L"#32770" && ::GetDlgItem(w, 0xFFFF) != nullptr)
            seen.window = w;
        }
        return seen.window != nullptr;
      },
      milliseconds);
  if (seen.window != nullptr) seen.text = WindowText(::GetDlgItem(seen.window, 0xFFFF));
  return seen;
}

bool TickRoot(ResultsSession& s) {
  HTREEITEM root = s.Item(L"Root");
  if (root == nullptr) return false;
  RECT text{};
  if (!TreeItemRect(s.tree, s.program.Id(), root, text)) return false;
  RemoteMemory memory(s.program.Id(), sizeof(TVHITTESTINFO));
  for (int x = text.left - 1; x >= 0; --x) {
    TVHITTESTINFO hit{};
    hit.pt = {x, (text.top + text.bottom) / 2};
    memory.Write(&hit, sizeof(hit));
    ::SendMessageW(s.tree, TVM_HITTEST, 0, memory.Address());
    memory.Read(&hit, sizeof(hit));
    if ((hit.flags & TVHT_ONITEMSTATEICON) != 0 && hit.hItem == root) {
      if (!ClickWithMouse(s.tree, hit.pt).empty()) return false;
      // Ticked (state image 2) once the program has taken the click.
      return PollUntil(
          [&] {
            const LRESULT state =
                ::SendMessageW(s.tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_STATEIMAGEMASK);
            return (state & TVIS_STATEIMAGEMASK) >> 12 == 2;
          },
          10000);
    }
  }
  return false;
}

int MeasureSave(wchar_t letter, const std::wstring& target) {
  ResultsSession s;
  if (!s.Start(letter)) return 2;
  if (!TickRoot(s)) return 3;
  std::wstring from = target + L'\0';
  SHFILEOPSTRUCTW remove{};
  remove.wFunc = FO_DELETE;
  remove.pFrom = from.c_str();
  remove.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  ::SHFileOperationW(&remove);
  ::CreateDirectoryW(target.c_str(), nullptr);
  ::PostMessageW(s.page, WM_COMMAND, MAKEWPARAM(ID_PAGE_NEXT, BN_CLICKED), 0);
  HWND browser = WaitForWindow([&] {
    HWND dialog = FindTopLevel(s.program.Id(), nullptr, L"#32770");
    return dialog != nullptr && FindDescendant(dialog, [](HWND w) { return WindowText(w) == kSaveFolderTitle; }) != nullptr
               ? dialog
               : nullptr;
  });
  if (browser == nullptr) return 4;
  RemoteMemory memory(s.program.Id(), (target.size() + 1) * sizeof(wchar_t));
  memory.Write(target.c_str(), (target.size() + 1) * sizeof(wchar_t));
  const std::wstring leaf = target.substr(target.find_last_of(L'\\') + 1);
  HWND folders = FindDescendantByClass(browser, L"SysTreeView32");
  bool chosen = false;
  for (int attempt = 0; attempt < 30 && folders != nullptr && !chosen; ++attempt) {
    ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, memory.Address());
    ::Sleep(200);
    const auto selected = reinterpret_cast<HTREEITEM>(::SendMessageW(folders, TVM_GETNEXTITEM, TVGN_CARET, 0));
    for (const RemoteTreeItem& item : TreeItems(folders, s.program.Id()))
      chosen = chosen || (item.item == selected && item.text == leaf);
  }
  if (!chosen) return 5;
  const LARGE_INTEGER start = Now();
  PressButton(browser, IDOK);
  // The save dialog comes and goes; its end message stays.
  const MessageBoxSeen end = WaitForProgramMessage(s.program.Id(), 600000);
  const double seconds = Seconds(start, Now());
  if (end.window == nullptr) return 6;
  char fields[512];
  std::snprintf(fields, sizeof(fields), "\"drive\": \"%c\", \"seconds\": %.3f, \"message\": \"%s\"",
                static_cast<char>(letter), seconds, Narrow(end.text).substr(0, 200).c_str());
  Report("save", fields);
  PressButton(end.window, IDOK);
  return 0;
}

// The memory the program holds (its working set), in MiB.
double ProgramMiB(const ProgramProcess& program) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.Id());
  const bool read = process != nullptr && ::K32GetProcessMemoryInfo(process, &counters, sizeof(counters));
  if (process != nullptr) ::CloseHandle(process);
  return read ? static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0) : 0.0;
}

struct FindDialog {
  HWND dialog = nullptr;
  HWND list = nullptr;
  int Rows() const { return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
  bool Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
  // The search ended by itself with `rows` rows, its count and its message shown.
  bool Ended(int rows) const {
    return Enabled(IDOK) && !Enabled(IDC_FIND_STOP) && Rows() == rows &&
           WindowText(::GetDlgItem(dialog, IDC_FIND_COUNT)) == std::to_wstring(rows) &&
           WindowText(::GetDlgItem(dialog, IDC_FIND_MESSAGE)).rfind(L"There were ", 0) == 0;
  }
  // A click on a button, and the seconds until the dialog has taken it.
  double Click(int id) const {
    const LARGE_INTEGER start = Now();
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_NORMAL, 600000, &answer);
    return Seconds(start, Now());
  }
};

// A message box of the program (the Stop question).
HWND ProgramMessageBox(DWORD processId) {
  return FindTopLevelWhere(processId, [](HWND w) {
    return ::IsWindowVisible(w) && ClassOf(w) == L"#32770" && ::GetDlgItem(w, 0xFFFF) != nullptr;
  });
}

int MeasureFind(wchar_t letter) {
  ResultsSession s;
  if (!s.Start(letter)) return 2;
  const double memoryBefore = ProgramMiB(s.program);
  ::PostMessageW(s.frame, WM_COMMAND, MAKEWPARAM(ID_FIND_FILES, 0), 0);
  FindDialog find;
  find.dialog = WaitForWindow([&] { return FindTopLevel(s.program.Id(), L"Find File(s)", L"#32770"); }, 10000);
  if (find.dialog == nullptr) return 3;
  find.list = ::GetDlgItem(find.dialog, IDC_FIND_RESULTS);
  ::SendDlgItemMessageW(find.dialog, IDC_FIND_PATTERN, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"*"));

  // Every row listed.
  LARGE_INTEGER start = Now();
  find.Click(IDOK);
  int rows = 0;
  if (!PollUntil(
          [&] {
            if (!find.Enabled(IDOK) || find.Enabled(IDC_FIND_STOP)) return false;
            rows = find.Rows();
            return find.Ended(rows);
          },
          1200000))
    return 4;
  const double listSeconds = Seconds(start, Now());
  const double memoryGrown = ProgramMiB(s.program) - memoryBefore;
  Screenshot(find.dialog, L"bench-find");

  // Start with every row listed: how long the click takes to be answered, and to list anew.
  start = Now();
  const double restartAnswer = find.Click(IDOK);
  if (!PollUntil([&] { return find.Ended(rows); }, 1200000)) return 5;
  const double relistSeconds = Seconds(start, Now());

  // Stop in the middle of a search, answered Yes: how long until Start is back.
  double stopAsk = -1, stopSeconds = -1;
  find.Click(IDOK);
  if (PollUntil([&] { return find.Rows() >= rows / 4; }, 600000) && find.Enabled(IDC_FIND_STOP)) {
    start = Now();
    ::PostMessageW(::GetDlgItem(find.dialog, IDC_FIND_STOP), BM_CLICK, 0, 0);
    HWND question = nullptr;
    if (PollUntil([&] { return (question = ProgramMessageBox(s.program.Id())) != nullptr; }, 60000)) {
      stopAsk = Seconds(start, Now());
      start = Now();
      PressButton(question, IDYES);
      if (PollUntil([&] { return find.Enabled(IDOK) && !find.Enabled(IDC_FIND_STOP); }, 600000))
        stopSeconds = Seconds(start, Now());
    }
  }
  PollUntil([&] { return find.Enabled(IDOK) && !find.Enabled(IDC_FIND_STOP); }, 1200000);

  // Every row once more, then the dialog closed.
  find.Click(IDOK);
  if (!PollUntil([&] { return find.Ended(rows); }, 1200000)) return 6;
  start = Now();
  ::PostMessageW(find.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  PollUntil([&] { return !::IsWindow(find.dialog); }, 1200000);
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(s.frame, WM_NULL, 0, 0, SMTO_NORMAL, 1200000, &answer);
  const double closeSeconds = Seconds(start, Now());

  char fields[512];
  std::snprintf(fields, sizeof(fields),
                "\"drive\": \"%c\", \"rows\": %d, \"seconds\": %.3f, \"rows_per_s\": %.0f, \"memory_mib\": %.1f, "
                "\"restart_answer_s\": %.3f, \"relist_s\": %.3f, \"stop_ask_s\": %.3f, \"stop_s\": %.3f, "
                "\"close_s\": %.3f",
                static_cast<char>(letter), rows, listSeconds, rows / std::max(listSeconds, 1e-6), memoryGrown,
                restartAnswer, relistSeconds, stopAsk, stopSeconds, closeSeconds);
  Report("find", fields);
  return 0;
}

// The program's private bytes now and at their peak, in MiB.
struct PrivateMemory {
  double now = 0, peak = 0;
};

PrivateMemory PrivateMemoryOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  PrivateMemory memory;
  // The page-file count is the private bytes; Wine gives it for another process,
  // where it leaves the extended PrivateUsage at 0.
  if (::GetProcessMemoryInfo(process, &counters, sizeof(counters))) {
    memory.now = static_cast<double>(counters.PagefileUsage) / (1024.0 * 1024.0);
    memory.peak = static_cast<double>(counters.PeakPagefileUsage) / (1024.0 * 1024.0);
  }
  return memory;
}

// The last `count` characters of a rich edit in the program, read in its own memory,
// without the line breaks among them.
std::wstring EndOfText(HWND edit, DWORD processId, LONG count) {
  RemoteMemory lengthAsked(processId, sizeof(GETTEXTLENGTHEX));
  GETTEXTLENGTHEX how{GTL_NUMCHARS, 1200};
  lengthAsked.Write(&how, sizeof(how));
  const LONG length = static_cast<LONG>(::SendMessageW(edit, EM_GETTEXTLENGTHEX, lengthAsked.Address(), 0));
  const LONG start = std::max<LONG>(0, length - count);
  if (length <= 0) return {};
  const size_t chars = static_cast<size_t>(length - start) + 1;
  RemoteMemory memory(processId, sizeof(TEXTRANGEW) + chars * sizeof(wchar_t));
  TEXTRANGEW range{};
  range.chrg = {start, length};
  range.lpstrText = reinterpret_cast<LPWSTR>(memory.Address() + sizeof(TEXTRANGEW));
  memory.Write(&range, sizeof(range));
  ::SendMessageW(edit, EM_GETTEXTRANGE, 0, memory.Address());
  std::vector<wchar_t> text(chars, L'\0');
  memory.Read(sizeof(TEXTRANGEW), text.data(), (chars - 1) * sizeof(wchar_t));
  std::wstring end;
  for (const wchar_t c : text)
    if (c != L'\0' && c != L'\r' && c != L'\n') end += c;
  return end;
}

// The paragraph breaks in a rich edit of the program: what its length counts more
// when each break is counted as CR LF.
LONG ParagraphBreaks(HWND edit, DWORD processId) {
  RemoteMemory asked(processId, sizeof(GETTEXTLENGTHEX));
  const auto length = [&](DWORD flags) {
    const GETTEXTLENGTHEX how{flags, 1200};
    asked.Write(&how, sizeof(how));
    return static_cast<LONG>(::SendMessageW(edit, EM_GETTEXTLENGTHEX, asked.Address(), 0));
  };
  return length(GTL_USECRLF | GTL_NUMCHARS) - length(GTL_NUMCHARS);
}

// The lines shown and the text's lines that the text view's notice counts when
// the rest of a text is left out; false when it says nothing of the kind.
bool LinesShown(HWND viewer, unsigned long& shown, unsigned long& total) {
  constexpr int kNoticeId = 0xE9F0;
  HWND notice = FindDescendantById(viewer, kNoticeId);
  if (notice == nullptr || !::IsWindowVisible(notice)) return false;
  wchar_t text[256] = {};
  ::GetWindowTextW(notice, text, 256);
  return std::swscanf(text, L" Lines 1 to %lu of %lu are shown", &shown, &total) == 2;
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int MeasurePreview(wchar_t letter, const std::wstring& name, const std::wstring& endText) {
  constexpr int kPreviewPaneId = 0xE901, kViewerId = 0xE900, kRichEditId = 183;
  // A preview that runs away is given up before it takes the machine's memory.
  constexpr double kGiveUpMiB = 4096;
  constexpr DWORD kGiveUpMilliseconds = 120000;
  ResultsSession s;
  if (!s.Start(letter)) return 2;
  int row = -1;
  PollUntil(
      [&] {
        for (int r = 0; r < s.Rows() && row < 0; ++r)
          if (ListItemText(s.list, s.program.Id(), r, 0) == name) row = r;
        return row >= 0;
      },
      60000);
  HWND pane = FindDescendantById(s.page, kPreviewPaneId);
  if (row < 0 || pane == nullptr) return 3;
  ::SendMessageW(s.list, LVM_ENSUREVISIBLE, row, FALSE);
  ::Sleep(1000);
  const PrivateMemory before = PrivateMemoryOf(s.program.Handle());
  RemoteMemory memory(s.program.Id(), sizeof(RECT));
  RECT label{};
  label.left = LVIR_LABEL;
  memory.Write(&label, sizeof(label));
  if (!::SendMessageW(s.list, LVM_GETITEMRECT, row, memory.Address())) return 4;
  memory.Read(&label, sizeof(label));
  ::SetForegroundWindow(s.frame);
  if (!ClickWithMouse(s.list, {label.left + 12, (label.top + label.bottom) / 2}).empty()) return 4;
  const LARGE_INTEGER start = Now();
  // The preview reads the file on the window's own thread: each poll waits for
  // the program's answer, and the longest wait is kept.
  PrivateMemory after;
  double firstSeconds = -1, longestWait = 0;
  unsigned long linesShown = 0, linesTotal = 0;
  bool givenUp = false;
  const bool whole = PollUntil(
      [&] {
        after = PrivateMemoryOf(s.program.Handle());
        if (after.now - before.now > kGiveUpMiB) return givenUp = true;
        const LARGE_INTEGER asked = Now();
        DWORD_PTR answer = 0;
        const bool answered = ::SendMessageTimeoutW(s.frame, WM_NULL, 0, 0, SMTO_BLOCK, 60000, &answer) != 0;
        longestWait = std::max(longestWait, Seconds(asked, Now()));
        if (!answered) return givenUp = true;
        HWND viewer = FindDescendantById(pane, kViewerId);
        HWND edit = viewer != nullptr ? FindDescendantById(viewer, kRichEditId) : nullptr;
        if (edit == nullptr || ::SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0) == 0) return false;
        if (firstSeconds < 0) firstSeconds = Seconds(start, Now());
        // Past the budget, the lines the notice counts as shown are all there is.
        if (LinesShown(viewer, linesShown, linesTotal))
          return ParagraphBreaks(edit, s.program.Id()) >= static_cast<LONG>(linesShown);
        // Line breaks aside: the view may break a long line for display.
        return EndsWith(EndOfText(edit, s.program.Id(), static_cast<LONG>(2 * endText.size() + 16)), endText);
      },
      kGiveUpMilliseconds);
  const double seconds = Seconds(start, Now());
  after = PrivateMemoryOf(s.program.Handle());
  const bool shown = whole && !givenUp;
  if (shown) Screenshot(s.frame, L"bench-preview");
  char fields[512];
  std::snprintf(fields, sizeof(fields),
                "\"drive\": \"%c\", \"file\": \"%s\", \"shown\": %s, \"first_s\": %.3f, \"seconds\": %.3f, "
                "\"longest_wait_s\": %.3f, \"private_before_mib\": %.0f, \"private_after_mib\": %.0f, "
                "\"private_peak_mib\": %.0f, \"lines_shown\": %lu, \"lines_total\": %lu",
                static_cast<char>(letter), Narrow(name).c_str(), shown ? "true" : "false", firstSeconds, seconds,
                longestWait, before.now, after.now, std::max(after.peak, after.now), linesShown, linesTotal);
  Report("preview", fields);
  return 0;
}

// The program's working set now and at its peak, in MiB.
PrivateMemory WorkingSetOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  PrivateMemory memory;
  if (::GetProcessMemoryInfo(process, &counters, sizeof(counters))) {
    memory.now = static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
    memory.peak = static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
  }
  return memory;
}

// A real click on the name of the root's row `name`; false when it is not listed.
bool ClickRootRow(const ResultsSession& s, const std::wstring& name) {
  int row = -1;
  PollUntil(
      [&] {
        for (int r = 0; r < s.Rows() && row < 0; ++r)
          if (ListItemText(s.list, s.program.Id(), r, 0) == name) row = r;
        return row >= 0;
      },
      60000);
  if (row < 0) return false;
  ::SendMessageW(s.list, LVM_ENSUREVISIBLE, row, FALSE);
  RemoteMemory memory(s.program.Id(), sizeof(RECT));
  RECT label{};
  label.left = LVIR_LABEL;
  memory.Write(&label, sizeof(label));
  if (!::SendMessageW(s.list, LVM_GETITEMRECT, row, memory.Address())) return false;
  memory.Read(&label, sizeof(label));
  ::SetForegroundWindow(s.frame);
  return ClickWithMouse(s.list, {label.left + 12, (label.top + label.bottom) / 2}).empty();
}

int MeasureCrafted(wchar_t letter, const std::wstring& name, const std::wstring& next) {
  constexpr int kPreviewPaneId = 0xE901, kViewerId = 0xE900;
  // A preview that runs away is given up before it takes the machine's memory.
  constexpr double kGiveUpMiB = 4096;
  constexpr DWORD kGiveUpMilliseconds = 180000;
  ResultsSession s;
  if (!s.Start(letter)) return 2;
  HWND pane = FindDescendantById(s.page, kPreviewPaneId);
  if (pane == nullptr) return 3;
  // The viewers before the click: the file's is a new one.
  const auto viewers = [&] {
    std::set<HWND> found;
    for (HWND child : Descendants(pane))
      if (::GetDlgCtrlID(child) == kViewerId && ::IsWindowVisible(child)) found.insert(child);
    return found;
  };
  const std::set<HWND> viewersBefore = viewers();
  constexpr double kSteadySeconds = 2, kSteadyMiB = 1;
  LARGE_INTEGER steadySince{};
  double steadyMiB = -1;
  ::Sleep(1000);
  const PrivateMemory privateBefore = PrivateMemoryOf(s.program.Handle());
  const PrivateMemory setBefore = WorkingSetOf(s.program.Handle());
  const LARGE_INTEGER start = Now();
  if (!ClickRootRow(s, name)) return 4;
  // Each poll waits for the program's answer; the longest wait is kept.
  PrivateMemory privateNow, setNow;
  double privatePeak = privateBefore.now, setPeak = setBefore.now, longestWait = 0;
  bool givenUp = false;
  const bool settled = PollUntil(
      [&] {
        privateNow = PrivateMemoryOf(s.program.Handle());
        setNow = WorkingSetOf(s.program.Handle());
        privatePeak = std::max({privatePeak, privateNow.now, privateNow.peak});
        setPeak = std::max({setPeak, setNow.now, setNow.peak});
        if (setNow.now - setBefore.now > kGiveUpMiB || privateNow.now - privateBefore.now > kGiveUpMiB)
          return givenUp = true;
        const LARGE_INTEGER asked = Now();
        DWORD_PTR answer = 0;
        const bool answered = ::SendMessageTimeoutW(s.frame, WM_NULL, 0, 0, SMTO_BLOCK, 60000, &answer) != 0;
        longestWait = std::max(longestWait, Seconds(asked, Now()));
        if (!answered) return givenUp = true;
        HWND viewer = nullptr;
        for (HWND shown : viewers())
          if (viewersBefore.count(shown) == 0) viewer = shown;
        if (viewer == nullptr) return false;
        // A page is settled once its status says it is ready.
        if (FindDescendantByClass(viewer, STATUSCLASSNAMEW) != nullptr)
          return StatusText(viewer).rfind(L"Ready, items:", 0) == 0;
        // Any other view once its working set stays.
        if (steadyMiB < 0 || std::abs(setNow.now - steadyMiB) > kSteadyMiB) {
          steadyMiB = setNow.now;
          steadySince = Now();
        }
        return Seconds(steadySince, Now()) >= kSteadySeconds;
      },
      kGiveUpMilliseconds);
  // A view that settled by its working set ended when that last changed.
  const double seconds = Seconds(start, settled && !givenUp && steadyMiB >= 0 ? steadySince : Now());
  const bool shown = settled && !givenUp;
  if (shown) Screenshot(s.frame, L"bench-crafted");
  // The next preview gives the memory back.
  double privateAfter = -1, setAfter = -1;
  if (shown && ClickRootRow(s, next)) {
    ::Sleep(3000);
    privateAfter = PrivateMemoryOf(s.program.Handle()).now;
    setAfter = WorkingSetOf(s.program.Handle()).now;
  }
  char fields[640];
  std::snprintf(fields, sizeof(fields),
                "\"drive\": \"%c\", \"file\": \"%s\", \"shown\": %s, \"seconds\": %.3f, \"longest_wait_s\": %.3f, "
                "\"working_set_before_mib\": %.0f, \"working_set_peak_mib\": %.0f, \"working_set_after_next_mib\": %.0f, "
                "\"private_before_mib\": %.0f, \"private_peak_mib\": %.0f, \"private_after_next_mib\": %.0f",
                static_cast<char>(letter), Narrow(name).c_str(), shown ? "true" : "false", seconds, longestWait,
                setBefore.now, setPeak, setAfter, privateBefore.now, privatePeak, privateAfter);
  Report("crafted", fields);
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  ::LocalFree(argv);
  if (args.size() >= 2 && args[0] == L"start") return MeasureStart(std::max(1, _wtoi(args[1].c_str())));
  if (args.size() >= 4 && args[0] == L"list")
    return MeasureList(args[1][0], std::vector<std::wstring>(args.begin() + 3, args.end()),
                       std::max(1, _wtoi(args[2].c_str())));
  if (args.size() == 3 && args[0] == L"save") return MeasureSave(args[1][0], args[2]);
  if (args.size() == 2 && args[0] == L"find") return MeasureFind(args[1][0]);
  if (args.size() == 4 && args[0] == L"preview") return MeasurePreview(args[1][0], args[2], args[3]);
  if (args.size() == 4 && args[0] == L"crafted") return MeasureCrafted(args[1][0], args[2], args[3]);
  std::fprintf(stderr,
               "usage: program_bench start RUNS | list LETTER RUNS FOLDER... | save LETTER TARGET | find LETTER | "
               "preview LETTER FILE ENDTEXT | crafted LETTER FILE NEXT\n");
  return 1;
}
