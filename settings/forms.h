// The walks over a form's controls that restore and save every control whose tag carries the
// marker "RegSave": text fields, check boxes, option buttons, list controls and members of
// control arrays, each by its kind. Keys read "<form>\<control>" or "<form>\<control>(<index>)".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/registry.h"

namespace zav {

enum class FormControlKind { TextField, CheckBox, OptionButton, ListBox, ComboBox, Other };

class FormControl {
 public:
  virtual ~FormControl() = default;
  virtual std::string Name() = 0;
  virtual std::string Tag() = 0;
  virtual FormControlKind Kind() = 0;
  virtual std::optional<int32_t> Index() = 0;  // members of control arrays only

  // The principal value as text: a text field's text, a check box's "0" or "1", an option
  // button's "True" or "False". Setting it throws zav::Error when the control refuses the text.
  virtual std::string ValueText() = 0;
  virtual void SetValueText(const std::string& text) = 0;

  // List controls only (none for every other kind): the selected entry, -1 when none.
  virtual std::optional<int32_t> ListIndex() = 0;
  virtual int32_t ListCount() = 0;
  virtual void SetListIndex(int32_t index) = 0;
};

class Form {
 public:
  virtual ~Form() = default;
  virtual std::string Name() = 0;
  virtual std::vector<FormControl*> Controls() = 0;
};

// Whether the tag marks the control for saving: it contains "RegSave" in any letter case.
bool IsMarkedForSaving(const std::string& tag);

// Every marked control takes its stored value; one with nothing stored keeps its value, and
// one that refuses its stored text keeps it too: the walk goes on with the next.
void RestoreFormControls(Form& form, Registry& registry);

// Every marked control's value is written; a control or write that fails is skipped.
void SaveFormControls(Form& form, Registry& registry);

}  // namespace zav
