/*
 * Draws one file as a picture: the output name is checked first, then the picture code fetched,
 * the drawing opened and painted into memory, and the bytes written. Exceptions pass through to
 * the caller.
 */
#include "cli/draw_command.h"

#include "cli/drawing_file.h"
#include "dxf/atomic_file.h"
#include "picture/picture_format.h"

namespace zav::cli {

std::optional<std::string> PictureNameProblem(const std::filesystem::path& path) {
  if (picture::FormatOfPath(path)) return std::nullopt;
  return "\"" + path.string() + "\": name a picture file ending in .png, .svg or .pdf";
}

int DrawCommand(const DrawOptions& options, const Console& console, const PictureCode& picture_code) {
  if (auto problem = PictureNameProblem(options.output)) {
    console.err << "parzello draw: " << *problem << "\n";
    return kExitUsage;
  }
  const picture::PictureFunctions& pictures = picture_code();
  ShowStatus(console, "reading " + options.input.string() + " ...");
  DrawingFile file = DrawingFile::Open(options.input);
  ShowStatus(console, "drawing " + options.output.string() + " ...");
  // FormatOfPath can be dereferenced because PictureNameProblem has already found a format for
  // this path. Painting is finished before the output is touched, so a failure in it leaves the
  // output path as it was.
  const std::string bytes = pictures
                                .paint(*file.Drawing(), nullptr, *picture::FormatOfPath(options.output),
                                       {options.pixels, options.input.filename().string()})
                                ->Bytes();
  dxf::WriteFileAtomically(options.output, [&](const dxf::ByteSink& sink) { sink(bytes); });
  ClearStatus(console);
  console.out << "parzello: " << options.input.string() << " drawn in " << options.output.string() << "\n";
  return kExitDone;
}

}  // namespace zav::cli
