/*
 * Decides which typed characters the two numeric fields take and how their text is judged on
 * leaving, using pure functions that keep no state and leave acting on the result to the caller.
 */
#include "dialog/numeric_fields.h"

#include <string_view>

#include "common/text.h"
#include "dialog/window_toolkit.h"

namespace zav::dialog {
namespace {

bool IsAccepted(int16_t char_code, std::string_view accepted) {
  // The range test comes before the narrowing cast: code 304 (0x130) could otherwise shrink to
  // 0x30 and pass as '0'.
  return char_code == kCharBackspace ||
         (char_code > 0 && char_code < 128 && accepted.find(static_cast<char>(char_code)) != std::string_view::npos);
}

}  // namespace

int16_t FilterDecimalCharCountChar(int16_t char_code) {
  return IsAccepted(char_code, "0123456789") ? char_code : int16_t{0};
}

int16_t FilterSplineSegDistChar(int16_t char_code, const std::string& field_text) {
  if (!IsAccepted(char_code, "0123456789,")) return 0;
  if (char_code == ',' && field_text.find(',') != std::string::npos) return 0;
  return char_code;
}

std::optional<std::string> DecimalCharCountAfterLeaving(const std::string& field_text) {
  if (Trim(field_text).empty()) return "0";
  return std::nullopt;
}

bool IsZeroChordDistance(const std::string& field_text) {
  // "0,10" becomes "0.10" and reads as 0.1, while text without a number, such as "abc", reads as 0
  // and counts as zero.
  return LeadingNumber(ReplaceAll(field_text, ",", ".")) == 0.0;
}

}  // namespace zav::dialog
