/*
 * Runs a plain menu as a popup bar: the bar is made, given its own icons if asked, filled from the
 * menu, run and released. Where no bar can be used, the menu goes to its own TrackPopupMenu
 * instead.
 */
#include "ToolkitPopupMenu.h"

#include "CCommandBarDrawer.h"
#include "CCommandIconStore.h"
#include "CKitCommandBars.h"
#include "ControlContextMenus.h"

int AFXAPI TrackToolkitPopupMenu(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pOwner, int nToolBarId)
{
    if (pMenu == nullptr || !::IsMenu(pMenu->GetSafeHmenu()))
        return 0;
    // Style 0 is made when no drawing style was chosen yet.
    if (GetCommandBarDrawer() == nullptr)
        return pMenu->TrackPopupMenu(nFlags, x, y, pOwner);
    CKitCommandBar* pPopup = CKitCommandBars::NewPopupBar(nullptr);
    if (pPopup == nullptr)
        return pMenu->TrackPopupMenu(nFlags, x, y, pOwner);
    if (nToolBarId > 0)
    {
        auto* pStore = new CCommandIconStore;
        pStore->LoadToolBar(static_cast<UINT>(nToolBarId));
        pPopup->SetOwnIconManager(pStore);
        // Gives up the reference held since new, once the popup has been handed the store.
        pStore->InternalRelease();
    }
    if (!pPopup->FillFromMenu(pMenu->GetSafeHmenu(), TRUE))
    {
        pPopup->InternalRelease();
        return 0;
    }
    const int nResult = CKitCommandBars::RunPopupBar(pPopup, nFlags | TPM_NONOTIFY, x, y, pOwner, nullptr, nullptr);
    // Once NewPopupBar has succeeded, both ways out release the popup.
    pPopup->InternalRelease();
    return nResult;
}

void AFXAPI InstallToolkitPopupMenus()
{
    SetControlContextMenuTracker(TrackToolkitPopupMenu);
}
