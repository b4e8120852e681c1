// The reports that go with a written drawing (the change report, the parcel list): each to a
// file or, named "-", to stdout. A report file appears only together with the drawing.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zav::cli {

struct ReportFile {
  std::filesystem::path path;  // "-": stdout
  std::string contents;
};

// Whether a report path names stdout.
bool IsStdout(const std::filesystem::path& path);

// Calls `save_drawing`, with every report file written to a temporary file first and renamed
// only once the drawing is saved: after a failure (thrown on) neither exists. The reports for
// stdout go to `out` once the drawing is written.
void SaveWithReports(const std::vector<ReportFile>& reports, std::ostream& out,
                     const std::function<void()>& save_drawing);

}  // namespace zav::cli
