/*
 * Reads and writes single settings as text in a SettingsStore. A read looks in the current major
 * version's section, then in each older one down to 0, and converts what it finds by the type of
 * the default. Numbers and booleans are compared after conversion, so spelling differences such as
 * "true" and "True" count as equal. On equality, or when nothing was found, the default goes
 * through WriteSetting into the current section.
 */
#include "settings/registry.h"

#include <cmath>

#include "common/skip_and_continue.h"
#include "common/text.h"
#include "settings/forms.h"

namespace zav {
namespace {

enum class Conversion { Integer, Floating, Boolean, None };

Conversion ConversionFor(const SettingValue& default_value) {
  switch (default_value.index()) {
    case 0:  // int16_t
    case 1:  // int32_t
      return Conversion::Integer;
    case 2:  // float
    case 3:  // double
      return Conversion::Floating;
    case 4:  // bool
      return Conversion::Boolean;
    case 6:  // a control: option buttons stand for their state, others for their text
      return std::get<FormControl*>(default_value)->Kind() == FormControlKind::OptionButton ? Conversion::Boolean
                                                                                              : Conversion::None;
    default:
      return Conversion::None;
  }
}

}  // namespace

Registry::Registry(SettingsStore& store, const std::string& product_name, int32_t major_version)
    : store_(store), application_(ToUpper(product_name)), major_version_(major_version) {}

std::string Registry::Section() const { return IntegerPartText(std::to_string(major_version_)); }

bool Registry::WriteSetting(const std::string& key, const SettingValue& value) {
  SkipAndContinue mode;
  return mode.Step([&] { store_.SaveSetting(application_, Section(), key, SettingText(value)); });
}

SettingValue Registry::ReadSetting(const std::string& key, const SettingValue& default_value) {
  SettingValue found = default_value;
  // A negative major version skips the loop, so the default itself is compared and written back.
  for (int32_t version = major_version_; version >= 0; --version) {
    std::string text = store_.GetSetting(application_, IntegerPartText(std::to_string(version)), key, kAbsentMarker);
    if (text != kAbsentMarker) {
      found = std::move(text);
      break;
    }
  }
  std::string found_text = SettingText(found);
  switch (ConversionFor(default_value)) {
    case Conversion::Integer:
    case Conversion::Floating: {
      double number = LeadingNumber(found_text);
      // Rounding comes before the comparison: with an int16_t default of 0, "0,5" becomes 0,
      // counts as equal and is replaced by "0".
      if (ConversionFor(default_value) == Conversion::Integer) number = std::floor(number);
      if (number != SettingNumber(default_value)) return number;
      break;
    }
    case Conversion::Boolean: {
      bool state = SettingBoolean(found_text);
      if (state != SettingBoolean(SettingText(default_value))) return state;
      break;
    }
    case Conversion::None:
      if (found_text != SettingText(default_value)) return found;
      break;
  }
  // The result is ignored, so a refused write does not cost the caller the value.
  WriteSetting(key, default_value);
  return found;
}

}  // namespace zav
