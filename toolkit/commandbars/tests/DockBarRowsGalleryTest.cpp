// A frame's top dock bar holding a row of bars that no longer fits when the
// frame is narrowed: bars that cannot hide their controls wrap
// into extra rows below, and come back into one row when the frame widens.
// A bar with the fill-row style takes the free space of its row.
// Screenshots go beside the results.
#include "CKitCommandBar.h"
#include "CCommandBarDrawer.h"
#include "CKitCommandBars.h"
#include "CKitDockBar.h"
#include "CKitFrameWnd.h"
#include "CaptionButtons.h"
#include "CommandBarKinds.h"
#include "GalleryFrame.h"
#include "InputDriving.h"
#include "WindowCapture.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

constexpr DWORD kDockAnywhereNoHiding = 0x1F;  // every side and floating; controls never hidden
constexpr DWORD kDockAnywhere = 0x3F;

class DockBarRowsGallery : public testing::Test
{
protected:
    void SetUp() override
    {
        SelectCommandBarDrawingStyle(4);
        m_pFrame = new CKitFrameWnd;
        ASSERT_TRUE(m_pFrame->Create(nullptr, L"Pelmo rows", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 730, 330)));
        ASSERT_TRUE(m_pFrame->InitCommandBars());
        m_pBars = m_pFrame->GetCommandBars();
        m_pTop = m_pBars->GetDockBar(CKitCommandBars::kDockTop);
    }
    void TearDown() override
    {
        m_pFrame->DestroyWindow();
        ReleaseCommandBarDrawer();
    }
    // A bar of text buttons docked into the top side's first row, after the
    // bars already there.
    CKitCommandBar* AddBarToFirstRow(int nId, std::initializer_list<LPCTSTR> captions, DWORD dwFlags,
                                     DWORD dwStyle = kBarStyleGripper)
    {
        auto* pBar = new CKitCommandBar;
        pBar->m_dwStyle = dwStyle;
        pBar->EnableBarDocking(dwFlags);
        AddCaptionButtons(pBar, nId, captions);
        m_pBars->AddBar(pBar);
        EXPECT_TRUE(m_pBars->DockCommandBar(pBar, nullptr, CKitCommandBars::kDockTop));
        Layout();
        if (m_bars.empty())
        {
            m_bars.push_back(pBar);
            return pBar;
        }
        // Dropped just right of the last bar, on the first row's middle.
        CRect rcLast = WindowRectOf(*m_bars.back());
        CRect rcDrop(rcLast.right + 2, rcLast.top, rcLast.right + 12, rcLast.bottom);
        m_pTop->DockCommandBar(pBar, &rcDrop);
        Layout();
        m_bars.push_back(pBar);
        return pBar;
    }
    void Layout() { RelayoutFrame(m_pFrame); }
    // The frame made narrower or wider from its right edge, as its sizing
    // border does, to end at the screen x.
    void MoveRightEdgeTo(int x)
    {
        const CRect rcFrame = WindowRectOf(*m_pFrame);
        m_pFrame->SetWindowPos(nullptr, 0, 0, x - rcFrame.left, rcFrame.Height(),
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        ASSERT_EQ(WindowRectOf(*m_pFrame).right, x);
    }
    void ExpectNoBarsOverlapInsideTheDockBar()
    {
        const CRect rcDock = WindowRectOf(*m_pTop);
        for (size_t i = 0; i < m_bars.size(); ++i)
        {
            const CRect rc = WindowRectOf(*m_bars[i]);
            EXPECT_GE(rc.left, rcDock.left) << i;
            EXPECT_LE(rc.right, rcDock.right) << i;
            EXPECT_GE(rc.top, rcDock.top) << i;
            EXPECT_LE(rc.bottom, rcDock.bottom) << i;
            for (size_t j = i + 1; j < m_bars.size(); ++j)
            {
                const CRect rcOther = WindowRectOf(*m_bars[j]);
                CRect rcBoth;
                EXPECT_FALSE(rcBoth.IntersectRect(&rc, &rcOther)) << i << " and " << j;
            }
        }
    }

    CKitFrameWnd* m_pFrame = nullptr;
    CKitCommandBars* m_pBars = nullptr;
    CKitDockBar* m_pTop = nullptr;
    std::vector<CKitCommandBar*> m_bars;
};

}  // namespace

TEST_F(DockBarRowsGallery, NarrowedFrameWrapsTheRowsLastBarsIntoRowsBelowAndWideningJoinsThemAgain)
{
    AddBarToFirstRow(200, {L"&Open", L"&Save", L"&Recover"}, kDockAnywhereNoHiding);
    AddBarToFirstRow(300, {L"S&can", L"&Preview", L"S&top"}, kDockAnywhereNoHiding);
    AddBarToFirstRow(400, {L"&Help", L"&About"}, kDockAnywhereNoHiding);
    ASSERT_EQ(m_pTop->GetRows().Rows().size(), 1u) << "the three bars share the first row";
    const int nRowHeight = WindowRectOf(*m_pTop).Height();
    for (CKitCommandBar* pBar : m_bars)
        EXPECT_EQ(WindowRectOf(*pBar).top, WindowRectOf(*m_pTop).top);

    // Room for the first two bars only: the third wraps into a row below.
    const int nTwoBars = WindowRectOf(*m_bars[1]).right - WindowRectOf(*m_bars[0]).left;
    MoveRightEdgeTo(WindowRectOf(*m_pTop).left + nTwoBars + 20);
    ASSERT_LT(WindowRectOf(*m_pTop).Width(), WindowRectOf(*m_bars[2]).Width() + nTwoBars);
    EXPECT_EQ(m_pTop->GetRows().Rows().size(), 1u) << "wrapping rows exist only in the layout";
    EXPECT_EQ(WindowRectOf(*m_pTop).Height(), 2 * nRowHeight);
    EXPECT_EQ(WindowRectOf(*m_bars[0]).top, WindowRectOf(*m_bars[1]).top);
    EXPECT_EQ(WindowRectOf(*m_bars[2]).top, WindowRectOf(*m_bars[0]).bottom) << "the rightmost bar wraps first";
    ExpectNoBarsOverlapInsideTheDockBar();
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"dock_rows_wrapped.bmp"));

    // Narrower than any two bars: each bar in a row of its own.
    MoveRightEdgeTo(WindowRectOf(*m_pTop).left + WindowRectOf(*m_bars[1]).Width() + 20);
    EXPECT_EQ(WindowRectOf(*m_pTop).Height(), 3 * nRowHeight);
    EXPECT_LT(WindowRectOf(*m_bars[0]).top, WindowRectOf(*m_bars[1]).top);
    EXPECT_LT(WindowRectOf(*m_bars[1]).top, WindowRectOf(*m_bars[2]).top);
    ExpectNoBarsOverlapInsideTheDockBar();
    // The client area starts below all of the wrapped rows.
    CRect rcClient;
    m_pFrame->GetClientRect(&rcClient);
    m_pFrame->ClientToScreen(&rcClient);
    EXPECT_EQ(WindowRectOf(*m_pTop).bottom - rcClient.top, 3 * nRowHeight);

    MoveRightEdgeTo(WindowRectOf(*m_pFrame).left + 700);
    EXPECT_EQ(WindowRectOf(*m_pTop).Height(), nRowHeight) << "one row again";
    for (CKitCommandBar* pBar : m_bars)
        EXPECT_EQ(WindowRectOf(*pBar).top, WindowRectOf(*m_pTop).top);
    ExpectNoBarsOverlapInsideTheDockBar();
}

TEST_F(DockBarRowsGallery, BarsThatHideControlsShrinkBeforeTheRowWraps)
{
    AddBarToFirstRow(200, {L"&Open", L"&Save", L"&Recover"}, kDockAnywhere);
    AddBarToFirstRow(300, {L"S&can", L"&Preview", L"S&top"}, kDockAnywhere);
    const int nRowHeight = WindowRectOf(*m_pTop).Height();
    const int nBothBars = WindowRectOf(*m_bars[1]).right - WindowRectOf(*m_bars[0]).left;
    // A little too short for both at full length: the second hides a control.
    MoveRightEdgeTo(WindowRectOf(*m_pTop).left + nBothBars - 10);
    EXPECT_EQ(WindowRectOf(*m_pTop).Height(), nRowHeight) << "still one row";
    EXPECT_EQ(WindowRectOf(*m_bars[0]).top, WindowRectOf(*m_bars[1]).top);
    ExpectNoBarsOverlapInsideTheDockBar();
    int nHidden = 0;
    for (CKitCommandBar* pBar : m_bars)
        for (int i = 0; i < pBar->GetControls()->GetCount(); ++i)
            nHidden += pBar->GetControls()->GetAt(i)->GetHideFlags() == kHideNoRoom ? 1 : 0;
    EXPECT_GE(nHidden, 1);
}

TEST_F(DockBarRowsGallery, FillRowBarTakesTheFreeSpaceOfItsRow)
{
    AddBarToFirstRow(200, {L"&Open", L"&Save"}, kDockAnywhere);
    CKitCommandBar* pFill = AddBarToFirstRow(300, {L"S&can"}, kDockAnywhere, kBarStyleGripper | kBarStyleFillRow);
    const CRect rcDock = WindowRectOf(*m_pTop);
    EXPECT_EQ(WindowRectOf(*pFill).left, WindowRectOf(*m_bars[0]).right) << "back to the bar before it";
    EXPECT_EQ(WindowRectOf(*pFill).right, rcDock.right) << "up to the row's end";
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"dock_rows_fill.bmp"));
}
