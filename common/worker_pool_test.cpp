#include "common/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace zav {
namespace {

// Every item runs once per job, job after job, and a worker number stays with one thread.
TEST(WorkerPoolTest, EachItemRunsOnceAndAWorkerNumberIsOneThread) {
  for (unsigned workers : {1u, 4u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    WorkerPool pool(workers);
    EXPECT_EQ(pool.Workers(), workers);
    std::mutex mutex;
    std::map<unsigned, std::thread::id> thread_of;
    for (std::size_t count : {0u, 1u, 2u, 1000u, 7u}) {
      std::vector<std::atomic<int>> runs(count);
      pool.ForEach(count, [&](std::size_t i, unsigned worker) {
        ASSERT_LT(worker, pool.Workers());
        ++runs[i];
        std::lock_guard lock(mutex);
        auto [at, added] = thread_of.emplace(worker, std::this_thread::get_id());
        EXPECT_EQ(at->second, std::this_thread::get_id());
      });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i], 1) << i;
    }
  }
}

// A failing item's exception reaches the caller, and the pool takes the next job.
TEST(WorkerPoolTest, AFailingItemIsThrownToTheCaller) {
  WorkerPool pool(3);
  EXPECT_THROW(pool.ForEach(100, [](std::size_t i, unsigned) {
    if (i == 42) throw std::runtime_error("item 42");
  }), std::runtime_error);
  std::atomic<int> runs = 0;
  pool.ForEach(10, [&](std::size_t, unsigned) { ++runs; });
  EXPECT_EQ(runs, 10);
}

#ifdef __linux__
// Background workers yield to the caller's thread, whose own priority stays as it was.
TEST(WorkerPoolTest, BackgroundWorkersRunAtALowerPriorityThanTheCaller) {
  auto niceness = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
  const int caller = niceness();
  for (auto [priority, lower] : {std::pair{WorkerPool::Priority::kNormal, false},
                                 std::pair{WorkerPool::Priority::kBackground, true}}) {
    SCOPED_TRACE(lower ? "background" : "normal");
    WorkerPool pool(3, priority);
    std::vector<int> seen(30);
    pool.ForEach(seen.size(), [&](std::size_t i, unsigned) { seen[i] = niceness(); });
    for (int worker : seen) EXPECT_EQ(worker > caller, lower && caller < 19);
    EXPECT_EQ(niceness(), caller);
  }
}
#endif

}  // namespace
}  // namespace zav
