#pragma once
// A core kept busy beside the program, as on a machine where another program
// computes: the program, and every process it starts, is held to one core of the
// test's, and a thread of the test spins on that same core for as long as this
// object lives. A step of the program's window thread that takes long then shows
// as a question the window does not answer in time.

#include <windows.h>

#include <atomic>
#include <thread>

namespace programtest {

class BusyCore {
 public:
  explicit BusyCore(HANDLE program);
  ~BusyCore();
  BusyCore(const BusyCore&) = delete;
  BusyCore& operator=(const BusyCore&) = delete;

  // Whether the program is held to the busy core.
  bool Holds(HANDLE program) const;
  DWORD_PTR Core() const { return core_; }

 private:
  DWORD_PTR core_ = 0;
  std::atomic<bool> stop_{false};
  std::thread spinner_;
};

}  // namespace programtest
