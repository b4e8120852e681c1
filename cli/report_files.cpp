#include "cli/report_files.h"

#include "dxf/atomic_file.h"

namespace zav::cli {
namespace {

// The files from `next` on, each wrapping the rest, so that the renames come after the drawing.
void SaveFrom(std::size_t next, const std::vector<ReportFile>& reports, const std::function<void()>& save_drawing) {
  while (next < reports.size() && IsStdout(reports[next].path)) ++next;
  if (next == reports.size()) return save_drawing();
  dxf::WriteFileAtomically(reports[next].path, [&](const dxf::ByteSink& sink) {
    sink(reports[next].contents);
    SaveFrom(next + 1, reports, save_drawing);
  });
}

}  // namespace

bool IsStdout(const std::filesystem::path& path) { return path == "-"; }

void SaveWithReports(const std::vector<ReportFile>& reports, std::ostream& out,
                     const std::function<void()>& save_drawing) {
  SaveFrom(0, reports, save_drawing);
  for (const ReportFile& report : reports) {
    if (IsStdout(report.path)) out << report.contents;
  }
  out.flush();
}

}  // namespace zav::cli
