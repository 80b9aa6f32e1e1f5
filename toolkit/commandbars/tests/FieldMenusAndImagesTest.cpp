// The bars' fields and button pictures under real input in a frame that
// allows customization: the cut/copy/paste menu of an edit field (also of a
// field inside an open popup, which stays open under the menu), the field's
// edge dragged in customize mode, the customize menu's "Change Button Image"
// grid and its pasted pictures, and a button dragged over a menu title,
// which opens the menu so that the button can go inside. Menus and drags run
// their own loops, so the steps inside them run from a timer. Screenshots go
// beside the results.
#include "BarProbing.h"
#include "CCommandBarDrawer.h"
#include "CCommandIcon.h"
#include "CCommandIconStore.h"
#include "CKitCommandBars.h"
#include "CKitControlComboBox.h"
#include "CKitControlEdit.h"
#include "CKitMenuBar.h"
#include "CKitPopupBar.h"
#include "CKitToolBar.h"
#include "CMenuSoundPlayer.h"
#include "CustomizeGalleryFrame.h"
#include "CustomizeSheetDriving.h"
#include "GalleryFrame.h"
#include "GalleryIcons.h"
#include "InputDriving.h"
#include "LoopScript.h"
#include "ResourceIds.h"
#include "TestMessages.h"
#include "WindowCapture.h"
#include "customize/CControlDragSource.h"
#include "customize/CKitCustomizeSheet.h"
#include "window/CWinApp.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// Tool(n) is the button with id kFirstToolId + n, so the six buttons take 0x8201 to 0x8206 and the
// field ids start clear of them.
constexpr int kFirstToolId = 0x8201;
// The colour, shape and caption tables are sized by this count and need an entry for each button.
// The picture grid test also relies on six, in its expected three rows.
constexpr int kToolCount = 6;
constexpr int kFindFieldId = 0x8301;
constexpr int kFruitComboId = 0x8302;
constexpr int kNameFieldId = 0x8303;
// The limit for one step. The waits around the scripts are longer than their steps together, for
// example 10000 against two steps of 4000, so a stuck script gives up and closes its menus before
// the test stops waiting.
constexpr DWORD kStepDeadlineMs = 4000;

// Steps run inside the loops of popup menus and drags. A step that does not
// come true before its deadline gives up: the open menus are closed and the
// left button let go, so a fault fails the test, never hangs it.
class CBoundedLoopScript : public CLoopScript
{
public:
    explicit CBoundedLoopScript(std::vector<std::function<bool()>> steps)
        : CLoopScript(std::move(steps), kStepDeadlineMs, &CBoundedLoopScript::GiveUp)
    {
    }

private:
    static void GiveUp()
    {
        // What showed when the step waited in vain.
        CaptureWindowToBmp(::GetDesktopWindow(), L"cbfieldmenu_step_gave_up.bmp");
        // The toolkit's popups and a native menu are closed by separate calls, since either kind
        // may be holding the loop.
        CKitCommandBars::ClosePopups();
        ::EndMenu();
        // Escape is pressed and let go before the left button is released, so a drag still running
        // meets the cancel key before it could take the release for a drop. The zeroed array
        // leaves the other fields neutral.
        INPUT inputs[3] = {};
        inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
        inputs[0].ki.wVk = inputs[1].ki.wVk = VK_ESCAPE;
        inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
        inputs[2].type = INPUT_MOUSE;
        inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        ::SendInput(3, inputs, sizeof(INPUT));
    }
};

// An empty string stands for a clipboard that could not be opened as well as for one without text,
// so the callers compare with the exact text they expect.
CString ClipboardText()
{
    CString str;
    if (!::OpenClipboard(nullptr))
        return str;
    if (HANDLE hData = ::GetClipboardData(CF_UNICODETEXT))
    {
        if (auto* psz = static_cast<const wchar_t*>(::GlobalLock(hData)))
        {
            // The text is copied while the memory is locked. The handle belongs to the clipboard,
            // so it is unlocked but not freed.
            str = psz;
            ::GlobalUnlock(hData);
        }
    }
    ::CloseClipboard();
    return str;
}

void PutClipboardText(LPCWSTR psz)
{
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // The size counts the terminating null: "before" takes 7 characters, 14 bytes.
    const size_t nBytes = (wcslen(psz) + 1) * sizeof(wchar_t);
    // The clipboard requires movable memory. Once SetClipboardData succeeds the system owns the
    // block, which is why it is not freed here.
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, nBytes);
    memcpy(::GlobalLock(hData), psz, nBytes);
    ::GlobalUnlock(hData);
    ::SetClipboardData(CF_UNICODETEXT, hData);
    ::CloseClipboard();
}

// The icon drawn at 16 x 16 on magenta: what shows of it, pixel by pixel.
std::vector<COLORREF> DrawnPixels(CCommandIcon* pIcon)
{
    // A missing icon gives an empty vector instead of 256 pixels, so a test should make sure there
    // is an icon before it trusts two results being equal.
    std::vector<COLORREF> pixels;
    if (pIcon == nullptr)
        return pixels;
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    // The bitmap is made to match the screen because a new memory DC starts with a monochrome one,
    // which would lose the colours.
    HBITMAP hBitmap = ::CreateCompatibleBitmap(screen.m_hDC, 16, 16);
    HGDIOBJ hOld = ::SelectObject(dc.m_hDC, hBitmap);
    // Magenta is in none of the gallery icons' colours, so a pixel still magenta after drawing is
    // one the icon left transparent.
    dc.FillSolidRect(0, 0, 16, 16, RGB(255, 0, 255));
    pIcon->Draw(&dc, 0, 0, pIcon->GetImage(), 16, 16);
    // Pixels are stored row by row: (x, y) lands at index y * 16 + x, so (3, 2) is 35 and index 0
    // is the top left corner.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels.push_back(dc.GetPixel(x, y));
    ::SelectObject(dc.m_hDC, hOld);
    ::DeleteObject(hBitmap);
    return pixels;
}

// The icons and the application are shared by the suite, but each test gets a new frame with new
// bars, so a button moved or given another picture in one test is back in place for the next. The
// control pointers are borrowed from the bars and end with the frame.
class FieldMenusAndImages : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ::OleInitialize(nullptr);
        s_pApp = StartGalleryApp(L"CommandBars Field Menus");
        const COLORREF colours[kToolCount] = {RGB(255, 255, 255), RGB(240, 200, 60), RGB(40, 90, 200),
                                              RGB(20, 20, 20),    RGB(200, 40, 40),  RGB(30, 150, 60)};
        const GalleryShape shapes[kToolCount] = {GalleryShape::Page,   GalleryShape::Folder, GalleryShape::Disk,
                                                 GalleryShape::Letter, GalleryShape::Cross,  GalleryShape::Arrow};
        // The same index ties a colour and a shape to a tool id, so the picture at position 3
        // belongs to the button "Four". The local icon is released in each round, after its image
        // has been handed to the store.
        for (int i = 0; i < kToolCount; ++i)
        {
            CCommandIcon* pIcon = CreateGalleryIcon(kFirstToolId + i, colours[i], shapes[i]);
            GetCommandIconStore()->SetIcon(pIcon->GetImage(), kFirstToolId + i, 16, 16);
            ReleaseGalleryIcon(pIcon);
        }
    }
    static void TearDownTestSuite()
    {
        // The drawing resources are released before OLE is shut down, the reverse of the order
        // they were set up in.
        ReleaseGalleryDrawing();
        ::OleUninitialize();
    }

    void SetUp() override
    {
        m_pFrame = new CCustomizeGalleryFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, L"Pelmo field menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(10, 10, 620, 420)));
        ASSERT_TRUE(m_pFrame->InitCommandBars());
        m_pBars = m_pFrame->GetCommandBars();
        // Every customize test depends on this, so a frame that does not allow it fails here and
        // not later as a sheet that never opens.
        ASSERT_TRUE(m_pBars->IsCustomizationAllowed());
        m_pMenuBar = m_pBars->CreateMenuBar(L"Menu Bar", IDR_MAINFRAME);
        ASSERT_NE(m_pMenuBar, nullptr);

        m_pTools = m_pBars->CreateToolBar(L"Tools", kBarTop);
        ASSERT_NE(m_pTools, nullptr);
        const LPCWSTR captions[kToolCount] = {L"One", L"Two", L"Three", L"Four", L"Five", L"Six"};
        for (int i = 0; i < kToolCount; ++i)
            m_pTools->GetControls()->Add(kControlButton, kFirstToolId + i)->SetCaption(captions[i]);

        m_pFields = m_pBars->CreateToolBar(L"Fields", kBarTop);
        ASSERT_NE(m_pFields, nullptr);
        CKitControls* pControls = m_pFields->GetControls();
        // Add returns the general control type. The cast, with the check after it, makes sure the
        // kind asked for produced the class whose field functions the tests use.
        m_pEdit = dynamic_cast<CKitControlEdit*>(pControls->Add(kControlEdit, kFindFieldId));
        ASSERT_NE(m_pEdit, nullptr);
        m_pEdit->SetCaption(L"Find:");
        // The starting widths, 150 here and 120 for the combo box, are what the expected widths of
        // the edge dragging test are worked out from.
        m_pEdit->SetWidth(150);
        m_pCombo = dynamic_cast<CKitControlComboBox*>(pControls->Add(kControlComboBox, kFruitComboId));
        ASSERT_NE(m_pCombo, nullptr);
        m_pCombo->SetDropDown(TRUE);
        m_pCombo->SetWidth(120);
        for (LPCWSTR pszFruit : {L"Apple", L"Banana", L"Cherry"})
            m_pCombo->AddString(pszFruit);
        // "More" opens a popup holding a field of its own.
        m_pMore = pControls->Add(kControlPopup, 0);
        ASSERT_NE(m_pMore, nullptr);
        m_pMore->SetCaption(L"More");
        ASSERT_NE(m_pMore->GetCommandBar(), nullptr);
        m_pNameField = dynamic_cast<CKitControlEdit*>(m_pMore->GetCommandBar()->GetControls()->Add(kControlEdit, kNameFieldId));
        ASSERT_NE(m_pNameField, nullptr);
        m_pNameField->SetCaption(L"Name:");
        m_pNameField->SetWidth(120);
        // The tests aim the mouse at control rectangles, so the layout has to run after the last
        // control is added and before any test reads one.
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
    CKitCustomizeSheet* OpenSheet() { return OpenCustomizeSheet(m_pFrame, m_pBars); }
    // Looks only in the Tools bar, so a button dragged elsewhere is no longer found. Keep the
    // pointer from before the drag if it is needed afterwards.
    CKitControl* Tool(int nIndex) { return m_pTools->GetControls()->FindControl(kFirstToolId + nIndex); }

    // Right-clicks the point and, once the menu holding nId shows, clicks
    // that item. The screenshot of the open menu goes to the file.
    bool ChooseFromContextMenu(CPoint ptRightClick, int nId, LPCTSTR pszScreenshot = nullptr)
    {
        // The script is set up before the right click because the menu runs its own loop, and the
        // steps must already be waiting when it opens. A step returning false is tried again
        // later; true moves on to the next one.
        CBoundedLoopScript script({
            [&] {
                CKitPopupBar* pMenu = OpenPopupWith(nId);
                if (pMenu == nullptr)
                    return false;
                PumpFor(150);
                if (pszScreenshot != nullptr)
                    CaptureWindowToBmp(::GetDesktopWindow(), pszScreenshot);
                SendClick(ScreenCentreOf(pMenu->GetControls()->FindControl(nId)));
                return true;
            },
        });
        SendRightClick(ptRightClick);
        // Waiting for the menu to be gone as well as for the script makes sure the click on the
        // item was taken, not merely sent.
        const bool bEnded = PumpUntil([&] { return script.Finished() && OpenPopupWith(nId) == nullptr; }, 8000);
        PumpFor(200);
        // A script that ran out of time has also stopped, so the result depends on GaveUp too.
        return bEnded && !script.GaveUp();
    }

    static CWinApp* s_pApp;
    CCustomizeGalleryFrame* m_pFrame = nullptr;
    CKitCommandBars* m_pBars = nullptr;
    CKitCommandBar* m_pMenuBar = nullptr;
    CKitCommandBar* m_pTools = nullptr;
    CKitCommandBar* m_pFields = nullptr;
    CKitControlEdit* m_pEdit = nullptr;
    CKitControlComboBox* m_pCombo = nullptr;
    CKitControl* m_pMore = nullptr;
    CKitControlEdit* m_pNameField = nullptr;
};

CWinApp* FieldMenusAndImages::s_pApp = nullptr;

}  // namespace

TEST_F(FieldMenusAndImages, EditFieldMenuCutsAndPastesThroughTheClipboard)
{
    CKitEdit* pWnd = m_pEdit->GetEditWindow();
    ASSERT_NE(pWnd, nullptr);
    ClickAt(ScreenCentreOf(m_pEdit));
    ASSERT_TRUE(PumpUntil([&] { return m_pEdit->IsFocused() != FALSE; }));
    // PressKey takes virtual key codes, which for letters equal the capitals. With no Shift held,
    // the field receives "hello".
    for (char c : std::string("HELLO"))
        PressKey(static_cast<WORD>(c));
    ASSERT_TRUE(PumpUntil([&] { return m_pEdit->GetEditText() == CString(L"hello"); }))
        << Narrow(m_pEdit->GetEditText());
    // Cut works on the selection, so the whole text is selected first.
    pWnd->SendMessage(EM_SETSEL, 0, -1);
    // A different text is put on the clipboard, so that finding "hello" there afterwards can only
    // be the work of Cut.
    PutClipboardText(L"before");

    // The menu is a toolkit popup bar with the three clipboard commands.
    std::vector<CString> captions;
    CBoundedLoopScript script({
        [&] {
            CKitPopupBar* pMenu = OpenPopupWith(ID_EDIT_CUT);
            if (pMenu == nullptr)
                return false;
            PumpFor(150);
            CKitControls* pItems = pMenu->GetControls();
            // The captions are collected while the menu is open, since the click that follows
            // closes it. They are checked after the loop has ended.
            for (int i = 0; i < pItems->GetCount(); ++i)
                captions.push_back(pItems->GetAt(i)->GetCaption());
            CaptureWindowToBmp(::GetDesktopWindow(), L"cbfieldmenu_edit_menu.bmp");
            SendClick(ScreenCentreOf(pItems->FindControl(ID_EDIT_CUT)));
            return true;
        },
    });
    SendRightClick(ScreenCentreOf(m_pEdit));
    ASSERT_TRUE(PumpUntil([&] { return script.Finished() && OpenPopupWith(ID_EDIT_CUT) == nullptr; }, 8000));
    EXPECT_FALSE(script.GaveUp()) << "no toolkit menu showed over the field";
    ASSERT_EQ(captions.size(), 3u);
    EXPECT_EQ(captions[0], CString(L"Cut"));
    EXPECT_EQ(captions[1], CString(L"Copy"));
    EXPECT_EQ(captions[2], CString(L"Paste"));
    PumpFor(200);
    EXPECT_EQ(ClipboardText(), CString(L"hello"));
    // The clipboard alone would look the same after Copy; the emptied field shows that the text
    // was cut.
    EXPECT_TRUE(m_pEdit->GetEditText().IsEmpty()) << Narrow(m_pEdit->GetEditText());

    // Paste brings it back.
    ASSERT_TRUE(ChooseFromContextMenu(ScreenCentreOf(m_pEdit), ID_EDIT_PASTE));
    EXPECT_TRUE(PumpUntil([&] { return m_pEdit->GetEditText() == CString(L"hello"); }))
        << Narrow(m_pEdit->GetEditText());
}

TEST_F(FieldMenusAndImages, FieldInAnOpenPopupKeepsThePopupOpenUnderItsMenu)
{
    ClickAt(ScreenCentreOf(m_pMore));
    ASSERT_TRUE(PumpUntil([&] { return OpenPopupWith(kNameFieldId) != nullptr; }));
    // The popup is remembered while it is open, so the same window can be looked at under the menu
    // and again after the menu has closed.
    CKitPopupBar* pHolder = OpenPopupWith(kNameFieldId);
    CKitEdit* pWnd = m_pNameField->GetEditWindow();
    ASSERT_NE(pWnd, nullptr);
    // The popup being open does not yet mean its field's window is showing, and the right click
    // needs it on screen.
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(pWnd->m_hWnd) != FALSE; }));
    m_pNameField->SetEditText(L"report");
    pWnd->SendMessage(EM_SETSEL, 0, -1);
    PutClipboardText(L"before");

    bool bHolderShownUnderMenu = false;
    CBoundedLoopScript script({
        [&] {
            CKitPopupBar* pMenu = OpenPopupWith(ID_EDIT_COPY);
            if (pMenu == nullptr)
                return false;
            PumpFor(150);
            // This can only be seen while the menu is up, so the step records it for the check
            // after the loop. The popup must be visible and also still tracking, not just left on
            // the screen.
            bHolderShownUnderMenu = ::IsWindowVisible(pHolder->m_hWnd) && pHolder->GetTrackingMode() != 0;
            CaptureWindowToBmp(::GetDesktopWindow(), L"cbfieldmenu_nested_menu.bmp");
            SendClick(ScreenCentreOf(pMenu->GetControls()->FindControl(ID_EDIT_COPY)));
            return true;
        },
    });
    SendRightClick(ScreenCentreOf(m_pNameField));
    ASSERT_TRUE(PumpUntil([&] { return script.Finished() && OpenPopupWith(ID_EDIT_COPY) == nullptr; }, 8000));
    EXPECT_FALSE(script.GaveUp()) << "no toolkit menu showed over the field";
    PumpFor(200);
    EXPECT_TRUE(bHolderShownUnderMenu) << "the popup holding the field closed when its menu opened";
    EXPECT_EQ(ClipboardText(), CString(L"report"));
    EXPECT_TRUE(::IsWindowVisible(pHolder->m_hWnd)) << "the popup holding the field closed with the menu";
}

TEST_F(FieldMenusAndImages, ChangeButtonImageGridGivesTheButtonThePictureChosen)
{
    CKitCustomizeSheet* pSheet = OpenSheet();
    ASSERT_NE(pSheet, nullptr);
    // The sheet offers the 16-pixel pictures of the commands it lists.
    ASSERT_EQ(pSheet->GetButtonImages().size(), static_cast<size_t>(kToolCount));
    CKitControl* pFirst = Tool(0);
    CKitControl* pFourth = Tool(3);
    ClickAt(ScreenCentreOf(pFirst));
    // In customize mode the drag control is the selected one, and the customize menu's commands
    // apply to it.
    ASSERT_EQ(m_pBars->GetDragControl(), pFirst);

    int nGridButtons = 0;
    CRect rcGrid;
    int nRows = 0;
    CBoundedLoopScript script({
        [&] {
            // The context menu: "Change Button Image" is a submenu; a click opens it.
            CKitPopupBar* pMenu = OpenPopupWith(ID_KIT_CUSTOMIZE_RESET);
            if (pMenu == nullptr)
                return false;
            CKitControls* pItems = pMenu->GetControls();
            for (int i = 0; i < pItems->GetCount(); ++i)
            {
                CKitControl* pItem = pItems->GetAt(i);
                // The item is recognized by its caption, including the mnemonic mark, and must
                // have a submenu and be enabled. If it is not ready the step returns false and
                // searches again until its deadline.
                if (pItem->GetCaption() == CString(L"Change &Button Image") && pItem->GetCommandBar() != nullptr &&
                    pItem->GetEnabled())
                {
                    SendClick(ScreenCentreOf(pItem));
                    return true;
                }
            }
            return false;
        },
        [&] {
            CKitPopupBar* pGrid = OpenPopupWith(kFirstButtonImageChoiceId);
            if (pGrid == nullptr)
                return false;
            PumpFor(200);
            nGridButtons = pGrid->GetControls()->GetCount();
            pGrid->GetWindowRect(&rcGrid);
            // Rows are counted as the different top positions among the buttons: six buttons at
            // three heights make three rows.
            std::vector<int> tops;
            for (int i = 0; i < nGridButtons; ++i)
            {
                const int nTop = pGrid->GetControls()->GetAt(i)->GetRect().top;
                if (std::find(tops.begin(), tops.end(), nTop) == tops.end())
                    tops.push_back(nTop);
            }
            nRows = static_cast<int>(tops.size());
            CaptureWindowToBmp(::GetDesktopWindow(), L"cbcustomize_change_image.bmp");
            // The fourth picture: the "Four" button's.
            SendClick(ScreenCentreOf(pGrid->GetControls()->GetAt(3)));
            return true;
        },
    });
    SendRightClick(ScreenCentreOf(pFirst));
    // Two menus are open by now, the customize menu and its grid, so the wait is for no popup at
    // all.
    ASSERT_TRUE(PumpUntil([&] { return script.Finished() && OpenPopups().empty(); }, 10000));
    EXPECT_FALSE(script.GaveUp()) << "no picture grid opened from the menu";
    PumpFor(200);
    EXPECT_EQ(nGridButtons, kToolCount);
    // Six pictures: two a row (the whole square root), three rows.
    EXPECT_EQ(nRows, 3);
    // The limit is 60: two columns of 23 and 14 over. Three columns would need 69 and fail.
    EXPECT_LE(rcGrid.Width(), 2 * 23 + 6 + 8) << rcGrid.Width();

    ASSERT_NE(pFirst->m_nCustomIconId, 0) << "the chosen picture did not become a custom icon";
    // The two buttons have different icon ids, so the comparison is of what gets drawn.
    EXPECT_EQ(DrawnPixels(pFirst->GetIcon(16)), DrawnPixels(pFourth->GetIcon(16)));
    Relayout();
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbcustomize_changed_image.bmp"));
    {
        // On screen the first button now shows the fourth one's dark letter.
        CRect rcOne = pFirst->GetRect();
        CRect rcFour = pFourth->GetRect();
        // Control rectangles are relative to their bar, while the pixels below are read from the
        // screen.
        m_pTools->ClientToScreen(&rcOne);
        m_pTools->ClientToScreen(&rcFour);
        HDC hScreen = ::GetDC(nullptr);
        int nSame = 0;
        // Compares a 7 by 7 square around the two centres and adds one for each equal pixel. The
        // check asks for 40 of the 49, so up to nine may differ.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                nSame += ::GetPixel(hScreen, rcOne.CenterPoint().x + dx, rcOne.CenterPoint().y + dy) ==
                         ::GetPixel(hScreen, rcFour.CenterPoint().x + dx, rcFour.CenterPoint().y + dy);
        ::ReleaseDC(nullptr, hScreen);
        EXPECT_GE(nSame, 40) << "of 49 pixels";
    }
    CloseCustomizeSheet(pSheet);
}

TEST_F(FieldMenusAndImages, PastedButtonImageKeepsTheTransparencyOfTheCopiedIcon)
{
    CKitCustomizeSheet* pSheet = OpenSheet();
    ASSERT_NE(pSheet, nullptr);
    CKitControl* pSource = Tool(1);
    CKitControl* pTarget = Tool(4);
    // The copy command acts on the selected button, so the source is selected before its menu is
    // opened, and the target likewise before pasting.
    ClickAt(ScreenCentreOf(pSource));
    ASSERT_TRUE(ChooseFromContextMenu(ScreenCentreOf(pSource), ID_KIT_CUSTOMIZE_COPY_IMAGE));
    ClickAt(ScreenCentreOf(pTarget));
    ASSERT_EQ(m_pBars->GetDragControl(), pTarget);
    ASSERT_TRUE(ChooseFromContextMenu(ScreenCentreOf(pTarget), ID_KIT_CUSTOMIZE_PASTE_IMAGE,
                                      L"cbcustomize_paste_image_menu.bmp"));
    ASSERT_NE(pTarget->m_nCustomIconId, 0);
    // The folder's corners are transparent: the bar shows through them, as
    // it does through the copied icon, not the button face the bitmap copy
    // was drawn on.
    const std::vector<COLORREF> pasted = DrawnPixels(pTarget->GetIcon(16));
    const std::vector<COLORREF> copied = DrawnPixels(pSource->GetIcon(16));
    ASSERT_EQ(pasted.size(), 256u);
    // The corner is still the magenta background, so nothing was drawn there. Comparing with the
    // copied icon alone would not show this if both were opaque.
    EXPECT_EQ(pasted[0], RGB(255, 0, 255));
    EXPECT_EQ(pasted, copied);
    Relayout();
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbcustomize_pasted_image.bmp"));
    CloseCustomizeSheet(pSheet);
}

TEST_F(FieldMenusAndImages, ButtonDraggedOverAMenuTitleOpensTheMenuAndDropsInside)
{
    CKitCustomizeSheet* pSheet = OpenSheet();
    ASSERT_NE(pSheet, nullptr);
    CKitControl* pTitle = m_pMenuBar->GetControls()->GetAt(0);
    ASSERT_NE(pTitle, nullptr);
    ASSERT_NE(pTitle->GetCommandBar(), nullptr);
    CKitCommandBar* pMenu = pTitle->GetCommandBar();
    // Taken before the drag, so that the drop can be checked as exactly one control more.
    const int nMenuCount = pMenu->GetControls()->GetCount();
    ASSERT_GT(nMenuCount, 0);
    CKitControl* pDragged = Tool(1);
    const CPoint ptFrom = ScreenCentreOf(pDragged);
    const CPoint ptTitle = ScreenCentreOf(pTitle);

    bool bMenuOpenedWhileDragging = false;
    CRect rcMarkInMenu;
    CBoundedLoopScript script({
        [&] {
            // All three must hold: the drag is still running, the title counts as popped and the
            // menu's window is visible. A menu opened by an ordinary click would not pass.
            if (!m_pBars->GetDragSource()->IsDragging() || !pTitle->GetPopped() || !::IsWindowVisible(pMenu->m_hWnd))
                return false;
            bMenuOpenedWhileDragging = true;
            PumpFor(150);
            CaptureWindowToBmp(::GetDesktopWindow(), L"cbcustomize_drag_opens_menu.bmp");
            // On into the menu, below its first item's middle.
            CRect rcItem = pMenu->GetControls()->GetAt(0)->GetRect();
            pMenu->ClientToScreen(&rcItem);
            // Three pixels below the first item's middle is in its lower half, so the drop belongs
            // after that item, at index 1, which is where the test looks for the button.
            SendMovesTo(ptTitle, CPoint(rcItem.CenterPoint().x, rcItem.CenterPoint().y + 3), 6);
            return true;
        },
        [&] {
            // The mark stays empty until the menu has worked out a place for the drop, so the
            // button is not released before there is one.
            rcMarkInMenu = pMenu->GetInsertionMark();
            if (rcMarkInMenu.IsRectEmpty())
                return false;
            PumpFor(150);
            CaptureWindowToBmp(::GetDesktopWindow(), L"cbcustomize_drag_into_menu.bmp");
            // The release is sent from the step because the drag's own loop is still waiting for
            // it; the test body sends only the press and the moves to the title.
            SendInputs({MouseInput(MOUSEEVENTF_LEFTUP)});
            return true;
        },
    });
    SendMouseAt(ptFrom, {MOUSEEVENTF_LEFTDOWN});
    SendMovesTo(ptFrom, ptTitle, 8);
    ASSERT_TRUE(PumpUntil([&] { return script.Finished() && !m_pBars->GetDragSource()->IsDragging(); }, 12000));
    PumpFor(200);
    EXPECT_TRUE(bMenuOpenedWhileDragging) << "the menu did not open under the dragged button";
    EXPECT_FALSE(rcMarkInMenu.IsRectEmpty());
    ASSERT_EQ(pMenu->GetControls()->GetCount(), nMenuCount + 1);
    EXPECT_EQ(pMenu->GetControls()->GetAt(1)->GetId(), kFirstToolId + 1) << "the button went elsewhere in the menu";
    EXPECT_EQ(m_pTools->GetControls()->FindControl(kFirstToolId + 1), nullptr) << "the button was copied, not moved";
    CloseCustomizeSheet(pSheet);
}

TEST_F(FieldMenusAndImages, FieldEdgeDraggedInCustomizeModeChangesTheFieldsWidth)
{
    CKitCustomizeSheet* pSheet = OpenSheet();
    ASSERT_NE(pSheet, nullptr);
    struct Case
    {
        CKitControl* pField;
        bool bRightEdge;
        int nShift;  // pointer movement
        int nWidth;  // width afterwards (0: the field's narrowest)
    };
    // The cases build on each other. The edit field goes from 150 to 190; the combo box grows from
    // 120 to 150 because its left edge moves 30 to the left; then the edit field, now 190, is
    // pulled 400 back, far past zero, and must stop at its narrowest.
    const Case cases[] = {
        {m_pEdit, true, 40, 190},
        {m_pCombo, false, -30, 150},
        {m_pEdit, true, -400, 0},
    };
    for (const Case& c : cases)
    {
        // A press selects the field; pressed again at its edge, the edge follows the pointer.
        ClickAt(ScreenCentreOf(c.pField));
        ASSERT_EQ(m_pBars->GetDragControl(), c.pField);
        // Read again for each case, since an earlier resize may have moved this field along the
        // bar.
        CRect rc = c.pField->GetRect();
        m_pFields->ClientToScreen(&rc);
        // The press has to land just inside the field: the rectangle's right side is exclusive, so
        // right - 2 is the last pixel but one, and left + 1 is the second.
        const CPoint ptEdge(c.bRightEdge ? rc.right - 2 : rc.left + 1, rc.CenterPoint().y);
        const int nCount = m_pFields->GetControls()->GetCount();
        DragWithMouse(ptEdge, CPoint(ptEdge.x + c.nShift, ptEdge.y), 8);
        PumpFor(200);
        const int nExpected = c.nWidth != 0 ? c.nWidth : c.pField->GetMinCustomizeWidth();
        EXPECT_EQ(c.pField->GetRect().Width(), nExpected) << c.nShift;
        // Pressing a selected control can also start moving it, so the unchanged count and
        // selection show that the drag was taken as a resize.
        EXPECT_EQ(m_pFields->GetControls()->GetCount(), nCount) << "the field was moved instead";
        EXPECT_EQ(m_pBars->GetDragControl(), c.pField) << "the field is no longer the selection";
    }
    Relayout();
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbcustomize_resized_fields.bmp"));
    CloseCustomizeSheet(pSheet);
}
