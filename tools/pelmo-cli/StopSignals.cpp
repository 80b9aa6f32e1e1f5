#include "StopSignals.h"

#include <csignal>
#include <cstdio>
#include <iterator>

namespace cli {
namespace {

// HUP: the terminal the save runs in was closed (or its session ended). Windows has none.
constexpr int kStopSignals[] = {
    SIGINT, SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

// A signal handler reaches nothing but these: the flag the save polls, and the signal that came.
std::atomic<std::atomic<int32_t>*> flagToSet{nullptr};
volatile std::sig_atomic_t receivedSignal = 0;
static_assert(std::atomic<std::atomic<int32_t>*>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free,
              "set from a signal handler");

extern "C" void StopTheSave(int signal) {
  receivedSignal = signal;
  if (std::atomic<int32_t>* flag = flagToSet.load()) flag->store(1);
  // A second Ctrl+C is not asked to wait.
  std::signal(signal, SIG_DFL);
}

}  // namespace

SaveStopOnSignals::SaveStopOnSignals(std::atomic<int32_t>& stopFlag) {
  static_assert(std::size(kStopSignals) <= kMostSignals);
  receivedSignal = 0;
  flagToSet = &stopFlag;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    previous_[i] = std::signal(kStopSignals[i], StopTheSave);
    // A shell starts background commands with INT ignored, nohup with HUP: they are not to be stopped by it.
    if (previous_[i] == SIG_IGN) std::signal(kStopSignals[i], SIG_IGN);
  }
}

SaveStopOnSignals::~SaveStopOnSignals() {
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (previous_[i] != SIG_ERR) std::signal(kStopSignals[i], previous_[i]);
  }
  flagToSet = nullptr;
}

int SaveStopOnSignals::Received() const { return receivedSignal; }

int EndBySignal(int signal) {
  std::fflush(nullptr);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  return 128 + signal;
}

}  // namespace cli
