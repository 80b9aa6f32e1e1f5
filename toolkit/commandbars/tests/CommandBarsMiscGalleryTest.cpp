// The smaller services of the command bars in a gallery frame: the status
// bar's prompt of the hot control, a toolkit context menu with its own
// icons, a menu bar that keeps customized controls per document type of a
// multi-document frame, and a bar in a rebar band. Screenshots go beside the
// results.
#include "BarProbing.h"
#include "CCommandBarDrawer.h"
#include "CCommandIconStore.h"
#include "CKitCommandBar.h"
#include "CKitCommandBars.h"
#include "CKitFrameWnd.h"
#include "CKitMenuBar.h"
#include "CKitDockBar.h"
#include "CKitReBar.h"
#include "CKitStatusBar.h"
#include "GalleryFrame.h"
#include "InputDriving.h"
#include "MdiDocuments.h"
#include "ToolkitPopupMenu.h"
#include "WindowCapture.h"
#include "window/AfxMessages.h"
#include "window/CFrameWnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The first entry is the text pane that Prompt() reads as pane 0; the other three are the keyboard
// indicators. DefinePanes is told the length separately, so a pane added here also needs the count
// of 4 in SetUp changed.
constexpr UINT kPanes[] = {0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
constexpr int kIdOpen = 201;
constexpr int kIdSave = 202;
constexpr int kIdScan = 203;

// The gallery's frame: it records the commands it gets and what the bars
// tell it of selected controls.
class CMiscFrame : public CKitFrameWnd
{
public:
    // Command ids in order of arrival. Nothing clears the list, so an emptiness check late in a
    // test covers all the steps before it.
    std::vector<UINT> m_commands;
    // The wParam of each WM_COMMANDBAR_CONTROLSELECTED: the address of the selected control, or 0
    // when the selection has ended.
    std::vector<WPARAM> m_selected;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // With a handler info given, the call asks whether a handler exists instead of running
        // one. Claiming 200 to 499 makes the buttons 201 to 203 count as handled, while other ids
        // take the base class's answer.
        if (nCode == CN_COMMAND && pHandlerInfo != nullptr && nID >= 200 && nID < 500)
            return TRUE;
        return CKitFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The low word is the command id; the high word, which carries a notification code, is
        // dropped. The base class is not called, so a command is recorded and goes no further.
        m_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message is noted and still passed on, so recording does not replace what the base
        // frame does with it.
        if (message == WM_COMMANDBAR_CONTROLSELECTED)
            m_selected.push_back(wParam);
        return CKitFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// The pointer moved to a screen point by real input.
void MoveMouseTo(POINT ptScreen)
{
    // The empty list means a move without any button. The pumping lets the bar receive the move
    // before the caller looks at the result.
    SendMouseAt(ptScreen, {});
    PumpFor(100);
}

// Builds a frame with a status bar and one docked bar of three buttons for each test. Tests drive
// it by real input and then read the status bar's pane, the bar's state and the two lists the
// frame records.
class CommandBarsMisc : public testing::Test
{
protected:
    void SetUp() override
    {
        SelectCommandBarDrawingStyle(4);
        m_pFrame = new CMiscFrame;
        // The frame's centre is (330, 230), well below the bar docked at the top, and the tests
        // use that point to park the pointer off the bar. A failed assertion here ends SetUp; the
        // test body is then skipped, but TearDown still runs.
        ASSERT_TRUE(m_pFrame->Create(nullptr, L"Pelmo misc", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(30, 30, 630, 430)));
        ASSERT_TRUE(m_statusBar.Create(m_pFrame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
        ASSERT_TRUE(m_statusBar.DefinePanes(kPanes, 4));
        ASSERT_TRUE(m_pFrame->InitCommandBars());
        // Fetched after InitCommandBars has succeeded; everything below adds and docks through
        // this pointer.
        m_pBars = m_pFrame->GetCommandBars();
        m_pBar = new CKitCommandBar;
        m_pBar->EnableBarDocking(0x3F);
        m_pBar->SetTitle(L"Standard");
        const struct
        {
            int nId;
            LPCTSTR lpszCaption;
            LPCTSTR lpszPrompt;
        } buttons[] = {
            {kIdOpen, L"&Open", L"Open a snapshot\nOpen"},
            {kIdSave, L"&Save", L"Save the ticked files\nSave"},
            {kIdScan, L"&Scan", L"Scan the drive again\nScan"},
        };
        for (const auto& button : buttons)
        {
            // The order of adding is the order on the bar: Open, Save, Scan. The keyboard test
            // depends on it when Right goes from Save to Scan.
            CKitControl* pControl = m_pBar->GetControls()->Add(kControlButton, button.nId);
            // A prompt has two parts split by a newline, and the status bar shows the first: "Save
            // the ticked files\nSave" appears there as "Save the ticked files".
            pControl->SetPrompt(button.lpszPrompt);
            pControl->SetCaption(button.lpszCaption);
            pControl->m_nStyle = 1;
        }
        m_pBars->AddBar(m_pBar);
        ASSERT_TRUE(m_pBars->DockCommandBar(m_pBar, nullptr, CKitCommandBars::kDockTop));
        // This is the idle text the tests expect back once no control is selected, so it is set
        // before any input is sent.
        m_statusBar.SetWindowText(L"Ready");
        // Comes last so that the buttons have their rectangles before a test asks for
        // ControlCentre.
        Layout();
    }
    void TearDown() override
    {
        // No delete follows, because an MFC-style frame object deletes itself once its window is
        // gone. The drawer is released after the windows that paint with it.
        m_pFrame->DestroyWindow();
        ReleaseCommandBarDrawer();
    }
    void Layout() { RelayoutFrame(m_pFrame); }
    // Looks the control up and measures it on each call, so the point is right after a new layout
    // too. It is in screen coordinates, as real input needs, and the id must be on the bar.
    CPoint ControlCentre(int nId) { return ScreenCentreOf(m_pBar, m_pBar->GetControls()->FindControl(nId)); }
    CString Prompt() const { return m_statusBar.GetPaneText(0); }
    // Prompts follow real input with a delay, so this pumps messages until the text matches and
    // gives false after 2000 ms. It returns at once if the text already matches, so it cannot show
    // that a prompt stayed unchanged.
    bool PromptBecomes(LPCTSTR lpszText)
    {
        return PumpUntil([&] { return Prompt() == lpszText; }, 2000);
    }

    CMiscFrame* m_pFrame = nullptr;
    CKitCommandBars* m_pBars = nullptr;
    CKitStatusBar m_statusBar;
    CKitCommandBar* m_pBar = nullptr;
};
} // namespace

TEST_F(CommandBarsMisc, HotControlShowsItsPromptOnTheStatusBarUntilTheSelectionEnds)
{
    // Real keys go to the foreground window, so the frame must be in front before the keyboard
    // steps.
    m_pFrame->SetForegroundWindow();
    CRect rcFrame;
    m_pFrame->GetWindowRect(&rcFrame);
    // Starts with the pointer off the bar; if it already rested on a button, the idle text would
    // not be showing.
    MoveMouseTo(rcFrame.CenterPoint());
    EXPECT_EQ(Prompt(), CString(L"Ready"));
    CKitControl* pSave = m_pBar->GetControls()->FindControl(kIdSave);

    // The pointer over a button: its description; over the next one, that
    // one's; away from the bar, the idle message again.
    MoveMouseTo(ControlCentre(kIdSave));
    EXPECT_TRUE(PromptBecomes(L"Save the ticked files")) << static_cast<LPCTSTR>(Prompt());
    ASSERT_FALSE(m_pFrame->m_selected.empty());
    EXPECT_EQ(m_pFrame->m_selected.back(), reinterpret_cast<WPARAM>(pSave)) << "the site hears which control";
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cb_misc_prompt.bmp"));
    MoveMouseTo(ControlCentre(kIdScan));
    EXPECT_TRUE(PromptBecomes(L"Scan the drive again")) << static_cast<LPCTSTR>(Prompt());
    MoveMouseTo(rcFrame.CenterPoint());
    EXPECT_TRUE(PromptBecomes(L"Ready")) << static_cast<LPCTSTR>(Prompt());
    EXPECT_EQ(m_pFrame->m_selected.back(), 0u) << "and that none is selected any more";

    // By keyboard: Alt+S is ambiguous ("&Save", "&Scan"), so Save becomes hot
    // without running; Right walks on; Escape leaves.
    PressWithModifier(VK_MENU, 'S');
    // The pointer was moved off the bar before this, so the hot button comes from the keyboard
    // alone.
    EXPECT_EQ(m_pBar->GetHotIndex(), pSave->GetIndex());
    EXPECT_TRUE(PromptBecomes(L"Save the ticked files")) << static_cast<LPCTSTR>(Prompt());
    PressKey(VK_RIGHT);
    EXPECT_TRUE(PromptBecomes(L"Scan the drive again")) << static_cast<LPCTSTR>(Prompt());
    PressKey(VK_ESCAPE);
    EXPECT_EQ(m_pBar->GetTrackingMode(), 0);
    EXPECT_TRUE(PromptBecomes(L"Ready")) << static_cast<LPCTSTR>(Prompt());
    EXPECT_TRUE(m_pFrame->m_commands.empty()) << "selecting runs nothing";

    // With the prompts switched off the status bar keeps its text; the site
    // still hears of the selection.
    m_pBars->GetSettings()->m_bStatusBarPrompts = FALSE;
    // Counted before the move, so that a larger count afterwards proves a new notification and not
    // an old one.
    const size_t nHeard = m_pFrame->m_selected.size();
    MoveMouseTo(ControlCentre(kIdOpen));
    // A fixed wait, since the text is expected not to change: PromptBecomes(L"Ready") would
    // succeed before the bar had reacted at all.
    PumpFor(200);
    EXPECT_EQ(Prompt(), CString(L"Ready"));
    EXPECT_GT(m_pFrame->m_selected.size(), nHeard);
    MoveMouseTo(rcFrame.CenterPoint());
}

namespace
{
constexpr UINT kContextMenus = 9014;  // popup 1 is the edit field's menu
constexpr int kEditIcons = 9017;      // the toolbar of that menu's icons
constexpr int kIdEditCopy = 0xE122;

// What a thread timer does once the context menu is up: finds the popup bar,
// notes where its Copy item takes its icon from, takes a screenshot and types
// a key.
struct ContextMenuScript
{
    // The first three fields are input and are filled by position, so their order matters; the
    // last three are results written by the timer callback.
    HWND hFrame = nullptr;
    WORD nKey = 0;
    const wchar_t* pszShot = nullptr;
    bool bFound = false;
    // True when the popup has an icon store and also resolves its icons to that one, not to
    // another.
    bool bOwnStore = false;
    bool bCopyIcon = false;
};
// Global because a timer procedure has no parameter through which the test could hand over its own
// data.
ContextMenuScript g_contextScript;

// Stops at the first visible popup bar of the thread and stores it through lParam. Windows without
// a permanent object give null and are passed over; when nothing matches, the caller's pointer
// stays null.
BOOL CALLBACK FindPopupBar(HWND hWnd, LPARAM lParam)
{
    auto* pBar = dynamic_cast<CKitCommandBar*>(CWnd::FromHandlePermanent(hWnd));
    if (pBar == nullptr || pBar->GetPosition() != kBarPopup || !::IsWindowVisible(hWnd))
        return TRUE;
    *reinterpret_cast<CKitCommandBar**>(lParam) = pBar;
    return FALSE;
}

// Runs inside the menu's message loop while the test is blocked in TrackToolkitPopupMenu. The
// timer is killed first, as it would otherwise fire again every 400 ms. The key is sent even when
// no popup was found.
void CALLBACK RunContextScript(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    ::KillTimer(nullptr, nTimer);
    CKitCommandBar* pPopup = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindPopupBar, reinterpret_cast<LPARAM>(&pPopup));
    if (pPopup != nullptr)
    {
        g_contextScript.bFound = true;
        g_contextScript.bOwnStore = pPopup->GetOwnIconManager() != nullptr &&
                                    pPopup->ResolveIconManager() == pPopup->GetOwnIconManager();
        CKitControl* pCopy = pPopup->GetControls()->FindControl(kIdEditCopy);
        g_contextScript.bCopyIcon = pCopy != nullptr && pCopy->GetIcon(16) != nullptr;
    }
    // Taken before the key is sent, because the key closes the menu.
    if (g_contextScript.pszShot != nullptr)
        CaptureWindowToBmp(g_contextScript.hFrame, g_contextScript.pszShot);
    // One press and one release. Without the release the key would stay down for whatever input
    // follows.
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    // Letter keys have their uppercase character code as virtual key, which is why a case can
    // simply say 'C'.
    inputs[0].ki.wVk = g_contextScript.nKey;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}
} // namespace

TEST_F(CommandBarsMisc, ToolkitContextMenuRunsAsAPopupBarWithItsOwnIcons)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kContextMenus));
    // Positions count from zero, so this is the second popup. It still belongs to the loaded menu,
    // which therefore has to live until both cases have run.
    CMenu* pEditMenu = CMenu::FromHandle(::GetSubMenu(menu.m_hMenu, 1));
    ASSERT_NE(pEditMenu->m_hMenu, nullptr);
    // The icons are the popup's own: the process-wide store has none of them.
    ASSERT_EQ(GetCommandIconStore()->GetIcon(kIdEditCopy, 16), nullptr);
    m_pFrame->SetForegroundWindow();
    PumpFor(100);
    CRect rcFrame;
    m_pFrame->GetWindowRect(&rcFrame);
    const CPoint at = rcFrame.CenterPoint();
    struct Case
    {
        WORD nKey;
        int nExpected;
        const wchar_t* pszShot;
    };
    const Case cases[] = {
        {'C', kIdEditCopy, L"cb_misc_context_menu.bmp"},  // the mnemonic chooses Copy
        {VK_ESCAPE, 0, nullptr},                           // dismissed: nothing chosen
    };
    for (const Case& c : cases)
    {
        // Assigning the whole struct also sets the three results back to false, so the second case
        // cannot pass on what the first one found.
        g_contextScript = {m_pFrame->m_hWnd, c.nKey, c.pszShot};
        ::SetTimer(nullptr, 0, 400, RunContextScript);
        // Returns only when the menu has ended, so the timer has to be started before it. With
        // TPM_RETURNCMD the chosen id is the result, and 0 means nothing was chosen.
        const int nResult = TrackToolkitPopupMenu(pEditMenu, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, m_pFrame,
                                                  kEditIcons);
        // The key is printed as a number on failure: 67 for 'C', 27 for Escape.
        EXPECT_EQ(nResult, c.nExpected) << c.nKey;
        EXPECT_TRUE(g_contextScript.bFound) << "the menu ran as a popup bar";
        EXPECT_TRUE(g_contextScript.bOwnStore) << "with an icon store of its own";
        EXPECT_TRUE(g_contextScript.bCopyIcon) << "which holds the Copy icon";
    }
    EXPECT_TRUE(m_pFrame->m_commands.empty()) << "a returned command is not sent";
    EXPECT_EQ(GetCommandIconStore()->GetIcon(kIdEditCopy, 16), nullptr) << "the process-wide store stays as it was";
}

namespace
{
constexpr UINT kFrameMenu = 2101;
constexpr UINT kTextMenu = 2102;
constexpr UINT kPictureMenu = 2103;

// A multi-document frame that holds command bars as the program's frame
// does; customization is allowed when it says it handles the customize
// command.
class CMdiGalleryFrame : public CMDIFrameWnd
{
public:
    CKitCommandBars* m_pBars = nullptr;
    BOOL m_bCustomizable = TRUE;

    ~CMdiGalleryFrame() override
    {
        // The frame gives back its reference to the bars here; the pointer is still null if the
        // frame goes before they were made.
        if (m_pBars != nullptr)
            m_pBars->InternalRelease();
    }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // The answer to this question is what decides whether customization is allowed, so the
        // flag must be set before the bars ask. The base class is not consulted for it.
        if (nID == ID_COMMANDBARS_CUSTOMIZE && nCode == CN_COMMAND && pHandlerInfo != nullptr)
            return m_bCustomizable;
        return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};

HWND CreateDocument(HWND hClient, LPCWSTR lpszTitle)
{
    return CreateMdiDocument(hClient, lpszTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 240, 140);
}

// Compares the whole caption, ampersand included: "&Edit" is found, "Edit" is not. Returns the
// first match, or null.
CKitControl* FindByCaption(CKitControls* pControls, LPCTSTR lpszCaption)
{
    for (int i = 0; i < pControls->GetCount(); ++i)
        if (pControls->GetAt(i)->GetCaption() == lpszCaption)
            return pControls->GetAt(i);
    return nullptr;
}

// By default lists the menu titles in bar order; with TRUE it lists the temporary controls
// instead, which are the maximized child's window buttons.
std::vector<CString> Captions(CKitControls* pControls, BOOL bTemporary = FALSE)
{
    std::vector<CString> captions;
    for (int i = 0; i < pControls->GetCount(); ++i)
        if (pControls->GetAt(i)->IsTemporary() == bTemporary)
            captions.push_back(pControls->GetAt(i)->GetCaption());
    return captions;
}
} // namespace

TEST(CommandBarsMdiMenus, CustomizedMenuOfEachDocumentTypeComesBackWithItsDocument)
{
    SelectCommandBarDrawingStyle(4);
    struct Case
    {
        BOOL bCustomizable;
        std::vector<CString> back;  // the text document's menu when it is active again
        const wchar_t* pszShot;
    };
    const Case cases[] = {
        {TRUE, {L"&Document", L"&Window"}, L"cb_misc_mdi_menus.bmp"},  // kept as the user left it
        {FALSE, {L"&File", L"&Edit", L"&Window"}, nullptr},           // made again from the menu
    };
    for (const Case& c : cases)
    {
        auto* pFrame = new CMdiGalleryFrame;
        pFrame->m_bCustomizable = c.bCustomizable;
        ASSERT_TRUE(pFrame->Create(nullptr, L"Pelmo documents", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   CRect(40, 40, 640, 440)));
        // The free area holds the MDI client, made here when the frame made none.
        if (pFrame->m_hWndMDIClient == nullptr)
        {
            pFrame->m_hWndMDIClient = CreateMdiClient(
                pFrame->m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES, 100, 100);
        }
        const HWND hClient = pFrame->m_hWndMDIClient;
        ASSERT_NE(hClient, nullptr);
        ::SetMenu(pFrame->m_hWnd, ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kFrameMenu)));
        pFrame->m_pBars = static_cast<CKitCommandBars*>(RUNTIME_CLASS(CKitCommandBars)->CreateObject());
        CKitCommandBars* pBars = pFrame->m_pBars;
        pBars->AttachToFrame(pFrame);
        EXPECT_EQ(pBars->IsCustomizationAllowed(), c.bCustomizable);
        pBars->CreateDockBars();
        // The bars are attached to the frame and the dock bars made before this. The frame already
        // carries the same menu, which the menu bar takes over from it.
        auto* pMenuBar = dynamic_cast<CKitMenuBar*>(pBars->CreateMenuBar(L"Menu Bar", kFrameMenu));
        ASSERT_NE(pMenuBar, nullptr);
        EXPECT_EQ(::GetMenu(pFrame->m_hWnd), nullptr) << "the menu bar took the frame's menu";
        // Fetched once and used through all the switches below: the collection stays the same
        // object while its contents change with the document.
        CKitControls* pControls = pMenuBar->GetControls();

        // Two document types; each child names its menu as a frame does.
        HMENU hTextMenu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTextMenu));
        HMENU hPictureMenu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPictureMenu));
        // These objects wrap child windows created elsewhere, so both are detached before the
        // frame destroys those windows.
        CFrameWnd text, picture;
        ASSERT_TRUE(text.Attach(CreateDocument(hClient, L"Text")));
        // The menu bar tells document types apart by this id, so it is set before the document is
        // first activated.
        text.m_nIDHelp = kTextMenu;
        ASSERT_TRUE(picture.Attach(CreateDocument(hClient, L"Picture")));
        picture.m_nIDHelp = kPictureMenu;
        // Both messages are sent, not posted, so the child is already active when its menu
        // arrives.
        auto activate = [&](CFrameWnd& document, HMENU hMenu) {
            ::SendMessageW(hClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(document.m_hWnd), 0);
            ::SendMessageW(hClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenu), 0);
            PumpFor(100);
        };
        ::SendMessageW(hClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(text.m_hWnd), 0);
        pFrame->RecalcLayout();

        activate(text, hTextMenu);
        EXPECT_EQ(pMenuBar->GetCurrentMenuId(), kTextMenu);
        EXPECT_EQ(Captions(pControls), (std::vector<CString>{L"&File", L"&Edit", L"&Window"}));
        // The user changes the text document's menu: Edit goes, File is renamed.
        CKitControl* pEdit = FindByCaption(pControls, L"&Edit");
        CKitControl* pFile = FindByCaption(pControls, L"&File");
        ASSERT_NE(pEdit, nullptr);
        ASSERT_NE(pFile, nullptr);
        pControls->Remove(pEdit);
        // Overrides the caption without changing the control's id, so the control can still be
        // found by id after the switches.
        pFile->m_strCustomCaption = L"&Document";

        activate(picture, hPictureMenu);
        EXPECT_EQ(pMenuBar->GetCurrentMenuId(), kPictureMenu);
        EXPECT_EQ(Captions(pControls), (std::vector<CString>{L"&File", L"&Picture", L"&Help"}));
        if (c.bCustomizable)
        {
            // While the picture document is active, the text document's changed set waits under
            // its menu id, 2102.
            ASSERT_NE(pMenuBar->GetKeptMenuControls(kTextMenu), nullptr);
            EXPECT_EQ(Captions(pMenuBar->GetKeptMenuControls(kTextMenu), TRUE).size(), 0u)
                << "no window control is kept with a menu";
        }

        activate(text, hTextMenu);
        EXPECT_EQ(pMenuBar->GetCurrentMenuId(), kTextMenu);
        EXPECT_EQ(Captions(pControls), c.back);
        if (c.bCustomizable)
        {
            // The old pointer may be used in this case because the controls were kept. In the
            // other case they are made again from the menu, and pFile may no longer exist.
            EXPECT_EQ(pControls->FindControl(pFile->GetId()), pFile) << "the very controls the user changed";
            ASSERT_NE(pControls->GetOriginalControls(), nullptr);
            EXPECT_EQ(Captions(pControls->GetOriginalControls()), (std::vector<CString>{L"&File", L"&Edit", L"&Window"}))
                << "the original set is the menu's";
            EXPECT_TRUE(pControls->IsChanged());
            EXPECT_EQ(pMenuBar->GetKeptMenuControls(kTextMenu), nullptr) << "taken out while shown";
            EXPECT_NE(pMenuBar->GetKeptMenuControls(kPictureMenu), nullptr);
            EXPECT_NE(pMenuBar->GetKeptMenuControls(kFrameMenu), nullptr);
        }
        // The maximized child's window buttons are there once, after the titles.
        const std::vector<CString> windowControls = Captions(pControls, TRUE);
        EXPECT_EQ(windowControls.size(), 3u) << "minimize, restore and close";
        pFrame->RecalcLayout();
        // Forces painting now, so that the screenshot shows the menu bar as it stands after the
        // switch.
        pFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpFor(100);
        if (c.pszShot != nullptr)
        {
            EXPECT_TRUE(CaptureWindowToBmp(pFrame->m_hWnd, c.pszShot));
        }

        // No document menu: the frame's own menu comes back.
        ::SendMessageW(hClient, WM_MDISETMENU, 0, 0);
        EXPECT_EQ(pMenuBar->GetCurrentMenuId(), kFrameMenu);
        // The same in both cases, as the test never edits the frame's own menu.
        EXPECT_EQ(Captions(pControls), (std::vector<CString>{L"&File", L"&Window"}));

        text.Detach();
        picture.Detach();
        // The document menus are destroyed after the frame, when no window is left that could
        // still use them.
        pFrame->DestroyWindow();
        ::DestroyMenu(hTextMenu);
        ::DestroyMenu(hPictureMenu);
    }
    ReleaseCommandBarDrawer();
}

TEST_F(CommandBarsMisc, BarInARebarBandIsLaidOutAndClickedThere)
{
    EXPECT_FALSE(m_pBars->AddBarToReBar(m_pBar)) << "no rebar yet";
    EXPECT_EQ(m_pBars->GetReBar(), nullptr);
    // A local object, so it goes at the end of the test body, before TearDown destroys the frame.
    // The bar is taken out of it before that.
    CKitReBar reBar;
    ASSERT_TRUE(reBar.Create(m_pFrame));
    // Creating the rebar on the frame is enough for the bars to know it; no separate call
    // registers it.
    ASSERT_EQ(m_pBars->GetReBar(), &reBar);
    // Set before the bar joins the rebar, since the new band takes its id from it; it is read back
    // below as 300.
    m_pBar->m_nBarId = 300;
    // Switched on so that the check below can see it being cleared.
    m_pBar->m_dwStyle |= kBarStyleGripper;
    ASSERT_TRUE(m_pBars->AddBarToReBar(m_pBar));
    EXPECT_EQ(reBar.GetBandCount(), 1);
    EXPECT_EQ(reBar.GetToolBarAt(0), m_pBar);
    EXPECT_EQ(::GetParent(m_pBar->m_hWnd), reBar.m_hWnd) << "the band holds the bar's window";
    EXPECT_EQ(m_pBar->m_pDockBar, nullptr) << "out of its dock bar";
    EXPECT_TRUE(m_pBars->GetDockBar(CKitCommandBars::kDockTop)->GetRows().Rows().empty());
    EXPECT_EQ(m_pBar->m_dwStyle & kBarStyleGripper, 0u) << "the band draws the gripper";
    REBARBANDINFOW band = {};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_ID;
    ASSERT_TRUE(reBar.SendMessage(RB_GETBANDINFOW, 0, reinterpret_cast<LPARAM>(&band)));
    EXPECT_EQ(band.wID, 300u) << "the band's id is the bar's";

    m_pFrame->SetForegroundWindow();
    Layout();
    CRect rcReBar, rcBar, rcClient;
    reBar.GetWindowRect(&rcReBar);
    m_pBar->GetWindowRect(&rcBar);
    m_pFrame->GetClientRect(&rcClient);
    // Brings the client area into screen coordinates, the same as the two window rectangles it is
    // compared with.
    m_pFrame->ClientToScreen(&rcClient);
    EXPECT_EQ(rcReBar.top, rcClient.top) << "the rebar takes the frame's top";
    EXPECT_GE(rcReBar.Height(), rcBar.Height());
    EXPECT_TRUE(CRect().IntersectRect(rcReBar, rcBar)) << "the bar shows inside its band";
    CKitControl* pSave = m_pBar->GetControls()->FindControl(kIdSave);
    EXPECT_FALSE(pSave->GetRect().IsRectEmpty()) << "its controls are laid out";
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cb_misc_rebar.bmp"));
    ClickAt(ControlCentre(kIdSave));
    // Compares the whole list, so a second command from the same click would fail as well.
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{static_cast<UINT>(kIdSave)}) << "clicked in the band, it runs";

    EXPECT_EQ(m_pBars->RemoveBar(m_pBar), 0);
    EXPECT_EQ(reBar.GetBandCount(), 0) << "a removed bar leaves its band";
    // The bar may be gone after its removal, so the fixture's pointer to it is dropped.
    m_pBar = nullptr;
}
