// What the wizard pages use of the shell (WizardLinks.h), served by the application
// object, the main frame and the message dialogs.
#include "CMainFrame.h"
#include "CRecoveryApp.h"
#include "CResultListCtrl.h"
#include "MessageDialogs.h"
#include "PageReports.h"
#include "PageTexts.h"
#include "UiEngineHost.h"
#include "Win32DriveCatalogue.h"
#include "results/ResultStore.h"
#include "WizardLinks.h"

namespace {

// Subitem number given to the columns after the first; the first one gets -1.
constexpr int kColumnSubItem = 100;

}  // namespace

void PrepareResultColumns(CListCtrl& list, int recoveryMode) {
  // Column 0 is deleted until the call fails: the columns behind it move down by one after a
  // deletion, so index 0 stays right until the list has none.
  while (list.DeleteColumn(0)) {
  }
  int index = 0;
  for (const pages::ListColumnSpec& column : pages::ResultColumnsForMode(recoveryMode)) {
    // The title holds 16-bit units, as wchar_t does on Windows; passing its length means that it
    // needs no terminator.
    const CString title(reinterpret_cast<const wchar_t*>(column.Title.data()), static_cast<int>(column.Title.size()));
    list.InsertColumn(index, title, LVCFMT_LEFT, column.Width, index == 0 ? -1 : kColumnSubItem);
    ++index;
  }
  // New header items: the column icons again.
  if (auto* results = dynamic_cast<CResultListCtrl*>(&list)) results->SetHeaderImages();
}

namespace wizard {

WizardFrameState& Frame() { return *RecoveryApp().MainFrame(); }

engine::EngineContext& Engine() { return RecoveryApp().Engine(); }

engine::DriveCatalogue& DriveCatalogue() { return RecoveryApp().DriveCatalogue(); }

// Null for an index outside the page list. The accessors below hand that null to dynamic_cast,
// which passes it on, so their callers must expect a null link.
CView* Page(int index) {
  if (index < 0 || index >= static_cast<int>(RecoveryApp().Pages.size())) return nullptr;
  return RecoveryApp().Pages[index];
}

void ShowPage(int index) { RecoveryApp().ShowWizardPage(index); }

void SetExitEnabled(int enabled) { RecoveryApp().MainFrame()->SetExitEnabled(enabled); }

void ShowMessage(const CString& text, int kind) { ShowMessageRequest(text, kind); }

bool AskQuestion(const CString& text) { return AskQuestionRequest(text); }

// The third argument is what sets this question apart from AskQuestion; the kind has to be spelled
// out to reach it.
bool AskQuestionNoByDefault(const CString& text) { return AskQuestionRequest(text, kMessageQuestion, true); }

CListCtrl* ResultsList() {
  auto* results = dynamic_cast<ResultsPageReports*>(Page(kResultsPage));
  return results != nullptr ? results->ResultList() : nullptr;
}

ScanPanelLink* ScanPanel() {
  auto* scan = dynamic_cast<ScanPageReports*>(Page(kScanPage));
  return scan != nullptr ? scan->ScanPanel() : nullptr;
}

ScanPageLink* ScanPage() { return dynamic_cast<ScanPageLink*>(Page(kScanPage)); }

bool StartWorker(const char* name, std::function<void()> body,
                 std::function<void(const std::u16string& failure)> ended) {
  return RecoveryApp().Host().StartWorker(name, std::move(body), std::move(ended));
}

void PostAfterWorkerReports(std::function<void()> call) { RecoveryApp().Host().Queue().Post(std::move(call)); }

void WaitForWorkerToHold(const engine::PauseGate& gate) { RecoveryApp().Host().WaitForWorkerToHold(gate, 500); }

void ResetResultsForNewMode() {
  if (CListCtrl* list = ResultsList()) {
    while (list->DeleteColumn(0)) {
    }
  }
  // The cast gives null both for a missing list and for a list of another class; the else branch
  // then has the engine delete the temporary preview files.
  if (auto* results = dynamic_cast<CResultListCtrl*>(ResultsList())) {
    results->DeleteTempCopies();
    results->ForgetTempCopies();
    CResultListCtrl::ClearPreviewOnPaint = 1;
  } else {
    engine::DeleteTempPreviewFiles(Engine(), {});
  }
}

}  // namespace wizard
