/*
 * Holds an ordered list of controls, builds controls from a type and command id or from the items
 * of a Windows menu, and lays them out for a bar. All the ways to add end in Insert, which takes
 * over the caller's reference; RefreshIndexes then rewrites each control's index, owner and parent
 * and tells the parent bar. Detach gives the reference back. A layout first lets the controls
 * change the list in PrepareLayout, then measures them, passes plain items to CalcBarLayout and
 * writes the result back only in commit mode. While m_nPreparing is above zero, changes of the
 * list do not reach the bar.
 */
#include "CKitControls.h"

#include "CCommandBarDrawer.h"
#include "CKitCommandBar.h"
#include "CKitCommandBars.h"
#include "CCommandShortcuts.h"
#include "CKitControlComboBox.h"
#include "CKitControlEdit.h"
#include "CKitPopupBar.h"
#include "ControlCreationRecord.h"
#include "special/CKitControlCustom.h"
#include "special/CKitControlOleItems.h"
#include "special/CKitControlRecentFileList.h"
#include "special/CKitControlToolbars.h"
#include "special/CKitControlWindowList.h"
#include "special/CKitControlWorkspaceActions.h"
#include "FoundationLinks.h"
#include "core/ControlLayout.h"

#include <algorithm>

using namespace kit::commandbars;

CKitControls::~CKitControls()
{
    // The listed controls and the saved original set are held by separate references, and
    // RemoveAll leaves the original set alone, so both calls are needed.
    RemoveAll();
    ClearOriginalControls();
}

namespace
{
// The special command ids whose buttons are placeholders of generated lists.
constexpr int kWindowListId = 35000;
constexpr int kWorkspaceActionsId = 35002;
constexpr int kRecentFileListId = 35003;
constexpr int kRecentFileMenuId = 0xE110;
constexpr int kOleVerbsId = 0xE210;

// The button class of a command id: Add knows the recent-file list by 35003,
// menus by the first recent-file command, and only menus hold the OLE verbs.
CKitControl* CreateButtonForId(int nId, BOOL bFromMenu, const CString& strCaption)
{
    if (nId == kWindowListId)
        return new CKitControlWindowList;
    if (nId == static_cast<int>(ID_COMMANDBARS_TOOLBARS_LIST))
        return new CKitControlToolbars;
    if (nId == kWorkspaceActionsId)
        return new CKitControlWorkspaceActions;
    // The same list has a different id for each source: 0xE110 counts only from a menu and 35003
    // only through Add. The wrong pairing falls through to a plain button.
    if (nId == (bFromMenu ? kRecentFileMenuId : kRecentFileListId))
        return new CKitControlRecentFileList;
    // Id and caption must both match; a menu item with this id and any other caption becomes a
    // plain button.
    if (bFromMenu && nId == kOleVerbsId && strCaption == L"<<OLE VERBS GO HERE>>")
        return new CKitControlOleItems;
    return new CKitControlButton;
}
}  // namespace

// Returns null for an unknown type, with nothing inserted. Otherwise the list owns the new control
// and the caller gets a pointer without a reference of its own.
CKitControl* CKitControls::Add(int nType, int nId, const CString& strParameter, int nBefore, BOOL bTemporary)
{
    CKitControl* pControl = nullptr;
    switch (nType)
    {
    case kControlButton:
        pControl = CreateButtonForId(nId, FALSE, CString());
        break;
    case kControlCustom:
        pControl = new CKitControlCustom;
        break;
    case kControlLabel:
        pControl = new CKitControlLabel;
        break;
    case kControlEdit:
        pControl = new CKitControlEdit;
        break;
    case kControlComboBox:
        pControl = new CKitControlComboBox;
        break;
    case kControlPopup:
    case kControlButtonPopup:
    case kControlSplitButtonPopup:
        // The id of a plain popup still picks its menu resource here, although it is not set on
        // the control below.
        pControl = CreatePopupForId(nType, nId);
        break;
    default:
        return nullptr;
    }
    if (nType != kControlPopup)  // a plain popup is known by its bar, not by a command
        pControl->SetId(nId);
    // Filled in before Insert, because Insert ends by notifying the parent bar, which should find
    // a finished control.
    pControl->m_strParameter = strParameter;
    pControl->m_bTemporary = bTemporary;
    Insert(pControl, nBefore);
    return pControl;
}

// Files a control the caller has already made. Its reference passes to the list, so the caller
// must not release it afterwards.
CKitControl* CKitControls::Add(CKitControl* pControl, int nId, const CString& strParameter, int nBefore,
                               BOOL bTemporary)
{
    pControl->m_strParameter = strParameter;
    pControl->m_bTemporary = bTemporary;
    pControl->SetId(nId);
    Insert(pControl, nBefore);
    return pControl;
}

CKitControl* CKitControls::Add(CKitControl* pControl, CKitCommandBar* pParent)
{
    // This moves the whole collection to the given bar: RefreshIndexes, run by Insert, sets the
    // parent on the controls already listed too, not just on the new one.
    m_pParent = pParent;
    Insert(pControl, -1);
    return pControl;
}

// The source control stays where it is; the list takes over the reference of the clone.
CKitControl* CKitControls::AddCopy(CKitControl* pControl, int nBefore, BOOL bRecursive)
{
    CKitControl* pCopy = pControl->Clone(bRecursive);
    Insert(pCopy, nBefore);
    return pCopy;
}

// Appends one control per menu item and turns separators into the group flag of the next control.
// For New, separator, separator, Exit the result is two controls, with Exit beginning a group; a
// separator at the end leaves no trace.
void CKitControls::AddFromMenu(HMENU hMenu)
{
    const int nCount = ::GetMenuItemCount(hMenu);
    BOOL bGroupPending = FALSE;
    for (int nPosition = 0; nPosition < nCount; ++nPosition)
    {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        if (!::GetMenuItemInfoW(hMenu, static_cast<UINT>(nPosition), TRUE, &info))
            continue;
        // An item with neither an id nor a submenu can do nothing, so it counts as a separator.
        if ((info.fType & MFT_SEPARATOR) != 0 || (info.wID == 0 && info.hSubMenu == nullptr))
        {
            bGroupPending = TRUE;
            continue;
        }
        CKitControl* pControl = AddFromMenuItem(hMenu, nPosition);
        // An item that yields no control leaves bGroupPending set, so the group still begins at
        // the next control that is made.
        if (pControl == nullptr)
            continue;
        if (bGroupPending)
            pControl->SetBeginGroup(TRUE);
        bGroupPending = FALSE;
        if ((info.fState & MFS_CHECKED) != 0)
            pControl->SetChecked(TRUE);
        if ((info.fState & (MFS_GRAYED | MFS_DISABLED)) != 0)
            pControl->SetEnabled(FALSE);
    }
}

// Makes the control of one menu item in a fixed order: ask the site, create what it did not
// supply, set id, caption and default mark, insert, then tell the site. Returns null when the item
// is skipped, and then the second message is not sent.
CKitControl* CKitControls::AddFromMenuItem(HMENU hMenu, int nPosition)
{
    constexpr UINT kFirstWindowItem = 0xFF00;  // the window list of a Window menu fills itself
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_SUBMENU;
    if (!::GetMenuItemInfoW(hMenu, static_cast<UINT>(nPosition), TRUE, &info) || info.wID == kFirstWindowItem)
        return nullptr;
    // Compared by position, and a disabled default item counts as well. Without a default the call
    // returns -1 as unsigned, which equals no position.
    const BOOL bDefault = ::GetMenuDefaultItem(hMenu, TRUE, GMDI_USEDISABLED) == static_cast<UINT>(nPosition);
    CString strCaption;
    const int nLength = ::GetMenuStringW(hMenu, static_cast<UINT>(nPosition), nullptr, 0, MF_BYPOSITION);
    if (nLength > 0)
    {
        // The length from the first call leaves out the terminating null, hence the extra
        // character here and in the second call.
        std::vector<wchar_t> text(static_cast<size_t>(nLength) + 1);
        ::GetMenuStringW(hMenu, static_cast<UINT>(nPosition), text.data(), nLength + 1, MF_BYPOSITION);
        strCaption = text.data();
    }

    // The site may supply the control, or change what is made.
    CWnd* pSite = CreationSite();
    ControlCreationRecord record;
    record.nId = static_cast<int>(info.wID);
    record.bFromToolbar = FALSE;
    record.nPosition = nPosition;
    record.hMenu = hMenu;
    record.pBar = m_pParent;
    record.strCaption = strCaption;
    const int nMadeType = info.hSubMenu != nullptr ? kControlPopup : kControlButton;
    record.nType = nMadeType;
    // SendMessage returns only after the site has handled the message, so a pointer to the local
    // record is good for the call. A zero answer means the site's edits to the record are ignored.
    const BOOL bAnswered =
        pSite != nullptr && pSite->SendMessage(WM_COMMANDBAR_BEFORECREATECONTROL, 0, reinterpret_cast<LPARAM>(&record)) != 0;
    const int nId = bAnswered ? record.nId : static_cast<int>(info.wID);
    if (bAnswered)
        strCaption = record.strCaption;

    // A control from the site keeps its own style, but still gets the id, caption and default mark
    // below.
    CKitControl* pControl = bAnswered ? record.pControl : nullptr;
    if (pControl == nullptr)
    {
        // A null result drops this item only; AddFromMenu goes on with the next one.
        pControl = CreateControlForMenuItem(bAnswered ? record.nType : nMadeType, nId, info.hSubMenu, strCaption, pSite);
        if (pControl == nullptr)
            return nullptr;
        pControl->m_nStyle = bAnswered ? record.nStyle : 0;
    }
    pControl->SetId(nId);
    pControl->SetCaption(strCaption);
    pControl->SetDefaultItem(bDefault);
    Insert(pControl, -1);
    // Comes after Insert, which is what gives the control this collection's bar as its parent.
    pControl->DelayLayoutParent();
    // The site now sees the control that was really inserted, whoever made it. This message goes
    // out even if the first one was not answered.
    record.pControl = pControl;
    if (pSite != nullptr)
        pSite->SendMessage(WM_COMMANDBAR_AFTERCREATECONTROL, 0, reinterpret_cast<LPARAM>(&record));
    return pControl;
}

CWnd* CKitControls::CreationSite() const
{
    CWnd* pSite = nullptr;
    // The parent bar is asked only when there is no link to the command bars; a link whose site is
    // null does not fall back to the parent.
    if (m_pCommandBars != nullptr)
        pSite = m_pCommandBars->GetSite();
    else if (m_pParent != nullptr)
        pSite = m_pParent->GetNotifySite();
    // A site whose window does not exist yet or is already gone counts as none, and controls are
    // then made without asking.
    return pSite != nullptr && ::IsWindow(pSite->m_hWnd) ? pSite : nullptr;
}

// The result is not yet in the list; AddFromMenuItem sets it up and inserts it.
CKitControl* CKitControls::CreateControlForMenuItem(int nType, int nId, HMENU hSubMenu, const CString& strCaption,
                                                    CWnd* pSite)
{
    switch (nType)
    {
    case kControlButton:
        return CreateButtonForId(nId, TRUE, strCaption);
    case kControlPopup:
    case kControlButtonPopup:
    case kControlSplitButtonPopup:
        return CreatePopupFromMenu(nType, nId, hSubMenu, strCaption, pSite);
    case kControlComboBox:
        return new CKitControlComboBox;
    case kControlEdit:
        return new CKitControlEdit;
    default:
        return nullptr;  // a site that changes the type must pick one a menu item can become
    }
}

// Looks for the control a key stands for, in the order of walk. A letter marked with an ampersand
// beats a plain first letter: for F, "Format" before "&File" still gives "&File", unambiguous.
// With "File" and "Format" alone the result is "File" and bAmbiguous is set.
CKitControl* CKitControls::FindMnemonic(const std::vector<CKitControl*>& walk, UINT nKey, BOOL bShownCaptionsOnly,
                                       const std::function<BOOL(CKitControl*)>& firstLetterAllowed,
                                       BOOL& bAmbiguous)
{
    bAmbiguous = FALSE;
    CKitControl* pAmpersandMatch = nullptr;
    CKitControl* pFirstLetterMatch = nullptr;
    BOOL bFirstLetterAmbiguous = FALSE;
    for (CKitControl* pControl : walk)
    {
        if (!pControl->IsVisible() || !pControl->GetEnabled() || (bShownCaptionsOnly && !pControl->IsCaptionVisible()))
            continue;
        const CString strCaption = pControl->GetCaption();
        if (strCaption.IsEmpty())
            continue;
        const int nAmpersand = strCaption.Find(L'&');
        if (nAmpersand >= 0 && nAmpersand + 1 < strCaption.GetLength())
        {
            // A caption with a marked letter is judged by that letter alone and never by its first
            // one. An ampersand at the very end marks nothing, so such a caption takes the
            // first-letter path.
            if (!IsMnemonicKey(strCaption[nAmpersand + 1], nKey))
                continue;
            if (pAmpersandMatch != nullptr)
            {
                // A second marked match settles the answer, so the walk stops and returns the
                // first of them.
                bAmbiguous = TRUE;
                return pAmpersandMatch;
            }
            pAmpersandMatch = pControl;
            continue;
        }
        // The caller's test runs only for controls whose first letter already fits the key.
        if (!IsMnemonicKey(strCaption[0], nKey) || !firstLetterAllowed(pControl))
            continue;
        if (pFirstLetterMatch != nullptr)
            bFirstLetterAmbiguous = TRUE;
        else
            pFirstLetterMatch = pControl;
    }
    // bAmbiguous is still FALSE here, so a tie among first letters does not blur a single marked
    // match.
    if (pAmpersandMatch != nullptr)
        return pAmpersandMatch;
    bAmbiguous = bFirstLetterAmbiguous;
    return pFirstLetterMatch;
}

CKitCommandBars* CKitControls::GetCommandBars() const
{
    // A collection without a parent bar, such as an original set, relies on its own link; the
    // parent is the second choice.
    if (m_pCommandBars != nullptr)
        return m_pCommandBars;
    return m_pParent != nullptr ? m_pParent->FindCommandBars() : nullptr;
}

CKitControl* CKitControls::CreatePopupForId(int nType, int nId)
{
    // With no id there is no resource to load and the site is not asked: the popup just gets a
    // new, empty bar.
    if (nId <= 0)
    {
        auto* pPopup = new CKitControlPopup(nType);
        if (CKitCommandBar* pBar = CKitCommandBars::NewPopupBar(GetCommandBars()))
            pPopup->SetCommandBar(pBar);
        return pPopup;
    }
    // The menu resource of the id gives the caption (its first item) and the
    // items (that item's submenu); without one the popup bar stays empty.
    CString strCaption;
    HMENU hResource = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nId));
    HMENU hFirst = nullptr;
    if (hResource != nullptr)
    {
        const int nLength = ::GetMenuStringW(hResource, 0, nullptr, 0, MF_BYPOSITION);
        if (nLength > 0)
        {
            std::vector<wchar_t> text(static_cast<size_t>(nLength) + 1);
            ::GetMenuStringW(hResource, 0, text.data(), nLength + 1, MF_BYPOSITION);
            strCaption = text.data();
        }
        hFirst = ::GetSubMenu(hResource, 0);
    }
    CKitControl* pPopup = CreatePopupFromMenu(nType, nId, hFirst, strCaption, CreationSite(), TRUE);
    // Destroying the resource menu destroys its submenus too, hFirst among them, so this must wait
    // until the popup has been filled.
    if (hResource != nullptr)
        ::DestroyMenu(hResource);
    return pPopup;
}

CKitControl* CKitControls::CreatePopupFromMenu(int nType, int nId, HMENU hSubMenu, const CString& strCaption,
                                               CWnd* pSite, BOOL bClearFirst)
{
    auto* pPopup = new CKitControlPopup(nType);
    CString strTitle = StrippedText(strCaption);
    CKitCommandBar* pBar = nullptr;
    if (pSite != nullptr)
    {
        // The site may hand over a popup bar of its own, and rename it.
        CommandBarCreation creation;
        creation.bPopup = TRUE;
        creation.lpszTitle = strTitle;
        creation.nBarId = static_cast<UINT>(nId);
        // A bar from the site is used only with a nonzero answer and if it is a CKitPopupBar; a
        // null or other bar leads to a new one below. The site's title is taken only together with
        // its bar.
        if (pSite->SendMessage(WM_COMMANDBAR_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) != 0 &&
            dynamic_cast<CKitPopupBar*>(creation.pBar) != nullptr)
        {
            pBar = creation.pBar;
            if (creation.lpszTitle != nullptr)
                strTitle = creation.lpszTitle;
        }
    }
    if (pBar == nullptr)
        pBar = CKitCommandBars::NewPopupBar(GetCommandBars());
    // Without a bar there is nothing to title or fill, and the caller gets a popup that has no
    // bar.
    if (pBar == nullptr)
        return pPopup;
    pBar->SetTitle(strTitle);
    if (hSubMenu != nullptr)
    {
        pBar->FillFromMenu(hSubMenu, bClearFirst);
    }
    else if (nId > 0)
    {
        // No submenu here: the menu resource of that id holds the items.
        if (HMENU hResource = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nId)))
        {
            // Only the submenu of the resource's first item is used, and it is read before the
            // resource is destroyed.
            if (HMENU hFirst = ::GetSubMenu(hResource, 0))
                pBar->FillFromMenu(hFirst, FALSE);
            ::DestroyMenu(hResource);
        }
    }
    pPopup->SetCommandBar(pBar);
    return pPopup;
}

void CKitControls::Insert(CKitControl* pControl, int nBefore)
{
    // Any position outside the list means the end. With three controls, -1, 3 and 9 all append,
    // while 1 makes the new control the second.
    if (nBefore < 0 || nBefore > GetCount())
        nBefore = GetCount();
    m_controls.insert(m_controls.begin() + nBefore, pControl);
    RefreshIndexes();
}

void CKitControls::Detach(CKitControl* pControl)
{
    // The links back are cleared before the release, since a control that someone else still
    // references would otherwise keep pointing at a collection it has left.
    pControl->m_pControls = nullptr;
    pControl->SetParent(nullptr);
    pControl->InternalRelease();
}

void CKitControls::Remove(CKitControl* pControl)
{
    const auto it = std::find(m_controls.begin(), m_controls.end(), pControl);
    if (it != m_controls.end())
        Remove(static_cast<int>(it - m_controls.begin()));
}

void CKitControls::Remove(int nIndex)
{
    CKitControl* pControl = GetAt(nIndex);
    if (pControl == nullptr)
        return;
    // Done while the control is still listed, so that the bar's hot index still refers to it.
    if (pControl->GetSelected() != kNotSelected && m_pParent != nullptr)
        m_pParent->ClearHotControl();
    // Taken out of the list before Detach, so its last release does not find it there.
    m_controls.erase(m_controls.begin() + nIndex);
    Detach(pControl);
    RefreshIndexes();
}

// Unlike Remove, this neither clears the hot control nor notifies the bar; loading calls
// RefreshIndexes itself afterwards.
void CKitControls::RemoveAll()
{
    // Emptied first: a control's last release must not find itself listed.
    std::vector<CKitControl*> controls;
    controls.swap(m_controls);
    for (CKitControl* pControl : controls)
        Detach(pControl);
}

CKitControl* CKitControls::GetLastVisible() const
{
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if ((*it)->IsVisible())
            return *it;
    return nullptr;
}

// Searches depth first: a popup is tested before its contents, and its contents before the next
// control. Type 0 and id -1 match anything. With bVisibleOnly any hide flag rules a control out,
// but the contents of a hidden popup are still searched.
CKitControl* CKitControls::FindControl(int nType, int nId, BOOL bVisibleOnly, BOOL bRecursive) const
{
    for (CKitControl* pControl : m_controls)
    {
        if ((nType == 0 || pControl->GetType() == nType) && (nId == -1 || pControl->GetId() == nId) &&
            (!bVisibleOnly || pControl->GetHideFlags() == 0))
            return pControl;
        if (!bRecursive || !pControl->IsPopupControl())
            continue;
        if (CKitCommandBar* pPopup = pControl->GetCommandBar())
            if (CKitControl* pFound = pPopup->GetControls()->FindControl(nType, nId, bVisibleOnly, TRUE))
                return pFound;
    }
    return nullptr;
}

CKitControl* CKitControls::HitTest(CPoint point) const
{
    // PtInRect leaves out the right and bottom edges, so a point on the border of two touching
    // controls belongs to just one of them.
    for (CKitControl* pControl : m_controls)
        if (pControl->GetHideFlags() == 0 && pControl->GetRect().PtInRect(point))
            return pControl;
    return nullptr;
}

// Finds the next control for keyboard movement. From a valid start the search wraps: with four
// controls, 3 and step 1 go on at 0. From outside it runs one way only and ends with -1; start -1
// with step -1 begins at the last control.
int CKitControls::GetNextIndex(int nStart, int nStep, BOOL bSkipFlagged, BOOL bSkipTemporary,
                               BOOL bSkipPersonalized) const
{
    const int nCount = GetCount();
    if (nCount == 0)
        return -1;
    // Scrolled-out controls can always be reached; rarely used ones only if the caller does not
    // skip them.
    const DWORD dwAllowedHide = bSkipPersonalized ? kHideScrolledOut : (kHideScrolledOut | kHideRarelyUsed);
    auto isNavigable = [&](const CKitControl* pControl) {
        return (pControl->GetHideFlags() & ~dwAllowedHide) == 0 &&
               !(bSkipFlagged && (pControl->GetFlags() & kControlFlagNoKeyboard) != 0) &&
               !(bSkipTemporary && pControl->IsTemporary());
    };
    const BOOL bOutside = nStart < 0 || nStart >= nCount;
    int nIndex = nStart < 0 && nStep < 0 ? nCount : nStart;
    BOOL bWrapped = FALSE;
    // Every index is looked at once, plus the way round to the start.
    for (int nTries = 0; nTries <= nCount + 1; ++nTries)
    {
        nIndex += nStep;
        if (nIndex >= nCount || nIndex < 0)
        {
            // A second wrap ends searches whose step jumps over the start. Four controls, start 1,
            // step 2 visit 3, 0 and 2, then give up.
            if (bOutside || bWrapped)
                return -1;
            bWrapped = TRUE;
            nIndex = nIndex < 0 ? nCount - 1 : 0;
        }
        // Back at the start, its index is returned without testing whether that control is
        // navigable.
        if (nIndex == nStart)
            return nStart;
        if (isNavigable(m_controls[static_cast<size_t>(nIndex)]))
            return nIndex;
    }
    return -1;
}

int CKitControls::CountVisible(BOOL bStrict) const
{
    // The loose count treats controls hidden only for lack of room as visible; the strict one
    // accepts no hide flag at all.
    const DWORD dwMask = bStrict ? ~DWORD{0} : ~kHideNoRoom;
    return static_cast<int>(std::count_if(m_controls.begin(), m_controls.end(),
                                          [dwMask](const CKitControl* p) { return (p->GetHideFlags() & dwMask) == 0; }));
}

void CKitControls::SetParent(CKitCommandBar* pParent)
{
    m_pParent = pParent;
    // Hands the new parent to every control and notifies that bar; the former one is not told.
    RefreshIndexes();
}

void CKitControls::RefreshIndexes()
{
    for (size_t i = 0; i < m_controls.size(); ++i)
    {
        CKitControl* pControl = m_controls[i];
        pControl->m_nIndex = static_cast<int>(i);
        pControl->m_pControls = this;
        pControl->SetParent(m_pParent);
    }
    // During PrepareLayout the indexes and links are still kept right, but the bar is not told, as
    // a layout is already running.
    if (m_pParent != nullptr && m_nPreparing == 0)
        m_pParent->OnControlsChanged();
}

// Takes a deep copy of the present controls, without the temporary ones, in place of any earlier
// set. The copy gets the command bars link but no parent here, so filling it does not disturb the
// bar.
void CKitControls::CreateOriginalControls()
{
    ClearOriginalControls();
    auto* pOriginal = new CKitControls;
    pOriginal->m_pCommandBars = m_pCommandBars;
    for (CKitControl* pControl : m_controls)
        if (!pControl->IsTemporary())
            pOriginal->AddCopy(pControl, -1, TRUE);
    m_pOriginalControls = pOriginal;
}

void CKitControls::ClearOriginalControls()
{
    if (m_pOriginalControls != nullptr)
    {
        CKitControls* pOriginal = m_pOriginalControls;
        // Cleared before the release, so code run by it does not meet a set that is going away.
        m_pOriginalControls = nullptr;
        pOriginal->InternalRelease();
    }
}

// Compares the two lists in order, passing over temporary controls on both sides: A, temporary, B
// equals A, B. Both must run out together, so A, B differs from A.
BOOL CKitControls::IsEqualTo(const CKitControls* pOther) const
{
    auto nextStored = [](const CKitControls* pControls, int nIndex) {
        while (nIndex < pControls->GetCount() && pControls->GetAt(nIndex)->IsTemporary())
            ++nIndex;
        return nIndex;
    };
    int i = nextStored(this, 0);
    int j = nextStored(pOther, 0);
    while (i < GetCount() && j < pOther->GetCount())
    {
        if (!GetAt(i)->IsEqual(pOther->GetAt(j)))
            return FALSE;
        i = nextStored(this, i + 1);
        j = nextStored(pOther, j + 1);
    }
    return i >= GetCount() && j >= pOther->GetCount();
}

void CKitControls::PrepareLayout(DWORD dwMode)
{
    // Placeholders replace their generated controls here. The layout under
    // way places them, so neither the insertions nor the captions and
    // states set on them ask the bar for another layout: a layout that asks
    // for the next one never settles (each paint would lay out again).
    CKitControl* pHot = m_pParent != nullptr ? m_pParent->GetHotControl() : nullptr;
    ++m_nPreparing;
    // Runs from the end, so controls that a placeholder adds or drops behind itself do not shift
    // those still to be visited.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (CKitControl* pControl = GetAt(i))
            pControl->PrepareLayout(dwMode);
    --m_nPreparing;
    // A hot generated control that went has cleared the hot index; a hot
    // control that moved lets go, as a change of the controls would.
    if (pHot != nullptr && m_pParent->GetHotIndex() >= 0 && m_pParent->GetHotControl() != pHot)
    {
        // Reset directly, because the bar's hot index no longer leads to this control.
        pHot->m_nSelected = kNotSelected;
        m_pParent->ClearHotControl();
    }
}

CSize CKitControls::CalcLayout(CDC* pDC, int nLength, DWORD dwMode, const CRect& rcMargins, int nMinimum)
{
    CCommandBarDrawer* pDrawer = GetCommandBarDrawer();
    CSize szSeparator(6, 6);
    if (m_pParent != nullptr)
        szSeparator = pDrawer->DrawSeparator(pDC, m_pParent, nullptr, FALSE);

    // Must come before items is sized: it can change the number of controls, and items[i] is
    // paired with m_controls[i] to the end.
    PrepareLayout(dwMode);

    std::vector<ControlLayoutItem> items(m_controls.size());
    for (size_t i = 0; i < m_controls.size(); ++i)
    {
        CKitControl* pControl = m_controls[i];
        ControlLayoutItem& item = items[i];
        const CRect rc = pControl->GetRect();
        item.rect = {rc.left, rc.top, rc.right, rc.bottom};
        // The no-room flag is ignored, so a control dropped by an earlier, narrower layout can
        // return when there is space again.
        item.visible = (pControl->GetHideFlags() & ~kHideNoRoom) == 0;
        item.beginGroup = pControl->GetBeginGroup() != FALSE;
        item.farEnd = (pControl->GetFlags() & kControlFlagFarEnd) != 0;
        item.stretched = (pControl->GetFlags() & kControlFlagStretched) != 0;
        if (item.visible)
        {
            const CSize size = pControl->GetSize(pDC);
            item.cx = size.cx;
            item.cy = size.cy;
        }
    }

    BarLayoutRequest request;
    request.length = nLength;
    request.mode = dwMode;
    request.margins = {rcMargins.left, rcMargins.top, rcMargins.right, rcMargins.bottom};
    request.minimum = nMinimum;
    request.separator = {szSeparator.cx, szSeparator.cy};
    request.floatingWidth = m_pParent != nullptr ? m_pParent->m_nFloatingWidth : 0;
    const LayoutSize size = CalcBarLayout(items, request);

    // Without the commit flag only the size is worked out and the controls keep their places.
    // Nothing is written either when all controls are hidden for reasons other than room.
    if ((dwMode & kLayoutCommit) != 0 && CountVisible(FALSE) > 0)
    {
        for (size_t i = 0; i < m_controls.size(); ++i)
        {
            CKitControl* pControl = m_controls[i];
            const ControlLayoutItem& item = items[i];
            // Only the no-room bit follows the layout; the other reasons for hiding stay as they
            // were.
            const DWORD dwHide = item.hidden ? (pControl->GetHideFlags() | kHideNoRoom)
                                             : (pControl->GetHideFlags() & ~kHideNoRoom);
            if (dwHide != pControl->GetHideFlags())
                pControl->SetHideFlags(dwHide);
            pControl->m_rcRow = CRect(item.rowRect.left, item.rowRect.top, item.rowRect.right, item.rowRect.bottom);
            // A control that found no room keeps its former rectangle.
            if (!item.hidden)
                pControl->SetRect(CRect(item.rect.left, item.rect.top, item.rect.right, item.rect.bottom));
            pControl->m_bRowBreak = item.rowBreak;
        }
    }
    return CSize(size.cx, size.cy);
}
