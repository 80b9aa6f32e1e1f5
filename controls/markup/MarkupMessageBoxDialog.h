// The dialog object of one markup message box call.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "EffectPainter.h"
#include "MarkupDrawer.h"
#include "MarkupMessageBox.h"
#include "MarkupWindowLink.h"
#include "MessageBoxLayout.h"

// Registry key and value name of a remembered answer; false when the call asks for none.
bool RememberedAnswerKey(const MarkupMessageBoxParams& params, std::wstring& key, std::wstring& valueName);

// Windows delivers a dialog's work as separate messages, so heights, scroll position, countdown
// and control handles live in members, where the next handler can find them.
class CMarkupMessageBox {
 public:
  explicit CMarkupMessageBox(const MarkupMessageBoxParams& params);
  virtual ~CMarkupMessageBox();
  // The object holds raw window, icon, font and bitmap handles; a copy would hold the same ones a
  // second time.
  CMarkupMessageBox(const CMarkupMessageBox&) = delete;
  CMarkupMessageBox& operator=(const CMarkupMessageBox&) = delete;

  int DoModal();

 private:
  // Static because Windows calls it with a window handle and no object pointer.
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnTimer();
  void OnCommand(int id);
  SIZE CreateControls();
  std::wstring BesideTheIcon(markup::MarkupCanvas& canvas, const std::wstring& text, int wrapWidth);
  void FitBodyToWorkArea(SIZE& size);
  void ScrollBodyTo(int position);
  void OnBodyScroll(int request);
  int TextLineHeight() const;
  bool InBodyBand(markup::Point at) const;
  RECT WorkArea() const;
  void DestroyControls();
  void Paint(HDC paintDc);
  void PaintBackgrounds(HDC dc, const RECT& canvas);
  void DrawSeparator(HDC dc, const RECT& rect, int style, const std::wstring& text, int alignment);
  std::wstring LoadText(const wchar_t* text) const;
  std::wstring GetButtonCaption(int id, const std::wstring& fallback) const;
  HWND DefaultButton() const;
  void SetCloseBoxEnabled(bool enabled);
  std::wstring CountdownCaption(int seconds) const;
  HWND AddButton(int id, const std::wstring& caption);

  struct Drawer {
    markup::CMarkupDrawer drawer{[](int index) -> markup::Color { return GetSysColor(index); }};
    CMarkupWindowLink link;
    // The constructor body runs after both members are built, so the address handed over is that
    // of a complete link object. Members are destroyed in reverse order, link before drawer.
    Drawer() { drawer.SetLinkSink(&link); }
  };

  HWND dialog_ = nullptr;
  std::vector<std::pair<int, HWND>> buttons_;
  HWND checkBox_ = nullptr;
  HWND label_ = nullptr;
  bool checkBoxShown_ = false;
  markup::MessageBoxMetrics metrics_;
  int buttonWidth_ = 0;
  int buttonHeight_ = 0;
  int defaultIndex_ = 0;
  MarkupMessageBoxParams params_;
  HICON icon_ = nullptr;
  // An HICON does not tell whether it is shared or was created for this dialog, and only a created
  // one may go to DestroyIcon. Change this flag together with icon_.
  bool ownsIcon_ = false;
  HFONT font_ = nullptr;
  int headerHeight_ = 0;
  int bodyHeight_ = 0;         // the body's band as shown
  int bodyContentHeight_ = 0;  // all of the body, where it scrolls in a smaller band
  int bodyScroll_ = 0;
  HWND bodyScrollBar_ = nullptr;
  int bandHeight_ = 0;
  int moreHeight_ = 0;
  bool cancelAllowed_ = false;
  bool moreOpen_ = false;
  int countdown_ = 0;
  std::wstring countdownFormat_, headerSeparator_, bandSeparator_, moreSeparator_;
  std::wstring body_, caption_, headerText_, moreText_, moreOpenCaption_, moreClosedCaption_, defaultCaption_;
  // Three separate pairs of drawer and link, so measuring or drawing one text leaves the line
  // records of the others alone.
  Drawer header_, bodyDrawer_, more_;
  HBITMAP background_ = nullptr;
  CEffectPainter painter_;
};
