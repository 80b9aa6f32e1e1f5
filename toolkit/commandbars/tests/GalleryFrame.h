// What the gallery tests do with a frame and its process around it: the
// application object and the bars' drawing style a suite starts with, the
// frame laid out and painted at once, the frame closed, the drawing released.
#pragma once

#include "Framework.h"
#include "window/CFrameWnd.h"
#include "window/CWinApp.h"

// The application object, keeping its settings under
// "Software\Pelmo Tests\<name>", with the bars drawn by style 4.
CWinApp* StartGalleryApp(LPCTSTR lpszAppName);
// The bars' drawer and the menu sounds released, as the program does at exit.
void ReleaseGalleryDrawing();
// The frame lays out its bars and repaints them and their children, then the
// messages that caused are pumped for the time.
void RelayoutFrame(CFrameWnd* pFrame, DWORD dwSettleMs = 100);
// Open popups closed and the frame destroyed (it deletes itself), then the
// messages that caused pumped.
void CloseGalleryFrame(CFrameWnd* pFrame);
