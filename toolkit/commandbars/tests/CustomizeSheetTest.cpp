// The customize sheet in a gallery frame: the frame's customize command opens
// it beside the frame, commands are dragged from its command list onto a
// toolbar and buttons between bars by real input (the drag loop holds the
// capture, so it must see SendInput), and the toolbar-name dialog makes a
// new toolbar and refuses an empty or a taken name. Screenshots go beside
// the results.
#include "BarProbing.h"
#include "CCommandBarDrawer.h"
#include "CKitCommandBars.h"
#include "CKitFrameWnd.h"
#include "CKitControlEdit.h"
#include "CKitMenuBar.h"
#include "CKitPopupBar.h"
#include "CKitToolBar.h"
#include "CMenuSoundPlayer.h"
#include "CToolkitResources.h"
#include "CustomizeSheetDriving.h"
#include "GalleryFrame.h"
#include "InputDriving.h"
#include "LoopScript.h"
#include "ResourceIds.h"
#include "ScreenPixels.h"
#include "TestMessages.h"
#include "WindowCapture.h"
#include "CustomizeGalleryFrame.h"
#include "WindowLookup.h"
#include "customize/CControlDragSource.h"
#include "customize/CKitCustomizeSheet.h"
#include "customize/CNewToolBarDlg.h"
#include "window/CCmdUI.h"
#include "window/CWinApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr LPCTSTR kAppName = L"CommandBars Customize Sheet";
// StoredContentsFirstRun deletes this key under HKEY_CURRENT_USER before it stores anything, so
// that it starts without what the key held from an earlier run.
constexpr LPCTSTR kAppKey = L"Software\\Pelmo Tests\\CommandBars Customize Sheet";
constexpr LPCTSTR kProfile = L"CommandBars";
// Set when this process stored the bars, so the reading half waits for a process of its own.
bool g_bStoredInThisProcess = false;

// Reads the text from the toolkit's own resources, so the tests find a message box by the same
// string the toolkit loads and not by a copy that could drift.
CString ToolkitString(UINT nId)
{
    CString str;
    GetToolkitResources()->LoadString(str, nId);
    return str;
}

class CustomizeSheetGallery : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pApp = StartGalleryApp(kAppName);
    }
    static void TearDownTestSuite()
    {
        ReleaseGalleryDrawing();
    }

    void SetUp() override
    {
        m_pFrame = new CCustomizeGalleryFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, L"Pelmo customize", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(10, 10, 620, 420)));
        ASSERT_TRUE(m_pFrame->InitCommandBars());
        m_pBars = m_pFrame->GetCommandBars();
        // Holds because CCustomizeGalleryFrame::OnCmdMsg returns TRUE for the customize command,
        // also when it is only asked for a handler.
        ASSERT_TRUE(m_pBars->IsCustomizationAllowed());
        ASSERT_NE(m_pBars->CreateMenuBar(L"Menu Bar", IDR_MAINFRAME), nullptr);
        m_pToolBar = dynamic_cast<CKitToolBar*>(m_pBars->CreateToolBar(L"Standard", kBarTop));
        ASSERT_NE(m_pToolBar, nullptr);
        ASSERT_TRUE(m_pToolBar->LoadToolBar(IDR_MAINFRAME));
        m_pToolBar->m_nBarId = IDR_MAINFRAME;
        // The layout runs after the buttons are loaded, as the tests turn button rectangles into
        // screen points for the mouse.
        Relayout();
        ::SetForegroundWindow(m_pFrame->m_hWnd);
        PumpFor(200);
    }
    void TearDown() override
    {
        CloseGalleryFrame(m_pFrame);
        m_pFrame = nullptr;
    }
    void Relayout() { RelayoutFrame(m_pFrame); }
    // The frame's customize command; the sheet is moved beside the frame.
    CKitCustomizeSheet* OpenSheet() { return OpenCustomizeSheet(m_pFrame, m_pBars); }
    // The first command of the "All Commands" list the toolbar does not hold,
    // and its row in the list.
    int FindCommandNotOnToolBar(CKitCustomizeSheet* pSheet, CKitControl*& pCommand)
    {
        CListBox* pCategories = pSheet->m_pageCommands.GetCategoryList();
        // "All Commands" is the last category, so its row is the count less one.
        const int nAll = pCategories->GetCount() - 1;
        // SetCurSel does not notify the parent, so the selection change is sent by hand; without
        // it the page would keep showing the commands of the former category.
        pCategories->SetCurSel(nAll);
        pSheet->m_pageCommands.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KIT_CATEGORY_LIST, LBN_SELCHANGE),
                                           reinterpret_cast<LPARAM>(pCategories->m_hWnd));
        CListBox* pList = pSheet->m_pageCommands.GetCommandList();
        for (int i = 0; i < pList->GetCount(); ++i)
        {
            // The item data is the control itself, so pCommand ends up pointing at the list's own
            // control, not at a copy.
            auto* pControl = reinterpret_cast<CKitControl*>(pList->GetItemData(i));
            if (m_pToolBar->GetControls()->FindControl(pControl->GetId()) == nullptr)
            {
                pCommand = pControl;
                return i;
            }
        }
        // No command found: pCommand keeps the caller's value, so callers must check the row
        // before using it.
        return -1;
    }

    // Drags the command at the row of the sheet's list onto the screen point
    // by real input, showing the mark on the bar under it; the screen while
    // the mark shows goes to the file, and the mark into rcMark.
    void DragCommandTo(CKitCustomizeSheet* pSheet, int nRow, CPoint ptTarget, CKitCommandBar* pTargetBar,
                       CRect& rcMark, COLORREF& clrMark, bool& bCopying, LPCTSTR pszScreenshot)
    {
        CListBox* pList = pSheet->m_pageCommands.GetCommandList();
        // Scrolls the row into view first, because the press needs a rectangle that is visible on
        // the screen.
        pList->SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nRow));
        PumpFor(100);
        CRect rcRow;
        pList->GetItemRect(nRow, &rcRow);
        pList->ClientToScreen(&rcRow);
        // The drag runs its own message loop, so the checks during the drag sit in a script step
        // that is called from within it. The step returns false until the drag has started and is
        // then tried again.
        CLoopScript script({
            [&] {
                if (!m_pBars->GetDragSource()->IsDragging())
                    return false;
                PumpFor(200);
                rcMark = pTargetBar->GetInsertionMark();
                bCopying = m_pBars->GetDragSource()->IsCopying() != FALSE;
                // An empty mark means the bar showed no drop position; clrMark then keeps the
                // value the caller gave it.
                if (!rcMark.IsRectEmpty())
                {
                    // The I-beam's upright, inverted over the light bar.
                    clrMark = ScreenPixelOf(pTargetBar->m_hWnd, rcMark.CenterPoint());
                }
                if (pszScreenshot != nullptr)
                    CaptureWindowToBmp(::GetDesktopWindow(), pszScreenshot);
                // The button is released only here, after the mark has been read. The drag loop
                // waits for this release, so a step that never sent it would leave the drag
                // running until the wait below gives up.
                SendInputs({MouseInput(MOUSEEVENTF_LEFTUP)});
                return true;
            },
        });
        SendPressAndMove(rcRow.CenterPoint(), ptTarget, 12);
        // Both conditions are needed: the finished script shows that the release was sent, and
        // IsDragging turns false once the drop has been handled.
        EXPECT_TRUE(PumpUntil([&] { return script.Finished() && !m_pBars->GetDragSource()->IsDragging(); }, 8000))
            << "the drag loop did not start or end";
        PumpFor(200);
    }

    static CWinApp* s_pApp;
    CCustomizeGalleryFrame* m_pFrame = nullptr;
    CKitCommandBars* m_pBars = nullptr;
    CKitToolBar* m_pToolBar = nullptr;
};

CWinApp* CustomizeSheetGallery::s_pApp = nullptr;

}  // namespace

TEST_F(CustomizeSheetGallery, CustomizeCommandOpensTheSheetInCustomizeMode)
{
    CKitCustomizeSheet* pSheet = OpenSheet();
    ASSERT_NE(pSheet, nullptr);
    EXPECT_TRUE(::IsWindowVisible(pSheet->m_hWnd));
    EXPECT_EQ(WindowText(pSheet->m_hWnd), CString(L"Customize"));
    EXPECT_TRUE(m_pBars->IsCustomizeMode());
    EXPECT_EQ(WindowText(::GetDlgItem(pSheet->m_hWnd, IDCANCEL)), CString(L"Close"));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(pSheet->m_hWnd, IDOK)));

    // The categories: each menu of the menu bar, the toolbar, then all commands.
    CListBox* pCategories = pSheet->m_pageCommands.GetCategoryList();
    std::vector<CString> names;
    for (int i = 0; i < pCategories->GetCount(); ++i)
    {
        CString str;
        pCategories->GetText(i, str);
        names.push_back(str);
    }
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.front(), CString(L"Recovery"));
    EXPECT_EQ(names.back(), CString(L"All Commands"));
    EXPECT_EQ(pCategories->GetCurSel(), 0);
    CListBox* pCommands = pSheet->m_pageCommands.GetCommandList();
    ASSERT_GT(pCommands->GetCount(), 0);
    EXPECT_EQ(reinterpret_cast<CKitControl*>(pCommands->GetItemData(0))->GetId(), ID_RECOVER_SELECTED);

    // Toolbars page: the menu bar and "Standard", both checked.
    pSheet->SendMessage(PSM_SETCURSEL, 1, 0);
    PumpFor(100);
    CCheckListBox* pBarList = pSheet->m_pageToolbars.GetBarList();
    // A property page's window is made when the page is first shown, so the list has no window
    // until the sheet has switched to page 1.
    ASSERT_NE(pBarList->m_hWnd, nullptr);
    ASSERT_EQ(pBarList->GetCount(), 2);
    CString strSecond;
    pBarList->GetText(1, strSecond);
    EXPECT_EQ(strSecond, CString(L"Standard"));
    EXPECT_EQ(pBarList->GetCheck(1), 1);
    EXPECT_TRUE(CaptureWindowToBmp(::GetDesktopWindow(), L"cbcustomize_sheet_toolbars.bmp"));

    CloseCustomizeSheet(pSheet);
    // Closing must undo both things that opening did: the bars forget the sheet and leave
    // customize mode.
    EXPECT_EQ(m_pBars->GetCustomizeSheet(), nullptr);
    EXPECT_FALSE(m_pBars->IsCustomizeMode());
}

TEST_F(CustomizeSheetGallery, CommandDraggedFromTheSheetLandsOnTheToolBarWhereTheMarkShowed)
{
    CKitCustomizeSheet* pSheet = OpenSheet();
    ASSERT_NE(pSheet, nullptr);
    CKitControl* pCommand = nullptr;
    const int nRow = FindCommandNotOnToolBar(pSheet, pCommand);
    ASSERT_GE(nRow, 0);
    // The id is kept because the drop adds a copy, whose pointer differs from pCommand; the id is
    // what both share.
    const int nId = pCommand->GetId();
    CListBox* pList = pSheet->m_pageCommands.GetCommandList();

    // Aim at the right half of the toolbar's first button: the copy goes after it.
    CKitControls* pControls = m_pToolBar->GetControls();
    const int nBefore = pControls->GetCount();
    CKitControl* pFirst = pControls->GetAt(0);
    ASSERT_NE(pFirst, nullptr);
    CRect rcFirst = pFirst->GetRect();
    m_pToolBar->ClientToScreen(&rcFirst);
    // Three pixels inside the right edge is in the right half: for a button from 100 to 123 the
    // point is 120. The copy therefore lands at index 1, behind the first button.
    const CPoint ptTarget(rcFirst.right - 3, rcFirst.CenterPoint().y);

    // Mid-drag (inside the drag loop) the bar shows its mark; then the button goes up.
    CRect rcMarkSeen;
    bool bCopyCursorSeen = false;
    COLORREF clrMark = CLR_INVALID;
    DragCommandTo(pSheet, nRow, ptTarget, m_pToolBar, rcMarkSeen, clrMark, bCopyCursorSeen,
                  L"cbcustomize_drag_mark.bmp");

    EXPECT_FALSE(rcMarkSeen.IsRectEmpty()) << "no drop position was shown";
    EXPECT_TRUE(bCopyCursorSeen);
    // The upright must be darker than mid grey: the three channels together stay under 384. A bar
    // of RGB(240, 240, 240) inverted gives 45 and passes; CLR_INVALID, left when no mark was read,
    // gives 765 and fails.
    EXPECT_LT(GetRValue(clrMark) + GetGValue(clrMark) + GetBValue(clrMark), 3 * 128) << std::hex << clrMark;
    ASSERT_EQ(pControls->GetCount(), nBefore + 1);
    CKitControl* pDropped = pControls->GetAt(1);
    EXPECT_EQ(pDropped->GetId(), nId);
    EXPECT_EQ(m_pBars->GetDragControl(), pDropped) << "the dropped copy is the customize selection";
    EXPECT_TRUE(pDropped->IsVisible());
    EXPECT_GT(pDropped->GetRect().left, pFirst->GetRect().left);
    // The mark lay on the far edge of the first button.
    EXPECT_LE(std::abs(rcMarkSeen.CenterPoint().x - pFirst->GetRect().right), 3);
    EXPECT_TRUE(m_pToolBar->GetInsertionMark().IsRectEmpty()) << "the mark stayed after the drop";
    // The sheet's list keeps its command.
    EXPECT_EQ(reinterpret_cast<CKitControl*>(pList->GetItemData(nRow)), pCommand);
    Relayout();
    EXPECT_TRUE(CaptureWindowToBmp(::GetDesktopWindow(), L"cbcustomize_dropped.bmp"));
    {
        // The customize selection is framed in black.
        CPoint ptCorner = pDropped->GetRect().TopLeft();
        m_pToolBar->ClientToScreen(&ptCorner);
        // Two pixels on the diagonal are checked, so the frame must be at least two pixels thick
        // there.
        EXPECT_EQ(ScreenPixel(ptCorner), RGB(0, 0, 0));
        EXPECT_EQ(ScreenPixel(CPoint(ptCorner.x + 1, ptCorner.y + 1)), RGB(0, 0, 0));
    }

    // A press on the new button without moving changes nothing.
    const CPoint ptDropped = ScreenCentreOf(m_pToolBar, pDropped);
    ClickAt(ptDropped);
    PumpFor(200);
    EXPECT_EQ(pControls->GetCount(), nBefore + 1);
    EXPECT_EQ(pControls->GetAt(1)->GetId(), nId);
    EXPECT_TRUE(m_pFrame->m_commands.empty()) << "customize mode ran a command";

    // Dragged off every bar, it is deleted.
    CRect rcClient;
    m_pFrame->GetClientRect(&rcClient);
    m_pFrame->ClientToScreen(&rcClient);
    // The drop point lies in the middle of the client area's width, 40 pixels above its bottom,
    // away from the bars at the top.
    DragWithMouse(ptDropped, CPoint(rcClient.CenterPoint().x, rcClient.bottom - 40), 10);
    ASSERT_TRUE(PumpUntil([&] { return !m_pBars->GetDragSource()->IsDragging(); }));
    EXPECT_EQ(pControls->GetCount(), nBefore);
    EXPECT_EQ(pControls->FindControl(nId), nullptr);
    EXPECT_EQ(m_pBars->GetDragControl(), nullptr);
    CloseCustomizeSheet(pSheet);
}

TEST_F(CustomizeSheetGallery, NewToolBarNamedInTheDialogAppearsAndTakesButtonsFromOtherBars)
{
    // Two user toolbars already carry the first two proposals.
    ASSERT_NE(m_pBars->AddCustomToolBar(L"Custom 1", CNewToolBarDlg::kFirstBarId), nullptr);
    // With the first two ids and names in use, the dialog must propose "Custom 3" and hand out
    // kFirstBarId + 2, which is checked after it closes.
    ASSERT_NE(m_pBars->AddCustomToolBar(L"Custom 2", CNewToolBarDlg::kFirstBarId + 1), nullptr);
    CKitCustomizeSheet* pSheet = OpenSheet();
    ASSERT_NE(pSheet, nullptr);
    pSheet->SendMessage(PSM_SETCURSEL, 1, 0);
    PumpFor(100);
    CCustomizeToolbarsPage* pPage = &pSheet->m_pageToolbars;
    ASSERT_EQ(pPage->GetBarList()->GetCount(), 4);

    // Filled by the script's first step; the later steps use it to tell the name dialog from a
    // message box on top of it.
    HWND hDialog = nullptr;
    CString strProposed;
    CString strTitle;
    std::vector<CString> messages;
    const std::vector<HWND> sheetOnly{pSheet->m_hWnd};
    // Makes a script step that types a name and confirms it. The name is captured by value,
    // because the step runs after this call has returned; the rest is captured by reference and
    // lives as long as the test body.
    auto typeAndConfirm = [&](LPCTSTR pszName) {
        return [&, pszName] {
            if (FindDialogShowing(CString(), {pSheet->m_hWnd, hDialog}) != nullptr)
                return false;  // the previous message is still up
            ::SetDlgItemTextW(hDialog, IDC_KIT_TOOLBAR_NAME, pszName);
            ::PostMessageW(hDialog, WM_COMMAND, IDOK, 0);
            return true;
        };
    };
    // Makes a script step that waits for the message with the given text, notes it and closes it.
    // A name given is put into the string first, as the taken-name message quotes it.
    auto closeMessage = [&](UINT nString, LPCTSTR pszName) {
        return [&, nString, pszName] {
            CString strText = ToolkitString(nString);
            if (pszName != nullptr)
            {
                // Formatting reads from a copy, because strText is overwritten by the result.
                CString strFormat = strText;
                strText.Format(strFormat, pszName);
            }
            HWND hBox = FindDialogShowing(strText, {pSheet->m_hWnd, hDialog});
            if (hBox == nullptr)
                return false;
            messages.push_back(strText);
            EXPECT_TRUE(::IsWindow(hDialog)) << "the dialog closed on a refused name";
            ::PostMessageW(hBox, WM_COMMAND, IDOK, 0);
            return true;
        };
    };
    // Each refused name is followed by the step that closes its message: an empty name, a name of
    // blanks and the taken "Standard". The free name comes last, since accepting it closes the
    // dialog.
    CLoopScript script({
        [&] {
            hDialog = FindDialogShowing(L"&Toolbar name:", sheetOnly);
            if (hDialog == nullptr)
                return false;
            strTitle = WindowText(hDialog);
            strProposed = WindowText(::GetDlgItem(hDialog, IDC_KIT_TOOLBAR_NAME));
            return true;
        },
        typeAndConfirm(L""),
        closeMessage(9331, nullptr),
        typeAndConfirm(L"   "),
        closeMessage(9331, nullptr),
        typeAndConfirm(L"Standard"),
        closeMessage(9333, L"Standard"),
        typeAndConfirm(L"My Tools"),
    });
    ::PostMessageW(pPage->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_KIT_TOOLBAR_NEW, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(pPage->m_hWnd, IDC_KIT_TOOLBAR_NEW)));
    // The click was posted, not sent: a send would not return before the modal dialog closed. The
    // wait ends when the steps are done and the dialog's window is gone; on a timeout the step
    // count tells where it stuck.
    ASSERT_TRUE(PumpUntil([&] { return script.Finished() && (hDialog == nullptr || !::IsWindow(hDialog)); }, 15000))
        << "stopped after step " << script.StepsDone();

    EXPECT_EQ(strTitle, CString(L"New Toolbar"));
    EXPECT_EQ(strProposed, CString(L"Custom 3"));
    EXPECT_EQ(messages.size(), 3u);
    CKitCommandBar* pNew = nullptr;
    for (int i = 0; i < m_pBars->GetCount(); ++i)
    {
        if (m_pBars->GetAt(i)->GetTitle() == CString(L"My Tools"))
            pNew = m_pBars->GetAt(i);
    }
    ASSERT_NE(pNew, nullptr) << "no toolbar named in the dialog";
    EXPECT_EQ(pNew->GetBarId(), CNewToolBarDlg::kFirstBarId + 2);
    EXPECT_TRUE(::IsWindowVisible(pNew->m_hWnd));
    EXPECT_FALSE(dynamic_cast<CKitToolBar*>(pNew)->m_bBuiltIn);
    CString strListed;
    CCheckListBox* pBarList = pPage->GetBarList();
    ASSERT_EQ(pBarList->GetCount(), 5);
    // The new toolbar is also the selected row, and the button states checked below belong to it.
    pBarList->GetText(pBarList->GetCurSel(), strListed);
    EXPECT_EQ(strListed, CString(L"My Tools"));
    // A user's toolbar can be renamed and deleted, not reset.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(pPage->m_hWnd, IDC_KIT_TOOLBAR_RENAME)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(pPage->m_hWnd, IDC_KIT_TOOLBAR_DELETE)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(pPage->m_hWnd, IDC_KIT_TOOLBAR_RESET)));

    // A button of "Standard" dragged onto the new (empty) bar moves there.
    Relayout();
    CKitControls* pStandard = m_pToolBar->GetControls();
    const int nStandardCount = pStandard->GetCount();
    CKitControl* pMoved = pStandard->GetAt(0);
    // Taken before the drag, because the button is looked up by id on both bars afterwards.
    const int nMovedId = pMoved->GetId();
    CRect rcNew;
    pNew->GetWindowRect(&rcNew);
    DragWithMouse(ScreenCentreOf(m_pToolBar, pMoved), CPoint(rcNew.left + 8, rcNew.CenterPoint().y), 12);
    ASSERT_TRUE(PumpUntil([&] { return !m_pBars->GetDragSource()->IsDragging(); }));
    PumpFor(200);
    EXPECT_EQ(pStandard->GetCount(), nStandardCount - 1);
    EXPECT_EQ(pStandard->FindControl(nMovedId), nullptr);
    // The bar's own expand button stays behind the moved one.
    CKitControl* pLanded = pNew->GetControls()->GetAt(0);
    ASSERT_NE(pLanded, nullptr);
    EXPECT_EQ(pLanded->GetId(), nMovedId);
    // Index 0 is the moved button; whatever follows must be temporary, so no second real button
    // came along.
    for (int i = 1; i < pNew->GetControls()->GetCount(); ++i)
        EXPECT_TRUE(pNew->GetControls()->GetAt(i)->IsTemporary());
    Relayout();
    EXPECT_TRUE(CaptureWindowToBmp(::GetDesktopWindow(), L"cbcustomize_new_toolbar.bmp"));
    CloseCustomizeSheet(pSheet);
}

TEST_F(CustomizeSheetGallery, NameDialogRefusesWhenEveryToolBarIdIsTaken)
{
    // Bars without windows are enough to take the ids.
    for (int nId = CNewToolBarDlg::kFirstBarId; nId <= CNewToolBarDlg::kLastBarId; ++nId)
    {
        // Only the id and title are set: the search for a free id looks at the bars in the
        // manager's list, whether or not they have a window.
        auto* pBar = static_cast<CKitToolBar*>(RUNTIME_CLASS(CKitToolBar)->CreateObject());
        pBar->m_nBarId = nId;
        CString strTitle;
        strTitle.Format(L"Bar %d", nId);
        pBar->m_strTitle = strTitle;
        m_pBars->AddBar(pBar);
    }
    // Zero is the answer for no free id, not a valid one: the loop above took both ends of the
    // range and all between.
    EXPECT_EQ(CNewToolBarDlg::FindFreeBarId(m_pBars), 0);
    HWND hDialog = nullptr;
    bool bLimitShown = false;
    CLoopScript script({
        [&] {
            hDialog = FindDialogShowing(L"&Toolbar name:", {});
            if (hDialog == nullptr)
                return false;
            ::SetDlgItemTextW(hDialog, IDC_KIT_TOOLBAR_NAME, L"One Too Many");
            ::PostMessageW(hDialog, WM_COMMAND, IDOK, 0);
            return true;
        },
        [&] {
            HWND hBox = FindDialogShowing(ToolkitString(9332), {hDialog});
            if (hBox == nullptr)
                return false;
            bLimitShown = true;
            ::PostMessageW(hBox, WM_COMMAND, IDOK, 0);
            return true;
        },
    });
    // The script must exist before DoModal, which holds this thread until the dialog closes; the
    // script's steps then run inside its message loop.
    CNewToolBarDlg dlg(m_pFrame, m_pBars, nullptr);
    // OK was pressed, yet the result is cancel: once the limit message is confirmed the dialog
    // gives up and m_nBarId stays 0.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(bLimitShown);
    EXPECT_EQ(dlg.m_nBarId, 0);
}

TEST_F(CustomizeSheetGallery, ContextMenuOfTheSelectedButtonChangesItsGroupStyleAndDeletesIt)
{
    CKitCustomizeSheet* pSheet = OpenSheet();
    ASSERT_NE(pSheet, nullptr);
    CKitControls* pControls = m_pToolBar->GetControls();
    CKitControl* pTarget = pControls->GetAt(2);
    ASSERT_NE(pTarget, nullptr);
    const int nId = pTarget->GetId();
    const int nCount = pControls->GetCount();
    // The group flag starts cleared, so that the later choice of Begin a Group has something to
    // change.
    pTarget->SetBeginGroup(FALSE);

    // Right-clicks the button, records what the menu offers and types a mnemonic.
    struct Offer
    {
        BOOL bEditImageEnabled = TRUE;
        BOOL bGroupEnabled = FALSE;
        BOOL bDefaultStyleChecked = FALSE;
        // Tells a menu that was read from one that never opened, whose other values are just the
        // defaults.
        bool bSeen = false;
    };
    // One round of the menu: the first step waits for the popup, reads three items and presses the
    // mnemonic, the second runs the caller's follow-up until it returns true. Without a follow-up
    // the second step passes at once. The state read before the key press is returned.
    auto choose = [&](WORD nKey, std::function<bool()> after = nullptr) {
        Offer offer;
        std::vector<std::function<bool()>> steps;
        if (after)
            steps.push_back(after);
        CLoopScript script(std::vector<std::function<bool()>>{
            [&] {
                CKitPopupBar* pPopup = FindOpenPopup();
                if (pPopup == nullptr)
                    return false;
                PumpFor(100);
                CKitControls* pItems = pPopup->GetControls();
                if (CKitControl* p = pItems->FindControl(ID_KIT_CUSTOMIZE_EDIT_IMAGE))
                    offer.bEditImageEnabled = p->GetEnabled();
                if (CKitControl* p = pItems->FindControl(ID_KIT_CUSTOMIZE_BEGIN_GROUP))
                    offer.bGroupEnabled = p->GetEnabled();
                if (CKitControl* p = pItems->FindControl(ID_KIT_CUSTOMIZE_DEFAULT_STYLE))
                    offer.bDefaultStyleChecked = p->GetChecked();
                offer.bSeen = true;
                CaptureWindowToBmp(::GetDesktopWindow(), L"cbcustomize_context_menu.bmp");
                SendKeyPress(nKey);
                return true;
            },
            [&] { return steps.empty() || steps.front()(); },
        });
        // The button is looked up again at index 2 for each round, which holds as long as the
        // choices leave the order alone; the deletion is therefore the last round.
        SendRightClick(ScreenCentreOf(m_pToolBar, pControls->GetAt(2)));
        EXPECT_TRUE(PumpUntil([&] { return script.Finished() && FindOpenPopup() == nullptr; }, 6000));
        // The next right-click lands on the same button: apart by the double-click
        // time, it is a click of its own and not a double click, which opens no menu.
        PumpFor(::GetDoubleClickTime() + 100);
        return offer;
    };

    Offer offer = choose('G');
    EXPECT_TRUE(offer.bSeen);
    EXPECT_TRUE(offer.bGroupEnabled);
    EXPECT_TRUE(offer.bDefaultStyleChecked);
    EXPECT_TRUE(offer.bEditImageEnabled);
    EXPECT_EQ(m_pBars->GetDragControl(), pTarget) << "the right-clicked button is the customize selection";
    EXPECT_TRUE(pTarget->GetBeginGroup()) << "Begin a Group did not start a group";

    // Copy Button Image puts the picture on the clipboard; pasted back it becomes a custom picture.
    choose('C');
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_BITMAP));
    choose('P');
    // A custom icon id of 0 stands for no custom picture, the state Reset must restore below.
    EXPECT_NE(pTarget->m_nCustomIconId, 0) << "the pasted picture is no custom icon";
    EXPECT_NE(pTarget->GetIcon(m_pToolBar->GetIconSize().cx), nullptr);

    choose('T');
    EXPECT_EQ(pTarget->m_nCustomStyle, 1) << "Text Only";
    EXPECT_TRUE(pTarget->IsCaptionVisible());

    // "Edit Button Image..." opens the button-image editor; Cancel leaves the button as it was.
    bool bEditorSeen = false;
    const int nIconBefore = pTarget->m_nCustomIconId;
    // The follow-up finds the editor by its "Transparent" text, with the sheet left out, and posts
    // Cancel so that the step returns before the editor closes.
    choose('E', [&] {
        HWND hEditor = FindDialogShowing(L"Transparent", {pSheet->m_hWnd});
        if (hEditor == nullptr)
            return false;
        bEditorSeen = true;
        ::PostMessageW(hEditor, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    EXPECT_TRUE(bEditorSeen) << "the button-image editor did not open";
    EXPECT_EQ(pTarget->m_nCustomIconId, nIconBefore);

    // "Name:" is a field with the caption: typed over and confirmed by Enter it names the button.
    CString strFieldStart;
    // Script steps are tried again until they return true, so this counter makes the typing happen
    // once: the first pass reads the field and types, later passes wait for "qq" and then press
    // Enter.
    int nStage = 0;
    choose('N', [&] {
        CKitPopupBar* pPopup = FindOpenPopup();
        auto* pField = pPopup != nullptr ? dynamic_cast<CKitControlEdit*>(pPopup->GetControls()->FindControl(
                                                ID_KIT_CUSTOMIZE_NAME))
                                          : nullptr;
        if (pField == nullptr || !pField->IsFocused())
            return false;
        if (nStage++ == 0)
        {
            strFieldStart = pField->GetEditText();
            SendKeyPress('Q');
            SendKeyPress('Q');
            return false;
        }
        if (pField->GetEditText() != CString(L"qq"))
            return false;
        SendKeyPress(VK_RETURN);
        return true;
    });
    // The new name does not overwrite m_strCaption: that still equals the text the field started
    // with, while GetCaption returns "qq".
    EXPECT_EQ(strFieldStart, pTarget->m_strCaption);
    EXPECT_EQ(pTarget->GetCaption(), CString(L"qq"));

    // Reset has three things to undo by now, the style, the name and the picture set in the rounds
    // above; 0 and an empty string mean none.
    choose('R');
    EXPECT_EQ(pTarget->m_nCustomStyle, 0) << "Reset keeps the custom style";
    EXPECT_TRUE(pTarget->m_strCustomCaption.IsEmpty()) << "Reset keeps the custom name";
    EXPECT_EQ(pTarget->m_nCustomIconId, 0) << "Reset keeps the custom picture";

    choose('D');
    EXPECT_EQ(pControls->GetCount(), nCount - 1);
    EXPECT_EQ(pControls->FindControl(nId), nullptr);
    EXPECT_EQ(m_pBars->GetDragControl(), nullptr);
    CloseCustomizeSheet(pSheet);
}

TEST_F(CustomizeSheetGallery, StoredContentsFirstRun)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kAppKey);
    CKitCustomizeSheet* pSheet = OpenSheet();
    ASSERT_NE(pSheet, nullptr);
    CKitControl* pCommand = nullptr;
    const int nRow = FindCommandNotOnToolBar(pSheet, pCommand);
    ASSERT_GE(nRow, 0);
    const int nId = pCommand->GetId();
    CKitControl* pFirst = m_pToolBar->GetControls()->GetAt(0);
    CRect rcFirst = pFirst->GetRect();
    m_pToolBar->ClientToScreen(&rcFirst);
    CRect rcMark;
    COLORREF clrMark = CLR_INVALID;
    bool bCopying = false;
    DragCommandTo(pSheet, nRow, CPoint(rcFirst.right - 3, rcFirst.CenterPoint().y), m_pToolBar, rcMark, clrMark,
                  bCopying, nullptr);
    ASSERT_NE(m_pToolBar->GetControls()->GetAt(1), nullptr);
    // The second run looks for this id at index 1 again, so the place matters as much as the
    // presence.
    ASSERT_EQ(m_pToolBar->GetControls()->GetAt(1)->GetId(), nId);

    // A user's toolbar holding the same command.
    CKitCommandBar* pMine = m_pBars->AddCustomToolBar(L"My Tools", CNewToolBarDlg::kFirstBarId);
    ASSERT_NE(pMine, nullptr);
    pMine->GetControls()->AddCopy(pCommand, 0, TRUE);
    pMine->OnRecalcLayout();
    CloseCustomizeSheet(pSheet);

    m_pBars->SaveLayout(kProfile, TRUE);
    // The id goes into the profile so that the second run, in another process, knows what to look
    // for; 0 there means nothing was stored.
    s_pApp->WriteProfileInt(L"CustomizeSheetTest", L"DroppedId", nId);
    g_bStoredInThisProcess = true;
    LPBYTE pData = nullptr;
    UINT nBytes = 0;
    // The section name is kProfile with "-Controls" added. GetProfileBinary allocates the buffer
    // with new[] and leaves it to the caller, hence the delete[] below; deleting a null pointer
    // does nothing.
    EXPECT_TRUE(s_pApp->GetProfileBinary(L"CommandBars-Controls", L"Controls", &pData, &nBytes) && nBytes > 0)
        << "the bars' contents were not stored";
    delete[] pData;
}

TEST_F(CustomizeSheetGallery, StoredContentsSecondRun)
{
    const int nId = static_cast<int>(s_pApp->GetProfileInt(L"CustomizeSheetTest", L"DroppedId", 0));
    // Two reasons to skip: no id was stored, or it was stored by this very process, where finding
    // the bars again would say nothing about a restart.
    if (nId == 0 || g_bStoredInThisProcess)
        GTEST_SKIP() << "runs after StoredContentsFirstRun in another process";
    // SetUp has built a fresh frame with only "Standard" from the resource, so the extra button at
    // index 1 and "My Tools" can come only from the stored layout.
    m_pBars->LoadLayout(kProfile, TRUE);
    Relayout();
    CKitControl* pDropped = m_pToolBar->GetControls()->GetAt(1);
    ASSERT_NE(pDropped, nullptr);
    EXPECT_EQ(pDropped->GetId(), nId) << "the dropped button did not survive the restart";
    EXPECT_TRUE(pDropped->IsVisible());
    CKitCommandBar* pMine = m_pBars->FindBarById(CNewToolBarDlg::kFirstBarId);
    ASSERT_NE(pMine, nullptr) << "the user's toolbar did not come back";
    EXPECT_EQ(pMine->GetTitle(), CString(L"My Tools"));
    EXPECT_TRUE(::IsWindowVisible(pMine->m_hWnd));
    EXPECT_NE(pMine->GetControls()->FindControl(nId), nullptr);
    EXPECT_FALSE(dynamic_cast<CKitToolBar*>(pMine)->m_bBuiltIn);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbcustomize_restarted.bmp"));
}

TEST_F(CustomizeSheetGallery, OptionsPageWritesEachChangeIntoTheSettings)
{
    CCommandBarSettings* pSettings = m_pBars->GetSettings();
    // Known starting values, so that each click below changes its option in a known direction:
    // full menus from on to off, large icons from off to on, screen tips from on to off.
    pSettings->m_bAlwaysShowFullMenus = TRUE;
    pSettings->m_bLargeIcons = FALSE;
    pSettings->m_bToolBarScreenTips = TRUE;
    pSettings->m_nAnimationType = 0;
    pSettings->m_usedCommands = {ID_FIND_FILES, ID_VIEW_ICONS};
    CKitCustomizeSheet* pSheet = OpenSheet();
    ASSERT_NE(pSheet, nullptr);
    pSheet->SendMessage(PSM_SETCURSEL, 3, 0);
    PumpFor(100);
    const HWND hPage = pSheet->m_pageOptions.m_hWnd;
    ASSERT_NE(hPage, nullptr);
    // BM_CLICK is sent, so the page's handler has run when the call returns; the pumping only lets
    // follow-up messages through.
    auto click = [&](int nId) {
        ::SendMessageW(::GetDlgItem(hPage, nId), BM_CLICK, 0, 0);
        PumpFor(50);
    };
    EXPECT_EQ(::IsDlgButtonChecked(hPage, IDC_KIT_FULL_MENUS), BST_CHECKED);
    // This box matters only while full menus are not always shown, so it is disabled until that
    // option is switched off. The shortcut tips depend on the screen tips the other way round:
    // switching those off disables them.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hPage, IDC_KIT_FULL_AFTER_DELAY)));
    click(IDC_KIT_FULL_MENUS);
    EXPECT_FALSE(pSettings->m_bAlwaysShowFullMenus);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hPage, IDC_KIT_FULL_AFTER_DELAY)));
    click(IDC_KIT_LARGE_ICONS);
    EXPECT_TRUE(pSettings->m_bLargeIcons);
    click(IDC_KIT_SCREEN_TIPS);
    EXPECT_FALSE(pSettings->m_bToolBarScreenTips);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hPage, IDC_KIT_SHORTCUT_TIPS)));

    const HWND hCombo = ::GetDlgItem(hPage, IDC_KIT_ANIMATION);
    ASSERT_EQ(::SendMessageW(hCombo, CB_GETCOUNT, 0, 0), 6);
    ::SendMessageW(hCombo, CB_SETCURSEL, 4, 0);
    ::SendMessageW(hPage, WM_COMMAND, MAKEWPARAM(IDC_KIT_ANIMATION, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hCombo));
    // Setting the combo's selection by message raises no CBN_SELCHANGE, so the notification was
    // sent by hand; the index chosen is the value stored.
    EXPECT_EQ(pSettings->m_nAnimationType, 4) << "Fade";
    PumpFor(100);
    EXPECT_TRUE(CaptureWindowToBmp(pSheet->m_hWnd, L"cbcustomize_options.bmp"));

    // The reset of the usage record asks first; No keeps it, Yes empties it.
    for (UINT nAnswer : {static_cast<UINT>(IDNO), static_cast<UINT>(IDYES)})
    {
        // No comes first, since Yes empties the record and nothing would be left to keep.
        bool bAsked = false;
        CLoopScript script({
            [&] {
                HWND hBox = FindDialogShowing(L"Are you sure you want to do this?", {pSheet->m_hWnd});
                if (hBox == nullptr)
                    return false;
                bAsked = true;
                ::PostMessageW(hBox, WM_COMMAND, nAnswer, 0);
                return true;
            },
        });
        ::PostMessageW(hPage, WM_COMMAND, MAKEWPARAM(IDC_KIT_RESET_USAGE, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(hPage, IDC_KIT_RESET_USAGE)));
        EXPECT_TRUE(PumpUntil([&] { return script.Finished(); }, 6000));
        PumpFor(200);
        EXPECT_TRUE(bAsked);
        EXPECT_EQ(pSettings->m_usedCommands.empty(), nAnswer == IDYES);
    }
    CloseCustomizeSheet(pSheet);
    pSettings->m_bLargeIcons = FALSE;
}

TEST_F(CustomizeSheetGallery, UserToolBarIsRenamedOnlyToAFreeNameAndDeletedAfterTheQuestion)
{
    CKitCommandBar* pMine = m_pBars->AddCustomToolBar(L"Mine", CNewToolBarDlg::kFirstBarId);
    ASSERT_NE(pMine, nullptr);
    CKitCustomizeSheet* pSheet = OpenSheet();
    ASSERT_NE(pSheet, nullptr);
    pSheet->SendMessage(PSM_SETCURSEL, 1, 0);
    PumpFor(100);
    CCustomizeToolbarsPage* pPage = &pSheet->m_pageToolbars;
    CCheckListBox* pList = pPage->GetBarList();
    ASSERT_EQ(pList->GetCount(), 3);
    // The new bar is the third row, after the menu bar and "Standard". Setting the selection does
    // not notify the page, so the change is sent by hand.
    pList->SetCurSel(2);
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KIT_TOOLBAR_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(pList->m_hWnd));

    // Rename: the dialog starts with the title; the name of another bar is refused.
    HWND hDialog = nullptr;
    CString strStart;
    CString strTitle;
    bool bTakenShown = false;
    // Three steps: try the taken name, close the refusal, then enter a free one. All three need
    // the handle the first one finds.
    CLoopScript rename({
        [&] {
            hDialog = FindDialogShowing(L"&Toolbar name:", {pSheet->m_hWnd});
            if (hDialog == nullptr)
                return false;
            strTitle = WindowText(hDialog);
            strStart = WindowText(::GetDlgItem(hDialog, IDC_KIT_TOOLBAR_NAME));
            ::SetDlgItemTextW(hDialog, IDC_KIT_TOOLBAR_NAME, L"Standard");
            ::PostMessageW(hDialog, WM_COMMAND, IDOK, 0);
            return true;
        },
        [&] {
            CString strText;
            strText.Format(ToolkitString(9333), L"Standard");
            HWND hBox = FindDialogShowing(strText, {pSheet->m_hWnd, hDialog});
            if (hBox == nullptr)
                return false;
            bTakenShown = ::IsWindow(hDialog) != FALSE;
            ::PostMessageW(hBox, WM_COMMAND, IDOK, 0);
            return true;
        },
        [&] {
            // Waits until the refusal has gone; typing earlier would go on while the message still
            // blocks the dialog.
            if (FindDialogShowing(CString(), {pSheet->m_hWnd, hDialog}) != nullptr)
                return false;
            ::SetDlgItemTextW(hDialog, IDC_KIT_TOOLBAR_NAME, L"Renamed");
            ::PostMessageW(hDialog, WM_COMMAND, IDOK, 0);
            return true;
        },
    });
    ::PostMessageW(pPage->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_KIT_TOOLBAR_RENAME, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(pPage->m_hWnd, IDC_KIT_TOOLBAR_RENAME)));
    ASSERT_TRUE(PumpUntil([&] { return rename.Finished() && (hDialog == nullptr || !::IsWindow(hDialog)); }, 10000))
        << "stopped after step " << rename.StepsDone();
    EXPECT_EQ(strTitle, CString(L"Rename Toolbar"));
    EXPECT_EQ(strStart, CString(L"Mine"));
    EXPECT_TRUE(bTakenShown) << "the taken name was not refused with the dialog kept open";
    EXPECT_EQ(pMine->GetTitle(), CString(L"Renamed"));
    CString strListed;
    pList->GetText(2, strListed);
    EXPECT_EQ(strListed, CString(L"Renamed"));
    EXPECT_EQ(pList->GetCurSel(), 2);
    EXPECT_EQ(pList->GetCheck(2), 1);

    // Delete asks with the title; Cancel keeps the bar, OK removes it.
    for (UINT nAnswer : {static_cast<UINT>(IDCANCEL), static_cast<UINT>(IDOK)})
    {
        // Cancel is tried first, as after OK there would be no bar left to ask about.
        bool bAsked = false;
        CLoopScript ask({
            [&] {
                CString strText;
                strText.Format(ToolkitString(9335), L"Renamed");
                HWND hBox = FindDialogShowing(strText, {pSheet->m_hWnd});
                if (hBox == nullptr)
                    return false;
                bAsked = true;
                ::PostMessageW(hBox, WM_COMMAND, nAnswer, 0);
                return true;
            },
        });
        ::PostMessageW(pPage->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_KIT_TOOLBAR_DELETE, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(pPage->m_hWnd, IDC_KIT_TOOLBAR_DELETE)));
        EXPECT_TRUE(PumpUntil([&] { return ask.Finished(); }, 6000));
        PumpFor(200);
        EXPECT_TRUE(bAsked);
        EXPECT_EQ(m_pBars->FindBarById(CNewToolBarDlg::kFirstBarId) == nullptr, nAnswer == IDOK);
    }
    EXPECT_EQ(pList->GetCount(), 2);

    // A built-in bar's check hides and shows it.
    pList->SetCheck(1, 0);
    // SetCheck changes the mark without telling the page, so the check-change notification is sent
    // by hand; the page hides or shows the bar in answer to it.
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KIT_TOOLBAR_LIST, CLBN_CHKCHANGE), reinterpret_cast<LPARAM>(pList->m_hWnd));
    EXPECT_FALSE(m_pToolBar->IsVisible());
    pList->SetCheck(1, 1);
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KIT_TOOLBAR_LIST, CLBN_CHKCHANGE), reinterpret_cast<LPARAM>(pList->m_hWnd));
    EXPECT_TRUE(m_pToolBar->IsVisible());
    CloseCustomizeSheet(pSheet);
}

TEST_F(CustomizeSheetGallery, AltDragMovesAButtonWithoutTheSheet)
{
    CKitControls* pControls = m_pToolBar->GetControls();
    const int nCount = pControls->GetCount();
    CKitControl* pFirst = pControls->GetAt(0);
    CKitControl* pThird = pControls->GetAt(2);
    ASSERT_NE(pThird, nullptr);
    const int nMovedId = pThird->GetId();
    CRect rcFirst = pFirst->GetRect();
    m_pToolBar->ClientToScreen(&rcFirst);

    // Alt held: the third button is dragged before the first one.
    INPUT alt = {};
    // Alt goes down as a separate input and stays down for the whole drag: outside customize mode
    // it is what turns a press on a button into a move.
    alt.type = INPUT_KEYBOARD;
    alt.ki.wVk = VK_MENU;
    ::SendInput(1, &alt, sizeof(INPUT));
    PumpFor(50);
    // The drop point, 4 pixels inside the left edge, is in the first button's left half, so the
    // third button goes before it to index 0.
    DragWithMouse(ScreenCentreOf(m_pToolBar, pThird), CPoint(rcFirst.left + 4, rcFirst.CenterPoint().y), 10);
    ASSERT_TRUE(PumpUntil([&] { return !m_pBars->GetDragSource()->IsDragging(); }));
    // The same input structure serves for the release, with the key-up flag. Alt is let go only
    // after the drag has ended.
    alt.ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(1, &alt, sizeof(INPUT));
    PumpFor(100);
    // Alt released alone would put the menu bar into keyboard mode.
    SendKeyPress(VK_ESCAPE);
    PumpFor(100);

    EXPECT_FALSE(m_pBars->IsCustomizeMode());
    EXPECT_EQ(pControls->GetCount(), nCount);
    EXPECT_EQ(pControls->GetAt(0)->GetId(), nMovedId) << "the Alt-dragged button did not move";
    EXPECT_TRUE(m_pFrame->m_commands.empty()) << "the Alt press ran the button's command";

    // Dropped on itself after a short move it stays, and on its far side it starts a group.
    CKitControl* pMoved = pControls->GetAt(0);
    CKitControl* pNext = pControls->GetAt(1);
    ASSERT_NE(pNext, nullptr);
    CRect rcNext = pNext->GetRect();
    m_pToolBar->ClientToScreen(&rcNext);
    // Clears the key-up flag left from the release, or this would release Alt again instead of
    // pressing it.
    alt.ki.dwFlags = 0;
    ::SendInput(1, &alt, sizeof(INPUT));
    PumpFor(50);
    // Press and release are both inside the same button, 3 pixels from its left and right edges.
    // Such a drop moves nothing, and to the right it begins a group at the button.
    DragWithMouse(CPoint(rcNext.left + 3, rcNext.CenterPoint().y), CPoint(rcNext.right - 3, rcNext.CenterPoint().y), 6);
    ASSERT_TRUE(PumpUntil([&] { return !m_pBars->GetDragSource()->IsDragging(); }));
    alt.ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(1, &alt, sizeof(INPUT));
    PumpFor(100);
    SendKeyPress(VK_ESCAPE);
    PumpFor(100);
    EXPECT_EQ(pControls->GetCount(), nCount) << "a drop on itself deleted the button";
    // Pointers are compared here, not ids: the same control objects must still stand in their
    // places.
    EXPECT_EQ(pControls->GetAt(0), pMoved);
    EXPECT_EQ(pControls->GetAt(1), pNext);
    EXPECT_TRUE(pNext->GetBeginGroup());
}
