/*
 * Builds the attribute text for an area and puts it into the attributes of one block reference.
 * The writer walks the attributes, compares tags in upper case, and asks the formatter for the
 * text once, at the first attribute it may fill. The observer is optional and hears of a write
 * only after the host call has succeeded.
 */
#include "run/area_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "common/errors.h"
#include "common/text.h"

namespace zav {
namespace {

// Bounds the places and sizes the buffer below: sign, 309 digits, point and 255 decimals make 566
// characters, which fit into its 575.
constexpr int kMostDecimals = 255;

}  // namespace

std::string FormatAreaValue(double value, int16_t decimals, std::string_view separator,
                            std::string_view prefix, std::string_view suffix) {
  if (decimals < 0) throw Error("negative number of decimal places: " + std::to_string(decimals));
  if (!std::isfinite(value)) throw Error("the area is not a finite number");
  int places = std::min<int>(decimals, kMostDecimals);
  char digits[320 + kMostDecimals];  // sign, up to 309 integer digits, point, decimals
  auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, places);
  std::string_view number(digits, static_cast<size_t>(written.ptr - digits));
  // A value that rounds to zero is shown without a sign.
  if (number.front() == '-' && number.find_first_of("123456789") == std::string_view::npos) {
    // "-0.00" holds no digit from 1 to 9 and becomes "0.00"; "-0.01" keeps its sign.
    number.remove_prefix(1);
  }
  std::string text;
  text.reserve(prefix.size() + number.size() + separator.size() + suffix.size());
  text += prefix;
  size_t point = number.find('.');
  // With 0 places there is no point, so this takes the whole number: 12.4 gives "12", then "12,".
  text += number.substr(0, point);
  text += separator;
  if (point != std::string_view::npos) text += number.substr(point + 1);
  text += suffix;
  return text;
}

void WriteValueToAttribute(host::BlockReference& reference, double value, const RunParameters& parameters,
                           RunObserver* observer) {
  if (!reference.HasAttributes()) return;
  const std::string wanted = ToUpper(parameters.AttTagString);
  std::optional<std::string> text;  // formatted when the first attribute needs it
  std::optional<std::string> reference_handle;
  for (const auto& attribute : reference.GetAttributes()) {
    std::string attribute_tag = attribute->TagString();
    if (ToUpper(attribute_tag) != wanted) continue;
    std::string old_text = attribute->TextString();
    if (observer && !reference_handle) reference_handle = reference.Handle();
    if (!old_text.empty() && !parameters.OverWriteValues) {
      if (observer) observer->AttributeKept(*reference_handle, attribute_tag, old_text);
      continue;
    }
    // Negative decimals or a value that is not finite therefore throw only when some attribute is
    // due to be written.
    if (!text) {
      text = FormatAreaValue(value, parameters.DecimalCharCount, parameters.DecimalChar, parameters.ValuePrefix,
                             parameters.ValueSuffix);
    }
    attribute->SetTextString(*text);
    if (observer) observer->AttributeWritten(*reference_handle, attribute_tag, old_text, *text);
  }
}

}  // namespace zav

