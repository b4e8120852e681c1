/*
 * Decides where a run writes, and keeps the original before it is written over. PlanOutput
 * compares options and paths and changes nothing on disk; KeepBackup creates the backup and has to
 * run before the input is replaced. Whether it links or copies, KeepBackup claims the final name
 * with a call that fails if the name exists, so no earlier check can go stale.
 */
#include "cli/output_target.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zav::cli {
namespace fs = std::filesystem;
namespace {

// Enough for any number of runs a user makes; a bound, so that a failing loop ends.
constexpr int kMostBackups = 100000;

fs::path Numbered(const fs::path& backup, int number) {
  return number == 1 ? backup : fs::path(backup.string() + "." + std::to_string(number));
}

// Gives `from` the name `to` unless `to` exists; errno as the system call leaves it.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // Two existing paths are compared as files, so links to one file match. Otherwise only the names
  // can be compared, with ".." resolved.
  if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

std::variant<OutputTarget, std::string> PlanOutput(const fs::path& input, const std::optional<fs::path>& output,
                                                   bool in_place, const std::optional<fs::path>& out_dir) {
  if (in_place && (output || out_dir)) return std::string("give one of -o OUTPUT, --out-dir DIR and --in-place");
  if (output && out_dir) return std::string("give either -o OUTPUT or --out-dir DIR, not both");
  if (in_place) return OutputTarget{input, fs::path(input.string() + ".bak")};
  if (!output && !out_dir) {
    return std::string("no output: give -o OUTPUT.dxf, --out-dir DIR, or --in-place to write over the input");
  }
  fs::path target = output ? *output : *out_dir / input.filename();
  if (SameFile(input, target)) {
    return std::string("the output is the input file; use --in-place to write over it (the original is kept as .bak)");
  }
  return OutputTarget{target, std::nullopt};
}

fs::path KeepBackup(const fs::path& original, const fs::path& backup) {
  for (int number = 1; number <= kMostBackups; ++number) {
    fs::path name = Numbered(backup, number);
    if (::link(original.c_str(), name.c_str()) == 0) return name;
    if (errno == EEXIST) continue;
    // These errors can mean that only linking is impossible, so a copy may still work. Others,
    // such as ENOENT for a missing original, end the search.
    if (errno != EXDEV && errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
      throw fs::filesystem_error("cannot keep the original", original, name, std::error_code(errno, std::generic_category()));
    }
    // No hard links here: a whole copy under a temporary name, then the name without replacing.
    fs::path fresh = name.string() + ".tmp";
    // A leftover from an interrupted copy has to go first, as copy_file fails when its target
    // exists.
    fs::remove(fresh);
    fs::copy_file(original, fresh);
    if (RenameNoReplace(fresh, name)) return name;
    // Saved before the removal below, which may change errno.
    std::error_code rename_error(errno, std::generic_category());
    std::error_code ignored;
    fs::remove(fresh, ignored);
    // A name found taken sends the loop on to the next number.
    if (rename_error != std::errc::file_exists) {
      throw fs::filesystem_error("cannot keep the original", original, name, rename_error);
    }
  }
  throw fs::filesystem_error("cannot keep the original: every backup name is taken", original, backup,
                             std::make_error_code(std::errc::file_exists));
}

}  // namespace zav::cli
