// The input rules of the dialog's two numeric fields: which typed characters they take, and
// what happens when the field is left. Text set by the program or pasted is not filtered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zav::dialog {

inline constexpr const char* kZeroChordDistanceMessage = "Wert 'Segementierung Abstand' darf nicht 0.0 sein";

// The typed character, or 0 when it is refused: digits and backspace only.
int16_t FilterDecimalCharCountChar(int16_t char_code);

// The typed character, or 0 when it is refused: digits, backspace, and a comma while the field
// holds none.
int16_t FilterSplineSegDistChar(int16_t char_code, const std::string& field_text);

// The text the decimal-places field shows after it was left: "0" for an empty or blank text,
// otherwise none (the text stays exactly as typed).
std::optional<std::string> DecimalCharCountAfterLeaving(const std::string& field_text);

// Whether the chord distance reads as exactly 0 (commas taken as decimal points): the field
// may not be left then.
bool IsZeroChordDistance(const std::string& field_text);

}  // namespace zav::dialog
