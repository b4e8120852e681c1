// The per-user settings store in the registry, where the platform's application settings live:
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<application>\<section>, one string
// value per key.
#pragma once

#include <string>

#include "settings/settings_store.h"

namespace zav::win {

class RegistrySettingsStore : public SettingsStore {
 public:
  // A value that is absent, or not a string, gives `fallback`.
  std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                         const std::string& fallback) override;
  void SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                   const std::string& value) override;
};

}  // namespace zav::win
