// Where the command's texts go, the status line on a terminal, the exit codes, and how texts
// and failures reach the terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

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

// A text from a drawing or a file as it may go to a terminal: valid UTF-8 stays, control
// characters and bytes that are no UTF-8 become "\xNN", so that no input's bytes can move the
// cursor, clear the screen or garble the line.
std::string Printable(std::string_view text);

// Runs a command's body and turns what it throws into a message on stderr and exit code 1:
// the one place where failures of the command become an exit code.
int ExitCodeOf(const Console& console, const std::function<int()>& body);

}  // namespace zav::cli
