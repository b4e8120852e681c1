/*
 * Reads the command line and passes control to one subcommand. Main runs Dispatch inside
 * ExitCodeOf; Dispatch declares the subcommands with CLI11, has UnknownCommand look at the raw
 * arguments, parses, reports unknown arguments, and calls the command that was parsed. The
 * variables given to add_option are bound by reference and filled during the parse, so they must
 * outlive it and are read only afterwards.
 */
#include "cli/parzello.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>

#include "cli/draw_command.h"
#include "cli/info_command.h"
#include "cli/run_command.h"
#include "cli/run_options.h"
#include "cli/usage_hints.h"

namespace zav::cli {
namespace {

constexpr const char* kExitCodes =
    "Exit codes: 0 done, 1 a file could not be read or written or memory ran out, 2 a check failed or the usage is wrong;\n"
    "with several drawings the worst of them.\n";

constexpr const char* kRunNotes =
    "Runs again are safe: no marker copy is added where an identical one is already in the drawing\n"
    "(counted as 'crossings already marked'), and --in-place never replaces a backup (INPUT.bak is the\n"
    "original, then INPUT.bak.2, ...). Nothing is written after a failure. A drawing whose units are not\n"
    "metres gets a warning (--convert-units gives m\xC2\xB2). With several drawings: one line each on stdout\n"
    "and a total, their messages on stderr behind their names.\n";


// Returns true once anything was reported, which Dispatch turns into kExitUsage. The subcommand's
// name leads each message, as in "parzello run: ...".
bool ReportUnknownArguments(const CLI::App& command, const Console& console) {
  std::vector<std::string> messages = UnknownArguments(command);
  for (const std::string& message : messages) console.err << "parzello " << command.get_name() << ": " << message << "\n";
  return !messages.empty();
}

int Dispatch(int argc, const char* const* argv, const Console& console, const PictureCode& picture_code) {
  CLI::App app{"Writes parcel areas into block attributes of a DXF drawing: for every outline on a layer, "
               "its area less the deductions wholly inside it.",
               "parzello"};
  app.require_subcommand(1);
  app.footer(kExitCodes);
  app.set_version_flag("--version", std::string("parzello ") + ZAV_VERSION, "show the version and stop");

  RunOptions run_options;
  CLI::App* run = app.add_subcommand("run", "run the job: write the area of each outline into the labels inside it");
  AddRunOptions(*run, run_options);
  run->footer(std::string(kRunNotes) + kExitCodes);
  // Without this CLI11 would throw on unknown arguments itself; collected instead, they are left
  // for ReportUnknownArguments. draw does not ask for this, so its unknown arguments end in the
  // catch below.
  run->allow_extras();

  std::filesystem::path info_input;
  CLI::App* info = app.add_subcommand("info", "show a drawing's version, units, layers, blocks and attribute tags");
  info->add_option("INPUT", info_input, "the drawing to describe")->required();
  info->footer(kExitCodes);
  info->allow_extras();

  DrawOptions draw_options;
  CLI::App* draw = app.add_subcommand("draw", "draw a drawing as it is into a PNG, SVG or PDF file");
  draw->add_option("INPUT", draw_options.input, "the drawing to draw")->required();
  draw->add_option("-o,--output", draw_options.output, "the picture: FILE.png, FILE.svg or FILE.pdf")->required();
  // The limits themselves are accepted; 15 or 30001 fails in the parse, before a file is opened.
  // The default shown in the help is the value the field holds at this point.
  draw->add_option("--size", draw_options.pixels, "longer side of the map in a PNG or SVG, in pixels")
      ->check(CLI::Range(16, 30000))
      ->capture_default_str();
  draw->footer(kExitCodes);

  // Load and save without running anything: what a run costs beyond the job itself.
  std::filesystem::path resave_input, resave_output;
  CLI::App* resave = app.add_subcommand("resave", "read a drawing and write it unchanged");
  // An empty group name hides the subcommand from the help, though it can still be called.
  resave->group("");
  resave->add_option("INPUT", resave_input)->required();
  resave->add_option("OUTPUT", resave_output)->required();

  // Has to come before the parse, which would answer a mistyped command with an error of its own.
  if (auto unknown = UnknownCommand(argc, argv, {"run", "info", "draw"}, {"resave"})) {
    console.err << "parzello: " << *unknown << "\n";
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for --help and --version too; app.exit prints their text and returns 0, which
    // becomes kExitDone. Its various error codes all become kExitUsage.
    return app.exit(e, console.out, console.err) == 0 ? kExitDone : kExitUsage;
  }
  // Checked before any command starts, so a mistyped option cannot lead to a run without it.
  if (ReportUnknownArguments(*run, console) || ReportUnknownArguments(*info, console)) return kExitUsage;
  if (run->parsed()) return RunCommand(run_options, console, picture_code);
  if (info->parsed()) return InfoCommand(info_input, console);
  if (draw->parsed()) return DrawCommand(draw_options, console, picture_code);
  // The parse demands exactly one subcommand and the other three are ruled out, so this one is
  // resave.
  return ResaveCommand(resave_input, resave_output, console);
}

}  // namespace

int Main(int argc, const char* const* argv, const Console& console, const PictureCode& picture_code) {
  // Dispatch catches only parse errors; what a command throws passes through it to ExitCodeOf.
  return ExitCodeOf(console, [&] { return Dispatch(argc, argv, console, picture_code); });
}

}  // namespace zav::cli
