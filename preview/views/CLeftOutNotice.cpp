/*
 * Shows a one-line notice at the bottom of a viewer and shares the client area between it and the
 * content. Say makes the line visible and then sends the parent a size message, so that a parent
 * which calls LayOut on sizing makes room for it.
 */
#include "CLeftOutNotice.h"

#include <algorithm>

BOOL CLeftOutNotice::Create(CWnd* pParent)
{
    if (!CStatic::Create(L"", WS_CHILD | SS_LEFT | SS_CENTERIMAGE | SS_SUNKEN, CRect(0, 0, 0, 0), pParent, kId))
        return FALSE;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return TRUE;
}

void CLeftOutNotice::Say(const CString& text)
{
    if (GetSafeHwnd() == nullptr)
        return;
    SetWindowText(L" " + text);
    ShowWindow(SW_SHOWNA);
    if (CWnd* pParent = GetParent())
    {
        CRect client;
        pParent->GetClientRect(&client);
        pParent->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    }
}

void CLeftOutNotice::LayOut(CWnd& parent, CWnd* pContent)
{
    CRect client;
    parent.GetClientRect(&client);
    if (IsSaying())
    {
        CRect line = client;
        // A client 300 high puts the line at 278 to 300 and leaves 278 for the content; one only
        // 10 high leaves the content nothing.
        line.top = std::max(client.top, client.bottom - kHeight);
        MoveWindow(&line, TRUE);
        client.bottom = line.top;
    }
    if (pContent != nullptr && pContent->GetSafeHwnd() != nullptr)
        pContent->MoveWindow(&client, TRUE);
}
