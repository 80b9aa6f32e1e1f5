#pragma once
// Ctrl+C (the signal INT), TERM and HUP (its terminal closed) during a save stop
// it as the program's Stop does: the save leaves at its next test, the file being
// written is kept as NAME.partial, and the report says what was written and what
// was not reached. The process then ends by the signal, so that a shell that ran
// it stops too and its exit status is 128 + the signal's number (130 for Ctrl+C,
// 143 for TERM, 129 for HUP).

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace cli {

class SaveStopOnSignals {
 public:
  // From now on INT, TERM and HUP set `stopFlag` (a second one ends the process
  // at once); a signal the caller's shell ignores stays ignored.
  explicit SaveStopOnSignals(std::atomic<int32_t>& stopFlag);
  // Restores what the signals did before.
  ~SaveStopOnSignals();
  SaveStopOnSignals(const SaveStopOnSignals&) = delete;
  SaveStopOnSignals& operator=(const SaveStopOnSignals&) = delete;

  // The signal that stopped the save; 0 while none came.
  int Received() const;

 private:
  using Handler = void (*)(int);
  static constexpr std::size_t kMostSignals = 3;  // INT, TERM and HUP
  Handler previous_[kMostSignals] = {};
};

// Ends the process by `signal`, its output flushed; returns 128 + `signal` only
// where the signal does not end it.
int EndBySignal(int signal);

}  // namespace cli
