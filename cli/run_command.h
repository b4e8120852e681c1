// `parzello run`: reads the options as START reads the dialog's fields, opens the drawing, runs
// ProcessOutlines on it in the embedded editor, writes the result atomically (and the report),
// and prints the summary. `parzello resave`: the same reading and writing without a run.
#pragma once

#include <filesystem>

#include "cli/console.h"
#include "cli/picture_code.h"
#include "cli/run_options.h"

namespace zav::cli {

// Exit codes as console.h says; file failures are thrown (dxf::DxfError, filesystem_error), and
// so is the want of the picture code for --preview, before any drawing is read.
int RunCommand(const RunOptions& options, const Console& console, const PictureCode& picture_code);
int ResaveCommand(const std::filesystem::path& input, const std::filesystem::path& output, const Console& console);

}  // namespace zav::cli
