// The parzello command line: the subcommands `run` (the area-to-attribute job on a DXF file)
// and `info` (what a drawing holds, to fill in run's options), their --help, and the exit codes.
// Every failure ends here as a message on stderr and an exit code; nothing escapes.
#pragma once

#include <functional>

#include "cli/console.h"

namespace zav::cli {

int Main(int argc, const char* const* argv, const Console& console);

// That boundary: runs a command and gives its exit code, or for a failure its message and 1
// (memory running out included: the command stops there and writes nothing more).
int CarryOut(const Console& console, const std::function<int()>& command);

}  // namespace zav::cli
