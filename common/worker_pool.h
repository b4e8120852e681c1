// A fixed set of worker threads for work that splits into independent items: one job at a time,
// its items taken by whichever worker is free. Where the platform's standard library has no
// threads (the Windows build's thread model), every item runs in the caller.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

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

  // Calls item(i, worker) for every i < count and returns when all are done; the caller waits
  // meanwhile. A worker number (< Workers()) always stands for the same thread, so state kept per
  // worker number is used by one thread only. The first exception an item throws is thrown here
  // once the running items have ended; items not yet begun by then are left out. One job at a
  // time: ForEach is not called from two threads at once, nor from an item.
  void ForEach(std::size_t count, const std::function<void(std::size_t index, unsigned worker)>& item);

 private:
  struct Threads;
  std::unique_ptr<Threads> threads_;  // none: the caller runs the items
};

}  // namespace zav
