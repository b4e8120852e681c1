// Where `parzello run` writes: the output file given with -o, the file of the same name in the
// folder given with --out-dir, or the input itself with --in-place, which keeps the original
// beside it as INPUT.bak (INPUT.bak.2, .3, ... when that exists: no backup is ever replaced).
// Writing over the input is refused unless --in-place says so.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace zav::cli {

struct OutputTarget {
  std::filesystem::path path;
  std::optional<std::filesystem::path> backup;  // --in-place: the first name tried for the original
};

// The target, or the reason it is refused (a usage error).
std::variant<OutputTarget, std::string> PlanOutput(const std::filesystem::path& input,
                                                   const std::optional<std::filesystem::path>& output,
                                                   bool in_place,
                                                   const std::optional<std::filesystem::path>& out_dir = {});

// Whether two paths name the same file (the same inode when both exist).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Keeps a copy of `original` under `backup`, or when that name is taken under the first free one
// of `backup`.2, .3, ...; an existing file is never replaced. The copy is a hard link where the
// file system allows it (the original is about to be replaced by a rename and its bytes stay as
// they are), else a complete copy that appears under its name only when whole. Returns the name
// used. Throws std::filesystem::filesystem_error.
std::filesystem::path KeepBackup(const std::filesystem::path& original, const std::filesystem::path& backup);

}  // namespace zav::cli
