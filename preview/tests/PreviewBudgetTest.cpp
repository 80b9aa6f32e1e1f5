#include "PreviewBudget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace preview {
namespace {

TEST(PreviewBudgetTest, ChargesUpToTheLimitAndRemembersARefusal) {
  PreviewBudget budget(100);
  EXPECT_TRUE(budget.Charge(60));
  EXPECT_FALSE(budget.Charge(41));
  EXPECT_TRUE(budget.LeftOut());
  EXPECT_EQ(budget.Used(), 60u);
  EXPECT_TRUE(budget.Charge(40));
  EXPECT_EQ(budget.Remaining(), 0u);
  budget.Release(100);
  EXPECT_EQ(budget.Used(), 0u);
  EXPECT_EQ(budget.Peak(), 100u);
  // A count near the top of the range cannot wrap past the limit.
  EXPECT_FALSE(budget.Charge(UINT64_MAX));
  EXPECT_EQ(budget.Used(), 0u);
}

TEST(PreviewBudgetTest, AChargeIsGivenBackWithItsScopeAndOutlivesANewFilesBudget) {
  auto budget = std::make_shared<PreviewBudget>(130);
  const std::shared_ptr<PreviewBudget> first = budget;
  // Held throughout: a charge given back twice would take it too.
  const BudgetCharge kept(first, 30);
  {
    BudgetCharge held(budget, 70);
    EXPECT_TRUE(held);
    BudgetCharge refused(budget, 31);
    EXPECT_FALSE(refused);
    BudgetCharge moved = std::move(held);
    EXPECT_EQ(first->Used(), 100u);
    budget = std::make_shared<PreviewBudget>(100);  // the next file: the charge keeps its own budget
    EXPECT_TRUE(BudgetCharge(budget, 100));
  }
  // The moved charge went back to the budget it was made on, once.
  EXPECT_EQ(first->Used(), 30u);
  EXPECT_EQ(budget->Used(), 0u);
  BudgetCharge nothing(budget, 0);
  EXPECT_TRUE(nothing);
}

// What is held outside a budget has no bound: a charge without one is refused,
// whatever it counts, and never grows.
TEST(PreviewBudgetTest, AChargeWithoutABudgetIsRefused) {
  BudgetCharge unbudgeted(nullptr, 1u << 30);
  EXPECT_FALSE(unbudgeted);
  EXPECT_FALSE(BudgetCharge(nullptr, 0));
  EXPECT_FALSE(unbudgeted.Grow(1));
  BudgetCharge none;
  EXPECT_FALSE(none.Grow(uint64_t{1} << 40));
  EXPECT_EQ(none.Bytes(), 0u);
}

TEST(PreviewBudgetTest, AGrowingChargeStopsAtTheLimitAndGivesBackAllItTook) {
  auto budget = std::make_shared<PreviewBudget>(100);
  {
    BudgetCharge page(budget, 0);
    EXPECT_TRUE(page.Grow(40));
    EXPECT_TRUE(page.Grow(50));
    EXPECT_FALSE(page.Grow(11));
    EXPECT_EQ(page.Bytes(), 90u);
    EXPECT_TRUE(budget->LeftOut());
  }
  EXPECT_EQ(budget->Used(), 0u);
}

}  // namespace
}  // namespace preview
