/*
 * Runs the modal message box from an empty dialog template, building its controls and drawing its
 * frame itself. The constructor copies the parameters and loads caption, font and icon, and
 * DoModal hands the object to DialogProc, which stores it in the window and routes messages to the
 * methods. On WM_INITDIALOG, CreateControls measures the texts and creates the buttons,
 * FitBodyToWorkArea shortens a tall body, and OnInitDialog then places everything and starts the
 * countdown. The measured heights are the shared state: painting, scrolling and mouse tests derive
 * the bands from them, so they must be set before the first paint. OnCommand ends the dialog with
 * a result, or handles help, report and the extra section and leaves it open.
 */
#include "MarkupMessageBoxDialog.h"

#include <algorithm>
#include <cwchar>

#include "GdiHandles.h"
#include "GdiMarkupCanvas.h"

namespace {

// Passed to LoadStringW as the buffer size, which counts the terminator, so a resource string
// longer than 259 characters arrives cut.
constexpr int kMaxTextLength = 260;

// Fills the first "%s" with the text and the first "%d" with the number; a
// translated format is never handed to printf.
std::wstring Format(const std::wstring& format, const std::wstring& text, int number) {
  // With the format "%s = %d", the text "OK" and 5, the first step gives "OK = %d" and the second
  // "OK = 5". The search for "%d" starts behind the inserted text, so a "%d" inside a caption is
  // left as it stands. In a format that has both, the number must follow the text.
  std::wstring result = format;
  size_t textAt = result.find(L"%s");
  if (textAt != std::wstring::npos) result.replace(textAt, 2, text);
  size_t numberAt = result.find(L"%d", textAt == std::wstring::npos ? 0 : textAt + text.size());
  if (numberAt != std::wstring::npos) result.replace(numberAt, 2, std::to_wstring(number));
  return result;
}

// Copies unit by unit, which loses nothing because wchar_t holds 16-bit UTF-16 units on Windows.
std::u16string AsUtf16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

SIZE TextExtent(HDC dc, const std::wstring& text) {
  // Starts at zero, so a failed measurement yields an empty size and no stray numbers.
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// The room the title bar needs for the caption: its text in the system's
// caption font, the close button and the bar's own edges.
int CaptionBarWidth(HDC dc, const std::wstring& caption) {
  // Without a caption or the system's metrics the result is 0, which has no effect on the caller's
  // search for the widest part.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (caption.empty() || !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return 0;
  GdiObject<HFONT> font(CreateFontIndirectW(&metrics.lfCaptionFont));
  SelectionGuard select(dc, font.Get());
  return TextExtent(dc, caption).cx + metrics.iCaptionWidth + 4 * GetSystemMetrics(SM_CXEDGE) + 8;
}

}  // namespace

// params_ is a shallow copy: the string, map and icon pointers still belong to the caller and must
// stay valid until DoModal has returned. The module defaults have to be set before LoadText, which
// reads string resources from stringModule.
CMarkupMessageBox::CMarkupMessageBox(const MarkupMessageBoxParams& params) : params_(params) {
  HINSTANCE program = GetModuleHandleW(nullptr);
  if (!params_.stringModule) params_.stringModule = program;
  if (!params_.iconModule) params_.iconModule = program;
  caption_ = LoadText(params_.caption);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  // The system's icons are shared and must not be destroyed. Just the caller's icon, loaded below
  // without LR_SHARED, belongs to this object, and ownsIcon_ records that for the destructor. A
  // style left at its default of 0x30 shows the exclamation icon.
  switch (params_.style & markup::mbstyle::kIconMask) {
    case 0x10: icon_ = LoadIconW(nullptr, IDI_HAND); break;
    case 0x20: icon_ = LoadIconW(nullptr, IDI_QUESTION); break;
    case 0x30: icon_ = LoadIconW(nullptr, IDI_EXCLAMATION); break;
    case 0x40: icon_ = LoadIconW(nullptr, IDI_ASTERISK); break;
    case 0x80:
      if (params_.userIcon) {
        icon_ = static_cast<HICON>(LoadImageW(params_.iconModule, params_.userIcon, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
        ownsIcon_ = icon_ != nullptr;
      }
      break;
    default: break;
  }
}

// The cached background is created by Paint on first use, so it is still null here if the box was
// never painted.
CMarkupMessageBox::~CMarkupMessageBox() {
  if (background_) DeleteObject(background_);
  if (font_) DeleteObject(font_);
  if (icon_ && ownsIcon_) DestroyIcon(icon_);
}

// Resolves a text parameter: null gives an empty string and a real pointer is copied. The id test
// must come before that copy, since a value up to 0xFFFF is no address that can be read. An id
// gives an empty string when the style forbids resources or the string cannot be loaded.
std::wstring CMarkupMessageBox::LoadText(const wchar_t* text) const {
  if (text == nullptr) return {};
  if (!IS_INTRESOURCE(text)) return text;
  if (params_.style & markup::mbstyle::kNoResources) return {};
  wchar_t buffer[kMaxTextLength + 1] = {};
  if (LoadStringW(params_.stringModule, static_cast<UINT>(reinterpret_cast<UINT_PTR>(text)), buffer,
                  kMaxTextLength) <= 0) {
    return {};
  }
  return buffer;
}

// Looks for a caption in a fixed order: the caller's custom captions, the string resource, the
// fallback, and last the built-in English text. The countdown format and the check box label come
// through here too, under identifiers of their own, so callers can replace them in the same way.
std::wstring CMarkupMessageBox::GetButtonCaption(int id, const std::wstring& fallback) const {
  markup::BuiltInCaption builtIn = markup::BuiltInCaptionFor(id);
  std::wstring english(builtIn.english, builtIn.english + std::char_traits<char16_t>::length(builtIn.english));
  const std::wstring& lastResort = fallback.empty() ? english : fallback;
  if (params_.customCaptions) {
    auto found = params_.customCaptions->find(id);
    if (found != params_.customCaptions->end()) {
      std::wstring custom = LoadText(found->second);
      // A custom entry that resolves to nothing does not blank the button; the search goes on with
      // the resource.
      if (!custom.empty()) return custom;
    }
  }
  if (builtIn.stringId != 0 && !(params_.style & markup::mbstyle::kNoResources)) {
    wchar_t buffer[kMaxTextLength + 1] = {};
    if (LoadStringW(params_.stringModule, static_cast<UINT>(builtIn.stringId), buffer, kMaxTextLength) > 0) {
      return buffer;
    }
  }
  return lastResort;
}

int CMarkupMessageBox::DoModal() {
  // An empty template: the dialog makes its own controls and size.
  HGLOBAL handle = GlobalAlloc(GMEM_ZEROINIT, 36);
  if (!handle) return IDCANCEL;
  auto* dialogTemplate = static_cast<DLGTEMPLATE*>(GlobalLock(handle));
  if (!dialogTemplate) {
    GlobalFree(handle);
    return IDCANCEL;
  }
  // The zeroed memory behind the header reads as no menu, the standard dialog class and an empty
  // title, and the item count stays 0. The size of 100 by 100 is a placeholder that OnInitDialog
  // replaces.
  dialogTemplate->style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  dialogTemplate->cx = 100;
  dialogTemplate->cy = 100;
  // Passes this object as the init parameter, from which DialogProc learns its instance. The call
  // returns when the dialog has ended, so the template stays locked for the dialog's whole life.
  INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, params_.owner, DialogProc,
                                           reinterpret_cast<LPARAM>(this));
  GlobalUnlock(handle);
  GlobalFree(handle);
  return static_cast<int>(result);
}

// Null when there is no such button, also after DestroyControls has emptied the list; callers test
// for it.
HWND CMarkupMessageBox::DefaultButton() const {
  return defaultIndex_ < static_cast<int>(buttons_.size()) ? buttons_[defaultIndex_].second : nullptr;
}

std::wstring CMarkupMessageBox::CountdownCaption(int seconds) const { return Format(countdownFormat_, caption_, seconds); }

void CMarkupMessageBox::SetCloseBoxEnabled(bool enabled) {
  // With FALSE, GetSystemMenu gives this window's own copy of the menu, so greying the close
  // command touches no other window.
  if (HMENU menu = GetSystemMenu(dialog_, FALSE)) {
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  }
}

// The order matters throughout: the countdown start and its format are needed by the captions,
// CreateControls settles the buttons, the heights and whether cancelling is allowed, and the
// controls can be placed once the window has its final size.
void CMarkupMessageBox::OnInitDialog() {
  if (params_.lockSeconds > 0) countdown_ = params_.lockSeconds;
  // When both times are given, the auto-press time is the one counted, being assigned last.
  if (params_.autoPressSeconds > 0) countdown_ = params_.autoPressSeconds;
  // A hover change in one of the three drawers comes back as kMarkupMessageBoxHover, which
  // DialogProc answers by repainting the text bands.
  for (Drawer* drawer : {&header_, &bodyDrawer_, &more_}) drawer->link.SetNotifyWindow(dialog_, kMarkupMessageBoxHover, 0);
  countdownFormat_ = GetButtonCaption(markup::mbbutton::kCountdownFormat, L"");

  // The hidden static gets the text as loaded, before the alignment tags below and the icon table
  // of CreateControls are wrapped around it.
  body_ = LoadText(params_.text);
  // As in the system's message box, the text also sits in a hidden static with id
  // 0xFFFF, where screen readers and window tests read it.
  CreateWindowExW(0, L"STATIC", body_.c_str(), WS_CHILD, 0, 0, 0, 0, dialog_, reinterpret_cast<HMENU>(0xFFFF),
                  GetModuleHandleW(nullptr), nullptr);
  if (params_.style & markup::mbstyle::kRight) body_ = L"<right>" + body_ + L"</right>";
  SIZE size = CreateControls();
  // May lower the height and widen the box for a scroll bar, so it has to run before the window is
  // placed.
  FitBodyToWorkArea(size);

  const bool lockInCaption = params_.lockSeconds > 0 && params_.countdownInCaption;
  SetWindowTextW(dialog_, (lockInCaption ? CountdownCaption(countdown_) : caption_).c_str());
  const bool cancelIsDefault = !buttons_.empty() && buttons_[defaultIndex_].first == IDCANCEL;
  // The close box is greyed if cancelling is not allowed, if the lock is shown in the caption, or
  // if the locked default button is Cancel itself. With lockSeconds 3, a cancel allowed and
  // another button as default, it stays usable during the lock. OnTimer enables it again after a
  // lock, but only where cancelling is allowed.
  if ((params_.lockSeconds <= 0 && !cancelAllowed_) || lockInCaption ||
      (params_.lockSeconds > 0 && (!cancelAllowed_ || cancelIsDefault))) {
    SetCloseBoxEnabled(false);
  }

  const RECT work = WorkArea();
  RECT area = work;
  // The owner's rectangle is the reference for the placing; without an owner the whole work area
  // takes that part.
  if (HWND parent = GetParent(dialog_)) GetWindowRect(parent, &area);
  const markup::Rect placed = markup::PlaceInWorkArea(markup::Size{size.cx, size.cy},
                                                      markup::Rect{area.left, area.top, area.right, area.bottom},
                                                      markup::Rect{work.left, work.top, work.right, work.bottom});
  MoveWindow(dialog_, placed.left, placed.top, placed.Width(), placed.Height(), FALSE);

  RECT client;
  // Read after the move, since the client area follows from the new window size. The extra section
  // is still closed and not counted in that size, so the positions worked out here stay right when
  // the box later grows downwards.
  GetClientRect(dialog_, &client);
  const markup::Rect clientRect{client.left, client.top, client.right, client.bottom};
  const bool checkBelow = checkBoxShown_ && (params_.style & markup::mbstyle::kCheckBoxBelow);
  const int top = markup::ButtonTop(clientRect, buttonHeight_, checkBelow, metrics_);
  std::vector<int> lefts = markup::ButtonLefts(clientRect, static_cast<int>(buttons_.size()), buttonWidth_,
                                               params_.buttonAlignment, metrics_);
  for (size_t i = 0; i < buttons_.size(); ++i) MoveWindow(buttons_[i].second, lefts[i], top, buttonWidth_, buttonHeight_, TRUE);
  // The bar was created without a position. It takes the right edge of the body band, the strip by
  // which FitBodyToWorkArea widened the box.
  if (bodyScrollBar_) {
    const int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    MoveWindow(bodyScrollBar_, client.right - scrollWidth, headerHeight_, scrollWidth, bodyHeight_, TRUE);
  }
  if (checkBoxShown_) {
    // edge is the bottom of the check box row. With a client bottom of 300, a band margin of 10
    // and buttons 23 high, it is 290 for a row below the buttons and 300 - 20 - 23 = 257 for a row
    // above them.
    const int edge = checkBelow ? client.bottom - metrics_.bandMargin : client.bottom - 2 * metrics_.bandMargin - buttonHeight_;
    RECT labelRect;
    // Screen coordinates, but just the difference is used: the label keeps the width measured for
    // it in CreateControls.
    GetWindowRect(label_, &labelRect);
    MoveWindow(checkBox_, client.left + metrics_.checkLeft, edge - metrics_.checkSize, metrics_.checkSize, metrics_.checkSize, TRUE);
    MoveWindow(label_, client.left + metrics_.checkLeft + metrics_.checkSize + 6, edge - metrics_.checkSize,
               labelRect.right - labelRect.left, metrics_.checkSize, TRUE);
  }
  if (params_.style & markup::mbstyle::kTopmost) SetWindowPos(dialog_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (params_.style & markup::mbstyle::kSetForeground) SetForegroundWindow(dialog_);
  // Started last, so that the first tick finds the buttons and captions in place. Without a
  // countdown there is no timer.
  if (countdown_ > 0) SetTimer(dialog_, kMarkupMessageBoxTimer, 1000, nullptr);
}

// Creates the button without size or place; OnInitDialog moves it once the common button size is
// known. The order of the calls is the order on screen, and defaultIndex_ counts in it.
HWND CMarkupMessageBox::AddButton(int id, const std::wstring& caption) {
  HWND button = CreateWindowExW(0, L"BUTTON", caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, dialog_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  buttons_.emplace_back(id, button);
  return button;
}

// The work area of the monitor the box belongs to.
RECT CMarkupMessageBox::WorkArea() const {
  HWND anchor = GetParent(dialog_) ? GetParent(dialog_) : dialog_;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // MonitorFromWindow falls back to the primary monitor; if even its data cannot be read, the
  // system's work area is asked for, with the full screen size as the last resort.
  if (GetMonitorInfoW(MonitorFromWindow(anchor, MONITOR_DEFAULTTOPRIMARY), &info)) return info.rcWork;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// The text beside the icon, in a table. A cell of no width of its own lays its
// text out on unbroken lines, which the box would cut at its edge: where the
// text is wider than the room the icon leaves, its cell is given that room, and
// its lines wrap inside the box.
std::wstring CMarkupMessageBox::BesideTheIcon(markup::MarkupCanvas& canvas, const std::wstring& text, int wrapWidth) {
  // The markup names the icon by its handle value, written in hexadecimal, so icon_ must outlive
  // the prepared body. It does, as the destructor releases it.
  wchar_t icon[160];
  swprintf(icon, 160, L"<table cellpadding=%d><tr><td width=%d><icon handle=0x%llX></td>", 5,
           GetSystemMetrics(SM_CXICON), static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(icon_)));
  const auto table = [&](const std::wstring& cell, const std::wstring& inside) {
    return icon + cell + inside + L"</td></tr></table>";
  };
  // Two trial layouts are made in the body's own drawer: the table with an empty cell gives the
  // width used around the text, the text alone gives its unbroken width. With a wrap width of 600
  // and 50 taken around, the room is 550: a text 400 wide keeps a free cell, one 900 wide gets
  // width=550. The trials replace what the drawer had prepared, so the caller must prepare the
  // final text afterwards.
  markup::CMarkupDrawer& drawer = bodyDrawer_.drawer;
  drawer.SetMaximumWidth(0);  // unbroken: the widths as they stand
  const int around = drawer.PrepareOutput(canvas, AsUtf16(table(L"<td>", L""))).cx;
  const int natural = drawer.PrepareOutput(canvas, AsUtf16(text)).cx;
  drawer.SetMaximumWidth(wrapWidth);
  const int room = wrapWidth - around;
  // With no room left beside the icon, a width of zero or less would make no sensible cell, so the
  // free cell is used then too.
  if (natural <= room || room <= 0) return table(L"<td>", text);
  return table(L"<td width=" + std::to_wstring(room) + L">", text);
}

// A body taller than the work area leaves, the box standing whole on it: the
// body shows what fits and scrolls, by a scroll bar beside it and the mouse
// wheel, to the rest. Nothing of the text is cut off.
void CMarkupMessageBox::FitBodyToWorkArea(SIZE& size) {
  const RECT work = WorkArea();
  // A box 1200 high on a work area of 1040 has an excess of 160: a body of 900 then shows 740, and
  // bodyContentHeight_ keeps the 900. If less than four text margins of body would remain, the box
  // is left at its full height and gets no scroll bar.
  const int excess = size.cy - (work.bottom - work.top);
  const int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  if (excess <= 0 || bodyHeight_ - excess < 4 * metrics_.textMargin) return;
  bodyContentHeight_ = bodyHeight_;
  bodyHeight_ -= excess;
  size.cy -= excess;
  // The bar gets width of its own, so the body, already laid out, need not be wrapped again.
  size.cx += scrollWidth;
  bodyScrollBar_ = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_VERT, 0, 0,
                                   scrollWidth, bodyHeight_, dialog_, nullptr, GetModuleHandleW(nullptr), nullptr);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // A scroll bar's last position is nMax - nPage + 1. For 900 of content and 740 shown that is 899
  // - 740 + 1 = 160, the same limit ScrollBodyTo clamps to.
  info.nMax = bodyContentHeight_ - 1;
  info.nPage = static_cast<UINT>(bodyHeight_);
  SetScrollInfo(bodyScrollBar_, SB_CTL, &info, TRUE);
}

// The one place that changes bodyScroll_, so position, thumb and picture stay in step. Callers may
// pass a position beyond either end. The upper limit is above zero because the bar exists only for
// a body higher than its band.
void CMarkupMessageBox::ScrollBodyTo(int position) {
  if (!bodyScrollBar_) return;
  bodyScroll_ = std::clamp(position, 0, bodyContentHeight_ - bodyHeight_);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = bodyScroll_;
  SetScrollInfo(bodyScrollBar_, SB_CTL, &info, TRUE);
  InvalidateRect(dialog_, nullptr, FALSE);
}

void CMarkupMessageBox::OnBodyScroll(int request) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(bodyScrollBar_, SB_CTL, &info);
  // At least one pixel, so a line request still moves the body if the font's height cannot be
  // read.
  const int line = std::max(1, TextLineHeight());
  switch (request) {
    case SB_LINEUP: ScrollBodyTo(bodyScroll_ - line); break;
    case SB_LINEDOWN: ScrollBodyTo(bodyScroll_ + line); break;
    // A page keeps one line of the old view: with a band of 740 and lines of 15, a page down from
    // 0 goes to 725.
    case SB_PAGEUP: ScrollBodyTo(bodyScroll_ - bodyHeight_ + line); break;
    case SB_PAGEDOWN: ScrollBodyTo(bodyScroll_ + bodyHeight_ - line); break;
    case SB_TOP: ScrollBodyTo(0); break;
    case SB_BOTTOM: ScrollBodyTo(bodyContentHeight_); break;
    case SB_THUMBTRACK:
    // The tracked position comes from the control, because the scroll message itself carries just
    // 16 bits of it.
    case SB_THUMBPOSITION: ScrollBodyTo(info.nTrackPos); break;
    default: break;
  }
}

// A scrolled body's links may lie outside its band, hidden: only its band answers the mouse.
bool CMarkupMessageBox::InBodyBand(markup::Point at) const {
  // The lower edge belongs to the next band: a header of 40 and a body of 200 accept y from 40 to
  // 239.
  return at.y >= headerHeight_ && at.y < headerHeight_ + bodyHeight_;
}

int CMarkupMessageBox::TextLineHeight() const {
  ScreenDc screen;
  SelectionGuard selectFont(screen.Get(), font_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen.Get(), &metrics);
  return metrics.tmHeight + metrics.tmExternalLeading;
}

// Measures the parts, creates the controls and returns the size of the whole window with the extra
// section closed. The markup is prepared here with the dialog font selected, and Paint later draws
// these same prepared layouts, so a text that changes must be prepared again.
SIZE CMarkupMessageBox::CreateControls() {
  ScreenDc screen;
  HDC dc = screen.Get();
  SelectionGuard selectFont(dc, font_);
  CGdiMarkupCanvas canvas(dc, painter_);
  const int margin = metrics_.textMargin;
  const RECT work = WorkArea();
  const int wrapWidth = markup::TextWrapWidth(work.right - work.left, margin);
  // The limit must be set before the first PrepareOutput, which breaks the lines by it.
  for (Drawer* drawer : {&header_, &bodyDrawer_, &more_}) drawer->drawer.SetMaximumWidth(wrapWidth);
  int width = 0;
  // width collects the widest demand of the parts; the buttons have their say at the end, through
  // ContentWidth.
  auto candidate = [&](int value) { width = std::max(width, value); };
  auto separatorCandidate = [&](const MarkupBackground& band, std::wstring& text) {
    // The text is kept for the painting whatever the style; a band without a separator style asks
    // for no width.
    text = LoadText(band.separatorText);
    if (band.separatorStyle != 0) candidate(TextExtent(dc, text).cx + 2 * metrics_.separatorInset);
  };

  // A header height of zero or less leaves the header out, its text included. Otherwise the
  // caller's height is a minimum: 40 grows to 54 for a text 30 high with margins of 12.
  headerHeight_ = std::max(params_.headerHeight, 0);
  if (headerHeight_ > 0) {
    headerText_ = LoadText(params_.headerText);
    if (!headerText_.empty()) {
      markup::Size size = header_.drawer.PrepareOutput(canvas, AsUtf16(headerText_));
      headerHeight_ = std::max(headerHeight_, size.cy + 2 * margin);
      candidate(size.cx + 2 * margin);
    }
    separatorCandidate(params_.headerBand, headerSeparator_);
  }
  // A short message never cuts the box's title short.
  candidate(CaptionBarWidth(dc, caption_));
  if (icon_) body_ = BesideTheIcon(canvas, body_, wrapWidth);
  // This is the layout Paint draws; it takes the place of the trial layouts made by BesideTheIcon.
  markup::Size body = bodyDrawer_.drawer.PrepareOutput(canvas, AsUtf16(body_));
  bodyHeight_ = body.cy + 2 * margin;
  candidate(body.cx + 2 * margin);
  moreText_ = LoadText(params_.moreText);
  if (!moreText_.empty()) {
    markup::Size size = more_.drawer.PrepareOutput(canvas, AsUtf16(moreText_));
    // A moreHeight_ above zero is how the painting and the mouse handling know that there is an
    // extra section. It is not part of the returned size.
    moreHeight_ = size.cy + 2 * margin;
    candidate(size.cx + 2 * margin);
    separatorCandidate(params_.moreSection, moreSeparator_);
  }
  const MarkupBackground& band = params_.buttonBand;
  // The band's height grows in three steps: margins here, the check box row below, the button
  // height at the end. With a fill, a margin of 10, a check box of 16 and buttons of 23 that makes
  // 20 + 26 + 23 = 69.
  bandHeight_ = (band.fillEffect != -1 || band.separatorStyle != 0) ? 2 * metrics_.bandMargin : metrics_.bandMargin;
  separatorCandidate(band, bandSeparator_);

  checkBoxShown_ = (params_.style & markup::mbstyle::kCheckBox) != 0;
  if (checkBoxShown_) {
    bandHeight_ += metrics_.checkSize + metrics_.bandMargin;
    std::wstring text = LoadText(params_.doNotShowAgainText);
    // The caller's text is the fallback, so a custom caption or a string resource for this
    // identifier goes before it.
    std::wstring label = GetButtonCaption(markup::mbbutton::kCheckBoxCaption, text.empty() ? L"Do not show again" : text);
    SIZE labelSize = TextExtent(dc, label);
    candidate(labelSize.cx + 2 * metrics_.checkLeft + 20);
    // The box has no text and no identifier. Its label is a separate static, and its clicks arrive
    // in OnCommand as id 0, which is ignored there.
    checkBox_ = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0,
                                metrics_.checkSize, metrics_.checkSize, dialog_, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (params_.style & markup::mbstyle::kChecked) SendMessageW(checkBox_, BM_SETCHECK, BST_CHECKED, 0);
    label_ = CreateWindowExW(0, L"STATIC", label.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, labelSize.cx, metrics_.checkSize,
                             dialog_, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }

  std::vector<std::pair<int, std::wstring>> captions;
  std::wstring custom = LoadText(params_.customButtons);
  std::vector<std::u16string> customLines = markup::ParseCustomButtons(AsUtf16(custom));
  // With custom buttons this stays false, so Escape and the close box give no answer. A standard
  // set overwrites it below with its own rule.
  cancelAllowed_ = (params_.style & markup::mbstyle::kButtonSetMask) == 0 && customLines.empty();
  if (!customLines.empty()) {
    // Custom buttons are numbered upwards from kCustomFirst in the order of their lines, and that
    // number is what the caller gets back.
    int id = markup::mbbutton::kCustomFirst;
    for (const std::u16string& line : customLines) captions.emplace_back(id++, std::wstring(line.begin(), line.end()));
  } else {
    markup::ButtonSet set = markup::ButtonSetForStyle(params_.style);
    cancelAllowed_ = set.cancelAllowed;
    for (int id : set.ids) captions.emplace_back(id, GetButtonCaption(id, L""));
  }
  if (params_.style & markup::mbstyle::kHelp) captions.emplace_back(IDHELP, GetButtonCaption(IDHELP, L""));
  // The report goes to the owner as a message, so the button needs both an owner and a message
  // number.
  if (params_.reportMessage && params_.owner) {
    captions.emplace_back(markup::mbbutton::kReport, GetButtonCaption(markup::mbbutton::kReport, L""));
  }
  if (!moreText_.empty()) {
    moreOpenCaption_ = GetButtonCaption(markup::mbbutton::kMoreOpen, L"");
    moreClosedCaption_ = GetButtonCaption(markup::mbbutton::kMoreClosed, L"");
    // The button keeps the identifier kMoreClosed for good; OnCommand changes just its caption.
    captions.emplace_back(markup::mbbutton::kMoreClosed, moreClosedCaption_);
  }
  // Chosen when the list is complete. The index holds for buttons_ as well, because the loop below
  // adds one button per caption in the same order.
  defaultIndex_ = markup::DefaultButtonIndex(params_.style, captions.size());

  // There are two kinds of lock. Shown in the caption, it disables the buttons other than Help;
  // shown on the default button, it disables that button alone and leaves the others usable.
  const bool lockInCaption = params_.lockSeconds > 0 && params_.countdownInCaption;
  for (size_t i = 0; i < captions.size(); ++i) {
    auto [id, caption] = captions[i];
    SIZE text = TextExtent(dc, caption);
    // This button changes its caption while the box is open, so it is sized for the wider of the
    // two.
    if (id == markup::mbbutton::kMoreClosed) {
      SIZE open = TextExtent(dc, moreOpenCaption_);
      text.cx = std::max(text.cx, open.cx);
      text.cy = std::max(text.cy, open.cy);
    }
    markup::Size size = markup::ButtonSizeForText(markup::Size{text.cx, text.cy});
    buttonWidth_ = std::max(buttonWidth_, size.cx);
    buttonHeight_ = std::max(buttonHeight_, size.cy);
    const bool isDefault = static_cast<int>(i) == defaultIndex_;
    LONG style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    std::wstring shown = caption;
    // The bare caption is kept, so that OnTimer can rebuild the countdown text and restore the
    // plain one at the end.
    if (isDefault) defaultCaption_ = caption;
    // Help never gets WS_DISABLED, so it can be read during a lock.
    if (id == IDHELP) {
      if (isDefault) {
        style |= BS_DEFPUSHBUTTON;
        if (params_.autoPressSeconds > 0 || (params_.lockSeconds > 0 && !lockInCaption)) shown = Format(L"%s = %d", caption, countdown_);
      }
    } else if (lockInCaption) {
      style |= WS_DISABLED;
    } else if (isDefault) {
      // A locked default button does not look like the default yet; OnTimer gives it that style
      // when the lock ends.
      if (params_.lockSeconds <= 0) style |= BS_DEFPUSHBUTTON;
      if (countdown_ > 0) shown = Format(L"%s = %d", caption, countdown_);
      if (params_.lockSeconds > 0) style |= WS_DISABLED;
    }
    HWND button = AddButton(id, shown);
    // Replaces the style AddButton created the button with, which brings in the default and
    // disabled bits chosen above.
    SetWindowLongPtrW(button, GWL_STYLE, style);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  if (HWND button = DefaultButton()) {
    // Tells the dialog manager which button Enter presses. The focus set next survives because
    // DialogProc answers WM_INITDIALOG with FALSE.
    SendMessageW(dialog_, DM_SETDEFID, buttons_[defaultIndex_].first, 0);
    SetFocus(button);
  }

  // The minimum is applied after the loop and before ContentWidth, which needs the final width
  // shared by the buttons.
  buttonWidth_ = std::max(buttonWidth_, 80);
  buttonHeight_ = std::max(buttonHeight_, 23);
  width = markup::ContentWidth(width, static_cast<int>(buttons_.size()), buttonWidth_, metrics_);
  bandHeight_ += buttonHeight_;
  markup::FrameMetrics frame{GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME), GetSystemMetrics(SM_CYCAPTION)};
  markup::Size window = markup::WindowSizeFor(width, headerHeight_, bodyHeight_, bandHeight_, frame);
  return SIZE{window.cx, window.cy};
}

// Runs on WM_DESTROY. Clearing the list and the handles makes later lookups find nothing. The
// scroll bar and the hidden static are children of the dialog and go with it.
void CMarkupMessageBox::DestroyControls() {
  for (auto& [id, button] : buttons_) DestroyWindow(button);
  buttons_.clear();
  if (checkBox_) DestroyWindow(checkBox_);
  if (label_) DestroyWindow(label_);
  checkBox_ = label_ = nullptr;
}

// Runs once a second. A countdown of 3 shows 2 and then 1, and the third tick ends it, so the full
// three seconds pass.
void CMarkupMessageBox::OnTimer() {
  HWND button = DefaultButton();
  const bool lockInCaption = params_.lockSeconds > 0 && params_.countdownInCaption;
  if (countdown_ > 1) {
    --countdown_;
    if (lockInCaption) {
      SetWindowTextW(dialog_, CountdownCaption(countdown_).c_str());
    } else if (button) {
      SetWindowTextW(button, Format(L"%s = %d", defaultCaption_, countdown_).c_str());
    }
    return;
  }
  countdown_ = 0;
  // The timer is stopped before the end is acted on, so the lock is lifted or the button pressed
  // just once.
  KillTimer(dialog_, kMarkupMessageBoxTimer);
  if (params_.lockSeconds > 0) {
    if (cancelAllowed_) SetCloseBoxEnabled(true);
    if (lockInCaption) {
      SetWindowTextW(dialog_, caption_.c_str());
      for (auto& [id, other] : buttons_) {
        // The default button is left to the code below, which serves both kinds of lock and also
        // gives it the default style.
        if (other == button) continue;
        SetWindowLongPtrW(other, GWL_STYLE, GetWindowLongPtrW(other, GWL_STYLE) & ~WS_DISABLED);
        EnableWindow(other, TRUE);
      }
    } else if (button) {
      SetWindowTextW(button, defaultCaption_.c_str());
    }
    if (button) {
      SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      EnableWindow(button, TRUE);
    }
  } else if (params_.autoPressSeconds > 0 && button) {
    SetWindowTextW(button, defaultCaption_.c_str());
    // Posted, not sent, so this tick finishes before the dialog ends. The high bit is lost on the
    // way: DialogProc passes on the low word, and OnCommand sees the same id as for a click.
    PostMessageW(dialog_, WM_COMMAND, 0x80000000u | static_cast<WPARAM>(buttons_[defaultIndex_].first), 0);
  }
}

// Help, report and the extra section's button return early and leave the box open. Other
// identifiers run through to the end and become the result.
void CMarkupMessageBox::OnCommand(int id) {
  // The check box, its label and the scroll bar were created without an identifier, so their
  // notifications end here.
  if (id == 0) return;
  // Escape and the close box also arrive as IDCANCEL, even when the box has no such button.
  if (id == IDCANCEL && !cancelAllowed_) return;
  if (id == IDHELP) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring help(path);
    size_t dot = help.find_last_of(L'.');
    // The help file is expected beside the program under its name: Tool.exe leads to Tool.hlp in
    // the same folder.
    if (dot != std::wstring::npos) help.erase(dot);
    help += L".hlp";
    if (params_.helpContext) {
      WinHelpW(dialog_, help.c_str(), HELP_CONTEXT, params_.helpContext);
    } else {
      WinHelpW(dialog_, help.c_str(), HELP_PARTIALKEY, 0);
    }
    return;
  }
  if (id == markup::mbbutton::kReport) {
    // Waits until the owner has handled the message; the box stays open afterwards.
    SendMessageW(params_.owner, params_.reportMessage, 0, 0);
    return;
  }
  if (id == markup::mbbutton::kMoreOpen || id == markup::mbbutton::kMoreClosed) {
    RECT window;
    GetWindowRect(dialog_, &window);
    moreOpen_ = !moreOpen_;
    // Opening adds the measured height and closing takes it off: 300 with a section of 120 becomes
    // 420 and goes back to 300. The controls need no move, as they lie above the section.
    const int height = window.bottom - window.top + (moreOpen_ ? moreHeight_ : -moreHeight_);
    const RECT work = WorkArea();
    const markup::Rect placed = markup::PlaceInWorkArea(
        markup::Size{window.right - window.left, height}, markup::Rect{window.left, window.top, window.right, window.top + height},
        markup::Rect{work.left, work.top, work.right, work.bottom});
    MoveWindow(dialog_, placed.left, placed.top, placed.Width(), placed.Height(), TRUE);
    for (auto& [buttonId, button] : buttons_) {
      if (buttonId == markup::mbbutton::kMoreClosed) {
        SetWindowTextW(button, (moreOpen_ ? moreOpenCaption_ : moreClosedCaption_).c_str());
      }
    }
    InvalidateRect(dialog_, nullptr, FALSE);
    return;
  }
  // Stopped first, so that no countdown tick follows an answer already given.
  KillTimer(dialog_, kMarkupMessageBoxTimer);
  int result = id;
  if (checkBox_ && SendMessageW(checkBox_, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    // The same bit serves as style and as answer flag: it joins the result when the style has it
    // and the box is ticked. The remembered value includes it, so a later call can return the same
    // number.
    if (params_.style & markup::mbstyle::kChecked) result |= markup::mbstyle::kChecked;
    std::wstring key, valueName;
    // False means there is nowhere to remember the answer; the dialog then just ends. The same
    // goes for a registry key that cannot be created.
    if (RememberedAnswerKey(params_, key, valueName)) {
      HKEY handle = nullptr;
      if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) ==
          ERROR_SUCCESS) {
        DWORD value = static_cast<DWORD>(result);
        RegSetValueExW(handle, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(handle);
      }
    }
  }
  EndDialog(dialog_, result);
}

// Draws along the top edge of rect, inset at both ends. Between 0 and 400 with an inset of 10, a
// centred text 80 wide starts at 160, and the line runs from 10 to 150 and from 250 to 390.
void CMarkupMessageBox::DrawSeparator(HDC dc, const RECT& rect, int style, const std::wstring& text, int alignment) {
  const int inset = metrics_.separatorInset;
  int start = rect.left + inset, end = rect.right - inset;
  const int y = rect.top;
  auto line = [&](int from, int to) {
    if (to <= from) return;
    if (style == 1) {
      RECT edge{from, y, to, y + 2};
      DrawEdge(dc, &edge, EDGE_ETCHED, BF_TOP);
    } else if (style == 2 || style == 3) {
      painter_.DrawLine(dc, from, y, to, y, style == 2 ? RGB(0, 0, 0) : RGB(255, 255, 255), 1, 1);
    }
  };
  // An alignment outside 0 to 2 drops the text and draws the line unbroken.
  if (text.empty() || alignment < 0 || alignment > 2) {
    line(start, end);
    return;
  }
  SIZE size = TextExtent(dc, text);
  // The text is centred on the line, so half of it reaches above rect.
  const int textTop = y - size.cy / 2;
  int textLeft = alignment == 0 ? start : alignment == 1 ? end - size.cx : (start + end - size.cx) / 2;
  DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text.c_str()), static_cast<WPARAM>(text.size()), textLeft,
             textTop, size.cx, size.cy, DST_TEXT | DSS_DISABLED);
  if (alignment == 0) line(start + size.cx + inset, end);
  if (alignment == 1) line(start, end - size.cx - inset);
  if (alignment == 2) {
    line(start, textLeft - inset);
    line(textLeft + size.cx + inset, end);
  }
}

// Paint calls this to fill the cached bitmap, with a canvas that includes the extra section even
// while it is closed.
void CMarkupMessageBox::PaintBackgrounds(HDC dc, const RECT& canvas) {
  SelectionGuard selectFont(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  auto fill = [&](const MarkupBackground& band, const RECT& rect) {
    if (band.fillEffect != -1) painter_.FillEffect(dc, band.fillEffect, rect, band.color1, band.color2, band.color3, 0, 0);
  };
  if (params_.windowBackground.fillEffect == -1) {
    FillRect(dc, &canvas, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    fill(params_.windowBackground, canvas);
  }
  if (headerHeight_ > 0) {
    RECT header{canvas.left, canvas.top, canvas.right, canvas.top + headerHeight_};
    fill(params_.headerBand, header);
    RECT edge{canvas.left, header.bottom, canvas.right, header.bottom};
    DrawSeparator(dc, edge, params_.headerBand.separatorStyle, headerSeparator_, params_.headerBand.separatorAlignment);
  }
  // The bands are painted from top to bottom. A separator's text reaches up into the band above,
  // and a fill made afterwards would cover that half.
  const int bandTop = canvas.top + headerHeight_ + bodyHeight_;
  RECT band{canvas.left, bandTop, canvas.right, bandTop + bandHeight_};
  fill(params_.buttonBand, band);
  DrawSeparator(dc, band, params_.buttonBand.separatorStyle, bandSeparator_, params_.buttonBand.separatorAlignment);
  if (moreHeight_ > 0) {
    RECT more{canvas.left, band.bottom, canvas.right, canvas.bottom};
    fill(params_.moreSection, more);
    DrawSeparator(dc, more, params_.moreSection.separatorStyle, moreSeparator_, params_.moreSection.separatorAlignment);
  }
}

// Draws a whole frame in memory and copies it to the window in one go, which avoids flicker.
// DialogProc passes the paint DC for WM_PAINT and null for a hover change; in the null case this
// method gets a DC and releases it itself.
void CMarkupMessageBox::Paint(HDC paintDc) {
  HDC windowDc = paintDc ? paintDc : GetDC(dialog_);
  if (!windowDc) return;
  RECT client;
  GetClientRect(dialog_, &client);
  if (bodyScrollBar_) {
    // The scroll bar paints itself: the frame is laid beside it.
    RECT bar;
    GetWindowRect(bodyScrollBar_, &bar);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&bar), 2);
    ExcludeClipRect(windowDc, bar.left, bar.top, bar.right, bar.bottom);
  }
  RECT canvas = client;
  // Gives the canvas the same size in both states, so one cached background serves both: a closed
  // client of 300 with a section of 120 makes 420, and so does the open client.
  if (!moreOpen_) canvas.bottom += moreHeight_;
  const int width = canvas.right - canvas.left, height = canvas.bottom - canvas.top;
  {
    // The inner block ends the memory DCs before the window's DC, from which they were made, is
    // released.
    MemoryDc backgroundDc(windowDc), frameDc(windowDc);
    if (!background_) {
      background_ = CreateCompatibleBitmap(windowDc, width, height);
      SelectionGuard select(backgroundDc.Get(), background_);
      PaintBackgrounds(backgroundDc.Get(), canvas);
    }
    GdiObject<HBITMAP> frame(CreateCompatibleBitmap(windowDc, width, height));
    if (background_ && frame && backgroundDc && frameDc) {
      SelectionGuard selectBackground(backgroundDc.Get(), background_);
      SelectionGuard selectFrame(frameDc.Get(), frame.Get());
      BitBlt(frameDc.Get(), 0, 0, width, height, backgroundDc.Get(), 0, 0, SRCCOPY);
      SelectionGuard selectFont(frameDc.Get(), font_);
      CGdiMarkupCanvas markupCanvas(frameDc.Get(), painter_);
      const int margin = metrics_.textMargin;
      if (headerHeight_ > 0 && !headerText_.empty()) {
        header_.drawer.DrawPreparedOutput(markupCanvas, markup::Rect{client.left + margin, client.top + margin,
                                                                     client.right - margin, headerHeight_ - margin});
      }
      if (!body_.empty()) {
        // A scrolled body is drawn from its scroll position, inside its band.
        const int right = client.right - (bodyScrollBar_ ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        // Scrolling moves the start of the text up, possibly above the band; the clip below keeps
        // it off the header and the buttons.
        const int top = headerHeight_ + margin - bodyScroll_;
        const int saved = SaveDC(frameDc.Get());
        IntersectClipRect(frameDc.Get(), client.left, headerHeight_, right, headerHeight_ + bodyHeight_);
        bodyDrawer_.drawer.DrawPreparedOutput(
            markupCanvas, markup::Rect{client.left + margin, top, right - margin,
                                       top + std::max(bodyHeight_, bodyContentHeight_) - 2 * margin});
        // The clip must be lifted again, or the extra section's text below the body would not
        // appear.
        RestoreDC(frameDc.Get(), saved);
      }
      if (moreOpen_ && !moreText_.empty()) {
        more_.drawer.DrawPreparedOutput(markupCanvas, markup::Rect{client.left + margin, client.bottom - moreHeight_ + margin,
                                                                   client.right - margin, client.bottom});
      }
      if (paintDc) {
        BitBlt(windowDc, 0, 0, width, height, frameDc.Get(), 0, 0, SRCCOPY);
      } else {
        // A hover change copies the header and body and, if open, the extra section. The button
        // band is left out, because the dialog does not clip its children and the copy would cover
        // buttons that are not asked to repaint.
        BitBlt(windowDc, 0, 0, width, headerHeight_ + bodyHeight_, frameDc.Get(), 0, 0, SRCCOPY);
        if (moreOpen_) {
          BitBlt(windowDc, 0, client.bottom - moreHeight_, width, moreHeight_, frameDc.Get(), 0,
                 client.bottom - moreHeight_, SRCCOPY);
        }
      }
    }
  }
  if (!paintDc) ReleaseDC(dialog_, windowDc);
}

INT_PTR CALLBACK CMarkupMessageBox::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CMarkupMessageBox*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CMarkupMessageBox*>(lParam);
    // Stored before OnInitDialog runs, since creating and moving controls already sends messages
    // to this procedure.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    self->dialog_ = dialog;
    self->OnInitDialog();
    // FALSE keeps the focus CreateControls has set; TRUE would let the dialog manager choose.
    return FALSE;
  }
  // Some messages arrive before WM_INITDIALOG, when there is no object yet.
  if (!self) return FALSE;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      self->Paint(dc);
      EndPaint(dialog, &paint);
      return TRUE;
    }
    case WM_ERASEBKGND:
      // A dialog procedure hands back a message's result through DWLP_MSGRESULT. TRUE claims the
      // background as erased, as Paint covers it.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_SETCURSOR: {
      POINT point;
      // WM_SETCURSOR carries no position, so it is asked for. The drawers are tried from the top
      // until one takes the point, and a handled message keeps the default cursor from being set
      // over theirs.
      GetCursorPos(&point);
      ScreenToClient(dialog, &point);
      markup::Point at{point.x, point.y};
      bool handled = (self->headerHeight_ > 0 && self->header_.drawer.OnMouseOver(at)) ||
                     (!self->body_.empty() && self->InBodyBand(at) && self->bodyDrawer_.drawer.OnMouseOver(at)) ||
                     (self->moreHeight_ > 0 && self->more_.drawer.OnMouseOver(at));
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, handled);
      return handled;
    }
    case WM_LBUTTONDOWN: {
      // Taken as signed 16-bit values, so that a negative coordinate stays negative.
      markup::Point at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (self->headerHeight_ > 0) self->header_.drawer.OnClick(at);
      if (!self->body_.empty() && self->InBodyBand(at)) self->bodyDrawer_.drawer.OnClick(at);
      if (self->moreHeight_ > 0) self->more_.drawer.OnClick(at);
      return TRUE;
    }
    case kMarkupMessageBoxHover:
      self->Paint(nullptr);
      return TRUE;
    case WM_VSCROLL:
      if (self->bodyScrollBar_ && reinterpret_cast<HWND>(lParam) == self->bodyScrollBar_) {
        self->OnBodyScroll(LOWORD(wParam));
      }
      return TRUE;
    case WM_MOUSEWHEEL:
      if (self->bodyScrollBar_) {
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        // One notch moves three lines. Turning the wheel away from the user gives a positive count
        // and scrolls up, hence the subtraction.
        self->ScrollBodyTo(self->bodyScroll_ - notches * 3 * self->TextLineHeight());
      }
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // No background mode and an empty brush let the painted band show through behind the label.
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
    case WM_TIMER:
      if (wParam == kMarkupMessageBoxTimer) self->OnTimer();
      return TRUE;
    case WM_DESTROY:
      self->DestroyControls();
      return FALSE;
    case WM_COMMAND:
      // The low word is the identifier; the notification code above it is dropped.
      self->OnCommand(LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}
