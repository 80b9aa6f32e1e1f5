// The framework window procedure, the creation hook and the handle maps.
#include "CWnd.h"

#include "../core/Exceptions.h"
#include "ThreadState.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{

// The longest text a window gives in answer to another thread, in characters.
// Wine hands a message from another process, and the text answered, through a pipe
// to its server in one write; a write of more than the pipe holds (64 KB) waits for
// the server, and when it is interrupted there (as it is whenever a process reads or
// writes this one's memory meanwhile, as screen readers and test tools do) Wine
// ends this process ("partial write"). Answers of at most this many characters fit
// the pipe whole, so they are never waited for.
constexpr size_t kLongestAnswerChars = 16383;

bool RunningUnderWine()
{
    static const bool underWine =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return underWine;
}

// Whether the message comes from another thread (or process), whose buffer the
// window must not be trusted to fill by itself.
bool SentByAnotherThread()
{
    return (::InSendMessageEx(nullptr) & ISMEX_SEND) != 0;
}

// The buffer of a line asked for from another thread: where the line may go, how
// many characters it takes, and where the length of the answer is kept, when it
// is kept apart from the buffer.
struct CallersLine
{
    WCHAR* characters = nullptr;
    size_t capacity = 0;
    WORD* answerLength = nullptr;
};

// By EM_GETLINE's contract the buffer's first WORD gives its size in characters.
// Wine (8.0) carries a line asked for from another process in a block of its own
// heap, sized by the asker's WORD, with the buffer one WORD into it; but it sets
// neither WORD: the buffer's first holds what that memory held before (measured: the
// same value whatever size was asked), and the one before the buffer, from which it
// takes the length of the answer it sends back, likewise (measured: an answer of 248
// characters for a line of 10, up to 128 KB of the heap, more than the block holds
// and more than the server's pipe takes in one write). There the buffer's size is
// the block's, as the heap itself gives it (a pointer that is no block of the heap
// is refused by the heap, and the contract's WORD holds), and the length of the
// answer is set in the block to what was written. No thread of this process asks
// another's windows for a line, and the program's own allocations come from its
// runtime's heap, not the process heap, so such a block is Wine's.
CallersLine CallersLineBuffer(LPARAM lParam)
{
    auto* words = reinterpret_cast<WORD*>(lParam);
    if (RunningUnderWine())
    {
        const SIZE_T block = ::HeapSize(::GetProcessHeap(), 0, words - 1);
        if (block != static_cast<SIZE_T>(-1) && block >= sizeof(WORD))
            return {reinterpret_cast<WCHAR*>(words), (block - sizeof(WORD)) / sizeof(WCHAR), words - 1};
    }
    return {reinterpret_cast<WCHAR*>(words), *words, nullptr};
}

// A line asked for from another thread: the window puts it into a buffer of this
// process's own, of the size the caller's buffer takes (at most what fits Wine's
// pipe), and only what fits is copied into the caller's buffer, with a terminator
// where there is room. Nothing is written outside the caller's buffer.
LRESULT AnswerLineToAnotherThread(CWnd* pWnd, WPARAM line, LPARAM lParam)
{
    const CallersLine caller = CallersLineBuffer(lParam);
    const size_t most = std::min(caller.capacity, kLongestAnswerChars);
    size_t copied = 0;
    if (most > 0)
    {
        std::vector<WCHAR> answer(most + 1, L'\0');
        answer[0] = static_cast<WCHAR>(most);
        const LRESULT given = pWnd->WindowProc(EM_GETLINE, line, reinterpret_cast<LPARAM>(answer.data()));
        copied = static_cast<size_t>(std::clamp<LRESULT>(given, 0, static_cast<LRESULT>(most)));
        std::copy_n(answer.data(), copied, caller.characters);
    }
    const bool terminated = copied < caller.capacity;
    if (terminated)
        caller.characters[copied] = L'\0';
    if (caller.answerLength != nullptr)
        *caller.answerLength = static_cast<WORD>(copied + (terminated ? 1 : 0));
    return static_cast<LRESULT>(copied);
}

// Bounds the text a message sent from another thread asks to be copied.
void BoundTextToAnotherThread(UINT nMsg, WPARAM& wParam)
{
    if (nMsg == WM_GETTEXT && SentByAnotherThread())
        wParam = std::min<WPARAM>(wParam, kLongestAnswerChars + 1);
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
    BoundTextToAnotherThread(nMsg, wParam);
    state->m_lastSentMsg.wParam = wParam;
    LRESULT result = 0;
    try
    {
        if (nMsg == EM_GETLINE && lParam != 0 && SentByAnotherThread())
            result = AnswerLineToAnotherThread(pWnd, wParam, lParam);
        else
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
