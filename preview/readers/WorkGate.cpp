/*
 * Decides whether work may go on and keeps the reason once it may not. Continue tests that reason
 * and the stop flag, and leaves the clock and memory to Look, which ContinueNow also reaches.
 * Nothing resets end_, so an ended gate stays ended.
 */
#include "WorkGate.h"

#include <utility>

namespace preview {

// The deadline is reckoned by calling clock_, which must stay declared before deadline_.
WorkGate::WorkGate(std::chrono::milliseconds allowed, ClockReading clock)
    : clock_(std::move(clock)), deadline_(clock_() + allowed), timed_(true) {}

void WorkGate::WatchMemory(MemoryProbe probe, uint64_t most) {
  probe_ = std::move(probe);
  most_ = most;
}

bool WorkGate::Continue() {
  if (end_.load(std::memory_order_relaxed) != WorkEnd::kNone) return false;
  if (stopped_.load(std::memory_order_relaxed)) {
    end_.store(WorkEnd::kStopped, std::memory_order_relaxed);
    return false;
  }
  // Questions 1, 65 and 129 look, so a deadline already past is caught at the first.
  if (++questions_ % kQuestionsPerLook != 1) return true;
  return Look();
}

bool WorkGate::ContinueNow() {
  if (!Continue()) return false;
  // The question above looked already when it was one of those that look.
  if (questions_ % kQuestionsPerLook == 1) return true;
  return Look();
}

std::chrono::milliseconds WorkGate::Left() const {
  if (!timed_) return std::chrono::milliseconds::max();
  const Clock::time_point now = clock_();
  return now >= deadline_ ? std::chrono::milliseconds(0)
                          : std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now);
}

bool WorkGate::Look() {
  if (!timed_ && !probe_) return true;
  const Clock::time_point now = clock_();
  if (timed_ && now >= deadline_) {
    end_.store(WorkEnd::kDeadline, std::memory_order_relaxed);
    return false;
  }
  if (probe_ && now >= nextMemoryLook_) {
    // After a probe at 100 ms, looks before 110 ms skip it.
    nextMemoryLook_ = now + kMemoryEvery;
    if (probe_() > most_) {
      end_.store(WorkEnd::kMemory, std::memory_order_relaxed);
      return false;
    }
  }
  return true;
}

}  // namespace preview
