// The values that the settings functions write and read back: numbers of the widths the dialog
// uses, booleans, texts, and controls standing for their principal value.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace zav {

class FormControl;

// A control is held by reference; it must outlive the value.
using SettingValue = std::variant<int16_t, int32_t, float, double, bool, std::string, FormControl*>;

// The text written for a value: whole numbers in decimal, other numbers with a point and no
// exponent (whatever the user's locale, so that every reader gets the same number back),
// booleans as "True" or "False", a control's principal value.
std::string SettingText(const SettingValue& value);

// The boolean a text stands for: "True"/"Wahr" and "False"/"Falsch" in any letter case, or a
// number (0 is false). Throws zav::Error for any other text.
bool SettingBoolean(const std::string& text);

// The number a value stands for: numbers as they are, booleans -1 and 0, texts (and controls'
// values) by their leading number.
double SettingNumber(const SettingValue& value);

}  // namespace zav
