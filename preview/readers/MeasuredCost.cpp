/*
 * Corrects a model's estimates by the rate measured so far: Record sums both sides, and Expected
 * and MostModelled apply their ratio in opposite directions.
 */
#include "MeasuredCost.h"

#include <algorithm>
#include <limits>

namespace preview {

namespace {

constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();

// a * b / c, or the most there is when that does not fit.
uint64_t Scaled(uint64_t a, uint64_t b, uint64_t c) {
  if (c == 0) return kMost;
  // Dividing first loses the remainder but keeps the product from wrapping.
  if (b != 0 && a > kMost / b) return a / c > kMost / b ? kMost : a / c * b;
  return a * b / c;
}

}  // namespace

uint64_t MeasuredCost::Percent() const {
  if (modelled_ == 0) return 100;
  // 400 measured for 1000 modelled gives 40; 100 gives 25, not 10.
  return std::max(kLeastPercent, Scaled(measured_, 100, modelled_));
}

uint64_t MeasuredCost::Expected(uint64_t modelled) const { return Scaled(modelled, Percent(), 100); }

uint64_t MeasuredCost::MostModelled(uint64_t expected) const { return Scaled(expected, 100, Percent()); }

void MeasuredCost::Record(uint64_t modelled, uint64_t measured) {
  modelled_ = modelled > kMost - modelled_ ? kMost : modelled_ + modelled;
  measured_ = measured > kMost - measured_ ? kMost : measured_ + measured;
}

}  // namespace preview
