// The markup message box on a real display: icons, buttons, keys, threads,
// countdowns and remembered answers. Each box is captured beside the results.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "MarkupMessageBox.h"
#include "MarkupScan.h"
#include "WindowCapture.h"

namespace {

// A real two-line message of the scan page.
constexpr const wchar_t* kStopQuestion =
    L"Do you want to stop searching for files?  This may result in an incomplete \r\nrecovery, requiring you to "
    L"restart the process again.";

HWND WaitForBox(const wchar_t* caption) {
  for (int i = 0; i < 200; ++i) {
    HWND box = FindWindowW(L"#32770", caption);
    if (box && IsWindowVisible(box)) return box;
    Sleep(50);
  }
  return nullptr;
}

std::wstring ButtonText(HWND box, int id) {
  wchar_t text[64] = {};
  GetWindowTextW(GetDlgItem(box, id), text, 64);
  return text;
}

// Shows a box on a thread of its own while `act` drives it from here; returns its result.
int ShowBox(std::function<int()> show, const wchar_t* caption, const std::function<void(HWND)>& act) {
  std::future<int> result = std::async(std::launch::async, std::move(show));
  HWND box = WaitForBox(caption);
  EXPECT_NE(box, nullptr) << "the box did not appear";
  if (box) {
    Sleep(400);  // let it paint
    act(box);
  }
  if (result.wait_for(std::chrono::seconds(15)) != std::future_status::ready) {
    ADD_FAILURE() << "the box did not close";
    if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  return result.get();
}

void Capture(HWND box, const wchar_t* name) {
  EXPECT_TRUE(CaptureWindowToBmp(box, std::wstring(name) + L".bmp")) << "no screenshot";
}

void PressEscape(HWND box) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  HWND target = GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info) && info.hwndFocus ? info.hwndFocus : box;
  PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(target, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  Sleep(300);
}

TEST(MarkupMessageBoxTest, InformationBoxShowsOneOkButtonAndEscapeCancels) {
  std::wstring message = L"Recovered into " +
                         std::wstring(reinterpret_cast<const wchar_t*>(markup::EscapeMarkup(u"C:\\Found\\<b>.txt").c_str())) +
                         L"\r\n2 Files successfully saved.";
  int result = ShowBox([&] { return MarkupMessageBox(nullptr, message.c_str(), L"Information", MB_OK | 0x40); },
                       L"Information", [](HWND box) {
                         EXPECT_EQ(ButtonText(box, IDOK), L"OK");
                         EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
                         Capture(box, L"information-box");
                         PressEscape(box);
                       });
  EXPECT_EQ(result, IDCANCEL);
}

TEST(MarkupMessageBoxTest, QuestionBoxIgnoresEscapeAndAnswersNo) {
  int result = ShowBox([] { return MarkupMessageBox(nullptr, kStopQuestion, L"Question", MB_YESNO | 0x20); },
                       L"Question", [](HWND box) {
                         EXPECT_EQ(ButtonText(box, IDYES), L"Yes");
                         EXPECT_EQ(ButtonText(box, IDNO), L"No");
                         Capture(box, L"question-box");
                         PressEscape(box);
                         EXPECT_TRUE(IsWindow(box)) << "Esc must not close a Yes/No box";
                         PostMessageW(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
                       });
  EXPECT_EQ(result, IDNO);
}

TEST(MarkupMessageBoxTest, WorkerThreadShowsAnErrorBox) {
  int result = 0;
  std::thread worker([&] {
    result = ShowBox([] { return MarkupMessageBox(nullptr, L"Unable to open the drive for reading.", L"Scan error", 0x10); },
                     L"Scan error", [](HWND box) {
                       Capture(box, L"error-box-from-worker");
                       PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                     });
  });
  worker.join();
  EXPECT_EQ(result, IDOK);
}

TEST(MarkupMessageBoxTest, AutoPressCountdownAndMoreSection) {
  MarkupMessageBoxParams params;
  params.autoPressSeconds = 2;
  params.moreText = L"<b>Details:</b> the source is read only; nothing is written to it.";
  int result = ShowBox(
      [&] { return MarkupMessageBox(nullptr, L"Closing by itself.", L"Countdown", MB_OKCANCEL | 0x100 | 0x30, &params); },
      L"Countdown", [](HWND box) {
        EXPECT_EQ(ButtonText(box, IDCANCEL), L"Cancel = 2");
        RECT before, after;
        GetWindowRect(box, &before);
        SendMessageW(box, WM_COMMAND, 31, 0);
        GetWindowRect(box, &after);
        EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
        EXPECT_EQ(ButtonText(box, 31), L"<< More");
        Sleep(300);
        Capture(box, L"countdown-more-box");
      });
  EXPECT_EQ(result, IDCANCEL);
}

TEST(MarkupMessageBoxTest, TickedAnswerIsRememberedAndReturnedWithoutABox) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring program(path);
  program.erase(0, program.find_last_of(L"\\/") + 1);
  const std::wstring key = L"Software\\PelmoTest\\" + program + L"\\JxMessageBox";
  RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());

  MarkupMessageBoxParams params;
  params.answerPrefix = L"Question";
  params.answerCompany = L"PelmoTest";
  params.messageNumber = 7;
  const DWORD style = MB_YESNO | 0x20 | 0x01000000 | 0x40000000;
  auto show = [&] { return MarkupMessageBox(nullptr, L"Use the existing partition information?", L"Remember", style, &params); };
  int first = ShowBox(show, L"Remember", [](HWND box) {
    HWND check = FindWindowExW(box, nullptr, L"Button", L"");
    ASSERT_NE(check, nullptr);
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    Capture(box, L"remembered-answer-box");
    PostMessageW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(first, IDYES);
  EXPECT_EQ(show(), IDYES);  // returns at once: no box is shown

  DWORD stored = 0, size = sizeof(stored);
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Question7", RRF_RT_REG_DWORD, nullptr, &stored, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(stored, static_cast<DWORD>(IDYES));
  RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}

// How wide the caption's text is in the system's caption font.
int CaptionTextWidth(const std::wstring& caption) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  HDC screen = GetDC(nullptr);
  HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  HGDIOBJ old = SelectObject(screen, font);
  SIZE size{};
  GetTextExtentPoint32W(screen, caption.c_str(), static_cast<int>(caption.size()), &size);
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  return size.cx + metrics.iCaptionWidth;
}

TEST(MarkupMessageBoxTest, AShortMessageLeavesRoomForTheWholeCaption) {
  const std::wstring caption = L"Pelmo Windows Data Recovery: a caption longer than its message";
  const int needed = CaptionTextWidth(caption);
  const int result = ShowBox([&caption] { return MarkupMessageBox(nullptr, L"Done.", caption.c_str(), MB_OK); },
                             caption.c_str(), [needed](HWND box) {
                               RECT window{};
                               GetWindowRect(box, &window);
                               EXPECT_GT(window.right - window.left, needed) << "the caption is cut short";
                               Capture(box, L"short-message-long-caption");
                               PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                             });
  EXPECT_EQ(result, IDOK);
}

TEST(MarkupMessageBoxTest, ABoxWithoutButtonsGetsOkAndALongLineStaysOnTheScreen) {
  std::wstring line;
  for (int i = 0; i < 512; ++i) line += L"word ";  // 2,560 characters on one line
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int result = ShowBox([&line] { return MarkupMessageBox(nullptr, line.c_str(), L"A long line", 0x0A); },
                             L"A long line", [&work](HWND box) {
                               RECT window{};
                               GetWindowRect(box, &window);
                               EXPECT_LE(window.right - window.left, work.right - work.left);
                               EXPECT_GE(window.left, work.left);
                               EXPECT_GE(window.top, work.top);
                               EXPECT_LE(window.bottom, work.bottom);
                               EXPECT_NE(GetDlgItem(box, IDOK), nullptr) << "set 10 gets an OK button";
                               Capture(box, L"long-line-box");
                               PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                             });
  EXPECT_EQ(result, IDOK);

  MarkupMessageBoxParams params;
  params.text = L"A box with a huge header";
  params.caption = L"Huge header";
  params.headerHeight = 2000000000;
  params.style = 0x0F;
  const int huge = ShowBox([&params] { return MarkupMessageBoxIndirect(&params); }, L"Huge header",
                           [&work](HWND box) {
                             RECT window{};
                             GetWindowRect(box, &window);
                             EXPECT_GE(window.top, work.top) << "never placed off-screen";
                             EXPECT_LE(window.bottom, work.bottom);
                             PressEscape(box);
                           });
  EXPECT_NE(huge, 0);
}

// The pixels of a rectangle of the box's client area as the window shows them
// (0x00RRGGBB, rows top down).
std::vector<uint32_t> ClientPixels(HWND box, const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  std::vector<uint32_t> pixels;
  if (width <= 0 || height <= 0) return pixels;
  HDC window = GetDC(box);
  HDC memory = CreateCompatibleDC(window);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, window, area.left, area.top, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const uint32_t*>(bits);
    pixels.assign(first, first + static_cast<size_t>(width) * height);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(box, window);
  return pixels;
}

// Pixels of the rectangle unlike the box's background: text drawn there.
int InkPixels(HWND box, const RECT& area) {
  const uint32_t background = GetSysColor(COLOR_BTNFACE);
  const uint32_t shown = ((background & 0xFF) << 16) | (background & 0xFF00) | ((background >> 16) & 0xFF);
  int ink = 0;
  for (uint32_t pixel : ClientPixels(box, area)) ink += pixel != shown ? 1 : 0;
  return ink;
}

// Lines of text in the rectangle: runs of rows holding ink, parted by rows without.
int InkLineCount(HWND box, const RECT& area) {
  const uint32_t background = GetSysColor(COLOR_BTNFACE);
  const uint32_t shown = ((background & 0xFF) << 16) | (background & 0xFF00) | ((background >> 16) & 0xFF);
  const std::vector<uint32_t> pixels = ClientPixels(box, area);
  const size_t width = static_cast<size_t>(area.right - area.left);
  int lines = 0;
  bool inLine = false;
  for (size_t row = 0; width > 0 && row < pixels.size() / width; ++row) {
    const bool ink = std::any_of(pixels.begin() + row * width, pixels.begin() + (row + 1) * width,
                                 [&](uint32_t pixel) { return pixel != shown; });
    lines += ink && !inLine ? 1 : 0;
    inLine = ink;
  }
  return lines;
}

// The body's band of the box (above its buttons), without the scroll bar.
RECT BodyBand(HWND box) {
  RECT client{}, ok{};
  GetClientRect(box, &client);
  GetWindowRect(GetDlgItem(box, IDOK), &ok);
  MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&ok), 2);
  if (HWND bar = FindWindowExW(box, nullptr, L"ScrollBar", nullptr)) {
    RECT place{};
    GetWindowRect(bar, &place);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
    client.right = place.left;
  }
  return RECT{client.left, client.top, client.right, ok.top - 12};
}

// Text wider than the box wraps inside it, beside the icon: a sentence at its
// blanks, a word with no break in it (a long path) where it stops fitting.
// Nothing is drawn in the body's right margin, and every letter is on a line of
// its own within the box. A short message keeps its one line.
TEST(MarkupMessageBoxTest, TextWiderThanTheBoxWrapsInsideItBesideTheIcon) {
  std::wstring sentence = L"The later clusters of 3 folders, which the FAT no longer chains,";
  for (int i = 0; i < 12; ++i) sentence += L" were joined to them by long names whose entries run on";
  const std::wstring word = L"C:\\Recovered\\" + std::wstring(600, L'x') + L".txt";
  struct Case {
    std::wstring text;
    const wchar_t* caption;
    const wchar_t* screenshot;
    int fewestLines, mostLines;
  };
  for (const Case& c : {Case{sentence, L"A long sentence", L"wrapped-long-sentence", 3, 1000},
                        Case{word, L"A long word", L"wrapped-long-word", 2, 1000},
                        Case{L"Done: 2 files saved.", L"A short message", L"short-message-one-line", 1, 1}}) {
    const int shown = ShowBox([&] { return MarkupMessageBox(nullptr, c.text.c_str(), c.caption, MB_OK | 0x40); },
                              c.caption, [&](HWND box) {
                                const RECT band = BodyBand(box);
                                // Right of the icon: the text's own lines.
                                const RECT text{band.left + 14 + GetSystemMetrics(SM_CXICON) + 10, band.top, band.right,
                                                band.bottom};
                                const int lines = InkLineCount(box, text);
                                EXPECT_GE(lines, c.fewestLines) << "the text is not wrapped";
                                EXPECT_LE(lines, c.mostLines);
                                EXPECT_EQ(InkPixels(box, RECT{band.right - 10, band.top, band.right, band.bottom}), 0)
                                    << "text drawn past its room, to the box's edge";
                                Capture(box, c.screenshot);
                                PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                              });
    EXPECT_EQ(shown, IDOK);
  }
}

// A text taller than the work area scrolls: the box stands whole on the screen,
// and its scroll bar reaches the text's end, which the box then shows.
TEST(MarkupMessageBoxTest, ATextTallerThanTheScreenScrollsToItsEnd) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  std::wstring lines;
  for (int i = 1; i <= 200; ++i) lines += L"Line " + std::to_wstring(i) + L" of a report longer than the screen\n";
  lines += L"The last line.";
  const int tall = ShowBox([&] { return MarkupMessageBox(nullptr, lines.c_str(), L"A tall text", MB_OK | 0x40); },
                           L"A tall text", [&](HWND box) {
                             RECT window{};
                             GetWindowRect(box, &window);
                             EXPECT_GE(window.top, work.top);
                             EXPECT_LE(window.bottom, work.bottom);
                             HWND bar = FindWindowExW(box, nullptr, L"ScrollBar", nullptr);
                             ASSERT_NE(bar, nullptr) << "the text is cut at the box's edge: nothing scrolls to it";
                             SCROLLINFO info{};
                             info.cbSize = sizeof(info);
                             info.fMask = SIF_ALL;
                             ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &info));
                             EXPECT_GE(info.nMax + 1, 201 * 8) << "the scroll range is not the whole text's height";
                             EXPECT_LT(static_cast<int>(info.nPage), info.nMax + 1) << "nothing is hidden to scroll to";
                             const RECT band = BodyBand(box);
                             const std::vector<uint32_t> top = ClientPixels(box, band);
                             SendMessageW(box, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(bar));
                             info.fMask = SIF_POS;
                             GetScrollInfo(bar, SB_CTL, &info);
                             EXPECT_EQ(info.nPos, info.nMax + 1 - static_cast<int>(info.nPage));
                             UpdateWindow(box);  // paints on the box's thread before it returns
                             EXPECT_NE(ClientPixels(box, band), top) << "the scrolled text is not shown";
                             EXPECT_EQ(InkPixels(box, RECT{band.left, band.bottom - 8, band.right, band.bottom}), 0)
                                 << "the text's end is cut at the band's bottom";
                             Capture(box, L"tall-text-box-at-its-end");
                             PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                           });
  EXPECT_EQ(tall, IDOK);
}

}  // namespace
