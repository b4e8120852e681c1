/*
 * Asks the thread library for the calling thread's stack and returns an address a reserve above
 * its low end, worked out once per thread.
 */
#include <pthread.h>

#include <algorithm>
#include <cstddef>

#include "lisp/stack_floor.h"

namespace zav::lisp {

const char* StackFloor() {
  thread_local const char* floor = [] {
    pthread_attr_t attributes;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return static_cast<const char*>(nullptr);
    pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    // An 8 MiB stack reserves 512 KiB, a 1 MiB stack only 256 KiB.
    const size_t reserve = std::min<size_t>(size / 4, 512 * 1024);
    return static_cast<const char*>(low) + reserve;
  }();
  return floor;
}

}  // namespace zav::lisp
