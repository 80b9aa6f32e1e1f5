/*
 * Opening sends the command, pumps messages and then moves the sheet aside; closing posts the
 * click and waits on a saved window handle, so the wait reads nothing from the sheet object.
 */
#include "CustomizeSheetDriving.h"

#include "InputDriving.h"

CKitCustomizeSheet* OpenCustomizeSheet(CFrameWnd* pFrame, CKitCommandBars* pBars)
{
    pFrame->SendMessage(WM_COMMAND, ID_COMMANDBARS_CUSTOMIZE, 0);
    PumpFor(200);
    auto* pSheet = dynamic_cast<CKitCustomizeSheet*>(pBars->GetCustomizeSheet());
    if (pSheet != nullptr)
    {
        pSheet->SetWindowPos(nullptr, 630, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpFor(200);
    }
    return pSheet;
}

void CloseCustomizeSheet(CKitCustomizeSheet* pSheet)
{
    const HWND hSheet = pSheet->m_hWnd;
    ::PostMessageW(::GetDlgItem(hSheet, IDCANCEL), BM_CLICK, 0, 0);
    PumpUntil([&] { return !::IsWindow(hSheet); });
}
