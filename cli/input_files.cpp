/*
 * Expands command-line patterns with POSIX glob, keeping the order of the inputs, and stops with a
 * message at the first pattern that fails.
 */
#include "cli/input_files.h"

#include <glob.h>

#include <system_error>

#include "cli/console.h"

namespace zav::cli {

std::variant<std::vector<std::filesystem::path>, std::string> ExpandInputs(
    const std::vector<std::filesystem::path>& inputs) {
  std::vector<std::filesystem::path> expanded;
  for (const std::filesystem::path& input : inputs) {
    std::error_code error;
    const std::string pattern = input.string();
    // An existing "plan[1].dxf" is taken as it stands; read as a pattern it would match
    // "plan1.dxf" instead.
    if (std::filesystem::exists(input, error) || pattern.find_first_of("*?[") == std::string::npos) {
      expanded.push_back(input);
      continue;
    }
    glob_t found{};
    int result = ::glob(pattern.c_str(), 0, nullptr, &found);
    // The paths are copied out before globfree releases them.
    for (std::size_t k = 0; result == 0 && k < found.gl_pathc; ++k) expanded.emplace_back(found.gl_pathv[k]);
    ::globfree(&found);
    if (result != 0) return "no file matches \"" + Printable(pattern) + "\"";
  }
  return expanded;
}

}  // namespace zav::cli
