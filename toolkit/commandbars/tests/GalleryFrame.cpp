/*
 * Starts and ends the drawing set-up of a gallery test, and lays out or closes a frame, pumping
 * messages after each of those two frame steps.
 */
#include "GalleryFrame.h"

#include "CCommandBarDrawer.h"
#include "CKitCommandBars.h"
#include "CMenuSoundPlayer.h"
#include "InputDriving.h"

CWinApp* StartGalleryApp(LPCTSTR lpszAppName)
{
    auto* pApp = new CWinApp(lpszAppName);
    pApp->SetRegistryKey(L"Pelmo Tests");
    SelectCommandBarDrawingStyle(4);
    return pApp;
}

void ReleaseGalleryDrawing()
{
    ReleaseCommandBarDrawer();
    CMenuSoundPlayer::Instance().Stop();
}

void RelayoutFrame(CFrameWnd* pFrame, DWORD dwSettleMs)
{
    pFrame->RecalcLayout();
    pFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(dwSettleMs);
}

void CloseGalleryFrame(CFrameWnd* pFrame)
{
    // Popups close before the frame goes; a null frame still gets this and the pumping.
    CKitCommandBars::ClosePopups();
    if (pFrame != nullptr && ::IsWindow(pFrame->m_hWnd))
        pFrame->DestroyWindow();
    PumpFor(50);
}
