// Where the standard library has no threads: the caller runs every item.
#include "common/worker_pool.h"

namespace zav {

unsigned DefaultWorkerCount() { return 1; }

struct WorkerPool::Threads {};

WorkerPool::WorkerPool(unsigned, Priority) {}
WorkerPool::~WorkerPool() = default;
unsigned WorkerPool::Workers() const { return 1; }

void WorkerPool::Begin(std::size_t count, Item item) { RunInCaller(count, item); }
void WorkerPool::Wait() { ThrowCallerFailure(); }

}  // namespace zav
