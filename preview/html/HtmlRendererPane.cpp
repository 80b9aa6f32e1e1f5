/*
 * Hosts the renderer in a caller's view. Create makes a child dialog as canvas and a status bar,
 * sizes both, then builds the browser and stores its address in the canvas window. From then on
 * CanvasProc hands the canvas's messages to that browser, until Close clears the address.
 */
#include "HtmlRendererPane.h"

#include <commctrl.h>

namespace preview {

std::vector<WORD> ControlLessDialogTemplate(short width, short height, DWORD style) {
  // The 18-byte header is 9 words, so the template has 12; the zero fill also leaves the position
  // and extended style at 0.
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);  // then no menu, default class, no title
  auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words.data());
  dialog->style = style;
  dialog->cdit = 0;
  dialog->cx = width;
  dialog->cy = height;
  return words;
}

HtmlRendererPane::~HtmlRendererPane() { Close(); }

INT_PTR CALLBACK HtmlRendererPane::CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while the dialog is still being created and again during Close; FALSE then leaves the
  // message to the default dialog handling.
  auto* browser = reinterpret_cast<CMiniBrowser*>(::GetWindowLongPtrW(window, DWLP_USER));
  return browser != nullptr ? browser->DialogProc(window, message, wParam, lParam) : FALSE;
}

bool HtmlRendererPane::Open(HWND view, const std::wstring& pageCopyPath, BrowserPolicy policy) {
  if (!Create(view, std::move(policy))) return false;
  browser_->ShowRecoveredPage(pageCopyPath);
  return true;
}

bool HtmlRendererPane::Create(HWND view, BrowserPolicy policy) {
  const std::vector<WORD> dialog = ControlLessDialogTemplate(252, 139, WS_CHILD | WS_CLIPCHILDREN | DS_CONTROL);
  canvas_ = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialog.data()),
                                         view, CanvasProc, 0);
  if (canvas_ == nullptr) return false;
  ::ShowWindow(canvas_, SW_SHOW);
  statusBar_ = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, view, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  // At the view's size from the start: a page is laid out on its worker at the
  // canvas's width, and laid out again on the window's thread if that changed.
  RECT client{};
  ::GetClientRect(view, &client);
  Resize(client.right, client.bottom);
  browser_ = std::make_unique<CMiniBrowser>(canvas_, view, statusBar_, nullptr, nullptr, std::move(policy));
  ::SetWindowLongPtrW(canvas_, DWLP_USER, reinterpret_cast<LONG_PTR>(browser_.get()));
  return true;
}

void HtmlRendererPane::Resize(int width, int height) {
  if (statusBar_ != nullptr) {
    ::MoveWindow(statusBar_, 0, height - kStatusBarHeight, width, kStatusBarHeight, TRUE);
    ::InvalidateRect(statusBar_, nullptr, TRUE);
  }
  // In a view 15 pixels high, 15 - 20 is clamped to a canvas height of 0.
  if (canvas_ != nullptr) ::MoveWindow(canvas_, 0, 0, width, std::max(0, height - kStatusBarHeight), TRUE);
}

void HtmlRendererPane::Close() {
  // The stored address is cleared before DestroyWindow, whose messages would otherwise reach the
  // browser, and the browser is freed only after its canvas. A repeated call finds nothing left to
  // undo.
  if (browser_) browser_->ClearControls();
  if (canvas_ != nullptr && ::IsWindow(canvas_)) {
    ::SetWindowLongPtrW(canvas_, DWLP_USER, 0);
    ::DestroyWindow(canvas_);
  }
  canvas_ = nullptr;
  browser_.reset();
  statusBar_ = nullptr;
}

}  // namespace preview
