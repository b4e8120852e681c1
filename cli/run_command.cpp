#include "cli/run_command.h"

#include <memory>
#include <string>

#include "cli/drawing_file.h"
#include "cli/drawing_names.h"
#include "cli/output_target.h"
#include "cli/run_tally.h"
#include "dxf/atomic_file.h"
#include "embedded/editor.h"
#include "embedded/visual_lisp.h"
#include "host/visual_lisp_bridge.h"
#include "run/run_loop.h"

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

// The drawing, and the report when asked for. The report's own rename waits for the drawing's,
// so a failure of the drawing leaves neither. The backup is a second name of the input's bytes,
// which the rename of the new file leaves alone; made first, it exists whenever the input has
// been replaced.
void SaveOutputs(const DrawingFile& file, const OutputTarget& target, const RunOptions& options,
                 const RunTally& tally) {
  auto save_drawing = [&] {
    if (target.backup) KeepBackup(options.input, *target.backup);
    file.Save(target.path);
  };
  if (!options.report) return save_drawing();
  const std::string csv = ReportCsv(tally);
  dxf::WriteFileAtomically(*options.report, [&](const dxf::ByteSink& sink) {
    sink(csv);
    save_drawing();
  });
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
  if (options.report && (SameFile(*options.report, options.input) || SameFile(*options.report, target.path))) {
    console.err << "parzello run: the report would overwrite a drawing; name another --report file\n";
    return kExitUsage;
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
  {
    EditorSession session(file.Drawing(), options.input.filename().string());
    session.Run(*parameters, tally);
  }
  ShowStatus(console, "writing " + target.path.string() + " ...");
  SaveOutputs(file, target, options, tally);
  ClearStatus(console);

  console.out << "parzello: " << options.input.string() << " -> " << target.path.string();
  if (target.backup) console.out << " (original kept as " << target.backup->string() << ")";
  console.out << "\n";
  PrintSummary(console.out, tally.Counts());
  if (options.report) console.out << "  report: " << options.report->string() << "\n";
  console.out.flush();  // the summary before any warning on a terminal
  PrintWarnings(console.err, *parameters, tally.Counts());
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
