// Reading many items of a file on worker threads while the calling thread takes the results in
// their order: the items are read in rounds, and while the results of one round are taken, the
// workers read the next. Few items are read on the calling thread alone.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zav::embedded {

inline constexpr std::size_t kItemsPerWorkerAndRound = 512;
inline constexpr std::size_t kParallelFromItems = 4096;
inline constexpr unsigned kMostWorkers = 8;

// Calls take(read(i, scratch)) for i = 0 .. count-1 in that order. `read` runs on worker threads
// (each with a Scratch of its own) and must not change what other reads see; `take` runs on the
// calling thread. An exception of either is thrown on once the workers have stopped.
template <class Scratch, class Read, class Take>
void ReadInOrder(std::size_t count, const Read& read, const Take& take) {
  const unsigned workers = std::min(kMostWorkers, std::thread::hardware_concurrency());
  if (workers < 2 || count < kParallelFromItems) {
    Scratch scratch;
    for (std::size_t i = 0; i < count; ++i) take(read(i, scratch));
    return;
  }
  using Result = decltype(read(std::size_t{0}, std::declval<Scratch&>()));
  const std::size_t round_size = kItemsPerWorkerAndRound * workers;
  const std::size_t rounds = (count + round_size - 1) / round_size;
  const std::size_t slice = kItemsPerWorkerAndRound;

  // Round r is read into results[r % 2]; the workers start on it once it is published.
  std::vector<Result> results[2];
  std::mutex mutex;
  std::condition_variable published_or_stopped, finished;
  std::size_t published = 0;  // rounds the workers may read
  unsigned done[2] = {0, 0};  // workers through with the round in each buffer
  bool stop = false;
  std::exception_ptr failure;

  auto work = [&](unsigned worker) {
    Scratch scratch;
    for (std::size_t round = 0; round < rounds; ++round) {
      {
        std::unique_lock lock(mutex);
        published_or_stopped.wait(lock, [&] { return stop || published > round; });
        if (stop) return;
      }
      std::vector<Result>& out = results[round % 2];
      const std::size_t begin = round * round_size;
      const std::size_t low = std::min(out.size(), worker * slice);
      const std::size_t high = std::min(out.size(), low + slice);
      try {
        for (std::size_t i = low; i < high; ++i) out[i] = read(begin + i, scratch);
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
      }
      std::lock_guard lock(mutex);
      if (++done[round % 2] == workers) finished.notify_one();
    }
  };
  auto publish = [&](std::size_t round) {
    results[round % 2].clear();
    results[round % 2].resize(std::min(round_size, count - round * round_size));
    std::lock_guard lock(mutex);
    published = round + 1;
    published_or_stopped.notify_all();
  };

  std::vector<std::jthread> threads;
  auto stop_workers = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    published_or_stopped.notify_all();
    threads.clear();
  };
  // Stops and joins the workers however the calling thread leaves (the threads go first).
  struct Stopper {
    decltype(stop_workers)& stop;
    ~Stopper() { stop(); }
  } stopper{stop_workers};
  try {
    for (unsigned worker = 0; worker < workers; ++worker) threads.emplace_back(work, worker);
  } catch (const std::system_error&) {
    stop_workers();  // no more threads to be had: everything is read here
    Scratch scratch;
    for (std::size_t i = 0; i < count; ++i) take(read(i, scratch));
    return;
  }
  publish(0);
  for (std::size_t round = 0; round < rounds; ++round) {
    {
      std::unique_lock lock(mutex);
      finished.wait(lock, [&] { return done[round % 2] == workers; });
      done[round % 2] = 0;
      if (failure) std::rethrow_exception(failure);
    }
    if (round + 1 < rounds) publish(round + 1);
    for (Result& result : results[round % 2]) take(std::move(result));
  }
}

}  // namespace zav::embedded
