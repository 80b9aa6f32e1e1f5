// An MDI client in a frame and plain document windows in it, for frames that
// show documents.
#pragma once

#include <windows.h>

// A document window of the client, made through WM_MDICREATE as a
// multi-document frame makes its children (x and y may be CW_USEDEFAULT).
HWND CreateMdiDocument(HWND hClient, LPCWSTR pszTitle, DWORD dwStyle, int x, int y, int cx, int cy);

// The client as the frame's pane, at the frame's top left until the frame
// lays it out; its children get ids from nFirstChildId on.
HWND CreateMdiClient(HWND hFrame, DWORD dwStyle, int cx, int cy, UINT nFirstChildId = 0);
