// What a user sees of a window of the program, read from outside: pixels of the
// screen, where a window sits against its owner, and texts that do not fit their
// controls.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace programtest {

// The screen's colour at a client point of the window.
COLORREF ScreenPixel(HWND window, POINT client);
// How many pixels of the window's client area, as the screen shows it, lie within
// `tolerance` of `colour` in each channel.
int ScreenPixelsNear(HWND window, COLORREF colour, int tolerance);
// The same over a rectangle of the screen.
int ScreenPixelsNear(const RECT& screenArea, COLORREF colour, int tolerance);
// A line of text as the screen shows it: rows holding pixels unlike the
// background, and the columns of its leftmost and rightmost such pixels (screen
// coordinates; bottom and right exclusive).
struct InkLine {
  int top = 0, bottom = 0, left = 0, right = 0;
};
// The lines drawn in a rectangle of the screen whose background is `background`
// (within `tolerance` in each channel), top down: each a run of rows with ink,
// parted from the next by a row of background only.
std::vector<InkLine> InkLines(const RECT& screenArea, COLORREF background, int tolerance);
// How far the window's centre lies from its owner's centre (the larger of x and y).
int OffCentre(HWND window, HWND owner);

// The font a control of the program draws with, made in this process; null when
// the control's font is not known (the check then skips it).
using FontOf = std::function<HFONT(HWND control)>;

// Why the control's text does not fit it under `font` ("id 'text' needs WxH in
// WxH"); empty when it fits or the control is no text, check box, radio button or
// group box.
std::wstring TextMisfit(HWND control, HFONT font);

// Every visible static text, check box, radio button and group box below `parent`
// whose text does not fit its control under `fontOf`: "id 'text' needs WxH in WxH".
std::vector<std::wstring> TextsThatDoNotFit(HWND parent, const FontOf& fontOf);

// The program's own copy of a dialog template made in this process (hidden), so
// that its controls carry the fonts the template gives; destroyed with the object.
// With `face`, the template's font face is that one instead (of the same size), as
// where the template's face is missing and another stands in for it: the dialog
// units, and so the controls' rectangles, follow it.
class TemplateCopy {
 public:
  explicit TemplateCopy(UINT templateId, const wchar_t* face = nullptr);
  ~TemplateCopy();
  TemplateCopy(const TemplateCopy&) = delete;
  TemplateCopy& operator=(const TemplateCopy&) = delete;
  // The template's font of the control with this id (the dialog's font when the
  // template has no such control).
  HFONT FontOf(int controlId) const;
  // The hidden dialog itself; null when it could not be made.
  HWND Dialog() const;

 private:
  HMODULE module_ = nullptr;
  HWND dialog_ = nullptr;
};

// An Arial font of the given pixel height and weight, as the program makes them.
HFONT MakeArial(int height, int weight);

// The labels of the program's pages (the drive, scan, file-system and results
// pages) are drawn in Arial 16; their other controls are not checked here.
std::vector<std::wstring> PageTextsThatDoNotFit(HWND page);

// Whether the faces the program's dialogs name (Tahoma, MS Sans Serif) are the
// prefix's own and not a fallback; the fallback's wider texts no longer fit.
// Empty when they are, else what stands in for them.
std::wstring DialogFontsMissing();

// Every visible static text, check box, radio button, group box and push button
// below `window` whose text shows no ink on the screen (no pixels that stand out
// from the control's own background): "id 'text'". A half-painted window has such.
std::vector<std::wstring> TextsNotPainted(HWND window);

// Waits (bounded) until the window is painted whole - `painted` holds, no text
// of it lacks ink, and two looks at the screen 500 ms apart are the same - then
// writes its screenshot as Screenshot does. False, with no file, when it never is.
bool ScreenshotWhenSteady(HWND window, const std::wstring& name, const std::function<bool()>& painted = nullptr,
                          DWORD milliseconds = 20000);

}  // namespace programtest
