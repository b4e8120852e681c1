// Where the standard library has no threads: the caller runs every item.
#include "common/worker_pool.h"

namespace zav {

unsigned DefaultWorkerCount() { return 1; }

struct WorkerPool::Threads {};

WorkerPool::WorkerPool(unsigned, Priority) {}
WorkerPool::~WorkerPool() = default;
unsigned WorkerPool::Workers() const { return 1; }

void WorkerPool::ForEach(std::size_t count, const std::function<void(std::size_t, unsigned)>& item) {
  for (std::size_t i = 0; i < count; ++i) item(i, 0);
}

}  // namespace zav
