// The clock a step on the window's thread is judged by: the processor time that
// thread has used, as the system counts it for the thread alone. Beside a busy
// program the wall clock reads a step as twice as long or longer, and a viewer that
// judged its pieces by it showed a fifth of what it shows on a quiet machine; this
// clock reads the same step the same wherever it runs. (The system counts it in
// ticks: 10 ms under Wine.)
#pragma once

#include "Framework.h"

// The processor time the calling thread has used so far, in milliseconds.
ULONGLONG ThisThreadCpuMilliseconds();

// Measures the calling thread's processor time from its making (or its last Restart).
class CThreadCpuStopwatch
{
public:
    CThreadCpuStopwatch() : m_start(ThisThreadCpuMilliseconds()) {}
    void Restart() { m_start = ThisThreadCpuMilliseconds(); }
    ULONGLONG ElapsedMilliseconds() const
    {
        const ULONGLONG now = ThisThreadCpuMilliseconds();
        return now > m_start ? now - m_start : 0;
    }

private:
    ULONGLONG m_start;
};
