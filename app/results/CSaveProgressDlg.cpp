#include "CSaveProgressDlg.h"

#include "MessageDialogs.h"
#include "ResourceIds.h"
#include "SkinDrawing.h"
#include "UiText.h"
#include "WizardLinks.h"

namespace {

constexpr UINT kSaveEndedMessage = WM_APP + 0x51;
constexpr wchar_t kStopQuestion[] = L"Do you want to stop the saving process?";
constexpr wchar_t kCloseRefusal[] = L"Please Stop Saving first";
constexpr wchar_t kApplicationName[] = L"Pelmo Windows Data Recovery";
constexpr wchar_t kNothingSaved[] = L"No file was saved.";

}  // namespace

CSaveProgressDlg* CSaveProgressDlg::open_ = nullptr;

BEGIN_MESSAGE_MAP(CSaveProgressDlg, CDialog)
  ON_BN_CLICKED(IDC_SAVE_SKIP, OnSkip)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(kSaveEndedMessage, OnSaveEnded)
END_MESSAGE_MAP()

CSaveProgressDlg::CSaveProgressDlg(CWnd* parent, engine::SaveSelection selection)
    : CDialog(IDD_SAVE_PROGRESS, parent), selection_(std::move(selection)) {
  background_ = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_SKIN_SAVE_PROGRESS),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

CSaveProgressDlg::~CSaveProgressDlg() {
  if (background_ != nullptr) ::DeleteObject(background_);
}

BOOL CSaveProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  open_ = this;
  bar_.SubclassDlgItem(IDC_SAVE_PROGRESS, this);
  stop_.SubclassDlgItem(IDOK, this);
  stop_.Pressed = [this] { HoldForStop(); };
  stop_.PressEnded = [this] { EndPressHold(); };
  SendDlgItemMessage(IDC_SAVE_PROGRESS, PBM_SETRANGE32, 0, 99);
  engine::EngineContext& ctx = wizard::Engine();
  HWND self = m_hWnd;
  const bool started = wizard::StartWorker(
      "save",
      [this, &ctx] {
        engine::SaveControlRecord& control = ctx.SaveControl;
        control.StopRequested = 0;
        control.SkipRequested = 0;
        control.FilesProcessed = 0;
        control.SaveFinished = 0;
        // The dialog stays open until the end's notice arrives, so its members are still there.
        tally_ = engine::SaveCheckedItems(ctx, selection_);
      },
      [this, self, &ctx](const std::u16string& failure) {
        // The one end of the save, however it went: the engine ends a save that
        // cannot go on with its tally; anything that escaped it is told here.
        if (!failure.empty() && tally_.CouldNotGoOn.empty()) tally_.CouldNotGoOn = failure;
        engine::SaveControlRecord& control = ctx.SaveControl;
        stopped_ = control.StopRequested.load() != 0;
        control.StopRequested = 0;
        control.SkipRequested = 0;
        control.FilesProcessed = 0;
        control.SaveFromFindResults = 0;
        control.SaveFinished = 1;
        // Behind the worker's last reports: the last file is shown before the end is told.
        wizard::PostAfterWorkerReports([self] { ::PostMessageW(self, kSaveEndedMessage, 0, 0); });
      });
  if (!started) {
    wizard::ShowMessage(L"Another task is still running. Please wait until it ends.", engine::kMessageError);
    EndDialog(IDCANCEL);
  }
  return TRUE;
}

void CSaveProgressDlg::ReportFile(const CString& folder, const CString& name, int filesProcessed) {
  SetDlgItemText(IDC_SAVE_PATH, folder);
  SetDlgItemText(IDC_SAVE_FILE, name);
  CString count;
  count.Format(L"%d", filesProcessed);
  SetDlgItemText(IDC_SAVE_COUNT, count);
  SendDlgItemMessage(IDC_SAVE_PROGRESS, PBM_SETPOS, 0, 0);
}

void CSaveProgressDlg::ReportProgress(int percent) {
  SendDlgItemMessage(IDC_SAVE_PROGRESS, PBM_SETPOS, percent < 0 ? 0 : percent > 99 ? 99 : percent, 0);
}

bool CSaveProgressDlg::SaveEnded() { return wizard::Engine().SaveControl.SaveFinished.load() != 0; }

void CSaveProgressDlg::HoldForStop() {
  engine::EngineContext& ctx = wizard::Engine();
  if (pressHold_ || asking_ || ctx.SaveControl.StopRequested.load() != 0 || SaveEnded()) return;
  ctx.ScanControl.Pause.Close();
  pressHold_ = true;
}

void CSaveProgressDlg::EndPressHold() {
  if (!pressHold_) return;
  pressHold_ = false;
  wizard::Engine().ScanControl.Pause.Open();
}

bool CSaveProgressDlg::WhileAsking(const std::function<bool()>& ask) {
  asking_ = true;
  const bool answer = ask();
  asking_ = false;
  return answer;
}

void CSaveProgressDlg::OnStop() {
  engine::EngineContext& ctx = wizard::Engine();
  if (asking_) return;
  // The question takes the hold of the press over, or nothing holds the save.
  pressHold_ = false;
  engine::PauseGate& gate = ctx.ScanControl.Pause;
  if (ctx.SaveControl.StopRequested.load() != 0 || SaveEnded()) {
    gate.Open();
    return;
  }
  // The save holds before it asks, inside the file the dialog then shows, and
  // waits there while the user answers: nothing changes on the disk meanwhile,
  // and Skip cuts that file. A save in a slow read comes to no hold in time: the
  // question then asks while it runs, and it may end meanwhile.
  gate.Close();
  wizard::WaitForWorkerToHold(gate);
  if (SaveEnded()) {  // it ended first: nothing left to stop
    gate.Open();
    return;
  }
  const bool yes = WhileAsking([] { return wizard::AskQuestion(kStopQuestion); });
  // Looked at again: a save that ended while the question was open is not stopped.
  if (yes && !SaveEnded()) {
    if (CWnd* stop = GetDlgItem(IDOK)) stop->EnableWindow(FALSE);
    ctx.SaveControl.StopRequested = 1;
  }
  gate.Open();
  if (endWaits_) TellEnd();
}

void CSaveProgressDlg::OnSkip() { wizard::Engine().SaveControl.SkipRequested = 1; }

void CSaveProgressDlg::OnClose() {
  if (asking_) return;
  engine::EngineContext& ctx = wizard::Engine();
  ctx.ScanControl.Pause.Close();
  WhileAsking([this] { return ::MessageBoxW(m_hWnd, kCloseRefusal, kApplicationName, MB_OK) == IDOK; });
  ctx.ScanControl.Pause.Open();
  if (endWaits_) TellEnd();
}

void CSaveProgressDlg::OnDestroy() {
  if (open_ == this) open_ = nullptr;
  CDialog::OnDestroy();
}

BOOL CSaveProgressDlg::OnEraseBkgnd(CDC* dc) {
  if (!DrawSkinAtOrigin(dc, background_)) return CDialog::OnEraseBkgnd(dc);
  return TRUE;
}

LRESULT CSaveProgressDlg::OnSaveEnded(WPARAM, LPARAM) {
  // Not told inside the loop of a question of the dialog's: after its answer.
  if (asking_)
    endWaits_ = true;
  else
    TellEnd();
  return 0;
}

void CSaveProgressDlg::TellEnd() {
  endWaits_ = false;
  EndPressHold();
  engine::SaveControlRecord& control = wizard::Engine().SaveControl;
  control.SaveFinished = 0;
  // An answer given after the worker's end stops nothing: no flag outlives the save.
  control.StopRequested = 0;
  control.SkipRequested = 0;
  if (CWnd* stop = GetDlgItem(IDOK)) stop->EnableWindow(FALSE);
  if (CWnd* skip = GetDlgItem(IDC_SAVE_SKIP)) skip->EnableWindow(FALSE);
  // The last file's report is on screen while the end is told.
  UpdateWindow();
  // Only a save in which every file came out whole is reported as a success; a
  // save that wrote nothing (the user kept away from the source volume) is no
  // success either. After Stop, or a save that could not go on, the user learns
  // why, how many ticked files it never came to and what became of every file it
  // handled, never the success message.
  if (tally_.Handled() == 0 && !stopped_ && tally_.CouldNotGoOn.empty()) {
    ShowMessageRequest(EscapeMarkupText(kNothingSaved), engine::kMessageInformation);
  } else {
    const std::u16string text = stopped_ ? engine::StoppedSaveEndText(tally_) : engine::SaveEndText(tally_);
    ShowMessageRequest(EscapeMarkupText(ToCString(text)), engine::kMessageInformation);
  }
  EndDialog(IDCANCEL);
}
