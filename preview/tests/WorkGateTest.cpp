#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "WorkGate.h"

namespace preview {
namespace {

using std::chrono::seconds;
using TimePoint = WorkGate::Clock::time_point;

// A clock of the test's own: each reading moves it on by `step`, and the readings
// are counted.
struct SteppingClock {
  explicit SteppingClock(std::chrono::milliseconds step) : step(step) {}
  WorkGate::ClockReading Reading() {
    return [this] {
      ++readings;
      return now += step;
    };
  }
  std::chrono::milliseconds step;
  TimePoint now{};
  int readings = 0;
};

// A gate without a deadline or a memory probe goes on until it is stopped, from
// another thread too, and stays ended after that.
TEST(WorkGate, OnlyTheStopFlagEndsAGateWithoutDeadlineOrMemory) {
  WorkGate gate;
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(gate.Continue());
  EXPECT_TRUE(gate.ContinueNow());
  std::thread([&gate] { gate.Stop(); }).join();
  EXPECT_FALSE(gate.Continue());
  EXPECT_FALSE(gate.ContinueNow());
  EXPECT_EQ(gate.Ended(), WorkEnd::kStopped);
}

// The small steps' question looks at the clock once in kQuestionsPerLook; the long
// steps' question looks every time. Past the deadline both end, and stay ended.
TEST(WorkGate, TheDeadlineIsSeenAtTheNextLook) {
  SteppingClock small(seconds(1));
  WorkGate gate(seconds(2), small.Reading());  // started at 1 s, due at 3 s
  int answered = 0;
  while (gate.Continue()) ++answered;
  EXPECT_EQ(answered, static_cast<int>(WorkGate::kQuestionsPerLook));
  EXPECT_EQ(small.readings, 3);  // the start and two looks
  EXPECT_EQ(gate.Ended(), WorkEnd::kDeadline);
  EXPECT_FALSE(gate.ContinueNow());

  SteppingClock large(seconds(1));
  WorkGate now(seconds(3), large.Reading());  // due at 4 s
  EXPECT_TRUE(now.ContinueNow());
  EXPECT_TRUE(now.ContinueNow());
  EXPECT_FALSE(now.ContinueNow());
  EXPECT_EQ(large.readings, 4);
  EXPECT_EQ(now.Ended(), WorkEnd::kDeadline);
  EXPECT_FALSE(now.Continue());
}

// The time left, by the gate's clock: none past the deadline, all there is without one.
TEST(WorkGate, TheTimeLeftIsTheDeadlinesByTheGatesClock) {
  SteppingClock clock(seconds(1));
  WorkGate gate(seconds(3), clock.Reading());  // started at 1 s, due at 4 s
  EXPECT_EQ(gate.Left(), seconds(2));           // read at 2 s
  EXPECT_EQ(gate.Left(), seconds(1));
  EXPECT_EQ(gate.Left(), seconds(0));
  EXPECT_EQ(gate.Left(), seconds(0));  // past it
  EXPECT_EQ(WorkGate().Left(), std::chrono::milliseconds::max());
}

// The memory is measured at most every 10 ms of the gate's clock, and the work ends
// at the first measure past the most.
TEST(WorkGate, TheMemoryIsMeasuredAtMostEveryTenMillisecondsAndEndsTheWork) {
  SteppingClock clock(std::chrono::milliseconds(1));
  WorkGate gate(std::chrono::hours(1), clock.Reading());
  int measured = 0;
  uint64_t held = 100;
  gate.WatchMemory([&] { ++measured; return held; }, 1000);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(gate.ContinueNow());
  EXPECT_EQ(measured, 10);
  held = 1001;
  int answered = 0;
  while (gate.ContinueNow()) ++answered;
  EXPECT_LT(answered, 10);
  EXPECT_EQ(measured, 11);
  EXPECT_EQ(gate.Ended(), WorkEnd::kMemory);
}

// A stop goes before a deadline or memory that would end the work too.
TEST(WorkGate, AStopIsSaidAsAStop) {
  WorkGate gate(std::chrono::milliseconds(0));
  gate.WatchMemory([] { return uint64_t{2}; }, 1);
  gate.Stop();
  EXPECT_FALSE(gate.Continue());
  EXPECT_EQ(gate.Ended(), WorkEnd::kStopped);
}

}  // namespace
}  // namespace preview
