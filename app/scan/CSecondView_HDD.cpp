/*
 * Runs one scan from preparation to the page that shows its result. OnNext checks the selection
 * for the current recovery mode, switches the page into its running look and hands a body to
 * StartScanWorker. Page and worker then share two flags of the engine's ScanControl: Running is 1
 * while the worker lives, and StopOrDone turns 1 when it should stop or has ended. OnTimer looks
 * at both each second and calls FinishScan once the worker is gone, which leads on to the results
 * or file-system page. Meanwhile the Report methods pass the worker's progress to the panel and
 * buttons, and OnStop, OnBack and OnHome cut a scan short.
 */
#include "CSecondView_HDD.h"

#include "CFileTypesDlg.h"
#include "CFirstDisplay.h"
#include "CFirstView_HDD.h"
#include "CRecoveryApp.h"
#include "CSecondDisplay.h"
#include "EngineContext.h"
#include "PageButtons.h"
#include "PageTexts.h"
#include "ResourceIds.h"
#include "ShowEnabled.h"
#include "UiEngineHost.h"
#include "UiText.h"
#include "WorkerFailure.h"
#include "extensive/ExtensiveScan.h"
#include "results/ResultStore.h"
#include "scans/QuickScan.h"
#include "signatures/FileTrace.h"

IMPLEMENT_DYNCREATE(CSecondView_HDD, CView)

BEGIN_MESSAGE_MAP(CSecondView_HDD, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_KEYDOWN()
  ON_WM_TIMER()
  ON_WM_SETCURSOR()
  ON_WM_SHOWWINDOW()
  ON_WM_CTLCOLOR()
  ON_COMMAND(ID_PAGE_NEXT, OnNext)
  ON_COMMAND(ID_PAGE_BACK, OnBack)
  ON_COMMAND(ID_PAGE_STOP, OnStop)
  ON_COMMAND(ID_PAGE_HOME, OnHome)
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kChoosePartitionText[] =
    L"Please choose the partition that you wish to recover \r\nfrom the left side and click [Next].";
constexpr wchar_t kInvalidStartText[] = L"The start sector value is invalid; it must be a positive number.";
constexpr wchar_t kInvalidEndText[] = L"End sector value is not valid, It should be a positive number";
constexpr wchar_t kEndNotAfterStartText[] = L"The end sector should be larger than the beginning sector.";
constexpr wchar_t kSearchingPrompt[] = L"Searching for deleted /lost/re-partitioned partions ";
constexpr wchar_t kStopQuestion[] =
    L"Do you want to stop searching for files?  This may result in an incomplete \r\nrecovery, requiring you to "
    L"restart the process again.";
constexpr wchar_t kQuickScanEndText[] =
    L"If  file(s) and folder(s) are not found here,  \r\nplease return to the first step and select Extensive Scan "
    L"for recovery.";
constexpr wchar_t kNoFileSystemNotice[] =
    L"Pelmo Windows Data Recovery failed to detect a file system in the specified sector range.";
constexpr wchar_t kNoFileSystemText[] =
    L"Pelmo Windows Data Recovery failed to detect a file system in the specified sector range.\r\nPlease make "
    L"sure  that you made the correct choices in the previous step\r\nReturn to the previous stage and choose hard "
    L"disk for full scan.";
constexpr wchar_t kDrivePagePrompt[] =
    L" Please select the Virtual Hard Disk ( VHD ) that contains data from left panel and click [Next] to continue "
    L"with recovery.";

// Any source kind other than a logical drive is named a virtual hard disk. OnDraw paints the
// returned text as the page's summary.
std::u16string ModeSourceSummary(const wchar_t* mode, uint16_t sourceKind) {
  const wchar_t* drive = sourceKind == engine::kSourceLogicalDrive ? L"Logical Drive" : L"Virtual Hard Disk";
  return ToU16(CString(L"Selected Mode : ") + mode + L" \r\nDrive Type        : " + drive);
}

// An unsigned decimal sector number of at most 32 bits; nothing for any other text.
std::optional<uint32_t> ParseSector(const CString& text) {
  // Ten digits are enough for the largest 32-bit number and keep the sum far below the limit of 64
  // bits, so the loop cannot overflow. Leading zeros count towards the ten.
  if (text.IsEmpty() || text.GetLength() > 10) return std::nullopt;
  uint64_t value = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    // Signs, spaces and separators are refused too, so "+5" and "1 000" give nothing.
    if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(text[i] - L'0');
  }
  // 4294967295 still passes; 4294967296 also has ten digits and is turned away only here.
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace

CSecondView_HDD::CSecondView_HDD() {
  font_.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  KeyboardStep = 1;
}

CSecondView_HDD::~CSecondView_HDD() = default;

// Builds the page from the inside out: the tree and the panel must exist before the splitter takes
// them, and the buttons before the closing WM_SIZE can lay them out. Returning -1 makes the
// creation of the view's window fail.
int CSecondView_HDD::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  tree_.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 600, 300), this,
               kTreeId);

  // The panel is made in the frame like every view, then handed to the splitter.
  panel_ = static_cast<CSecondDisplay*>(RUNTIME_CLASS(CSecondDisplay)->CreateObject());
  CCreateContext context;
  // CView's own creation code attaches the new view to the document named in this context, so the
  // panel shares this page's document.
  context.m_pCurrentDoc = GetDocument();
  CWnd* frame = GetParent() ? GetParent() : this;
  if (!panel_->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, CRect(0, 0, 0, 0), frame, CSecondDisplay::kPanelId,
                      &context)) {
    panel_ = nullptr;  // a view whose window failed has deleted itself
    return -1;
  }
  // The framework calls this for the views it creates with a frame; the panel is created by hand,
  // so the call is made here.
  panel_->OnInitialUpdate();
  panel_->ShowWindow(SW_SHOW);

  splitter_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | CSplitterPanel::kSideBySide, this, &tree_, panel_,
                   kSplitterId, CRect(0, 0, 0, 0), 90, 110);
  tree_.InitImages();

  CreatePageButtons(this, {
      {next_, ID_PAGE_NEXT, IDB_NEXT, IDB_NEXT_HOVER, L"Next"},
      {back_, ID_PAGE_BACK, IDB_BACK, IDB_BACK_HOVER, L"Back"},
      {stop_, ID_PAGE_STOP, IDB_STOP, IDB_STOP_HOVER, L"Stop"},
      {home_, ID_PAGE_HOME, IDB_HOME, IDB_HOME_HOVER, L"Home"},
  });
  ShowEnabled(stop_, false);
  WaitCursorShown = 0;
  // Forces a first layout now that the buttons exist. The message carries no size, which does no
  // harm because OnSize reads the client area itself.
  SendMessage(WM_SIZE);
  return 0;
}

void CSecondView_HDD::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // A size message can arrive before OnCreate has made the buttons; there is nothing to lay out
  // then.
  if (!next_.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  LayoutStepButtons(client.Width(), client.Height(), next_, stop_, back_, home_, splitter_);
}

// Turns false as soon as a stop is requested, even while the worker is still finishing and Running
// is 1. Code that must know whether the thread is really gone asks the host's WorkerRunning
// instead, as OnBack and OnShowWindow do.
bool CSecondView_HDD::WorkerActive() const {
  const engine::ScanControlRecord& control = wizard::Engine().ScanControl;
  return control.Running.load() != 0 && control.StopOrDone.load() == 0;
}

// The header picture is chosen by precedence: a running scan first, then a logical drive, then
// Extensive Scan. An idle Extensive Scan of a logical drive therefore shows the logical drive's
// header.
void CSecondView_HDD::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const engine::EngineContext& ctx = wizard::Engine();
  UINT header = IDB_HEADER_SCAN;
  if (WorkerActive())
    header = IDB_HEADER_BUSY;
  else if (ctx.SourceDevice.SourceKind == engine::kSourceLogicalDrive)
    header = IDB_HEADER_SCAN_LOGICAL;
  else if (ctx.RecoveryMode == engine::kModeExtensiveScan)
    header = IDB_HEADER_SCAN_EXTENSIVE;
  skin_.DrawBackground(*dc, client);
  const PageSkin::HeaderExtent extent = skin_.DrawHeader(*dc, client, header);
  headerLeftWidth_ = extent.LeftWidth;
  headerRightLeft_ = extent.RightLeft;
  PageSkin::DrawSummary(*dc, client, font_, ToCString(ctx.SelectionSummaryText));
}

// RDW_UPDATENOW paints before the call returns. The scan starters need that because they are still
// inside a message handler, and an ordinary invalidation would wait until it ends.
void CSecondView_HDD::RedrawNow() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

// ---- Links of the drive page -------------------------------------------------------

void CSecondView_HDD::ShowTreePane(bool show) {
  if (show)
    splitter_.ShowFirstPane();
  else
    splitter_.HideFirstPane();
}

void CSecondView_HDD::ShowNavigationButtons() {
  ShowEnabled(next_, true);
  ShowEnabled(back_, true);
  home_.EnableWindow(TRUE);
}

// ---- Next ------------------------------------------------------------------------

void CSecondView_HDD::Refuse(const wchar_t* text) { wizard::ShowMessage(text, engine::kMessageError); }

// Puts the page into its running state. Callers come here only after their last check that can
// refuse, since nothing here is undone on a refusal; the tree is locked so that the selection
// cannot change under the worker.
void CSecondView_HDD::TakeStartSteps() {
  panel_->ShowProgressBar();
  ShowEnabled(stop_, true);
  ShowEnabled(next_, false);
  ShowEnabled(back_, false);
  panel_->HideProgressToggle();
  panel_->ShowStatusText();
  ShowEnabled(home_, false);
  wizard::Frame().ScanParametersMissing = 0;
  tree_.EnableWindow(FALSE);
}

void CSecondView_HDD::OnNext() {
  // OnKeyDown calls this method directly, so a disabled Next button alone would not keep a second
  // scan from starting; this test does.
  if (panel_ == nullptr || WorkerActive()) return;
  engine::EngineContext& ctx = wizard::Engine();
  const int selected = wizard::Frame().SelectedNodeIndex;
  switch (ctx.RecoveryMode) {
    case engine::kModeExtensiveScan:
      // Extensive Scan also accepts -1, the value to which FinishScan and OnBack reset the
      // selection, because it can work on a typed sector range. Quick Scan and File Trace need an
      // index of 0 or more.
      if (selected < -1) return Refuse(kChoosePartitionText);
      if (!PrepareExtensiveScan()) return;
      break;
    case engine::kModeQuickScan:
      if (selected < 0) return Refuse(kChoosePartitionText);
      TakeStartSteps();
      ctx.SelectionSummaryText = ModeSourceSummary(L"Quick Scan", ctx.SourceDevice.SourceKind);
      StartQuickScan();
      ::Sleep(50);
      RedrawNow();
      break;
    case engine::kModeFileTrace: {
      if (selected < 0) return Refuse(kChoosePartitionText);
      CFileTypesDlg dialog(this);
      // Points at a dialog on the stack, so it is valid only during DoModal and is cleared right
      // after. AddFileType and its neighbours reach the dialog's tree through it.
      fileTypes_ = &dialog;
      // The scan starts while OK is taken, and the page shows it before the dialog
      // is gone: closing a window can keep the screen as it is for a while.
      dialog.SetOnAccepted([this, &ctx] {
        // Runs inside DoModal, when the user accepts the dialog. The prompt is set here as well
        // because the code after the switch is reached only once the dialog has closed.
        TakeStartSteps();
        ctx.SelectionSummaryText = ModeSourceSummary(L"File Trace", ctx.SourceDevice.SourceKind);
        StartFileTrace();
        panel_->SetPromptText(kSearchingPrompt);
        ::Sleep(50);
        RedrawNow();
      });
      dialog.DoModal();
      fileTypes_ = nullptr;
      break;
    }
    default:
      return;
  }
  panel_->SetPromptText(kSearchingPrompt);
}

// The file system and range of Extensive Scan; false when Next refused or the
// volume could not be opened, and then nothing has started.
bool CSecondView_HDD::PrepareExtensiveScan() {
  engine::EngineContext& ctx = wizard::Engine();
  engine::SourceSelectionRecord& selection = ctx.SourceSelection;
  // A code of 0 means the combo has no selection; the file system already recorded for the source
  // then stays.
  if (const uint16_t code = panel_->ChosenFileSystemCode()) selection.FileSystemCode = code;

  if (ctx.SourceDevice.SourceKind == engine::kSourceLogicalDrive) {
    // An index past the drive table ends the attempt before the table is read with it.
    if (selection.EntryIndex >= ctx.LogicalDriveCount) return false;
    const std::u16string& root = ctx.LogicalDriveTable[selection.EntryIndex].RootPath;
    // Lets go of the handle of an earlier scan before the volume is opened again.
    ctx.SourceDevice.VolumeHandle.reset();
    // Only the letter and colon are used: a root of "E:\" becomes "\\.\E:", which names the
    // volume. With the trailing backslash the path would name its root directory instead.
    ctx.SourceDevice.VolumeHandle =
        ctx.Devices->OpenForReading(u"\\\\.\\" + root.substr(0, 2), engine::DeviceShare::ReadWrite);
    if (!ctx.SourceDevice.VolumeHandle) return false;
    ctx.SelectionSummaryText = ModeSourceSummary(L"Extensive Scan", engine::kSourceLogicalDrive);
  } else {
    const std::optional<uint32_t> start = ParseSector(panel_->StartSectorText());
    // The comma expression shows the message first and then yields false, the value returned to
    // OnNext.
    if (!start) return Refuse(kInvalidStartText), false;
    const std::optional<uint32_t> end = ParseSector(panel_->EndSectorText());
    if (!end) return Refuse(kInvalidEndText), false;
    // Keeps the count below at least 1 and its unsigned subtraction from wrapping. A start of 100
    // and an end of 300 give 200 sectors; 100 and 100 are refused. The range is stored only after
    // this last check.
    if (*end <= *start) return Refuse(kEndNotAfterStartText), false;
    selection.StartSector = *start;
    selection.EndSector = *end;
    selection.SectorCount = *end - *start;
    ctx.SelectionSummaryText = ModeSourceSummary(L"Extensive Scan", engine::kSourceWholeDisk);
  }

  // The captions also decide which value row each counter goes to, so they must be in place before
  // the worker reports its first number. Any code other than NTFS gets the FAT captions.
  if (selection.FileSystemCode == engine::kFileSystemNtfs) {
    panel_->ClearValues();
    panel_->SetNtfsScanCaptions();
  } else {
    panel_->SetFatScanCaptions();
  }
  // The cast of a null page gives null, so a page that does not exist is simply passed over.
  if (auto* fileSystems = dynamic_cast<FileSystemPageLink*>(wizard::Page(wizard::kFileSystemPage)))
    fileSystems->PrepareForScan(selection.FileSystemCode);
  TakeStartSteps();
  panel_->HideRangeControls();
  StartExtensiveScan();
  ::Sleep(50);
  RedrawNow();
  return true;
}

// The flags are set before the thread starts; set afterwards, they could overwrite the end state
// of a worker that finished at once. The body runs on the worker, so whatever it captures by
// reference must outlive the scan.
void CSecondView_HDD::StartScanWorker(const char* name, std::function<void()> body) {
  engine::EngineContext& ctx = wizard::Engine();
  engine::ScanControlRecord& control = ctx.ScanControl;
  control.StopOrDone = 0;
  control.Running = 1;
  // A scan that found no parameters must not decide how the next one ends.
  control.ParametersNotFound = 0;
  const bool started = wizard::StartWorker(
      name, [&ctx, body = std::move(body)] { engine::RunOrExitOutOfMemory(ctx, body); },
      [&ctx](const std::u16string& failure) {
        // However the scan ended, the page learns that it has.
        engine::ReportWorkerFailure(ctx, u"The scan", failure);
        // Cleared only after the failure has been reported. OnTimer needs both this 0 and the 1 in
        // StopOrDone before it treats the scan as ended.
        ctx.ScanControl.Running = 0;
        ctx.ScanControl.StopOrDone = 1;
      });
  // A worker that could not start leaves the same flags as one that has ended, so the next timer
  // tick takes the usual way out through FinishScan.
  if (!started) {
    control.Running = 0;
    control.StopOrDone = 1;
  }
  SetTimer(kScanTimer, 1000, nullptr);
}

void CSecondView_HDD::StartQuickScan() {
  engine::EngineContext& ctx = wizard::Engine();
  // The filters are fetched here, on the user-interface thread, and travel to the worker inside
  // the lambda.
  StartScanWorker("Quick Scan", [&ctx, filters = RecoveryApp().FileFilters()] {
    engine::QuickScanThreadProc(ctx, filters);
  });
}

void CSecondView_HDD::StartExtensiveScan() {
  engine::EngineContext& ctx = wizard::Engine();
  // This is the engine's function, not the page's method of the same name, and it must finish
  // before the worker starts on the records it prepares.
  engine::PrepareExtensiveScan(ctx);
  StartScanWorker("Extensive Scan", [&ctx] { engine::ExtensiveScanThreadProc(ctx); });
}

void CSecondView_HDD::StartFileTrace() {
  engine::EngineContext& ctx = wizard::Engine();
  StartScanWorker("File Trace", [&ctx] { engine::FileTraceThreadProc(ctx); });
}

// ---- The end of a scan -------------------------------------------------------------

void CSecondView_HDD::OnTimer(UINT_PTR id) {
  const engine::ScanControlRecord& control = wizard::Engine().ScanControl;
  // Running at 0 proves that the worker has let go; StopOrDone alone can be 1 while a stopped
  // worker is still winding up.
  if (id == kScanTimer && control.Running.load() == 0 && control.StopOrDone.load() != 0) FinishScan();
  CView::OnTimer(id);
}

// Reached from the timer, possibly more than once for an Extensive Scan: until both analysis parts
// are marked done the timer stays alive, and the next tick tests them again.
void CSecondView_HDD::FinishScan() {
  engine::EngineContext& ctx = wizard::Engine();
  switch (ctx.RecoveryMode) {
    case engine::kModeQuickScan:
      GoOnToResultsPage(true);
      break;
    case engine::kModeFileTrace:
      GoOnToResultsPage(false);
      break;
    case engine::kModeExtensiveScan:
      if (ctx.ScanControl.AnalysisPart1Done.load() == 1 && ctx.ScanControl.AnalysisPart2Done.load() == 1)
        GoOnToFileSystemPage();
      break;
    default:
      KillTimer(kScanTimer);
      break;
  }
  // The finished scan uses up the selection, so another Quick Scan or File Trace needs a fresh
  // choice in the tree.
  wizard::Frame().SelectedNodeIndex = -1;
  if (WaitCursorShown) {
    WaitCursorShown = 0;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  }
}

void CSecondView_HDD::SetStepFlagsAfterScan() {
  WizardFrameState& frame = wizard::Frame();
  // A scan without usable parameters only raises ScanParametersMissing; the wizard's step flags
  // stay as they were.
  if (wizard::Engine().ScanControl.ParametersNotFound.load() != 0) {
    frame.ScanParametersMissing = 1;
    return;
  }
  frame.DrivePageActive = 0;
  frame.ScanPageActive = 0;
  frame.PastScanPage = 1;
  frame.PastFileSystemPage = 0;
}

void CSecondView_HDD::GoOnToResultsPage(bool showHint) {
  // Must come before the message box below, whose own message loop would still deliver timer ticks
  // and enter FinishScan again.
  KillTimer(kScanTimer);
  wizard::ShowPage(wizard::kResultsPage);
  // Paints the results page now, because the pause that follows blocks this thread and with it all
  // painting.
  if (CView* results = wizard::Page(wizard::kResultsPage)) results->UpdateWindow();
  if (!showHint) SetStepFlagsAfterScan();
  ::Sleep(500);
  // After a Quick Scan the step flags change only once the user has closed the hint; a File Trace
  // shows no hint and sets them before the pause.
  if (showHint) {
    wizard::ShowMessage(kQuickScanEndText, engine::kMessageInformation);
    SetStepFlagsAfterScan();
  }
}

void CSecondView_HDD::GoOnToFileSystemPage() {
  engine::EngineContext& ctx = wizard::Engine();
  KillTimer(kScanTimer);
  panel_->ShowProgressBar();
  // StartScanWorker does not reset these two marks. Left at 1, they would let the next Extensive
  // Scan pass FinishScan's test without its own analysis having reported.
  ctx.ScanControl.AnalysisPart1Done = 0;
  ctx.ScanControl.AnalysisPart2Done = 0;
  panel_->HideProgressToggle();
  panel_->ResetProgressToggle();
  ctx.ScanControl.ShowDetails = 1;
  wizard::ShowPage(wizard::kFileSystemPage);
  // The file-system page lists the volumes the scan rebuilt and tells when there is none.
  CView* fileSystemPage = wizard::Page(wizard::kFileSystemPage);
  if (fileSystemPage != nullptr)
    fileSystemPage->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  auto* fileSystems = dynamic_cast<FileSystemPageLink*>(fileSystemPage);
  if (fileSystems != nullptr && fileSystems->FoundNoFileSystem()) {
    fileSystems->SetNoticeText(kNoFileSystemNotice);
    wizard::ShowMessage(kNoFileSystemText, engine::kMessageError);
  }
  SetStepFlagsAfterScan();
}

// ---- Stop, Back, Home ----------------------------------------------------------------

void CSecondView_HDD::OnStop() {
  engine::ScanControlRecord& control = wizard::Engine().ScanControl;
  if (!WorkerActive()) return;
  // The worker waits at its next poll while the user decides.
  control.Pause.Close();
  const bool stop = wizard::AskQuestion(kStopQuestion);
  // Set while the gate is still closed, so the worker finds the request when it wakes. After a No
  // it just goes on. After a Yes the page does not move on here: the timer does that once Running
  // is 0.
  if (stop) control.StopOrDone = 1;
  control.Pause.Open();
  if (!stop) return;
  ShowEnabled(stop_, false);
  panel_->HideProgressToggle();
  panel_->ShowStatusText();
}

void CSecondView_HDD::OnBack() {
  engine::EngineContext& ctx = wizard::Engine();
  // Nothing is released while a worker still works on the records.
  if (RecoveryApp().Host().WorkerRunning()) RecoveryApp().Host().StopAndJoinWorker();
  // A joined worker can leave the flags in their end state, and a later tick would then lead the
  // user on to a result page after Back was pressed.
  KillTimer(kScanTimer);
  WizardFrameState& frame = wizard::Frame();
  tree_.DeleteAllItems();
  frame.LoadSnapshotEnabled = 1;
  if (panel_) {
    panel_->ClearValues();
    panel_->ResetProgressToggle();
  }
  frame.DrivePageActive = 1;
  frame.ScanPageActive = 0;
  frame.PastScanPage = 0;
  frame.PastFileSystemPage = 0;
  ctx.ScanControl.ShowDetails = 1;
  // Comes after the worker has been joined, so no scan is running while the preview files are
  // removed.
  engine::DeleteTempPreviewFiles(ctx, {});

  auto* drivePage = dynamic_cast<CFirstView_HDD*>(wizard::Page(wizard::kDrivePage));
  if (CFirstDisplay* drivePanel = frame.FirstDisplay) {
    drivePanel->SetPromptText(kDrivePagePrompt);
    drivePanel->ClearFacts();
    drivePanel->SetProgressPos(0);
    drivePanel->HideProgressBar();
    drivePanel->HideStatusText();
  }
  if (drivePage != nullptr) {
    drivePage->DriveTree().EnableWindow(TRUE);
    // Next, Back and Home come back on the drive page, while Stop is turned off because no scan is
    // left to stop.
    for (UINT id : {ID_PAGE_NEXT, ID_PAGE_BACK, ID_PAGE_HOME, ID_PAGE_STOP}) {
      if (CWnd* button = drivePage->GetDlgItem(id)) ShowEnabled(*button, id != ID_PAGE_STOP);
    }
  }
  ctx.SelectionSummaryText.clear();
  frame.SelectedNodeIndex = -1;
  // Shown last, when its panel, tree and buttons have already been reset.
  wizard::ShowPage(wizard::kDrivePage);
}

void CSecondView_HDD::OnHome() {
  // Leaves the drive page as the current one after stopping any worker; that page's own Back then
  // takes the remaining step to the mode page.
  OnBack();
  if (auto* drivePage = dynamic_cast<CFirstView_HDD*>(wizard::Page(wizard::kDrivePage))) drivePage->OnBack();
}

// While no worker runs the page offers Next and Back again, whichever road led back.
void CSecondView_HDD::ShowIdleButtons() {
  ShowEnabled(stop_, false);
  ShowEnabled(next_, true);
  ShowEnabled(back_, true);
  home_.EnableWindow(TRUE);
  tree_.EnableWindow(TRUE);
  if (panel_ != nullptr) {
    panel_->HideProgressBar();
    panel_->HideStatusText();
    panel_->SetProgressPos(0);
  }
}

void CSecondView_HDD::OnShowWindow(BOOL show, UINT status) {
  CView::OnShowWindow(show, status);
  // Showing the page during a scan must not bring Next back. The host is asked, not WorkerActive,
  // so a worker that is still stopping counts as running.
  if (show && !RecoveryApp().Host().WorkerRunning()) ShowIdleButtons();
  Invalidate(TRUE);
}

// ---- Keyboard, cursor, colours -------------------------------------------------------

void CSecondView_HDD::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_TAB) {
    // Tab walks a ring of three: from the tree (1) to Next (2), to Back (3) and round to the tree.
    // The focus stays where it is on the way; the pushed look of a button marks the place, and
    // Enter reads that same state to choose the action.
    switch (KeyboardStep) {
      case 1:
        next_.SetState(TRUE);
        KeyboardStep = 2;
        // Sent by hand because the focus has not really moved; it makes the tree behave as if it
        // had lost it.
        tree_.SendMessage(WM_KILLFOCUS);
        break;
      case 2:
        next_.SetState(FALSE);
        back_.SetState(TRUE);
        KeyboardStep = 3;
        break;
      default:
        back_.SetState(FALSE);
        KeyboardStep = 1;
        tree_.SetActiveWindow();
        tree_.SetFocus();
        break;
    }
  } else if (key == VK_RETURN) {
    if (next_.GetState() & BST_PUSHED)
      OnNext();
    else if (back_.GetState() & BST_PUSHED)
      OnBack();
  }
  CView::OnKeyDown(key, repeat, flags);
}

BOOL CSecondView_HDD::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (WaitCursorShown) {
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // TRUE ends the handling of the message, so neither a parent nor the default code puts another
    // cursor back.
    return TRUE;
  }
  return CView::OnSetCursor(wnd, hitTest, message);
}

HBRUSH CSecondView_HDD::OnCtlColor(CDC* dc, CWnd* wnd, UINT /*ctlColor*/) {
  if (wnd && wnd->GetDlgCtrlID() == static_cast<int>(kPromptStaticId)) dc->SetTextColor(RGB(0, 0, 0));
  // A system brush belongs to Windows and must not be deleted, so there is no brush here for the
  // page to own.
  return ::GetSysColorBrush(COLOR_WINDOW);
}

// ---- The workers' reports ------------------------------------------------------------

ScanPanelLink* CSecondView_HDD::ScanPanel() { return panel_; }

void CSecondView_HDD::ReportScanProgress(int percent) {
  // The panel is null before OnCreate has made it and after a failed creation; a report is dropped
  // then. The other panel reports follow the same rule.
  if (panel_) panel_->SetProgressPos(percent);
}

void CSecondView_HDD::ReportScanStatus(const CString& text) {
  if (panel_) panel_->SetStatusText(text);
}

void CSecondView_HDD::ReportCounterCaptionsReset() {
  if (panel_) panel_->ResetCounterCaptions();
}

void CSecondView_HDD::ReportCounter(engine::ScanCounter counter, const CString& text) {
  if (panel_) panel_->SetCounterText(counter, text);
}

void CSecondView_HDD::ReportProgressBarHidden() {
  if (panel_) panel_->HideProgressBar();
}

void CSecondView_HDD::ReportStatusTextHidden() {
  if (panel_) panel_->HideStatusText();
}

void CSecondView_HDD::ReportButton(engine::PageButton button, engine::ButtonAction action) {
  CToolButton* target = button == engine::PageButton::ScanNext   ? &next_
                        : button == engine::PageButton::ScanBack ? &back_
                        : button == engine::PageButton::ScanStop ? &stop_
                                                                 : nullptr;
  // Only Next, Back and Stop can be addressed; a report for any other button is ignored.
  if (target == nullptr) return;
  switch (action) {
    case engine::ButtonAction::Enable: target->EnableWindow(TRUE); break;
    case engine::ButtonAction::Disable: target->EnableWindow(FALSE); break;
    // Visibility and enabling are separate actions here: showing a button does not enable it, and
    // hiding it does not disable it.
    case engine::ButtonAction::Show: target->ShowWindow(SW_SHOW); break;
    case engine::ButtonAction::Hide: target->ShowWindow(SW_HIDE); break;
  }
  // A worker that gave up hands the page back: Home and the tree come with Next.
  if (button == engine::PageButton::ScanNext && action == engine::ButtonAction::Show) {
    ShowEnabled(home_, true);
    tree_.EnableWindow(TRUE);
  }
}

// A worker that gave up: the timer's end of the scan must not run.
void CSecondView_HDD::ReportScanTimerKilled() { KillTimer(kScanTimer); }

void CSecondView_HDD::ReportWaitCursor() {
  // The flag makes OnSetCursor keep the hourglass when the mouse moves, and the direct call
  // changes the cursor without waiting for a move. FinishScan clears the flag.
  WaitCursorShown = 1;
  ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

void CSecondView_HDD::AddFileType(const CString& category, const CString& extension) {
  // Outside the File Types dialog there is no tree to fill, so the entry is dropped; the three
  // methods after this one do the same.
  if (fileTypes_) fileTypes_->Tree().AddTypeItem(category, extension);
}

void CSecondView_HDD::AddFileTypeSignature(const engine::SignatureRecord& record) {
  if (fileTypes_) fileTypes_->Tree().AddSignature(record);
}

void CSecondView_HDD::ToggleFileTypeRootCheck() {
  if (fileTypes_) fileTypes_->Tree().ToggleCheck(fileTypes_->Tree().Root());
}

void CSecondView_HDD::ToggleFileTypeRootExpand() {
  if (fileTypes_) fileTypes_->Tree().ToggleRoot();
}
