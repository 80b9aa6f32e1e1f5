#include "WindowLooks.h"

#include <cstdint>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "ProgramDriver.h"
#include "WindowCapture.h"

namespace programtest {

COLORREF ScreenPixel(HWND window, POINT client) {
  ::ClientToScreen(window, &client);
  HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, client.x, client.y);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

namespace {

// The screen's pixels in a screen rectangle (0x00RRGGBB, rows top down), read in
// memory with one copy instead of a query per pixel; empty for an empty rectangle.
std::vector<uint32_t> ScreenBits(const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  std::vector<uint32_t> pixels;
  if (width <= 0 || height <= 0) return pixels;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP copy = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (copy != nullptr) {
    HGDIOBJ old = ::SelectObject(memory, copy);
    ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    ::SelectObject(memory, old);
    const auto* pixel = static_cast<const uint32_t*>(bits);
    pixels.assign(pixel, pixel + static_cast<size_t>(width) * height);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    ::DeleteObject(copy);
  }
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

RECT ClientOnScreen(HWND window) {
  RECT area{};
  ::GetClientRect(window, &area);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  return area;
}

}  // namespace

int ScreenPixelsNear(HWND window, COLORREF colour, int tolerance) {
  return ScreenPixelsNear(ClientOnScreen(window), colour, tolerance);
}

int ScreenPixelsNear(const RECT& screenArea, COLORREF colour, int tolerance) {
  int count = 0;
  for (uint32_t pixel : ScreenBits(screenArea)) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (std::abs(r - GetRValue(colour)) <= tolerance && std::abs(g - GetGValue(colour)) <= tolerance &&
        std::abs(b - GetBValue(colour)) <= tolerance)
      ++count;
  }
  return count;
}

std::vector<InkLine> InkLines(const RECT& screenArea, COLORREF background, int tolerance) {
  const std::vector<uint32_t> pixels = ScreenBits(screenArea);
  const int width = screenArea.right - screenArea.left;
  std::vector<InkLine> lines;
  if (pixels.empty()) return lines;
  const int height = static_cast<int>(pixels.size() / static_cast<size_t>(width));
  auto ink = [&](uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::abs(r - GetRValue(background)) > tolerance || std::abs(g - GetGValue(background)) > tolerance ||
           std::abs(b - GetBValue(background)) > tolerance;
  };
  bool open = false;
  for (int y = 0; y < height; ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < width; ++x) {
      if (!ink(pixels[static_cast<size_t>(y) * width + x])) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left < 0) {
      open = false;
      continue;
    }
    if (!open) lines.push_back({screenArea.top + y, screenArea.top + y, screenArea.left + left, screenArea.left + right + 1});
    open = true;
    InkLine& line = lines.back();
    line.bottom = screenArea.top + y + 1;
    line.left = std::min<int>(line.left, screenArea.left + left);
    line.right = std::max<int>(line.right, screenArea.left + right + 1);
  }
  return lines;
}

int OffCentre(HWND window, HWND owner) {
  RECT w{}, o{};
  ::GetWindowRect(window, &w);
  ::GetWindowRect(owner, &o);
  const int dx = std::abs((w.left + w.right) / 2 - (o.left + o.right) / 2);
  const int dy = std::abs((w.top + w.bottom) / 2 - (o.top + o.bottom) / 2);
  return std::max(dx, dy);
}

namespace {

// The size the text takes in one line, or wrapped into `width` when `wrap`.
SIZE MeasuredText(HFONT font, const std::wstring& text, int width, bool wrap) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT rect{0, 0, wrap ? width : 0, 0};
  const UINT format = DT_CALCRECT | DT_EXPANDTABS | (wrap ? DT_WORDBREAK : DT_SINGLELINE);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

std::wstring Describe(HWND control, const std::wstring& text, SIZE need, SIZE have) {
  return L"id " + std::to_wstring(::GetDlgCtrlID(control)) + L" '" + text + L"' needs " + std::to_wstring(need.cx) +
         L"x" + std::to_wstring(need.cy) + L" in " + std::to_wstring(have.cx) + L"x" + std::to_wstring(have.cy);
}

}  // namespace

std::wstring TextMisfit(HWND control, HFONT font) {
  const std::wstring text = WindowText(control);
  if (text.empty() || font == nullptr) return L"";
  const std::wstring cls = ClassOf(control);
  const LONG style = ::GetWindowLongW(control, GWL_STYLE);
  RECT client{};
  ::GetClientRect(control, &client);
  const SIZE have{client.right, client.bottom};
  if (cls == L"Static") {
    const LONG type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
      return L"";
    const bool wrap = type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE;
    const SIZE need = MeasuredText(font, text, have.cx, wrap);
    return need.cx > have.cx || need.cy > have.cy ? Describe(control, text, need, have) : L"";
  }
  if (cls != L"Button") return L"";
  const LONG type = style & BS_TYPEMASK;
  int room = 0;
  if (type == BS_GROUPBOX) room = 16;  // the frame's ends on both sides of the caption
  else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
           type == BS_3STATE || type == BS_AUTO3STATE)
    room = ::GetSystemMetrics(SM_CXMENUCHECK) + 4;  // the box and its gap
  else return L"";
  std::wstring shown = text;
  shown.erase(std::remove(shown.begin(), shown.end(), L'&'), shown.end());
  const SIZE line = MeasuredText(font, shown, 0, false);
  const SIZE need{line.cx + room, line.cy};
  return need.cx > have.cx || (type != BS_GROUPBOX && need.cy > have.cy) ? Describe(control, text, need, have) : L"";
}

std::vector<std::wstring> TextsThatDoNotFit(HWND parent, const FontOf& fontOf) {
  std::vector<std::wstring> misfits;
  for (HWND control : Descendants(parent)) {
    if (!::IsWindowVisible(control)) continue;
    const std::wstring misfit = TextMisfit(control, fontOf(control));
    if (!misfit.empty()) misfits.push_back(misfit);
  }
  return misfits;
}

namespace {
INT_PTR CALLBACK QuietDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
}  // namespace

namespace {

// The template's bytes with its font face replaced; empty when it is no extended
// template with a font. The header ends with the face; the controls that follow
// start on a 4-byte boundary, so they keep their alignment when moved by a
// multiple of 4.
std::vector<BYTE> WithFace(const BYTE* bytes, size_t size, const wchar_t* face) {
  const auto word = [&](size_t at) { return at + 2 <= size ? *reinterpret_cast<const WORD*>(bytes + at) : WORD(0); };
  // A name or ordinal field: 0, 0xFFFF and an ordinal, or a string.
  const auto skipField = [&](size_t at) {
    if (word(at) == 0xFFFF) return at + 4;
    while (at + 2 <= size && word(at) != 0) at += 2;
    return at + 2;
  };
  if (size < 26 || word(0) != 1 || word(2) != 0xFFFF) return {};
  const DWORD style = *reinterpret_cast<const DWORD*>(bytes + 12);
  if ((style & DS_SETFONT) == 0) return {};
  size_t at = skipField(skipField(skipField(26)));  // menu, class, title
  const size_t faceAt = at + 6;                      // point size, weight, italic, charset
  const size_t items = (skipField(faceAt) + 3) & ~size_t(3);
  if (items > size) return {};
  std::vector<BYTE> copy(bytes, bytes + faceAt);
  const BYTE* name = reinterpret_cast<const BYTE*>(face);
  copy.insert(copy.end(), name, name + (wcslen(face) + 1) * sizeof(wchar_t));
  copy.resize((copy.size() + 3) & ~size_t(3), 0);
  copy.insert(copy.end(), bytes + items, bytes + size);
  return copy;
}

}  // namespace

TemplateCopy::TemplateCopy(UINT templateId, const wchar_t* face) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  module_ = ::LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module_ == nullptr) return;
  if (face == nullptr) {
    dialog_ = ::CreateDialogParamW(module_, MAKEINTRESOURCEW(templateId), nullptr, QuietDialogProc, 0);
    return;
  }
  HRSRC resource = ::FindResourceW(module_, MAKEINTRESOURCEW(templateId), RT_DIALOG);
  HGLOBAL loaded = resource != nullptr ? ::LoadResource(module_, resource) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
  if (bytes == nullptr) return;
  const std::vector<BYTE> copy = WithFace(bytes, ::SizeofResource(module_, resource), face);
  if (!copy.empty())
    dialog_ = ::CreateDialogIndirectParamW(module_, reinterpret_cast<const DLGTEMPLATE*>(copy.data()), nullptr,
                                           QuietDialogProc, 0);
}

HWND TemplateCopy::Dialog() const { return dialog_; }

TemplateCopy::~TemplateCopy() {
  if (dialog_ != nullptr) ::DestroyWindow(dialog_);
  if (module_ != nullptr) ::FreeLibrary(module_);
}

HFONT TemplateCopy::FontOf(int controlId) const {
  if (dialog_ == nullptr) return nullptr;
  HWND control = ::GetDlgItem(dialog_, controlId);
  return reinterpret_cast<HFONT>(::SendMessageW(control != nullptr ? control : dialog_, WM_GETFONT, 0, 0));
}

HFONT MakeArial(int height, int weight) {
  return ::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
}

std::vector<std::wstring> PageTextsThatDoNotFit(HWND page) {
  HFONT arial = MakeArial(16, FW_NORMAL);
  std::vector<std::wstring> misfits =
      TextsThatDoNotFit(page, [&](HWND control) { return ClassOf(control) == L"Static" ? arial : nullptr; });
  ::DeleteObject(arial);
  return misfits;
}

std::wstring DialogFontsMissing() {
  std::wstring missing;
  HDC dc = ::CreateCompatibleDC(nullptr);
  for (const wchar_t* face : {L"Tahoma", L"MS Sans Serif"}) {
    HFONT font = ::CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    HGDIOBJ old = ::SelectObject(dc, font);
    wchar_t shown[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, shown);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    if (std::wstring(shown) != face) missing += std::wstring(face) + L" is drawn as " + shown + L"; ";
  }
  ::DeleteDC(dc);
  return missing;
}

std::vector<std::wstring> TextsNotPainted(HWND window) {
  std::vector<std::wstring> blank;
  for (HWND control : Descendants(window)) {
    const std::wstring cls = ClassOf(control), text = WindowText(control);
    if (!::IsWindowVisible(control) || text.empty() || (cls != L"Static" && cls != L"Button")) continue;
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    if (cls == L"Static" && (style & SS_TYPEMASK) > SS_SIMPLE && (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP) continue;
    const RECT area = ClientOnScreen(control);
    const std::vector<uint32_t> pixels = ScreenBits(area);
    if (pixels.empty()) continue;
    // The background is the colour of the control's corner; ink differs from it clearly.
    const uint32_t background = pixels.front();
    int ink = 0;
    for (uint32_t pixel : pixels) {
      const int dr = static_cast<int>((pixel >> 16) & 0xFF) - static_cast<int>((background >> 16) & 0xFF);
      const int dg = static_cast<int>((pixel >> 8) & 0xFF) - static_cast<int>((background >> 8) & 0xFF);
      const int db = static_cast<int>(pixel & 0xFF) - static_cast<int>(background & 0xFF);
      if (std::abs(dr) + std::abs(dg) + std::abs(db) > 150) ++ink;
    }
    if (ink < 4) blank.push_back(L"id " + std::to_wstring(::GetDlgCtrlID(control)) + L" '" + text + L"'");
  }
  return blank;
}

bool ScreenshotWhenSteady(HWND window, const std::wstring& name, const std::function<bool()>& painted,
                          DWORD milliseconds) {
  RECT area{};
  std::vector<uint32_t> before;
  const bool steady = WaitUntil([&] {
    if (!::IsWindowVisible(window) || (painted && !painted()) || !TextsNotPainted(window).empty()) return false;
    ::GetWindowRect(window, &area);
    before = ScreenBits(area);
    ::Sleep(500);
    RECT now{};
    ::GetWindowRect(window, &now);
    return !before.empty() && ::EqualRect(&now, &area) && ScreenBits(area) == before;
  }, milliseconds);
  return steady && CaptureWindowToBmp(window, name + L".bmp");
}

}  // namespace programtest
