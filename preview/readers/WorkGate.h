#pragma once
// What a reader of untrusted bytes asks between two steps of its work (a record,
// a member, a chunk): go on, or end here. The work ends when whoever waits for it
// leaves (the stop flag, set from the window's thread), when its time is up (the
// deadline), or when the process holds more than it may (a measure of the
// process's memory, read at most every few milliseconds). A reader that is told to
// end keeps what it has and says why it ended, so that a view can show the part
// read with a notice or say that the file would take too long.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace preview {

enum class WorkEnd { kNone, kStopped, kDeadline, kMemory };

class WorkGate {
 public:
  using Clock = std::chrono::steady_clock;
  // The process's memory now, in bytes; 0 when it cannot be read.
  using MemoryProbe = std::function<uint64_t()>;

  // No deadline and no memory probe: only the stop flag ends the work.
  WorkGate() = default;
  explicit WorkGate(std::chrono::milliseconds allowed) : deadline_(Clock::now() + allowed), timed_(true) {}
  WorkGate(const WorkGate&) = delete;
  WorkGate& operator=(const WorkGate&) = delete;

  // The work ends once the probe reads more than `most` bytes (measured, not modelled).
  void WatchMemory(MemoryProbe probe, uint64_t most);
  // From any thread: the work is no longer wanted.
  void Stop() { stopped_.store(true, std::memory_order_relaxed); }

  // Asked by the work between its steps: false once it must end (and from then on).
  bool Continue();
  WorkEnd Ended() const { return end_.load(std::memory_order_relaxed); }

 private:
  // The clock and the memory are read once in this many questions: a record of a
  // few bytes is cheaper than a look at the clock.
  static constexpr unsigned kQuestionsPerLook = 64;
  static constexpr std::chrono::milliseconds kMemoryEvery{10};

  std::atomic<bool> stopped_{false};
  std::atomic<WorkEnd> end_{WorkEnd::kNone};
  Clock::time_point deadline_{};
  bool timed_ = false;
  MemoryProbe probe_;
  uint64_t most_ = 0;
  Clock::time_point nextMemoryLook_{};
  unsigned questions_ = 0;
};

}  // namespace preview
