// A dialog bar resized with the mouse by its sizing borders: floating by an
// edge and by a corner, docked at the top by its bottom edge, which gives the
// frame's client area back or takes it. The list inside follows the client
// area. Screenshots go beside the results.
#include "CCommandBarDrawer.h"
#include "CKitCommandBars.h"
#include "CKitDialogBar.h"
#include "CKitDockBar.h"
#include "CKitFrameWnd.h"
#include "CommandBarKinds.h"
#include "GalleryFrame.h"
#include "InputDriving.h"
#include "WindowCapture.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// An absolute mouse position that lands on exactly this pixel (the system
// scales 0..65536 over the screen and rounds down).
INPUT MouseMoveExactlyTo(CPoint pt)
{
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(pt.x) * 65536 + cx - 1) / cx);
    input.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(pt.y) * 65536 + cy - 1) / cy);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

// The left button pressed on one pixel, moved in steps and released on
// another, in one batch so that the tracking loop finds it all queued.
void DragExactly(CPoint from, CPoint to, int nSteps)
{
    std::vector<INPUT> inputs;
    inputs.push_back(MouseMoveExactlyTo(from));
    INPUT button = {};
    button.type = INPUT_MOUSE;
    button.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs.push_back(button);
    for (int i = 1; i <= nSteps; ++i)
        inputs.push_back(MouseMoveExactlyTo(from + CSize((to.x - from.x) * i / nSteps, (to.y - from.y) * i / nSteps)));
    button.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    inputs.push_back(button);
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    PumpFor(500);
}

class DialogBarResizeGallery : public testing::Test
{
protected:
    void SetUp() override
    {
        SelectCommandBarDrawingStyle(4);
        m_pFrame = new CKitFrameWnd;
        ASSERT_TRUE(m_pFrame->Create(nullptr, L"Pelmo panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 730, 630)));
        ASSERT_TRUE(m_pFrame->InitCommandBars());
        m_pBars = m_pFrame->GetCommandBars();
    }
    void TearDown() override
    {
        if (::IsWindow(m_list.m_hWnd))
            m_list.DestroyWindow();
        m_pFrame->DestroyWindow();
        ReleaseCommandBarDrawer();
    }
    CKitDialogBar* CreatePanel(int nPosition)
    {
        auto* pPanel = dynamic_cast<CKitDialogBar*>(m_pBars->CreateToolBar(L"Panel", nPosition, RUNTIME_CLASS(CKitDialogBar)));
        if (pPanel == nullptr)
            return nullptr;
        m_list.CreateEx(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT,
                        CRect(0, 0, 10, 10), pPanel, 1);
        m_list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Recovered.doc"));
        pPanel->SetClientWindow(m_list.m_hWnd);
        pPanel->OnRecalcLayout();
        Layout();
        return pPanel;
    }
    void Layout() { RelayoutFrame(m_pFrame); }
    // Pressed on the point, moved by the offset and released, by real input.
    void DragBy(CPoint from, CSize offset)
    {
        m_pFrame->SetForegroundWindow();
        PumpFor(100);
        INPUT probe = MouseMoveExactlyTo(from);
        ::SendInput(1, &probe, sizeof(INPUT));
        PumpFor(100);
        CPoint ptCursor;
        ::GetCursorPos(&ptCursor);
        ASSERT_EQ(ptCursor, from) << "the pointer lands on the pixel asked for";
        DragExactly(from, from + offset, 8);
        PumpUntil([] { return ::GetCapture() == nullptr; });
        Layout();
    }

    CKitFrameWnd* m_pFrame = nullptr;
    CKitCommandBars* m_pBars = nullptr;
    CWnd m_list;
};

}  // namespace

TEST_F(DialogBarResizeGallery, FloatingPanelFollowsItsRightEdgeAndItsBottomRightCorner)
{
    CKitDialogBar* pPanel = CreatePanel(kBarFloating);
    ASSERT_NE(pPanel, nullptr);
    pPanel->SetWindowPos(nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(100);
    const CRect rcBefore = WindowRectOf(*pPanel);
    const CRect margins = pPanel->GetClientMargins();

    // The right sizing border, halfway down.
    const CPoint ptRight(rcBefore.right - 1, rcBefore.CenterPoint().y);
    ASSERT_EQ(pPanel->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptRight.x, ptRight.y)), HTRIGHT);
    DragBy(ptRight, CSize(60, 0));
    CRect rc = WindowRectOf(*pPanel);
    EXPECT_EQ(rc.left, rcBefore.left) << "the left edge stays";
    EXPECT_EQ(rc.Width(), rcBefore.Width() + 60);
    EXPECT_EQ(rc.Height(), rcBefore.Height());
    EXPECT_EQ(pPanel->m_szFloatingClient, CSize(200 + 60, 200));
    EXPECT_EQ(WindowRectOf(m_list).Size(), CSize(200 + 60, 200)) << "the list fills the client area";

    // The bottom-right corner moves both edges at once.
    const CPoint ptCorner(rc.right - 1, rc.bottom - 1);
    ASSERT_EQ(pPanel->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptCorner.x, ptCorner.y)), HTBOTTOMRIGHT);
    DragBy(ptCorner, CSize(-100, 40));
    rc = WindowRectOf(*pPanel);
    EXPECT_EQ(rc.TopLeft(), rcBefore.TopLeft());
    EXPECT_EQ(rc.Size(), CSize(rcBefore.Width() - 40, rcBefore.Height() + 40));
    EXPECT_EQ(WindowRectOf(m_list).Size(), CSize(160, 240));
    EXPECT_EQ(WindowRectOf(m_list).TopLeft(), rc.TopLeft() + CSize(margins.left, margins.top));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"dialog_bar_floating_resized.bmp"));

    // Dragged far to the left: a rectangle narrower than the smallest client
    // is refused, so the panel stops at a width the last accepted step left.
    DragBy(CPoint(rc.right - 1, rc.CenterPoint().y), CSize(-rc.Width() + 30, 0));
    EXPECT_GE(WindowRectOf(*pPanel).Width(), 50);
    EXPECT_EQ(WindowRectOf(m_list).Width(), pPanel->m_szFloatingClient.cx);
}

TEST_F(DialogBarResizeGallery, PanelDockedAtTheTopGrowsDownwardsByItsBottomEdge)
{
    CKitDialogBar* pPanel = CreatePanel(kBarTop);
    ASSERT_NE(pPanel, nullptr);
    const CRect rcBefore = WindowRectOf(*pPanel);
    CRect rcClientBefore;
    m_pFrame->GetClientRect(&rcClientBefore);
    const CRect rcDockBefore = WindowRectOf(*m_pBars->GetDockBar(CKitCommandBars::kDockTop));
    EXPECT_EQ(rcDockBefore.Height(), rcBefore.Height());

    const CPoint ptBottom(rcBefore.CenterPoint().x, rcBefore.bottom - 1);
    ASSERT_EQ(pPanel->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptBottom.x, ptBottom.y)), HTBOTTOM);
    DragBy(ptBottom, CSize(0, 80));
    const CRect rc = WindowRectOf(*pPanel);
    EXPECT_EQ(rc.top, rcBefore.top);
    EXPECT_EQ(rc.Height(), rcBefore.Height() + 80);
    EXPECT_EQ(pPanel->m_szDockingClient, CSize(200, 280)) << "a bottom edge changes the docked height";
    EXPECT_EQ(pPanel->GetPosition(), kBarTop) << "resizing does not undock";
    EXPECT_EQ(WindowRectOf(*m_pBars->GetDockBar(CKitCommandBars::kDockTop)).Height(), rcDockBefore.Height() + 80)
        << "the frame laid out again around the taller panel";
    EXPECT_EQ(WindowRectOf(m_list).Height(), 280);
    EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, L"dialog_bar_docked_resized.bmp"));

    // And back up: smaller than before.
    DragBy(CPoint(rc.CenterPoint().x, rc.bottom - 1), CSize(0, -150));
    EXPECT_EQ(pPanel->m_szDockingClient.cy, 130);
    EXPECT_EQ(WindowRectOf(*pPanel).Height(), rcBefore.Height() - 70);
}
