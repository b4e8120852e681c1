// The dialog's number fields: the input is the decimal-places text, the chord-distance text and
// an area text, one per line. Reading them never fails; the leading number's text (what the
// segmentation program is given) reads back as the same number to 15 significant digits, never
// as 0 for a number that is not 0; a run's decimal places format any finite area.
#include <cmath>
#include <utility>

#include "common/errors.h"
#include "common/text.h"
#include "dialog/numeric_fields.h"
#include "fuzz/fuzz_check.h"
#include "run/area_value.h"
#include "run/run_driver.h"

namespace {

using namespace zav;

std::string Line(std::string_view input, std::size_t& start) {
  if (start > input.size()) return "";
  const std::size_t end = std::min(input.find('\n', start), input.size());
  std::string line(input.substr(start, end - start));
  start = end + 1;
  return line;
}

void CheckNumberText(double value) {
  if (!std::isfinite(value)) return;
  const std::string text = NumberText(value);
  const double back = LeadingNumber(text);
  fuzz::Check(text.find_first_of("eE") == std::string::npos, "a number text has no exponent");
  fuzz::Check(std::isfinite(back), "a number text reads back as a finite number");
  fuzz::Check((back == 0) == (value == 0), "a number text reads back as 0 only for 0");
  // Half a unit in the 15th digit (a whole one where the largest doubles are cut), and the reading.
  fuzz::Check(std::fabs(back - value) <= 1.01e-14 * std::fabs(value), "a number text keeps 15 significant digits");
  std::size_t significant = 0;
  const std::size_t first = text.find_first_of("123456789");
  if (first != std::string::npos)
    for (std::size_t i = first, last = text.find_last_of("123456789"); i <= last; ++i)
      significant += text[i] != '.';
  fuzz::Check(significant <= 15, "a number text has at most 15 significant digits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::Text(data, size);
  std::size_t start = 0;
  RunFieldTexts texts;
  texts.PolygonLayer = "P";
  texts.BlName = "B";
  texts.AttTagString = "T";
  texts.DecimalCharCount = Line(input, start);
  texts.SplineSegDist = Line(input, start);
  const std::string area = Line(input, start);

  for (const std::string* field : {&std::as_const(texts.DecimalCharCount), &std::as_const(texts.SplineSegDist), &area}) {
    CheckNumberText(LeadingNumber(*field));
    CheckNumberText(LeadingNumber(ReplaceAll(*field, ",", ".")));
    (void)ParseWholeNumber(*field);
    for (char c : *field) {
      (void)dialog::FilterDecimalCharCountChar(static_cast<unsigned char>(c));
      (void)dialog::FilterSplineSegDistChar(static_cast<unsigned char>(c), *field);
    }
  }
  (void)dialog::DecimalCharCountAfterLeaving(texts.DecimalCharCount);
  const bool zero = dialog::IsZeroChordDistance(texts.SplineSegDist);

  const RunFieldsReading reading = ReadRunFields(texts);
  if (reading.failed_check) {
    fuzz::Check(zero, "only a chord distance of 0 fails the checks here");
    return 0;
  }
  if (!reading.parameters) return 0;
  const RunParameters& p = *reading.parameters;
  fuzz::Check(p.SplineSegDist != 0 && !zero, "a chord distance that passed is not 0");
  const double value = LeadingNumber(ReplaceAll(area, ",", "."));
  if (p.DecimalCharCount < 0 || !std::isfinite(value)) return 0;
  const std::string formatted = FormatAreaValue(value, p.DecimalCharCount, ",", "F=", "m\xC2\xB2");
  fuzz::Check(formatted.find(',') != std::string::npos, "a formatted value has its separator");
  return 0;
}
