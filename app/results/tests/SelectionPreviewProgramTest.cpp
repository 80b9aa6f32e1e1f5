// The preview pane follows the results list's selection however it moves, in the
// real program beside a busy loop on its processor: over the folder "many" of P:
// (500 small pictures, each of one colour of its own; write_many_pictures.py) the
// Down key held as a keyboard repeats it, then End, Home, Page Down and a typed
// name. After each the selected row's file is in the pane within 2 s of the last
// key, judged by the window's thread (a second of its processor time: 2 s with half
// a processor; the clock follows whatever else the machine runs), so the selection
// keeps pace with the held key; and no step of the window's thread is long. And 500
// separate presses of Down, 20 ms apart, faster than the window takes them one by
// one beside the loop: the pane follows the selection on the way, and the last
// row's file is in the pane as soon. And over the folder TEXTS of L: (5,000 one-line
// texts), Page Down held for seconds, then Page Up, End and Home in runs: the
// selection stops where the keys leave it as soon as they are let go.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "PreviewPaneSteps.h"

namespace {

using namespace programtest;

class SelectionPreview : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(Narrow(PaneProgram::PrepareSnapshot(PREVIEW_DRIVE_UNIX_DIR)), ""); }
  static void TearDownTestSuite() { PaneProgram::RemoveSnapshot(); }

  // The most processor time one step of the window's thread may take: beside the
  // busy loop, with half its processor, the window still answers within a second.
  static constexpr double kLongestStepSeconds = 0.5;
  // The auto-repeat of a held key: 30 a second, as a keyboard's fastest.
  static constexpr DWORD kRepeatMilliseconds = 33;

  // A key of the keyboard going down (again, while held: the system marks the
  // message a repeat) or up, as real input.
  static void Key(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof(INPUT));
  }
  static void Press(WORD key) {
    Key(key, true);
    Key(key, false);
  }

  // Ends the probe and expects that no step of the window's thread was long.
  static void ExpectNoLongStep(AnswerProbe& probe) {
    probe.Stop();
    std::printf("%d probes unanswered, the longest answer %.2f s, the longest step of the window's thread %.2f s of "
                "processor time\n",
                probe.unanswered, probe.longestAnswerSeconds, probe.longestStepProcessorSeconds);
    EXPECT_LE(probe.longestStepProcessorSeconds, kLongestStepSeconds)
        << "a step of the window's thread took " << probe.longestStepProcessorSeconds << " s of processor time";
  }

  // The index of the picture a row's name gives ("p123.png": 123), -1 for another row.
  int PictureOfRow(int row) const {
    if (row < 0) return -1;
    const std::wstring name = ListItemText(program_.List(), program_.Id(), row, 0);
    int index = -1;
    wchar_t end[8] = {};
    return std::swscanf(name.c_str(), L"p%3d.%3ls", &index, end) == 2 && std::wstring(end) == L"png" ? index : -1;
  }

  // The picture whose colour a screen pixel has; -1 for any other colour.
  static int PictureOfColour(COLORREF colour) {
    int steps[3] = {};
    const int channels[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (int c = 0; c < 3; ++c) {
      steps[c] = (channels[c] - 40 + 15) / 30;
      if (channels[c] < 28 || steps[c] > 7 || std::abs(channels[c] - (40 + 30 * steps[c])) > 12) return -1;
    }
    const int index = steps[0] + 8 * steps[1] + 64 * steps[2];
    return index < 500 ? index : -1;
  }

  // The picture the pane shows with its middle at `middle` of the screen, told from
  // the screen alone (the window is not asked: the keys go on meanwhile): three
  // points of its square of one colour; -1 for anything else.
  static int PictureShownAt(POINT middle) {
    HDC screen = ::GetDC(nullptr);
    int picture = PictureOfColour(::GetPixel(screen, middle.x, middle.y));
    for (int dx : {-40, 40})
      if (PictureOfColour(::GetPixel(screen, middle.x + dx, middle.y)) != picture) picture = -1;
    ::ReleaseDC(nullptr, screen);
    return picture;
  }

  // Whether the pane shows its placeholder of no file (the way up chosen).
  bool ShowsPlaceholder() const {
    HWND viewer = program_.TopViewer();
    return viewer != nullptr && WindowText(viewer).rfind(L"Preview Files", 0) == 0;
  }

  // The moment of the last key: by the clock, and by the processor time the window's
  // thread had used.
  struct Moment {
    ULONGLONG tick = 0;
    double threadSeconds = 0;
  };
  static Moment Now() { return {::GetTickCount64(), WindowThreadSeconds()}; }

  // Whether the selected row is `row` (any row when -1) and the pane shows its file:
  // its picture, or the placeholder for the way up. "" when it does before the
  // window's thread has spent a second of processor time after the last key (2 s
  // beside the busy loop, by the clock of a machine no busier), within 30 s;
  // else what the list and the pane show.
  std::string Followed(const Moment& since, int row = -1) const {
    constexpr double kMostThreadSeconds = 1.0;
    ULONGLONG selectedAfter = 0;
    const auto followed = [&] {
      const int selected = program_.SelectedRow();
      if (selected < 0 || (row >= 0 && selected != row)) return false;
      if (selectedAfter == 0) selectedAfter = ::GetTickCount64() - since.tick;
      const int picture = PictureOfRow(selected);
      return picture >= 0 ? program_.ShowsPicture(picture) : ShowsPlaceholder();
    };
    const bool shown = WaitUntil(followed, 30000);
    const ULONGLONG after = ::GetTickCount64() - since.tick;
    const double spent = WindowThreadSeconds() - since.threadSeconds;
    std::printf("  the row selected %llu ms after the last key, its file %sshown %llu ms after it; the window's "
                "thread spent %.2f s of processor time meanwhile\n",
                selectedAfter, shown ? "" : "NOT ", after, spent);
    if (shown && spent <= kMostThreadSeconds) return "";
    const int selected = program_.SelectedRow();
    HWND viewer = program_.TopViewer();
    Screenshot(program_.Frame(), L"selection-preview-failed");
    return std::string(shown ? "followed only after " + std::to_string(spent) + " s of the window's processor time"
                             : "not followed") +
           ": the selected row is " + std::to_string(selected) + " (" +
           Narrow(ListItemText(program_.List(), program_.Id(), selected, 0)) + "), wanted " + std::to_string(row) +
           "; the pane shows \"" + Narrow(viewer != nullptr ? WindowText(viewer) : L"nothing") + "\"";
  }

  // The processor time the thread of the program's window has used, in seconds.
  static double WindowThreadSeconds() {
    HANDLE thread = ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE,
                                 ::GetWindowThreadProcessId(program_.Frame(), nullptr));
    FILETIME created{}, ended{}, kernel{}, user{};
    double seconds = 0;
    if (thread != nullptr && ::GetThreadTimes(thread, &created, &ended, &kernel, &user))
      seconds = static_cast<double>((static_cast<ULONGLONG>(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
                                    (static_cast<ULONGLONG>(user.dwHighDateTime) << 32 | user.dwLowDateTime)) /
                1e7;
    if (thread != nullptr) ::CloseHandle(thread);
    return seconds;
  }

  static PaneProgram program_;
};
PaneProgram SelectionPreview::program_;

TEST_F(SelectionPreview, HeldDownEndHomePageDownAndATypedNameEndWithTheSelectedRowsPictureShown) {
  ASSERT_EQ(Narrow(program_.Start()), "");
  ASSERT_EQ(Narrow(program_.OpenRootFolder(L"many", L"p499.png")), "");
  const int rows = static_cast<int>(::SendMessageW(program_.List(), LVM_GETITEMCOUNT, 0, 0));
  ASSERT_EQ(rows, 501) << "the folder's way up and its 500 pictures";
  ASSERT_TRUE(program_.ShareProcessorWithBusyLoop())
      << "the program and the busy loop could not be held to one processor";
  ASSERT_TRUE(WaitForAnswer(program_.Frame())) << "the program does not answer";

  // The first picture (after the way up) clicked, which gives the list the keyboard.
  const int first = 1;
  ASSERT_GE(PictureOfRow(first), 0);
  ASSERT_EQ(Narrow(program_.ClickRow(first)), "");
  ASSERT_EQ(Followed(Now(), first), "");

  AnswerProbe probe(program_.Frame());
  const double threadBefore = WindowThreadSeconds();
  // Down held over 400 rows, then let go: the selection keeps pace with the key, and
  // the row it ends on is shown.
  constexpr int kRepeats = 400;
  ASSERT_LT(first + kRepeats, rows - 1);
  const ULONGLONG held = ::GetTickCount64();
  for (int i = 0; i < kRepeats; ++i) {
    const ULONGLONG due = held + static_cast<ULONGLONG>(i) * kRepeatMilliseconds;
    if (const ULONGLONG now = ::GetTickCount64(); now < due) ::Sleep(static_cast<DWORD>(due - now));
    Key(VK_DOWN, true);
  }
  Key(VK_DOWN, false);
  Moment last = Now();
  std::printf("Down held %llu ms:\n", last.tick - held);
  EXPECT_EQ(Followed(last, first + kRepeats), "") << "after Down held over " << kRepeats << " rows";
  std::printf("  the window's thread spent %.1f ms of processor time a row\n",
              (WindowThreadSeconds() - threadBefore) * 1000 / kRepeats);
  Screenshot(program_.Frame(), L"selection-held-down");

  // End: the last row.
  Press(VK_END);
  last = Now();
  std::printf("End:\n");
  EXPECT_EQ(Followed(last, rows - 1), "") << "after End";
  Screenshot(program_.Frame(), L"selection-end");

  // Home: the way up, whose placeholder the pane shows.
  Press(VK_HOME);
  last = Now();
  std::printf("Home:\n");
  EXPECT_EQ(Followed(last, 0), "") << "after Home";

  // Page Down: a page further, wherever that is.
  Press(VK_NEXT);
  last = Now();
  std::printf("Page Down:\n");
  EXPECT_EQ(Followed(last), "") << "after Page Down";
  EXPECT_GT(program_.SelectedRow(), 1) << "Page Down did not move a page";

  // A name typed: the list selects the row it begins.
  const int typed = program_.RowOf(L"p123.png");
  for (WORD key : {WORD{'P'}, WORD{'1'}, WORD{'2'}, WORD{'3'}}) Press(key);
  last = Now();
  std::printf("p123 typed:\n");
  EXPECT_EQ(Followed(last, typed), "") << "after p123 was typed";
  Screenshot(program_.Frame(), L"selection-typed-name");

  ExpectNoLongStep(probe);
  EXPECT_EQ(Narrow(program_.Exit()), "");
}

TEST_F(SelectionPreview, FiveHundredDownPressesTwentyMillisecondsApartEndWithTheLastRowsPictureShown) {
  ASSERT_EQ(Narrow(program_.Start()), "");
  ASSERT_EQ(Narrow(program_.OpenRootFolder(L"many", L"p499.png")), "");
  const int rows = static_cast<int>(::SendMessageW(program_.List(), LVM_GETITEMCOUNT, 0, 0));
  ASSERT_EQ(rows, 501) << "the folder's way up and its 500 pictures";
  ASSERT_TRUE(program_.ShareProcessorWithBusyLoop())
      << "the program and the busy loop could not be held to one processor";
  ASSERT_TRUE(WaitForAnswer(program_.Frame())) << "the program does not answer";

  // The first picture clicked gives the list the keyboard; Home takes it to the way up.
  ASSERT_EQ(Narrow(program_.ClickRow(1)), "");
  ASSERT_EQ(Followed(Now(), 1), "");
  RECT viewer{};
  ::GetClientRect(program_.TopViewer(), &viewer);
  POINT picturePoint{viewer.right / 2, 110};
  ::ClientToScreen(program_.TopViewer(), &picturePoint);
  // The pane's viewer is what Followed asks; the screen shows it once the window has
  // painted, which beside the busy loop may come a little later.
  ASSERT_TRUE(WaitUntil([&] { return PictureShownAt(picturePoint) == PictureOfRow(1); }, 10000))
      << "the first picture's colour is not where it shows";
  Press(VK_HOME);
  ASSERT_EQ(Followed(Now(), 0), "");
  ASSERT_TRUE(WaitUntil([&] { return PictureShownAt(picturePoint) == -1; }, 10000))
      << "the placeholder looks like a picture: the pane shows picture " << PictureShownAt(picturePoint);

  // Each press a key down and up of its own, as a user taps the key: no repeat the
  // list may take together. Every one counts: the 500th ends on the last row. Every
  // 25th press the pane is looked at: the pictures it shows on the way.
  constexpr int kPresses = 500;
  constexpr DWORD kApartMilliseconds = 20;
  ASSERT_EQ(kPresses, rows - 1);
  AnswerProbe probe(program_.Frame());
  const double threadBefore = WindowThreadSeconds();
  std::vector<int> shownOnTheWay;
  const ULONGLONG first = ::GetTickCount64();
  for (int i = 0; i < kPresses; ++i) {
    const ULONGLONG due = first + static_cast<ULONGLONG>(i) * kApartMilliseconds;
    if (const ULONGLONG now = ::GetTickCount64(); now < due) ::Sleep(static_cast<DWORD>(due - now));
    Press(VK_DOWN);
    if (i % 25 == 24) shownOnTheWay.push_back(PictureShownAt(picturePoint));
  }
  const Moment last = Now();
  std::printf("%d presses of Down in %llu ms, the window's thread spent %.1f ms of processor time a press "
              "meanwhile; the pane showed on the way (every 25th press):",
              kPresses, last.tick - first, (last.threadSeconds - threadBefore) * 1000 / kPresses);
  for (int shown : shownOnTheWay) std::printf(" %d", shown);
  std::printf("\n");
  EXPECT_EQ(Followed(last, rows - 1), "") << "after " << kPresses << " presses of Down";
  // The pane followed the selection while the keys came: the files of several rows
  // on the way, and in the second half of the presses rows of that half.
  std::vector<int> rowsShown;
  for (int shown : shownOnTheWay) {
    wchar_t name[16] = {};
    std::swprintf(name, std::size(name), L"p%03d.png", shown);
    const int row = shown >= 0 ? program_.RowOf(name) : -1;
    if (row >= 0 && std::find(rowsShown.begin(), rowsShown.end(), row) == rowsShown.end()) rowsShown.push_back(row);
  }
  const int furthest = rowsShown.empty() ? -1 : *std::max_element(rowsShown.begin(), rowsShown.end());
  std::printf("  the pane showed the files of %zu rows on the way, the furthest row %d\n", rowsShown.size(), furthest);
  EXPECT_GE(rowsShown.size(), 3u) << "the pane did not follow the selection while the keys came";
  EXPECT_GE(furthest, kPresses / 2) << "the pane did not follow the selection while the keys came";
  Screenshot(program_.Frame(), L"selection-down-presses");

  // Ten presses of Up at once, all waiting together: each counts once.
  for (int i = 0; i < 10; ++i) Press(VK_UP);
  std::printf("10 presses of Up at once:\n");
  EXPECT_EQ(Followed(Now(), rows - 11), "") << "after 10 presses of Up at once";

  ExpectNoLongStep(probe);
  EXPECT_EQ(Narrow(program_.Exit()), "");
}

// ---- 5,000 one-line texts: L:, the folder TEXTS (map-many-texts-drive.sh) -----------------

// Page Down held over the list for seconds as a keyboard repeats it, then Page Up,
// End and Home each pressed in a run faster than the window takes them: every press
// counts as the list pages, and once the last key is let go the selection stops
// within half a second and the selected row's text is in the pane within 2 s, judged
// by the processor time of the window's thread beside the busy loop (0.5 s and 1 s:
// it has half a processor), however far the keys ran ahead of the window.
class HeldKeyPreview : public SelectionPreview {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(Narrow(PaneProgram::PrepareSnapshot(L'L', MANY_TEXTS_DRIVE_UNIX_DIR, "many-texts-fat16.img")), "");
  }
  static void TearDownTestSuite() { PaneProgram::RemoveSnapshot(); }

  static constexpr int kTexts = 5000;

  // The text a row's file holds ("T0123.TXT": "Text 0123 of 5000"), empty for another row.
  static std::wstring TextOfRow(const std::wstring& name) {
    if (name.size() != 9 || name[0] != L'T' || name.compare(5, 4, L".TXT") != 0) return L"";
    return L"Text " + name.substr(1, 4) + L" of 5000";
  }

  // A window's answer to a message, bounded; -2 when it gave none within 5 s.
  static LRESULT Asked(HWND window, UINT message, WPARAM wParam = 0) {
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(window, message, wParam, 0, SMTO_NORMAL, 5000, &answer)) return -2;
    return static_cast<LRESULT>(answer);
  }

  // The row `presses` presses of the key lead to from `row`, the list showing rows
  // from `top` on, `page` of them: as the list pages, press by press (in details the
  // first press goes to the edge of the rows shown, each further one a page on, less
  // the row it stands on, which the list then scrolls into view).
  static int PagedRow(WORD key, int row, int top, int page, int presses, int rows) {
    for (int press = 0; press < presses; ++press) {
      int next = key == VK_HOME ? 0
                 : key == VK_END ? rows - 1
                 : key == VK_NEXT ? (row == top + page - 1 ? row + page - 1 : top + page - 1)
                                  : (row == top ? top - page + 1 : top);
      next = std::clamp(next, 0, rows - 1);
      if (next < top) top = next;
      if (next > top + page - 1) top = next - page + 1;
      row = next;
    }
    return row;
  }

  // Watches the selection from the last key on until it rests on `row` with its text
  // in the pane, or the placeholder for the way up (30 s at most). "" when the selection moved no more once the window's
  // thread had spent 0.5 s of processor time after the key (what a quiet machine's
  // half second gives it) and the text was shown before it had spent 1 s (2 s with
  // half a processor); else what the list and the pane show.
  std::string StoppedAndShown(const Moment& since, int row) const {
    constexpr double kMostMovingSeconds = 0.5;
    constexpr double kMostShowingSeconds = 1.0;
    int seen = -3;
    double movedUntil = 0;
    std::wstring name;
    const auto settled = [&] {
      const int selected = program_.SelectedRow();
      const double spent = WindowThreadSeconds() - since.threadSeconds;
      if (selected != seen) {
        seen = selected;
        movedUntil = spent;
        name = selected >= 0 ? ListItemText(program_.List(), program_.Id(), selected, 0) : L"";
      }
      if (selected != row) return false;
      if (name == L"Parent...") return ShowsPlaceholder();
      const std::wstring text = TextOfRow(name);
      return !text.empty() && program_.ViewerText().find(text) != std::wstring::npos;
    };
    const bool shown = WaitUntil(settled, 30000);
    const double spent = WindowThreadSeconds() - since.threadSeconds;
    std::printf("  the selection moved until the window's thread had spent %.2f s of processor time after the last "
                "key, %s its text %sshown after %.2f s (%llu ms by the clock)\n",
                movedUntil, Narrow(name).c_str(), shown ? "" : "NOT ", spent, ::GetTickCount64() - since.tick);
    if (shown && movedUntil <= kMostMovingSeconds && spent <= kMostShowingSeconds) return "";
    Screenshot(program_.Frame(), L"held-key-preview-failed");
    return std::string(!shown ? "the text was not shown"
                       : movedUntil > kMostMovingSeconds
                           ? "the selection moved on until " + std::to_string(movedUntil) + " s"
                           : "the text was shown only after " + std::to_string(spent) + " s") +
           " of the window's processor time: the selected row is " + std::to_string(seen) + " (" + Narrow(name) +
           "), wanted " + std::to_string(row) + "; the pane shows \"" + Narrow(program_.ViewerText()) + "\"";
  }
};

TEST_F(HeldKeyPreview, PageDownHeldThenPageUpEndAndHomeInRunsStopAtTheLastKeyWithTheSelectedTextShown) {
  ASSERT_EQ(Narrow(program_.Start(false)), "");
  ASSERT_EQ(Narrow(program_.OpenRootFolder(L"TEXTS", L"T4999.TXT")), "");
  const int rows = static_cast<int>(Asked(program_.List(), LVM_GETITEMCOUNT));
  ASSERT_EQ(rows, kTexts + 1) << "the folder's way up and its texts";
  ASSERT_TRUE(program_.ShareProcessorWithBusyLoop())
      << "the program and the busy loop could not be held to one processor";
  ASSERT_TRUE(WaitForAnswer(program_.Frame())) << "the program does not answer";

  // The first text clicked, which gives the list the keyboard.
  ASSERT_EQ(Narrow(program_.ClickRow(1)), "");
  ASSERT_EQ(StoppedAndShown(Now(), 1), "");
  const int page = static_cast<int>(Asked(program_.List(), LVM_GETCOUNTPERPAGE));
  ASSERT_GE(page, 5) << "the list shows too few rows to page";

  struct Run {
    const char* what;
    WORD key;
    int presses;
    bool held;  // one key held down as the keyboard repeats it, else separate presses at once
  };
  // Page Down held about 4 s, short of the last row: the list must stop where the keys leave it.
  const int held = std::min(120, (rows - 1) / (page - 1) - 10);
  const Run runs[] = {{"Page Down held", VK_NEXT, held, true},
                      {"Page Up pressed 30 times", VK_PRIOR, 30, false},
                      {"End pressed 20 times", VK_END, 20, false},
                      {"Home pressed 20 times", VK_HOME, 20, false}};
  AnswerProbe probe(program_.Frame());
  for (const Run& run : runs) {
    const int from = program_.SelectedRow();
    const int top = static_cast<int>(Asked(program_.List(), LVM_GETTOPINDEX));
    ASSERT_GE(from, 0);
    ASSERT_GE(top, 0);
    const int wanted = PagedRow(run.key, from, top, page, run.presses, rows);
    const ULONGLONG first = ::GetTickCount64();
    for (int i = 0; i < run.presses; ++i) {
      if (run.held) {
        const ULONGLONG due = first + static_cast<ULONGLONG>(i) * kRepeatMilliseconds;
        if (const ULONGLONG now = ::GetTickCount64(); now < due) ::Sleep(static_cast<DWORD>(due - now));
        Key(run.key, true);
      } else {
        Press(run.key);
      }
    }
    if (run.held) Key(run.key, false);
    const Moment last = Now();
    std::printf("%s (%llu ms) from row %d, the list showing %d rows from row %d, to row %d:\n", run.what,
                last.tick - first, from, page, top, wanted);
    EXPECT_EQ(StoppedAndShown(last, wanted), "") << "after " << run.what;
  }
  Screenshot(program_.Frame(), L"held-key-preview");

  ExpectNoLongStep(probe);
  EXPECT_EQ(Narrow(program_.Exit()), "");
}

}  // namespace
