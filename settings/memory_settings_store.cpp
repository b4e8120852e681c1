/*
 * Keeps settings in a map whose key is the upper-cased application, section and key. Reading,
 * saving and looking up all form that key in one place, so "RegSave" and "REGSAVE" name the same
 * entry and a later save replaces the earlier text.
 */
#include "settings/memory_settings_store.h"

#include "common/errors.h"
#include "common/text.h"

namespace zav {

MemorySettingsStore::Address MemorySettingsStore::AddressOf(const std::string& application,
                                                            const std::string& section, const std::string& key) {
  return {ToUpper(application), ToUpper(section), ToUpper(key)};
}

std::string MemorySettingsStore::GetSetting(const std::string& application, const std::string& section,
                                            const std::string& key, const std::string& fallback) {
  auto found = values_.find(AddressOf(application, section, key));
  return found == values_.end() ? fallback : found->second;
}

void MemorySettingsStore::SaveSetting(const std::string& application, const std::string& section,
                                      const std::string& key, const std::string& value) {
  // Comes before the map is touched, so a refused write leaves the entry as it was.
  if (refuse_writes_) throw Error("the settings store refuses writes");
  values_[AddressOf(application, section, key)] = value;
}

// Tells a missing entry from one stored as empty text.
std::optional<std::string> MemorySettingsStore::Stored(const std::string& application, const std::string& section,
                                                       const std::string& key) const {
  auto found = values_.find(AddressOf(application, section, key));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

}  // namespace zav
