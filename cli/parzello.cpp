#include "cli/parzello.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <new>
#include <string>

#include "cli/info_command.h"
#include "cli/run_command.h"
#include "cli/run_options.h"
#include "common/errors.h"

namespace zav::cli {
namespace {

constexpr const char* kExitCodes =
    "Exit codes: 0 done, 1 a file could not be read or written or memory ran out, 2 a check failed or the usage is "
    "wrong.\n";

int Dispatch(int argc, const char* const* argv, const Console& console) {
  CLI::App app{"Writes parcel areas into block attributes of a DXF drawing: for every outline on a layer, "
               "its area less the deductions wholly inside it.",
               "parzello"};
  app.require_subcommand(1);
  app.footer(kExitCodes);

  RunOptions run_options;
  CLI::App* run = app.add_subcommand("run", "run the job: write the area of each outline into the labels inside it");
  AddRunOptions(*run, run_options);
  run->footer(kExitCodes);

  std::filesystem::path info_input;
  CLI::App* info = app.add_subcommand("info", "show a drawing's version, layers, blocks and attribute tags");
  info->add_option("INPUT", info_input, "the drawing to describe")->required();
  info->footer(kExitCodes);

  // Load and save without running anything: what a run costs beyond the job itself.
  std::filesystem::path resave_input, resave_output;
  CLI::App* resave = app.add_subcommand("resave", "read a drawing and write it unchanged");
  resave->group("");
  resave->add_option("INPUT", resave_input)->required();
  resave->add_option("OUTPUT", resave_output)->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e, console.out, console.err) == 0 ? kExitDone : kExitUsage;
  }
  if (run->parsed()) return RunCommand(run_options, console);
  if (info->parsed()) return InfoCommand(info_input, console);
  return ResaveCommand(resave_input, resave_output, console);
}

}  // namespace

int Main(int argc, const char* const* argv, const Console& console) {
  return CarryOut(console, [&] { return Dispatch(argc, argv, console); });
}

int CarryOut(const Console& console, const std::function<int()>& command) {
  try {
    return command();
  } catch (const std::bad_alloc&) {
    ClearStatus(console);
    console.err << "parzello: out of memory; the run stopped and wrote nothing\n";
  } catch (const std::filesystem::filesystem_error& e) {
    ClearStatus(console);
    console.err << "parzello: " << e.what() << "\n";
  } catch (const Error& e) {
    ClearStatus(console);
    console.err << "parzello: " << e.what() << "\n";
  } catch (const std::exception& e) {
    ClearStatus(console);
    console.err << "parzello: failed: " << e.what() << "\n";
  }
  return kExitFileFailed;
}

}  // namespace zav::cli
