// The framework window procedure, the creation hook and the handle maps.
#include "CWnd.h"

#include "../core/Exceptions.h"
#include "ThreadState.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

namespace
{

// The longest text a window gives in answer to another thread, in characters.
// Wine hands a message from another process, and the text answered, through a pipe
// to its server in one write; a write of more than the pipe holds (64 KB) waits for
// the server, and when it is interrupted there (as it is whenever a process reads or
// writes this one's memory meanwhile, as screen readers and test tools do) Wine
// ends this process ("partial write"). Answers of at most this many characters fit
// the pipe whole, so they are never waited for.
constexpr WPARAM kLongestAnswerChars = 16383;

bool RunningUnderWine()
{
    static const bool underWine =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return underWine;
}

// Bounds what a message sent from another thread asks to be copied: the characters
// of WM_GETTEXT, and of EM_GETLINE, whose buffer's first WORD gives its size.
void BoundAnswerToAnotherThread(UINT nMsg, WPARAM& wParam, LPARAM lParam)
{
    if (nMsg != WM_GETTEXT && nMsg != EM_GETLINE)
        return;
    if ((::InSendMessageEx(nullptr) & ISMEX_SEND) == 0)
        return;
    if (nMsg == WM_GETTEXT)
    {
        wParam = std::min<WPARAM>(wParam, kLongestAnswerChars + 1);
        return;
    }
    auto* size = reinterpret_cast<WORD*>(lParam);
    if (size != nullptr && *size > kLongestAnswerChars)
        *size = static_cast<WORD>(kLongestAnswerChars);
}

// Wine copies a line asked for from another process (EM_GETLINE) into a buffer of
// its own whose size it neither passes on nor keeps: the WORD that should give it,
// and the WORD just before it from which Wine takes the length of the answer it
// sends back, hold whatever that memory held before. The line would be written past
// the buffer, and the answer, up to 128 KB of this process's heap, is more than the
// server's pipe takes in one write. Such an asking is answered with no line, and
// Wine's length is set to nothing. No thread of this process asks another's windows
// for a line, so under Wine an asking from another thread comes from another process.
bool AnsweredWithoutTheWindow(UINT nMsg, LPARAM lParam)
{
    if (nMsg != EM_GETLINE || lParam == 0 || !RunningUnderWine())
        return false;
    if ((::InSendMessageEx(nullptr) & ISMEX_SEND) == 0)
        return false;
    reinterpret_cast<WORD*>(lParam)[-1] = 0;
    return true;
}

}  // namespace

LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    AFX_THREAD_STATE* state = AfxGetThreadState();
    MSG previous = state->m_lastSentMsg;
    state->m_lastSentMsg.hwnd = hWnd;
    state->m_lastSentMsg.message = nMsg;
    state->m_lastSentMsg.wParam = wParam;
    state->m_lastSentMsg.lParam = lParam;

    // Nothing may unwind into the system's dispatcher. A failure during
    // creation makes the creation fail; at any other time the message
    // counts as processed with a zero result.
    const bool answered = AnsweredWithoutTheWindow(nMsg, lParam);
    if (!answered)
        BoundAnswerToAnotherThread(nMsg, wParam, lParam);
    state->m_lastSentMsg.wParam = wParam;
    LRESULT result = 0;
    try
    {
        if (!answered)
            result = pWnd->WindowProc(nMsg, wParam, lParam);
    }
    catch (CException* e)
    {
        result = (nMsg == WM_CREATE) ? -1 : 0;
        e->Delete();
    }
    catch (...)
    {
        result = (nMsg == WM_CREATE) ? -1 : 0;
    }

    // A WM_NCDESTROY whose handler failed still leaves no object bound to a
    // dead handle.
    if (nMsg == WM_NCDESTROY && state->WindowMap().LookupPermanent(hWnd) == pWnd)
    {
        state->WindowMap().RemoveHandle(hWnd);
        pWnd->m_hWnd = nullptr;
        try
        {
            pWnd->PostNcDestroy();
        }
        catch (CException* e)
        {
            e->Delete();
        }
        catch (...)
        {
        }
    }
    state->m_lastSentMsg = previous;
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr)
        return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

// Binds the window being created to its object at HCBT_CREATEWND, before
// any message reaches it, and puts the framework procedure in front of the
// class procedure.
static LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    AFX_THREAD_STATE* state = AfxGetThreadState();
    if (code == HCBT_CREATEWND && state->m_pWndInit != nullptr)
    {
        CWnd* pWndInit = state->m_pWndInit;
        state->m_pWndInit = nullptr;
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        try
        {
            pWndInit->Attach(hWnd);
            pWndInit->PreSubclassWindow();
            WNDPROC old = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
            if (old != &AfxWndProc)
                pWndInit->m_pfnSuper = old;
        }
        catch (CException* e)
        {
            e->Delete();
        }
        catch (...)
        {
        }
    }
    return ::CallNextHookEx(state->m_hHookOldCbtFilter, code, wParam, lParam);
}

void AFXAPI AfxHookWindowCreate(CWnd* pWnd)
{
    AFX_THREAD_STATE* state = AfxGetThreadState();
    if (state->m_hHookOldCbtFilter == nullptr)
    {
        state->m_hHookOldCbtFilter = ::SetWindowsHookExW(WH_CBT, AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
        if (state->m_hHookOldCbtFilter == nullptr)
            AfxThrowMemoryException();
    }
    state->m_pWndInit = pWnd;
}

BOOL AFXAPI AfxUnhookWindowCreate()
{
    AFX_THREAD_STATE* state = AfxGetThreadState();
    if (state->m_pWndInit != nullptr)
    {
        state->m_pWndInit = nullptr;
        return FALSE; // the window was never made
    }
    return TRUE;
}

CWnd* AFXAPI CWnd::FromHandle(HWND hWnd)
{
    return AfxGetThreadState()->WindowMap().FromHandle(hWnd);
}

CWnd* AFXAPI CWnd::FromHandlePermanent(HWND hWnd)
{
    return hWnd == nullptr ? nullptr : AfxGetThreadState()->WindowMap().LookupPermanent(hWnd);
}

void AFXAPI CWnd::DeleteTempMap()
{
    AfxGetThreadState()->WindowMap().DeleteTemp();
}

BOOL CWnd::Attach(HWND hWndNew)
{
    if (hWndNew == nullptr)
        return FALSE;
    ASSERT(m_hWnd == nullptr);
    ASSERT(FromHandlePermanent(hWndNew) == nullptr);
    m_hWnd = hWndNew;
    AfxGetThreadState()->WindowMap().SetPermanent(hWndNew, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != nullptr)
        AfxGetThreadState()->WindowMap().RemoveHandle(hWnd);
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hWndControl = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return hWndControl != nullptr && SubclassWindow(hWndControl);
}

HWND CWnd::UnsubclassWindow()
{
    if (m_pfnSuper != nullptr)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL AFXAPI AfxRegisterClass(WNDCLASSW* lpWndClass)
{
    WNDCLASSW existing;
    if (::GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClassW(lpWndClass) != 0;
}

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // One name per distinct set of attributes, kept for the process.
    static std::mutex lock;
    static std::set<std::wstring> names;
    CString name;
    name.Format(L"Afx:%p:%x:%p:%p:%p", AfxGetInstanceHandle(), nClassStyle, hCursor, hbrBackground, hIcon);
    std::lock_guard<std::mutex> guard(lock);
    auto it = names.find(std::wstring(name));
    if (it == names.end())
    {
        WNDCLASSW wc{};
        wc.style = nClassStyle;
        wc.lpfnWndProc = ::DefWindowProcW; // the creation hook subclasses every instance
        wc.hInstance = AfxGetInstanceHandle();
        wc.hIcon = hIcon;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.lpszClassName = name;
        if (!AfxRegisterClass(&wc))
            AfxThrowResourceException();
        it = names.emplace(name).first;
    }
    return it->c_str();
}
