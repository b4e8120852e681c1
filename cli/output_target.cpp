#include "cli/output_target.h"

#include <system_error>

namespace zav::cli {
namespace fs = std::filesystem;

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

std::variant<OutputTarget, std::string> PlanOutput(const fs::path& input, const std::optional<fs::path>& output,
                                                   bool in_place) {
  if (in_place && output) return std::string("give either -o OUTPUT or --in-place, not both");
  if (in_place) return OutputTarget{input, fs::path(input.string() + ".bak")};
  if (!output) return std::string("no output: give -o OUTPUT.dxf, or --in-place to write over the input");
  if (SameFile(input, *output)) {
    return std::string("the output is the input file; use --in-place to write over it (the original is kept as .bak)");
  }
  return OutputTarget{*output, std::nullopt};
}

void KeepBackup(const fs::path& original, const fs::path& backup) {
  fs::path fresh = backup;
  fresh += ".tmp";
  fs::remove(fresh);
  std::error_code link_error;
  fs::create_hard_link(original, fresh, link_error);
  if (link_error) fs::copy_file(original, fresh);
  std::error_code rename_error;
  fs::rename(fresh, backup, rename_error);
  if (rename_error) {
    std::error_code ignored;
    fs::remove(fresh, ignored);
    throw fs::filesystem_error("cannot keep the original", original, backup, rename_error);
  }
}

}  // namespace zav::cli
