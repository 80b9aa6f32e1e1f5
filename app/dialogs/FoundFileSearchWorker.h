// The Find Files dialog's search on a worker of the engine's kind (EngineWorker):
// the places of its matches wait here until the dialog takes them into its rows,
// and the search ends one way however it ends, told why when it could not go on,
// so that the dialog always learns of its end and the program goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "EngineWorker.h"

class FoundFileSearchWorker {
 public:
  // Hands each match's place to `found`, in order.
  using Search = std::function<void(const std::function<void(uint32_t)>& found)>;

  // Starts the search on the worker; false while the last one still runs.
  bool Start(Search search);
  // The places found since the last call, in order.
  std::vector<uint32_t> TakeFound();
  // Forgets the places found and not yet taken.
  void DropFound();
  // True once the search has ended and every place it found was taken; then
  // `failure` says why it could not go on (empty when it could).
  bool Ended(std::u16string& failure);
  // Waits for the worker; the caller has asked the search to stop first.
  void Join() { worker_.Join(); }

 private:
  std::mutex mutex_;
  std::vector<uint32_t> found_;
  bool ended_ = false;
  std::u16string failure_;
  EngineWorker worker_;
};
