// The processors the engine counts on are those the process may run on: a
// program held to one processor (taskset) counts one, and reads nothing ahead
// on threads that could only take turns with the walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "UsableProcessors.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

TEST(UsableProcessors, AtLeastOneAndNoMoreThanTheMachineHas) {
  const unsigned usable = engine::UsableProcessors();
  EXPECT_GE(usable, 1u);
  if (std::thread::hardware_concurrency() != 0) EXPECT_LE(usable, std::thread::hardware_concurrency());
}

#if defined(__linux__)
// The affinity is a thread's own: a thread of the test's is held, not the test.
TEST(UsableProcessors, CountsOnlyTheProcessorsTheAffinityAllows) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) processors.push_back(cpu);
  }
  for (std::size_t held = 1; held <= std::min<std::size_t>(2, processors.size()); ++held) {
    unsigned counted = 0;
    std::thread([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (std::size_t i = 0; i < held; ++i) CPU_SET(processors[i], &some);
      if (::sched_setaffinity(0, sizeof some, &some) == 0) counted = engine::UsableProcessors();
    }).join();
    EXPECT_EQ(counted, held);
  }
}
#endif

}  // namespace
