/*
 * Tests restoring and saving of form controls against a settings store in memory, with a fake form
 * and fake controls in place of real dialogs. Values pass from the store through a real Registry
 * into the fakes and back, and the tests look at both ends: the control's value and the stored
 * text. The fixture shares one store, registry and form within a test. Entries must be stored
 * before restoring, and controls added before either walk, since a walk sees just the controls
 * present when it starts.
 */
#include "settings/forms.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/errors.h"
#include "settings/memory_settings_store.h"

namespace zav {
namespace {

constexpr const char* kApp = "ZAV_PARZELLO_17_00";

// A control of any kind, with its value as the form designer would hold it.
class FakeControl : public FormControl {
 public:
  FakeControl(std::string name, FormControlKind kind, std::string tag, std::string value = "")
      : name_(std::move(name)), kind_(kind), tag_(std::move(tag)), value_(std::move(value)) {}

  std::string Name() override { return name_; }
  std::string Tag() override { return tag_; }
  FormControlKind Kind() override { return kind_; }
  std::optional<int32_t> Index() override { return index; }
  std::string ValueText() override { return value_; }
  void SetValueText(const std::string& text) override {
    // Throws before value_ is assigned, so a refused text leaves the earlier check state in place.
    if (kind_ == FormControlKind::CheckBox && text != "0" && text != "1") throw Error("invalid check state " + text);
    if (kind_ == FormControlKind::OptionButton) {
      value_ = SettingBoolean(text) ? "True" : "False";
      return;
    }
    value_ = text;
  }
  // No index sends the walks down the text branch. An index of -1 is still a value: it marks a
  // list control with nothing selected.
  std::optional<int32_t> ListIndex() override {
    if (kind_ != FormControlKind::ListBox && kind_ != FormControlKind::ComboBox) return std::nullopt;
    return list_index;
  }
  int32_t ListCount() override { return list_count; }
  void SetListIndex(int32_t i) override { list_index = i; }

  std::optional<int32_t> index;
  int32_t list_index = -1;
  int32_t list_count = 0;

 private:
  std::string name_;
  FormControlKind kind_;
  std::string tag_;
  std::string value_;
};

class FakeForm : public Form {
 public:
  FakeControl& Add(std::string name, FormControlKind kind, std::string tag, std::string value = "") {
    // Held by pointer so that the reference returned stays good when later additions make the
    // vector grow; the tests keep several of them at once.
    controls_.push_back(std::make_unique<FakeControl>(std::move(name), kind, std::move(tag), std::move(value)));
    return *controls_.back();
  }
  std::string Name() override { return "F_MAIN"; }
  std::vector<FormControl*> Controls() override {
    std::vector<FormControl*> out;
    for (auto& c : controls_) out.push_back(c.get());
    return out;
  }

 private:
  std::vector<std::unique_ptr<FakeControl>> controls_;
};

TEST(IsMarkedForSaving, IsAContainmentTestWithoutRegardToCase) {
  struct Case {
    const char* tag;
    bool marked;
  };
  const Case cases[] = {{"RegSave", true}, {"regsave", true},   {"xx REGSAVE yy", true},
                        {"Reg Save", false}, {"", false},       {"RegSav", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(IsMarkedForSaving(c.tag), c.marked);
  }
}

class FormsTest : public testing::Test {
 protected:
  void Store(const char* key, const char* value, const char* section = "2") {
    store.SaveSetting(kApp, section, key, value);
  }
  std::optional<std::string> Stored(const char* key) { return store.Stored(kApp, "2", key); }
  MemorySettingsStore store;
  // Declared after the store it is built on, as members are set up in that order. Its application
  // name differs from kApp in letter case alone, which the store disregards, so both reach the
  // same entries.
  Registry registry{store, "ZAV_Parzello_17_00", 2};
  FakeForm form;
};

// No save is called here: restoring from an empty store is itself what puts the designed values of
// the marked controls into it.
TEST_F(FormsTest, EmptyStoreKeepsDesignedValuesAndWritesThem) {
  form.Add("TXT_ValuePrefix", FormControlKind::TextField, "RegSave", "F=");
  form.Add("CHK_OverWriteValues", FormControlKind::CheckBox, "RegSave", "0");
  form.Add("CMD_Start", FormControlKind::Other, "", "S T A R T");
  RestoreFormControls(form, registry);
  EXPECT_EQ(form.Controls()[0]->ValueText(), "F=");
  EXPECT_EQ(Stored("F_MAIN\\TXT_ValuePrefix"), "F=");
  EXPECT_EQ(Stored("F_MAIN\\CHK_OverWriteValues"), "0");
  EXPECT_EQ(store.Count(), 2u) << "unmarked controls are never written";
}

TEST_F(FormsTest, RestoreTakesStoredValuesByKindAndSkipsWhatAControlRefuses) {
  FakeControl& layer = form.Add("TXT_PolygonLayer", FormControlKind::TextField, "RegSave", "");
  FakeControl& distance = form.Add("TXT_SplineSegDist", FormControlKind::TextField, "RegSave", "0,10");
  FakeControl& ticked = form.Add("CHK_A", FormControlKind::CheckBox, "RegSave", "0");
  // Designed as "1", so that a refused text can be told from one taken as unticked.
  FakeControl& refused = form.Add("CHK_B", FormControlKind::CheckBox, "RegSave", "1");
  FakeControl& option = form.Add("OPT_A", FormControlKind::OptionButton, "RegSave", "False");
  FakeControl& member = form.Add("TXT_Row", FormControlKind::TextField, "RegSave", "designed");
  member.index = 3;
  FakeControl& unmarked = form.Add("TXT_Other", FormControlKind::TextField, "", "designed");
  Store("F_MAIN\\TXT_PolygonLayer", "FLST", "1");  // only the previous version stored it
  Store("F_MAIN\\TXT_SplineSegDist", "");         // restored unfiltered, empty included
  Store("F_MAIN\\CHK_A", "1");
  Store("F_MAIN\\CHK_B", "ja");
  // The option button reads the text as a boolean: "Wahr" counts as true and turns the designed
  // "False" into "True".
  Store("F_MAIN\\OPT_A", "Wahr");
  Store("F_MAIN\\TXT_Row(3)", "row three");
  Store("F_MAIN\\TXT_Other", "stored");
  RestoreFormControls(form, registry);
  EXPECT_EQ(layer.ValueText(), "FLST");
  EXPECT_EQ(distance.ValueText(), "");
  EXPECT_EQ(ticked.ValueText(), "1");
  EXPECT_EQ(refused.ValueText(), "1");
  EXPECT_EQ(option.ValueText(), "True");
  EXPECT_EQ(member.ValueText(), "row three");
  EXPECT_EQ(unmarked.ValueText(), "designed");

  SaveFormControls(form, registry);
  EXPECT_EQ(Stored("F_MAIN\\TXT_PolygonLayer"), "FLST") << "the older section's value reaches the current one";
  // The refused "ja" is gone from the store: the control had kept "1", and saving wrote that.
  EXPECT_EQ(Stored("F_MAIN\\CHK_B"), "1");
  EXPECT_EQ(Stored("F_MAIN\\TXT_Row(3)"), "row three");
  // The unmarked control still holds "designed", so finding "stored" here shows that saving passed
  // it over.
  EXPECT_EQ(Stored("F_MAIN\\TXT_Other"), "stored");
}

TEST_F(FormsTest, ListControlsRestoreAnIndexWithinTheirEntries) {
  struct Case {
    const char* name;
    const char* stored;
    int32_t count;
    int32_t designed;
    int32_t want;
  };
  // In each case but the empty list the wanted index differs from the designed one, so a restore
  // that did nothing would fail. With 3 entries the highest index is 2, hence 5 falls back to 0.
  // With no entries the designed -1 stays.
  const Case cases[] = {
      {"within", "2", 3, -1, 2}, {"beyond the entries", "5", 3, 1, 0}, {"negative", "-1", 3, 2, 0},
      {"empty list left alone", "2", 0, -1, -1}, {"letters", "x", 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeForm one;
    FakeControl& list = one.Add("LST_Kind", FormControlKind::ComboBox, "RegSave");
    list.list_count = c.count;
    list.list_index = c.designed;
    // Each case has its own store, registry and form, so nothing stored by one can reach the next.
    MemorySettingsStore fresh;
    fresh.SaveSetting(kApp, "2", "F_MAIN\\LST_Kind", c.stored);
    Registry reader(fresh, "ZAV_Parzello_17_00", 2);
    RestoreFormControls(one, reader);
    EXPECT_EQ(list.list_index, c.want);
  }
}

TEST_F(FormsTest, SaveWritesListIndexWithoutCountTestAndGoesOnAfterARefusedWrite) {
  // The entry count stays 0, which would end a restore early; saving must write the index all the
  // same.
  FakeControl& list = form.Add("LST_Kind", FormControlKind::ListBox, "RegSave");
  list.list_index = -1;
  form.Add("TXT_BlName", FormControlKind::TextField, "RegSave", "FLSTNR");
  SaveFormControls(form, registry);
  EXPECT_EQ(Stored("F_MAIN\\LST_Kind"), "-1");
  EXPECT_EQ(Stored("F_MAIN\\TXT_BlName"), "FLSTNR");

  // From here the store throws on each save, and neither walk may let that reach its caller.
  store.RefuseWrites(true);
  EXPECT_NO_THROW(SaveFormControls(form, registry));
  EXPECT_NO_THROW(RestoreFormControls(form, registry));
}

}  // namespace
}  // namespace zav
