#include "common/skip_and_continue.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zav {
namespace {

TEST(SkipAndContinue, AbandonsOnlyTheFailingStatement) {
  SkipAndContinue mode;
  int done = 0;
  EXPECT_TRUE(mode.Step([&] { ++done; }));
  EXPECT_FALSE(mode.Step([&] { throw HostError(42, "first"); }));
  EXPECT_FALSE(mode.Step([&] { throw HostError(7, "second"); }));
  auto value = mode.Value([&] { return ++done; });
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, 2);
  EXPECT_TRUE(mode.Failed());
  EXPECT_EQ(mode.LastErrorNumber(), 7);  // the last failure is the one remembered
  mode.Clear();
  EXPECT_FALSE(mode.Failed());
  EXPECT_FALSE(mode.Value([]() -> int { throw std::runtime_error("x"); }).has_value());
  EXPECT_EQ(mode.LastErrorNumber(), host_error::kFailed);
}

TEST(SkipAndContinue, RunningOutOfMemoryIsNotSkipped) {
  SkipAndContinue mode;
  EXPECT_THROW(mode.Step([] { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_THROW(mode.Value([]() -> int { throw std::bad_array_new_length(); }), std::bad_alloc);
  EXPECT_FALSE(mode.Failed());
}

}  // namespace
}  // namespace zav
