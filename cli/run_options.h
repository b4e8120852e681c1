// The options of `parzello run`: the files, and the dialog's eleven run fields as texts, so that
// each is read exactly as START reads the dialog's field (ReadRunFields). Also the name of the
// option behind each field, for messages.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "run/run_driver.h"

namespace zav::cli {

struct RunOptions {
  std::filesystem::path input;
  std::optional<std::filesystem::path> output;
  bool in_place = false;
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> parcels;  // the list of parcels, CSV
  std::optional<std::filesystem::path> preview;  // the picture of the result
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
