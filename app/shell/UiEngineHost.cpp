/*
 * Turns the engine's reports and questions into calls that run on the user-interface thread. Plain
 * reports are posted and the worker goes on; questions and tree insertions block until the call
 * has run or the closed queue has dropped it. Scan values, save dialog values and result rows come
 * too fast for one call each, so they gather under a lock and one queued call takes what has
 * gathered. Pages are looked up when a call runs, and a report whose page is absent is dropped. At
 * the end the queue is closed before the worker is joined.
 */
#include "UiEngineHost.h"

#include <shlobj.h>
#include <shellapi.h>

#include <chrono>
#include <utility>

#include "CFileOpenSaveDialog.h"
#include "CFirstDisplay.h"
#include "CMainFrame.h"
#include "CPleaseSelectDlg.h"
#include "CProgressDlg.h"
#include "CRecoveryApp.h"
#include "MessageDialogs.h"
#include "PageReports.h"
#include "UiText.h"

namespace {

// The narrow text is converted through the ANSI code page and ends at its first null character.
CString NarrowToCString(const std::string& text) { return CString(text.c_str()); }

// The shell's type name of a file name ("Text Document"), as the results list shows it.
CString ShellTypeName(const CString& name) {
  // With SHGFI_USEFILEATTRIBUTES the shell goes by the name and the given attributes alone, so the
  // file need not exist on any disk.
  SHFILEINFOW info{};
  if (::SHGetFileInfoW(name, FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES) == 0)
    return CString();
  return CString(info.szTypeName);
}

}  // namespace

// Rows waiting for one insertion. A worker's batch is shared between openRowBatch_ and the queued
// call that will insert it; a batch of the user-interface thread has uiRowBatch_ as its one owner.
struct UiEngineHost::ResultRowBatch {
  std::vector<ResultsPageReports::PendingRow> Rows;
};

// Defined here, like the destructor, because the unique_ptr members need CProgressDlg and
// ResultRowBatch as complete types, and the header only declares them.
UiEngineHost::UiEngineHost() = default;

UiEngineHost::~UiEngineHost() {
  // Closing first releases a worker that waits for an answer and drops its further reports, so the
  // join below runs no more calls against pages that may be gone.
  Close();
  StopAndJoinWorker();
}

// The page is looked up when the call runs, not when it is posted, as the page may come or go in
// between. A null entry or a page without the interface fails the cast, and the report is dropped.
template <class Page>
void UiEngineHost::PostToPage(int pageNumber, std::function<void(Page&)> call) {
  PostCall([pageNumber, call = std::move(call)] {
    if (auto* page = dynamic_cast<Page*>(RecoveryApp().Pages[pageNumber])) call(*page);
  });
}

// Runs the call on the page and waits for its result. The fallback comes back when the page is
// absent or the queue is closed. Capturing locals by reference is sound because Invoke returns
// only after the call has run or has been dropped.
template <class Page, class Result>
Result UiEngineHost::AskPage(int pageNumber, Result fallback, std::function<Result(Page&)> call) {
  Result result = fallback;
  CloseRowBatch();
  queue_.Invoke([&] {
    if (auto* page = dynamic_cast<Page*>(RecoveryApp().Pages[pageNumber])) result = call(*page);
  });
  return result;
}

// ---- The worker ------------------------------------------------------------------

bool UiEngineHost::StartWorker(const char* name, std::function<void()> body, EngineWorker::Ended ended) {
  // No copy of the preview's is under way once the worker runs, and none starts then.
  std::unique_lock<std::mutex> resultsInUse;
  // The lock is held until Start has returned. Before Attach there is no context, and the lock
  // stays empty.
  if (ctx_ != nullptr) resultsInUse = std::unique_lock<std::mutex>(ctx_->ResultsInUse);
  return worker_.Start(name, std::move(body), std::move(ended));
}

bool UiEngineHost::WorkerRunning() const { return worker_.Running(); }

// Must run on the user-interface thread, since Drain carries the calls out on whichever thread
// calls it.
void UiEngineHost::StopAndJoinWorker() {
  if (!worker_.Joinable()) return;
  if (ctx_ != nullptr) {
    // Both stop flags are set, as the worker may be scanning or saving. The gate opens last, so a
    // worker that wakes from a pause already finds its stop flag set.
    ctx_->ScanControl.StopOrDone = 1;
    ctx_->SaveControl.StopRequested = 1;
    ctx_->ScanControl.Pause.Open();
  }
  // The worker may be waiting for a report to be carried out: keep carrying them
  // out until it has ended.
  while (worker_.Running()) {
    queue_.Drain();
    ::Sleep(10);
  }
  worker_.Join();
}

// Returns when the worker holds, has ended or the time is up, without telling which; the caller
// has to check. The limit is tested between drains, so a call that takes long, such as a message
// box, can exceed it.
void UiEngineHost::WaitForWorkerToHold(const engine::PauseGate& gate, DWORD milliseconds) {
  const ULONGLONG end = ::GetTickCount64() + milliseconds;
  // The worker may be waiting for a report to be carried out before it gets there.
  while (worker_.Running() && !gate.Holding() && ::GetTickCount64() < end) {
    queue_.Drain();
    ::Sleep(1);
  }
  // The worker may have reported between the last drain and its arrival at the gate; those reports
  // are carried out before the caller goes on. With a limit of 0 this is the single drain.
  queue_.Drain();
}

void UiEngineHost::Close() { queue_.Close(); }

// ---- Page panels -------------------------------------------------------------------

void UiEngineHost::PostToDrivePanel(std::function<void(CFirstDisplay&)> call) {
  // Frame and panel are tested when the call runs, since either may be missing by then.
  PostCall([call = std::move(call)] {
    CMainFrame* frame = RecoveryApp().MainFrame();
    if (frame != nullptr && frame->FirstDisplay != nullptr) call(*frame->FirstDisplay);
  });
}

void UiEngineHost::SetProgressPos(engine::Panel panel, int percent) {
  if (panel == engine::Panel::Drive) PostToDrivePanel([percent](CFirstDisplay& panel) { panel.SetProgressPos(percent); });
  // The scan's percent joins the gathered values, while the drive and file system panels get one
  // call for each report.
  if (panel == engine::Panel::Scan) PostScanPanelValue([percent](ScanPanelValues& values) { values.Progress = percent; });
  if (panel == engine::Panel::FileSystem)
    PostToPage<FileSystemPageReports>(kFileSystemPage,
                                      [percent](FileSystemPageReports& page) { page.ReportFileSystemProgress(percent); });
}

void UiEngineHost::SetStatusText(engine::Panel panel, const std::u16string& text) {
  // The text is converted before posting, so the call owns its copy and does not depend on the
  // engine's string, which may be gone when it runs.
  if (panel == engine::Panel::Drive)
    PostToDrivePanel([text = ToCString(text)](CFirstDisplay& panel) { panel.SetStatusText(text); });
  if (panel == engine::Panel::Scan)
    PostScanPanelValue([text = ToCString(text)](ScanPanelValues& values) { values.Status = text; });
  if (panel == engine::Panel::FileSystem)
    PostToPage<FileSystemPageReports>(kFileSystemPage, [text = ToCString(text)](FileSystemPageReports& page) {
      page.ReportFileSystemStatus(text);
    });
}

void UiEngineHost::SetDrivePrompt(const std::u16string& text) {
  PostToDrivePanel([text = ToCString(text)](CFirstDisplay& panel) { panel.SetPromptText(text); });
}

// The scan page carries out the reports for its panel, buttons, timer and cursor.
template <class Update>
void UiEngineHost::PostScanPanelValue(Update update) {
  uint64_t generation = 0;
  {
    // The first value posts a call and later ones just overwrite what it will find. Progress
    // reports of 5, 6 and 7 made before the call runs cost one call, and the page sees 7.
    std::lock_guard<std::mutex> lock(scanValues_.Lock);
    update(scanValues_);
    if (scanValues_.Pending) return;
    scanValues_.Pending = true;
    generation = scanValues_.Generation;
  }
  // The lock is released by now: on the user-interface thread Post runs the call at once, and
  // locking the same mutex again would deadlock. Using the queue directly instead of PostCall
  // keeps these frequent values from cutting the open row batch into small ones.
  queue_.Post([this, generation] {
    std::array<std::optional<CString>, 6> counters;
    std::optional<int> progress;
    std::optional<CString> status;
    {
      std::lock_guard<std::mutex> lock(scanValues_.Lock);
      // A reset came after this call was posted. Say it carries generation 0 and the reset made it
      // 1: a newer value has its own call waiting behind the reset, so this one must leave both
      // the values and Pending alone. Otherwise the new value would show first and the reset would
      // wipe it.
      if (scanValues_.Generation != generation) return;
      // Swapping with empty locals takes the values and clears them in one step. The page is
      // called later, outside the lock, so a worker is not held up while the windows update.
      counters.swap(scanValues_.Counters);
      progress.swap(scanValues_.Progress);
      status.swap(scanValues_.Status);
      scanValues_.Pending = false;
    }
    auto* page = dynamic_cast<ScanPageReports*>(RecoveryApp().Pages[kScanPage]);
    if (page == nullptr) return;
    if (progress) page->ReportScanProgress(*progress);
    if (status) page->ReportScanStatus(*status);
    for (size_t counter = 0; counter < counters.size(); ++counter)
      if (counters[counter]) page->ReportCounter(static_cast<engine::ScanCounter>(counter), *counters[counter]);
  });
}

void UiEngineHost::ResetCounterCaptions() {
  {
    std::lock_guard<std::mutex> lock(scanValues_.Lock);
    scanValues_.Counters = {};
    // With Pending cleared, the next value this thread reports posts a call of its own, which
    // lines up behind the reset posted below.
    scanValues_.Pending = false;
    ++scanValues_.Generation;
  }
  PostToPage<ScanPageReports>(kScanPage, [](ScanPageReports& page) { page.ReportCounterCaptionsReset(); });
}

void UiEngineHost::SetCounterText(engine::ScanCounter counter, const std::u16string& text) {
  const auto index = static_cast<size_t>(counter);
  PostScanPanelValue([index, text = ToCString(text)](ScanPanelValues& values) {
    // Slots run from 0 to 5; a counter outside them changes nothing.
    if (index < values.Counters.size()) values.Counters[index] = text;
  });
}

void UiEngineHost::HideProgressBar() {
  PostToPage<ScanPageReports>(kScanPage, [](ScanPageReports& page) { page.ReportProgressBarHidden(); });
}

void UiEngineHost::HideStatusText() {
  PostToPage<ScanPageReports>(kScanPage, [](ScanPageReports& page) { page.ReportStatusTextHidden(); });
}

void UiEngineHost::SetButton(engine::PageButton button, engine::ButtonAction action) {
  // This is the one button sent to the file system page, so the action alone is passed; the scan
  // page has several and needs to be told which.
  if (button == engine::PageButton::FileSystemStop) {
    PostToPage<FileSystemPageReports>(kFileSystemPage,
                                      [action](FileSystemPageReports& page) { page.ReportFileSystemStop(action); });
    return;
  }
  PostToPage<ScanPageReports>(kScanPage, [button, action](ScanPageReports& page) { page.ReportButton(button, action); });
}

void UiEngineHost::KillScanTimer() {
  PostToPage<ScanPageReports>(kScanPage, [](ScanPageReports& page) { page.ReportScanTimerKilled(); });
}

void UiEngineHost::ShowWaitCursor() {
  PostToPage<ScanPageReports>(kScanPage, [](ScanPageReports& page) { page.ReportWaitCursor(); });
}

// ---- Trees -------------------------------------------------------------------------

void UiEngineHost::DriveTreeAddPath(const std::string& path) {
  PostToPage<DrivePageReports>(kDrivePage,
                               [path = NarrowToCString(path)](DrivePageReports& page) { page.AddDrivePath(path); });
}

// Partitions go into the scan page's tree, which the user interface never reaches.
void UiEngineHost::DriveTreeAddPartition(const std::string&, const std::string&) {}

void UiEngineHost::DriveTreeExpandRoot() {
  PostToPage<DrivePageReports>(kDrivePage, [](DrivePageReports& page) { page.ExpandDriveTreeRoot(); });
}

engine::TreeItem UiEngineHost::PartitionTreeInsertRoot(const std::u16string& text) {
  // A root is an ordinary insertion with kTreeRootLevel, cast to HTREEITEM, as its parent.
  return PartitionTreeAddItem(text, engine::kTreeRootLevel);
}

// The worker waits because it needs the new item's handle to hang children under it. It gets 0
// when the page is absent or the queue is closed.
engine::TreeItem UiEngineHost::PartitionTreeAddItem(const std::u16string& text, engine::TreeItem parent) {
  return AskPage<FileSystemPageReports, engine::TreeItem>(
      kFileSystemPage, 0, [text = ToCString(text), parent](FileSystemPageReports& page) {
        // The tree's handle travels as the engine's TreeItem and is cast back on the next call, so
        // the engine has to return it unchanged.
        return reinterpret_cast<engine::TreeItem>(
            page.InsertPartitionTreeItem(text, reinterpret_cast<HTREEITEM>(parent)));
      });
}

engine::TreeItem UiEngineHost::ResultTreeInsertItem(const std::u16string& text, engine::TreeItem parent) {
  return AskPage<ResultsPageReports, engine::TreeItem>(
      kResultsPage, 0, [text = ToCString(text), parent](ResultsPageReports& page) {
        return reinterpret_cast<engine::TreeItem>(page.InsertResultTreeItem(text, reinterpret_cast<HTREEITEM>(parent)));
      });
}

// The tree builds its folder levels from the result lists on the user-interface
// thread while the worker waits, so no window is touched from the worker.
void UiEngineHost::ResultTreeAddFatFolders(engine::TreeItem item, uint32_t parentCluster) {
  // The bool is a placeholder, since AskPage must return something; what matters here is the
  // waiting.
  AskPage<ResultsPageReports, bool>(kResultsPage, false, [item, parentCluster](ResultsPageReports& page) {
    page.AddResultFolders(reinterpret_cast<HTREEITEM>(item), parentCluster, true);
    return true;
  });
}

void UiEngineHost::ResultTreeAddNtfsFolders(engine::TreeItem item, uint32_t parentId) {
  AskPage<ResultsPageReports, bool>(kResultsPage, false, [item, parentId](ResultsPageReports& page) {
    // The same page method serves FAT and NTFS: false marks the number as an NTFS id, true as a
    // FAT cluster.
    page.AddResultFolders(reinterpret_cast<HTREEITEM>(item), parentId, false);
    return true;
  });
}

void UiEngineHost::ResultTreeAddFileTypeFolders(engine::TreeItem item, const std::u16string&) {
  AskPage<ResultsPageReports, bool>(kResultsPage, false, [item](ResultsPageReports& page) {
    page.AddResultFileTypeFolders(reinterpret_cast<HTREEITEM>(item));
    return true;
  });
}

void UiEngineHost::ResultTreeExpand(engine::TreeItem item) {
  // Nothing comes back, so the worker goes on at once; the queue's order still puts this after the
  // insertions it made before.
  PostToPage<ResultsPageReports>(kResultsPage, [item](ResultsPageReports& page) {
    page.ExpandResultTreeItem(reinterpret_cast<HTREEITEM>(item));
  });
}

void UiEngineHost::ResultTreeFocus() {
  PostToPage<ResultsPageReports>(kResultsPage, [](ResultsPageReports& page) { page.FocusResultTree(); });
}

int UiEngineHost::ResultTreeCheckState(engine::TreeItem item) {
  return AskPage<ResultsPageReports, int>(kResultsPage, 0, [item](ResultsPageReports& page) {
    return page.ResultTreeCheckState(reinterpret_cast<HTREEITEM>(item));
  });
}

void UiEngineHost::ResultTreeUncheckSubtree(engine::TreeItem item) {
  PostToPage<ResultsPageReports>(kResultsPage, [item](ResultsPageReports& page) {
    page.UncheckResultSubtree(reinterpret_cast<HTREEITEM>(item));
  });
}

void UiEngineHost::ResultTreeSyncListChecks() {
  PostToPage<ResultsPageReports>(kResultsPage, [](ResultsPageReports& page) { page.SyncResultListChecks(); });
}

// ---- Results list ------------------------------------------------------------------

void UiEngineHost::ListDeleteAllRows() {
  // PostToPage closes the open batch first. Rows added earlier are thus inserted before the
  // deletion and go with it, while rows added later start a new batch that survives it.
  PostToPage<ResultsPageReports>(kResultsPage, [](ResultsPageReports& page) { page.DeleteAllResultRows(); });
}

// Every other call closes the open batch, so rows made after it are inserted after it.
void UiEngineHost::CloseRowBatch() {
  {
    std::lock_guard<std::mutex> lock(rowBatchLock_);
    // This only stops the batch from growing. The queued call holds its own reference and still
    // inserts the rows at their place in the queue.
    openRowBatch_.reset();
  }
  // Rows gathered on this thread have to be in the list before the call that follows, so they go
  // in now.
  if (uiRowBatch_ && queue_.OnUiThread()) InsertUiRows();
}

void UiEngineHost::InsertUiRows() {
  // The batch is taken out before the page is called, so a second visit finds none. That is the
  // usual end of the call ListAddRow leaves with PostLater, when CloseRowBatch has already
  // inserted the rows.
  const std::unique_ptr<ResultRowBatch> batch = std::move(uiRowBatch_);
  if (!batch) return;
  if (auto* page = dynamic_cast<ResultsPageReports*>(RecoveryApp().Pages[kResultsPage]))
    page->AddResultRows(batch->Rows);
}

// The key is the last extension in upper case: "a.jpg" and "B.JPG" share ".JPG", and "x.tar.gz"
// gives ".GZ". Names without a dot share the empty key, so the first of them decides the type for
// the rest.
CString UiEngineHost::TypeNameOf(const CString& name) {
  const int dot = name.ReverseFind(L'.');
  CString extension = dot >= 0 ? name.Mid(dot) : CString();
  extension.MakeUpper();
  const std::wstring key(static_cast<LPCWSTR>(extension));
  {
    std::lock_guard<std::mutex> lock(typeNameLock_);
    auto known = typeNames_.find(key);
    if (known != typeNames_.end()) return known->second;
  }
  // The shell is asked outside the lock, so a slow answer does not block the other thread. Two
  // threads may then ask for the same extension; emplace keeps the entry that came first.
  const CString type = ShellTypeName(name);
  std::lock_guard<std::mutex> lock(typeNameLock_);
  typeNames_.emplace(key, type);
  return type;
}

void UiEngineHost::PostCall(std::function<void()> call) {
  CloseRowBatch();
  queue_.Post(std::move(call));
}

// After the queue is closed a worker's call is dropped without running, so callers must set their
// result to a sensible default beforehand.
void UiEngineHost::InvokeCall(const std::function<void()>& call) {
  CloseRowBatch();
  queue_.Invoke(call);
}

void UiEngineHost::ListAddRow(const engine::ResultRow& row) {
  ResultsPageReports::PendingRow pending;
  pending.Name = ToCString(row.Name);
  pending.Type = ToCString(row.TypeText);
  // The shell's type is a fallback for files that came without a type text. The prefix for deleted
  // files is added after the lookup, so typeNames_ holds the plain type for both: "Text Document"
  // becomes "Deleted Text Document" on this row alone.
  if (row.RowKind == engine::ResultRow::Kind::File && pending.Type.IsEmpty()) {
    pending.Type = TypeNameOf(pending.Name);
    if (row.Deleted) pending.Type = L"Deleted " + pending.Type;
  }
  for (const std::u16string& column : row.Columns) pending.Columns.push_back(ToCString(column));
  if (queue_.OnUiThread()) {
    if (!uiRowBatch_) {
      // Closes the worker's batch before the drain, so rows the worker adds from now on form a new
      // batch instead of joining one that is about to be inserted.
      CloseRowBatch();
      queue_.Drain();  // the workers' earlier calls first
      uiRowBatch_ = std::make_unique<ResultRowBatch>();
      // A filler always ends with another call, which inserts the rows; should one
      // not, they go in once the messages are read again.
      queue_.PostLater([this] { InsertUiRows(); });
    }
    uiRowBatch_->Rows.push_back(std::move(pending));
    return;
  }
  // A worker's rows gather while the user-interface thread is busy and go in together.
  std::shared_ptr<ResultRowBatch> batch;
  {
    std::lock_guard<std::mutex> lock(rowBatchLock_);
    // An open batch has its call still to come, so the row just joins it and nothing more is
    // posted.
    if (openRowBatch_) {
      openRowBatch_->Rows.push_back(std::move(pending));
      return;
    }
    openRowBatch_ = std::make_shared<ResultRowBatch>();
    openRowBatch_->Rows.push_back(std::move(pending));
    batch = openRowBatch_;
  }
  // Posted on the queue directly, because PostCall would close the batch just opened and each row
  // would end up in a batch of its own.
  queue_.Post([this, batch] {
    {
      std::lock_guard<std::mutex> lock(rowBatchLock_);
      // Closes the batch only if it is still the open one: CloseRowBatch may have let it go and a
      // later row may have opened another, which has its own call. Once closed it gets no more
      // rows, so the rows are read below without the lock.
      if (openRowBatch_ == batch) openRowBatch_.reset();
    }
    if (auto* page = dynamic_cast<ResultsPageReports*>(RecoveryApp().Pages[kResultsPage]))
      page->AddResultRows(batch->Rows);
  });
}

void UiEngineHost::ListSetReportView() {
  PostToPage<ResultsPageReports>(kResultsPage, [](ResultsPageReports& page) { page.SetResultsReportView(); });
}

void UiEngineHost::ListSetRowChecked(int) {}
void UiEngineHost::SetSelectedSizeText(const std::u16string& text) {
  PostToPage<ResultsPageReports>(kResultsPage,
                                 [text = ToCString(text)](ResultsPageReports& page) { page.ShowSelectedSize(text); });
}

// The File Types dialog loads the database on the user-interface thread, so these
// reach its tree at once, through the scan page that has it open.
void UiEngineHost::FileTypeTreeAddTypeItem(const std::u16string& category, const std::u16string& extension) {
  PostToPage<ScanPageReports>(kScanPage, [category = ToCString(category), extension = ToCString(extension)](
                                             ScanPageReports& page) { page.AddFileType(category, extension); });
}

void UiEngineHost::FileTypeTreeAddSignature(const engine::SignatureRecord& record) {
  // The call keeps its own copy of the record, so the caller's may change or go away.
  PostToPage<ScanPageReports>(kScanPage, [record](ScanPageReports& page) { page.AddFileTypeSignature(record); });
}

void UiEngineHost::FileTypeTreeToggleRootCheck() {
  PostToPage<ScanPageReports>(kScanPage, [](ScanPageReports& page) { page.ToggleFileTypeRootCheck(); });
}

void UiEngineHost::FileTypeTreeToggleRootExpand() {
  PostToPage<ScanPageReports>(kScanPage, [](ScanPageReports& page) { page.ToggleFileTypeRootExpand(); });
}
// The save dialog shows the latest file, count and progress; a new file's report
// also sets the progress back to its start.
template <class Update>
void UiEngineHost::PostSaveDialogValue(Update update) {
  {
    // As with the scan values, one waiting call serves the reports made before it runs. There is
    // no generation here, because nothing withdraws a call once posted.
    std::lock_guard<std::mutex> lock(saveValues_.Lock);
    update(saveValues_);
    if (saveValues_.Pending) return;
    saveValues_.Pending = true;
  }
  // The lock is free again before this, since on the user-interface thread the call runs at once
  // and takes it itself.
  PostCall([this] {
    std::optional<CString> folder, name;
    std::optional<int> progress;
    int filesProcessed = 0;
    {
      std::lock_guard<std::mutex> lock(saveValues_.Lock);
      folder.swap(saveValues_.Folder);
      name.swap(saveValues_.Name);
      progress.swap(saveValues_.Progress);
      // The count is copied and not cleared; it is used only together with a folder and name,
      // which SaveReportFile sets in the same update.
      filesProcessed = saveValues_.FilesProcessed;
      saveValues_.Pending = false;
    }
    auto* page = dynamic_cast<SaveDialogReports*>(RecoveryApp().Pages[kResultsPage]);
    if (page == nullptr) return;
    // The file goes first because its report puts the progress back to the start; the other way
    // round the new percent would be lost.
    if (folder && name) page->ReportSaveFile(*folder, *name, filesProcessed);
    if (progress) page->ReportSaveProgress(*progress);
  });
}

void UiEngineHost::SaveReportFile(const std::u16string& folder, const std::u16string& name, int filesProcessed) {
  PostSaveDialogValue([folder = ToCString(folder), name = ToCString(name), filesProcessed](SaveDialogValues& values) {
    values.Folder = folder;
    values.Name = name;
    values.FilesProcessed = filesProcessed;
    // A percent still waiting belongs to the previous file. If one file stood at 80 and the next
    // is reported, the 80 is discarded, so it does not appear under the new name.
    values.Progress.reset();
  });
}

void UiEngineHost::SaveReportProgress(int percent) {
  PostSaveDialogValue([percent](SaveDialogValues& values) { values.Progress = percent; });
}

// ---- Progress dialog and pages -----------------------------------------------------

void UiEngineHost::BeginProgressDialog(const std::u16string&) {
  // The worker waits until the dialog exists. progressDialog_ is created, moved and destroyed
  // inside calls on the user-interface thread, which is why it has no lock.
  InvokeCall([this] {
    progressDialog_ = std::make_unique<CProgressDlg>();
    CMainFrame* frame = RecoveryApp().MainFrame();
    if (!progressDialog_->Create(frame)) {
      // Without a window the object is dropped, and the later position and end calls find null and
      // do nothing.
      progressDialog_.reset();
      return;
    }
    progressDialog_->SetRange(0, 100);
    // The frame keeps only the window handle, which EndProgressDialog sets back to null once the
    // window is destroyed.
    if (frame != nullptr) frame->SnapshotProgressWindow = progressDialog_->GetSafeHwnd();
  });
}

void UiEngineHost::SetProgressDialogPos(int percent) {
  PostCall([this, percent] {
    if (progressDialog_) progressDialog_->SetPos(percent);
  });
}

void UiEngineHost::EndProgressDialog() {
  InvokeCall([this] {
    if (!progressDialog_) return;
    // The window is destroyed while its object still exists, and only then is the object deleted.
    progressDialog_->DestroyWindow();
    progressDialog_.reset();
    if (CMainFrame* frame = RecoveryApp().MainFrame()) frame->SnapshotProgressWindow = nullptr;
  });
}

void UiEngineHost::ShowWizardPage(int page) {
  PostCall([page] { RecoveryApp().ShowWizardPage(page); });
}

// ---- Messages and questions --------------------------------------------------------

// The engine's texts are plain and may hold paths and names from the disk: they
// are escaped before the markup box sees them.
void UiEngineHost::ShowMessage(const std::u16string& text, int32_t kind) {
  // The text is captured by reference, which holds because the worker stays in this method until
  // the box is closed or the call is dropped.
  InvokeCall([&] { ShowMessageRequest(EscapeMarkupText(ToCString(text)), kind); });
}

bool UiEngineHost::AskQuestion(const std::u16string& text, int32_t kind) {
  // Stays false when the queue is closed before the question is put, so an unasked question counts
  // as a no.
  bool yes = false;
  InvokeCall([&] { yes = AskQuestionRequest(EscapeMarkupText(ToCString(text)), kind); });
  return yes;
}

// The search waits while the user chooses on the user-interface thread.
std::optional<int32_t> UiEngineHost::AskPartitionSearchChoice() {
  std::optional<int32_t> choice;
  // The leading :: picks the free function that shows the dialog; without it the name would mean
  // this method, which would call itself without end.
  InvokeCall([&] { choice = ::AskPartitionSearchChoice(); });
  return choice;
}

std::optional<std::u16string> UiEngineHost::BrowseForFolder(const std::u16string& title) {
  std::optional<std::u16string> chosen;
  InvokeCall([&] {
    const CString caption = ToCString(title);
    BROWSEINFOW browse{};
    CView* results = RecoveryApp().Pages[kResultsPage];
    browse.hwndOwner = results != nullptr ? results->GetSafeHwnd() : nullptr;
    browse.lpszTitle = caption;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    // Null means the user cancelled, and the result stays empty. Otherwise the item list belongs
    // to the caller and is freed below whether or not it yields a path.
    PIDLIST_ABSOLUTE folder = ::SHBrowseForFolderW(&browse);
    if (folder == nullptr) return;
    wchar_t path[MAX_PATH] = {};
    // Fails for a folder that has no file system path, which then counts as no choice.
    if (::SHGetPathFromIDListW(folder, path)) chosen = ToU16(CString(path));
    ::CoTaskMemFree(folder);
  });
  return chosen;
}

std::optional<std::u16string> UiEngineHost::AskSnapshotPath(bool forOpening) {
  std::optional<std::u16string> chosen;
  InvokeCall([&] {
    // Opening requires a file that exists; for saving the user may type a new name.
    const DWORD flags = forOpening ? OFN_FILEMUSTEXIST | OFN_HIDEREADONLY : OFN_HIDEREADONLY;
    CFileOpenSaveDialog dialog(forOpening ? TRUE : FALSE, L"vbrx", nullptr, flags,
                               L"Pelmo Files (*.vbrx)|*.vbrx||", RecoveryApp().MainFrame());
    // The path is copied out while the dialog object still exists; any answer but OK leaves the
    // result empty.
    if (dialog.DoModal() == IDOK) chosen = ToU16(dialog.GetPathName());
  });
  return chosen;
}
