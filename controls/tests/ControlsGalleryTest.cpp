// The application controls on a real display (Wine on Xvfb), driven as a user
// would: the mouse over the mode buttons, a pressed tool button, the skin
// region, the progress dialog to its end and through a quit, the pie for
// every size a drive can report, the pie chart's archive, the owner-drawn
// button and menu. One gallery serves all checks; screenshots are written
// beside the results.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "CFileOpenSaveDialog.h"
#include "CHandleHolder.h"
#include "CMaskedBitmap.h"
#include "CProgressDlg.h"
#include "CSysImageList.h"
#include "CTreeItemRef.h"
#include "ControlsGallery.h"
#include "GdiHandles.h"
#include "QVMenu.h"
#include "ShellOpen.h"
#include "SkinRegion.h"
#include "WindowCapture.h"

namespace {

using namespace gallery;

// Runs the thread's message queue for at least the given time, so that paints, timers and posted
// input are handled before a check reads their effect. The body runs before the clock is tested,
// so even Pump(0) empties the queue once.
void Pump(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // A WM_QUIT left in the queue is dropped here and not dispatched, so it cannot cut short the
      // wait of a later check.
      if (message.message == WM_QUIT) continue;  // a test's own quit, already checked
      if (!AfxPreTranslateMessage(&message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    // The short sleep gives the processor away between two rounds; without it the wait would be a
    // busy loop competing with the display server for time.
    Sleep(5);
  } while (std::chrono::steady_clock::now() < end);
}

// Tests the condition before pumping and then after each slice of about 20 ms, so it returns soon
// after the state is reached. The last call of done() counts a condition that came true during the
// final slice, when the deadline had already passed.
bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    Pump(20);
  }
  return done();
}

// Read through the window's own DC: what was drawn, whether or not the
// display has been brought up to date yet.
COLORREF PixelOf(HWND window, int x, int y) {
  // GDI may hold this thread's drawing calls in a batch; flushing carries them out, so GetPixel
  // reads what they drew. Coordinates are client coordinates of the window, and a point outside
  // the DC's clipping area gives CLR_INVALID.
  GdiFlush();
  HDC dc = GetDC(window);
  const COLORREF pixel = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return pixel;
}

// Takes client coordinates and places the pointer twice: SetCursorPos sets the position, and
// SendInput puts a mouse event for the same point into the input stream. Callers must pump
// messages afterwards before they look for any reaction.
void MoveMouse(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  SetCursorPos(point.x, point.y);
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute mouse input runs from 0 to 65535 across the primary screen, whatever its resolution.
  // On a screen 1024 pixels wide, x = 512 becomes 512 * 65535 / 1023 = 32799, and the last pixel,
  // 1023, becomes 65535.
  input.mi.dx = point.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = point.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof(input));
}

void Screenshot(HWND window, const wchar_t* name) {
  EXPECT_TRUE(CaptureWindowToBmp(window, std::wstring(name) + L".bmp")) << "no screenshot";
}

// Builds the gallery on the first call and hands out the same window afterwards. What one test
// changes in it is there for the next, which is why tests put back states, colours and globals.
// The lambda uses EXPECT_TRUE because an ASSERT would need a function returning void.
CControlsGallery& Gallery() {
  static CControlsGallery* gallery = [] {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    auto* made = new CControlsGallery;
    EXPECT_TRUE(made->CreateGallery());
    SetForegroundWindow(made->m_hWnd);
    // Gives the new window time to come to the front and paint itself before the first test reads
    // a pixel or moves the mouse.
    Pump(400);
    return made;
  }();
  return *gallery;
}

// Goes through screen coordinates, so the result is in the parent's client area, the system that
// both MoveMouse and PixelOf expect when they are given the parent.
CPoint CentreOf(CWnd& control, CWnd& parent) {
  CRect rect;
  control.GetWindowRect(&rect);
  parent.ScreenToClient(&rect);
  return rect.CenterPoint();
}

TEST(ControlsGalleryTest, HoverPublishesTheModeAndRepaintsThePage) {
  CControlsGallery& g = Gallery();
  // The pointer is parked away from the buttons first, so the hover starts from a known state and
  // paintsBefore is not raised later by a button being left.
  MoveMouse(g.m_hWnd, 5, 300);
  Pump(200);
  const int paintsBefore = g.paintsSeen;
  const CPoint over = CentreOf(g.modes[1], g);
  MoveMouse(g.m_hWnd, over.x, over.y);
  // A second position one pixel further on gives a movement within the button itself, after the
  // jump onto it.
  MoveMouse(g.m_hWnd, over.x + 1, over.y);
  // The published id belongs to the button and is not its index: modes[1] reports 2, and 0 stands
  // for no button being hovered. The wait is needed because the change arrives through messages.
  EXPECT_TRUE(PumpUntil([] { return HoveredModeButtonId == 2; }, 3000)) << HoveredModeButtonId;
  Pump(150);
  EXPECT_GT(g.paintsSeen, paintsBefore) << "the page was not repainted";
  EXPECT_EQ(PixelOf(g.m_hWnd, over.x, over.y), kModeHover);
  Screenshot(g.m_hWnd, L"gallery-mode-hovered");
  MoveMouse(g.m_hWnd, 5, 300);
  EXPECT_TRUE(PumpUntil([] { return HoveredModeButtonId == 0; }, 3000));
  Pump(150);
  EXPECT_EQ(PixelOf(g.m_hWnd, over.x, over.y), kModeNormal);
}

TEST(ControlsGalleryTest, PressedToolButtonDrawsThePressedFrame) {
  CControlsGallery& g = Gallery();
  MoveMouse(g.m_hWnd, 5, 300);
  Pump(100);
  const CPoint strip = CentreOf(g.toolStrip, g), single = CentreOf(g.toolSingle, g);
  EXPECT_EQ(g.toolStrip.FrameWidth(), 60);
  EXPECT_EQ(PixelOf(g.m_hWnd, strip.x, strip.y), kToolNormal);
  // BM_SETSTATE sets the pushed look without a click, so no command is sent and the look lasts
  // until the FALSE messages below take it back. The mouse stays parked meanwhile, to keep
  // hovering out of the result.
  g.toolStrip.SendMessage(BM_SETSTATE, TRUE);
  g.toolSingle.SendMessage(BM_SETSTATE, TRUE);
  Pump(100);
  EXPECT_EQ(PixelOf(g.m_hWnd, strip.x, strip.y), kToolPressed) << "the strip's second frame";
  // A single-frame bitmap sinks instead of showing what lies beyond it.
  CRect singleRect;
  g.toolSingle.GetWindowRect(&singleRect);
  g.ScreenToClient(&singleRect);
  // The sunken look is read at two points: the top left corner must have the system's shadow
  // colour, while the centre must show kToolHover.
  EXPECT_EQ(PixelOf(g.m_hWnd, singleRect.left, singleRect.top), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelOf(g.m_hWnd, single.x, single.y), kToolHover);
  Screenshot(g.m_hWnd, L"gallery-tool-pressed");
  g.toolStrip.SendMessage(BM_SETSTATE, FALSE);
  g.toolSingle.SendMessage(BM_SETSTATE, FALSE);
  Pump(100);
  EXPECT_EQ(PixelOf(g.m_hWnd, strip.x, strip.y), kToolNormal);
  // One tool, whatever the number of SetTipText calls.
  g.toolStrip.SetTipText(L"Recover selected files and folders", TRUE);
  EXPECT_EQ(g.toolStrip.ToolTip().GetToolCount(), 1);
  g.toolStrip.SetTipText(static_cast<const wchar_t*>(nullptr), FALSE);
}

// Checks the region builder, then two users of a transparent colour. The two near-green pixels fix
// the tolerance: (17, 238, 17) is 17 away from (0, 255, 0) in each channel and is left out, while
// a red of 18 is enough to keep the pixel in the region.
TEST(ControlsGalleryTest, SkinRegionLeavesOutTheTransparentColour) {
  // A 40 x 30 skin: green border of 5 pixels, red inside, one near-green
  // pixel (17, 238, 17) that counts as green and one (18, 238, 17) that does not.
  GdiObject<HBITMAP> skin(MakeBitmap(40, 30, RGB(0, 255, 0), RGB(0, 255, 0)));
  {
    // The block confines the drawing DC and its selection, because a bitmap can be selected into
    // only one DC at a time and CreateRegionFromBitmap gets this one next.
    ScreenDc screen;
    MemoryDc memory(screen.Get());
    SelectionGuard into(memory.Get(), skin.Get());
    // FillRect leaves out the right and bottom edges, so red covers columns 5 to 34 and rows 5 to
    // 24. A region's box excludes the same edges, hence the expected left of 5 and bottom of 25.
    RECT inside{5, 5, 35, 25};
    GdiObject<HBRUSH> red(CreateSolidBrush(RGB(255, 0, 0)));
    FillRect(memory.Get(), &inside, red.Get());
    SetPixel(memory.Get(), 10, 10, RGB(17, 238, 17));
    SetPixel(memory.Get(), 12, 10, RGB(18, 238, 17));
  }
  // Both modes must give the same region for this skin; the mode is added to the failure text to
  // tell the two passes apart.
  for (int mode : {0, 1}) {
    GdiObject<HRGN> region(CreateRegionFromBitmap(skin.Get(), RGB(0, 255, 0), mode));
    ASSERT_TRUE(region) << mode;
    EXPECT_FALSE(PtInRegion(region.Get(), 1, 1)) << mode;
    EXPECT_FALSE(PtInRegion(region.Get(), 39, 29)) << mode;
    EXPECT_TRUE(PtInRegion(region.Get(), 20, 15)) << mode;
    EXPECT_FALSE(PtInRegion(region.Get(), 10, 10)) << mode;
    EXPECT_TRUE(PtInRegion(region.Get(), 12, 10)) << mode;
    RECT box{};
    GetRgnBox(region.Get(), &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 25);
  }
  GdiObject<HBITMAP> allGreen(MakeBitmap(8, 8, RGB(0, 255, 0), RGB(0, 255, 0)));
  GdiObject<HRGN> empty(CreateRegionFromBitmap(allGreen.Get(), RGB(0, 255, 0), 0));
  RECT box{};
  // NULLREGION means a valid handle with no area, which differs from the error value GetRgnBox
  // gives for a null handle. A fully transparent bitmap thus yields an empty region, and a null
  // bitmap yields no region at all.
  EXPECT_EQ(GetRgnBox(empty.Get(), &box), NULLREGION);
  EXPECT_EQ(CreateRegionFromBitmap(nullptr, 0, 0), nullptr);

  // The progress dialog keeps the region of its skin (green on the left).
  CProgressDlg skinned;
  // The region is available without Create having been called. Column 5 lies in the green half of
  // the 30 pixels and is outside the region; column 25 lies in the red half and is inside.
  skinned.SetSkinBitmap(MakeBitmap(30, 20, RGB(0, 255, 0), RGB(255, 0, 0)));
  ASSERT_NE(skinned.SkinRegion(), nullptr);
  EXPECT_FALSE(PtInRegion(skinned.SkinRegion(), 5, 5));
  EXPECT_TRUE(PtInRegion(skinned.SkinRegion(), 25, 5));

  // The masked bitmap leaves the same colour out when it draws.
  CMaskedBitmap masked;
  masked.Attach(MakeBitmap(20, 10, RGB(255, 255, 255), RGB(0, 0, 200)));
  EXPECT_EQ(masked.GetWidth(), 20);
  CControlsGallery& g = Gallery();
  CClientDC dc(&g);
  // Drawn at x = 700, the bitmap's column 3 lands on 703, where white is left out and the
  // gallery's skin shows, and its column 15 lands on 715, where the blue is copied.
  masked.DrawTransparent(&dc, 700, 520, RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(g.m_hWnd, 703, 525), kSkin);
  EXPECT_EQ(PixelOf(g.m_hWnd, 715, 525), RGB(0, 0, 200));
  // The CDC method asks the attribute DC and the API call asks the output DC, so the equality
  // requires both to hold the same text colour after the drawing.
  EXPECT_EQ(dc.GetTextColor(), GetTextColor(dc.m_hDC));
  // The bitmap was painted straight onto the gallery, so the window is marked for repainting to
  // keep the patch out of later pixel checks.
  g.Invalidate();
}

// Reads the percentage as the user sees it. _wtoi stops at the first character that is not a
// digit, so text after the number does no harm, and an empty label gives 0. The window title is
// fetched only when a caption is passed.
int LabelPercent(CProgressDlg& dialog, std::wstring* caption = nullptr) {
  wchar_t text[64] = {};
  GetDlgItemTextW(dialog.m_hWnd, IDC_PROGRESS_PERCENT, text, 64);
  if (caption) {
    wchar_t title[128] = {};
    GetWindowTextW(dialog.m_hWnd, title, 128);
    *caption = title;
  }
  return _wtoi(text);
}

TEST(ControlsGalleryTest, ProgressDialogShowsOneHundredPercentAtTheEnd) {
  CControlsGallery& g = Gallery();
  CProgressDlg dialog;
  ASSERT_TRUE(dialog.Create(&g));
  EXPECT_FALSE(g.IsWindowEnabled()) << "the owner is disabled while the dialog is up";
  dialog.SetRange(0, 100);
  dialog.ShowWindow(SW_SHOW);
  for (int position = 0; position <= 100; position += 5) dialog.SetPos(position);
  std::wstring caption;
  EXPECT_EQ(LabelPercent(dialog, &caption), 100);
  EXPECT_EQ(caption, L"Progress...") << "the percentage is the label's, the caption stays its string";
  // A position past the range is held at its end: 150 in a range of 0 to 100 reads 100. The
  // following 37 shows that the position may also go backwards.
  dialog.SetPos(150);
  EXPECT_EQ(LabelPercent(dialog), 100) << "past the end is still 100 %, not 50";
  dialog.SetPos(37);
  EXPECT_EQ(LabelPercent(dialog, &caption), 37);
  EXPECT_EQ(caption, L"Progress...");
  dialog.SetPos(100);
  Pump(200);
  Screenshot(dialog.m_hWnd, L"progress-dialog");

  // A worker's report is carried out on the dialog's thread.
  std::thread worker([&dialog] { dialog.SetPos(40); });
  // The wait pumps messages and the join comes after it. With the join first, this thread would
  // handle nothing while the worker's report still needed it, and the two could wait for each
  // other.
  EXPECT_TRUE(PumpUntil([&] { return LabelPercent(dialog) == 40; }, 3000));
  worker.join();

  dialog.SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_TRUE(dialog.IsCancelled());
  EXPECT_TRUE(IsWindow(dialog.m_hWnd)) << "Cancel only raises the flag";
  // Cancelling leaves the window alive, so the owner of the dialog object has to destroy it. Until
  // that is done the gallery stays disabled, and the tests that follow could not use it.
  dialog.DestroyWindow();
  EXPECT_TRUE(g.IsWindowEnabled());

  // An empty range divides by nothing.
  CProgressDlg empty;
  ASSERT_TRUE(empty.Create(&g));
  // The range 5 to 5 has a span of zero, which cannot serve as a divisor; a position at its end is
  // shown as 100.
  empty.SetRange(5, 5);
  empty.SetPos(5);
  EXPECT_EQ(LabelPercent(empty), 100);
  empty.DestroyWindow();
}

// SetPos handles messages while the caller's loop is running, so it can meet a WM_QUIT meant for
// the application. It must then end the work through IsCancelled and leave the quit, with its exit
// code, for the outer message loop.
TEST(ControlsGalleryTest, ProgressDialogEndsItsLoopOnQuitAndPassesTheQuitOn) {
  CControlsGallery& g = Gallery();
  CProgressDlg dialog;
  ASSERT_TRUE(dialog.Create(&g));
  dialog.SetRange(0, 100);
  int reached = 0;
  for (int position = 0; position <= 100 && !dialog.IsCancelled(); ++position) {
    // The quit is posted just before SetPos(30), which meets it. That pass still records 30, and
    // the loop condition then stops position 31 from being reported.
    if (position == 30) PostQuitMessage(7);
    dialog.SetPos(position);
    reached = position;
  }
  EXPECT_EQ(reached, 30) << "the loop ends at the quit";
  EXPECT_TRUE(dialog.QuitReceived());
  MSG message;
  // The filter admits WM_QUIT alone, and PM_REMOVE takes it out of the queue, so it does not reach
  // later tests. Its wParam carries the exit code given to PostQuitMessage.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was swallowed";
  EXPECT_EQ(message.wParam, 7u);
  dialog.DestroyWindow();
  EXPECT_TRUE(g.IsWindowEnabled());
}

// One drive size to draw, in bytes, with a name for the failure text. Free is at most total in
// each listed case; the huge ones reach the top of 64 bits, where multiplying by 100 before
// dividing would overflow.
struct DriveCase {
  const char* name;
  uint64_t total, free;
};

// The pie fills (W - 200, 40, W + 100, H - 10) of the control's client area: a
// hundred pixels of it, and the captions with their squares, lie on the owner
// right of the control. Nothing is drawn beyond them, nor over the control's top.
TEST(ControlsGalleryTest, DiskPieIsDrawnOnTheOwnerPastTheControlsRightEdge) {
  CControlsGallery& g = Gallery();
  const DriveCase drives[] = {{"empty", 1000, 1000},
                              {"full", 1000, 0},
                              {"tiny", 1, 0},
                              {"huge half", 0xFFFFFFFFFFFFFFFFull, 0x7FFFFFFFFFFFFFFFull},
                              {"huge one byte", 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFEull},
                              {"quarter", 4ull << 40, 3ull << 40}};
  CRect chart;
  g.diskChart.GetWindowRect(&chart);
  g.ScreenToClient(&chart);
  ASSERT_EQ(chart.Width(), 200);
  // Takes coordinates relative to the control but reads through the owner's DC, so points past the
  // control's right edge can be checked too.
  auto at = [&](int x, int y) { return PixelOf(g.m_hWnd, chart.left + x, chart.top + y); };
  for (const DriveCase& drive : drives) {
    g.diskChart.SetSizes(drive.total, drive.free);
    Pump(60);
    const int percent = g.diskChart.UsedPercent();
    // The layout is computed from the percentage the control itself reports, so the sampled points
    // belong to the pie it drew, however the share was rounded.
    const charts::DiskPieLayout layout = charts::LayoutDiskPie(chart.Width(), chart.Height(), percent);
    ASSERT_TRUE(layout.valid);
    // The upper face's middle line, 12 pixels in from either end: the left end
    // inside the control, the right one 88 pixels past its right edge.
    const int y = layout.cy - layout.bandHeight;
    const COLORREF left = at(layout.pie.left + 12, y), right = at(layout.pie.right - 12, y);
    if (percent == 0) {
      EXPECT_EQ(left, CDiskSpaceChart::kFreeColour) << drive.name;
      EXPECT_EQ(right, CDiskSpaceChart::kFreeColour) << drive.name;
    } else if (percent == 100) {
      EXPECT_EQ(left, CDiskSpaceChart::kUsedColour) << drive.name;
      EXPECT_EQ(right, CDiskSpaceChart::kUsedColour) << drive.name;
    } else {
      // The free slice runs counterclockwise from the lowest point: through the
      // right end first.
      EXPECT_EQ(right, CDiskSpaceChart::kFreeColour) << drive.name;
      // The left end is checked at 50 only. With a quarter used, the free slice covers three
      // quarters of the turn, from the lowest point through the right and the top, and ends just
      // at the left end, where a pixel could have either colour.
      if (percent == 50) EXPECT_EQ(left, CDiskSpaceChart::kUsedColour) << drive.name;
    }
    EXPECT_EQ(at(layout.usedSquare.left + 6, layout.usedSquare.top + 6), CDiskSpaceChart::kUsedColour) << drive.name;
    EXPECT_EQ(at(layout.freeSquare.left + 6, layout.freeSquare.top + 6), CDiskSpaceChart::kFreeColour) << drive.name;
    // Counts dark pixels, those with red below 96, in the first 60 columns of the caption. Asking
    // for more than 20 proves that text was drawn without depending on the shapes of a certain
    // font.
    int ink = 0;
    for (int x = layout.usedCaption.x; x < layout.usedCaption.x + 60; ++x)
      for (int dy = 0; dy < charts::kCaptionHeight; ++dy)
        ink += GetRValue(at(x, layout.usedCaption.y + dy)) < 96 ? 1 : 0;
    EXPECT_GT(ink, 20) << "no used-space caption on the owner: " << drive.name;
    // The owner's skin past the pie, over the control's top and under the captions.
    EXPECT_EQ(at(layout.pie.right + 4, y), kSkin) << drive.name;
    EXPECT_EQ(at(100, layout.pie.top - 4), kSkin) << drive.name;
    EXPECT_EQ(at(layout.usedCaption.x + 20, layout.freeCaption.y + 30), kSkin) << drive.name;
  }
  // A drive that cannot be measured shows no pie, and nothing of the last
  // drive's stays on the owner, its longest captions neither.
  g.diskChart.SetDrive("Q:\\no such drive\\");
  Pump(60);
  EXPECT_EQ(g.diskChart.UsedPercent(), -1);
  // Without a measured drive there is no percentage to lay out, so a layout for 0 serves to find
  // the places where the earlier pie, squares and captions had been.
  const charts::DiskPieLayout none = charts::LayoutDiskPie(chart.Width(), chart.Height(), 0);
  EXPECT_EQ(at(none.pie.right - 12, none.cy - none.bandHeight), kSkin);
  EXPECT_EQ(at(none.usedSquare.left + 6, none.usedSquare.top + 6), kSkin);
  for (int x = none.usedCaption.x; x < none.usedCaption.x + 200; x += 4)
    EXPECT_EQ(at(x, none.freeCaption.y + 6), kSkin) << "a caption is left at " << x;
  g.diskChart.SetSizes(80ull << 30, 20ull << 30);
  Pump(60);
  Screenshot(g.m_hWnd, L"gallery-disk-chart");
  // The captions fix the units: 512000 / 1024 is 500.00KB and three times 2^30 bytes is 3.00GB,
  // but exactly 2^30 bytes still reads 1024.00MB, so the step up to GB comes after that value and
  // not at it.
  EXPECT_EQ(CDiskSpaceChart::FormatCaption(L"Used Space", 512000), L"Used Space:500.00KB");
  EXPECT_EQ(CDiskSpaceChart::FormatCaption(L"Free Space", 3ull << 30), L"Free Space:3.00GB");
  EXPECT_EQ(CDiskSpaceChart::FormatCaption(L"Used Space", 1ull << 30), L"Used Space:1024.00MB");
}

TEST(ControlsGalleryTest, PieChartRoundTripsThroughItsArchiveAndRestoresTheDc) {
  CControlsGallery& g = Gallery();
  CMemFile file;
  {
    // The inner block matters: the archive buffers its output and writes the rest to the file when
    // it is destroyed, so the length may be read only after the block has ended.
    CArchive store(&file, CArchive::store);
    g.pie.Serialize(store);
  }
  const ULONGLONG length = file.GetLength();
  ASSERT_GT(length, 20u);
  // Detach passes the memory block to this function, which must free it. The second CMemFile
  // merely reads from the block and does not own it, so the block has to outlive the loading
  // archive and is freed after it.
  BYTE* bytes = file.Detach();
  EXPECT_EQ(bytes[0], 1) << "the version comes first";
  EXPECT_EQ(bytes[4], 1) << "then the owns-slices flag";
  CMemFile reread(bytes, static_cast<UINT>(length));
  CPieChart loaded;
  loaded.m_nOwnsSlices = 1;
  {
    CArchive load(&reread, CArchive::load);
    loaded.Serialize(load);
  }
  free(bytes);
  EXPECT_EQ(loaded.m_strTitle, L"Partitions");
  EXPECT_EQ(loaded.m_outlineColor, 0x808080u);
  ASSERT_EQ(loaded.GetSliceCount(), 3);
  EXPECT_EQ(loaded.GetSlice(1)->m_nPercent, 30);
  EXPECT_EQ(loaded.GetSlice(1)->m_color, RGB(220, 120, 80));
  EXPECT_EQ(loaded.GetSlice(2)->GetLabel(), L"Free");

  CClientDC dc(&g);
  const CPoint before = dc.GetViewportOrg();
  loaded.Draw(&dc, 640, 470, 60, CPieChart::kLegendRight, 1, FALSE);
  EXPECT_EQ(dc.GetViewportOrg(), before) << "the viewport origin is put back";
  loaded.GetSlice(0)->m_nPercent = 44;  // 99 in all: nothing unless forced
  // Wipes the square around the centre, 70 pixels each way for a radius of 60. The pie drawn
  // before is gone, so skin colour at the centre means that the second Draw, with slices adding up
  // to 99, drew nothing there.
  dc.FillSolidRect(CRect(570, 400, 710, 540), kSkin);
  loaded.Draw(&dc, 640, 470, 60, CPieChart::kNoLegend, 0, FALSE);
  EXPECT_EQ(PixelOf(g.m_hWnd, 640, 470), kSkin);
  g.Invalidate();
}

TEST(ControlsGalleryTest, OwnerDrawnButtonChecksColoursAndFocus) {
  CControlsGallery& g = Gallery();
  COwnerDrawButton& button = g.selectAll;
  EXPECT_TRUE(button.IsCheckboxMode());
  // The button keeps two check states: a value of 2 is stored as 1, and 3 is stored as 0. The
  // second call also leaves the box clear, so that the click below has to tick it.
  button.SendMessage(BM_SETCHECK, 2);
  EXPECT_EQ(button.SendMessage(BM_GETCHECK), 1);
  button.SendMessage(BM_SETCHECK, 3);
  EXPECT_EQ(button.GetCheck(), 0);
  button.SendMessage(BM_CLICK);
  Pump(50);
  EXPECT_EQ(button.GetCheck(), 1) << "a click ticks the box";
  // Refused arguments come back as codes: state index 6 gives 3 from both colour setters, an
  // offset of 256 gives 5, and a pressed offset of 2 gives 6.
  EXPECT_EQ(button.ShiftStateColor(6, 10), 3u);
  EXPECT_EQ(button.OffsetColor(0, 256), 5u);
  EXPECT_EQ(button.SetPressedOffset(2), 6u);
  EXPECT_EQ(button.SetStateColor(6, 0), 3u);
  button.SetStateColor(4, RGB(200, 100, 50), FALSE);
  button.ShiftStateColor(4, 100, FALSE);
  COLORREF shifted = 0;
  button.GetStateColor(4, shifted);
  // The shift is limited by the brightest channel, not channel by channel. Red 200 has room for
  // 55, so each channel rises by 55 instead of 100: 200, 100, 50 become 255, 155, 105, and the
  // differences between them are kept.
  EXPECT_EQ(shifted, RGB(255, 155, 105));

  // Disabling a button without the focus leaves the focus alone; with it,
  // the focus moves on and comes back when the button is enabled again.
  g.menuButton.SetFocus();
  button.EnableWindow(FALSE);
  EXPECT_EQ(GetFocus(), g.menuButton.m_hWnd);
  button.EnableWindow(TRUE);
  button.SetFocus();
  button.EnableWindow(FALSE);
  EXPECT_NE(GetFocus(), button.m_hWnd);
  button.EnableWindow(TRUE);
  EXPECT_EQ(GetFocus(), button.m_hWnd);
  Pump(100);
  Screenshot(g.m_hWnd, L"gallery");
}

TEST(ControlsGalleryTest, OwnerDrawnMenuFromAResource) {
  CControlsGallery& g = Gallery();
  QVMenu& menu = g.menuButton.Menu();
  ASSERT_NE(menu.m_hMenu, nullptr);
  // Asks for the item type alone, by position. The structure starts zeroed, so if the query fails
  // the item counts as not owner-drawn.
  auto ownerDrawn = [](HMENU m, UINT position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(m, position, TRUE, &info);
    return (info.fType & MFT_OWNERDRAW) != 0;
  };
  EXPECT_FALSE(ownerDrawn(menu.m_hMenu, 0)) << "the top level stays plain";
  EXPECT_FALSE(ownerDrawn(menu.m_hMenu, 1));
  HMENU actions = GetSubMenu(menu.m_hMenu, 0);
  ASSERT_NE(actions, nullptr);
  EXPECT_TRUE(ownerDrawn(actions, 0));
  EXPECT_TRUE(ownerDrawn(actions, 3)) << "a nested popup is owner-drawn too";
  EXPECT_TRUE(GetMenuState(actions, 1, MF_BYPOSITION) & MF_CHECKED);
  HMENU more = GetSubMenu(actions, 3);
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(GetMenuState(more, 1, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(QVMenu::IsOwnMenuHandle(actions));
  EXPECT_TRUE(QVMenu::IsOwnMenuHandle(more));
  CMenu* actionsMenu = CMenu::FromHandle(actions);
  // The result has the form a WM_MENUCHAR handler returns: the action in the high word and the
  // item's position, here 4, in the low word. The second call, without MF_POPUP, must give 0,
  // which is MNC_IGNORE.
  EXPECT_EQ(QVMenu::FindMnemonic(L'X', MF_POPUP, actionsMenu), (MNC_EXECUTE << 16) | 4);
  EXPECT_EQ(QVMenu::FindMnemonic(L'x', 0, actionsMenu), 0);
  int position = -1;
  // The search goes down into nested popups. It returns the menu that holds the command and sets
  // the position within that menu, not within the one the search began from.
  QVMenu* holder = menu.FindCommand(40004, position);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(position, 1);
  CString text;
  EXPECT_TRUE(menu.GetItemText(40001, text, MF_BYCOMMAND));
  EXPECT_EQ(text.Find(L"&Open"), 0);
  EXPECT_NE(text.Find(L"\tCtrl+O"), -1);

  // Index 0 is a valid image and -1 means none, so the result must be compared with -1 and not
  // used as a truth value.
  EXPECT_EQ(QVMenu::FindSharedImage(40001), 0) << "stored before the menu was loaded";
  EXPECT_NE(QVMenu::FindSharedImage(40003), -1);
  EXPECT_EQ(QVMenu::FindSharedImage(40005), -1);

  auto* record = reinterpret_cast<const OwnerDrawnMenuItem*>(holder->Record(0));
  EXPECT_EQ(record->sharedImageIndex, QVMenu::FindSharedImage(40003));
  // Filled in the way the system does for WM_MEASUREITEM with a menu: no control id, the command
  // as item id, and the item's record as its data.
  MEASUREITEMSTRUCT measure{ODT_MENU, 0, 40003, 0, 0, reinterpret_cast<ULONG_PTR>(record)};
  LookWhenUnthemed = 0;
  holder->MeasureItem(&measure);
  // Each look has a least height, 19 or 22, and the system's menu height wins when it is larger.
  // With a system height of 20, the two results are 20 and 22.
  EXPECT_EQ(measure.itemHeight, static_cast<UINT>(std::max(GetSystemMetrics(SM_CYMENU), 19)));
  LookWhenUnthemed = 1;  // the XP look, wherever the gallery runs
  holder->MeasureItem(&measure);
  EXPECT_EQ(measure.itemHeight, static_cast<UINT>(std::max(GetSystemMetrics(SM_CYMENU), 22)));

  // Drop the menu down from its button and photograph it.
  SetTimer(g.m_hWnd, 77, 700, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(Gallery().m_hWnd, id);
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (popup) CaptureWindowToBmp(popup, L"owner-drawn-menu.bmp");
    EndMenu();
  });
  g.menuButton.SendMessage(BM_CLICK);
  Pump(200);
  // The look is a global, so it goes back to 0 for the tests that follow.
  LookWhenUnthemed = 0;
  EXPECT_EQ(GetFileAttributesW(L"owner-drawn-menu.bmp") != INVALID_FILE_ATTRIBUTES, true) << "the menu did not show";
}

TEST(ControlsGalleryTest, HyperlinkTextsAndHandlerCommands) {
  CControlsGallery& g = Gallery();
  EXPECT_EQ(g.link.GetURL(), L"http://www.example.com/");
  CString shown;
  g.link.GetWindowText(shown);
  EXPECT_EQ(shown, L"www.example.com") << "the shown text stays";
  EXPECT_TRUE(g.link.IsUnderlined()) << "mode 1 is always underlined";
  // A COLORREF holds blue in its high byte, so 0xEE0000 is a blue, and the 0x0000FF expected of a
  // hovered link is red.
  EXPECT_EQ(g.link.CurrentTextColour(), 0xEE0000u);
  EXPECT_EQ(OpenErrorText(31), L"Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.");
  EXPECT_EQ(OpenErrorText(26), L"Unable to open hyperlink:\n\nA sharing violation occurred. ");
  EXPECT_EQ(OpenErrorText(99), L"Unable to open hyperlink:\n\nUnknown Error (99) occurred.");
  // The command is cut before the quote that opens "%1", which leaves the blank after -nohome. The
  // joining blank comes on top of it, hence two blanks in the expected text. A command without a
  // placeholder is kept whole and gets one.
  EXPECT_EQ(HandlerCommandLine(L"\"C:\\b\\browser.exe\" -nohome \"%1\"", L"http://x/"),
            L"\"C:\\b\\browser.exe\" -nohome  \"http://x/\"");
  EXPECT_EQ(HandlerCommandLine(L"C:\\b\\browser.exe", L"http://x/"), L"C:\\b\\browser.exe \"http://x/\"");
  EXPECT_EQ(HandlerCommandLine(L"browser.exe %1", L"a\" & calc \""), L"") << "a quote cannot end the argument";
}

TEST(ControlsGalleryTest, HyperlinkUnderlinesWhileTheMouseIsOverIt) {
  CControlsGallery& g = Gallery();
  CHyperLinkStatic hover;
  // As a dialog's static is: made first, then subclassed.
  HWND raw = CreateWindowExW(0, L"STATIC", L"Write to support", WS_CHILD | WS_VISIBLE, 420, 540, 160, 20, g.m_hWnd,
                             reinterpret_cast<HMENU>(1098), GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(hover.SubclassWindow(raw));
  EXPECT_EQ(hover.GetURL(), L"Write to support") << "without a link the text is the link";
  hover.SetURL(L"mailto:support@example.com");
  CString text;
  hover.GetWindowText(text);
  EXPECT_EQ(text, L"Write to support") << "the shown text stays";
  EXPECT_FALSE(hover.IsUnderlined());
  const CPoint over = CentreOf(hover, g);
  // Both points lie inside the control, which spans x from 420 to 580, so the second is a movement
  // within it and not just an entry.
  MoveMouse(g.m_hWnd, over.x - 20, over.y);
  MoveMouse(g.m_hWnd, 425, over.y);
  EXPECT_TRUE(PumpUntil([&hover] { return hover.IsHovering() != FALSE; }, 2000));
  EXPECT_TRUE(hover.IsUnderlined());
  EXPECT_EQ(hover.CurrentTextColour(), 0x0000FFu);
  MoveMouse(g.m_hWnd, 5, 300);
  EXPECT_TRUE(PumpUntil([&hover] { return !hover.IsHovering(); }, 2000));
  EXPECT_FALSE(hover.IsUnderlined()) << "mode -1 drops the underline when the mouse leaves";
  // The control is a local object on the shared gallery, so its window is destroyed before the
  // object goes and leaves nothing behind for later tests.
  hover.DestroyWindow();
}

// The snapshot dialogs write their filter with '|' between its parts, as the
// framework's dialog takes it: the system is given NUL-separated parts.
TEST(ControlsGalleryTest, FileDialogFiltersReachTheSystemNulSeparated) {
  const wchar_t expected[] = L"Pelmo Files (*.vbrx)\0*.vbrx\0\0";
  CFileOpenSaveDialog dialog(TRUE, L"vbrx", nullptr, 0, L"Pelmo Files (*.vbrx)|*.vbrx||");
  ASSERT_NE(dialog.m_ofn.lpstrFilter, nullptr);
  // Compares the full array, because a string comparison would stop at the first NUL. The two
  // closing bars become two NULs, and with the string's own terminator they match the three at the
  // end of the expected text.
  EXPECT_EQ(wmemcmp(dialog.m_ofn.lpstrFilter, expected, std::size(expected)), 0);
  CFileDialog framework(TRUE, L"vbrx", nullptr, 0, L"Pelmo Files (*.vbrx)|*.vbrx||");
  EXPECT_EQ(wmemcmp(framework.m_ofn.lpstrFilter, expected, std::size(expected)), 0);
  // A filter already in the system's form passes unchanged.
  const wchar_t system[] = L"Snapshots\0*.vbrx\0\0";
  CFileOpenSaveDialog already(TRUE, nullptr, nullptr, 0, system);
  EXPECT_EQ(wmemcmp(already.m_ofn.lpstrFilter, system, std::size(system)), 0);
}

TEST(ControlsGalleryTest, ShellHelpers) {
  CFileOpenSaveDialog dialog(TRUE, L"vbrx", nullptr, OFN_ALLOWMULTISELECT, L"Snapshots\0*.vbrx\0");
  const wchar_t selection[] = L"C:\\scans\0one.vbrx\0two.vbrx\0";
  // The buffer holds the folder and then the file names, each ended by a NUL. Copying by array
  // size keeps these inner NULs; a string copy would stop after the folder.
  wmemcpy(dialog.m_ofn.lpstrFile, selection, sizeof(selection) / sizeof(wchar_t));
  const wchar_t* position = dialog.GetFirstPathPosition();
  EXPECT_EQ(dialog.GetNextPathName(position), L"C:\\scans\\one.vbrx");
  EXPECT_EQ(dialog.GetNextPathName(position), L"C:\\scans\\two.vbrx");
  EXPECT_EQ(position, nullptr);
  const wchar_t root[] = L"C:\\\0a.vbrx\0\0";
  wmemcpy(dialog.m_ofn.lpstrFile, root, sizeof(root) / sizeof(wchar_t));
  position = dialog.GetFirstPathPosition();
  // A root folder already ends in a backslash, so none is added when the name is joined. In the
  // single selection below, the buffer holds one full path with no names after it, and it is
  // returned unchanged.
  EXPECT_EQ(dialog.GetNextPathName(position), L"C:\\a.vbrx");
  EXPECT_EQ(position, nullptr);
  const wchar_t single[] = L"C:\\scans\\only.vbrx\0\0";
  wmemcpy(dialog.m_ofn.lpstrFile, single, sizeof(single) / sizeof(wchar_t));
  position = dialog.GetFirstPathPosition();
  EXPECT_EQ(dialog.GetNextPathName(position), L"C:\\scans\\only.vbrx");
  EXPECT_EQ(position, nullptr);
  // The flag was not passed to the constructor. It must be set for multiple selection, because the
  // NUL-separated form read above belongs to the Explorer-style dialog.
  EXPECT_TRUE(dialog.m_ofn.Flags & OFN_EXPLORER);

  CSysImageList images;
  EXPECT_NE(images.GetImageList(TRUE), nullptr);
  EXPECT_GE(images.GetIconIndex(L".txt", TRUE), 0);
  EXPECT_GE(images.GetFolderIconIndex(TRUE), 0);

  // Registry text is read by characters: a 300-character value comes back whole.
  const std::wstring longValue(300, L'v');
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\PelmoControlsTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // Registry sizes are in bytes and include the terminator: 301 characters make 602 bytes. The
  // null value name addresses the key's default value, the one ReadRegDefaultValue reads.
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(longValue.c_str()),
                 static_cast<DWORD>((longValue.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  std::wstring read;
  EXPECT_EQ(ReadRegDefaultValue(HKEY_CURRENT_USER, L"Software\\PelmoControlsTest", read), ERROR_SUCCESS);
  EXPECT_EQ(read, longValue);
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\PelmoControlsTest");
  EXPECT_NE(ReadRegDefaultValue(HKEY_CURRENT_USER, L"Software\\PelmoControlsTest", read), ERROR_SUCCESS);

  CHandleHolder holder;
  holder.m_handle = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  holder.Close();
  EXPECT_EQ(holder.m_handle, nullptr);

  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | TVS_HASLINES, CRect(0, 0, 100, 100), &Gallery(), 1099));
  // A reference with a null item stands for the tree itself, so the child it inserts becomes a
  // top-level item.
  CTreeItemRef top = CTreeItemRef(nullptr, &tree).InsertChild(L"Tables", 3);
  ASSERT_NE(top.m_hItem, nullptr);
  CTreeItemRef child = top.InsertChild(L"Customers", -1);
  EXPECT_EQ(top.GetImage(), 3);
  EXPECT_NE(child.m_hItem, nullptr);
  tree.DestroyWindow();
}

TEST(ControlsGalleryTest, GroupBoxSettersChainAndStatusListColours) {
  CControlsGallery& g = Gallery();
  EXPECT_EQ(&g.frameBox.SetCaptionAlignment(5), &g.frameBox);
  // The alignment 5 is not kept and reads back as 0. The setter still returns the same object, so
  // calls can be chained.
  EXPECT_EQ(g.frameBox.Alignment(), 0);
  g.frameBox.SetCaptionBold(2);
  EXPECT_EQ(g.frameBox.CaptionLogFont().lfWeight, 700);
  g.frameBox.SetCaptionFace(CString(L"A face name far longer than the thirty-one units a LOGFONT holds"), 0);
  // The face name field has 32 units including the terminator, so a longer name is cut to 31.
  // Tahoma is set afterwards to give the shared box a usable face again.
  EXPECT_EQ(wcslen(g.frameBox.CaptionLogFont().lfFaceName), 31u);
  g.frameBox.SetCaptionFace(CString(L"Tahoma"), DEFAULT_CHARSET);

  // The starting colours are markers that differ from the expected results, so a value left
  // untouched can be told from one that was set. The text marker is renewed before each further
  // call.
  COLORREF text = 0x123456, background = 0x654321;
  CStatusListCtrl::CellColours(L"Progress 40%", 0, 2, text, background);
  EXPECT_EQ(text, 0x00FF00u);
  EXPECT_EQ(background, 0u);
  text = 0x123456;
  CStatusListCtrl::CellColours(L"Done", 0, 0, text, background);
  EXPECT_EQ(text, 0xFF0000u);
  EXPECT_EQ(background, 0xB2F3F5u);
  text = 0x123456;
  CStatusListCtrl::CellColours(L"Waiting for Done", 0, 1, text, background);
  EXPECT_EQ(text, 0x123456u) << "only a status that begins with the word";

  // A new label text repaints the skin under the old one.
  g.label.SetWindowText(L"Short");
  Pump(50);
  CRect label;
  g.label.GetWindowRect(&label);
  g.ScreenToClient(&label);
  EXPECT_EQ(PixelOf(g.m_hWnd, label.right - 5, label.top + 8), kSkin);

  // So does a new caption or check of a transparent radio button: no ghost.
  g.radio.SetWindowText(L"A caption long enough to reach far");
  Pump(50);
  g.radio.SetWindowText(L"Short");
  g.radio.SendMessage(BM_SETCHECK, BST_CHECKED);
  Pump(50);
  CRect radio;
  g.radio.GetWindowRect(&radio);
  g.ScreenToClient(&radio);
  int ghosts = 0;
  // The scan starts 80 pixels in, to the right of the short caption, and leaves a margin of 2 at
  // the other edges. Each sampled point that is not skin counts as a remnant of the long caption.
  for (int x = radio.left + 80; x < radio.right - 2; x += 3) {
    for (int y = radio.top + 2; y < radio.bottom - 2; y += 3) ghosts += PixelOf(g.m_hWnd, x, y) != kSkin;
  }
  EXPECT_EQ(ghosts, 0) << "the old caption shows through";
}

TEST(ControlsGalleryTest, ProgressBarsKeepTheirRangeAndColours) {
  CControlsGallery& g = Gallery();
  g.textBar.SendMessage(PBM_SETRANGE32, 0, 100);
  g.textBar.SendMessage(PBM_SETSTEP, 10);
  g.textBar.SendMessage(PBM_SETPOS, 95);
  g.textBar.SendMessage(PBM_STEPIT);
  // The control keeps 95 + 10 = 105 although its range ends at 100, and draws itself full: the
  // pixel near the right edge must have the bar's colour.
  EXPECT_EQ(g.textBar.SendMessage(PBM_GETPOS), 105) << "a step past the end is not wrapped";
  PBRANGE range{};
  EXPECT_EQ(g.textBar.SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
  EXPECT_EQ(range.iHigh, 100);
  Pump(50);
  CRect text;
  g.textBar.GetWindowRect(&text);
  g.ScreenToClient(&text);
  EXPECT_EQ(PixelOf(g.m_hWnd, text.right - 3, text.top + 3), 0x900000u) << "full past the end";
  g.textBar.SendMessage(PBM_SETPOS, 42);

  const std::vector<COLORREF> stops = g.gradient.m_colors;
  g.gradient.SendMessage(PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
  // A single bar colour replaces the gradient by two equal stops, which draws as one solid colour.
  // The pixel checks below need a position between the ends, with bar on the left and background
  // on the right. The saved stops are put back at the end.
  EXPECT_EQ(g.gradient.m_colors, (std::vector<COLORREF>{RGB(255, 0, 0), RGB(255, 0, 0)}));
  Pump(50);
  CRect gradient;
  g.gradient.GetWindowRect(&gradient);
  g.ScreenToClient(&gradient);
  EXPECT_EQ(PixelOf(g.m_hWnd, gradient.left + 4, gradient.top + 4), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(g.m_hWnd, gradient.right - 4, gradient.top + 4), 0xFFFFFFu) << "the background past the bar";
  g.gradient.m_colors = stops;
  g.gradient.Invalidate();
}

}  // namespace
