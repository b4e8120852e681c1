// Where `parzello run` writes: the output file given with -o, or the input itself with
// --in-place, which keeps the original beside it as INPUT.bak. Writing over the input is refused
// unless --in-place says so.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace zav::cli {

struct OutputTarget {
  std::filesystem::path path;
  std::optional<std::filesystem::path> backup;  // --in-place: where the original goes
};

// The target, or the reason it is refused (a usage error).
std::variant<OutputTarget, std::string> PlanOutput(const std::filesystem::path& input,
                                                   const std::optional<std::filesystem::path>& output,
                                                   bool in_place);

// Whether two paths name the same file (the same inode when both exist).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Makes `backup` a copy of `original` (a hard link where the file system allows it, since the
// original is about to be replaced by a rename and its bytes stay as they are), replacing an
// older backup only once the new one is complete. Throws std::filesystem::filesystem_error.
void KeepBackup(const std::filesystem::path& original, const std::filesystem::path& backup);

}  // namespace zav::cli
