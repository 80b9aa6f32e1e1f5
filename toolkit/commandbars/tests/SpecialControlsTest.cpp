// The special controls in a frame driven as a user would: the recent-file,
// toolbar and MDI window lists that expand into generated items at layout,
// the label, the grid selector and a control hosting a child window. A
// watchdog ends the process when a step hangs (a layout that never settles
// spins inside the paint or the pump), so a hang fails instead of stalling
// the run. Screenshots go beside the results.
#include "BarProbing.h"
#include "CKitCommandBars.h"
#include "CKitPropExchangeArchive.h"
#include "CKitFrameWnd.h"
#include "CKitToolBar.h"
#include "CMenuSoundPlayer.h"
#include "CCommandBarDrawer.h"
#include "GalleryFrame.h"
#include "InputDriving.h"
#include "MdiDocuments.h"
#include "ScreenPixels.h"
#include "WindowCapture.h"
#include "special/CKitControlCustom.h"
#include "special/CKitControlOleItems.h"
#include "special/CKitControlWorkspaceActions.h"
#include "CKitTabClientWnd.h"
#include "special/CKitControlRecentFileList.h"
#include "special/CKitControlSelector.h"
#include "special/CKitControlToolbars.h"
#include "special/CKitControlWindowList.h"
#include "special/ListItemCaption.h"
#include "window/CCmdUI.h"
#include "window/CRecentFileList.h"
#include "window/CWinApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cstdio>
#include <thread>
#include <string>
#include <vector>

namespace
{

constexpr UINT kOpenCommand = 0x8110;
constexpr UINT kTableCommand = 0x8111;
// CSpecialFrame treats the sixteen ids from here, 0xE110 to 0xE11F, as entries 0 to 15 of the
// recent-file list. The second file therefore runs 0xE111.
constexpr UINT kFirstRecentCommand = 0xE110;
constexpr UINT kRecentPlaceholderId = 35003;
// The budget covers a whole test with its SetUp and TearDown, not a single step, because the
// watchdog is armed once per test.
constexpr DWORD kStepBudgetMs = 20000;

// Ends the process when a test runs longer than its budget: the layouts
// under test run synchronously, so a loop in them never returns to a
// bounded wait of the test itself.
class HangWatchdog
{
public:
    // The thread starts in the constructor body, not in an initializer. By then the flag, the
    // start tick and the name buffer, declared after m_thread, have their first values, so the
    // loop never reads them uninitialised.
    HangWatchdog()
    {
        m_thread = std::thread([this] {
            while (!m_bQuit)
            {
                ::Sleep(100);
                // The start is read once into a local. The test thread may disarm between the zero
                // check and the subtraction, and a second read would then subtract zero and look
                // like a huge overrun.
                const DWORD dwStart = m_dwStart;
                if (dwStart != 0 && ::GetTickCount() - dwStart > kStepBudgetMs)
                {
                    std::fprintf(stderr, "HANG: %s did not finish within %lu ms\n", m_szName,
                                 static_cast<unsigned long>(kStepBudgetMs));
                    // TerminateProcess runs no cleanup of the C runtime, so the message is flushed
                    // by hand before the process ends with exit code 3.
                    std::fflush(stderr);
                    ::TerminateProcess(::GetCurrentProcess(), 3);
                }
            }
        });
    }
    // The flag must be set before the join, or the join would wait for ever. The loop sees it
    // after its current sleep of 100 ms. A std::thread still joinable at its destruction would end
    // the program.
    ~HangWatchdog()
    {
        m_bQuit = true;
        m_thread.join();
    }
    // Starts the budget for one test. The name is copied before the start tick is stored, so a
    // watchdog that was disarmed cannot report a half-written name. Names longer than 199
    // characters are cut to fit the buffer.
    void Arm(const char* pszName)
    {
        ::lstrcpynA(m_szName, pszName, static_cast<int>(sizeof(m_szName)));
        m_dwStart = ::GetTickCount() | 1;
    }
    void Disarm() { m_dwStart = 0; }

private:
    std::thread m_thread;
    // Written by the test thread and read by the watchdog thread, hence atomic, like the start
    // tick below.
    std::atomic<bool> m_bQuit{false};
    // Zero means disarmed: the loop then only sleeps and measures nothing.
    std::atomic<DWORD> m_dwStart{0};
    char m_szName[200] = {};
};

// Exists between SetUpTestSuite and TearDownTestSuite of the SpecialControls fixture. The plain
// ListItemCaptions test does not use it.
HangWatchdog* g_pWatchdog = nullptr;

// Records commands and notifications; the recent-file commands are enabled
// while their entry exists, as an application's handler keeps them.
class CSpecialFrame : public CKitFrameWnd
{
public:
    // Ids of the commands that were run, in order. Tests clear it just before a click and then
    // compare the whole vector, so a command sent twice fails as well.
    std::vector<UINT> m_commands;
    // Notification codes taken from WM_COMMANDBAR_EXECUTE, in order of arrival, whether or not a
    // command followed.
    std::vector<UINT> m_notifications;

    // Stands in for an application's handlers. Ids from 0x8000 to 0xEFFF are answered here, both
    // for updating and for running. Other ids, and other notification codes, go on to the base
    // class.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nID >= 0x8000 && nID < 0xF000 && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra != nullptr)
        {
            BOOL bEnable = TRUE;
            if (nID >= kFirstRecentCommand && nID < kFirstRecentCommand + 16)
            {
                CRecentFileList* pList = AfxGetApp()->m_pRecentFileList;
                const int nIndex = static_cast<int>(nID - kFirstRecentCommand);
                // The order of the tests matters: the list must exist and the index must be within
                // its size before the entry is read. With two files, 0xE111 gives index 1 and is
                // enabled, while 0xE112 gives index 2 and is greyed. With no list, the whole range
                // is greyed.
                bEnable = pList != nullptr && nIndex < pList->GetSize() && !(*pList)[nIndex].IsEmpty();
            }
            static_cast<CCmdUI*>(pExtra)->Enable(bEnable);
            return TRUE;
        }
        // No customize command: customization is not allowed, as in the program.
        if (nID >= 0x8000 && nID < 0xF000 && nID != ID_COMMANDBARS_CUSTOMIZE && nCode == static_cast<int>(CN_COMMAND))
        {
            // A handler-info pointer means the caller only asks whether a handler exists. The
            // answer is still yes, but nothing is recorded, so m_commands holds real runs only.
            if (pHandlerInfo == nullptr)
                m_commands.push_back(nID);
            return TRUE;
        }
        return CKitFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    // Notes the code before the base class handles the message, so a notification is recorded even
    // if its handling goes on to send a command. Messages without a ControlNotify in lParam are
    // not recorded.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMANDBAR_EXECUTE && lParam != 0)
            m_notifications.push_back(reinterpret_cast<ControlNotify*>(lParam)->hdr.code);
        return CKitFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// A multi-document frame with an MDI client: a click on a window-list item
// sends the child's id, which activates that child.
class CSpecialMdiFrame : public CMDIFrameWnd
{
public:
    CKitCommandBars* m_pCommandBars = nullptr;

    // Ids from 0xFF00 up belong to the MDI children, because the tests create the client with
    // 0xFF00 as its first child id. They are always enabled, and running one looks the child up by
    // that id. An id with no child does nothing but still counts as handled.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nID >= 0xFF00 && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra != nullptr)
        {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        if (nID >= 0xFF00 && nCode == static_cast<int>(CN_COMMAND))
        {
            if (pHandlerInfo == nullptr)
                if (HWND hChild = ::GetDlgItem(m_hWndMDIClient, static_cast<int>(nID)))
                    ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hChild), 0);
            return TRUE;
        }
        // A tab workspace in the client answers its own commands.
        if (CWnd* pClient = CWnd::FromHandlePermanent(m_hWndMDIClient))
            if (pClient->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
                return TRUE;
        return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};

// Makes a small child at a default position. Without bVisible the WS_VISIBLE style is left out.
HWND CreateDocument(HWND hClient, LPCWSTR pszTitle, BOOL bVisible)
{
    return CreateMdiDocument(hClient, pszTitle, WS_OVERLAPPEDWINDOW | (bVisible ? WS_VISIBLE : 0), CW_USEDEFAULT,
                             CW_USEDEFAULT, 180, 90);
}

// The cursor is placed first and the event carries no offset, so a button event lands at the given
// point. SendInput only queues the event, so callers must pump messages before they check its
// effect.
void SendMouse(DWORD dwFlags, CPoint ptScreen)
{
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = dwFlags;
    ::SendInput(1, &input, sizeof(INPUT));
}

// The bar's controls with id, hide flags and rectangle, for failure messages.
std::string Describe(CKitControls* pControls)
{
    std::string text;
    for (int i = 0; i < pControls->GetCount(); ++i)
    {
        CKitControl* p = pControls->GetAt(i);
        const CRect rc = p->GetRect();
        // A longer description is cut by snprintf to 159 characters and stays terminated, so an
        // odd rectangle cannot overrun the buffer.
        char line[160];
        std::snprintf(line, sizeof(line), "[%d id %#x hide %#lx flags %#lx rect %ld,%ld-%ld,%ld] ", i, p->GetId(),
                      static_cast<unsigned long>(p->GetHideFlags()), static_cast<unsigned long>(p->GetFlags()),
                      rc.left, rc.top, rc.right, rc.bottom);
        text += line;
    }
    return text;
}

// The bar's own controls (the toolbar's expand and close buttons) left out.
int CountListed(CKitControls* pControls)
{
    // Ids 9399 to 9406, both ends included, are skipped. Hidden controls do count, so Open, a
    // hidden placeholder and two generated items give 4.
    int nCount = 0;
    for (int i = 0; i < pControls->GetCount(); ++i)
        if (pControls->GetAt(i)->GetId() < 9399 || pControls->GetAt(i)->GetId() > 9406)
            ++nCount;
    return nCount;
}

// Gives the captions by index and includes hidden controls, so a hidden placeholder's caption
// appears in the expected lists too.
std::vector<CString> Captions(CKitControls* pControls)
{
    std::vector<CString> captions;
    for (int i = 0; i < pControls->GetCount(); ++i)
        captions.push_back(pControls->GetAt(i)->GetCaption());
    return captions;
}

// Gives each test a fresh frame with its own command bars, while the application object and the
// watchdog thread are shared by the suite. Tests build bars through m_pBars, call Relayout to
// bring them on screen, drive them with real mouse input and read the result from the controls and
// the frame's recorded vectors.
class SpecialControls : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pApp = StartGalleryApp(L"CommandBars Special Controls");
        g_pWatchdog = new HangWatchdog;
    }
    // Deleting the watchdog joins its thread, so no watching goes on while the drawing resources
    // are released.
    static void TearDownTestSuite()
    {
        delete g_pWatchdog;
        g_pWatchdog = nullptr;
        ReleaseGalleryDrawing();
    }

    // The watchdog is armed before the frame is created, so a hang during creation or the first
    // layout is caught as well. The pump at the end lets the new window paint and come to the
    // foreground before the test sends input.
    void SetUp() override
    {
        g_pWatchdog->Arm(testing::UnitTest::GetInstance()->current_test_info()->name());
        m_pFrame = new CSpecialFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, L"Pelmo special controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(40, 40, 720, 420)));
        ASSERT_TRUE(m_pFrame->InitCommandBars());
        // Borrowed from the frame: the fixture does not release it, and it must not be used after
        // TearDown destroys the frame.
        m_pBars = m_pFrame->GetCommandBars();
        ::SetForegroundWindow(m_pFrame->m_hWnd);
        PumpFor(100);
    }
    // Runs even when an ASSERT in SetUp or in the test body failed, so it has to cope with open
    // popups and a missing frame. The watchdog is disarmed last, which keeps the closing and the
    // final pump within the budget.
    void TearDown() override
    {
        CKitCommandBars::ClosePopups();
        // The list was a local of the test body and is gone by now. The pointer is cleared before
        // the frame is destroyed and messages are pumped, since command updates read the list
        // through it.
        s_pApp->m_pRecentFileList = nullptr;
        if (m_pFrame != nullptr)
            m_pFrame->DestroyWindow();
        m_pFrame = nullptr;
        PumpFor(50);
        g_pWatchdog->Disarm();
    }
    // The frame lays its bars out and paints them at once, as a first show does.
    void Relayout() { RelayoutFrame(m_pFrame, 150); }
    // A layout that has settled asks for no further one and leaves nothing to paint.
    static bool IsSettled(CKitCommandBar* pBar)
    {
        // Passing no rectangle and FALSE makes GetUpdateRect a pure question: it reports whether
        // an update region exists and neither erases nor validates anything.
        return !pBar->m_bLayoutPending && !::GetUpdateRect(pBar->m_hWnd, nullptr, FALSE);
    }
    // Uses EXPECT because an ASSERT cannot return from a function with a result. The popup is
    // opened without waiting for a choice, and the pump gives it time for its layout and first
    // paint. Ownership stays with the caller.
    CKitCommandBar* OpenPopup(CKitCommandBar* pPopup, CPoint ptScreen)
    {
        EXPECT_TRUE(pPopup->PopupAt(ptScreen.x, ptScreen.y, nullptr));
        PumpFor(150);
        return pPopup;
    }

    static CWinApp* s_pApp;
    CSpecialFrame* m_pFrame = nullptr;
    // The frame's command bars; see SetUp.
    CKitCommandBars* m_pBars = nullptr;
};

CWinApp* SpecialControls::s_pApp = nullptr;

// Number 0 means no numbering. From 1 to 9 the digit is the access key, 10 marks its zero ("1&0"),
// and from 11 on the number is plain. Each ampersand in the text is doubled so that it shows as
// itself, which turns "a&&b" into "a&&&&b".
TEST(ListItemCaptions, NumberTheItemsAndShowAmpersands)
{
    struct Case
    {
        LPCWSTR pszText;
        int nNumber;
        LPCWSTR pszCaption;
    };
    // The empty text keeps the space after its number, so the caption is "&2 " and not "&2".
    for (const Case& c : {Case{L"R&D", 0, L"R&&D"}, Case{L"a.txt", 1, L"&1 a.txt"}, Case{L"a&&b", 9, L"&9 a&&&&b"},
                          Case{L"a.txt", 10, L"1&0 a.txt"}, Case{L"a.txt", 11, L"11 a.txt"},
                          Case{L"", 2, L"&2 "}})
        EXPECT_EQ(FormatListItemCaption(c.pszText, c.nNumber), CString(c.pszCaption)) << c.nNumber;
}

// Follows one placeholder through four states: expanded behind its items, laid out again, shown
// alone in customization, and greyed for an empty list. Each state is forced by a new layout,
// because the items are generated there.
TEST_F(SpecialControls, RecentFilesOnAToolbarExpandAtLayoutAndTheLayoutSettles)
{
    CRecentFileList recent(0, L"Recent File List", L"File%d", 4);
    recent.Add(L"C:\\docs\\first.txt");
    // The newest file goes to the front, so this one becomes entry 0 with number 1 and first.txt
    // moves to entry 1.
    recent.Add(L"C:\\docs\\R&D.txt");
    // Set before the first layout, since the placeholder reads the list when it expands. The list
    // must stay alive as long as the pointer refers to it.
    s_pApp->m_pRecentFileList = &recent;

    CKitCommandBar* pFiles = m_pBars->CreateToolBar(L"Files", kBarTop);
    ASSERT_NE(pFiles, nullptr);
    CKitControls* pControls = pFiles->GetControls();
    pControls->Add(kControlButton, kOpenCommand)->SetCaption(L"Open");
    CKitControl* pPlaceholder = pControls->Add(kControlButton, kRecentPlaceholderId);
    // Add was asked for a plain button. The id alone makes it a recent-file list, and the rest of
    // the test depends on that.
    ASSERT_NE(dynamic_cast<CKitControlRecentFileList*>(pPlaceholder), nullptr);
    pPlaceholder->SetCaption(L"Recent Files");
    pPlaceholder->m_nStyle = 1;  // captions on the toolbar
    for (int i = 0; i < pControls->GetCount(); ++i)
        pControls->GetAt(i)->m_nStyle = 1;
    // Called while the bar holds no generated items yet. The IsChanged check further down then
    // shows that expanding the list does not mark the bar as changed.
    pControls->CreateOriginalControls();
    // Before the cure this spun for ever inside the first paint.
    Relayout();

    // A new toolbar holds its expand button already, so places are counted
    // from the placeholder.
    auto item = [&](int nOffset) { return pControls->GetAt(pPlaceholder->GetIndex() + nOffset); };
    // Run after the first layout and again after the second. A failed ASSERT in here leaves only
    // the lambda, and the test goes on.
    auto expectItems = [&] {
        // Open, the hidden placeholder and two files make 4. Items added again by a second layout
        // would give 6.
        ASSERT_EQ(CountListed(pControls), 4) << Describe(pControls);
        ASSERT_NE(item(2), nullptr);
        EXPECT_EQ(item(-1)->GetId(), static_cast<int>(kOpenCommand));
        EXPECT_NE(pPlaceholder->GetHideFlags() & kHideByProgram, 0u) << "the placeholder hides behind its items";
        EXPECT_EQ(item(1)->GetId(), static_cast<int>(kFirstRecentCommand));
        EXPECT_EQ(item(1)->GetCaption(), CString(L"&1 C:\\docs\\R&&D.txt"));
        EXPECT_TRUE(item(1)->GetBeginGroup()) << "the list starts a group after the Open button";
        EXPECT_TRUE(item(1)->IsTemporary());
        EXPECT_EQ(item(2)->GetId(), static_cast<int>(kFirstRecentCommand + 1));
        EXPECT_EQ(item(2)->GetCaption(), CString(L"&2 C:\\docs\\first.txt"));
        EXPECT_FALSE(item(2)->GetBeginGroup());
        EXPECT_FALSE(item(2)->GetRect().IsRectEmpty()) << "the items are laid out";
        // Checks the order on screen and not just in the collection: the second file lies to the
        // right of the first.
        EXPECT_GT(item(2)->GetRect().left, item(1)->GetRect().left);
    };
    expectItems();
    EXPECT_TRUE(PumpUntil([&] { return IsSettled(pFiles); }, 2000)) << "the layout asks for no further one";
    EXPECT_FALSE(pControls->IsChanged()) << "generated items are no change of the bar";

    // Every layout builds the items again instead of adding more.
    pFiles->OnRecalcLayout();
    // Generated items are looked up again through item() after this, because a layout replaces
    // them and a pointer kept from before could be stale.
    Relayout();
    expectItems();
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbspecial_recent_toolbar.bmp"));

    // A click on the second item runs the second recent-file command.
    m_pFrame->m_commands.clear();
    const CPoint ptSecond = ScreenCentreOf(item(2));
    ClickAt(ptSecond);
    ASSERT_TRUE(PumpUntil([&] { return !m_pFrame->m_commands.empty(); }, 3000));
    // Entry 1 is the second item, so exactly one command, 0xE111, must have arrived.
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{kFirstRecentCommand + 1})
        << "clicked at " << ptSecond.x << "," << ptSecond.y << " " << Describe(pControls);

    // In customization only the placeholder stays, shown, so only it is stored.
    m_pBars->SetCustomizeMode(TRUE);
    pFiles->OnRecalcLayout();
    Relayout();
    // Only Open and the placeholder are left: the two generated items are gone and nothing takes
    // their place.
    EXPECT_EQ(CountListed(pControls), 2) << Describe(pControls);
    EXPECT_EQ(pPlaceholder->GetHideFlags(), 0u);
    EXPECT_TRUE(pPlaceholder->GetEnabled());
    m_pBars->SetCustomizeMode(FALSE);

    // An empty list shows the placeholder greyed, with no items.
    CRecentFileList empty(0, L"Recent File List", L"File%d", 4);
    // The pointer moves to another list while the first is still alive, so it refers to a valid
    // list throughout. The new layout below picks up the change.
    s_pApp->m_pRecentFileList = &empty;
    pFiles->OnRecalcLayout();
    Relayout();
    EXPECT_EQ(CountListed(pControls), 2) << Describe(pControls);
    EXPECT_EQ(pPlaceholder->GetHideFlags(), 0u);
    // Greyed but not hidden: the hide flags are clear and the rectangle is not empty, so the user
    // still sees where the files will appear.
    EXPECT_FALSE(pPlaceholder->GetEnabled());
    EXPECT_FALSE(pPlaceholder->GetRect().IsRectEmpty());
    EXPECT_TRUE(PumpUntil([&] { return IsSettled(pFiles); }, 2000));
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbspecial_recent_empty.bmp"));
}

// Uses more than ten files so that each form of numbering appears in one menu, then checks that a
// click maps back to the right entry and closes the menu.
TEST_F(SpecialControls, RecentFilesInAMenuFollowTheFileListAndRunTheirCommand)
{
    CRecentFileList recent(0, L"Recent File List", L"File%d", 12);
    // Counts down because each added file goes to the front. f1 is added last and ends up first,
    // so the number in a name equals its place in the list.
    for (int i = 11; i >= 1; --i)
    {
        CString strPath;
        strPath.Format(L"D:\\f%d.txt", i);
        recent.Add(strPath);
    }
    s_pApp->m_pRecentFileList = &recent;

    HMENU hMenu = ::CreatePopupMenu();
    ::AppendMenuW(hMenu, MF_STRING, kOpenCommand, L"&Open...");
    ::AppendMenuW(hMenu, MF_STRING, kFirstRecentCommand, L"Recent File");
    CKitCommandBar* pPopup = CKitCommandBars::NewPopupBar(m_pBars);
    ASSERT_NE(pPopup, nullptr);
    // The bar is filled from the menu and the menu is destroyed right after, so the popup has to
    // work from its own controls.
    pPopup->FillFromMenu(hMenu, TRUE);
    ::DestroyMenu(hMenu);
    CKitControls* pControls = pPopup->GetControls();
    ASSERT_NE(dynamic_cast<CKitControlRecentFileList*>(pControls->GetAt(1)), nullptr) << "the menu's recent-file item";

    CRect rcFrame;
    m_pFrame->GetWindowRect(&rcFrame);
    OpenPopup(pPopup, CPoint(rcFrame.left + 60, rcFrame.top + 60));
    // Open, the placeholder and eleven files. The list would hold twelve, so nothing is cut off
    // here.
    ASSERT_EQ(pControls->GetCount(), 13);
    const std::vector<CString> captions = Captions(pControls);
    // File n stands at index n + 1, after Open and the hidden placeholder.
    EXPECT_EQ(captions[2], CString(L"&1 D:\\f1.txt"));
    EXPECT_EQ(captions[10], CString(L"&9 D:\\f9.txt"));
    EXPECT_EQ(captions[11], CString(L"1&0 D:\\f10.txt"));
    EXPECT_EQ(captions[12], CString(L"11 D:\\f11.txt"));
    EXPECT_TRUE(PumpUntil([&] { return IsSettled(pPopup); }, 2000));
    EXPECT_TRUE(CaptureWindowToBmp(pPopup->m_hWnd, L"cbspecial_recent_menu.bmp"));

    m_pFrame->m_commands.clear();
    // Index 4 less the two controls before the files gives entry 2, and so command 0xE112.
    ClickAt(ScreenCentreOf(pControls->GetAt(4)));
    ASSERT_TRUE(PumpUntil([&] { return !m_pFrame->m_commands.empty(); }, 3000));
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{kFirstRecentCommand + 2}) << "the third file";
    EXPECT_EQ(pPopup->GetTrackingMode(), 0) << "the menu closed";
    // The test made this popup with NewPopupBar and gives up its reference once the menu has
    // closed.
    pPopup->InternalRelease();
}

// Checks the list in both of its forms: the ready-made popup from CreateToolbarsPopup and the
// placeholder that expands inside an ordinary menu. The second part relies on the first having
// made Files visible.
TEST_F(SpecialControls, ToolbarListShowsTheClosableToolbarsAndTogglesOne)
{
    CKitCommandBar* pStandard = m_pBars->CreateToolBar(L"Standard", kBarTop);
    CKitCommandBar* pFiles = m_pBars->CreateToolBar(L"Files", kBarTop);
    auto* pFixed = dynamic_cast<CKitToolBar*>(m_pBars->CreateToolBar(L"Fixed", kBarTop));
    auto* pNoMenu = dynamic_cast<CKitToolBar*>(m_pBars->CreateToolBar(L"Hidden From Menu", kBarTop));
    ASSERT_TRUE(pStandard != nullptr && pFiles != nullptr && pFixed != nullptr && pNoMenu != nullptr);
    // Either setting keeps a toolbar off the list: this bar cannot be closed, and the next one
    // asks not to appear in the menu.
    pFixed->m_bCloseable = FALSE;
    pNoMenu->m_bContextMenuPresent = FALSE;
    for (CKitCommandBar* pBar : {pStandard, pFiles, static_cast<CKitCommandBar*>(pFixed),
                                 static_cast<CKitCommandBar*>(pNoMenu)})
        pBar->GetControls()->Add(kControlButton, kOpenCommand)->SetCaption(L"Open");
    // A hidden toolbar stays on the list, unchecked, since the list is the way to bring it back.
    pFiles->SetVisible(FALSE);
    Relayout();

    // The bars' context menu: one item per listed toolbar, checked while it shows.
    CKitCommandBar* pPopup = m_pBars->CreateToolbarsPopup();
    ASSERT_NE(pPopup, nullptr);
    CKitControls* pControls = pPopup->GetControls();
    // The popup already holds its items before it is opened, and Fixed and Hidden From Menu are
    // absent.
    EXPECT_EQ(Captions(pControls), (std::vector<CString>{L"Standard", L"Files"}));
    ASSERT_EQ(pControls->GetCount(), 2);
    EXPECT_TRUE(pControls->GetAt(0)->GetChecked());
    EXPECT_FALSE(pControls->GetAt(1)->GetChecked());
    CRect rcFrame;
    m_pFrame->GetWindowRect(&rcFrame);
    OpenPopup(pPopup, CPoint(rcFrame.left + 200, rcFrame.top + 120));
    EXPECT_TRUE(CaptureWindowToBmp(pPopup->m_hWnd, L"cbspecial_toolbars_menu.bmp"));
    ClickAt(ScreenCentreOf(pControls->GetAt(1)));
    ASSERT_TRUE(PumpUntil([&] { return pFiles->IsVisible() != FALSE; }, 3000)) << "the click shows the Files bar";
    EXPECT_EQ(pPopup->GetTrackingMode(), 0);
    // The item shows the bar itself and does not go through the frame's command routing.
    EXPECT_TRUE(m_pFrame->m_commands.empty()) << "no command is sent";
    pPopup->InternalRelease();

    // The placeholder in a menu lists the same bars after itself at each layout.
    CKitCommandBar* pMenu = CKitCommandBars::NewPopupBar(m_pBars);
    ASSERT_NE(pMenu, nullptr);
    pMenu->GetControls()->Add(kControlButton, kOpenCommand)->SetCaption(L"&Open");
    CKitControl* pPlaceholder = pMenu->GetControls()->Add(kControlButton, static_cast<int>(ID_COMMANDBARS_TOOLBARS_LIST));
    ASSERT_NE(dynamic_cast<CKitControlToolbars*>(pPlaceholder), nullptr);
    OpenPopup(pMenu, CPoint(rcFrame.left + 200, rcFrame.top + 120));
    EXPECT_EQ(Captions(pMenu->GetControls()).size(), 4u);
    // Open, the hidden placeholder, Standard and Files.
    ASSERT_EQ(pMenu->GetControls()->GetCount(), 4);
    EXPECT_EQ(pMenu->GetControls()->GetAt(2)->GetCaption(), CString(L"Standard"));
    EXPECT_EQ(pMenu->GetControls()->GetAt(3)->GetCaption(), CString(L"Files"));
    // Checked this time because the click in the first popup made Files visible, which shows that
    // the state is read afresh at layout.
    EXPECT_TRUE(pMenu->GetControls()->GetAt(3)->GetChecked());
    ClickAt(ScreenCentreOf(pMenu->GetControls()->GetAt(2)));
    ASSERT_TRUE(PumpUntil([&] { return pStandard->IsVisible() == FALSE; }, 3000)) << "the click hides Standard";
    pMenu->InternalRelease();
}

// Uses an MDI frame of its own beside the fixture's frame, so the test has to destroy that frame
// and release its command bars itself.
TEST_F(SpecialControls, WindowListNamesTheMdiChildrenAndActivatesTheOneClicked)
{
    auto* pMdi = new CSpecialMdiFrame;
    ASSERT_TRUE(pMdi->Create(nullptr, L"Pelmo MDI", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                             CRect(60, 60, 700, 440)));
    // The last argument is the id of the first child. CSpecialMdiFrame answers ids from 0xFF00, so
    // the two values must stay in step.
    pMdi->m_hWndMDIClient = CreateMdiClient(pMdi->m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 620, 340, 0xFF00);
    ASSERT_NE(pMdi->m_hWndMDIClient, nullptr);
    auto* pBars = new CKitCommandBars;
    pBars->AttachToFrame(pMdi);
    pMdi->m_pCommandBars = pBars;

    // Eleven children, one of them hidden: the first nine shown are listed.
    std::vector<HWND> documents;
    // Hidden is at index 4 and is hidden below. Ten children stay visible, so Lambda, the tenth,
    // is the one beyond the limit of nine. Kappa takes number 9.
    for (LPCWSTR pszTitle : {L"Alpha", L"B&eta", L"Gamma", L"Delta", L"Hidden", L"Zeta", L"Eta", L"Theta", L"Iota",
                             L"Kappa", L"Lambda"})
        documents.push_back(CreateDocument(pMdi->m_hWndMDIClient, pszTitle, TRUE));
    for (HWND hDocument : documents)
        ASSERT_NE(hDocument, nullptr);
    ::ShowWindow(documents[4], SW_HIDE);
    ::SendMessageW(pMdi->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(documents[2]), 0);
    PumpFor(150);

    CKitCommandBar* pMenu = CKitCommandBars::NewPopupBar(pBars);
    ASSERT_NE(pMenu, nullptr);
    pMenu->GetControls()->Add(kControlButton, 0xE130)->SetCaption(L"&Cascade");
    // The id makes this button a window list, just as the recent-file id does for its placeholder.
    CKitControl* pPlaceholder = pMenu->GetControls()->Add(kControlButton, 35000);
    ASSERT_NE(dynamic_cast<CKitControlWindowList*>(pPlaceholder), nullptr);
    pPlaceholder->SetCaption(L"Windows");
    CRect rcFrame;
    pMdi->GetWindowRect(&rcFrame);
    OpenPopup(pMenu, CPoint(rcFrame.left + 40, rcFrame.top + 40));
    CKitControls* pControls = pMenu->GetControls();
    // Cascade, the hidden placeholder and nine windows.
    ASSERT_EQ(pControls->GetCount(), 11);
    EXPECT_NE(pPlaceholder->GetHideFlags() & kHideByProgram, 0u);
    EXPECT_EQ(Captions(pControls),
              (std::vector<CString>{L"&Cascade", L"Windows", L"&1 Alpha", L"&2 B&&eta", L"&3 Gamma", L"&4 Delta",
                                    L"&5 Zeta", L"&6 Eta", L"&7 Theta", L"&8 Iota", L"&9 Kappa"}));
    EXPECT_TRUE(pControls->GetAt(2)->GetBeginGroup());
    // Index 4 is Gamma, the child activated above. After two leading controls, index i shows the
    // visible child i - 2.
    EXPECT_TRUE(pControls->GetAt(4)->GetChecked()) << "the active child";
    EXPECT_FALSE(pControls->GetAt(2)->GetChecked());
    // The generated item carries the child's own id, which is what OnCmdMsg later uses to find the
    // window again.
    EXPECT_EQ(pControls->GetAt(2)->GetId(), ::GetDlgCtrlID(documents[0]));
    EXPECT_TRUE(CaptureWindowToBmp(pMenu->m_hWnd, L"cbspecial_window_list.bmp"));

    // Index 3 is the second child. Its title contains an ampersand, so this also shows that the
    // lookup does not depend on the caption.
    ClickAt(ScreenCentreOf(pControls->GetAt(3)));
    EXPECT_TRUE(PumpUntil(
        [&] {
            return reinterpret_cast<HWND>(::SendMessageW(pMdi->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0)) ==
                   documents[1];
        },
        3000))
        << "the click on \"B&eta\" activates it";
    pMenu->InternalRelease();

    // Without an MDI client the placeholder stays visible, with no items.
    CKitCommandBar* pPlain = CKitCommandBars::NewPopupBar(m_pBars);
    // This popup belongs to the fixture's bars, whose frame has no MDI client, so the same id
    // finds nothing to list.
    pPlain->GetControls()->Add(kControlButton, 35000)->SetCaption(L"Windows");
    OpenPopup(pPlain, CPoint(rcFrame.left + 40, rcFrame.top + 40));
    EXPECT_EQ(pPlain->GetControls()->GetCount(), 1);
    EXPECT_EQ(pPlain->GetControls()->GetAt(0)->GetHideFlags(), 0u);
    CKitCommandBars::ClosePopups();
    pPlain->InternalRelease();

    // The frame goes first and the bars attached to it are released after, so the window is never
    // left with command bars already given up. The pump then handles what the destruction left in
    // the queue.
    pMdi->DestroyWindow();
    pBars->InternalRelease();
    PumpFor(50);
}

// Covers two placeholders that have nothing to generate and that behave differently: one hides and
// the other stays in view.
TEST_F(SpecialControls, OleVerbsAndTabGroupPlaceholdersWithNothingToList)
{
    // Menus make the OLE placeholder only from its marker caption.
    HMENU hMenu = ::CreatePopupMenu();
    ::AppendMenuW(hMenu, MF_STRING, 0xE210, L"<<OLE VERBS GO HERE>>");
    ::AppendMenuW(hMenu, MF_STRING, 0xE210, L"Object");
    ::AppendMenuW(hMenu, MF_STRING, 35002, L"Tab groups");
    CKitCommandBar* pPopup = CKitCommandBars::NewPopupBar(m_pBars);
    ASSERT_NE(pPopup, nullptr);
    pPopup->FillFromMenu(hMenu, TRUE);
    ::DestroyMenu(hMenu);
    CKitControls* pControls = pPopup->GetControls();
    ASSERT_EQ(pControls->GetCount(), 3);
    EXPECT_NE(dynamic_cast<CKitControlOleItems*>(pControls->GetAt(0)), nullptr);
    // Both items have the id 0xE210. Only the marker caption of the first makes the special
    // control.
    EXPECT_EQ(dynamic_cast<CKitControlOleItems*>(pControls->GetAt(1)), nullptr) << "another caption is a plain item";
    EXPECT_NE(dynamic_cast<CKitControlWorkspaceActions*>(pControls->GetAt(2)), nullptr);

    // The frame has no view with a selected embedded item and no tab groups:
    // the OLE placeholder hides with no verbs, the tab-group one stays as it is.
    CRect rcFrame;
    m_pFrame->GetWindowRect(&rcFrame);
    OpenPopup(pPopup, CPoint(rcFrame.left + 80, rcFrame.top + 80));
    // Still three controls, so neither placeholder generated an item.
    EXPECT_EQ(pControls->GetCount(), 3);
    EXPECT_NE(pControls->GetAt(0)->GetHideFlags() & kHideByProgram, 0u);
    EXPECT_EQ(pControls->GetAt(2)->GetHideFlags(), 0u);
    CKitCommandBars::ClosePopups();
    // The first popup is closed and its messages handled before the same bar is opened again in
    // customization.
    PumpFor(50);

    // In customization the OLE placeholder shows, so that it can be moved and stored.
    m_pBars->SetCustomizeMode(TRUE);
    OpenPopup(pPopup, CPoint(rcFrame.left + 80, rcFrame.top + 80));
    EXPECT_EQ(pControls->GetAt(0)->GetHideFlags(), 0u);
    CKitCommandBars::ClosePopups();
    // Turned off before the popup is released, so TearDown finds the bars in their normal mode.
    m_pBars->SetCustomizeMode(FALSE);
    pPopup->InternalRelease();
}

// A tab workspace that counts its layout passes.
class CCountingWorkspace : public CKitTabClientWnd
{
public:
    int m_nRefreshes = 0;
    // Counts before it calls the base class, so a pass is counted even when the base class starts
    // another one inside it.
    void Refresh() override
    {
        ++m_nRefreshes;
        CKitTabClientWnd::Refresh();
    }
};

// Opens the same menu twice with the workspace in different states, which shows that the generated
// commands are replaced and not added to. The frame, its bars and the popup belong to the test.
TEST_F(SpecialControls, TabGroupCommandsAreListedWhenTheWorkspaceOffersThem)
{
    auto* pMdi = new CSpecialMdiFrame;
    ASSERT_TRUE(pMdi->Create(nullptr, L"Pelmo MDI tabs", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                             CRect(60, 60, 700, 440)));
    pMdi->m_hWndMDIClient = CreateMdiClient(pMdi->m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 620, 340, 0xFF00);
    ASSERT_NE(pMdi->m_hWndMDIClient, nullptr);
    auto* pBars = new CKitCommandBars;
    pBars->AttachToFrame(pMdi);
    pMdi->m_pCommandBars = pBars;
    // Lives on the stack and is still there when the frame is destroyed at the end of the test, so
    // the window goes before the object attached to it.
    CCountingWorkspace workspace;
    // Attached before the documents are created, so both children arrive in a workspace that is
    // already in place.
    ASSERT_TRUE(workspace.AttachToFrame(pMdi, TRUE));
    ASSERT_NE(CreateDocument(pMdi->m_hWndMDIClient, L"Alpha", TRUE), nullptr);
    ASSERT_NE(CreateDocument(pMdi->m_hWndMDIClient, L"Beta", TRUE), nullptr);
    PumpFor(150);

    CKitCommandBar* pMenu = CKitCommandBars::NewPopupBar(pBars);
    ASSERT_NE(pMenu, nullptr);
    pMenu->GetControls()->Add(kControlButton, 0xE130)->SetCaption(L"&Cascade");
    CKitControl* pPlaceholder = pMenu->GetControls()->Add(kControlButton, 35002);
    ASSERT_NE(dynamic_cast<CKitControlWorkspaceActions*>(pPlaceholder), nullptr);
    pPlaceholder->SetCaption(L"Tab groups");
    // The placeholder hides when it expands, so its group line has to pass to the first generated
    // item. This setting makes that visible.
    pPlaceholder->m_bBeginGroup = TRUE;
    CRect rcFrame;
    pMdi->GetWindowRect(&rcFrame);
    // Compares ids in index order with hidden controls included, so the placeholder 35002 stays in
    // each expected list.
    const auto ids = [](CKitControls* pControls) {
        std::vector<int> list;
        for (int i = 0; i < pControls->GetCount(); ++i)
            list.push_back(pControls->GetAt(i)->GetId());
        return list;
    };

    // One group of two: a new group either way, no move.
    OpenPopup(pMenu, CPoint(rcFrame.left + 40, rcFrame.top + 40));
    CKitControls* pControls = pMenu->GetControls();
    // Two generated commands follow the placeholder, and a move command would show here as an
    // extra id.
    EXPECT_EQ(ids(pControls), (std::vector<int>{0xE130, 35002, 9422, 9423})) << Describe(pControls);
    EXPECT_NE(pPlaceholder->GetHideFlags() & kHideByProgram, 0u);
    EXPECT_TRUE(pControls->GetAt(2)->GetBeginGroup()) << "the first item takes the placeholder's group line";
    EXPECT_FALSE(pControls->GetAt(3)->GetBeginGroup());
    EXPECT_EQ(pControls->GetAt(2)->GetCaption(), CString(L"New Hori&zontal Tab Group"));
    EXPECT_EQ(pControls->GetAt(3)->GetCaption(), CString(L"New &Vertical Tab Group"));
    EXPECT_TRUE(pControls->GetAt(2)->GetEnabled() && pControls->GetAt(3)->GetEnabled());
    EXPECT_TRUE(CaptureWindowToBmp(pMenu->m_hWnd, L"cbspecial_tab_group_commands.bmp"));
    CKitCommandBars::ClosePopups();
    PumpFor(50);

    // The active child in a new group beside the first: it can only move back.
    workspace.OnTabGroupCommand(ID_TABGROUP_NEW_VERTICAL);
    PumpFor(100);
    // An ASSERT, because the list expected next makes sense only with two groups.
    ASSERT_EQ(workspace.GetTabGroupCount(), 2);
    OpenPopup(pMenu, CPoint(rcFrame.left + 40, rcFrame.top + 40));
    // Each group now holds one document. The two commands for a new group are gone and a single
    // move command has taken their place.
    EXPECT_EQ(ids(pControls), (std::vector<int>{0xE130, 35002, 9420})) << Describe(pControls);
    CKitCommandBars::ClosePopups();
    PumpFor(50);

    // The bars laid out again lay the workspace's groups out with them.
    const int nRefreshes = workspace.m_nRefreshes;
    // The count only has to grow. How many passes a recalculation takes is left open.
    pBars->RecalcAllBars();
    EXPECT_GT(workspace.m_nRefreshes, nRefreshes);

    pMenu->InternalRelease();
    pMdi->DestroyWindow();
    pBars->InternalRelease();
    PumpFor(50);
}

// Compares the label with the buttons on either side for the three ways to reach a control:
// pointer, click and keyboard.
TEST_F(SpecialControls, LabelIsNeverHotAndKeyboardWalksPastIt)
{
    CKitCommandBar* pBar = m_pBars->CreateToolBar(L"Labelled", kBarTop);
    ASSERT_NE(pBar, nullptr);
    CKitControls* pControls = pBar->GetControls();
    pControls->Add(kControlButton, kOpenCommand)->SetCaption(L"Open");
    // Taken right after Open is added, because a new toolbar already holds its expand button and
    // Open is not at index 0. The label then stands at nOpen + 1 and Table at nOpen + 2.
    const int nOpen = pControls->GetCount() - 1;
    CKitControl* pLabel = pControls->Add(kControlLabel, 0);
    ASSERT_NE(pLabel, nullptr);
    pLabel->SetCaption(L"Zoom:");
    pControls->Add(kControlButton, kTableCommand)->SetCaption(L"Table");
    for (int i = 0; i < pControls->GetCount(); ++i)
        pControls->GetAt(i)->m_nStyle = 1;
    Relayout();
    EXPECT_TRUE(pLabel->IsLabel());
    // Compared for equality and not by a mask, so an extra flag on the label fails the test too.
    EXPECT_EQ(pLabel->GetFlags(), kControlFlagNoKeyboard | kControlFlagNotCustomizable);
    ASSERT_FALSE(pLabel->GetRect().IsRectEmpty());

    SendMouse(MOUSEEVENTF_MOVE, ScreenCentreOf(pLabel));
    // A second move, one pixel on, makes sure the pointer really moves within the label even if it
    // already stood at its centre.
    SendMouse(MOUSEEVENTF_MOVE, CPoint(ScreenCentreOf(pLabel).x + 1, ScreenCentreOf(pLabel).y));
    PumpFor(150);
    EXPECT_EQ(pBar->GetHotIndex(), -1) << "the label is never selected";
    EXPECT_EQ(pLabel->GetSelected(), kNotSelected);
    m_pFrame->m_commands.clear();
    ClickAt(ScreenCentreOf(pLabel));
    PumpFor(100);
    EXPECT_TRUE(m_pFrame->m_commands.empty()) << "a click on a label runs nothing";
    // One step forward from Open passes the label at nOpen + 1 and lands on Table.
    EXPECT_EQ(pControls->GetNextIndex(nOpen, 1), nOpen + 2) << "keyboard navigation walks past it " << Describe(pControls);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbspecial_label.bmp"));
    // Parks the pointer outside the frame, which starts at 40,40, so that it does not keep a
    // control hot while later windows open.
    SendMouse(MOUSEEVENTF_MOVE, CPoint(5, 5));
}

// Plays one whole drag: press, move, release. It checks the running selection after each stage,
// and the command and the stored result only after the release.
TEST_F(SpecialControls, SelectorChoosesTheCellDraggedTo)
{
    CKitCommandBar* pBar = m_pBars->CreateToolBar(L"Table", kBarTop);
    ASSERT_NE(pBar, nullptr);
    auto* pSelector = new CKitControlSelector;
    // Fixed cell sizes make the points below computable: five columns of 20 by four rows of 16
    // give a grid of 100 by 64.
    pSelector->m_szItemSize = CSize(20, 16);
    pBar->GetControls()->Add(pSelector, static_cast<int>(kTableCommand));
    Relayout();
    ASSERT_EQ(pSelector->GetRect().Size(), CSize(5 * 20, 4 * 16)) << "the grid shown at first";
    EXPECT_EQ(pSelector->m_szSelection, CSize(0, 0));

    // Pressed in the first cell, dragged to the third column of the second
    // row and released there.
    const CRect rc = pSelector->GetRect();
    CPoint ptFirst(rc.left + 10, rc.top + 8);
    // Two whole cells plus half a cell is the middle of column 3, and one row plus half a row is
    // the middle of row 2. The expected selection is therefore 3 by 2.
    CPoint ptTarget(rc.left + 2 * 20 + 10, rc.top + 16 + 8);
    pBar->ClientToScreen(&ptFirst);
    pBar->ClientToScreen(&ptTarget);
    m_pFrame->m_notifications.clear();
    SendMouse(MOUSEEVENTF_MOVE, ptFirst);
    PumpFor(50);
    SendMouse(MOUSEEVENTF_LEFTDOWN, ptFirst);
    PumpFor(50);
    // Pressing already selects the cell under the pointer, counted from 1. The 0 by 0 seen before
    // meant no selection.
    EXPECT_EQ(pSelector->m_szSelection, CSize(1, 1));
    // A step on the way in the second column, so the drag reaches the target in more than one
    // move.
    SendMouse(MOUSEEVENTF_MOVE, CPoint(ptFirst.x + 20, ptFirst.y + 8));
    SendMouse(MOUSEEVENTF_MOVE, ptTarget);
    PumpFor(100);
    EXPECT_EQ(pSelector->m_szSelection, CSize(3, 2)) << "the selection follows the pointer";
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbspecial_selector.bmp"));
    // The highlighted cell's middle shows the selection colour, an outside one the window colour.
    const COLORREF clrInside = ScreenPixel(ptTarget);
    // Two columns right and one row down is the middle of column 5, row 3. That is outside the
    // selection but still on the 5 by 4 grid, so both samples come from cells.
    const COLORREF clrOutside = ScreenPixel(CPoint(ptTarget.x + 40, ptTarget.y + 16));
    EXPECT_NE(clrInside, clrOutside);
    // Cleared before the button is released, so what arrives afterwards comes from the release and
    // not from the drag.
    m_pFrame->m_commands.clear();
    SendMouse(MOUSEEVENTF_LEFTUP, ptTarget);
    ASSERT_TRUE(PumpUntil([&] { return !m_pFrame->m_commands.empty(); }, 3000));
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{kTableCommand});
    EXPECT_EQ(pSelector->m_szResult, CSize(3, 2)) << "the site reads the result from the control";
    // Only the presence of the code is checked, since the number of notifications depends on how
    // many moves the drag produces.
    EXPECT_NE(std::count(m_pFrame->m_notifications.begin(), m_pFrame->m_notifications.end(),
                         CKitControlSelector::kSelectionChanged),
              0)
        << "selection changes are reported";
    SendMouse(MOUSEEVENTF_MOVE, CPoint(5, 5));
    PumpFor(50);
}

// The largest grid is 7 by 6, so both directions could grow. Dragging straight down must add rows
// and leave the columns alone.
TEST_F(SpecialControls, SelectorDraggedPastItsEdgeGrowsByWholeCellsUpToItsLargestGrid)
{
    CKitCommandBar* pBar = m_pBars->CreateToolBar(L"Table", kBarTop);
    ASSERT_NE(pBar, nullptr);
    auto* pSelector = new CKitControlSelector;
    pSelector->m_szItemSize = CSize(20, 16);
    pSelector->m_szItemsMax = CSize(7, 6);
    pBar->GetControls()->Add(pSelector, static_cast<int>(kTableCommand));
    Relayout();
    ASSERT_EQ(pSelector->m_szGridSize, CSize(5, 4));
    const CRect rc = pSelector->GetRect();
    CPoint ptFirst(rc.left + 10, rc.top + 8);
    // The point lies in the second column, 4 pixels above the lower edge and so in row 4. Moving
    // it down by 4 + 16 + 8 ends 24 pixels below the grid, in the middle of what would be row 6.
    CPoint ptLastRow(rc.left + 30, rc.bottom - 4);
    pBar->ClientToScreen(&ptFirst);
    pBar->ClientToScreen(&ptLastRow);
    SendMouse(MOUSEEVENTF_MOVE, ptFirst);
    PumpFor(50);
    SendMouse(MOUSEEVENTF_LEFTDOWN, ptFirst);
    SendMouse(MOUSEEVENTF_MOVE, ptLastRow);
    PumpFor(80);
    // Held below the bar, one row and a half past the grid: the grid takes
    // the pointer's row; far below it stops at its largest size.
    SendMouse(MOUSEEVENTF_MOVE, CPoint(ptLastRow.x, ptLastRow.y + 4 + 16 + 8));
    // Waits instead of checking once, because the grid may take several messages to reach six
    // rows.
    EXPECT_TRUE(PumpUntil([&] { return pSelector->m_szGridSize.cy == 6; }, 2000))
        << "grid " << pSelector->m_szGridSize.cx << "x" << pSelector->m_szGridSize.cy;
    EXPECT_EQ(pSelector->m_szGridSize.cx, 5) << "only the rows grow";
    // Six rows of 16 give 96 pixels, up from 64. The control's rectangle grew with the grid, so a
    // new layout has taken place.
    EXPECT_EQ(pSelector->GetRect().Height(), 6 * 16) << "the bar made room for the grown grid";
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbspecial_selector_grown.bmp"));
    // Released at the point where it is held, so that no button stays down for the tests that
    // follow.
    SendMouse(MOUSEEVENTF_LEFTUP, CPoint(ptLastRow.x, ptLastRow.y + 4 + 16 + 8));
    PumpFor(100);
    SendMouse(MOUSEEVENTF_MOVE, CPoint(5, 5));
    PumpFor(50);
}

// Moves one toolbar between the top and the left and follows the hosted window through each
// change: placed, hidden with its control, shown again, and hidden while its control draws as a
// button.
TEST_F(SpecialControls, HostedWindowSitsInsideItsControlAndHidesOnASideBar)
{
    CKitCommandBar* pBar = m_pBars->CreateToolBar(L"Host", kBarTop);
    ASSERT_NE(pBar, nullptr);
    pBar->GetControls()->Add(kControlButton, kOpenCommand)->SetCaption(L"Open");
    // Created as a popup window on purpose, so the checks below show that hosting changes both its
    // parent and its style.
    HWND hEdit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"hosted", WS_POPUP | ES_AUTOHSCROLL, 0, 0, 10, 10,
                                   m_pFrame->m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hEdit, nullptr);
    auto* pCustom = dynamic_cast<CKitControlCustom*>(pBar->GetControls()->Add(kControlCustom, 0x8120));
    ASSERT_NE(pCustom, nullptr);
    pCustom->m_rcBorders = CRect(3, 2, 3, 2);
    // The size is that of the window alone. With borders of 3 and 2 on each side the control
    // measures 140 + 6 by 20 + 4, which is 146 by 24.
    pCustom->SetControl(hEdit, CSize(140, 20));
    ASSERT_TRUE(pCustom->AttachHookSink());
    Relayout();

    EXPECT_EQ(::GetParent(hEdit), pBar->m_hWnd) << "the window becomes a child of the bar";
    // The mask keeps only the two style bits that exclude each other, so the result shows WS_CHILD
    // set and WS_POPUP cleared.
    EXPECT_EQ(::GetWindowLongPtrW(hEdit, GWL_STYLE) & (WS_POPUP | WS_CHILD), WS_CHILD);
    EXPECT_TRUE(::IsWindowVisible(hEdit));
    EXPECT_EQ(pCustom->GetRect().Size(), CSize(146, 24)) << "the window's size and the borders";
    CRect rcWindow;
    ::GetWindowRect(hEdit, &rcWindow);
    // Brought into the bar's client coordinates, because the control's rectangle is given in
    // those.
    pBar->ScreenToClient(&rcWindow);
    CRect rcInside = pCustom->GetRect();
    rcInside.DeflateRect(3, 2, 3, 2);
    EXPECT_EQ(rcWindow, rcInside) << "placed in the control less its borders";
    EXPECT_TRUE(PumpUntil([&] { return IsSettled(pBar); }, 2000));
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbspecial_hosted.bmp"));

    // The pointer over the window keeps the bar's hot-tracking going.
    CRect rcScreen;
    ::GetWindowRect(hEdit, &rcScreen);
    SendMouse(MOUSEEVENTF_MOVE, rcScreen.CenterPoint());
    SendMouse(MOUSEEVENTF_MOVE, CPoint(rcScreen.CenterPoint().x + 2, rcScreen.CenterPoint().y));
    // The pointer is over another window here, and the bar still has to name the hosting control
    // as the hot one.
    EXPECT_TRUE(PumpUntil([&] { return pBar->GetHotControl() == pCustom; }, 2000)) << "hot over the hosted window";
    SendMouse(MOUSEEVENTF_MOVE, CPoint(5, 5));
    PumpFor(50);

    // Docked at the left the field has no room: the control and its window hide.
    ASSERT_TRUE(pBar->SetPosition(kBarLeft));
    Relayout();
    EXPECT_NE(pCustom->GetHideFlags() & kHideVerticalField, 0u);
    EXPECT_FALSE(::IsWindowVisible(hEdit));
    // Back at the top, the flag and the window's visibility must both recover without SetControl
    // being called again.
    ASSERT_TRUE(pBar->SetPosition(kBarTop));
    Relayout();
    EXPECT_EQ(pCustom->GetHideFlags(), 0u);
    EXPECT_TRUE(::IsWindowVisible(hEdit));

    // Kept on a side bar, the control draws as a button while its window hides.
    pCustom->m_nVerticalOptions = 2;
    pCustom->SetCaption(L"Find");
    ASSERT_TRUE(pBar->SetPosition(kBarLeft));
    Relayout();
    EXPECT_EQ(pCustom->GetHideFlags(), 0u);
    EXPECT_FALSE(::IsWindowVisible(hEdit));
    EXPECT_FALSE(pCustom->GetRect().IsRectEmpty());
    // Narrower than the 146 it takes with the window in it, so the hosted size no longer counts in
    // the measuring.
    EXPECT_LT(pCustom->GetRect().Width(), 146) << "measured as a button";
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbspecial_hosted_side.bmp"));
    ASSERT_TRUE(pBar->SetPosition(kBarTop));
    Relayout();
    EXPECT_TRUE(::IsWindowVisible(hEdit));
}

// Asks each control twice, once with a toolbar and once with a menu as the target. No drop is
// carried out: only the answer and the effect are checked.
TEST_F(SpecialControls, PlaceholdersAndHostedWindowsAreDroppedOnlyInMenus)
{
    CKitCommandBar* pToolBar = m_pBars->CreateToolBar(L"Target", kBarTop);
    ASSERT_NE(pToolBar, nullptr);
    CKitCommandBar* pMenu = CKitCommandBars::NewPopupBar(m_pBars);
    ASSERT_NE(pMenu, nullptr);
    struct Case
    {
        int nType;
        int nId;
        BOOL bOnToolBar;
    };
    // The first four are refused on a toolbar. The tab-group placeholder 35002 and a plain button
    // are accepted there, so not every placeholder is kept off toolbars.
    for (const Case& c : {Case{kControlButton, 35000, FALSE}, Case{kControlButton, 35003, FALSE},
                          Case{kControlButton, static_cast<int>(ID_COMMANDBARS_TOOLBARS_LIST), FALSE},
                          Case{kControlCustom, 0x8120, FALSE}, Case{kControlButton, 35002, TRUE},
                          Case{kControlButton, static_cast<int>(kOpenCommand), TRUE}})
    {
        CKitControl* pControl = pMenu->GetControls()->Add(c.nType, c.nId);
        ASSERT_NE(pControl, nullptr);
        int nEffect = 2;  // a move
        EXPECT_EQ(pControl->AcceptsCustomizeDrop(pToolBar, CPoint(5, 5), nEffect), c.bOnToolBar) << c.nId;
        // The effect is both input and output: an accepted drop leaves the move as it was, and a
        // refused one overwrites it with 5.
        EXPECT_EQ(nEffect, c.bOnToolBar ? 2 : 5) << "a refused drop is cancelled: the control stays " << c.nId;
        // Set again because a refused drop has just changed it.
        nEffect = 2;
        EXPECT_TRUE(pControl->AcceptsCustomizeDrop(pMenu, CPoint(5, 5), nEffect)) << c.nId;
        EXPECT_EQ(nEffect, 2);
    }
    pMenu->InternalRelease();
}

// The controls of a collection through the archive exchange and back.
void RoundTrip(CKitControls& source, CKitControls& loaded, CKitCommandBars* pBars)
{
    // Handed to both exchanges through m_dwData as a plain pointer, so it has to outlive them and
    // is declared outside both blocks.
    CBarTreeOptions options;
    options.pCommandBars = pBars;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CKitPropExchangeArchive exchange(ar);
        exchange.m_dwData = reinterpret_cast<DWORD_PTR>(&options);
        source.ExchangeControls(&exchange);
        // Closing writes the archive's buffer out to the memory file. The length read below would
        // otherwise miss the last part.
        ar.Close();
    }
    // Read before Detach, which takes the buffer away and leaves the file empty.
    const auto nSize = static_cast<UINT>(file.GetLength());
    BYTE* pBytes = file.Detach();
    {
        // A CMemFile built over a given buffer does not own it, so the buffer is freed by hand
        // below. The block makes sure the archive and the file are gone by then.
        CMemFile image(pBytes, nSize);
        CArchive ar(&image, CArchive::load);
        CKitPropExchangeArchive exchange(ar);
        exchange.m_dwData = reinterpret_cast<DWORD_PTR>(&options);
        loaded.ExchangeControls(&exchange);
    }
    // CMemFile allocates its buffer with malloc, so free is the matching call.
    std::free(pBytes);
}

// Stores four lasting controls and one generated item, then checks the class and the settings of
// what is loaded. The kinds must come back from the stored data, because the second collection
// starts empty.
TEST_F(SpecialControls, StoredControlsComeBackAsTheirOwnKinds)
{
    CKitControls source;
    source.SetCommandBars(m_pBars);
    CKitControl* pRecent = source.Add(kControlButton, kRecentPlaceholderId);
    pRecent->SetCaption(L"Recent Files");
    source.Add(kControlButton, static_cast<int>(ID_COMMANDBARS_TOOLBARS_LIST));
    // The last argument marks the item as temporary, and the exchange leaves such items out.
    source.Add(kControlButton, kFirstRecentCommand, CString(), -1, TRUE);  // a generated item: never stored
    auto* pSelector = new CKitControlSelector;
    pSelector->m_szItemsCount = CSize(3, 2);
    pSelector->m_szItemsMax = CSize(1000, 8);  // beyond any grid: kept to what a bar draws
    pSelector->m_szItemSize = CSize(18, 14);
    source.Add(pSelector, static_cast<int>(kTableCommand));
    // The hosted window is found again by its dialog id among the frame's children.
    HWND hField = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 50, 20, m_pFrame->m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(0x5123)), ::GetModuleHandleW(nullptr),
                                    nullptr);
    ASSERT_NE(hField, nullptr);
    auto* pCustom = dynamic_cast<CKitControlCustom*>(source.Add(kControlCustom, 0x8120));
    ASSERT_NE(pCustom, nullptr);
    pCustom->m_rcBorders = CRect(1, 2, 3, 4);
    pCustom->m_szControl = CSize(120, 21);
    pCustom->m_nVerticalOptions = 2;
    // Only the id is set and no window is attached, so the handle checked at the end must come
    // from a search during loading.
    pCustom->m_nControlId = 0x5123;

    CKitControls loaded;
    loaded.SetCommandBars(m_pBars);
    RoundTrip(source, loaded, m_pBars);
    // Five were added and four come back. The selector therefore moves from index 3 to 2 and the
    // custom control from 4 to 3.
    ASSERT_EQ(loaded.GetCount(), 4) << "the generated item stays behind";
    EXPECT_TRUE(loaded.GetAt(0)->IsKindOf(RUNTIME_CLASS(CKitControlRecentFileList)));
    EXPECT_EQ(loaded.GetAt(0)->GetCaption(), CString(L"Recent Files"));
    EXPECT_TRUE(loaded.GetAt(1)->IsKindOf(RUNTIME_CLASS(CKitControlToolbars)));
    auto* pLoadedSelector = dynamic_cast<CKitControlSelector*>(loaded.GetAt(2));
    ASSERT_NE(pLoadedSelector, nullptr);
    EXPECT_EQ(pLoadedSelector->m_szItemsCount, CSize(3, 2));
    // The width of 1000 comes back as 64, while the height of 8 is within the limit and is kept.
    EXPECT_EQ(pLoadedSelector->m_szItemsMax, CSize(64, 8));
    EXPECT_EQ(pLoadedSelector->m_szItemSize, CSize(18, 14));
    auto* pLoadedCustom = dynamic_cast<CKitControlCustom*>(loaded.GetAt(3));
    ASSERT_NE(pLoadedCustom, nullptr);
    EXPECT_EQ(pLoadedCustom->GetType(), kControlCustom);
    EXPECT_EQ(pLoadedCustom->m_rcBorders, CRect(1, 2, 3, 4));
    EXPECT_EQ(pLoadedCustom->m_szControl, CSize(120, 21));
    EXPECT_EQ(pLoadedCustom->m_nVerticalOptions, 2);
    EXPECT_EQ(pLoadedCustom->m_hWndControl, hField);
    ::DestroyWindow(hField);
}

}  // namespace
