/*
 * Helpers that let tests find controls on screen and look up open popup bars. The searches by
 * thread all build on OpenPopups, which takes a fresh snapshot at each call, so its pointers hold
 * only while those popups exist.
 */
#include "BarProbing.h"

CPoint ScreenCentreOf(CKitCommandBar* pBar, CKitControl* pControl)
{
    CRect rc = pControl->GetRect();
    pBar->ClientToScreen(&rc);
    return rc.CenterPoint();
}

CPoint ScreenCentreOf(CKitControl* pControl)
{
    return ScreenCentreOf(pControl->GetParent(), pControl);
}

CKitPopupBar* OpenPopupOf(CKitCommandBar* pBar)
{
    // A control without a popup bar, or one whose popup is not visible, yields null.
    CKitControl* pControl = pBar->GetControls()->GetAt(pBar->GetPopupedIndex());
    auto* pPopup = pControl != nullptr ? dynamic_cast<CKitPopupBar*>(pControl->GetCommandBar()) : nullptr;
    return pPopup != nullptr && pPopup->IsVisible() ? pPopup : nullptr;
}

std::vector<CKitPopupBar*> OpenPopups()
{
    std::vector<CKitPopupBar*> popups;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            // The permanent lookup makes no temporary window objects, and windows of other classes
            // fail the cast. The lambda captures nothing so that it can serve as the callback; the
            // vector comes in through lParam.
            auto* pPopup = dynamic_cast<CKitPopupBar*>(CWnd::FromHandlePermanent(hWnd));
            if (pPopup != nullptr && ::IsWindowVisible(hWnd))
                reinterpret_cast<std::vector<CKitPopupBar*>*>(lParam)->push_back(pPopup);
            // Going on after a match is what collects nested popups too.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&popups));
    return popups;
}

CKitPopupBar* FindOpenPopup()
{
    const std::vector<CKitPopupBar*> popups = OpenPopups();
    return popups.empty() ? nullptr : popups.front();
}

CKitPopupBar* OpenPopupWith(int nId)
{
    for (CKitPopupBar* pPopup : OpenPopups())
        if (pPopup->GetControls()->FindControl(nId) != nullptr)
            return pPopup;
    return nullptr;
}
