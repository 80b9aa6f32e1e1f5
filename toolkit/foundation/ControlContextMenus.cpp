#include "ControlContextMenus.h"

namespace {
// Set once by the command bars at start-up and read on the user-interface
// thread only.
ControlContextMenuTracker g_pfnControlContextMenuTracker = nullptr;
} // namespace

ControlContextMenuTracker AFXAPI SetControlContextMenuTracker(ControlContextMenuTracker pfnTracker)
{
    const ControlContextMenuTracker pfnBefore = g_pfnControlContextMenuTracker;
    g_pfnControlContextMenuTracker = pfnTracker;
    return pfnBefore;
}

int AFXAPI TrackControlContextMenu(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pOwner, int nToolBarId)
{
    if (pMenu == nullptr)
        return 0;
    if (g_pfnControlContextMenuTracker != nullptr)
        return g_pfnControlContextMenuTracker(pMenu, nFlags, x, y, pOwner, nToolBarId);
    return pMenu->TrackPopupMenu(nFlags, x, y, pOwner);
}
