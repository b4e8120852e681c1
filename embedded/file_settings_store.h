// The per-user settings store on Linux: one human-readable INI file (by default
// $XDG_CONFIG_HOME/zav-parzello/settings.ini, else ~/.config/zav-parzello/settings.ini) with a
// section "[<application>\<section>]" per application and section and a "key=value" line per
// key. Names match without regard to letter case. Every write reads the file afresh, changes one
// line and replaces the file atomically, so that two running programs never leave a broken file
// and neither loses the other's keys. Lines it does not understand are kept as they are.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "settings/settings_store.h"

namespace zav::embedded {

class FileSettingsStore : public SettingsStore {
 public:
  explicit FileSettingsStore(std::filesystem::path file);

  // The file under the user's configuration folder. Throws zav::Error when neither
  // XDG_CONFIG_HOME (an absolute path) nor HOME is set.
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& Path() const { return file_; }

  // A missing or unreadable file reads as empty.
  std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                         const std::string& fallback) override;
  // Throws zav::Error naming the file when it cannot be written.
  void SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                   const std::string& value) override;

  // "file:line: what was expected" for every line the last read could not use.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  struct Line;
  std::vector<Line> Read();
  void Write(const std::vector<Line>& lines);
  static std::string FileEnding(const std::vector<Line>& lines);

  std::filesystem::path file_;
  std::vector<std::string> problems_;
};

}  // namespace zav::embedded
