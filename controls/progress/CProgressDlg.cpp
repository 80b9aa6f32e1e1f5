/*
 * Runs a modeless progress dialog that behaves like a modal one: Create disables the owner window
 * and DestroyWindow enables it again. The working code calls SetPos, which also pumps waiting
 * messages so the dialog can repaint and its Cancel button can respond. SetPos and DestroyWindow
 * may be called from another thread; they then hand the work to the window's thread by message.
 * Range and step are kept in fields, so they can be set before the window exists.
 */
#include "CProgressDlg.h"

#include "ProgressMath.h"
#include "SkinRegion.h"

namespace {

constexpr UINT WM_PROGRESS_DESTROY = WM_APP + 0x126;

}  // namespace

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
  ON_MESSAGE(WM_PROGRESS_SETPOS, OnSetPosMessage)
  ON_MESSAGE(WM_PROGRESS_DESTROY, OnDestroyRequest)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(UINT captionId) : captionId_(captionId ? captionId : IDS_PROGRESS_CAPTION) {
  SetSkinBitmap(static_cast<HBITMAP>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_PROGRESS_SKIN),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  ellipseRegion_.Attach(::CreateEllipticRgn(33, 34, 34, 35));
}

CProgressDlg::~CProgressDlg() {
  if (m_hWnd) DestroyWindow();
}

void CProgressDlg::SetSkinBitmap(HBITMAP bitmap) {
  // The dialog owns the bitmap from here on and deletes it when it is replaced. A null bitmap
  // leaves no skin, and the background is then erased in the default way.
  skin_.DeleteObject();
  skinRegion_.DeleteObject();
  if (!bitmap) return;
  skin_.Attach(bitmap);
  // Kept with the dialog; the window stays rectangular.
  skinRegion_.Attach(CreateRegionFromBitmap(bitmap, RGB(0, 255, 0), 0));
}

bool CProgressDlg::OnOwnThread() const {
  // Having no window counts as the own thread; callers deal with a null m_hWnd themselves.
  return !m_hWnd || ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId();
}

BOOL CProgressDlg::Create(CWnd* parent) {
  CWnd* owner = CWnd::GetSafeOwner(parent);
  owner_ = owner ? owner->GetSafeHwnd() : nullptr;
  // An owner that was already disabled is left alone, and the flag stays unset so that closing
  // does not enable it.
  if (owner_ && ::IsWindowEnabled(owner_)) {
    ::EnableWindow(owner_, FALSE);
    ownerDisabled_ = TRUE;
  }
  if (!CDialog::Create(IDD_PROGRESS_DIALOG, parent)) {
    if (ownerDisabled_) ::EnableWindow(owner_, TRUE);
    ownerDisabled_ = FALSE;
    return FALSE;
  }
  return TRUE;
}

BOOL CProgressDlg::DestroyWindow() {
  if (!OnOwnThread()) {
    // Windows are the user-interface thread's: ask it to close the dialog.
    ::PostMessageW(m_hWnd, WM_PROGRESS_DESTROY, 0, 0);
    return TRUE;
  }
  // The owner is enabled before the dialog goes; while it is disabled, Windows could not activate
  // it and might bring another program's window forward.
  if (ownerDisabled_ && owner_) {
    ::EnableWindow(owner_, TRUE);
    ownerDisabled_ = FALSE;
  }
  return m_hWnd ? CDialog::DestroyWindow() : FALSE;
}

LRESULT CProgressDlg::OnDestroyRequest(WPARAM, LPARAM) {
  DestroyWindow();
  return 0;
}

BOOL CProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  percentLabel_.SubclassDlgItem(IDC_PROGRESS_PERCENT, this);
  bar_.SubclassDlgItem(IDC_PROGRESS_BAR, this);
  // Applies the values stored before the window existed. The range comes first because the control
  // limits a position to its current range.
  bar_.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower_, upper_));
  bar_.SendMessage(PBM_SETSTEP, step_);
  bar_.SendMessage(PBM_SETPOS, lower_);
  if (!caption_.LoadString(captionId_)) caption_ = L"Progress...";
  SetWindowText(caption_);
  return TRUE;
}

void CProgressDlg::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  if (bar_.GetSafeHwnd()) bar_.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
}

int CProgressDlg::SetStep(int step) {
  const int old = step_;
  step_ = step;
  if (bar_.GetSafeHwnd()) bar_.SendMessage(PBM_SETSTEP, step);
  return old;
}

int CProgressDlg::SetPos(int position) {
  if (!m_hWnd) return 0;
  // SendMessageW blocks the calling thread until the window's thread has run OnSetPosMessage,
  // which calls SetPos again over there.
  if (!OnOwnThread()) return static_cast<int>(::SendMessageW(m_hWnd, WM_PROGRESS_SETPOS, position, 0));
  PumpMessages();
  if (!m_hWnd) return 0;  // the pump may have closed the dialog
  const int previous = static_cast<int>(bar_.SendMessage(PBM_SETPOS, position));
  UpdatePercentText(position);
  return previous;
}

LRESULT CProgressDlg::OnSetPosMessage(WPARAM position, LPARAM) { return SetPos(static_cast<int>(position)); }

void CProgressDlg::PumpMessages() {
  MSG message;
  // The null window filter takes messages for all of this thread's windows, so handlers elsewhere
  // in the program may run during SetPos.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The program is ending: the outer loop must see the quit, and the
      // operation that shows this dialog ends as if cancelled.
      quitReceived_ = TRUE;
      cancelled_ = TRUE;
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    // m_hWnd is checked for each message, since an earlier one may have destroyed the dialog.
    if (m_hWnd && ::IsDialogMessageW(m_hWnd, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void CProgressDlg::UpdatePercentText(int position) {
  const int percent = progress::PercentOf(position, lower_, upper_);
  const CString label(progress::PercentLabel(percent).c_str());
  if (percentLabel_.GetSafeHwnd()) {
    CString current;
    percentLabel_.GetWindowText(current);
    // Setting the label only when it differs avoids needless repainting for positions with the
    // same percentage.
    if (current != label) percentLabel_.SetWindowText(label);
  }
}

// Only records the request. The base class is not called, so the dialog stays open until
// DestroyWindow is called.
void CProgressDlg::OnCancel() { cancelled_ = TRUE; }

BOOL CProgressDlg::OnEraseBkgnd(CDC* dc) {
  BITMAP info{};
  if (!skin_.GetSafeHandle() || !skin_.GetBitmap(&info)) return static_cast<BOOL>(Default());
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return static_cast<BOOL>(Default());
  CBitmap* old = memory.SelectObject(&skin_);
  dc->BitBlt(0, 0, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
  // The skin must be out of the memory context before that context is destroyed.
  memory.SelectObject(old);
  return TRUE;
}

// Nothing to draw over the skin, but the paint is begun so that erased areas
// (under a label whose text changed) are erased rather than left as they were.
void CProgressDlg::OnPaint() { CPaintDC dc(this); }
