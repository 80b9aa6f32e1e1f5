/*
 * Implements the MDI frame and its child frames around the system MDICLIENT window. The frame
 * creates that client and steers it with WM_MDI messages; the children are created, activated and
 * destroyed through it as well, so that its child list stays right. Commands go to the active
 * child first and then to the frame. The menu bar is shared state: on activation a child has the
 * frame show its own menu, and the frame's default returns when the last child goes. A child frame
 * deletes itself when its window is destroyed or its creation fails, so it must be allocated with
 * new.
 */
#include "CFrameWnd.h"

#include "AfxMessages.h"
#include "CView.h"
#include "CWinApp.h"
#include "ThreadState.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_SIZE()
    ON_COMMAND_EX_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
    ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivate)
END_MESSAGE_MAP()

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*)
{
    // The view of an MDI frame lives in its children, so the context is theirs.
    HMENU hMenu = ::GetMenu(m_hWnd);
    if (m_hMenuDefault == nullptr)
        m_hMenuDefault = hMenu; // shown again when no child has a menu of its own
    return CreateClient(lpcs, hMenu != nullptr ? GetWindowMenuPopup(hMenu) : nullptr);
}

// Searches the bar from right to left, since the Window popup usually stands near the right end.
// With the four popups File, Edit, Window and Help, index 3 is looked at first and index 2 is
// returned. The popup is known by its command ids, not by its text, so translated menus work too.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar)
{
    if (hMenuBar == nullptr)
        return nullptr;
    const int nCount = ::GetMenuItemCount(hMenuBar);
    for (int i = nCount - 1; i >= 0; --i)
    {
        HMENU hPopup = ::GetSubMenu(hMenuBar, i);
        if (hPopup == nullptr)
            continue;
        const int nItems = ::GetMenuItemCount(hPopup);
        for (int j = 0; j < nItems; ++j)
        {
            // A nested popup reports -1, which as a UINT lies above the range, and a separator
            // reports 0, so neither matches.
            const UINT nID = ::GetMenuItemID(hPopup, j);
            if (nID >= ID_WINDOW_NEW && nID <= ID_WINDOW_TILE_VERT)
                return hPopup;
        }
    }
    return nullptr;
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT lpCreateStruct, HMENU hWindowMenu)
{
    // A second call keeps the existing client and ignores its arguments.
    if (m_hWndMDIClient != nullptr)
        return TRUE;
    CLIENTCREATESTRUCT client = {};
    client.hWindowMenu = hWindowMenu;
    // Windows numbers the children upwards from this id and uses the numbers as command ids in the
    // Window menu, so they must not meet the program's own commands.
    client.idFirstChild = AFX_IDM_FIRST_MDICHILD;
    // The frame's scroll bars, when asked for, belong to the client.
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES |
                          (lpCreateStruct != nullptr ? (lpCreateStruct->style & (WS_HSCROLL | WS_VSCROLL)) : 0);
    // Takes the scroll bars off the frame once they are part of the client's style, otherwise both
    // windows would show them. SWP_FRAMECHANGED makes the frame recalculate its borders.
    if (lpCreateStruct != nullptr && (lpCreateStruct->style & (WS_HSCROLL | WS_VSCROLL)))
        ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0, SWP_FRAMECHANGED);
    // Created with no size; the layout run from OnSize gives it its place.
    m_hWndMDIClient = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, dwStyle, 0, 0, 0, 0, m_hWnd,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
                                        AfxGetInstanceHandle(), &client);
    return m_hWndMDIClient != nullptr;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // DefFrameProc needs the client's handle to carry out the Window menu's child entries and to
    // pass the focus on to the client.
    return ::DefFrameProcW(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

void CMDIFrameWnd::OnSize(UINT nType, int, int)
{
    // Not DefFrameProc: it would stretch the client over the control bars
    // before the layout puts it back.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active document's frame (and its view and document) first.
    CMDIChildWnd* pChild = MDIGetActiveChild();
    // A command the child's route handles ends here, so a handler there hides one for the same id
    // in the frame.
    if (pChild != nullptr && pChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // Ctrl+F4, Ctrl+F6 and the child's system menu keys; the child's own
    // accelerators had their turn on the way up from the focus.
    if (m_hWndMDIClient != nullptr && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) &&
        ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
        return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
}

// Falls back to the frame itself, so the result is not null even without children.
CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CWnd* pActive = MDIGetActive();
    if (pActive != nullptr && pActive->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        return static_cast<CFrameWnd*>(pActive);
    return this;
}

CWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    // Without a client *pbMaximized is not written, so callers set it beforehand, as
    // CMDIChildWnd::ActivateFrame does.
    if (m_hWndMDIClient == nullptr)
        return nullptr;
    return FromHandle(reinterpret_cast<HWND>(
        ::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(pbMaximized))));
}

// Stricter than MDIGetActive: a child window without a permanent object, or with one of another
// class, gives null. That makes the cast to CMDIChildWnd valid.
CMDIChildWnd* CMDIFrameWnd::MDIGetActiveChild() const
{
    if (m_hWndMDIClient == nullptr)
        return nullptr;
    CWnd* pActive =
        FromHandlePermanent(reinterpret_cast<HWND>(::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0)));
    return pActive != nullptr && pActive->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) ? static_cast<CMDIChildWnd*>(pActive)
                                                                                : nullptr;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    if (m_hWndMDIClient != nullptr && pWndActivate != nullptr)
        ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pWndActivate->m_hWnd), 0);
}

void CMDIFrameWnd::MDINext()
{
    // A wParam of 0 means counting from the active child.
    if (m_hWndMDIClient != nullptr)
        ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 0);
}

void CMDIFrameWnd::MDIPrev()
{
    // The same message as MDINext; the nonzero lParam reverses the direction.
    if (m_hWndMDIClient != nullptr)
        ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 1);
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd)
{
    if (m_hWndMDIClient != nullptr && pWnd != nullptr)
        ::SendMessageW(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(pWnd->m_hWnd), 0);
}

void CMDIFrameWnd::MDIRestore(CWnd* pWnd)
{
    if (m_hWndMDIClient != nullptr && pWnd != nullptr)
        ::SendMessageW(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(pWnd->m_hWnd), 0);
}

// The type is passed on as MDITILE flags, for example MDITILE_SKIPDISABLED.
void CMDIFrameWnd::MDICascade(int nType)
{
    if (m_hWndMDIClient != nullptr)
        ::SendMessageW(m_hWndMDIClient, WM_MDICASCADE, static_cast<WPARAM>(nType), 0);
}

void CMDIFrameWnd::MDITile(int nType)
{
    if (m_hWndMDIClient != nullptr)
        ::SendMessageW(m_hWndMDIClient, WM_MDITILE, static_cast<WPARAM>(nType), 0);
}

void CMDIFrameWnd::MDIIconArrange()
{
    if (m_hWndMDIClient != nullptr)
        ::SendMessageW(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
}

HMENU CMDIFrameWnd::MDISetMenu(HMENU hFrameMenu, HMENU hWindowMenu)
{
    // Sent even while the frame shows no menu of its own: a menu bar drawn in
    // the frame's place takes the message and shows the new menu instead. A
    // null frame menu leaves the frame's menu as it is.
    if (m_hWndMDIClient == nullptr)
        return ::GetMenu(m_hWnd);
    // Looks up the popup in the new menu, so that the list of open children moves there from the
    // old one.
    if (hWindowMenu == nullptr && hFrameMenu != nullptr)
        hWindowMenu = GetWindowMenuPopup(hFrameMenu);
    // WM_MDISETMENU exchanges the menus but does not repaint the bar, hence DrawMenuBar
    // afterwards.
    auto hOld = reinterpret_cast<HMENU>(::SendMessageW(m_hWndMDIClient, WM_MDISETMENU,
                                                       reinterpret_cast<WPARAM>(hFrameMenu),
                                                       reinterpret_cast<LPARAM>(hWindowMenu)));
    ::DrawMenuBar(m_hWnd);
    return hOld;
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    if (CMDIChildWnd* pChild = MDIGetActiveChild())
    {
        // The child chooses between hMenuAlt, its shared menu and the frame's default, then calls
        // this frame's MDISetMenu itself.
        pChild->OnUpdateFrameMenu(hMenuAlt);
        return;
    }
    MDISetMenu(hMenuAlt != nullptr ? hMenuAlt : m_hMenuDefault, nullptr);
}

// An extended command handler: TRUE ends the routing, FALSE lets the command go on to other
// handlers. The four commands return TRUE even when there is no client to act on.
BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID)
{
    switch (nID)
    {
    case ID_WINDOW_ARRANGE:
        MDIIconArrange();
        return TRUE;
    case ID_WINDOW_CASCADE:
        MDICascade();
        return TRUE;
    case ID_WINDOW_TILE_HORZ:
        MDITile(MDITILE_HORIZONTAL);
        return TRUE;
    case ID_WINDOW_TILE_VERT:
        MDITile(MDITILE_VERTICAL);
        return TRUE;
    default:
        return FALSE;
    }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI)
{
    // Any active child counts here, including one that is not a framework frame.
    pCmdUI->Enable(MDIGetActive() != nullptr);
}

CMDIChildWnd::~CMDIChildWnd()
{
    // A menu still shown by a live frame is the frame's to destroy.
    if (m_hMenuShared != nullptr)
    {
        // OnDestroy has normally put the frame's default menu back by now, so the shared menu is
        // free to go. This also releases the menu when LoadFrame loaded it but Create failed.
        CWnd* pMain = AfxGetMainWnd();
        if (pMain == nullptr || pMain->m_hWnd == nullptr || ::GetMenu(pMain->m_hWnd) != m_hMenuShared)
            ::DestroyMenu(m_hMenuShared);
    }
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    if (pParentWnd == nullptr)
    {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain != nullptr && pMain->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
            pParentWnd = static_cast<CMDIFrameWnd*>(pMain);
    }
    if (pParentWnd == nullptr || pParentWnd->m_hWndMDIClient == nullptr)
    {
        // PostNcDestroy deletes this object, so the caller must drop its pointer after FALSE.
        PostNcDestroy();
        return FALSE;
    }
    CREATESTRUCTW cs = {};
    cs.dwExStyle = WS_EX_MDICHILD;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle | WS_CHILD;
    cs.x = rect.left;
    cs.y = rect.top;
    // The rectangle holds corners while Windows wants a size: left 10 and right 310 give a width
    // of 300.
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    // CW_USEDEFAULT in left alone switches all four values to the default, because the differences
    // above mean nothing for such a rectangle.
    if (rect.left == CW_USEDEFAULT)
        cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    cs.hwndParent = pParentWnd->m_hWndMDIClient;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = pContext;
    // Works on a CREATESTRUCT, as for other windows. Class, title, position, size, instance and
    // style are copied from it below; a change to dwExStyle is lost, since MDICREATESTRUCT has no
    // field for it.
    if (!PreCreateWindow(cs))
    {
        PostNcDestroy();
        return FALSE;
    }
    // LoadFrame has already set a title from the resource; this serves direct calls to Create.
    if (m_strTitle.IsEmpty() && lpszWindowName != nullptr)
        m_strTitle = lpszWindowName;

    MDICREATESTRUCTW create = {};
    create.szClass = cs.lpszClass;
    create.szTitle = cs.lpszName;
    create.hOwner = cs.hInstance;
    create.x = cs.x;
    create.y = cs.y;
    create.cx = cs.cx;
    create.cy = cs.cy;
    create.style = cs.style;
    create.lParam = reinterpret_cast<LPARAM>(pContext);
    // Through the client, so that a workspace that took it over sees the
    // new child.
    AfxHookWindowCreate(this);
    auto hWnd = reinterpret_cast<HWND>(
        ::SendMessageW(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    // FALSE means the hook was never used: no window was attached to the object, so no window
    // destruction will delete it and it has to be done here.
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    // Tests the local handle, not a member, because the object may already be deleted.
    return hWnd != nullptr;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString title;
    if (title.LoadString(nIDResource))
    {
        // Keeps the first part of the document string: "Drawing\nDraw\n" gives "Drawing". If the
        // string is missing, the title stays empty.
        int newline = title.Find(L'\n');
        if (newline >= 0)
            title = title.Left(newline);
    }
    m_strTitle = title;
    HINSTANCE hInst = AfxGetResourceHandle();
    LPCTSTR className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)),
                                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                            ::LoadIconW(hInst, MAKEINTRESOURCEW(nIDResource)));
    // Loaded before Create, because the child can be activated during its creation and
    // OnMDIActivate then needs the menu.
    m_hMenuShared = ::LoadMenuW(hInst, MAKEINTRESOURCEW(nIDResource));
    LoadAccelTable(MAKEINTRESOURCEW(nIDResource));
    CMDIFrameWnd* pFrame = nullptr;
    // A parent of another class is passed as null, and Create then tries the main window.
    if (pParentWnd != nullptr && pParentWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        pFrame = static_cast<CMDIFrameWnd*>(pParentWnd);
    if (!Create(className, m_strTitle, dwDefaultStyle, rectDefault, pFrame, pContext))
        return FALSE; // deleted itself
    // With a context the initial update is left to the caller; without one it is sent to the views
    // here.
    if (pContext == nullptr)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // The creation parameter of an MDI child is the MDI creation block; the
    // context rides in its lParam.
    auto* pCreate = static_cast<MDICREATESTRUCTW*>(lpcs->lpCreateParams);
    auto* pContext = pCreate != nullptr ? reinterpret_cast<CCreateContext*>(pCreate->lParam) : nullptr;
    return OnCreateHelper(lpcs, pContext);
}

void CMDIChildWnd::OnDestroy()
{
    // The frame stops showing this child's menu before the menu goes.
    CMDIFrameWnd* pFrame = GetMDIFrame();
    // Compares first, because the frame may be showing another child's menu, which must stay.
    // After the switch the destructor finds the shared menu out of use and can destroy it.
    if (pFrame != nullptr && m_hMenuShared != nullptr && ::GetMenu(pFrame->m_hWnd) == m_hMenuShared)
        pFrame->MDISetMenu(pFrame->m_hMenuDefault, nullptr);
    CFrameWnd::OnDestroy();
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // DefMDIChildProc supplies the MDI behaviour, such as the size of a maximized child within the
    // client, that the ordinary default procedure lacks.
    return ::DefMDIChildProcW(m_hWnd, message, wParam, lParam);
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    HWND hClient = ::GetParent(m_hWnd);
    if (hClient == nullptr)
        return CFrameWnd::DestroyWindow();
    // The client takes the child out of its list and activates the next.
    MDIDestroy();
    // The object has normally deleted itself during MDIDestroy, so no member may be used from here
    // on.
    return TRUE;
}

// With -1 the show command follows from the present state: an iconic child is restored, one beside
// another maximized active child is maximized, and any other is simply shown. A child that is
// itself active and maximized gets SW_SHOW and so keeps its size.
void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (nCmdShow == -1)
    {
        BOOL bMaximized = FALSE;
        CWnd* pActive = pFrame != nullptr ? pFrame->MDIGetActive(&bMaximized) : nullptr;
        if (IsIconic())
            nCmdShow = SW_RESTORE;
        else if (pActive != nullptr && pActive != this && bMaximized)
            nCmdShow = SW_SHOWMAXIMIZED; // a maximized neighbour makes this one maximized too
        else
            nCmdShow = SW_SHOW;
    }
    ShowWindow(nCmdShow);
    // Hiding or minimizing must not bring the child to the front.
    if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE)
        MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame == nullptr)
        return;
    // Order of choice: the caller's menu, this child's shared menu, then the frame's default.
    HMENU hMenu = hMenuAlt != nullptr ? hMenuAlt : m_hMenuShared;
    pFrame->MDISetMenu(hMenu != nullptr ? hMenu : pFrame->m_hMenuDefault, nullptr);
}

// The client sends this to both children concerned, with the one losing the activation in wParam
// and the one gaining it in lParam. When B replaces A, A does nothing and B shows its menu, so the
// bar changes once. When A goes and none follows, lParam is null and A puts the default menu back.
LRESULT CMDIChildWnd::OnMDIActivate(WPARAM wParam, LPARAM lParam)
{
    Default();
    const auto hDeactivate = reinterpret_cast<HWND>(wParam);
    const auto hActivate = reinterpret_cast<HWND>(lParam);
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame == nullptr)
        return 0;
    if (hActivate == m_hWnd)
    {
        OnUpdateFrameMenu(nullptr);
        // Tells the view it is active again; no other view is involved, so it stands for both the
        // old and the new one.
        if (m_pViewActive != nullptr)
            m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    }
    else if (hDeactivate == m_hWnd && hActivate == nullptr)
    {
        // The last child went or lost the activation: the frame's own menu.
        pFrame->MDISetMenu(pFrame->m_hMenuDefault, nullptr);
    }
    return 0;
}

// Goes up two levels, from child to client and from client to frame. The result is null if the
// frame's window has no permanent CMDIFrameWnd object, so callers test it.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    HWND hClient = ::GetParent(m_hWnd);
    CWnd* pFrame = hClient != nullptr ? FromHandlePermanent(::GetParent(hClient)) : nullptr;
    return pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(pFrame)
                                                                              : nullptr;
}

// The window is destroyed before SendMessage returns, and the object is deleted with it through
// PostNcDestroy.
void CMDIChildWnd::MDIDestroy()
{
    ::SendMessageW(::GetParent(m_hWnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// Leads to OnMDIActivate in this child, which then switches the menu. The client does the work, so
// its record of the active child stays right.
void CMDIChildWnd::MDIActivate()
{
    ::SendMessageW(::GetParent(m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIMaximize()
{
    ::SendMessageW(::GetParent(m_hWnd), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// Brings the child back from either the maximized or the minimized state.
void CMDIChildWnd::MDIRestore()
{
    ::SendMessageW(::GetParent(m_hWnd), WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
