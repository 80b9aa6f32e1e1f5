/*
 * Runs the window of a command bar: it measures and paints the controls and turns mouse, keyboard,
 * timer and idle messages into actions on them. WindowProc takes the window's messages, while keys
 * pressed during tracking arrive through CKeySink and go on to OnTrackingKeyDown and Navigate.
 * Both paths meet in shared state: the hot control in m_nHot, the open popup in m_nPopuped and the
 * tracking mode in m_nTracking, changed through SetSelected, SetPopuped and SetTrackingMode.
 * Drawer, icons, settings and site are looked up through the chain of parent bars. Handlers run by
 * these calls may close the bar, so several methods check the window again before touching
 * members.
 */
#include "CKitCommandBar.h"

#include "CBarDragTracker.h"
#include "CCommandBarDrawer.h"
#include "CCommandShortcuts.h"
#include "CKitCommandBars.h"
#include "CKitDockBar.h"
#include "CKitPopupBar.h"
#include "CCommandIconStore.h"
#include "CPopupMouseTracker.h"
#include "core/ControlLayout.h"
#include "window/AfxMessages.h"
#include "window/CCmdUI.h"
#include "window/CDC.h"
#include "window/CWinThread.h"

using namespace kit::commandbars;

IMPLEMENT_SERIAL(CKitCommandBar, CWnd, VERSIONABLE_SCHEMA | 16)

namespace
{

constexpr UINT_PTR kHoverTimer = 112223;
// Milliseconds. SetSelected sets the timer again on each selection by mouse, which restarts the
// count, so the hover fires only after the mouse has settled.
constexpr UINT kHoverDelay = 300;
// A personalized menu that stays open this long shows all its commands.
constexpr UINT_PTR kFullMenuTimer = 112224;
constexpr UINT kFullMenuDelay = 5000;
constexpr LRESULT kHelpBaseCommand = 0x10000;  // a control's command id in help hit tests
constexpr LRESULT kHelpBaseControl = 0x50000;  // the bar's window id in help hit tests
constexpr int kBarListPosition = 6;            // the drop-down list of a combo control

// The command update of one control: disabling also clears its check.
class CControlCmdUI : public CCmdUI
{
public:
    explicit CControlCmdUI(CKitControl* pControl) : m_pControl(pControl) {}
    void Enable(BOOL bOn) override
    {
        // CCmdUI::DoUpdate reads this flag to see whether a handler decided the state. The
        // override does not call the base class, so without this line a control that its handler
        // has just enabled could be disabled again for want of a handler.
        m_bEnableChanged = TRUE;
        m_pControl->SetEnabled(bOn);
        if (!bOn)
            m_pControl->SetChecked(FALSE);
    }
    // There is no third state here: the indeterminate value 2 shows as checked, just like 1.
    void SetCheck(int nCheck) override { m_pControl->SetChecked(nCheck != 0); }
    void SetRadio(BOOL bOn) override { m_pControl->SetChecked(bOn); }
    void SetText(LPCTSTR lpszText) override { m_pControl->SetCaption(lpszText); }

private:
    CKitControl* m_pControl;
};

}  // namespace

// Works out each control's hide flags for the active menu id and writes back only those that
// differ. The result is TRUE when at least one control changed; the layout is then only marked as
// due, and OnIdleUpdate decides when it runs.
BOOL CKitCommandBar::UpdateDocumentTemplateVisibility()
{
    CKitCommandBars* pCommandBars = FindCommandBars();
    if (pCommandBars == nullptr)
        return FALSE;
    const UINT nActiveId = pCommandBars->GetActiveMenuId();
    BOOL bChanged = FALSE;
    for (int i = 0; i < m_controls.GetCount(); ++i)
    {
        CKitControl* pControl = m_controls.GetAt(i);
        const DWORD dwHideFlags = HideFlagsForTemplate(pControl->GetHideFlags(), nActiveId,
                                                       pControl->m_docTemplatesExcluded,
                                                       pControl->m_docTemplatesAssigned);
        if (dwHideFlags != pControl->GetHideFlags())
        {
            pControl->SetHideFlags(dwHideFlags);
            bChanged = TRUE;
        }
    }
    if (bChanged)
        DelayLayout();
    return bChanged;
}

void CKitCommandBar::OnIdleUpdate(BOOL bDisableIfNoHandler)
{
    if (!::IsWindow(m_hWnd) || (GetStyle() & WS_VISIBLE) == 0)
        return;
    // The controls of the active document type come and go first; the bar
    // (a docked toolbar: the frame) is laid out again once the states are in.
    const BOOL bShownChanged = UpdateDocumentTemplateVisibility();
    // This runs command handlers of the application, which may destroy the window or lay the bar
    // out themselves. That is why the next test asks for the window and the pending flag again.
    UpdateControlStates(bDisableIfNoHandler);
    if (bShownChanged && m_bLayoutPending && ::IsWindow(m_hWnd))
        OnRecalcLayout();
}

// Asks for the state of each control that has a command of its own. Controls flagged for manual
// update keep the state their owner gave them, and ids of zero or below are skipped.
void CKitCommandBar::UpdateControlStates(BOOL bDisableIfNoHandler)
{
    CWnd* pTarget = GetNotifySite();
    if (pTarget == nullptr || GetRootBar()->m_bNoNotify)
        return;
    for (int i = 0; i < m_controls.GetCount(); ++i)
    {
        CKitControl* pControl = m_controls.GetAt(i);
        // A submenu has no command of its own (a menu reports its handle as its id).
        if ((pControl->GetFlags() & kControlFlagManualUpdate) != 0 || pControl->GetId() <= 0 ||
            pControl->GetType() == kControlPopup)
            continue;
        CControlCmdUI state(pControl);
        state.m_nID = static_cast<UINT>(pControl->GetId());
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(m_controls.GetCount());
        state.m_pOther = this;
        // The bar's own command routing gets the first chance. Only when nothing there handles the
        // update does it go to the notify site, where bDisableIfNoHandler decides what happens to
        // a command nobody handles.
        if (OnCmdMsg(state.m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr))
            continue;
        state.DoUpdate(pTarget, bDisableIfNoHandler);
    }
}

CKitCommandBar::CKitCommandBar()
{
    EnableAutomation();
    m_controls.SetParent(this);
}

// The order matters: the dock bar and the thread's key tracker hold pointers into this object and
// must let go first. The controls go before the icon store and drawer references are released. The
// sink is removed directly, without the notifications that SetTrackingMode would send.
CKitCommandBar::~CKitCommandBar()
{
    // The dock bar's rows must not keep a bar that is gone.
    if (m_pDockBar != nullptr)
        m_pDockBar->RemoveCommandBar(this);
    if (m_nTracking != 0)
        CPopupKeyboardTracker::GetThreadTracker()->RemoveSink(&m_keySink);
    RestoreCaret();
    m_controls.RemoveAll();
    SetOwnIconManager(nullptr);
    if (m_pOwnDrawer != nullptr)
        m_pOwnDrawer->InternalRelease();
    m_pOwnDrawer = nullptr;
}

void CKitCommandBar::SetOwnIconManager(CCommandIconStore* pStore)
{
    // The new store is referenced before the old one is released, so passing the store already in
    // use cannot drop its last reference. Null takes the bar's own store away and returns it to
    // the shared lookup.
    if (pStore != nullptr)
        pStore->InternalAddRef();
    if (m_pOwnIconStore != nullptr)
        m_pOwnIconStore->InternalRelease();
    m_pOwnIconStore = pStore;
}

// Looks in a fixed order: the bar's own store, then the store of the nearest command bars object,
// then the root bar's own store, then the global one. A store set on a bar between this one and
// the root is not consulted, and the root's own counts only when no command bars object is found.
CCommandIconStore* CKitCommandBar::ResolveIconManager() const
{
    if (m_pOwnIconStore != nullptr)
        return m_pOwnIconStore;
    if (CKitCommandBars* pCommandBars = FindCommandBars())
        return pCommandBars->GetIconManager();
    const CKitCommandBar* pRoot = this;
    while (const CKitCommandBar* pParent = pRoot->GetParentBar())
        pRoot = pParent;
    return pRoot->m_pOwnIconStore != nullptr ? pRoot->m_pOwnIconStore : GetCommandIconStore();
}

void CKitCommandBar::SetOwnDrawer(CCommandBarDrawer* pDrawer)
{
    // Taken before the old one goes, so setting the same drawer again keeps it.
    if (pDrawer != nullptr)
        pDrawer->InternalAddRef();
    if (m_pOwnDrawer != nullptr)
        m_pOwnDrawer->InternalRelease();
    m_pOwnDrawer = pDrawer;
    if (pDrawer != nullptr)
        pDrawer->ReloadMetrics();
    // Another drawer measures the controls differently.
    DelayLayout();
}

// Follows the same order as ResolveIconManager, so a popup without a drawer of its own looks like
// the bars it was opened from.
CCommandBarDrawer* CKitCommandBar::ResolveDrawer() const
{
    if (m_pOwnDrawer != nullptr)
        return m_pOwnDrawer;
    if (CKitCommandBars* pCommandBars = FindCommandBars())
        return pCommandBars->GetBarDrawer();
    const CKitCommandBar* pRoot = this;
    while (const CKitCommandBar* pParent = pRoot->GetParentBar())
        pRoot = pParent;
    return pRoot->m_pOwnDrawer != nullptr ? pRoot->m_pOwnDrawer : GetCommandBarDrawer();
}

// CCmdTarget calls this when the last reference is released. The window goes first, while the
// object is still whole, because WM_DESTROY comes back into WindowProc and ends tracking there.
// The bar must have been allocated with new.
void CKitCommandBar::OnFinalRelease()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
    delete this;
}

// The nearest bar in the parent chain that has a command bars object wins, so a nested popup needs
// no pointer of its own. The result is null for a bar used without one, and callers have to test
// for it.
CKitCommandBars* CKitCommandBar::FindCommandBars() const
{
    for (const CKitCommandBar* pBar = this; pBar != nullptr; pBar = pBar->GetParentBar())
    {
        if (pBar->m_pCommandBars != nullptr)
            return pBar->m_pCommandBars;
    }
    return nullptr;
}

CKitCommandBar* CKitCommandBar::GetRootBar()
{
    CKitCommandBar* pBar = this;
    while (CKitCommandBar* pParent = pBar->GetParentBar())
        pBar = pParent;
    return pBar;
}

CFrameWnd* CKitCommandBar::GetSiteFrame() const
{
    CKitCommandBars* pCommandBars = FindCommandBars();
    CWnd* pSite = pCommandBars != nullptr ? pCommandBars->GetSite() : nullptr;
    return pSite != nullptr && pSite->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pSite) : nullptr;
}

BOOL CKitCommandBar::IsSiteInHelpMode() const
{
    CFrameWnd* pFrame = GetSiteFrame();
    return pFrame != nullptr && pFrame->IsInHelpMode();
}

BOOL CKitCommandBar::IsInputSuspended()
{
    CTrackedBar* pTracked = GetTrackedBar();
    return pTracked != nullptr && pTracked->m_nInputSuspended > 0;
}

BOOL CKitCommandBar::IsKeyboardCuesVisible() const
{
    CKitCommandBars* pCommandBars = FindCommandBars();
    return pCommandBars != nullptr ? pCommandBars->IsKeyboardCuesShown() : m_bShowKeyboardCues;
}

void CKitCommandBar::SetVisible(BOOL bVisible)
{
    // Any nonzero value becomes TRUE, so that passing 2 to a visible bar compares equal and
    // returns early.
    bVisible = bVisible ? TRUE : FALSE;
    if (m_bVisible == bVisible)
        return;
    // Tracking ends while the bar still counts as visible; otherwise a hidden bar would go on
    // receiving the thread's keys.
    if (!bVisible)
        EndTracking();
    m_bVisible = bVisible;
    if (::IsWindow(m_hWnd))
        ::ShowWindow(m_hWnd, bVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
    // Only a docked bar takes room in the frame, so only then do the other windows have to move.
    if (m_pDockBar != nullptr && m_pCommandBars != nullptr)
        m_pCommandBars->RelayoutFrame(FALSE);
}

BOOL CKitCommandBar::IsVisible() const
{
    return m_bVisible && ::IsWindow(m_hWnd);
}

// Values from kBarTop to kBarRight dock the bar and kBarFloating floats it; any other position is
// refused with FALSE. The bar's own m_pCommandBars is required, one found through a parent bar
// does not count.
BOOL CKitCommandBar::SetPosition(int nPosition)
{
    if (m_pCommandBars == nullptr)
        return FALSE;
    if (nPosition >= kBarTop && nPosition <= kBarRight)
        return m_pCommandBars->DockCommandBar(this, nullptr, nPosition);
    if (nPosition == kBarFloating)
        return m_pCommandBars->FloatCommandBar(this);
    return FALSE;
}

// Creates the window on the first call and later only converts it between a child of a dock bar
// and an owned popup. The handle survives docking and floating, so the bar's state stays with it.
// FALSE means that the window could not be created.
BOOL CKitCommandBar::CreateBarWindow(CWnd* pParent, BOOL bFloating)
{
    constexpr DWORD kSyncActive = 0x100;  // floating windows share the frame's activation look
    if (!::IsWindow(m_hWnd))
    {
        LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
        // The reading direction is fixed here, at creation; converting an existing window further
        // down leaves the extended style alone.
        const DWORD dwExStyle = m_pCommandBars != nullptr && m_pCommandBars->IsLayoutRTL() ? WS_EX_LAYOUTRTL : 0;
        if (!CreateEx(dwExStyle, lpszClass, m_strTitle, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kSyncActive,
                      CRect(100, 100, 100, 100), pParent, 0))
            return FALSE;
        ::ShowWindow(m_hWnd, m_bVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
    const HWND hParent = pParent != nullptr ? pParent->m_hWnd : nullptr;
    const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    if (bFloating)
    {
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (dwStyle & ~WS_CHILD) | WS_POPUP | kSyncActive);
        // GetParent returns the owner for a popup window, so a handle alone does not prove that
        // the bar was a child. The style read before the change tells the two apart.
        if (::GetParent(m_hWnd) != nullptr && (dwStyle & WS_CHILD) != 0)
            ::SetParent(m_hWnd, nullptr);
        // A popup's parent handle is its owner.
        ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hParent));
    }
    else
    {
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (dwStyle & ~(WS_POPUP | kSyncActive)) | WS_CHILD);
        if (hParent != nullptr && ::GetParent(m_hWnd) != hParent)
            ::SetParent(m_hWnd, hParent);
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

// Closes the open popup and opens the one at nIndex; -1 only closes. FALSE means that nothing was
// to be done or that the control cannot open. TRUE does not promise an open popup: the control may
// have declined, or its popup may be closed again by the time this returns, so callers should look
// at m_nPopuped.
BOOL CKitCommandBar::SetPopuped(int nIndex, BOOL bKeyboard)
{
    if (nIndex == m_nPopuped)
        return FALSE;
    if (CKitControl* pOpen = m_controls.GetAt(m_nPopuped))
    {
        // Cleared before the popup closes, so code that runs during the closing already finds no
        // popup open. The lookup above relies on GetAt giving null for -1.
        m_nPopuped = -1;
        pOpen->SetPopupOpen(FALSE);
    }
    m_nPopuped = -1;
    if (nIndex < 0)
    {
        DelayRedraw();
        return TRUE;
    }
    CKitControl* pControl = m_controls.GetAt(nIndex);
    // A combo box is let through although it is no popup control, because its drop-down list is
    // opened and closed through the same index.
    if (pControl == nullptr || (!pControl->IsPopupControl() && pControl->GetType() != kControlComboBox) ||
        !pControl->GetEnabled())
    {
        DelayRedraw();
        return FALSE;
    }
    m_nPopuped = nIndex;
    SetTrackingMode(2, FALSE, bKeyboard);
    SetSelected(nIndex, bKeyboard);
    // The bar may be gone or the popup closed again by what opening ran.
    const HWND hBar = m_hWnd;
    // The reference keeps the control alive while its popup opens, even if a handler empties the
    // bar. Below, the window test on the saved handle comes first in each condition, so members
    // are read only while the bar's window exists.
    pControl->InternalAddRef();
    if (!pControl->SetPopupOpen(TRUE) && ::IsWindow(hBar) && m_nPopuped == nIndex)
        m_nPopuped = -1;
    pControl->InternalRelease();
    if (::IsWindow(hBar))
    {
        CKitCommandBars* pCommandBars = FindCommandBars();
        if (pCommandBars != nullptr && pCommandBars->GetSettings()->m_bShowFullAfterDelay && m_nPopuped == nIndex)
            ::SetTimer(hBar, kFullMenuTimer, kFullMenuDelay, nullptr);
        DelayRedraw();
    }
    return TRUE;
}

// The timer is killed first, so it fires once for each opening. If the user has moved on to
// another control, the selection no longer matches the open popup and nothing is expanded.
void CKitCommandBar::OnFullMenuTimer()
{
    ::KillTimer(m_hWnd, kFullMenuTimer);
    // Only while the menu the timer was set for is still open and hot.
    CKitControl* pOpen = m_controls.GetAt(m_nPopuped);
    if (pOpen == nullptr || m_nHot != m_nPopuped || pOpen->GetType() != kControlPopup)
        return;
    auto* pPopup = dynamic_cast<CKitPopupBar*>(pOpen->GetCommandBar());
    if (pPopup != nullptr && pPopup->GetTrackingMode() != 0 && pPopup->HasHiddenCommands())
        pPopup->Expand();
}

// Creates the copy from the runtime class, so a derived bar with its own runtime class information
// is cloned as that class. The caller owns the result. Null comes back when the object cannot be
// created or is no command bar.
CKitCommandBar* CKitCommandBar::Clone(BOOL bRecursive)
{
    CObject* pObject = GetRuntimeClass()->CreateObject();
    auto* pClone = dynamic_cast<CKitCommandBar*>(pObject);
    if (pClone == nullptr)
    {
        delete pObject;
        return nullptr;
    }
    pClone->Copy(this, bRecursive);
    return pClone;
}

// Takes over the description of the bar and copies of its controls, but not its window, dock bar,
// visibility, own drawer or own icon store. The source must be another bar, since this bar's
// controls are removed before the source's are read.
void CKitCommandBar::Copy(CKitCommandBar* pSource, BOOL bRecursive)
{
    m_nType = pSource->m_nType;
    m_nPosition = pSource->m_nPosition;
    m_nBarId = pSource->m_nBarId;
    m_dwFlags = pSource->m_dwFlags;
    m_dwStyle = pSource->m_dwStyle;
    m_strTitle = pSource->m_strTitle;
    m_bCustomizable = pSource->m_bCustomizable;
    m_nFloatingWidth = pSource->m_nFloatingWidth;
    m_szIcons = pSource->m_szIcons;
    m_pCommandBars = pSource->m_pCommandBars;
    m_controls.RemoveAll();
    CKitControls* pSourceControls = pSource->GetControls();
    for (int i = 0; i < pSourceControls->GetCount(); ++i)
        m_controls.AddCopy(pSourceControls->GetAt(i), -1, bRecursive);
}

void CKitCommandBar::SetTitle(const CString& strTitle)
{
    m_strTitle = strTitle;
    if (::IsWindow(m_hWnd))
        ::SetWindowTextW(m_hWnd, strTitle);
}

// An invalid handle returns FALSE before anything is removed, so the old controls survive. With
// bRemoveAll FALSE the menu's items are added to those already there.
BOOL CKitCommandBar::FillFromMenu(HMENU hMenu, BOOL bRemoveAll)
{
    if (!::IsMenu(hMenu))
        return FALSE;
    if (bRemoveAll)
        m_controls.RemoveAll();
    m_controls.AddFromMenu(hMenu);
    // The frame takes up these flags in its next idle pass, so several bars filled in a row share
    // one layout. Without a window there is no frame to ask.
    if (CFrameWnd* pFrame = ::IsWindow(m_hWnd) ? GetParentFrame() : nullptr)
        pFrame->m_nIdleFlags |= CFrameWnd::idleNotify | CFrameWnd::idleLayout;
    OnControlsChanged();
    return TRUE;
}

BOOL CKitCommandBar::Create(CWnd* pParent, UINT nId, const CRect& rc)
{
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    return CreateEx(0, lpszClass, m_strTitle, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rc, pParent, nId);
}

// Finds the window that hears about this bar. The site of the command bars object comes first,
// then this bar's own notify site, then the root bar's owner handle, then the owner or parent of
// the root's window, and the main window last. FromHandle may return a temporary object, so the
// pointer must not be stored.
CWnd* CKitCommandBar::GetSite() const
{
    if (CKitCommandBars* pCommandBars = FindCommandBars(); pCommandBars != nullptr && pCommandBars->GetSite() != nullptr)
        return pCommandBars->GetSite();
    if (m_pNotifySite != nullptr)
        return m_pNotifySite;
    const CKitCommandBar* pRoot = this;
    while (CKitCommandBar* pParent = pRoot->GetParentBar())
        pRoot = pParent;
    if (pRoot->m_hWndOwnerBar != nullptr)
        return CWnd::FromHandle(pRoot->m_hWndOwnerBar);
    if (::IsWindow(pRoot->m_hWnd))
    {
        HWND hOwner = ::GetWindow(pRoot->m_hWnd, GW_OWNER);
        // A child window has no owner, so a docked or embedded root bar falls back to its parent.
        return CWnd::FromHandle(hOwner != nullptr ? hOwner : ::GetParent(pRoot->m_hWnd));
    }
    return AfxGetMainWnd();
}

// Commands and their updates may go to a window other than the one for notifications: a command
// window set on the root bar takes precedence over its site. It is read from the root, so a
// submenu sends its commands to the same place as the bar it was opened from.
CWnd* CKitCommandBar::GetNotifySite() const
{
    const CKitCommandBar* pRoot = this;
    while (CKitCommandBar* pParent = pRoot->GetParentBar())
        pRoot = pParent;
    if (pRoot->m_pCommandWnd != nullptr)
        return pRoot->m_pCommandWnd;
    return pRoot->GetSite();
}

DWORD CKitCommandBar::GetLayoutMode() const
{
    switch (m_nPosition)
    {
    case kBarLeft:
    case kBarRight:
        return kLayoutVertDock | kLayoutCommit;
    case kBarFloating:
        return kLayoutHorz | kLayoutCommit;
    default:
        return kLayoutHorzDock | kLayoutCommit;
    }
}

void CKitCommandBar::RecalcLayout()
{
    if (!::IsWindow(m_hWnd))
        return;
    CRect rc;
    GetClientRect(&rc);
    CClientDC dc(this);
    // The length runs along the bar: a bar docked at the side that is 24 wide and 300 high is laid
    // out with 300.
    const int nLength = IsVertical() ? rc.Height() : rc.Width();
    // A floating bar wraps into its width; a docked one hides what does not fit.
    const DWORD dwWrap = m_nPosition == kBarFloating ? 0 : kLayoutNoWrap;
    m_controls.CalcLayout(&dc, nLength, GetLayoutMode() | dwWrap, GetLayoutMargins());
    m_bLayoutPending = FALSE;
    Invalidate(FALSE);
}

CSize CKitCommandBar::CalcDockedSize(int nLength, DWORD dwMode)
{
    CClientDC dc(this);
    return m_controls.CalcLayout(&dc, nLength, dwMode, GetLayoutMargins());
}

// Without a usable length the width the bar last floated at is taken, or the widest wrap if there
// is none. With nLength 0 and m_nFloatingWidth 240 the controls wrap at 240. The flag is removed
// before the call because it has been turned into a length here.
CSize CKitCommandBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    if ((dwMode & kLayoutUseFloatingWidth) != 0 || nLength <= 0)
        nLength = m_nFloatingWidth > 0 ? m_nFloatingWidth : kLayoutWidestWrap;
    CClientDC dc(this);
    return m_controls.CalcLayout(&dc, nLength, dwMode & ~kLayoutUseFloatingWidth, GetLayoutMargins());
}

// The rectangle holds four separate margins, not a position. Each side gets 2, and the gripper is
// added at the end where the controls begin: a gripper 7 wide on a horizontal bar gives a left
// margin of 9. The drawer is asked with FALSE here, for the size alone; Paint passes TRUE.
CRect CKitCommandBar::GetLayoutMargins()
{
    CRect margins(2, 2, 2, 2);
    if ((m_dwStyle & kBarStyleGripper) == 0 || m_nPosition > kBarRight)
        return margins;
    CClientDC dc(this);
    const CSize gripper = ResolveDrawer()->DrawGripper(&dc, this, FALSE);
    if (IsVertical())
        margins.top += gripper.cy;
    else
        margins.left += gripper.cx;
    return margins;
}

// The strip in front of the controls, margin included: with a left margin of 9 it covers x from 0
// to 8 over the full height. An empty rectangle means that there is no gripper, which Paint and
// OnLButtonDown rely on.
CRect CKitCommandBar::GetGripperRect()
{
    const CRect margins = GetLayoutMargins();
    CRect rc;
    GetClientRect(&rc);
    if ((m_dwStyle & kBarStyleGripper) == 0 || m_nPosition > kBarRight)
        return CRect();
    if (IsVertical())
        rc.bottom = margins.top;
    else
        rc.right = margins.left;
    return rc;
}

void CKitCommandBar::Paint(CDC* pDC)
{
    // A delayed layout is made up for here, so that the controls are not drawn at their old
    // places.
    if (m_bLayoutPending)
    {
        m_bLayoutPending = FALSE;
        RecalcLayout();
    }
    CCommandBarDrawer* pDrawer = ResolveDrawer();
    pDrawer->PaintBarBackground(pDC, this);
    if (!GetGripperRect().IsRectEmpty())
        pDrawer->DrawGripper(pDC, this, TRUE);
    for (int i = 0; i < m_controls.GetCount(); ++i)
    {
        CKitControl* pControl = m_controls.GetAt(i);
        if (!pControl->IsVisible())
            continue;
        if (pControl->GetBeginGroup() && i > 0)
            pDrawer->DrawSeparator(pDC, this, pControl, TRUE);
        pControl->Draw(pDC);
    }
}

// Makes one control hot, or none for -1 and for an index that does not exist. The old control
// hears of its loss before the new one is announced, and m_nHot has changed by then. Selecting the
// same control again sends neither notice; it only switches between mouse and keyboard selection.
void CKitCommandBar::SetSelected(int nIndex, BOOL bKeyboard)
{
    if (m_controls.GetAt(nIndex) == nullptr)
        nIndex = -1;
    CKitControl* pOld = m_controls.GetAt(m_nHot);
    if (pOld != nullptr)
        pOld->m_nSelected = kNotSelected;
    m_nHot = nIndex;
    if (pOld != nullptr && pOld->GetIndex() != nIndex)
    {
        pOld->OnDeselected();
        OnControlSelected(FALSE, pOld);
    }
    m_bHotByKeyboard = bKeyboard;
    if (CKitControl* pNew = m_controls.GetAt(nIndex))
    {
        pNew->m_nSelected = bKeyboard ? kSelectedByKeyboard : kSelectedByMouse;
        if (pNew != pOld)
            OnControlSelected(TRUE, pNew);
    }
    if (!::IsWindow(m_hWnd))
        return;
    // A selection by keyboard leaves a running hover timer alone; WindowProc ignores the hover
    // when it fires while m_bHotByKeyboard is set.
    if (nIndex < 0)
        ::KillTimer(m_hWnd, kHoverTimer);
    else if (!bKeyboard)
        ::SetTimer(m_hWnd, kHoverTimer, kHoverDelay, nullptr);
    // Accessible children are counted from 1 because 0 stands for the bar itself, so the control
    // at index 0 is reported as child 1.
    if (nIndex >= 0 && m_nTracking != 0)
        NotifyEvent(EVENT_OBJECT_FOCUS, m_hWnd, OBJID_CLIENT, nIndex + 1);
    Invalidate(FALSE);
}

// Tells the site about the selection and keeps the status bar prompt in step. m_nLastPrompt holds
// the index whose prompt is showing. Going from control 2 to control 3, the deselection matches 2
// and brings the idle message back, then the selection stores 3 and shows its description.
void CKitCommandBar::OnControlSelected(BOOL bSelected, CKitControl* pControl)
{
    CWnd* pSite = GetSite();
    if (pSite != nullptr && ::IsWindow(pSite->m_hWnd))
        pSite->SendMessage(WM_COMMANDBAR_CONTROLSELECTED, bSelected ? reinterpret_cast<WPARAM>(pControl) : 0, 0);
    if (bSelected && pControl->GetIndex() != m_nLastPrompt)
    {
        m_nLastPrompt = pControl->GetIndex();
        SetStatusText(pControl->GetDescription());
    }
    else if (!bSelected && pControl->GetIndex() == m_nLastPrompt)
    {
        // The prompt must not outlive the selection: the idle message returns.
        m_nLastPrompt = -1;
        SetStatusText(CString());
    }
}

// An empty text restores the frame's idle message. Any other text travels as a pointer with a zero
// string id, which is fine with SendMessage because the string outlives the call. A bar without a
// command bars object has no setting to ask and sends its prompts regardless.
void CKitCommandBar::SetStatusText(const CString& strText)
{
    CKitCommandBars* pCommandBars = FindCommandBars();
    if (pCommandBars != nullptr && !pCommandBars->GetSettings()->m_bStatusBarPrompts)
        return;
    CWnd* pSite = GetSite();
    if (pSite == nullptr || !::IsWindow(pSite->m_hWnd))
        return;
    if (strText.IsEmpty())
        pSite->SendMessage(WM_POPMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    else
        pSite->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(strText)));
}

// TRUE is returned only when tracking starts or ends. A change between two nonzero modes, such as
// 1 to 2 when a popup opens, just stores the mode: the sink is already registered, and
// bSelectFirst and bKeyboard have no effect.
BOOL CKitCommandBar::SetTrackingMode(int nMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    if ((m_nTracking != 0 && nMode != 0) || m_nTracking == nMode)
    {
        m_nTracking = nMode;
        return FALSE;
    }
    m_nTracking = nMode;
    CPopupKeyboardTracker* pKeys = CPopupKeyboardTracker::GetThreadTracker();
    if (nMode != 0)
    {
        if (m_nType == kBarTypeMenuBar)
        {
            CWnd* pSite = GetSite();
            if (pSite != nullptr && ::IsWindow(pSite->m_hWnd))
                pSite->SendMessage(WM_COMMANDBAR_TRACKING, reinterpret_cast<WPARAM>(this), 0);
        }
        if (m_bHideCaret && m_hCaretWnd == nullptr)
        {
            CWnd* pSite = GetSite();
            HWND hCaret = ::GetFocus();
            if (hCaret == nullptr && pSite != nullptr)
                hCaret = pSite->m_hWnd;
            // Remembered only when it owned a caret, so showing it again balances.
            if (hCaret != nullptr && ::HideCaret(hCaret))
                m_hCaretWnd = hCaret;
        }
        pKeys->AddSink(&m_keySink);
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        if (bSelectFirst)
            SetSelected(m_controls.GetNextIndex(-1, 1), TRUE);
        else if (bKeyboard && m_nHot >= 0)
            SetSelected(m_nHot, TRUE);
    }
    else
    {
        // The sink goes before the popup closes, so no more keys reach this bar while it is
        // shutting down. Each AddSink on entry is paired with this removal or with the one in the
        // destructor.
        pKeys->RemoveSink(&m_keySink);
        SetPopuped(-1, FALSE);
        // On the way out the flag has another meaning: it asks for the selection to be cleared.
        // With FALSE the control stays hot.
        if (bSelectFirst)
            SetSelected(-1, FALSE);
        RestoreCaret();
        if (::IsWindow(m_hWnd))
        {
            Invalidate(FALSE);
            // A bar that took the focus (a toolbar in a dialog) hands it on
            // rather than keep it after its keys are done.
            const HWND hParent = (GetStyle() & WS_CHILD) != 0 ? ::GetParent(m_hWnd) : nullptr;
            if (::GetFocus() == m_hWnd && hParent != nullptr)
            {
                if (const HWND hNext = ::GetNextDlgTabItem(hParent, m_hWnd, FALSE); hNext != nullptr && hNext != m_hWnd)
                    ::SetFocus(hNext);
            }
        }
        // A count left over from this run would make the next one ignore its keys and hovers,
        // because IsInputSuspended tests for a value above zero.
        if (CTrackedBar* pTracked = GetTrackedBar())
            pTracked->m_nInputSuspended = 0;
    }
    if (CKitCommandBars* pCommandBars = FindCommandBars())
        pCommandBars->OnTrackingModeChanged(this, nMode);
    return TRUE;
}

void CKitCommandBar::RestoreCaret()
{
    if (m_hCaretWnd == nullptr)
        return;
    if (::IsWindow(m_hCaretWnd))
        ::ShowCaret(m_hCaretWnd);
    m_hCaretWnd = nullptr;
}

BOOL CKitCommandBar::IsLaidOutInRows() const
{
    // Bars docked at the sides, popup menus and drop-down lists are columns;
    // a bar not placed yet keeps walking along its row.
    if (m_nPosition == kBarPopup)
        return m_nType == kBarTypeToolBar;
    return !IsVertical() && m_nPosition != kBarListPosition;
}

// Lets the site see a key before the bar acts on it. The key lives on the stack and is valid only
// during the call. FALSE means that the bar's window was destroyed meanwhile; a bar without a site
// returns TRUE.
BOOL CKitCommandBar::NotifyKeyDown(UINT nKey, UINT nFlags)
{
    CWnd* pSite = GetSite();
    if (pSite == nullptr || !::IsWindow(pSite->m_hWnd))
        return TRUE;
    CommandBarKeyDown key = {nKey, nFlags};
    const HWND hBar = m_hWnd;
    pSite->SendMessage(WM_COMMANDBAR_KEYDOWN, reinterpret_cast<WPARAM>(&key), reinterpret_cast<LPARAM>(this));
    return ::IsWindow(hBar);
}

// Translates a key into a navigation code according to the direction in which the controls run.
// Every path returns 1, which the sink passes on as handled, including keys that mean nothing
// here.
int CKitCommandBar::OnTrackingKeyDown(UINT nKey)
{
    const BOOL bHorizontal = IsLaidOutInRows();
    // Left and Right trade places in a right-to-left bar.
    const BOOL bRightToLeft = ::IsWindow(m_hWnd) && (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    switch (nKey)
    {
    case VK_RETURN:
        Navigate(kNavigateRun);
        return 1;
    case VK_ESCAPE:
        Navigate(kNavigateLeave);
        return 1;
    case VK_TAB:
    {
        const int nDirection = ::GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
        CKitCommandBars* pCommandBars = FindCommandBars();
        CKitCommandBar* pRoot = GetRootBar();
        if (::GetKeyState(VK_CONTROL) < 0 && pCommandBars != nullptr && pRoot->GetType() == kBarTypeToolBar)
            pCommandBars->SetTrackingBar(pRoot, nDirection);
        else
            Navigate(nDirection < 0 ? kNavigatePrevious : kNavigateNext);
        return 1;
    }
    case VK_LEFT:
    case VK_RIGHT:
    {
        // The comparison flips the direction for right-to-left bars: VK_LEFT gives FALSE, the bar
        // gives TRUE, they differ, and so Left moves forward.
        const BOOL bForward = (nKey == VK_RIGHT) != (bRightToLeft != FALSE);
        if (bHorizontal)
            Navigate(bForward ? kNavigateNext : kNavigatePrevious);
        else
            Navigate(bForward ? kNavigateOpenPopup : kNavigateClosePopup);
        return 1;
    }
    case VK_UP:
        Navigate(bHorizontal ? kNavigateClosePopup : kNavigatePrevious);
        return 1;
    case VK_DOWN:
        Navigate(bHorizontal ? kNavigateOpenPopup : kNavigateNext);
        return 1;
    case VK_HOME:
        Navigate(kNavigateFirst);
        return 1;
    case VK_END:
        Navigate(kNavigateLast);
        return 1;
    default:
        break;
    }
    // Keys that produce no character, such as the function keys, cannot be mnemonics and end here
    // without a beep.
    if (nKey == 0 || ::MapVirtualKeyW(nKey, MAPVK_VK_TO_CHAR) == 0)
        return 1;
    // On a toolbar the letters reach every bar's mnemonics.
    CKitCommandBars* pCommandBars = FindCommandBars();
    if (m_nType == kBarTypeToolBar && pCommandBars != nullptr && pCommandBars->RunMnemonic(nKey))
        return 1;
    BOOL bAmbiguous = FALSE;
    const int nFound = ::GetKeyState(VK_CONTROL) < 0 ? -1 : FindMnemonicInBar(nKey, bAmbiguous);
    if (nFound < 0)
    {
        if (nKey != VK_SHIFT && nKey != VK_CONTROL)
            ::MessageBeep(0);
        return 1;
    }
    // When several controls share the letter, it only selects. Pressing it again moves to the next
    // match, because the search starts behind the hot control.
    SetSelected(nFound, TRUE);
    if (!bAmbiguous)
        m_controls.GetAt(nFound)->ActivateFromKeyboard();
    return 1;
}

// Searches from the control after the hot one, around the end, and reaches the hot one last. With
// 4 controls and index 2 hot the order is 3, 0, 1, 2; with none hot it is 0, 1, 2, 3. An empty bar
// never enters the loop, so there is no division by zero.
int CKitCommandBar::FindMnemonicInBar(UINT nKey, BOOL& bAmbiguous) const
{
    const int nCount = m_controls.GetCount();
    std::vector<CKitControl*> walk;
    for (int nStep = 1; nStep <= nCount; ++nStep)
        walk.push_back(m_controls.GetAt(((m_nHot < 0 ? -1 : m_nHot) + nStep + nCount) % nCount));
    CKitControl* pFound = CKitControls::FindMnemonic(
        walk, nKey, FALSE, [](CKitControl*) { return TRUE; }, bAmbiguous);
    return pFound != nullptr ? pFound->GetIndex() : -1;
}

// Carries out one navigation step. The code is first rewritten for bars whose controls stand in
// several rows, where up and down have to serve both popups and rows, and then run by the switch.
// FALSE means that the step found nothing to do.
BOOL CKitCommandBar::Navigate(int nCode)
{
    const BOOL bPopupToolBar = m_nPosition == kBarPopup && m_nType == kBarTypeToolBar;
    CKitControl* pHot = GetHotControl();
    const BOOL bHotOpens = pHot != nullptr && pHot->IsPopupControl() && pHot->GetEnabled();
    if (bPopupToolBar && m_nPopuped >= 0 && m_nPopuped == m_nHot)
    {
        // The open popup of a block of buttons has the arrows; the way back closes it.
        if (nCode == kNavigateNext)
            return FALSE;
        if (nCode == kNavigatePrevious)
            nCode = kNavigateClosePopup;
    }
    else if (nCode == kNavigateClosePopup && m_nPopuped < 0 && bHotOpens && (bPopupToolBar || GetParentBar() == nullptr))
    {
        // Up on a menu title opens it as Down would.
        nCode = kNavigateOpenPopup;
    }
    // In a wrapped bar with nothing open, the open and close codes stand for down and up. On a
    // plain button in a floating bar, Down arrives as kNavigateOpenPopup and becomes a step to the
    // next row. With no hot control, Down starts at the first control and Up at the last.
    if ((nCode == kNavigateClosePopup || nCode == kNavigateOpenPopup) && m_nPopuped < 0 &&
        (bPopupToolBar || m_nPosition == kBarFloating))
    {
        const int nStep = nCode == kNavigateOpenPopup ? 1 : -1;
        if (pHot == nullptr)
        {
            SetSelected(m_controls.GetNextIndex(-1, nStep), TRUE);
            return TRUE;
        }
        if (!bHotOpens)
        {
            NavigateToRow(nStep);
            return TRUE;
        }
    }
    switch (nCode)
    {
    case kNavigateNext:
    case kNavigatePrevious:
    {
        const int nStep = nCode == kNavigateNext ? 1 : -1;
        const int nNext = m_controls.GetNextIndex(m_nHot, nStep);
        if (nNext >= 0)
            SetSelected(nNext, TRUE);
        return nNext >= 0;
    }
    case kNavigateFirst:
        SetSelected(m_controls.GetNextIndex(-1, 1), TRUE);
        return TRUE;
    case kNavigateLast:
        SetSelected(m_controls.GetNextIndex(-1, -1), TRUE);
        return TRUE;
    case kNavigateLeave:
        // The parent bar goes to mode 1 before this one ends its tracking, so Escape in a submenu
        // goes back one level and the keyboard stays with the menu.
        if (CKitCommandBar* pParentBar = GetParentBar())
            pParentBar->SetTrackingMode(1, FALSE, TRUE);
        EndTracking();
        return TRUE;
    case kNavigateRun:
    {
        if (pHot == nullptr)
            return FALSE;
        // The mark is set before the control runs, so it can tell that it was started from the
        // keyboard. No member is read after Execute, since a command may close the bar.
        pHot->m_nSelected = kSelectedByKeyboard;
        pHot->Execute();
        return TRUE;
    }
    case kNavigateClosePopup:
        if (m_nPopuped < 0)
            return FALSE;
        SetPopuped(-1, FALSE);
        return TRUE;
    case kNavigateOpenPopup:
    {
        if (pHot == nullptr || m_nPopuped == m_nHot)
            return FALSE;
        pHot->m_nSelected = kSelectedByKeyboard;
        return SetPopuped(m_nHot, TRUE);
    }
    default:
        return FALSE;
    }
}

// Moves to the control in the next row that is nearest in column; a hot control is required. Take
// two rows with lefts 2, 26 and 50, and index 1 hot at 26. Going down, index 2 is in the same row
// and skipped, 3 at left 2 becomes the candidate, 4 at 26 is nearer and replaces it, and 5 at 50
// ends the search. Index 4 is selected.
void CKitCommandBar::NavigateToRow(int nStep)
{
    const CRect rcHot = GetHotControl()->GetRect();
    int nCandidate = -1;
    CRect rcCandidate;
    int nIndex = m_nHot;
    // The number of tries bounds the walk. It also ends when it comes back to the hot control, in
    // which case there is no other row and the selection stays.
    for (int nTries = 0; nTries < m_controls.GetCount(); ++nTries)
    {
        nIndex = m_controls.GetNextIndex(nIndex, nStep);
        if (nIndex < 0 || nIndex == m_nHot)
            break;
        const CRect rc = m_controls.GetAt(nIndex)->GetRect();
        if (nCandidate < 0)
        {
            // The hot control's own row is passed over, and so are controls not placed.
            if (!rc.IsRectEmpty() && rc.top != rcHot.top)
            {
                nCandidate = nIndex;
                rcCandidate = rc;
            }
            continue;
        }
        if (rc.top != rcCandidate.top)
            break;
        // The candidate moves towards the column of the hot control.
        const BOOL bNearer = rc.left <= rcHot.left
                                 ? rc.left > rcCandidate.left || (rc.left == rcHot.left && rcCandidate.left > rcHot.left)
                                 : rc.left < rcCandidate.left;
        if (!bNearer)
            break;
        nCandidate = nIndex;
        rcCandidate = rc;
    }
    if (nCandidate >= 0)
        SetSelected(nCandidate, TRUE);
}

// Answering HTMENU for a submenu makes the press arrive as WM_NCLBUTTONDOWN, which WindowProc
// turns into an ordinary click that opens it. Over everything else HTCLIENT keeps the press a
// client message.
LRESULT CKitCommandBar::HelpModeHitTest(CPoint ptScreen) const
{
    CPoint point = ptScreen;
    ScreenToClient(&point);
    CKitControl* pControl = m_controls.GetAt(IndexAt(point));
    // A submenu's id is its menu handle, not a command.
    if (pControl != nullptr && pControl->IsPopupControl() &&
        (pControl->GetType() == kControlPopup || pControl->GetId() <= 0))
        return HTMENU;
    return HTCLIENT;
}

int CKitCommandBar::IndexAt(CPoint point) const
{
    // A label is never hot and never clicked.
    CKitControl* pControl = m_controls.HitTest(point);
    return pControl != nullptr && !pControl->IsLabel() ? pControl->GetIndex() : -1;
}

void CKitCommandBar::OnMouseMove(CPoint point)
{
    const int nIndex = IndexAt(point);
    // Outside tracking, a control chosen by keyboard stays hot while the mouse crosses empty
    // space; only another control under the mouse takes over. During tracking, or after a
    // selection by mouse, empty space clears the selection.
    if (nIndex != m_nHot && (m_nTracking != 0 || nIndex >= 0 || !m_bHotByKeyboard))
        SetSelected(nIndex, FALSE);
    if (m_nTracking == 0 && nIndex >= 0)
        CPopupMouseTracker::GetThreadTracker()->TrackMouseLeave(m_hWnd);
    // The hot control is looked up again because the selection above ran handlers that may have
    // changed it.
    if (CKitControl* pHot = GetHotControl(); pHot != nullptr && pHot->GetIndex() == nIndex)
        pHot->OnMouseMove(point);
}

void CKitCommandBar::OnLButtonDown(CPoint point)
{
    CKitControl* pControl = m_controls.GetAt(IndexAt(point));
    if (pControl != nullptr && pControl->GetType() == kControlComboBox && pControl->GetEnabled())
    {
        // The combo's button (or its text without an edit field) toggles its list.
        SetPopuped(m_nPopuped == pControl->GetIndex() ? -1 : pControl->GetIndex(), FALSE);
        return;
    }
    if (pControl != nullptr)
    {
        // Buttons hold the mouse until it is released; popups open.
        pControl->OnClick(FALSE, point);
        return;
    }
    if (m_pDockBar != nullptr && GetGripperRect().PtInRect(point))
    {
        // The drag works in screen coordinates, which keep their meaning while the bar itself
        // moves.
        CPoint ptScreen = point;
        ClientToScreen(&ptScreen);
        CBarDragTracker(this).StartDrag(ptScreen);
    }
}

void CKitCommandBar::OnLButtonUp(CPoint point)
{
    CKitControl* pControl = m_controls.GetAt(IndexAt(point));
    if (pControl != nullptr && pControl->OnLButtonUp(point))
        return;
    // A menu item runs on the release; elsewhere the press's click loop took it.
    if (pControl != nullptr && m_nPosition == kBarPopup && !pControl->IsPopupControl() &&
        pControl->GetType() != kControlComboBox && pControl->GetEnabled())
        pControl->Execute();
}

// FALSE lets WindowProc pass the message on to the default handling. That is the answer for empty
// space, disabled controls and combo boxes.
BOOL CKitCommandBar::OnLButtonDblClk(CPoint point)
{
    CKitControl* pControl = m_controls.GetAt(IndexAt(point));
    if (pControl == nullptr || !pControl->GetEnabled() || pControl->GetType() == kControlComboBox)
        return FALSE;
    return pControl->OnLButtonDblClk(point);
}

// The site may claim the click by answering 1. It gets the address of a copy of the point, so
// whatever it writes there does not shift the click used below. Over empty space the message goes
// on to the default handling, which can raise a context menu request.
BOOL CKitCommandBar::OnRButtonUp(CPoint point)
{
    CKitControl* pControl = m_controls.GetAt(IndexAt(point));
    if (pControl == nullptr)
        return FALSE;
    CWnd* pSite = GetSite();
    CPoint ptClient = point;
    if (pSite != nullptr && ::IsWindow(pSite->m_hWnd) &&
        pSite->SendMessage(WM_COMMANDBAR_RBUTTONUP, reinterpret_cast<WPARAM>(&ptClient),
                           reinterpret_cast<LPARAM>(pControl)) == 1)
        return TRUE;
    // A menu run with the right-button flag chooses with either button.
    if (GetRootBar()->m_bRightButtonChooses)
        OnLButtonUp(point);
    return TRUE;
}

void CKitCommandBar::StopHoverTimer()
{
    if (::IsWindow(m_hWnd))
        ::KillTimer(m_hWnd, kHoverTimer);
}

LRESULT CKitCommandBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The screen tips see each message before customizing can swallow it, so the order of these
    // two calls matters.
    RelayToScreenTips(message, wParam, lParam);
    if (OnCustomizeMessage(message, wParam, lParam))
        return 0;
    switch (message)
    {
    case WM_ERASEBKGND:
        // Reports the background as erased, since Paint draws it along with the controls; erasing
        // it here as well would flicker.
        return 1;
    case WM_PAINT:
    {
        CPaintDC dc(this);
        Paint(&dc);
        // Over whatever the bar's own painting drew.
        PaintCustomizeMarks(&dc);
        return 0;
    }
    case WM_SIZE:
        RecalcLayout();
        break;
    case WM_MOUSEMOVE:
        // The halves are signed: with the mouse captured or on a monitor to the left, x can be
        // negative. The word 0xFFFB must become -5 and not 65531.
        OnMouseMove(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    case WM_MOUSELEAVE:
        if (m_nTracking == 0 && !m_bHotByKeyboard)
            SetSelected(-1, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    case WM_PRINT:
    {
        // Drawn as on screen, into the caller's context.
        CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        Paint(pDC);
        PaintCustomizeMarks(pDC);
        return 1;
    }
    case WM_HELPHITTEST:
    {
        // A control's command comes before the bar itself: command id 100 gives 0x10064. Over no
        // control, a bar with window id 5 gives 0x50005, and a bar without an id gives 0.
        const INT_PTR nTool = OnToolHitTest(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))),
                                            nullptr);
        if (nTool != -1)
            return kHelpBaseCommand + nTool;
        const int nId = ::GetDlgCtrlID(m_hWnd);
        return nId != 0 ? kHelpBaseControl + nId : 0;
    }
    case WM_NCHITTEST:
        if (IsSiteInHelpMode())
            return HelpModeHitTest(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        break;
    case WM_NCLBUTTONDOWN:
        if (IsSiteInHelpMode())
        {
            // The help mode's press on a menu opens it as a click would.
            CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            ScreenToClient(&point);
            OnLButtonDown(point);
            return 0;
        }
        break;
    case WM_RBUTTONUP:
        if (OnRButtonUp(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))))
            return 0;
        break;
    case WM_TIMER:
        if (wParam == kFullMenuTimer)
        {
            OnFullMenuTimer();
            return 0;
        }
        if (wParam != kHoverTimer)
            break;
        // A nested menu runs over this one: the hover waits until it is gone.
        if (IsInputSuspended())
            return 0;
        ::KillTimer(m_hWnd, kHoverTimer);
        if (CKitControl* pHot = GetHotControl(); pHot != nullptr && !m_bHotByKeyboard)
            pHot->OnMouseHover();
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    case WM_LBUTTONDBLCLK:
        if (OnLButtonDblClk(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))))
            return 0;
        break;
    case WM_DESTROY:
        // Done while the handle is still valid, so that open popups close and the key sink is
        // removed before the window is gone.
        EndTracking();
        break;
    case WM_GETOBJECT:
    {
        LRESULT lResult = 0;
        // Object ids are negative 32-bit values. The cast drops the upper half of a 64-bit lParam,
        // without which the comparison could fail.
        if (static_cast<LONG>(lParam) == OBJID_MENU)
            return ResultFromObject(kIidAccessible, wParam, &m_xAccessible);
        if (AnswerGetObject(this, wParam, lParam, &lResult))
            return lResult;
        break;
    }
    case WM_MOUSEACTIVATE:
        // A floating bar leaves the activation with its frame.
        if (m_nPosition == kBarFloating)
            return MA_NOACTIVATE;
        break;
    case WM_IDLEUPDATECMDUI:
        OnIdleUpdate(static_cast<BOOL>(wParam));
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Decides who gets a key while the bar is tracking. The order of the tests is the order of
// precedence: customizing and help mode first, then a suspended bar, then a focused field, then
// the site, and the bar's own navigation last.
int CKitCommandBar::CKeySink::OnHookMessage(HWND, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT&)
{
    CKitControl* pHot = m_pBar->GetHotControl();
    const BOOL bFieldFocused = pHot != nullptr && pHot->IsFocused();
    // The wheel does nothing on a tracking bar; only a focused field may use it.
    if (nMessage == WM_MOUSEWHEEL)
        return bFieldFocused ? kStopAsking : kHandled;
    if (nMessage != WM_KEYDOWN)
        return kNotHandled;
    // Customizing and picking help leave the keys to the frame (Escape ends
    // help mode); the customize sheet's own menus, which take no part in the
    // customization, keep their keys.
    if ((m_pBar->IsCustomizeMode() && m_pBar->GetRootBar()->IsCustomizable()) || m_pBar->IsSiteInHelpMode())
        return kStopAsking;
    if (m_pBar->IsInputSuspended())
        return kHandled;
    if (bFieldFocused)
    {
        // A focused field takes its keys; Enter, Tab and Esc it leaves to the bar.
        const int nResult = pHot->ProcessKey(static_cast<UINT>(wParam), lParam);
        if (nResult == 1)
            return kHandled;
        if (nResult == 2)
            return kStopAsking;
    }
    // The site hears of the key first; it may close the bar.
    CKitCommandBar* pBar = m_pBar;
    // The reference keeps the object valid if the site closes the bar. The tracking mode is read
    // before the release, because the release may delete the bar. Once tracking has ended the bar
    // is not touched again.
    pBar->InternalAddRef();
    const BOOL bBarLives = pBar->NotifyKeyDown(static_cast<UINT>(wParam), HIWORD(lParam));
    const BOOL bTracking = bBarLives && pBar->GetTrackingMode() != 0;
    pBar->InternalRelease();
    if (!bTracking)
        return kHandled;
    return m_pBar->OnTrackingKeyDown(static_cast<UINT>(wParam)) == 1 ? kHandled : kNotHandled;
}
