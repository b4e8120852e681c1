// `parzello info`: what a user needs to fill in run's options: the drawing's DXF version and
// text encoding, its layers with their model-space entities by type, and its blocks with their
// attribute tags and references.
#pragma once

#include <filesystem>
#include <ostream>

#include "cli/console.h"
#include "embedded/drawing.h"

namespace zav::cli {

// Exit codes as console.h says; a file that cannot be read is thrown (dxf::DxfError).
int InfoCommand(const std::filesystem::path& input, const Console& console);

// The layer and block tables of the description.
void DescribeContents(std::ostream& out, const embedded::Drawing& drawing);

}  // namespace zav::cli
