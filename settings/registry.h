// Single values in the per-user settings store, under the component's application name and
// the section of its major version: typed reads that fall back to older versions' sections
// and write the default back, and writes that report success instead of failing.
#pragma once

#include <cstdint>
#include <string>

#include "settings/setting_value.h"
#include "settings/settings_store.h"

namespace zav {

// What a store read answers when the section does not hold the key; stored, it counts as absent.
inline constexpr const char* kAbsentMarker = "QUENDOLIXHATHEUTENICHTSZUTUN";

class Registry {
 public:
  // The application is the product name upper-cased; the section is the major version.
  Registry(SettingsStore& store, const std::string& product_name, int32_t major_version);

  const std::string& Application() const { return application_; }
  std::string Section() const;

  // Writes the value's text under the current section; false when the store refused it.
  bool WriteSetting(const std::string& key, const SettingValue& value);

  // The stored text of the key from the current section or the nearest older one, converted by
  // the type of `default_value`: integers (rounded down) and floating-point numbers come back as
  // double, booleans and option buttons as bool, anything else as the text found. When nothing
  // is stored, or what is stored reads as the default, the default is written back and the
  // found text (or the default itself) is returned unconverted.
  // Throws zav::Error when a found text cannot be read as a boolean.
  SettingValue ReadSetting(const std::string& key, const SettingValue& default_value);

 private:
  SettingsStore& store_;
  std::string application_;
  int32_t major_version_;
};

}  // namespace zav
