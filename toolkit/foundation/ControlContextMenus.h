// Context menus of the toolkit's own controls (the edit field, the header).
// The foundation can only track them as plain menus; the command bars, which
// stand on the foundation, install a tracker that runs them as popup bars
// drawn like the program's other menus.
#pragma once

#include "Framework.h"

// Shows the menu at the screen point for the owner with the TrackPopupMenu
// flags; a positive toolbar resource id names the icons of its items.
// Returns what TrackPopupMenu would.
using ControlContextMenuTracker = int(AFXAPI*)(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pOwner,
                                               int nToolBarId);

// Installs the tracker (null: plain menus again) and returns the one before.
ControlContextMenuTracker AFXAPI SetControlContextMenuTracker(ControlContextMenuTracker pfnTracker);

// Tracks a control's context menu through the installed tracker, else as a
// plain menu (the icons are then left out).
int AFXAPI TrackControlContextMenu(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pOwner, int nToolBarId);
