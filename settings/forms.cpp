/*
 * Moves values between a form's controls and the registry, one marked control at a time. Restoring
 * and saving build the same key and branch on whether the control reports a list index: list
 * controls travel as a number, the others as the control itself. Each control is its own step, so
 * one that throws does not stop those after it.
 */
#include "settings/forms.h"

#include <cmath>

#include "common/skip_and_continue.h"
#include "common/text.h"

namespace zav {
namespace {

std::string KeyOf(Form& form, FormControl& control) {
  std::optional<int32_t> index = control.Index();
  return form.Name() + "\\" + control.Name() + (index ? "(" + std::to_string(*index) + ")" : "");
}

void RestoreControl(Form& form, FormControl& control, Registry& registry) {
  if (!IsMarkedForSaving(control.Tag())) return;
  std::string key = KeyOf(form, control);
  std::optional<int32_t> list_index = control.ListIndex();
  if (!list_index) {
    SettingValue stored = registry.ReadSetting(key, &control);
    // The control itself comes back when nothing else is stored: it keeps its value.
    if (std::holds_alternative<FormControl*>(stored)) return;
    control.SetValueText(SettingText(stored));
    return;
  }
  int32_t count = control.ListCount();
  if (count == 0) return;
  double stored = std::floor(SettingNumber(registry.ReadSetting(key, static_cast<int16_t>(*list_index))));
  // The range is tested before the cast, so NaN or a number too large for the index also gives
  // entry 0. With 3 entries, 2.7 was floored to 2 and is taken, while 5 and -1 both select entry
  // 0.
  control.SetListIndex(stored >= 0 && stored <= count - 1 ? static_cast<int32_t>(stored) : 0);
}

void SaveControl(Form& form, FormControl& control, Registry& registry) {
  if (!IsMarkedForSaving(control.Tag())) return;
  std::string key = KeyOf(form, control);
  if (std::optional<int32_t> list_index = control.ListIndex()) {
    registry.WriteSetting(key, *list_index);
  } else {
    registry.WriteSetting(key, &control);
  }
}

}  // namespace

bool IsMarkedForSaving(const std::string& tag) { return ToUpper(tag).find("REGSAVE") != std::string::npos; }

void RestoreFormControls(Form& form, Registry& registry) {
  SkipAndContinue mode;
  for (FormControl* control : form.Controls()) {
    mode.Step([&] { RestoreControl(form, *control, registry); });
  }
}

void SaveFormControls(Form& form, Registry& registry) {
  SkipAndContinue mode;
  for (FormControl* control : form.Controls()) {
    mode.Step([&] { SaveControl(form, *control, registry); });
  }
}

}  // namespace zav
