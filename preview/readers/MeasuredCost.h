#pragma once
// What a control really holds for what it is given, learnt while it is given it:
// the process's private memory is read before and after each piece goes in, and a
// model's estimate of the next piece is taken at the rate the pieces before it
// were measured at. A model fitted to one platform's control is far from another's
// (a rich edit holds some 2.5 KB a line under Wine, a tenth of it on Windows):
// measured, a text is cut where the control really runs out of the budget, and a
// piece is charged before it goes in near what it will take.

#include <cstdint>

namespace preview {

class MeasuredCost {
 public:
  // A model's estimate is never taken at less than this share of itself: memory the
  // process freed before and takes again shows no growth, and no piece is expected
  // to take nothing.
  static constexpr uint64_t kLeastPercent = 25;

  // What a piece the model puts at `modelled` bytes is expected to take: the model
  // itself until a piece was measured.
  uint64_t Expected(uint64_t modelled) const;
  // The most the model may put a piece at for it to be expected to take at most `expected`.
  uint64_t MostModelled(uint64_t expected) const;
  // A piece went in: the model's estimate and the growth measured.
  void Record(uint64_t modelled, uint64_t measured);

 private:
  // The rate, in hundredths: measured over modelled, never below the least.
  uint64_t Percent() const;

  uint64_t modelled_ = 0;
  uint64_t measured_ = 0;
};

}  // namespace preview
