/*
 * Turns the dialog's texts into run parameters and carries out a press of START. The field checks
 * come first, and a failed one ends the press before the host is touched. After that the active
 * document is fetched and stored in the shared reference, and the run is called only if the
 * reading produced parameters.
 */
#include "run/run_driver.h"

#include <cmath>

#include "common/errors.h"
#include "common/skip_and_continue.h"
#include "common/text.h"
#include "host/shared_references.h"

namespace zav {
namespace {

// Numbers in the dialog carry a comma as decimal separator; the parse wants a point.
double ChordDistance(const std::string& text) { return LeadingNumber(ReplaceAll(text, ",", ".")); }

// The order decides which message appears when several fields are wrong. A distance without a
// leading number reads as 0 and counts as missing, while "-3" passes.
std::optional<FieldCheckFailure> FirstFailedCheck(const RunFieldTexts& t) {
  if (Trim(t.PolygonLayer).empty()) return FieldCheckFailure{"TXT_PolygonLayer", "Kein PLine-Layer angegeben"};
  if (Trim(t.BlName).empty()) return FieldCheckFailure{"TXT_BlName", "Kein BlockName angegeben"};
  if (Trim(t.AttTagString).empty()) return FieldCheckFailure{"TXT_AttTagString", "Kein Attribut angegeben"};
  if (ChordDistance(t.SplineSegDist) == 0.0) {
    return FieldCheckFailure{"TXT_SplineSegDist", "Kein Wert fuer Segmentierung-Abstand angegeben"};
  }
  if (Trim(t.DecimalChar).empty()) return FieldCheckFailure{"TXT_DecimalChar", "Kein Dezimalzeichen angegeben"};
  return std::nullopt;
}

// The leading number rounded to the nearest whole number, halves to the even neighbour.
std::optional<int16_t> DecimalPlaces(const std::string& text) {
  // Follows the current rounding mode, by default to the nearest with halves to even: "2.5" gives
  // 2 and "3.5" gives 4.
  double rounded = std::nearbyint(LeadingNumber(text));
  // Must precede the cast, which is undefined for values that do not fit. Written as a negation,
  // it also refuses a value that is not a number.
  if (!(rounded >= INT16_MIN && rounded <= INT16_MAX)) return std::nullopt;
  return static_cast<int16_t>(rounded);
}

}  // namespace

RunFieldsReading ReadRunFields(const RunFieldTexts& t) {
  RunFieldsReading reading;
  reading.failed_check = FirstFailedCheck(t);
  if (reading.failed_check) return reading;
  std::optional<int16_t> decimals = DecimalPlaces(t.DecimalCharCount);
  if (!decimals) {
    reading.decimal_count_out_of_range = true;
    return reading;
  }
  RunParameters& p = reading.parameters.emplace();
  p.PolygonLayer = Trim(t.PolygonLayer);
  p.PolygonLayerAbzugsflaechen = Trim(t.PolygonLayerAbzugsflaechen);
  p.BlName = Trim(t.BlName);
  p.AttTagString = Trim(t.AttTagString);
  p.OverWriteValues = t.OverWriteValues == 1;
  p.DecimalCharCount = *decimals;
  // Separator, prefix and suffix keep their blanks, which are part of the written text.
  p.DecimalChar = t.DecimalChar;
  p.ValuePrefix = t.ValuePrefix;
  p.ValueSuffix = t.ValueSuffix;
  p.CalcSegmentierung = t.CalcSegmentierung == 1;
  p.SplineSegDist = ChordDistance(t.SplineSegDist);
  return reading;
}

void CMD_Start_Click(StartDialog& dialog, const RunOutlines& run) {
  RunFieldsReading reading = ReadRunFields(dialog.FieldTexts());
  if (reading.failed_check) {
    dialog.ShowMessage(reading.failed_check->message);
    dialog.SetFocus(reading.failed_check->field);
    return;
  }
  // From here on a failing step is skipped silently.
  SkipAndContinue mode;
  std::shared_ptr<host::HostDocument> document;
  bool has_document = mode.Step([&] {
    std::shared_ptr<host::HostApplication> application = dialog.ThisAcadApp();
    if (!application) throw HostError(host_error::kFailed, "the dialog holds no host application");
    CurrentDocument = application->ActiveDocument();
    if (!CurrentDocument) throw HostError(host_error::kNoActiveDocument, "the host has no active document");
    // The local pointer keeps the document alive for the run even if the shared reference changes
    // meanwhile.
    document = CurrentDocument;
  });
  if (!has_document) {
    dialog.Unload();
    return;
  }
  // Below START the document and the application are parameters, not shared references.
  std::shared_ptr<host::HostApplication> lisp_application = CurrentApplication;
  // An out-of-range count of decimal places ends here without a run, after CurrentDocument has
  // been set.
  if (reading.parameters) mode.Step([&] { run(*document, lisp_application, *reading.parameters); });
}

}  // namespace zav
