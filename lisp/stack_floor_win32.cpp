#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "lisp/stack_floor.h"

namespace zav::lisp {

// The stack is one reservation: the allocation holding a local variable starts at its lowest address.
const char* StackFloor() {
  thread_local const char* floor = [] {
    const char here = 0;
    MEMORY_BASIC_INFORMATION region = {};
    if (VirtualQuery(&here, &region, sizeof region) == 0) return static_cast<const char*>(nullptr);
    const char* low = static_cast<const char*>(region.AllocationBase);
    const size_t size = static_cast<size_t>(&here - low);
    const size_t reserve = std::min<size_t>(size / 4, 512 * 1024);
    return low + reserve;
  }();
  return floor;
}

}  // namespace zav::lisp
