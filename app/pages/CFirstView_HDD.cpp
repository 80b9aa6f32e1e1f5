/*
 * Turns the user's choice of source into one of two routes out of the page. For a logical drive,
 * OnNext fills the scan page and shows it at once. For a disk, it reads the partition table,
 * starts a worker and leaves OnTimer to show the scan page when the worker has ended. The steps
 * share state through the engine context (source kind, selection, scan control flags) and the
 * wizard frame (selected node, page flags), so they must be read before a later step resets them.
 * OnCreate has to build the tree before OnInitialUpdate lists drives into it.
 */
#include "CFirstView_HDD.h"

#include "CFirstDisplay.h"
#include "EngineContext.h"
#include "PageButtons.h"
#include "PageTexts.h"
#include "ResourceIds.h"
#include "ShowEnabled.h"
#include "UiText.h"
#include "WorkerFailure.h"
#include "drives/DriveEnumeration.h"
#include "partitions/LostPartitionSearch.h"
#include "partitions/PartitionTable.h"

IMPLEMENT_DYNCREATE(CFirstView_HDD, CView)

BEGIN_MESSAGE_MAP(CFirstView_HDD, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_WM_CTLCOLOR()
  ON_COMMAND(ID_PAGE_NEXT, OnNext)
  ON_COMMAND(ID_PAGE_BACK, OnBack)
  ON_COMMAND(ID_PAGE_STOP, OnStop)
  ON_COMMAND(ID_PAGE_HOME, OnHome)
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kDamagedPartitionText[] =
    L"This partition is damaged; please proceed by selecting physical hard disk.";
constexpr wchar_t kChooseDriveText[] =
    L"Please choose the drive containing the deleted data from the left panel and press [Next].";
constexpr wchar_t kLogicalDrivePrompt[] =
    L"You have selected logical drive for recovery. Please click Next to continue with recovery.";
constexpr wchar_t kQuickScanPartitionPrompt[] =
    L"Please Select a Partition From The Left Panel and press Next to continue with recovery.";
constexpr wchar_t kPartitionPrompt[] =
    L"Please select a partition from the left panel and press Next to continue with recovery";
constexpr wchar_t kStopSearchQuestion[] = L"Do you want to stop searching for partitions?";

}  // namespace

CFirstView_HDD::CFirstView_HDD() {
  font_.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  // Step 1 means that the tree is the current stop, so the first Tab in OnKeyDown moves on to
  // Next.
  KeyboardStep = 1;
}

CFirstView_HDD::~CFirstView_HDD() = default;

int CFirstView_HDD::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  tree_.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_HASBUTTONS | TVS_HASLINES |
                   TVS_LINESATROOT,
               CRect(0, 150, 600, 300), this, kTreeId);

  // The panel is made in the frame like every view, then handed to the splitter.
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(20, 20);
  // The panel belongs to its window: a CView deletes itself when that window is destroyed, so
  // panel_ is a plain pointer that this class does not delete.
  panel_ = static_cast<CFirstDisplay*>(RUNTIME_CLASS(CFirstDisplay)->CreateObject());
  CCreateContext context;
  context.m_pCurrentDoc = GetDocument();
  CWnd* frame = GetParent() ? GetParent() : this;
  if (!panel_->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, client, frame, CFirstDisplay::kPanelId, &context)) {
    panel_ = nullptr;  // a view whose window failed has deleted itself
    return -1;
  }
  // Creating the window does not run the initial update, so a view made by hand is given it here.
  panel_->OnInitialUpdate();
  panel_->ShowWindow(SW_SHOW);

  // Both panes must have windows by now, because the splitter takes them over as its children. The
  // empty rectangle is provisional; OnSize lays the splitter out. The left pane keeps at least 50
  // pixels and the right one 150.
  splitter_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | CSplitterPanel::kSideBySide, this, &tree_, panel_, kSplitterId,
                   CRect(0, 0, 0, 0), 50, 150);
  tree_.InitImages();
  wizard::Engine().SourceDevice.SourceKind = engine::kSourceNone;

  CreatePageButtons(this, {
      {next_, ID_PAGE_NEXT, IDB_NEXT, IDB_NEXT_HOVER, L"Next"},
      {back_, ID_PAGE_BACK, IDB_BACK, IDB_BACK_HOVER, L"Back"},
      {stop_, ID_PAGE_STOP, IDB_STOP, IDB_STOP_HOVER, L"Stop"},
      {home_, ID_PAGE_HOME, IDB_HOME, IDB_HOME_HOVER, L"Home"},
  });
  // Stop has a use only during a partition search; StartPartitionSearch enables it and disables
  // the other three buttons.
  ShowEnabled(stop_, false);
  return 0;
}

// The drives are listed once the page is in the application's page table, so
// that the engine's tree reports find the page.
void CFirstView_HDD::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // An initial update can come more than once, and a second listing would add the drives to the
  // tree again.
  if (drivesListed_) return;
  drivesListed_ = true;
  engine::EngineContext& ctx = wizard::Engine();
  engine::InitDiskAccess(ctx, wizard::DriveCatalogue());
  engine::EnumerateLogicalDrives(ctx, wizard::DriveCatalogue());
}

void CFirstView_HDD::AddDrivePath(const CString& path) {
  std::string narrow;
  // Keeps the low byte of each character, so C: (0x43, 0x3A) passes unchanged; codes above 0xFF do
  // not survive.
  for (int i = 0; i < path.GetLength(); ++i) narrow.push_back(static_cast<char>(path[i] & 0xFF));
  tree_.AddPath(narrow);
}

void CFirstView_HDD::ExpandDriveTreeRoot() { tree_.ExpandRoot(); }

void CFirstView_HDD::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // A size message that arrives before OnCreate has made the buttons finds nothing to lay out.
  if (!next_.GetSafeHwnd()) return;
  LayoutStepButtons(cx, cy, next_, stop_, back_, home_, splitter_);
}

void CFirstView_HDD::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const engine::ScanControlRecord& control = wizard::Engine().ScanControl;
  // The busy header needs both flags: once the user confirms Stop, StopOrDone is set and the next
  // paint shows the normal header, even while the worker is still winding down.
  const bool searching = control.Running.load() && !control.StopOrDone.load();
  skin_.DrawBackground(*dc, client);
  const PageSkin::HeaderExtent header =
      skin_.DrawHeader(*dc, client, searching ? IDB_HEADER_DRIVE_BUSY : IDB_HEADER_DRIVE);
  headerLeftWidth_ = header.LeftWidth;
  headerRightLeft_ = header.RightLeft;
  PageSkin::DrawSummary(*dc, client, font_, ToCString(wizard::Engine().SelectionSummaryText));
}

void CFirstView_HDD::Refuse(const wchar_t* text) { wizard::ShowMessage(text, engine::kMessageError); }

// Checks the choice first, then takes the route for its kind. The mode settings just below are
// made before the checks, so they hold even when Next is then refused.
void CFirstView_HDD::OnNext() {
  engine::EngineContext& ctx = wizard::Engine();
  WizardFrameState& frame = wizard::Frame();
  ScanPanelLink* scanPanel = wizard::ScanPanel();
  const int mode = ctx.RecoveryMode;

  if (mode == engine::kModeExtensiveScan) {
    frame.LoadSnapshotEnabled = 0;
    if (scanPanel) scanPanel->ShowSelectionFacts(0);
  } else if (mode == engine::kModeFileTrace) {
    frame.LoadSnapshotEnabled = 0;
  }

  // Taken as a copy because PreparePartitionChoice resets SourceKind while the code below still
  // needs the original kind.
  const uint16_t kind = ctx.SourceDevice.SourceKind;
  if (kind == engine::kSourceLogicalDrive && ctx.SourceSelection.SectorCount == 0) {
    Refuse(kDamagedPartitionText);
    return;
  }
  // A negative index means that no node is chosen. This page sets it to -1 itself when it hands a
  // disk on, so an old choice cannot be used twice.
  if (frame.SelectedNodeIndex < 0) {
    Refuse(kChooseDriveText);
    return;
  }
  // Quick Scan reads the drive's own file system: one it does not read is said so
  // here. Extensive Scan may still find an older FAT or NTFS volume, File Trace
  // searches any drive by contents.
  if (kind == engine::kSourceLogicalDrive && mode == engine::kModeQuickScan &&
      ctx.SourceSelection.EntryIndex < ctx.LogicalDriveCount) {
    // The range test in the condition protects this lookup; an index outside the drive table skips
    // the file system test and is not refused by it.
    const std::u16string& unsupported = ctx.LogicalDriveTable[ctx.SourceSelection.EntryIndex].UnsupportedFileSystem;
    if (!unsupported.empty()) {
      Refuse(ToCString(engine::UnsupportedFileSystemText(unsupported)));
      return;
    }
  }

  if (kind == engine::kSourceLogicalDrive) {
    GoOnWithLogicalDrive();
  } else {
    // A disk starts the partition search; a drive node that matched no entry of
    // the drive table (kind 3) takes only the steps after it and stays here.
    const bool disk = kind == engine::kSourceWholeDisk;
    const CString prompt = mode == engine::kModeQuickScan ? kQuickScanPartitionPrompt : kPartitionPrompt;
    if (disk) StartPartitionSearch(prompt, mode == engine::kModeExtensiveScan);
    if (mode == engine::kModeExtensiveScan) {
      if (ScanPageLink* scanPage = wizard::ScanPage()) scanPage->ShowTreePane(true);
      const uint16_t number = ctx.SourceDevice.DriveNumber;
      // A drive number beyond the table gives a total of 0 instead of reading past its end.
      const uint32_t total = number < engine::kMaxPhysicalDrives ? ctx.PhysicalDriveTable[number].TotalSectors : 0;
      // Extensive Scan can run over the disk without a partition being picked, so the whole disk
      // becomes the selection: with 1000000 sectors this is {kFileSystemNtfs, 0, 1000000, 1000000,
      // 0}.
      ctx.SourceSelection = {engine::kFileSystemNtfs, 0, total, total, 0};
      if (scanPanel) {
        scanPanel->ShowWholeDiskFacts();
        scanPanel->SetFactsCaption(L"Partition Information");
      }
      if (panel_) panel_->ClearFacts();
      frame.SelectedNodeIndex = -1;
      if (scanPanel) scanPanel->Repaint();
    } else {
      // In the other modes a partition must still be picked, so the source kind goes back to none
      // until the user does so on the scan page.
      PreparePartitionChoice(prompt);
      if (mode == engine::kModeFileTrace) {
        if (panel_) panel_->ClearFacts();
        frame.SelectedNodeIndex = -1;
      }
      ctx.SourceDevice.SourceKind = engine::kSourceNone;
    }
  }

  // Applies to both routes, so it also runs after GoOnWithLogicalDrive has shown the scan page.
  if (mode == engine::kModeQuickScan || mode == engine::kModeFileTrace) {
    if (scanPanel) {
      scanPanel->HideRangeControls();
      scanPanel->Repaint();
    }
    frame.LoadSnapshotEnabled = 0;
  }
}

// Fills the scan page's panel, the summary and the tree pane before showing the page, so that it
// does not appear with the facts of an earlier choice. The links to the panel and page may be
// null, and the steps that need them are then skipped.
void CFirstView_HDD::GoOnWithLogicalDrive() {
  engine::EngineContext& ctx = wizard::Engine();
  ScanPanelLink* scanPanel = wizard::ScanPanel();
  if (scanPanel) {
    scanPanel->SetPromptText(kLogicalDrivePrompt);
    scanPanel->ShowLogicalDriveFacts();
    scanPanel->SetFactsCaption(L"Selected Drive Information");
  }
  ctx.SelectionSummaryText =
      pages::SourceSummaryText(ctx.RecoveryMode, engine::kSourceLogicalDrive, pages::SummaryWriter::Page);
  if (ScanPageLink* scanPage = wizard::ScanPage()) scanPage->ShowTreePane(false);
  if (ctx.RecoveryMode == engine::kModeExtensiveScan && scanPanel) scanPanel->ShowFileSystemChoice();
  wizard::ShowPage(wizard::kScanPage);
}

void CFirstView_HDD::PreparePartitionChoice(const CString& prompt) {
  if (ScanPanelLink* scanPanel = wizard::ScanPanel()) {
    scanPanel->ClearSelectionFacts();
    scanPanel->SetPromptText(prompt);
    scanPanel->SetFactsCaption(L"Partition Information");
  }
  if (ScanPageLink* scanPage = wizard::ScanPage()) scanPage->ShowTreePane(true);
  wizard::Engine().SourceDevice.SourceKind = engine::kSourceNone;
}

// Reads the partition tables on the calling thread, switches the page to its searching state, then
// starts the worker and the timer that waits for it. It returns while the search is still running,
// so OnNext goes on to prepare the scan page meanwhile.
void CFirstView_HDD::StartPartitionSearch(const CString& prompt, bool showRangeControls) {
  engine::EngineContext& ctx = wizard::Engine();
  wizard::Frame().SelectedNodeIndex = -1;
  ctx.PartitionCount = 0;
  // Keeps the user from choosing another source while this one is being searched.
  tree_.EnableWindow(FALSE);

  // Tables are found at sector 0, or on some disks at 61 or 62.
  for (uint64_t sector : {0, 0, 61, 62}) {
    // Sector 0 is listed twice, so a first read that yields no partition is repeated once before
    // 61 and 62 are tried. The first read that yields one ends the loop.
    if (ctx.PartitionCount != 0) break;
    engine::ReadPartitionTable(ctx, sector);
  }

  if (panel_) {
    panel_->ShowProgressBar();
    panel_->ShowStatusText();
  }
  ShowEnabled(stop_, true);
  ShowEnabled(next_, false);
  ShowEnabled(back_, false);
  ShowEnabled(home_, false);

  if (showRangeControls) {
    if (ScanPanelLink* scanPanel = wizard::ScanPanel()) {
      scanPanel->ShowRangeControls();
      scanPanel->SetPromptText(prompt);
    }
  }
  // Both flags are set before the worker starts; set afterwards, they could overwrite the end
  // state of a worker that finished quickly. Clearing StopOrDone also removes what the previous
  // search left there.
  ctx.ScanControl.StopOrDone = 0;
  ctx.ScanControl.Running = 1;
  if (panel_) panel_->SetStatusText(L"Please wait...");
  ctx.SelectionSummaryText =
      pages::SourceSummaryText(ctx.RecoveryMode, engine::kSourceWholeDisk, pages::SummaryWriter::Page);
  // Paints at once instead of waiting for the message queue. It must follow the flags, because
  // OnDraw picks the busy header from them.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

  // The worker only reports through the engine host; it never touches a window.
  const bool started = wizard::StartWorker(
      "Partition search",
      [&ctx] { engine::RunOrExitOutOfMemory(ctx, [&ctx] { engine::SearchLostPartitions(ctx); }); },
      [&ctx](const std::u16string& failure) {
        // A failed search leaves the same flags as a finished one, so OnTimer still moves on to
        // the scan page and the user is not left with disabled buttons.
        engine::ReportWorkerFailure(ctx, u"The search for partitions", failure);
        ctx.ScanControl.Running = 0;
        ctx.ScanControl.StopOrDone = 1;
      });
  if (!started) {
    // With no worker to do it, the end state is set here and the first timer tick leaves the page.
    ctx.ScanControl.Running = 0;
    ctx.ScanControl.StopOrDone = 1;
  }
  SetTimer(kSearchTimer, 1000, nullptr);
}

// Polls for the end of the search. Running must be 0 as well as StopOrDone set: after a confirmed
// Stop the flags are 1 and 1 and the page waits, and only at 0 and 1 has the worker let go.
void CFirstView_HDD::OnTimer(UINT_PTR id) {
  const engine::ScanControlRecord& control = wizard::Engine().ScanControl;
  if (id == kSearchTimer && control.Running.load() == 0 && control.StopOrDone.load()) {
    // Stopped first, or each further second would show the scan page again.
    KillTimer(kSearchTimer);
    WizardFrameState& frame = wizard::Frame();
    frame.DrivePageActive = 0;
    frame.ScanPageActive = 1;
    frame.PastScanPage = 0;
    frame.PastFileSystemPage = 0;
    wizard::ShowPage(wizard::kScanPage);
    if (ScanPageLink* scanPage = wizard::ScanPage()) scanPage->ShowNavigationButtons();
    if (ScanPanelLink* scanPanel = wizard::ScanPanel()) scanPanel->Repaint();
  }
  CView::OnTimer(id);
}

void CFirstView_HDD::OnStop() {
  engine::ScanControlRecord& control = wizard::Engine().ScanControl;
  if (!control.Running.load() || control.StopOrDone.load()) return;
  // The worker waits at its next poll or report while the user decides.
  control.Pause.Close();
  // Set before the gate opens, so the worker finds the stop request as soon as it is released.
  // Answering No leaves the flag alone and the search carries on.
  if (wizard::AskQuestion(kStopSearchQuestion)) control.StopOrDone = 1;
  control.Pause.Open();
}

// Serves both Back and Home: drops the results, the open disk handle and the chosen source before
// showing the mode page, so that a new mode starts without them.
void CFirstView_HDD::OnBack() {
  engine::EngineContext& ctx = wizard::Engine();
  WizardFrameState& frame = wizard::Frame();
  wizard::ResetResultsForNewMode();
  frame.LoadSnapshotEnabled = 0;
  ctx.SourceDevice.DiskHandle.reset();
  frame.DrivePageActive = 1;
  frame.ScanPageActive = 0;
  frame.PastScanPage = 0;
  frame.PastFileSystemPage = 0;
  if (panel_) panel_->ClearFacts();
  ctx.SourceDevice.SourceKind = engine::kSourceNone;
  wizard::ShowPage(wizard::kModePage);
  wizard::SetExitEnabled(1);
}

// Moves a highlight with Tab while the page itself receives the keys. From step 1, the presses
// highlight Next, then Back, then give the tree the focus; a fourth only returns the step to 1.
// Return runs whichever button is drawn pushed.
void CFirstView_HDD::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_TAB) {
    switch (KeyboardStep) {
      case 1:
        next_.SetState(TRUE);
        KeyboardStep = 2;
        // Makes the tree draw itself as unfocused without moving the real focus.
        tree_.SendMessage(WM_KILLFOCUS);
        break;
      case 2:
        back_.SetState(TRUE);
        next_.SetState(FALSE);
        KeyboardStep = 3;
        break;
      case 3:
        back_.SetState(FALSE);
        KeyboardStep = 4;
        tree_.SetFocus();
        break;
      default:
        KeyboardStep = 1;
        break;
    }
  } else if (key == VK_RETURN) {
    if (next_.GetState() & BST_PUSHED) {
      OnNext();
    } else if (back_.GetState() & BST_PUSHED) {
      OnBack();
    }
  }
  CView::OnKeyDown(key, repeat, flags);
}

void CFirstView_HDD::OnShowWindow(BOOL show, UINT status) {
  CView::OnShowWindow(show, status);
  Invalidate(TRUE);
  // The page can be shown or hidden before the tree has a window.
  if (tree_.GetSafeHwnd()) tree_.Invalidate(TRUE);
}

HBRUSH CFirstView_HDD::OnCtlColor(CDC* dc, CWnd* wnd, UINT /*ctlColor*/) {
  if (wnd && wnd->GetDlgCtrlID() == static_cast<int>(kPromptStaticId)) dc->SetTextColor(RGB(0, 0, 0));
  // A system colour brush belongs to Windows, so it can be returned for each message and must not
  // be deleted.
  return ::GetSysColorBrush(COLOR_WINDOW);
}
