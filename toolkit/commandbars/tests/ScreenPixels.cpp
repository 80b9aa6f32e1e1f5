/*
 * Reads the colour the screen shows at one point, turning client points into screen coordinates
 * first.
 */
#include "ScreenPixels.h"

COLORREF ScreenPixel(POINT ptScreen)
{
    HDC hScreen = ::GetDC(nullptr);
    const COLORREF clr = ::GetPixel(hScreen, ptScreen.x, ptScreen.y);
    ::ReleaseDC(nullptr, hScreen);
    return clr;
}

COLORREF ScreenPixelOf(HWND hWnd, POINT ptClient)
{
    ::ClientToScreen(hWnd, &ptClient);
    return ScreenPixel(ptClient);
}
