/*
 * Runs a frame window around a client view: it creates the view, lays out the control bars, builds
 * the caption from the document title and keeps the status bar text current. Commands start at the
 * active view, then reach the frame and last the application. Much of the display work is
 * deferred: handlers set idle flags or m_nIDTracking, and OnIdleUpdateCmdUI carries them out
 * later. The active view pointer, which the frame does not own, steers focus, routing and title. A
 * frame registers in its thread's list on creation and leaves it in its destructor.
 */
#include "CFrameWnd.h"

#include "../core/Exceptions.h"
#include "CControlBar.h"
#include "CDC.h"
#include "CDocument.h"
#include "CMenu.h"
#include "CView.h"
#include "CWinApp.h"
#include "ThreadState.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_ENTERIDLE()
    ON_WM_ACTIVATE()
    ON_WM_ACTIVATEAPP()
    ON_WM_NCACTIVATE()
    ON_WM_ENABLE()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
    ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
    ON_MESSAGE(WM_EXITHELPMODE, OnExitHelpMode)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd()
{
    m_nIDTracking = AFX_IDS_IDLEMESSAGE; // the first idle pass shows "Ready"
}

CFrameWnd::~CFrameWnd()
{
    RemoveFrameOfThread(this);
    if (m_hMenuDefault != nullptr && (m_hWnd == nullptr || ::GetMenu(m_hWnd) != m_hMenuDefault))
        ::DestroyMenu(m_hMenuDefault);
    if (m_hAccelTable != nullptr)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

// Only compares pointer values and does not touch pFrame, so it can be asked about a frame that
// may already be gone.
BOOL AFXAPI CFrameWnd::IsFrameOfThread(CFrameWnd* pFrame)
{
    auto& frames = AfxGetThreadState()->m_frames;
    return std::find(frames.begin(), frames.end(), pFrame) != frames.end();
}

// A window that is not in the list is simply ignored, so this may be called more than once for the
// same frame.
void AFXAPI CFrameWnd::RemoveFrameOfThread(CWnd* pWnd)
{
    auto& frames = AfxGetThreadState()->m_frames;
    frames.erase(std::remove(frames.begin(), frames.end(), pWnd), frames.end());
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // The FWS_* bits stay in the window's style (the frame classes leave the
    // class-specific bits alone), so a derived frame may still change them
    // after this, and the title is built from what the window really has.
    cs.style |= WS_CLIPCHILDREN;
    // The default class is used only when the caller or a derived frame named none. Windows wants
    // a system colour in a class brush raised by one, hence COLOR_WINDOW + 1.
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU hMenu = nullptr;
    if (lpszMenuName != nullptr)
    {
        // Loaded before the window, so a missing menu resource fails while there is nothing to
        // undo.
        hMenu = ::LoadMenuW(AfxGetResourceHandle(), lpszMenuName);
        if (hMenu == nullptr)
            return FALSE;
    }
    // This is the bare frame title, to which OnUpdateFrameTitle later adds the document's name.
    m_strTitle = lpszWindowName;
    int cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    // rectDefault holds CW_USEDEFAULT on the left and 0 on the right, so the difference is no real
    // width; both sizes are left to Windows instead.
    if (rect.left == CW_USEDEFAULT)
        cx = cy = CW_USEDEFAULT;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                  pParentWnd->GetSafeHwnd(), hMenu, pContext))
    {
        if (hMenu != nullptr)
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
    // A frame takes one table only. A second load is refused, since overwriting the handle would
    // lose the first table.
    if (m_hAccelTable != nullptr)
        return FALSE;
    m_hAccelTable = ::LoadAcceleratorsW(AfxGetResourceHandle(), lpszResourceName);
    return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString title;
    // The resource string may hold several parts split by newlines, and only the first is the
    // frame title: "Editor\nText" has its newline at 6, so Left(6) gives "Editor". Without the
    // string the title stays empty.
    if (title.LoadString(nIDResource))
    {
        int newline = title.Find(L'\n');
        if (newline >= 0)
            title = title.Left(newline);
    }
    m_strTitle = title;

    HINSTANCE hInst = AfxGetResourceHandle();
    LPCTSTR className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)),
                                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                            ::LoadIconW(hInst, MAKEINTRESOURCEW(nIDResource)));
    // The menu is attached at creation so the first layout already sees it.
    HMENU hMenu = ::LoadMenuW(hInst, MAKEINTRESOURCEW(nIDResource));
    // Kept so that OnUpdateFrameMenu can return to it after another menu was shown.
    m_hMenuDefault = hMenu;
    if (!CreateEx(0, className, m_strTitle, dwDefaultStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), hMenu, pContext))
        return FALSE; // the frame deleted itself in PostNcDestroy
    // The result is ignored on purpose of flow: a frame without accelerators still works, and
    // PreTranslateMessage copes with a null table.
    LoadAccelTable(MAKEINTRESOURCEW(nIDResource));
    // With a creation context the views are not updated here; InitialUpdateFrame sends them the
    // same message once the document is ready.
    if (pContext == nullptr)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // The creation parameter is the context pointer that Create or LoadFrame passed to CreateEx;
    // it may be null.
    return OnCreateHelper(lpcs, static_cast<CCreateContext*>(lpcs->lpCreateParams));
}

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    AfxGetThreadState()->m_frames.push_back(this);
    // Returning -1 from WM_CREATE makes Windows give up the window, so a view that can't be made
    // also fails the frame.
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // Without a context or a view class the client area stays empty, and that counts as success. A
    // derived frame can override this to build its own panes.
    if (pContext != nullptr && pContext->m_pNewViewClass != nullptr)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    // The class may be unable to create an object, or create one that is no window. Deleting null
    // is harmless, so both cases share one exit.
    if (pObject == nullptr || !pObject->IsKindOf(RUNTIME_CLASS(CWnd)))
    {
        delete pObject;
        return nullptr;
    }
    auto* pView = static_cast<CWnd*>(pObject);
    // A view that fails to be made deletes itself (PostNcDestroy).
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return pView;
}

void CFrameWnd::OnDestroy()
{
    // A parent gets WM_DESTROY before its children, so the pointer is dropped while the view still
    // exists and can't be left dangling.
    m_pViewActive = nullptr;
    Default();
}

void CFrameWnd::OnClose()
{
    CWinApp* pApp = AfxGetApp();
    CDocument* pDocument = GetActiveDocument();
    // The document can veto first, before anything has been closed. For the main window the
    // application then asks about all modified documents, which is a second chance to stop.
    if (pDocument != nullptr && !pDocument->CanCloseFrame(this))
        return;
    if (pApp != nullptr && pApp->m_pMainWnd == this)
    {
        if (!pApp->SaveAllModified())
            return;
        // The handle is copied because closing the documents may delete this object, after which
        // no member may be read.
        HWND hWnd = m_hWnd;
        pApp->CloseAllDocuments(FALSE); // may take this frame down with its document
        // The window may be gone, or its handle may have passed to another object. Either way the
        // frame is finished and DestroyWindow must not run on it.
        if (!::IsWindow(hWnd) || FromHandlePermanent(hWnd) != this)
            return;
    }
    else if (pDocument != nullptr)
    {
        pDocument->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
    Default();
    // A minimized window has no useful client area, so the bars keep their places until it is
    // restored.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving the bars can lead back here; the flag turns such a nested call into a no-op instead
    // of a recursion.
    if (m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    // This pass does what a delayed layout was waiting for, so the idle handler need not repeat
    // it.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    // The id range 0 to 0xFFFF takes in the child windows; the bars claim their edges and the
    // first pane gets the space that is left.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposDefault, nullptr, nullptr, TRUE);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    // Focus given to the frame is passed to the view, so that keys reach it. The handle check
    // covers a view whose window doesn't exist.
    if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != nullptr)
        m_pViewActive->SetFocus();
    else
        Default();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC*)
{
    // A view that covers the client area paints it.
    if (m_pViewActive != nullptr)
        return TRUE;
    return static_cast<BOOL>(Default());
}

CView* CFrameWnd::GetActiveView() const
{
    return m_pViewActive;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    // During the old view's deactivation the frame has no active view, so code called from there
    // can't route commands to the view that is leaving. The new one is stored before it is told.
    m_pViewActive = nullptr;
    if (pViewOld != nullptr && bNotify)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    m_pViewActive = pViewNew;
    if (pViewNew != nullptr && bNotify)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* pView = GetActiveView();
    return pView != nullptr ? pView->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 means choose: a visible frame stays as it is, a hidden main window takes the
    // application's start-up state, and another hidden frame is shown normally. A minimized frame
    // is restored in any case.
    if (nCmdShow == -1)
    {
        CWinApp* pApp = AfxGetApp();
        nCmdShow = IsWindowVisible() ? SW_SHOW : (pApp != nullptr && pApp->m_pMainWnd == this ? pApp->m_nCmdShow
                                                                                          : SW_SHOWNORMAL);
        if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    ShowWindow(nCmdShow);
    if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE)
        BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* pView = GetActiveView();
    if (pView == nullptr)
    {
        // No view has been activated yet, so the first pane is taken if it is a view. The search
        // goes deep, which also finds a pane nested in another window.
        CWnd* pPane = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (pPane != nullptr && pPane->IsKindOf(RUNTIME_CLASS(CView)))
        {
            pView = static_cast<CView*>(pPane);
            // Not notified here, because the view is told at the end, once it has been updated and
            // shown.
            SetActiveView(pView, FALSE);
        }
    }
    if (bMakeVisible)
    {
        // The views get their initial update before the frame is shown, so they first paint with
        // the document's data.
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        ActivateFrame();
        if (pView != nullptr)
            pView->OnActivateView(TRUE, pView, pView);
    }
    (void)pDoc;
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CDocument* pDocument = GetActiveDocument();
    // Starts from the bare frame title each time, so document names don't pile up. With frame
    // "Editor" and document "a.txt" the caption is "a.txt - Editor" under FWS_PREFIXTITLE and
    // "Editor - a.txt" otherwise. An empty document title adds nothing.
    CString title = m_strTitle;
    const DWORD style = GetStyle();
    if (bAddToTitle && (style & FWS_ADDTOTITLE) && pDocument != nullptr)
    {
        CString docTitle = pDocument->GetTitle();
        if (!docTitle.IsEmpty())
            title = (style & FWS_PREFIXTITLE) ? docTitle + L" - " + m_strTitle
                                                        : m_strTitle + L" - " + docTitle;
    }
    CString current;
    GetWindowText(current);
    // Setting the same text again would only redraw the caption, so it is skipped.
    if (!(current == title))
        SetWindowText(title);
}

// Entering preview saves focus, menu and visible bars in pState, and leaving puts them back. The
// caller must therefore pass the same state object both times and keep it alive between them.
void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState)
{
    if (bPreview)
    {
        pState->hWndFocus = ::GetFocus();
        // SetMenu detaches a menu without destroying it, so the saved handle can be attached again
        // later.
        pState->hMenu = ::GetMenu(m_hWnd);
        ::SetMenu(m_hWnd, nullptr);
        pState->hiddenBars.clear();
        for (HWND hChild = ::GetTopWindow(m_hWnd); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
        {
            CWnd* pChild = FromHandlePermanent(hChild);
            // Only bars that are visible now are recorded; one that the user had hidden stays
            // hidden after preview.
            if (pChild != nullptr && pChild->IsKindOf(RUNTIME_CLASS(CControlBar)) && ::IsWindowVisible(hChild))
            {
                pState->hiddenBars.push_back(hChild);
                ::ShowWindow(hChild, SW_HIDE);
            }
        }
    }
    else
    {
        if (pState->hMenu != nullptr)
            ::SetMenu(m_hWnd, pState->hMenu);
        pState->hMenu = nullptr;
        // A bar may have been destroyed during preview, so each handle is checked before use.
        for (HWND hBar : pState->hiddenBars)
            if (::IsWindow(hBar))
                ::ShowWindow(hBar, SW_SHOWNOACTIVATE);
        pState->hiddenBars.clear();
        if (pState->hWndFocus != nullptr && ::IsWindow(pState->hWndFocus))
            ::SetFocus(pState->hWndFocus);
    }
    RecalcLayout();
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    // Null asks for the default menu. When there is no default either, the present menu stays.
    HMENU hMenu = hMenuAlt != nullptr ? hMenuAlt : m_hMenuDefault;
    if (hMenu != nullptr && ::GetMenu(m_hWnd) != hMenu)
        ::SetMenu(m_hWnd, hMenu);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = pMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex)
    {
        state.m_nID = pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
            continue; // separators and submenus
        state.m_pSubMenu = nullptr;
        // The second argument lets an item without a handler be greyed. Ids from 0xF000 up are
        // exempt, whatever m_bAutoMenuEnable says.
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        // A handler may have removed items.
        state.m_nIndexMax = pMenu->GetMenuItemCount();
    }
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    if (nFlags == 0xFFFF && hSysMenu == nullptr)
    {
        m_nIDTracking = AFX_IDS_IDLEMESSAGE; // the menu closed
    }
    else if (nItemID != 0 && !(nFlags & (MF_SEPARATOR | MF_POPUP)))
    {
        m_nIDTracking = nItemID;
    }
    // Sends the text only when the id has changed, so moving within one item doesn't rewrite the
    // bar.
    if (m_nIDTracking != m_nIDLastMessage)
        SetMessageText(m_nIDTracking);
}

void CFrameWnd::OnEnterIdle(UINT nWhy, CWnd*)
{
    Default();
    // The menu loop doesn't return to the normal idle pass, so a pending text is shown from here
    // while a menu is open.
    if (nWhy == MSGF_MENU && m_nIDTracking != m_nIDLastMessage)
        SetMessageText(m_nIDTracking);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL)
{
    Default();
    // Child frames leave the floaters to their top-level frame. On deactivation the window that
    // takes over is passed on, since it may be one of this frame's own floaters.
    if (!(GetStyle() & WS_CHILD))
        SyncFloatingActivation(nState != WA_INACTIVE ? m_hWnd : pWndOther->GetSafeHwnd());
    // The same view as both old and new tells it that the frame was activated, not that the view
    // changed.
    if (nState != WA_INACTIVE && m_pViewActive != nullptr)
        m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
}

void CFrameWnd::OnActivateApp(BOOL bActive, DWORD)
{
    Default();
    // Another program's windows are no place to pick help from.
    if (!bActive)
        ExitHelpMode();
    // Another program took over while one of our dialogs was active.
    if (!bActive && !(GetStyle() & WS_CHILD))
        SyncFloatingActivation(nullptr);
}

BOOL CFrameWnd::OnNcActivate(BOOL bActive)
{
    // A synchronised floater of this frame is active: the frame looks active.
    if (m_nFlags & WF_STAYACTIVE)
        bActive = TRUE;
    // Calls DefWindowProc directly because Default() would pass on the original value instead of
    // the changed bActive.
    return static_cast<BOOL>(DefWindowProc(WM_NCACTIVATE, bActive, 0));
}

void CFrameWnd::OnEnable(BOOL bEnable)
{
    Default();
    // Floaters are disabled with their frame (a modal dialog disables it).
    if (!(GetStyle() & WS_CHILD))
        NotifyFloatingWindows(bEnable ? FS_ENABLE : FS_DISABLE);
}

BOOL CFrameWnd::IsSyncedFloater(HWND hWnd) const
{
    // The order matters: the status message is sent only to a window that this frame owns
    // directly, and a nonzero reply means it wants to share the frame's active look.
    return hWnd != nullptr && hWnd != m_hWnd && ::GetWindow(hWnd, GW_OWNER) == m_hWnd &&
           ::SendMessageW(hWnd, WM_FLOATSTATUS, FS_SYNCACTIVE, 0) != 0;
}

// Makes a frame and its floaters look active together. hWndActive is the window that now has
// activation, or null when another program took it. WF_STAYACTIVE is set only while a floater
// holds activation in the frame's place.
void CFrameWnd::SyncFloatingActivation(HWND hWndActive)
{
    if (hWndActive == m_hWnd || IsSyncedFloater(hWndActive))
    {
        if (hWndActive == m_hWnd)
        {
            m_nFlags &= ~WF_STAYACTIVE;
        }
        else if (!(m_nFlags & WF_STAYACTIVE))
        {
            m_nFlags |= WF_STAYACTIVE;
            DefWindowProc(WM_NCACTIVATE, TRUE, 0); // the caption stays active
        }
        // m_bFloatersActive remembers what the floaters were last told, so moving between frame
        // and floater sends no repeated notices.
        if (!m_bFloatersActive)
        {
            m_bFloatersActive = TRUE;
            NotifyFloatingWindows(FS_ACTIVATE);
        }
        return;
    }
    if (m_nFlags & WF_STAYACTIVE)
    {
        m_nFlags &= ~WF_STAYACTIVE;
        DefWindowProc(WM_NCACTIVATE, FALSE, 0);
    }
    // The frame's own popups (its dialogs) keep the family active.
    for (HWND hWnd = hWndActive; hWnd != nullptr; hWnd = AfxGetParentOwner(hWnd))
    {
        if (hWnd == m_hWnd)
            return;
    }
    if (m_bFloatersActive)
    {
        m_bFloatersActive = FALSE;
        NotifyFloatingWindows(FS_DEACTIVATE);
    }
}

namespace
{
// Carries the owner and the notice through the single LPARAM that the enumeration callback
// receives.
struct FloatNotice
{
    HWND hOwner;
    DWORD dwFlags;
};

BOOL CALLBACK NotifyOwnedWindow(HWND hWnd, LPARAM lParam)
{
    auto* notice = reinterpret_cast<FloatNotice*>(lParam);
    if (::GetWindow(hWnd, GW_OWNER) == notice->hOwner)
        ::SendMessageW(hWnd, WM_FLOATSTATUS, notice->dwFlags, 0);
    // TRUE keeps the enumeration going; stopping at the first match would leave the other floaters
    // untold.
    return TRUE;
}
} // namespace

void CFrameWnd::NotifyFloatingWindows(DWORD dwFlags)
{
    // May live on the stack because EnumThreadWindows finishes all its callbacks before it
    // returns. Only windows of the calling thread are visited.
    FloatNotice notice{m_hWnd, dwFlags};
    ::EnumThreadWindows(::GetCurrentThreadId(), NotifyOwnedWindow, reinterpret_cast<LPARAM>(&notice));
}

CWnd* CFrameWnd::GetMessageBar()
{
    return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    // Sent with id 0, which marks the text as not belonging to any command.
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SendMessage(WM_SETMESSAGESTRING, nID);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    rMessage.Empty();
    CString text;
    if (text.LoadString(nID))
    {
        // A command's string can carry a second part after a newline, which is not for the status
        // bar: "Opens a file\nOpen" shows as "Opens a file". An id without a string gives an empty
        // message, except for the idle one.
        int newline = text.Find(L'\n');
        rMessage = newline >= 0 ? text.Left(newline) : text;
    }
    else if (nID == AFX_IDS_IDLEMESSAGE)
    {
        rMessage = L"Ready";
    }
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    UINT last = m_nIDLastMessage;
    // Recorded even when there is no status bar, so the return value and the change tests still
    // follow the latest request.
    m_nIDLastMessage = static_cast<UINT>(wParam);
    if (CWnd* pBar = GetMessageBar())
    {
        // A text in lParam wins over the id. When both are 0 the bar is cleared.
        if (lParam != 0)
        {
            pBar->SetWindowText(reinterpret_cast<LPCTSTR>(lParam));
        }
        else
        {
            CString message;
            if (wParam != 0)
                GetMessageString(static_cast<UINT>(wParam), message);
            pBar->SetWindowText(message);
        }
    }
    // Tracked and last id are made equal, so the next idle pass sees nothing pending and doesn't
    // replace the text just set.
    m_nIDTracking = static_cast<UINT>(wParam);
    return last;
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam)
{
    return OnSetMessageString(wParam, lParam);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // The menu comes before the layout, because changing it can alter the client area that the
    // layout divides.
    if (m_nIdleFlags & idleMenu)
        OnUpdateFrameMenu(nullptr);
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    if (m_nIdleFlags & idleLayout)
        RecalcLayout(m_nIdleFlags & idleNotify);
    m_nIdleFlags = 0;
    // Without a message bar the tracked id stays pending, so the text appears once a bar exists.
    if (m_nIDTracking != m_nIDLastMessage && GetMessageBar() != nullptr)
        SetMessageText(m_nIDTracking);
    return 0;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    // Any id in the mapped range other than the first two falls through to the scroll lock key.
    int key = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL
              : pCmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK
                                                  : VK_SCROLL;
    // The low bit of GetKeyState is the toggle state; the high bit would only say that the key is
    // held down.
    pCmdUI->Enable(::GetKeyState(key) & 1);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    CWnd* pWnd = GetDescendantWindow(static_cast<int>(nID), TRUE);
    // The id alone doesn't prove the type, so the class is checked before the cast. Callers get
    // null for a window that is no bar.
    if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)))
        return static_cast<CControlBar*>(pWnd);
    return nullptr;
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    POSITION pos = m_listControlBars.Find(pBar);
    if (pos != nullptr)
        m_listControlBars.RemoveAt(pos);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    pBar->OnBarStyleChange(pBar->m_dwStyle, pBar->m_dwStyle);
    // A delayed layout suits callers that change several bars in a row; otherwise the client area
    // is adjusted at once.
    if (bDelay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    if (pBar == nullptr)
    {
        // Lets another handler set the item's state when this frame has no such bar. OnBarCheck
        // returns FALSE for the same reason.
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck(pBar->IsWindowVisible());
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* pBar = GetControlBar(nID);
    if (pBar == nullptr)
        return FALSE;
    ShowControlBar(pBar, !pBar->IsWindowVisible(), FALSE);
    return TRUE;
}

BOOL CFrameWnd::OnToggleBar(UINT nID)
{
    return OnBarCheck(nID);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    AFX_THREAD_STATE* state = AfxGetThreadState();
    // The previous value is kept because routing can nest, with one frame passing a command on to
    // another.
    CFrameWnd* pOldRouting = state->m_pRoutingFrame;
    state->m_pRoutingFrame = this;
    struct Restore
    {
        AFX_THREAD_STATE* state;
        CFrameWnd* previous;
        // As a destructor this runs on each return below and also when a handler throws, so the
        // thread is not left pointing at this frame.
        ~Restore() { state->m_pRoutingFrame = previous; }
    } restore{state, pOldRouting};

    // The active view first (it passes on to its document), then the
    // frame itself, then the application.
    CView* pView = GetActiveView();
    if (pView != nullptr && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
    {
        HACCEL hAccel = GetDefaultAccelerator();
        // A matching key is turned into a command sent to this frame, and TRUE stops it from also
        // being handled as typed input.
        if (hAccel != nullptr && ::TranslateAcceleratorW(m_hWnd, hAccel, pMsg))
            return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}
