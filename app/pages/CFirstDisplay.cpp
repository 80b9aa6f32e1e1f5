/*
 * Shows the facts of a physical disk or a logical drive in rows of captions and values, with a
 * chart, a pie of partitions, a status line and a progress bar. OnCreate makes the controls and
 * then enters the panel in the wizard's frame state, through which other code can reach it.
 * ShowDiskFacts and ShowLogicalDriveFacts each set their own captions, then fill the rows from the
 * engine's tables or empty them if the index is out of range. The texts live in the controls,
 * while the pie's slices are kept in pie_ and appear when OnDraw runs.
 */
#include "CFirstDisplay.h"

#include <algorithm>
#include <span>

#include "DriveSpace.h"
#include "EngineContext.h"
#include "PageTexts.h"
#include "PanelProgressBar.h"
#include "ShowEnabled.h"
#include "UiText.h"
#include "WizardLinks.h"

// Holds the index last passed to ShowLogicalDriveFacts, even one out of range; -1 until the first
// call. ShowDiskFacts and ClearFacts leave it alone.
int ShownLogicalDriveIndex = -1;

IMPLEMENT_DYNCREATE(CFirstDisplay, CView)

BEGIN_MESSAGE_MAP(CFirstDisplay, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

constexpr UINT kFactsBoxId = 61479;
constexpr UINT kChartId = 61467;
constexpr UINT kProgressId = 61457;

// The order is tied to the row numbers in ShowDiskFacts. The number of tabs varies with the length
// of the words so that the colons line up.
constexpr const wchar_t* kDiskCaptions[CFirstDisplay::kRows] = {
    L"Model\t\t\t:", L"Capacity\t\t:", L"Cylinders\t\t:", L"Head\t\t\t:", L"Sectors Per Track\t:"};
// The order is tied to the row numbers in ShowLogicalDriveFacts.
constexpr const wchar_t* kLogicalDriveCaptions[CFirstDisplay::kRows] = {
    L"Volume Name\t\t:", L"Capacity\t\t:", L"SPC\t\t\t:", L"Byte Per Sector\t\t:", L"File System\t\t:"};

constexpr wchar_t kDiskPrompt[] =
    L"Please select the Hard Disk  that contains data from left panel and click Next to continue with recovery.";

void CreateArialFont(CFont& font, int height, int weight) {
  font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
}

CString Unsigned(uint32_t value) {
  CString text;
  text.Format(L"%u", value);
  return text;
}

}  // namespace

// The fonts are made here so that they exist when OnCreate passes them to the controls. A control
// does not own its font, so they stay members.
CFirstDisplay::CFirstDisplay() {
  CreateArialFont(textFont_, 16, FW_NORMAL);
  CreateArialFont(valueFont_, 16, FW_NORMAL);
  CreateArialFont(progressFont_, 18, 600);
  pie_.m_outlineColor = 0x808080;
  // BuildPartitionPie creates the slices with new and does not delete them, so the pie has to own
  // them.
  pie_.m_nOwnsSlices = 1;
}

CFirstDisplay::~CFirstDisplay() = default;

int CFirstDisplay::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  const CRect none(0, 0, 0, 0);
  factsBox_.Create(L"Selected Drive Information", WS_CHILD | WS_VISIBLE | BS_GROUPBOX | BS_CENTER, none, this,
                   kFactsBoxId);
  factsBox_.SetBackgroundColor(0xFFFFFF);
  pieBox_.Create(L"Selected Drive Information", WS_CHILD | WS_VISIBLE | BS_GROUPBOX | BS_CENTER, none, this,
                 kFactsBoxId);
  pieBox_.SetBackgroundColor(0xFFFFFF);
  for (int row = 0; row < kRows; ++row) {
    // Rows get consecutive ids, so kFirstCaptionId and kFirstValueId each need kRows free numbers
    // from there on.
    captions_[row].Create(L"", WS_CHILD | WS_VISIBLE, none, this, kFirstCaptionId + row);
    captions_[row].SetFont(&textFont_);
  }
  prompt_.Create(kDiskPrompt, WS_CHILD | WS_VISIBLE, none, this, kPromptId);
  prompt_.SetFont(&textFont_);
  for (int row = 0; row < kRows; ++row) {
    values_[row].Create(L"", WS_CHILD | WS_VISIBLE, none, this, kFirstValueId + row);
    values_[row].SetFont(&valueFont_);
  }
  // The chart's top lies under rows 4 and 5, which it leaves unpainted; its pie
  // lies below them, inside the facts box (the boxes go below it), and reaches
  // past the chart's right edge, with the captions right of it.
  chart_.Create(L"", WS_CHILD | WS_CLIPSIBLINGS, none, this, kChartId);
  for (CWnd* box : {&pieBox_, &factsBox_}) {
    ::SetWindowPos(box->GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  progress_.Create(WS_CHILD | WS_BORDER | WS_DISABLED, none, this, kProgressId);
  SetUpPanelProgressBar(progress_, progressFont_);

  // Shares kPromptId with the prompt on purpose of colour: OnCtlColor goes by the id and so treats
  // both alike.
  status_.Create(L"", WS_CHILD | WS_DISABLED, none, this, kPromptId);
  status_.SetFont(&textFont_);

  // The disk captions stay; the values start empty.
  ShowDiskFacts(0);
  // Has to follow ShowDiskFacts(0), which fills in values if the engine already lists a disk 0.
  // ClearFacts does not touch the captions.
  ClearFacts();
  EnableWindow(FALSE);
  // Done last, so that whoever finds the panel through the frame finds all its controls created.
  wizard::Frame().FirstDisplay = this;
  return 0;
}

void CFirstDisplay::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (!prompt_.GetSafeHwnd()) return;
  CRect c;
  GetClientRect(&c);
  const int L = c.left, T = c.top, R = c.right, B = c.bottom;
  // Places the status line and the bar by the height: with B 745, M is 200, the status line covers
  // 527 to 545 and the bar follows directly from 545 to 563.
  const int M = (B - 345) / 2;
  prompt_.MoveWindow(L + 10, T + 20, R - L - 20, 60);
  factsBox_.MoveWindow(L + 10, T + 80, 510 - L, 265 - T);
  // Rows start 20 pixels apart whatever their height, so a taller one reaches into the next: row 1
  // runs from T + 120 to T + 160, while row 2 starts at T + 140.
  static constexpr int kRowHeights[kRows] = {20, 40, 60, 20, 20};
  for (int row = 0; row < kRows; ++row) {
    captions_[row].MoveWindow(L + 30, T + 100 + 20 * row, 210, kRowHeights[row]);
    values_[row].MoveWindow(L + 220, T + 100 + 20 * row, 190, kRowHeights[row]);
  }
  // Its pie runs from T + 200, below the last row, to T + 340, above the facts
  // box's bottom border, and from x 60 to 360; the captions stand from x 420.
  chart_.MoveWindow(60, T + 160, 200, 190);
  status_.MoveWindow(L + 10, M + 327, 510 - L, 18);
  progress_.MoveWindow(L + 10, M + 345, 510 - L, 18);
  pieBox_.MoveWindow(0, 0, 0, 0);
}

void CFirstDisplay::OnDraw(CDC* dc) { pie_.Draw(dc, 160, 270, 60, CPieChart::kLegendRight, 1, FALSE); }

HBRUSH CFirstDisplay::OnCtlColor(CDC* dc, CWnd* wnd, UINT /*ctlColor*/) {
  if (wnd && wnd->GetDlgCtrlID() == static_cast<int>(kPromptId)) {
    dc->SetBkColor(0xFFFFFF);
    dc->SetTextColor(0x000000);
  }
  // A system colour brush belongs to the system and must not be deleted, so it can be fetched anew
  // for each message.
  return ::GetSysColorBrush(COLOR_WINDOW);
}

// The panel window is disabled, so this is not reached by the mouse.
void CFirstDisplay::OnLButtonDown(UINT flags, CPoint point) {
  if (CView* page = wizard::Page(wizard::kDrivePage)) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) frame->SetActiveView(page);
  }
  CView::OnLButtonDown(flags, point);
}

void CFirstDisplay::SetProgressPos(int pos) { progress_.SendMessage(PBM_SETPOS, pos); }

void CFirstDisplay::SetStatusText(CString text) { status_.SetWindowText(text); }

void CFirstDisplay::SetPromptText(const CString& text) { prompt_.SetWindowText(text); }

void CFirstDisplay::ShowProgressBar() { ShowEnabled(progress_, true); }

void CFirstDisplay::HideProgressBar() { ShowEnabled(progress_, false); }

void CFirstDisplay::ShowStatusText() { ShowEnabled(status_, true); }

void CFirstDisplay::HideStatusText() { ShowEnabled(status_, false); }

// The parameter is a reference to an array of exactly kRows entries, so a caption table of another
// length does not compile.
void CFirstDisplay::SetCaptions(const wchar_t* const (&captions)[kRows]) {
  for (int row = 0; row < kRows; ++row) captions_[row].SetWindowText(captions[row]);
}

void CFirstDisplay::SetDiskCaptions() { SetCaptions(kDiskCaptions); }

void CFirstDisplay::SetLogicalDriveCaptions() { SetCaptions(kLogicalDriveCaptions); }

void CFirstDisplay::SetValue(int row, const CString& text) { values_[row].SetWindowText(text); }

void CFirstDisplay::ClearValues() {
  for (int row = 0; row < kRows; ++row) SetValue(row, L"");
  // Replaces the status text as well, so that a note about the previous drive does not stay beside
  // empty rows.
  ShowCutShortNote(0);
}

void CFirstDisplay::ShowDiskFacts(int disk) {
  SetDiskCaptions();
  const engine::EngineContext& ctx = wizard::Engine();
  // Checks the table's size as well as the count, so a count larger than the table cannot lead to
  // a read past its end. With a count of 3, disk 2 is shown and disk 3 empties the panel under the
  // disk captions.
  if (disk < 0 || disk >= ctx.PhysicalDriveCount || disk >= engine::kMaxPhysicalDrives) {
    ClearFacts();
    return;
  }
  ShowEnabled(chart_, false);
  ShowCutShortNote(0);
  const engine::PhysicalDriveEntry& entry = ctx.PhysicalDriveTable[disk];
  SetValue(0, CString(entry.Model.c_str()));
  SetValue(1, ToCString(pages::CapacityText(entry.TotalSectors)));
  SetValue(2, Unsigned(entry.Cylinders));
  SetValue(3, Unsigned(entry.Heads));
  SetValue(4, Unsigned(entry.SectorsPerTrack));
}

void CFirstDisplay::ShowLogicalDriveFacts(int drive) {
  ShownLogicalDriveIndex = drive;
  SetLogicalDriveCaptions();
  const engine::EngineContext& ctx = wizard::Engine();
  if (drive < 0 || drive >= ctx.LogicalDriveCount) {
    ClearValues();
    return;
  }
  ShowEnabled(chart_, true);
  ShowEnabled(pieBox_, true);
  // Drops the slices of an earlier partition pie. Only OnDraw paints the pie, so the old picture
  // goes with the repaint requested next.
  pie_.ClearSlices();
  Invalidate(TRUE);
  const engine::LogicalDriveEntry& entry = ctx.LogicalDriveTable[drive];
  SetValue(0, ToCString(entry.Label));
  SetValue(1, ToCString(pages::CapacityText(entry.SectorCount)));
  SetValue(2, Unsigned(entry.SectorsPerCluster));
  // A fixed text, not read from the drive's entry.
  SetValue(3, L"512");
  SetValue(4, ToCString(pages::DriveFileSystemText(entry.FileSystemCode, entry.UnsupportedFileSystem)));
  ShowCutShortNote(entry.SectorsOnDevice);
  ShowDriveSpace(chart_, entry.RootPath);
}

// An empty note hides the status line. It is the same control that SetStatusText writes, so a
// status text set earlier is overwritten.
void CFirstDisplay::ShowCutShortNote(uint64_t sectorsOnDevice) {
  const std::u16string note = pages::DriveCutShortText(sectorsOnDevice);
  SetStatusText(ToCString(note));
  ShowEnabled(status_, !note.empty());
}

void CFirstDisplay::ClearFacts() {
  ClearValues();
  ShowEnabled(chart_, false);
  ShowEnabled(pieBox_, false);
  pie_.ClearSlices();
  Invalidate(TRUE);
}

// Rebuilds the slices from the engine's current source disk and partition table. It does not
// invalidate the view, so a caller that wants the new pie on screen at once has to ask for a
// repaint.
void CFirstDisplay::BuildPartitionPie() {
  pieBox_.ShowWindow(SW_SHOW);
  pie_.ClearSlices();
  pie_.m_outlineColor = 0x808080;
  const engine::EngineContext& ctx = wizard::Engine();
  const uint16_t disk = ctx.SourceDevice.DriveNumber;
  // The number is unsigned, so the upper bound is enough. A disk outside the table counts as 0
  // sectors in total.
  const uint64_t total = disk < engine::kMaxPhysicalDrives ? ctx.PhysicalDriveTable[disk].TotalSectors : 0;
  // Keeps the span inside the table: a count of -1 becomes 0 and gives an empty span, and one
  // above kPartitionTableSize is cut to that size.
  const int count = std::clamp(ctx.PartitionCount, 0, engine::kPartitionTableSize);
  for (const pages::PieSliceSpec& spec :
       pages::PartitionPieSlices(std::span(ctx.PartitionTable.data(), static_cast<size_t>(count)), total)) {
    auto* slice = new CPieSlice;
    slice->m_nPercent = spec.Percent;
    slice->m_color = spec.Colour;
    slice->SetLabel(ToCString(spec.Label));
    // Ownership of the slice passes to the pie here.
    pie_.AppendSlice(slice);
  }
}

// The row is not checked: it must lie between 0 and kRows - 1, as in ValueText and SetValue.
CString CFirstDisplay::CaptionText(int row) const {
  CString text;
  captions_[row].GetWindowText(text);
  return text;
}

CString CFirstDisplay::ValueText(int row) const {
  CString text;
  values_[row].GetWindowText(text);
  return text;
}

CString CFirstDisplay::ShownStatusText() const {
  CString text;
  // IsWindowVisible is also false while a parent window is hidden, so the result is then empty
  // even if the line has a text.
  if (status_.IsWindowVisible()) status_.GetWindowText(text);
  return text;
}

CString CFirstDisplay::PromptText() const {
  CString text;
  prompt_.GetWindowText(text);
  return text;
}
