#include "cli/run_command.h"

#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "cli/draw_command.h"
#include "cli/drawing_file.h"
#include "cli/drawing_names.h"
#include "cli/drawing_units.h"
#include "cli/input_files.h"
#include "cli/output_target.h"
#include "cli/parcel_report.h"
#include "cli/process_pool.h"
#include "cli/report_files.h"
#include "cli/run_tally.h"
#include "dxf/atomic_file.h"
#include "embedded/editor.h"
#include "embedded/visual_lisp.h"
#include "host/visual_lisp_bridge.h"
#include "parcels/parcel_list.h"
#include "picture/picture_format.h"
#include "run/run_loop.h"
#include "run/run_outcome.h"

namespace zav::cli {
namespace fs = std::filesystem;
namespace {

constexpr const char* kInputName = "{}";  // stands for the input's name in a report path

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

  void Run(const RunParameters& parameters, RunObserver& observer, const RunChoices& choices) {
    ProcessOutlines(*document_, application_, parameters, &observer, choices);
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

// One drawing's share of the command: where its result, its reports and its picture go.
struct DrawingJob {
  fs::path input;
  OutputTarget target;
  std::optional<fs::path> report;
  std::optional<fs::path> parcels;
  std::optional<fs::path> preview;
  int pixels = 2000;                                      // of the preview
  const picture::PictureFunctions* pictures = nullptr;  // with a preview
};

// What became of one drawing.
struct DrawingOutcome {
  int exit_code = kExitDone;
  RunCounts counts;
  std::optional<fs::path> backup;  // the name the original was kept under
  std::vector<std::string> warnings;
};

fs::path ReportPath(const fs::path& report, const fs::path& input) {
  std::string path = report.string();
  for (std::size_t at; (at = path.find(kInputName)) != std::string::npos;) {
    path.replace(at, std::strlen(kInputName), input.stem().string());
  }
  return path;
}

// Every drawing's job, or the reason the command line is refused (before anything is read).
std::variant<std::vector<DrawingJob>, std::string> PlanJobs(const RunOptions& options) {
  auto expanded = ExpandInputs(options.inputs);
  if (auto* refused = std::get_if<std::string>(&expanded)) return *refused;
  const auto& inputs = std::get<std::vector<fs::path>>(expanded);
  const bool several = inputs.size() > 1;
  if (several && options.output) return std::string("-o names one drawing; give --out-dir DIR or --in-place");
  // The files beside each drawing: the option, its path, and whether "-" (stdout) may name it.
  struct SideFile {
    const char* option;
    const std::optional<fs::path>& path;
    std::optional<fs::path> DrawingJob::*slot;
    bool may_be_stdout;
  };
  const SideFile side_files[] = {{"--report", options.report, &DrawingJob::report, true},
                                 {"--parcels", options.parcels, &DrawingJob::parcels, true},
                                 {"--preview", options.preview, &DrawingJob::preview, false}};
  int to_stdout = 0;
  for (const SideFile& side : side_files) {
    if (!side.path) continue;
    if (several && side.path->string().find(kInputName) == std::string::npos) {
      return std::string("with several drawings, ") + side.option +
             " needs {} in its name (it stands for each input's name)";
    }
    if (IsStdout(*side.path)) {
      if (!side.may_be_stdout) return std::string(side.option) + " needs a file; stdout takes no picture";
      if (several) return std::string(side.option) + " - is for one drawing: stdout lists the drawings";
      if (++to_stdout > 1) return std::string("only one of --report and --parcels can go to stdout");
    }
  }
  if (options.preview && !IsStdout(*options.preview)) {
    if (auto problem = PictureNameProblem(*options.preview)) return "--preview " + *problem;
  }
  std::vector<DrawingJob> jobs;
  std::set<fs::path> targets;
  for (const fs::path& input : inputs) {
    auto plan = PlanOutput(input, options.output, options.in_place, options.out_dir);
    if (auto* refused = std::get_if<std::string>(&plan)) {
      return several ? Printable(input.string()) + ": " + *refused : *refused;
    }
    DrawingJob job{input, std::get<OutputTarget>(plan), std::nullopt, std::nullopt, std::nullopt,
                   options.preview_pixels};
    if (!targets.insert(fs::weakly_canonical(job.target.path)).second) {
      return "two drawings would be written to " + Printable(job.target.path.string()) +
             "; give each input once and no two with the same name";
    }
    for (const SideFile& side : side_files) {
      if (!side.path) continue;
      const fs::path& path = (job.*side.slot = ReportPath(*side.path, input)).value();
      if (IsStdout(path)) continue;
      if (SameFile(path, input) || SameFile(path, job.target.path)) {
        return std::string("the ") + side.option + " file would overwrite a drawing; name another one";
      }
      if (!targets.insert(fs::weakly_canonical(path)).second) {
        return "two files would be written to " + Printable(path.string());
      }
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// The factor from square drawing units to square metres, and what to say about the units; or a
// message when --convert-units cannot be followed (exit code 2).
struct AreaUnits {
  double factor = 1.0;
  std::optional<std::string> warning;
  std::optional<std::string> refusal;
};

AreaUnits UnitsOfAreas(std::optional<int> insunits, bool convert) {
  std::optional<LengthUnit> unit = insunits ? UnitOfInsunits(*insunits) : std::nullopt;
  const std::string units = DescribeUnits(insunits);
  const bool unitless = !insunits || *insunits == kUnitless;
  if (!convert) {
    if (unitless || *insunits == kMetres) return {};
    std::string warning = "warning: the drawing's units are " + units + ", so the areas written are in those units "
                          "squared, not m\xC2\xB2";
    if (unit) warning += "; --convert-units gives square metres";
    return {1.0, warning, std::nullopt};
  }
  if (unitless) return {1.0, "warning: --convert-units: the drawing's units are " + units + "; the areas are written "
                             "as they are, as if in metres", std::nullopt};
  if (!unit) return {1.0, std::nullopt, "--convert-units: the drawing's units are " + units + ", which names no unit; "
                                        "nothing written"};
  return {unit->metres * unit->metres, std::nullopt, std::nullopt};
}

// The drawing, its reports and picture, and the backup: the other files appear with the drawing
// only, and an unwritable one fails before the drawing is written. The backup is a second name
// of the input's bytes, which the rename of the new file leaves alone; made first, it exists
// whenever the input has been replaced.
std::optional<fs::path> SaveOutputs(const DrawingFile& file, const DrawingJob& job, const RunTally& tally,
                                    const parcels::ParcelList& list, const CsvDialect& dialect, std::ostream& out) {
  std::optional<fs::path> backup;
  std::vector<ReportFile> reports;
  if (job.parcels) reports.push_back({*job.parcels, ParcelsCsv(list, dialect)});
  if (job.report) reports.push_back({*job.report, ReportCsv(tally, dialect)});
  auto save = [&] {
    SaveWithReports(reports, out, [&] {
      if (job.target.backup) backup = KeepBackup(job.input, *job.target.backup);
      file.Save(job.target.path);
    });
  };
  if (!job.preview) {
    save();
    return backup;
  }
  const std::unique_ptr<picture::PaintedPicture> picture = job.pictures->paint(
      *file.Drawing(), &list, *picture::FormatOfPath(*job.preview), {job.pixels, job.input.filename().string()});
  // The picture's file is made first (an unwritable one fails before anything is written) and
  // renamed last; its compression, which reads no drawing, runs while the drawing is saved.
  dxf::WriteFileAtomically(*job.preview, [&](const dxf::ByteSink& sink) {
    std::future<std::string> bytes = std::async(std::launch::async, [&] { return picture->Bytes(); });
    save();
    sink(bytes.get());
  });
  return backup;
}

std::vector<std::string> RunWarnings(const RunParameters& p, const RunCounts& c) {
  if (c.outlines_with_polygon == 0) {
    return {"warning: no outline with at least three points on layer \"" + Printable(p.PolygonLayer) + "\""};
  }
  if (c.attributes_written == 0 && c.attributes_kept == 0) {
    return {"warning: no reference of block \"" + Printable(p.BlName) + "\" with tag \"" + Printable(p.AttTagString) +
            "\" lies inside an outline"};
  }
  return {};
}

// One drawing from reading to writing. Messages for the user go to `console.err`; a report for
// stdout to `console.out`. Failures to read or write a file are thrown.
DrawingOutcome RunDrawing(const DrawingJob& job, const RunParameters& parameters, const RunOptions& options,
                          const Console& console) {
  DrawingOutcome outcome;
  ShowStatus(console, "reading " + Printable(job.input.string()) + " ...");
  DrawingFile file = DrawingFile::Open(job.input);
  ClearStatus(console);
  std::vector<std::string> missing = MissingNames(*file.Drawing(), parameters);
  if (!missing.empty()) {
    for (const std::string& message : missing) console.err << "parzello run: " << message << "\n";
    console.err << "parzello run: nothing written\n";
    outcome.exit_code = kExitUsage;
    return outcome;
  }
  AreaUnits units = UnitsOfAreas(file.Insunits(), options.convert_units);
  if (units.refusal) {
    console.err << "parzello run: " << *units.refusal << "\n";
    outcome.exit_code = kExitUsage;
    return outcome;
  }

  RunTally::Progress progress;
  if (console.progress) progress = [&console](int32_t done, int32_t count) { ShowProgress(console, done, count); };
  RunTally tally(progress, job.report.has_value());
  RunChoices choices;
  choices.AreaFactor = units.factor;
  choices.SkipPresentMarkers = true;
  choices.SubtractTouching = options.subtract_touching;
  parcels::DrawingChecks checks(*file.Drawing());
  RunRecorder recorder(parameters, units.factor, &checks);
  ObserverPair observers(tally, recorder);
  EditorSession(file.Drawing(), job.input.filename().string()).Run(parameters, observers, choices);
  const parcels::ParcelList list = parcels::BuildParcelList(*file.Drawing(), recorder.TakeOutcome(), parameters);
  if (job.preview) ShowStatus(console, "drawing " + Printable(job.preview->string()) + " ...");
  else ShowStatus(console, "writing " + Printable(job.target.path.string()) + " ...");
  outcome.backup = SaveOutputs(file, job, tally, list, *CsvDialectNamed(options.csv), console.out);
  ClearStatus(console);
  outcome.counts = tally.Counts();
  if (units.warning) outcome.warnings.push_back(*units.warning);
  for (std::string& warning : RunWarnings(parameters, outcome.counts)) outcome.warnings.push_back(std::move(warning));
  for (std::string& warning : LeftOutWarnings(list, parameters)) outcome.warnings.push_back(std::move(warning));
  return outcome;
}

std::string WrittenLine(const DrawingJob& job, const DrawingOutcome& outcome) {
  std::string line = Printable(job.input.string()) + " -> " + Printable(job.target.path.string());
  if (outcome.backup) line += " (original kept as " + Printable(outcome.backup->string()) + ")";
  return line;
}

// One drawing alone: the full summary. With the report on stdout the summary goes to stderr.
int RunOne(const DrawingJob& job, const RunParameters& parameters, const RunOptions& options, const Console& console) {
  DrawingOutcome outcome = RunDrawing(job, parameters, options, console);
  if (outcome.exit_code != kExitDone) return outcome.exit_code;
  auto on_stdout = [](const std::optional<fs::path>& path) { return path && IsStdout(*path); };
  std::ostream& summary = on_stdout(job.report) || on_stdout(job.parcels) ? console.err : console.out;
  summary << "parzello: " << WrittenLine(job, outcome) << "\n";
  PrintSummary(summary, outcome.counts);
  for (const auto& [name, path] : {std::pair{"report", job.report}, {"parcels", job.parcels}, {"preview", job.preview}}) {
    if (path && !IsStdout(*path)) summary << "  " << name << ": " << Printable(path->string()) << "\n";
  }
  summary.flush();  // the summary before any warning on a terminal
  for (const std::string& warning : outcome.warnings) console.err << "parzello run: " << warning << "\n";
  return kExitDone;
}

// An outcome through the bytes of a child process: the exit code, the counts, then the backup's
// name, the warnings and the messages, each behind its length.
void PutText(std::string& bytes, const std::string& text) {
  uint64_t size = text.size();
  bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
  bytes += text;
}

std::string GetText(std::string_view& bytes) {
  uint64_t size = 0;
  std::memcpy(&size, bytes.data(), sizeof size);
  std::string text(bytes.substr(sizeof size, size));
  bytes.remove_prefix(sizeof size + size);
  return text;
}

std::string Encode(const DrawingOutcome& outcome, const std::string& messages) {
  std::string bytes;
  bytes.append(reinterpret_cast<const char*>(&outcome.exit_code), sizeof outcome.exit_code);
  bytes.append(reinterpret_cast<const char*>(&outcome.counts), sizeof outcome.counts);
  PutText(bytes, outcome.backup ? outcome.backup->string() : "");
  std::string warnings;
  for (const std::string& warning : outcome.warnings) warnings += "parzello run: " + warning + "\n";
  PutText(bytes, warnings + messages);
  return bytes;
}

DrawingOutcome Decode(std::string_view bytes, std::string& messages) {
  DrawingOutcome outcome;
  std::memcpy(&outcome.exit_code, bytes.data(), sizeof outcome.exit_code);
  bytes.remove_prefix(sizeof outcome.exit_code);
  std::memcpy(&outcome.counts, bytes.data(), sizeof outcome.counts);
  bytes.remove_prefix(sizeof outcome.counts);
  if (std::string backup = GetText(bytes); !backup.empty()) outcome.backup = backup;
  messages = GetText(bytes);
  return outcome;
}

void Add(RunCounts& total, const RunCounts& c) {
  total.outlines_on_layer += c.outlines_on_layer;
  total.outlines_with_polygon += c.outlines_with_polygon;
  total.attributes_written += c.attributes_written;
  total.attributes_kept += c.attributes_kept;
  total.deductions_subtracted += c.deductions_subtracted;
  total.markers_added += c.markers_added;
  total.markers_present += c.markers_present;
}

// Several drawings, each in a process of its own (process_pool.h): one line per drawing on
// stdout as it ends, its messages on stderr behind its name, then the total. The exit code is
// the worst of the drawings'.
int RunBatch(const std::vector<DrawingJob>& jobs, const RunParameters& parameters, const RunOptions& options,
             const Console& console) {
  int worst = kExitDone;
  std::size_t written = 0, ended = 0;
  RunCounts total;
  auto task = [&](std::size_t index) {
    std::ostringstream out, err;
    Console quiet{out, err, false};
    DrawingOutcome outcome;
    outcome.exit_code = ExitCodeOf(quiet, [&] {
      outcome = RunDrawing(jobs[index], parameters, options, quiet);
      return outcome.exit_code;
    });
    return Encode(outcome, err.str());
  };
  auto done = [&](std::size_t index, const std::optional<std::string>& result, const std::string& failure) {
    const DrawingJob& job = jobs[index];
    std::string messages = "parzello: " + failure + "\n";
    DrawingOutcome outcome;
    outcome.exit_code = kExitFileFailed;
    if (result) outcome = Decode(*result, messages);
    ClearStatus(console);
    if (outcome.exit_code == kExitDone) {
      ++written;
      Add(total, outcome.counts);
      console.out << WrittenLine(job, outcome) << ": " << SummaryLine(outcome.counts) << "\n";
    } else {
      console.out << Printable(job.input.string()) << ": failed, nothing written (exit code " << outcome.exit_code
                  << ")\n";
    }
    console.out.flush();
    std::istringstream lines(messages);
    for (std::string line; std::getline(lines, line);) console.err << Printable(job.input.string()) << ": " << line << "\n";
    worst = std::max(worst, outcome.exit_code);
    ShowStatus(console, std::to_string(++ended) + " of " + std::to_string(jobs.size()) + " drawings done");
  };
  RunInProcesses(jobs.size(), options.jobs, task, done);
  ClearStatus(console);
  console.out << "total: " << jobs.size() << " drawings, " << written << " written, " << jobs.size() - written
              << " failed; " << SummaryLine(total) << "\n";
  return worst;
}

}  // namespace

int RunCommand(const RunOptions& options, const Console& console, const PictureCode& picture_code) {
  std::optional<RunParameters> parameters = ReadParameters(options, console.err);
  if (!parameters) return kExitUsage;
  auto plan = PlanJobs(options);
  if (auto* refused = std::get_if<std::string>(&plan)) {
    console.err << "parzello run: " << *refused << "\n";
    return kExitUsage;
  }
  auto& jobs = std::get<std::vector<DrawingJob>>(plan);
  if (options.preview) {
    const picture::PictureFunctions& pictures = picture_code();
    for (DrawingJob& job : jobs) job.pictures = &pictures;
  }
  if (options.out_dir) fs::create_directories(*options.out_dir);
  if (jobs.size() == 1) return RunOne(jobs.front(), *parameters, options, console);
  return RunBatch(jobs, *parameters, options, console);
}

int ResaveCommand(const fs::path& input, const fs::path& output, const Console& console) {
  if (SameFile(input, output)) {
    console.err << "parzello resave: the output is the input file\n";
    return kExitUsage;
  }
  DrawingFile::Open(input).Save(output);
  return kExitDone;
}

}  // namespace zav::cli
