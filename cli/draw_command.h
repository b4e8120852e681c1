// `parzello draw`: the picture of any drawing as it is, without running the job: PNG, SVG or PDF
// by the output's extension, written whole or not at all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/console.h"
#include "cli/picture_code.h"

namespace zav::cli {

struct DrawOptions {
  std::filesystem::path input;
  std::filesystem::path output;
  int pixels = 2000;  // longer side of a PNG or SVG
};

// Exit codes as console.h says; an unknown extension is a usage error, found before reading, and
// the picture code is had before reading too.
int DrawCommand(const DrawOptions& options, const Console& console, const PictureCode& picture_code);

// The message for a picture file whose extension names no format; none when it names one.
std::optional<std::string> PictureNameProblem(const std::filesystem::path& path);

}  // namespace zav::cli
