#include "cli/run_command.h"

#include <memory>
#include <string>

#include "cli/drawing_file.h"
#include "cli/draw_command.h"
#include "cli/drawing_names.h"
#include "cli/output_target.h"
#include "cli/parcel_report.h"
#include "cli/run_tally.h"
#include "dxf/atomic_file.h"
#include "embedded/editor.h"
#include "embedded/visual_lisp.h"
#include "host/visual_lisp_bridge.h"
#include "parcels/parcel_list.h"
#include "picture/picture_file.h"
#include "run/run_loop.h"
#include "run/run_outcome.h"

namespace zav::cli {
namespace {

// The drawing opened in a fresh embedded editor that also answers for Visual LISP (--segment
// needs it); the Visual LISP object is released again when the session ends.
class EditorSession {
 public:
  EditorSession(std::shared_ptr<embedded::Drawing> drawing, const std::string& name)
      : application_(embedded::Application::Create()) {
    embedded::RegisterVisualLisp(*application_);
    document_ = application_->Open(std::move(drawing), name);
  }
  ~EditorSession() { ReleaseVLApplication(); }
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  void Run(const RunParameters& parameters, RunObserver& observer) {
    ProcessOutlines(*document_, application_, parameters, &observer);
  }

 private:
  std::shared_ptr<embedded::Application> application_;
  std::shared_ptr<embedded::Document> document_;
};

// The parameters as START would hand them to the run, or a message for the user. Beyond START's
// checks: a negative number of decimal places would make every write fail without a word.
std::optional<RunParameters> ReadParameters(const RunOptions& options, std::ostream& err) {
  RunFieldsReading reading = ReadRunFields(options.FieldTexts());
  if (reading.failed_check) {
    err << "parzello run: " << reading.failed_check->message << " (" << OptionOfField(reading.failed_check->field)
        << ")\n";
    return std::nullopt;
  }
  if (reading.decimal_count_out_of_range || reading.parameters->DecimalCharCount < 0) {
    err << "parzello run: --decimals \"" << options.fields.DecimalCharCount
        << "\": give a number of decimal places from 0 to 32767\n";
    return std::nullopt;
  }
  return reading.parameters;
}

// A file beside the drawing: its name and its bytes.
struct SideFile {
  std::filesystem::path path;
  std::string bytes;
};

// Writes the side files and, innermost, the drawing: each file's rename waits for the ones
// inside it, so a failure of any (an unwritable folder fails at once, before the drawing is
// written) leaves none of them. The backup is a second name of the input's bytes, which the
// rename of the new file leaves alone; made first, it exists whenever the input has been replaced.
void SaveOutputs(const DrawingFile& file, const OutputTarget& target, const RunOptions& options,
                 const std::vector<SideFile>& side_files, std::size_t next = 0) {
  if (next == side_files.size()) {
    if (target.backup) KeepBackup(options.input, *target.backup);
    return file.Save(target.path);
  }
  dxf::WriteFileAtomically(side_files[next].path, [&](const dxf::ByteSink& sink) {
    sink(side_files[next].bytes);
    SaveOutputs(file, target, options, side_files, next + 1);
  });
}

// The files asked for beside the drawing, in the order they are written.
std::vector<SideFile> SideFiles(const RunOptions& options, const RunTally& tally, const parcels::ParcelList& list,
                                const DrawingFile& file) {
  std::vector<SideFile> files;
  if (options.preview) {
    const picture::Picture picture(*file.Drawing(), &list);
    files.push_back({*options.preview, picture::PictureBytes(picture, *picture::FormatOfPath(*options.preview),
                                                             {options.preview_pixels,
                                                              options.input.filename().string()})});
  }
  if (options.parcels) files.push_back({*options.parcels, ParcelsCsv(list)});
  if (options.report) files.push_back({*options.report, ReportCsv(tally)});
  return files;
}

// A message when the side files would overwrite a drawing or each other.
std::optional<std::string> SideFileClash(const RunOptions& options, const OutputTarget& target) {
  const std::vector<std::pair<const char*, const std::optional<std::filesystem::path>*>> named = {
      {"--report", &options.report}, {"--parcels", &options.parcels}, {"--preview", &options.preview}};
  for (std::size_t i = 0; i < named.size(); ++i) {
    const auto& [option, path] = named[i];
    if (!*path) continue;
    if (SameFile(**path, options.input) || SameFile(**path, target.path))
      return std::string("the ") + option + " file would overwrite a drawing; name another one";
    for (std::size_t j = i + 1; j < named.size(); ++j)
      if (*named[j].second && SameFile(**path, **named[j].second))
        return std::string(option) + " and " + named[j].first + " name the same file";
  }
  return std::nullopt;
}

void PrintWarnings(std::ostream& err, const RunParameters& p, const RunCounts& c) {
  if (c.outlines_with_polygon == 0) {
    err << "parzello run: warning: no outline with at least three points on layer \"" << p.PolygonLayer << "\"\n";
  } else if (c.attributes_written == 0 && c.attributes_kept == 0) {
    err << "parzello run: warning: no reference of block \"" << p.BlName << "\" with tag \"" << p.AttTagString
        << "\" lies inside an outline\n";
  }
}

}  // namespace

int RunCommand(const RunOptions& options, const Console& console) {
  std::optional<RunParameters> parameters = ReadParameters(options, console.err);
  if (!parameters) return kExitUsage;
  auto plan = PlanOutput(options.input, options.output, options.in_place);
  if (auto* refused = std::get_if<std::string>(&plan)) {
    console.err << "parzello run: " << *refused << "\n";
    return kExitUsage;
  }
  const OutputTarget& target = std::get<OutputTarget>(plan);
  if (auto clash = SideFileClash(options, target)) {
    console.err << "parzello run: " << *clash << "\n";
    return kExitUsage;
  }
  if (options.preview) {
    if (auto problem = PictureNameProblem(*options.preview)) {
      console.err << "parzello run: --preview " << *problem << "\n";
      return kExitUsage;
    }
  }

  ShowStatus(console, "reading " + options.input.string() + " ...");
  DrawingFile file = DrawingFile::Open(options.input);
  ClearStatus(console);
  std::vector<std::string> missing = MissingNames(*file.Drawing(), *parameters);
  if (!missing.empty()) {
    for (const std::string& message : missing) console.err << "parzello run: " << message << "\n";
    console.err << "parzello run: nothing written\n";
    return kExitUsage;
  }

  RunTally::Progress progress;
  if (console.progress) progress = [&console](int32_t done, int32_t count) { ShowProgress(console, done, count); };
  RunTally tally(progress);
  RunRecorder recorder(*parameters);
  {
    EditorSession session(file.Drawing(), options.input.filename().string());
    ObserverPair observers(tally, recorder);
    session.Run(*parameters, observers);
  }
  const parcels::ParcelList list = parcels::BuildParcelList(*file.Drawing(), recorder.TakeOutcome(), *parameters);
  if (options.preview) ShowStatus(console, "drawing " + options.preview->string() + " ...");
  const std::vector<SideFile> side_files = SideFiles(options, tally, list, file);
  ShowStatus(console, "writing " + target.path.string() + " ...");
  SaveOutputs(file, target, options, side_files);
  ClearStatus(console);

  console.out << "parzello: " << options.input.string() << " -> " << target.path.string();
  if (target.backup) console.out << " (original kept as " << target.backup->string() << ")";
  console.out << "\n";
  PrintSummary(console.out, tally.Counts());
  if (options.report) console.out << "  report: " << options.report->string() << "\n";
  if (options.parcels) console.out << "  parcels: " << options.parcels->string() << "\n";
  if (options.preview) console.out << "  preview: " << options.preview->string() << "\n";
  console.out.flush();  // the summary before any warning on a terminal
  PrintWarnings(console.err, *parameters, tally.Counts());
  PrintLeftOut(console.err, list, *parameters);
  return kExitDone;
}

int ResaveCommand(const std::filesystem::path& input, const std::filesystem::path& output, const Console& console) {
  if (SameFile(input, output)) {
    console.err << "parzello resave: the output is the input file\n";
    return kExitUsage;
  }
  DrawingFile::Open(input).Save(output);
  return kExitDone;
}

}  // namespace zav::cli
