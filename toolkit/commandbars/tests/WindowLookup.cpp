/*
 * Reads window rectangles and texts through Win32, and finds a dialog by walking the calling
 * thread's top-level windows and the texts of their direct children.
 */
#include "WindowLookup.h"

#include <cwchar>

CRect WindowRectOf(const CWnd& wnd)
{
    CRect rc;
    wnd.GetWindowRect(&rc);
    return rc;
}

CPoint WindowCentre(HWND hWnd)
{
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    return rc.CenterPoint();
}

CString WindowText(HWND hWnd)
{
    // The buffer starts zeroed and holds 511 characters plus the terminator: longer texts are cut,
    // and a failed call gives an empty string.
    wchar_t sz[512] = {};
    ::GetWindowTextW(hWnd, sz, 512);
    return CString(sz);
}

HWND FindDialogShowing(const CString& strText, const std::vector<HWND>& except)
{
    struct Search
    {
        const CString& strText;
        const std::vector<HWND>& except;
        HWND hFound = nullptr;
    } search{strText, except, nullptr};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            // The callback captures nothing, so its state arrives through lParam.
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            wchar_t szClass[64] = {};
            ::GetClassNameW(hWnd, szClass, 64);
            // #32770 is the system's window class for dialogs.
            if (wcscmp(szClass, L"#32770") != 0 || !::IsWindowVisible(hWnd))
                return TRUE;
            for (HWND h : pSearch->except)
                if (h == hWnd)
                    return TRUE;
            // The line break keeps a match from running across two children: "OK" and "Cancel"
            // become "OK\nCancel\n".
            CString strAll;
            for (HWND hChild = ::GetWindow(hWnd, GW_CHILD); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
                strAll += WindowText(hChild) + L"\n";
            if (pSearch->strText.IsEmpty() || strAll.Find(pSearch->strText) >= 0)
            {
                pSearch->hFound = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}
