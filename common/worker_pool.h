// A fixed set of worker threads for work that splits into independent items: one job at a time,
// its items taken by whichever worker is free. Where the platform's standard library has no
// threads (the Windows build's thread model), every item runs in the caller.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace zav {

inline constexpr unsigned kMostWorkers = 16;

// The hardware's threads, at most kMostWorkers, at least 1 (1 where there are no threads).
unsigned DefaultWorkerCount();

class WorkerPool {
 public:
  // How the workers stand beside the process's other threads. Background workers yield the
  // processor to them (where the platform lets a thread lower its priority): work done ahead
  // of a thread that must never wait for a processor.
  enum class Priority { kNormal, kBackground };

  // `workers` threads; 0 and 1 start none: the caller runs every item.
  explicit WorkerPool(unsigned workers, Priority priority = Priority::kNormal);
  ~WorkerPool();  // lets the threads end and waits for them
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned Workers() const;  // at least 1

  using Item = std::function<void(std::size_t index, unsigned worker)>;

  // Calls item(i, worker) for every i < count and returns when all are done; the caller waits
  // meanwhile. A worker number (< Workers()) always stands for the same thread, so state kept per
  // worker number is used by one thread only. The first exception an item throws is thrown here
  // once the running items have ended; items not yet begun by then are left out. One job at a
  // time: ForEach is not called from two threads at once, nor from an item.
  void ForEach(std::size_t count, const Item& item);

  // The same in two steps, so that the caller goes on while the workers are at the job: Begin
  // hands it to them and returns at once (without threads it runs every item first), Wait
  // returns when it is done and throws what ForEach would have. Until Wait the job is the
  // pool's only one; a pool is not destroyed with a job begun and not waited for.
  void Begin(std::size_t count, Item item);
  void Wait();

 private:
  // Begin and Wait where there are no threads: the caller runs the job at once and its failure
  // waits for Wait.
  void RunInCaller(std::size_t count, const Item& item) {
    caller_failure_ = nullptr;
    try {
      for (std::size_t i = 0; i < count; ++i) item(i, 0);
    } catch (...) {
      caller_failure_ = std::current_exception();
    }
  }
  void ThrowCallerFailure() {
    if (caller_failure_) std::rethrow_exception(std::exchange(caller_failure_, nullptr));
  }

  struct Threads;
  std::unique_ptr<Threads> threads_;  // none: the caller runs the items
  std::exception_ptr caller_failure_;  // of a job that Begin ran in the caller, for Wait
};

inline void WorkerPool::ForEach(std::size_t count, const Item& item) {
  Begin(count, item);
  Wait();
}

}  // namespace zav
