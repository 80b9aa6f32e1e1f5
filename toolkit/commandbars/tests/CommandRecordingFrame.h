#pragma once
// A gallery frame that handles every command of the program's menus: its
// update handlers enable them, and the commands that reach it are recorded.

#include "CKitFrameWnd.h"
#include "window/CCmdUI.h"

#include <vector>

class CCommandRecordingFrame : public CKitFrameWnd
{
public:
    std::vector<UINT> m_commands;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nID >= 0x8000 && nID < 0xF000 && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra != nullptr)
        {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        if (nID >= 0x8000 && nID < 0xF000 && nCode == static_cast<int>(CN_COMMAND))
        {
            if (pHandlerInfo == nullptr)
                m_commands.push_back(nID);
            return TRUE;
        }
        return CKitFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};
