// Where the command's texts go, the status line on a terminal, and the exit codes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace zav::cli {

enum ExitCode : int {
  kExitDone = 0,
  kExitFileFailed = 1,  // a file could not be read or written, or memory ran out
  kExitUsage = 2,       // a check failed or the usage is wrong
};

struct Console {
  std::ostream& out;      // results: the summary, the description of a drawing
  std::ostream& err;      // messages and progress
  bool progress = false;  // show a progress line (stderr is a terminal)
};

// A status line on stderr that the next one replaces ("\r"), shown only on a terminal, and
// its clearing before anything else is written there.
void ShowStatus(const Console& console, const std::string& text);
void ShowProgress(const Console& console, int32_t done, int32_t count);
void ClearStatus(const Console& console);

}  // namespace zav::cli
