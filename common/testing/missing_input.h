// For tests that need what only some machines have (the shared corpus in ../shared, Debian's
// python3-ezdxf): without it they are skipped with the reason, except under CI=true, where
// everything is installed and a test that cannot run is a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace zav::testing {

inline bool InContinuousIntegration() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace zav::testing

// Unless `present`, skips the test, or under CI=true fails it, for want of `what`.
#define ZAV_SKIP_UNLESS(present, what)                   \
  if (present) {                                         \
  } else if (!::zav::testing::InContinuousIntegration()) \
    GTEST_SKIP() << what;                                \
  else                                                   \
    GTEST_FAIL() << what << " (under CI=true no test may be skipped)"
