#include "cli/draw_command.h"

#include "cli/drawing_file.h"
#include "dxf/atomic_file.h"
#include "picture/picture_file.h"

namespace zav::cli {

std::optional<std::string> PictureNameProblem(const std::filesystem::path& path) {
  if (picture::FormatOfPath(path)) return std::nullopt;
  return "\"" + path.string() + "\": name a picture file ending in .png, .svg or .pdf";
}

int DrawCommand(const DrawOptions& options, const Console& console) {
  if (auto problem = PictureNameProblem(options.output)) {
    console.err << "parzello draw: " << *problem << "\n";
    return kExitUsage;
  }
  ShowStatus(console, "reading " + options.input.string() + " ...");
  DrawingFile file = DrawingFile::Open(options.input);
  ShowStatus(console, "drawing " + options.output.string() + " ...");
  const picture::Picture picture(*file.Drawing());
  const std::string bytes = picture::PictureBytes(picture, *picture::FormatOfPath(options.output),
                                                  {options.pixels, options.input.filename().string()});
  dxf::WriteFileAtomically(options.output, [&](const dxf::ByteSink& sink) { sink(bytes); });
  ClearStatus(console);
  console.out << "parzello: " << options.input.string() << " drawn in " << options.output.string() << "\n";
  return kExitDone;
}

}  // namespace zav::cli
