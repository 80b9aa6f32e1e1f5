/*
 * Sums the calling thread's kernel and user time, giving 0 if the query fails.
 */
#include "ThreadCpuTime.h"

namespace {

ULONGLONG Ticks(const FILETIME& time)
{
    // Widened first, since a 32-bit value cannot be shifted by 32.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

ULONGLONG ThisThreadCpuMilliseconds()
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    // FILETIME counts 100-nanosecond units.
    return (Ticks(kernel) + Ticks(user)) / 10000;
}
