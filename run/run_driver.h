// START: the checks of the dialog's field texts, in their fixed order and with their messages,
// the reading of those texts into a RunParameters record, and the START press itself.
// ReadRunFields knows nothing of a window: the dialog and the command line both call it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/cad_host.h"
#include "run/run_parameters.h"

namespace zav {

// The texts of the dialog's eleven run fields as the user left them; the two options are the
// check boxes' values (1 ticked, anything else not).
struct RunFieldTexts {
  std::string PolygonLayer;
  std::string PolygonLayerAbzugsflaechen;
  std::string BlName;
  std::string AttTagString;
  int32_t OverWriteValues = 0;
  std::string DecimalCharCount = "2";
  std::string DecimalChar = ",";
  std::string ValuePrefix = "F=";
  std::string ValueSuffix = "m\xC2\xB2";
  int32_t CalcSegmentierung = 0;
  std::string SplineSegDist = "0,10";
};

// The first check that failed: the field to give the focus and the message to show.
struct FieldCheckFailure {
  std::string field;    // the control's name, e.g. "TXT_BlName"
  std::string message;  // e.g. "Kein BlockName angegeben"
};

struct RunFieldsReading {
  std::optional<RunParameters> parameters;       // every check passed and every value fits
  std::optional<FieldCheckFailure> failed_check;
  // The checks passed, but the decimal places do not fit a 16-bit integer: no run, and the
  // dialog shows no message (the command line gives its own).
  bool decimal_count_out_of_range = false;
};

// Checks the outline layer, block name, attribute tag, chord distance and decimal separator in
// that order and stops at the first one missing; then reads every field into the record.
RunFieldsReading ReadRunFields(const RunFieldTexts& texts);

// What a START press needs of the dialog it belongs to.
class StartDialog {
 public:
  virtual ~StartDialog() = default;
  virtual RunFieldTexts FieldTexts() = 0;
  virtual void ShowMessage(const std::string& text) = 0;  // modal, one OK button
  virtual void SetFocus(const std::string& field) = 0;
  virtual std::shared_ptr<host::HostApplication> ThisAcadApp() = 0;  // none after the close button
  virtual void Unload() = 0;
};

// One run with the values of a START press: on `document`, with the Visual LISP of `application`
// for segmented outlines.
using RunOutlines = std::function<void(host::HostDocument& document,
                                       const std::shared_ptr<host::HostApplication>& application,
                                       const RunParameters& parameters)>;

// One press of START: a failed check shows its message and focuses its field; then the host's
// active document becomes CurrentDocument (without one the dialog unloads silently) and goes to
// `run` with CurrentApplication and the record. Failures of the dialog's reads and of the unload
// pass to the caller.
void CMD_Start_Click(StartDialog& dialog, const RunOutlines& run);

}  // namespace zav
