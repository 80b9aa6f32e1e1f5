/*
 * Runs a list of steps from a 100 ms thread timer, so that they go on while some other loop
 * dispatches the messages. The constructor registers the script in s_pCurrent and starts the
 * timer, and Tick finds it there. The destructor undoes both.
 */
#include "LoopScript.h"

CLoopScript* CLoopScript::s_pCurrent = nullptr;

CLoopScript::CLoopScript(std::vector<std::function<bool()>> steps, DWORD dwStepDeadlineMs,
                         std::function<void()> giveUp)
    : m_steps(std::move(steps)), m_dwStepDeadlineMs(dwStepDeadlineMs), m_giveUp(std::move(giveUp))
{
    s_pCurrent = this;
    m_dwStepStart = ::GetTickCount();
    m_nTimer = ::SetTimer(nullptr, 0, 100, &CLoopScript::Tick);
}

CLoopScript::~CLoopScript()
{
    ::KillTimer(nullptr, m_nTimer);
    s_pCurrent = nullptr;
}

void CALLBACK CLoopScript::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    CLoopScript* pScript = s_pCurrent;
    if (pScript == nullptr || pScript->Finished() || pScript->m_bRunning)
        return;
    // A step may pump messages itself, and this flag keeps a nested tick from entering it again.
    pScript->m_bRunning = true;
    if (pScript->m_steps[pScript->m_nNext]())
    {
        ++pScript->m_nNext;
        pScript->m_dwStepStart = ::GetTickCount();
    }
    else if (pScript->m_dwStepDeadlineMs != INFINITE &&
             ::GetTickCount() - pScript->m_dwStepStart > pScript->m_dwStepDeadlineMs)
    {
        pScript->m_bGaveUp = true;
        pScript->m_nNext = pScript->m_steps.size();
        if (pScript->m_giveUp)
            pScript->m_giveUp();
    }
    pScript->m_bRunning = false;
}
