/*
 * Samples processor time before and after one wait, and takes the calling thread's share off the
 * process's to judge the other threads.
 */
#include "ProgramActivity.h"

namespace preview {

namespace {

ULONGLONG Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Processor time in 100-nanosecond units: the whole process's, and the calling thread's.
ULONGLONG ProcessTime() {
  FILETIME created{}, exited{}, kernel{}, user{};
  return ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user) ? Ticks(kernel) + Ticks(user)
                                                                                    : 0;
}
ULONGLONG ThreadTime() {
  FILETIME created{}, exited{}, kernel{}, user{};
  return ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user) ? Ticks(kernel) + Ticks(user) : 0;
}

}  // namespace

bool ProgramActivity::Quiet(HANDLE wake) const {
  const ULONGLONG processBefore = ProcessTime(), threadBefore = ThreadTime(), start = ::GetTickCount64();
  if (::WaitForSingleObject(wake, kLookMilliseconds) != WAIT_TIMEOUT) return false;
  const ULONGLONG process = ProcessTime() - processBefore, own = ThreadTime() - threadBefore;
  // The two times are read one after the other, so the thread's can come out larger; the unsigned
  // difference would then wrap.
  const ULONGLONG others = process > own ? process - own : 0;
  // Milliseconds to 100-nanosecond units: a look of 250 ms gives 2,500,000, so others may use up
  // to 375,000 (37.5 ms).
  const ULONGLONG elapsed = (::GetTickCount64() - start) * 10000;
  return others * 100 <= elapsed * kQuietPercent;
}

}  // namespace preview
