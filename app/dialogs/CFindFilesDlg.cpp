#include "CFindFilesDlg.h"

#include <algorithm>
#include <utility>

#include "CRecoveryApp.h"
#include "CSaveProgressDlg.h"
#include "CThirdView_HDD.h"
#include "ResourceIds.h"
#include "SkinDrawing.h"
#include "UiText.h"
#include "WizardLinks.h"
#include "WorkerFailure.h"
#include "copyout/SaveCheckedItems.h"

namespace {

constexpr UINT_PTR kRowsTimer = 1;
constexpr UINT kRowsIntervalMs = 50;

constexpr UINT kLabelIds[] = {IDC_FIND_PATTERN_CAPTION, IDC_FIND_MESSAGE, IDC_FIND_LAST_FILE_CAPTION,
                              IDC_FIND_LAST_FILE,       IDC_FIND_COUNT_CAPTION, IDC_FIND_COUNT};

struct Column {
  const wchar_t* title;
  int width;
};
constexpr Column kColumns[] = {{L"File Name", 200},     {L"Path", 100},           {L"Size", 100},
                               {L"Creation Time", 150}, {L"Modification Time", 150}, {L"ID", 150}};

constexpr wchar_t kNothingTicked[] =
    L"Please click on check box next to the file(s) and folder(s)\r\n that you want to save.";
constexpr wchar_t kStopQuestion[] = L"Do you want to stop file searching ?";

CThirdView_HDD* ResultsPage() { return dynamic_cast<CThirdView_HDD*>(RecoveryApp().Pages[kResultsPage]); }

}  // namespace

FindControlRecord& FindControl() {
  static FindControlRecord control;
  return control;
}

BEGIN_MESSAGE_MAP(CFindFilesDlg, CDialog)
  ON_BN_CLICKED(IDC_FIND_STOP, OnStop)
  ON_BN_CLICKED(IDC_FIND_SELECT_ALL, OnSelectAll)
  ON_BN_CLICKED(IDC_FIND_SAVE, OnSaveSelected)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CFindFilesDlg::CFindFilesDlg(CWnd* parent)
    : CDialog(IDD_FIND_FILES, parent), list_(wizard::Engine()), skin_(LoadSkinBitmap(IDB_SKIN_FIND_FILES)) {
  // The pane may still show a copy of this list after the dialog closed: its copies
  // join the results page's, which Back, a new mode and the exit delete.
  if (auto* results = dynamic_cast<CResultListCtrl*>(wizard::ResultsList())) list_.ShareTempCopiesOf(*results);
}

CFindFilesDlg::~CFindFilesDlg() {
  StopAndJoinSearch();
  if (skin_ != nullptr) ::DeleteObject(skin_);
}

void CFindFilesDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_FIND_PATTERN, pattern_);
  DDX_Control(exchange, IDC_FIND_SELECT_ALL, selectAll_);
  for (size_t i = 0; i < std::size(kLabelIds); ++i) DDX_Control(exchange, kLabelIds[i], labels_[i]);
}

BOOL CFindFilesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  pattern_.SetLimitText(static_cast<UINT>(dialogs::kMaxSearchPatternLength));

  // The results list takes the place of the template's list.
  CRect place;
  if (CWnd* templateList = GetDlgItem(IDC_FIND_RESULTS)) {
    templateList->GetWindowRect(&place);
    ScreenToClient(&place);
    templateList->DestroyWindow();
  }
  if (list_.Create(this, false, this)) {
    ::SetWindowLongPtrW(list_.GetSafeHwnd(), GWLP_ID, IDC_FIND_RESULTS);
    list_.SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
      list_.InsertColumn(i, kColumns[i].title, LVCFMT_LEFT, kColumns[i].width);
  }

  GetDlgItem(IDC_FIND_STOP)->EnableWindow(FALSE);
  selectAll_.SetIcon(IDI_SELECT_ALL_OFF, IDI_SELECT_ALL_ON);
  selectAll_.OffsetColor(0, 100);
  selectAll_.OffsetColor(2, 30);
  selectAll_.DrawBorder(TRUE);
  selectAll_.DrawTransparent();
  selectAll_.SetWindowText(L"Select All");

  FindControlRecord& control = FindControl();
  control.Dialog = this;
  control.DialogOpen = 1;
  return TRUE;
}

// ---- Start and the search ----------------------------------------------------------------

void CFindFilesDlg::OnOK() {
  FindControlRecord& control = FindControl();
  // A search the user stopped ends at its next record: a new one may follow it.
  if (control.Searching && control.StopRequested.load() == 0) return;
  StopAndJoinSearch();
  KillTimer(kRowsTimer);
  ResetSelectAll();
  SetSearchControls(true);
  ClearRows();
  SetDlgItemText(IDC_FIND_COUNT, L"0");
  control.StopRequested = 0;
  stoppedByUser_ = false;
  CString pattern;
  pattern_.GetWindowText(pattern);
  folderPaths_.clear();
  searched_ = dialogs::ListToSearch(wizard::Engine());
  control.Searching = true;
  SetTimer(kRowsTimer, kRowsIntervalMs, nullptr);
  // The search before was joined above: this one starts.
  search_.Start([pattern = ToU16(pattern)](const std::function<void(uint32_t)>& found) {
    FindControlRecord& control = FindControl();
    const auto stop = [&control] {
      control.Pause.WaitWhileClosed();
      return control.StopRequested.load() != 0;
    };
    dialogs::SearchFoundFiles(wizard::Engine(), pattern, stop, found);
  });
}

void CFindFilesDlg::OnTimer(UINT_PTR id) {
  if (id != kRowsTimer) {
    CDialog::OnTimer(id);
    return;
  }
  // While the Stop question is open nothing moves; its answer decides what follows.
  if (askingToStop_) return;
  TakeQueuedRows();
  // The worker's end comes after the rows it found.
  std::u16string failure;
  if (search_.Ended(failure)) FinishSearch(failure);
}

void CFindFilesDlg::TakeQueuedRows() {
  const std::vector<uint32_t> taken = search_.TakeFound();
  // A record the search had in hand when Stop was answered Yes comes too late.
  if (taken.empty() || stoppedByUser_) return;
  rows_.insert(rows_.end(), taken.begin(), taken.end());
  ticked_.resize(rows_.size(), 0);
  list_.SetOwnerRowCount(static_cast<int>(rows_.size()));
  // The labels once per batch: the count of rows and the last name.
  CString count;
  count.Format(L"%d", static_cast<int>(rows_.size()));
  SetDlgItemText(IDC_FIND_COUNT, count);
  SetDlgItemText(IDC_FIND_LAST_FILE, ToCString(RowFile(static_cast<int>(rows_.size()) - 1).Name));
}

void CFindFilesDlg::FinishSearch(const std::u16string& failure) {
  KillTimer(kRowsTimer);
  FindControlRecord& control = FindControl();
  if (!control.Searching) return;
  search_.Join();
  control.Searching = false;
  // A search the user stopped, or one that could not go on, leaves the result
  // message as it was; the latter says why.
  if (!stoppedByUser_ && failure.empty()) {
    const int rows = static_cast<int>(rows_.size());
    if (rows == 0) {
      SetDlgItemText(IDC_FIND_COUNT, L"0");
      SetDlgItemText(IDC_FIND_LAST_FILE, L"");
    }
    SetDlgItemText(IDC_FIND_MESSAGE, ToCString(dialogs::SearchEndText(rows)));
  }
  SetSearchControls(false);
  engine::ReportWorkerFailure(wizard::Engine(), u"The search", failure);
}

void CFindFilesDlg::SetSearchControls(bool searching) {
  GetDlgItem(IDC_FIND_STOP)->EnableWindow(searching);
  GetDlgItem(IDOK)->EnableWindow(!searching);
  GetDlgItem(IDC_FIND_SAVE)->EnableWindow(!searching);
  selectAll_.EnableWindow(!searching);
  list_.EnableWindow(!searching);
}

// ---- The rows -----------------------------------------------------------------------------

void CFindFilesDlg::ClearRows() {
  list_.DeleteAllItems();
  list_.SetOwnerRowCount(0);
  // Released whole: a million rows are two blocks of memory.
  std::vector<uint32_t>().swap(rows_);
  std::vector<uint8_t>().swap(ticked_);
  describedRow_ = -1;
}

const dialogs::FoundFile& CFindFilesDlg::RowFile(int row) {
  if (row != describedRow_) {
    described_ = row >= 0 && static_cast<size_t>(row) < rows_.size()
                     ? dialogs::DescribeFoundFile(wizard::Engine(), searched_, rows_[row])
                     : dialogs::FoundFile{};
    describedRow_ = row;
  }
  return described_;
}

const CString& CFindFilesDlg::FolderPath(engine::TreeItem folder) {
  auto known = folderPaths_.find(folder);
  if (known == folderPaths_.end()) {
    CString path = L"\\";
    CThirdView_HDD* results = ResultsPage();
    if (folder != 0 && results != nullptr && results->Tree().GetSafeHwnd() != nullptr)
      path += results->Tree().GetItemPath(reinterpret_cast<HTREEITEM>(folder));
    known = folderPaths_.emplace(folder, path).first;
  }
  return known->second;
}

CString CFindFilesDlg::RowText(int row, int column) {
  const dialogs::FoundFile& file = RowFile(row);
  switch (column) {
    case 0: return ToCString(file.Name);
    case 1: return FolderPath(file.FolderItem);
    case 2: return ToCString(file.SizeText);
    case 3: return ToCString(file.FirstDateText);
    case 4: return ToCString(file.SecondDateText);
    case 5: return ToCString(file.IdText);
    default: return CString();
  }
}

bool CFindFilesDlg::RowChecked(int row) {
  return row >= 0 && static_cast<size_t>(row) < ticked_.size() && ticked_[row] != 0;
}

void CFindFilesDlg::SetRowChecked(int row, bool checked) {
  if (row >= 0 && static_cast<size_t>(row) < ticked_.size()) ticked_[row] = checked ? 1 : 0;
}

// ---- Stop ------------------------------------------------------------------------------

void CFindFilesDlg::OnStop() {
  FindControlRecord& control = FindControl();
  if (!control.Searching || control.StopRequested.load() != 0) return;
  GetDlgItem(IDC_FIND_STOP)->EnableWindow(FALSE);
  GetDlgItem(IDC_FIND_SAVE)->EnableWindow(TRUE);
  selectAll_.EnableWindow(TRUE);
  list_.EnableWindow(TRUE);
  // The search waits before its next record, and the rows it found stay where
  // they are, until the user answers.
  askingToStop_ = true;
  control.Pause.Close();
  const bool yes = wizard::AskQuestion(kStopQuestion);
  if (yes) {
    control.StopRequested = 1;
    stoppedByUser_ = true;
    // What the search found but the list has not shown goes too: the list and its
    // count stop where the user stopped.
    search_.DropFound();
  }
  control.Pause.Open();
  askingToStop_ = false;
  if (yes) {
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    return;
  }
  // The search may have ended while the question was open: the timer tells.
  SetSearchControls(true);
}

void CFindFilesDlg::StopAndJoinSearch() {
  FindControlRecord& control = FindControl();
  control.StopRequested = 1;
  control.Pause.Open();
  search_.Join();
  control.Searching = false;
}

// ---- Select All and saving -------------------------------------------------------------------

void CFindFilesDlg::SetAllChecked(bool checked) {
  std::fill(ticked_.begin(), ticked_.end(), checked ? 1 : 0);
  list_.Invalidate(FALSE);
}

void CFindFilesDlg::ResetSelectAll() {
  selectAll_.SetCheck(0);
  selectAll_.SetWindowText(L"Select All");
}

void CFindFilesDlg::OnSelectAll() {
  if (selectAll_.GetCheck() != 0 && list_.GetItemCount() > 0) {
    SetAllChecked(true);
    selectAll_.SetWindowText(L"Deselect All");
  } else {
    SetAllChecked(false);
    ResetSelectAll();
  }
  Invalidate();
}

void CFindFilesDlg::OnSaveSelected() {
  engine::SaveSelection selection;
  for (size_t row = 0; row < rows_.size(); ++row) {
    if (ticked_[row] == 0) continue;
    const uint64_t id = dialogs::DescribeFoundFile(wizard::Engine(), searched_, rows_[row]).Id;
    if (id <= UINT32_MAX) selection.TickedFileIds.push_back(static_cast<uint32_t>(id));
  }
  if (selection.TickedFileIds.empty()) {
    wizard::ShowMessage(kNothingTicked, engine::kMessageInformation);
    return;
  }
  engine::EngineContext& ctx = wizard::Engine();
  ctx.SaveControl.TargetFolder.clear();
  engine::BrowseForSaveFolder(ctx);
  if (ctx.SaveControl.TargetFolder.empty()) return;
  selection.Filters = RecoveryApp().FileFilters();
  ctx.SaveControl.SaveFromFindResults = 1;
  {
    CSaveProgressDlg dialog(this, std::move(selection));
    dialog.DoModal();
  }
  ctx.SaveControl.SaveFromFindResults = 0;
  SetAllChecked(false);
  ResetSelectAll();
  selectAll_.Invalidate();
}

// ---- The list's boxes ---------------------------------------------------------------------

BOOL CFindFilesDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->hwndFrom == list_.GetSafeHwnd() && header->code == NM_CLICK) {
    // The boxes of this list belong to its rows alone; the results page's ticks stay as they are.
    const ListRowHit hit = list_.PressedHit();
    if (hit.OnBox())
      list_.SetRowChecked(hit.Row, !list_.IsRowChecked(hit.Row));
    else if (hit.OnRow())
      list_.PreviewClickedRow(hit.Row);  // in the results page's preview pane
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

// ---- Closing ------------------------------------------------------------------------------

void CFindFilesDlg::OnCancel() {
  if (FindControl().Searching) return;
  CDialog::OnCancel();
}

void CFindFilesDlg::OnClose() {
  if (FindControl().Searching) return;
  CDialog::OnClose();
}

void CFindFilesDlg::OnDestroy() {
  // However the window ends, no search outlives it.
  StopAndJoinSearch();
  FindControlRecord& control = FindControl();
  control.Dialog = nullptr;
  control.DialogOpen = 0;
  CDialog::OnDestroy();
}

BOOL CFindFilesDlg::OnEraseBkgnd(CDC* dc) {
  if (!DrawSkinAtOrigin(dc, skin_)) return CDialog::OnEraseBkgnd(dc);
  return TRUE;
}

void RunFindFilesDialog(CWnd* parent) {
  CFindFilesDlg dialog(parent);
  dialog.DoModal();
}
