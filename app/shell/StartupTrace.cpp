/*
 * Appends one line per startup step, stamped with the process's age, opening and closing the file
 * at each call.
 */
#include "StartupTrace.h"

#include <windows.h>

#include <cstdio>

namespace {

// Milliseconds from the process's creation to now.
double MillisecondsSinceProcessStart() {
  FILETIME created{}, exited{}, kernel{}, user{}, now{};
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  ::GetSystemTimeAsFileTime(&now);
  // FILETIME counts units of 100 nanoseconds, 10,000 to a millisecond: a difference of 25,000
  // ticks gives 2.5.
  const auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(now) - ticks(created)) / 10000.0;
}

}  // namespace

void MarkStartupStep(const wchar_t* step) {
  wchar_t path[MAX_PATH] = {};
  // Zero means the variable is unset or empty.
  if (::GetEnvironmentVariableW(L"PELMO_STARTUP_TRACE", path, MAX_PATH) == 0) return;
  FILE* file = _wfopen(path, L"a");
  if (file == nullptr) return;
  std::fwprintf(file, L"%9.1f ms  %ls\n", MillisecondsSinceProcessStart(), step);
  std::fclose(file);
}
