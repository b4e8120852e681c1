// Where the command's texts go and the exit codes it ends with.
#pragma once

#include <ostream>

namespace zav::cli {

enum ExitCode : int {
  kExitDone = 0,
  kExitFileFailed = 1,  // a file could not be read or written
  kExitUsage = 2,       // a check failed or the usage is wrong
};

struct Console {
  std::ostream& out;      // results: the summary, the description of a drawing
  std::ostream& err;      // messages and progress
  bool progress = false;  // show a progress line (stderr is a terminal)
};

}  // namespace zav::cli
