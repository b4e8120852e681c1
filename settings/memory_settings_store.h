// A settings store held in memory, for tests: texts by application, section and key, matched
// without regard to letter case as the platform's stores do. It can be told to refuse writes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "settings/settings_store.h"

namespace zav {

class MemorySettingsStore : public SettingsStore {
 public:
  std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                         const std::string& fallback) override;
  void SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                   const std::string& value) override;

  // The stored text, or none; for tests to look at without going through the fall-back.
  std::optional<std::string> Stored(const std::string& application, const std::string& section,
                                    const std::string& key) const;
  size_t Count() const { return values_.size(); }
  void RefuseWrites(bool refuse) { refuse_writes_ = refuse; }

 private:
  using Address = std::tuple<std::string, std::string, std::string>;  // upper-cased
  static Address AddressOf(const std::string& application, const std::string& section, const std::string& key);
  std::map<Address, std::string> values_;
  bool refuse_writes_ = false;
};

}  // namespace zav
