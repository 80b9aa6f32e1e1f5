/*
 * Makes the program and a spinning thread of the test compete for one core, from the constructor
 * until the destructor has stopped and joined the thread.
 */
#include "BusyCore.h"

namespace programtest {

namespace {

// The highest core this test may run on.
DWORD_PTR LastCore() {
  DWORD_PTR process = 0, system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) return 1;
  // Shifts down from the top bit to the highest one set: 0b0110 gives 0b0100. The zero check above
  // lets the loop end.
  DWORD_PTR core = DWORD_PTR{1} << (sizeof(DWORD_PTR) * 8 - 1);
  while ((process & core) == 0) core >>= 1;
  return core;
}

}  // namespace

BusyCore::BusyCore(HANDLE program) : core_(LastCore()) {
  ::SetProcessAffinityMask(program, core_);
  spinner_ = std::thread([this] {
    ::SetThreadAffinityMask(::GetCurrentThread(), core_);
    volatile unsigned long long turns = 0;
    while (!stop_.load(std::memory_order_relaxed)) ++turns;
  });
}

BusyCore::~BusyCore() {
  stop_ = true;
  spinner_.join();
}

bool BusyCore::Holds(HANDLE program) const {
  DWORD_PTR process = 0, system = 0;
  return ::GetProcessAffinityMask(program, &process, &system) && process == core_;
}

}  // namespace programtest
