// What the command says about words it does not know: an unknown subcommand and options that a
// subcommand does not have, each with the names that come close ("did you mean ...").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace zav::cli {

// The message for a first argument that is neither an option nor one of `commands` or `hidden`
// (known, never suggested); none when it is one.
std::optional<std::string> UnknownCommand(int argc, const char* const* argv, const std::vector<std::string>& commands,
                                          const std::vector<std::string>& hidden = {});

// One message per argument that `command` left over (it allows extras so that this can say more
// than CLI11 does): unknown options with the options that come close, and unexpected arguments.
std::vector<std::string> UnknownArguments(const CLI::App& command);

}  // namespace zav::cli
