/*
 * Counts bytes against a fixed limit and ties each granted charge to an object that gives it back
 * when destroyed. The counts change through compare-and-swap loops, so charges made at once on
 * several threads cannot pass the limit together.
 */
#include "PreviewBudget.h"

#include <utility>

namespace preview {

bool PreviewBudget::Charge(uint64_t bytes) {
  uint64_t used = used_.load(std::memory_order_relaxed);
  for (;;) {
    // Compared by subtraction because used + bytes could wrap. With a limit of 100 and 90 used, 10
    // more are granted and 11 refused.
    if (bytes > limit_ || used > limit_ - bytes) {
      leftOut_.store(true, std::memory_order_relaxed);
      return false;
    }
    if (used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed))
      break;
  }
  const uint64_t now = used + bytes;
  uint64_t peak = peak_.load(std::memory_order_relaxed);
  while (now > peak && !peak_.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return true;
}

void PreviewBudget::Release(uint64_t bytes) {
  uint64_t used = used_.load(std::memory_order_relaxed);
  // Releasing more than is counted stops at 0 instead of wrapping to a huge count that would
  // refuse later charges.
  while (!used_.compare_exchange_weak(used, used > bytes ? used - bytes : 0, std::memory_order_relaxed)) {
  }
}

uint64_t PreviewBudget::Remaining() const {
  const uint64_t used = Used();
  return used >= limit_ ? 0 : limit_ - used;
}

BudgetCharge::BudgetCharge(std::shared_ptr<PreviewBudget> budget, uint64_t bytes) : budget_(std::move(budget)) {
  granted_ = budget_ != nullptr && budget_->Charge(bytes);
  if (granted_)
    bytes_ = bytes;
}

bool BudgetCharge::Grow(uint64_t bytes) {
  if (budget_ == nullptr || !budget_->Charge(bytes))
    return false;
  bytes_ += bytes;
  granted_ = true;
  return true;
}

BudgetCharge::~BudgetCharge() {
  if (budget_ != nullptr && bytes_ != 0)
    budget_->Release(bytes_);
}

BudgetCharge::BudgetCharge(BudgetCharge&& other) noexcept
    : budget_(std::move(other.budget_)),
      bytes_(std::exchange(other.bytes_, 0)),
      granted_(std::exchange(other.granted_, false)) {}

BudgetCharge& BudgetCharge::operator=(BudgetCharge&& other) noexcept {
  if (this != &other) {
    // The old charge goes back before its budget pointer and byte count are overwritten.
    if (budget_ != nullptr && bytes_ != 0)
      budget_->Release(bytes_);
    budget_ = std::move(other.budget_);
    bytes_ = std::exchange(other.bytes_, 0);
    granted_ = std::exchange(other.granted_, false);
  }
  return *this;
}

}  // namespace preview
