#include "embedded/dxf_io_parallel.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zav::embedded {
namespace {

struct Scratch {};

// Whatever the number of items and however the rounds fall, every result is taken once, in order.
TEST(ReadInOrderTest, TakesEveryResultInOrder) {
  for (std::size_t count : {std::size_t{0}, std::size_t{7}, kParallelFromItems,
                            kItemsPerWorkerAndRound * kMostWorkers * 3 + 5}) {
    SCOPED_TRACE(count);
    std::vector<std::string> taken;
    ReadInOrder<Scratch>(
        count,
        [](std::size_t i, Scratch&) { return std::to_string(i); },
        [&](std::string&& result) { taken.push_back(std::move(result)); });
    ASSERT_EQ(taken.size(), count);
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(taken[i], std::to_string(i));
  }
}

// A failing read or take stops the work and is thrown on; nothing waits for ever.
TEST(ReadInOrderTest, FailuresAreThrownOn) {
  const std::size_t count = kItemsPerWorkerAndRound * kMostWorkers * 4;
  const std::size_t failing = count / 2 + 3;
  std::size_t taken = 0;
  EXPECT_THROW(ReadInOrder<Scratch>(
                   count,
                   [&](std::size_t i, Scratch&) {
                     if (i == failing) throw std::runtime_error("unreadable");
                     return i;
                   },
                   [&](std::size_t) { ++taken; }),
               std::runtime_error);
  EXPECT_LE(taken, failing);
  taken = 0;
  EXPECT_THROW(ReadInOrder<Scratch>(
                   count, [](std::size_t i, Scratch&) { return i; },
                   [&](std::size_t i) {
                     if (i == failing) throw std::runtime_error("full");
                     ++taken;
                   }),
               std::runtime_error);
  EXPECT_EQ(taken, failing);
}

}  // namespace
}  // namespace zav::embedded
