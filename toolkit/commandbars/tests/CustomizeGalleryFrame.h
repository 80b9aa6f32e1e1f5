#pragma once
// The gallery frame the customize-sheet tests drive: every program command is
// enabled, the commands run are recorded, and the customize command opens the
// sheet modeless.

#include "CKitCommandBars.h"
#include "CommandRecordingFrame.h"
#include "customize/CKitCustomizeSheet.h"

// Opens the customize sheet on the customize command, which makes
// customization allowed.
class CCustomizeGalleryFrame : public CCommandRecordingFrame
{
public:
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nID == ID_COMMANDBARS_CUSTOMIZE && nCode == static_cast<int>(CN_COMMAND))
        {
            if (pHandlerInfo == nullptr && GetCommandBars()->GetCustomizeSheet() == nullptr)
            {
                auto* pSheet = new CKitCustomizeSheet(GetCommandBars());
                if (!pSheet->Create(this))
                    delete pSheet;
            }
            return TRUE;
        }
        return CCommandRecordingFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};
