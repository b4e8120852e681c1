// The dialog's fields as the user meets them: typing into the numeric fields, leaving them,
// and START with its checks, its run and a host that lost its document.
#include "tests/dialog_fixture.h"

namespace zav::testing {
namespace {

// Exercises the rules of the dialog's fields through key presses, focus changes and START, then
// checks the window, the recorded runs and the store. SetUp opens the dialog, so a test begins
// with the designed values showing. Type sends characters through the field's filter, while
// SetText puts the text in unfiltered, which is how tests reach values that typing would refuse.
// An entry in runs means that START passed its checks and found a document.
class DialogFieldsTest : public DialogTest {
 protected:
  void SetUp() override { ASSERT_EQ(Command("|START_DLG|"), 0); }
};

TEST_F(DialogFieldsTest, TypingIntoTheNumericFieldsKeepsOnlyWhatTheyTake) {
  struct Case {
    const char* field;
    const char* designed_then_typed;
    const char* shown;
  };
  // In the first case the backspace clears the 2, and only the digits 1 and 2 get through. In the
  // second, four backspaces clear 0,10, then the repeated commas and the x are dropped. In the
  // third, the comma is refused because 0,10 already has one.
  const Case cases[] = {
      {"TXT_DecimalCharCount", "\ba1-b.2 \x03", "12"},
      {"TXT_SplineSegDist", "\b\b\b\b1,,5,x", "1,5"},
      {"TXT_SplineSegDist", ",", "0,10"},
      {"TXT_ValuePrefix", "a.-", "F=a.-"},  // no rules for the other fields
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.designed_then_typed);
    // Typing adds to what is there, so both numeric fields go back to their designed values before
    // each case.
    Window().SetText("TXT_DecimalCharCount", "2");
    Window().SetText("TXT_SplineSegDist", "0,10");
    Window().Type(c.field, c.designed_then_typed);
    EXPECT_EQ(Window().Text(c.field), c.shown);
  }
}

TEST_F(DialogFieldsTest, LeavingTheDecimalPlacesBlankShowsZero) {
  Window().Type("TXT_DecimalCharCount", "\b");
  Window().Leave();
  EXPECT_EQ(Window().Text("TXT_DecimalCharCount"), "0");
  Window().SetText("TXT_DecimalCharCount", "  ");  // restored or pasted text is not filtered
  Window().ClickInto("TXT_DecimalCharCount");
  Window().Leave();
  EXPECT_EQ(Window().Text("TXT_DecimalCharCount"), "0");
  // The digits are appended to the 0 already shown, giving 007; leaving replaces blank text only
  // and does not tidy leading zeros.
  Window().Type("TXT_DecimalCharCount", "07");
  Window().Leave();
  EXPECT_EQ(Window().Text("TXT_DecimalCharCount"), "007");
}

TEST_F(DialogFieldsTest, ChordDistanceOfZeroKeepsTheFocusUntilChanged) {
  Window().Type("TXT_SplineSegDist", "\b\b\b");  // "0"
  Window().Leave();
  EXPECT_EQ(Window().Messages(), (std::vector<std::string>{"Wert 'Segementierung Abstand' darf nicht 0.0 sein"}));
  EXPECT_EQ(Window().FocusedControl(), "TXT_SplineSegDist");
  EXPECT_EQ(Window().Text("TXT_SplineSegDist"), "0");
  Window().Click("CMD_Start");  // the field takes the focus back before the click lands
  EXPECT_EQ(Window().Messages().size(), 2u);
  EXPECT_TRUE(runs.empty());
  // Added to the remaining 0 this makes 0,25, which is not zero, so leaving succeeds without a
  // third message.
  Window().Type("TXT_SplineSegDist", ",25");
  Window().Leave();
  EXPECT_EQ(Window().Messages().size(), 2u);
  EXPECT_NE(Window().FocusedControl(), "TXT_SplineSegDist");
  Window().ClickInto("TXT_SplineSegDist");
  // Three backspaces turn 0,25 back into 0, the value that would hold the focus, before Escape is
  // tried.
  Window().Type("TXT_SplineSegDist", "\b\b\b");
  Window().PressKey(dialog::kKeyEscape);  // Escape still closes
  EXPECT_TRUE(Window().IsDestroyed());
}

TEST_F(DialogFieldsTest, StartShowsTheFirstMissingValueAndFocusesItsField) {
  // Several fields are bad at once, so the messages show the order of the checks: the layer is
  // reported before the chord distance, one message per click.
  Window().SetText("TXT_DecimalChar", " ");
  Window().SetText("TXT_SplineSegDist", "x");
  Window().Click("CMD_Start");
  EXPECT_EQ(Window().Messages(), (std::vector<std::string>{"Kein PLine-Layer angegeben"}));
  EXPECT_EQ(Window().FocusedControl(), "TXT_PolygonLayer");
  FillRunFields();
  Window().Click("CMD_Start");
  EXPECT_EQ(Window().Messages().back(), "Kein Wert fuer Segmentierung-Abstand angegeben");
  EXPECT_EQ(Window().FocusedControl(), "TXT_SplineSegDist");
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(Window().IsVisible());
}

TEST_F(DialogFieldsTest, StartRunsWithTheFieldsAsShownAndCanRunAgain) {
  FillRunFields();
  // The blanks around the name are expected to be trimmed before the run gets it.
  Window().SetText("TXT_PolygonLayer", " FLST ");
  Window().Click("CHK_OverWriteValues");
  Window().Click("CMD_Start");
  Window().Click("CMD_Start");
  ASSERT_EQ(runs.size(), 2u);
  const RunParameters& p = runs[0];
  EXPECT_EQ(p.PolygonLayer, "FLST");
  EXPECT_EQ(p.BlName, "FLSTNR");
  EXPECT_TRUE(p.OverWriteValues);
  EXPECT_FALSE(p.CalcSegmentierung);
  EXPECT_EQ(p.DecimalCharCount, 2);
  EXPECT_EQ(p.DecimalChar, ",");
  EXPECT_EQ(p.ValueSuffix, "m\xC2\xB2");
  // The field shows 0,10 with a decimal comma, and the run receives it as the number 0.1.
  EXPECT_DOUBLE_EQ(p.SplineSegDist, 0.1);
  EXPECT_EQ(CurrentDocument, host->document);
  EXPECT_TRUE(Window().Messages().empty());
  EXPECT_TRUE(Window().IsVisible());
}

TEST_F(DialogFieldsTest, StartWithoutActiveDocumentClosesTheDialogSilentlyAfterSaving) {
  FillRunFields();
  // With no document, FakeHost throws from ActiveDocument; the dialog must absorb that error, so
  // neither a message nor a toolkit failure appears.
  host->document = nullptr;
  Window().Click("CMD_Start");
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(Window().IsDestroyed());
  EXPECT_TRUE(Window().Messages().empty());
  EXPECT_EQ(Stored("F_MAIN\\TXT_BlName"), "FLSTNR");
  EXPECT_TRUE(toolkit.Failures().empty());
}

TEST_F(DialogFieldsTest, RestoredValuesAreNotFilteredAndBrokenOnesKeepTheDesign) {
  Store("F_MAIN\\TXT_DecimalCharCount", "-3x");
  Store("F_MAIN\\CHK_CalcSegmentierung", "ja");
  Store("F_MAIN\\CHK_OverWriteValues", "1");
  // The values are stored before this second dialog opens, and Window() refers to it from then on.
  Application second(toolkit, store, NoRun);
  second.AppCommand(host, "|START_DLG|");
  EXPECT_EQ(Window().Text("TXT_DecimalCharCount"), "-3x");
  // The text "ja" is no usable check value, so the box keeps its designed 0, whereas a text field
  // takes even -3x as it stands.
  EXPECT_EQ(Window().CheckValue("CHK_CalcSegmentierung"), 0);
  EXPECT_EQ(Window().CheckValue("CHK_OverWriteValues"), 1);
}

}  // namespace
}  // namespace zav::testing
