/*
 * Creates the window layers of a multi-document frame with plain Win32 calls. CreateMdiClient
 * comes first, since its result is the window to which CreateMdiDocument sends WM_MDICREATE. Both
 * return null when the window cannot be made.
 */
#include "MdiDocuments.h"

#include "Framework.h"

namespace
{

LRESULT CALLBACK MdiDocumentProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // An MDI child needs this default procedure in place of DefWindowProc, or maximizing and
    // activation would not work with the client.
    return ::DefMDIChildProcW(hWnd, nMessage, wParam, lParam);
}

}  // namespace

HWND CreateMdiDocument(HWND hClient, LPCWSTR pszTitle, DWORD dwStyle, int x, int y, int cx, int cy)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = MdiDocumentProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A class brush may be a system colour index plus one instead of a brush handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"PelmoGalleryDocument";
    ::RegisterClassW(&wc);  // already there on a second call
    MDICREATESTRUCTW create = {};
    create.szClass = wc.lpszClassName;
    create.szTitle = pszTitle;
    create.hOwner = wc.hInstance;
    create.x = x;
    create.y = y;
    create.cx = cx;
    create.cy = cy;
    create.style = dwStyle;
    return reinterpret_cast<HWND>(::SendMessageW(hClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
}

HWND CreateMdiClient(HWND hFrame, DWORD dwStyle, int cx, int cy, UINT nFirstChildId)
{
    CLIENTCREATESTRUCT client = {};
    client.idFirstChild = nFirstChildId;
    return ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, dwStyle, 0, 0, cx, cy, hFrame,
                             reinterpret_cast<HMENU>(AFX_IDW_PANE_FIRST), ::GetModuleHandleW(nullptr), &client);
}
