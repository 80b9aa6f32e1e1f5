/*
 * Turns positions in a range into percentages, pixel lengths and the two ends of a moving segment.
 * The functions keep no state, and they calculate in 64 bits so that the full span of two 32-bit
 * bounds fits.
 */
#include "ProgressMath.h"

#include <algorithm>
#include <cstdlib>

namespace progress {

int PercentOf(int position, int lower, int upper) {
  if (upper <= lower) return position >= upper ? 100 : 0;
  const long long span = static_cast<long long>(upper) - lower;
  const long long done = std::clamp(static_cast<long long>(position) - lower, 0LL, span);
  // Rounds down, so 199 of 0 to 200 gives 99 and only the upper bound itself gives 100.
  return static_cast<int>(done * 100 / span);
}

int FilledLength(int position, int lower, int upper, int length) {
  if (length <= 0) return 0;
  if (upper <= lower) return position >= upper ? length : 0;
  const long long span = static_cast<long long>(upper) - lower;
  const long long done = std::clamp(static_cast<long long>(position) - lower, 0LL, span);
  return static_cast<int>(done * length / span);
}

std::wstring PercentLabel(int percent) { return std::to_wstring(percent) + L"%"; }

SnakeState MoveSnake(int current, int tail, int value, bool relative, int lower, int upper, int length) {
  SnakeState state;
  long long head;
  if (relative) {
    long long now = current;
    // With upper 100, length 20, current 100 and tail 90, the step counts from 110, not from 100.
    if (now == upper && now - tail < length) now = static_cast<long long>(tail) + length;
    // A relative step moves forward whatever its sign.
    head = std::llabs(static_cast<long long>(value)) + now;
  } else {
    head = value;
  }
  const long long turn = static_cast<long long>(upper) + length;
  if (head > turn) {
    // The segment starts again once its tail would pass the upper bound. For 0 to 100 and length
    // 20 the turn is at 120, so a head of 125 becomes 5, with the tail held at 0.
    head = std::min(head + lower - length - upper, turn);
    state.reversedToggled = true;
  } else if (head >= upper) {
    state.headBeyondEnd = true;
  }
  head = std::clamp(head, static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX));
  state.head = static_cast<int>(head);
  state.tail = static_cast<int>(std::max(head - length, static_cast<long long>(lower)));
  return state;
}

}  // namespace progress
