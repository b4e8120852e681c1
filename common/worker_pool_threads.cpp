#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "common/worker_pool.h"

namespace zav {

unsigned DefaultWorkerCount() {
  unsigned threads = std::thread::hardware_concurrency();
#ifdef __linux__
  // The processors this process may run on (taskset, a container's CPU set), where fewer.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const auto count = static_cast<unsigned>(CPU_COUNT(&allowed));
    if (count > 0 && (threads == 0 || count < threads)) threads = count;
  }
#endif
  return std::clamp(threads, 1u, kMostWorkers);
}

// The threads wait for a job; each takes the next item of it until none is left, and the last
// one through tells the caller.
struct WorkerPool::Threads {
  std::mutex mutex;
  std::condition_variable job_posted, job_done;
  const std::function<void(std::size_t, unsigned)>* item = nullptr;
  std::size_t count = 0;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  unsigned generation = 0;  // of the job posted last
  unsigned busy = 0;        // threads still at the current job
  bool ending = false;
  std::vector<std::thread> threads;

  void Work(unsigned worker) {
    unsigned seen = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex);
        job_posted.wait(lock, [&] { return ending || generation != seen; });
        if (ending) return;
        seen = generation;
      }
      for (std::size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
        try {
          (*item)(i, worker);
        } catch (...) {
          std::lock_guard lock(mutex);
          if (!failure) failure = std::current_exception();
          failed = true;
        }
      }
      std::lock_guard lock(mutex);
      if (--busy == 0) job_done.notify_one();
    }
  }

  void End() {
    {
      std::lock_guard lock(mutex);
      ending = true;
    }
    job_posted.notify_all();
    for (std::thread& thread : threads) thread.join();
    threads.clear();
  }
};

namespace {

// The niceness of background workers: beside a thread of normal priority on the same processor
// they get about a tenth of it.
constexpr int kBackgroundNiceness = 10;

void LowerThisThreadsPriority() {
#ifdef __linux__
  // Per thread on Linux; failing leaves the thread as it was, which does no harm.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNiceness);
#endif
}

}  // namespace

WorkerPool::WorkerPool(unsigned workers, Priority priority) {
  if (workers < 2) return;
  threads_ = std::make_unique<Threads>();
  Threads* threads = threads_.get();
  try {
    for (unsigned w = 0; w < workers; ++w) {
      threads->threads.emplace_back([threads, w, priority] {
        if (priority == Priority::kBackground) LowerThisThreadsPriority();
        threads->Work(w);
      });
    }
  } catch (const std::system_error&) {
    // No more threads to be had: those started do the work.
  }
  if (threads_->threads.size() < 2) {
    threads_->End();
    threads_.reset();
  }
}

WorkerPool::~WorkerPool() {
  if (threads_) threads_->End();
}

unsigned WorkerPool::Workers() const { return threads_ ? static_cast<unsigned>(threads_->threads.size()) : 1; }

void WorkerPool::ForEach(std::size_t count, const std::function<void(std::size_t, unsigned)>& item) {
  if (!threads_) {
    for (std::size_t i = 0; i < count; ++i) item(i, 0);
    return;
  }
  if (count == 0) return;
  Threads& t = *threads_;
  std::unique_lock lock(t.mutex);
  t.item = &item;
  t.count = count;
  t.next = 0;
  t.failed = false;
  t.failure = nullptr;
  t.busy = static_cast<unsigned>(t.threads.size());
  ++t.generation;
  t.job_posted.notify_all();
  t.job_done.wait(lock, [&] { return t.busy == 0; });
  t.item = nullptr;
  if (t.failure) std::rethrow_exception(std::exchange(t.failure, nullptr));
}

}  // namespace zav
