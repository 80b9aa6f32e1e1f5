// A toolbar embedded in a plain window, not a frame: it takes the top strip
// when the window lays out its bars, and it is part of the window's tab
// order: tabbed into, its first button becomes hot; Tab and Shift+Tab leave
// it for the next and previous field, and so does Escape for the next one. Screenshots go beside the results.
#include "CCommandBarDrawer.h"
#include "CKitToolBar.h"
#include "CaptionButtons.h"
#include "InputDriving.h"
#include "WindowCapture.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>

namespace
{

constexpr UINT kToolBarId = 0xE800;  // AFX_IDW_TOOLBAR: among the bars a window lays out
constexpr UINT kFirstFieldId = 101;
constexpr UINT kLastFieldId = 102;

class EmbeddedToolBarGallery : public testing::Test
{
protected:
    void SetUp() override
    {
        SelectCommandBarDrawingStyle(4);
        LPCTSTR lpszClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                                reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        ASSERT_TRUE(m_window.CreateEx(0, lpszClass, L"Pelmo search", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      CRect(60, 60, 460, 300), nullptr, 0));
        ASSERT_TRUE(m_first.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"first", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                     CRect(10, 150, 150, 175), &m_window, kFirstFieldId));
        m_pToolBar = new CKitToolBar;
        m_pToolBar->SetTitle(L"Search");
        AddCaptionButtons(m_pToolBar, 201, {L"&Find", L"&Next", L"&Clear"});
        ASSERT_TRUE(m_pToolBar->Create(&m_window, kToolBarId, CRect(0, 100, 50, 120)));
        ASSERT_TRUE(m_last.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"last", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                    CRect(160, 150, 300, 175), &m_window, kLastFieldId));
        m_window.SetForegroundWindow();
        PumpFor(100);
    }
    void TearDown() override
    {
        m_window.DestroyWindow();
        ReleaseCommandBarDrawer();
    }

    CWnd m_window;
    CWnd m_first;
    CWnd m_last;
    CKitToolBar* m_pToolBar = nullptr;  // deleted with its window
};

void PressShiftTab()
{
    SendKeyChord({VK_SHIFT, VK_TAB});
    PumpFor(100);
}

}  // namespace

TEST_F(EmbeddedToolBarGallery, ToolBarTakesTheTopStripWhenThePlainWindowLaysOutItsBars)
{
    // The field left over fills what the bar leaves.
    m_window.RepositionBars(0xE800, 0xE8FF, kLastFieldId);
    PumpFor(100);
    CRect rcClient;
    m_window.GetClientRect(&rcClient);
    m_window.ClientToScreen(&rcClient);
    const CRect rcBar = WindowRectOf(*m_pToolBar);
    EXPECT_EQ(rcBar.TopLeft(), rcClient.TopLeft()) << "at the top of the window";
    EXPECT_EQ(rcBar.Height(), m_pToolBar->CalcDockedSize(rcClient.Width(), 0x0A).cy);
    EXPECT_GT(rcBar.Width(), 50) << "as long as its buttons";
    const CRect rcLeftOver = WindowRectOf(m_last);
    EXPECT_EQ(rcLeftOver.top, rcBar.bottom) << "the rest below the bar";
    EXPECT_EQ(rcLeftOver.bottom, rcClient.bottom);

    // Asked only to measure, nothing moves and the bar's height is counted.
    CRect rcQuery;
    m_window.RepositionBars(0xE800, 0xE8FF, kLastFieldId, reposQuery, &rcQuery, nullptr, FALSE);
    EXPECT_EQ(rcQuery.Height(), rcBar.Height());
    EXPECT_EQ(WindowRectOf(*m_pToolBar), rcBar);
    m_window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(100);
    EXPECT_TRUE(CaptureWindowToBmp(m_window.m_hWnd, L"embedded_toolbar_layout.bmp"));
}

TEST_F(EmbeddedToolBarGallery, FocusedBarTracksFromItsFirstButtonAndTabLeavesItForTheNeighbourFields)
{
    m_window.RepositionBars(0xE800, 0xE8FF, 0xFFFF);
    m_first.SetFocus();
    PumpFor(100);
    m_pToolBar->SetFocus();  // as the window's Tab order gives it
    PumpFor(100);
    EXPECT_EQ(m_pToolBar->GetTrackingMode(), 1);
    EXPECT_EQ(m_pToolBar->GetHotIndex(), 0) << "the first button is hot";
    EXPECT_TRUE(CaptureWindowToBmp(m_window.m_hWnd, L"embedded_toolbar_focused.bmp"));

    PressKey(VK_TAB);
    EXPECT_EQ(::GetFocus(), m_last.m_hWnd) << "Tab goes on to the next field";
    EXPECT_EQ(m_pToolBar->GetTrackingMode(), 0);

    m_pToolBar->SetFocus();
    PumpFor(100);
    ASSERT_EQ(m_pToolBar->GetTrackingMode(), 1);
    PressShiftTab();
    EXPECT_EQ(::GetFocus(), m_first.m_hWnd) << "Shift+Tab goes back to the field before";
    EXPECT_EQ(m_pToolBar->GetTrackingMode(), 0);
}

TEST_F(EmbeddedToolBarGallery, EscapeInTheFocusedBarHandsTheFocusToTheNextField)
{
    m_window.RepositionBars(0xE800, 0xE8FF, 0xFFFF);
    m_pToolBar->SetFocus();
    PumpFor(100);
    ASSERT_EQ(m_pToolBar->GetTrackingMode(), 1);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(m_pToolBar->GetTrackingMode(), 0);
    EXPECT_EQ(::GetFocus(), m_last.m_hWnd) << "the bar kept the focus after its tracking ended";
}
