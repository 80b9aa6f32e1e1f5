// The viewers' road under Wine: the work on a worker and its end message, its gate
// ended by the deadline, the memory measured or leaving; the one loading notice;
// and the clock a step on the window's thread is judged by.
#include "Framework.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "CLoadingNotice.h"
#include "CViewerWork.h"
#include "ThreadCpuTime.h"

namespace {

using preview::WorkEnd;
using preview::WorkGate;

// A window that keeps the work ends posted to it.
class CEndsWnd : public CWnd
{
public:
    std::vector<WPARAM> ends;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CViewerWork::kEndedMessage)
            ends.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ViewerRoad : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.CreateEx(0, AfxRegisterWndClass(0), L"viewer", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    }
    void TearDown() override { m_window.DestroyWindow(); }

    // Handles the window's messages until `count` ends came, for at most 10 s.
    bool WaitForEnds(size_t count)
    {
        const ULONGLONG until = ::GetTickCount64() + 10000;
        while (m_window.ends.size() < count && ::GetTickCount64() < until)
        {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return m_window.ends.size() >= count;
    }

    CEndsWnd m_window;
};

struct Outcome
{
    WorkEnd ended = WorkEnd::kNone;
    int steps = 0;
};

// The work runs on a thread of its own, and the window learns of its end from one
// message carrying its number; what it made is handed over once.
TEST_F(ViewerRoad, TheWorkEndsWithOneMessageAndHandsOverWhatItMade)
{
    CViewerWork work;
    auto pending = std::make_shared<Outcome>();
    const DWORD window = ::GetCurrentThreadId();
    DWORD worker = window;
    work.Start(m_window.m_hWnd, "test work", std::chrono::hours(1), uint64_t{1} << 30,
               [pending, &worker](WorkGate& gate) {
                   worker = ::GetCurrentThreadId();
                   while (pending->steps < 1000 && gate.Continue())
                       ++pending->steps;
                   pending->ended = gate.Ended();
               });
    ASSERT_TRUE(WaitForEnds(1));
    EXPECT_NE(worker, window);
    EXPECT_FALSE(work.Running());
    const std::shared_ptr<Outcome> taken = work.TakeEnded(m_window.ends[0], pending);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->steps, 1000);
    EXPECT_EQ(taken->ended, WorkEnd::kNone);
    EXPECT_EQ(pending, nullptr);
    // The same end again hands over nothing.
    std::shared_ptr<Outcome> none = std::make_shared<Outcome>();
    EXPECT_EQ(work.TakeEnded(m_window.ends[0], none), nullptr);
}

// Its gate ends the work at its deadline, past the memory measured while it runs,
// or once the viewer leaves; a work that throws ends all the same.
TEST_F(ViewerRoad, TheGateEndsTheWorkAtItsDeadlineItsMemoryOrLeaving)
{
    CViewerWork late;
    auto lateOutcome = std::make_shared<Outcome>();
    late.Start(m_window.m_hWnd, "late", std::chrono::milliseconds(0), uint64_t{1} << 30, [lateOutcome](WorkGate& gate) {
        while (gate.Continue())
            ++lateOutcome->steps;
        lateOutcome->ended = gate.Ended();
    });
    ASSERT_TRUE(WaitForEnds(1));
    EXPECT_EQ(lateOutcome->ended, WorkEnd::kDeadline);

    // 64 MB made and touched by a work that may hold 16 MB more than at its start.
    CViewerWork greedy;
    auto greedyOutcome = std::make_shared<Outcome>();
    greedy.Start(m_window.m_hWnd, "greedy", std::chrono::seconds(30), uint64_t{16} << 20,
                 [greedyOutcome](WorkGate& gate) {
                     std::vector<std::unique_ptr<char[]>> held;
                     while (held.size() < 64 && gate.ContinueNow())
                     {
                         held.emplace_back(new char[1 << 20]);
                         std::memset(held.back().get(), 1, 1 << 20);
                         ::Sleep(11);  // the memory is measured at most every 10 ms
                     }
                     greedyOutcome->steps = static_cast<int>(held.size());
                     greedyOutcome->ended = gate.Ended();
                 });
    ASSERT_TRUE(WaitForEnds(2));
    EXPECT_EQ(greedyOutcome->ended, WorkEnd::kMemory);
    EXPECT_LT(greedyOutcome->steps, 64);

    // Left: the gate says so, and the end that comes later is no end of the runner's.
    CViewerWork left;
    auto leftOutcome = std::make_shared<Outcome>();
    HANDLE started = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    left.Start(m_window.m_hWnd, "left", std::chrono::hours(1), uint64_t{1} << 30,
               [leftOutcome, started](WorkGate& gate) {
                   ::SetEvent(started);
                   while (gate.Continue())
                       ::Sleep(1);
                   leftOutcome->ended = gate.Ended();
               });
    ASSERT_EQ(::WaitForSingleObject(started, 10000), WAIT_OBJECT_0);
    ::CloseHandle(started);
    left.Abandon();
    EXPECT_FALSE(left.Running());
    ASSERT_TRUE(WaitForEnds(3));
    EXPECT_EQ(leftOutcome->ended, WorkEnd::kStopped);
    EXPECT_FALSE(left.IsEnd(m_window.ends[2]));

    CViewerWork throwing;
    throwing.Start(m_window.m_hWnd, "throwing", std::chrono::hours(1), uint64_t{1} << 30,
                   [](WorkGate&) { throw std::runtime_error("damaged"); });
    ASSERT_TRUE(WaitForEnds(4));
    EXPECT_TRUE(throwing.IsEnd(m_window.ends[3]));
}

// The one place that says a viewer is loading: its window text while it loads, the
// words drawn in grey where the content will come, and nothing once it is in.
TEST_F(ViewerRoad, TheLoadingNoticeIsTheWindowTextAndTheWordsDrawnUntilTheContentIsIn)
{
    CLoadingNotice loading;
    EXPECT_FALSE(loading.IsShown());
    loading.Begin(m_window, CLoadingNotice::What::kTable);
    CString text;
    m_window.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), L"Loading the table...");
    EXPECT_STREQ(CLoadingNotice::TextOf(CLoadingNotice::What::kPicture), L"Loading the picture...");

    // Drawn into a white bitmap: grey pixels in the middle band, none elsewhere.
    CClientDC screen(&m_window);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, -60, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), bitmap);
    const auto pixels = static_cast<uint32_t*>(bits);
    const auto drawnPixels = [&] {
        int drawn = 0;
        for (int i = 0; i < 200 * 60; ++i)
            drawn += (pixels[i] & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        return drawn;
    };
    std::fill(pixels, pixels + 200 * 60, 0xFFFFFFu);
    EXPECT_TRUE(loading.Draw(memory, CRect(0, 0, 200, 60)));
    ::GdiFlush();
    EXPECT_GT(drawnPixels(), 20);
    for (int i = 0; i < 200 * 60; ++i)
        if ((pixels[i] & 0xFFFFFF) != 0xFFFFFF)
        {
            const int red = (pixels[i] >> 16) & 0xFF, green = (pixels[i] >> 8) & 0xFF, blue = pixels[i] & 0xFF;
            ASSERT_GT(red + green + blue, 3 * 40) << "a dark pixel, as the content's own";
        }

    loading.End(m_window);
    EXPECT_FALSE(loading.IsShown());
    m_window.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
    std::fill(pixels, pixels + 200 * 60, 0xFFFFFFu);
    EXPECT_FALSE(loading.Draw(memory, CRect(0, 0, 200, 60)));
    ::GdiFlush();
    EXPECT_EQ(drawnPixels(), 0);
    ::SelectObject(memory.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
}

// A step is judged by the processor time its thread used: waiting adds nothing to
// it, work does, whatever the wall clock reads meanwhile.
TEST(ThreadCpuTime, WaitingAddsNothingAndWorkAddsItsTime)
{
    CThreadCpuStopwatch waiting;
    ::Sleep(300);
    EXPECT_LT(waiting.ElapsedMilliseconds(), 100u);

    CThreadCpuStopwatch working;
    const ULONGLONG until = ::GetTickCount64() + 10000;
    volatile unsigned long long sum = 0;
    while (working.ElapsedMilliseconds() < 50 && ::GetTickCount64() < until)
        for (int i = 0; i < 100000; ++i)
            sum = sum + i;
    EXPECT_GE(working.ElapsedMilliseconds(), 50u);
}

}  // namespace
