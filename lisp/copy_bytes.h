// Copying the short texts that strcat and rtos mostly move: a few fixed-size moves instead
// of a call of memcpy.
#pragma once

#include <cstddef>
#include <cstring>

namespace zav::lisp {

// memcpy of `size` bytes; the ranges do not overlap.
inline void CopyBytes(char* to, const char* from, size_t size) {
  const auto two_moves = [&]<size_t kMove>() {
    // The first and the last kMove bytes; they overlap when size < 2 * kMove.
    char head[kMove], tail[kMove];
    std::memcpy(head, from, kMove);
    std::memcpy(tail, from + size - kMove, kMove);
    std::memcpy(to, head, kMove);
    std::memcpy(to + size - kMove, tail, kMove);
  };
  if (size > 32) {
    std::memcpy(to, from, size);
  } else if (size >= 16) {
    two_moves.template operator()<16>();
  } else if (size >= 8) {
    two_moves.template operator()<8>();
  } else if (size >= 4) {
    two_moves.template operator()<4>();
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

}  // namespace zav::lisp
