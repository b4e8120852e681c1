/*
 * Takes whole mappings from the kernel for the big arrays and gives them back; a failure to get
 * memory is thrown as std::bad_alloc.
 */
#include "dxf/large_array.h"

#include <sys/mman.h>

namespace zav::dxf::large_memory {

void* Map(std::size_t bytes) {
  void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  ::madvise(memory, bytes, MADV_HUGEPAGE);  // a hint; without it the memory works all the same
  return memory;
}

void* Remap(void* memory, std::size_t old_bytes, std::size_t new_bytes) {
  // The block may move, so pointers into the old one are invalid afterwards.
  void* moved = ::mremap(memory, old_bytes, new_bytes, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) throw std::bad_alloc();
  ::madvise(moved, new_bytes, MADV_HUGEPAGE);
  return moved;
}

void Unmap(void* memory, std::size_t bytes) { ::munmap(memory, bytes); }

}  // namespace zav::dxf::large_memory
