// Colours sampled from what the screen shows.
#pragma once

#include <windows.h>

COLORREF ScreenPixel(POINT ptScreen);
// The screen's colour at a client point of the window.
COLORREF ScreenPixelOf(HWND hWnd, POINT ptClient);
