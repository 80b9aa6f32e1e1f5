/*
 * Keeps copies of the bars' commands by category and the pictures gathered from them, and carries
 * out the context menu's commands on the selected control. Create fills both stores where they are
 * empty and then switches the bars to customize mode; the WM_DESTROY step in WindowProc switches
 * it off again. The control being changed is not stored here: the command methods ask the command
 * bars for GetDragControl, which may be null. Changes go straight into that control, after which
 * its bar is laid out again.
 */
#include "CKitCustomizeSheet.h"

#include "ButtonImageChoice.h"
#include "ButtonImageClipboard.h"
#include "CCommandIcon.h"
#include "ButtonImageEditing.h"
#include "CKitCommandBars.h"
#include "CKitControlEdit.h"
#include "CKitControls.h"
#include "CToolkitResources.h"
#include "ResourceIds.h"

#include <algorithm>

namespace
{
constexpr UINT kSheetTitle = 9312;     // "Customize"
constexpr UINT kCloseText = 9307;      // "Close"
constexpr UINT kAllCommands = 9337;    // "All Commands"
constexpr int kMaxMenuDepth = 8;       // popups inside popups, far more than menus nest
constexpr int kNameFieldWidth = 120;

CString ToolkitString(UINT nId)
{
    CString str;
    GetToolkitResources()->LoadString(str, nId);
    return str;
}

// A caption as a category name: without "&" markers and the shortcut part.
CString PlainName(CString str)
{
    // The part after the tab is the shortcut and goes first: "&Save\tCtrl+S" is cut to "&Save"
    // here and becomes "Save" in the loop.
    const int nTab = str.Find(L'\t');
    if (nTab >= 0)
        str = str.Left(nTab);
    CString strPlain;
    for (int i = 0; i < str.GetLength(); ++i)
    {
        if (str[i] == L'&')
        {
            // A doubled marker stands for one real ampersand, a single one only marks the next
            // letter: "R&&D" gives "R&D", "&File" gives "File", and a lone marker at the end is
            // dropped.
            if (i + 1 < str.GetLength() && str[i + 1] == L'&')
                strPlain += L'&';
            ++i;
            if (i < str.GetLength() && str[i] != L'&')
                strPlain += str[i];
            continue;
        }
        strPlain += str[i];
    }
    return strPlain;
}

// Decides what is listed as a command. Popups are refused here, but CollectControls has already
// gone into their items by then. A positive id is needed because the categories recognise
// duplicates by id.
BOOL IsCommandControl(CKitControl* pControl)
{
    return pControl->GetId() > 0 && !pControl->IsTemporary() &&
           (pControl->GetFlags() & kControlFlagNotCustomizable) == 0 && pControl->GetType() != kControlPopup &&
           pControl->GetType() != kControlLabel;
}

// Tests a range of type values, so it depends on the order of the control types: a type placed
// between these two would count as one that can carry a picture.
BOOL IsImageType(CKitControl* pControl)
{
    return pControl->GetType() >= kControlButton && pControl->GetType() <= kControlSplitButtonPopup;
}
}  // namespace

CKitCustomizeSheet::CKitCustomizeSheet(CKitCommandBars* pCommandBars)
    : CPropertySheet(ToolkitString(kSheetTitle), pCommandBars->GetSite()), m_pCommandBars(pCommandBars)
{
    // The pages are members of the sheet, so they live as long as it does and are not deleted
    // separately.
    AddPage(&m_pageCommands);
    AddPage(&m_pageToolbars);
    AddPage(&m_pageKeyboard);
    AddPage(&m_pageOptions);
}

CKitCustomizeSheet::~CKitCustomizeSheet()
{
    // An open window is destroyed here, while this class's WindowProc and PostNcDestroy are still
    // the ones called. Left to the base destructor, the WM_DESTROY step that ends customize mode
    // would no longer run.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        // Without this, PostNcDestroy would delete the sheet again from inside its own destructor.
        m_bAutoDelete = FALSE;
        DestroyWindow();
    }
    // Gives back the reference each list was created with in AddCategory.
    for (Category& category : m_categories)
        category.pControls->InternalRelease();
}

// Names are compared exactly, so two bars with the same title share one category. The lists are
// held by pointer and stay where they are when the vector grows.
int CKitCustomizeSheet::AddCategory(const CString& strName)
{
    for (int i = 0; i < GetCategoryCount(); ++i)
    {
        if (m_categories[static_cast<size_t>(i)].strName == strName)
            return i;
    }
    auto* pControls = new CKitControls;
    pControls->SetCommandBars(m_pCommandBars);
    m_categories.push_back(Category{strName, pControls});
    return GetCategoryCount() - 1;
}

// An index out of range yields a null list, and the call then does nothing. Of several controls
// with one id the first one met is kept, even if later ones have another caption or icon.
void CKitCustomizeSheet::AddCategoryControl(int nCategory, CKitControl* pControl)
{
    CKitControls* pControls = GetCategoryControls(nCategory);
    if (pControls == nullptr || pControls->FindControl(pControl->GetId()) != nullptr)
        return;
    CKitControl* pCopy = pControls->AddCopy(pControl, -1, TRUE);
    // The copy stands for the command in a list, so state that belonged to its place on the bar is
    // cleared. A button hidden or disabled at the moment would otherwise be listed that way.
    pCopy->m_bBeginGroup = FALSE;
    pCopy->m_dwHideFlags = 0;
    pCopy->m_bEnabled = TRUE;
}

CString CKitCustomizeSheet::GetCategoryName(int nCategory) const
{
    return nCategory >= 0 && nCategory < GetCategoryCount() ? m_categories[static_cast<size_t>(nCategory)].strName
                                                           : CString();
}

CKitControls* CKitCustomizeSheet::GetCategoryControls(int nCategory) const
{
    return nCategory >= 0 && nCategory < GetCategoryCount() ? m_categories[static_cast<size_t>(nCategory)].pControls
                                                           : nullptr;
}

// Walks the list depth first, so the commands of a submenu are added before the items that follow
// it. The depth starts at 0 and lists down to depth 8 are read, nine levels in all; the limit also
// ends the walk should popups contain each other.
void CKitCustomizeSheet::CollectControls(CKitControls* pControls, int nCategory, int nAllCategory, int nDepth)
{
    if (pControls == nullptr || nDepth > kMaxMenuDepth)
        return;
    for (int i = 0; i < pControls->GetCount(); ++i)
    {
        CKitControl* pControl = pControls->GetAt(i);
        if (CKitCommandBar* pPopup = pControl->GetCommandBar())
            CollectControls(pPopup->GetControls(), nCategory, nAllCategory, nDepth + 1);
        if (!IsCommandControl(pControl))
            continue;
        // A category set on the control itself takes precedence over the menu or bar it sits on. A
        // category first created here is placed behind "All Commands".
        const int nOwn = pControl->m_strCategory.IsEmpty() ? nCategory : AddCategory(pControl->m_strCategory);
        AddCategoryControl(nOwn, pControl);
        AddCategoryControl(nAllCategory, pControl);
    }
}

// Works in passes: it gathers names and control lists, creates their categories in bar order with
// "All Commands" after them, and only then copies the controls. Creating these categories first
// fixes their order before CollectControls can add more.
void CKitCustomizeSheet::BuildCategoriesFromBars()
{
    std::vector<std::pair<CString, CKitControls*>> sources;
    for (int i = 0; i < m_pCommandBars->GetCount(); ++i)
    {
        CKitCommandBar* pBar = m_pCommandBars->GetAt(i);
        if (pBar->GetType() == kBarTypeMenuBar)
        {
            // Each menu of the menu bar is a category of its own.
            CKitControls* pMenus = pBar->GetControls();
            for (int j = 0; j < pMenus->GetCount(); ++j)
            {
                CKitControl* pMenu = pMenus->GetAt(j);
                // A menu bar item that opens no popup has no list to read and makes no category.
                if (CKitCommandBar* pPopup = pMenu->GetCommandBar())
                    sources.emplace_back(PlainName(pMenu->GetCaption()), pPopup->GetControls());
            }
        }
        else if (!pBar->GetTitle().IsEmpty())
        {
            // A bar without a title is passed over, as there is no name to list its commands
            // under.
            sources.emplace_back(pBar->GetTitle(), pBar->GetControls());
        }
    }
    std::vector<int> indexes;
    for (const auto& source : sources)
        indexes.push_back(AddCategory(source.first));
    const int nAll = AddCategory(ToolkitString(kAllCommands));
    for (size_t i = 0; i < sources.size(); ++i)
        CollectControls(sources[i].second, indexes[i], nAll, 0);
}

void CKitCustomizeSheet::AddButtonImage(const CIconImage& image)
{
    if (image.IsEmpty())
        return;
    auto pCopy = std::make_unique<CIconImage>();
    pCopy->CopyFrom(image);
    m_buttonImages.push_back(std::move(pCopy));
}

// A command is usually found both in its own category and in "All Commands", so the icon ids
// already taken are remembered. Different commands that share an icon id also give just one
// picture.
void CKitCustomizeSheet::AddButtonImagesOfCommands()
{
    constexpr int kImageSize = 16;
    std::vector<int> seen;
    for (const Category& category : m_categories)
    {
        for (int i = 0; i < category.pControls->GetCount(); ++i)
        {
            CKitControl* pControl = category.pControls->GetAt(i);
            CCommandIcon* pIcon = pControl->GetIcon(kImageSize);
            if (pIcon == nullptr)
                continue;
            const SIZE extent = pIcon->GetImage().GetExtent();
            const int nIconId = static_cast<int>(pIcon->GetID());
            // Only pictures of the grid's size; larger ones would not fit its cells.
            if (extent.cx != kImageSize || extent.cy != kImageSize ||
                std::find(seen.begin(), seen.end(), nIconId) != seen.end())
                continue;
            seen.push_back(nIconId);
            AddButtonImage(pIcon->GetImage());
        }
    }
}

// Categories or pictures added before this call are kept, and nothing is gathered on top of them.
// The pictures are read from the category lists, so the categories have to be built first.
BOOL CKitCustomizeSheet::Create(CWnd* pParentWnd)
{
    if (GetCategoryCount() == 0)
        BuildCategoriesFromBars();
    if (m_buttonImages.empty())
        AddButtonImagesOfCommands();
    CKitCommandBars::ClosePopups();
    // The mode and the sheet pointer are set before the window exists, so both already hold while
    // it is being created. The failure branch has to take both back.
    m_pCommandBars->SetCustomizeMode(TRUE);
    m_pCommandBars->SetCustomizeSheet(this);
    m_pCommandBars->RecalcAllBars();
    if (!CPropertySheet::Create(pParentWnd != nullptr ? pParentWnd : m_pCommandBars->GetSite()))
    {
        m_pCommandBars->SetCustomizeSheet(nullptr);
        m_pCommandBars->SetCustomizeMode(FALSE);
        m_pCommandBars->RecalcAllBars();
        return FALSE;
    }
    // One button closes the sheet: what it changed is already on the bars.
    if (CWnd* pOk = GetDlgItem(IDOK))
        pOk->ShowWindow(SW_HIDE);
    SetDlgItemText(IDCANCEL, ToolkitString(kCloseText));
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Ends customize mode as the window goes. The comparison with the registered sheet keeps another
// sheet's window from ending a mode that is not its own.
LRESULT CKitCustomizeSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY && m_pCommandBars->GetCustomizeSheet() == this)
    {
        m_pCommandBars->SetCustomizeSheet(nullptr);
        m_pCommandBars->SetCustomizeMode(FALSE);
        m_pCommandBars->RecalcAllBars();
    }
    return CPropertySheet::WindowProc(message, wParam, lParam);
}

// The window is finished at this point, so a sheet made with new can free itself. A sheet on the
// stack or held as a member needs m_bAutoDelete cleared before its window closes.
void CKitCustomizeSheet::PostNcDestroy()
{
    if (m_bAutoDelete)
        delete this;
}

// Builds a popup from the menu resource, replaces two of its items by richer controls, runs it and
// acts on the id it returns. Once the popup exists there is no early return, so its reference is
// always released below.
void CKitCustomizeSheet::ShowControlMenu(CPoint ptScreen)
{
    CMenu menu;
    if (!GetToolkitResources()->LoadMenu(menu, IDR_KIT_CUSTOMIZE_MENU))
        return;
    HMENU hMenu = ::GetSubMenu(menu.m_hMenu, 0);
    CKitCommandBar* pPopup = hMenu != nullptr ? CKitCommandBars::NewPopupBar(m_pCommandBars) : nullptr;
    if (pPopup == nullptr)
        return;
    pPopup->FillFromMenu(hMenu, TRUE);
    // Its items are chosen, not picked up.
    pPopup->m_bCustomizable = FALSE;
    // "Name:" is a field holding the selection's caption; Enter in it confirms.
    CKitControlEdit* pNameField = nullptr;
    CKitControls* pItems = pPopup->GetControls();
    if (CKitControl* pName = pItems->FindControl(ID_KIT_CUSTOMIZE_NAME))
    {
        // Position, label and group start are read before Remove, since the item may not exist
        // after it.
        const int nIndex = pName->GetIndex();
        const CString strLabel = pName->m_strCaption;
        const BOOL bGroup = pName->GetBeginGroup();
        pItems->Remove(pName);
        pNameField = dynamic_cast<CKitControlEdit*>(pItems->Add(kControlEdit, ID_KIT_CUSTOMIZE_NAME, CString(), nIndex));
        if (pNameField != nullptr)
        {
            pNameField->SetCaption(strLabel);
            pNameField->SetBeginGroup(bGroup);
            pNameField->SetWidth(kNameFieldWidth);
            if (CKitControl* pSelection = m_pCommandBars->GetDragControl())
                pNameField->SetEditText(pSelection->GetCaption());
            // Its text is read after the popup is gone.
            pNameField->InternalAddRef();
        }
    }
    // "Change Button Image" opens the grid of the sheet's pictures.
    if (CKitControl* pChange = pItems->FindControl(ID_KIT_CUSTOMIZE_CHANGE_IMAGE))
    {
        const int nIndex = pChange->GetIndex();
        const BOOL bGroup = pChange->GetBeginGroup();
        // The grid is made before the plain item is removed, so the menu keeps that item if no
        // grid can be made.
        CKitControl* pGrid = MakeButtonImageChoicePopup(m_pCommandBars, m_buttonImages, pChange->m_strCaption);
        if (pGrid != nullptr)
        {
            pItems->Remove(pChange);
            pItems->Add(pGrid, 0, CString(), nIndex);
            pGrid->SetBeginGroup(bGroup);
            CKitControl* pSelection = m_pCommandBars->GetDragControl();
            pGrid->SetEnabled(pSelection != nullptr && IsImageType(pSelection) && pSelection->GetIcon(16) != nullptr);
        }
    }
    const int nCommand = CKitCommandBars::RunPopupBar(pPopup, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON,
                                                      ptScreen.x, ptScreen.y, this, nullptr, this);
    CString strName;
    if (pNameField != nullptr)
    {
        strName = pNameField->GetEditText();
        pNameField->InternalRelease();
    }
    pPopup->InternalRelease();
    int nImage = -1;
    // The result can be the name field, a picture from the grid, for which nImage receives the
    // index, or an ordinary command. A result of 0 means nothing was chosen.
    if (nCommand == static_cast<int>(ID_KIT_CUSTOMIZE_NAME))
    {
        SetSelectionName(strName);
    }
    else if (IsButtonImageChoice(nCommand, m_buttonImages, nImage))
    {
        // The selection is asked for again because the menu has run in the meantime, and the
        // earlier answer may no longer hold.
        CKitControl* pSelection = m_pCommandBars->GetDragControl();
        if (pSelection != nullptr && IsImageType(pSelection))
            ApplyButtonImageChoice(pSelection, *m_buttonImages[static_cast<size_t>(nImage)]);
    }
    else if (nCommand != 0 && !RunControlCommand(static_cast<UINT>(nCommand)))
    {
        // Other commands of the sheet's popups go to the site.
        CWnd* pSite = m_pCommandBars->GetSite();
        // The plain WM_COMMAND follows only when the site answers the first message with 0, so a
        // command it has dealt with is not run twice.
        if (pSite != nullptr && ::IsWindow(pSite->m_hWnd) &&
            pSite->SendMessage(WM_COMMANDBAR_EXECUTE, static_cast<WPARAM>(nCommand), 0) == 0)
            pSite->SendMessage(WM_COMMAND, static_cast<WPARAM>(nCommand), 0);
    }
}

// The comparison is exact and includes the "&": for the caption "&Save", entering "&Save" clears
// the custom caption, while "Save" is stored as a custom one.
void CKitCustomizeSheet::SetSelectionName(const CString& strName)
{
    CKitControl* pControl = m_pCommandBars->GetDragControl();
    if (pControl == nullptr)
        return;
    // The program's own caption again needs no custom one.
    pControl->m_strCustomCaption = strName == pControl->m_strCaption ? CString() : strName;
    if (CKitCommandBar* pBar = pControl->GetParent())
    {
        pBar->OnRecalcLayout();
        m_pCommandBars->RecalcAllBars();
    }
}

// With no selection the commands handled here are disabled. RunControlCommand repeats some of
// these checks because it can be called without the menu, so a changed condition may have to
// change there too.
void CKitCustomizeSheet::UpdateControlCommand(CCmdUI* pCmdUI)
{
    CKitControl* pControl = m_pCommandBars->GetDragControl();
    const BOOL bImageType = pControl != nullptr && IsImageType(pControl);
    switch (pCmdUI->m_nID)
    {
    case ID_KIT_CUSTOMIZE_RESET:
        // Reset is offered when at least one of the three fields that RunControlCommand clears is
        // set.
        pCmdUI->Enable(pControl != nullptr && (pControl->m_nCustomIconId != 0 || !pControl->m_strCustomCaption.IsEmpty() ||
                                               pControl->m_nCustomStyle != 0));
        break;
    case ID_KIT_CUSTOMIZE_DELETE:
        pCmdUI->Enable(pControl != nullptr);
        break;
    case ID_KIT_CUSTOMIZE_NAME:
        pCmdUI->Enable(pControl != nullptr);
        break;
    case ID_KIT_CUSTOMIZE_COPY_IMAGE:
        pCmdUI->Enable(bImageType && pControl->GetIcon(16) != nullptr);
        break;
    case ID_KIT_CUSTOMIZE_CHANGE_IMAGE:
        pCmdUI->Enable(bImageType && !m_buttonImages.empty() && pControl->GetIcon(16) != nullptr);
        break;
    case ID_KIT_CUSTOMIZE_EDIT_IMAGE:
        // A control without a picture starts from an empty one.
        pCmdUI->Enable(bImageType);
        break;
    case ID_KIT_CUSTOMIZE_PASTE_IMAGE:
        pCmdUI->Enable(bImageType && CanPasteButtonImage());
        break;
    case ID_KIT_CUSTOMIZE_RESET_IMAGE:
        pCmdUI->Enable(pControl != nullptr && pControl->m_nCustomIconId != 0);
        break;
    case ID_KIT_CUSTOMIZE_DEFAULT_STYLE:
    case ID_KIT_CUSTOMIZE_TEXT_ONLY:
    case ID_KIT_CUSTOMIZE_IMAGE_AND_TEXT:
    {
        // The style values do not follow the order of the ids: 9324 is image and text with style
        // 3, 9325 is text only with style 1. RunControlCommand must store the same values, or the
        // radio mark shows the wrong item.
        const int nStyle = pCmdUI->m_nID == ID_KIT_CUSTOMIZE_DEFAULT_STYLE ? 0
                           : pCmdUI->m_nID == ID_KIT_CUSTOMIZE_TEXT_ONLY  ? 1
                                                                         : 3;
        pCmdUI->Enable(bImageType);
        pCmdUI->SetRadio(pControl != nullptr && pControl->m_nCustomStyle == nStyle);
        break;
    }
    case ID_KIT_CUSTOMIZE_BEGIN_GROUP:
        // The control at index 0 has nothing before it to be separated from.
        pCmdUI->Enable(pControl != nullptr && pControl->GetIndex() > 0);
        pCmdUI->SetCheck(pControl != nullptr && pControl->GetBeginGroup());
        break;
    default:
        break;
    }
}

// The range test relies on the ids running from RESET to BEGIN_GROUP. Ids inside it that have no
// case here, such as the name field's, return FALSE through the default.
BOOL CKitCustomizeSheet::RunControlCommand(UINT nId)
{
    CKitControl* pControl = m_pCommandBars->GetDragControl();
    if (pControl == nullptr || nId < ID_KIT_CUSTOMIZE_RESET || nId > ID_KIT_CUSTOMIZE_BEGIN_GROUP)
        return FALSE;
    // Taken before the switch, because after the delete case the control must not be touched any
    // more, while its bar still needs a new layout.
    CKitCommandBar* pBar = pControl->GetParent();
    switch (nId)
    {
    case ID_KIT_CUSTOMIZE_RESET:
        pControl->m_nCustomIconId = 0;
        pControl->m_strCustomCaption.Empty();
        pControl->m_nCustomStyle = 0;
        break;
    case ID_KIT_CUSTOMIZE_DELETE:
    {
        // The selection is dropped first, so the command bars are not left pointing at a removed
        // control.
        m_pCommandBars->SetDragControl(nullptr);
        if (CKitControls* pControls = pControl->GetControls())
            pControls->Remove(pControl);
        break;
    }
    case ID_KIT_CUSTOMIZE_RESET_IMAGE:
        pControl->m_nCustomIconId = 0;
        break;
    case ID_KIT_CUSTOMIZE_COPY_IMAGE:
        if (IsImageType(pControl))
            CopyButtonImageToClipboard(pControl, this);
        // Copying leaves the bar as it was, so the layout below is skipped.
        return TRUE;
    case ID_KIT_CUSTOMIZE_PASTE_IMAGE:
        if (IsImageType(pControl))
            PasteButtonImageFromClipboard(pControl, this);
        break;
    case ID_KIT_CUSTOMIZE_EDIT_IMAGE:
        if (!IsImageType(pControl))
            return FALSE;
        // The editor lays the bar out again itself when it stores a picture.
        EditControlButtonImage(pControl, this);
        return TRUE;
    case ID_KIT_CUSTOMIZE_DEFAULT_STYLE:
        pControl->m_nCustomStyle = 0;
        break;
    case ID_KIT_CUSTOMIZE_TEXT_ONLY:
        pControl->m_nCustomStyle = 1;
        break;
    case ID_KIT_CUSTOMIZE_IMAGE_AND_TEXT:
        pControl->m_nCustomStyle = 3;
        break;
    case ID_KIT_CUSTOMIZE_BEGIN_GROUP:
        if (pControl->GetIndex() > 0)
            pControl->SetBeginGroup(!pControl->GetBeginGroup());
        break;
    default:
        return FALSE;
    }
    if (pBar != nullptr)
    {
        pBar->OnRecalcLayout();
        m_pCommandBars->RecalcAllBars();
    }
    return TRUE;
}

// Answers the update requests for the context menu's ids, so the state of the items follows the
// customize selection. Other notification codes go on to the base class; a chosen item is run by
// ShowControlMenu from the returned id.
BOOL CKitCustomizeSheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID >= ID_KIT_CUSTOMIZE_RESET && nID <= ID_KIT_CUSTOMIZE_BEGIN_GROUP)
    {
        if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra != nullptr)
        {
            UpdateControlCommand(static_cast<CCmdUI*>(pExtra));
            return TRUE;
        }
    }
    return CPropertySheet::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
