// The picture code for `parzello draw` and `run --preview`, which the command opens only when a
// picture is asked for: its libraries (Qt and what Qt needs) would cost every other run memory
// and start-up time.
#pragma once

#include <filesystem>
#include <functional>

#include "picture/picture_module.h"

namespace zav::cli {

// Gives the picture code, or throws zav::Error ("picture support is not installed: ...").
using PictureCode = std::function<const picture::PictureFunctions&()>;

// The picture module in that file, opened and kept open for the rest of the process. Throws as
// above when the file is missing, is no picture module of this build, or needs code or libraries
// that cannot be found; a relative name is taken from the working directory, never searched for.
const picture::PictureFunctions& OpenPictureModule(const std::filesystem::path& file);

// The module beside the running program, whose folder comes from /proc/self/exe: never from the
// library search path, the working directory or the environment.
const picture::PictureFunctions& PictureModuleBesideProgram();

}  // namespace zav::cli
