// The dialog on the embedded drawing editor holding a parcel map: names taken by picking, a
// START that writes every label, and the values kept in the settings file for the next time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/app_command.h"
#include "embedded/file_settings_store.h"
#include "embedded/headless_toolkit.h"
#include "settings/memory_settings_store.h"
#include "tests/run_fixture.h"

namespace zav::testing {
namespace {

using embedded::ScriptedPick;

// Runs the dialog against a real parcel drawing, with a scripted user in place of the mouse, and
// compares what ends up in the labels, the window and the settings. A test opens the drawing,
// starts an Application with |START_DLG|, queues a pick on the document and then clicks the button
// that consumes it. The fixture holds the map, the toolkit and a settings folder, while each test
// makes its own Application and store. That lets one test close the dialog and open it again
// through a second Application that shares only the toolkit, the host and the file.
class DialogOnParcelMap : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running side by side from sharing one settings
    // file.
    folder = std::filesystem::temp_directory_path() /
             ("zav-dialog-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left behind by an aborted run would otherwise fill the first dialog with old
    // values.
    std::filesystem::remove_all(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::shared_ptr<host::HostApplication> Host() { return map.application().shared_from_this(); }
  // The pointer is not checked, so a test has to send |START_DLG| first; after a second opening
  // this is the newer window.
  embedded::HeadlessWindow& Window() { return *toolkit.LastWindow(); }
  embedded::Document& Document() { return map.Open(); }

  std::filesystem::path folder;
  ParcelMap map;
  embedded::HeadlessToolkit toolkit;
};

TEST_F(DialogOnParcelMap, PickStartCancelAndTheNextOpeningShowsTheValuesAgain) {
  EntityId big = map.Outline(0, 0, 10, 10);
  // The deduction lies inside the first outline, so its area is taken off that parcel only.
  EntityId house = map.Deduction(2, 2, 4, 4);
  map.Outline(20, 0, 30, 5);
  EntityId first_label = map.Label(5, 7);
  EntityId second_label = map.Label(25, 2.5);
  // This label shares the first parcel but already has text, which a run leaves alone as long as
  // overwriting is not ticked.
  EntityId filled_label = map.Label(8, 8, "keep me");
  embedded::EntityId tag_attribute = map.drawing().BlockReference(first_label).attributes[0];
  Document();
  embedded::FileSettingsStore store(folder / "settings.ini");
  auto first = std::make_unique<Application>(toolkit, store);
  ASSERT_EQ(first->AppCommand(Host(), "|START_DLG|"), 0);

  Document().QueuePick(ScriptedPick::Entity(big));
  Window().Click("CMD_Select_PolygonLayer");
  Document().QueuePick(ScriptedPick::Entity(house));
  Window().Click("CMD_Select_PolygonLayerAbzugsflaechen");
  Document().QueuePick(ScriptedPick::Entity(second_label));
  Window().Click("CMD_Select_BlName");
  // A nested pick names both the attribute and the block reference holding it; the field then gets
  // the attribute's tag.
  Document().QueuePick(ScriptedPick::Nested(tag_attribute, first_label));
  Window().Click("CMD_Select_AttTagString");
  EXPECT_EQ(Window().Text("TXT_PolygonLayer"), "FLURST");
  EXPECT_EQ(Window().Text("TXT_PolygonLayerAbzugsflaechen"), "GEB");
  EXPECT_EQ(Window().Text("TXT_BlName"), "PARZ");
  EXPECT_EQ(Window().Text("TXT_AttTagString"), "FLAECHE");
  EXPECT_TRUE(Window().IsVisible());
  // The backspace removes the designed 2 before the 1 is typed, so the labels below show one
  // decimal place.
  Window().Type("TXT_DecimalCharCount", "\b1");

  Window().Click("CMD_Start");
  EXPECT_TRUE(Window().Messages().empty());
  // The parcel of 10 x 10 less the deduction of 2 x 2 gives 100 - 4 = 96; the second parcel is 10
  // x 5 = 50.
  EXPECT_EQ(map.Text(first_label), "F=96,0m\xC2\xB2");
  EXPECT_EQ(map.Text(second_label), "F=50,0m\xC2\xB2");
  EXPECT_EQ(map.Text(filled_label), "keep me");
  EXPECT_TRUE(Window().IsVisible()) << "the dialog stays open after a run";

  Window().Click("CMD_Cancel");
  EXPECT_TRUE(Window().IsDestroyed());
  EXPECT_EQ(first->AppCommand(Host(), "|UNLOAD_DLL|"), 0);
  first.reset();

  // A new store on the same path has to read the file, so the values below cannot come from the
  // first store's memory.
  embedded::FileSettingsStore reopened(folder / "settings.ini");
  EXPECT_EQ(reopened.GetSetting("ZAV_PARZELLO_17_00", "2", "F_MAIN\\TXT_BlName", ""), "PARZ");
  Application second(toolkit, reopened);
  ASSERT_EQ(second.AppCommand(Host(), "|START_DLG|"), 0);
  EXPECT_EQ(Window().Text("TXT_PolygonLayer"), "FLURST");
  EXPECT_EQ(Window().Text("TXT_PolygonLayerAbzugsflaechen"), "GEB");
  EXPECT_EQ(Window().Text("TXT_BlName"), "PARZ");
  EXPECT_EQ(Window().Text("TXT_AttTagString"), "FLAECHE");
  EXPECT_EQ(Window().Text("TXT_DecimalCharCount"), "1");
  EXPECT_TRUE(toolkit.Failures().empty());
  second.AppCommand(Host(), "|UNLOAD_DLL|");
}

TEST_F(DialogOnParcelMap, PicksThatGiveNothingUsableKeepTheFieldAndSayWhyOnTheCommandLine) {
  EntityId outline = map.Outline(0, 0, 10, 10);
  EntityId label = map.Label(5, 5);
  embedded::BlockId tree = map.build().Block("BAUM");
  // The block holds a plain line and no attribute, so picking the line through its reference gives
  // a nested element of the wrong kind.
  EntityId trunk = map.build().BlockLine(tree, {0, 0, 0}, {0, 1, 0});
  EntityId tree_reference = map.build().Insert("0", "BAUM", {3, 3, 0});
  Document();
  MemorySettingsStore store;
  Application app(toolkit, store);
  ASSERT_EQ(app.AppCommand(Host(), "|START_DLG|"), 0);
  struct Case {
    const char* button;
    const char* field;
    ScriptedPick pick;
    const char* said;
  };
  // A cancelled pick and a pick into empty space end in the same message. The last case picks a
  // label's block reference as a whole, which is not enough where one of its attributes is wanted.
  const Case cases[] = {
      {"CMD_Select_PolygonLayer", "TXT_PolygonLayer", ScriptedPick::Cancel(),
       "Objekt für Layerbestimmung auswählen: \r\nKein Element ausgewählt"},
      {"CMD_Select_PolygonLayerAbzugsflaechen", "TXT_PolygonLayerAbzugsflaechen", ScriptedPick::Nothing(),
       "Objekt für Layerbestimmung auswählen: \r\nKein Element ausgewählt"},
      {"CMD_Select_BlName", "TXT_BlName", ScriptedPick::Entity(outline),
       "Block für Flächeneintragung auswählen: \r\nGewähltes Element ist keine BlockReferenz"},
      {"CMD_Select_AttTagString", "TXT_AttTagString", ScriptedPick::Nested(trunk, tree_reference),
       "Attribut für Flächeneintragung auswählen: \r\nGewähltes Element ist keinAttribut"},
      {"CMD_Select_AttTagString", "TXT_AttTagString", ScriptedPick::Entity(label),
       "Attribut für Flächeneintragung auswählen: \r\nGewähltes Element ist keinAttribut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Window().SetText(c.field, "unchanged");
    // The comparison below is exact, so text from the case before must be gone.
    Document().ClearCommandLine();
    // The pick has to be waiting before the click, because the click carries out the whole
    // selection before it returns.
    Document().QueuePick(c.pick);
    Window().Click(c.button);
    EXPECT_EQ(Window().Text(c.field), "unchanged");
    EXPECT_EQ(Document().CommandLine(), c.said);
    EXPECT_TRUE(Window().IsVisible());
    EXPECT_TRUE(Window().Messages().empty()) << "picks never show a message box";
  }
  app.AppCommand(Host(), "|UNLOAD_DLL|");
}

}  // namespace
}  // namespace zav::testing
