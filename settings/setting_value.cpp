/*
 * Turns setting values into text, booleans and numbers. SettingText and SettingNumber each visit
 * the variant with one overload per type, so a type added to SettingValue needs an overload in
 * both. Text becomes a truth value in SettingBoolean and a number through the leading-number
 * parser, and a control takes part by its ValueText.
 */
#include "settings/setting_value.h"

#include <charconv>

#include "common/errors.h"
#include "common/text.h"
#include "settings/forms.h"

namespace zav {
namespace {

// The shortest fixed-point text that reads back as the same single-precision number.
std::string SingleText(float value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return NumberText(value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string SettingText(const SettingValue& value) {
  struct Visitor {
    std::string operator()(int16_t v) const { return std::to_string(v); }
    std::string operator()(int32_t v) const { return std::to_string(v); }
    // Widening to double first would bring out the rounding error: 0.1f would be written as
    // 0.10000000149011612 or the like instead of 0.1.
    std::string operator()(float v) const { return SingleText(v); }
    std::string operator()(double v) const { return NumberText(v); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(FormControl* v) const { return v->ValueText(); }
  };
  return std::visit(Visitor{}, value);
}

bool SettingBoolean(const std::string& text) {
  std::string word = ToUpper(Trim(text));
  if (word == "TRUE" || word == "WAHR") return true;
  if (word == "FALSE" || word == "FALSCH") return false;
  // Words are compared trimmed and upper-cased, but the number is parsed from the text as given.
  // Text that does not parse falls through to the throw.
  if (std::optional<double> number = ParseWholeNumber(text)) return *number != 0.0;
  throw Error("the setting \"" + text + "\" is not a boolean");
}

double SettingNumber(const SettingValue& value) {
  struct Visitor {
    double operator()(int16_t v) const { return v; }
    double operator()(int32_t v) const { return v; }
    double operator()(float v) const { return v; }
    double operator()(double v) const { return v; }
    double operator()(bool v) const { return v ? -1.0 : 0.0; }
    double operator()(const std::string& v) const { return LeadingNumber(v); }
    double operator()(FormControl* v) const { return LeadingNumber(v->ValueText()); }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace zav
