// Steps of the preview pane's program tests: the real PelmoRecovery.exe started on
// the results of a Quick Scan of P: (the preview drive of map-preview-drive.sh, or
// another drive),
// loaded from a snapshot, a folder of them opened in the result tree, and what the
// pane shows, read from its windows and from the screen.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ProgramDriver.h"

namespace programtest {

class PaneProgram {
 public:
  static constexpr int kResultListId = 165;
  static constexpr int kResultTreeId = 162;
  static constexpr int kPreviewPaneId = 0xE901;
  static constexpr int kViewerId = 0xE900;
  static constexpr int kRichEditId = 183;
  static constexpr int kNoticeId = 0xE9F0;

  // Makes the snapshot of a Quick Scan of P: the programs start on; "" when made,
  // else why not.
  static std::wstring PrepareSnapshot(const std::string& previewDriveUnixFolder);
  // The same of another drive: `letter` backed by `image` of `driveUnixFolder`.
  static std::wstring PrepareSnapshot(wchar_t letter, const std::string& driveUnixFolder, const std::string& image);
  static void RemoveSnapshot();

  // A program of its own on the snapshot's results, its preview's two decoders
  // ready (unless not asked); "" when it came to them, else why not.
  std::wstring Start(bool decodersReady = true);
  ~PaneProgram();

  // The folder of the root opened as the user opens it, with a click in the result
  // tree, until the list shows `fileInIt`; "" when it did.
  std::wstring OpenRootFolder(const wchar_t* folder, const wchar_t* fileInIt);
  // Holds the program (and the decoders it starts after) to one processor with a
  // busy loop; false when it could not.
  bool ShareProcessorWithBusyLoop();
  // Closes the main window and answers Yes to the exit question; "" when it ended.
  std::wstring Exit();

  ProgramProcess& Process() { return *process_; }
  DWORD Id() const { return process_->Id(); }
  HWND Frame() const { return frame_; }
  HWND List() const { return list_; }
  HWND Tree() const { return tree_; }
  HWND Pane() const { return pane_; }

  int RowOf(const std::wstring& name) const;
  // The one selected row, -1 when none or more, -2 when the list did not answer.
  int SelectedRow() const;
  // A real click on the row's name, away from its box; "" when made.
  std::wstring ClickRow(int row, int offset = 12) const;
  // The viewer on top in the pane (the no-preview view lies over a viewer that failed).
  HWND TopViewer() const;
  // Whether the image view on top draws picture `index` of write_many_pictures.py:
  // the middle of the picture it draws 200 pixels wide at the pane's top is its colour.
  bool ShowsPicture(int index) const;
  // The same for a picture of the colour (write_verdict_files.ONE_COLOUR).
  bool ShowsColour(COLORREF colour) const;
  // What the status line of the page on top says; empty when no page shows.
  std::wstring PageStatus() const;
  // The text of the rich edit of the viewer on top, line breaks left out, and the
  // notice under the viewer; empty when there is none.
  std::wstring ViewerText() const;
  std::wstring Notice() const;
  // Pictures the preview handed to its decoders so far (`what` 0), decoders come
  // ready (1), decoders that ended in the middle of a job not by the preview (2).
  LRESULT DecoderCount(WPARAM what) const;

 private:
  std::unique_ptr<ProgramProcess> process_;
  std::unique_ptr<BusyLoopBeside> busyLoop_;
  HWND frame_ = nullptr;
  HWND list_ = nullptr;
  HWND tree_ = nullptr;
  HWND pane_ = nullptr;
};

// The result tree's folder named `folder` (in any case) nearest its root: a
// subfolder elsewhere may bear the name too. nullptr when none.
HTREEITEM TreeFolderNearestRoot(HWND tree, DWORD programId, const wchar_t* folder);
// The row of a results list (of the program `programId`) whose name is `name`, -1
// when none.
int ListRowNamed(HWND list, DWORD programId, const std::wstring& name);
// A real click on the row's name, away from its box, `offset` pixels into its label;
// "" when made, else why not.
std::wstring ClickListRow(HWND list, DWORD programId, int row, int offset = 12);
// The only selected row of the list, -1 when none or more; -2 when the window
// did not answer within 5 s.
int SelectedListRow(HWND list);
// Characters [from, to) of a rich edit of the program `programId`, read in the
// program's own memory: a rich edit's text is not carried across processes.
std::wstring RichEditTextRange(DWORD programId, HWND edit, LONG from, LONG to);
// The viewer on top in a preview pane (the no-preview view lies over a viewer that
// failed), nullptr when none shows.
HWND TopViewerOf(HWND pane);
// The colour of the screen at a client point of the window.
COLORREF ScreenPixelOf(HWND window, int x, int y);
// How many pixels of the window's client area, as the screen shows them, are
// within `tolerance` of the colour in each of red, green and blue, in its rows
// from `fromRow` (a fraction of its height) down.
int PixelsNear(HWND window, COLORREF colour, int tolerance, double fromRow = 0);
// The window's client rows from `fromRow` (a fraction of its height) down, as the
// screen shows them, a row after another, 0x00RRGGBB a pixel; `width` is set to a
// row's pixels.
std::vector<uint32_t> ClientPixels(HWND window, double fromRow, int& width);
// The most pixels one after another on a row of the window's client area, as the
// screen shows them, each within `tolerance` of one of the colours.
int LongestRunNear(HWND window, std::initializer_list<COLORREF> colours, int tolerance);
// Whether two colours are within `tolerance` in each of red, green and blue.
bool ColourNear(COLORREF color, COLORREF wanted, int tolerance);
std::string Narrow(const std::wstring& text);

}  // namespace programtest
