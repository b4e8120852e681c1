/*
 * Builds the messages for words the command line does not know, with close names from NearNames.
 * UnknownCommand looks at the raw arguments and needs no parse, while UnknownArguments reads what
 * a parse left over and so must come after it.
 */
#include "cli/usage_hints.h"

#include <algorithm>

#include "cli/console.h"
#include "cli/near_names.h"

namespace zav::cli {
namespace {

// ", did you mean "run"?" or nothing.
std::string Suggestion(const std::string& wanted, const std::vector<std::string>& names) {
  std::vector<std::string> near = NearNames(wanted, names, 3);
  if (near.empty()) return "";
  std::string text = "; did you mean ";
  for (std::size_t k = 0; k < near.size(); ++k) {
    // Two names are joined as "a" or "b", three as "a", "b" or "c".
    text += (k == 0 ? "" : k + 1 == near.size() ? " or " : ", ") + ("\"" + near[k] + "\"");
  }
  return text + "?";
}

std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    // CLI11 holds long names without their dashes; they are put back to compare with what was
    // typed. Options with only a short name are not suggested.
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

}  // namespace

std::optional<std::string> UnknownCommand(int argc, const char* const* argv, const std::vector<std::string>& commands,
                                          const std::vector<std::string>& hidden) {
  if (argc < 2) return std::nullopt;
  std::string first = argv[1];
  if (first.empty() || first.front() == '-') return std::nullopt;
  for (const auto* names : {&commands, &hidden}) {
    if (std::find(names->begin(), names->end(), first) != names->end()) return std::nullopt;
  }
  return "unknown command \"" + Printable(first) + "\"" + Suggestion(first, commands) + " (parzello --help lists them)";
}

std::vector<std::string> UnknownArguments(const CLI::App& command) {
  std::vector<std::string> messages;
  for (const std::string& argument : command.remaining()) {
    // A lone "-" counts as an unexpected argument. For "--blok=X" only "--blok" is compared and
    // shown; without a '=' the whole word is taken.
    if (argument.size() > 1 && argument.front() == '-') {
      std::string name = argument.substr(0, argument.find('='));
      messages.push_back("unknown option \"" + Printable(name) + "\"" + Suggestion(name, OptionNames(command)));
    } else {
      messages.push_back("unexpected argument \"" + Printable(argument) + "\"");
    }
  }
  return messages;
}

}  // namespace zav::cli
