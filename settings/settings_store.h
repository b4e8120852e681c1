// The per-user store of text settings, addressed by application, section and key.
#pragma once

#include <string>

namespace zav {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored text, or `fallback` when the key is absent in that section.
  virtual std::string GetSetting(const std::string& application, const std::string& section,
                                 const std::string& key, const std::string& fallback) = 0;
  // Creates the application and section when missing, replaces an existing value.
  // Throws zav::Error when the store refuses the write.
  virtual void SaveSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& value) = 0;
};

}  // namespace zav
