#pragma once
// What one previewed file may make the preview decode, hold or lay out. A file
// from a damaged or hostile disk can ask for anything (a picture named in a
// hundred spellings, a table of a million empty cells, a header promising
// gigapixels); every reader and view of one preview charges what it is about to
// take to the same budget, and past it shows what it has and says that the rest
// is left out. A new budget is made for each file previewed, so what the last
// file charged is gone with its viewer.
//
// Charges may come from the picture loader's thread as well as the window's, so
// the counts are atomic.

#include <atomic>
#include <cstdint>
#include <memory>

namespace preview {

class PreviewBudget {
 public:
  // Far under what the program may use: a preview holds at most this much on
  // top of the idle program, whatever the file says.
  static constexpr uint64_t kDefaultMemoryBytes = uint64_t{192} << 20;

  explicit PreviewBudget(uint64_t memoryLimit = kDefaultMemoryBytes) : limit_(memoryLimit) {}
  PreviewBudget(const PreviewBudget&) = delete;
  PreviewBudget& operator=(const PreviewBudget&) = delete;

  // Counts `bytes` about to be taken; false, with nothing counted, when they would
  // go past the limit. A refusal is remembered (LeftOut), so that the view can say
  // that part of the file is not shown.
  bool Charge(uint64_t bytes);
  // Gives back what a charge took, once it is freed.
  void Release(uint64_t bytes);
  // Marks that something was left out for a reason other than memory (a cap on
  // cells, a nesting depth, a work limit), so that one notice covers every reason.
  void MarkLeftOut() { leftOut_.store(true, std::memory_order_relaxed); }

  uint64_t Limit() const { return limit_; }
  uint64_t Used() const { return used_.load(std::memory_order_relaxed); }
  uint64_t Remaining() const;
  uint64_t Peak() const { return peak_.load(std::memory_order_relaxed); }
  // True once a charge was refused or a part was left out.
  bool LeftOut() const { return leftOut_.load(std::memory_order_relaxed); }

 private:
  const uint64_t limit_;
  std::atomic<uint64_t> used_{0};
  std::atomic<uint64_t> peak_{0};
  std::atomic<bool> leftOut_{false};
};

// A charge given back when it goes out of scope, unless it is kept. What is held
// outside a budget is held without a bound: a charge made without a budget is
// refused, whatever it counts, and never grows.
class BudgetCharge {
 public:
  BudgetCharge() = default;
  BudgetCharge(std::shared_ptr<PreviewBudget> budget, uint64_t bytes);
  ~BudgetCharge();
  BudgetCharge(BudgetCharge&& other) noexcept;
  BudgetCharge& operator=(BudgetCharge&& other) noexcept;
  BudgetCharge(const BudgetCharge&) = delete;
  BudgetCharge& operator=(const BudgetCharge&) = delete;

  // False when the budget refused the bytes (nothing is then held).
  explicit operator bool() const { return granted_; }
  // Counts `bytes` more to the same budget, for what grows a piece at a time (the
  // elements of a page as it is parsed, the rows of a list, the pieces of a
  // document); false, with nothing more counted, when the budget refuses them.
  bool Grow(uint64_t bytes);
  uint64_t Bytes() const { return bytes_; }

 private:
  std::shared_ptr<PreviewBudget> budget_;
  uint64_t bytes_ = 0;
  bool granted_ = false;
};

}  // namespace preview
