/*
 * Turns a toolbar resource into a row of controls and keeps that row fitted to its window, whether
 * the bar is docked, floating or placed by a parent's WM_SIZEPARENT pass. Loading builds the
 * controls and then saves an original set, which the add/remove popup and the reset later compare
 * with or copy from. A layout either measures or, with kLayoutCommit, settles the controls'
 * places; painting runs a pending layout first, because the controls are drawn where the layout
 * put them. The window procedure routes sizing, activation, dragging and resizing, and whether a
 * drag tracker exists decides if the bar behaves as a dockable bar or as a dialog's tab stop.
 */
#include "CKitToolBar.h"

#include "CBarDragTracker.h"
#include "CCommandBarDrawer.h"
#include "CCommandIconStore.h"
#include "CKitCommandBars.h"
#include "CToolBarControls.h"
#include "ControlCreationRecord.h"
#include "CToolkitResources.h"
#include "GdiSelectors.h"
#include "core/ControlLayout.h"
#include "window/AfxMessages.h"
#include "window/CWinApp.h"

#include <algorithm>
#include <vector>

using namespace kit::commandbars;

IMPLEMENT_SERIAL(CKitToolBar, CKitCommandBar, VERSIONABLE_SCHEMA | 16)

namespace
{

constexpr UINT WM_COMMANDBAR_VISIBILITY = 0x2855;
constexpr UINT kFloatStatus = 0x036D;  // WM_FLOATSTATUS
constexpr WPARAM kFloatShow = 0x01;
constexpr WPARAM kFloatHide = 0x02;
constexpr WPARAM kFloatActivate = 0x04;
constexpr WPARAM kFloatDeactivate = 0x08;
constexpr WPARAM kFloatEnable = 0x10;
constexpr WPARAM kFloatDisable = 0x20;
constexpr WPARAM kFloatSyncActive = 0x40;
constexpr DWORD kSyncActiveStyle = 0x100;  // MFS_SYNCACTIVE
const LPCWSTR kToolBarResourceType = MAKEINTRESOURCEW(241);
// Pixels kept free at the end of a docked bar for the expand button: on the right when horizontal,
// at the bottom when vertical.
constexpr int kExpandButtonRoom = 11;
// Serves both as the layout margin of a floating bar and as the width of its resize edge in
// OnNcHitTest, so controls start just inside the edge. Change one use and the two no longer meet.
constexpr int kFloatingBorder = 3;
constexpr DWORD kLayoutHorizontal = 0x02;
constexpr UINT kResetQuestionString = 9349;
constexpr UINT kResetString = 9395;
constexpr DWORD kToolBarDockFlagsMask = 0x1F;  // the four sides and floating

// Little-endian 16-bit value of the resource bytes.
UINT ReadWord(const BYTE* pData, size_t nOffset)
{
    // The low byte comes first: the bytes 0x10, 0x01 give 0x0110, which is 272.
    return static_cast<UINT>(pData[nOffset]) | (static_cast<UINT>(pData[nOffset + 1]) << 8);
}

// The ids of an RT_TOOLBAR resource (0 for separators) and its image size;
// FALSE for a missing resource or one whose item count runs past its end.
BOOL ReadToolBarIds(UINT nId, std::vector<UINT>& ids, int& nWidth, int& nHeight)
{
    const LPCWSTR lpszName = MAKEINTRESOURCEW(LOWORD(nId));
    HINSTANCE hInstance = AfxFindResourceHandle(lpszName, kToolBarResourceType);
    HRSRC hResource = ::FindResourceW(hInstance, lpszName, kToolBarResourceType);
    if (hResource == nullptr)
        return FALSE;
    const DWORD nSize = ::SizeofResource(hInstance, hResource);
    HGLOBAL hGlobal = ::LoadResource(hInstance, hResource);
    const auto* pData = hGlobal != nullptr ? static_cast<const BYTE*>(::LockResource(hGlobal)) : nullptr;
    constexpr size_t kHeader = 8;
    if (pData == nullptr || nSize < kHeader)
        return FALSE;
    nWidth = static_cast<int>(ReadWord(pData, 2));
    nHeight = static_cast<int>(ReadWord(pData, 4));
    const size_t nCount = ReadWord(pData, 6);
    // Checked before any id is read: five entries need 8 + 2 * 5 = 18 bytes, so a resource of 16
    // bytes claiming five is refused.
    if (kHeader + 2 * nCount > nSize)
        return FALSE;
    ids.resize(nCount);
    for (size_t i = 0; i < nCount; ++i)
        ids[i] = ReadWord(pData, kHeader + 2 * i);
    return TRUE;
}

}  // namespace

CKitToolBar::CKitToolBar()
{
    m_nType = kBarTypeToolBar;
    m_dwStyle |= kBarStyleGripper;
    m_nFloatingWidth = kLayoutWidestWrap;
}

CKitToolBar::~CKitToolBar() = default;

// The id is stored and the old controls go before the resource is read, so a failed read leaves an
// empty bar carrying the new id. A failure to load icons also returns FALSE, but the controls
// built by then stay.
BOOL CKitToolBar::LoadToolBar(UINT nId, BOOL bLoadIcons)
{
    // Kept for ResetBar, which loads the same resource again when the bar has no original set.
    m_nBarId = static_cast<int>(nId);
    m_controls.RemoveAll();
    std::vector<UINT> ids;
    int nWidth = 0;
    int nHeight = 0;
    if (!ReadToolBarIds(nId, ids, nWidth, nHeight))
        return FALSE;
    BuildControlsFromIds(ids.data(), static_cast<int>(ids.size()));
    BOOL bResult = TRUE;
    if (bLoadIcons)
    {
        if (!ResolveIconManager()->SetIconsFromBitmap(nId, ids.data(), static_cast<int>(ids.size()), nWidth, nHeight))
            bResult = FALSE;
        // A width other than 16 becomes the bar's own icon size, which GetIconSize prefers to the
        // shared setting.
        if (nWidth != 16)
            m_szIcons = CSize(nWidth, nHeight);
    }
    // Taken after the site has had its say on each control, so the original set holds what the
    // site chose and not the bare resource ids.
    if (bResult)
        m_controls.CreateOriginalControls();
    return bResult;
}

// A zero id makes no control; it marks the next one as the start of a group. The ids {101, 0, 102}
// give two controls, the second beginning a group. Several zeros in a row count as one, and a zero
// at the end has no effect.
BOOL CKitToolBar::BuildControlsFromIds(const UINT* pIds, int nCount)
{
    m_controls.RemoveAll();
    CKitCommandBars* pCommandBars = FindCommandBars();
    CWnd* pSite = pCommandBars != nullptr ? pCommandBars->GetSite() : nullptr;
    BOOL bGroupPending = FALSE;
    for (int i = 0; i < nCount; ++i)
    {
        if (pIds[i] == 0)
        {
            bGroupPending = TRUE;
            continue;
        }
        ControlCreationRecord record;
        record.nId = static_cast<int>(pIds[i]);
        record.bFromToolbar = TRUE;
        // The index in the id list, separators counted: in {101, 0, 102} the id 102 gets position
        // 2 although it is the second control.
        record.nPosition = i;
        record.pBar = this;
        record.strCaption = m_strTitle;
        record.nType = kControlButton;
        // The site sees the record before the control exists. With a nonzero answer and a control
        // in the record, that control is used; otherwise one is created from the record's type, id
        // and style, including changes the site made to them.
        const BOOL bAnswered = pSite != nullptr && ::IsWindow(pSite->m_hWnd) &&
                               pSite->SendMessage(WM_COMMANDBAR_BEFORECREATECONTROL, 0,
                                                  reinterpret_cast<LPARAM>(&record)) != 0;
        CKitControl* pControl = nullptr;
        if (bAnswered && record.pControl != nullptr)
        {
            pControl = m_controls.Add(record.pControl, this);
        }
        else
        {
            pControl = m_controls.Add(record.nType, record.nId);
            // Skipping here leaves bGroupPending set, so the group start passes on to the next
            // control that can be created.
            if (pControl == nullptr)
                continue;
            pControl->m_nStyle = record.nStyle;
            DelayLayout();
            if (pControl->GetType() == kControlPopup && pControl->m_nIconId != pControl->GetId())
            {
                pControl->m_nIconId = pControl->GetId();
                pControl->RedrawParent();
            }
        }
        if (bGroupPending)
            pControl->SetBeginGroup(TRUE);
        bGroupPending = FALSE;
        // The site's second message carries the control actually on the bar, whichever branch
        // supplied it.
        record.pControl = pControl;
        if (pSite != nullptr && ::IsWindow(pSite->m_hWnd))
            pSite->SendMessage(WM_COMMANDBAR_AFTERCREATECONTROL, 0, reinterpret_cast<LPARAM>(&record));
    }
    return TRUE;
}

void CKitToolBar::SetTextBelowIcons(int nMode)
{
    m_nTextBelowIcons = nMode;
    DelayLayout();
}

BOOL CKitToolBar::IsTextBelowIcons() const
{
    // Mode 2 defers to the shared setting, and gives FALSE while the bar belongs to no command
    // bars; other modes are a plain yes or no.
    if (m_nTextBelowIcons != 2)
        return m_nTextBelowIcons != 0;
    CKitCommandBars* pCommandBars = FindCommandBars();
    return pCommandBars != nullptr && pCommandBars->GetSettings()->m_bShowTextBelowIcons;
}

// The bar's own size wins over the shared one, and 16 x 16 stands in when both are zero. Large
// icons apply just to bars without a fixed button size: they take the configured large size or, if
// that is zero, twice the normal one, so 16 x 16 becomes 32 x 32.
CSize CKitToolBar::GetIconSize() const
{
    const BOOL bOwn = m_szIcons.cx != 0 || m_szIcons.cy != 0;
    CKitCommandBars* pCommandBars = FindCommandBars();
    if (pCommandBars == nullptr)
        return bOwn ? m_szIcons : CSize(16, 16);
    const CCommandBarSettings* pSettings = pCommandBars->GetSettings();
    CSize size = bOwn ? m_szIcons : pSettings->m_szIcons;
    if (size.cx == 0 && size.cy == 0)
        size = CSize(16, 16);
    if (pSettings->m_bLargeIcons && m_szButtons.cx == 0 && m_szButtons.cy == 0)
    {
        const CSize large = pSettings->m_szLargeIcons;
        size = large.cx != 0 || large.cy != 0 ? large : CSize(size.cx * 2, size.cy * 2);
    }
    return size;
}

CSize CKitToolBar::GetButtonSize() const
{
    if (m_szButtons.cx != 0 || m_szButtons.cy != 0)
        return m_szButtons;
    const CSize icon = GetIconSize();
    // Room around the icon: a 16 x 16 icon gives a 23 x 23 button.
    return CSize(icon.cx + 7, icon.cy + 7);
}

void CKitToolBar::SetVisible(BOOL bVisible)
{
    // Reduced to TRUE or FALSE so the comparison below holds; a caller passing 2 would otherwise
    // seem to change a bar that is already visible.
    bVisible = bVisible ? TRUE : FALSE;
    if (m_bVisible == bVisible)
        return;
    // The base changes the state before the site is told, so a handler that asks the bar sees the
    // new visibility.
    CKitCommandBar::SetVisible(bVisible);
    CKitCommandBars* pCommandBars = FindCommandBars();
    if (pCommandBars == nullptr)
        return;
    if (CWnd* pSite = pCommandBars->GetSite(); pSite != nullptr && ::IsWindow(pSite->m_hWnd))
        pSite->SendMessage(WM_COMMANDBAR_VISIBILITY, reinterpret_cast<WPARAM>(this), bVisible);
    // A bar torn off a popup lives only while it is shown.
    if (m_bTearOff && !bVisible)
        pCommandBars->RemoveBar(this);
}

BOOL CKitToolBar::SetTrackingMode(int nMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    const BOOL bChanged = CKitCommandBar::SetTrackingMode(nMode, bSelectFirst, bKeyboard);
    // Reads the mode back from the base instead of trusting nMode, so the link follows the state
    // really in force.
    m_trackingLink.Track(GetTrackingMode() != 0);
    return bChanged;
}

// The tracker is made once and kept; later calls just replace the flags. Its presence also changes
// the keyboard side: without one, WM_SETFOCUS starts tracking and Tab moves on to the next dialog
// control.
void CKitToolBar::EnableBarDocking(DWORD dwFlags)
{
    if (m_pDragTracker == nullptr)
        m_pDragTracker = std::make_unique<CBarDragTracker>(this);
    m_dwFlags = dwFlags;
}

// A floating bar computes its size and resizes its own window; the WM_SIZE that follows a changed
// size runs LayoutForWindow for the new client area. A docked bar leaves its place to the frame,
// and one without command bars fits its controls into the window it has.
void CKitToolBar::OnRecalcLayout()
{
    if (!::IsWindow(m_hWnd))
        return;
    if (m_nPosition == kBarFloating)
    {
        const CSize size = CalcDynamicLayout(-1, kLayoutCommit | kLayoutUseFloatingWidth | kLayoutHorizontal);
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate(FALSE);
        return;
    }
    if (CKitCommandBars* pCommandBars = FindCommandBars())
        pCommandBars->RelayoutFrame(FALSE);
    else
        LayoutForWindow();
}

CKitControl* CKitToolBar::FindOrAddExpandButton()
{
    // Looked up first because layouts run again and again; adding without the search would give
    // the bar a second button each time. After RemoveAll the next layout that needs it adds it
    // anew.
    CKitControl* pExpand = m_controls.FindControl(kToolBarExpandId);
    if (pExpand == nullptr)
    {
        pExpand = m_controls.Add(new CToolBarExpandButton, kToolBarExpandId, CString(), -1, TRUE);
        pExpand->m_strCaption.Empty();
    }
    return pExpand;
}

CKitControl* CKitToolBar::FindOrAddCloseButton()
{
    CKitControl* pClose = m_controls.FindControl(kBarCloseId);
    if (pClose == nullptr)
    {
        pClose = m_controls.Add(new CBarCloseButton, kBarCloseId, CString(), -1, TRUE);
        pClose->m_strCaption.Empty();
    }
    return pClose;
}

// Measures or commits the docked layout for nLength, the width of a horizontal bar or the height
// of a vertical one. If the expand button is needed, the controls are laid out again with room for
// it, so one call can run CalcLayout more than once.
CSize CKitToolBar::CalcDockedSize(int nLength, DWORD dwMode)
{
    CClientDC dc(this);
    CCommandBarDrawer* pDrawer = ResolveDrawer();
    CFontSelector font(&dc, pDrawer->FontForControl(this, FALSE));
    CRect margins = pDrawer->GetBarBorders(this);
    if ((m_dwStyle & kBarStyleGripper) != 0)
    {
        // The last argument FALSE asks the drawer for the gripper's size without painting it;
        // Paint passes TRUE.
        const CSize gripper = pDrawer->DrawGripper(&dc, this, FALSE);
        margins.left += gripper.cx;
        margins.top += gripper.cy;
    }
    if ((m_dwFlags & 0x40) != 0)
        dwMode |= kLayoutStretch;
    // The close button belongs to the floating caption and may be left over from a time when the
    // bar floated.
    if (CKitControl* pClose = m_controls.FindControl(kBarCloseId))
        pClose->SetHideFlags(kHideByProgram);
    CKitCommandBars* pCommandBars = FindCommandBars();
    if (!m_bShowExpandButton || pCommandBars == nullptr)
        return m_controls.CalcLayout(&dc, nLength, dwMode, margins);

    CKitControl* pExpand = FindOrAddExpandButton();
    // Hidden before the layout so the button is not placed among the ordinary controls; it is
    // shown at the end of this method if the bar needs it.
    pExpand->SetHideFlags(kHideByProgram);
    const BOOL bHorizontal = (dwMode & kLayoutHorzDock) != 0;
    if (!pCommandBars->GetSettings()->m_bShowExpandButtonAlways)
    {
        CSize size = m_controls.CalcLayout(&dc, nLength, dwMode, margins);
        if ((dwMode & kLayoutCommit) == 0)
        {
            // A length of 1 yields the smallest size the controls can take. With more than one
            // control the result must hold that plus the button: for a wanted width of 60 and a
            // minimum of 52, the answer is max(60, 52 + 11) = 63.
            const CSize minimum = m_controls.CalcLayout(&dc, 1, dwMode, margins);
            if (m_controls.CountVisible(FALSE) > 1)
            {
                if (bHorizontal)
                    size.cx = std::max(size.cx, minimum.cx + kExpandButtonRoom);
                else
                    size.cy = std::max(size.cy, minimum.cy + kExpandButtonRoom);
            }
            return size;
        }
        BOOL bSomeHidden = FALSE;
        for (int i = 0; i < m_controls.GetCount(); ++i)
            if (m_controls.GetAt(i)->GetHideFlags() == kHideNoRoom)
                bSomeHidden = TRUE;
        if (!bSomeHidden)
            return size;
    }
    // The first pass used the full length, so the layout is repeated with the end margin widened;
    // without this the button would lie over the last controls.
    if (bHorizontal)
        margins.right += kExpandButtonRoom;
    else
        margins.bottom += kExpandButtonRoom;
    CSize size = m_controls.CalcLayout(&dc, nLength, dwMode, margins);
    pExpand->SetHideFlags(0);
    pDrawer->DrawSpecialControl(&dc, kSpecialToolbarExpand, pExpand, this, FALSE, &size);
    pExpand->SetRect(pExpand->GetRect());
    return size;
}

int CKitToolBar::GetCaptionHeight(CDC* pDC)
{
    return ResolveDrawer()->DrawGripper(pDC, this, FALSE).cy;
}

// Lays out a floating bar below its caption band. Close and expand buttons sit in that band,
// outside the flow of the controls. A call without kLayoutCommit leaves both hidden, and it takes
// a committing call to show them again.
CSize CKitToolBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    CClientDC dc(this);
    CFontSelector font(&dc, ResolveDrawer()->FontForControl(this, FALSE));
    const int h = GetCaptionHeight(&dc);
    const CRect margins(kFloatingBorder, h + 4, kFloatingBorder, kFloatingBorder);
    CKitControl* pClose = nullptr;
    if (m_nType != kBarTypeMenuBar && m_bCloseable)
        pClose = FindOrAddCloseButton();
    else if (CKitControl* pOld = m_controls.FindControl(kBarCloseId))
        pOld->SetHideFlags(kHideByProgram);
    CKitCommandBars* pCommandBars = FindCommandBars();
    CKitControl* pExpand = m_bShowExpandButton && pCommandBars != nullptr ? FindOrAddExpandButton() : nullptr;
    for (CKitControl* pSpecial : {pClose, pExpand})
        if (pSpecial != nullptr)
            pSpecial->SetHideFlags(kHideByProgram);
    const CSize size = m_controls.CalcLayout(&dc, nLength, dwMode, margins);
    if ((dwMode & kLayoutCommit) == 0)
        return size;
    // The caption buttons are squares of side h placed from the right edge inwards. For a width of
    // 200 and h = 15, close spans x 182 to 197 and expand 167 to 182, both y 3 to 18; the controls
    // start at y = 19.
    int x = size.cx - kFloatingBorder;
    if (pClose != nullptr)
    {
        pClose->SetHideFlags(0);
        pClose->SetRect(CRect(x - h, kFloatingBorder, x, h + kFloatingBorder));
        x -= h;
    }
    if (pExpand != nullptr)
    {
        const BOOL bAlways = pCommandBars == nullptr || pCommandBars->GetSettings()->m_bShowExpandButtonAlways;
        // Skipped when the bar is too narrow for another square left of the close button.
        if (bAlways && x - h > 0)
        {
            pExpand->SetHideFlags(0);
            pExpand->SetRect(CRect(x - h, kFloatingBorder, x, h + kFloatingBorder));
        }
    }
    return size;
}

// Fits the controls to the window as it is now. The sizes returned by the two layouts are dropped
// on purpose: acting on them here would resize the window from within its own WM_SIZE.
void CKitToolBar::LayoutForWindow()
{
    if (!::IsWindow(m_hWnd))
        return;
    CRect rc;
    GetClientRect(&rc);
    // Cleared before the layout; Paint tests this flag and would otherwise lay out again at every
    // painting.
    m_bLayoutPending = FALSE;
    if (m_nPosition == kBarFloating)
    {
        CalcDynamicLayout(rc.Width(), kLayoutCommit | kLayoutHorizontal);
    }
    else
    {
        const BOOL bVertical = IsVertical();
        DWORD dwMode = (bVertical ? kLayoutVertDock : kLayoutHorzDock) | kLayoutCommit;
        if ((m_dwFlags & 0x20) != 0)
            dwMode |= kLayoutNoWrap;
        CalcDockedSize(bVertical ? rc.Height() : rc.Width(), dwMode);
    }
    Invalidate(FALSE);
}

void CKitToolBar::Paint(CDC* pDC)
{
    if (m_bLayoutPending)
        LayoutForWindow();
    CCommandBarDrawer* pDrawer = ResolveDrawer();
    pDrawer->PaintBarBackground(pDC, this);
    // The gripper, or the caption band of a floating bar or a dialog bar,
    // lies under the controls that sit on it.
    if (m_nPosition == kBarFloating || IsDialogBar() || !GetGripperRect().IsRectEmpty())
        pDrawer->DrawGripper(pDC, this, TRUE);
    for (int i = 0; i < m_controls.GetCount(); ++i)
    {
        CKitControl* pControl = m_controls.GetAt(i);
        if (!pControl->IsVisible())
            continue;
        // The control at index 0 gets no separator even when it begins a group, since nothing
        // stands before it.
        if (pControl->GetBeginGroup() && i > 0)
            pDrawer->DrawSeparator(pDC, this, pControl, TRUE);
        pControl->Draw(pDC);
    }
}

// Restores the user-hidden controls to the bar as hidden copies, then lists the bar's controls in
// the popup with a check mark for those not hidden by the user. The bar itself is changed by this,
// not just the popup, hence the layout at the end.
void CKitToolBar::FillAddRemovePopup(CKitCommandBar* pPopup)
{
    CKitControls* pOriginal = m_controls.GetOriginalControls();
    // Controls the user hid leave the bar for the merge; copies of the
    // original set come back in their places, hidden by the user.
    for (int i = m_controls.GetCount() - 1; i >= 0; --i)
        if ((m_controls.GetAt(i)->GetHideFlags() & kHideByUser) != 0)
            m_controls.Remove(i);
    if (pOriginal != nullptr)
    {
        // nBar walks the bar while j walks the original set. With originals A, B, C and a bar of
        // A, C, A matches at 0, B is missing and its copy goes in at 1, and C then matches at 2.
        int nBar = 0;
        for (int j = 0; j < pOriginal->GetCount(); ++j)
        {
            CKitControl* pWanted = pOriginal->GetAt(j);
            CKitControl* pAtBar = m_controls.GetAt(nBar);
            if (pAtBar != nullptr && pAtBar->IsEqual(pWanted))
            {
                ++nBar;
                continue;
            }
            // The control is elsewhere on the bar, moved by the user; it keeps that place and nBar
            // stays where it is.
            if (m_controls.FindControl(pWanted->GetType(), pWanted->GetId(), FALSE, FALSE) != nullptr)
                continue;
            CKitControl* pCopy = m_controls.AddCopy(pWanted, nBar);
            pCopy->SetHideFlags(pCopy->GetHideFlags() | kHideByUser);
            ++nBar;
        }
    }
    CKitCommandBars* pCommandBars = FindCommandBars();
    CKitControls* pList = pPopup->GetControls();
    for (int i = 0; i < m_controls.GetCount(); ++i)
    {
        CKitControl* pControl = m_controls.GetAt(i);
        if (pControl->GetId() == kToolBarExpandId || pControl->GetId() == kBarCloseId ||
            (pControl->GetHideFlags() & (kHideByProgram | kHideForDocument)) != 0 ||
            (pControl->GetFlags() & kControlFlagNotCustomizable) != 0)
            continue;
        auto* pEntry = new CAddRemoveButton(this, pControl);
        pList->Add(pEntry, 0);
        pEntry->SetCaption(pControl->GetCaption());
        // The customised icon comes first, then the control's own icon id, then its command id.
        pEntry->m_nIconId = pControl->m_nCustomIconId != 0 ? pControl->m_nCustomIconId
                            : pControl->m_nIconId > 0     ? pControl->m_nIconId
                                                          : pControl->GetId();
        CString strShortcut;
        if (pCommandBars != nullptr && pControl->GetId() > 0 &&
            pCommandBars->GetKeyboardShortcuts()->FindShortcutText(pControl->GetId(), strShortcut))
            pEntry->m_strShortcutText = strShortcut;
        BOOL bOriginal = FALSE;
        if (pOriginal != nullptr)
            bOriginal = pOriginal->FindControl(pControl->GetType(), pControl->GetId(), FALSE, FALSE) != nullptr;
        // Controls that are not part of the original set are listed but greyed; without an
        // original set that is the case for the whole list.
        pEntry->SetEnabled(bOriginal);
        pEntry->SetChecked((pControl->GetHideFlags() & kHideByUser) == 0);
    }
    if (pOriginal != nullptr && !m_bTearOff && m_bBuiltIn)
    {
        auto* pReset = new CResetToolBarButton(this);
        pList->Add(pReset, 0);
        CString strReset;
        GetToolkitResources()->LoadString(strReset, kResetString);
        pReset->SetCaption(strReset);
        pReset->SetBeginGroup(TRUE);
    }
    OnRecalcLayout();
}

// Needs a built-in, customizable bar with a resource id, and the user's consent. Cancelling leaves
// the bar as it was.
void CKitToolBar::ResetBar()
{
    if (!m_bBuiltIn || !m_bCustomizable || m_nBarId == 0)
        return;
    CString strFormat;
    GetToolkitResources()->LoadString(strFormat, kResetQuestionString);
    CString strQuestion;
    strQuestion.Format(strFormat, static_cast<LPCTSTR>(m_strTitle));
    CKitCommandBars* pCommandBars = FindCommandBars();
    CWnd* pSite = pCommandBars != nullptr ? pCommandBars->GetSite() : nullptr;
    HWND hOwner = pSite != nullptr ? pSite->m_hWnd : nullptr;
    if (::MessageBoxW(hOwner, strQuestion, AfxGetAppName(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    if (CKitControls* pOriginal = m_controls.GetOriginalControls())
    {
        // The extra reference keeps the original set alive while RemoveAll empties the bar it came
        // from; the copies are made from it afterwards.
        pOriginal->InternalAddRef();
        m_controls.RemoveAll();
        for (int i = 0; i < pOriginal->GetCount(); ++i)
            m_controls.AddCopy(pOriginal->GetAt(i));
        pOriginal->InternalRelease();
    }
    else
    {
        // Icons are not loaded again, just the controls; LoadToolBar also saves a fresh original
        // set.
        LoadToolBar(static_cast<UINT>(m_nBarId), FALSE);
    }
    OnIdleUpdate(TRUE);
    OnRecalcLayout();
}

// Sorts a screen point into the four resize edges or the client area. The vertical test comes
// first, so corners count as top or bottom: for a window at (100, 100) the point (101, 101) gives
// HTTOP, and no diagonal resizing arises.
LRESULT CKitToolBar::OnNcHitTest(CPoint ptScreen)
{
    CRect rc;
    GetWindowRect(&rc);
    rc.DeflateRect(kFloatingBorder, kFloatingBorder);
    if (ptScreen.y < rc.top)
        return HTTOP;
    if (ptScreen.y >= rc.bottom)
        return HTBOTTOM;
    if (ptScreen.x < rc.left)
        return HTLEFT;
    if (ptScreen.x >= rc.right)
        return HTRIGHT;
    return HTCLIENT;
}

// Shows, hides or enables a floating bar along with its top-level window. Hiding goes straight to
// SetWindowPos, so m_bVisible stays TRUE and the site gets no visibility message; that flag is
// what lets a later activation bring the bar back.
void CKitToolBar::OnFloatStatus(WPARAM wParam)
{
    if (m_nPosition != kBarFloating || !m_bVisible)
        return;
    CKitCommandBars* pCommandBars = FindCommandBars();
    if (pCommandBars != nullptr && !pCommandBars->GetSettings()->m_bSyncFloatingBars)
        return;
    CWnd* pTop = GetTopLevelParent();
    // The last active popup is compared, not the top window itself, so a dialog opened by the
    // application still counts as active and does not make the bars vanish.
    const BOOL bTopActive = pTop != nullptr && ::GetForegroundWindow() == ::GetLastActivePopup(pTop->m_hWnd);
    const UINT nFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    if ((wParam & (kFloatDeactivate | kFloatHide)) != 0 && !bTopActive)
        SetWindowPos(nullptr, 0, 0, 0, 0, nFlags | SWP_HIDEWINDOW);
    if ((wParam & (kFloatActivate | kFloatShow)) != 0 && bTopActive)
    {
        HWND hForeground = ::GetForegroundWindow();
        if (::IsWindowVisible(hForeground) && !::IsIconic(hForeground))
            SetWindowPos(nullptr, 0, 0, 0, 0, nFlags | SWP_SHOWWINDOW);
    }
    if ((wParam & (kFloatEnable | kFloatDisable)) != 0)
        EnableWindow((wParam & kFloatEnable) != 0);
}

// Brings a window just created in line with its frame, which may have been activated before the
// bar existed.
void CKitToolBar::SyncFloatingActivation()
{
    if ((GetStyle() & kSyncActiveStyle) == 0)
        return;
    CWnd* pTop = GetTopLevelParent();
    HWND hForeground = ::GetForegroundWindow();
    BOOL bActive = pTop != nullptr && hForeground == pTop->m_hWnd;
    // When a popup of the frame has the foreground, it is asked whether it shares the frame's
    // activation; a toolbar answers this in WindowProc under kFloatStatus.
    if (!bActive && pTop != nullptr && hForeground == ::GetLastActivePopup(pTop->m_hWnd))
        bActive = ::SendMessageW(hForeground, kFloatStatus, kFloatSyncActive, 0) != 0;
    SendMessage(kFloatStatus, bActive ? kFloatActivate : kFloatDeactivate, 0);
}

// Takes a horizontal strip off the top of the parent's free rectangle. With 800 x 600 free and a
// bar of 300 x 26, the top moves down by 26, the total height grows by 26, and the total width
// becomes at least 300. A hidden bar takes nothing.
void CKitToolBar::OnSizeParent(AFX_SIZEPARENTPARAMS* pLayout)
{
    if ((GetStyle() & WS_VISIBLE) == 0)
        return;
    DWORD dwMode = kLayoutHorz | kLayoutHorzDock | kLayoutCommit;
    if ((m_dwFlags & 0x40) != 0)
        dwMode |= kLayoutStretch;
    if ((m_dwFlags & 0x20) != 0)
        dwMode |= kLayoutNoWrap;
    // Without a deferral handle the parent only measures.
    if (pLayout->hDWP == nullptr)
        dwMode &= ~kLayoutCommit;
    CRect rcFree(pLayout->rect);
    CSize size = CalcDockedSize(rcFree.Width(), dwMode);
    // A parent smaller than its other bars can leave a negative free size; the inner max turns
    // that into zero before the bar is cut to fit.
    size.cx = std::min(size.cx, static_cast<LONG>(std::max(rcFree.Width(), 0)));
    size.cy = std::min(size.cy, static_cast<LONG>(std::max(rcFree.Height(), 0)));
    pLayout->rect.top += size.cy;
    pLayout->sizeTotal.cy += size.cy;
    pLayout->sizeTotal.cx = std::max(pLayout->sizeTotal.cx, size.cx);
    if (pLayout->hDWP != nullptr)
    {
        // The returned handle replaces the old one, as DeferWindowPos may move its structure and
        // the next bar must use the new handle.
        pLayout->hDWP = ::DeferWindowPos(pLayout->hDWP, m_hWnd, nullptr, rcFree.left, rcFree.top, size.cx, size.cy,
                                         SWP_NOZORDER | SWP_NOACTIVATE);
        m_bLayoutPending = FALSE;
    }
    Invalidate(FALSE);
}

// Without a drag tracker the bar acts as one stop in a dialog's tab order: Tab, or Shift+Tab
// backwards, moves the focus on and ends tracking. If the dialog offers no other stop, the key
// goes to the base.
int CKitToolBar::OnTrackingKeyDown(UINT nKey)
{
    const HWND hParent = ::GetParent(m_hWnd);
    if (nKey == VK_TAB && m_pDragTracker == nullptr && hParent != nullptr)
    {
        const HWND hNext = ::GetNextDlgTabItem(hParent, m_hWnd, ::GetKeyState(VK_SHIFT) < 0);
        if (hNext != nullptr && hNext != m_hWnd)
        {
            ::SetFocus(hNext);
            EndTracking();
            return 1;
        }
    }
    return CKitCommandBar::OnTrackingKeyDown(nKey);
}

LRESULT CKitToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign: a low word of 65526 means -10, as happens on a monitor
    // left of the primary one. The value has meaning in the mouse cases alone.
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    switch (message)
    {
    case WM_SIZE:
    {
        // Goes to CWnd directly, past CKitCommandBar, and then fits the controls to the new size.
        const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
        LayoutForWindow();
        return lResult;
    }
    case WM_SETCURSOR:
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_SIZEPARENT:
        OnSizeParent(reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam));
        return 0;
    case WM_SETFOCUS:
        if (m_pDragTracker == nullptr)
        {
            // A bar in a dialog tabbed into: its first control becomes hot.
            const LRESULT lResult = CKitCommandBar::WindowProc(message, wParam, lParam);
            SetTrackingMode(1, TRUE, FALSE);
            return lResult;
        }
        break;
    case WM_CLOSE:
        // Neither the system menu nor Alt+F4 closes a floating toolbar.
        return 0;
    case WM_NCCREATE:
    {
        const LRESULT lResult = CKitCommandBar::WindowProc(message, wParam, lParam);
        SyncFloatingActivation();
        return lResult;
    }
    case WM_NCACTIVATE:
        if (wParam != FALSE)
            return 0;
        break;
    case kFloatStatus:
        OnFloatStatus(wParam);
        // Nonzero just for the question SyncFloatingActivation asks, and just from a window that
        // has the sync style.
        return (GetStyle() & kSyncActiveStyle) != 0 && (wParam & kFloatSyncActive) != 0;
    case WM_MOUSEACTIVATE:
    {
        CKitCommandBars* pCommandBars = FindCommandBars();
        // The click is still delivered, but the frame keeps its activation when a floating bar is
        // pressed.
        if (m_nPosition == kBarFloating || (pCommandBars != nullptr && pCommandBars->IsCustomizeMode()))
            return MA_NOACTIVATE;
        break;
    }
    case WM_NCHITTEST:
        if (m_nPosition == kBarFloating)
        {
            const LRESULT nHit = OnNcHitTest(point);
            // An edge hit makes Windows send WM_NCLBUTTONDOWN for the press, where the resizing
            // starts.
            if (nHit != HTCLIENT)
                return nHit;
        }
        break;
    case WM_LBUTTONDOWN:
        if (m_nPosition == kBarFloating)
            ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // A press on a control goes to the base; a press on the bar's bare area starts a drag,
        // provided some dock side or floating is allowed.
        if (m_controls.HitTest(point) == nullptr && m_pDragTracker != nullptr &&
            (m_dwFlags & kToolBarDockFlagsMask) != 0)
        {
            CKitCommandBars::ClosePopups();
            CPoint ptScreen = point;
            ClientToScreen(&ptScreen);
            m_pDragTracker->StartDrag(ptScreen);
            return 0;
        }
        break;
    case WM_NCLBUTTONDOWN:
        if (m_pDragTracker == nullptr)
            return 0;
        // The hit codes from HTLEFT to HTBOTTOMRIGHT are consecutive, so one range covers the
        // edges. The point of this message is already in screen coordinates and goes to
        // StartResize unconverted, unlike in WM_LBUTTONDOWN.
        if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT)
        {
            if (CWnd* pTop = GetTopLevelParent())
                pTop->SetActiveWindow();
            ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            CKitCommandBars::ClosePopups();
            m_pDragTracker->StartResize(static_cast<int>(wParam), point);
            return 0;
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (m_controls.HitTest(point) == nullptr && m_pDragTracker != nullptr)
        {
            m_pDragTracker->ToggleDocking();
            return 0;
        }
        break;
    case WM_RBUTTONUP:
    {
        CKitCommandBars* pCommandBars = FindCommandBars();
        if (pCommandBars == nullptr)
            return 0;
        if (pCommandBars->IsCustomizeMode())
            break;
        // Tracking and selection end before the menu opens, so no control stays hot beneath it.
        EndTracking();
        SetSelected(-1, FALSE);
        Invalidate(FALSE);
        CPoint ptScreen = point;
        ClientToScreen(&ptScreen);
        pCommandBars->ShowToolbarsMenu(this, ptScreen.x, ptScreen.y);
        return 0;
    }
    default:
        break;
    }
    return CKitCommandBar::WindowProc(message, wParam, lParam);
}
