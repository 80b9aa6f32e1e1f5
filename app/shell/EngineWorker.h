// The engine's one worker thread. However its body ends (it returns, or it
// throws), the worker ends one way: its end runs on the worker, told what went
// wrong (nothing when the body returned), and only then does the worker count as
// ended. A window waiting for a worker's end notice therefore always gets it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class EngineWorker {
 public:
  // Told, on the worker, what stopped the body: empty when it returned.
  using Ended = std::function<void(const std::u16string& failure)>;

  EngineWorker() = default;
  ~EngineWorker();
  EngineWorker(const EngineWorker&) = delete;
  EngineWorker& operator=(const EngineWorker&) = delete;

  // Starts `body` on a thread named `name`, then `ended`; false while the last
  // worker still runs.
  bool Start(const char* name, std::function<void()> body, Ended ended);
  bool Running() const { return !done_; }
  // True once a worker was started and not yet joined.
  bool Joinable() const { return thread_.joinable(); }
  // Waits for the thread; call once Running() is false, or to wait for it.
  void Join();

 private:
  std::thread thread_;
  std::atomic<bool> done_{true};
};
