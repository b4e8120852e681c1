#include "cli/process_pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace zav::cli {
namespace {

// A task that crashes takes only itself down; the others' bytes come back whole.
TEST(RunInProcesses, EachTaskOnItsOwn) {
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    std::map<std::size_t, std::string> results, failures;
    RunInProcesses(
        4, jobs,
        [](std::size_t index) -> std::string {
          if (index == 1) std::abort();
          return std::string(100000, static_cast<char>('a' + index));  // more than a pipe holds
        },
        [&](std::size_t index, const std::optional<std::string>& result, const std::string& failure) {
          if (result) results[index] = *result;
          else failures[index] = failure;
        });
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(results[3], std::string(100000, 'd'));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[1].find("stopped by signal 6"), std::string::npos) << failures[1];
  }
}

}  // namespace
}  // namespace zav::cli
