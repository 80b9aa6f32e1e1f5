#include "PauseGate.h"

namespace engine {

void PauseGate::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  mayBeClosed_.store(true);
}

void PauseGate::Open() {
  {
    std::lock_guard lock(mutex_);
    closed_ = false;
    mayBeClosed_.store(false);
  }
  opened_.notify_all();
}

bool PauseGate::IsClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void PauseGate::WaitWhileClosed() {
  if (!mayBeClosed_.load()) return;
  std::unique_lock lock(mutex_);
  ++waiting_;
  opened_.wait(lock, [this] { return !closed_; });
  --waiting_;
}

bool PauseGate::Holding() const {
  std::lock_guard lock(mutex_);
  return closed_ && waiting_ > 0;
}

}  // namespace engine
