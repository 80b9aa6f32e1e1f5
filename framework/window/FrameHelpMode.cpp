// The frame's context-help mode: a loop of its own that holds the mouse,
// shows the help cursor and turns the next click into a help request.
#include "AfxMessages.h"
#include "CFrameWnd.h"
#include "CWinThread.h"

namespace frame_help_mode
{

bool IsMouseMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

bool IsSystemKeyMessage(UINT message)
{
    return message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR ||
           message == WM_SYSDEADCHAR || message == WM_SYSCOMMAND;
}

// The deepest visible window under the point, disabled children included
// (a disabled control still has help).
HWND WindowAtPoint(POINT ptScreen)
{
    HWND hWnd = ::WindowFromPoint(ptScreen);
    while (hWnd != nullptr)
    {
        POINT ptClient = ptScreen;
        ::ScreenToClient(hWnd, &ptClient);
        HWND hChild = ::ChildWindowFromPointEx(hWnd, ptClient, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (hChild == nullptr || hChild == hWnd)
            break;
        hWnd = hChild;
    }
    return hWnd;
}

}  // namespace frame_help_mode

void CFrameWnd::OnContextHelp()
{
    if (m_bHelpMode || m_hWnd == nullptr)
        return;
    // A request to leave already on its way ends the mode before it begins.
    MSG msg;
    if (::PeekMessageW(&msg, m_hWnd, WM_EXITHELPMODE, WM_EXITHELPMODE, PM_REMOVE | PM_NOYIELD))
        return;
    m_bHelpMode = TRUE;
    m_bHelpPicked = FALSE;
    m_dwHelpContext = 0;
    // Whatever holds the mouse or runs a mode of its own lets go first.
    SendMessage(WM_CANCELMODE);
    const HWND hFrame = m_hWnd;
    const HCURSOR hHelpCursor = ::LoadCursorW(nullptr, IDC_HELP);
    ::SetCapture(hFrame);
    ::SetCursor(hHelpCursor);

    CWinThread* pThread = AfxGetThread();
    LONG lIdleCount = 0;
    // The frame may be destroyed by what the loop dispatches; then its object is gone too.
    while (::IsWindow(hFrame) && FromHandlePermanent(hFrame) == this && m_bHelpMode)
    {
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (pThread == nullptr || !pThread->OnIdle(lIdleCount++))
            {
                lIdleCount = 0;
                ::WaitMessage();
            }
            continue;
        }
        if (msg.message == WM_QUIT)
        {
            // The application's own loop ends on it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!ProcessHelpModeMessage(msg, hHelpCursor))
            break;
    }
    if (!::IsWindow(hFrame) || FromHandlePermanent(hFrame) != this)
        return;
    m_bHelpMode = FALSE;
    if (::GetCapture() == hFrame)
        ::ReleaseCapture();
    // The window under the pointer sets its own cursor again.
    POINT ptCursor;
    if (::GetCursorPos(&ptCursor))
        ::SetCursorPos(ptCursor.x, ptCursor.y);
    if (m_bHelpPicked)
    {
        m_bHelpPicked = FALSE;
        if (m_dwHelpContext != 0)
            WinHelp(m_dwHelpContext, HELP_CONTEXT);
        else
            SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
    }
    // The bars' states follow at the next idle pass.
    PostMessage(WM_KICKIDLE);
}

void CFrameWnd::ExitHelpMode()
{
    if (!m_bHelpMode)
        return;
    m_bHelpMode = FALSE;
    // An idle loop waiting in WaitMessage wakes up to see it.
    if (m_hWnd != nullptr)
        PostMessage(WM_KICKIDLE);
}

BOOL CFrameWnd::ProcessHelpModeMessage(MSG& msg, HCURSOR hHelpCursor)
{
    using namespace frame_help_mode;
    if (msg.message == WM_EXITHELPMODE || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
        return FALSE;
    if (IsMouseMessage(msg.message))
    {
        if (::GetCapture() != m_hWnd)
            ::SetCapture(m_hWnd);
        ::SetCursor(hHelpCursor);
        if (msg.message != WM_LBUTTONDOWN && msg.message != WM_NCLBUTTONDOWN)
            return TRUE;  // moves, releases and the other buttons pick nothing
        const HWND hHit = WindowAtPoint(msg.pt);
        if (hHit == nullptr || !IsHelpModeTarget(hHit))
            return FALSE;
        const LPARAM lPoint = MAKELPARAM(msg.pt.x, msg.pt.y);
        const LRESULT nHit = ::SendMessageW(hHit, WM_NCHITTEST, 0, lPoint);
        if (nHit == HTMENU || nHit == HTSYSMENU)
        {
            // A menu opens as on a plain click; what is chosen in it asks for help.
            ::ReleaseCapture();
            ::SendMessageW(hHit, WM_NCLBUTTONDOWN, static_cast<WPARAM>(nHit), lPoint);
            if (::IsWindow(m_hWnd) && m_bHelpMode)
            {
                ::SetCapture(m_hWnd);
                ::SetCursor(hHelpCursor);
            }
            return TRUE;
        }
        if (nHit == HTNOWHERE || nHit == HTERROR || nHit == HTTRANSPARENT)
            return TRUE;
        m_dwHelpContext = nHit == HTCLIENT ? ClientHelpContext(hHit, msg.pt)
                                           : HID_BASE_NCAREAS + static_cast<DWORD>(nHit);
        m_bHelpPicked = TRUE;
        return FALSE;
    }
    if (IsSystemKeyMessage(msg.message))
    {
        // Alt still reaches the menus.
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        return TRUE;
    }
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
        return TRUE;  // other keys do nothing in this mode
    ::DispatchMessageW(&msg);
    return TRUE;
}

BOOL CFrameWnd::IsHelpModeTarget(HWND hWnd) const
{
    for (HWND hWalk = hWnd; hWalk != nullptr; hWalk = AfxGetParentOwner(hWalk))
    {
        if (hWalk == m_hWnd)
            return TRUE;
    }
    return FALSE;
}

DWORD CFrameWnd::ClientHelpContext(HWND hWnd, POINT ptScreen)
{
    for (HWND hWalk = hWnd; hWalk != nullptr;)
    {
        POINT ptClient = ptScreen;
        ::ScreenToClient(hWalk, &ptClient);
        const LRESULT nContext = ::SendMessageW(hWalk, WM_HELPHITTEST, 0, MAKELPARAM(ptClient.x, ptClient.y));
        if (nContext != 0)
            return static_cast<DWORD>(nContext);
        if (hWalk == m_hWnd)
            return 0;
        hWalk = (::GetWindowLongPtrW(hWalk, GWL_STYLE) & WS_CHILD) != 0 ? ::GetParent(hWalk) : nullptr;
    }
    // A popup of the frame that names nothing: the frame's own help.
    POINT ptClient = ptScreen;
    ::ScreenToClient(m_hWnd, &ptClient);
    return static_cast<DWORD>(SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(ptClient.x, ptClient.y)));
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A control's notification is not a command chosen for help.
    if (!m_bHelpMode || lParam != 0 || LOWORD(wParam) == 0)
        return CWnd::OnCommand(wParam, lParam);
    m_dwHelpContext = HID_BASE_COMMAND + LOWORD(wParam);
    m_bHelpPicked = TRUE;
    ExitHelpMode();
    return TRUE;
}

LRESULT CFrameWnd::OnHelpHitTest(WPARAM, LPARAM)
{
    return m_nIDHelp != 0 ? static_cast<LRESULT>(HID_BASE_RESOURCE + m_nIDHelp) : 0;
}

LRESULT CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam)
{
    if (lParam == 0)
        lParam = OnHelpHitTest(0, 0);
    if (lParam == 0)
        return FALSE;
    WinHelp(static_cast<DWORD_PTR>(lParam), HELP_CONTEXT);
    return TRUE;
}

LRESULT CFrameWnd::OnExitHelpMode(WPARAM, LPARAM)
{
    ExitHelpMode();
    return 0;
}
