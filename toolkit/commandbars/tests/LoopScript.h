// Steps run one per timer tick while a loop of its own (a dialog, a message
// box, a popup menu, the drag loop) holds the thread; a step returns true
// when done. One script runs at a time.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

class CLoopScript
{
public:
    // With a deadline, a step that does not come true in time gives up: the
    // steps left are skipped and giveUp runs, so that a fault fails the test
    // and never hangs it.
    explicit CLoopScript(std::vector<std::function<bool()>> steps, DWORD dwStepDeadlineMs = INFINITE,
                         std::function<void()> giveUp = nullptr);
    ~CLoopScript();
    CLoopScript(const CLoopScript&) = delete;
    CLoopScript& operator=(const CLoopScript&) = delete;

    bool Finished() const { return m_nNext >= m_steps.size(); }
    size_t StepsDone() const { return m_nNext; }
    bool GaveUp() const { return m_bGaveUp; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

    std::vector<std::function<bool()>> m_steps;
    DWORD m_dwStepDeadlineMs;
    std::function<void()> m_giveUp;
    size_t m_nNext = 0;
    bool m_bRunning = false;
    bool m_bGaveUp = false;
    DWORD m_dwStepStart = 0;
    UINT_PTR m_nTimer = 0;
    // The timer's procedure has no pointer of its own to the script.
    static CLoopScript* s_pCurrent;
};
