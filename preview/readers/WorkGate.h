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
  // The time now, as the gate reads it: the steady clock, or a test's own.
  using ClockReading = std::function<Clock::time_point()>;

  // No deadline and no memory probe: only the stop flag ends the work.
  WorkGate() = default;
  explicit WorkGate(std::chrono::milliseconds allowed, ClockReading clock = Clock::now);
  WorkGate(const WorkGate&) = delete;
  WorkGate& operator=(const WorkGate&) = delete;

  // The work ends once the probe reads more than `most` bytes (measured, not modelled).
  void WatchMemory(MemoryProbe probe, uint64_t most);
  // From any thread: the work is no longer wanted.
  void Stop() { stopped_.store(true, std::memory_order_relaxed); }
  // What Stop sets, for a wait on work done elsewhere (another process's) to end with it.
  const std::atomic<bool>* StopFlag() const { return &stopped_; }

  // Asked by the work between its small steps (a record, a row): false once it
  // must end (and from then on). The clock and the memory are looked at once in
  // kQuestionsPerLook questions.
  bool Continue();
  // Asked after a step of some length (a piece of a document, a pass over a
  // text): looks at the clock and the memory now.
  bool ContinueNow();
  WorkEnd Ended() const { return end_.load(std::memory_order_relaxed); }
  // The time left until the deadline (none once past it); the most a duration
  // holds when the gate has none.
  std::chrono::milliseconds Left() const;

  // A record of a few bytes is cheaper than a look at the clock.
  static constexpr unsigned kQuestionsPerLook = 64;

 private:
  static constexpr std::chrono::milliseconds kMemoryEvery{10};
  bool Look();

  std::atomic<bool> stopped_{false};
  std::atomic<WorkEnd> end_{WorkEnd::kNone};
  ClockReading clock_ = Clock::now;
  Clock::time_point deadline_{};
  bool timed_ = false;
  MemoryProbe probe_;
  uint64_t most_ = 0;
  Clock::time_point nextMemoryLook_{};
  unsigned questions_ = 0;
};

}  // namespace preview
