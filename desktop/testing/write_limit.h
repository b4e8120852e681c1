// A disk that takes no more: while an object lives, no file of the process may grow beyond a few
// bytes, so that a save fails at its first write as on a full disk (also for root, whom file
// permissions do not stop).
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace zav::desktop::testing {

class ScopedWriteLimit {
 public:
  ScopedWriteLimit() {
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedWriteLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  ScopedWriteLimit(const ScopedWriteLimit&) = delete;
  ScopedWriteLimit& operator=(const ScopedWriteLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = SIG_DFL;
};

}  // namespace zav::desktop::testing
