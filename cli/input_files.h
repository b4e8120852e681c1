// The drawings named on the command line: each as given, or a pattern the command expands
// itself ("sheets/*.dxf" in quotes, so that no shell's limit on arguments applies).
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace zav::cli {

// Every input that does not exist and holds a wildcard (*, ?, [) is replaced by the files it
// matches, in sorted order; others stay as they are (a missing file is reported when read).
// A pattern that matches nothing is the reason returned (a usage error).
std::variant<std::vector<std::filesystem::path>, std::string> ExpandInputs(
    const std::vector<std::filesystem::path>& inputs);

}  // namespace zav::cli
