/*
 * Checks that the seeded generator gives a fixed sequence and that its values stay between 0 and
 * kRandMax.
 */
#include <gtest/gtest.h>

#include "CorvaneRandom.h"

using namespace Corvane;

TEST(RandomGenerator, ReplaysTheCRuntimeSequence) {
  RandomGenerator::Seed(1);
  EXPECT_EQ(RandomGenerator::Next(), 41);
  EXPECT_EQ(RandomGenerator::Next(), 18467);
  EXPECT_EQ(RandomGenerator::Next(), 6334);
  // The same seed restarts the sequence, whatever was drawn before.
  RandomGenerator::Seed(1);
  EXPECT_EQ(RandomGenerator::Next(), 41);
  RandomGenerator::Seed(12345);
  for (int i = 0; i < 1000; ++i) {
    const int v = RandomGenerator::Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, RandomGenerator::kRandMax);
  }
}
