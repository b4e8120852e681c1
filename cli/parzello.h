// The parzello command line: the subcommands `run` (the area-to-attribute job on a DXF file)
// and `info` (what a drawing holds, to fill in run's options), their --help, and the exit codes.
// Every failure ends here as a message on stderr and an exit code; nothing escapes.
#pragma once

#include "cli/console.h"
#include "cli/picture_code.h"

namespace zav::cli {

// `picture_code` is asked for only by `draw` and `run --preview`.
int Main(int argc, const char* const* argv, const Console& console, const PictureCode& picture_code);

}  // namespace zav::cli
