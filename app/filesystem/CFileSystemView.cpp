/*
 * Lets the user pick one found volume, builds its contents on a worker thread and moves the wizard
 * on when that thread has ended. Next resets the wizard's page flags and starts the worker, and a
 * one-second timer watches for its end. Page and worker share the engine's ScanControl record: its
 * Running and StopOrDone flags steer the header, the buttons and the timer, and its pause gate
 * holds the worker during the Stop question. The flags can report an end before the thread is
 * gone, so steps that release engine lists also ask WorkerRunning.
 */
#include "CFileSystemView.h"

#include "CFileSystemForm.h"
#include "CRecoveryApp.h"
#include "CSecondDisplay.h"
#include "EngineContext.h"
#include "PageButtons.h"
#include "ResourceIds.h"
#include "ShowEnabled.h"
#include "UiEngineHost.h"
#include "UiText.h"
#include "WorkerFailure.h"
#include "extensive/FileSystemScan.h"
#include "results/ResultStore.h"

IMPLEMENT_DYNCREATE(CFileSystemView, CView)

BEGIN_MESSAGE_MAP(CFileSystemView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_WM_CTLCOLOR()
  ON_COMMAND(ID_PAGE_NEXT, OnNext)
  ON_COMMAND(ID_PAGE_BACK, OnBack)
  ON_COMMAND(ID_PAGE_STOP, OnStop)
  ON_COMMAND(ID_PAGE_HOME, OnHome)
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kChooseText[] =
    L"To proceed with recovery, \r\nplease select a file system from the left side and then click Next.";
constexpr wchar_t kStopQuestion[] = L"Do you want to stop file searching ?";
constexpr wchar_t kScanPrompt[] =
    L" To proceed with recovery, Please select a file system from the left side and then click Next to continue "
    L"with \r\nrecovery. Check all the file systems one by one for the required data.";
constexpr wchar_t kLogicalDrivePrompt[] =
    L"You have selected logical drive for recovery. Please click Next to continue with recovery.";
constexpr wchar_t kPartitionPrompt[] =
    L"Please select a partition from the left panel and press Next to continue with recovery";

}  // namespace

CFileSystemView::CFileSystemView() {
  // A positive height asks for a cell of 16 units with internal leading included; a negative one
  // would give larger text.
  font_.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
}

CFileSystemView::~CFileSystemView() = default;

// A return of -1 makes Windows destroy the page's window, so the steps further down can count on
// tree_ and form_ being there.
int CFileSystemView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  if (!tree_.Create(WS_VISIBLE | WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 600, 300),
                    this, CPartitionTreeCtrl::kTreeId))
    return -1;
  tree_.InitImages();

  // The form is made in the frame like every view, then handed to the splitter.
  form_ = static_cast<CFileSystemForm*>(RUNTIME_CLASS(CFileSystemForm)->CreateObject());
  CCreateContext context;
  context.m_pCurrentDoc = GetDocument();
  CWnd* frame = GetParent() ? GetParent() : this;
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(20, 20);
  // The form is a CView and deletes itself when its window goes, so form_ is a plain pointer that
  // is not freed here.
  if (!form_->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, client, frame, CFileSystemForm::kFormId, &context)) {
    form_ = nullptr;  // a view whose window failed has deleted itself
    return -1;
  }
  // The form is created by hand, so its initial update is called by hand too, once its window
  // exists.
  form_->OnInitialUpdate();
  form_->ShowWindow(SW_SHOW);
  tree_.SetForm(form_);

  // The empty rectangle is only a start: OnSize gives the splitter its place once the buttons
  // exist.
  splitter_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN | CSplitterPanel::kSideBySide, this, &tree_,
                   form_, kSplitterId, CRect(0, 0, 0, 0), 90, 170);

  CreatePageButtons(this, {
      {next_, ID_PAGE_NEXT, IDB_NEXT, IDB_NEXT_HOVER, L"Next"},
      {back_, ID_PAGE_BACK, IDB_BACK, IDB_BACK_HOVER, L"Back"},
      {stop_, ID_PAGE_STOP, IDB_STOP, IDB_STOP_HOVER, L"Stop"},
      {home_, ID_PAGE_HOME, IDB_HOME, IDB_HOME_HOVER, L"Home"},
  });
  for (CToolButton* button : {&back_, &next_, &home_, &stop_}) ShowEnabled(*button, false);
  // The message carries no size, which does not matter because OnSize reads the client rectangle
  // itself and ignores cx and cy for the layout.
  SendMessage(WM_SIZE);
  return 0;
}

void CFileSystemView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // Size messages that arrive before OnCreate has made the buttons are dropped; the WM_SIZE sent
  // at its end makes up for them.
  if (!next_.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  LayoutStepButtons(client.Width(), client.Height(), next_, stop_, back_, home_, splitter_);
}

// Turns false as soon as a stop is requested or an end is signalled. After Stop, for example,
// StopOrDone is 1 while Running may still be 1 and the thread may still be at work, so false does
// not mean that the engine's records are free.
bool CFileSystemView::WorkerActive() const {
  const engine::ScanControlRecord& control = wizard::Engine().ScanControl;
  return control.StopOrDone.load() == 0 && control.Running.load() == 1;
}

void CFileSystemView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // The background goes first because the header and the summary are drawn over it. The header
  // follows the worker's state at the time of painting, so a change of state shows only after a
  // repaint.
  skin_.DrawBackground(*dc, client);
  const PageSkin::HeaderExtent extent =
      skin_.DrawHeader(*dc, client, WorkerActive() ? IDB_HEADER_BUSY : IDB_HEADER_FILE_SYSTEM);
  headerLeftWidth_ = extent.LeftWidth;
  headerRightLeft_ = extent.RightLeft;
  PageSkin::DrawSummary(*dc, client, font_, ToCString(wizard::Engine().SelectionSummaryText));
}

// The brush belongs to the system and must not be deleted, unlike one made for this call.
HBRUSH CFileSystemView::OnCtlColor(CDC*, CWnd*, UINT) { return ::GetSysColorBrush(COLOR_WINDOW); }

// Whenever the page comes back without a working worker (from the end of the scan,
// whose worker may still be telling of unreadable sectors, or from the results
// page's Back) the user chooses again: Next and Back, the tree, no progress.
void CFileSystemView::OnShowWindow(BOOL show, UINT status) {
  CView::OnShowWindow(show, status);
  if (show && !WorkerActive()) ShowChoosingState();
  Invalidate(TRUE);
}

void CFileSystemView::ShowChoosingState() {
  ShowEnabled(stop_, false);
  // Next is offered even when no volume is chosen; OnNext then answers with kChooseText instead of
  // starting.
  ShowEnabled(next_, true);
  ShowEnabled(back_, true);
  home_.ShowWindow(SW_SHOW);
  home_.EnableWindow(TRUE);
  tree_.EnableWindow(TRUE);
  if (form_ != nullptr) {
    form_->SetProgressPos(0);
    form_->HideProgressBar();
    form_->SetStatusText(L"");
    form_->HideStatusText();
  }
}

void CFileSystemView::ShowChoosingAgain() {
  // OnShowWindow leaves the facts of the last volume on the form; this way back to choosing clears
  // them as well.
  if (form_ != nullptr) form_->ClearFactValues();
  ShowChoosingState();
}

// ---- Next: the tree of the chosen volume on the worker ---------------------------------

void CFileSystemView::OnNext() {
  // The scan's worker may still be ending: nothing is released or started under it.
  if (form_ == nullptr || WorkerActive() || RecoveryApp().Host().WorkerRunning()) return;
  WizardFrameState& frame = wizard::Frame();
  // The index is 0 for the first volume below the root and -1 for the root itself or for no
  // choice, so a click on the root alone ends here with the hint.
  if (frame.SelectedNodeIndex < 0) {
    wizard::ShowMessage(kChooseText, engine::kMessageInformation);
    return;
  }
  engine::EngineContext& ctx = wizard::Engine();
  // Has to come before StartFileSystemScan, or the lists would be released while the new worker
  // uses the context.
  engine::ReleaseFatAndTreeLists(ctx);
  frame.DrivePageActive = 0;
  frame.ScanPageActive = 1;
  frame.PastScanPage = 0;
  frame.PastFileSystemPage = 0;
  frame.ScanParametersMissing = 0;
  // The recorded choice is used up here, so a later Next needs a new click in the tree.
  frame.SelectedNodeIndex = -1;

  form_->SetProgressPos(0);
  form_->ShowProgressBar();
  form_->ShowStatusText();
  ShowEnabled(stop_, true);
  ShowEnabled(next_, false);
  ShowEnabled(back_, false);
  ShowEnabled(home_, false);
  // A click in the tree overwrites ActiveVolume, so the tree stays locked while the worker runs.
  tree_.EnableWindow(FALSE);
  StartFileSystemScan();
  ::Sleep(50);
  // Repaints at once and after the start, so that OnDraw already reads the new flags when it picks
  // the header.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CFileSystemView::StartFileSystemScan() {
  engine::EngineContext& ctx = wizard::Engine();
  engine::ScanControlRecord& control = ctx.ScanControl;
  // Both flags are set before the thread exists. Set afterwards, they could overwrite the end
  // signalled by a very short run, and the timer would wait for ever.
  control.StopOrDone = 0;
  control.Running = 1;
  // The filters are fetched here, before the worker starts, and kept in the closure. The context
  // is only referenced, so it has to outlive the worker.
  const bool started = wizard::StartWorker(
      "File System Scan",
      [&ctx, filters = RecoveryApp().FileFilters()] { engine::FileSystemScanThreadProc(ctx, filters); },
      [&ctx](const std::u16string& failure) {
        // Whatever ended the worker, the page must learn that it has ended.
        engine::ReportWorkerFailure(ctx, u"The file system scan", failure);
        // OnTimer needs both flags: with Running left at 1 after a failure the page would never
        // move on.
        ctx.ScanControl.Running = 0;
        ctx.ScanControl.StopOrDone = 1;
      });
  // No thread will signal an end, so the page sets the ended state itself and the timer does not
  // wait for a worker that never ran.
  if (!started) {
    control.Running = 0;
    control.StopOrDone = 1;
  }
  SetTimer(kBuildTimer, 1000, nullptr);
}

// The worker signals its end before it fills the results list with the root
// folder; the thread itself having ended says the list is complete.
void CFileSystemView::OnTimer(UINT_PTR id) {
  const engine::ScanControlRecord& control = wizard::Engine().ScanControl;
  // If the flags are set 2.4 seconds after the start and the thread ends at 3.2, the tick near 3
  // seconds is refused by WorkerRunning and the one near 4 goes on.
  if (id == kBuildTimer && control.Running.load() == 0 && control.StopOrDone.load() != 0 &&
      !RecoveryApp().Host().WorkerRunning())
    GoOnToResultsPage();
  CView::OnTimer(id);
}

void CFileSystemView::GoOnToResultsPage() {
  // The conditions in OnTimer stay true after the end, so a timer left running would bring the
  // wizard here again every second.
  KillTimer(kBuildTimer);
  WizardFrameState& frame = wizard::Frame();
  frame.DrivePageActive = 0;
  frame.ScanPageActive = 0;
  frame.PastScanPage = 0;
  frame.PastFileSystemPage = 1;
  wizard::ShowPage(wizard::kResultsPage);
  ::Sleep(500);
  if (CView* results = wizard::Page(wizard::kResultsPage)) {
    for (UINT button : {ID_PAGE_BACK, ID_PAGE_NEXT, ID_PAGE_HOME})
      if (CWnd* window = results->GetDlgItem(button)) ShowEnabled(*window, true);
  }
}

// ---- Stop, Back, Home ------------------------------------------------------------------

void CFileSystemView::OnStop() {
  engine::ScanControlRecord& control = wizard::Engine().ScanControl;
  // The worker may have ended just before the click; then there is nothing to ask and the flags
  // stay as they are.
  if (!WorkerActive()) return;
  // The worker waits at its next poll while the user decides.
  control.Pause.Close();
  const bool stop = wizard::AskQuestion(kStopQuestion);
  // The stop is stored before the gate opens, so the worker can see it as soon as it wakes. The
  // gate opens after either answer, or the worker would wait for ever.
  if (stop) control.StopOrDone = 1;
  control.Pause.Open();
  if (!stop) return;
  if (form_ != nullptr) {
    form_->HideProgressBar();
    form_->HideStatusText();
  }
  // The build timer is left running: once Running is 0 and the thread has ended, a stopped run
  // also goes on to the results page.
  ShowEnabled(stop_, false);
  WizardFrameState& frame = wizard::Frame();
  frame.DrivePageActive = 0;
  frame.ScanPageActive = 0;
  frame.PastScanPage = 1;
  frame.PastFileSystemPage = 0;
}

void CFileSystemView::OnBack() {
  engine::EngineContext& ctx = wizard::Engine();
  // Nothing is released while a worker still works on the records.
  if (RecoveryApp().Host().WorkerRunning()) RecoveryApp().Host().StopAndJoinWorker();
  // The flags of an ended worker would let the next tick open the results page over the scan page.
  KillTimer(kBuildTimer);
  tree_.DeleteAllItems();
  if (form_ != nullptr) form_->ClearFactValues();
  WizardFrameState& frame = wizard::Frame();
  CSecondDisplay* panel = frame.SecondDisplay;
  const bool logicalDrive = ctx.SourceDevice.SourceKind == engine::kSourceLogicalDrive;
  if (panel != nullptr) panel->ClearValues();
  engine::DeleteTempPreviewFiles(ctx, {});
  if (panel != nullptr) {
    if (logicalDrive) {
      panel->SetPromptText(kLogicalDrivePrompt);
      panel->ShowLogicalDriveFacts();
    } else {
      panel->ShowSelectionFacts(ctx.SourceSelection.EntryIndex);
      panel->SetPromptText(kPartitionPrompt);
    }
  }
  frame.DrivePageActive = 0;
  frame.ScanPageActive = 1;
  frame.PastScanPage = 0;
  frame.PastFileSystemPage = 0;
  frame.ScanParametersMissing = 1;
  // A logical drive is itself the choice and gets index 0; on a disk the user has yet to pick a
  // partition, so the index says that nothing is chosen.
  frame.SelectedNodeIndex = logicalDrive ? 0 : -1;
  if (panel != nullptr) {
    panel->SetStatusText(L"");
    panel->HideStatusText();
    panel->SetProgressPos(0);
    panel->HideProgressBar();
    if (logicalDrive) {
      panel->ShowFileSystemCombo();
      panel->ShowLogicalDriveRange();
    } else {
      panel->ShowRangeControls();
      panel->ShowWholeDiskFacts();
      panel->ShowSelectionFacts(0);
    }
  }
  // By now the worker has been joined and the tree emptied, so no item is left through which a
  // click could look up a volume.
  engine::ReleaseCandidateLists(ctx);
  // The scan page offers Next and Back again when it is shown without a worker.
  wizard::ShowPage(wizard::kScanPage);
}

// OnBack ends a running worker without asking, so Home does too.
void CFileSystemView::OnHome() {
  OnBack();
  // The scan page's Home is its own Back followed by the drive page's.
  if (CView* scanPage = wizard::Page(wizard::kScanPage)) scanPage->SendMessage(WM_COMMAND, ID_PAGE_HOME);
}

// ---- The Extensive Scan's and the worker's reports -----------------------------------------

HTREEITEM CFileSystemView::InsertPartitionTreeItem(const CString& text, HTREEITEM parent) {
  return tree_.InsertItemWithIcon(text, parent != nullptr ? parent : TVI_ROOT);
}

void CFileSystemView::ReportFileSystemProgress(int percent) {
  if (form_ != nullptr) form_->SetProgressPos(percent);
}

void CFileSystemView::ReportFileSystemStatus(const CString& text) {
  if (form_ != nullptr) form_->SetStatusText(text);
}

void CFileSystemView::ReportFileSystemStop(engine::ButtonAction action) {
  // Enabling and showing are independent: a hidden button that is enabled stays hidden until Show
  // arrives.
  switch (action) {
    case engine::ButtonAction::Enable: stop_.EnableWindow(TRUE); break;
    case engine::ButtonAction::Disable: stop_.EnableWindow(FALSE); break;
    case engine::ButtonAction::Show: stop_.ShowWindow(SW_SHOW); break;
    case engine::ButtonAction::Hide: stop_.ShowWindow(SW_HIDE); break;
  }
}

void CFileSystemView::PrepareForScan(uint16_t fileSystemCode) {
  // Tree and index are reset even without a form; an index kept from the old tree would let Next
  // start with no volume chosen.
  tree_.DeleteAllItems();
  wizard::Frame().SelectedNodeIndex = -1;
  if (form_ == nullptr) return;
  // Any code other than NTFS gets the FAT captions, not only FAT16 and FAT32.
  if (fileSystemCode == engine::kFileSystemNtfs)
    form_->ShowNtfsCaptions();
  else
    form_->ShowFatCaptions();
  form_->SetNoticeText(kScanPrompt);
}

bool CFileSystemView::FoundNoFileSystem() const {
  HTREEITEM first = tree_.GetRootItem();
  // True for a root with nothing visible below it. An empty tree gives false, and so does a root
  // with one volume, because InsertItemWithIcon expands the parent; under a collapsed root the
  // volumes would not be seen.
  return first != nullptr && tree_.GetNextItem(first, TVGN_NEXTVISIBLE) == nullptr;
}

void CFileSystemView::SetNoticeText(const CString& text) {
  if (form_ != nullptr) form_->SetNoticeText(text);
}
