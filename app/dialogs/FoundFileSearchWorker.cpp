/*
 * Passes places from the search to its reader through found_, which mutex_ guards together with
 * ended_ and failure_.
 */
#include "FoundFileSearchWorker.h"

#include <utility>

bool FoundFileSearchWorker::Start(Search search) {
  if (worker_.Running()) return false;
  // Waits for the previous worker before the reset, so it cannot write into the new search's
  // state.
  worker_.Join();
  {
    std::lock_guard lock(mutex_);
    found_.clear();
    ended_ = false;
    failure_.clear();
  }
  return worker_.Start(
      "search",
      [this, search = std::move(search)] {
        search([this](uint32_t place) {
          std::lock_guard lock(mutex_);
          found_.push_back(place);
        });
      },
      [this](const std::u16string& failure) {
        std::lock_guard lock(mutex_);
        ended_ = true;
        failure_ = failure;
      });
}

std::vector<uint32_t> FoundFileSearchWorker::TakeFound() {
  std::vector<uint32_t> taken;
  std::lock_guard lock(mutex_);
  taken.swap(found_);
  return taken;
}

void FoundFileSearchWorker::DropFound() {
  std::lock_guard lock(mutex_);
  found_.clear();
}

bool FoundFileSearchWorker::Ended(std::u16string& failure) {
  std::lock_guard lock(mutex_);
  // The end is held back until the last places are taken, so none are lost.
  if (!ended_ || !found_.empty()) return false;
  failure = failure_;
  return true;
}
