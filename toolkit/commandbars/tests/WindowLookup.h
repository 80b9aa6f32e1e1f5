// Finding the windows of this thread and reading where they stand and what
// they show.
#pragma once

#include "Framework.h"

#include <vector>

CRect WindowRectOf(const CWnd& wnd);
// The middle of the window on screen.
CPoint WindowCentre(HWND hWnd);
CString WindowText(HWND hWnd);
// A visible dialog window of this thread other than the ones given, whose
// child windows' texts hold the text (empty: any); null when none shows.
HWND FindDialogShowing(const CString& strText, const std::vector<HWND>& except = {});
