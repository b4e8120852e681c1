// The options of `parzello run`: the files, the dialog's eleven run fields as texts (so that
// each is read exactly as START reads the dialog's field, ReadRunFields), and what the command
// adds to the dialog's run. Also the name of the option behind each field, for messages.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "run/run_driver.h"

namespace zav::cli {

struct RunOptions {
  std::vector<std::filesystem::path> inputs;
  std::optional<std::filesystem::path> output;
  std::optional<std::filesystem::path> out_dir;
  bool in_place = false;
  int jobs = 1;
  std::optional<std::filesystem::path> report;  // "-": stdout; "{}" stands for the input's name
  std::string csv = "rfc4180";
  bool convert_units = false;
  bool subtract_touching = false;
  std::optional<std::filesystem::path> parcels;  // the list of parcels, CSV; "-" and "{}" as for report
  std::optional<std::filesystem::path> preview;  // the picture of the result; "{}" as for report
  int preview_pixels = 2000;
  bool overwrite = false;
  bool segment = false;
  RunFieldTexts fields;  // the option texts; the two flags go in through FieldTexts()

  RunFieldTexts FieldTexts() const;
};

// Declares the options on the `run` subcommand, bound to `options`.
void AddRunOptions(CLI::App& command, RunOptions& options);

// The command-line option that fills a dialog field ("TXT_BlName" -> "--block").
std::string OptionOfField(const std::string& field);

}  // namespace zav::cli
