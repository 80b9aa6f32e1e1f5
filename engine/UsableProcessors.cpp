/*
 * Asks the system for the process's affinity mask and counts its bits, falling back to the
 * machine's processor count.
 */
#include "UsableProcessors.h"

#include <thread>

#if defined(_WIN32)
#include <windows.h>

#include <bit>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace engine {

unsigned UsableProcessors() {
#if defined(_WIN32)
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  // An empty mask counts as no answer, since its popcount would be 0.
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(process));
  }
#elif defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
#endif
  const unsigned all = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown.
  return all != 0 ? all : 1;
}

}  // namespace engine
