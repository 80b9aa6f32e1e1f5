/*
 * Shows the text and kind held in one shared record, as a markup box for kinds 1 to 3 and as a
 * template dialog for other kinds. DoModal makes that choice, so the record must be filled before
 * it runs. The helper functions near the end fill it and run the dialog in that order. Each new
 * request overwrites the one before.
 */
#include "MessageDialogs.h"

#include "CRecoveryApp.h"
#include "MarkupMessageBox.h"
#include "MarkupScan.h"
#include "ResourceIds.h"
#include "SkinDrawing.h"
#include "UiText.h"

namespace {

constexpr wchar_t kMessageCaption[] = L"Pelmo Windows Data Recovery";
constexpr wchar_t kQuestionCaption[] = L"Pelmo Windows Recovery";
constexpr int kMarkupFillEffect = 12;
constexpr UINT kMessageIconId = 1041;
constexpr UINT kMessageTextId = 1079;

UINT IconOfKind(int kind) {
  switch (kind) {
    case kMessageInformation: return MB_ICONINFORMATION;
    case kMessageError: return MB_ICONHAND;
    default: return MB_ICONQUESTION;
  }
}

bool IsMarkupKind(int kind) { return kind >= kMessageInformation && kind <= kMessageQuestion; }

// The box's own defaults except the window background: a fill in one colour.
MarkupMessageBoxParams BoxParams(COLORREF colour) {
  MarkupMessageBoxParams params;
  params.windowBackground.separatorStyle = 0;
  params.windowBackground.separatorAlignment = 2;
  params.windowBackground.separatorText = nullptr;
  params.windowBackground.fillEffect = kMarkupFillEffect;
  params.windowBackground.color1 = colour;
  params.windowBackground.color2 = colour;
  params.windowBackground.color3 = colour;
  return params;
}

int ShowMarkupBox(LPCWSTR caption, UINT buttons, COLORREF background) {
  const CString text = ToCString(MessageRequest().Text);
  const MarkupMessageBoxParams params = BoxParams(background);
  return MarkupMessageBox(nullptr, text, caption, buttons | IconOfKind(MessageRequest().Kind), &params);
}

}  // namespace

// Engine() dereferences a pointer that InitInstance fills, so this must not be called before the
// engine context is made.
engine::MessageRequestRecord& MessageRequest() { return RecoveryApp().Engine().MessageRequest; }

BEGIN_MESSAGE_MAP(CAppMessageDlg, CDialog)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CAppMessageDlg::CAppMessageDlg(CWnd* parent) : CDialog(IDD_MESSAGE, parent), skin_(LoadSkinBitmap(IDB_SKIN_MESSAGE)) {}

// The dialog owns its skin bitmap, which stays null when loading failed.
CAppMessageDlg::~CAppMessageDlg() {
  if (skin_ != nullptr) ::DeleteObject(skin_);
}

void CAppMessageDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kMessageIconId, icon_);
  DDX_Control(exchange, IDOK, ok_);
}

BOOL CAppMessageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The template has no label of its own; the text goes into one made here.
  CRect area;
  GetClientRect(&area);
  // Leaves 40 pixels free at the bottom: a client area of 300 by 150 gives a label of 276 by 100.
  area.DeflateRect(12, 10, 12, 40);
  text_.Create(ToCString(MessageRequest().Text), WS_CHILD | WS_VISIBLE, area, this, kMessageTextId);
  // A control made in code starts with the system font, so it is given the dialog's.
  text_.SetFont(GetFont());
  return TRUE;
}

// TRUE tells Windows the background is done; without a skin the default erase runs instead.
BOOL CAppMessageDlg::OnEraseBkgnd(CDC* dc) {
  if (!DrawSkinAtOrigin(dc, skin_)) return CDialog::OnEraseBkgnd(dc);
  return TRUE;
}

INT_PTR CAppMessageDlg::DoModal() {
  if (!IsMarkupKind(MessageRequest().Kind)) return CDialog::DoModal();
  return ShowMarkupBox(kMessageCaption, MB_OK, RGB(255, 255, 255));
}

CQuestionDlg::CQuestionDlg(CWnd* parent) : CAppMessageDlg(parent) {}

CQuestionDlg::~CQuestionDlg() = default;

void CQuestionDlg::DoDataExchange(CDataExchange* exchange) {
  CAppMessageDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDCANCEL, cancel_);
}

INT_PTR CQuestionDlg::DoModal() {
  // OK becomes 1 and every other result 2, so cancelling the dialog counts as No.
  if (!IsMarkupKind(MessageRequest().Kind)) return CDialog::DoModal() == IDOK ? 1 : 2;
  const UINT buttons = MB_YESNO | (noByDefault_ ? MB_DEFBUTTON2 : 0);
  // Only IDYES gives 1, so a box that fails to open also counts as No.
  return ShowMarkupBox(kQuestionCaption, buttons, ::GetSysColor(COLOR_BTNFACE)) == IDYES ? 1 : 2;
}

void ShowMessageRequest(const CString& text, int kind) {
  MessageRequest().Text = ToU16(text);
  CAppMessageDlg dialog;
  MessageRequest().Kind = kind;
  dialog.DoModal();
}

bool AskQuestionRequest(const CString& text, int kind, bool noByDefault) {
  MessageRequest().Text = ToU16(text);
  CQuestionDlg dialog;
  dialog.SetNoByDefault(noByDefault);
  MessageRequest().Kind = kind;
  return dialog.DoModal() == 1;
}

// Meant for the inserted parts only: escaping a whole message would also turn its intended markup
// into plain text.
CString EscapeMarkupText(const CString& text) { return ToCString(markup::EscapeMarkup(ToU16(text))); }
